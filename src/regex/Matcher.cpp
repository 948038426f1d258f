#include "regex/Matcher.h"

#include "regex/CaseFold.h"
#include "regex/FailureMemo.h"
#include "regex/RegExprError.h"

#include <algorithm>

namespace lumen::regex {
namespace {
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;
} // namespace

Matcher::Matcher(PatternGraph& graph, std::u16string_view text, int32_t options, int groupCount,
                 SubMatchTable& subMatches, const WordSets& words,
                 std::vector<std::pair<int, SubMatch>>& trail, FailureMemo& memo, uint64_t rememberAfter,
                 const std::u16string& errorSource)
    : graph_(graph), text_(text), ignoreCase_((options & 1) != 0), singleLine_((options & 2) != 0),
      multiline_((options & 4) != 0), variant_(PatternGraph::variantOf(ignoreCase_, singleLine_)),
      groupCount_(groupCount), subMatches_(subMatches),
      wordSet_(ignoreCase_ ? words.ignoringCase : words.caseSensitive), trail_(trail), memo_(memo),
      rememberAfter_(rememberAfter), rememberAfterInCall_(rememberAfter > UINT64_MAX / kCallWalksPerStartWalk
                                                              ? UINT64_MAX
                                                              : rememberAfter * kCallWalksPerStartWalk),
      errorSource_(errorSource) {
    memo_.reset(graph_.hasBackReferences());
}

bool Matcher::searchLeftmost(int32_t& matchStart, int32_t& matchEnd) {
    const NodeId root = graph_.root();
    for (size_t start = 0; start <= text_.size(); ++start) {
        size_t pos = start;
        trail_.clear();
        walksFromStart_ = 0;
        if (doRegExpr(pos, root)) {
            matchStart = static_cast<int32_t>(start + 1);
            matchEnd = static_cast<int32_t>(pos);
            return true;
        }
    }
    return false;
}

// Raised as the engine's error right here: converting a PatternFault higher up would throw twice.
void Matcher::raise(const PatternFault& fault) const {
    throw RegExprError(fault.number, errorSource_, describeFault(fault));
}

void Matcher::raiseDepthExceeded() const {
    raise(PatternFault{kErrBadPattern, u"DoRegExpr",
                       u"Maximum number of iterations exceeded. Possibly an infinite loop."});
}

// A walk once failures are remembered (when, see doRegExpr in Matcher.h): a
// remembered failure is answered without walking, and a new one is remembered with its reach.
bool Matcher::rememberedWalk(size_t& pos, NodeId id) {
    remembering_ = true;
    const int reach = memo_.find(id, pos, subMatches_, groupCount_);
    if (reach >= 0) {
        // The walk would reach that deep: raise as it would, or count its levels for the walks around
        // it, which are remembered with every level they would have reached.
        reachLevel(depth_ + reach);
        return false;
    }
    const int outerHighWater = highWater_;
    highWater_ = depth_;
    const int entryDepth = depth_;
    const size_t start = pos;
    const bool matched = walkChain(pos, id);
    if (!matched) // the captures are back as they were on entry
        memo_.remember(id, start, subMatches_, groupCount_, highWater_ - entryDepth);
    if (outerHighWater > highWater_)
        highWater_ = outerHighWater;
    return matched;
}

// One matcher level and every level it continues into with the rest of its pattern. Levels that end
// by continuing with their rest (atoms, bracket expressions, markers, look-aheads, repetitions, the
// last attempt of a quantifier, group or alternation) run in this loop rather than as nested calls;
// when the chain ends, depth and captures unwind exactly as the nested levels would have: depth back
// to the entry value, and on failure the captures as the first level saved them.
// Changes `pos` only when it succeeds.
bool Matcher::walkChain(size_t& pos, NodeId id) {
    const int entryDepth = depth_;
    const size_t mark = trail_.size();
    size_t at = pos;
    bool matched = false;
    // One loop in one frame: the walk recurses for every nested attempt, so its frames stay few.
    for (bool going = true; going;) {
        if (id == PatternGraph::kEmpty) {
            matched = true;
            break;
        }
        enterLevel();
        const Node& n = graph_.node(id); // used only before anything else is parsed
        id = n.rest;
        switch (n.kind) {
        case NodeKind::Atom:
            if (n.atom != AtomKind::Literal) {
                going = matchAtom(at, n);
            } else if (n.count > 1) {
                going = matchLiterals(at, n);
            } else if (at < text_.size() && sameChar(text_[at], n.value)) { // the most frequent atom
                ++at;
            } else {
                going = false;
            }
            break;
        case NodeKind::Bracket: {
            const int taken = graph_.bracket(n, ignoreCase_).match(text_.substr(at));
            at += static_cast<size_t>(taken);
            going = taken != 0;
            break;
        }
        case NodeKind::Marker:
            passMarker(n.value, at);
            break;
        case NodeKind::Repeat: {
            const Outcome outcome = repeat(at, n);
            matched = outcome == Outcome::Matched;
            going = outcome == Outcome::Continue;
            break;
        }
        case NodeKind::LookAhead:
        case NodeKind::NegativeLookAhead: {
            const bool positive = n.kind == NodeKind::LookAhead;
            size_t probe = at;
            going = doRegExpr(probe, n.first) == positive; // a look-ahead consumes nothing
            break;
        }
        case NodeKind::Attempts:
        case NodeKind::Split: {
            // Every attempt but the last runs nested on a copy of the position; the last one is this
            // level's tail, so it continues the chain (its failure is this level's failure).
            const Node branching = n;
            const bool split = branching.kind == NodeKind::Split;
            const uint32_t count = split ? 2 : branching.count;
            for (uint32_t i = 0; going && i + 1 < count; ++i) {
                size_t attempt = at;
                if (doRegExpr(attempt, split ? branching.first : graph_.attempt(branching, i))) {
                    at = attempt;
                    matched = true;
                    going = false;
                }
            }
            id = split ? branching.rest : graph_.attempt(branching, count - 1);
            break;
        }
        case NodeKind::Fault:
            raise(graph_.fault(n));
        default:
            going = false;
            break;
        }
    }
    depth_ = entryDepth;
    if (matched) {
        pos = at;
    } else if (groupCount_ > 0) {
        undoTo(mark);
    }
    return matched;
}

// A run of literals, one level each, the first on the current level.
bool Matcher::matchLiterals(size_t& at, const Node& n) {
    const std::u16string_view literals = graph_.literals(n);
    const size_t allowed =
        std::min<size_t>(literals.size(), static_cast<size_t>(kMaxRecursionDepth + 1 - depth_));
    const size_t available = std::min(allowed, text_.size() - at);
    size_t i = 0;
    while (i < available && sameChar(text_[at + i], literals[i]))
        ++i;
    if (i < allowed) { // literal i refused its character, or met the text's end
        noteLevel(depth_ + static_cast<int64_t>(i));
        return false;
    }
    if (allowed < literals.size())
        raiseDepthExceeded(); // the next literal lies past the limit
    at += literals.size();
    depth_ += static_cast<int>(literals.size()) - 1;
    noteLevel(depth_);
    return true;
}

// Consumption of a one-character token at `at`: 1 or 0.
size_t Matcher::stepOver(size_t at, const Node& step) {
    if (step.kind == NodeKind::Bracket)
        return static_cast<size_t>(graph_.bracket(step, ignoreCase_).match(text_.substr(at)));
    size_t next = at;
    return matchAtom(next, step) ? next - at : 0;
}

// A marker opens its group the first time and closes it the second; a completed group reopens.
void Matcher::passMarker(int group, size_t pos) {
    SubMatch& s = subMatches_[group];
    trail_.emplace_back(group, s);
    if (s.openDepth == 0 || s.complete == -1) {
        s.openDepth = static_cast<int16_t>(depth_);
        s.complete = 0;
        s.start = static_cast<int32_t>(pos + 1);
    } else {
        s.complete = -1;
        s.end = static_cast<int32_t>(pos);
    }
}

void Matcher::undoTo(size_t mark) {
    while (trail_.size() > mark) {
        subMatches_[trail_.back().first] = trail_.back().second;
        trail_.pop_back();
    }
}

bool Matcher::startsWithLineBreak(size_t pos) const {
    return pos + 1 < text_.size() && text_[pos] == kCarriageReturn && text_[pos + 1] == kLineFeed;
}

bool Matcher::isWordAt(size_t pos) const {
    return wordSet_.match(text_.substr(pos, 1)) != 0;
}

bool Matcher::matchAtom(size_t& pos, const Node& n) const {
    const size_t remaining = text_.size() - pos;
    switch (n.atom) {
    case AtomKind::Literal:
        if (remaining == 0 || !sameChar(text_[pos], n.value))
            return false;
        pos += 1;
        return true;
    case AtomKind::Caret:
        return pos == 0 ||
               (multiline_ && pos >= 2 && text_[pos - 2] == kCarriageReturn && text_[pos - 1] == kLineFeed);
    case AtomKind::Dollar:
        if (remaining == 0)
            return true;
        return multiline_ ? startsWithLineBreak(pos) : (remaining == 2 && startsWithLineBreak(pos));
    case AtomKind::Dot:
        if (remaining == 0)
            return false;
        if (!singleLine_ && (startsWithLineBreak(pos) ||
                             (text_[pos] == kLineFeed && pos > 0 && text_[pos - 1] == kCarriageReturn)))
            return false;
        pos += 1;
        return true;
    case AtomKind::BackReference: {
        const SubMatch& s = subMatches_[n.value];
        if (s.complete != -1)
            return false;
        const size_t length = s.end >= s.start ? static_cast<size_t>(s.end - s.start + 1) : 0;
        if (length > remaining)
            return false;
        for (size_t i = 0; i < length; ++i) {
            if (!sameChar(text_[pos + i], text_[static_cast<size_t>(s.start - 1) + i]))
                return false;
        }
        pos += length;
        return true;
    }
    case AtomKind::TextStart:
        return pos == 0;
    case AtomKind::TextEnd:
        return remaining == 0 || (remaining == 2 && startsWithLineBreak(pos));
    case AtomKind::LineBreak:
        if (!startsWithLineBreak(pos))
            return false;
        pos += 2;
        return true;
    case AtomKind::WordBoundary:
    case AtomKind::NotWordBoundary: {
        const bool wordHere = remaining > 0 && isWordAt(pos);
        const bool wordBefore = pos > 0 && isWordAt(pos - 1);
        const bool boundary = wordHere ? (pos == 0 || !wordBefore) : wordBefore;
        return boundary == (n.atom == AtomKind::WordBoundary);
    }
    case AtomKind::LoneBackslash:
        return remaining == 0; // compares the empty text
    }
    return false;
}

} // namespace lumen::regex
