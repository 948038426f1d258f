// The engine against the plain text-rewriting model on many generated patterns and texts: every
// outcome (error number and description, or match bounds and every capture) must be identical.

#include "ReferenceMatcher.h"
#include "regex/RegExpr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lumen::regex {
namespace {

using testing::ReferenceOutcome;
using testing::referenceRegExpr;

// Fragments chosen to hit the quirks of the text form: quantifiers without a token, braces that
// reach past a group's end, markers next to quantifiers, look-aheads, back-references, classes.
const std::vector<std::u16string> kFragments = {
    u"a",     u"b",     u"ab",    u".",     u"^",     u"$",   u"(",      u")",      u"(?:",  u"(?=",
    u"(?!",   u"|",     u"*",     u"+",     u"?",     u"*?",  u"{",      u"}",      u"{2}",  u"{1,2}",
    u"{0,}",  u"{,1}",  u"{1.5}", u"{-1}",  u"{2,1}", u",",   u"[",      u"]",      u"[ab]", u"[^a]",
    u"[a-c]", u"[c-a]", u"[\\n]", u"[a-]",  u"\\1",   u"\\2", u"\\b",    u"\\B",    u"\\w",  u"\\d",
    u"\\s",   u"\\S",   u"\\n",   u"\\Z",   u"\\A",   u"\\",  u"-",      u"\\x41",  u"\\Q",  u"\\E",
    u"(a)",   u"(a|b)", u"()",    u"(?#c)", u"\\.",   u"A",   u"\u00e9", u"\u00c9",
};
const std::u16string kTextAlphabet = u"abAB\r\n -.\u00e9";

struct Generated {
    std::u16string pattern;
    std::u16string text;
    int32_t options;
};

Generated generate(std::mt19937& rng) {
    Generated g;
    const int pieces = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int i = 0; i < pieces; ++i)
        g.pattern += kFragments[std::uniform_int_distribution<size_t>(0, kFragments.size() - 1)(rng)];
    const int length = std::uniform_int_distribution<int>(0, 7)(rng);
    for (int i = 0; i < length; ++i)
        g.text += kTextAlphabet[std::uniform_int_distribution<size_t>(0, kTextAlphabet.size() - 1)(rng)];
    const int32_t options[] = {0, 0, 1, 2, 4, 5};
    g.options = options[std::uniform_int_distribution<int>(0, 5)(rng)];
    return g;
}

std::string show(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c >= 32 && c < 127)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<int>(c));
    }
    return out;
}

void expectSameOutcome(RegExprEngine& engine, const Generated& g) {
    const ReferenceOutcome want = referenceRegExpr(g.text, g.pattern, g.options);
    const std::string where =
        "pattern '" + show(g.pattern) + "' text '" + show(g.text) + "' options " + std::to_string(g.options);
    try {
        const int16_t found = engine.RegExpr(g.text, g.pattern, g.options);
        ASSERT_FALSE(want.errorNumber) << where << ": model raised " << show(want.errorDescription);
        ASSERT_EQ(found != 0, want.found) << where;
        if (!found)
            return;
        int32_t start = 0;
        int32_t length = 0;
        engine.RegExprIndex(-3, start, length);
        EXPECT_EQ(start, want.matchStart) << where;
        EXPECT_EQ(length, want.matchEnd - want.matchStart + 1) << where;
        for (int k = 1; k <= want.groupCount; ++k) {
            engine.RegExprIndex(k, start, length);
            EXPECT_EQ(start, want.groups[k][0]) << where << " group " << k;
            EXPECT_EQ(length, want.groups[k][1]) << where << " group " << k;
        }
    } catch (const RegExprError& e) {
        ASSERT_TRUE(want.errorNumber) << where << ": engine raised " << show(e.description());
        EXPECT_EQ(e.number(), *want.errorNumber) << where;
        EXPECT_EQ(e.description(), want.errorDescription) << where;
    }
}

