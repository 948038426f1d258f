#pragma once
// Which network interfaces the program's camera clients use, a choice the user may change while the
// program runs (the main window's interface chooser). A client reads it once, when it is made, so a
// change reaches the clients made after it. Thread-safe: workers make clients on their own threads.

#include <QStringList>
#include <mutex>

namespace lumen::camera {

class InterfaceChoice {
public:
    explicit InterfaceChoice(QStringList names = {}) : names_(std::move(names)) {}

    // The interfaces' names; empty: every usable interface.
    QStringList names() const {
        const std::lock_guard lock(mutex_);
        return names_;
    }
    void choose(const QStringList& names) {
        const std::lock_guard lock(mutex_);
        names_ = names;
    }

private:
    mutable std::mutex mutex_;
    QStringList names_;
};

} // namespace lumen::camera
