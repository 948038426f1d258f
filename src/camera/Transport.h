#pragma once
// How a CameraClient's datagrams reach the cameras: one UDP endpoint standing for a whole segment
// (the simulator), or the real LAN by limited broadcast out of each interface (docs/protocol.md,
// "Transport and addressing"). Waits block on the socket itself; no event loop runs meanwhile.
// Not thread-safe: one transport belongs to one client.

#include "camera/ClientSettings.h"
#include "camera/ProtocolNames.h"

#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <memory>
#include <span>

namespace lumen::camera {

class Transport {
public:
    virtual ~Transport() = default;

    // Interface index meaning "every interface the transport uses".
    static constexpr int AllInterfaces = 0;

    // Sends a datagram to the cameras' port: to the segment, or on a LAN out of one interface
    // (`interfaceIndex`) or of every one.
    virtual void send(const wire::Bytes& datagram, quint16 port, int interfaceIndex) = 0;

    // Sends a datagram to one address by unicast (a camera reached through routers): on a LAN by the
    // system's routes, whatever interface they use; over a segment to the segment's endpoint, the
    // datagram's header naming the address.
    virtual void sendTo(const wire::Bytes& datagram, uint32_t address, quint16 port) = 0;

    // Hands every well-formed datagram that arrives, with the index of the interface it arrived on,
    // to `accept` until it returns true (then true) or the deadline passes (then false), however
    // many datagrams keep arriving. Malformed datagrams are dropped unseen, and so are broadcasts
    // arriving on an interface the transport does not use (a unicast reply is ours on any interface).
    using Accept =
        std::function<bool(const wire::Message&, std::span<const uint8_t> raw, int interfaceIndex)>;
    virtual bool receive(QDeadlineTimer deadline, const Accept& accept) = 0;

    // The name of an interface this transport sends on ("" over a segment or for an unknown index).
    virtual QString interfaceName(int interfaceIndex) const = 0;
    // False when a LAN transport found no interface to send on.
    virtual bool hasInterfaces() const = 0;
    // Datagrams handed to the network so far (one per interface for a broadcast).
    virtual qint64 datagramsSent() const = 0;
};

// The transport the settings ask for. Throws std::runtime_error when no socket can be opened.
std::unique_ptr<Transport> makeTransport(const ClientSettings& settings);

} // namespace lumen::camera
