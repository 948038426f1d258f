#include "camera/RangeSearch.h"

#include "camera/CameraError.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumen::camera {

namespace {

// Often enough for a Cancel to stop the probes at once.
constexpr qint64 ProgressEveryMs = 20;

} // namespace

void Discovery::searchRanges(const std::vector<AddressRange>& ranges, const RangeProgressFn& progress) {
    for (const AddressRange& range : ranges)
        if (range.size() > (uint64_t(1) << (32 - WidestRangePrefix)))
            throw CameraError(QCoreApplication::translate("lumen::camera",
                                                          "The range %1 is larger than a /%2; search it in "
                                                          "smaller parts.")
                                  .arg(range.text)
                                  .arg(WidestRangePrefix));
    lastRangeSearch_ = {};
    RangeSearch search(settings_, channel_, *this, hostAddresses(ranges));
    lastRangeSearch_ = search.run(progress);
    lastSearch_.notListed = static_cast<int>(unlisted_.size());
}

RangeSearch::RangeSearch(const ClientSettings& settings, RequestChannel& channel, Discovery& discovery,
                         std::vector<uint32_t> addresses)
    : settings_(settings), channel_(channel), discovery_(discovery), addresses_(std::move(addresses)),
      probe_(channel.newRequest(wire::Op::Discover)),
      maxTries_(std::max({1, settings.rangeTries, LossyTries})), tries_(std::max(1, settings.rangeTries)),
      probesPerSecond_(std::max(1, settings.rangeProbesPerSecond)),
      probesLeft_(static_cast<qint64>(addresses_.size()) * tries_), triesSent_(addresses_.size(), 0),
      answered_(addresses_.size(), false), inFlight_(addresses_.size(), false),
      waiting_(static_cast<std::size_t>(maxTries_)) {
    indexOf_.reserve(addresses_.size());
    for (std::size_t i = 0; i < addresses_.size(); ++i)
        indexOf_.emplace(addresses_[i], i);
    probe_.header.mac = {};
    wire::padRequest(probe_);
    stats_.addresses = static_cast<qint64>(addresses_.size());
}

RangeSearchStats RangeSearch::run(const RangeProgressFn& progress) {
    const qint64 sentBefore = channel_.transport().datagramsSent();
    qint64 nextReportMs = 0;
    clock_.start();
    auto accept = [&](const wire::Message& m, std::span<const uint8_t>, int interfaceIndex) {
        return this->accept(m, interfaceIndex);
    };
    for (bool woken = false;; woken = true) {
        const qint64 now = clock_.elapsed();
        bool busy = retireWaiting(now);
        if (now >= nextReportMs) {
            if (!report(progress, now)) {
                stats_.cancelled = true;
                break;
            }
            nextReportMs = now + ProgressEveryMs;
            busy = true;
        }
        busy = sendDue(now) || busy;
        if (woken && !busy)
            ++stats_.idleWakeUps;
        if (finished())
            break;
        ++stats_.wakeUps;
        channel_.transport().receive(QDeadlineTimer(std::max<qint64>(0, wakeAt(nextReportMs) - now)), accept);
    }
    if (!stats_.cancelled)
        report(progress, clock_.elapsed());
    stats_.totalMs = clock_.elapsed();
    for (std::size_t i = 0; i < addresses_.size(); ++i)
        if (!answered_[i] && triesSent_[i] >= tries_)
            ++stats_.unanswered;
    stats_.datagramsSent = channel_.transport().datagramsSent() - sentBefore;
    return stats_;
}

bool RangeSearch::accept(const wire::Message& m, int interfaceIndex) {
    if (!m.header.isReply() || m.header.isError() || m.header.op != wire::Op::Discover ||
        m.header.requestId != probe_.header.requestId)
        return false;
    // The camera's own address in the reply is the address it was asked at.
    if (auto at = indexOf_.find(m.header.ip); at != indexOf_.end() && !answered_[at->second])
        settleAnswered(at->second);
    if (discovery_.noteDiscovered(m, interfaceIndex, clock_.elapsed(), true))
        ++stats_.found;
    return false;
}

void RangeSearch::settleAnswered(std::size_t index) {
    // An answer to a retry: the first probe or its answer was lost (or came too late). Two tries are
    // then too few for the addresses still silent.
    if (triesSent_[index] >= 2 && tries_ < maxTries_)
        raiseTries();
    answered_[index] = true;
    ++stats_.answered;
    probesLeft_ -= tries_ - triesSent_[index]; // its retries are no longer owed
    if (inFlight_[index]) {
        inFlight_[index] = false;
        --outstanding_;
    }
}

