#pragma once
// The cryptography of camera logins, shared by the client and the camera side. A camera stores a
// random salt and K = Argon2id(password, salt); the password itself never travels. Authenticated
// datagrams carry an HMAC-SHA256 tag under K; an account change travels sealed to a one-time key.

#include "camera/Wire.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumen::camera::auth {

using Key = std::array<uint8_t, 32>;
using Salt = std::array<uint8_t, 16>;
using Nonce = std::array<uint8_t, 16>;
using BoxPublicKey = std::array<uint8_t, 32>;
using BoxSecretKey = std::array<uint8_t, 32>;

struct KdfParams {
    uint32_t ops = 0;
    uint32_t mem = 0; // bytes
    bool operator==(const KdfParams&) const = default;
};

// The cheapest cost Argon2id allows (used by the simulator) and the dearest a client accepts from a
// camera, so that a hostile reply cannot make the program allocate gigabytes.
KdfParams minimumKdf();
inline constexpr uint32_t MaxKdfOps = 10;
inline constexpr uint32_t MaxKdfMem = 256u * 1024 * 1024;
bool acceptableKdf(KdfParams params);

// Initialises libsodium once; throws std::runtime_error when it cannot.
void ensureInitialised();

void fillRandom(uint8_t* out, std::size_t size);
template <std::size_t N> std::array<uint8_t, N> randomBytes() {
    std::array<uint8_t, N> out;
    fillRandom(out.data(), N);
    return out;
}

// K for a password (UTF-8); nothing when the parameters are out of range or memory runs out.
std::optional<Key> deriveKey(const std::string& password, const Salt& salt, KdfParams params);

// Fills in the Tag field of an encoded datagram: HMAC-SHA256 under key over the datagram with the tag
// zeroed, followed by `bound` (the request's nonce for a reply, empty for a request). False when the
// datagram has no 32-byte Tag field.
bool sign(wire::Bytes& datagram, const Key& key, std::span<const uint8_t> bound = {});
// Checks the tag in constant time.
bool verify(std::span<const uint8_t> datagram, const Key& key, std::span<const uint8_t> bound = {});

// Constant-time comparison of two keys.
bool sameKey(const Key& a, const Key& b);

// A new account's salt and key sealed to a camera's one-time public key, and the camera's opening.
wire::Bytes sealAccount(const Salt& salt, const Key& key, const BoxPublicKey& to);
struct SealedAccount {
    Salt salt;
    Key key;
};
std::optional<SealedAccount> openAccount(std::span<const uint8_t> sealed, const BoxPublicKey& pk,
                                         const BoxSecretKey& sk);
std::pair<BoxPublicKey, BoxSecretKey> boxKeyPair();

} // namespace lumen::camera::auth

namespace lumen::camera::auth {

// A camera's login info: its login scheme (DeviceLoginParam) as two bytes, then the first eight
// bytes of its account salt. It changes whenever the account changes, so a client holding an older
// one learns that the account it was told about is gone.
using LoginInfo = std::array<uint8_t, 10>;
LoginInfo makeLoginInfo(uint16_t loginParam, const Salt& salt);
std::string loginInfoText(const LoginInfo& info); // "01.00.3F.…", ten upper-case hex pairs
std::optional<LoginInfo> parseLoginInfo(const std::string& text);
bool isZeroLoginInfo(const LoginInfo& info);

} // namespace lumen::camera::auth
