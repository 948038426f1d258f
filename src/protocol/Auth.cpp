/*
 * Wraps libsodium for camera logins: Argon2id cost limits, stretching a password into a key,
 * random bytes, constant-time comparison and wiping, a keyed-hash token proof, and the ten-byte
 * login info with its dotted hex text. fillRandom, deriveKey and tokenProof call ensureInitialised
 * before their first libsodium call.
 */
#include "protocol/Auth.h"

#include <algorithm>
#include <sodium.h>
#include <stdexcept>
#include <string_view>

namespace lumen::protocol::auth {

KdfParams minimumKdf() {
    return {static_cast<uint32_t>(crypto_pwhash_argon2id_OPSLIMIT_MIN),
            static_cast<uint32_t>(crypto_pwhash_argon2id_MEMLIMIT_MIN)};
}

KdfParams programKdf(KdfParams cameraCost) {
    // Each field is raised separately, so a camera cost of {1 op, 512 MiB} becomes {interactive
    // ops, 512 MiB}.
    return {std::max(cameraCost.ops, static_cast<uint32_t>(crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE)),
            std::max(cameraCost.mem, static_cast<uint32_t>(crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE))};
}

bool computableKdf(KdfParams p) {
    const KdfParams min = minimumKdf();
    return p.ops >= min.ops && p.ops <= MaxKdfOps && p.mem >= min.mem && p.mem <= MaxKdfMem;
}

KdfVerdict judgeKdf(KdfParams p) {
    // The ceiling is tested before the floor, so a cost that breaks both, such as {12 ops, 1 MiB},
    // is reported as TooCostly.
    if (p.ops > MaxKdfOps || p.mem > MaxKdfMem)
        return KdfVerdict::TooCostly;
    if (p.ops < FloorKdf.ops || p.mem < FloorKdf.mem)
        return KdfVerdict::TooWeak;
    return KdfVerdict::Acceptable;
}

void ensureInitialised() {
    // The function-local static runs sodium_init only once; a failed result is kept, so every
    // later call throws again.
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
    // Checked first so that crypto_pwhash never runs at a cost beyond MaxKdfOps or MaxKdfMem. A
    // nonzero return from crypto_pwhash, as when memory cannot be had, also yields nothing.
    if (!computableKdf(params))
        return std::nullopt;
    Key key;
    if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(), salt.data(), params.ops,
                      params.mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return key;
}

bool sameKey(const Key& a, const Key& b) {
    return crypto_verify_32(a.data(), b.data()) == 0;
}

void wipe(void* data, std::size_t size) {
    sodium_memzero(data, size);
}

Key tokenProof(const Key& tokenKey, std::span<const uint8_t> sid, std::span<const uint8_t> share,
               const std::string& loginId) {
    ensureInitialised();
    static constexpr std::string_view Label = "LSCP login token proof";
    crypto_generichash_state state;
    crypto_generichash_init(&state, tokenKey.data(), tokenKey.size(), crypto_generichash_BYTES);
    // The label goes in first and ties the hash to this use. The other pieces follow without
    // length prefixes in a fixed order that any verifier must absorb in the same way.
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(Label.data()), Label.size());
    crypto_generichash_update(&state, sid.data(), sid.size());
    crypto_generichash_update(&state, share.data(), share.size());
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(loginId.data()), loginId.size());
    Key proof;
    crypto_generichash_final(&state, proof.data(), proof.size());
    return proof;
}

} // namespace lumen::protocol::auth

namespace lumen::protocol::auth {

LoginInfo makeLoginInfo(uint16_t loginParam, const Salt& salt) {
    LoginInfo info{};
    // The login parameter is written big-endian, so 0x0102 gives bytes 01 02, followed by salt
    // bytes 0 to 7.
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
        // Each byte becomes two upper-case digits, high nibble first, with dots between bytes, so
        // ten bytes make the 29 characters parseLoginInfo requires.
        out += digits[info[i] >> 4];
        out += digits[info[i] & 0xF];
    }
    return out;
}

std::optional<LoginInfo> parseLoginInfo(const std::string& text) {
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
        // Byte i starts at i*3, and for i > 0 a dot must sit just before it. Lower-case digits are
        // accepted as well.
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

} // namespace lumen::protocol::auth
