/*
 * Keeps one row per MAC in first-seen order and merges each search into it. restart and join
 * rebuild or extend the list without marking anything new. refresh and heard pass listed devices
 * through merge and unlisted ones through append. Afterwards markSharedAddresses recounts
 * addresses among the rows that answered and compares the result with clashes_, so a Clash is
 * reported only when a set of sharers changes. silentRefreshes is the shared counter: refresh
 * raises it, merge resets it and notAnswering compares it with the rule.
 */
#include "tasks/LiveList.h"

#include "camera/Addresses.h"

#include <algorithm>

namespace lumen::tasks {

namespace {

// Only the device is set: with no newUntil, isNew is false. restart and join use the row as is,
// and append adds the times.
LiveRow rowOf(const camera::FoundDevice& device) {
    LiveRow row;
    row.device = device;
    return row;
}

// Linear search by MAC; refresh calls it once per row, so a refresh costs rows times devices
// comparisons.
const camera::FoundDevice* findDevice(const std::vector<camera::FoundDevice>& devices,
                                      const camera::wire::Mac& mac) {
    for (const camera::FoundDevice& device : devices)
        if (device.mac == mac)
            return &device;
    return nullptr;
}

} // namespace

std::vector<ListChange::Field> changedFields(const camera::FoundDevice& before,
                                             const camera::FoundDevice& after) {
    std::vector<ListChange::Field> fields;
    const auto compare = [&](const char* name, const QString& a, const QString& b) {
        if (a != b)
            fields.push_back({QString::fromLatin1(name), a, b});
    };
    compare("ip", before.ip, after.ip);
    compare("mask", before.mask, after.mask);
    compare("gateway", before.gateway, after.gateway);
    compare("model", before.model, after.model);
    return fields;
}

LiveList::LiveList(LiveListRules rules) : rules_(rules) {}

const LiveRow* LiveList::row(const camera::wire::Mac& mac) const {
    for (const LiveRow& r : rows_)
        if (r.device.mac == mac)
            return &r;
    return nullptr;
}

bool LiveList::notAnswering(const LiveRow& row) const {
    return row.silentRefreshes >= rules_.silentRefreshesToGone;
}

std::vector<camera::FoundDevice> LiveList::devices() const {
    std::vector<camera::FoundDevice> all;
    all.reserve(rows_.size());
    for (const LiveRow& r : rows_)
        all.push_back(r.device);
    return all;
}

// A duplicate MAC in devices keeps its first copy. clashes_ is emptied first, so every shared
// address present is returned again as a Clash.
std::vector<ListChange> LiveList::restart(const std::vector<camera::FoundDevice>& devices,
                                          const QDateTime& /*now*/) {
    rows_.clear();
    clashes_.clear();
    for (const camera::FoundDevice& device : devices)
        if (!row(device.mac))
            rows_.push_back(rowOf(device));
    return markSharedAddresses();
}

// The returned Clash changes are dropped here, but clashes_ records them, so a later refresh
// reports them only if the sharers change.
void LiveList::join(const std::vector<camera::FoundDevice>& devices) {
    for (const camera::FoundDevice& device : devices)
        if (!row(device.mac))
            rows_.push_back(rowOf(device));
    markSharedAddresses();
}

std::optional<ListChange> LiveList::merge(LiveRow& r, const camera::FoundDevice& heard,
                                          const QDateTime& now) {
    // Read before the count is reset below; otherwise a returning device would never be seen as
    // gone.
    const bool wasGone = notAnswering(r);
    r.silentRefreshes = 0;
    std::vector<ListChange::Field> fields = changedFields(r.device, heard);
    if (heard.ip != r.device.ip)
        r.previousIp = r.device.ip;
    r.device = heard;
    // A returning device reports Added, not Changed, so any field changes it brought are not
    // listed.
    if (wasGone) {
        // Back after it was reported gone: to a script it is a device that joined again.
        r.joinedAt = now;
        r.newUntil = now.addSecs(rules_.newForSeconds);
        return ListChange{ListChange::Kind::Added, r.device, {}, {}, {}};
    }
    if (!fields.empty())
        return ListChange{ListChange::Kind::Changed, r.device, std::move(fields), {}, {}};
    return std::nullopt;
}

ListChange LiveList::append(const camera::FoundDevice& device, const QDateTime& now) {
    LiveRow joined = rowOf(device);
    joined.joinedAt = now;
    joined.newUntil = now.addSecs(rules_.newForSeconds);
    rows_.push_back(std::move(joined));
    return ListChange{ListChange::Kind::Added, device, {}, {}, {}};
}

// Unlike refresh, this counts no silence: rows that did not answer keep their count. The Added or
// Changed change comes first, then any Clash.
std::vector<ListChange> LiveList::heard(const camera::FoundDevice& device, const QDateTime& now) {
    std::vector<ListChange> changes;
    auto listed = std::find_if(rows_.begin(), rows_.end(),
                               [&](const LiveRow& r) { return r.device.mac == device.mac; });
    if (listed == rows_.end())
        changes.push_back(append(device, now));
    else if (std::optional<ListChange> change = merge(*listed, device, now))
        changes.push_back(std::move(*change));
    std::vector<ListChange> clashes = markSharedAddresses();
    changes.insert(changes.end(), clashes.begin(), clashes.end());
    return changes;
}

std::vector<ListChange> LiveList::refresh(const std::vector<camera::FoundDevice>& devices,
                                          const QDateTime& now) {
    std::vector<ListChange> changes;
    for (LiveRow& r : rows_) {
        if (const camera::FoundDevice* heard = findDevice(devices, r.device.mac)) {
            if (std::optional<ListChange> change = merge(r, *heard, now))
                changes.push_back(std::move(*change));
            continue;
        }
        // The post-increment sets silentSince only at the first silent refresh. With the default
        // rule of 3, Gone comes at the third silent refresh in a row. Later refreshes find the
        // count above 3 and report nothing again.
        if (r.silentRefreshes++ == 0)
            r.silentSince = now;
        if (r.silentRefreshes == rules_.silentRefreshesToGone)
            changes.push_back({ListChange::Kind::Gone, r.device, {}, {}, {}});
    }
    // New devices are appended after the row loop, so the loop never meets rows added in this
    // refresh. A device listed twice in devices is appended once, because row finds the first
    // copy.
    for (const camera::FoundDevice& device : devices)
        if (!row(device.mac))
            changes.push_back(append(device, now));
    std::vector<ListChange> clashes = markSharedAddresses();
    changes.insert(changes.end(), clashes.begin(), clashes.end());
    return changes;
}

std::vector<ListChange> LiveList::markSharedAddresses() {
    // Only devices that answered the last search hold an address now: a silent one may have moved.
    std::map<QString, std::vector<camera::wire::Mac>> holders;
    for (const LiveRow& r : rows_)
        if (r.silentRefreshes == 0 && !r.device.ip.isEmpty())
            holders[r.device.ip].push_back(r.device.mac);
    for (LiveRow& r : rows_) {
        const auto held = holders.find(r.device.ip);
        r.sharingAddress = r.silentRefreshes == 0 && held != holders.end() && held->second.size() > 1
                               ? static_cast<int>(held->second.size())
                               : 0;
    }
    std::vector<ListChange> changes;
    std::map<QString, std::vector<camera::wire::Mac>> clashes;
    for (auto& [address, macs] : holders) {
        if (macs.size() < 2)
            continue;
        // An address not yet in clashes_ reads as an empty set, which never equals two or more
        // MACs, so a first-seen clash is reported. MACs are in row order because holders was
        // filled in row order.
        if (clashes_[address] != macs) {
            ListChange clash{ListChange::Kind::Clash, {}, {}, address, {}};
            for (const camera::wire::Mac& mac : macs)
                clash.macs.push_back(camera::colonMac(mac));
            changes.push_back(std::move(clash));
        }
        clashes[address] = macs;
    }
    // Addresses whose sharers fell below two are forgotten, so a clash that returns later is
    // reported again.
    clashes_ = std::move(clashes);
    return changes;
}

} // namespace lumen::tasks
