#pragma once
// Remembered failures of the matcher within one RegExpr call. Whether a pattern text fails at a
// position depends only on that text, the position and (through back-references) the captures; the
// depth it reaches above its starting level is fixed too. So a failure seen once can be answered
// again without walking it: the same failure if the new starting depth leaves room for that reach,
// else the depth-limit error the walk would run into. This bounds backtracking that would otherwise
// grow exponentially ("(a+)+b" and the like) without changing any result.
// The table keeps its storage between calls, so remembering allocates only while it grows.

#include "regex/Matcher.h"
#include "regex/PatternGraph.h"

#include <cstdint>
#include <vector>

namespace lumen::regex {

class FailureMemo {
public:
    // Forgets everything; `keyOnCaptures` when the pattern has back-references.
    void reset(bool keyOnCaptures);

    // The depth reached above the starting level by a remembered failure, or -1.
    int find(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount);
    void remember(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount, int reach);

private:
    // Without captures an entry holds its key, the node and the position. With them, the key is a
    // run of words in keys_: the node, the position, then for each group whether it completed, its
    // start, its end and whether it was opened (not the depth it was opened at); the entry holds the
    // key's hash and where it starts. Entries are chained from their bucket in the order they came.
    struct Entry {
        uint32_t nodeOrHash;
        uint32_t posOrKey;
        uint32_t next; // 1 + the next entry of the bucket; 0: none
        int32_t reach;
    };
    static constexpr size_t kMaxKeyWords = 2 + 4 * 31;

    size_t makeKey(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount);
    Entry* lookUp(size_t words, uint64_t hash);
    uint32_t& bucketOf(uint64_t hash) { return heads_[hash & (heads_.size() - 1)]; }
    void grow();

    bool keyOnCaptures_ = false;
    size_t keyWords_ = 2;            // of every key in a call (the group count is the pattern's)
    int32_t key_[kMaxKeyWords] = {}; // the key being looked up
    std::vector<int32_t> keys_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> heads_; // 1 + the first entry of each bucket; 0: none. A power of two.
};

} // namespace lumen::regex
