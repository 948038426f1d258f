/*
 * Reads and writes the signing tool's one-line key files. A secret key goes into a new file that
 * only its owner may read, and no existing path is ever reused for it. A public key goes through
 * QSaveFile, so it replaces the old file whole. Both kinds are read through readKeyLine, which
 * caps the size and trims the line. Each failure throws FirmwareError with a sentence for the
 * user, and buffers that held secret text or seed bytes are wiped with sodium_memzero once used.
 */
#include "firmware/KeyFiles.h"

#include "firmware/FirmwareError.h"
#include "firmware/Text.h"

#include <QFile>
#include <QSaveFile>
#include <sodium.h>

namespace lumen::firmware {

namespace {

// A key file is one short line; anything much longer is not one.
constexpr qint64 LongestKeyFile = 256;

QByteArray readKeyLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FirmwareError(tr("The key file %1 cannot be read: %2.").arg(path, file.errorString()));
    // Reads one byte past the limit, so a file of exactly 256 bytes passes and one of 257 or more
    // is refused without ever reading a large file whole.
    QByteArray line = file.read(LongestKeyFile + 1);
    if (line.size() > LongestKeyFile)
        throw FirmwareError(tr("%1 is not a key file: it is longer than one key.").arg(path));
    return line.trimmed();
}

void writeKeyFile(QFile& file, const QString& path, const QByteArray& line) {
    // flush pushes Qt's buffer out here, so a write error is reported now instead of being lost
    // when the file closes.
    if (file.write(line) != line.size() || !file.flush())
        throw FirmwareError(tr("The key file %1 could not be written: %2.").arg(path, file.errorString()));
}

} // namespace

void writeSecretKeyFile(const QString& path, const SecretKey& key) {
    QFile file(path);
    if (file.exists())
        throw FirmwareError(tr("%1 exists already; a secret key is never overwritten, as it may still be "
                               "needed. Choose another file name, or move the old file away first.")
                                .arg(path));
    // Created with its final mode, so that the key is never readable by others, not even for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw FirmwareError(tr("The key file %1 cannot be created: %2.").arg(path, file.errorString()));
    // Only the 32-byte seed is stored; readSecretKeyFile rebuilds the whole 64-byte key from it
    // with SecretKey::fromSeed.
    const auto seed = key.seed();
    QByteArray line =
        SecretKeyLabel.toLatin1() + ' ' +
        QByteArray(reinterpret_cast<const char*>(seed.data()), qsizetype(seed.size())).toBase64() + '\n';
    writeKeyFile(file, path, line);
    sodium_memzero(line.data(), std::size_t(line.size()));
}

void writePublicKeyFile(const QString& path, const PublicKey& key) {
    // A public key may replace an existing file. QSaveFile writes to a temporary file and commit
    // puts it in place, so a failed write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FirmwareError(tr("The key file %1 cannot be created: %2.").arg(path, file.errorString()));
    const QByteArray line = publicKeyText(key).toLatin1() + '\n';
    if (file.write(line) != line.size() || !file.commit())
        throw FirmwareError(tr("The key file %1 could not be written: %2.").arg(path, file.errorString()));
}

SecretKey readSecretKeyFile(const QString& path) {
    QByteArray line = readKeyLine(path);
    const QByteArray prefix = SecretKeyLabel.toLatin1() + ' ';
    if (!line.startsWith(prefix)) {
        sodium_memzero(line.data(), std::size_t(line.size()));
        throw FirmwareError(tr("%1 is not a secret key file of this program (it does not start with %2). "
                               "Give the secret file that keygen wrote.")
                                .arg(path, SecretKeyLabel));
    }
    // AbortOnBase64DecodingErrors makes any character outside base64 a failure instead of skipping
    // it.
    auto seed =
        QByteArray::fromBase64Encoding(line.mid(prefix.size()), QByteArray::AbortOnBase64DecodingErrors);
    sodium_memzero(line.data(), std::size_t(line.size()));
    if (!seed || std::size_t(seed.decoded.size()) != SeedSize)
        throw FirmwareError(
            tr("The secret key file %1 is damaged: its key is not 32 bytes in base64.").arg(path));
    std::array<unsigned char, SeedSize> bytes;
    std::copy(seed.decoded.begin(), seed.decoded.end(), bytes.begin());
    sodium_memzero(seed.decoded.data(), std::size_t(seed.decoded.size()));
    SecretKey key = SecretKey::fromSeed(bytes);
    // Each copy of the seed, first the decoded bytes and then this array, is wiped as soon as the
    // key is built from it.
    sodium_memzero(bytes.data(), bytes.size());
    return key;
}

PublicKey readPublicKeyFile(const QString& path) {
    // parsePublicKey also takes hex and refuses an off-curve point, so each of those failures
    // reads as "not a public key file".
    const auto key = parsePublicKey(QString::fromLatin1(readKeyLine(path)));
    if (!key)
        throw FirmwareError(
            tr("%1 is not a public key file: it does not hold an Ed25519 public key in base64.").arg(path));
    return *key;
}

} // namespace lumen::firmware
