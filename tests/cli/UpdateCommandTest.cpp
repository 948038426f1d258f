// `lumenstride update` run as a process with no display, against a simulated segment in this test's
// process on loopback: command-line mistakes, images refused before any packet is sent, a run over
// cameras of two models and versions, a camera that cannot be brought to the image, and a SIGTERM in
// the middle of a transfer. The signing key is made at test time and reaches the program the way an
// installer's does: in its settings file (XDG_CONFIG_HOME points into a temporary folder).
#include "../camera/SimFixture.h"
#include "../firmware/ImageFixture.h"
#include "ProgramRun.h"
#include "firmware/Keys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace lumen;
using nlohmann::json;

namespace {

const QString NewVersion = QStringLiteral("1.3.0");

// An image for KRV-612 alone, newer than what the cameras below run, signed with a key made now.
firmwaretest::ImageFixture& image() {
    static firmwaretest::ImageFixture fixture(
        QByteArray(64 * 1024, 'u'), firmware::ImageFields{{QStringLiteral("KRV-612")}, NewVersion, 5});
    return fixture;
}

QString signerKey() {
    return firmware::publicKeyText(image().keys.publicKey);
}

// A camera of the segment, taking images signed by the test's key; boots and the time to confirm
// kept short so that the runs are quick.
json cameraAt(const char* mac, const char* ip, const char* model, const char* version) {
    return {{"mac", mac},
            {"ip", ip},
            {"model", model},
            {"firmware",
             {{"version", version},
              {"anti_rollback", 3},
              {"boot_ms", 50},
              {"confirm_ms", 5000},
              {"trusted_keys", {signerKey().toStdString()}}}}};
}

class UpdateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        firmwaretest::writeAll(dir_.filePath("password"), "admin\n");
        writeSettings(signerKey());
    }

    // The settings file's firmware/trustedKeys: `keys`, or no setting when empty.
    void writeSettings(const QString& keys) {
        QDir().mkpath(config() + "/Lumenstride");
        firmwaretest::writeAll(config() + "/Lumenstride/lumenstride.conf",
                               keys.isEmpty() ? QByteArray()
                                              : "[firmware]\ntrustedKeys=" + keys.toUtf8() + "\n");
    }
    QString config() const { return dir_.filePath("config"); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = clitest::withoutDisplay();
        environment.insert("XDG_CONFIG_HOME", config());
        return environment;
    }
    // The arguments every run needs, then `more`.
    QStringList arguments(const QString& imageFile, quint16 port, const QStringList& more = {}) const {
        return QStringList{"update",         "--image",   imageFile,
                           "--login",        "admin",     "--password-file",
                           path("password"), "--segment", QStringLiteral("127.0.0.1:%1").arg(port)} +
               more;
    }
    clitest::Finished update(const QStringList& arguments, int timeoutMs = 60000) const {
        return clitest::run(LUMENSTRIDE_PATH, arguments, timeoutMs, environment());
    }

private:
    QTemporaryDir dir_;
};

