#pragma once
// Remembered failures of the matcher within one RegExpr call. Whether a pattern text fails at a
// position depends only on that text, the position and (through back-references) the captures; the
// depth it reaches above its starting level is fixed too. So a failure seen once can be answered
// again without walking it: the same failure if the new starting depth leaves room for that reach,
// else the depth-limit error the walk would run into. This bounds backtracking that would otherwise
// grow exponentially ("(a+)+b" and the like) without changing any result.

#include "regex/Matcher.h"
#include "regex/PatternGraph.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumen::regex {

class FailureMemo {
public:
    // Forgets everything; `keyOnCaptures` when the pattern has back-references.
    void reset(bool keyOnCaptures);

    // The depth reached above the starting level by a remembered failure, or -1.
    int find(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount) const;
    void remember(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount, int reach);

private:
    using CaptureKey = std::pair<uint64_t, std::vector<int32_t>>;
    static uint64_t key(NodeId id, size_t pos) { return (static_cast<uint64_t>(id) << 32) | pos; }
    static CaptureKey captureKey(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount);

    bool keyOnCaptures_ = false;
    std::unordered_map<uint64_t, int> plain_;
    std::map<CaptureKey, int> withCaptures_;
};

} // namespace lumen::regex
