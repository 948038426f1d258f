/*
 * Parses the inside of a bracket expression into members (single characters, ranges, and the \n or
 * \N line break) and, for each character below 256, precomputes whether the set takes it. small_
 * holds 1 for taken, 0 for not, and -1 everywhere when any member is an inverted range or a range
 * with a line-break end, so matching falls to matchSlowly, which raises the pattern fault.
 * settledOutcome answers from that table alone; matchSlowly also scans the members and can take
 * the two characters CR LF. Under ignoreCase, member ends and the tested characters all go through
 * lowerChar; negation is applied after matching.
 */
#include "regex/BracketSet.h"

#include "regex/CaseFold.h"
#include "regex/EscapeExpansion.h"
#include "regex/PatternFault.h"
#include "regex/RegExprError.h"

namespace lumen::regex {
namespace {

constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;

// One member end: a character, or after a backslash the next one ("\n" or "\N": the line break).
struct MemberChar {
    char16_t c;
    bool lineBreak;
    size_t length;
};

MemberChar readMemberChar(std::u16string_view s, size_t i) {
    // A backslash as the last character has nothing after it and is read as a literal backslash.
    if (s[i] == u'\\' && i + 1 < s.size()) {
        const char16_t c = s[i + 1];
        return {c, c == u'n' || c == u'N', 2};
    }
    return {s[i], false, 1};
}

} // namespace

BracketSet::BracketSet(std::u16string_view expression, bool ignoreCase) : ignoreCase_(ignoreCase) {
    // Drops the outer brackets, so expression must be at least two characters long.
    contents_ = std::u16string(expression.substr(1, expression.size() - 2));
    std::u16string_view s = contents_;
    if (!s.empty() && s[0] == u'^') {
        negated_ = true;
        contents_.erase(0, 1);
        s = contents_;
    }
    size_t i = 0;
    while (i < s.size()) {
        MemberChar start = readMemberChar(s, i);
        i += start.length;
        if (ignoreCase && !start.lineBreak)
            start.c = lowerChar(start.c);
        // A '-' forms a range only when another character follows it; in "a-" the dash is a single
        // member.
        if (i + 1 < s.size() && s[i] == u'-') {
            MemberChar end = readMemberChar(s, i + 1);
            i += 1 + end.length;
            if (ignoreCase && !end.lineBreak)
                end.c = lowerChar(end.c);
            if (start.lineBreak || end.lineBreak) {
                members_.push_back({Kind::RangeWithLineBreak, 0, 0});
            } else if (start.c > end.c) {
                members_.push_back({Kind::InvertedRange, start.c, end.c});
            } else {
                members_.push_back({Kind::Range, start.c, end.c});
            }
        } else if (start.lineBreak) {
            members_.push_back({Kind::LineBreak, 0, 0});
        } else {
            members_.push_back({Kind::Single, start.c, start.c});
        }
    }
    for (int c = 0; c < 256; ++c) {
        int8_t outcome = 0;
        for (const Member& m : members_) {
            if (m.kind == Kind::RangeWithLineBreak || m.kind == Kind::InvertedRange) {
                // One bad member poisons every entry, so no character can be settled from the
                // table and matching always reaches the fault in matchSlowly.
                outcome = -1;
                break;
            }
            // LineBreak members are skipped because a line break means CR LF, two characters,
            // which this one-character table cannot express.
            if (m.kind != Kind::LineBreak && m.low <= c && c <= m.high) {
                outcome = 1;
                break;
            }
        }
        small_[c] = outcome;
    }
}

bool BracketSet::mayTakeLineBreak() const {
    // A negated set reports false even when it lists a line break.
    if (negated_)
        return false;
    for (const Member& m : members_) {
        if (m.kind == Kind::LineBreak)
            return true;
    }
    return false;
}

int BracketSet::settledOutcome(char16_t first) const {
    const char16_t c = ignoreCase_ ? lowerChar(first) : first;
    // -1 means one character cannot settle the answer: a code of 256 or more, a CR that may start
    // CR LF, or a poisoned table.
    if (c >= 256 || c == kCarriageReturn || small_[c] < 0)
        return -1;
    // Negation turns 1 into 0 and 0 into 1.
    return negated_ ? 1 - small_[c] : small_[c];
}

int BracketSet::matchSlowly(std::u16string_view rest) const {
    if (rest.empty())
        return 0;
    char16_t first = rest[0];
    // A last character on its own is paired with a space, so the CR LF test cannot succeed.
    char16_t second = rest.size() > 1 ? rest[1] : u' ';
    if (ignoreCase_) {
        first = lowerChar(first);
        second = lowerChar(second);
    }
    int consumed = 0;
    if (first < 256 && first != kCarriageReturn && small_[first] >= 0) {
        consumed = small_[first];
    } else {
        // Members are tried in order and the first hit wins: a line break listed before a range
        // covering CR takes CR LF as 2 characters, the other way round only the CR.
        for (const Member& m : members_) {
            if (m.kind == Kind::RangeWithLineBreak)
                raisePatternFault(kErrOutOfOrder, u"MatchSquareBrackets",
                                  u"Range start or end longer than 1 character: [" +
                                      printableRegExpr(contents_) + u"]");
            if (m.kind == Kind::InvertedRange)
                raisePatternFault(kErrOutOfOrder, u"MatchSquareBrackets",
                                  u"Invalid range in regular expression [" + contents_ + u"]");
            if (m.kind == Kind::LineBreak) {
                if (first == kCarriageReturn && second == kLineFeed) {
                    consumed = 2;
                    break;
                }
            } else if (m.low <= first && first <= m.high) {
                consumed = 1;
                break;
            }
        }
    }
    if (negated_)
        return consumed == 0 ? 1 : 0;
    return consumed;
}

} // namespace lumen::regex
