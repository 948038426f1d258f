// The login exchange's building blocks: CPace agrees only on equal passwords, rejects degenerate
// shares, and the session sealing binds its associated data.
#include "protocol/Cpace.h"
#include "protocol/SessionCrypto.h"

#include <gtest/gtest.h>
#include <string>

using namespace lumen::protocol;
using cpace::CpaceParty;
using cpace::Role;

namespace {

std::vector<uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Optional keys, since finish returns nothing for a share it refuses.
struct Outcome {
    std::optional<cpace::Isk> initiatorKey, responderKey;
    bool initiatorTrustsResponder = false, responderTrustsInitiator = false;
};

// Both sides use the same sid and channel identifier. Each gives its own associated data at
// construction and the peer's to finish: b gets "ADa" and a gets "ADb". Confirmations are read
// only after both finish calls.
Outcome exchange(const std::string& initiatorPrs, const std::string& responderPrs) {
    const auto sid = bytes("0123456789abcdef");
    const auto ci = bytes("camera 00:05:5D:01:02:03 admin");
    CpaceParty a(Role::Initiator, bytes(initiatorPrs), sid, ci, bytes("ADa"));
    CpaceParty b(Role::Responder, bytes(responderPrs), sid, ci, bytes("ADb"));
    Outcome run;
    run.responderKey = b.finish(a.share(), bytes("ADa"));
    run.initiatorKey = a.finish(b.share(), bytes("ADb"));
    run.initiatorTrustsResponder = a.peerConfirmed(b.confirmation());
    run.responderTrustsInitiator = b.peerConfirmed(a.confirmation());
    return run;
}

} // namespace

TEST(Cpace, EqualPasswordsAgreeAndConfirmEachOther) {
    const Outcome run = exchange("the same key", "the same key");
    ASSERT_TRUE(run.initiatorKey && run.responderKey);
    EXPECT_EQ(*run.initiatorKey, *run.responderKey);
    EXPECT_TRUE(run.initiatorTrustsResponder);
    EXPECT_TRUE(run.responderTrustsInitiator);
}

TEST(Cpace, DifferentPasswordsNeitherAgreeNorConfirm) {
    const Outcome run = exchange("right key", "wrong key");
    // Wrong passwords still yield keys; the mismatch shows only as different keys and failed
    // confirmation.
    ASSERT_TRUE(run.initiatorKey && run.responderKey);
    EXPECT_NE(*run.initiatorKey, *run.responderKey);
    EXPECT_FALSE(run.initiatorTrustsResponder);
    EXPECT_FALSE(run.responderTrustsInitiator);
}

TEST(Cpace, EveryExchangeUsesFreshShares) {
    const auto sid = bytes("0123456789abcdef");
    // Same password and sid, so only fresh randomness can make the two shares differ.
    CpaceParty first(Role::Initiator, bytes("key"), sid, {});
    CpaceParty second(Role::Initiator, bytes("key"), sid, {});
    EXPECT_NE(first.share(), second.share()) << "a share must not be a function of the password alone";
}

TEST(Cpace, DegenerateSharesAreRefused) {
    CpaceParty a(Role::Initiator, bytes("key"), bytes("sid"), {});
    EXPECT_FALSE(a.finish(cpace::Element{})) << "the identity element";
    cpace::Element notAPoint;
    notAPoint.fill(0xff);
    EXPECT_FALSE(a.finish(notAPoint));
}

TEST(Cpace, LengthPrefixIsLeb128) {
    // Low seven bits first, high bit set while more follow: 300 is 0x2C plus 0x80, giving 0xAC,
    // then 300 >> 7 = 2 gives 0x02. Likewise 128 gives 0x80, 0x01.
    EXPECT_EQ(cpace::prependLength(std::vector<uint8_t>(0)), (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(cpace::prependLength(std::vector<uint8_t>(127)), (std::vector<uint8_t>{0x7f}));
    EXPECT_EQ(cpace::prependLength(std::vector<uint8_t>(128)), (std::vector<uint8_t>{0x80, 0x01}));
    EXPECT_EQ(cpace::prependLength(std::vector<uint8_t>(300)), (std::vector<uint8_t>{0xac, 0x02}));
}

TEST(SessionSealing, OpensOnlyUnderTheSameKeyAndAssociatedData) {
    const SymmetricKey key = randomKey();
    const auto text = bytes("SetItem 63 secret");
    const auto sealed = seal(key, text, bytes("header"));
    EXPECT_EQ(open(key, sealed, bytes("header")), text);
    EXPECT_FALSE(open(key, sealed, bytes("other header")));
    EXPECT_FALSE(open(randomKey(), sealed, bytes("header")));
    auto changed = sealed;
    // Flipping one bit of the sealed bytes must make open fail.
    changed.back() ^= 1;
    EXPECT_FALSE(open(key, changed, bytes("header")));
    // The same key, text and header seal to different bytes.
    EXPECT_NE(seal(key, text, bytes("header")), sealed) << "a fresh nonce each time";
}
