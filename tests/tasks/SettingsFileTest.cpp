/*
 * Tests writing camera settings to JSON text or a file and reading them back, with or without the
 * secret values sealed under a passphrase. settingsFileText and saveSettingsFile take the settings
 * plus options (whether secrets are kept, the passphrase, the key stretching limits).
 * readSettingsText and readSettingsFile return a problem kind, one error sentence and the
 * settings. The tests share one wireless camera, one passphrase and the cheapest limits. A good
 * saved file is edited or rebuilt to check each refusal: an unreadable file, a wrong or missing
 * passphrase, an edited plain part, bad entries, limits out of bounds, and sealed content that is
 * no key.
 */
#include "tasks/SettingsFile.h"

#include "tasks/SettingsFileFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace lumen::tasks {

namespace {

// The cheapest key stretching libsodium allows: the tests check the format, not the cost.
constexpr KdfLimits FastLimits{1, 8192};

// The passphrase used for saving and reading unless a case gives another.
const QString Passphrase = QStringLiteral("correct horse battery");

// The values mix plain settings with the three key values that the tests expect to be treated as
// secret. The SSID holds a non-ASCII letter, so text encoding is checked on the round trip too.
// The save time is in UTC with whole seconds, and it must compare equal after reading.
CameraSettings wirelessCamera() {
    CameraSettings settings;
    settings.model = QStringLiteral("KRV-612W");
    settings.mac = QStringLiteral("00:05:5D:01:02:03");
    settings.saved = QDateTime(QDate(2026, 12, 14), QTime(21, 0, 5), Qt::UTC);
    settings.values = {{"assignment", "0"},
                       {"ip", "192.168.0.20"},
                       {"mask", "255.255.255.0"},
                       {"gateway", "192.168.0.1"},
                       {"dns1", "192.168.0.1"},
                       {"dns2", "0.0.0.0"},
                       {"wifi.enable", "1"},
                       {"wifi.ssid", "Lager Süd"},
                       {"wifi.channel", "11"},
                       {"wifi.security", "2"},
                       {"wifi.key1", "wepkeyone1234"},
                       {"wifi.key4", "wepkeyfour567"},
                       {"wifi.psk", "psk-Geheimnis-9981"},
                       {"account.id", "admin"}};
    return settings;
}

// Removes the entries whose setting description findSetting marks as secret, which leaves what a
// file saved without secrets reads back as.
std::map<QString, QString> withoutSecrets(std::map<QString, QString> values) {
    std::erase_if(values, [](const auto& entry) { return findSetting(entry.first)->secret; });
    return values;
}

// A failure to make the text is a non-fatal expectation, so the test goes on with whatever text
// came back, which is empty on failure.
QByteArray savedText(const CameraSettings& settings, bool withSecrets,
                     const QString& passphrase = Passphrase) {
    // Every save uses FastLimits, so sealing stays quick.
    const SettingsText made = settingsFileText(settings, {withSecrets, passphrase, FastLimits});
    EXPECT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    return made.text;
}

TEST(SettingsFile, WithoutSecretsTheKeysStayOutOfTheFileAndReadBackAbsent) {
    const CameraSettings camera = wirelessCamera();
    const QByteArray text = savedText(camera, false);

    // With no secrets there is no "secrets" entry at all, and none of the three key values appears
    // anywhere in the bytes.
    EXPECT_FALSE(QJsonDocument::fromJson(text).object().contains(QLatin1String("secrets")));
    for (const char* key : {"wepkeyone1234", "wepkeyfour567", "psk-Geheimnis-9981"})
        EXPECT_FALSE(text.contains(key)) << key;

    // An empty passphrase is enough to read a file that has no sealed part.
    const ReadSettings read = readSettingsText(text, QString());
    ASSERT_EQ(read.problem, ReadProblem::None) << read.error.toStdString();
    EXPECT_EQ(read.settings.values, withoutSecrets(camera.values));
    EXPECT_FALSE(read.settings.hasSecrets());
    EXPECT_EQ(read.settings.model, camera.model);
    EXPECT_EQ(read.settings.mac, camera.mac);
    EXPECT_EQ(read.settings.saved, camera.saved);
}

TEST(SettingsFile, WithSecretsEveryValueComesBackFromDiskAndNoKeyOrPassphraseIsInTheBytes) {
    const CameraSettings camera = wirelessCamera();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("camera.json"));
    const QString saveError = saveSettingsFile(path, camera, {true, Passphrase, FastLimits});
    ASSERT_TRUE(saveError.isEmpty()) << saveError.toStdString();

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Besides the passphrase and the key values, even the name "wifi.psk" must be absent, so the
    // secret names are sealed along with their values.
    for (const QByteArray& plain :
         {Passphrase.toUtf8(), QByteArray("wepkeyone1234"), QByteArray("wepkeyfour567"),
          QByteArray("psk-Geheimnis-9981"), QByteArray("wifi.psk")})
        EXPECT_FALSE(bytes.contains(plain)) << plain.constData();

