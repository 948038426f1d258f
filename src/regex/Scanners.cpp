/*
 * Cuts pattern text into pieces by measuring one construct at the front of a view and returning
 * its length, where 0 means no complete one was there. The group and alternative scanners step
 * over escapes and bracket expressions so that a "(" or "|" inside them does not count.
 * cutNextToken and cutNextGroup add the quantifier that follows a token, and raise the pattern
 * fault when a second quantifier follows the first.
 */
#include "regex/Scanners.h"

#include "regex/PatternFault.h"
#include "regex/RegExprError.h"

namespace lumen::regex {

size_t squareBracketsLength(Text p) {
    if (p.empty() || p[0] != u'[')
        return 0;
    const bool negated = p.size() > 1 && p[1] == u'^';
    // A "]" closes only from the third character on (fourth after "[^").
    const size_t firstClosing = negated ? 3 : 2;
    // For "[]]", the "]" at index 1 is a member and the one at index 2 closes the expression,
    // giving 3.
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] == u'\\') {
            // Skips the escaped character, so "\]" never closes the expression.
            ++i;
        } else if (p[i] == u']' && i >= firstClosing) {
            return i + 1;
        }
    }
    return 0;
}

size_t parenthesesLength(Text p) {
    if (p.empty() || p[0] != u'(')
        return 0;
    int depth = 0;
    bool inBrackets = false;
    // Parentheses inside brackets do not count, so "(a[)]b)" closes only at its last character,
    // giving 7.
    for (size_t i = 0; i < p.size(); ++i) {
        const char16_t c = p[i];
        if (c == u'(') {
            depth += inBrackets ? 0 : 1;
        } else if (c == u')') {
            if (!inBrackets && --depth == 0)
                return i + 1;
        } else if (static_cast<char16_t>(c - u'[') <= 2) { // "[", "\\" or "]"
            if (c == u'\\')
                ++i;
            else
                inBrackets = c == u'[';
        }
    }
    return 0;
}

size_t curlyBracketsLength(Text p) {
    if (p.empty() || p[0] != u'{')
        return 0;
    // There is no nesting: the first "}" anywhere closes, so "{2,3}x" gives 5.
    const size_t close = p.find(u'}');
    return close == Text::npos ? 0 : close + 1;
}

size_t findAlternativeSplit(Text p) {
    // A pattern without "|" is answered without walking it.
    if (p.find(u'|') == Text::npos)
        return Text::npos;
    size_t i = 0;
    while (i < p.size()) {
        const char16_t c = p[i];
        if (c == u'|')
            return i;
        size_t step = 1;
        if (c == u'(') {
            // Whole groups are skipped, so "(a|b)|c" is split at index 5.
            step = parenthesesLength(p.substr(i));
        } else if (c == u'[') {
            step = squareBracketsLength(p.substr(i));
        } else if (c == u'\\') {
            step = 2;
        }
        i += step == 0 ? 1 : step; // an unbalanced "(" or "[" is skipped as one character
    }
    return Text::npos;
}

bool isQuantifierNext(Text p) {
    if (p.empty())
        return false;
    const char16_t c = p[0];
    if (c == u'*' || c == u'+' || c == u'?')
        return true;
    // Only a later "}" is looked for, not what lies between it and the "{".
    return c == u'{' && p.find(u'}', 1) != Text::npos;
}

size_t quantifierLength(Text p) {
    // The pattern must not be empty, because p[0] is read unchecked. A "?" after the quantifier
    // makes it lazy, so "{2,3}?" gives 6 and "*?" gives 2.
    size_t n = p[0] == u'{' ? curlyBracketsLength(p) : 1;
    if (n < p.size() && p[n] == u'?')
        ++n;
    return n;
}

namespace {

TokenCut withQuantifier(Text p, size_t token) {
    if (token == 0)
        token = 1; // an unbalanced "(" or "[" stands for itself
    size_t quantifier = 0;
    if (isQuantifierNext(p.substr(token))) {
        quantifier = quantifierLength(p.substr(token));
        if (isQuantifierNext(p.substr(token + quantifier)))
            raisePatternFault(kErrBadPattern, u"GetNextRegExpr", u"Nested +?*{} in regular expression.");
    }
    return {token, quantifier};
}

} // namespace

TokenCut cutNextToken(Text p) {
    size_t token = 1;
    // p must not be empty. A lone backslash at the end is a one-character token.
    if (p[0] == u'\\') {
        token = p.size() >= 2 ? 2 : 1;
    } else if (p[0] == u'(') {
        token = parenthesesLength(p);
    } else if (p[0] == u'[') {
        token = squareBracketsLength(p);
    }
    return withQuantifier(p, token);
}

TokenCut cutNextGroup(Text p, size_t groupLength) {
    // A groupLength of 0 is taken as a one-character token.
    return withQuantifier(p, groupLength);
}

} // namespace lumen::regex
