#pragma once
#include <QString>
#include <stdexcept>

namespace lumen::camera {

// A camera operation that failed: refused, not answered, or malformed. description() is the text
// shown to the user and says what happened and what to do.
class CameraError : public std::runtime_error {
public:
    explicit CameraError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const noexcept { return description_; }

private:
    QString description_;
};

} // namespace lumen::camera
