#pragma once
// What a one-character token does with each character below 256 when that character alone settles
// it, whatever surrounds it: a repetition runs over the characters its token certainly takes with one
// look-up each, and skips tries of its rest that certainly fail on their first character. The token
// itself answers for every other character (line-break parts, members that fault, from 256 up).

#include "regex/BracketSet.h"

#include <array>
#include <cstdint>

namespace lumen::regex {

struct CharTable {
    enum Outcome : uint8_t { Unsettled, Takes, Refuses };
    std::array<uint8_t, 256> outcome{};
};

// A literal (compared as the matcher compares it) or ".".
CharTable literalTable(char16_t literal, bool ignoreCase);
CharTable dotTable(bool singleLine);
// `set` is the bracket expression as the matcher uses it under the call's case option.
CharTable bracketTable(const BracketSet& set);

} // namespace lumen::regex
