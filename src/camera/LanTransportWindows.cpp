// LanTransport on Windows: one UDP socket per interface, bound to that interface's address. Windows
// sends a limited broadcast out of the interface a socket is bound to, and delivers a broadcast reply
// to the socket whose port it names, so the socket a reply arrives on tells its interface. Built only
// on Windows; the Linux build and its tests cover the same contract (LanTransportLinux.cpp).

#include "camera/LanTransport.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

namespace lumen::camera {

struct LanTransport::Sockets {
    struct Bound {
        SOCKET socket = INVALID_SOCKET;
        int interfaceIndex = 0;
    };
    std::vector<Bound> bound;
    wire::Bytes buffer = wire::Bytes(wire::MaxDatagram + 1);
    bool started = false;
};

LanTransport::LanTransport(const ClientSettings& settings)
    : interfaces_(usableInterfaces(settings.interfaces)), sockets_(std::make_unique<Sockets>()) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("cannot start the network sockets");
    sockets_->started = true;
    for (const LanInterface& nic : interfaces_) {
        const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (s == INVALID_SOCKET)
            throw std::runtime_error("cannot open a UDP socket");
        const BOOL on = TRUE;
        ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
        u_long nonBlocking = 1;
        ::ioctlsocket(s, FIONBIO, &nonBlocking);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(nic.address.toIPv4Address());
        if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::closesocket(s);
            continue; // an interface that lost its address meanwhile is left out
        }
        sockets_->bound.push_back({s, nic.index});
    }
}

LanTransport::~LanTransport() {
    for (const auto& b : sockets_->bound)
        ::closesocket(b.socket);
    if (sockets_->started)
        WSACleanup();
}

void LanTransport::send(const wire::Bytes& datagram, quint16 port, int interfaceIndex) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    for (const auto& b : sockets_->bound)
        if (interfaceIndex == AllInterfaces || b.interfaceIndex == interfaceIndex) {
            ::sendto(b.socket, reinterpret_cast<const char*>(datagram.data()),
                     static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            ++sent_;
        }
}

// Sent from the first interface's socket: the system routes a unicast whatever the socket is bound
// to, and the reply comes back to that socket's address and port.
void LanTransport::sendTo(const wire::Bytes& datagram, uint32_t address, quint16 port) {
    if (sockets_->bound.empty())
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    ::sendto(sockets_->bound.front().socket, reinterpret_cast<const char*>(datagram.data()),
             static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ++sent_;
}

bool LanTransport::receive(QDeadlineTimer deadline, const Accept& accept) {
    for (;;) {
        bool any = false;
        for (const auto& b : sockets_->bound) {
            const int size = ::recv(b.socket, reinterpret_cast<char*>(sockets_->buffer.data()),
                                    static_cast<int>(sockets_->buffer.size()), 0);
            if (size <= 0)
                continue;
            any = true;
            if (static_cast<std::size_t>(size) > wire::MaxDatagram)
                continue;
            const std::span<const uint8_t> raw(sockets_->buffer.data(), static_cast<std::size_t>(size));
            if (auto decoded = wire::decode(raw); decoded && accept(*decoded, raw, b.interfaceIndex))
                return true;
        }
        if (deadline.hasExpired())
            return false;
        if (any || sockets_->bound.empty())
            continue;
        std::vector<WSAPOLLFD> wait;
        for (const auto& b : sockets_->bound)
            wait.push_back({b.socket, POLLRDNORM, 0});
        WSAPoll(wait.data(), static_cast<ULONG>(wait.size()),
                static_cast<INT>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace lumen::camera
