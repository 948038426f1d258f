#pragma once
// A compiled pattern as the backtracking matcher walks it. The matcher works on pattern texts: every
// step takes the next token and quantifier off the front of a text and continues with a rewritten
// text ("T T* rest", "T rest", a group's alternative with its markers, a brace quantifier's
// expansion). Each distinct text becomes one node, parsed the first time the matcher reaches it with
// exactly the scanners of the text form, so every result, capture, fault and depth count is that of
// the text form. Suffixes share their text buffer, and a rewritten text that ends in an existing
// node's text maps its suffixes back onto that node, which closes the loops of "*" and "+".
// A quantifier over a one-character token becomes one Repeat node instead of its rewritten texts
// when those texts provably re-read as the token's copies (RepeatShape says where their levels fall),
// and plain characters in a row become one Literal node; both count the levels of the nodes they
// stand for. A text knows its last "|", the lengths of its groups and where its alternatives split,
// so nesting and long rests do not rescan.

#include "regex/BracketSet.h"
#include "regex/CharTable.h"
#include "regex/PatternFault.h"
#include "regex/RepeatShape.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumen::regex {

using NodeId = uint32_t;

enum class NodeKind : uint8_t {
    Unparsed,
    Empty,             // the empty pattern: succeeds at once
    Split,             // first alternative, then the remainder after the first top-level "|"
    Fault,             // raises when reached
    Attempts,          // a quantifier or a group: the listed texts in order, first success wins
    LookAhead,         // "(?=" inner ")" rest
    NegativeLookAhead, // "(?!" inner ")" rest
    Bracket,           // a bracket expression, then rest
    Marker,            // a group marker: opens or closes the group, then rest
    Atom,              // a literal (or a row of plain ones), ".", an anchor or a back-reference, then rest
    // A quantifier over a token that always takes exactly one character and touches no capture:
    // `first` is the token's node, `index` its repeat entry. The matcher takes the copies in a loop.
    Repeat,
};

enum class AtomKind : uint8_t {
    Caret,
    Dollar,
    Dot,
    BackReference,
    TextStart,
    TextEnd,
    LineBreak,
    WordBoundary,
    NotWordBoundary,
    Literal,
    LoneBackslash,
};

struct Node {
    uint32_t buffer = 0;
    uint32_t offset = 0;
    NodeKind kind = NodeKind::Unparsed;
    AtomKind atom = AtomKind::Literal;
    char16_t value = 0; // literal character, back-reference or marker group number
    NodeId first = 0;   // Split: first alternative; look-ahead: inner text
    NodeId rest = 0;    // Split: remainder; token kinds: the pattern after the token
    uint32_t index = 0; // Attempts: start in the attempt pool; Bracket: bracket; Fault: fault; Repeat: repeat
    uint32_t count = 0; // Attempts: number of attempts; Literal: how many literals, when more than one
};

class PatternGraph {
public:
    static constexpr NodeId kEmpty = 0;

    PatternGraph(std::u16string_view compiled, int groupCount);

    NodeId root() const { return root_; }
    // The node, parsed on first use. The reference is valid until the next node is parsed.
    const Node& node(NodeId id) {
        if (nodes_[id].kind == NodeKind::Unparsed)
            parse(id);
        return nodes_[id];
    }
    // Attempt i of an Attempts node (read afresh each time: parsing other nodes grows the pool).
    NodeId attempt(const Node& n, uint32_t i) const { return pool_[n.index + i]; }
    const PatternFault& fault(const Node& n) const { return faults_[n.index]; }
    // The characters of a Literal node taking several.
    std::u16string_view literals(const Node& n) const { return textOf(n).substr(0, n.count); }
    const BracketSet& bracket(const Node& n, bool ignoreCase) {
        const auto& set = brackets_[n.index].sets[ignoreCase ? 1 : 0];
        return set ? *set : buildBracket(n, ignoreCase);
    }

