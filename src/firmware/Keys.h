#pragma once
// Ed25519 keys for signing firmware images: generating a pair, a public key's text forms (base64 as
// written, hex accepted too) and its short id. A secret key wipes itself when it goes. Any thread.

#include "firmware/ImageFormat.h"

#include <QString>
#include <array>
#include <optional>

namespace lumen::firmware {

struct KeyPair;

inline constexpr std::size_t SecretKeySize = 64; // libsodium's form: the seed, then the public key
inline constexpr std::size_t SeedSize = 32;

class SecretKey {
public:
    using Bytes = std::array<unsigned char, SecretKeySize>;
    // The key whose seed is `seed` (its first 32 bytes determine it whole).
    static SecretKey fromSeed(const std::array<unsigned char, SeedSize>& seed);
    SecretKey(const SecretKey& other) = default;
    SecretKey& operator=(const SecretKey& other) = default;
    ~SecretKey();

    const Bytes& bytes() const { return bytes_; }
    std::array<unsigned char, SeedSize> seed() const;
    PublicKey publicKey() const;

private:
    SecretKey() = default;
    friend struct KeyPair;
    friend KeyPair generateKeyPair();
    Bytes bytes_{};
};

struct KeyPair {
    PublicKey publicKey;
    SecretKey secretKey;
};

// A fresh pair from the system's random source.
KeyPair generateKeyPair();

// Base64 (44 characters), the form key files and the settings file use.
QString publicKeyText(const PublicKey& key);
// Base64 or 64 hex digits, surrounding spaces ignored; nothing when the text is neither, or is not
// a point of the curve that a signature could be checked against.
std::optional<PublicKey> parsePublicKey(const QString& text);
// The first 8 bytes of the key's SHA-256 in hex: short enough to read out, and what messages name a
// key by.
QString keyId(const PublicKey& key);

} // namespace lumen::firmware
