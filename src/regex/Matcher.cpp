#include "regex/Matcher.h"

#include "regex/CaseFold.h"
#include "regex/RegExprError.h"

namespace lumen::regex {
namespace {
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;
} // namespace

Matcher::Matcher(PatternGraph& graph, std::u16string_view text, int32_t options, int groupCount,
                 SubMatchTable& subMatches, int16_t& recursionDepth, const WordSets& words)
    : graph_(graph), text_(text), ignoreCase_((options & 1) != 0), singleLine_((options & 2) != 0),
      multiline_((options & 4) != 0), groupCount_(groupCount), subMatches_(subMatches),
      depth_(recursionDepth), wordSet_(ignoreCase_ ? words.ignoringCase : words.caseSensitive) {}

bool Matcher::searchLeftmost(int32_t& matchStart, int32_t& matchEnd) {
    for (size_t start = 0; start <= text_.size(); ++start) {
        size_t pos = start;
        trail_.clear();
        if (doRegExpr(pos, graph_.root())) {
            matchStart = static_cast<int32_t>(start + 1);
            matchEnd = static_cast<int32_t>(pos);
            return true;
        }
    }
    return false;
}

// Changes `pos` only when it succeeds.
bool Matcher::doRegExpr(size_t& pos, NodeId id) {
    if (id == PatternGraph::kEmpty)
        return true;
    if (++depth_ > kMaxRecursionDepth)
        raisePatternFault(kErrBadPattern, u"DoRegExpr",
                          u"Maximum number of iterations exceeded. Possibly an infinite loop.");
    const Node& n = graph_.node(id);
    bool matched;
    if (n.kind == NodeKind::Split) {
        size_t attempt = pos;
        matched = doRegExpr(attempt, n.first);
        if (!matched) {
            attempt = pos;
            matched = doRegExpr(attempt, n.rest);
        }
        if (matched)
            pos = attempt;
    } else {
        const size_t mark = trail_.size();
        matched = matchToken(pos, n);
        if (!matched && groupCount_ > 0)
            undoTo(mark);
    }
    --depth_;
    return matched;
}

bool Matcher::matchToken(size_t& pos, const Node& n) {
    switch (n.kind) {
    case NodeKind::Fault:
        throw graph_.fault(n);
    case NodeKind::Attempts: {
        for (uint32_t i = 0; i < n.count; ++i) {
            size_t attempt = pos;
            if (doRegExpr(attempt, graph_.attempt(n, i))) {
                pos = attempt;
                return true;
            }
        }
        return false;
    }
    case NodeKind::LookAhead:
    case NodeKind::NegativeLookAhead: {
        size_t probe = pos;
        const bool inner = doRegExpr(probe, n.first);
        if (inner != (n.kind == NodeKind::LookAhead))
            return false;
        return doRegExpr(pos, n.rest); // a look-ahead consumes nothing
    }
    case NodeKind::Bracket: {
        const int consumed = graph_.bracket(n, ignoreCase_).match(text_.substr(pos));
        size_t attempt = pos + static_cast<size_t>(consumed);
        if (consumed == 0 || !doRegExpr(attempt, n.rest))
            return false;
        pos = attempt;
        return true;
    }
    case NodeKind::Marker:
        passMarker(n.value, pos);
        return doRegExpr(pos, n.rest);
    case NodeKind::Atom: {
        size_t attempt = pos;
        if (!matchAtom(attempt, n) || !doRegExpr(attempt, n.rest))
            return false;
        pos = attempt;
        return true;
    }
    default:
        return false; // Empty and Split never get here
    }
}

// A marker opens its group the first time and closes it the second; a completed group reopens.
void Matcher::passMarker(int group, size_t pos) {
    SubMatch& s = subMatches_[group];
    trail_.emplace_back(group, s);
    if (s.openDepth == 0 || s.complete == -1) {
        s.openDepth = depth_;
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

bool Matcher::sameChar(char16_t a, char16_t b) const {
    return a == b || (ignoreCase_ && lowerChar(a) == lowerChar(b));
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
    case AtomKind::Literal:
        if (remaining == 0 || !sameChar(text_[pos], n.value))
            return false;
        pos += 1;
        return true;
    case AtomKind::LoneBackslash:
        return remaining == 0; // compares the empty text
    }
    return false;
}

} // namespace lumen::regex
