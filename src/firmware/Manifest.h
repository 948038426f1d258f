#pragma once
// The manifest: what a firmware image says about its payload, in one canonical binary encoding
// (docs/firmware.md): fields in a fixed order, each text with its length before it, nothing optional
// and nothing left over, so one byte sequence reads one way only. The signature covers these bytes
// exactly as they are in the file; a manifest is never re-encoded to check it.
//   const QByteArray bytes = encodeManifest(manifest); // throws ImageError on a field out of bounds
//   const Manifest again = decodeManifest(bytes);      // throws ImageError(ManifestMalformed, ...)

#include "firmware/ImageFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace lumen::firmware {

struct Manifest {
    QStringList models;             // 1 to MaxModels names, each 1 to MaxModelLength characters, no comma
    QString version;                // 1 to MaxVersionLength characters, e.g. "1.2.0"
    std::uint64_t antiRollback = 0; // a camera refuses an image whose number is below its own
    std::uint64_t payloadSize = 0;  // MinPayloadSize to MaxPayloadSize bytes
    Sha256 payloadSha256{};
    PublicKey signer{}; // the public key whose secret key signed the image
};

// Empty when every field is within its bounds; otherwise the sentence saying which is not.
QString manifestProblem(const Manifest& manifest);

QByteArray encodeManifest(const Manifest& manifest);
Manifest decodeManifest(const QByteArray& bytes);

} // namespace lumen::firmware
