#pragma once
// The passphrase lock of a settings file's secrets: Argon2id (libsodium's crypto_pwhash) stretches
// the passphrase into a key, XChaCha20-Poly1305 seals the secrets and authenticates the file's plain
// part alongside. The passphrase is taken as its UTF-8 bytes, unnormalised: the same characters typed
// in another Unicode normalisation form are another passphrase. Any thread; each call blocks for the
// key stretching (about a second at the default limits).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace lumen::tasks {

// The cost of stretching the passphrase: libsodium's "moderate" time, 256 MiB.
struct KdfLimits {
    uint64_t opslimit = 3;
    uint64_t memlimit = uint64_t{256} << 20;
};

// The most a file may ask for: a file comes from anywhere, and its limits are spent before its
// passphrase can be checked.
inline constexpr uint64_t MaxKdfOpslimit = 10;
inline constexpr uint64_t MaxKdfMemlimit = uint64_t{1} << 30;

// Within the bounds above and libsodium's own minimums.
bool kdfLimitsAllowed(const KdfLimits& limits);

struct SealedSecrets {
    KdfLimits limits;
    QByteArray salt;
    QByteArray nonce;
    QByteArray ciphertext;
};

// The salt and nonce are fresh random bytes. Returns nothing with `error` set when the key could not be
// derived (too little memory for the limits).
std::optional<SealedSecrets> sealSecrets(const QByteArray& plaintext, const QString& passphrase,
                                         const QByteArray& associated, const KdfLimits& limits,
                                         QString& error);

enum class OpenOutcome { Opened, Refused, KeyNotDerived };

// The plaintext, which the caller wipes with sodium_memzero after use. Refused: wrong passphrase, or the
// ciphertext or the associated data changed; the two cannot be told apart. Limits must have passed
// kdfLimitsAllowed, salt and nonce have their sizes (saltBytes, nonceBytes).
OpenOutcome openSecrets(const SealedSecrets& sealed, const QString& passphrase, const QByteArray& associated,
                        QByteArray& plaintext);

int saltBytes();
int nonceBytes();

} // namespace lumen::tasks
