#include "camera/AddressProbe.h"

#include "camera/NeighbourTable.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <algorithm>

namespace lumen::camera {

namespace {

// A TCP connection attempt looked at between short waits: a connection that succeeds or is actively
// refused proves a host is there.
class TcpKnock {
public:
    TcpKnock(uint32_t address, int32_t port) : asked_(port > 0 && port <= 65535) {
        socket_.setProxy(QNetworkProxy::NoProxy);
        if (asked_)
            socket_.connectToHost(QHostAddress(address), static_cast<quint16>(port));
    }
    ~TcpKnock() { socket_.abort(); }

    bool asked() const { return asked_; }

    bool foundAHost() {
        if (!asked_)
            return false;
        if (socket_.state() != QAbstractSocket::UnconnectedState && socket_.waitForConnected(1))
            return true;
        return socket_.error() == QAbstractSocket::ConnectionRefusedError;
    }

private:
    QTcpSocket socket_;
    bool asked_;
};

} // namespace

bool addressAnswers(RequestChannel& channel, const ClientSettings& settings, uint32_t address,
                    int32_t tcpPort) {
    wire::Message probe = channel.newRequest(wire::Op::AddressProbe);
    probe.header.mac = {};
    probe.setU32(wire::Field::ProbeAddress, address);
    wire::padRequest(probe);
    if (!settings.lanMode)
        return channel.exchange(probe).answered();

    // On a LAN a device that ignores our probe may still be there. Both questions run at once, within
    // one bounded wait: whichever answers first decides; the probe is resent after each silent
    // interval, and the connection attempt runs meanwhile, looked at between short waits for the
    // probe's answer.
    const QDeadlineTimer deadline(settings.addressCheckMs);
    TcpKnock knock(address, tcpPort);
    const auto datagram = wire::encode(probe);
    auto accept = [&](const wire::Message& m, std::span<const uint8_t>, int) {
        return m.header.isReply() && m.header.op == wire::Op::AddressProbe &&
               m.header.requestId == probe.header.requestId;
    };
    constexpr int SliceMs = 25;
    int resendAfter = std::max(1, settings.replyTimeoutMs / 2);
    QDeadlineTimer resend(0);
    while (!deadline.hasExpired()) {
        if (resend.hasExpired()) {
            channel.transport().send(*datagram, channel.configPort(), Transport::AllInterfaces);
            resend.setRemainingTime(resendAfter);
            resendAfter *= 2;
        }
        QDeadlineTimer slice(SliceMs);
        if (slice.deadline() > deadline.deadline())
            slice = deadline;
        if (channel.transport().receive(slice, accept) || knock.foundAHost())
            return true;
    }
    // Silence is not proof: a host whose firewall drops the connection attempt, or whose answer a
    // busy machine did not see in time, still answered the link-layer question the attempt asked.
    return knock.asked() && neighbourAnswered(address);
}

} // namespace lumen::camera
