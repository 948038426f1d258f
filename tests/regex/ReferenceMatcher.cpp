/*
 * Implements the reference matcher by rewriting pattern text. referenceRegExpr prepares the
 * pattern with expandEscapes and processParentheses, then Model::search tries each start position
 * of the text. doRegExpr handles one top-level token per call: it splits alternatives first and
 * turns every quantifier into a longer or shorter pattern string before recursing. plainToken
 * handles lookahead, groups, bracket sets, capture markers and single atoms. Each level works on a
 * copy of the remaining text and commits it only on success, and the capture table subs is saved
 * and restored around failing tokens. A depth count raises a pattern fault, and a step budget
 * throws BudgetExhausted, which the entry point reports as exhausted.
 */
#include "ReferenceMatcher.h"

#include "regex/BraceCount.h"
#include "regex/CaseFold.h"
#include "regex/EscapeExpansion.h"
#include "regex/GroupCompiler.h"
#include "regex/PatternFault.h"
#include "regex/RegExprError.h"
#include "regex/Scanners.h"

#include <array>

namespace lumen::regex::testing {
namespace {

using std::u16string;

// Stands for the \n escape in text and in bracket members: a line break is the two units CR LF.
const u16string kLineBreak = u"\r\n";

// Capture state of one group. complete is 0 while open or unset and -1 once the closing marker has
// been passed; start and end are 1-based positions in the text.
struct Sub {
    int complete = 0;
    int32_t start = 0;
    int32_t end = 0;
    int openDepth = 0;
};

u16string lowered(u16string s) {
    for (char16_t& c : s)
        c = lowerChar(c);
    return s;
}

// Thrown rather than returned, so the step budget can stop the recursion from any depth at once.
struct BudgetExhausted {};

class Model {
public:
    Model(const u16string& text, int32_t options, int groupCount, int64_t stepBudget)
        : text_(text), ignoreCase_(options & 1), singleLine_(options & 2), multiline_(options & 4),
          groupCount_(groupCount), stepsLeft_(stepBudget) {}

    // start is 1-based and end is the 1-based position of the last matched unit. For text "xab"
    // matching "ab" from i = 1, rest ends empty, so start = 2 and end = 3. The loop includes i
    // equal to the length, so an empty match at the very end is tried.
    bool search(const u16string& compiled, int32_t& start, int32_t& end) {
        for (size_t i = 0; i <= text_.size(); ++i) {
            u16string rest = text_.substr(i);
            if (doRegExpr(rest, compiled)) {
                start = static_cast<int32_t>(i + 1);
                end = static_cast<int32_t>(text_.size() - rest.size());
                return true;
            }
        }
        return false;
    }

    std::array<Sub, 32> subs{};

private:
    // 1-based position of rest's first unit within the text; text "abc" with rest "bc" gives 2.
    int32_t position(const u16string& rest) const {
        return static_cast<int32_t>(text_.size() - rest.size() + 1);
    }

    // Works on a copy so that a failed try leaves rest as it was for the next alternative.
    bool attempt(u16string& rest, const u16string& pattern) {
        u16string copy = rest;
        if (!doRegExpr(copy, pattern))
            return false;
        rest = copy;
        return true;
    }

    bool doRegExpr(u16string& rest, const u16string& pattern) {
        // An empty pattern succeeds without costing a step or a level of depth.
        if (pattern.empty())
            return true;
        if (--stepsLeft_ < 0)
            throw BudgetExhausted{};
        // Depth counts nested doRegExpr calls, not units of text; past 1000 the pattern fault is
        // raised.
        if (++depth_ > 1000)
            raisePatternFault(kErrBadPattern, u"DoRegExpr",
                              u"Maximum number of iterations exceeded. Possibly an infinite loop.");
        bool result = false;
        // Alternatives at this level are tried left to right, and the right side is reached only
        // when the left one fails.
        const size_t bar = findAlternativeSplit(pattern);
        if (bar != u16string::npos) {
            result = attempt(rest, pattern.substr(0, bar)) || attempt(rest, pattern.substr(bar + 1));
        } else {
            const auto saved = subs;
            // The next token is cut into token text, quantifier text and the rest of the pattern.
            const TokenCut cut = cutNextToken(pattern);
            const u16string t = pattern.substr(0, cut.tokenLength);
            const u16string q = pattern.substr(cut.tokenLength, cut.quantifierLength);
            const u16string after = pattern.substr(cut.tokenLength + cut.quantifierLength);
            // A greedy star first tries one more copy followed by the star again, then the empty
            // choice: "a*b" becomes "aa*b", then "b".
            if (q == u"*") {
                result = attempt(rest, t + t + u"*" + after) || attempt(rest, after);
            } else if (q == u"*?") {
                result = attempt(rest, after) || attempt(rest, t + t + u"*?" + after);
            } else if (q == u"+") {
                // Plus is one copy followed by the star form.
                result = attempt(rest, t + t + u"*" + after);
            } else if (q == u"+?") {
                result = attempt(rest, t + t + u"*?" + after);
            } else if (q == u"?") {
                result = attempt(rest, t + after) || attempt(rest, after);
            } else if (q == u"??") {
                result = attempt(rest, after) || attempt(rest, t + after);
            } else if (!q.empty()) {
                // Brace counts are rewritten into plain copies and optional groups before
                // matching.
                result = attempt(rest, braceExpansion(t, q) + after);
            } else {
                result = plainToken(rest, t, after);
            }
            // A failed token may have passed capture markers; when the pattern has groups,
            // restoring the copy taken before the token undoes them.
            if (!result && groupCount_ > 0)
                subs = saved;
        }
        --depth_;
        return result;
    }

