/*
 * Runs one search per RegExpr call and keeps its outcome in an EngineState that RegExprIndex and
 * RegExprResult read until the next call. RegExpr resets that state, takes the compiled pattern
 * from the cache (raising its stored fault if it has one), and hands the state's capture table,
 * word sets, trail and failure memo to a Matcher that finds the leftmost match. Match positions
 * are 1-based and inclusive: matchStart is the first matched character, matchEnd the last.
 * RegExprResult builds its text from RegExprIndex, and RegExprCheck reads the match bounds
 * directly.
 */
#include "regex/CompiledPatternCache.h"
#include "regex/EscapeExpansion.h"
#include "regex/FailureMemo.h"
#include "regex/Matcher.h"
#include "regex/RegExpr.h"

namespace lumen::regex {

// The engine-wide state: what the last RegExpr call left for the accessors.
struct EngineState {
    int16_t lastMatchFound = 0; // -1 true, 0 false
    int32_t matchStart = 0;
    int32_t matchEnd = 0;
    std::u16string searchText;
    int32_t matchOptions = 0;
    int16_t subMatchCount = 0;
    SubMatchTable subMatches{};
    WordSets words;
    std::vector<std::pair<int, SubMatch>> trail; // kept between calls for its capacity
    FailureMemo memo;

    EngineState()
        : words{BracketSet(bracketed(wordClassText()), false), BracketSet(bracketed(wordClassText()), true)} {
    }

    // Clears only the slots the last call could have filled, 1 up to its group count and never
    // past 31; zeroing the count then makes every group number read as not stored.
    void clearMatches() {
        for (int k = 1; k <= subMatchCount && k <= 31; ++k)
            subMatches[k] = SubMatch{};
        subMatchCount = 0;
    }
};

namespace {
// Digits and the minus sign are ASCII, so widening each char gives the exact UTF-16 text.
std::u16string decimal(int32_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}
} // namespace

// The source is the program name followed by ".RegExpr", so "lumenstride.RegExpr" by default.
RegExprEngine::RegExprEngine(std::u16string programName, uint64_t rememberFailuresAfter)
    : source_(std::move(programName) + u".RegExpr"), rememberFailuresAfter_(rememberFailuresAfter),
      state_(std::make_unique<EngineState>()), cache_(std::make_unique<CompiledPatternCache>()) {}

RegExprEngine::~RegExprEngine() = default;

void RegExprEngine::raise(int32_t number, const std::u16string& procedure,
                          const std::u16string& message) const {
    throw RegExprError(number, source_, describeFault(PatternFault{number, procedure, message}));
}

int16_t RegExprEngine::RegExpr(const std::u16string& text, const std::u16string& pattern, int32_t options) {
    // This check runs before any state is reset, so a call rejected here leaves the previous
    // result readable.
    if ((options & reSingleLine) && (options & reMultiline))
        raise(kErrBadArgument, u"RegExpr",
              u"Cannot specify both reSingleLine and reMultiline at the same time.");
    EngineState& s = *state_;
    s.lastMatchFound = 0;
    s.matchStart = 0;
    s.matchEnd = 0;
    s.clearMatches();
    s.matchOptions = options;
    // The text is kept so the accessors can cut pieces from it after the call, and the Matcher
    // reads this stored text.
    s.searchText = text;

    CompiledPattern& compiled = cache_->get(pattern);
    // A compile fault is raised after the reset, so the accessors then report that there is no
    // result.
    if (compiled.fault)
        raise(compiled.fault->number, compiled.fault->procedure, compiled.fault->message);
    // However the call ends, a graph that grew too large is not kept.
    struct Trim {
        CompiledPatternCache& cache;
        ~Trim() { cache.trim(); }
    } trim{*cache_};
    s.subMatchCount = static_cast<int16_t>(compiled.groupCount);
    Matcher matcher(*compiled.graph, s.searchText, options, compiled.groupCount, s.subMatches, s.words,
                    s.trail, s.memo, rememberFailuresAfter_, source_);
    bool found = false;
    try {
        found = matcher.searchLeftmost(s.matchStart, s.matchEnd);
    } catch (const PatternFault& fault) { // from a bracket expression's faulty range
        raise(fault.number, fault.procedure, fault.message);
    }
    s.lastMatchFound = found ? -1 : 0;
    return s.lastMatchFound;
}

void RegExprEngine::RegExprIndex(int32_t resultType, int32_t& start, int32_t& length) const {
    const EngineState& s = *state_;
    if (!s.lastMatchFound)
        raise(kErrNoResult, u"RegExprIndex",
              u"No match on last call to RegExpr, or RegExpr not called at all");
    // With matchStart 3, matchEnd 5 and a text of 8 characters: -3 gives start 3 and length 3, -2
    // gives start 1 and length 2, -1 gives start 6 and length 3.
    switch (resultType) {
    case -3:
        start = s.matchStart;
        length = s.matchEnd - s.matchStart + 1;
        return;
    case -2:
        start = 1;
        length = s.matchStart - 1;
        return;
    case -1:
        start = s.matchEnd + 1;
        length = static_cast<int32_t>(s.searchText.size()) - s.matchEnd;
        return;
    case 0:
        start = s.subMatchCount;
        length = s.subMatchCount;
        return;
    default:
        break;
    }
    if (resultType >= 1 && resultType <= s.subMatchCount) {
        const SubMatch& m = s.subMatches[resultType];
        // A group that took no part in the match gives start 0 and length 0.
        start = m.complete ? m.start : 0;
        length = m.complete ? m.end - m.start + 1 : 0;
        return;
    }
    // Numbers above the group count but no higher than 31 get their own message; any other number
    // gets the general one.
    if (resultType > s.subMatchCount && resultType <= 31)
        raise(kErrBadArgument, u"RegExprIndex",
              u"No match stored for regular sub-expression #" + decimal(resultType));
    raise(kErrBadArgument, u"RegExprIndex", u"Invalid value, parameter ResultType = " + decimal(resultType));
}

RegExprValue RegExprEngine::RegExprResult(int32_t resultType) const {
    const EngineState& s = *state_;
    if (!s.lastMatchFound)
        raise(kErrNoResult, u"RegExprResult",
              u"No match on last call to RegExpr, or RegExpr not called at all");
    int32_t start = 0;
    int32_t length = 0;
    RegExprIndex(resultType, start, length);
    // Start 0 covers groups that did not match, and also type 0 when the pattern has no groups,
    // which gives the empty value rather than the integer 0.
    if (start <= 0)
        return RegExprValue();
    if (resultType == 0)
        return RegExprValue::integer(s.subMatchCount);
    const size_t from = static_cast<size_t>(start - 1);
    // An empty match, or an empty stretch before or after the match, reads as the empty text.
    if (from >= s.searchText.size() || length <= 0)
        return RegExprValue::text(u"");
    return RegExprValue::text(s.searchText.substr(from, static_cast<size_t>(length)));
}

bool RegExprEngine::RegExprCheck(const std::u16string& text, const std::u16string& pattern) {
    if (!RegExpr(text, pattern, 0))
        return false;
    // The match text equals the whole text exactly when it starts at 1 and is as long.
    return state_->matchStart == 1 && state_->matchEnd == static_cast<int32_t>(text.size());
}

} // namespace lumen::regex
