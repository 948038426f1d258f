#include "app/FormatMAC.h"

#include <gtest/gtest.h>

namespace lumen::app {
namespace {

TEST(FormatMAC, DecimalPiecesBecomeTwoDigitHexGroups) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"0.5.93.1.2.3", "00 05 5D 01 02 03"},
        {"255.255.255.255.255.255", "FF FF FF FF FF FF"},
        {"10.11.12.13.14.15.99", "0A 0B 0C 0D 0E 0F"}, // pieces after the sixth are ignored
        // No formatted form: the text is kept as reported.
        {"1.2.3", "1.2.3"},
        {"", ""},
        {"0.5.x.1.2.3", "0.5.x.1.2.3"},
        {"0.5.-1.1.2.3", "0.5.-1.1.2.3"},
        {"0.5. 9.1.2.3", "0.5. 9.1.2.3"},
    };
    for (const auto& [mac, formatted] : cases)
        EXPECT_EQ(FormatMAC(mac), formatted) << mac.toStdString();
}

} // namespace
} // namespace lumen::app
