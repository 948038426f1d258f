// Firmware updates of simulated cameras through the real client, several at once: the good path, every
// firmware fault the simulator injects, Cancel and the resumption after it, and cameras (or whatever
// sits between) that lie about the result or alter the payload on its way.
#include "tasks/FirmwareUpdate.h"
#include "../camera/SimFixture.h"
#include "camera/Addresses.h"
#include "firmware/ImageWriter.h"
#include "firmware/Keys.h"
#include "tasks/CameraUpdate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

using namespace lumen;
using nlohmann::json;
using sim::FirmwareFault;
using tasks::UpdateOutcome;

namespace {

// 512 KiB payload; the cut offset (a third) and the cancel point (a quarter) are fractions of it.
constexpr std::size_t PayloadSize = 512 * 1024;

// Camera n's MAC, with its last byte written as two zero-padded decimal digits, for example n = 4
// gives "00:05:5D:01:02:04".
QString macOf(int n) {
    return QStringLiteral("00:05:5D:01:02:%1").arg(n, 2, 10, QLatin1Char('0'));
}
// The same MAC after a round trip through parseMac/decimalMac, which is the form the UpdateCamera
// entries carry.
QString decimalMacOf(int n) {
    return camera::decimalMac(*camera::parseMac(macOf(n)));
}

struct UpdateBed {
    // Cameras 1..count; `models` gives some another model than KRV-612.
    explicit UpdateBed(int count, std::map<int, QString> models = {}, json firmware = json::object())
        : signer(firmware::generateKeyPair()) {
        firmware["trusted_keys"] = {firmware::publicKeyText(signer.publicKey).toStdString()};
        firmware.emplace("version", "1.0.0");
        firmware.emplace("anti_rollback", 3);
        firmware.emplace("boot_ms", 100);
        firmware.emplace("confirm_ms", 4000);
        json list = json::array();
        for (int n = 1; n <= count; ++n) {
            const QString model = models.count(n) ? models[n] : QStringLiteral("KRV-612");
            list.push_back({{"mac", macOf(n).toStdString()},
                            {"ip", QStringLiteral("192.168.0.%1").arg(20 + n).toStdString()},
                            {"model", model.toStdString()},
                            {"firmware", firmware}});
            // Built in the same order as the simulated list, so result index i always belongs to
            // camera i + 1.
            cameras.push_back(
                {decimalMacOf(n), QStringLiteral("192.168.0.%1").arg(20 + n), model, {}, false});
        }
        segment = std::make_unique<simtest::SimSegment>(json{{"cameras", list}});
        settings.loginId = "admin";
        settings.password = "admin";
        settings.parallel = 2;
        settings.comeBackLimit = std::chrono::seconds(10);
        settings.pollInterval = std::chrono::milliseconds(50);
    }

    // A signed image for KRV-612 (and KRV-9) in the bed's folder.
    tasks::UpdateImage image(const QString& version = "2.0.0", std::uint64_t antiRollback = 5) {
        // Fills the payload with bytes that vary with position and writes it to the temporary
        // folder. The image is then signed with the bed's secret key and checked by prepareImage
        // against a key set holding the matching public key.
        const QString payload = dir.filePath("payload.bin");
        QFile file(payload);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(PayloadSize, '\0');
        for (std::size_t i = 0; i < PayloadSize; ++i)
            bytes[qsizetype(i)] = char(i * 131 + 7);
        file.write(bytes);
        file.close();
        // The file name carries the version, so images of different versions built in one bed do
        // not overwrite each other.
        const QString path = dir.filePath("fw-" + version + ".img");
        firmware::writeImage({{"KRV-9", "KRV-612"}, version, antiRollback}, payload, signer.secretKey, path);
        firmware::TrustedKeys keys;
        keys.add("test", signer.publicKey);
        tasks::PreparedImage prepared = tasks::prepareImage(path, keys);
        EXPECT_TRUE(prepared.problem.isEmpty()) << prepared.problem.toStdString();
        return *prepared.image;
    }

    camera::CameraAccessFactory factory() const {
        return camera::clientFactory(simtest::quickSettings(segment->sim.port()));
    }

