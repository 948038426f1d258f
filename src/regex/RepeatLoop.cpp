// The matcher's Repeat nodes: a quantifier over a one-character token, its copies taken in a loop.
// The levels the text form's nodes would reach come from RepeatShape; a level past the limit raises
// where walking those nodes would have raised, before the copy it belongs to is tested.

#include "regex/Matcher.h"

#include <algorithm>

namespace lumen::regex {
namespace {
constexpr size_t kNoTry = SIZE_MAX;
} // namespace

struct Matcher::Copies {
    const PatternGraph::RepeatEntry& entry;
    const CharTable& steps;
    uint32_t index;
    int64_t level; // the repetition's own level
};

Matcher::Outcome Matcher::repeat(size_t& at, const Node& n) {
    const uint32_t index = n.index;
    const PatternGraph::RepeatEntry& entry = graph_.repeat(index);
    const RepeatShape& shape = entry.shape;
    const Copies c{entry, graph_.stepTable(index, variant_), index, depth_};
    const size_t from = at;
    const size_t remaining = text_.size() - from;
    if (shape.lazy || (c.level + entry.deepest > kMaxRecursionDepth &&
                       c.level + shape.deepestLevel(remaining) > kMaxRecursionDepth))
        return repeatNearLimit(at, c);
    // Greedy, and every copy the text could give lies within the limit: one run takes them all.
    const size_t most =
        static_cast<size_t>(std::min<uint64_t>(uint64_t{shape.mandatory} + shape.optional, remaining));
    const char16_t* text = text_.data() + from;
    const uint8_t* steps = c.steps.outcome.data();
    size_t total = 0;
    while (total < most && text[total] < 256 && steps[text[total]] == CharTable::Takes)
        ++total;
    if (total < most && (text[total] >= 256 || steps[text[total]] != CharTable::Refuses))
        total = takeCopies(from, most, c); // a character only the token itself can answer for
    if (total < shape.mandatory) {
        noteLevel(c.level + static_cast<int64_t>(total) + 1);
        return Outcome::Failed;
    }
    const size_t taken = total - shape.mandatory;
    if (remembering_) { // the levels reached count only for remembered walks
        const uint64_t tried = taken < shape.optional ? taken + 1 : taken; // a refused copy is tried too
        noteLevel(c.level + (tried > 0 ? shape.tokenLevel(tried) : int64_t{shape.mandatory}));
    }
    if (entry.rest != PatternGraph::kEmpty && taken > 0) {
        // A shorter run is worth trying when the rest may take the character it would start on.
        const uint8_t* refusals = graph_.restTable(index, variant_).outcome.data();
        if (!entry.restMatchesAtOnce) {
            const char16_t* copies = text + shape.mandatory;
            for (size_t run = taken; run-- > 0;) {
                if (copies[run] >= 256 || refusals[copies[run]] != CharTable::Refuses)
                    return tryRests(at, from + shape.mandatory, taken, c);
            }
        }
    }
    at = from + total;
    depth_ = static_cast<int>(c.level + shape.restLevel(taken) - 1);
    return Outcome::Continue;
}

// Any repetition, each level checked as the copies are taken.
Matcher::Outcome Matcher::repeatNearLimit(size_t& at, const Copies& c) {
    const uint32_t mandatory = c.entry.shape.mandatory;
    size_t from = at;
    if (mandatory > 0) {
        // Copy i sits at level + i, each a plain link of the chain: the first refusal ends it.
        const int64_t room = std::max<int64_t>(kMaxRecursionDepth - c.level, 0);
        const size_t allowed = static_cast<size_t>(std::min<int64_t>(mandatory, room));
        const size_t taken = takeCopies(from, allowed, c);
        if (taken < allowed) {
            reachLevel(c.level + static_cast<int64_t>(taken) + 1);
            return Outcome::Failed;
        }
        reachLevel(c.level + mandatory);
        from += taken;
    }
    return c.entry.shape.lazy ? takeFewestCopies(at, from, c) : takeMostCopies(at, from, c);
}

// Greedy: every optional copy the text gives and the limit allows, then the rest.
Matcher::Outcome Matcher::takeMostCopies(size_t& at, size_t from, const Copies& c) {
    const RepeatShape& shape = c.entry.shape;
    const uint64_t most = shape.bounded() ? shape.optional : UINT64_MAX;
    const uint64_t want = std::min(most, shape.copiesWithin(c.level, kMaxRecursionDepth));
    const size_t taken =
        takeCopies(from, static_cast<size_t>(std::min<uint64_t>(want, text_.size() - from)), c);
    if (taken == want && want < most)
        raiseDepthExceeded(); // the next copy's nodes lie past the limit and come before its test
    if (taken < want)
        reachLevel(c.level + shape.tokenLevel(taken + 1));
    else if (taken > 0)
        reachLevel(c.level + shape.tokenLevel(taken));
    return tryRests(at, from, taken, c);
}

// The rest after `taken` optional copies from `from`, then after fewer. A rest that matches at once
// needs no other try; tries whose rest certainly refuses its first character are left out (they
// would fail at once, at levels below the first try's); the last try left continues the chain.
Matcher::Outcome Matcher::tryRests(size_t& at, size_t from, size_t taken, const Copies& c) {
    const NodeId rest = c.entry.rest;
    size_t run = taken;
    const uint8_t* refusals =
        rest == PatternGraph::kEmpty ? nullptr : graph_.restTable(c.index, variant_).outcome.data();
    if (refusals && !c.entry.restMatchesAtOnce) {
        for (size_t next = nextTry(from, run, refusals); next != kNoTry;
             next = nextTry(from, run, refusals)) {
            size_t attempt = from + run;
            depth_ = static_cast<int>(c.level + c.entry.shape.restLevel(run) - 1);
            if (doRegExpr(attempt, rest)) {
                at = attempt;
                return Outcome::Matched;
            }
            run = next;
        }
    }
    at = from + run;
    depth_ = static_cast<int>(c.level + c.entry.shape.restLevel(run) - 1);
    return Outcome::Continue;
}

// The next run below `run` whose rest does not certainly refuse its first character, or kNoTry.
size_t Matcher::nextTry(size_t from, size_t run, const uint8_t* refusals) const {
    while (run > 0) {
        --run;
        const char16_t first = text_[from + run];
        if (first >= 256 || refusals[first] != CharTable::Refuses)
            return run;
    }
    return kNoTry;
}

// Lazy: the rest first, then one more copy, for as long as copies are allowed.
Matcher::Outcome Matcher::takeFewestCopies(size_t& at, size_t from, const Copies& c) {
    const RepeatShape& shape = c.entry.shape;
    const NodeId rest = c.entry.rest;
    for (uint64_t run = 0;; ++run) {
        const int64_t restLevel = c.level + shape.restLevel(run);
        if (shape.bounded() && run == shape.optional) {
            at = from + run;
            depth_ = static_cast<int>(restLevel - 1);
            return Outcome::Continue;
        }
        reachLevel(restLevel - 1); // the copy's first node, which tries the rest first
        size_t attempt = from + run;
        depth_ = static_cast<int>(restLevel - 1);
        if (rest == PatternGraph::kEmpty || doRegExpr(attempt, rest)) {
            at = attempt;
            return Outcome::Matched;
        }
        reachLevel(c.level + shape.tokenLevel(run + 1));
        if (stepOver(from + run, c.entry.step) == 0)
            return Outcome::Failed;
    }
}

// How many copies of the step follow one another from `at`, at most `most`: the table settles most
// characters, the step itself the others (and raises its faults in order).
size_t Matcher::takeCopies(size_t at, size_t most, const Copies& c) {
    const char16_t* text = text_.data();
    const size_t end = std::min(text_.size(), at + most);
    const uint8_t* outcome = c.steps.outcome.data();
    size_t p = at;
    for (;;) {
        while (p < end && text[p] < 256 && outcome[text[p]] == CharTable::Takes)
            ++p;
        if (p - at == most || stepOver(p, c.entry.step) == 0)
            return p - at;
        ++p;
    }
}

} // namespace lumen::regex
