// The quantifier nodes of the pattern graph: a quantifier over a one-character token that re-reads as
// itself becomes one Repeat node; any other becomes the rewritten texts of the text form.

#include "regex/PatternGraph.h"

#include "regex/BraceCount.h"
#include "regex/RegExprError.h"

#include <algorithm>

namespace lumen::regex {
namespace {

// A brace quantifier's copies of its token beyond this many are never reached: every copy costs at
// least one matcher level and the matcher stops at 1000 levels. Capping the expansion keeps huge
// counts from building huge texts without changing any outcome.
constexpr int64_t kReachableCopies = 1001;

struct Quantifier {
    enum class Form { Star, Plus, Once, AtLeast, Range };
    Form form;
    bool lazy;
    int64_t copies = 0;   // AtLeast, Range: the token's copies written out
    int64_t optional = 0; // Range: the optional copies after them
};

Quantifier readBrace(std::u16string_view quantifier) {
    const bool lazy = quantifier.back() == u'?';
    const std::u16string q(lazy ? quantifier.substr(0, quantifier.size() - 1) : quantifier);
    const std::u16string_view inside = std::u16string_view(q).substr(1, q.size() - 2);

    if (!inside.empty() && inside.back() == u',') {
        const int64_t least = readBraceCount(inside.substr(0, inside.size() - 1));
        if (least < 0)
            raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                              u"Count is less than zero in regular expression " + q);
        return {Quantifier::Form::AtLeast, lazy, std::min(least, kReachableCopies)};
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
    return {Quantifier::Form::Range, lazy, std::min(least, kReachableCopies),
            std::min(most - least, kReachableCopies)};
}

// Raises the count faults of a brace quantifier, as reading it always has.
Quantifier readQuantifier(std::u16string_view quantifier) {
    const bool lazy = quantifier.size() == 2 && quantifier[1] == u'?';
    switch (quantifier[0]) {
    case u'*':
        return {Quantifier::Form::Star, lazy};
    case u'+':
        return {Quantifier::Form::Plus, lazy};
    case u'?':
        return {Quantifier::Form::Once, lazy};
    default:
        return readBrace(quantifier);
    }
}

RepeatShape shapeOf(const Quantifier& q) {
    switch (q.form) {
    case Quantifier::Form::Star:
        return RepeatShape::star(q.lazy);
    case Quantifier::Form::Plus:
        return RepeatShape::atLeast(1, q.lazy);
    case Quantifier::Form::Once:
        return RepeatShape::optionalOnce(q.lazy);
    case Quantifier::Form::AtLeast:
        return RepeatShape::atLeast(static_cast<uint32_t>(q.copies), q.lazy);
    case Quantifier::Form::Range:
        break;
    }
    return RepeatShape::range(static_cast<uint32_t>(q.copies), static_cast<uint32_t>(q.optional), q.lazy);
}

// Whether every rewritten text of a quantifier over `token` ("T T*", "T...T(T(T)?)?" followed by the
// rest) cuts into the token's copies, its parentheses and the rest, exactly as written. The scanners
// could read past a copy only through a parenthesis, brace or bar inside it, a backslash, a quantifier
// character or a group marker at its front, so tokens holding any of those are left to the texts.
bool rereadsAsItself(std::u16string_view token) {
    if (token.size() == 1) {
        const char16_t c = token[0];
        return c > 31 && std::u16string_view(u"()[]{}|*+?\\^$").find(c) == std::u16string_view::npos;
    }
    if (token[0] != u'[' && !(token[0] == u'\\' && token.size() == 2))
        return false;
    return token.find_first_of(u"(){}|") == std::u16string_view::npos;
}

std::u16string repeated(std::u16string_view token, int64_t times) {
    std::u16string out;
    out.reserve(token.size() * static_cast<size_t>(times));
    for (int64_t i = 0; i < times; ++i)
        out.append(token);
    return out;
}

} // namespace

void PatternGraph::parseQuantified(NodeId id, std::u16string_view token, std::u16string_view quantifier,
                                   NodeId rest) {
    const Quantifier q = readQuantifier(quantifier);
    if (const NodeId step = singleCharacterStep(token); step != kEmpty) {
        setRepeat(id, step, rest, shapeOf(q));
        return;
    }
    const std::u16string t(token);
    const std::u16string star = q.lazy ? u"*?" : u"*";
    switch (q.form) {
    case Quantifier::Form::Star: {
        const NodeId step = concat(t, id);
        if (q.lazy)
            setAttempts(id, {rest, step});
        else
            setAttempts(id, {step, rest});
        markSingleCharacterLoop(id, step, q.lazy);
        return;
    }
    case Quantifier::Form::Plus:
        setAttempts(id, {concat(t + t + star, rest)});
        return;
    case Quantifier::Form::Once:
        if (q.lazy)
            setAttempts(id, {rest, concat(t, rest)});
        else
            setAttempts(id, {concat(t, rest), rest});
        return;
    case Quantifier::Form::AtLeast:
        setAttempts(id, {concat(repeated(t, q.copies) + t + star, rest)});
        return;
    case Quantifier::Form::Range:
        break;
    }
    // k optional copies nest as "(T(T...)?)?": k times "(T", then k closings.
    const std::u16string tail =
        repeated(u"(" + t, q.optional) + repeated(q.lazy ? u")??" : u")?", q.optional);
    setAttempts(id, {concat(repeated(t, q.copies) + tail, rest)});
}

// The node of `token` alone when it takes exactly one character and re-reads as itself, else kEmpty.
NodeId PatternGraph::singleCharacterStep(std::u16string_view token) {
    if (!rereadsAsItself(token))
        return kEmpty;
    const NodeId step = fresh(std::u16string(token));
    const Node& n = node(step);
    return takesOneCharacter(n) && n.rest == kEmpty ? step : kEmpty;
}

// "*" and "*?" over any other token that takes one character and whose "T T* rest" text re-reads as
// that token followed by the starred text itself: the same loop, found from the parsed step.
void PatternGraph::markSingleCharacterLoop(NodeId id, NodeId step, bool lazy) {
    // The step's text is "T" + this node's text; it is parsed here rather than when first reached,
    // which changes nothing: parsing only records what reaching it will do.
    if (eagerParses_ > 4)
        return; // a step that is itself a loop: leave the rest of the chain to the plain walk
    ++eagerParses_;
    const Node stepNode = node(step);
    --eagerParses_;
    if (!takesOneCharacter(stepNode) || stepNode.rest != id)
        return;
    const NodeId rest = pool_[nodes_[id].index + (lazy ? 0 : 1)];
    setRepeat(id, step, rest, RepeatShape::star(lazy));
}

} // namespace lumen::regex
