#include "protocol/Cpace.h"

#include <sodium.h>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace lumen::protocol::cpace {

namespace {

constexpr std::string_view Dsi = "CPaceRistretto255";
constexpr std::string_view DsiIsk = "CPaceRistretto255_ISK";
constexpr std::string_view MacLabel = "CPaceMac";
constexpr std::size_t HashBlockBytes = 128; // SHA-512's input block

void ready() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

Bytes lengthPrefix(std::size_t n) {
    Bytes out;
    do {
        uint8_t byte = n & 0x7f;
        n >>= 7;
        if (n)
            byte |= 0x80;
        out.push_back(byte);
    } while (n);
    return out;
}

void append(Bytes& out, std::span<const uint8_t> data) {
    out.insert(out.end(), data.begin(), data.end());
}

void appendLv(Bytes& out, std::span<const uint8_t> data) {
    append(out, lengthPrefix(data.size()));
    append(out, data);
}

std::size_t lvSize(std::size_t size) {
    return lengthPrefix(size).size() + size;
}

std::size_t lvSize(std::span<const uint8_t> data) {
    return lvSize(data.size());
}

template <std::size_t N> void wipe(std::array<uint8_t, N>& data) {
    sodium_memzero(data.data(), data.size());
}

void wipe(Bytes& data) {
    sodium_memzero(data.data(), data.size());
}

std::array<uint8_t, 64> sha512(const Bytes& data) {
    std::array<uint8_t, 64> out;
    crypto_hash_sha512(out.data(), data.data(), data.size());
    return out;
}

} // namespace

// Buffers that take secrets are sized up front: a vector that grows frees its old storage unwiped.

Bytes generatorString(std::span<const uint8_t> prs, std::span<const uint8_t> ci,
                      std::span<const uint8_t> sid) {
    // The padding fills the first hash block so that DSI and PRS are absorbed on their own.
    const std::size_t used = lvSize(bytesOf(Dsi)) + lvSize(prs);
    const std::size_t padding = used + 1 < HashBlockBytes ? HashBlockBytes - 1 - used : 0;
    Bytes text;
    text.reserve(used + lvSize(padding) + lvSize(ci) + lvSize(sid));
    appendLv(text, bytesOf(Dsi));
    appendLv(text, prs);
    appendLv(text, Bytes(padding, 0));
    appendLv(text, ci);
    appendLv(text, sid);
    return text;
}

Element generator(std::span<const uint8_t> prs, std::span<const uint8_t> ci, std::span<const uint8_t> sid) {
    ready();
    Bytes text = generatorString(prs, ci, sid);
    auto hash = sha512(text);
    wipe(text);
    Element g;
    crypto_core_ristretto255_from_hash(g.data(), hash.data());
    wipe(hash);
    return g;
}

std::optional<Element> scalarMult(const Scalar& scalar, const Element& element) {
    ready();
    // Written in place and returned by name: K passes through here, and a copy left behind would not
    // be wiped.
    std::optional<Element> product(std::in_place);
    // libsodium refuses an encoding that is not a canonical element, and a product that is the identity.
    if (crypto_scalarmult_ristretto255(product->data(), scalar.data(), element.data()) != 0)
        return std::nullopt;
    return product;
}

Isk intermediateKey(std::span<const uint8_t> sid, const Element& k, const Element& shareInitiator,
                    std::span<const uint8_t> adInitiator, const Element& shareResponder,
                    std::span<const uint8_t> adResponder) {
    ready();
    Bytes text;
    text.reserve(lvSize(bytesOf(DsiIsk)) + lvSize(sid) + lvSize(k) + lvSize(shareInitiator) +
                 lvSize(adInitiator) + lvSize(shareResponder) + lvSize(adResponder));
    appendLv(text, bytesOf(DsiIsk));
    appendLv(text, sid);
    appendLv(text, k);
    // transcript_ir: the initiator's share and data first.
    appendLv(text, shareInitiator);
    appendLv(text, adInitiator);
    appendLv(text, shareResponder);
    appendLv(text, adResponder);
    Isk isk = sha512(text);
    wipe(text);
    return isk;
}