    // Uses the bed's own `control` and `report`, so changes a test makes to them between runs
    // apply to the next run.
    std::vector<tasks::UpdateResult> run(const tasks::UpdateImage& image) {
        return tasks::updateFirmware(factory(), cameras, image, settings, control, report);
    }
    // Returns a copy of the simulator's firmware state for camera n at the moment of the call.
    sim::FirmwareView view(int n) const { return *segment->sim.firmware(macOf(n)); }

    firmware::KeyPair signer;
    QTemporaryDir dir;
    std::unique_ptr<simtest::SimSegment> segment;
    std::vector<tasks::UpdateCamera> cameras;
    tasks::UpdateSettings settings;
    tasks::UpdateControl control;
    tasks::UpdateReport report;
};

} // namespace

TEST(FirmwareUpdate, EveryCameraOfTheImagesModelsEndsRunningTheNewVersionConfirmedAndTheOthersAreSkipped) {
    UpdateBed bed(4, {{3, "KRV-700"}});
    std::mutex seen;
    std::map<std::size_t, std::vector<tasks::UpdateStage>> stages;
    // With `parallel` at 2, progress can arrive from several threads, hence the lock. Only changes
    // of stage are recorded, so stages[i] is the sequence of distinct consecutive stages.
    bed.report.progress = [&](std::size_t i, const tasks::UpdateProgress& p) {
        const std::lock_guard lock(seen);
        if (stages[i].empty() || stages[i].back() != p.stage)
            stages[i].push_back(p.stage);
    };
    const auto results = bed.run(bed.image());
    ASSERT_EQ(results.size(), 4u);
    for (int n : {1, 2, 4}) {
        const auto& r = results[std::size_t(n - 1)];
        EXPECT_EQ(r.text, "ok: 1.0.0 -> 2.0.0") << n;
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(bed.view(n).running, "2.0.0");
        EXPECT_EQ(bed.view(n).outcome, protocol::wire::UpdateOutcome::Confirmed);
        // 5 is the anti-rollback number of the default image.
        EXPECT_EQ(bed.view(n).rollback, 5u);
    }
    EXPECT_EQ(results[2].outcome, UpdateOutcome::Skipped);
    // The skip text lists the image's models in the order they were written into it.
    EXPECT_EQ(results[2].text, "skipped: the image is for KRV-9, KRV-612, not for KRV-700");
    EXPECT_EQ(bed.view(3).running, "1.0.0");
    using S = tasks::UpdateStage;
    const std::vector<S>& first = stages[0];
    EXPECT_EQ(first.front(), S::Checking);
    EXPECT_NE(std::find(first.begin(), first.end(), S::Sending), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), S::Confirming), first.end());
    EXPECT_EQ(first.back(), S::Done);
}

// Each fault ends with the camera running a good image and a result that says what it runs.
TEST(FirmwareUpdate, EveryInjectedFaultEndsWithAGoodImageAndATrueResult) {
    struct Case {
        FirmwareFault fault;
        std::uint64_t offset;
        QString result;
        QString running;
    };
    // BootFails leaves the old version running and the result reporting a rollback. Cuts during
    // transfer, verification or switching all still end on 2.0.0 with an ok result.
    const std::vector<Case> cases = {
        {FirmwareFault::BootFails, 0, "rolled back: still 1.0.0", "1.0.0"},
        {FirmwareFault::CutAtOffset, PayloadSize / 3, "ok: 1.0.0 -> 2.0.0", "2.0.0"},
        {FirmwareFault::CutVerifying, 0, "ok: 1.0.0 -> 2.0.0", "2.0.0"},
        {FirmwareFault::CutSwitching, 0, "ok: 1.0.0 -> 2.0.0", "2.0.0"},
    };
    for (const Case& c : cases) {
        // A fresh bed per case, so one case's fault cannot carry into the next.
        UpdateBed bed(1);
        bed.segment->sim.firmwareFault(macOf(1), c.fault, c.offset);
        const auto results = bed.run(bed.image());
        EXPECT_EQ(results[0].text, c.result) << int(c.fault);
        EXPECT_EQ(bed.view(1).running, c.running) << int(c.fault);
        EXPECT_EQ(results[0].newVersion, c.running) << int(c.fault);
    }
}