void RangeSearch::raiseTries() {
    const int extra = maxTries_ - tries_;
    for (std::size_t i = 0; i < addresses_.size(); ++i) {
        if (answered_[i])
            continue;
        probesLeft_ += extra;
        if (!inFlight_[i] && triesSent_[i] == tries_)
            again_.push_back(i); // given up already
    }
    tries_ = maxTries_;
}

bool RangeSearch::retireWaiting(qint64 now) {
    bool timedOut = false;
    for (std::size_t t = 0; t < waiting_.size(); ++t)
        while (!waiting_[t].empty() &&
               (answered_[waiting_[t].front().index] || waiting_[t].front().deadlineMs <= now)) {
            const std::size_t index = waiting_[t].front().index;
            waiting_[t].pop_front();
            if (answered_[index])
                continue;
            inFlight_[index] = false;
            --outstanding_;
            timedOut = true;
            if (t + 1 < static_cast<std::size_t>(tries_))
                again_.push_back(index);
        }
    return timedOut;
}

bool RangeSearch::sendDue(qint64 now) {
    // Every probe the pace allows by now goes at once: a wake-up that came late catches up. Retries go
    // first, so that a long range does not keep the silent ones waiting.
    const qint64 allowed = now * probesPerSecond_ / 1000 + 1;
    const qint64 sentBefore = probesSent_;
    while (probesSent_ < allowed && (!again_.empty() || next_ < addresses_.size())) {
        std::size_t index;
        if (!again_.empty()) {
            index = again_.front();
            again_.pop_front();
            if (answered_[index]) // a late answer came meanwhile
                continue;
        } else {
            index = next_++;
        }
        probe_.header.ip = addresses_[index];
        if (const auto datagram = wire::encode(probe_))
            channel_.transport().sendTo(*datagram, addresses_[index], channel_.configPort());
        const int t = triesSent_[index]++;
        waiting_[static_cast<std::size_t>(t)].push_back({index, now + waitOfTry(t)});
        inFlight_[index] = true;
        ++probesSent_;
        --probesLeft_;
        ++outstanding_;
    }
    return probesSent_ > sentBefore;
}

bool RangeSearch::finished() const {
    return next_ >= addresses_.size() && again_.empty() && outstanding_ == 0;
}

qint64 RangeSearch::wakeAt(qint64 nextReportMs) const {
    qint64 wake = nextReportMs;
    // The first millisecond in which the pace allows one more probe. Rounded down, the wake-up would
    // come early, find nothing to send, and spin through the rest of the millisecond.
    if (!again_.empty() || next_ < addresses_.size())
        wake = std::min(wake, msToSend(probesSent_));
    for (const auto& queue : waiting_)
        if (!queue.empty())
            wake = std::min(wake, queue.front().deadlineMs);
    return wake;
}

qint64 RangeSearch::msToSend(qint64 probes) const {
    return (probes * 1000 + probesPerSecond_ - 1) / probesPerSecond_;
}

qint64 RangeSearch::waitOfTry(int t) const {
    const qint64 first = std::max(1, settings_.rangeReplyTimeoutMs);
    return std::min(first << std::min(t, 8), first * LongestWaitTimes);
}

qint64 RangeSearch::estimatedLeftMs(qint64 now) const {
    // As if every address not yet answered stays silent, as most of a range does: the probes still
    // owed at the pace, then the last one's wait; the last address not yet asked through every try;
    // and each try's latest probe waiting out its time-out and the tries after it.
    qint64 left = 0;
    if (probesLeft_ > 0)
        left = msToSend(probesLeft_) + waitOfTry(tries_ - 1);
    if (next_ < addresses_.size()) {
        qint64 everyWait = 0;
        for (int t = 0; t < tries_; ++t)
            everyWait += waitOfTry(t);
        left = std::max(left, msToSend(static_cast<qint64>(addresses_.size() - next_)) + everyWait);
    }
    for (int t = 0; t < tries_; ++t) {
        const auto& queue = waiting_[static_cast<std::size_t>(t)];
        if (queue.empty())
            continue;
        qint64 after = queue.back().deadlineMs - now;
        for (int later = t + 1; later < tries_; ++later)
            after += waitOfTry(later);
        left = std::max(left, after);
    }
    return left;
}

bool RangeSearch::report(const RangeProgressFn& progress, qint64 now) const {
    return !progress || progress(RangeProgress{static_cast<qint64>(next_), stats_.addresses,
                                               static_cast<int>(stats_.answered),
                                               finished() ? 0 : std::max<qint64>(0, estimatedLeftMs(now))});
}

} // namespace lumen::camera
