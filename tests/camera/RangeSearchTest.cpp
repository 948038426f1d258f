// Searching address ranges: the ranges a user may give, and the unicast search against the simulator
// over loopback, where a probe names its address in its header and only the camera at that address
// answers it.
#include "SimFixture.h"
#include "camera/Addresses.h"
#include "camera/CameraError.h"

#include <gtest/gtest.h>

using namespace lumen;
using camera::AddressRange;
using nlohmann::json;

namespace {

uint32_t ip(const char* text) {
    return *camera::parseIPv4(QString::fromLatin1(text));
}

// Two cameras in one subnet, one behind a router (only requests naming its address reach it), the
// other answering no configuration (it still answers discovery); a switched-off one there too, and a
// camera in another subnet.
json routedCameras() {
    return json::parse(R"({"cameras": [
        {"mac": "00:05:5D:00:10:01", "ip": "10.20.1.30", "behind_router": true},
        {"mac": "00:05:5D:00:10:02", "ip": "10.20.1.200", "answers": false},
        {"mac": "00:05:5D:00:10:03", "ip": "10.20.1.31", "present": false},
        {"mac": "00:05:5D:00:10:04", "ip": "192.168.0.20"}]})");
}

std::vector<AddressRange> ranges(const QStringList& texts) {
    QString error;
    const auto parsed = camera::parseAddressRanges(texts, &error);
    EXPECT_TRUE(parsed) << error.toStdString();
    return parsed.value_or(std::vector<AddressRange>{});
}

std::vector<QString> macsAndHow(camera::CameraClient& cam) {
    std::vector<QString> out;
    for (int i = 0; i < cam.DeviceCount(); ++i) {
        cam.DeviceIndex(i);
        out.push_back(cam.DeviceMAC() + (cam.DeviceFoundByRange() ? " range" : " search"));
    }
    return out;
}

} // namespace

TEST(AddressRanges, HostAddressesOfEachFormAndTheRefusals) {
    const struct {
        const char* text;
        const char* first; // nullptr: refused
        const char* last;
    } cases[] = {
        // The network and broadcast addresses are no hosts.
        {"10.20.0.0/22", "10.20.0.1", "10.20.3.254"},
        {" 10.21.4.0/24 ", "10.21.4.1", "10.21.4.254"},
        // An address inside a range stands for that range.
        {"10.21.4.77/24", "10.21.4.1", "10.21.4.254"},
        // A single address, written bare or as a /32, and a point-to-point /31.
        {"192.168.0.20", "192.168.0.20", "192.168.0.20"},
        {"192.168.0.20/32", "192.168.0.20", "192.168.0.20"},
        {"10.0.0.4/31", "10.0.0.4", "10.0.0.5"},
        // A /16 is the widest taken; wider ones are refused.
        {"172.16.0.0/16", "172.16.0.1", "172.16.255.254"},
        {"172.16.0.0/15", nullptr, nullptr},
        {"0.0.0.0/0", nullptr, nullptr},
        // Not ranges at all.
        {"10.0.0.0/33", nullptr, nullptr},
        {"10.0.0.0/", nullptr, nullptr},
        {"10.0.0/24", nullptr, nullptr},
        {"10.0.0.0/24/8", nullptr, nullptr},
        {"camera-vlan", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        QString error;
        const auto range = camera::parseAddressRange(QString::fromLatin1(c.text), &error);
        if (!c.first) {
            EXPECT_FALSE(range) << c.text;
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        ASSERT_TRUE(range) << c.text << ": " << error.toStdString();
        EXPECT_EQ(camera::dottedIPv4(range->first), c.first) << c.text;
        EXPECT_EQ(camera::dottedIPv4(range->last), c.last) << c.text;
    }
    QString error;
    camera::parseAddressRange("172.16.0.0/15", &error);
    EXPECT_EQ(error, "The range 172.16.0.0/15 holds 131,072 addresses, more than a /16 (65,536). Search it "
                     "in parts of a /16 or smaller, so that one search does not flood the network.");
}

TEST(AddressRanges, OverlappingRangesGiveEachAddressOnce) {
    const auto addresses = camera::hostAddresses(ranges({"10.0.0.0/30", "10.0.0.1", "10.0.0.0/29"}));
    std::vector<uint32_t> expected = {ip("10.0.0.1"), ip("10.0.0.2")};
    for (const char* more : {"10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6"})
        expected.push_back(ip(more));
    EXPECT_EQ(addresses, expected);
}

TEST(RangeSearch, FindsTheCamerasInTheRangesOnceRetryingOnlyTheSilentAddresses) {
    simtest::SimSegment seg(routedCameras());
    auto cam = seg.client();
    std::vector<camera::RangeProgress> reports;
    cam->SearchRanges(ranges({"10.20.1.0/24", "192.168.0.16/29"}), [&](const camera::RangeProgress& p) {
        reports.push_back(p);
        return true;
    });
    EXPECT_EQ(macsAndHow(*cam),
              (std::vector<QString>{"0.5.93.0.16.1 range", "0.5.93.0.16.2 range", "0.5.93.0.16.4 range"}));
    const auto& stats = cam->lastRangeSearch();
    EXPECT_EQ(stats.addresses, 254 + 6);
    EXPECT_EQ(stats.answered, 3);
    EXPECT_EQ(stats.unanswered, 260 - 3);
    EXPECT_EQ(stats.found, 3);
    EXPECT_FALSE(stats.cancelled);
    // Every address once, and each silent one once more (two tries).
    EXPECT_EQ(stats.datagramsSent, 260 + 257);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().probed, 260);
    EXPECT_EQ(reports.back().total, 260);
    EXPECT_EQ(reports.back().found, 3);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].probed, reports[i - 1].probed);
    // The time left, at first as if every address stays silent: the last of the 260 addresses is
    // asked after 130 ms at 2,000 a second, and waits 150 ms, then 300 ms after its retry.
    EXPECT_EQ(reports.front().leftMs, 130 + 150 + 300);
    EXPECT_EQ(reports.back().leftMs, 0);

    // The camera found at its address reads and writes like any other.
    cam->DeviceIndex(0);
    cam->RemoteMAC(cam->DeviceMAC());
    cam->RemoteIP(cam->DeviceIP());
    EXPECT_EQ(cam->GetItem(73), "1");
    EXPECT_EQ(cam->Connected(), -1);
}

