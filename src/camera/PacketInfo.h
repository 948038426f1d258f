#pragma once
// UDP datagrams with IP_PKTINFO (Linux): sent out of a chosen interface from a chosen source address,
// and received with the interface and the address they were sent to. Shared by the program's LAN
// transport and the simulator's interface link, which speak the same protocol from either end.

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <span>
#include <sys/socket.h>

namespace lumen::camera {

// Sends `datagram` to `to` without blocking, out of interface `interfaceIndex` (0: as routed) from
// `source` (host byte order). Returns sendmsg's result; a failed send is for the caller to treat as a
// datagram lost on the wire.
ssize_t sendWithPacketInfo(int fd, std::span<const uint8_t> datagram, const sockaddr_in& to,
                           int interfaceIndex, uint32_t source);

struct PacketArrival {
    int interfaceIndex = 0;
    uint32_t sentTo = 0; // host byte order
};

// Receives one datagram into `buffer` without blocking, with its sender in `from` and its IP_PKTINFO
// in `arrival` (nothing when the system did not give it). Returns recvmsg's result.
ssize_t receiveWithPacketInfo(int fd, std::span<uint8_t> buffer, sockaddr_in& from,
                              std::optional<PacketArrival>& arrival);

} // namespace lumen::camera
