/*
 * Rewrites a pattern in one left-to-right pass, copying each character or replacing a backslash
 * escape with its expansion. Two flags track whether the scan is inside a bracket expression and
 * inside a \Q...\E stretch; the bracket flag decides how class shorthands and \b are written.
 * Faults from \c quote the pattern through printableRegExpr.
 */
#include "regex/EscapeExpansion.h"

#include "regex/CaseFold.h"
#include "regex/PatternFault.h"
#include "regex/RegExprError.h"
#include "regex/Scanners.h"

namespace lumen::regex {
namespace {

const std::u16string kWordClass = std::u16string(u"a-zA-Z0-9_") + char16_t(0x0080) + char16_t(0xF8F8);
const std::u16string kSpaceClass = u" \\n\t\r\n";

bool isAlphanumeric(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Copied bare inside "\Q...\E" and by escapeChar; everything else is taken literally via a backslash.
bool staysBare(char16_t c) {
    return isAlphanumeric(c) || (c >= 128 && c <= 255);
}

bool isOctalDigit(char16_t c) {
    return c >= u'0' && c <= u'7';
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Outside brackets the caller wraps the result, so \d becomes [0-9]; inside, the members join the
// surrounding set, so [\dx] becomes [0-9x].
std::u16string classText(char16_t letter) {
    switch (letter) {
    case u'w':
        return kWordClass;
    case u'W':
        return u"^" + kWordClass;
    case u'd':
        return u"0-9";
    case u'D':
        return u"^0-9";
    case u's':
        return kSpaceClass;
    default: // 'S'
        return u"^" + kSpaceClass;
    }
}

std::u16string backslashed(char16_t c) {
    return std::u16string{u'\\', c};
}

} // namespace

std::u16string_view wordClassText() {
    return kWordClass;
}
std::u16string_view spaceClassText() {
    return kSpaceClass;
}

std::u16string bracketed(std::u16string_view members) {
    std::u16string out;
    out.reserve(members.size() + 2);
    out += u'[';
    out.append(members);
    out += u']';
    return out;
}

std::u16string escapeChar(uint8_t value) {
    const char16_t c = value;
    return staysBare(c) ? std::u16string(1, c) : backslashed(c);
}

std::u16string printableRegExpr(std::u16string_view p) {
    std::u16string out;
    size_t i = 0;
    while (i < p.size()) {
        const char16_t c = p[i];
        if (c == u'[') {
            const size_t n = squareBracketsLength(p.substr(i));
            // An unclosed bracket (length 0) copies just its '[' and printing goes on.
            const size_t take = n == 0 ? 1 : n;
            out.append(p.substr(i, take));
            i += take;
        } else if (c == u'\\') {
            // The escaped character is kept even if it is a marker code; at the end of the pattern
            // substr yields the lone backslash.
            out.append(p.substr(i, 2));
            i += 2;
        } else {
            if (markerIndex(c) == 0)
                out += c;
            ++i;
        }
    }
    return out;
}

std::u16string expandEscapes(std::u16string_view p) {
    std::u16string out;
    out.reserve(p.size() + 8);
    bool inBrackets = false;
    bool quoting = false;
    size_t i = 0;
    while (i < p.size()) {
        const char16_t c = p[i];
        // Inside \Q...\E, letters, digits and 128-255 stay bare and everything else gets a
        // backslash, so no character keeps a special meaning; both characters of \E are dropped.
        if (quoting) {
            if (staysBare(c)) {
                out += c;
            } else if (c == u'\\' && i + 1 < p.size() && p[i + 1] == u'E') {
                quoting = false;
                ++i;
            } else {
                out += backslashed(c);
            }
            ++i;
            continue;
        }
        // A raw control character is written only behind a backslash, where printableRegExpr does
        // not take codes 1-31 for group markers.
        if (c <= 31) {
            out += backslashed(c);
            ++i;
            continue;
        }
        // Escapes are handled below, so only unescaped '[' and ']' reach this point; the flag does
        // not nest.
        if (c == u'[') {
            inBrackets = true;
        } else if (c == u']') {
            inBrackets = false;
        }
        if (c != u'\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 == p.size()) {
            out += u'\\';
            ++i;
            continue;
        }
        const char16_t letter = p[i + 1];
        size_t consumed = 2;
        switch (letter) {
        case u'w':
        case u'W':
        case u'd':
        case u'D':
        case u's':
        case u'S':
            out += inBrackets ? classText(letter) : bracketed(classText(letter));
            break;
        case u't':
            out += backslashed(9);
            break;
        case u'f':
            out += backslashed(10); // the engine has always mapped \f to a line feed
            break;
        case u'r':
            out += backslashed(13);
            break;
        case u'a':
            out += backslashed(7);
            break;
        case u'e':
            out += backslashed(27);
            break;
        case u'b':
            // Inside brackets \b is the backspace character (8); outside it is left as \b for the
            // later passes.
            out += inBrackets ? backslashed(8) : std::u16string(u"\\b");
            break;
        case u'Q':
            quoting = true;
            break;
        case u'c': {
            // The letter after \c is uppercased and must fall in 64..95: \cj gives 'J' (74), then
            // code 10, which is written backslashed.
            if (i + 2 >= p.size())
                raisePatternFault(kErrBadPattern, u"ExpandEspaces",
                                  u"Control character missing in regular expression: " + printableRegExpr(p));
            const char16_t upper = upperChar(p[i + 2]);
            if (upper < 64 || upper > 95)
                raisePatternFault(kErrBadPattern, u"ExpandEspaces",
                                  u"Invalid control character in regular expression: " + printableRegExpr(p));
            out += backslashed(static_cast<char16_t>(upper - 64));
            consumed = 3;
            break;
        }
        case u'0': {
            size_t digits = 0;
            int value = 0;
            // Up to three octal digits follow \0: \0101 gives 65, which escapeChar writes bare as
            // 'A', and \0 alone gives code 0. Three digits can reach 511, hence the check below.
            while (digits < 3 && i + 2 + digits < p.size() && isOctalDigit(p[i + 2 + digits])) {
                value = value * 8 + (p[i + 2 + digits] - u'0');
                ++digits;
            }
            if (value > 255)
                raisePatternFault(kErrBadPattern, u"ExpandEspaces",
                                  u"Invalid octal value in regular expression \\0" +
                                      std::u16string(p.substr(i + 2, 3)));
            out += escapeChar(static_cast<uint8_t>(value));
            consumed = 2 + digits;
            break;
        }
        case u'x': {
            size_t digits = 0;
            int value = 0;
            // Up to two hex digits are read, so \x41 gives 'A' and \x4g takes only the 4; with no
            // digit, \x stands for a plain 'x'.
            while (digits < 2 && i + 2 + digits < p.size() && hexValue(p[i + 2 + digits]) >= 0) {
                value = value * 16 + hexValue(p[i + 2 + digits]);
                ++digits;
            }
            out += digits == 0 ? std::u16string(u"x") : escapeChar(static_cast<uint8_t>(value));
            consumed = 2 + digits;
            break;
        }
        default:
            // Any other escaped character, such as \., keeps its backslash for the later passes.
            out += backslashed(letter);
            break;
        }
        i += consumed;
    }
    return out;
}

} // namespace lumen::regex