    // A Repeat node's token and shape. An entry never moves, so a reference stays valid while parsing.
    struct RepeatEntry {
        RepeatShape shape;
        int64_t deepest; // the deepest level its copies can reach, whatever the text
        Node step;       // the token's node
        NodeId rest;
        std::unique_ptr<CharTable> steps[4];    // the token, by option variant
        std::unique_ptr<CharTable> refusals[4]; // the rest's first character, by option variant
        bool restMatchesAtOnce = false;         // nothing but markers: set with the first refusals
    };
    // Option variants: 1 for reIgnoreCase, 2 for reSingleLine, the only options these tables depend on.
    static int variantOf(bool ignoreCase, bool singleLine) {
        return (ignoreCase ? 1 : 0) + (singleLine ? 2 : 0);
    }
    const RepeatEntry& repeat(uint32_t index) const { return *repeats_[index]; }
    const CharTable& stepTable(uint32_t index, int variant) {
        const auto& table = repeats_[index]->steps[variant];
        return table ? *table : buildStepTable(*repeats_[index], variant);
    }
    // The characters the rest certainly refuses at its first character.
    const CharTable& restTable(uint32_t index, int variant) {
        const auto& table = repeats_[index]->refusals[variant];
        return table ? *table : buildRestTable(*repeats_[index], variant);
    }

    // Whether the pattern may hold a back-reference ("\1" to "\9"), so captures can decide a match.
    bool hasBackReferences() const { return hasBackReferences_; }

    // Characters held in text buffers, a measure of the graph's size.
    size_t footprint() const { return footprint_; }

private:
    // A stretch of a buffer's text copied from another buffer: a group's alternative.
    struct Copy {
        uint32_t from = UINT32_MAX; // the source buffer
        size_t sourceAt = 0;        // where the stretch starts in the source
        size_t at = 0;              // where it starts here
        size_t length = 0;
    };
    struct Buffer {
        std::u16string text;
        size_t tailFrom = std::u16string::npos; // from here on the text is that of node `tail`
        NodeId tail = kEmpty;
        size_t lastBar = std::u16string::npos; // the last "|" anywhere in the text
        Copy copy;                             // a stretch copied from another buffer
        std::vector<uint32_t> groupLengths;    // 1 + parenthesesLength at a "(", once settled
        std::vector<uint32_t> splits;          // 1 + the alternative split found from here, once known
    };
    struct BracketEntry {
        std::u16string expression;
        std::unique_ptr<BracketSet> sets[2];
        bool mayTakeLineBreak;
    };

    std::u16string_view textOf(const Node& n) const;
    // Whether the node's text holds a "|" at all; without one there is no alternative to split off.
    bool mayHoldAlternatives(const Node& n) const {
        const size_t lastBar = buffers_[n.buffer].lastBar;
        return lastBar != std::u16string::npos && lastBar >= n.offset;
    }
    NodeId nodeAt(uint32_t buffer, size_t offset);
    NodeId suffix(NodeId id, size_t skip);
    NodeId fresh(std::u16string text);
    NodeId concat(std::u16string_view prefix, NodeId tail, bool prefixMayHoldBar = true,
                  const Copy* copy = nullptr);
    Copy copyOf(uint32_t buffer, std::u16string_view stretch, size_t at) const;
    size_t groupLength(uint32_t buffer, size_t offset);
    void settleGroups(uint32_t buffer, size_t offset);
    size_t alternativeSplit(uint32_t buffer, size_t offset);
    void parse(NodeId id);
    void parseToken(NodeId id, std::u16string_view text);
    void parseQuantified(NodeId id, std::u16string_view token, std::u16string_view quantifier, NodeId rest);
    NodeId singleCharacterStep(std::u16string_view token);
    void setAttempts(NodeId id, std::initializer_list<NodeId> list);
    void setFault(NodeId id, PatternFault fault);
    void setRepeat(NodeId id, NodeId step, NodeId rest, const RepeatShape& shape);
    const BracketSet& buildBracket(const Node& n, bool ignoreCase);
    const CharTable& buildStepTable(RepeatEntry& e, int variant);
    const CharTable& buildRestTable(RepeatEntry& e, int variant);
    CharTable tokenTable(const Node& token, int variant);
    void markSingleCharacterLoop(NodeId id, NodeId step, bool lazy);
    bool takesOneCharacter(const Node& n) const;

    int groupCount_;
    std::vector<Node> nodes_;
    std::deque<Buffer> buffers_;
    std::unordered_map<uint64_t, NodeId> byPosition_;
    std::vector<NodeId> pool_;
    std::vector<PatternFault> faults_;
    std::vector<BracketEntry> brackets_;
    std::vector<std::unique_ptr<RepeatEntry>> repeats_;
    std::vector<std::pair<uint32_t, size_t>> splitPath_; // alternativeSplit's scratch, kept for its capacity
    NodeId root_ = kEmpty;
    size_t footprint_ = 0;
    int eagerParses_ = 0;
    bool hasBackReferences_ = false;
};

} // namespace lumen::regex
