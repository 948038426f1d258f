// Login info texts keep their form.
#include "protocol/Auth.h"

#include <gtest/gtest.h>

using namespace lumen::protocol;

TEST(Auth, LoginInfoText) {
    auth::Salt salt{};
    salt[0] = 0xAB;
    salt[7] = 0x0F;
    const auto info = auth::makeLoginInfo(1, salt);
    // Ten dot-separated uppercase hex bytes: the 1 shows as 00.01, salt[0] as the third byte and
    // salt[7] as the tenth.
    EXPECT_EQ(auth::loginInfoText(info), "00.01.AB.00.00.00.00.00.00.0F");
    // Lowercase digits parse to the same info.
    EXPECT_EQ(auth::parseLoginInfo("00.01.ab.00.00.00.00.00.00.0F"), info);
    EXPECT_TRUE(auth::isZeroLoginInfo(*auth::parseLoginInfo("00.00.00.00.00.00.00.00.00.00")));
    // Refused: empty, too few bytes, a non-hex digit, dashes as separators.
    for (const char* bad : {"", "00.01", "00.01.AB.00.00.00.00.00.00.0G", "00-01-AB-00-00-00-00-00-00-0F"})
        EXPECT_FALSE(auth::parseLoginInfo(bad)) << bad;
}
