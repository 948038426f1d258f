/*
 * Serves one interface with two sockets: a UDP socket, bound to the port on this interface only,
 * receives requests and sends unicast replies, while an AF_PACKET datagram socket sends broadcast
 * replies as whole IPv4 packets that broadcastPacket builds, checksums included. receive reports a
 * datagram's destination only when it was a unicast address, so the caller can tell which kind of
 * reply to send. Each broadcast takes the next IP identification from nextId_. The constructor
 * throws at the first step that fails, naming the step and errno's text.
 */
#include "InterfaceLink.h"

#include "camera/PacketInfo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace lumen::sim {

namespace wire = protocol::wire;

namespace {

constexpr std::size_t IpHeaderSize = 20;
constexpr std::size_t UdpHeaderSize = 8;

void put16(wire::Bytes& out, std::size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value & 0xff);
}

// The Internet checksum (RFC 1071) of `data`, added onto `sum`.
uint32_t addOnes(uint32_t sum, const uint8_t* data, std::size_t size) {
    // Sums the data as big-endian 16-bit words; an odd last byte counts as the high byte of a word
    // whose low byte is zero. For example, bytes 0x45 0x00 add 0x4500.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += static_cast<uint32_t>(data[size - 1] << 8);
    return sum;
}

uint16_t fold(uint32_t sum) {
    // Carries are folded back into the low 16 bits until none remain, then the sum is
    // complemented: 0x1FFFE folds to 0xFFFF, whose complement is 0.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xffff);
}

// Reads errno, so it has to be called straight after the failing call, before anything else can
// change errno.
[[noreturn]] void fail(const QString& interfaceName, const std::string& what) {
    throw std::runtime_error("cannot serve on interface " + interfaceName.toStdString() + ": " + what + ": " +
                             std::strerror(errno));
}

} // namespace

wire::Bytes broadcastPacket(const wire::Bytes& payload, uint16_t fromPort, uint16_t toPort, uint16_t id) {
    const std::size_t udpSize = UdpHeaderSize + payload.size();
    wire::Bytes packet(IpHeaderSize + udpSize, 0);
    packet[0] = 0x45; // IPv4, five-word header
    put16(packet, 2, static_cast<uint16_t>(packet.size()));
    put16(packet, 4, id);
    packet[8] = 64; // time to live
    packet[9] = IPPROTO_UDP;
    // Source 0.0.0.0 (bytes 12-15 stay zero), destination 255.255.255.255.
    std::memset(packet.data() + 16, 0xff, 4);
    // Bytes 10-11 are still zero here, as the checksum requires, and every other header byte is
    // already set; a header field written after this line would not be covered.
    put16(packet, 10, fold(addOnes(0, packet.data(), IpHeaderSize)));

    uint8_t* udp = packet.data() + IpHeaderSize;
    put16(packet, IpHeaderSize, fromPort);
    put16(packet, IpHeaderSize + 2, toPort);
    put16(packet, IpHeaderSize + 4, static_cast<uint16_t>(udpSize));
    std::memcpy(udp + UdpHeaderSize, payload.data(), payload.size());
    // The UDP checksum covers a pseudo-header of the addresses, the protocol and the UDP length.
    uint32_t sum = addOnes(0, packet.data() + 12, 8);
    sum += IPPROTO_UDP + static_cast<uint32_t>(udpSize);
    const uint16_t checksum = fold(addOnes(sum, udp, udpSize));
    // A computed checksum of 0 is sent as 0xFFFF, because 0 in this field means "no checksum" in
    // IPv4; in ones' complement both stand for the same value.
    put16(packet, IpHeaderSize + 6, checksum == 0 ? 0xffff : checksum);
    return packet;
}

InterfaceLink::InterfaceLink(const QString& interfaceName, uint16_t port)
    : name_(interfaceName), port_(port) {
    const std::string name = interfaceName.toStdString();
    index_ = static_cast<int>(::if_nametoindex(name.c_str()));
    if (index_ == 0)
        fail(interfaceName, "no such interface");

    udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udp_ < 0)
        fail(interfaceName, "UDP socket");
    const int on = 1;
    const int bufferSize = 4 << 20;
    ::setsockopt(udp_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(udp_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    ::setsockopt(udp_, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    // IP_PKTINFO gives receive each datagram's destination address, which decides between a
    // unicast and a broadcast reply.
    if (::setsockopt(udp_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        fail(interfaceName, "asking for each request's destination address");
    // Without this, the bind to INADDR_ANY below would take the port on every interface.
    if (::setsockopt(udp_, SOL_SOCKET, SO_BINDTODEVICE, name.c_str(), static_cast<socklen_t>(name.size())) !=
        0)
        fail(interfaceName, "binding the UDP socket to the interface");
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(udp_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        fail(interfaceName, "UDP port " + std::to_string(port));

    // Protocol 0: the raw socket only sends, it receives nothing.
    raw_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (raw_ < 0)
        fail(interfaceName, "raw socket (needs CAP_NET_RAW)");
}

InterfaceLink::~InterfaceLink() {
    if (udp_ >= 0)
        ::close(udp_);
    if (raw_ >= 0)
        ::close(raw_);
}

ssize_t InterfaceLink::receive(std::vector<uint8_t>& buffer, sockaddr_in& from, uint32_t& sentTo) {
    std::optional<camera::PacketArrival> arrival;
    const ssize_t size = camera::receiveWithPacketInfo(udp_, buffer, from, arrival);
    sentTo = 0;
    if (size < 0)
        return size;
    if (arrival) {
        const uint32_t to = arrival->sentTo;
        // Broadcast, multicast and unspecified destinations leave sentTo at 0, which the caller
        // takes as "reply by broadcast".
        if (to != INADDR_BROADCAST && !IN_MULTICAST(to) && to != INADDR_ANY)
            sentTo = to;
    }
    return size;
}

void InterfaceLink::unicast(const wire::Bytes& payload, const sockaddr_in& to, uint32_t from) {
    // A reply that cannot be sent (no route back) is like one lost on the wire.
    camera::sendWithPacketInfo(udp_, payload, to, 0, from);
}

void InterfaceLink::broadcast(const wire::Bytes& payload, uint16_t toPort) {
    // nextId_ is 16 bits, so the identification wraps from 65535 to 0.
    const wire::Bytes packet = broadcastPacket(payload, port_, toPort, nextId_++);
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_IP);
    to.sll_ifindex = index_;
    to.sll_halen = ETH_ALEN;
    std::memset(to.sll_addr, 0xff, ETH_ALEN);
    // A reply that cannot be sent is like one lost on the wire: the requester retries.
    ::sendto(raw_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

} // namespace lumen::sim
