/*
 * Stretches passphrase and salt into a key with Argon2id, then seals or opens with
 * XChaCha20-Poly1305 under that key, the nonce and the associated data. sealSecrets draws a fresh
 * salt and nonce and records the limits it used, so openSecrets can rebuild the same key from
 * SealedSecrets alone. DerivedKey holds the key only for one call and wipes it when destroyed.
 * Both entry points call ensureSodium before using libsodium.
 */
#include "tasks/SecretSeal.h"

#include "firmware/Sodium.h"
#include "tasks/Text.h"

#include <sodium.h>

#include <array>

namespace lumen::tasks {

namespace {

// Ties the header's default limits to libsodium's moderate constants and keeps them within the
// caps, so a file sealed with the defaults passes kdfLimitsAllowed.
static_assert(KdfLimits{}.opslimit == crypto_pwhash_OPSLIMIT_MODERATE);
static_assert(KdfLimits{}.memlimit == crypto_pwhash_MEMLIMIT_MODERATE);
static_assert(MaxKdfMemlimit >= KdfLimits{}.memlimit && MaxKdfOpslimit >= KdfLimits{}.opslimit);

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

// The passphrase's UTF-8 bytes and the key both wiped when the caller is done with the key.
class DerivedKey {
public:
    // derived_ stays false when crypto_pwhash fails, for example for lack of memory, so callers
    // must test derived() before using data().
    DerivedKey(const QString& passphrase, const QByteArray& salt, const KdfLimits& limits) {
        QByteArray utf8 = passphrase.toUtf8();
        derived_ = crypto_pwhash(key_.data(), key_.size(), utf8.constData(), static_cast<size_t>(utf8.size()),
                                 reinterpret_cast<const unsigned char*>(salt.constData()), limits.opslimit,
                                 static_cast<size_t>(limits.memlimit), crypto_pwhash_ALG_ARGON2ID13) == 0;
        // The temporary UTF-8 copy is wiped whether or not derivation succeeded.
        sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    }
    ~DerivedKey() { sodium_memzero(key_.data(), key_.size()); }
    // Copying is deleted, so the key lives in one place and is wiped exactly once.
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;

    bool derived() const { return derived_; }
    const unsigned char* data() const { return key_.data(); }

private:
    Key key_{};
    bool derived_ = false;
};

QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    randombytes_buf(bytes.data(), static_cast<size_t>(size));
    return bytes;
}

const unsigned char* bytes(const QByteArray& array) {
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

int saltBytes() {
    return crypto_pwhash_SALTBYTES;
}

int nonceBytes() {
    return crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
}

bool kdfLimitsAllowed(const KdfLimits& limits) {
    return limits.opslimit >= crypto_pwhash_OPSLIMIT_MIN && limits.opslimit <= MaxKdfOpslimit &&
           limits.memlimit >= crypto_pwhash_MEMLIMIT_MIN && limits.memlimit <= MaxKdfMemlimit;
}

std::optional<SealedSecrets> sealSecrets(const QByteArray& plaintext, const QString& passphrase,
                                         const QByteArray& associated, const KdfLimits& limits,
                                         QString& error) {
    firmware::ensureSodium();
    SealedSecrets sealed{limits, randomBytes(saltBytes()), randomBytes(nonceBytes()), {}};
    const DerivedKey key(passphrase, sealed.salt, limits);
    if (!key.derived()) {
        error = tr("The passphrase could not be turned into a key: the computer lacks the memory it needs. "
                   "Close other programs and save again.");
        return std::nullopt;
    }
    // Sized for the plaintext plus the authentication tag (ABYTES, 16 bytes), then set to the
    // length the call reports: 100 plaintext bytes give 116.
    sealed.ciphertext.resize(plaintext.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(sealed.ciphertext.data()), &length, bytes(plaintext),
        static_cast<unsigned long long>(plaintext.size()), bytes(associated),
        static_cast<unsigned long long>(associated.size()), nullptr, bytes(sealed.nonce), key.data());
    sealed.ciphertext.resize(static_cast<qsizetype>(length));
    return sealed;
}

OpenOutcome openSecrets(const SealedSecrets& sealed, const QString& passphrase, const QByteArray& associated,
                        QByteArray& plaintext) {
    firmware::ensureSodium();
    // A ciphertext shorter than the tag cannot carry one. Refusing it here keeps the resize below
    // from going negative and skips the key stretching.
    if (sealed.ciphertext.size() < static_cast<qsizetype>(crypto_aead_xchacha20poly1305_ietf_ABYTES))
        return OpenOutcome::Refused;
    // The stored salt and limits make the same passphrase yield the key that sealed the data.
    const DerivedKey key(passphrase, sealed.salt, sealed.limits);
    if (!key.derived())
        return OpenOutcome::KeyNotDerived;
    plaintext.resize(sealed.ciphertext.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plaintext.data()), &length, nullptr, bytes(sealed.ciphertext),
            static_cast<unsigned long long>(sealed.ciphertext.size()), bytes(associated),
            static_cast<unsigned long long>(associated.size()), bytes(sealed.nonce), key.data()) != 0) {
        // Cleared so no partial output is left behind after a failed authentication.
        plaintext.clear();
        return OpenOutcome::Refused;
    }
    plaintext.resize(static_cast<qsizetype>(length));
    return OpenOutcome::Opened;
}

} // namespace lumen::tasks
