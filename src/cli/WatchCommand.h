#pragma once
// `lumenstride list --watch`: searches again and again, `interval` between the starts of two searches,
// and prints each change of the list (tasks/LiveList.h) as one line the moment a search has seen it,
// until stopped. Blocks the calling thread throughout; needs a QCoreApplication, no display.
//   SignalStop stop;                  // SIGINT and SIGTERM end it (StopSignals.h)
//   return runWatch(cameras, WatchRequest{json, ranges, 15s}, stop, std::cout, std::cerr);

#include "camera/AddressRanges.h"
#include "camera/CameraAccess.h"

#include <QDeadlineTimer>
#include <chrono>
#include <iosfwd>
#include <vector>

namespace lumen::cli {

// --interval, in seconds.
inline constexpr int ShortestWatchInterval = 5;
inline constexpr int LongestWatchInterval = 300;
inline constexpr int DefaultWatchInterval = 15;

struct WatchRequest {
    bool json = false; // JSON Lines instead of text lines
    // Searched by unicast after each search of the segments, their devices joining its list.
    std::vector<camera::AddressRange> ranges;
    std::chrono::milliseconds interval{DefaultWatchInterval * 1000};
};

// What ends a watch, and the wait between its searches. Used on the watching thread only.
class WatchStop {
public:
    virtual ~WatchStop() = default;
    // True once the watch is to end; a search of address ranges asks it as it goes.
    virtual bool stopped() const = 0;
    // Waits until `next`, the start of the next search; false when the watch is to end instead.
    virtual bool waitUntil(const QDeadlineTimer& next) = 0;
};

// Watches with one camera-access instance from `cameras` (a fresh one after a search that failed),
// printing the changes to out and notes and failures to err. Returns the exit status: 0 once
// stopped; SearchFailedExitCode (ListCommand.h) when the first search cannot run. A later search
// that cannot run is reported and the watch goes on; it counts as no search at all, so no device
// goes silent by it. Once stopped, what a search still running finds is not printed.
int runWatch(const camera::CameraAccessFactory& cameras, const WatchRequest& request, WatchStop& stop,
             std::ostream& out, std::ostream& err);

// The program's own watch: runWatch, ended by SIGINT or SIGTERM.
int runWatchUntilSignalled(const camera::CameraAccessFactory& cameras, const WatchRequest& request,
                           std::ostream& out, std::ostream& err);

} // namespace lumen::cli
