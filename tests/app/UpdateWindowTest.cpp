// The Update Firmware window against the simulator: the image it is given (checked, shown or
// refused), the cameras it pre-checks, and a run's rows, report, Cancel and Close.

#include "SegmentFixture.h"
#include "app/FrmUpdateFirmware.h"
#include "firmware/ImageWriter.h"
#include "firmware/Keys.h"
#include "firmware/TrustedKeys.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimerEvent>

namespace lumen::test {
namespace {

class UpdateWindowTest : public SegmentTest {
protected:
    // Two cameras of the image's model and one of another, each running 1.0.0 and trusting `signer`;
    // `firmware` adds to every camera's firmware object.
    nlohmann::json segment(const nlohmann::json& firmware = nlohmann::json::object()) const {
        nlohmann::json fields = {{"version", "1.0.0"},
                                 {"boot_ms", 50},
                                 {"confirm_ms", 5000},
                                 {"trusted_keys", {firmware::publicKeyText(signer.publicKey).toStdString()}}};
        fields.update(firmware);
        nlohmann::json cameras = nlohmann::json::array();
        for (const auto& [mac, ip, model] : {std::tuple{"00:05:5D:00:00:01", "192.168.0.21", "KRV-612"},
                                             std::tuple{"00:05:5D:00:00:02", "192.168.0.22", "KRV-612"},
                                             std::tuple{"00:05:5D:00:00:03", "192.168.0.23", "KRV-700"}})
            cameras.push_back({{"mac", mac}, {"ip", ip}, {"model", model}, {"firmware", fields}});
        return {{"cameras", cameras}};
    }
    // A signed image file made now; the payload's bytes do not matter to anyone.
    QString imageFile(const firmware::SecretKey& key, const QString& version,
                      std::size_t payloadSize = 64 * 1024, const QStringList& models = {"KRV-612"}) {
        const QString payload = dir.filePath("payload.bin");
        QFile file(payload);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(static_cast<qsizetype>(payloadSize), 'x'));
        file.close();
        const QString path = dir.filePath(QStringLiteral("fw-%1.img").arg(++images_));
        firmware::writeImage({models, version, 1}, payload, key, path);
        return path;
    }
    // Opens the window from the main window, with these keys in the settings file (the test's signer's
    // when not given).
    app::FrmUpdateFirmware& open(const nlohmann::json& scenario, std::optional<QStringList> trusted = {}) {
        rec.settings->values[firmware::TrustedKeysSetting] =
            trusted.value_or(QStringList{firmware::publicKeyText(signer.publicKey)});
        startOn(scenario);
        main().CmdUpdateFirmware->click();
        return form<app::FrmUpdateFirmware>();
    }
    void choose(app::FrmUpdateFirmware& window, const QString& path) {
        rec.files->queueFileName(path);
        window.CmdChoose->click();
        ASSERT_TRUE(runEventsUntil([&] { return !window.checkingImage(); }));
    }
    std::vector<int> checks(app::FrmUpdateFirmware& window) {
        std::vector<int> values;
        for (int row : window.ChkCamera.indices())
            values.push_back(window.ChkCamera(row).value());
        return values;
    }

