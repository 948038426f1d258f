#pragma once
// Where the levels fall in a repetition of a one-character token (a literal, "." or a bracket
// expression that never takes a line break). The text form walks such a repetition through its
// rewritten texts ("T T* rest", "T(T(T)?)?" and the like), one matcher level per node; the shape says
// which level each copy of the token and each try of the rest reaches, so the matcher can take the
// copies in a loop and count the levels. Levels are relative to the repetition's own node:
//
//   mandatory copy i (1-based):   level i
//   optional copy j (1-based):    its first node at optionalBase + stride * (j - 1), its token
//                                 stepOffset levels further
//   the rest after r optional copies: one level past the first node of copy r + 1, or, when a bounded
//                                 number of copies were all taken, one level past the last token

#include <algorithm>
#include <cstdint>

namespace lumen::regex {

struct RepeatShape {
    static constexpr uint32_t kUnbounded = UINT32_MAX;

    uint32_t mandatory = 0;
    uint32_t optional = 0; // kUnbounded for "*", "+" and "{n,}"
    uint32_t optionalBase = 0;
    uint32_t stride = 0;
    uint32_t stepOffset = 0;
    bool lazy = false;

    // "T*": the starred text, then "T T* rest" for each copy.
    static RepeatShape star(bool lazy) { return {0, kUnbounded, 0, 2, 1, lazy}; }
    // "T{n,}" is "T...T T*" (and "T+" is "T T*"): n copies, then the starred text.
    static RepeatShape atLeast(uint32_t copies, bool lazy) {
        return {copies, kUnbounded, copies + 1, 2, 1, lazy};
    }
    // "T?": the token, then the rest, or the rest alone.
    static RepeatShape optionalOnce(bool lazy) { return {0, 1, 0, 1, 1, lazy}; }
    // "T{n,m}" is "T...T(T(T...)?)?": each optional copy costs its "?" node, its group and the token.
    static RepeatShape range(uint32_t copies, uint32_t optionalCopies, bool lazy) {
        return {copies, optionalCopies, copies + 1, 3, 2, lazy};
    }

    bool bounded() const { return optional != kUnbounded; }

    // The level of the token of optional copy j (1-based).
    int64_t tokenLevel(uint64_t j) const {
        return int64_t{optionalBase} + int64_t{stride} * static_cast<int64_t>(j - 1) + stepOffset;
    }
    // The level of the rest's first node after `taken` optional copies.
    int64_t restLevel(uint64_t taken) const {
        if (bounded() && taken == optional)
            return optional == 0 ? int64_t{optionalBase} : tokenLevel(optional) + 1;
        return int64_t{optionalBase} + int64_t{stride} * static_cast<int64_t>(taken) + 1;
    }
    // The deepest level the copies reach on a text of `remaining` characters, all of them taken.
    int64_t deepestLevel(uint64_t remaining) const {
        if (remaining < mandatory)
            return static_cast<int64_t>(remaining) + 1; // a required copy fails first
        const uint64_t tries = std::min<uint64_t>(optional, remaining - mandatory + 1);
        return tries == 0 ? int64_t{mandatory} : tokenLevel(tries);
    }
    // How many optional copies have their token at or below `limit` when the repetition is at `level`.
    uint64_t copiesWithin(int64_t level, int64_t limit) const {
        const int64_t slack = limit - level - optionalBase - stepOffset;
        return slack < 0 ? 0 : static_cast<uint64_t>(slack / stride) + 1;
    }
};

} // namespace lumen::regex
