#pragma once
// One search of address ranges by unicast (docs/protocol.md, "Searching address ranges"): one Discover
// per host address, naming the address in its header, paced to the settings' rate; only silent
// addresses are asked again; the search ends once every address has answered or gone silent through
// every try, or when the progress callback cancels it. Internal to Discovery; blocks while it runs.

#include "camera/Discovery.h"

#include <QElapsedTimer>
#include <deque>
#include <unordered_map>

namespace lumen::camera {

class RangeSearch {
public:
    RangeSearch(const ClientSettings& settings, RequestChannel& channel, Discovery& discovery,
                std::vector<uint32_t> addresses);

    // Runs the search to its end; the statistics of the run.
    RangeSearchStats run(const RangeProgressFn& progress);

private:
    // A probe waiting for its answer: the address's position in the list, and when it times out.
    struct Waiting {
        std::size_t index;
        qint64 deadlineMs;
    };

    bool accept(const wire::Message& reply, int interfaceIndex);
    void settleAnswered(std::size_t index);
    // Gives every address not yet answered the lossy network's tries, asking again those given up.
    void raiseTries();
    // Answered probes leave their queue; timed-out ones are asked again or given up. True when any
    // timed out.
    bool retireWaiting(qint64 now);
    // True when it sent any.
    bool sendDue(qint64 now);
    bool finished() const;
    qint64 wakeAt(qint64 nextReportMs) const;
    // When the pace allows this many probes in all, from the start.
    qint64 msToSend(qint64 probes) const;
    qint64 waitOfTry(int t) const;
    qint64 estimatedLeftMs(qint64 now) const;
    bool report(const RangeProgressFn& progress, qint64 now) const;

    const ClientSettings& settings_;
    RequestChannel& channel_;
    Discovery& discovery_;
    const std::vector<uint32_t> addresses_;
    std::unordered_map<uint32_t, std::size_t> indexOf_;
    wire::Message probe_;
    // Tries per address: the settings' on a clean network, LossyTries once an address answered only
    // a retry (the network loses datagrams); a try's wait doubles up to LongestWaitTimes the first.
    static constexpr int LossyTries = 6;
    static constexpr int LongestWaitTimes = 4;
    const int maxTries_;
    int tries_;
    const qint64 probesPerSecond_;
    qint64 probesLeft_; // still to send if every address not yet answered stays silent
    QElapsedTimer clock_;

    std::vector<uint8_t> triesSent_;
    std::vector<bool> answered_;
    std::vector<bool> inFlight_;               // asked, waiting for its answer
    std::vector<std::deque<Waiting>> waiting_; // by try, in deadline order
    std::deque<std::size_t> again_;            // silent, to be asked again
    std::size_t next_ = 0;                     // the next address not yet asked
    qint64 probesSent_ = 0;                    // for the pace
    qint64 outstanding_ = 0;                   // in flight
    RangeSearchStats stats_;
};

} // namespace lumen::camera
