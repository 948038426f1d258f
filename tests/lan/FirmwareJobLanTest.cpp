// A firmware update of several cameras at once in LAN mode, as users run it: the real client and
// tasks::updateFirmware in the bed's workstation namespace, three cameras at a time. On a clean wire
// and on one losing 5 % of its frames each way every camera ends updated and confirmed; at 20 % every
// result is true: ok exactly when camsim has the camera running the new image, confirmed.

#include "camera/Addresses.h"
#include "camera/CameraClient.h"
#include "tasks/FirmwareUpdate.h"
#include "testbed/EnterNamespace.h"
#include "testbed/FirmwareCameras.h"
#include "testbed/LanBed.h"

#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace lumen;
using nlohmann::json;
using testbed::EnterNamespace;
using testbed::LanBed;

namespace {

constexpr int Cameras = 5;
constexpr int FirstHost = 40;
constexpr std::size_t PayloadBytes = 256 * 1024;

} // namespace

#define REQUIRE_BED(bed) ASSERT_TRUE((bed).ready()) << (bed).why().toStdString()

class FirmwareJobLan : public testing::TestWithParam<int> {};

TEST_P(FirmwareJobLan, EveryCameraIsUpdatedAtOnceAndEveryResultIsTrue) {
    const int lossPercent = GetParam();
    const firmware::KeyPair signer = firmware::generateKeyPair();
    QTemporaryDir dir;
    const QString imagePath = dir.filePath(QStringLiteral("2.0.0.img"));
    testbed::writeFirmwareImage(signer.secretKey, QStringLiteral("2.0.0"), 2, PayloadBytes, imagePath);
    firmware::TrustedKeys trusted;
    trusted.add(QStringLiteral("test"), signer.publicKey);
    const tasks::PreparedImage prepared = tasks::prepareImage(imagePath, trusted);
    ASSERT_TRUE(prepared.image) << prepared.problem.toStdString();

    LanBed bed(std::vector<json>{testbed::firmwareCameras(signer.publicKey, Cameras, FirstHost, "1.0.0",
                                                          {{"anti_rollback", 1}, {"boot_ms", 500}})});
    REQUIRE_BED(bed);
    if (lossPercent > 0) {
        ASSERT_TRUE(bed.fault({"loss", QString::number(lossPercent)})) << bed.faultError().toStdString();
    }

    tasks::UpdateSettings settings;
    settings.loginId = settings.password = QStringLiteral("admin");
    settings.parallel = 3;
    settings.comeBackLimit = std::chrono::seconds(60);
    settings.pollInterval = std::chrono::milliseconds(200);
    tasks::UpdateControl control;
    std::vector<tasks::UpdateResult> results;
    {
        // The job's worker threads are started from here, so they share the namespace.
        EnterNamespace workstation(bed.value("WORKSTATION_NS"));
        const camera::CameraAccessFactory lan = [] {
            return std::make_unique<camera::CameraClient>(camera::ClientSettings::lan());
        };
        results = tasks::updateFirmware(lan, testbed::firmwareCameraList(Cameras, FirstHost), *prepared.image,
                                        settings, control);
    }
    ASSERT_TRUE(bed.fault({"clear"})) << bed.faultError().toStdString();

    ASSERT_EQ(results.size(), std::size_t(Cameras));
    for (int i = 0; i < Cameras; ++i) {
        const tasks::UpdateResult& result = results[std::size_t(i)];
        const json view = testbed::firmwareOf(bed.value("CONTROL_0"), testbed::firmwareCameraMac(i));
        std::printf("%s: %s\n", testbed::firmwareCameraMac(i).c_str(), qPrintable(result.text));
        SCOPED_TRACE(result.text.toStdString() + " / camsim: " + view.dump());
        ASSERT_TRUE(view.is_object());
        const bool updated = view["running"] == "2.0.0" && view["last_outcome"] == "confirmed";
        EXPECT_EQ(result.ok(), updated) << "the result tells what the camera runs";
        if (result.ok()) {
            EXPECT_EQ(result.text, QStringLiteral("ok: 1.0.0 -> 2.0.0"));
            EXPECT_EQ(view["state"], "idle");
        }
        if (lossPercent <= 5) {
            EXPECT_TRUE(result.ok()) << "as on a clean wire";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Loss, FirmwareJobLan, testing::Values(0, 5, 20),
                         [](const auto& info) { return "Percent" + std::to_string(info.param); });
