#pragma once
// CPace, the balanced password-authenticated key exchange of the CFRG draft (draft-irtf-cfrg-cpace),
// suite ristretto255 with SHA-512, initiator-responder mode, with explicit key confirmation; built on
// libsodium's group and hash operations. Both sides hold the same password-related string (PRS: here
// the Argon2id key of the administrator's password), exchange one group element each, and end with
// the same intermediate session key only when their PRS were equal. Nothing that travels lets anyone
// test a password guess offline: a peer that does not know the PRS gets one online guess per exchange.
// No Qt; not thread-safe per object.
//
//   Initiator (client)                      Responder (camera)
//   a = CpaceParty(prs, sid, ci, "")        b = CpaceParty(prs, sid, ci, "")
//   send a.share()            ─────────►    b.finish(Ya) → ISK; send b.share(), b.confirmation()
//   a.finish(Yb) → ISK; a.peerConfirmed(tag) must hold before the client trusts anything

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumen::protocol::cpace {

using Bytes = std::vector<uint8_t>;
using Element = std::array<uint8_t, 32>;
using Scalar = std::array<uint8_t, 32>; // little-endian, as libsodium and the draft's vectors write it
using Isk = std::array<uint8_t, 64>;
using Tag = std::array<uint8_t, 64>;

enum class Role { Initiator, Responder };

// The draft's steps one by one, so that its published vectors can check each of them with fixed scalars;
// CpaceParty is built from exactly these.

// generator_string(DSI, PRS, CI, sid, 128). It holds the PRS: the caller wipes it after use.
Bytes generatorString(std::span<const uint8_t> prs, std::span<const uint8_t> ci,
                      std::span<const uint8_t> sid);
// calculate_generator: the encoding of the element derived from SHA-512 of the generator string.
Element generator(std::span<const uint8_t> prs, std::span<const uint8_t> ci, std::span<const uint8_t> sid);
// scalar_mult_vfy: scalar times element; nothing when the element is not a valid encoding or the product
// is the identity (an attacker's degenerate share, or a zero scalar).
std::optional<Element> scalarMult(const Scalar& scalar, const Element& element);
// ISK = SHA-512(lv_cat(DSI || "_ISK", sid, K) || transcript_ir(Ya, ADa, Yb, ADb)).
Isk intermediateKey(std::span<const uint8_t> sid, const Element& k, const Element& shareInitiator,
                    std::span<const uint8_t> adInitiator, const Element& shareResponder,
                    std::span<const uint8_t> adResponder);

class CpaceParty {
public:
    // `prs` the password-related string, `sid` the session id both sides agreed on (the initiator's
    // random bytes), `ci` the channel identifier (both parties' identities), `ad` this side's
    // associated data.
    CpaceParty(Role role, std::span<const uint8_t> prs, std::span<const uint8_t> sid,
               std::span<const uint8_t> ci, std::span<const uint8_t> ad = {})
        : CpaceParty(role, prs, sid, ci, ad, nullptr) {}
    // For known-answer tests: a party whose secret scalar is the given one instead of a fresh random
    // one. Never for a real exchange, where a repeated scalar gives the password away. Throws when the
    // scalar yields no share (zero).
    static CpaceParty withScalar(Role role, const Scalar& scalar, std::span<const uint8_t> prs,
                                 std::span<const uint8_t> sid, std::span<const uint8_t> ci,
                                 std::span<const uint8_t> ad = {}) {
        return CpaceParty(role, prs, sid, ci, ad, &scalar);
    }
    ~CpaceParty();
    CpaceParty(const CpaceParty&) = delete;
    CpaceParty& operator=(const CpaceParty&) = delete;

    const Element& share() const { return share_; }

    // Combines the peer's share (and associated data) into the intermediate session key; nothing when
    // the share is not a valid element or the result is the identity (an attacker's degenerate input).
    std::optional<Isk> finish(const Element& peerShare, std::span<const uint8_t> peerAd = {});

    // Key confirmation (after finish): this side's tag, and the check of the peer's, in constant time.
    Tag confirmation() const;
    bool peerConfirmed(const Tag& peerTag) const;

private:
    // The scalar is a trailing pointer rather than a leading overload: a 32-byte PRS (an array, like
    // the scalar) must never be taken for a scalar by overload resolution.
    CpaceParty(Role role, std::span<const uint8_t> prs, std::span<const uint8_t> sid,
               std::span<const uint8_t> ci, std::span<const uint8_t> ad, const Scalar* fixedScalar);

    Tag tagFor(const Element& share, std::span<const uint8_t> ad) const;

    Role role_;
    Bytes sid_;
    Bytes ad_, peerAd_;
    Scalar scalar_{};
    Element share_{};
    Element peerShare_{};
    std::optional<Isk> isk_;
};

// lv_cat's length prefix: the length as unsigned LEB128.
Bytes prependLength(std::span<const uint8_t> data);

// The channel identifier both sides put into the generator: lv_cat(initiator, responder), the order the
// draft recommends (initiator first) — here the login id and the camera's MAC, so that an exchange
// cannot be moved to another account or camera.
Bytes channelIdentifier(std::span<const uint8_t> initiator, std::span<const uint8_t> responder);

} // namespace lumen::protocol::cpace
