#pragma once
// A bracket expression ("[...]") cut into its members once, then tested against the text. Members
// are examined left to right and the first match wins, so a faulty range raises its error only for
// the characters that reach it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::regex {

class BracketSet {
public:
    // `expression` includes its brackets. With `ignoreCase` the members are lowered.
    BracketSet(std::u16string_view expression, bool ignoreCase);

    // Characters consumed at the front of `rest` (the remaining text): 0 for no match, 1, or 2 for a
    // line break. `rest` must be lowered by the caller only through `ignoreCase` handling here.
    int match(std::u16string_view rest) const {
        if (!rest.empty() && !ignoreCase_) {
            // Most tests end here: a first character below 256 whose outcome is in the table.
            const char16_t first = rest[0];
            if (first < 256 && small_[first] >= 0 && first != 13)
                return negated_ ? 1 - small_[first] : small_[first];
        }
        return matchSlowly(rest);
    }

    // Whether a match can take two characters (a line-break member in a set that is not negated).
    bool mayTakeLineBreak() const;

    // What match returns for a text starting with `first`, when that character alone settles it and
    // no member can fault on it: 0 or 1, else -1.
    int settledOutcome(char16_t first) const;

private:
    int matchSlowly(std::u16string_view rest) const;

    enum class Kind : uint8_t { Single, LineBreak, Range, RangeWithLineBreak, InvertedRange };
    struct Member {
        Kind kind;
        char16_t low;
        char16_t high;
    };

    std::u16string contents_;
    std::vector<Member> members_;
    bool negated_ = false;
    bool ignoreCase_ = false;
    // Outcome for first characters below 256 that are not a carriage return, when every member
    // before the first faulty one is known: 0 no match, 1 match, -1 reaches a faulty member.
    int8_t small_[256] = {};
};

} // namespace lumen::regex
