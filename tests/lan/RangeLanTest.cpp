// Cameras behind a router, found by searching address ranges and then configured or given new
// addresses: one bed for every test of this file (they run in one process, ctest test lan_range, in
// the order written): the workstation's own segment with two cameras, and a router on it with four
// camera subnets behind (one crowded), to which the workstation has routes and no broadcast reaches.

#include "JournaledOps.h"
#include "camera/Addresses.h"
#include "camera/CameraClient.h"
#include "camera/CameraItems.h"
#include "tasks/AddressPlan.h"
#include "tasks/AddressProbe.h"
#include "tasks/BatchAssign.h"
#include "tasks/CameraList.h"
#include "testbed/EnterNamespace.h"
#include "testbed/LanBed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace lumen;
using lantest::journaledOps;
using nlohmann::json;
using testbed::EnterNamespace;
using testbed::LanBed;

namespace {

// The workstation is 10.77.0.1/24 on its own segment, the router 10.77.0.254 there.
const json LocalSegment = json::parse(R"({"cameras": [
    {"mac": "00:05:5D:00:00:01", "ip": "10.77.0.30", "gateway": "10.77.0.254"},
    {"mac": "00:05:5D:00:00:02", "ip": "172.16.5.5", "mask": "255.255.0.0", "gateway": "172.16.0.1"}]})");
// A crowded subnet: 250 cameras at .2 to .251 of 10.22.0.0/24, each answering after 0-250 ms; the
// router is .1, and .252 to .254 are silent.
json crowdedSubnet() {
    json cameras = json::array();
    for (int i = 0; i < 250; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:05:5D:00:40:%02X", unsigned(i));
        cameras.push_back({{"mac", mac},
                           {"ip", "10.22.0." + std::to_string(i + 2)},
                           {"gateway", "10.22.0.1"},
                           {"reply_delay_ms", {0, 250}}});
    }
    return {{"cameras", cameras}};
}

// Behind the router: a factory-fresh camera and another in 192.168.0.0/24, two in 10.20.1.0/24 (one
// wireless), one in 10.21.4.0/24, and the crowded 10.22.0.0/24. The upper half of 10.20.1.0/24 holds
// none.
const std::vector<LanBed::RoutedSubnet> Routed = {
    {"192.168.0.1/24", json::parse(R"({"cameras": [
        {"mac": "00:05:5D:00:10:01", "ip": "192.168.0.20"},
        {"mac": "00:05:5D:00:10:02", "ip": "192.168.0.21"}]})")},
    {"10.20.1.1/24", json::parse(R"({"cameras": [
        {"mac": "00:05:5D:00:20:01", "ip": "10.20.1.30", "gateway": "10.20.1.1"},
        {"mac": "00:05:5D:00:20:02", "ip": "10.20.1.31", "gateway": "10.20.1.1", "wireless": 1}]})")},
    {"10.21.4.1/24", json::parse(R"({"cameras": [
        {"mac": "00:05:5D:00:30:01", "ip": "10.21.4.9", "gateway": "10.21.4.1"}]})")},
    {"10.22.0.1/24", crowdedSubnet()},
};

camera::ClientSettings lanSettings() {
    auto s = camera::ClientSettings::lan();
    s.replyTimeoutMs = 150;
    s.searchProbesMs = {0, 150, 450};
    s.searchQuietMs = 300;
    s.searchMaxMs = 2000;
    return s;
}

std::vector<camera::AddressRange> ranges(const QStringList& texts) {
    QString error;
    return camera::parseAddressRanges(texts, &error).value();
}

struct Listed {
    int exitCode = -1;
    std::vector<QString> macs; // in the order listed
    QString err;
};

// `lumenstride list --json ARGS` in the calling thread's namespace.
Listed list(const QStringList& arguments) {
    QProcess program;
    program.start(QStringLiteral(LUMENSTRIDE_PATH),
                  QStringList{QStringLiteral("list"), QStringLiteral("--json")} + arguments);
    EXPECT_TRUE(program.waitForFinished(60000));
    Listed out;
    out.exitCode = program.exitCode();
    out.err = QString::fromUtf8(program.readAllStandardError());
    for (const auto& c : QJsonDocument::fromJson(program.readAllStandardOutput()).array())
        out.macs.push_back(c.toObject().value(QStringLiteral("mac")).toString());
    return out;
}

