#include "app/AddressRules.h"

#include <gtest/gtest.h>

namespace lumen::app {
namespace {

struct AddressCase {
    const char* text;
    bool address;     // pattern and groups 0..255
    bool hostAddress; // also neither "" nor "0.0.0.0"
};

class AddressRulesTest : public ::testing::TestWithParam<AddressCase> {
protected:
    regex::RegExprEngine engine;
    AddressRules rules{engine};
};

TEST_P(AddressRulesTest, JudgesTheText) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(rules.isAddress(QString::fromUtf8(c.text)), c.address);
    EXPECT_EQ(rules.isHostAddress(QString::fromUtf8(c.text)), c.hostAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressRulesTest,
    ::testing::Values(AddressCase{"192.168.0.255", true, true}, AddressCase{"01.1.1.1", true, true},
                      AddressCase{"00.0.0.0", true, true}, AddressCase{"255.0.255.0", true, true},
                      // a group above 255 passes the pattern and fails the group test
                      AddressCase{"192.168.0.256", false, false}, AddressCase{"299.1.1.1", false, false},
                      // the pattern: a three-digit group starts with 1 or 2; exactly four groups
                      AddressCase{"300.1.1.1", false, false}, AddressCase{"010.1.1.1", false, false},
                      AddressCase{"1.2.3", false, false}, AddressCase{"1.2.3.4.5", false, false},
                      AddressCase{"a.b.c.d", false, false}, AddressCase{" 10.0.0.1", false, false},
                      AddressCase{"10.0.0.1 ", false, false}, AddressCase{"1..2.3", false, false},
                      // the empty text passes the pattern; neither it nor 0.0.0.0 is a host address
                      AddressCase{"", true, false}, AddressCase{"0.0.0.0", true, false}));

TEST(AddressRules, EmptyMeansNoAddress) {
    EXPECT_EQ(AddressRules::orNoAddress(""), "0.0.0.0");
    EXPECT_EQ(AddressRules::orNoAddress("10.0.0.1"), "10.0.0.1");
}

} // namespace
} // namespace lumen::app
