#pragma once
// The list of devices a CameraClient found: the broadcast search of the segments (docs/protocol.md,
// "Discovery"), the unicast search of address ranges (RangeSearch.cpp), devices handed in from
// another client, and the cursor the Device* properties read through. Each device is listed once by
// MAC, up to the settings' cap; what answered beyond it is counted. Blocks while searching; not
// thread-safe (one per client).

#include "camera/AddressRanges.h"
#include "camera/CameraAccess.h"
#include "camera/FoundDevice.h"
#include "camera/RequestChannel.h"

#include <set>
#include <vector>

namespace lumen::camera {

// How the last search went, for measurements.
struct SearchStats {
    int found = 0;
    qint64 lastNewMs = 0; // when the last new camera answered, from the start of the search
    qint64 totalMs = 0;   // when the search returned
    qint64 datagramsSent = 0;
    int probes = 0;    // Discover probes sent (more on a network that loses datagrams)
    int notListed = 0; // devices that answered beyond the list's cap
};

// How the last search of address ranges went, for measurements.
struct RangeSearchStats {
    qint64 addresses = 0;     // host addresses in the ranges
    qint64 answered = 0;      // of them, those that answered
    qint64 unanswered = 0;    // those silent after every try
    qint64 datagramsSent = 0; // probes, retries included
    qint64 totalMs = 0;       // when the search returned
    qint64 wakeUps = 0;       // waits on the transport: the search's own cost, apart from the probes
    qint64 idleWakeUps = 0;   // of them, those that woke to nothing due: no probe, time-out or report
    int found = 0;            // devices that joined the list
    bool cancelled = false;
};

class Discovery {
public:
    Discovery(const ClientSettings& settings, RequestChannel& channel);

    // A new list from the segments' answers to Discover probes. Given the devices that answered the
    // search before, one probe is enough when all of them answer it (CameraAccess::SearchAgain).
    void search(const std::vector<wire::Mac>* expected = nullptr);
    // Adds the devices that answer at the ranges' host addresses. Throws CameraError for a range
    // wider than WidestRangePrefix allows.
    void searchRanges(const std::vector<AddressRange>& ranges, const RangeProgressFn& progress);
    void addDevices(const std::vector<FoundDevice>& devices);
    // Every device that joins the list by a search goes to `found` as it joins.
    void onFound(DeviceFoundFn found) { found_ = std::move(found); }

    const std::vector<FoundDevice>& devices() const { return devices_; }
    int32_t count() const { return static_cast<int32_t>(devices_.size()); }
    void select(int32_t index) { index_ = index; }
    // The device the cursor is on; nothing when it is off the list.
    const FoundDevice* current() const;
    // What the user should know about the last search ("" when nothing).
    QString note() const;

    const SearchStats& lastSearch() const { return lastSearch_; }
    const RangeSearchStats& lastRangeSearch() const { return lastRangeSearch_; }

    // A device that answered a Discover: listed unless it is already, or the list is full. True when
    // it joined the list.
    bool noteDiscovered(const wire::Message& reply, int interfaceIndex, qint64 elapsedMs, bool byRange);

private:
    bool listed(const wire::Mac& mac) const;
    bool full() const;
    // Probes and their replies until the search's quiet interval or window ends.
    void collectReplies(const std::vector<wire::Mac>* expected);

    const ClientSettings& settings_;
    RequestChannel& channel_;
    std::vector<FoundDevice> devices_;
    std::set<wire::Mac> unlisted_; // devices beyond maxDevices, counted up to a bound
    SearchStats lastSearch_;
    RangeSearchStats lastRangeSearch_;
    int32_t index_ = 0;
    DeviceFoundFn found_;
};

} // namespace lumen::camera
