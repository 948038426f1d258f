// The Update Firmware window against the simulator: the image it is given (checked, shown or
// refused), the cameras it pre-checks, and a run's rows, report, Cancel and Close.

#include "SegmentFixture.h"
#include "app/FrmUpdateFirmware.h"
#include "firmware/ImageWriter.h"
#include "firmware/Keys.h"
#include "firmware/TrustedKeys.h"

#include <QFile>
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
        EXPECT_TRUE(window.LblImageVersion->text().isEmpty());
        EXPECT_EQ(checks(window), (std::vector<int>{0, 0, 0}));
        EXPECT_FALSE(window.CmdStart->isEnabled());
    }
}

} // namespace
} // namespace lumen::test
