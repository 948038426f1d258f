#include "JsonUtf16.h"

#include <gtest/gtest.h>

namespace lumen::regex::testing {
namespace {

TEST(JsonUtf16, LoneSurrogateEscapesSurviveTheJsonParser) {
    const std::string line = R"({"t": "a\ud800b\uDC01\ud83d\ude00\\ud800"})";
    const std::string safe = protectLoneSurrogates(line);
    EXPECT_EQ(safe.find("\\ud800b"), std::string::npos);
    EXPECT_NE(safe.find("\\ud83d\\ude00"), std::string::npos); // a real pair stays as it is
    EXPECT_NE(safe.find("\\\\ud800"), std::string::npos);      // an escaped backslash is no escape
}

TEST(JsonUtf16, DecodesUtf8AndProtectedSurrogates) {
    EXPECT_EQ(toUtf16("a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"), u"a\u00e9\u4e2d\U0001F600");
    EXPECT_EQ(toUtf16("\xf4\x8f\x80\x80"), std::u16string(1, u'\xD800')); // U+10F000
}

} // namespace
} // namespace lumen::regex::testing
