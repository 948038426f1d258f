/*
 * Stores remembered failures in a hash table whose buckets chain entries by index. remember builds
 * a key in key_, hashes it and adds or updates an entry; find rebuilds the same key and follows
 * the chain; grow doubles the buckets and relinks every entry. reset runs first in a call and
 * fixes whether keys include the captures.
 */
#include "regex/FailureMemo.h"

#include <algorithm>
#include <cstring>

namespace lumen::regex {
namespace {

constexpr size_t kFirstBuckets = 1024;
// A table grown beyond this by a runaway call is given back rather than kept for the next one.
constexpr size_t kKeptBuckets = 1 << 16;

// The words of a key but its position, mixed; the position is added after, unmixed, so that the
// failures of one node at neighbouring positions, which come in runs, share cache lines.
uint64_t hashOf(const int32_t* key, size_t words) {
    // The position (key[1]) is added unmixed, so for one node, positions p and p+1 fall in
    // neighbouring buckets under the power-of-two mask.
    uint64_t h = static_cast<uint32_t>(key[0]) * 0x9E3779B97F4A7C15u;
    for (size_t i = 2; i < words; ++i) {
        h ^= static_cast<uint32_t>(key[i]);
        h *= 0xFF51AFD7ED558CCDu;
        h ^= h >> 29;
    }
    return h + static_cast<uint32_t>(key[1]);
}

} // namespace

void FailureMemo::reset(bool keyOnCaptures) {
    keyOnCaptures_ = keyOnCaptures;
    if (entries_.empty())
        return;
    entries_.clear();
    keys_.clear();
    // Past 65536 buckets all three vectors are freed; a smaller table keeps its storage and only
    // zeroes the bucket heads.
    if (heads_.size() > kKeptBuckets) {
        std::vector<uint32_t>().swap(heads_);
        std::vector<Entry>().swap(entries_);
        std::vector<int32_t>().swap(keys_);
    } else {
        std::fill(heads_.begin(), heads_.end(), 0);
    }
}

size_t FailureMemo::makeKey(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount) {
    key_[0] = static_cast<int32_t>(id);
    key_[1] = static_cast<int32_t>(pos);
    if (!keyOnCaptures_)
        return 2;
    // With captures a key has 2 + 4 × groupCount words, 14 for three groups; 31 groups fill
    // kMaxKeyWords exactly.
    size_t words = 2;
    for (int g = 1; g <= groupCount; ++g) {
        const SubMatch& s = captures[g];
        key_[words++] = s.complete;
        key_[words++] = s.start;
        key_[words++] = s.end;
        key_[words++] = s.openDepth != 0;
    }
    return words;
}

FailureMemo::Entry* FailureMemo::lookUp(size_t words, uint64_t hash) {
    for (uint32_t e = bucketOf(hash); e != 0;) {
        Entry& entry = entries_[e - 1];
        // With captures, the stored low 32 bits of the hash are compared first, and the whole key
        // in keys_ only when they agree.
        const bool same = keyOnCaptures_
                              ? entry.nodeOrHash == static_cast<uint32_t>(hash) &&
                                    std::memcmp(&keys_[entry.posOrKey], key_, words * sizeof(int32_t)) == 0
                              : entry.nodeOrHash == static_cast<uint32_t>(key_[0]) &&
                                    entry.posOrKey == static_cast<uint32_t>(key_[1]);
        if (same)
            return &entry;
        e = entry.next;
    }
    return nullptr;
}

int FailureMemo::find(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount) {
    // An empty table may have no buckets yet, where bucketOf's mask would not be valid, so the
    // lookup is skipped.
    if (entries_.empty())
        return -1;
    const size_t words = makeKey(id, pos, captures, groupCount);
    const Entry* entry = lookUp(words, hashOf(key_, words));
    return entry ? entry->reach : -1;
}

void FailureMemo::remember(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount, int reach) {
    // Growing before the key is built keeps the average chain at most two entries long; the first
    // remember in a table with no buckets grows it to 1024.
    if (entries_.size() >= 2 * heads_.size())
        grow();
    const size_t words = makeKey(id, pos, captures, groupCount);
    keyWords_ = words;
    const uint64_t hash = hashOf(key_, words);
    if (Entry* entry = lookUp(words, hash)) {
        entry->reach = reach;
        return;
    }
    Entry entry{static_cast<uint32_t>(key_[0]), static_cast<uint32_t>(key_[1]), bucketOf(hash), reach};
    if (keyOnCaptures_) {
        entry.nodeOrHash = static_cast<uint32_t>(hash);
        entry.posOrKey = static_cast<uint32_t>(keys_.size());
        keys_.insert(keys_.end(), key_, key_ + words);
    }
    entries_.push_back(entry);
    // The new entry heads its bucket's chain, with its next pointing at the old head.
    bucketOf(hash) = static_cast<uint32_t>(entries_.size());
}

void FailureMemo::grow() {
    heads_.assign(std::max(kFirstBuckets, heads_.size() * 2), 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        const int32_t plain[2] = {static_cast<int32_t>(entry.nodeOrHash),
                                  static_cast<int32_t>(entry.posOrKey)};
        const int32_t* key = keyOnCaptures_ ? &keys_[entry.posOrKey] : plain;
        uint32_t& head = bucketOf(hashOf(key, keyOnCaptures_ ? keyWords_ : 2));
        entry.next = head;
        head = static_cast<uint32_t>(i + 1);
    }
}

} // namespace lumen::regex
