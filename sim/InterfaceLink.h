#pragma once
// The simulator's side of a real network interface, as cameras on a wire use it: requests arrive
// as limited broadcasts on UDP ConfigPort of the interface, and replies leave it as limited
// broadcasts with source address 0.0.0.0, built as raw frames. A camera's reply must reach a
// workstation in any subnet, with or without routes: 0.0.0.0 is the one source address that the
// workstation's reverse-path filter lets through from a foreign subnet (DHCP relies on the same).
// A request sent to a camera's own address (perhaps through routers) is answered by unicast to its
// sender instead, from the camera's address: a broadcast would stop at the first router.
// Linux only; needs CAP_NET_RAW. Not thread-safe: the simulator's thread uses it.

#include "protocol/Wire.h"

#include <QString>
#include <cstdint>
#include <netinet/in.h>
#include <sys/types.h>
#include <vector>

namespace lumen::sim {

class InterfaceLink {
public:
    // Opens both sockets on the named interface; throws std::runtime_error saying what failed.
    InterfaceLink(const QString& interfaceName, uint16_t port);
    ~InterfaceLink();
    InterfaceLink(const InterfaceLink&) = delete;
    InterfaceLink& operator=(const InterfaceLink&) = delete;

    // The UDP socket requests arrive on (bound to the port of this interface only).
    int receiveSocket() const { return udp_; }
    // Takes one waiting datagram into `buffer`: its size (-1 when none is waiting), its sender, and
    // the address it was sent to when that is one of the interface's own (0 for a broadcast).
    ssize_t receive(std::vector<uint8_t>& buffer, sockaddr_in& from, uint32_t& sentTo);
    // Sends one reply to the requester's port by limited broadcast.
    void broadcast(const protocol::wire::Bytes& payload, uint16_t toPort);
    // Sends one reply to the requester by unicast, from the address `from` (host order).
    void unicast(const protocol::wire::Bytes& payload, const sockaddr_in& to, uint32_t from);

    const QString& interfaceName() const { return name_; }
    int interfaceIndex() const { return index_; }

private:
    QString name_;
    int index_ = 0;
    uint16_t port_;
    int udp_ = -1;
    int raw_ = -1;
    uint16_t nextId_ = 1;
};

// The frame's IPv4 and UDP headers in front of `payload` (source 0.0.0.0:fromPort, destination
// 255.255.255.255:toPort), checksums included. Separate so that it can be checked on its own.
protocol::wire::Bytes broadcastPacket(const protocol::wire::Bytes& payload, uint16_t fromPort,
                                      uint16_t toPort, uint16_t id);

} // namespace lumen::sim