    // q is the full brace quantifier, such as "{2,4}" or "{3,}?", where a trailing ? marks the
    // lazy form.
    u16string braceExpansion(const u16string& t, u16string q) {
        const bool lazy = q.back() == u'?';
        if (lazy)
            q.pop_back();
        const u16string inside = q.substr(1, q.size() - 2);
        auto times = [&](int64_t n) {
            u16string out;
            for (int64_t i = 0; i < n; ++i)
                out += t;
            return out;
        };
        if (!inside.empty() && inside.back() == u',') {
            const int64_t n = readBraceCount(std::u16string_view(inside).substr(0, inside.size() - 1));
            if (n < 0)
                raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                                  u"Count is less than zero in regular expression " + q);
            // An open-ended count is n copies followed by one more copy under a star: "a{2,}"
            // gives "aaa*".
            return times(n) + t + (lazy ? u"*?" : u"*");
        }
        int64_t n = 0;
        int64_t m = 0;
        const size_t comma = inside.find(u',');
        if (comma != u16string::npos) {
            n = readBraceCount(std::u16string_view(inside).substr(0, comma));
            m = readBraceCount(std::u16string_view(inside).substr(comma + 1));
            // The order check runs before the sign check, so a range with both faults reports the
            // order.
            if (m < n)
                raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                                  u"Upper limit is less than lower limit in regular expression " + q);
            if (n < 0 || m < 0)
                raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                                  u"Upper or lower limit is less than zero in regular expression " + q);
        } else {
            n = m = readBraceCount(inside);
            if (n < 0)
                raisePatternFault(kErrOutOfOrder, u"DoRegExpr",
                                  u"Count is less than zero in regular expression " + q);
        }
        u16string tail;
        // Each optional step nests inside the previous one, so a later copy is tried only after
        // the earlier one matched: "a{1,3}" gives "a(a(a)?)?".
        for (int64_t i = n + 1; i <= m; ++i)
            tail = u"(" + t + tail + (lazy ? u")??" : u")?");
        return times(n) + tail;
    }

    bool plainToken(u16string& rest, const u16string& t, const u16string& after) {
        // A lookahead "(?=...)" or "(?!...)" runs its body on a throwaway copy, so it consumes
        // nothing; only its success or failure is compared with the sign.
        if (t.size() >= 4 && t.starts_with(u"(?") && (t[2] == u'=' || t[2] == u'!')) {
            u16string probe = rest;
            const bool inner = doRegExpr(probe, t.substr(3, t.size() - 4));
            if (inner != (t[2] == u'='))
                return false;
            return doRegExpr(rest, after);
        }
        if (t.size() >= 2 && t[0] == u'(') {
            u16string inner = t.substr(1, t.size() - 2);
            u16string open, close;
            // When the group's inner text begins and ends with marker characters, they are kept
            // outside the alternatives, so every alternative passes both markers.
            if (!inner.empty() && markerIndex(inner.front()) && markerIndex(inner.back())) {
                open = inner.front();
                close = inner.back();
                inner = inner.size() >= 2 ? inner.substr(1, inner.size() - 2) : u16string();
            }
            // Each alternative is tried together with the rest of the pattern, so a later
            // alternative is reached when the continuation fails, not only when the alternative
            // itself fails. For example, "(a|ab)c" on "abc" tries "ac", then "abc".
            for (;;) {
                const size_t bar = findAlternativeSplit(inner);
                if (attempt(rest, open + inner.substr(0, bar) + close + after))
                    return true;
                if (bar == u16string::npos)
                    return false;
                inner = inner.substr(bar + 1);
            }
        }
        if (t.size() >= 2 && t[0] == u'[') {
            u16string copy = rest;
            if (!matchSquareBrackets(t, copy))
                return false;
            if (!doRegExpr(copy, after))
                return false;
            rest = copy;
            return true;
        }
        // A marker character opens or closes the capture it names and consumes no text.
        if (t.size() == 1 && markerIndex(t[0])) {
            passMarker(t[0], rest);
            return doRegExpr(rest, after);
        }
        u16string copy = rest;
        if (!matchAtom(copy, t) || !doRegExpr(copy, after))
            return false;
        rest = copy;
        return true;
    }

    void passMarker(int k, const u16string& rest) {
        Sub& s = subs[k];
        // The first pass, or a pass after the group was closed, starts a new capture. The next
        // pass closes it, with end one before the current position.
        if (s.openDepth == 0 || s.complete == -1) {
            s.openDepth = depth_;
            s.complete = 0;
            s.start = position(rest);
        } else {
            s.complete = -1;
            s.end = position(rest) - 1;
        }
    }

    // One end of a bracket member; a line break is returned as the two characters CR LF.
    u16string memberChar(const u16string& s, size_t& i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const char16_t c = s[i + 1];
            i += 2;
            return (c == u'n' || c == u'N') ? kLineBreak : u16string(1, c);
        }
        return u16string(1, s[i++]);
    }

    bool matchSquareBrackets(const u16string& expression, u16string& rest) {
        u16string contents = expression.substr(1, expression.size() - 2);
        bool negated = false;
        if (!contents.empty() && contents[0] == u'^') {
            negated = true;
            contents.erase(0, 1);
        }
        // With no text left, even a negated set fails.
        if (rest.empty())
            return false;
        u16string first = rest.substr(0, 1);
        // When only one unit is left, the padding space keeps it from equalling CR LF.
        u16string firstTwo = rest.size() >= 2 ? rest.substr(0, 2) : rest + u" ";
        if (ignoreCase_) {
            first = lowered(first);
            firstTwo = lowered(firstTwo);
        }
        bool matched = false;
        size_t consumed = 1;
        size_t i = 0;
        while (i < contents.size() && !matched) {
            u16string start = memberChar(contents, i);
            if (ignoreCase_ && start != kLineBreak)
                start = lowered(start);
            // A dash counts as a range only when a character follows it, so a trailing dash is
            // literal.
            if (i + 1 < contents.size() && contents[i] == u'-') {
                ++i;
                u16string end = memberChar(contents, i);
                if (start == kLineBreak || end == kLineBreak)
                    raisePatternFault(kErrOutOfOrder, u"MatchSquareBrackets",
                                      u"Range start or end longer than 1 character: [" +
                                          printableRegExpr(contents) + u"]");
                if (ignoreCase_)
                    end = lowered(end);
                // Ranges compare single code units, so "[z-a]" faults while "[a-a]" is allowed.
                if (start > end)
                    raisePatternFault(kErrOutOfOrder, u"MatchSquareBrackets",
                                      u"Invalid range in regular expression [" + contents + u"]");
                matched = start <= first && first <= end;
            } else if (start == kLineBreak) {
                matched = firstTwo == kLineBreak;
                if (matched)
                    consumed = 2;
            } else {
                matched = start == first;
            }
        }
        // A negated set always consumes exactly one unit when it matches.
        if (negated) {
            matched = !matched;
            consumed = 1;
        }
        if (matched)
            rest.erase(0, consumed);
        return matched;
    }

    bool isWord(const u16string& c) {
        u16string copy = c;
        // Works on a copy, so testing a character never consumes it.
        return matchSquareBrackets(u"[" + u16string(wordClassText()) + u"]", copy);
    }

    u16string preceding(const u16string& rest, size_t n) const {
        const size_t pos = text_.size() - rest.size();
        // Empty when fewer than n units come before rest.
        return pos >= n ? text_.substr(pos - n, n) : u16string();
    }

    bool matchAtom(u16string& rest, const u16string& atom) {
        const u16string first = rest.substr(0, 1);
        if (atom == u"^")
            return rest.size() == text_.size() || (multiline_ && preceding(rest, 2) == kLineBreak);
        if (atom == u"$")
            return rest.empty() || (multiline_ ? rest.starts_with(kLineBreak) : rest == kLineBreak);
        if (atom == u".") {
            if (first.empty())
                return false;
            // Outside single-line mode the dot refuses both units of a CR LF pair, including an LF
            // whose CR came just before.
            if (!singleLine_ &&
                (rest.starts_with(kLineBreak) || (first == u"\n" && preceding(rest, 1) == u"\r")))
                return false;
            rest.erase(0, 1);
            return true;
        }
        if (atom.size() == 2 && atom[0] == u'\\') {
            const char16_t e = atom[1];
            if (e >= u'1' && e <= u'9') {
                const int k = e - u'0';
                // A reference to a group the pattern does not have is a pattern fault. A group not
                // yet closed makes the reference fail rather than match empty.
                if (k > groupCount_)
                    raisePatternFault(kErrBadPattern, u"MatchAtom",
                                      u"Not so many sub-expressions in this regular expression: " + atom);
                if (subs[k].complete != -1)
                    return false;
                // start is 1-based, so a capture with start 2 and end 3 is substr(1, 2).
                const u16string capture = text_.substr(subs[k].start - 1, subs[k].end - subs[k].start + 1);
                const bool same =
                    ignoreCase_ ? lowered(rest).starts_with(lowered(capture)) : rest.starts_with(capture);
                if (same)
                    rest.erase(0, capture.size());
                return same;
            }
            if (e == u'A')
                return rest.size() == text_.size();
            if (e == u'Z')
                return rest.empty() || rest == kLineBreak;
            if (e == u'n') {
                if (!rest.starts_with(kLineBreak))
                    return false;
                rest.erase(0, 2);
                return true;
            }
            if (e == u'b' || e == u'B') {
                const u16string before = preceding(rest, 1);
                // A boundary holds when the current unit is a word unit and is either at the text
                // start or preceded by a non-word unit. It also holds when the current unit is not
                // a word unit but the preceding one is.
                const bool boundary = (!first.empty() && isWord(first))
                                          ? (rest.size() == text_.size() || !isWord(before))
                                          : (!before.empty() && isWord(before));
                return boundary == (e == u'b');
            }
        }
        // A two-unit escape matches its second unit literally. A lone backslash becomes an empty
        // literal, which matches only where no text remains.
        const u16string literal = atom.size() == 2 ? atom.substr(1) : (atom == u"\\" ? u16string() : atom);
        const bool same = ignoreCase_ ? lowered(first) == lowered(literal) : first == literal;
        if (same && !rest.empty())
            rest.erase(0, 1);
        return same;
    }

    u16string text_;
    bool ignoreCase_;
    bool singleLine_;
    bool multiline_;
    int groupCount_;
    int depth_ = 0;
    int64_t stepsLeft_;
};

} // namespace

