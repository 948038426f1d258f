#pragma once
// A firmware file or key file that cannot be read, written or used. description() is the sentence
// the user sees: what happened and what to do. ImageError adds which fault of an image file it is.

#include <QString>
#include <stdexcept>

namespace lumen::firmware {

class FirmwareError : public std::runtime_error {
public:
    explicit FirmwareError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const noexcept { return description_; }

private:
    QString description_;
};

// What is structurally wrong with an image file, in the order the reader finds it.
enum class Fault {
    Unreadable,        // the file cannot be opened or read
    Empty,             // no byte at all
    NotAnImage,        // the magic is wrong
    UnsupportedFormat, // a format version this program does not read
    Truncated,         // the file ends inside the header, the manifest or the signature
    ManifestLength,    // the manifest's length is out of bounds
    ManifestMalformed, // a manifest field is out of bounds, has bad characters, or bytes are left over
    PayloadSize,       // the manifest's payload size is out of bounds
    PayloadTruncated,  // the file is shorter than the manifest says
    TrailingBytes,     // the file is longer than the manifest says
    PayloadChanged,    // writing only: the payload file changed while it was being signed
};

class ImageError : public FirmwareError {
public:
    ImageError(Fault fault, const QString& description) : FirmwareError(description), fault_(fault) {}
    Fault fault() const noexcept { return fault_; }

private:
    Fault fault_;
};

} // namespace lumen::firmware
