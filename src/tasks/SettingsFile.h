#pragma once
// A camera's settings saved to a file (JSON, docs/settings-file.md) and read back, to apply them to
// other cameras. Wireless keys are left out or sealed under a passphrase (tasks/SecretSeal.h); the
// administrator password is never written. Any thread; reading or saving with keys blocks for the
// passphrase's key stretching.
//
//   SecretsChoice keys{true, passphrase};
//   if (QString error = saveSettingsFile(path, settings, keys); !error.isEmpty()) show(error);
//   ReadSettings read = readSettingsFile(path, passphrase);   // passphrase "" when none was asked for
//   if (read.problem == ReadProblem::NeedsPassphrase) askForOne();

#include "tasks/CameraSettings.h"
#include "tasks/SecretSeal.h"

#include <QByteArray>
#include <QString>

namespace lumen::tasks {

// The newest file format this program writes and reads.
inline constexpr int SettingsFormat = 1;

struct SecretsChoice {
    bool include = false; // false: the keys stay out of the file
    QString passphrase;   // taken as UTF-8 bytes, unnormalised; must not be empty when include is set
    KdfLimits limits;
};

struct SettingsText {
    QByteArray text;
    QString error; // "" when text holds the file
};

// The file's bytes, or the sentence why none could be made. Throws std::invalid_argument for a setting
// name outside settingTable() (a programming error).
SettingsText settingsFileText(const CameraSettings& settings, const SecretsChoice& secrets);
// Writes the whole file or nothing; "" when written, else the sentence to show.
QString saveSettingsFile(const QString& path, const CameraSettings& settings, const SecretsChoice& secrets);

enum class ReadProblem {
    None,
    Unreadable,      // the file could not be opened or read
    Invalid,         // not a settings file this program can use (see error)
    NeedsPassphrase, // the file holds keys and no passphrase was given
    WrongPassphrase, // the passphrase is wrong or the file was altered
};

struct ReadSettings {
    CameraSettings settings; // meaningful only without a problem
    ReadProblem problem = ReadProblem::None;
    QString error; // one sentence: what is wrong and what to do; "" without a problem
};

// An empty passphrase means none was given.
ReadSettings readSettingsText(const QByteArray& text, const QString& passphrase);
ReadSettings readSettingsFile(const QString& path, const QString& passphrase);

} // namespace lumen::tasks