TEST(FirmwareUpdate, ACameraThatNeverComesBackIsReportedSoAtTheLimit) {
    UpdateBed bed(1);
    // Shortened from 10 s so the timeout is reached quickly.
    bed.settings.comeBackLimit = std::chrono::seconds(2);
    bed.segment->sim.firmwareFault(macOf(1), FirmwareFault::NeverReturns);
    const auto results = bed.run(bed.image());
    EXPECT_EQ(results[0].text, "did not come back");
    EXPECT_EQ(results[0].outcome, UpdateOutcome::DidNotComeBack);
}

TEST(FirmwareUpdate, CancelStopsTheTransferAndTheNextRunResumesWhereItStopped) {
    UpdateBed bed(2);
    // Both cameras get a nonzero flash speed for the cancelled run; it is reset to 0 before the
    // resumed run.
    for (int n : {1, 2})
        bed.segment->sim.setFlashSpeed(macOf(n), 256 * 1024);
    // One at a time, so camera 2 has not begun when cancel is raised and its text has no "at"
    // part.
    bed.settings.parallel = 1;
    bed.report.progress = [&](std::size_t, const tasks::UpdateProgress&) {
        // Cancel is raised once camera 1 holds at least a quarter of the payload, that is 131072
        // bytes.
        if (bed.view(1).received >= PayloadSize / 4)
            bed.control.cancel = true;
    };
    const auto image = bed.image();
    const auto stopped = bed.run(image);
    EXPECT_TRUE(stopped[0].text.startsWith("skipped: cancelled at ")) << stopped[0].text.toStdString();
    EXPECT_EQ(stopped[1].text, "skipped: cancelled");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t held = bed.view(1).received;
    EXPECT_GT(held, 0u);
    // The camera keeps a partial payload strictly between empty and complete while still running
    // 1.0.0; the second run starts from this.
    EXPECT_LT(held, PayloadSize);
    EXPECT_EQ(bed.view(1).running, "1.0.0");

    bed.control.cancel = false;
    // Clearing the report removes the callback. Otherwise camera 1 already holds more than a
    // quarter, and the callback would raise cancel again at once.
    bed.report = {};
    bed.segment->sim.setFlashSpeed(macOf(1), 0);
    bed.segment->sim.setFlashSpeed(macOf(2), 0);
    // The same image object is sent again, and both cameras end ok.
    const auto resumed = bed.run(image);
    EXPECT_EQ(resumed[0].text, "ok: 1.0.0 -> 2.0.0");
    EXPECT_EQ(resumed[1].text, "ok: 1.0.0 -> 2.0.0");
}

namespace {

// A client whose transfers pass through something that alters them: here, one payload byte flipped
// on its way, as a faulty or hostile relay would.
class FlippingClient : public camera::CameraClient {
public:
    using CameraClient::CameraClient;
    camera::TransferEnd SendFirmware(const camera::FirmwareTicket& ticket, const QString& path,
                                     std::uint64_t start, std::uint64_t size,
                                     const camera::TransferProgressFn& progress) override {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        QByteArray bytes = in.readAll();
        // Flips the lowest bit of the byte in the middle of the requested range, for example start
        // 0 and size 524288 give byte 262144. The altered copy is what gets sent.
        bytes[qsizetype(start + size / 2)] ^= 0x01;
        const QString altered = path + ".altered";
        QFile out(altered);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        return CameraClient::SendFirmware(ticket, altered, start, size, progress);
    }
};

// A camera, or a relay before it, that claims the update went through while nothing was sent: it
// answers every status as if the new image had been confirmed, with the old version running.
class BoastingClient : public camera::CameraClient {
public:
    using CameraClient::CameraClient;
    camera::TransferEnd SendFirmware(const camera::FirmwareTicket&, const QString&, std::uint64_t,
                                     std::uint64_t, const camera::TransferProgressFn&) override {
        // Nothing is sent; the flag only makes later status replies claim success.
        sent_ = true;
        return camera::TransferEnd::Sent;
    }
    camera::FirmwareStatusReply FirmwareStatus() override {
        // Only state and outcome are replaced; every other field, including the running version,
        // comes from the simulated camera, which still runs 1.0.0.
        camera::FirmwareStatusReply status = CameraClient::FirmwareStatus();
        if (sent_) {
            status.state = protocol::wire::FirmwareState::Idle;
            status.lastOutcome = protocol::wire::UpdateOutcome::Confirmed;
        }
        return status;
    }

private:
    bool sent_ = false;
};

template <typename Client> camera::CameraAccessFactory factoryOf(const UpdateBed& bed) {
    const auto settings = simtest::quickSettings(bed.segment->sim.port());
    // One ClientMemory is shared by every client this factory makes, and the settings are captured
    // by value.
    auto memory = std::make_shared<camera::ClientMemory>();
    return [settings, memory] { return std::make_unique<Client>(settings, memory); };
}

} // namespace

