#include "regex/PatternGraph.h"

#include "regex/BraceCount.h"
#include "regex/RegExprError.h"
#include "regex/Scanners.h"

#include <algorithm>

namespace lumen::regex {
namespace {

// A brace quantifier's copies of its token beyond this many are never reached: every copy costs at
// least one matcher level and the matcher stops at 1000 levels. Capping the expansion keeps huge
// counts from building huge texts without changing any outcome.
constexpr int64_t kReachableCopies = 1001;

std::u16string repeated(std::u16string_view token, int64_t times) {
    std::u16string out;
    out.reserve(token.size() * static_cast<size_t>(times));
    for (int64_t i = 0; i < times; ++i)
        out.append(token);
    return out;
}

} // namespace

PatternGraph::PatternGraph(std::u16string_view compiled, int groupCount) : groupCount_(groupCount) {
    buffers_.push_back(Buffer{});
    nodes_.push_back(Node{0, 0, NodeKind::Empty});
    root_ = fresh(std::u16string(compiled));
    for (size_t i = 0; i + 1 < compiled.size(); ++i) {
        if (compiled[i] == u'\\' && compiled[i + 1] >= u'1' && compiled[i + 1] <= u'9')
            hasBackReferences_ = true;
    }
}

std::u16string_view PatternGraph::textOf(const Node& n) const {
    return std::u16string_view(buffers_[n.buffer].text).substr(n.offset);
}

NodeId PatternGraph::nodeAt(uint32_t buffer, size_t offset) {
    for (;;) {
        const Buffer& b = buffers_[buffer];
        if (offset < b.tailFrom)
            break;
        const Node& tail = nodes_[b.tail];
        offset = tail.offset + (offset - b.tailFrom);
        buffer = tail.buffer;
    }
    if (offset >= buffers_[buffer].text.size())
        return kEmpty;
    const uint64_t key = (static_cast<uint64_t>(buffer) << 32) | offset;
    auto [it, inserted] = byPosition_.try_emplace(key, static_cast<NodeId>(nodes_.size()));
    if (inserted)
        nodes_.push_back(Node{buffer, static_cast<uint32_t>(offset)});
    return it->second;
}

NodeId PatternGraph::suffix(NodeId id, size_t skip) {
    const Node& n = nodes_[id];
    return nodeAt(n.buffer, n.offset + skip);
}

NodeId PatternGraph::fresh(std::u16string text) {
    if (text.empty())
        return kEmpty;
    footprint_ += text.size();
    buffers_.push_back(Buffer{std::move(text)});
    return nodeAt(static_cast<uint32_t>(buffers_.size() - 1), 0);
}

NodeId PatternGraph::concat(std::u16string prefix, NodeId tail) {
    if (prefix.empty())
        return tail;
    const size_t tailFrom = prefix.size();
    prefix.append(textOf(nodes_[tail]));
    footprint_ += prefix.size();
    buffers_.push_back(Buffer{std::move(prefix), tailFrom, tail});
    return nodeAt(static_cast<uint32_t>(buffers_.size() - 1), 0);
}

void PatternGraph::setAttempts(NodeId id, std::initializer_list<NodeId> list) {
    Node& n = nodes_[id];
    n.kind = NodeKind::Attempts;
    n.index = static_cast<uint32_t>(pool_.size());
    n.count = static_cast<uint32_t>(list.size());
    pool_.insert(pool_.end(), list);
}

void PatternGraph::setFault(NodeId id, PatternFault fault) {
    Node& n = nodes_[id];
    n.kind = NodeKind::Fault;
    n.index = static_cast<uint32_t>(faults_.size());
    faults_.push_back(std::move(fault));
}

const BracketSet& PatternGraph::buildBracket(const Node& n, bool ignoreCase) {
    BracketEntry& entry = brackets_[n.index];
    auto& set = entry.sets[ignoreCase ? 1 : 0];
    set = std::make_unique<BracketSet>(entry.expression, ignoreCase);
    return *set;
}

bool PatternGraph::takesOneCharacter(const Node& n) const {
    if (n.kind == NodeKind::Atom)
        return n.atom == AtomKind::Literal || n.atom == AtomKind::Dot;
    if (n.kind == NodeKind::Bracket)
        return !brackets_[n.index].mayTakeLineBreak;
    return false;
}

void PatternGraph::markSingleCharacterLoop(NodeId id, NodeId step, NodeKind loop) {
    // The step's text is "T" + this node's text; it is parsed here rather than when first reached,
    // which changes nothing: parsing only records what reaching it will do.
    if (eagerParses_ > 4)
        return; // a step that is itself a loop: leave the rest of the chain to the plain walk
    ++eagerParses_;
    const Node stepNode = node(step);
    --eagerParses_;
    if (!takesOneCharacter(stepNode) || stepNode.rest != id)
        return;
    Node& n = nodes_[id];
    n.kind = loop;
    n.first = step;
    n.rest = pool_[n.index + (loop == NodeKind::GreedySingle ? 1 : 0)];
}

void PatternGraph::parse(NodeId id) {
    // Copy the view's coordinates: creating nodes below may grow the containers.
    const std::u16string_view text = textOf(nodes_[id]);
    const size_t split = findAlternativeSplit(text);
    if (split != std::u16string_view::npos) {
        const NodeId first = fresh(std::u16string(text.substr(0, split)));
        const NodeId remainder = suffix(id, split + 1);
        Node& n = nodes_[id];
        n.kind = NodeKind::Split;
        n.first = first;
        n.rest = remainder;
        return;
    }
    try {
        parseToken(id, text);
    } catch (PatternFault& fault) {
        setFault(id, std::move(fault));
    }
}

void PatternGraph::parseToken(NodeId id, std::u16string_view text) {
    const TokenCut cut = cutNextToken(text);
    const std::u16string_view token = text.substr(0, cut.tokenLength);
    const std::u16string_view quantifier = text.substr(cut.tokenLength, cut.quantifierLength);
    const NodeId rest = suffix(id, cut.tokenLength + cut.quantifierLength);
    const std::u16string t(token);

    if (!quantifier.empty()) {
        if (quantifier == u"*") {
            const NodeId step = concat(t, id);
            setAttempts(id, {step, rest});
            markSingleCharacterLoop(id, step, NodeKind::GreedySingle);
        } else if (quantifier == u"*?") {
            const NodeId step = concat(t, id);
            setAttempts(id, {rest, step});
            markSingleCharacterLoop(id, step, NodeKind::LazySingle);
        } else if (quantifier == u"+") {
            setAttempts(id, {concat(t + t + u"*", rest)});
        } else if (quantifier == u"+?") {
            setAttempts(id, {concat(t + t + u"*?", rest)});
        } else if (quantifier == u"?") {
            setAttempts(id, {concat(t, rest), rest});
        } else if (quantifier == u"??") {
            setAttempts(id, {rest, concat(t, rest)});
        } else {
            parseBrace(id, token, quantifier, rest);
        }
        return;
    }

    Node& n = nodes_[id];
    n.rest = rest;
    if (token.size() >= 4 && token[0] == u'(' && token[1] == u'?' && (token[2] == u'=' || token[2] == u'!')) {
        const NodeKind kind = token[2] == u'=' ? NodeKind::LookAhead : NodeKind::NegativeLookAhead;
        const NodeId inner = fresh(std::u16string(token.substr(3, token.size() - 4)));
        Node& m = nodes_[id];
        m.kind = kind;
        m.first = inner;
        return;
    }
    if (token.size() >= 2 && token[0] == u'(') {
        std::u16string_view inner = token.substr(1, token.size() - 2);
        std::u16string open, close;
        if (!inner.empty() && markerIndex(inner.front()) > 0 && markerIndex(inner.back()) > 0) {
            open = inner.front();
            close = inner.back();
            inner = inner.size() >= 2 ? inner.substr(1, inner.size() - 2) : std::u16string_view{};
        }
        std::vector<NodeId> alternatives;
        for (;;) {
            const size_t bar = findAlternativeSplit(inner);
            const std::u16string_view alternative = inner.substr(0, bar);
            alternatives.push_back(concat(open + std::u16string(alternative) + close, rest));
            if (bar == std::u16string_view::npos)
                break;
            inner = inner.substr(bar + 1);
        }
        Node& m = nodes_[id];
        m.kind = NodeKind::Attempts;
        m.index = static_cast<uint32_t>(pool_.size());
        m.count = static_cast<uint32_t>(alternatives.size());
        pool_.insert(pool_.end(), alternatives.begin(), alternatives.end());
        return;
    }
    if (token.size() >= 2 && token[0] == u'[') {
        n.kind = NodeKind::Bracket;
        n.index = static_cast<uint32_t>(brackets_.size());
        brackets_.push_back(BracketEntry{t, {}, BracketSet(t, false).mayTakeLineBreak()});
        return;
    }
    if (token.size() == 1 && markerIndex(token[0]) > 0) {
        n.kind = NodeKind::Marker;
        n.value = token[0];
        return;
    }
    n.kind = NodeKind::Atom;
    if (token == u"^") {
        n.atom = AtomKind::Caret;
    } else if (token == u"$") {
        n.atom = AtomKind::Dollar;
    } else if (token == u".") {
        n.atom = AtomKind::Dot;
    } else if (token == u"\\") {
        n.atom = AtomKind::LoneBackslash;
    } else if (token[0] != u'\\') {
        n.value = token[0];
    } else {
        const char16_t e = token[1];
        n.value = e;
        if (e >= u'1' && e <= u'9') {
            n.atom = AtomKind::BackReference;
            n.value = e - u'0';
            if (n.value > groupCount_)
                raisePatternFault(kErrBadPattern, u"MatchAtom",
                                  u"Not so many sub-expressions in this regular expression: " + t);
        } else if (e == u'A') {
            n.atom = AtomKind::TextStart;
        } else if (e == u'Z') {
            n.atom = AtomKind::TextEnd;
        } else if (e == u'n') {
            n.atom = AtomKind::LineBreak;
        } else if (e == u'b') {
            n.atom = AtomKind::WordBoundary;
        } else if (e == u'B') {
            n.atom = AtomKind::NotWordBoundary;
        }
    }
}

void PatternGraph::parseBrace(NodeId id, std::u16string_view token, std::u16string_view quantifier,
                              NodeId rest) {
    const bool lazy = quantifier.back() == u'?';
    const std::u16string q(lazy ? quantifier.substr(0, quantifier.size() - 1) : quantifier);
    const std::u16string_view inside = std::u16string_view(q).substr(1, q.size() - 2);
    const std::u16string t(token);

    if (!inside.empty() && inside.back() == u',') {
        const int64_t least = readBraceCount(inside.substr(0, inside.size() - 1));
        if (least < 0)
            raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                              u"Count is less than zero in regular expression " + q);
        const std::u16string expansion =
            repeated(t, std::min(least, kReachableCopies)) + t + (lazy ? u"*?" : u"*");
        setAttempts(id, {concat(expansion, rest)});
        return;
    }
    int64_t least = 0;
    int64_t most = 0;
    const size_t comma = inside.find(u',');
    if (comma != std::u16string_view::npos) {
        least = readBraceCount(inside.substr(0, comma));
        most = readBraceCount(inside.substr(comma + 1));
        if (most < least)
            raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                              u"Upper limit is less than lower limit in regular expression " + q);
        if (least < 0 || most < 0)
            raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                              u"Upper or lower limit is less than zero in regular expression " + q);
    } else {
        least = most = readBraceCount(inside);
        if (least < 0)
            raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                              u"Count is less than zero in regular expression " + q);
    }
    const int64_t copies = std::min(least, kReachableCopies);
    const int64_t optional = std::min(most - least, kReachableCopies);
    // k optional copies nest as "(T(T...)?)?": k times "(T", then k closings.
    const std::u16string tail = repeated(u"(" + t, optional) + repeated(lazy ? u")??" : u")?", optional);
    setAttempts(id, {concat(repeated(t, copies) + tail, rest)});
}

} // namespace lumen::regex