ReferenceOutcome referenceRegExpr(const u16string& text, const u16string& pattern, int32_t options,
                                  int64_t stepBudget) {
    ReferenceOutcome out;
    try {
        // Option bits are 1 for ignore case, 2 for single-line and 4 for multiline; the last two
        // cannot be combined.
        if ((options & 2) && (options & 4))
            raisePatternFault(kErrBadArgument, u"RegExpr",
                              u"Cannot specify both reSingleLine and reMultiline at the same time.");
        const CompiledText compiled = processParentheses(expandEscapes(pattern));
        out.groupCount = compiled.groupCount;
        Model model(text, options, compiled.groupCount, stepBudget);
        out.found = model.search(compiled.text, out.matchStart, out.matchEnd);
        for (int k = 1; k <= compiled.groupCount; ++k) {
            const Sub& s = model.subs[k];
            // Only a closed group reports a position, and others report 0, 0; complete is -1 when
            // closed, so the test is for nonzero.
            out.groups[k][0] = s.complete ? s.start : 0;
            out.groups[k][1] = s.complete ? s.end - s.start + 1 : 0;
        }
    } catch (const PatternFault& fault) {
        out.errorNumber = fault.number;
        out.errorDescription = u"Error in RegExpr." + fault.procedure + u": " + fault.message;
    } catch (const BudgetExhausted&) {
        // Partial results are dropped so that exhausted is the only thing set.
        out = ReferenceOutcome{};
        out.exhausted = true;
    }
    return out;
}

} // namespace lumen::regex::testing