TEST(FirmwareUpdate, APayloadAlteredOnItsWayIsThrownAwayByTheCameraAndReportedAsFailed) {
    UpdateBed bed(1);
    const auto image = bed.image();
    const auto results =
        tasks::updateFirmware(factoryOf<FlippingClient>(bed), bed.cameras, image, bed.settings, bed.control);
    EXPECT_EQ(results[0].outcome, UpdateOutcome::Failed);
    EXPECT_TRUE(results[0].text.contains("damaged")) << results[0].text.toStdString();
    EXPECT_EQ(bed.view(1).running, "1.0.0");
    // The camera itself records the verification failure and stays on the old version.
    EXPECT_EQ(bed.view(1).outcome, protocol::wire::UpdateOutcome::VerifyFailed);
}

TEST(FirmwareUpdate, AClaimOfSuccessWithoutTheNewVersionRunningIsReportedAsNotUpdated) {
    UpdateBed bed(1);
    const auto image = bed.image();
    const auto results =
        tasks::updateFirmware(factoryOf<BoastingClient>(bed), bed.cameras, image, bed.settings, bed.control);
    EXPECT_EQ(results[0].outcome, UpdateOutcome::Failed);
    EXPECT_TRUE(results[0].text.contains("was not updated")) << results[0].text.toStdString();
    EXPECT_FALSE(results[0].ok());
}

TEST(FirmwareUpdate, TheCamerasOwnRefusalIsReportedInItsWords) {
    // The camera holds images to anti-rollback number 3: an image numbered 2 is refused by it, even
    // though the program lets an older version through when asked to.
    UpdateBed bed(1);
    // The program would let this older image through, but the image's anti-rollback number 2 is
    // below the camera's 3, so the refusal comes from the camera.
    bed.settings.allowDowngrade = true;
    const auto results = bed.run(bed.image("0.5.0", 2));
    EXPECT_EQ(results[0].outcome, UpdateOutcome::Refused);
    EXPECT_TRUE(results[0].text.startsWith("refused: the camera does not go back"))
        << results[0].text.toStdString();
}

TEST(FirmwareUpdate, SkipRulesFollowModelVersionAndTheUsersChoices) {
    // A bed with no cameras, used only to build an image; skipReason is called directly without
    // any camera.
    UpdateBed bed(0);
    const auto image = bed.image("1.3.0");
    struct Case {
        QString model, running;
        bool onlyOlder, allowDowngrade;
        bool skipped;
    };
    // The 1.10.0 cases show that versions are compared by number, since 1.10.0 counts as newer
    // than 1.3.0. An empty running version is not skipped even with onlyOlder set.
    const std::vector<Case> cases = {
        {"KRV-612", "1.2.0", false, false, false}, {"KRV-700", "1.2.0", false, false, true},
        {"KRV-612", "1.3.0", false, false, false}, {"KRV-612", "1.3.0", true, false, true},
        {"KRV-612", "1.10.0", false, false, true}, {"KRV-612", "1.10.0", false, true, false},
        {"KRV-612", "", true, false, false},
    };
    for (const Case& c : cases) {
        tasks::UpdateSettings settings;
        settings.onlyOlder = c.onlyOlder;
        settings.allowDowngrade = c.allowDowngrade;
        // A non-empty reason means the camera is skipped.
        EXPECT_EQ(!tasks::skipReason(image, c.model, c.running, settings).isEmpty(), c.skipped)
            << c.model.toStdString() << " " << c.running.toStdString();
    }
}
