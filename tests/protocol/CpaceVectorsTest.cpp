// CPace against the draft's published vectors for ristretto255 with SHA-512 (draft-irtf-cfrg-cpace-21,
// appendix B.3), step by step and through CpaceParty with the vectors' fixed scalars. The draft
// publishes no confirmation tags; those are checked against its section on key confirmation with HMAC
// written out by hand.
#include "protocol/Cpace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace lumen::protocol::cpace;

namespace {

// Reads pairs of hex digits; an odd last character is ignored, and a non-hex pair makes std::stoi
// throw.
Bytes hex(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

// N must match the text: fixed<32> needs exactly 64 hex digits.
template <std::size_t N> std::array<uint8_t, N> fixed(std::string_view text) {
    const Bytes bytes = hex(text);
    // Runs while the constants below are built, before any test: a mistyped vector stops the program.
    if (bytes.size() != N)
        throw std::invalid_argument("a vector of the wrong length: " + std::string(text));
    std::array<uint8_t, N> out;
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// The characters only, without a terminating zero.
Bytes text(std::string_view chars) {
    return {chars.begin(), chars.end()};
}

// The vectors, as the draft prints them.
const Bytes Prs = text("Password");
const Bytes Ci = hex("0b415f696e69746961746f720b425f726573706f6e646572");
const Bytes Sid = hex("7e4b4791d6a8ef019b936c79fb7f2c57");
const Bytes Ada = text("ADa");
const Bytes Adb = text("ADb");
const Bytes GeneratorString = hex("11435061636552697374726574746f3235350850617373776f726464"
                                  "00000000000000000000000000000000000000000000000000000000"
                                  "00000000000000000000000000000000000000000000000000000000"
                                  "00000000000000000000000000000000000000000000000000000000"
                                  "00000000000000000000000000000000180b415f696e69746961746f"
                                  "720b425f726573706f6e646572107e4b4791d6a8ef019b936c79fb7f"
                                  "2c57");
const Element G = fixed<32>("222b6b195fe84b1652badb6f6a3ae3d24341e7306967f0b8115b40d5"
                            "698c7e56");
const Scalar ScalarYa = fixed<32>("da3d23700a9e5699258aef94dc060dfda5ebb61f02a5ea77fad53f4f"
                                  "f0976d08");
const Element Ya = fixed<32>("d6bac480f2c386c394efc7c47adb9925dcd2630b64f240c50f8d0eec"
                             "482b9157");
const Scalar ScalarYb = fixed<32>("d2316b454718c35362d83d69df6320f38578ed5984651435e2949762"
                                  "d900b80d");
const Element Yb = fixed<32>("3ea7e0b19560d7c0b0f5734f63b955286dfa8232b5ebe63324e2d9e7"
                             "433f7258");
const Element K = fixed<32>("80b69a8a76457ab6a4d7f887a4bf6b55a2f80ac19c333f917a05fc98"
                            "87c8b40f");
// transcript_ir(Ya, ADa, Yb, ADb): lv_cat(Ya, ADa) is its first 37 bytes, lv_cat(Yb, ADb) the rest.
const Bytes TranscriptIr = hex("20d6bac480f2c386c394efc7c47adb9925dcd2630b64f240c50f8d0e"
                               "ec482b915703414461203ea7e0b19560d7c0b0f5734f63b955286dfa"
                               "8232b5ebe63324e2d9e7433f725803414462");
const Isk IskIr = fixed<64>("b69effbf61b51d56401c0f65601abe428de8206feaaf0e32198896dc"
                            "ae7b35cd2b38950a39dfd5d4a79164614c2984f7daa460b588c1e80c"
                            "3fa2068af7900447");

// libsodium's one-shot SHA-512, giving 64 bytes.
Bytes sha512(const Bytes& data) {
    Bytes out(crypto_hash_sha512_BYTES);
    crypto_hash_sha512(out.data(), data.data(), data.size());
    return out;
}

// RFC 2104 over SHA-512 alone (128-byte block), so that the check does not share libsodium's HMAC with
// the code under test.
Bytes hmacSha512(const Bytes& key, const Bytes& message) {
    // The key must be at most the 128-byte block; the 64-byte macKey below fits, so the RFC's
    // hashing of longer keys is not needed.
    Bytes inner(128, 0x36), outer(128, 0x5c);
    for (std::size_t i = 0; i < key.size(); ++i) {
        inner[i] ^= key[i];
        outer[i] ^= key[i];
    }
    inner.insert(inner.end(), message.begin(), message.end());
    // Inner hash over (key XOR 0x36 pad) and the message, outer hash over (key XOR 0x5c pad) and
    // the inner hash.
    const Bytes innerHash = sha512(inner);
    outer.insert(outer.end(), innerHash.begin(), innerHash.end());
    return sha512(outer);
}

} // namespace

TEST(CpaceVectors, ChannelIdentifierPutsTheInitiatorFirst) {
    // The initiator's identity must come first; swapped arguments would not give Ci.
    EXPECT_EQ(channelIdentifier(text("A_initiator"), text("B_responder")), Ci);
}

TEST(CpaceVectors, Generator) {
    EXPECT_EQ(generatorString(Prs, Ci, Sid), GeneratorString);
    // Checking the hash of the string separates a wrong generator string from a wrong mapping of
    // its hash to G.
    EXPECT_EQ(sha512(GeneratorString), hex("da6d3ddc8802fca9058755ffd3ebde08a9c2c74945901a258482a288"
                                           "b6663af06bf645c93cd1c51512307199c80e84908916d983b34af772"
                                           "05f90851a657ee27"));
    EXPECT_EQ(generator(Prs, Ci, Sid), G);
}

TEST(CpaceVectors, SharesSecretPointAndIntermediateKey) {
    EXPECT_EQ(scalarMult(ScalarYa, G), Ya);
    EXPECT_EQ(scalarMult(ScalarYb, G), Yb);
    // Both orders must reach the same K: ScalarYa times Yb and ScalarYb times Ya.
    EXPECT_EQ(scalarMult(ScalarYa, Yb), K);
    EXPECT_EQ(scalarMult(ScalarYb, Ya), K);
    // Derived from sid, K and both shares with their associated data, the initiator's first.
    EXPECT_EQ(intermediateKey(Sid, K, Ya, Ada, Yb, Adb), IskIr);
}

TEST(CpaceVectors, ScalarMultRefusesInvalidEncodingsAndTheIdentity) {
    const Scalar s = fixed<32>("7cd0e075fa7955ba52c02759a6c90dbbfc10e6d40aea8d283e407d88"
                               "cf538a05");
    struct Case {
        const char* name;
        Scalar scalar;
        Element x;
        std::optional<Element> expected;
    };
    // The second point differs from the valid one only in its first byte; scalarMult must return
    // nothing for it, for the identity and for a zero scalar.
    const Case cases[] = {
        {"valid", s,
         fixed<32>("2c3c6b8c4f3800e7aef6864025b4ed79bd599117e427c41bd47d93d6"
                   "54b4a51c"),
         fixed<32>("7c13645fe790a468f62c39beb7388e541d8405d1ade69d1778c5fe3e"
                   "7f6b600e")},
        {"not an element (Y_i1)", s,
         fixed<32>("2b3c6b8c4f3800e7aef6864025b4ed79bd599117e427c41bd47d93d6"
                   "54b4a51c"),
         std::nullopt},
        {"the identity (Y_i2)", s, Element{}, std::nullopt},
        {"zero scalar", Scalar{}, G, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalarMult(c.scalar, c.x), c.expected) << c.name;
    // Unlike scalarMult, a zero scalar here throws rather than returning empty.
    EXPECT_THROW(CpaceParty::withScalar(Role::Initiator, Scalar{}, Prs, Sid, Ci), std::invalid_argument);
}

TEST(CpaceVectors, PartiesWithTheVectorsScalarsReproduceThemAndConfirmAsTheDraftDescribes) {
    CpaceParty a = CpaceParty::withScalar(Role::Initiator, ScalarYa, Prs, Sid, Ci, Ada);
    CpaceParty b = CpaceParty::withScalar(Role::Responder, ScalarYb, Prs, Sid, Ci, Adb);
    EXPECT_EQ(a.share(), Ya);
    EXPECT_EQ(b.share(), Yb);
    // Each side finishes with the peer's associated data and must reach the vector's ISK.
    EXPECT_EQ(b.finish(a.share(), Ada), IskIr);
    EXPECT_EQ(a.finish(b.share(), Adb), IskIr);

    // mac_key = H(b"CPaceMac" || sid || ISK); Ta = MAC(mac_key, lv_cat(Ya, ADa)), Tb likewise over
    // lv_cat(Yb, ADb); the MAC here is HMAC-SHA-512.
    Bytes keyText = text("CPaceMac");
    keyText.insert(keyText.end(), Sid.begin(), Sid.end());
    keyText.insert(keyText.end(), IskIr.begin(), IskIr.end());
    const Bytes macKey = sha512(keyText);
    // 37 bytes: a one-byte length and the 32-byte Ya, then a one-byte length and the 3 bytes of
    // ADa.
    const Bytes ta = hmacSha512(macKey, Bytes(TranscriptIr.begin(), TranscriptIr.begin() + 37));
    const Bytes tb = hmacSha512(macKey, Bytes(TranscriptIr.begin() + 37, TranscriptIr.end()));
    // Tags are read after both finish calls, since they are compared with MACs keyed from the ISK.
    const Tag aTag = a.confirmation(), bTag = b.confirmation();
    EXPECT_EQ(Bytes(aTag.begin(), aTag.end()), ta);
    EXPECT_EQ(Bytes(bTag.begin(), bTag.end()), tb);
    EXPECT_TRUE(a.peerConfirmed(bTag));
    EXPECT_TRUE(b.peerConfirmed(aTag));
    // a's own tag is computed over Ya and ADa, while a expects Tb over Yb and ADb, so returning
    // aTag to a must fail.
    EXPECT_FALSE(a.peerConfirmed(aTag)) << "a reflected tag must not pass";
}
