/*
 * Reads and checks the fixed-size front of a firmware image. The magic is peeked first, then the
 * header, manifest and signature are read in file order, each length checked against the file size
 * before it is read. The file's total size must equal header, manifest, signature and payload
 * exactly. The result keeps the raw header and manifest bytes for the signature check and the
 * payload's offset for streaming it later.
 */
#include "firmware/ImageReader.h"

#include "firmware/FirmwareError.h"
#include "firmware/Text.h"

#include <QFile>
#include <algorithm>

namespace lumen::firmware {

namespace {

// Reads `size` bytes starting at `at` as one big-endian number: bytes 00 01 give 1, and bytes 00
// 00 00 55 give 85. Both callers stay within the 14 header bytes.
std::uint64_t bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

[[noreturn]] void truncated(std::uint64_t fileSize, const char* part) {
    throw ImageError(Fault::Truncated,
                     tr("The file ends after %1 bytes, inside its %2: it is incomplete. Copy or download it "
                        "again.")
                         .arg(fileSize)
                         .arg(tr(part)));
}

// Exactly `size` bytes, or the Truncated fault naming the part they belong to.
QByteArray readPart(QIODevice& device, std::uint64_t fileSize, std::size_t size, const char* part) {
    // The check comes before the read, so a file cut short is reported as Truncated with the
    // part's name rather than as a failed read. For example, a 20-byte file, positioned after its
    // 14-byte header and needing an 85-byte manifest, fails here "inside its manifest".
    if (std::uint64_t(device.pos()) + size > fileSize)
        truncated(fileSize, part);
    const QByteArray bytes = device.read(qint64(size));
    // A short read that passed the size check means the device failed, hence Unreadable.
    if (bytes.size() != qsizetype(size))
        throw ImageError(Fault::Unreadable, tr("The file could not be read: %1. Check the disk or copy the "
                                               "file again.")
                                                .arg(device.errorString()));
    return bytes;
}

void checkMagic(QIODevice& device, std::uint64_t fileSize) {
    if (fileSize == 0)
        throw ImageError(Fault::Empty, tr("The file is empty. Copy or download it again."));
    // peek leaves the position at 0, so the header read next still starts with the magic. A file
    // shorter than the magic compares only the bytes it has and is then stopped by the header's
    // Truncated check.
    const QByteArray start = device.peek(qint64(Magic.size()));
    if (!std::equal(start.begin(), start.end(), Magic.begin(),
                    [](char a, unsigned char b) { return std::uint8_t(a) == b; }))
        throw ImageError(Fault::NotAnImage, tr("The file is not a firmware image of this program (its first "
                                               "bytes are wrong). Check that you chose the right file."));
}

} // namespace

ImageHeader readImageHeader(QIODevice& device, std::uint64_t fileSize) {
    checkMagic(device, fileSize);
    const QByteArray header = readPart(device, fileSize, HeaderSize, QT_TR_NOOP("header"));
    ImageHeader image;
    image.formatVersion = std::uint16_t(bigEndian(header, Magic.size(), 2));
    if (image.formatVersion != FormatVersion)
        throw ImageError(Fault::UnsupportedFormat,
                         tr("The file is a firmware image of format %1; this program reads format %2. Use a "
                            "version of the program made for it, or get the image in format %2.")
                             .arg(image.formatVersion)
                             .arg(FormatVersion));
    const std::uint64_t manifestSize = bigEndian(header, Magic.size() + 2, 4);
    if (manifestSize < MinManifestSize || manifestSize > MaxManifestSize)
        throw ImageError(Fault::ManifestLength,
                         tr("The file's header gives a manifest of %1 bytes; a manifest has %2 to %3. The "
                            "file is damaged; get it again from its source.")
                             .arg(manifestSize)
                             .arg(MinManifestSize)
                             .arg(MaxManifestSize));
    const QByteArray manifest = readPart(device, fileSize, std::size_t(manifestSize), QT_TR_NOOP("manifest"));
    const QByteArray signature = readPart(device, fileSize, SignatureSize, QT_TR_NOOP("signature"));
    // The manifest is decoded only once all three parts are in memory, so a file cut off anywhere
    // is reported as Truncated before any fault inside the manifest.
    image.manifest = decodeManifest(manifest);
    // These are the exact bytes from the file, magic, version and length included, so the
    // signature check covers the header as well as the manifest.
    image.signedBytes = header + manifest;
    std::copy(signature.begin(), signature.end(), image.signature.begin());
    // With an 85-byte manifest the payload starts at 14 + 85 + 64 = 163, and a 1000-byte payload
    // makes the expected file size 1163.
    image.payloadOffset = HeaderSize + manifestSize + SignatureSize;

    const std::uint64_t expected = image.payloadOffset + image.manifest.payloadSize;
    if (fileSize < expected)
        throw ImageError(Fault::PayloadTruncated,
                         tr("The file has %1 bytes but its manifest needs %2: the payload is incomplete. "
                            "Copy or download the file again.")
                             .arg(fileSize)
                             .arg(expected));
    if (fileSize > expected)
        throw ImageError(Fault::TrailingBytes,
                         tr("The file has %1 bytes after its payload's end (%2 bytes): something was "
                            "appended or the file is damaged. Get it again from its source.")
                             .arg(fileSize - expected)
                             .arg(expected));
    return image;
}

ImageHeader readImageHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImageError(Fault::Unreadable,
                         tr("The file cannot be read: %1. Check its name and that you may read it.")
                             .arg(file.errorString()));
    // The freshly opened file is at position 0, as the device overload needs, and its size is what
    // every length check compares against.
    return readImageHeader(file, std::uint64_t(file.size()));
}

} // namespace lumen::firmware
