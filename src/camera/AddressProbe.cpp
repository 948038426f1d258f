#include "camera/AddressProbe.h"

#include "camera/NeighbourTable.h"
#include "camera/NetworkInterfaces.h"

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
    // The system gave up: no route, or nobody answered its link-layer question for the address (on
    // Linux after three tries a second apart), or a router said the host is unreachable.
    bool foundNobody() const {
        return asked_ && socket_.state() == QAbstractSocket::UnconnectedState &&
               socket_.error() == QAbstractSocket::NetworkError;
    }

private:
    QTcpSocket socket_;
    bool asked_;
};

} // namespace

AddressUse addressUse(RequestChannel& channel, const ClientSettings& settings, uint32_t address,
                      int32_t tcpPort) {
    wire::Message probe = channel.newRequest(wire::Op::AddressProbe);
    probe.header.mac = {};
    probe.setU32(wire::Field::ProbeAddress, address);
    wire::padRequest(probe);
    if (!settings.lanMode)
        return channel.exchange(probe).answered() ? AddressUse::InUse : AddressUse::Free;

    // On a LAN a device that ignores our probe may still be there. Both questions run at once:
    // whichever answers first decides; the probe is resent after each silent interval, and the
    // connection attempt runs meanwhile, looked at between short waits for the probe's answer. Silence
    // alone is not proof on a network that loses datagrams or a machine too busy to see an answer in
    // time: "free" needs the probe unanswered for addressCheckMs and the system's own verdict that
    // nobody holds the address (whose link-layer question a host answers even when its firewall drops
    // the connection attempt).
    const QDeadlineTimer shortest(settings.addressCheckMs);
    const QDeadlineTimer longest(std::max(settings.addressCheckMs, settings.addressCheckLongestMs));
    TcpKnock knock(address, tcpPort);
    // Only for an address of its own subnets does the system ask the link who holds it and give a
    // verdict; one beyond (a camera's foreign subnet on the segment, or behind a router) gets the
    // segment's probe, the connection attempt and the neighbour table for the shortest time, as the
    // system hands it to a router that need not say anything.
    const bool systemAsksTheLink = knock.asked() && onLocalSubnet(address);
    const auto datagram = wire::encode(probe);
    auto accept = [&](const wire::Message& m, std::span<const uint8_t>, int) {
        return m.header.isReply() && m.header.op == wire::Op::AddressProbe &&
               m.header.requestId == probe.header.requestId;
    };
    constexpr int SliceMs = 25;
    constexpr int LongestResendMs = 500;
    int resendAfter = std::max(1, settings.replyTimeoutMs / 2);
    QDeadlineTimer resend(0);
    while (!longest.hasExpired()) {
        if (resend.hasExpired()) {
            channel.transport().send(*datagram, channel.configPort(), Transport::AllInterfaces);
            resend.setRemainingTime(resendAfter);
            resendAfter = std::min(resendAfter * 2, LongestResendMs);
        }
        QDeadlineTimer slice(SliceMs);
        if (slice.deadline() > longest.deadline())
            slice = longest;
        if (channel.transport().receive(slice, accept) || knock.foundAHost())
            return AddressUse::InUse;
        if (shortest.hasExpired()) {
            // A host whose answer to the connection attempt never came (a firewall, a busy machine)
            // still answered the link-layer question the attempt asked.
            if (knock.asked() && neighbourAnswered(address))
                return AddressUse::InUse;
            if (!systemAsksTheLink || knock.foundNobody())
                return AddressUse::Free;
        }
    }
    return AddressUse::NotKnown;
}

} // namespace lumen::camera
