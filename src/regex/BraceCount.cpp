/*
 * Reads the count inside a brace quantifier leniently: spaces, tabs and line feeds are skipped, a
 * sign counts only before any digit or point, and reading stops at the first other character.
 * Example: " -2.5x" reads as -2.5, and rounding to even gives -2.
 */
#include "regex/BraceCount.h"

#include <cmath>

namespace lumen::regex {

int64_t readBraceCount(std::u16string_view text) {
    constexpr double kLimit = 1e15;
    bool negative = false;
    bool sawSign = false;
    bool sawDigitOrPoint = false;
    bool sawPoint = false;
    double value = 0;
    double scale = 1;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if ((c == u'+' || c == u'-') && !sawSign && !sawDigitOrPoint) {
            sawSign = true;
            negative = c == u'-';
        } else if (c >= u'0' && c <= u'9') {
            sawDigitOrPoint = true;
            if (sawPoint) {
                scale /= 10;
                value += (c - u'0') * scale;
            } else if (value < kLimit) {
                value = value * 10 + (c - u'0');
            }
        } else if (c == u'.' && !sawPoint) {
            sawPoint = true;
            sawDigitOrPoint = true;
        } else {
            break;
        }
    }
    value = std::nearbyint(std::fmin(value, kLimit)); // default rounding: halves to even
    return static_cast<int64_t>(negative ? -value : value);
}

} // namespace lumen::regex
