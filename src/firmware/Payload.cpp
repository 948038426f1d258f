/*
 * Hashes a payload with libsodium's incremental SHA-256 in chunks of PayloadChunkSize, reporting
 * progress after each chunk. payloadMatches opens the image and seeks to the header's payload
 * offset. It then hashes exactly the manifest's payload size, requires the file to end there, and
 * compares the result with the manifest's hash. Short reads become PayloadTruncated, read errors
 * become Unreadable, and a false from the progress callback becomes HashCancelled.
 */
#include "firmware/Payload.h"

#include "firmware/FirmwareError.h"
#include "firmware/Sodium.h"
#include "firmware/Text.h"

#include <QByteArray>
#include <QFile>
#include <sodium.h>
#include <vector>

namespace lumen::firmware {

Sha256 hashStream(QIODevice& device, std::uint64_t size, const HashProgress& progress) {
    ensureSodium();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<char> chunk(PayloadChunkSize);
    std::uint64_t done = 0;
    while (done < size) {
        // The last read asks only for what remains, so the device is left just after the payload;
        // payloadMatches relies on this to test for the end.
        const qint64 wanted = qint64(std::min<std::uint64_t>(chunk.size(), size - done));
        const qint64 got = device.read(chunk.data(), wanted);
        if (got < 0)
            throw ImageError(Fault::Unreadable, tr("The file could not be read: %1. Check the disk or copy "
                                                   "the file again.")
                                                    .arg(device.errorString()));
        // A read of 0 bytes before `size` is reached means the device ended early.
        if (got == 0)
            throw ImageError(Fault::PayloadTruncated,
                             tr("The payload ends after %1 of its %2 bytes. Copy or download the file again.")
                                 .arg(done)
                                 .arg(size));
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk.data()),
                                  std::uint64_t(got));
        done += std::uint64_t(got);
        // `done` is the running total of bytes hashed, not the size of this chunk.
        if (progress && !progress(done))
            throw HashCancelled();
    }
    Sha256 hash;
    crypto_hash_sha256_final(&state, hash.data());
    return hash;
}

bool payloadMatches(const QString& path, const ImageHeader& header, const HashProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(header.payloadOffset)))
        throw ImageError(Fault::Unreadable,
                         tr("The file cannot be read: %1. Check its name and that you may read it.")
                             .arg(file.errorString()));
    const Sha256 hash = hashStream(file, header.manifest.payloadSize, progress);
    // The file's size was checked with the header; it has grown or shrunk since when this is not the end.
    if (!file.atEnd())
        throw ImageError(
            Fault::TrailingBytes,
            tr("The file %1 changed while it was read. Read it again once nothing writes it.").arg(path));
    // sodium_memcmp takes the same time wherever the bytes differ. A mismatch returns false rather
    // than throwing.
    return sodium_memcmp(hash.data(), header.manifest.payloadSha256.data(), hash.size()) == 0;
}

QString sha256Text(const Sha256& hash) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(hash.data()), qsizetype(hash.size())).toHex());
}

} // namespace lumen::firmware
