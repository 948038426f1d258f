#pragma once
// The client's UDP socket: sends a datagram to the segment (or every interface's broadcast address)
// and waits for replies with the socket's own blocking waits, so no event loop runs meanwhile.

#include "camera/ClientSettings.h"
#include "camera/Wire.h"

#include <QDeadlineTimer>
#include <QUdpSocket>
#include <functional>
#include <vector>

namespace lumen::camera {

class Transport {
public:
    explicit Transport(const ClientSettings& settings);

    // Sends to the segment; in LAN mode to port `lanPort` of every broadcast address.
    void send(const wire::Bytes& datagram, quint16 lanPort);

    // Hands every well-formed datagram that arrives to `accept` until it returns true (then true) or
    // the deadline passes (then false). Malformed datagrams are dropped unseen.
    using Accept = std::function<bool(const wire::Message&, std::span<const uint8_t> raw)>;
    bool receive(QDeadlineTimer deadline, const Accept& accept);

private:
    bool drain(const Accept& accept);

    ClientSettings settings_;
    QUdpSocket socket_;
    std::vector<QHostAddress> broadcasts_;
    QByteArray buffer_;
};

} // namespace lumen::camera
