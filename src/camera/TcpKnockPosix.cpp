/*
 * Knocks with a non-blocking TCP connect: the constructor starts it and judges any immediate
 * errno, and look() later polls the socket without waiting and reads its pending error once it is
 * writable. The first settled verdict is kept, and the destructor closes the descriptor.
 */
#include "camera/TcpKnock.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumen::camera {

namespace {

TcpKnock::Verdict verdictOf(int error) {
    switch (error) {
    case 0:
    // A refusal means something at the address sent back a reset, so a host holds it.
    case ECONNREFUSED:
        return TcpKnock::Verdict::HostThere;
    case EHOSTUNREACH:
    case ENETUNREACH:
        return TcpKnock::Verdict::NobodyThere;
    case EINPROGRESS:
        return TcpKnock::Verdict::Pending;
    default:
        return TcpKnock::Verdict::Unknown;
    }
}

} // namespace

TcpKnock::TcpKnock(uint32_t address, int32_t port) {
    if (port <= 0 || port > 65535)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    socket_ = fd;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(static_cast<uint16_t>(port));
    // A non-blocking connect to another host normally fails at once with EINPROGRESS, which leaves
    // the verdict Pending for look() to settle.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        verdict_ = verdictOf(errno);
    else
        verdict_ = Verdict::HostThere;
}

TcpKnock::~TcpKnock() {
    if (socket_ >= 0)
        ::close(static_cast<int>(socket_));
}

TcpKnock::Verdict TcpKnock::look() {
    if (verdict_ != Verdict::Pending || socket_ < 0)
        return verdict_;
    pollfd p{static_cast<int>(socket_), POLLOUT, 0};
    // A zero timeout returns at once; zero ready descriptors means the connect is still under way.
    if (::poll(&p, 1, 0) <= 0)
        return verdict_;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(static_cast<int>(socket_), SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        error = errno;
    verdict_ = verdictOf(error);
    return verdict_;
}

} // namespace lumen::camera