    const ReadSettings read = readSettingsFile(path, Passphrase);
    ASSERT_EQ(read.problem, ReadProblem::None) << read.error.toStdString();
    EXPECT_EQ(read.settings.values, camera.values);
    EXPECT_EQ(read.settings.saved, camera.saved);

    // A path that does not exist gives Unreadable, not Invalid.
    EXPECT_EQ(readSettingsFile(dir.filePath(QStringLiteral("none.json")), Passphrase).problem,
              ReadProblem::Unreadable);
}

// Keys with an empty passphrase give no text at all and an error that mentions the passphrase.
TEST(SettingsFile, SavingKeysWithAnEmptyPassphraseIsRefused) {
    const SettingsText made = settingsFileText(wirelessCamera(), {true, QString(), FastLimits});
    EXPECT_TRUE(made.text.isEmpty());
    EXPECT_TRUE(made.error.contains(QLatin1String("passphrase")));
}

struct PassphraseCase {
    const char* why;
    QString saved;
    QString given;
    ReadProblem problem;
};

// Each case seals with one passphrase and opens with another. The error must be empty exactly when
// the problem is None, and only then are the values compared.
TEST(SettingsFile, OnlyTheSamePassphraseBytesOpenTheKeys) {
    // "é" precomposed (U+00E9) and decomposed (e + U+0301) look alike but are other bytes: the
    // passphrase is not normalised.
    const QString composed = QStringLiteral("caf\u00e9 \u9375 \U0001F511");
    const QString decomposed = QStringLiteral("cafe\u0301 \u9375 \U0001F511");
    const PassphraseCase cases[] = {
        {"the same passphrase", Passphrase, Passphrase, ReadProblem::None},
        {"another passphrase", Passphrase, QStringLiteral("correct horse battery!"),
         ReadProblem::WrongPassphrase},
        {"none given", Passphrase, QString(), ReadProblem::NeedsPassphrase},
        {"non-ASCII, the same", composed, composed, ReadProblem::None},
        {"non-ASCII, another normalisation", composed, decomposed, ReadProblem::WrongPassphrase},
    };
    for (const PassphraseCase& c : cases) {
        const ReadSettings read = readSettingsText(savedText(wirelessCamera(), true, c.saved), c.given);
        EXPECT_EQ(read.problem, c.problem) << c.why << ": " << read.error.toStdString();
        EXPECT_EQ(read.error.isEmpty(), c.problem == ReadProblem::None) << c.why;
        if (c.problem == ReadProblem::None) {
            EXPECT_EQ(read.settings.values, wirelessCamera().values) << c.why;
        }
    }
}

using Edit = std::function<void(QJsonObject& root)>;

// A case either gives raw text or edits a good file whose keys are locked.
struct BadFileCase {
    const char* why;
    QByteArray text; // used as it is when not empty
    Edit edit;       // otherwise applied to a good file with locked keys
    ReadProblem problem;
    const char* inError; // a part of the sentence that says what is wrong
};

