#include "camera/SegmentTransport.h"

#include "camera/LanTransport.h"

#include <QNetworkProxy>
#include <QVariant>
#include <stdexcept>

namespace lumen::camera {

std::unique_ptr<Transport> makeTransport(const ClientSettings& settings) {
    if (settings.lanMode)
        return std::make_unique<LanTransport>(settings);
    return std::make_unique<SegmentTransport>(settings);
}

SegmentTransport::SegmentTransport(const ClientSettings& settings)
    : host_(settings.segmentHost), port_(settings.segmentPort),
      buffer_(qsizetype(wire::MaxDatagram) + 1, '\0') {
    // A segment is reached directly; the system's proxy settings have no say in it.
    socket_.setProxy(QNetworkProxy::NoProxy);
    const QHostAddress bindTo =
        host_.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
    if (!socket_.bind(bindTo, 0))
        throw std::runtime_error("cannot open a UDP socket: " + socket_.errorString().toStdString());
    socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
}

// The port is the segment's own; a simulator serves every camera port on one endpoint.
void SegmentTransport::send(const wire::Bytes& datagram, quint16, int) {
    socket_.writeDatagram(reinterpret_cast<const char*>(datagram.data()),
                          static_cast<qint64>(datagram.size()), host_, port_);
    ++sent_;
}

// The simulator stands for every address: the datagram's header names the one asked.
void SegmentTransport::sendTo(const wire::Bytes& datagram, uint32_t, quint16 port) {
    send(datagram, port, AllInterfaces);
}

bool SegmentTransport::drain(QDeadlineTimer deadline, const Accept& accept) {
    // The deadline is checked after each datagram: a flood must not hold the caller past it.
    while (socket_.hasPendingDatagrams()) {
        const qint64 size = socket_.readDatagram(buffer_.data(), buffer_.size());
        if (size > 0 && size <= qint64(wire::MaxDatagram)) {
            const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(buffer_.constData()),
                                               static_cast<std::size_t>(size));
            if (auto message = wire::decode(raw); message && accept(*message, raw, AllInterfaces))
                return true;
        }
        if (deadline.hasExpired())
            break;
    }
    return false;
}

bool SegmentTransport::receive(QDeadlineTimer deadline, const Accept& accept) {
    for (;;) {
        if (drain(deadline, accept))
            return true;
        if (deadline.hasExpired())
            return false;
        socket_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace lumen::camera
