#include "regex/FailureMemo.h"

#include <cstring>

namespace lumen::regex {
namespace {

constexpr size_t kFirstSlots = 1024;
// A table grown beyond this by a runaway call is given back rather than kept for the next one.
constexpr size_t kKeptSlots = 1 << 16;

uint64_t hashWords(const int32_t* words, size_t count) {
    uint64_t h = 0x9E3779B97F4A7C15u;
    for (size_t i = 0; i < count; ++i) {
        h ^= static_cast<uint32_t>(words[i]);
        h *= 0xFF51AFD7ED558CCDu;
        h ^= h >> 32;
    }
    return h;
}

} // namespace

void FailureMemo::reset(bool keyOnCaptures) {
    keyOnCaptures_ = keyOnCaptures;
    if (used_ == 0)
        return;
    used_ = 0;
    keys_.clear();
    if (slots_.size() > kKeptSlots) {
        std::vector<Slot>().swap(slots_);
        std::vector<int32_t>().swap(keys_);
    } else {
        std::fill(slots_.begin(), slots_.end(), Slot{});
    }
}

size_t FailureMemo::makeKey(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount) {
    key_[0] = static_cast<int32_t>(id);
    key_[1] = static_cast<int32_t>(pos);
    if (!keyOnCaptures_)
        return 2;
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

FailureMemo::Slot* FailureMemo::lookUp(size_t words, uint64_t hash) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.key == 0)
            return &slot;
        if (slot.hash == hash && std::memcmp(&keys_[slot.key - 1], key_, words * sizeof(int32_t)) == 0)
            return &slot;
    }
}

int FailureMemo::find(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount) {
    if (used_ == 0)
        return -1;
    const size_t words = makeKey(id, pos, captures, groupCount);
    const Slot* slot = lookUp(words, hashWords(key_, words));
    return slot->key == 0 ? -1 : slot->reach;
}

void FailureMemo::remember(NodeId id, size_t pos, const SubMatchTable& captures, int groupCount, int reach) {
    if (2 * (used_ + 1) > slots_.size())
        grow();
    const size_t words = makeKey(id, pos, captures, groupCount);
    const uint64_t hash = hashWords(key_, words);
    Slot* slot = lookUp(words, hash);
    if (slot->key == 0) {
        slot->hash = hash;
        slot->key = static_cast<uint32_t>(keys_.size() + 1);
        keys_.insert(keys_.end(), key_, key_ + words);
        ++used_;
    }
    slot->reach = reach;
}

void FailureMemo::grow() {
    std::vector<Slot> old(std::max(kFirstSlots, slots_.size() * 2));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.key == 0)
            continue;
        size_t i = slot.hash & mask;
        while (slots_[i].key != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

} // namespace lumen::regex
