#include "tasks/AddressRules.h"

#include <gtest/gtest.h>

namespace lumen::tasks {
namespace {

struct AddressCase {
    const char* text;
    bool address;     // pattern and groups 0..255
    bool hostAddress; // also an address one camera can have
    bool subnetMask;  // also ones then zeros, 1 to 30 ones
};

class AddressRulesTest : public ::testing::TestWithParam<AddressCase> {
protected:
    regex::RegExprEngine engine;
    AddressRules rules{engine};
};

TEST_P(AddressRulesTest, JudgesTheText) {
    const AddressCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(rules.isAddress(text), c.address);
    EXPECT_EQ(rules.isHostAddress(text), c.hostAddress);
    EXPECT_EQ(rules.isSubnetMask(text), c.subnetMask);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressRulesTest,
    ::testing::Values(
        // hosts, from the lowest to the highest unicast address; a leading zero is allowed
        AddressCase{"192.168.0.20", true, true, false}, AddressCase{"01.1.1.1", true, true, false},
        AddressCase{"1.0.0.0", true, true, false}, AddressCase{"126.255.255.255", true, true, false},
        AddressCase{"128.0.0.1", true, true, false}, AddressCase{"223.255.255.254", true, true, false},
        // whether .255 or .0 is a host depends on the mask (AddressRulesSubnet below)
        AddressCase{"192.168.0.255", true, true, false},
        // "this network", loopback, multicast, reserved and broadcast name no single host
        AddressCase{"0.0.0.0", true, false, false}, AddressCase{"00.0.0.0", true, false, false},
        AddressCase{"0.1.2.3", true, false, false}, AddressCase{"127.0.0.1", true, false, false},
        AddressCase{"127.255.255.254", true, false, false}, AddressCase{"224.0.0.1", true, false, false},
        AddressCase{"239.255.255.250", true, false, false}, AddressCase{"240.0.0.1", true, false, false},
        AddressCase{"255.255.255.255", true, false, false},
        // masks: contiguous ones, 1 to 30 of them
        AddressCase{"255.255.255.0", true, false, true}, AddressCase{"255.255.0.0", true, false, true},
        AddressCase{"128.0.0.0", true, true, true}, AddressCase{"255.255.255.252", true, false, true},
        AddressCase{"255.255.255.254", true, false, false}, AddressCase{"255.0.255.0", true, false, false},
        AddressCase{"0.255.255.255", true, false, false}, AddressCase{"255.255.255.1", true, false, false},
        // a group above 255 passes the pattern and fails the group test
        AddressCase{"192.168.0.256", false, false, false}, AddressCase{"299.1.1.1", false, false, false},
        // the pattern: a three-digit group starts with 1 or 2; exactly four groups
        AddressCase{"300.1.1.1", false, false, false}, AddressCase{"010.1.1.1", false, false, false},
        AddressCase{"1.2.3", false, false, false}, AddressCase{"1.2.3.4.5", false, false, false},
        AddressCase{"a.b.c.d", false, false, false}, AddressCase{" 10.0.0.1", false, false, false},
        AddressCase{"10.0.0.1 ", false, false, false}, AddressCase{"1..2.3", false, false, false},
        // the empty text passes the pattern and is nothing else
        AddressCase{"", true, false, false}));

struct SubnetCase {
    const char* ip;
    const char* mask;
    const char* gateway;
    bool networkOrBroadcast; // ip is the first or last address of its subnet
    bool gatewayFits;        // 0.0.0.0, or another address of ip's subnet
};

class AddressRulesSubnet : public ::testing::TestWithParam<SubnetCase> {
protected:
    regex::RegExprEngine engine;
    AddressRules rules{engine};
};

TEST_P(AddressRulesSubnet, JudgesTheAddressWithinItsSubnet) {
    const SubnetCase& c = GetParam();
    EXPECT_EQ(rules.isNetworkOrBroadcast(c.ip, c.mask), c.networkOrBroadcast);
    EXPECT_EQ(rules.isGatewayFor(c.gateway, c.ip, c.mask), c.gatewayFits);
}

INSTANTIATE_TEST_SUITE_P(
    Subnets, AddressRulesSubnet,
    ::testing::Values(SubnetCase{"192.168.0.20", "255.255.255.0", "192.168.0.1", false, true},
                      // the network and the broadcast address of a /24, and the same texts inside a /16
                      SubnetCase{"192.168.0.255", "255.255.255.0", "192.168.0.1", true, true},
                      SubnetCase{"192.168.0.0", "255.255.255.0", "192.168.0.1", true, true},
                      SubnetCase{"192.168.0.255", "255.255.0.0", "192.168.0.1", false, true},
                      SubnetCase{"192.168.1.0", "255.255.0.0", "192.168.1.1", false, true},
                      // a /30 has two hosts
                      SubnetCase{"10.0.0.5", "255.255.255.252", "10.0.0.6", false, true},
                      SubnetCase{"10.0.0.4", "255.255.255.252", "10.0.0.5", true, true},
                      SubnetCase{"10.0.0.7", "255.255.255.252", "10.0.0.5", true, true},
                      SubnetCase{"10.0.0.5", "255.255.255.252", "10.0.0.9", false, false},
                      // no gateway, however written; a gateway elsewhere, or at the camera's own address
                      SubnetCase{"192.168.0.20", "255.255.255.0", "0.0.0.0", false, true},
                      SubnetCase{"192.168.0.20", "255.255.255.0", "00.0.0.0", false, true},
                      SubnetCase{"192.168.0.20", "255.255.255.0", "192.168.1.1", false, false},
                      SubnetCase{"192.168.0.20", "255.255.255.0", "10.0.0.1", false, false},
                      SubnetCase{"192.168.0.20", "255.255.255.0", "192.168.0.20", false, false},
                      SubnetCase{"192.168.0.20", "255.255.255.0", "192.168.00.20", false, false},
                      SubnetCase{"10.1.2.3", "255.0.0.0", "10.200.0.1", false, true},
                      // a text that is no address fits nothing
                      SubnetCase{"192.168.0.20", "255.255.255.0", "192.168.0.x", false, false}));

TEST(AddressRules, EmptyMeansNoAddress) {
    EXPECT_EQ(AddressRules::orNoAddress(""), "0.0.0.0");
    EXPECT_EQ(AddressRules::orNoAddress("10.0.0.1"), "10.0.0.1");
}

TEST(AddressRules, ConflictNamesTheAddressAsTyped) {
    EXPECT_EQ(ipConflictText("192.168.0.99"), "192.168.0.99\r\n IP conflict !!");
}

} // namespace
} // namespace lumen::tasks
