#pragma once
// The entry names of a settings file and the bytes its passphrase seal authenticates, shared by the
// writer and the reader so that both agree byte for byte. Any thread.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace lumen::tasks::settingsfile {

inline constexpr const char* Format = "format";
inline constexpr const char* Model = "model";
inline constexpr const char* Mac = "mac";
inline constexpr const char* Saved = "saved";
inline constexpr const char* Settings = "settings";
inline constexpr const char* Secrets = "secrets";
inline constexpr const char* Kdf = "kdf";
inline constexpr const char* Opslimit = "opslimit";
inline constexpr const char* Memlimit = "memlimit";
inline constexpr const char* Salt = "salt";
inline constexpr const char* Nonce = "nonce";
inline constexpr const char* Ciphertext = "ciphertext";
inline constexpr const char* Argon2id = "argon2id";

// Compact JSON of {format, model, mac, settings} rebuilt from the values (keys sorted), never the
// file's own bytes: a file re-indented still opens, one whose model or settings changed does not.
// The saving time is left out, so a changed time alone does not lock the keys away.
QByteArray associatedData(int format, const QString& model, const QString& mac, const QJsonObject& settings);

} // namespace lumen::tasks::settingsfile
