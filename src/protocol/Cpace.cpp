#include "protocol/Cpace.h"

#include <sodium.h>
#include <stdexcept>
#include <string_view>

namespace lumen::protocol::cpace {

namespace {

constexpr std::string_view Dsi = "CPaceRistretto255";
constexpr std::string_view DsiIsk = "CPaceRistretto255_ISK";
constexpr std::string_view MacLabel = "CPaceMac";
constexpr std::size_t HashBlockBytes = 128; // SHA-512's input block

std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void append(Bytes& out, std::span<const uint8_t> data) {
    out.insert(out.end(), data.begin(), data.end());
}

void appendLv(Bytes& out, std::span<const uint8_t> data) {
    append(out, prependLength(data));
    append(out, data);
}

std::array<uint8_t, 64> sha512(const Bytes& data) {
    std::array<uint8_t, 64> out;
    crypto_hash_sha512(out.data(), data.data(), data.size());
    return out;
}

// generator_string(DSI, PRS, CI, sid): lv_cat(DSI, PRS, zero padding, CI, sid), the padding filling
// the first hash block so that DSI and PRS are absorbed on their own.
Element generator(std::span<const uint8_t> prs, std::span<const uint8_t> ci, std::span<const uint8_t> sid) {
    const std::size_t used =
        prependLength(bytesOf(Dsi)).size() + Dsi.size() + prependLength(prs).size() + prs.size();
    const std::size_t padding = used + 1 < HashBlockBytes ? HashBlockBytes - 1 - used : 0;
    Bytes text;
    appendLv(text, bytesOf(Dsi));
    appendLv(text, prs);
    appendLv(text, Bytes(padding, 0));
    appendLv(text, ci);
    appendLv(text, sid);
    const auto hash = sha512(text);
    Element g;
    crypto_core_ristretto255_from_hash(g.data(), hash.data());
    return g;
}

} // namespace

Bytes prependLength(std::span<const uint8_t> data) {
    Bytes out;
    std::size_t n = data.size();
    do {
        uint8_t byte = n & 0x7f;
        n >>= 7;
        if (n)
            byte |= 0x80;
        out.push_back(byte);
    } while (n);
    return out;
}

Bytes channelIdentifier(std::span<const uint8_t> responder, std::span<const uint8_t> initiator) {
    Bytes out;
    appendLv(out, responder);
    appendLv(out, initiator);
    return out;
}

CpaceParty::CpaceParty(Role role, std::span<const uint8_t> prs, std::span<const uint8_t> sid,
                       std::span<const uint8_t> ci, std::span<const uint8_t> ad)
    : role_(role), sid_(sid.begin(), sid.end()), ad_(ad.begin(), ad.end()) {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    const Element g = generator(prs, ci, sid);
    // A zero scalar would give the identity; scalar_random never returns it, and the loop guards
    // the multiplication's own refusal anyway.
    do
        crypto_core_ristretto255_scalar_random(scalar_.data());
    while (crypto_scalarmult_ristretto255(share_.data(), scalar_.data(), g.data()) != 0);
}

CpaceParty::~CpaceParty() {
    sodium_memzero(scalar_.data(), scalar_.size());
    if (isk_)
        sodium_memzero(isk_->data(), isk_->size());
}

std::optional<Isk> CpaceParty::finish(const Element& peerShare, std::span<const uint8_t> peerAd) {
    if (!crypto_core_ristretto255_is_valid_point(peerShare.data()))
        return std::nullopt;
    std::array<uint8_t, 32> k;
    // Fails when the product is the identity element.
    if (crypto_scalarmult_ristretto255(k.data(), scalar_.data(), peerShare.data()) != 0)
        return std::nullopt;
    peerShare_ = peerShare;
    peerAd_.assign(peerAd.begin(), peerAd.end());
    const bool initiator = role_ == Role::Initiator;
    Bytes text;
    appendLv(text, bytesOf(DsiIsk));
    appendLv(text, sid_);
    appendLv(text, k);
    // transcript_ir: the initiator's share and data first.
    appendLv(text, initiator ? std::span<const uint8_t>(share_) : std::span<const uint8_t>(peerShare_));
    appendLv(text, initiator ? std::span<const uint8_t>(ad_) : std::span<const uint8_t>(peerAd_));
    appendLv(text, initiator ? std::span<const uint8_t>(peerShare_) : std::span<const uint8_t>(share_));
    appendLv(text, initiator ? std::span<const uint8_t>(peerAd_) : std::span<const uint8_t>(ad_));
    isk_ = sha512(text);
    sodium_memzero(k.data(), k.size());
    sodium_memzero(text.data(), text.size());
    return isk_;
}

// The draft's explicit confirmation: mac_key = H("CPaceMac" || sid || ISK), and each side's tag
// MACs its own share and data under it.
Tag CpaceParty::tagFor(const Element& share, std::span<const uint8_t> ad) const {
    if (!isk_)
        throw std::logic_error("key confirmation before the exchange finished");
    Bytes keyText;
    append(keyText, bytesOf(MacLabel));
    append(keyText, sid_);
    append(keyText, *isk_);
    auto macKey = sha512(keyText);
    sodium_memzero(keyText.data(), keyText.size());
    Bytes message;
    appendLv(message, share);
    appendLv(message, ad);
    crypto_auth_hmacsha512_state state;
    crypto_auth_hmacsha512_init(&state, macKey.data(), macKey.size());
    crypto_auth_hmacsha512_update(&state, message.data(), message.size());
    Tag tag;
    crypto_auth_hmacsha512_final(&state, tag.data());
    sodium_memzero(macKey.data(), macKey.size());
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
