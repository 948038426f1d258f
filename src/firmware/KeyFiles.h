#pragma once
// Key files of the signing tool: one line of text each. A public key file holds the key in base64,
// the form the settings file takes; a secret key file holds a label and the key's seed in base64, and
// is created readable by its owner only. Throw FirmwareError with the user's text on any failure.

#include "firmware/Keys.h"

#include <QString>

namespace lumen::firmware {

// The label that starts a secret key file, so that neither kind of file is taken for the other.
inline const QString SecretKeyLabel = QStringLiteral("lumenstride-firmware-secret-key-v1");

// Creates the file with mode 0600; refuses a file that exists already, which may be a key still needed.
void writeSecretKeyFile(const QString& path, const SecretKey& key);
void writePublicKeyFile(const QString& path, const PublicKey& key);
SecretKey readSecretKeyFile(const QString& path);
PublicKey readPublicKeyFile(const QString& path);

} // namespace lumen::firmware
