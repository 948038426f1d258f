// Sizes at the edge of what the engine takes: the depth limit and its exact count, the longest texts
// and patterns the wizard's fields could produce, and huge brace counts.

#include "regex/RegExpr.h"

#include <gtest/gtest.h>

#include <string>

namespace lumen::regex {
namespace {

int errorNumber(RegExprEngine& engine, const std::u16string& text, const std::u16string& pattern) {
    try {
        engine.RegExpr(text, pattern, 0);
    } catch (const RegExprError& e) {
        return e.number();
    }
    return 0;
}

TEST(Limits, DepthLimitCountsTwoLevelsPerStarredCharacter) {
    RegExprEngine engine;
    EXPECT_TRUE(engine.RegExprCheck(std::u16string(499, u'\u00ff'), u"[\\x00-\\xff]*"));
    EXPECT_EQ(errorNumber(engine, std::u16string(500, u'a'), u"[\\x00-\\xff]*"), 20052);
    // A literal chain costs one level per token: 999 tokens fit, 1000 tokens plus nothing more do too
    // (the empty rest costs no level), 1001 do not.
    EXPECT_EQ(engine.RegExpr(std::u16string(1000, u'a'), std::u16string(1000, u'a'), 0), -1);
    EXPECT_EQ(errorNumber(engine, std::u16string(1001, u'a'), std::u16string(1001, u'a')), 20052);
    // A later start position that fails early is fine after an earlier one that stayed shallow.
    EXPECT_EQ(engine.RegExpr(std::u16string(2000, u'b') + u"a", u"a", 0), -1);
}

TEST(Limits, LongestTextsWithTheWizardPatternsStayQuickAndOnTheStack) {
    RegExprEngine engine;
    const std::u16string digits(32766, u'1');
    const std::u16string dotted =
        u"([1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}|^$)";
    EXPECT_FALSE(engine.RegExprCheck(digits, dotted));
    EXPECT_FALSE(engine.RegExprCheck(std::u16string(32766, u'-'), u"([A-Za-z0-9_]+|^$)"));
    EXPECT_FALSE(engine.RegExprCheck(std::u16string(32766, u'-'), u"[A-Za-z0-9_]{0,8}"));
    EXPECT_EQ(errorNumber(engine, digits, u"[\\x00-\\xff]*"), 20052);
}

TEST(Limits, LongPatternsAndHugeCountsAreRefusedOrMatchedWithoutExhaustion) {
    RegExprEngine engine;
    EXPECT_EQ(errorNumber(engine, std::u16string(1001, u'a'), std::u16string(32766, u'a')), 20052);
    EXPECT_EQ(engine.RegExpr(u"b", std::u16string(32766, u'a'), 0), 0);
    std::u16string nested;
    for (int i = 0; i < 10000; ++i)
        nested += u"(?:";
    nested += u"a" + std::u16string(10000, u')');
    EXPECT_EQ(errorNumber(engine, u"a", nested), 20052);
    EXPECT_EQ(errorNumber(engine, std::u16string(2000, u'a'), u"a{30000}"), 20052);
    EXPECT_EQ(engine.RegExpr(u"b", u"a{0,32767}b", 0), -1);
    EXPECT_EQ(engine.RegExpr(u"aab", u"a{99999999999,}|b", 0), -1);
}

TEST(Limits, RunawayBacktrackingEndsQuickly) {
    RegExprEngine engine;
    EXPECT_EQ(engine.RegExpr(std::u16string(60, u'a'), u"(a+)+b", 0), 0);
    EXPECT_EQ(engine.RegExpr(std::u16string(60, u'a') + u"!", u"(a|aa)+$", 0), 0);
    EXPECT_EQ(engine.RegExpr(std::u16string(40, u'a') + u"!", u"(a|a)*\\1$", 0), 0);
    EXPECT_EQ(engine.RegExpr(std::u16string(40, u'1') + u"x", u"([0-9][0-9]?)+$", 0), 0);
}

} // namespace
} // namespace lumen::regex