// QJsonObject::value hands back a copy, so the edited settings object must be inserted again to
// land in the root.
void setSetting(QJsonObject& root, const char* name, const QJsonValue& value) {
    QJsonObject settings = root.value(QLatin1String("settings")).toObject();
    settings.insert(QLatin1String(name), value);
    root.insert(QLatin1String("settings"), settings);
}

// The same copy and reinsert as setSetting, for the sealed "secrets" object.
void setSecretsEntry(QJsonObject& root, const char* name, const QJsonValue& value) {
    QJsonObject secrets = root.value(QLatin1String("secrets")).toObject();
    secrets.insert(QLatin1String(name), value);
    root.insert(QLatin1String("secrets"), secrets);
}

TEST(SettingsFile, ABadFileIsRefusedWithOneSentenceNamingTheFault) {
    const BadFileCase cases[] = {
        // not a settings file at all
        {"not JSON", "model=KRV-612", {}, ReadProblem::Invalid, "not JSON"},
        {"an array", "[1, 2]", {}, ReadProblem::Invalid, "not a JSON object"},
        {"no format", {}, [](QJsonObject& r) { r.remove("format"); }, ReadProblem::Invalid, "\"format\""},
        {"format not a number",
         {},
         [](QJsonObject& r) { r["format"] = "1"; },
         ReadProblem::Invalid,
         "\"format\""},
        {"an unknown entry",
         {},
         [](QJsonObject& r) { r["setings"] = QJsonObject(); },
         ReadProblem::Invalid,
         "\"setings\""},
        {"no settings",
         {},
         [](QJsonObject& r) { r.remove("settings"); },
         ReadProblem::Invalid,
         "\"settings\""},
        {"a MAC that is none",
         {},
         [](QJsonObject& r) { r["mac"] = "00:05:5D"; },
         ReadProblem::Invalid,
         "00:05:5D"},
        // a newer program's file: say so, read nothing of it
        {"a newer format",
         {},
         [](QJsonObject& r) { r["format"] = 2; },
         ReadProblem::Invalid,
         "newer version"},
        // settings: names and types this program knows, keys only locked
        {"an unknown name",
         {},
         [](QJsonObject& r) { setSetting(r, "wifi.colour", "blue"); },
         ReadProblem::Invalid,
         "\"wifi.colour\""},
        {"a number for a text",
         {},
         [](QJsonObject& r) { setSetting(r, "wifi.channel", 11); },
         ReadProblem::Invalid,
         "\"wifi.channel\""},
        {"a key in the clear",
         {},
         [](QJsonObject& r) { setSetting(r, "wifi.psk", "open"); },
         ReadProblem::Invalid,
         "\"wifi.psk\""},
        {"a bad address",
         {},
         [](QJsonObject& r) { setSetting(r, "gateway", "10.0.0.1"); },
         ReadProblem::Invalid,
         "\"gateway\""},
        {"a bad mask",
         {},
         [](QJsonObject& r) { setSetting(r, "mask", "255.0.255.0"); },
         ReadProblem::Invalid,
         "\"mask\""},
        // the plain part is bound to the locked keys: an edit locks them away
        {"an edited model",
         {},
         [](QJsonObject& r) { r["model"] = "KRV-612X"; },
         ReadProblem::WrongPassphrase,
         "changed"},
        {"an edited setting",
         {},
         [](QJsonObject& r) { setSetting(r, "wifi.ssid", "Lager Nord"); },
         ReadProblem::WrongPassphrase,
         "changed"},
        // key stretching beyond bounds is refused before it starts (a try would run out of memory or
        // time instead)
        {"an absurd memlimit",
         {},
         [](QJsonObject& r) { setSecretsEntry(r, "memlimit", 1e15); },
         ReadProblem::Invalid,
         "bounds"},
        {"an absurd opslimit",
         {},
         [](QJsonObject& r) { setSecretsEntry(r, "opslimit", 4294967295.0); },
         ReadProblem::Invalid,
         "bounds"},
        {"a memlimit below libsodium's",
         {},
         [](QJsonObject& r) { setSecretsEntry(r, "memlimit", 1024); },
         ReadProblem::Invalid,
         "bounds"},
        // damaged sealed entries
        {"another kdf",
         {},
         [](QJsonObject& r) { setSecretsEntry(r, "kdf", "scrypt"); },
         ReadProblem::Invalid,
         "secrets.kdf"},
        {"a nonce not base64",
         {},
         [](QJsonObject& r) { setSecretsEntry(r, "nonce", "not base64!"); },
         ReadProblem::Invalid,
         "secrets.nonce"},
        {"a short salt",
         {},
         [](QJsonObject& r) { setSecretsEntry(r, "salt", "AAAA"); },
         ReadProblem::Invalid,
         "secrets.salt"},
    };
    // The good file is saved with secrets, so the edits that reach the sealed part have something
    // to damage. Edited cases are serialised again with toJson before reading.
    const QByteArray good = savedText(wirelessCamera(), true);
    for (const BadFileCase& c : cases) {
        QByteArray text = c.text;
        if (text.isEmpty()) {
            QJsonObject root = QJsonDocument::fromJson(good).object();
            c.edit(root);
            text = QJsonDocument(root).toJson();
        }
        // Every case reads with the right passphrase, so a WrongPassphrase result can come only
        // from the edit.
        const ReadSettings read = readSettingsText(text, Passphrase);
        EXPECT_EQ(read.problem, c.problem) << c.why << ": " << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.inError)))
            << c.why << ": " << read.error.toStdString();
        // A refused file yields no values at all, not a partly read set.
        EXPECT_TRUE(read.settings.values.empty()) << c.why;
    }
}