TEST(Differential, GeneratedPatternsMatchTheTextModel) {
    std::mt19937 rng(20261213);
    RegExprEngine engine; // one engine throughout, so compiled patterns are reused as in the program
    RegExprEngine remembering(u"lumenstride", 0); // remembers failures from the first walk on
    for (int i = 0; i < 4000 && !HasFatalFailure(); ++i) {
        const Generated g = generate(rng);
        expectSameOutcome(engine, g);
        expectSameOutcome(remembering, g);
    }
}

TEST(Differential, RememberedFailuresKeepResultsAndDepthErrors) {
    // Backtracking-heavy cases small enough for the model, with failures remembered from the start.
    const Generated cases[] = {
        {u"(a+)+b", u"aaaaaaaaaaaa", 0},  {u"(a|aa)*c", u"aaaaaaaaaa", 0}, {u"(a*)*b", u"aaaa", 0},
        {u"(a?){8}a{8}", u"aaaaaaaa", 0}, {u"((a)|a)*\\2b", u"aaaaab", 0}, {u"(a|b)*\\1c", u"abababab", 0},
        {u"(.*)*x", u"abcabc", 0},        {u"(x+x+)+y", u"xxxxxxx", 0},    {u"(?=(a+)+b)a", u"aaaaaaab", 0},
    };
    RegExprEngine remembering(u"lumenstride", 0);
    for (const Generated& g : cases)
        expectSameOutcome(remembering, g);
}

TEST(Differential, TheModelGivesUpPastItsStepBudget) {
    // Exponential for the model, so the fuzz target gives it a budget; within it, outcomes are whole.
    const ReferenceOutcome gaveUp =
        referenceRegExpr(std::u16string(22, u'a') + u"c", u"(a|a|ab)*b", 0, 20000);
    EXPECT_TRUE(gaveUp.exhausted);
    EXPECT_FALSE(gaveUp.errorNumber);
    EXPECT_FALSE(gaveUp.found);
    const ReferenceOutcome finished = referenceRegExpr(u"xaab", u"(a|a|ab)*b", 0, 20000);
    EXPECT_FALSE(finished.exhausted);
    EXPECT_TRUE(finished.found);
    EXPECT_EQ(finished.matchStart, 2);
    EXPECT_EQ(finished.matchEnd, 4);
}

TEST(Differential, HandPickedQuirksMatchTheTextModel) {
    const Generated cases[] = {
        {u"(*a)", u"a", 0},     // the group's marker is what "*" repeats
        {u"(a{)}", u"a", 0},    // a brace opened in a group closes after it and swallows the marker
        {u"{*}", u"{{}", 0},    // "T T*" re-reads as a brace quantifier
        {u"**", u"**", 0},      // ... and here as a nested quantifier
        {u"(?:?=a)a", u"a", 0}, // an inner text that begins "?=" becomes a look-ahead
        {u"(a|ab)(c|bcd)(d*)", u"abcd", 0},
        {u"((a)|b)*", u"abab", 0},
        {u"(a)*\\1", u"aaa", 0},
        {u"(?=(a))\\1", u"a", 0},
        {u"(?!(a))b", u"b", 0},
        {u"x{1,3}?y", u"xxxy", 0},
        {u"(a{0,2}){2}", u"aaa", 0},
        {u"\\s+", u" \r\n\t", 0},
        {u"[\\n-a]", u"a", 0},
        {u"\\bA", u"\u212a", 1}, // the Kelvin sign lowers to "k", a word character
        {u"(a)|\\1b", u"b", 0},
        // Long rests holding bars, groups that never close and brackets holding "(": where each
        // node's alternatives split is answered from positions already scanned.
        {u"(a|ab|(c[({2,4-2]{1,2}|{162})72}|{1,2}|^,){162})7", u"", 0},
        {u"([(]|a){3}|b", u"b", 0},
        {u"(a|[(b){2}c|d", u"d", 0},
        {u"((a|b)(c|[(]){2}|x)|y", u"y", 0},
    };
    RegExprEngine engine;
    for (const Generated& g : cases)
        expectSameOutcome(engine, g);
}