TEST(RangeSearch, JoinsTheSearchsListEachCameraOnceKeepingHowItWasFirstFound) {
    simtest::SimSegment seg(routedCameras());
    auto cam = seg.client();
    cam->Search(); // every camera on the segment, not the one behind the router
    cam->SearchRanges(ranges({"10.20.1.30", "10.20.1.0/24"}), {});
    EXPECT_EQ(macsAndHow(*cam),
              (std::vector<QString>{"0.5.93.0.16.2 search", "0.5.93.0.16.4 search", "0.5.93.0.16.1 range"}));
    EXPECT_EQ(cam->lastRangeSearch().found, 1);
    EXPECT_EQ(cam->lastRangeSearch().answered, 2);

    // Another client's list joins this one's the same way (a window taking in a worker's result).
    auto other = seg.client();
    other->SearchRanges(ranges({"192.168.0.20"}), {});
    auto window = seg.client();
    window->AddDevices(other->Devices());
    window->AddDevices(cam->Devices());
    EXPECT_EQ(macsAndHow(*window),
              (std::vector<QString>{"0.5.93.0.16.4 range", "0.5.93.0.16.2 search", "0.5.93.0.16.1 range"}));
}

// Behind a router the camera is reached at its address: reads, the login. A request by MAC alone goes
// to the segment, which the camera is not on, and fails with the usual message.
TEST(RangeSearch, ACameraBehindARouterIsReachedAtItsAddressButNotByMacAlone) {
    simtest::SimSegment seg(routedCameras());
    auto cam = seg.clientFor("0.5.93.0.16.1", "10.20.1.30");
    EXPECT_EQ(cam->GetItem(73), "1");
    ASSERT_EQ(cam->CheckLogin("admin", "admin"), -1);
    EXPECT_THROW(cam->SetNetwork("10.20.1.40", "255.255.255.0", "10.20.1.1"), camera::CameraError);
    EXPECT_EQ(seg.sim.camera("00:05:5D:00:10:01")->ip, "10.20.1.30");
}

TEST(RangeSearch, ARangeWithoutCamerasEndsEmpty) {
    simtest::SimSegment seg(routedCameras());
    auto cam = seg.client();
    cam->SearchRanges(ranges({"10.99.0.0/28"}), {});
    EXPECT_EQ(cam->DeviceCount(), 0);
    EXPECT_EQ(cam->lastRangeSearch().unanswered, 14);
    EXPECT_EQ(cam->lastRangeSearch().datagramsSent, 28);
}

TEST(RangeSearch, CancelStopsTheProbes) {
    simtest::SimSegment seg(routedCameras());
    auto settings = simtest::quickSettings(seg.sim.port());
    settings.rangeProbesPerSecond = 1000; // a /20 would take four seconds
    camera::CameraClient cam(settings);
    int reports = 0;
    cam.SearchRanges(ranges({"10.20.0.0/20"}), [&](const camera::RangeProgress&) { return ++reports < 3; });
    EXPECT_TRUE(cam.lastRangeSearch().cancelled);
    EXPECT_EQ(reports, 3) << "no report after the one that cancelled";
    EXPECT_LT(cam.lastRangeSearch().datagramsSent, 4094);
}

// The search sleeps until the next probe is due, the next time-out or the next report, and then sends
// every probe due by then: it never wakes to find nothing to do, which would spin through the
// milliseconds between two probes.
TEST(RangeSearch, WakesOnlyWhenAProbeATimeOutOrAReportIsDue) {
    simtest::SimSegment seg(routedCameras());
    camera::CameraClient cam(simtest::quickSettings(seg.sim.port())); // the default pace: 2,000 a second
    cam.SearchRanges(ranges({"10.20.1.0/24"}), {});
    const auto& stats = cam.lastRangeSearch();
    ASSERT_EQ(stats.datagramsSent, 254 + 252);
    EXPECT_EQ(stats.idleWakeUps, 0) << "of " << stats.wakeUps << " wake-ups";
}
