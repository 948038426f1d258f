/*
 * Wraps libsodium's Ed25519 calls for the key types. A SecretKey holds libsodium's 64-byte form,
 * the seed followed by the public key, and can be rebuilt from the seed alone. Public keys leave
 * as base64 and come back through parsePublicKey, which also takes hex and checks that the bytes
 * are a valid point. keyId gives the short name used in messages. Functions that create or check
 * keys call ensureSodium first.
 */
#include "firmware/Keys.h"

#include "firmware/Sodium.h"

#include <QByteArray>
#include <QRegularExpression>
#include <algorithm>
#include <sodium.h>

namespace lumen::firmware {

SecretKey SecretKey::fromSeed(const std::array<unsigned char, SeedSize>& seed) {
    ensureSodium();
    SecretKey key;
    PublicKey ignored;
    // The seed fixes both halves. The public half is also the last 32 bytes of the secret key, so
    // the separate copy is dropped.
    crypto_sign_seed_keypair(ignored.data(), key.bytes_.data(), seed.data());
    return key;
}

SecretKey::~SecretKey() {
    // Each copy made by the defaulted copy constructor wipes its own bytes when it goes.
    sodium_memzero(bytes_.data(), bytes_.size());
}

std::array<unsigned char, SeedSize> SecretKey::seed() const {
    std::array<unsigned char, SeedSize> seed;
    crypto_sign_ed25519_sk_to_seed(seed.data(), bytes_.data());
    return seed;
}

PublicKey SecretKey::publicKey() const {
    PublicKey key;
    crypto_sign_ed25519_sk_to_pk(key.data(), bytes_.data());
    return key;
}

KeyPair generateKeyPair() {
    ensureSodium();
    KeyPair pair{PublicKey{}, SecretKey()};
    crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.bytes_.data());
    return pair;
}

QString publicKeyText(const PublicKey& key) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size())).toBase64());
}

std::optional<PublicKey> parsePublicKey(const QString& text) {
    ensureSodium();
    const QString trimmed = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    QByteArray bytes;
    // Hex is tried first because 64 hex digits are also valid base64; decoded that way they give
    // 48 bytes and would fail the size check.
    if (hex.match(trimmed).hasMatch()) {
        bytes = QByteArray::fromHex(trimmed.toLatin1());
    } else {
        auto decoded =
            QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        bytes = *decoded;
    }
    // Base64 of 32 bytes is 44 characters; any other decoded length is refused.
    if (std::size_t(bytes.size()) != PublicKeySize)
        return std::nullopt;
    PublicKey key;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    // A small-order or off-curve point verifies nothing, or too much; refuse it as a key.
    if (crypto_core_ed25519_is_valid_point(key.data()) != 1)
        return std::nullopt;
    return key;
}

QString keyId(const PublicKey& key) {
    ensureSodium();
    Sha256 hash;
    crypto_hash_sha256(hash.data(), key.data(), key.size());
    // 8 bytes give 16 hex digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash.data()), 8).toHex());
}

} // namespace lumen::firmware
