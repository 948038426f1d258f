#pragma once
// A signed image made at test time in a temporary folder, with a key pair of its own (no key of the
// repository signs anything in a test), and where each field of the file lies, so that a test can
// damage one field and say which.

#include "firmware/ImageFormat.h"
#include "firmware/ImageWriter.h"
#include "firmware/Keys.h"
#include "firmware/TrustedKeys.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lumen::firmwaretest {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Offsets of an image's fields, found from its end (docs/firmware.md).
struct Layout {
    qsizetype formatVersion = firmware::Magic.size(), manifestLength = formatVersion + 2,
              modelCount = firmware::HeaderSize, firstModelLength = modelCount + 1;
    qsizetype versionLength = 0, rollback = 0, payloadSize = 0, sha = 0, signer = 0, signature = 0,
              payload = 0;

    Layout(qsizetype fileSize, qsizetype payloadBytes, qsizetype versionBytes) {
        payload = fileSize - payloadBytes;
        signature = payload - qsizetype(firmware::SignatureSize);
        signer = signature - qsizetype(firmware::PublicKeySize);
        sha = signer - qsizetype(firmware::Sha256Size);
        payloadSize = sha - 8;
        rollback = payloadSize - 8;
        versionLength = rollback - versionBytes - 1;
    }
};

inline firmware::ImageFields standardFields() {
    return {{QStringLiteral("KRV-612"), QStringLiteral("KRV-612W")}, QStringLiteral("1.2.0"), 7};
}

class ImageFixture {
public:
    explicit ImageFixture(const QByteArray& payload = QByteArray(3000, 'p'),
                          const firmware::ImageFields& fields = standardFields())
        : keys(firmware::generateKeyPair()), at(0, 0, 0) {
        writeAll(path("payload.bin"), payload);
        firmware::writeImage(fields, path("payload.bin"), keys.secretKey, image());
        bytes = readAll(image());
        at = Layout(bytes.size(), payload.size(), fields.version.size());
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString image() const { return path(QStringLiteral("good.img")); }
    // The fixture's key alone, under the name "test key".
    firmware::TrustedKeys trusted() const {
        firmware::TrustedKeys keys;
        keys.add(QStringLiteral("test key"), this->keys.publicKey);
        return keys;
    }

    firmware::KeyPair keys;
    QByteArray bytes; // the good image's bytes
    Layout at;

private:
    QTemporaryDir dir_;
};

} // namespace lumen::firmwaretest