std::vector<QString> sorted(std::vector<QString> macs) {
    std::sort(macs.begin(), macs.end());
    return macs;
}

// The position of a camera in a client's list, -1 when it is not there.
int indexOf(camera::CameraClient& cam, const QString& colonMac) {
    for (int i = 0; i < cam.DeviceCount(); ++i) {
        cam.DeviceIndex(i);
        if (camera::colonMac(*camera::parseMac(cam.DeviceMAC())) == colonMac)
            return i;
    }
    return -1;
}

} // namespace

class LanRangeSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bed = std::make_unique<LanBed>(std::vector<json>{LocalSegment}, QString(), Routed);
    }
    static void TearDownTestSuite() { bed.reset(); }
    void SetUp() override {
        ASSERT_TRUE(bed->ready()) << bed->why().toStdString();
        workstation = std::make_unique<EnterNamespace>(bed->value("WORKSTATION_NS"));
    }
    void TearDown() override { workstation.reset(); }

    static std::unique_ptr<LanBed> bed;
    std::unique_ptr<EnterNamespace> workstation;
};

std::unique_ptr<LanBed> LanRangeSearch::bed;

TEST_F(LanRangeSearch, FindsEveryRoutedCameraOnceAndTheLocalOnesNotTwice) {
    // Broadcasts stop at the router: the search alone finds the local segment only.
    EXPECT_EQ(sorted(list({}).macs), (std::vector<QString>{"00:05:5D:00:00:01", "00:05:5D:00:00:02"}));

    // The local subnet is a range too: its camera answers both ways and is listed once.
    const Listed all = list({"--range", "192.168.0.0/24", "--range", "10.20.1.0/24", "--range",
                             "10.21.4.0/24", "--range", "10.77.0.0/24"});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(all.err, "") << "no progress line when stderr is not a terminal";
    EXPECT_EQ(sorted(all.macs),
              (std::vector<QString>{"00:05:5D:00:00:01", "00:05:5D:00:00:02", "00:05:5D:00:10:01",
                                    "00:05:5D:00:10:02", "00:05:5D:00:20:01", "00:05:5D:00:20:02",
                                    "00:05:5D:00:30:01"}));
}