QStringList linesOf(const QString& text) {
    return text.split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(UpdateCommand, MistakesOnTheCommandLineExitTwoBeforeTheImageIsRead) {
    const QString segment = "127.0.0.1:5100"; // nothing is sent: every case fails before a search
    const QString password = path("password");
    const QStringList needed{"update",          "--image", "fw.img",    "--login", "admin",
                             "--password-file", password,  "--segment", segment};
    const struct {
        const char* why;
        QStringList arguments;
        const char* err; // stderr's first line matches this
    } cases[] = {
        // What update cannot do without.
        {"no image",
         {"update", "--login", "admin", "--password-file", password},
         "update needs --image FILE\\.$"},
        {"no login",
         {"update", "--image", "fw.img", "--password-file", password},
         "update needs --login ID\\.$"},
        {"no password file",
         {"update", "--image", "fw.img", "--login", "admin"},
         "update needs --password-file FILE\\.$"},
        {"unreadable password file",
         {"update", "--image", "fw.img", "--login", "admin", "--password-file", "/nonexistent/pw"},
         "The password file /nonexistent/pw cannot be read"},
        // A password never on the command line, and never repeated.
        {"password given", needed + QStringList{"--password", "s3cret"},
         "--password is not taken: (?!.*s3cret)"},
        // How many at once: 1 to 16, a number.
        {"parallel 0", needed + QStringList{"--parallel", "0"},
         "--parallel takes how many cameras are updated at once, from 1 to 16, not \"0\"\\.$"},
        {"parallel 17", needed + QStringList{"--parallel", "17"},
         "--parallel takes .* from 1 to 16, not \"17\""},
        {"parallel no number", needed + QStringList{"--parallel", "four"},
         "--parallel takes .* from 1 to 16, not \"four\""},
        {"two images", needed + QStringList{"--image", "other.img"}, "--image is given more than once"},
        {"contradicting rules", needed + QStringList{"--only-older", "--allow-downgrade"},
         "--only-older and --allow-downgrade contradict each other"},
        {"bad range", needed + QStringList{"--range", "10.20.0/22"},
         "--range: \"10\\.20\\.0/22\" is not an address range"},
        {"unknown option", needed + QStringList{"--force"}, "Unknown option 'force'\\.$"},
        {"assign's option", needed + QStringList{"--wait", "5"}, "--wait belongs to the assign command\\.$"},
        {"stray word", needed + QStringList{"now"},
         "Unexpected argument \"now\": the commands are list, assign, update and firmware\\.$"},
        // update's options belong to it alone.
        {"image without update",
         {"list", "--image", "fw.img", "--segment", segment},
         "--image belongs to the update command\\.$"},
        {"parallel with assign",
         {"assign", "--from", "192.168.1.10", "--mask", "255.255.255.0", "--login", "admin",
          "--password-file", password, "--parallel", "2", "--segment", segment},
         "--parallel belongs to the update command\\.$"},
        {"login with list",
         {"list", "--login", "admin", "--segment", segment},
         "--login belongs to the assign and update commands\\.$"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.why) + ": lumenstride " + row.arguments.join(' ').toStdString());
        const clitest::Finished result = update(row.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        const QString first = result.err.section('\n', 0, 0);
        EXPECT_TRUE(QRegularExpression(QString("^lumenstride: ") + row.err).match(first).hasMatch())
            << result.err.toStdString();
        EXPECT_TRUE(
            result.err.contains("\n       lumenstride update --image FILE --login ID --password-file FILE"))
            << "with the usage";
    }
}

TEST_F(UpdateCommand, AnImageThatMayNotBeInstalledExitsOneBeforeAnythingIsSent) {
    simtest::SimSegment segment(
        json{{"cameras", {cameraAt("00:05:5D:01:02:03", "192.168.0.20", "KRV-612", "1.2.0")}}});
    const auto saved = [&](const QString& name, const QByteArray& bytes) {
        firmwaretest::writeAll(path(name), bytes);
        return path(name);
    };
    QByteArray unsignedImage = image().bytes;
    unsignedImage.replace(image().at.signature, qsizetype(firmware::SignatureSize),
                          QByteArray(qsizetype(firmware::SignatureSize), '\0'));
    QByteArray damagedImage = image().bytes;
    damagedImage[image().at.payload + 10] = char(damagedImage[image().at.payload + 10] ^ 0x01);
    // As many models as an image may name, each a long name: a manifest too long for an offer.
    QStringList manyModels;
    for (std::size_t i = 0; i < firmware::MaxModels; ++i)
        manyModels << QStringLiteral("KRV-612-WITH-A-LONG-VARIANT-NAME-%1").arg(i);
    firmwaretest::ImageFixture tooManyModels(QByteArray(100, 'm'), {manyModels, NewVersion, 5});

    const struct {
        const char* why;
        QString file;
        QString keys; // the settings file's trusted keys
        const char* problem;
    } cases[] = {
        {"unsigned", saved("unsigned.img", unsignedImage), signerKey(), "The image is not signed"},
        {"unknown signer",
         image().image(),
         {},
         "The image is signed by key [0-9a-f]{16}, which this program does not trust"},
        {"damaged payload", saved("damaged.img", damagedImage), signerKey(),
         "The payload's SHA-256 is not the one the image was signed with"},
        {"missing file", path("none.img"), signerKey(), "The file cannot be read"},
        {"head too long to offer", tooManyModels.image(),
         firmware::publicKeyText(tooManyModels.keys.publicKey),
         "The image's manifest is too long to offer to a camera"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        writeSettings(row.keys);
        const clitest::Finished result = update(arguments(row.file, segment.sim.port()));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_TRUE(QRegularExpression("^lumenstride: " + QRegularExpression::escape(row.file) + ": " +
                                       row.problem + "[^\n]*\n$")
                        .match(result.err)
                        .hasMatch())
            << result.err.toStdString();
    }
    EXPECT_TRUE(segment.sim.journal().empty()) << "no search, no offer";
}

// Two cameras the image is for and older, one of another model, one newer than the image: the older
// two are updated, the others skipped by the rules, and the run counts as done.
TEST_F(UpdateCommand, CamerasTheImageIsForAreUpdatedTheOthersSkippedAndTheCsvSaysSo) {
    simtest::SimSegment segment(json{{"cameras",
                                      {cameraAt("00:05:5D:01:02:03", "192.168.0.20", "KRV-612", "1.2.0"),
                                       cameraAt("00:05:5D:01:02:04", "192.168.0.21", "KRV-Q271-W", "1.0.0"),
                                       cameraAt("00:05:5D:01:02:05", "192.168.0.22", "KRV-612", "1.4.0"),
                                       cameraAt("00:05:5D:01:02:06", "192.168.0.23", "KRV-612", "1.1.9")}}});
    const QString csv = path("update.csv");
    const clitest::Finished result =
        update(arguments(image().image(), segment.sim.port(), {"--parallel", "2", "--csv", csv}), 120000);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(
        "lumenstride: the search heard 4 devices; 3 of them are models the image 1.3.0 is for (KRV-612).\n"))
        << result.err.toStdString();
    const QStringList lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 5) << result.out.toStdString();
    EXPECT_EQ(lines[0], "00:05:5D:01:02:03  192.168.0.20  KRV-612  ok: 1.2.0 -> 1.3.0");
    EXPECT_EQ(
        lines[1],
        "00:05:5D:01:02:04  192.168.0.21  KRV-Q271-W  skipped: the image is for KRV-612, not for KRV-Q271-W");
    EXPECT_EQ(lines[2],
              "00:05:5D:01:02:05  192.168.0.22  KRV-612  skipped: runs 1.4.0, newer than the image's "
              "1.3.0; allow a downgrade to install it");
    EXPECT_EQ(lines[3], "00:05:5D:01:02:06  192.168.0.23  KRV-612  ok: 1.1.9 -> 1.3.0");
    EXPECT_EQ(lines[4], "4 cameras: 2 updated, 2 skipped.");

    for (const char* mac : {"00:05:5D:01:02:03", "00:05:5D:01:02:06"})
        EXPECT_EQ(segment.sim.firmware(mac)->running, NewVersion) << mac;
    EXPECT_EQ(segment.sim.firmware("00:05:5D:01:02:05")->running, "1.4.0");
    for (const char* mac : {"00:05:5D:01:02:04", "00:05:5D:01:02:05"})
        for (const QString& op : segment.ops(mac))
            EXPECT_FALSE(op.startsWith("FirmwareOffer")) << mac << " was offered the image";

    const QStringList rows = QString::fromUtf8(firmwaretest::readAll(csv)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], "mac,model,ip,old_version,new_version,result");
    EXPECT_EQ(rows[1], "00:05:5D:01:02:03,KRV-612,192.168.0.20,1.2.0,1.3.0,ok: 1.2.0 -> 1.3.0");
    EXPECT_TRUE(rows[2].startsWith("00:05:5D:01:02:04,KRV-Q271-W,192.168.0.21,")) << rows[2].toStdString();
    EXPECT_EQ(rows[4], "00:05:5D:01:02:06,KRV-612,192.168.0.23,1.1.9,1.3.0,ok: 1.1.9 -> 1.3.0");

    // Run again with --only-older: every camera is left alone by the rules, and nothing is left to do.
    const clitest::Finished again = update(arguments(image().image(), segment.sim.port(), {"--only-older"}));
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString() << again.err.toStdString();
    EXPECT_EQ(linesOf(again.out).first(),
              "00:05:5D:01:02:03  192.168.0.20  KRV-612  skipped: already runs 1.3.0");
    EXPECT_EQ(linesOf(again.out).last(), "4 cameras: 0 updated, 4 skipped.");
}

