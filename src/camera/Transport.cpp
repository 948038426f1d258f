/*
 * Sends the camera protocol's datagrams over one bound UDP socket and reads replies back. A LAN
 * transport sends one copy to each broadcast address it gathered when it was built; a segment
 * transport sends only to the configured host and port. receive() alternates between drain(),
 * which decodes whatever is queued and offers it to the caller's accept function, and a blocking
 * wait on the socket until the deadline. The receive buffer is shared by every read, so a raw span
 * handed to accept is only valid during that call.
 */
#include "camera/Transport.h"

#include <QNetworkInterface>
#include <QVariant>
#include <stdexcept>

namespace lumen::camera {

namespace {

// Gathers an IPv4 broadcast address from each interface that is up, can broadcast and is not
// loopback. Address entries without a broadcast address are skipped, so an interface may add no
// address or several.
std::vector<QHostAddress> interfaceBroadcasts() {
    std::vector<QHostAddress> out;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanBroadcast) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.broadcast().isNull())
                out.push_back(entry.broadcast());
    }
    return out;
}

} // namespace

// The buffer is one byte larger than MaxDatagram, so an oversized datagram fills MaxDatagram + 1
// bytes and drain's size check rejects it, instead of it arriving cut down to an acceptable size.
Transport::Transport(const ClientSettings& settings)
    : settings_(settings), buffer_(qsizetype(wire::MaxDatagram) + 1, '\0') {
    // In segment mode the socket only ever talks to the segment endpoint, so it binds where that is.
    const QHostAddress bindTo =
        settings_.lanMode ? QHostAddress(QHostAddress::AnyIPv4)
                          : (settings_.segmentHost.isLoopback() ? QHostAddress(QHostAddress::LocalHost)
                                                                : QHostAddress(QHostAddress::AnyIPv4));
    // Port 0 lets the system pick a free local port. Failure throws, so a Transport always has a
    // bound socket.
    if (!socket_.bind(bindTo, 0))
        throw std::runtime_error("cannot open a UDP socket: " + socket_.errorString().toStdString());
    // Asks for a 1 MiB (1 << 20) receive buffer so replies that arrive between drains wait in the
    // socket.
    socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
    // The broadcast list is taken once, here; interfaces that come up later are not used by this
    // transport.
    if (settings_.lanMode)
        broadcasts_ = interfaceBroadcasts();
}

void Transport::send(const wire::Bytes& datagram, quint16 lanPort) {
    const auto* data = reinterpret_cast<const char*>(datagram.data());
    const auto size = static_cast<qint64>(datagram.size());
    // Over a segment, lanPort is ignored and exactly one datagram goes to the segment endpoint.
    if (!settings_.lanMode) {
        socket_.writeDatagram(data, size, settings_.segmentHost, settings_.segmentPort);
        return;
    }
    // On a LAN, one copy goes to each gathered broadcast address; with an empty list nothing is
    // sent and no error is raised.
    for (const QHostAddress& to : broadcasts_)
        socket_.writeDatagram(data, size, to, lanPort);
}

// Reads until the socket has nothing pending. Empty reads, oversized datagrams and ones
// wire::decode rejects are dropped unseen. It returns true at the first datagram accept takes, and
// anything still queued waits for the next call.
bool Transport::drain(const Accept& accept) {
    while (socket_.hasPendingDatagrams()) {
        const qint64 size = socket_.readDatagram(buffer_.data(), buffer_.size());
        if (size <= 0 || size > qint64(wire::MaxDatagram))
            continue;
        const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(buffer_.constData()),
                                           static_cast<std::size_t>(size));
        if (auto message = wire::decode(raw); message && accept(*message, raw))
            return true;
    }
    return false;
}

// drain runs before the deadline check, so datagrams already queued are still offered when the
// deadline has passed. The wait lasts at least 1 ms; a deadline that never expires reports -1
// remaining, so the wait becomes 1 ms and the loop polls.
bool Transport::receive(QDeadlineTimer deadline, const Accept& accept) {
    for (;;) {
        if (drain(accept))
            return true;
        if (deadline.hasExpired())
            return false;
        socket_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace lumen::camera
