// lumenstride-firmware-sign run as a process: key pairs (the secret file its owner's alone, never
// overwritten), signed images that the library then trusts under the public key, and its mistakes.
#include "../cli/ProgramRun.h"
#include "ImageFixture.h"
#include "firmware/Inspection.h"
#include "firmware/KeyFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumen::firmware {
namespace {

// Runs the signing program at FWSIGN_PATH as its own process; the result holds the exit code and
// the output and error text that each test checks.
clitest::Finished signTool(const QStringList& arguments) {
    return clitest::run(FWSIGN_PATH, arguments);
}

// Each test gets a fresh temporary directory containing a 5000-byte payload and a key pair from
// keygen, so every test starts from the same files.
class SignTool : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(name); }
    // A complete, valid sign command. Faulty variants replace the value after one option or cut
    // the list. For example, mid(0, 7) keeps "sign" through "1.4.0", so --rollback is the first
    // required option missing.
    QStringList signArguments() const {
        return {"sign",
                "--key",
                path("maker.secret"),
                "--models",
                "KRV-612,KRV-612W",
                "--version",
                "1.4.0",
                "--rollback",
                "12",
                "--payload",
                path("payload.bin"),
                "--out",
                path("fw.img")};
    }
    // If keygen fails, the assertion stops setup and no test runs without keys. Its standard
    // output is kept for the first test to check.
    void SetUp() override {
        firmwaretest::writeAll(path("payload.bin"), QByteArray(5000, 'x'));
        const auto made =
            signTool({"keygen", "--secret", path("maker.secret"), "--public", path("maker.pub")});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        keygenOut_ = made.out;
    }
    // Removed with all its files when the fixture is destroyed.
    QTemporaryDir dir_;
    QString keygenOut_;
};

// The secret file must have exactly mode 0600; masking with 0777 drops the file-type bits before
// comparing.
TEST_F(SignTool, KeygenWritesTheSecretForItsOwnerOnlyAndNeverOverwritesIt) {
    struct stat info {};
    ASSERT_EQ(::stat(path("maker.secret").toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const PublicKey key = readPublicKeyFile(path("maker.pub"));
    EXPECT_EQ(readSecretKeyFile(path("maker.secret")).publicKey(), key);
    // The public key line and the key id line must follow each other with these exact labels.
    EXPECT_TRUE(keygenOut_.contains("public key  " + publicKeyText(key) + "\nkey id      " + keyId(key)))
        << keygenOut_.toStdString();

    // The secret's bytes are saved first, so any rewrite by the second keygen shows. That keygen
    // must fail with 1 and create no public file either.
    const QByteArray secret = firmwaretest::readAll(path("maker.secret"));
    const auto again = signTool({"keygen", "--secret", path("maker.secret"), "--public", path("other.pub")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("exists already; a secret key is never overwritten"))
        << again.err.toStdString();
    EXPECT_EQ(firmwaretest::readAll(path("maker.secret")), secret);
    EXPECT_FALSE(QFile::exists(path("other.pub")));
}

// The image is checked by the library under the generated public key alone. The comma-separated
// --models value comes back as two model names.
TEST_F(SignTool, SignMakesAnImageTrustedUnderThePublicKey) {
    const auto signedImage = signTool(signArguments());
    ASSERT_EQ(signedImage.exitCode, 0) << signedImage.err.toStdString();
    TrustedKeys keys;
    keys.add("maker", readPublicKeyFile(path("maker.pub")));
    const Inspection inspection = inspectImage(path("fw.img"), keys);
    EXPECT_EQ(inspection.verdict, Verdict::Intact) << inspection.problem.toStdString();
    EXPECT_EQ(inspection.header->manifest.models, QStringList({"KRV-612", "KRV-612W"}));
    EXPECT_EQ(inspection.header->manifest.version, "1.4.0");
    EXPECT_EQ(inspection.header->manifest.antiRollback, 12u);
    EXPECT_TRUE(signedImage.out.contains("payload     5000 bytes\n")) << signedImage.out.toStdString();
}

// Exit code 2 marks a malformed command line and 1 marks a file or value that cannot be used. No
// case may leave fw.img behind.
TEST_F(SignTool, MistakesAreUsageErrorsAndUnusableFilesFailures) {
    // The option must be present in signArguments(); its following value is replaced, so
    // with("--rollback", "-1") turns "12" into "-1".
    const auto with = [&](const QString& option, const QString& value) {
        QStringList arguments = signArguments();
        arguments[arguments.indexOf(option) + 1] = value;
        return arguments;
    };
    struct Case {
        const char* why;
        QStringList arguments;
        int exitCode;
        const char* err;
    };
    // err is a regular expression, hence the escaped dots and ".*". The first row is anchored with
    // ^, so the message must open the error text and be followed by the usage.
    const Case cases[] = {
        {"no command", {}, 2, "^lumenstride-firmware-sign: Give one command, keygen or sign\\.\nUsage: "},
        {"unknown command", {"verify"}, 2, "Give one command, keygen or sign"},
        {"missing option", signArguments().mid(0, 7), 2, "sign needs --rollback N\\."},
        {"negative rollback", with("--rollback", "-1"), 2, "--rollback takes a whole number from 0"},
        {"rollback not a number", with("--rollback", "12a"), 2, "--rollback takes a whole number from 0"},
        {"keygen's option with sign",
         signArguments() << "--public"
                         << "x",
         2, "--public does not belong to sign"},
        {"public key given as the secret", with("--key", path("maker.pub")), 1,
         "is not a secret key file of this program"},
        {"model with a space", with("--models", "KRV 612"), 1, "The model name \"KRV 612\" is not"},
        {"image over its own payload", with("--out", path("payload.bin")), 1,
         "would replace its own payload"},
        {"missing payload", with("--payload", path("none.bin")), 1, "The payload file .* cannot be read"},
    };
    for (const Case& row : cases) {
        // Labels any failure with the row's reason, since all rows share one loop.
        SCOPED_TRACE(row.why);
        const auto result = signTool(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_TRUE(QRegularExpression(row.err).match(result.err).hasMatch()) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("fw.img")));
    }
}

} // namespace
} // namespace lumen::firmware
