#pragma once
// The backtracking matcher and the leftmost search over a pattern graph. Every matcher level counts
// one step of depth (limit 1000), saves the captures on entry (as a mark in an undo trail) and
// restores them when it fails. Repetitions and rows of literals take their characters in loops and
// count the levels their nodes stand for (RepeatLoop.cpp).

#include "regex/BracketSet.h"
#include "regex/CaseFold.h"
#include "regex/PatternGraph.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace lumen::regex {

struct SubMatch {
    int16_t complete = 0;  // -1: the closing marker was passed and start/end hold a capture
    int32_t start = 0;     // 1-based
    int32_t end = 0;       // 1-based position of the last character; start - 1 when empty
    int16_t openDepth = 0; // matcher depth of the last opening; 0: not opened since cleared
};

using SubMatchTable = std::array<SubMatch, 32>;

inline constexpr int kMaxRecursionDepth = 1000;

// The two word-character sets used by "\b" and "\B", built once by the engine.
class FailureMemo;

struct WordSets {
    BracketSet caseSensitive;
    BracketSet ignoringCase;
};

class Matcher {
public:
    // `errorSource` is the source of the RegExprErrors the matcher raises itself.
    Matcher(PatternGraph& graph, std::u16string_view text, int32_t options, int groupCount,
            SubMatchTable& subMatches, const WordSets& words, std::vector<std::pair<int, SubMatch>>& trail,
            FailureMemo& memo, uint64_t rememberAfter, const std::u16string& errorSource);

    // Tries the pattern at positions 1, 2, ... length + 1; on success sets the 1-based bounds.
    bool searchLeftmost(int32_t& matchStart, int32_t& matchEnd);

private:
    // One walk from `id` at `pos` (see rememberedWalk). Failures are remembered once one start
    // position has started `rememberAfter_` walks, which runaway backtracking soon does, or the call
    // kCallWalksPerStartWalk times as many, which bounds many cheap start positions in a row too.
    bool doRegExpr(size_t& pos, NodeId id) {
        if (!remembering_ && ++walksFromStart_ <= rememberAfter_ && ++walksInCall_ <= rememberAfterInCall_)
            return walkChain(pos, id);
        return rememberedWalk(pos, id);
    }
    bool rememberedWalk(size_t& pos, NodeId id);
    size_t stepOver(size_t at, const Node& step);
    // Counts one more matcher level and refuses the 1001st.
    void enterLevel() {
        if (++depth_ > kMaxRecursionDepth)
            raiseDepthExceeded();
        if (depth_ > highWater_)
            highWater_ = depth_;
    }
    // A level reached without walking the levels below it: refused past the limit, else remembered.
    void reachLevel(int64_t level) {
        if (level > kMaxRecursionDepth)
            raiseDepthExceeded();
        noteLevel(level);
    }
    // A level known to lie within the limit.
    void noteLevel(int64_t level) {
        if (level > highWater_)
            highWater_ = static_cast<int>(level);
    }

    // RepeatLoop.cpp: the Repeat nodes. A repetition settles the chain (Matched, Failed) or hands
    // it its rest (Continue): then `at` is where the rest starts and depth_ the level before it.
    enum class Outcome : uint8_t { Matched, Failed, Continue };
    struct Copies;
    Outcome repeat(size_t& at, const Node& n);
    Outcome repeatNearLimit(size_t& at, const Copies& copies);
    Outcome takeMostCopies(size_t& at, size_t from, const Copies& copies);
    Outcome takeFewestCopies(size_t& at, size_t from, const Copies& copies);
    Outcome tryRests(size_t& at, size_t from, size_t taken, const Copies& copies);
    size_t takeCopies(size_t at, size_t most, const Copies& copies);
    size_t nextTry(size_t from, size_t run, const uint8_t* refusals) const;
    bool walkChain(size_t& pos, NodeId id);
    [[noreturn]] void raiseDepthExceeded() const;
    [[noreturn]] void raise(const PatternFault& fault) const;
    bool matchAtom(size_t& pos, const Node& n) const;
    bool matchLiterals(size_t& at, const Node& n);
    void passMarker(int group, size_t pos);
    bool isWordAt(size_t pos) const;
    bool startsWithLineBreak(size_t pos) const;
    bool sameChar(char16_t a, char16_t b) const {
        return a == b || (ignoreCase_ && lowerChar(a) == lowerChar(b));
    }
    void undoTo(size_t mark);

    PatternGraph& graph_;
    std::u16string_view text_;
    bool ignoreCase_;
    bool singleLine_;
    bool multiline_;
    int variant_; // of the repetitions' character tables
    int groupCount_;
    SubMatchTable& subMatches_;
    int depth_ = 0; // the current matcher level
    const BracketSet& wordSet_;
    // Capture changes in order, undone back to a level's mark when that level fails.
    std::vector<std::pair<int, SubMatch>>& trail_;
    FailureMemo& memo_;
    static constexpr uint64_t kCallWalksPerStartWalk = 50;
    uint64_t rememberAfter_;
    uint64_t rememberAfterInCall_;
    const std::u16string& errorSource_;
    uint64_t walksFromStart_ = 0; // walks started from the current start position
    uint64_t walksInCall_ = 0;
    bool remembering_ = false;
    int highWater_ = 0; // deepest level reached since the innermost remembered walk began
};

} // namespace lumen::regex
