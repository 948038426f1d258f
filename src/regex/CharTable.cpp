/*
 * Fills the 0-255 outcome table of a literal, a dot or a bracket expression, one character at a
 * time.
 */
#include "regex/CharTable.h"

#include "regex/CaseFold.h"

namespace lumen::regex {

CharTable literalTable(char16_t literal, bool ignoreCase) {
    CharTable table;
    for (char16_t c = 0; c < 256; ++c) {
        // Under ignoreCase both sides go through lowerChar, so a literal 'A' takes both 'A' and
        // 'a'.
        const bool same = c == literal || (ignoreCase && lowerChar(c) == lowerChar(literal));
        table.outcome[c] = same ? CharTable::Takes : CharTable::Refuses;
    }
    return table;
}

CharTable dotTable(bool singleLine) {
    CharTable table;
    for (char16_t c = 0; c < 256; ++c) {
        // Without the single-line option, CR and LF depend on their neighbours.
        const bool settled = singleLine || (c != u'\r' && c != u'\n');
        table.outcome[c] = settled ? CharTable::Takes : CharTable::Unsettled;
    }
    return table;
}

CharTable bracketTable(const BracketSet& set) {
    CharTable table;
    for (char16_t c = 0; c < 256; ++c) {
        const int settled = set.settledOutcome(c);
        // A -1 from settledOutcome, meaning the character alone does not settle the set, becomes
        // Unsettled; 1 becomes Takes and 0 becomes Refuses.
        table.outcome[c] = settled < 0 ? CharTable::Unsettled
                           : settled   ? CharTable::Takes
                                       : CharTable::Refuses;
    }
    return table;
}

} // namespace lumen::regex