Bytes prependLength(std::span<const uint8_t> data) {
    return lengthPrefix(data.size());
}

Bytes channelIdentifier(std::span<const uint8_t> initiator, std::span<const uint8_t> responder) {
    Bytes out;
    appendLv(out, initiator);
    appendLv(out, responder);
    return out;
}

CpaceParty::CpaceParty(Role role, std::span<const uint8_t> prs, std::span<const uint8_t> sid,
                       std::span<const uint8_t> ci, std::span<const uint8_t> ad, const Scalar* fixedScalar)
    : role_(role), sid_(sid.begin(), sid.end()), ad_(ad.begin(), ad.end()) {
    ready();
    // The generator is as good as the password to whoever would test guesses against it.
    Element g = generator(prs, ci, sid);
    std::optional<Element> share;
    if (fixedScalar) {
        scalar_ = *fixedScalar;
        share = scalarMult(scalar_, g);
    } else {
        // A zero scalar would give the identity; scalar_random never returns it, and the loop guards
        // the multiplication's own refusal anyway.
        do {
            crypto_core_ristretto255_scalar_random(scalar_.data());
            share = scalarMult(scalar_, g);
        } while (!share);
    }
    wipe(g);
    if (!share) {
        wipe(scalar_);
        throw std::invalid_argument("the scalar gives no share");
    }
    share_ = *share;
}

CpaceParty::~CpaceParty() {
    wipe(scalar_);
    if (isk_)
        wipe(*isk_);
}

std::optional<Isk> CpaceParty::finish(const Element& peerShare, std::span<const uint8_t> peerAd) {
    std::optional<Element> k = scalarMult(scalar_, peerShare);
    if (!k)
        return std::nullopt;
    peerShare_ = peerShare;
    peerAd_.assign(peerAd.begin(), peerAd.end());
    Isk isk = role_ == Role::Initiator ? intermediateKey(sid_, *k, share_, ad_, peerShare_, peerAd_)
                                       : intermediateKey(sid_, *k, peerShare_, peerAd_, share_, ad_);
    wipe(*k);
    if (isk_)
        wipe(*isk_);
    isk_ = isk;
    wipe(isk);
    return isk_;
}

// The draft's explicit confirmation: mac_key = H("CPaceMac" || sid || ISK), and each side's tag
// MACs its own share and data under it.
Tag CpaceParty::tagFor(const Element& share, std::span<const uint8_t> ad) const {
    if (!isk_)
        throw std::logic_error("key confirmation before the exchange finished");
    Bytes keyText;
    keyText.reserve(MacLabel.size() + sid_.size() + isk_->size());
    append(keyText, bytesOf(MacLabel));
    append(keyText, sid_);
    append(keyText, *isk_);
    auto macKey = sha512(keyText);
    wipe(keyText);
    Bytes message;
    appendLv(message, share);
    appendLv(message, ad);
    crypto_auth_hmacsha512_state state;
    crypto_auth_hmacsha512_init(&state, macKey.data(), macKey.size());
    crypto_auth_hmacsha512_update(&state, message.data(), message.size());
    Tag tag;
    crypto_auth_hmacsha512_final(&state, tag.data());
    // The HMAC state holds the key's inner and outer hashes, which stand in for the key itself.
    sodium_memzero(&state, sizeof state);
    wipe(macKey);
    return tag;
}

Tag CpaceParty::confirmation() const {
    return tagFor(share_, ad_);
}

bool CpaceParty::peerConfirmed(const Tag& peerTag) const {
    const Tag expected = tagFor(peerShare_, peerAd_);
    return sodium_memcmp(expected.data(), peerTag.data(), expected.size()) == 0;
}

} // namespace lumen::protocol::cpace
