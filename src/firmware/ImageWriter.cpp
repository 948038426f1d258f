/*
 * Builds a signed firmware image. writeImage fills a manifest from the fields, the signer's public
 * key and the payload's size, checks it, and hashes the payload once. It then signs the bytes
 * signedBytesOf lays out and writes those bytes, the signature and a second, hashed copy of the
 * payload into a QSaveFile, which is committed last. signedBytesOf produces the layout
 * readImageHeader parses, so the reader's signedBytes are exactly what was signed here.
 */
#include "firmware/ImageWriter.h"

#include "firmware/FirmwareError.h"
#include "firmware/Payload.h"
#include "firmware/Signature.h"
#include "firmware/Sodium.h"
#include "firmware/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sodium.h>
#include <vector>

namespace lumen::firmware {

namespace {

QFile& openPayload(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        throw FirmwareError(
            tr("The payload file %1 cannot be read: %2.").arg(file.fileName(), file.errorString()));
    return file;
}

// Copies `size` bytes from `in` to `out`, chunk by chunk, and returns their SHA-256.
Sha256 copyHashed(QIODevice& in, QSaveFile& out, std::uint64_t size) {
    std::vector<char> chunk(PayloadChunkSize);
    std::uint64_t done = 0;
    // The hash of the bytes as copied: hashStream over a device would read them a third time.
    ensureSodium();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    while (done < size) {
        // Each read asks for one chunk or for what remains: a 150000-byte payload goes as 65536,
        // 65536 and 18928 bytes.
        const qint64 got = in.read(chunk.data(), qint64(std::min<std::uint64_t>(chunk.size(), size - done)));
        // A read that ends before `size` bytes were copied means the file shrank after its size
        // was taken.
        if (got <= 0)
            throw ImageError(Fault::PayloadChanged, tr("The payload file became shorter while it was signed. "
                                                       "Sign it again once nothing writes it."));
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk.data()),
                                  std::uint64_t(got));
        if (out.write(chunk.data(), got) != got)
            throw FirmwareError(
                tr("The image %1 could not be written: %2.").arg(out.fileName(), out.errorString()));
        done += std::uint64_t(got);
    }
    Sha256 hash;
    crypto_hash_sha256_final(&state, hash.data());
    return hash;
}

} // namespace

QByteArray signedBytesOf(const Manifest& manifest) {
    const QByteArray encoded = encodeManifest(manifest);
    QByteArray bytes(reinterpret_cast<const char*>(Magic.data()), qsizetype(Magic.size()));
    bytes.append(char(FormatVersion >> 8)).append(char(FormatVersion & 0xFF));
    const auto length = std::uint32_t(encoded.size());
    // Writes the manifest length as four big-endian bytes, the layout readImageHeader decodes, so
    // 85 becomes 00 00 00 55.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((length >> shift) & 0xFF));
    return bytes + encoded;
}

Manifest writeImage(const ImageFields& fields, const QString& payloadPath, const SecretKey& key,
                    const QString& out) {
    Manifest manifest;
    manifest.models = fields.models;
    manifest.version = fields.version;
    manifest.antiRollback = fields.antiRollback;
    manifest.signer = key.publicKey();
    QFile payload(payloadPath);
    openPayload(payload);
    // The image is written beside its target and renamed over it: the payload would be lost.
    if (QFileInfo(out).canonicalFilePath() == QFileInfo(payload).canonicalFilePath())
        throw FirmwareError(
            tr("The image would replace its own payload %1; choose another file for the image.")
                .arg(payloadPath));
    manifest.payloadSize = std::uint64_t(payload.size());
    // Fields are checked before the payload is read: a typing mistake should not cost a long hash.
    Manifest fieldsOnly = manifest;
    // With a valid size in place of the real one, only the fields can fail the first check, so any
    // problem the second check adds is charged to the payload size.
    fieldsOnly.payloadSize = MinPayloadSize;
    if (const QString problem = manifestProblem(fieldsOnly); !problem.isEmpty())
        throw ImageError(Fault::ManifestMalformed, problem);
    if (const QString problem = manifestProblem(manifest); !problem.isEmpty())
        throw ImageError(Fault::PayloadSize, problem);
    manifest.payloadSha256 = hashStream(payload, manifest.payloadSize);
    const QByteArray signedBytes = signedBytesOf(manifest);
    const Signature signature = sign(signedBytes, key);

    QSaveFile image(out);
    if (!image.open(QIODevice::WriteOnly))
        throw FirmwareError(tr("The image %1 cannot be created: %2.").arg(out, image.errorString()));
    image.write(signedBytes);
    image.write(reinterpret_cast<const char*>(signature.data()), qsizetype(signature.size()));
    // The copy reads the payload again from its first byte.
    if (!payload.seek(0))
        throw FirmwareError(
            tr("The payload file %1 cannot be read: %2.").arg(payloadPath, payload.errorString()));
    // A payload changed in place gives another hash, and one that grew is not at its end after
    // `size` bytes; a payload that shrank was already caught inside copyHashed.
    if (copyHashed(payload, image, manifest.payloadSize) != manifest.payloadSha256 || !payload.atEnd())
        throw ImageError(Fault::PayloadChanged,
                         tr("The payload file changed while it was signed. Sign it again "
                            "once nothing writes it."));
    // Any throw before this point leaves `out` untouched, because QSaveFile discards its temporary
    // file when it is destroyed without a commit.
    if (!image.commit())
        throw FirmwareError(tr("The image %1 could not be written: %2.").arg(out, image.errorString()));
    return manifest;
}

} // namespace lumen::firmware
