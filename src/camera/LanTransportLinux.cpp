// LanTransport on Linux: one UDP socket bound to the wildcard address. Each datagram names its
// outgoing interface with IP_PKTINFO, which lets a limited broadcast leave an interface even where
// there is no default route (a plain send to 255.255.255.255 then fails with "network unreachable");
// IP_PKTINFO on receipt tells which interface a reply came in on.

#include "camera/LanTransport.h"
#include "camera/PacketInfo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace lumen::camera {

struct LanTransport::Sockets {
    int fd = -1;
    wire::Bytes buffer = wire::Bytes(wire::MaxDatagram + 1);
};

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("cannot open the network socket (") + what +
                             "): " + std::strerror(errno));
}

void sendOut(int fd, const wire::Bytes& datagram, quint16 port, const LanInterface& out) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    // A failed send (an interface that went down) is like a lost datagram: the retries and the
    // other interfaces carry on.
    sendWithPacketInfo(fd, datagram, to, out.index, out.address.toIPv4Address());
}

struct Arrival {
    int interfaceIndex = 0; // 0 when the system did not say
    bool unicast = false;   // sent to this host's own address, not to a broadcast address
};

// Where a datagram arrived, from its IP_PKTINFO.
Arrival arrivalOf(const std::optional<PacketArrival>& arrival) {
    if (!arrival)
        return {};
    return {arrival->interfaceIndex, arrival->sentTo != INADDR_BROADCAST && !IN_MULTICAST(arrival->sentTo)};
}

} // namespace

LanTransport::LanTransport(const ClientSettings& settings)
    : interfaces_(usableInterfaces(settings.interfaces)), sockets_(std::make_unique<Sockets>()) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("socket");
    sockets_->fd = fd;
    const int on = 1;
    const int receiveBuffer = 1 << 20;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        fail("broadcast");
    if (::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        fail("packet information");
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        fail("bind");
}

LanTransport::~LanTransport() {
    if (sockets_->fd >= 0)
        ::close(sockets_->fd);
}

void LanTransport::send(const wire::Bytes& datagram, quint16 port, int interfaceIndex) {
    for (const LanInterface& out : interfaces_)
        if (interfaceIndex == AllInterfaces || out.index == interfaceIndex) {
            sendOut(sockets_->fd, datagram, port, out);
            ++sent_;
        }
}

// No interface is named: a unicast leaves by the route to the address, a router's interface or a
// VPN's as well as a segment's.
void LanTransport::sendTo(const wire::Bytes& datagram, uint32_t address, quint16 port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    // A failed send (no route) is like a lost datagram: the probe times out.
    ::sendto(sockets_->fd, datagram.data(), datagram.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
             sizeof to);
    ++sent_;
}

bool LanTransport::receive(QDeadlineTimer deadline, const Accept& accept) {
    for (;;) {
        sockaddr_in from{};
        std::optional<PacketArrival> packet;
        const ssize_t size = receiveWithPacketInfo(sockets_->fd, sockets_->buffer, from, packet);
        if (size > 0 && static_cast<std::size_t>(size) <= wire::MaxDatagram) {
            const std::span<const uint8_t> raw(sockets_->buffer.data(), static_cast<std::size_t>(size));
            const Arrival arrival = arrivalOf(packet);
            const int arrivedOn = arrival.interfaceIndex;
            // A reply sent to this host's own address was meant for us whichever interface brought
            // it; a broadcast only on the interfaces in use.
            const bool ours = arrivedOn == 0 || arrival.unicast ||
                              std::any_of(interfaces_.begin(), interfaces_.end(),
                                          [&](const auto& i) { return i.index == arrivedOn; });
            if (auto decoded = wire::decode(raw); decoded && ours && accept(*decoded, raw, arrivedOn))
                return true;
        }
        // Checked after every datagram, so that a flood cannot hold the caller past the deadline.
        if (deadline.hasExpired())
            return false;
        if (size >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            continue;
        pollfd wait{sockets_->fd, POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace lumen::camera
