#pragma once
// Waiting for a camera to come back after a restart, and checking what it came back with.
//
//   std::atomic<bool> cancel{false};
//   const Return back = waitForReturn(*discovery, mac, newIp, 60s, cancel,
//                                     [&](qint64 elapsedMs, qint64 leftMs) { ... });
//   if (back.outcome == Return::Outcome::Back) {
//       const QStringList differ = readBack(*cam, mac, written, back.seen); // names, "" when none
//   }
//
// Threads: both calls block the calling thread for as long as they take and use only the
// camera-access instance handed to them, so they run on a worker thread that owns that instance
// (or on the UI thread of a program that accepts the wait). `report` and `settled` run on the
// calling thread; to reach a window, post from them (QMetaObject::invokeMethod, queued).

#include "camera/CameraAccess.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace lumen::tasks {

// A camera as a search saw it.
struct Sighting {
    QString ip, mask, gateway;
};

// One camera awaited: its MAC as the camera-access component reports it ("0.5.93.1.2.3"), the
// address it should answer at, and until when it may take. A camera found by a search of address
// ranges (behind a router, where no broadcast reaches) is also asked by unicast at that address.
struct Awaited {
    QString mac;
    QString ip;
    QDeadlineTimer deadline;
    bool foundByRange = false;
    // Other addresses where it counts as back too: after it fell silent in the middle of a change, it
    // may come back where it was before.
    QStringList alsoAt = {};
};

struct Return {
    enum class Outcome { Back, TimedOut, Cancelled };
    Outcome outcome = Outcome::TimedOut;
    // With Back: how the search that found it saw it. With TimedOut: how the last search that heard it
    // at another address saw it there (ip "" when none did).
    Sighting seen;
};

// How long to rest between two searches: a search itself lasts a while, and a camera that is
// rebooting answers nothing, so asking all the time only fills the network.
inline constexpr std::chrono::milliseconds ReturnPollRest{300};

// Called after every search with the time since the wait began and the time left until the last
// deadline (0 once every camera has settled).
using ReturnReport = std::function<void(qint64 elapsedMs, qint64 remainingMs)>;
// Called once per awaited camera, by its index, as soon as it has settled (back or timed out).
using ReturnSettled = std::function<void(std::size_t index, const Return& result)>;

// Searches with `discovery` (its device list is replaced; cameras found by range are then asked at
// their addresses, SearchRanges) until every awaited camera has answered discovery by its MAC at its
// address or its deadline has passed, or `cancel` is set (checked
// before every search and during the rests between). Cameras not settled when cancelled get
// Outcome::Cancelled. Returns one result per awaited camera, in their order. A camera whose
// deadline has passed is still looked for in the search running at that moment.
std::vector<Return> waitForReturns(camera::CameraAccess& discovery, const std::vector<Awaited>& cameras,
                                   const std::atomic<bool>& cancel, const ReturnReport& report = {},
                                   const ReturnSettled& settled = {});

// One camera: at most `limit` from now.
Return waitForReturn(camera::CameraAccess& discovery, const QString& mac, const QString& ip,
                     std::chrono::milliseconds limit, const std::atomic<bool>& cancel,
                     const ReturnReport& report = {});

// What was written to a camera and should now read back: the address, mask and gateway it was
// given, and settings by get-item number with the name the user knows them by.
struct WrittenItem {
    int32_t getItem = 0;
    QString value;
    QString name; // "DNS 1"
};
struct Written {
    QString ip, mask, gateway;
    std::vector<WrittenItem> items;
};

// The names of the settings that differ between `written` and the camera, in this order: "IP
// address", "subnet mask", "gateway" (compared with `seen`, as numbers when both are addresses),
// then each item's name (read with GetItem from the camera where it was seen, by its MAC; an item the
// camera did not answer for counts as different). Empty when everything took. Secret items need
// `cam` to be logged in. Leaves `cam` addressed at the camera's address as seen.
QStringList readBack(camera::CameraAccess& cam, const QString& mac, const Written& written,
                     const Sighting& seen);

} // namespace lumen::tasks
