// The key-length rule and the key-length table, as tables of cases.

#include "pages/WirelessKeyRules.h"

#include <gtest/gtest.h>

namespace lumen::pages {
namespace {

// Each pair of encryption and key format has one key limit. An encryption outside 1..3 or a format
// outside 0..1 gives no limit (nullopt), not a number. For example, encryption 3 gives 64 with
// format 0 and 63 with format 1.
TEST(WirelessKeyRules, MaximumLengthByEncryptionAndFormat) {
    struct Case {
        int encryption, format;
        std::optional<int> limit;
    };
    const Case cases[] = {{1, 0, 10},
                          {1, 1, 5},
                          {2, 0, 26},
                          {2, 1, 13},
                          {3, 0, 64},
                          {3, 1, 63},
                          {0, 0, std::nullopt},
                          {0, 1, std::nullopt},
                          {-1, 0, std::nullopt},
                          {1, -1, std::nullopt},
                          {4, 0, std::nullopt}};
    // The streamed "encryption/format" text names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(keyMaxLength(c.encryption, c.format), c.limit) << c.encryption << "/" << c.format;
}

// Each row: a key length and the (encryption, format) pairs that accept it; every other pair of
// encryption -1..4 and format -1..2 must refuse it.
TEST(WirelessKeyRules, AcceptedLengths) {
    // Each length in lengths must be accepted by exactly the pairs in accepting, and by no other
    // pair.
    struct Row {
        std::vector<int> lengths;
        std::vector<std::pair<int, int>> accepting;
    };
    // 6 encryptions times 4 formats makes 24 pairs. They include out-of-range values, so refusal
    // outside the lists is checked too.
    std::vector<std::pair<int, int>> everyPair;
    for (int e = -1; e <= 4; ++e)
        for (int f = -1; f <= 2; ++f)
            everyPair.push_back({e, f});
    // This gives the 52 lengths from 8 to 62 other than 10, 13 and 26. Those three have rows of
    // their own because WEP pairs also accept them.
    std::vector<int> passPhrase;
    for (int n = 8; n <= 62; ++n)
        if (n != 10 && n != 13 && n != 26)
            passPhrase.push_back(n);
    // Length 0 is accepted by every pair. Encryption 0 accepts each fixed length under its
    // matching format, for example 10 under (0, 0) and 63 under (0, 1). A pass-phrase length is
    // accepted only by (3, 1).
    const Row rows[] = {
        {{0}, everyPair},
        {{5}, {{0, 1}, {1, 1}}},
        {{10}, {{0, 0}, {1, 0}, {3, 1}}},
        {{13}, {{0, 1}, {2, 1}, {3, 1}}},
        {{26}, {{0, 0}, {2, 0}, {3, 1}}},
        {{63}, {{0, 1}, {3, 1}}},
        {{64}, {{0, 0}, {3, 0}}},
        {passPhrase, {{3, 1}}},
        {{1, 4, 6, 7, 65, 600}, {}},
    };
    for (const Row& row : rows)
        for (int length : row.lengths)
            for (const auto& [e, f] : everyPair) {
                // The case is expected to pass only when std::find locates (e, f) among the row's
                // accepting pairs.
                const bool expected = std::find(row.accepting.begin(), row.accepting.end(),
                                                std::pair{e, f}) != row.accepting.end();
                EXPECT_EQ(keyLengthAccepted(length, e, f), expected)
                    << "length " << length << ", encryption " << e << ", format " << f;
            }
}

} // namespace
} // namespace lumen::pages