// A camera that takes no login with the password given is not brought to the image: exit status 1,
// the other camera updated all the same; a CSV that cannot be written is said too.
TEST_F(UpdateCommand, ACameraLeftOnItsOldVersionOrAnUnwrittenCsvMakesExitStatusOne) {
    json other = cameraAt("00:05:5D:01:02:04", "192.168.0.21", "KRV-612", "1.2.0");
    other["admin"] = {{"id", "admin"}, {"password", "elsewise"}};
    simtest::SimSegment segment(
        json{{"cameras", {cameraAt("00:05:5D:01:02:03", "192.168.0.20", "KRV-612", "1.2.0"), other}}});
    const clitest::Finished result = update(
        arguments(image().image(), segment.sim.port(), {"--csv", path("missing/folder/update.csv")}), 120000);
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    const QStringList lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 3) << result.out.toStdString();
    EXPECT_EQ(lines[0], "00:05:5D:01:02:03  192.168.0.20  KRV-612  ok: 1.2.0 -> 1.3.0");
    EXPECT_TRUE(lines[1].startsWith("00:05:5D:01:02:04  192.168.0.21  KRV-612  ")) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains("ok")) << lines[1].toStdString();
    EXPECT_TRUE(
        QRegularExpression("^2 cameras: 1 updated, 1 (refused|failed)\\.$").match(lines[2]).hasMatch())
        << lines[2].toStdString();
    EXPECT_EQ(segment.sim.firmware("00:05:5D:01:02:04")->running, "1.2.0");
    EXPECT_TRUE(result.err.contains("missing/folder/update.csv")) << result.err.toStdString();
}

