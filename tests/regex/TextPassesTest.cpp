// The text passes before matching: escape expansion, group marking and the scanners, checked on the
// exact texts they produce.

#include "regex/BraceCount.h"
#include "regex/EscapeExpansion.h"
#include "regex/GroupCompiler.h"
#include "regex/PatternFault.h"
#include "regex/Scanners.h"

#include <gtest/gtest.h>

#include <string>

namespace lumen::regex {
namespace {

using std::u16string;

u16string ch(char16_t c) {
    return u16string(1, c);
}

struct Expansion {
    u16string pattern;
    u16string expanded;
};

TEST(EscapeExpansion, RewritesEscapesToPlainPatternText) {
    const u16string word = u"a-zA-Z0-9_" + ch(0x80) + ch(0xF8F8);
    const Expansion cases[] = {
        {u"\\d{3}", u"[0-9]{3}"},
        {u"[\\d_]", u"[0-9_]"},
        {u"[\\D]", u"[^0-9]"},
        {u"[a\\D]", u"[a^0-9]"},
        {u"\\w", u"[" + word + u"]"},
        {u"\\W", u"[^" + word + u"]"},
        {u"[\\s]", u"[ \\n\t\r\n]"},
        {u"\\S", u"[^ \\n\t\r\n]"},
        {u"\\x41", u"A"},
        {u"\\x2e", u"\\."},
        {u"\\x7", u"\\" + ch(7)},
        {u"\\xg", u"xg"},
        {u"\\xff", ch(0xFF)},
        {u"\\0101", u"A"},
        {u"\\012", u"\\\n"},
        {u"\\0", u"\\" + ch(0)},
        {u"\\09", u"\\" + ch(0) + u"9"},
        {u"\\cM", u"\\\r"},
        {u"\\cm", u"\\\r"},
        {u"\\c@", u"\\" + ch(0)},
        {u"a\\Q.*\\Eb", u"a\\.\\*b"},
        {u"\\Q1+1", u"1\\+1"},
        {u"\\Qa\\b", u"a\\\\b"},
        {u"[\\x00-\\xff]", u"[\\" + ch(0) + u"-" + ch(0xFF) + u"]"},
        {u"a\tb", u"a\\\tb"},
        {u"\\t\\f\\r\\a\\e", u"\\\t\\\n\\\r\\" + ch(7) + u"\\" + ch(27)},
        {u"\\b[\\b]", u"\\b[\\" + ch(8) + u"]"},
        {u"\\n\\A\\Z\\B\\1\\.\\\\", u"\\n\\A\\Z\\B\\1\\.\\\\"},
        {u"ab\\", u"ab\\"},
    };
    for (const Expansion& c : cases)
        EXPECT_EQ(expandEscapes(c.pattern), c.expanded) << std::string(c.pattern.begin(), c.pattern.end());
}

struct Refusal {
    u16string pattern;
    u16string procedure;
    u16string message;
};

void expectFault(const Refusal& c, u16string (*pass)(const u16string&)) {
    try {
        pass(c.pattern);
        ADD_FAILURE() << "no fault for " << std::string(c.pattern.begin(), c.pattern.end());
    } catch (const PatternFault& f) {
        EXPECT_EQ(f.procedure, c.procedure);
        EXPECT_EQ(f.message, c.message);
    }
}

u16string compileText(const u16string& p) {
    return processParentheses(expandEscapes(p)).text;
}

TEST(EscapeExpansion, RefusesBadControlAndOctalEscapes) {
    const Refusal cases[] = {
        {u"\\0777", u"ExpandEspaces", u"Invalid octal value in regular expression \\0777"},
        {u"\\c1", u"ExpandEspaces", u"Invalid control character in regular expression: \\c1"},
        {u"ab\\c", u"ExpandEspaces", u"Control character missing in regular expression: ab\\c"},
    };
    for (const Refusal& c : cases)
        expectFault(c, compileText);
}

TEST(PrintableRegExpr, DropsMarkersOutsideBracketsAndEscapes) {
    EXPECT_EQ(printableRegExpr(u"x(" + ch(1) + u"a" + ch(1) + u")"), u"x(a)");
    EXPECT_EQ(printableRegExpr(u"[" + ch(1) + u"]\\" + ch(2) + ch(3)), u"[" + ch(1) + u"]\\" + ch(2));
    EXPECT_EQ(printableRegExpr(u"[" + ch(1)), u"[");
}

TEST(GroupCompiler, NumbersGroupsInOpeningOrderAndWritesMarkers) {
    const u16string m1 = ch(1), m2 = ch(2), m3 = ch(3);
    const Expansion cases[] = {
        {u"(a)(b(c))", u"(" + m1 + u"a" + m1 + u")(" + m2 + u"b(" + m3 + u"c" + m3 + u")" + m2 + u")"},
        {u"(?:ab)+", u"(ab)+"},
        {u"a(?#note)b", u"ab"},
        {u"(?=x)y", u"(?=x)y"},
        {u"(?!x)y", u"(?!x)y"},
        {u"(?=(a))", u"(?=(" + m1 + u"a" + m1 + u"))"},
        {u"()", u"(" + m1 + m1 + u")"},
        {u"\\(a\\)[(]a)a]", u"\\(a\\)[(]a)a]"},
    };
    for (const Expansion& c : cases)
        EXPECT_EQ(compileText(c.pattern), c.expanded) << std::string(c.pattern.begin(), c.pattern.end());
    EXPECT_EQ(processParentheses(u"(a)(b(c))").groupCount, 3);
}

TEST(GroupCompiler, RefusesMalformedGroups) {
    u16string groups31, groups32;
    for (int i = 0; i < 31; ++i)
        groups31 += u"(a)";
    groups32 = groups31 + u"(a)";
    EXPECT_EQ(processParentheses(groups31).groupCount, 31);
    const Refusal cases[] = {
        {u"(?<n>x)", u"ProcessParentheses", u"Invalid extended regular expression syntax: (?<n>x)"},
        {u"(ab", u"ProcessParentheses", u"Invalid regular expression: A closing ) expected: (ab"},
        {u"x(a)(b", u"ProcessParentheses", u"Invalid regular expression: A closing ) expected: x(a)(b"},
        {u"((a)", u"ProcessParentheses", u"Invalid regular expression: A closing ) expected: ((a)"},
        {u"[ab", u"ProcessParentheses", u"Invalid regular expression: A closing ] expected."},
        {u"(x[ab)", u"ProcessParentheses", u"Invalid regular expression: A closing ) expected: (x[ab)"},
        {groups32, u"CreateMatch", u"Too many subexpressions in regular expression (max 31)."},
    };
    for (const Refusal& c : cases)
        expectFault(c, compileText);
}

TEST(GroupCompiler, DeepNestingNeitherRecursesNorRescans) {
    const size_t depth = 10000;
    u16string pattern;
    for (size_t i = 0; i < depth; ++i)
        pattern += u"(?:";
    pattern += u"a" + u16string(depth, u')');
    EXPECT_EQ(compileText(pattern), u16string(depth, u'(') + u"a" + u16string(depth, u')'));
}

TEST(Scanners, SplitAlternativeSkipsGroupsBracketsAndEscapes) {
    EXPECT_EQ(findAlternativeSplit(u"ab|cd|ef"), 2u);
    EXPECT_EQ(findAlternativeSplit(u"(a|b)c"), u16string::npos);
    EXPECT_EQ(findAlternativeSplit(u"[|]x"), u16string::npos);
    EXPECT_EQ(findAlternativeSplit(u"\\|x"), u16string::npos);
    EXPECT_EQ(findAlternativeSplit(u"(a|b)|c"), 5u);
}

struct Cut {
    u16string pattern;
    size_t token;
    size_t quantifier;
};

TEST(Scanners, CutNextTokenAndQuantifier) {
    const Cut cases[] = {
        {u"a*?b", 1, 2}, {u"[0-9]{1,2}x", 5, 5}, {u"a{2,3}?b", 1, 6}, {u"\\.+", 2, 1},
        {u"a{b", 1, 0},  {u"a{x}", 1, 3},        {u"*a", 1, 0},       {u"(a|b)+c", 5, 1},
        {u"\\", 1, 0},   {u"[]a]?", 4, 1},       {u"(ab", 1, 0},      {u"[ab", 1, 0},
    };
    for (const Cut& c : cases) {
        const TokenCut cut = cutNextToken(c.pattern);
        EXPECT_EQ(cut.tokenLength, c.token) << std::string(c.pattern.begin(), c.pattern.end());
        EXPECT_EQ(cut.quantifierLength, c.quantifier) << std::string(c.pattern.begin(), c.pattern.end());
    }
    for (const u16string p : {u"a**", u"a+*", u"a???", u"a{2}{3}"}) {
        try {
            cutNextToken(p);
            ADD_FAILURE() << "no nested-quantifier fault";
        } catch (const PatternFault& f) {
            EXPECT_EQ(f.procedure, u"GetNextRegExpr");
            EXPECT_EQ(f.message, u"Nested +?*{} in regular expression.");
        }
    }
}

TEST(BraceCount, ReadsLenientlyAndRoundsHalvesToEven) {
    const std::pair<u16string, int64_t> cases[] = {
        {u"3", 3},    {u"", 0},     {u"x", 0},   {u" 1 2 ", 12},
        {u"-1", -1},  {u"+4", 4},   {u"2.5", 2}, {u"3.5", 4},
        {u"1.49", 1}, {u"-0.5", 0}, {u"7x9", 7}, {u"1.2.3", 1},
        {u"--5", 0},  {u"1e3", 1},  {u"{2", 0},  {u"99999999999999999999", 1000000000000000},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(readBraceCount(text), value) << std::string(text.begin(), text.end());
}

} // namespace
} // namespace lumen::regex
