#include "camera/AddressProbe.h"

#include "camera/NeighbourTable.h"
#include "camera/NetworkInterfaces.h"
#include "camera/TcpKnock.h"

#include <algorithm>

namespace lumen::camera {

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
        const TcpKnock::Verdict verdict = knock.look();
        if (channel.transport().receive(slice, accept) || verdict == TcpKnock::Verdict::HostThere)
            return AddressUse::InUse;
        if (shortest.hasExpired()) {
            // A host whose answer to the connection attempt never came (a firewall, a busy machine)
            // still answered the link-layer question the attempt asked.
            if (knock.asked() && neighbourAnswered(address))
                return AddressUse::InUse;
            if (!systemAsksTheLink || verdict == TcpKnock::Verdict::NobodyThere)
                return AddressUse::Free;
        }
    }
    return AddressUse::NotKnown;
}

} // namespace lumen::camera
