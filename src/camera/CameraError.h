#pragma once
#include <QString>
#include <stdexcept>

namespace lumen::camera {

// A camera operation that failed: refused, not answered, or malformed. description() is the text
// shown to the user and says what happened and what to do.
class CameraError : public std::runtime_error {
public:
    explicit CameraError(const QString& description, bool unanswered = false)
        : std::runtime_error(description.toStdString()), description_(description), unanswered_(unanswered) {}
    const QString& description() const noexcept { return description_; }
    // The camera fell silent: no answer, or a change went unanswered and the camera could not be asked
    // whether it took it. Where it is and what it holds can then only be found by looking for it.
    bool unanswered() const noexcept { return unanswered_; }

private:
    QString description_;
    bool unanswered_ = false;
};

} // namespace lumen::camera
