#pragma once
// The key stretching of camera logins, shared by the client and the camera side. A camera stores a
// random salt and K = Argon2id(password, salt); K is what both sides put into the CPace exchange
// (protocol/Cpace.h), so the password itself never travels and neither does anything derived from it.

#include "protocol/Wire.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumen::protocol::auth {

using Key = std::array<uint8_t, 32>;
using Salt = std::array<uint8_t, 16>;

struct KdfParams {
    uint32_t ops = 0;
    uint32_t mem = 0; // bytes
    bool operator==(const KdfParams&) const = default;
};

// The cheapest cost Argon2id can compute at all (fuzzing, and cameras in tests of the floor below).
KdfParams minimumKdf();
// The least a camera may ask: with less, a stolen stored key falls to offline guessing too fast, so the
// client refuses to log in (and says why). Argon2id, 2 passes over 19 MiB.
inline constexpr KdfParams FloorKdf{2, 19u * 1024 * 1024};
// What the program itself uses for an account it writes: libsodium's interactive cost, or the camera's
// own where that is higher.
KdfParams programKdf(KdfParams cameraCost);
// The dearest a client accepts from a camera, so that a hostile reply cannot make the program
// allocate gigabytes.
inline constexpr uint32_t MaxKdfOps = 10;
inline constexpr uint32_t MaxKdfMem = 256u * 1024 * 1024;
enum class KdfVerdict { Acceptable, TooWeak, TooCostly };
KdfVerdict judgeKdf(KdfParams params);
// Whether Argon2id can compute at this cost within MaxKdfOps and MaxKdfMem (no floor).
bool computableKdf(KdfParams params);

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

// Constant-time comparison of two keys.
bool sameKey(const Key& a, const Key& b);

// Overwrites a secret so the compiler cannot drop the write.
void wipe(void* data, std::size_t size);
template <typename T> void wipe(T& buffer) {
    wipe(buffer.data(), buffer.size() * sizeof(*buffer.data()));
}

// A login token's proof of possession for one exchange: a keyed hash, under the token's key, of the
// exchange's session id, the client's share and the login id. Only the client the camera gave the key
// to (inside a session) can make it, so a captured token gives nobody else its guessing budget.
Key tokenProof(const Key& tokenKey, std::span<const uint8_t> sid, std::span<const uint8_t> share,
               const std::string& loginId);

} // namespace lumen::protocol::auth

namespace lumen::protocol::auth {

// A camera's login info: its login scheme (DeviceLoginParam) as two bytes, then the first eight
// bytes of its account salt. It changes whenever the account changes, so a client holding an older
// one learns that the account it was told about is gone.
using LoginInfo = std::array<uint8_t, 10>;
LoginInfo makeLoginInfo(uint16_t loginParam, const Salt& salt);
std::string loginInfoText(const LoginInfo& info); // "01.00.3F.…", ten upper-case hex pairs
std::optional<LoginInfo> parseLoginInfo(const std::string& text);
bool isZeroLoginInfo(const LoginInfo& info);

} // namespace lumen::protocol::auth