// Whoever knows the passphrase can seal anything: what opens is checked like the plain settings.
TEST(SettingsFile, SealedContentThatIsNoKeyIsRefusedAfterOpening) {
    // Builds the associated data from the format, model, MAC and settings of a file saved without
    // secrets, so a hand-made sealed part opens with the right passphrase.
    QJsonObject root = QJsonDocument::fromJson(savedText(wirelessCamera(), false)).object();
    const QByteArray associated = settingsfile::associatedData(
        SettingsFormat, root.value(QLatin1String("model")).toString(),
        root.value(QLatin1String("mac")).toString(), root.value(QLatin1String("settings")).toObject());
    QString error;
    const std::optional<SealedSecrets> sealed =
        sealSecrets(R"({"wifi.ssid":"elsewhere"})", Passphrase, associated, FastLimits, error);
    ASSERT_TRUE(sealed) << error.toStdString();
    // The entry names match those that the other cases edit. Salt, nonce and ciphertext go in as
    // base64 text, and the limits as integers.
    root.insert(QLatin1String("secrets"),
                QJsonObject{{"kdf", "argon2id"},
                            {"opslimit", static_cast<qint64>(FastLimits.opslimit)},
                            {"memlimit", static_cast<qint64>(FastLimits.memlimit)},
                            {"salt", QString::fromLatin1(sealed->salt.toBase64())},
                            {"nonce", QString::fromLatin1(sealed->nonce.toBase64())},
                            {"ciphertext", QString::fromLatin1(sealed->ciphertext.toBase64())}});

    const ReadSettings read = readSettingsText(QJsonDocument(root).toJson(), Passphrase);
    // The content opens but is refused as Invalid, with an error that names the setting and no
    // values returned.
    EXPECT_EQ(read.problem, ReadProblem::Invalid);
    EXPECT_TRUE(read.error.contains(QLatin1String("\"wifi.ssid\""))) << read.error.toStdString();
    EXPECT_TRUE(read.settings.values.empty());
}

// The compact re-serialisation changes every byte of layout. The file must still open, so the
// sealed part cannot be bound to the file's whitespace.
TEST(SettingsFile, AReindentedFileStillOpens) {
    const QByteArray compact =
        QJsonDocument::fromJson(savedText(wirelessCamera(), true)).toJson(QJsonDocument::Compact);
    const ReadSettings read = readSettingsText(compact, Passphrase);
    ASSERT_EQ(read.problem, ReadProblem::None) << read.error.toStdString();
    EXPECT_EQ(read.settings.values, wirelessCamera().values);
}

} // namespace
} // namespace lumen::tasks
