/*
 * Derives a login's two direction keys from a CPace ISK and seals or opens texts with
 * XChaCha20-Poly1305. Every public function first calls ready(), which initialises libsodium and
 * throws if it cannot. sessionKeys hashes the 64-byte ISK down to a 32-byte master key, then
 * derives subkey 1 for toCamera and subkey 2 for toClient. seal writes a fresh random nonce in
 * front of the ciphertext and tag; open reads that nonce back from the front and returns nothing
 * unless the tag holds for the key and associated data.
 */
#include "protocol/SessionCrypto.h"

#include <sodium.h>
#include <stdexcept>

namespace lumen::protocol {

namespace {

void ready() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

SymmetricKey subkey(const cpace::Isk& isk, uint64_t id) {
    // The ISK is 64 bytes; libsodium's KDF wants a 32-byte master key, so the ISK is hashed down
    // first under its own label.
    std::array<uint8_t, crypto_kdf_KEYBYTES> master;
    crypto_generichash(master.data(), master.size(), isk.data(), isk.size(),
                       reinterpret_cast<const uint8_t*>("lumen-session"), 13);
    SymmetricKey key;
    crypto_kdf_derive_from_key(key.data(), key.size(), id, "LSCPsess", master.data());
    // The master key is wiped as soon as both uses of it are done, so it does not stay on the
    // stack.
    sodium_memzero(master.data(), master.size());
    return key;
}

} // namespace

SessionKeys sessionKeys(const cpace::Isk& isk) {
    ready();
    // Aggregate order: subkey 1 becomes toCamera and subkey 2 toClient, so both ends, running this
    // same derivation, get matching keys.
    return {subkey(isk, 1), subkey(isk, 2)};
}

SymmetricKey randomKey() {
    ready();
    SymmetricKey key;
    crypto_aead_xchacha20poly1305_ietf_keygen(key.data());
    return key;
}

Bytes seal(const SymmetricKey& key, std::span<const uint8_t> plaintext, std::span<const uint8_t> associated) {
    ready();
    Bytes out(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + plaintext.size() +
              crypto_aead_xchacha20poly1305_ietf_ABYTES);
    uint8_t* nonce = out.data();
    // Each call draws a new 24-byte nonce, so sealing the same plaintext twice gives different
    // output.
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
                                               &length, plaintext.data(), plaintext.size(), associated.data(),
                                               associated.size(), nullptr, nonce, key.data());
    return out;
}

std::optional<Bytes> open(const SymmetricKey& key, std::span<const uint8_t> sealed,
                          std::span<const uint8_t> associated) {
    ready();
    constexpr std::size_t nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // Anything shorter than nonce plus tag (24 + 16 = 40 bytes) cannot be a sealed text; rejecting
    // it here also keeps the size subtraction below from wrapping.
    if (sealed.size() < nonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return std::nullopt;
    // Example: a 72-byte sealed text leaves room for 72 - 24 - 16 = 32 bytes of plaintext.
    Bytes out(sealed.size() - nonceSize - crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(out.data(), &length, nullptr, sealed.data() + nonceSize,
                                                   sealed.size() - nonceSize, associated.data(),
                                                   associated.size(), sealed.data(), key.data()) != 0)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

} // namespace lumen::protocol
