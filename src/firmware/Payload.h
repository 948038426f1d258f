#pragma once
// The payload's SHA-256, streamed: read PayloadChunkSize bytes at a time through libsodium's
// incremental hash, so that an image of hundreds of MiB never sits in memory. Blocks the calling
// thread for as long as the reading takes; any thread.

#include "firmware/ImageFormat.h"
#include "firmware/ImageReader.h"

#include <QIODevice>
#include <QString>
#include <functional>
#include <stdexcept>

namespace lumen::firmware {

// Called after each chunk with the bytes hashed so far; returning false stops the hashing (it then
// throws HashCancelled).
using HashProgress = std::function<bool(std::uint64_t done)>;

class HashCancelled : public std::runtime_error {
public:
    HashCancelled() : std::runtime_error("the payload's hashing was cancelled") {}
};

// The SHA-256 of the next `size` bytes of `device`. Throws ImageError(PayloadTruncated) when the
// device ends first, ImageError(Unreadable) when it fails.
Sha256 hashStream(QIODevice& device, std::uint64_t size, const HashProgress& progress = {});

// Whether the payload of the image at `path` has the size and SHA-256 its manifest gives. Throws
// ImageError when the file cannot be read.
bool payloadMatches(const QString& path, const ImageHeader& header, const HashProgress& progress = {});

QString sha256Text(const Sha256& hash); // lower-case hex

} // namespace lumen::firmware
