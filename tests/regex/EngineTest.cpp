// The public face of the engine: the accessors and the state they read, the error objects, and the
// validation call with the wizard's own patterns.

#include "regex/RegExpr.h"

#include <gtest/gtest.h>

#include <string>

namespace lumen::regex {
namespace {

// Four dot-separated numbers or, through "^$", the empty text. It is used both as a whole-text
// check and for the reuse test.
const std::u16string kDottedAddress =
    u"([1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}|^$)";

// Returns the RegExprError that call throws. When nothing is thrown it records a test failure and
// returns a placeholder error numbered 0.
RegExprError errorOf(auto&& call) {
    try {
        call();
    } catch (const RegExprError& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was raised";
    return RegExprError(0, u"", u"");
}

TEST(RegExprEngine, AccessorsRaiseBeforeAnyCallAndAfterAFailedSearch) {
    RegExprEngine engine;
    int32_t start = 0;
    int32_t length = 0;
    const RegExprError before = errorOf([&] { engine.RegExprResult(-3); });
    EXPECT_EQ(before.number(), 20051);
    EXPECT_EQ(
        before.description(),
        u"Error in RegExpr.RegExprResult: No match on last call to RegExpr, or RegExpr not called at all");
    EXPECT_EQ(
        errorOf([&] { engine.RegExprIndex(0, start, length); }).description(),
        u"Error in RegExpr.RegExprIndex: No match on last call to RegExpr, or RegExpr not called at all");

    // A result of -1 means found and 0 means not found. The failed second search discards the
    // first one's match, so the accessors raise again.
    ASSERT_EQ(engine.RegExpr(u"xaby", u"ab", 0), -1);
    ASSERT_EQ(engine.RegExpr(u"abc", u"x", 0), 0);
    EXPECT_EQ(errorOf([&] { engine.RegExprResult(-1); }).number(), 20051);
}

TEST(RegExprEngine, ErrorsCarrySourceDescriptionAndUtf8What) {
    // The name given to the constructor becomes the start of the error source, "wizard.RegExpr".
    RegExprEngine engine(u"wizard");
    const RegExprError e = errorOf([&] { engine.RegExpr(u"", u"\u00e9(", 0); });
    EXPECT_EQ(e.number(), 20052);
    EXPECT_EQ(e.source(), u"wizard.RegExpr");
    EXPECT_EQ(e.description(),
              u"Error in RegExpr.ProcessParentheses: Invalid regular expression: A closing ) "
              u"expected: \u00e9(");
    // what() is the UTF-8 form of the description: the é becomes the two bytes 0xC3 0xA9.
    EXPECT_STREQ(e.what(), "Error in RegExpr.ProcessParentheses: Invalid regular expression: A closing ) "
                           "expected: \xc3\xa9(");
    // The empty pattern accepts the empty text.
    EXPECT_EQ(RegExprEngine().RegExprCheck(u"", u"") ? 1 : 0, 1);
}

TEST(RegExprEngine, ErrorWhileMatchingLeavesNoResultAndTheNextCallRecovers) {
    RegExprEngine engine;
    ASSERT_EQ(engine.RegExpr(u"ab", u"(a)(b)", 0), -1);
    EXPECT_EQ(errorOf([&] { engine.RegExpr(u"aaa", u"(a*)*", 0); }).number(), 20052);
    EXPECT_EQ(errorOf([&] { engine.RegExprResult(1); }).number(), 20051);
    ASSERT_EQ(engine.RegExpr(u"xy", u"(y)", 0), -1);
    // The recovered match reads group 1 as "y", index 0 as integer 1, -2 as "x" and -1 as empty.
    EXPECT_EQ(engine.RegExprResult(1), RegExprValue::text(u"y"));
    EXPECT_EQ(engine.RegExprResult(0), RegExprValue::integer(1));
    EXPECT_EQ(engine.RegExprResult(-2), RegExprValue::text(u"x"));
    EXPECT_EQ(engine.RegExprResult(-1), RegExprValue::text(u""));
}

TEST(RegExprEngine, CapturesOfAFailedStartDoNotLeakIntoTheMatch) {
    RegExprEngine engine;
    // At position 1 group 1 captures "a" before "c" fails; the match at position 3 has only group 2.
    ASSERT_EQ(engine.RegExpr(u"abd", u"(a)bc|(d)", 0), -1);
    // A group that took no part in the match gives an empty RegExprValue.
    EXPECT_EQ(engine.RegExprResult(1), RegExprValue());
    EXPECT_EQ(engine.RegExprResult(2), RegExprValue::text(u"d"));
}

TEST(RegExprEngine, ReusedPatternsGiveTheSameAnswersAsFreshOnes) {
    // warm reuses its compiled pattern over three rounds, while cold is new for each text. Any
    // caching must not change an answer.
    RegExprEngine warm;
    for (int round = 0; round < 3; ++round) {
        for (const std::u16string text : {u"192.168.0.1", u"", u"1.2.3", u"300.1.1.1", u"192.168.0.1000"}) {
            RegExprEngine cold;
            EXPECT_EQ(warm.RegExprCheck(text, kDottedAddress), cold.RegExprCheck(text, kDottedAddress));
        }
    }
}

struct CheckCase {
    std::u16string pattern;
    std::u16string text;
    bool accepted;
};

// RegExprCheck accepts only when the match covers the whole text. For example, "admin_012" has
// nine characters, beyond {0,8}, and a leading or trailing space is refused even though the
// address inside would match.
TEST(RegExprCheck, WizardPatternsAcceptOnlyWholeTextFirstMatches) {
    const CheckCase cases[] = {
        {u"[A-Za-z0-9_]{0,8}", u"admin_01", true},
        {u"[A-Za-z0-9_]{0,8}", u"admin_012", false},
        {u"[A-Za-z0-9_]{0,8}", u"", true},
        {u"[A-Za-z0-9_]{0,8}", u"p\u00e4ss", false},
        {kDottedAddress, u"0.0.0.0", true},
        {kDottedAddress, u"192.168.1.", false},
        {kDottedAddress, u" 192.168.0.1", false},
        {kDottedAddress, u"192.168.0.1 ", false},
        {u"([A-Za-z0-9_]+|^$)", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {u"([A-Za-z0-9_]+|^$)", u"key 1", false},
    };
    RegExprEngine engine;
    for (const CheckCase& c : cases)
        EXPECT_EQ(engine.RegExprCheck(c.text, c.pattern), c.accepted)
            << std::string(c.pattern.begin(), c.pattern.end()) << " on "
            << std::string(c.text.begin(), c.text.end());
}

} // namespace
} // namespace lumen::regex