TEST_F(LanRangeSearch, ARangeWithoutCamerasEndsEmptyAndAFifteenIsRefused) {
    // Routed but empty, and not routed at all (the probes cannot leave: they are lost, not an error).
    for (const char* range : {"10.20.1.128/26", "10.99.0.0/28"}) {
        camera::CameraClient cam(lanSettings());
        cam.SearchRanges(ranges({range}), {});
        EXPECT_EQ(cam.DeviceCount(), 0) << range;
        EXPECT_EQ(cam.lastRangeSearch().unanswered, cam.lastRangeSearch().addresses) << range;
    }
    const Listed refused = list({"--range", "10.20.0.0/15"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("more than a /16")) << refused.err.toStdString();
}

// At the default pace every probe of the subnet arrives while the others are still being answered:
// each camera answers within its own delay, not after the last probe.
TEST_F(LanRangeSearch, EveryCameraOfACrowdedSubnetAnswers) {
    camera::CameraClient cam(camera::ClientSettings::lan());
    cam.SearchRanges(ranges({"10.22.0.0/24"}), {});
    const auto& stats = cam.lastRangeSearch();
    EXPECT_EQ(stats.found, 250);
    EXPECT_EQ(stats.answered, 250);
    EXPECT_EQ(stats.unanswered, 4) << "the router's .1 and .252 to .254";
}

// At 5 % of the frames lost each way, some camera answers only a retry; from then on every silent
// address gets six tries, and a camera is missed about once in 10^6: all 250 are found.
TEST_F(LanRangeSearch, EveryCameraOfACrowdedSubnetAnswersOnALossyWire) {
    ASSERT_TRUE(bed->fault({"loss", "5"})) << bed->faultError().toStdString();
    camera::CameraClient cam(camera::ClientSettings::lan());
    cam.SearchRanges(ranges({"10.22.0.0/24"}), {});
    ASSERT_TRUE(bed->fault({"clear"})) << bed->faultError().toStdString();
    EXPECT_EQ(cam.lastRangeSearch().found, 250);
}

TEST_F(LanRangeSearch, CancelStopsTheProbes) {
    auto settings = lanSettings();
    settings.rangeProbesPerSecond = 500; // the /20 would take eight seconds
    camera::CameraClient cam(settings);
    qint64 probedWhenCancelled = -1;
    int reports = 0;
    cam.SearchRanges(ranges({"10.20.0.0/20"}), [&](const camera::RangeProgress& p) {
        if (++reports < 3)
            return true;
        probedWhenCancelled = p.probed;
        return false;
    });
    EXPECT_TRUE(cam.lastRangeSearch().cancelled);
    EXPECT_GT(probedWhenCancelled, 0);
    EXPECT_EQ(cam.lastRangeSearch().datagramsSent, probedWhenCancelled) << "nothing sent after the cancel";
    EXPECT_LT(probedWhenCancelled, 4094);
}

// The wizard's steps for a wired camera, through the camera layer as the windows make them: the list
// (a search, then the range search joining it), the account page's login, the reads of the wizard
// start, the writes of the confirmation page (the address moving within the routed subnet) and the
// restart; then the camera is found by range at its new address. No request went to the segments.
TEST_F(LanRangeSearch, AFactoryFreshCameraBehindTheRouterIsConfiguredEndToEnd) {
    camera::CameraClient cam(lanSettings());
    cam.Search();
    cam.SearchRanges(ranges({"192.168.0.16/28"}), {});
    const int found = indexOf(cam, "00:05:5D:00:10:01");
    ASSERT_GE(found, 0) << "not found by range";
    cam.DeviceIndex(found);
    ASSERT_EQ(cam.DeviceIP(), "192.168.0.20");
    EXPECT_TRUE(cam.DeviceFoundByRange());

    cam.RemoteMAC(cam.DeviceMAC());
    cam.RemoteIP(cam.DeviceIP());
    cam.RemotePort(camera::items::WebPort);
    cam.UseLoginInfo(0, cam.LoginInfo(cam.DeviceLoginParam()));
    EXPECT_EQ(cam.GetItem(camera::items::GetIPAssignment), "0");
    ASSERT_EQ(cam.CheckLogin("admin", "admin"), -1) << "login through the router";
    cam.ChangeAccount("admin", "Behind-The-Router-7");

    std::vector<std::string> expected = {"GetItem 30", "CheckLogin admin", "ChangeAccount admin"};
    for (int32_t item : camera::items::WiredWriteOrder) {
        const QString value = item == camera::items::SetIPAddress    ? QStringLiteral("192.168.0.77")
                              : item == camera::items::SetSubnetMask ? QStringLiteral("255.255.255.0")
                              : item == camera::items::SetGateway    ? QStringLiteral("192.168.0.1")
                              : item == camera::items::SetRestart    ? QString()
                                                                     : QStringLiteral("0");
        cam.SetItem(item, value, static_cast<int32_t>(value.size()));
        if (item == camera::items::SetIPAddress) // it answers at the new address at once
            cam.RemoteIP(value);
        expected.push_back("SetItem " + std::to_string(item) + " " + value.toStdString());
    }
    EXPECT_EQ(journaledOps(bed->value("ROUTED_JOURNAL_0"), "00:05:5D:00:10:01", expected.size()), expected);
    EXPECT_TRUE(journaledOps(bed->value("JOURNAL_0"), "00:05:5D:00:10:01", 0).empty());

    // Back after its restart, at the new address, with the new account.
    camera::CameraClient later(lanSettings());
    QElapsedTimer waited;
    waited.start();
    int back = -1;
    while (back < 0 && waited.elapsed() < 10000) {
        later.SearchRanges(ranges({"192.168.0.64/28"}), {});
        back = indexOf(later, "00:05:5D:00:10:01");
    }
    ASSERT_GE(back, 0) << "not found at 192.168.0.77 after the restart";
    later.DeviceIndex(back);
    EXPECT_EQ(later.DeviceIP(), "192.168.0.77");
    later.RemoteMAC(later.DeviceMAC());
    later.RemoteIP(later.DeviceIP());
    EXPECT_EQ(later.CheckLogin("admin", "Behind-The-Router-7"), -1);
}

// A camera alone in its subnet keeps the route to its gateway while its address moves: it answers
// at once from its new address, and can be moved back.
TEST_F(LanRangeSearch, ACameraAloneInItsSubnetAnswersFromItsNewAddress) {
    camera::CameraClient cam(lanSettings());
    cam.SearchRanges(ranges({"10.21.4.9/32"}), {});
    const int found = indexOf(cam, "00:05:5D:00:30:01");
    ASSERT_GE(found, 0) << "not found by range";
    cam.DeviceIndex(found);
    cam.RemoteMAC(cam.DeviceMAC());
    cam.RemoteIP(cam.DeviceIP());
    cam.UseLoginInfo(0, cam.LoginInfo(cam.DeviceLoginParam()));
    ASSERT_EQ(cam.CheckLogin("admin", "admin"), -1);
    for (const QString& address : {QStringLiteral("10.21.4.10"), QStringLiteral("10.21.4.9")}) {
        EXPECT_NO_THROW(
            cam.SetItem(camera::items::SetIPAddress, address, static_cast<int32_t>(address.size())))
            << address.toStdString();
        cam.RemoteIP(address);
    }
}

// The batch through the router: a camera found by range is given an address at its address, an
// address another camera behind the router holds (which no address probe of the segment reaches) is
// skipped, and the camera is found back at its new address by unicast.
TEST_F(LanRangeSearch, ABatchGivesACameraBehindTheRouterANewAddress) {
    const camera::CameraAccessFactory cameras = camera::clientFactory(lanSettings());
    const std::unique_ptr<camera::CameraAccess> discovery = cameras();
    discovery->Search();
    discovery->SearchRanges(ranges({"10.20.1.30/32"}), {});
    std::vector<tasks::BatchCamera> batch;
    for (const camera::FoundDevice& c : tasks::listedCameras(*discovery))
        if (c.foundByRange)
            batch.push_back(tasks::batchCameraOf(c));
    ASSERT_EQ(batch.size(), 1u);
    ASSERT_EQ(batch[0].ip, "10.20.1.30");

    // 10.20.1.31 holds the other camera of that subnet.
    const auto address = [](const char* text) { return *camera::parseIPv4(text); };
    const tasks::AddressPlan plan =
        tasks::planAddresses({address("10.20.1.31"), address("255.255.255.0"), 1, {address("10.20.1.30")}},
                             [&](const std::vector<uint32_t>& candidates) {
                                 return tasks::addressesInUse(cameras, candidates, 4, true);
                             });
    EXPECT_EQ(plan.inUse, std::vector<uint32_t>{address("10.20.1.31")});
    ASSERT_EQ(plan.addresses, std::vector<uint32_t>{address("10.20.1.32")});

    tasks::BatchSettings settings;
    settings.mask = "255.255.255.0";
    settings.gateway = "10.20.1.1";
    settings.loginId = "admin";
    settings.password = "admin";
    settings.returnLimit = std::chrono::seconds(15);
    tasks::BatchControl control;
    const auto results = tasks::assignAddresses(cameras, batch, {"10.20.1.32"}, settings, control);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].result, tasks::results::Ok);
    EXPECT_EQ(journaledOps(bed->value("ROUTED_JOURNAL_1"), "00:05:5D:00:20:01", 3),
              (std::vector<std::string>{"CheckLogin admin", "SetNetwork 10.20.1.32 255.255.255.0 10.20.1.1",
                                        "Restart"}));
}
