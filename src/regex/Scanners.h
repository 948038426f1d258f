#pragma once
// The scanners that give pattern text its structure. The engine keeps patterns as text; these cut
// balanced pieces, quantifiers and alternatives off the front of a pattern. Each returns a length
// (0: nothing could be cut) so callers can work on views without copying.

#include <cstddef>
#include <string_view>

namespace lumen::regex {

using Text = std::u16string_view;

// Length of the bracket expression that opens the pattern ("[...]" with "]" right after "[" or "[^"
// taken as a member), or 0 when the pattern does not start with a complete one.
size_t squareBracketsLength(Text pattern);

// Length of the balanced group that opens the pattern, or 0 when it does not start with "(" or the
// group never closes.
size_t parenthesesLength(Text pattern);

// Length up to and including the first "}" when the pattern starts with "{", else 0.
size_t curlyBracketsLength(Text pattern);

// Index of the first "|" outside groups, bracket expressions and escapes, or Text::npos.
size_t findAlternativeSplit(Text pattern);

// The pattern starts with "*", "+", "?", or with "{" followed somewhere by "}".
bool isQuantifierNext(Text pattern);

// Length of the quantifier at the front (only valid when isQuantifierNext holds).
size_t quantifierLength(Text pattern);

struct TokenCut {
    size_t tokenLength;
    size_t quantifierLength;
};
// Cuts the next token and its quantifier; throws the nested-quantifier fault when a second quantifier
// follows the first.
TokenCut cutNextToken(Text pattern);
// The same, for a pattern opening with a group whose length (parenthesesLength) is already known.
TokenCut cutNextGroup(Text pattern, size_t groupLength);

// The group number of a marker character (codes 1-31), else 0.
inline int markerIndex(char16_t c) {
    return (c >= 1 && c <= 31) ? c : 0;
}

} // namespace lumen::regex
