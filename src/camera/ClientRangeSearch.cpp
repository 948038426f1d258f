// CameraClient::SearchRanges: the search of address ranges by unicast (docs/protocol.md, "Searching
// address ranges"). One Discover per host address, naming the address in its header, paced to the
// settings' rate; only silent addresses are asked again; the search ends once every address has
// answered or gone silent through every try.

#include "camera/CameraClient.h"
#include "camera/CameraError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <deque>
#include <unordered_map>

namespace lumen::camera {

namespace {

// Often enough for a Cancel to stop the probes at once.
constexpr qint64 ProgressEveryMs = 20;

// A probe waiting for its answer: the address's position in the list, and when it times out.
struct Waiting {
    std::size_t index;
    qint64 deadlineMs;
};

} // namespace

void CameraClient::SearchRanges(const std::vector<AddressRange>& ranges, const RangeProgressFn& progress) {
    for (const AddressRange& range : ranges)
        if (range.size() > (uint64_t(1) << (32 - WidestRangePrefix)))
            throw CameraError(QCoreApplication::translate("lumen::camera",
                                                          "The range %1 is larger than a /%2; search it in "
                                                          "smaller parts.")
                                  .arg(range.text)
                                  .arg(WidestRangePrefix));
    const std::vector<uint32_t> addresses = hostAddresses(ranges);
    std::unordered_map<uint32_t, std::size_t> indexOf;
    indexOf.reserve(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i)
        indexOf.emplace(addresses[i], i);

    lastRangeSearch_ = {};
    lastRangeSearch_.addresses = static_cast<qint64>(addresses.size());
    const qint64 sentBefore = transport_->datagramsSent();
    wire::Message probe = newRequest(wire::Op::Discover);
    probe.header.mac = {};
    wire::padRequest(probe);

    const int tries = std::max(1, settings_.rangeTries);
    const double probesPerMs = std::max(1, settings_.rangeProbesPerSecond) / 1000.0;
    std::vector<uint8_t> triesSent(addresses.size(), 0);
    std::vector<bool> answered(addresses.size(), false);
    std::vector<bool> inFlight(addresses.size(), false); // asked, waiting for its answer
    std::vector<std::deque<Waiting>> waiting(static_cast<std::size_t>(tries)); // by try, in deadline order
    std::deque<std::size_t> again;                                             // silent, to be asked again
    std::size_t next = 0;   // the next address not yet asked
    qint64 probesSent = 0;  // for the pace
    qint64 outstanding = 0; // in flight
    qint64 nextReportMs = 0;

    QElapsedTimer clock;
    clock.start();
    auto accept = [&](const wire::Message& m, std::span<const uint8_t>, int interfaceIndex) {
        if (!m.header.isReply() || m.header.isError() || m.header.op != wire::Op::Discover ||
            m.header.requestId != probe.header.requestId)
            return false;
        // The camera's own address in the reply is the address it was asked at.
        if (auto at = indexOf.find(m.header.ip); at != indexOf.end() && !answered[at->second]) {
            answered[at->second] = true;
            ++lastRangeSearch_.answered;
            if (inFlight[at->second]) {
                inFlight[at->second] = false;
                --outstanding;
            }
        }
        if (noteDiscovered(m, interfaceIndex, clock.elapsed(), true))
            ++lastRangeSearch_.found;
        return false;
    };
    auto report = [&] {
        return !progress || progress(RangeProgress{static_cast<qint64>(next), lastRangeSearch_.addresses,
                                                   static_cast<int>(lastRangeSearch_.answered)});
    };

    for (;;) {
        const qint64 now = clock.elapsed();
        // Answered probes leave their queue; timed-out ones are asked again or given up.
        for (std::size_t t = 0; t < waiting.size(); ++t)
            while (!waiting[t].empty() &&
                   (answered[waiting[t].front().index] || waiting[t].front().deadlineMs <= now)) {
                const std::size_t index = waiting[t].front().index;
                waiting[t].pop_front();
                if (answered[index])
                    continue;
                inFlight[index] = false;
                --outstanding;
                if (t + 1 < waiting.size())
                    again.push_back(index);
            }
        if (now >= nextReportMs) {
            if (!report()) {
                lastRangeSearch_.cancelled = true;
                break;
            }
            nextReportMs = now + ProgressEveryMs;
        }
        // Retries go first, so that a long range does not keep the silent ones waiting.
        const qint64 allowed = static_cast<qint64>(double(now) * probesPerMs) + 1;
        while (probesSent < allowed && (!again.empty() || next < addresses.size())) {
            std::size_t index;
            if (!again.empty()) {
                index = again.front();
                again.pop_front();
                if (answered[index]) // a late answer came meanwhile
                    continue;
            } else {
                index = next++;
            }
            probe.header.ip = addresses[index];
            if (const auto datagram = wire::encode(probe))
                transport_->sendTo(*datagram, addresses[index], configPort_);
            const int t = triesSent[index]++;
            waiting[static_cast<std::size_t>(t)].push_back(
                {index, now + (qint64(std::max(1, settings_.rangeReplyTimeoutMs)) << t)});
            inFlight[index] = true;
            ++probesSent;
            ++outstanding;
        }
        if (next >= addresses.size() && again.empty() && outstanding == 0)
            break;

        qint64 wake = nextReportMs;
        if (!again.empty() || next < addresses.size())
            wake = std::min<qint64>(wake, static_cast<qint64>(double(probesSent) / probesPerMs));
        for (const auto& queue : waiting)
            if (!queue.empty())
                wake = std::min(wake, queue.front().deadlineMs);
        transport_->receive(QDeadlineTimer(std::max<qint64>(0, wake - now)), accept);
    }
    if (!lastRangeSearch_.cancelled)
        report();
    lastRangeSearch_.totalMs = clock.elapsed();
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (!answered[i] && triesSent[i] == tries)
            ++lastRangeSearch_.unanswered;
    lastRangeSearch_.datagramsSent = transport_->datagramsSent() - sentBefore;
    lastSearch_.notListed = static_cast<int>(unlisted_.size());
}

} // namespace lumen::camera
