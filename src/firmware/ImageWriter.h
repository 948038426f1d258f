#pragma once
// Making a signed image from a payload file: the payload is read twice, streamed both times (once
// for its size and SHA-256, which the signed manifest needs before the payload is written, once to
// copy it), and the copy is hashed again so that a payload that changed in between is refused. The
// image appears at `out` only when complete. Blocks; any thread.
//   writeImage({{"KRV-612"}, "1.2.0", 7}, "payload.bin", readSecretKeyFile("maker.secret"), "fw.img");

#include "firmware/Keys.h"
#include "firmware/Manifest.h"

#include <QString>
#include <QStringList>

namespace lumen::firmware {

struct ImageFields {
    QStringList models;
    QString version;
    std::uint64_t antiRollback = 0;
};

// Throws ImageError (a field out of bounds: ManifestMalformed; the payload too small or too large:
// PayloadSize; it changed meanwhile: PayloadChanged) or FirmwareError (a file cannot be read or
// written). Returns the manifest written.
Manifest writeImage(const ImageFields& fields, const QString& payloadPath, const SecretKey& key,
                    const QString& out);

// The signed bytes of an image with this manifest: header and manifest, as they go into the file.
QByteArray signedBytesOf(const Manifest& manifest);

} // namespace lumen::firmware
