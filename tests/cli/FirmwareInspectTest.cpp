// `lumenstride firmware inspect` run as a process with no display: the manifest's lines and the
// verdict, the exit status, the one-line reason on stderr, and the keys of a settings file of its own
// (XDG_CONFIG_HOME points into a temporary folder, so the user's own settings are never read).
#include "../firmware/ImageFixture.h"
#include "ProgramRun.h"
#include "firmware/ImageReader.h"
#include "firmware/Keys.h"
#include "firmware/Payload.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lumen;

namespace {

// Each test gets its own ImageFixture, which holds the signed image, the key pair that signed it
// and a folder for the settings file and the damaged copies, so cases never see each other's
// files.
class FirmwareInspect : public ::testing::Test {
protected:
    // lumenstride with a settings file whose firmware/trustedKeys is `keys` (no setting when empty).
    clitest::Finished inspect(const QStringList& arguments, const QString& keys = {}) {
        // XDG_CONFIG_HOME is set to this folder below, so the program reads
        // config/Lumenstride/lumenstride.conf and never the user's own settings.
        const QString config = fixture_.path("config");
        QDir().mkpath(config + "/Lumenstride");
        // The file is rewritten on every call, even as an empty file when no keys are given, so a
        // row in a loop never inherits the keys of the row before it.
        firmwaretest::writeAll(config + "/Lumenstride/lumenstride.conf",
                               keys.isEmpty() ? QByteArray()
                                              : "[firmware]\ntrustedKeys=" + keys.toUtf8() + "\n");
        // Only XDG_CONFIG_HOME is added on top of the display-free environment that
        // clitest::withoutDisplay() builds.
        QProcessEnvironment environment = clitest::withoutDisplay();
        environment.insert("XDG_CONFIG_HOME", config);
        // "firmware" is put in front here, so rows give only what follows it; an empty list tests
        // firmware with no subcommand at all.
        return clitest::run(LUMENSTRIDE_PATH, QStringList{"firmware"} + arguments, 20000, environment);
    }
    // A copy of the good image with one bit changed, under a name of its own.
    QString damaged(qsizetype at) {
        // The flip is made on a copy, so the fixture's bytes and the good image stay intact for
        // the other rows.
        QByteArray bytes = fixture_.bytes;
        // XOR with 0x01 flips only the lowest bit, so a byte 0x41 becomes 0x40 and everything else
        // in the file stays as it was.
        bytes[at] = char(bytes[at] ^ 0x01);
        // The offset goes into the name so that each damaged copy has its own file, and the stderr
        // check can match that exact path.
        const QString path = fixture_.path(QString("damaged-at-%1.img").arg(at));
        firmwaretest::writeAll(path, bytes);
        return path;
    }
    QString testKey() const { return firmware::publicKeyText(fixture_.keys.publicKey); }

