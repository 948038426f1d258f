#pragma once
// Moves the calling thread into a named network namespace (one of a LanBed's) until destroyed, so
// that the sockets it opens and the processes it starts meanwhile live on that network. Destroy it
// before the bed, so that the thread is back in its own namespace when the bed goes.

#include <QString>

namespace lumen::testbed {

class EnterNamespace {
public:
    // Throws std::runtime_error saying why the namespace cannot be entered.
    explicit EnterNamespace(const QString& name);
    ~EnterNamespace();
    EnterNamespace(const EnterNamespace&) = delete;
    EnterNamespace& operator=(const EnterNamespace&) = delete;

private:
    int original_ = -1;
};

} // namespace lumen::testbed
