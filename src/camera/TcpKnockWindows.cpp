/*
 * The Winsock form of the knock: the constructor makes the socket non-blocking and starts the
 * connect, and look() polls it with a zero timeout, reading SO_ERROR once it is writable to settle
 * the verdict. The destructor closes the socket.
 */
#include "camera/TcpKnock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace lumen::camera {

namespace {

TcpKnock::Verdict verdictOf(int error) {
    switch (error) {
    case 0:
    case WSAECONNREFUSED:
        return TcpKnock::Verdict::HostThere;
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
        return TcpKnock::Verdict::NobodyThere;
    // Winsock reports a connect still under way as WSAEWOULDBLOCK rather than an in-progress code.
    case WSAEWOULDBLOCK:
        return TcpKnock::Verdict::Pending;
    default:
        return TcpKnock::Verdict::Unknown;
    }
}

} // namespace

TcpKnock::TcpKnock(uint32_t address, int32_t port) {
    if (port <= 0 || port > 65535)
        return;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return;
    // Without this, connect would block its caller until the attempt ends.
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    socket_ = static_cast<intptr_t>(s);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(static_cast<u_short>(port));
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == SOCKET_ERROR)
        verdict_ = verdictOf(::WSAGetLastError());
    else
        verdict_ = Verdict::HostThere;
}

TcpKnock::~TcpKnock() {
    if (socket_ >= 0)
        ::closesocket(static_cast<SOCKET>(socket_));
}

TcpKnock::Verdict TcpKnock::look() {
    if (verdict_ != Verdict::Pending || socket_ < 0)
        return verdict_;
    WSAPOLLFD p{static_cast<SOCKET>(socket_), POLLWRNORM, 0};
    // Zero ready sockets means the connect is still under way, so the verdict stays Pending.
    if (::WSAPoll(&p, 1, 0) <= 0)
        return verdict_;
    int error = 0;
    int size = sizeof error;
    ::getsockopt(static_cast<SOCKET>(socket_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    verdict_ = verdictOf(error);
    return verdict_;
}

} // namespace lumen::camera
