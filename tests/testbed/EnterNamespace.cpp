#include "testbed/EnterNamespace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace lumen::testbed {

EnterNamespace::EnterNamespace(const QString& name) {
    original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const QByteArray path = QByteArrayLiteral("/run/netns/") + name.toLocal8Bit();
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const bool entered = original_ >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    const std::string why = std::strerror(errno);
    if (target >= 0)
        ::close(target);
    if (!entered) {
        if (original_ >= 0)
            ::close(original_);
        throw std::runtime_error("cannot enter the network namespace " + name.toStdString() + ": " + why);
    }
}

EnterNamespace::~EnterNamespace() {
    // Going back cannot fail for a namespace this thread came from; if it did, the thread would stay
    // in a namespace about to be removed, which only makes its later sockets useless.
    ::setns(original_, CLONE_NEWNET);
    ::close(original_);
}

} // namespace lumen::testbed
