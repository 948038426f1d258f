/*
 * Builds the pattern graph and parses each node the first time it is reached. The constructor puts
 * the compiled text in a buffer of its own and reserves slot 0 as the Empty node. nodeAt gives
 * each (buffer, offset) pair one node and follows tail links, so a suffix that reaches a
 * concatenated tail lands on the tail's own node. parse either splits off the first top-level
 * alternative or reads one token. A group becomes Attempts over concatenated texts, a bracket gets
 * a bracket entry, and a row of plain characters becomes one Literal node. A fault a scanner
 * throws is stored as a Fault node.
 */
#include "regex/PatternGraph.h"

#include "regex/RegExprError.h"
#include "regex/Scanners.h"

namespace lumen::regex {
namespace {

// Control characters below 32 and the pattern's metacharacters are not plain.
bool isPlainLiteral(char16_t c) {
    return c > 31 && std::u16string_view(u"\\()[]{}|*+?^$.").find(c) == std::u16string_view::npos;
}

// How many plain characters open `text`, each a literal token of its own with no quantifier.
size_t literalRun(std::u16string_view text) {
    // A character is left out of the run when isQuantifierNext accepts the text after it, so that
    // its quantifier keeps it as a separate token.
    size_t run = 0;
    while (run < text.size() && isPlainLiteral(text[run]) && !isQuantifierNext(text.substr(run + 1)))
        ++run;
    return run;
}

} // namespace

PatternGraph::PatternGraph(std::u16string_view compiled, int groupCount) : groupCount_(groupCount) {
    // Buffer 0 and node 0 are placeholders, so NodeId 0 (kEmpty) is the Empty node and never names
    // real text.
    buffers_.push_back(Buffer{});
    nodes_.push_back(Node{0, 0, NodeKind::Empty});
    // An empty compiled pattern leaves the root as kEmpty, which succeeds at once.
    root_ = fresh(std::u16string(compiled));
    // Any backslash followed by 1 to 9 sets the flag, even when that backslash is itself escaped,
    // so the flag means "may hold" only.
    for (size_t i = 0; i + 1 < compiled.size(); ++i) {
        if (compiled[i] == u'\\' && compiled[i + 1] >= u'1' && compiled[i + 1] <= u'9')
            hasBackReferences_ = true;
    }
}

std::u16string_view PatternGraph::textOf(const Node& n) const {
    return std::u16string_view(buffers_[n.buffer].text).substr(n.offset);
}

NodeId PatternGraph::nodeAt(uint32_t buffer, size_t offset) {
    // Offsets at or past tailFrom belong to the tail node's text. Example: with tailFrom 3 and the
    // tail at offset 5 of buffer B, offset 4 becomes offset 6 of B. The loop repeats because the
    // tail's own buffer may have a tail too.
    for (;;) {
        const Buffer& b = buffers_[buffer];
        if (offset < b.tailFrom)
            break;
        const Node& tail = nodes_[b.tail];
        offset = tail.offset + (offset - b.tailFrom);
        buffer = tail.buffer;
    }
    // Every offset at or past the end resolves to the shared Empty node.
    if (offset >= buffers_[buffer].text.size())
        return kEmpty;
    // The buffer goes in the high 32 bits and the offset in the low ones. try_emplace assigns the
    // next id only for a new key, and the new node starts Unparsed.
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
    // Recording the last "|" lets mayHoldAlternatives answer without scanning the text.
    const size_t lastBar = text.rfind(u'|');
    buffers_.push_back(Buffer{std::move(text), std::u16string::npos, kEmpty, lastBar, Copy{}, {}, {}});
    return nodeAt(static_cast<uint32_t>(buffers_.size() - 1), 0);
}

NodeId PatternGraph::concat(std::u16string_view prefix, NodeId tail, bool prefixMayHoldBar,
                            const Copy* copy) {
    if (prefix.empty())
        return tail;
    const Node& t = nodes_[tail];
    const std::u16string_view tailText = textOf(t);
    std::u16string text;
    text.reserve(prefix.size() + tailText.size());
    // The tail's text is copied in, and tailFrom is set to prefix.size(). nodeAt then maps every
    // offset from there back onto the tail's nodes, which is how the loops of "*" and "+" close.
    text.append(prefix).append(tailText);
    size_t lastBar = std::u16string::npos;
    if (mayHoldAlternatives(t))
        lastBar = prefix.size() + (buffers_[t.buffer].lastBar - t.offset);
    else if (prefixMayHoldBar)
        lastBar = prefix.rfind(u'|');
    footprint_ += text.size();
    buffers_.push_back(Buffer{std::move(text), prefix.size(), tail, lastBar, copy ? *copy : Copy{}, {}, {}});
    return nodeAt(static_cast<uint32_t>(buffers_.size() - 1), 0);
}

void PatternGraph::setAttempts(NodeId id, std::initializer_list<NodeId> list) {
    Node& n = nodes_[id];
    n.kind = NodeKind::Attempts;
    // Attempts occupy a contiguous stretch of the pool, read back by attempt(n, i) as pool_[index
    // + i].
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
    // This is only reached when bracket() found no cached set, and it caches one per case mode.
    set = std::make_unique<BracketSet>(entry.expression, ignoreCase);
    return *set;
}

bool PatternGraph::takesOneCharacter(const Node& n) const {
    if (n.kind == NodeKind::Atom)
        return (n.atom == AtomKind::Literal && n.count <= 1) || n.atom == AtomKind::Dot;
    if (n.kind == NodeKind::Bracket)
        return !brackets_[n.index].mayTakeLineBreak;
    return false;
}

void PatternGraph::setRepeat(NodeId id, NodeId step, NodeId rest, const RepeatShape& shape) {
    Node& n = nodes_[id];
    n.kind = NodeKind::Repeat;
    n.first = step;
    n.rest = rest;
    n.index = static_cast<uint32_t>(repeats_.size());
    RepeatEntry& entry = *repeats_.emplace_back(std::make_unique<RepeatEntry>());
    entry.shape = shape;
    // Unbounded shapes get INT32_MAX, so any depth check treats them as reaching arbitrarily deep.
    entry.deepest = shape.bounded() ? shape.deepestLevel(UINT32_MAX) : INT32_MAX;
    // The step node is copied by value, since nodes_ may reallocate while the entry lives on.
    entry.step = nodes_[step];
    entry.rest = rest;
}

CharTable PatternGraph::tokenTable(const Node& token, int variant) {
    // Bit 1 of the variant selects case folding and bit 2 selects single-line, which only the
    // dot's table uses.
    const bool ignoreCase = (variant & 1) != 0;
    if (token.kind == NodeKind::Bracket)
        return bracketTable(bracket(token, ignoreCase));
    if (token.atom == AtomKind::Dot)
        return dotTable((variant & 2) != 0);
    return literalTable(token.value, ignoreCase);
}

const CharTable& PatternGraph::buildStepTable(RepeatEntry& e, int variant) {
    e.steps[variant] = std::make_unique<CharTable>(tokenTable(e.step, variant));
    return *e.steps[variant];
}

const CharTable& PatternGraph::buildRestTable(RepeatEntry& e, int variant) {
    // The rest is parsed here rather than when first tried, which changes nothing. Markers take no
    // character and cannot fail, so the rest refuses what the node after them refuses, and with
    // nothing after them it matches at once.
    NodeId after = e.rest;
    while (after != kEmpty && node(after).kind == NodeKind::Marker)
        after = nodes_[after].rest;
    e.restMatchesAtOnce = after == kEmpty;
    CharTable table; // refuses nothing for certain
    if (after != kEmpty) {
        Node first = node(after);
        // A repetition that needs at least one copy must begin with its step's character, so the
        // step's table stands in. A repetition that may take zero copies keeps the table that
        // refuses nothing.
        if (first.kind == NodeKind::Repeat && repeats_[first.index]->shape.mandatory > 0)
            first = repeats_[first.index]->step;
        // Anchors, groups, back-references and look-aheads leave the table refusing nothing.
        if (first.kind == NodeKind::Bracket ||
            (first.kind == NodeKind::Atom &&
             (first.atom == AtomKind::Literal || first.atom == AtomKind::Dot)))
            table = tokenTable(first, variant);
    }
    e.refusals[variant] = std::make_unique<CharTable>(table);
    return *e.refusals[variant];
}

void PatternGraph::parse(NodeId id) {
    // Copy the view's coordinates: creating nodes below may grow the containers.
    const std::u16string_view text = textOf(nodes_[id]);
    size_t split = std::u16string_view::npos;
    if (mayHoldAlternatives(nodes_[id])) {
        const Node self = nodes_[id];
        split = alternativeSplit(self.buffer, self.offset);
        if (split != std::u16string_view::npos)
            split -= self.offset;
    }
    if (split != std::u16string_view::npos) {
        // The first alternative gets a buffer of its own, while the remainder after the "|" stays
        // a suffix of the current buffer.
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
        // The fault is stored rather than thrown, so it surfaces only if the matcher actually
        // reaches this node.
        setFault(id, std::move(fault));
    }
}

void PatternGraph::parseToken(NodeId id, std::u16string_view text) {
    const Node& self = nodes_[id];
    const TokenCut cut =
        text[0] == u'(' ? cutNextGroup(text, groupLength(self.buffer, self.offset)) : cutNextToken(text);
    const std::u16string_view token = text.substr(0, cut.tokenLength);
    const std::u16string_view quantifier = text.substr(cut.tokenLength, cut.quantifierLength);
    const NodeId rest = suffix(id, cut.tokenLength + cut.quantifierLength);
    if (!quantifier.empty()) {
        parseQuantified(id, token, quantifier, rest);
        return;
    }

    Node& n = nodes_[id];
    n.rest = rest;
    // Example: "(?=ab)" has size 6, and substr(3, 2) gives the inner text "ab".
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
        // When the group's inner text starts and ends with marker characters, the markers are
        // removed here and wrapped around every alternative, so each alternative opens and closes
        // the group itself.
        if (!inner.empty() && markerIndex(inner.front()) > 0 && markerIndex(inner.back()) > 0) {
            open = inner.front();
            close = inner.back();
            inner = inner.size() >= 2 ? inner.substr(1, inner.size() - 2) : std::u16string_view{};
        }
        const bool barInside = mayHoldAlternatives(nodes_[id]);
        std::vector<NodeId> alternatives;
        std::u16string alternativeText;
        for (;;) {
            // Without a bar anywhere in the text the whole inner text is the single alternative.
            const size_t bar = barInside ? findAlternativeSplit(inner) : std::u16string_view::npos;
            const std::u16string_view alternative = inner.substr(0, bar);
            alternativeText.assign(open).append(alternative).append(close);
            const Copy copy = copyOf(nodes_[id].buffer, alternative, open.size());
            // Each alternative is followed by the group's rest. The Copy records that the
            // alternative's text starts open.size() characters into the new buffer.
            alternatives.push_back(concat(alternativeText, rest, barInside, &copy));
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
        const std::u16string expression(token);
        // mayTakeLineBreak is computed once from the case-sensitive set.
        brackets_.push_back(BracketEntry{expression, {}, BracketSet(expression, false).mayTakeLineBreak()});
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
        // Plain characters that follow, each a literal with no quantifier, are taken by this node too.
        if (const size_t run = literalRun(text); run > 1) {
            const NodeId runRest = suffix(id, run);
            Node& m = nodes_[id];
            m.count = static_cast<uint32_t>(run);
            m.rest = runRest;
        }
    } else {
        const char16_t e = token[1];
        n.value = e;
        if (e >= u'1' && e <= u'9') {
            n.atom = AtomKind::BackReference;
            n.value = e - u'0';
            // Example: "\3" in a pattern with two groups raises here, and parse turns the raise
            // into a Fault node.
            if (n.value > groupCount_)
                raisePatternFault(kErrBadPattern, u"MatchAtom",
                                  u"Not so many sub-expressions in this regular expression: " +
                                      std::u16string(token));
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

} // namespace lumen::regex
