// Login cryptography: tags bind the whole datagram and the nonce; sealed accounts open only with the
// one-time key; login info texts keep their form.
#include "camera/Auth.h"

#include <gtest/gtest.h>

using namespace lumen::camera;

namespace {

// Builds a SetItem request carrying a 32-byte zeroed Tag field, encodes it and signs the encoded
// bytes in place. The EXPECT_TRUE makes a failed signing fail the calling test instead of handing
// back an unsigned datagram.
wire::Bytes signedRequest(const auth::Key& key) {
    wire::Message m;
    m.header.op = wire::Op::SetItem;
    m.header.requestId = 7;
    m.setU32(wire::Field::Item, 52);
    m.setText(wire::Field::Value, "office");
    m.set(wire::Field::Tag, wire::Bytes(32, 0));
    auto d = *wire::encode(m);
    EXPECT_TRUE(auth::sign(d, key));
    return d;
}

} // namespace

TEST(Auth, TagCoversEveryByteAndTheBoundNonce) {
    const auto salt = auth::randomBytes<16>();
    const auto key = *auth::deriveKey("admin", salt, auth::minimumKdf());
    const auto other = *auth::deriveKey("admin2", salt, auth::minimumKdf());
    const auto d = signedRequest(key);
    EXPECT_TRUE(auth::verify(d, key));
    EXPECT_FALSE(auth::verify(d, other));
    // Flips the low bit of every byte in turn, header and tag included, so a byte left out of the
    // tag would let one tampered copy verify.
    for (std::size_t i = 0; i < d.size(); ++i) {
        auto tampered = d;
        tampered[i] ^= 0x01;
        EXPECT_FALSE(auth::verify(tampered, key)) << "byte " << i;
    }
    // Signing with a nonce binds it into the tag. The same bytes then verify only when that nonce
    // is given again, and verifying without it must fail.
    const std::array<uint8_t, 3> nonce = {1, 2, 3};
    auto bound = d;
    ASSERT_TRUE(auth::sign(bound, key, nonce));
    EXPECT_TRUE(auth::verify(bound, key, nonce));
    EXPECT_FALSE(auth::verify(bound, key));
}

TEST(Auth, UnsignableAndOutOfRangeInputsFail) {
    wire::Message m;
    auto d = *wire::encode(m);
    // An encoded message with no fields set cannot be signed, and verify refuses it as well.
    EXPECT_FALSE(auth::sign(d, auth::Key{}));
    EXPECT_FALSE(auth::verify(d, auth::Key{}));
    const auto salt = auth::randomBytes<16>();
    // The first KDF parameter at 0 is below its range, and memory one past MaxKdfMem is above it.
    // In both cases deriveKey returns an empty result.
    EXPECT_FALSE(auth::deriveKey("x", salt, {0, auth::minimumKdf().mem}));
    EXPECT_FALSE(auth::deriveKey("x", salt, {1, auth::MaxKdfMem + 1}));
}

TEST(Auth, SealedAccountOpensOnlyWithItsKeyPair) {
    const auto [pk, sk] = auth::boxKeyPair();
    const auto [pk2, sk2] = auth::boxKeyPair();
    const auto salt = auth::randomBytes<16>();
    const auto key = auth::randomBytes<32>();
    const auto sealed = auth::sealAccount(salt, key, pk);
    const auto opened = auth::openAccount(sealed, pk, sk);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->salt, salt);
    EXPECT_EQ(opened->key, key);
    // A different key pair cannot open the sealed account, and neither can the right pair when the
    // buffer is cut short by one byte.
    EXPECT_FALSE(auth::openAccount(sealed, pk2, sk2));
    EXPECT_FALSE(auth::openAccount(std::span(sealed).first(sealed.size() - 1), pk, sk));
}

// The text is ten dot-separated two-digit hex bytes: the scheme 1 written as 00.01, then the first
// eight salt bytes. salt[0]=0xAB lands in the third group and salt[7]=0x0F in the tenth.
TEST(Auth, LoginInfoText) {
    auth::Salt salt{};
    salt[0] = 0xAB;
    salt[7] = 0x0F;
    const auto info = auth::makeLoginInfo(1, salt);
    EXPECT_EQ(auth::loginInfoText(info), "00.01.AB.00.00.00.00.00.00.0F");
    // Parsing accepts lowercase hex digits and gives back the same info that makeLoginInfo built.
    EXPECT_EQ(auth::parseLoginInfo("00.01.ab.00.00.00.00.00.00.0F"), info);
    EXPECT_TRUE(auth::isZeroLoginInfo(*auth::parseLoginInfo("00.00.00.00.00.00.00.00.00.00")));
    // Rejected inputs: empty text, too few groups, a non-hex digit, and dashes in place of dots.
    for (const char* bad : {"", "00.01", "00.01.AB.00.00.00.00.00.00.0G", "00-01-AB-00-00-00-00-00-00-0F"})
        EXPECT_FALSE(auth::parseLoginInfo(bad)) << bad;
}