TEST(Differential, LoopsNearTheDepthLimitMatchTheTextModel) {
    // Every text ends in "b", so each case is settled (or refused) at its first start position.
    const std::u16string patterns[] = {u"a*",    u"a*?b", u"(a*)b",   u".*b",   u"[^b]*b",
                                       u"a?a*b", u"a*b$", u"(?=a*)a", u"(a)*b", u"[ab]*?$"};
    RegExprEngine engine;
    for (const std::u16string& pattern : patterns) {
        for (size_t length : {330u, 497u, 498u, 499u, 500u})
            expectSameOutcome(engine, {pattern, std::u16string(length, u'a') + u"b", 0});
    }
}

TEST(Differential, SingleCharacterRepetitionsMatchTheTextModelAtEveryEdge) {
    // Every quantifier form over one-character tokens, greedy and lazy, with rests that backtrack,
    // refuse or accept, on runs that reach the depth limit at three levels a copy ({m,n}), two ("*",
    // "+") or one (the copies a count requires); a bracket member that faults on the character ending
    // the run; ignored case and "." taking line breaks.
    struct Form {
        std::u16string pattern;
        int32_t options;
        std::vector<size_t> lengths; // runs of "a" before the final "b"
    };
    const std::vector<size_t> threeLevels = {0, 331, 332, 333, 334};
    const std::vector<size_t> twoLevels = {0, 497, 498, 499, 500};
    const Form forms[] = {
        {u"[ab]{0,340}", 0, threeLevels},
        {u"[ab]{0,340}?b", 0, threeLevels},
        {u"a?a?[^x]{4,340}ab", 0, threeLevels},
        {u"[ac-a]{0,340}", 0, threeLevels},
        {u"[a]{0,331}b", 0, threeLevels},
        {u"a{2,}b", 0, twoLevels},
        {u"A+?b", 1, twoLevels},
        {u"[ac-a]*?b", 0, twoLevels},
        {u"[a-z]{1,3}a{0,9}$", 0, {0, 1, 5, 40}},
    };
    RegExprEngine engine;
    for (const Form& form : forms) {
        // Each leading "a" starts the repetition one level deeper.
        for (const std::u16string lead : {u"", u"a", u"aa"}) {
            for (size_t length : form.lengths)
                expectSameOutcome(engine,
                                  {lead + form.pattern, std::u16string(length, u'a') + u"b", form.options});
        }
    }
    // One level a required copy: each settled at the first start, right at the limit.
    const std::pair<std::u16string, size_t> required[] = {
        {u"a{999}", 999},  {u"a{1000}", 999},   {u"a{999}b", 999},
        {u"a{998}b", 998}, {u"\\w{998,}", 998}, {u"[ab]{997,}", 997},
    };
    for (const auto& [pattern, length] : required)
        expectSameOutcome(engine, {pattern, std::u16string(length, u'a') + u"b", 0});
    // Rests tried from the longest run back, some of them refusing the character they start on.
    expectSameOutcome(engine, {u"a*[b]*a", u"aa", 0});
    expectSameOutcome(engine, {u"[a-c]*bc", u"abcabca", 0});
    expectSameOutcome(engine, {u"[a-c]{2,5}[b-z]{1,2}", u"abcabca", 0});
    // Line breaks, ignored case and characters from 256 up in the middle of a run.
    expectSameOutcome(engine, {u".*b", u"aa\r\nab", 0});
    expectSameOutcome(engine, {u".{1,9}", u"a\r\n\u0130b", 2});
    expectSameOutcome(engine, {u".{0,9}b", u"a\r\nb", 0});
    expectSameOutcome(engine, {u"[a-k]{1,5}", u"AK\u212aB", 1});
    expectSameOutcome(engine, {u"\u00e9*?\u0130", u"\u00c9\u00e9\u0130", 1});
}

} // namespace
} // namespace lumen::regex
