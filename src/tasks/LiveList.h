#pragma once
// A camera list that lives on between searches: each refresh (a search begun by itself) is merged into
// the rows of the searches before, and what changed is marked on the rows and reported as changes.
// The main window shows it, `lumenstride list --watch` prints its changes.
//
//   LiveList live;
//   live.restart(devices, now);                 // a search the user asked for: the list afresh
//   for (const ListChange& c : live.refresh(devices, now)) … // a refresh: rows merged, changes out
//
// Rows keep their order: a refresh changes a row where it is and puts the cameras that joined at the
// end, so the row under the mouse stays under it; a camera silent for `silentRefreshesToGone`
// refreshes in a row stays listed as not answering until the next restart. Every device counts for
// the shared-address check, whatever its model. Plain data, no thread of its own.

#include "camera/FoundDevice.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace lumen::tasks {

struct LiveListRules {
    int silentRefreshesToGone = 3;
    int newForSeconds = 60;
};

struct LiveRow {
    camera::FoundDevice device; // as it last answered
    // The address before the last move this list saw ("" when it never moved).
    QString previousIp;
    // Joined at a refresh (not at the user's search): when, and marked new until when.
    QDateTime joinedAt;
    std::optional<QDateTime> newUntil;
    // Refreshes in a row it did not answer, and when the first of them ran.
    int silentRefreshes = 0;
    QDateTime silentSince;
    // Devices answering at this row's address, itself included, when there are two or more: 0 else.
    int sharingAddress = 0;

    bool isNew(const QDateTime& now) const { return newUntil && now < *newUntil; }
};

// One change a refresh saw, as `list --watch` prints it.
struct ListChange {
    enum class Kind { Added, Changed, Gone, Clash };
    Kind kind = Kind::Added;
    camera::FoundDevice device; // Added, Changed (as it is now), Gone (as it last answered)
    // Changed: the fields that changed, as (name, old, new): "ip", "mask", "gateway", "model".
    struct Field {
        QString name, before, after;
    };
    std::vector<Field> fields;
    // Clash: the address and the MACs ("00:05:5D:…") of the devices answering at it, in row order.
    QString address;
    std::vector<QString> macs;
};

// The fields a refresh compares: what changed between two answers of one camera (empty: alike).
std::vector<ListChange::Field> changedFields(const camera::FoundDevice& before,
                                             const camera::FoundDevice& after);

// What the status line sums up.
struct LiveSummary {
    int cameras = 0, fresh = 0, notAnswering = 0, sharing = 0;
};

class LiveList {
public:
    explicit LiveList(LiveListRules rules = {});

    // The list afresh from a search the user asked for: exactly its devices in its order, none new,
    // none greyed; shared addresses are marked (and returned as Clash changes).
    std::vector<ListChange> restart(const std::vector<camera::FoundDevice>& devices, const QDateTime& now);
    // Merges a refresh's devices into the rows and returns what changed, in row order: Added for a
    // device not listed (or listed as not answering and back), Changed for a listed one whose
    // address, mask, gateway or model differ, Gone the refresh at which a device's silence reaches
    // the rule, Clash when the set of devices answering at an address of two or more changes.
    std::vector<ListChange> refresh(const std::vector<camera::FoundDevice>& devices, const QDateTime& now);
    // One device's answer to a refresh still in hand, merged at once (so a window shows it as it
    // comes): what it changed, and a Clash it made. The refresh's own merge afterwards finds it
    // merged and reports only what else changed.
    std::vector<ListChange> heard(const camera::FoundDevice& device, const QDateTime& now);

    // Devices another search found (the address-range search the user started) join at the end, each
    // once by MAC, as found by the user's search: not marked new.
    void join(const std::vector<camera::FoundDevice>& devices);

    const std::vector<LiveRow>& rows() const { return rows_; }
    const LiveRow* row(const camera::wire::Mac& mac) const;
    bool notAnswering(const LiveRow& row) const;
    // Counts over the rows that `counted` says belong to the list shown.
    template <typename Counted> LiveSummary summary(const QDateTime& now, Counted counted) const {
        LiveSummary s;
        for (const LiveRow& r : rows_) {
            if (!counted(r))
                continue;
            ++s.cameras;
            s.fresh += r.isNew(now) ? 1 : 0;
            s.notAnswering += notAnswering(r) ? 1 : 0;
            s.sharing += r.sharingAddress > 0 ? 1 : 0;
        }
        return s;
    }
    // The rows' devices in row order, those not answering included.
    std::vector<camera::FoundDevice> devices() const;

private:
    // A listed device that answered: its row takes the answer; a change when one shows.
    std::optional<ListChange> merge(LiveRow& row, const camera::FoundDevice& heard, const QDateTime& now);
    // A device not listed joins at the end, new.
    ListChange append(const camera::FoundDevice& device, const QDateTime& now);
    // Recounts the devices sharing each address among those answering; returns a Clash for every
    // address whose set of sharers of two or more is new.
    std::vector<ListChange> markSharedAddresses();

    LiveListRules rules_;
    std::vector<LiveRow> rows_;
    std::map<QString, std::vector<camera::wire::Mac>> clashes_; // address -> sharers last reported
};

} // namespace lumen::tasks
