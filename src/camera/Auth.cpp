/*
 * Wraps libsodium for the camera login: Argon2id key derivation within fixed cost bounds,
 * HMAC-SHA256 tags over encoded datagrams, and sealed boxes that carry a new account's salt and
 * key. It also builds the ten-byte login info and its text form. Each function here that calls
 * into libsodium first calls ensureInitialised. sign and verify share computeTag, so both ends
 * compute a tag the same way: over the datagram with its 32-byte tag field read as zeros, then
 * over the optional bound bytes.
 */
#include "camera/Auth.h"

#include <algorithm>
#include <sodium.h>
#include <stdexcept>

namespace lumen::camera::auth {

KdfParams minimumKdf() {
    return {static_cast<uint32_t>(crypto_pwhash_argon2id_OPSLIMIT_MIN),
            static_cast<uint32_t>(crypto_pwhash_argon2id_MEMLIMIT_MIN)};
}

// Both bounds are inclusive. deriveKey checks this before calling crypto_pwhash, so a camera's
// parameters beyond the maxima never reach the allocation.
bool acceptableKdf(KdfParams p) {
    const KdfParams min = minimumKdf();
    return p.ops >= min.ops && p.ops <= MaxKdfOps && p.mem >= min.mem && p.mem <= MaxKdfMem;
}

void ensureInitialised() {
    // A function-local static runs sodium_init once, even under concurrent first calls. A failed
    // result stays stored, so every later call throws too.
    static const int result = sodium_init();
    if (result < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

void fillRandom(uint8_t* out, std::size_t size) {
    ensureInitialised();
    randombytes_buf(out, size);
}

std::optional<Key> deriveKey(const std::string& password, const Salt& salt, KdfParams params) {
    ensureInitialised();
    if (!acceptableKdf(params))
        return std::nullopt;
    Key key;
    // Any nonzero result from crypto_pwhash, such as when the memory cannot be had, becomes
    // nothing.
    if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(), salt.data(), params.ops,
                      params.mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return key;
}

namespace {

// HMAC of the datagram with its tag bytes zeroed, then `bound`.
std::optional<Key> computeTag(std::span<const uint8_t> datagram, const Key& key,
                              std::span<const uint8_t> bound) {
    // tagOffset gives where the Tag field's 32 bytes start; a datagram without one cannot be
    // tagged.
    const auto at = wire::tagOffset(datagram);
    if (!at)
        return std::nullopt;
    static const std::array<uint8_t, 32> zeros{};
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    // The datagram is fed in three parts: the bytes before the tag, 32 zeros in its place, then
    // the bytes after. This way a tag already written into a datagram does not enter its own HMAC.
    crypto_auth_hmacsha256_update(&state, datagram.data(), *at);
    crypto_auth_hmacsha256_update(&state, zeros.data(), zeros.size());
    crypto_auth_hmacsha256_update(&state, datagram.data() + *at + 32, datagram.size() - *at - 32);
    // For a reply, the bound nonce ties its tag to the request; a request passes nothing.
    if (!bound.empty())
        crypto_auth_hmacsha256_update(&state, bound.data(), bound.size());
    Key tag;
    crypto_auth_hmacsha256_final(&state, tag.data());
    return tag;
}

} // namespace

bool sign(wire::Bytes& datagram, const Key& key, std::span<const uint8_t> bound) {
    ensureInitialised();
    const auto tag = computeTag(datagram, key, bound);
    if (!tag)
        return false;
    // The offset exists here, because computeTag returns a tag only when it found one.
    std::copy(tag->begin(), tag->end(), datagram.begin() + static_cast<long>(*wire::tagOffset(datagram)));
    return true;
}

bool verify(std::span<const uint8_t> datagram, const Key& key, std::span<const uint8_t> bound) {
    ensureInitialised();
    const auto tag = computeTag(datagram, key, bound);
    if (!tag)
        return false;
    // crypto_verify_32 compares in constant time, and any result other than 0 is a mismatch.
    return crypto_verify_32(tag->data(), datagram.data() + *wire::tagOffset(datagram)) == 0;
}

bool sameKey(const Key& a, const Key& b) {
    return crypto_verify_32(a.data(), b.data()) == 0;
}

wire::Bytes sealAccount(const Salt& salt, const Key& key, const BoxPublicKey& to) {
    ensureInitialised();
    // The plaintext holds the 16-byte salt at offset 0 and the 32-byte key at offset 16, the
    // layout openAccount reads back.
    std::array<uint8_t, 48> plain;
    std::copy(salt.begin(), salt.end(), plain.begin());
    std::copy(key.begin(), key.end(), plain.begin() + 16);
    wire::Bytes sealed(plain.size() + crypto_box_SEALBYTES);
    crypto_box_seal(sealed.data(), plain.data(), plain.size(), to.data());
    sodium_memzero(plain.data(), plain.size());
    return sealed;
}

std::optional<SealedAccount> openAccount(std::span<const uint8_t> sealed, const BoxPublicKey& pk,
                                         const BoxSecretKey& sk) {
    ensureInitialised();
    std::array<uint8_t, 48> plain;
    // A sealed text of any length other than 48 plus crypto_box_SEALBYTES is refused before
    // opening. The plaintext is wiped once it is copied out.
    if (sealed.size() != plain.size() + crypto_box_SEALBYTES ||
        crypto_box_seal_open(plain.data(), sealed.data(), sealed.size(), pk.data(), sk.data()) != 0)
        return std::nullopt;
    SealedAccount out;
    std::copy(plain.begin(), plain.begin() + 16, out.salt.begin());
    std::copy(plain.begin() + 16, plain.end(), out.key.begin());
    sodium_memzero(plain.data(), plain.size());
    return out;
}

std::pair<BoxPublicKey, BoxSecretKey> boxKeyPair() {
    ensureInitialised();
    BoxPublicKey pk;
    BoxSecretKey sk;
    crypto_box_keypair(pk.data(), sk.data());
    return {pk, sk};
}

} // namespace lumen::camera::auth

namespace lumen::camera::auth {

LoginInfo makeLoginInfo(uint16_t loginParam, const Salt& salt) {
    LoginInfo info{};
    // The scheme is stored big-endian: loginParam 0x0100 gives bytes 01 00, followed by salt bytes
    // 0 to 7.
    info[0] = static_cast<uint8_t>(loginParam >> 8);
    info[1] = static_cast<uint8_t>(loginParam);
    std::copy(salt.begin(), salt.begin() + 8, info.begin() + 2);
    return info;
}

std::string loginInfoText(const LoginInfo& info) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < info.size(); ++i) {
        if (i)
            out += '.';
        out += digits[info[i] >> 4];
        out += digits[info[i] & 0xF];
    }
    return out;
}

std::optional<LoginInfo> parseLoginInfo(const std::string& text) {
    // Ten hex pairs joined by nine dots make 29 characters, the length loginInfoText writes.
    if (text.size() != 29)
        return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    LoginInfo info;
    for (std::size_t i = 0; i < info.size(); ++i) {
        // Pair i starts at 3i, with a dot just before it for every i above 0. Lower-case hex is
        // accepted on reading, though only upper-case is written.
        const std::size_t at = i * 3;
        if (i && text[at - 1] != '.')
            return std::nullopt;
        const int hi = hex(text[at]), lo = hex(text[at + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        info[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return info;
}

bool isZeroLoginInfo(const LoginInfo& info) {
    return std::all_of(info.begin(), info.end(), [](uint8_t b) { return b == 0; });
}

} // namespace lumen::camera::auth