    QTemporaryDir dir;
    firmware::KeyPair signer = firmware::generateKeyPair();

private:
    int images_ = 0;
};

TEST_F(UpdateWindowTest, ListsTheCamerasAndChecksThoseOfTheImagesModelsOnceTheImageIsChecked) {
    auto& window = open(segment());
    ASSERT_EQ(window.ChkCamera.indices().size(), 3u);
    EXPECT_EQ(window.ChkCamera(0).text(), "00 05 5D 00 00 01");
    EXPECT_EQ(window.LblAddress(1).text(), "192.168.0.22");
    EXPECT_EQ(window.LblModel(2).text(), "KRV-700");
    EXPECT_EQ(window.LblRunning(0).text(), "—");
    EXPECT_EQ(checks(window), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(window.CmdStart->isEnabled());
    EXPECT_FALSE(window.LblKeyProblems->isVisibleTo(&window));

    // A dialog closed without a file changes nothing.
    window.CmdChoose->click();
    EXPECT_TRUE(window.TxtImage->text().isEmpty());

    choose(window, imageFile(signer.secretKey, "1.1.0"));
    EXPECT_EQ(window.LblModels->text(), "KRV-612");
    EXPECT_EQ(window.LblImageVersion->text(), "1.1.0");
    EXPECT_EQ(window.LblSigner->text(), "settings key 1");
    EXPECT_TRUE(window.LblImageProblem->text().isEmpty());
    EXPECT_EQ(checks(window), (std::vector<int>{1, 1, 0}));
    EXPECT_TRUE(window.CmdStart->isEnabled());

    // The main window's list does not refresh by itself while this window is open.
    main().ChkRefresh->click();
    const int runs = rec.executor->runs;
    QTimerEvent elapsed(main().TmrRefresh->timerId());
    QCoreApplication::sendEvent(main().TmrRefresh, &elapsed);
    EXPECT_EQ(rec.executor->runs, runs);
}

TEST_F(UpdateWindowTest, ARefusedImageSaysWhyAndLeavesNothingToStart) {
    // The settings file's bad entry is shown, not passed over; the test's signer is not trusted.
    auto& window = open(segment(), QStringList{"not a key"});
    EXPECT_TRUE(window.LblKeyProblems->isVisibleTo(&window));
    EXPECT_TRUE(window.LblKeyProblems->text().contains("not an Ed25519 public key"))
        << window.LblKeyProblems->text().toStdString();

    const QString good = imageFile(signer.secretKey, "1.1.0");
    QFile damaged(dir.filePath("damaged.img"));
    ASSERT_TRUE(QFile::copy(good, damaged.fileName()));
    ASSERT_TRUE(damaged.resize(damaged.size() - 1));
    const firmware::TrustedKeys makerOnly = firmware::TrustedKeys::makerOnly();
    // Signed by a key nobody trusts; a payload cut short.
    for (const QString& path : {good, damaged.fileName()}) {
        choose(window, path);
        const QString problem = tasks::prepareImage(path, makerOnly).problem;
        ASSERT_FALSE(problem.isEmpty());
        EXPECT_EQ(window.LblImageProblem->text(), problem);
        EXPECT_TRUE(window.LblImageProblem->isVisibleTo(&window));
        EXPECT_TRUE(window.LblImageVersion->text().isEmpty());
        EXPECT_EQ(checks(window), (std::vector<int>{0, 0, 0}));
        EXPECT_FALSE(window.CmdStart->isEnabled());
    }
}

TEST_F(UpdateWindowTest, ARunEndsEveryRowWithItsResultAndSaveWritesTheReport) {
    auto& window = open(segment());
    choose(window, imageFile(signer.secretKey, "1.1.0"));
    // The login is checked before any camera is touched.
    window.TxtLoginID->userType("");
    window.CmdStart->click();
    EXPECT_EQ(newMessages(),
              QStringList{"Enter the login ID of the cameras' administrator, then click Start."});
    EXPECT_EQ(focusName(), "TxtLoginID");
    window.TxtLoginID->userType("admin");
    window.TxtPassword->userType("admin");
    // A camera of another model checked by hand is skipped with the reason, untouched.
    window.ChkCamera(2).click();
    rec.executor->onWorkerThreads = true;
    window.CmdStart->click();
    EXPECT_FALSE(window.CmdStart->isEnabled());
    EXPECT_FALSE(window.ChkCamera(0).isEnabled());
    ASSERT_TRUE(runEventsUntil([&] { return !window.running(); }));
    rec.executor->onWorkerThreads = false;

    EXPECT_TRUE(newMessages().isEmpty());
    for (int row : {0, 1}) {
        EXPECT_EQ(window.LblResult(row).text(), "ok: 1.0.0 -> 1.1.0") << row;
        EXPECT_EQ(window.LblRunning(row).text(), "1.1.0") << row;
        EXPECT_EQ(window.PrgCamera(row).text(), "done") << row;
    }
    EXPECT_TRUE(window.LblResult(2).text().startsWith("skipped: "))
        << window.LblResult(2).text().toStdString();
    EXPECT_EQ(window.PrgCamera(2).text(), "skipped");
    EXPECT_EQ(sim->firmware("00:05:5D:00:00:03")->running, "1.0.0");
    EXPECT_EQ(window.PrgOverall->value(), window.PrgOverall->maximum());
    // A second Start would retry only what did not take: the updated cameras are unchecked now.
    EXPECT_EQ(checks(window), (std::vector<int>{0, 0, 0}));

    // Unsaved, closing asks; the report saved, it closes unasked.
    rec.messages->queueAnswer(forms::msgbox::AnswerCancel);
    window.CloseBox_Click();
    ASSERT_EQ(newMessages().size(), 1u);
    EXPECT_TRUE(visible().contains("FrmUpdateFirmware"));
    rec.files->queueFileName(dir.filePath("report.csv"));
    window.CmdSave->click();
    QFile report(dir.filePath("report.csv"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = report.readAll().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "mac,model,ip,old_version,new_version,result\r");
    EXPECT_EQ(lines[1], "00:05:5D:00:00:01,KRV-612,192.168.0.21,1.0.0,1.1.0,ok: 1.0.0 -> 1.1.0\r");
    window.CloseBox_Click();
    EXPECT_TRUE(newMessages().isEmpty());
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
}

// A camera whose version the window did not know may already run the image: it is not restarted for
// nothing, unless an older or equal version is allowed.
TEST_F(UpdateWindowTest, ACheckedCameraThatRunsTheImageAlreadyIsSkippedUnlessAllowed) {
    auto& window = open(segment({{"version", "1.1.0"}}));
    choose(window, imageFile(signer.secretKey, "1.1.0"));
    window.TxtLoginID->userType("admin");
    window.TxtPassword->userType("admin");
    window.ChkCamera(1).click();
    window.CmdStart->click();
    EXPECT_EQ(window.LblResult(0).text(), "skipped: already runs 1.1.0");
    EXPECT_EQ(window.LblRunning(0).text(), "1.1.0");
    EXPECT_TRUE(window.LblResult(1).text().isEmpty());
    EXPECT_EQ(sim->firmware("00:05:5D:00:00:01")->otherVersion, "") << "nothing was installed";

    window.ChkCamera(0).click();
    window.ChkAllowOlder->click();
    window.CmdStart->click();
    EXPECT_EQ(window.LblResult(0).text(), "ok: 1.1.0 -> 1.1.0");
}

// Transfers slow enough to be caught under way, one camera at a time.
TEST_F(UpdateWindowTest, ClosingDuringARunAsksAndCancelStopsTheTransferWhereItCanResume) {
    auto& window = open(segment({{"flash_bytes_per_second", 256 * 1024}}));
    choose(window, imageFile(signer.secretKey, "1.1.0", 2 * 1024 * 1024));
    window.TxtLoginID->userType("admin");
    window.TxtPassword->userType("admin");
    window.SpnParallel->setValue(1);
    rec.executor->onWorkerThreads = true;
    window.CmdStart->click();
    const QRegularExpression sending("^sending [0-9]+ %$");
    // Once bytes have moved for a moment, the window says how long the transfers still take.
    ASSERT_TRUE(runEventsUntil([&] {
        return sending.match(window.PrgCamera(0).text()).hasMatch() &&
               window.LblRemaining->text().contains(" s left for the transfers");
    })) << window.PrgCamera(0).text().toStdString()
        << " / " << window.LblRemaining->text().toStdString();

    rec.messages->queueAnswer(forms::msgbox::AnswerNo);
    window.CloseBox_Click();
    ASSERT_EQ(newMessages().size(), 1u);
    EXPECT_TRUE(window.running());
    EXPECT_TRUE(window.CmdCancel->isEnabled());
    rec.messages->queueAnswer(forms::msgbox::AnswerYes);
    window.CloseBox_Click();
    ASSERT_EQ(newMessages().size(), 1u);
    EXPECT_FALSE(window.CmdCancel->isEnabled());
    EXPECT_TRUE(window.LblRemaining->text().startsWith("Cancelling:"));
    ASSERT_TRUE(runEventsUntil([&] { return !window.running(); }));
    rec.executor->onWorkerThreads = false;

    EXPECT_TRUE(visible().contains("FrmUpdateFirmware"));
    for (int row : {0, 1}) {
        EXPECT_FALSE(window.LblResult(row).text().isEmpty()) << row;
        EXPECT_FALSE(window.LblResult(row).text().startsWith("ok")) << row;
    }
    // The first camera keeps what it took, for the next run to resume; the second was never started.
    const sim::FirmwareView first = *sim->firmware("00:05:5D:00:00:01");
    EXPECT_EQ(first.running, "1.0.0");
    EXPECT_GT(first.received, 0u);
    EXPECT_EQ(sim->firmware("00:05:5D:00:00:02")->received, 0u);
    EXPECT_TRUE(window.LblRemaining->text().startsWith("The update was cancelled."));
    EXPECT_TRUE(window.CmdSave->isEnabled());
    EXPECT_TRUE(window.CmdStart->isEnabled());
}

} // namespace
} // namespace lumen::test
