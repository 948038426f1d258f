#pragma once
// Reading a firmware image's header, manifest and signature, with the structural checks: magic,
// format version, every length within its bounds, and the file's size exactly what the manifest
// says. At most HeaderSize + MaxManifestSize + SignatureSize bytes are read, whatever the file; the
// payload is left where it is, for checkPayload (firmware/Payload.h) to stream. Any thread.
//   const ImageHeader header = readImageHeader(path);            // throws ImageError
//   const SignatureCheck signature = checkSignature(header, keys); // firmware/Signature.h
//   const bool intact = payloadMatches(path, header);              // firmware/Payload.h

#include "firmware/ImageFormat.h"
#include "firmware/Manifest.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace lumen::firmware {

struct ImageHeader {
    std::uint16_t formatVersion = FormatVersion;
    Manifest manifest;
    QByteArray signedBytes; // the header and the manifest, exactly as in the file: what was signed
    Signature signature{};
    std::uint64_t payloadOffset = 0; // where the payload starts in the file
};

// Throws ImageError with the first fault found (firmware/FirmwareError.h lists them in order).
ImageHeader readImageHeader(const QString& path);
// The same from an open device at position 0, holding the image alone, fileSize bytes long.
ImageHeader readImageHeader(QIODevice& device, std::uint64_t fileSize);

} // namespace lumen::firmware