    firmwaretest::ImageFixture fixture_;
};

// The trusted key is the second entry after "oops", which is why the signer line reads "settings
// key 2"; the bad first entry is only warned about, and the exit status is still zero.
TEST_F(FirmwareInspect, AnIntactImageOfATrustedKeyPrintsItsManifestAndExitsZero) {
    // A bad entry beside the good one is reported and changes nothing else.
    const auto result = inspect({"inspect", fixture_.image()}, "oops, " + testKey());
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString id = firmware::keyId(fixture_.keys.publicKey);
    // The labels are padded to one column 17 characters wide, the width of "payload SHA-256" plus
    // two spaces; the hash is read from the image header rather than written out here.
    EXPECT_EQ(result.out, QString("file             %1\n"
                                  "format           1\n"
                                  "models           KRV-612, KRV-612W\n"
                                  "version          1.2.0\n"
                                  "anti-rollback    7\n"
                                  "payload size     3000 bytes\n"
                                  "payload SHA-256  %2\n"
                                  "signer           settings key 2 (key %3)\n"
                                  "verdict          intact\n")
                              .arg(fixture_.image(),
                                   firmware::sha256Text(
                                       firmware::readImageHeader(fixture_.image()).manifest.payloadSha256),
                                   id));
    // The warning about the bad entry is the whole of stderr: one line, naming the entry by its
    // position and its text.
    EXPECT_EQ(result.err,
              "lumenstride: The setting firmware/trustedKeys, entry 1 (\"oops\"), is not an Ed25519 "
              "public key in base64 or hex; images signed with it are not trusted. Correct it in "
              "the settings file, or remove it.\n");
}

TEST_F(FirmwareInspect, AnythingButAnIntactTrustedImageExitsOneWithTheVerdictAndWhatToDo) {
    struct Case {
        const char* why;
        QString file;
        QString keys;
        const char* out; // stdout's last lines
        const char* err; // stderr, after "lumenstride: FILE: "
    };
    const QString id = firmware::keyId(fixture_.keys.publicKey);
    // Flipping the bit at rollback+7 turns the printed anti-rollback value from 7 into 6, so the
    // manifest still parses but its signature fails; a flip in the payload leaves the manifest
    // whole and only the hash disagrees. The last two rows expect just two spaces after "verdict",
    // because only the file and verdict lines are printed and the column is padded only to the
    // longest label shown.
    const Case cases[] = {
        {"unknown signer",
         fixture_.image(),
         {},
         "signer           unknown key [0-9a-f]{16}\nverdict          unknown signer\n$",
         "The image is signed by key [0-9a-f]{16}, which this program does not trust\\. .*add that public "
         "key to "
         "firmware/trustedKeys"},
        {"payload byte", damaged(fixture_.at.payload + 5), testKey(), "verdict          damaged\n$",
         "The payload's SHA-256 is not the one the image was signed with.*copy or download the file "
         "again\\."},
        {"manifest byte", damaged(fixture_.at.rollback + 7), testKey(),
         "anti-rollback    6\n.*signer           key [0-9a-f]{16}, signature does not hold\nverdict          "
         "bad "
         "signature\n$",
         "The image's signature does not match its contents: the file was changed after it was signed\\."},
        {"magic", damaged(0), testKey(), "^file  .*\nverdict  damaged\n$",
         "The file is not a firmware image of this program"},
        {"missing file", fixture_.path("none.img"), testKey(), "^file  .*\nverdict  damaged\n$",
         "The file cannot be read: .*Check its name"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        // A row with no keys gets an empty settings file, which is what makes the first row's
        // signer unknown.
        const auto result = inspect({"inspect", row.file}, row.keys);
        EXPECT_EQ(result.exitCode, 1);
        // DotMatchesEverythingOption lets .* run across lines, and the $ at the end of each
        // pattern ties it to the last lines of stdout.
        EXPECT_TRUE(QRegularExpression(row.out, QRegularExpression::DotMatchesEverythingOption)
                        .match(result.out)
                        .hasMatch())
            << result.out.toStdString();
        // The path is escaped because a temporary path and ".img" hold characters such as '.' that
        // would otherwise act as regex syntax.
        const QString err =
            "^lumenstride: " + QRegularExpression::escape(row.file) + ": " + row.err + ".*\n$";
        EXPECT_TRUE(QRegularExpression(err).match(result.err).hasMatch()) << result.err.toStdString();
        // Exactly one newline means the whole reason fits on a single line.
        EXPECT_EQ(result.err.count('\n'), 1) << "one line";
    }
}

// Each row fails while its arguments are parsed, so a.img never has to exist and stdout stays
// empty.
TEST_F(FirmwareInspect, MistakesOnTheCommandLineExitTwoWithTheUsage) {
    const struct {
        QStringList arguments;
        const char* err;
    } cases[] = {
        {{}, "firmware needs a subcommand: lumenstride firmware inspect FILE\\."},
        {{"inspect"}, "firmware inspect needs the image file"},
        {{"inspect", "a.img", "b.img"},
         "Unexpected argument \"b\\.img\": firmware inspect reads one file\\."},
        {{"verify", "a.img"}, "Unknown firmware subcommand \"verify\""},
        {{"inspect", "a.img", "--segment", "127.0.0.1:5100"},
         "--segment does not belong to firmware inspect, which talks to no camera\\."},
        {{"inspect", "a.img", "--json"}, "--json does not belong to firmware inspect"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const auto result = inspect(row.arguments);
        EXPECT_EQ(result.exitCode, 2);
        // Without DotMatchesEverythingOption, (.|\n)* is what lets the match cross lines to reach
        // the usage line and the hint at the end of stderr.
        EXPECT_TRUE(QRegularExpression(
                        QString("^lumenstride: ") + row.err +
                        "(.|\n)*\n       lumenstride firmware inspect FILE\nTry lumenstride --help\\.\n$")
                        .match(result.err)
                        .hasMatch())
            << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace
