// Who signed an image, and whether this program trusts them: the maker's built-in key, keys from the
// settings file (each bad entry reported), an unknown key, and a manifest that names a trusted key it
// was not signed with.
#include "firmware/Signature.h"
#include "ImageFixture.h"
#include "firmware/ImageReader.h"
#include "firmware/Inspection.h"
#include "firmware/MakerKey.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace lumen::firmware {
namespace {

using firmwaretest::ImageFixture;

QString hexOf(const PublicKey& key) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size())).toHex());
}

TEST(Signature, AKeyNobodyTrustsIsAnUnknownSignerNamedByItsId) {
    const ImageFixture fixture;
    const Inspection inspection = inspectImage(fixture.image(), TrustedKeys::makerOnly());
    EXPECT_EQ(inspection.verdict, Verdict::UnknownSigner);
    EXPECT_EQ(inspection.signature->keyId, keyId(fixture.keys.publicKey));
    EXPECT_TRUE(inspection.signature->signerName.isEmpty());
    EXPECT_TRUE(inspection.problem.contains(keyId(fixture.keys.publicKey)))
        << inspection.problem.toStdString();
    EXPECT_TRUE(inspection.problem.contains(TrustedKeysSetting)) << inspection.problem.toStdString();
}

TEST(Signature, AKeyAddedInTheSettingsIsTrustedUnderItsNumberAndBadEntriesAreReported) {
    const ImageFixture fixture;
    const KeyPair other = generateKeyPair();
    // Base64 and hex alike; the bad entries are named by their place and the rest still count.
    const QStringList setting{publicKeyText(other.publicKey), "not a key",
                              "  " + hexOf(fixture.keys.publicKey) + " ",
                              publicKeyText(other.publicKey).left(20)};
    const SettingsKeys found = trustedKeysFromSettings(setting);
    ASSERT_EQ(found.problems.size(), 2) << found.problems.join('\n').toStdString();
    EXPECT_TRUE(found.problems[0].contains("entry 2 (\"not a key\")")) << found.problems[0].toStdString();
    EXPECT_TRUE(found.problems[1].contains("entry 4")) << found.problems[1].toStdString();
    ASSERT_EQ(found.keys.keys().size(), 3u);
    EXPECT_EQ(found.keys.keys()[0].name, MakerKeyName);

    const Inspection inspection = inspectImage(fixture.image(), found.keys);
    EXPECT_EQ(inspection.verdict, Verdict::Intact) << inspection.problem.toStdString();
    EXPECT_EQ(inspection.signature->signerName, "settings key 3");
}

TEST(Signature, NoSettingMeansTheMakerAloneAndAnEmptyOneIsNoMistake) {
    for (const QVariant& stored : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("  "))}) {
        const SettingsKeys found = trustedKeysFromSettings(stored);
        EXPECT_TRUE(found.problems.isEmpty());
        ASSERT_EQ(found.keys.keys().size(), 1u);
        EXPECT_EQ(found.keys.keys()[0].name, "maker");
        EXPECT_EQ(publicKeyText(found.keys.keys()[0].key), MakerPublicKey);
    }
}

TEST(Signature, AManifestNamingATrustedKeyItWasNotSignedWithIsABadSignature) {
    const ImageFixture fixture;
    const KeyPair forger = generateKeyPair();
    ImageHeader header = readImageHeader(fixture.image());
    // The manifest keeps naming the trusted key; the forger signs those bytes with their own.
    header.signature = sign(header.signedBytes, forger.secretKey);
    TrustedKeys keys = fixture.trusted();
    keys.add("forger's key, trusted too", forger.publicKey);
    EXPECT_EQ(checkSignature(header, keys).result, SignatureResult::BadSignature);
    EXPECT_EQ(checkSignature(readImageHeader(fixture.image()), keys).result, SignatureResult::Trusted);
}

TEST(Signature, OnlyThirtyTwoBytePointsOfTheCurveAreKeys) {
    const KeyPair pair = generateKeyPair();
    EXPECT_EQ(parsePublicKey(publicKeyText(pair.publicKey)), pair.publicKey);
    EXPECT_EQ(parsePublicKey(hexOf(pair.publicKey).toUpper()), pair.publicKey);
    const QString hex = hexOf(pair.publicKey);
    for (const QString& text : {QString(), hex.left(62), hex + "00", QString(64, QLatin1Char('0')),
                                publicKeyText(pair.publicKey).replace(5, 1, "!")})
        EXPECT_FALSE(parsePublicKey(text)) << text.toStdString();
}

} // namespace
} // namespace lumen::firmware
