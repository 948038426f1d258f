#include "camera/Discovery.h"

#include "camera/Addresses.h"
#include "camera/MessageText.h"
#include "camera/SearchRounds.h"

#include <QElapsedTimer>
#include <algorithm>
#include <map>

namespace lumen::camera {

namespace {

FoundDevice deviceFrom(const wire::Message& reply) {
    FoundDevice d;
    d.mac = reply.header.mac;
    d.ip = fromUtf8(reply.text(wire::Field::Ip));
    d.mask = fromUtf8(reply.text(wire::Field::Mask));
    d.gateway = fromUtf8(reply.text(wire::Field::Gateway));
    d.model = fromUtf8(reply.text(wire::Field::Model));
    d.caption = fromUtf8(reply.text(wire::Field::Caption));
    d.flags = fromUtf8(reply.text(wire::Field::Flags));
    d.loginParam = static_cast<int16_t>(reply.u16(wire::Field::LoginParam).value_or(0));
    d.loginInfo = QString::fromStdString(
        auth::loginInfoText(fixed<10>(reply, wire::Field::LoginInfo).value_or(auth::LoginInfo{})));
    d.wireless = reply.u8(wire::Field::Wireless).value_or(0);
    return d;
}

} // namespace

Discovery::Discovery(const ClientSettings& settings, RequestChannel& channel)
    : settings_(settings), channel_(channel) {}

void Discovery::search(const std::vector<wire::Mac>* expected) {
    devices_.clear();
    unlisted_.clear();
    index_ = 0;
    const qint64 sentBefore = channel_.transport().datagramsSent();
    lastSearch_ = {};
    collectReplies(expected);
    lastSearch_.found = count();
    lastSearch_.datagramsSent = channel_.transport().datagramsSent() - sentBefore;
    lastSearch_.notListed = static_cast<int>(unlisted_.size());
}

void Discovery::collectReplies(const std::vector<wire::Mac>* expected) {
    QElapsedTimer clock;
    clock.start();
    SearchRounds rounds;
    // Each probe has a request id of its own, so that a reply says which probe it answers.
    std::map<uint32_t, int> roundOf;
    std::size_t nextPlanned = 0;
    qint64 lastProbeMs = 0;
    // A search again of devices known to answer needs one probe while every one of them answers it.
    static const std::vector<int> OneProbe = {0};
    const auto& planned = expected ? OneProbe : settings_.searchProbesMs;
    const auto allExpectedHeard = [&] {
        return std::all_of(expected->begin(), expected->end(),
                           [&](const wire::Mac& mac) { return listed(mac); });
    };
    auto probe = [&] {
        wire::Message m = channel_.newRequest(wire::Op::Discover);
        m.header.mac = {};
        m.header.ip = 0;
        wire::padRequest(m);
        roundOf[m.header.requestId] = rounds.probed();
        channel_.transport().send(*wire::encode(m), channel_.configPort(), Transport::AllInterfaces);
        lastProbeMs = clock.elapsed();
    };
    auto accept = [&](const wire::Message& m, std::span<const uint8_t>, int interfaceIndex) {
        if (!m.header.isReply() || m.header.isError() || m.header.op != wire::Op::Discover)
            return false;
        const auto round = roundOf.find(m.header.requestId);
        if (round == roundOf.end())
            return false;
        noteDiscovered(m, interfaceIndex, clock.elapsed(), false);
        if (listed(m.header.mac))
            rounds.heard(m.header.mac, round->second);
        return false;
    };
    for (;;) {
        const qint64 now = clock.elapsed();
        const bool plannedLeft = nextPlanned < planned.size() && planned[nextPlanned] < settings_.searchMaxMs;
        if (plannedLeft && now >= planned[nextPlanned]) {
            probe();
            ++nextPlanned;
            continue;
        }
        // Each probe is another chance for a camera whose earlier probe or reply was lost, so the
        // search is quiet only once every planned probe has gone out and nothing new has answered
        // for the quiet time since the last probe or the last new camera. Then, when the cameras
        // listed missed some probes, the network is losing datagrams and some camera may have missed
        // them all: the search probes again until that is unlikely. The maximum window holds however
        // many replies keep arriving: every wait below ends by it.
        const qint64 quietEnd = std::max(lastSearch_.lastNewMs, lastProbeMs) + settings_.searchQuietMs;
        if (now >= settings_.searchMaxMs)
            break;
        if (!plannedLeft && now >= quietEnd) {
            if (rounds.rounds() >= SearchRounds::MaxRounds)
                break;
            const bool lossesUnlikely = rounds.unheardExpected() < SearchRounds::UnheardAccepted;
            if (expected && !expected->empty()) {
                // A device that answered last time and not now may have gone, or lost its probe or
                // reply: the search goes on until the losses measured make the latter unlikely, and
                // while nothing at all answered, for a few probes (the probe itself may be lost).
                constexpr int ProbesWhileNothingAnswers = 4;
                const bool allHeard = allExpectedHeard();
                if (allHeard && (rounds.rounds() == 1 || lossesUnlikely))
                    break;
                if (!allHeard && lossesUnlikely &&
                    (rounds.camerasHeard() > 0 || rounds.rounds() >= ProbesWhileNothingAnswers))
                    break;
            } else if (lossesUnlikely) {
                break;
            }
            probe();
            continue;
        }
        const qint64 wake =
            std::min<qint64>(plannedLeft ? planned[nextPlanned] : quietEnd, settings_.searchMaxMs);
        channel_.transport().receive(QDeadlineTimer(std::max<qint64>(0, wake - now)), accept);
    }
    lastSearch_.probes = rounds.rounds();
    lastSearch_.totalMs = clock.elapsed();
}

bool Discovery::listed(const wire::Mac& mac) const {
    return std::any_of(devices_.begin(), devices_.end(), [&](const FoundDevice& d) { return d.mac == mac; });
}

bool Discovery::full() const {
    return devices_.size() >= static_cast<std::size_t>(std::max(0, settings_.maxDevices));
}

bool Discovery::noteDiscovered(const wire::Message& reply, int interfaceIndex, qint64 elapsedMs,
                               bool byRange) {
    // Devices beyond the cap are counted, not kept; the count itself is bounded so that a flood of
    // invented MACs cannot grow it without limit.
    constexpr std::size_t UnlistedCounted = 65536;
    const wire::Mac& mac = reply.header.mac;
    if (listed(mac) || unlisted_.count(mac))
        return false;
    if (full()) {
        if (unlisted_.size() < UnlistedCounted)
            unlisted_.insert(mac);
        return false;
    }
    FoundDevice device = deviceFrom(reply);
    device.interfaceName = channel_.transport().interfaceName(interfaceIndex);
    device.foundByRange = byRange;
    const uint32_t ip = parseIPv4(device.ip).value_or(0);
    if (byRange)
        channel_.memory().routes.learnRouted(mac, ip);
    else
        channel_.memory().routes.learn(mac, ip, interfaceIndex);
    devices_.push_back(std::move(device));
    lastSearch_.lastNewMs = elapsedMs;
    if (found_)
        found_(devices_.back());
    return true;
}

void Discovery::addDevices(const std::vector<FoundDevice>& devices) {
    for (const FoundDevice& d : devices)
        if (!listed(d.mac) && !full())
            devices_.push_back(d);
}

const FoundDevice* Discovery::current() const {
    if (index_ < 0 || index_ >= count())
        return nullptr;
    return &devices_[static_cast<std::size_t>(index_)];
}

QString Discovery::note() const {
    if (!channel_.transport().hasInterfaces())
        return settings_.interfaces.isEmpty()
                   ? QStringLiteral("No network connection to search on: no network interface of this "
                                    "computer is up with an IPv4 address. Connect it to the cameras' "
                                    "network, then click Search.")
                   : QStringLiteral("The network interface %1 is not up with an IPv4 address, so no "
                                    "camera can be found on it. Connect it, or choose another interface, "
                                    "then search again.")
                         .arg(settings_.interfaces.join(QStringLiteral(", ")));
    if (lastSearch_.notListed > 0)
        return QStringLiteral("%1 more devices answered but are not listed: the list holds the first %2. "
                              "Search a smaller part of the network to see them.")
            .arg(lastSearch_.notListed)
            .arg(settings_.maxDevices);
    return {};
}

} // namespace lumen::camera
