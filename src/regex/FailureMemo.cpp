#include "regex/FailureMemo.h"

namespace lumen::regex {

void FailureMemo::reset(bool keyOnCaptures) {
    keyOnCaptures_ = keyOnCaptures;
    if (!plain_.empty())
        std::unordered_map<uint64_t, int>().swap(plain_); // also gives back a grown bucket array
    withCaptures_.clear();
}

FailureMemo::CaptureKey FailureMemo::captureKey(NodeId id, size_t pos, const SubMatchTable& captures,
                                                int groupCount) {
    CaptureKey k{key(id, pos), {}};
    k.second.reserve(static_cast<size_t>(groupCount) * 4);
    for (int g = 1; g <= groupCount; ++g) {
        const SubMatch& s = captures[g];
        // Only whether a group was opened matters, not the depth it was opened at.
        k.second.insert(k.second.end(), {s.complete, s.start, s.end, s.openDepth != 0});
    }
    return k;
}

int FailureMemo::find(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount) const {
    if (keyOnCaptures_) {
        const auto it = withCaptures_.find(captureKey(id, pos, captures, groupCount));
        return it == withCaptures_.end() ? -1 : it->second;
    }
    const auto it = plain_.find(key(id, pos));
    return it == plain_.end() ? -1 : it->second;
}

void FailureMemo::remember(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount, int reach) {
    if (keyOnCaptures_)
        withCaptures_[captureKey(id, pos, captures, groupCount)] = reach;
    else
        plain_[key(id, pos)] = reach;
}

} // namespace lumen::regex