TEST_F(UpdateCommand, NoCameraTheImageIsForIsAFailure) {
    simtest::SimSegment segment(
        json{{"cameras", {cameraAt("00:05:5D:01:02:04", "192.168.0.21", "KRV-Q271-W", "1.0.0")}}});
    const clitest::Finished result = update(arguments(image().image(), segment.sim.port()));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(linesOf(result.out).last(), "1 camera: 0 updated, 1 skipped.");
    EXPECT_TRUE(result.err.contains("None of the devices found is a model the image is for (KRV-612)"))
        << result.err.toStdString();
}

// SIGTERM while the first camera's transfer runs (its flash is slow): the transfer stops, the camera
// keeps what it holds for the next run, the camera not started is skipped, and the exit status is 1.
TEST_F(UpdateCommand, SigtermStopsTheTransferAndSkipsTheCamerasNotStarted) {
    simtest::SimSegment segment(json{{"cameras",
                                      {cameraAt("00:05:5D:01:02:03", "192.168.0.20", "KRV-612", "1.2.0"),
                                       cameraAt("00:05:5D:01:02:04", "192.168.0.21", "KRV-612", "1.2.0")}}});
    segment.sim.setFlashSpeed("00:05:5D:01:02:03", 4096); // 16 s for the whole payload
    QProcess run;
    // A failed assertion leaves no program running behind the test.
    const struct Ender {
        QProcess& process;
        ~Ender() {
            process.kill();
            process.waitForFinished();
        }
    } ender{run};
    run.setProcessEnvironment(environment());
    run.start(LUMENSTRIDE_PATH, arguments(image().image(), segment.sim.port(), {"--parallel", "1"}));
    QDeadlineTimer deadline(30000);
    while (segment.sim.firmware("00:05:5D:01:02:03")->received == 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(segment.sim.firmware("00:05:5D:01:02:03")->received, 0u) << "the transfer never started";

    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(20000)) << "the signal did not stop the update";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 1);
    const QStringList lines = linesOf(QString::fromUtf8(run.readAllStandardOutput()));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[0].contains("ok")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "00:05:5D:01:02:04  192.168.0.21  KRV-612  skipped: cancelled");
    const sim::FirmwareView cut = *segment.sim.firmware("00:05:5D:01:02:03");
    EXPECT_EQ(cut.running, "1.2.0");
    EXPECT_GT(cut.received, 0u) << "what was sent stays for the next run";
    EXPECT_LT(cut.received, std::uint64_t(image().bytes.size()));
    for (const QString& op : segment.ops("00:05:5D:01:02:04"))
        EXPECT_FALSE(op.startsWith("FirmwareOffer")) << "the camera not started was offered the image";
    EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError()).contains("lumenstride: Stopped:"));
}
