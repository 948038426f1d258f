// The batch's address plan: counting up from the first address past held and used addresses,
// within the subnet; and the fields checked with the address page's rules, in its order.
#include "tasks/AddressPlan.h"
#include "camera/Addresses.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace lumen::tasks {
namespace {

uint32_t ip(const char* text) {
    return *camera::parseIPv4(QString::fromLatin1(text));
}

QStringList dotted(const std::vector<uint32_t>& addresses) {
    QStringList out;
    for (uint32_t a : addresses)
        out << camera::dottedIPv4(a);
    return out;
}

struct PlanCase {
    const char* why;
    const char* first;
    const char* mask;
    std::size_t cameras;
    std::vector<const char*> held, used;
    QStringList expected; // empty for some cameras: the subnet runs out
};

class AddressPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(AddressPlanTest, CountsUpWithinTheSubnet) {
    const PlanCase& c = GetParam();
    PlanRequest request{ip(c.first), ip(c.mask), c.cameras, {}};
    for (const char* h : c.held)
        request.held.insert(ip(h));
    std::set<uint32_t> used;
    for (const char* u : c.used)
        used.insert(ip(u));
    std::vector<uint32_t> asked;
    const AddressPlan plan = planAddresses(request, [&](const std::vector<uint32_t>& candidates) {
        std::vector<bool> answer;
        for (uint32_t a : candidates) {
            asked.push_back(a);
            answer.push_back(used.count(a) > 0);
        }
        return answer;
    });
    EXPECT_EQ(plan.ranOut, c.expected.isEmpty() && c.cameras > 0);
    EXPECT_EQ(dotted(plan.addresses), c.expected);
    const uint32_t broadcast = (request.first & request.mask) | ~request.mask;
    for (uint32_t a : asked) {
        EXPECT_FALSE(request.held.count(a))
            << "a held address is never probed: " << camera::dottedIPv4(a).toStdString();
        EXPECT_TRUE(a >= request.first && a < broadcast)
            << "probed outside the range: " << camera::dottedIPv4(a).toStdString();
    }
    EXPECT_EQ(std::set<uint32_t>(asked.begin(), asked.end()).size(), asked.size())
        << "each address probed once";
}

INSTANTIATE_TEST_SUITE_P(
    Plans, AddressPlanTest,
    ::testing::Values(
        // Listed cameras' addresses and used ones are skipped; the rest follow in order.
        PlanCase{"skips held and used",
                 "192.168.0.20",
                 "255.255.255.0",
                 4,
                 {"192.168.0.20", "192.168.0.22"},
                 {"192.168.0.23"},
                 {"192.168.0.21", "192.168.0.24", "192.168.0.25", "192.168.0.26"}},
        PlanCase{"a run of used addresses",
                 "10.0.0.1",
                 "255.0.0.0",
                 2,
                 {},
                 {"10.0.0.1", "10.0.0.2", "10.0.0.3"},
                 {"10.0.0.4", "10.0.0.5"}},
        // The end of the subnet: up to the last host, never the broadcast address.
        PlanCase{"fills the subnet to its last host",
                 "192.168.0.253",
                 "255.255.255.0",
                 2,
                 {},
                 {},
                 {"192.168.0.253", "192.168.0.254"}},
        PlanCase{"one camera too many", "192.168.0.253", "255.255.255.0", 3, {}, {}, {}},
        PlanCase{"used addresses make it run out",
                 "192.168.0.250",
                 "255.255.255.0",
                 3,
                 {"192.168.0.251"},
                 {"192.168.0.252", "192.168.0.254"},
                 {}},
        PlanCase{"a /30 holds two hosts",
                 "172.16.0.1",
                 "255.255.255.252",
                 2,
                 {},
                 {},
                 {"172.16.0.1", "172.16.0.2"}},
        // Counting crosses a byte boundary within a larger subnet.
        PlanCase{"past .255 within a /16",
                 "172.16.0.254",
                 "255.255.0.0",
                 3,
                 {"172.16.0.255"},
                 {},
                 {"172.16.0.254", "172.16.1.0", "172.16.1.1"}},
        PlanCase{"no cameras, nothing asked", "192.168.0.20", "255.255.255.0", 0, {}, {}, {}}),
    [](const auto& info) {
        std::string name = info.param.why;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(AddressPlan, AddressesTheProbeLeavesUnansweredCountAsUsed) {
    int calls = 0;
    // The first answer is one short: its last address stays unanswered.
    const AddressPlan plan =
        planAddresses({ip("10.0.0.1"), ip("255.255.255.0"), 2, {}}, [&](const std::vector<uint32_t>& c) {
            return std::vector<bool>(c.size() - (calls++ == 0 ? 1 : 0), false);
        });
    EXPECT_EQ(dotted(plan.addresses), (QStringList{"10.0.0.1", "10.0.0.3"}));
    EXPECT_EQ(dotted(plan.inUse), QStringList{"10.0.0.2"});
}

struct FieldCase {
    BatchAddressFields fields;
    AddressField expected;
};

class BatchFieldsTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(BatchFieldsTest, FirstFieldThatBreaksTheRules) {
    regex::RegExprEngine engine;
    const AddressRules rules(engine);
    EXPECT_EQ(firstInvalidField(rules, GetParam().fields), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BatchFieldsTest,
    ::testing::Values(
        FieldCase{{"192.168.1.10", "255.255.255.0", "192.168.1.1", "8.8.8.8", ""}, AddressField::None},
        FieldCase{{"192.168.1.10", "255.255.255.0", "", "", ""}, AddressField::None}, // empty: none
        // The first address as typed: a space or a host-less address is refused before the mask.
        FieldCase{{" 192.168.1.10", "bad", "", "", ""}, AddressField::First},
        FieldCase{{"127.0.0.5", "255.0.0.0", "", "", ""}, AddressField::First},
        FieldCase{{"192.168.1.10", "255.0.255.0", "", "", ""}, AddressField::Mask},
        // Within its subnet, only after the mask is known.
        FieldCase{{"192.168.1.255", "255.255.255.0", "", "", ""}, AddressField::First},
        FieldCase{{"192.168.1.10", "255.255.255.0", "192.168.2.1", "", ""}, AddressField::Gateway},
        FieldCase{{"192.168.1.10", "255.255.255.0", "192.168.1.10", "", ""}, AddressField::Gateway},
        FieldCase{{"192.168.1.10", "255.255.255.0", "192.168.1.1", "8.8.8", ""}, AddressField::DNS1},
        FieldCase{{"192.168.1.10", "255.255.255.0", "192.168.1.1", "8.8.8.8", "1.1.1.256"},
                  AddressField::DNS2}));

} // namespace
} // namespace lumen::tasks
