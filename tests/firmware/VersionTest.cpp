// The order of version texts (docs/firmware.md, "Versions"): every row is checked both ways round, so
// that the order is antisymmetric where it claims to be.
#include "firmware/Version.h"

#include <gtest/gtest.h>

namespace lumen::firmware {
namespace {

struct VersionCase {
    const char* older;
    const char* newer; // equal to older when `same`
    bool same = false;
};

const VersionCase Cases[] = {
    // Dotted numbers compare as numbers, not as text.
    {"1.2.0", "1.10.0"},
    {"1.9", "1.10"},
    {"2", "10"},
    {"1.2.3", "1.3"},
    {"0.9.99", "1.0"},
    {"99999999999999999999", "100000000000000000000"}, // beyond any integer type
    // A missing part is 0, leading zeros do not count.
    {"1.2", "1.2.0", true},
    {"1.02.0", "1.2", true},
    {"1.2", "1.2.0.1"},
    // A suffix ranks below the bare number, suffixes compare bytewise, no number below any number.
    {"1.2.0-rc1", "1.2.0"},
    {"1.2.0-rc1", "1.2.0-rc2"},
    {"1.2.0-beta", "1.2.0-rc1"},
    {"1.2.0", "1.2.1-rc1"},
    {"1.x", "1.0"},
    {"beta", "0"},
    {"1..2", "1.0.2"}, // an empty part has no number
};

TEST(Version, DottedNumbersCompareNumberByNumberAndOddTextsByTheDocumentedRule) {
    for (const VersionCase& row : Cases) {
        SCOPED_TRACE(std::string(row.older) + " vs " + row.newer);
        const QString older = QString::fromLatin1(row.older), newer = QString::fromLatin1(row.newer);
        if (row.same) {
            EXPECT_EQ(compareVersions(older, newer), std::weak_ordering::equivalent);
            EXPECT_EQ(compareVersions(newer, older), std::weak_ordering::equivalent);
        } else {
            EXPECT_EQ(compareVersions(older, newer), std::weak_ordering::less);
            EXPECT_EQ(compareVersions(newer, older), std::weak_ordering::greater);
        }
    }
}

} // namespace
} // namespace lumen::firmware
