// Faults of the bed's wires (testbed fault: loss, rate limits, cut ports) act where they are put and are
// gone once lifted, and camsim lives through them. Searches run in the workstation's namespace with the
// real LAN transport; each test builds its own bed.

#include "FrameCapture.h"
#include "camera/Addresses.h"
#include "camera/CameraClient.h"
#include "camera/FoundDevice.h"
#include "testbed/EnterNamespace.h"
#include "testbed/LanBed.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace lumen;
using nlohmann::json;
using testbed::EnterNamespace;
using testbed::LanBed;

namespace {

using Macs = std::set<QString>;

QString macOf(int segment, int camera) {
    return QStringLiteral("00:05:5D:00:%1:%2")
        .arg(segment, 2, 16, QLatin1Char('0'))
        .arg(camera, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// `count` cameras in a foreign subnet, answering a search after `delayMs` (a number or [min, max]).
json segmentOf(int segment, int count, const json& delayMs = 0) {
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"mac", macOf(segment, i).toStdString()},
                        {"ip", "172.16." + std::to_string(segment) + "." + std::to_string(i + 1)},
                        {"mask", "255.255.255.0"},
                        {"reply_delay_ms", delayMs}});
    return {{"cameras", list}};
}

Macs macsOf(int segment, int count) {
    Macs macs;
    for (int i = 0; i < count; ++i)
        macs.insert(macOf(segment, i));
    return macs;
}

Macs operator+(Macs a, const Macs& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A search that probes at `probesMs` and ends `quietMs` after its last probe unless cameras still
// answer.
camera::ClientSettings searchSettings(const std::vector<int>& probesMs, int quietMs) {
    auto s = camera::ClientSettings::lan();
    s.replyTimeoutMs = 150;
    s.searchProbesMs = probesMs;
    s.searchQuietMs = quietMs;
    s.searchMaxMs = probesMs.back() + 2 * quietMs;
    return s;
}

Macs search(camera::CameraClient& client) {
    client.Search();
    Macs found;
    for (const camera::FoundDevice& device : client.Devices())
        found.insert(camera::colonMac(device.mac));
    return found;
}

// An IPv4 frame from the workstation's address on segment 0, 10.77.0.1.
bool isFromWorkstation(const QByteArray& frame) {
    constexpr int EtherTypeAt = 12, SourceAddressAt = 14 + 12;
    return frame.size() >= SourceAddressAt + 4 && frame.mid(EtherTypeAt, 2) == QByteArray("\x08\x00", 2) &&
           frame.mid(SourceAddressAt, 4) == QByteArray("\x0a\x4d\x00\x01", 4);
}

} // namespace

#define REQUIRE_BED(bed) ASSERT_TRUE((bed).ready()) << (bed).why().toStdString()
#define FAULT(bed, ...) ASSERT_TRUE((bed).fault(__VA_ARGS__)) << (bed).faultError().toStdString()

TEST(LanFaults, EachFaultSilencesOnlyTheCamerasBehindItsPlaceUntilCleared) {
    LanBed bed(std::vector<json>{segmentOf(0, 2), segmentOf(1, 2)});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    // Three probes: a camera one of them reaches is found, so only a full fault hides one.
    camera::CameraClient client(searchSettings({0, 150, 450}, 300));
    const Macs first = macsOf(0, 2), second = macsOf(1, 2);
    ASSERT_EQ(search(client), first + second);

    struct Case {
        const char* why;
        std::vector<QStringList> faults;
        Macs found;
    };
    const Case cases[] = {
        // The workstation's port (segment 0 by default) and the cameras' port.
        {"all lost on segment 0", {{"loss", "100"}}, second},
        {"all lost at segment 1's cameras", {{"loss", "100", "--camera", "1"}}, first},
        // A new share for the same place replaces the old one; 0 lifts it, one way or both.
        {"100 % then 0 %",
         {{"loss", "100", "--segment", "1"}, {"loss", "0", "--segment", "1"}},
         first + second},
        {"both ways lost, then the replies' share lifted",
         {{"loss", "100", "--camera", "1"}, {"loss", "0", "--camera", "1", "--direction", "from-cameras"}},
         first},
        // Faults in two places add up.
        {"both segments", {{"loss", "100", "--segment", "0"}, {"loss", "100", "--camera", "1"}}, {}},
        {"segment 0's cameras cut off", {{"cut", "--camera", "0"}}, second},
        {"cut off, then restored", {{"cut", "--camera", "1"}, {"restore", "--camera", "1"}}, first + second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const QStringList& f : c.faults)
            FAULT(bed, f);
        EXPECT_EQ(search(client), c.found);
        FAULT(bed, {"clear"});
        EXPECT_EQ(search(client), first + second) << "after clear";
    }
}

// Whether the workstation's probe reached the cameras' namespace tells the two directions apart: a
// search finds nothing either way.
TEST(LanFaults, ADirectionDropsOnlyTheFramesGoingThatWay) {
    LanBed bed(std::vector<json>{segmentOf(0, 2)});
    REQUIRE_BED(bed);
    struct Case {
        QStringList place;
        const char* direction;
        bool probeArrives;
    };
    const Case cases[] = {
        {{"--segment", "0"}, "to-cameras", false},
        {{"--segment", "0"}, "from-cameras", true},
        {{"--camera", "0"}, "to-cameras", false},
        {{"--camera", "0"}, "from-cameras", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.place.join(' ') + ' ' + c.direction).toStdString());
        FAULT(bed, QStringList{"loss", "100", "--direction", c.direction} + c.place);
        lantest::FrameCapture capture(bed.value("CAMERA_NS_0"));
        {
            EnterNamespace workstation(bed.value("WORKSTATION_NS"));
            camera::CameraClient client(searchSettings({0}, 300));
            EXPECT_EQ(search(client), Macs{});
        }
        const auto frames = capture.frames();
        EXPECT_EQ(std::any_of(frames.begin(), frames.end(), isFromWorkstation), c.probeArrives);
        FAULT(bed, {"clear"});
    }
}

TEST(LanFaults, FaultsNameWhatIsWrong) {
    LanBed bed(std::vector<json>{segmentOf(0, 1)});
    REQUIRE_BED(bed);
    struct Case {
        QStringList fault;
        const char* says;
    };
    const Case cases[] = {
        {{"loss", "101"}, "percentage"},
        {{"loss", "-5"}, "percentage"},
        {{"loss", "10", "--segment", "1"}, "no segment 1"},
        {{"loss", "10", "--routed", "0"}, "no routed subnet 0"},
        {{"loss", "10", "--direction", "sideways"}, "--direction"},
        {{"rate", "fast"}, "kbit"},
        {{"cut"}, "one place"},
        {{"jam"}, "unknown fault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.join(' ').toStdString());
        EXPECT_FALSE(bed.fault(c.fault));
        EXPECT_TRUE(bed.faultError().contains(QLatin1String(c.says))) << bed.faultError().toStdString();
    }
}

// Replies that fall due while the camera's port is down are sent into a dead wire (the camera's own
// interface has lost its carrier); camsim treats them as lost and answers the next search after the
// restore.
TEST(LanFaults, CamerasCutOffWhileRepliesArePendingAnswerAgainOnceRestored) {
    constexpr int ReplyDelayMs = 1500;
    LanBed bed(std::vector<json>{segmentOf(0, 3, ReplyDelayMs)});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    // One probe each: the short search returns long before its replies are due; the long one waits
    // for them.
    camera::CameraClient quick(searchSettings({0}, 200));
    camera::CameraClient patient(searchSettings({0}, ReplyDelayMs + 500));

    EXPECT_EQ(search(quick), Macs{});
    FAULT(bed, {"cut", "--camera", "0"});
    // Meanwhile the quick search's replies fall due and go into the cut wire.
    EXPECT_EQ(search(patient), Macs{});
    FAULT(bed, {"restore", "--camera", "0"});
    EXPECT_EQ(search(patient), macsOf(0, 3));
}

// A rate limit holds back what exceeds it: 100 cameras answering at once overflow a link of 8 kbit/s
// (1,000 bytes a second, a bucket of 4,500 bytes, 300 ms of queue) with about 18 kB of replies per
// probe. Limited at the cameras' port, camsim's own interface refuses most of its sends (ENOBUFS): it
// takes them as lost and answers in full once the limit is lifted.
TEST(LanFaults, ARateLimitLosesRepliesBeyondItAndLiftingItBringsThemAll) {
    constexpr int Cameras = 100;
    LanBed bed(std::vector<json>{segmentOf(0, Cameras)});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    camera::CameraClient client(searchSettings({0, 150, 450}, 300));

    for (const QStringList& place : {QStringList{"--segment", "0"}, QStringList{"--camera", "0"}}) {
        SCOPED_TRACE(place.join(' ').toStdString());
        FAULT(bed, QStringList{"rate", "8"} + place);
        const Macs limited = search(client);
        EXPECT_GT(limited.size(), 0u) << "the bucket lets the first replies through";
        EXPECT_LT(limited.size(), std::size_t(Cameras));

        FAULT(bed, QStringList{"rate", "0"} + place);
        EXPECT_EQ(search(client), macsOf(0, Cameras));
    }
}

// Loss is random per frame: with half the replies lost and one probe, each of 40 cameras is found with
// probability 1/2, independently. The bounds 5 and 35 fail a correct bed with probability
// 2 * P(Binomial(40, 1/2) <= 4), about 2e-7; a fault that drops all or nothing fails them every time.
TEST(LanFaults, HalfTheRepliesLostFindsSomeCamerasButNotAll) {
    constexpr int Cameras = 40;
    LanBed bed(std::vector<json>{segmentOf(0, Cameras, json::array({0, 100}))});
    REQUIRE_BED(bed);
    EnterNamespace workstation(bed.value("WORKSTATION_NS"));
    // One probe and no more: the window ends with its quiet time, before a lossy search's next probe.
    camera::ClientSettings once = searchSettings({0}, 400);
    once.searchMaxMs = 400;
    camera::CameraClient client(once);

    FAULT(bed, {"loss", "50", "--direction", "from-cameras"});
    const std::size_t found = search(client).size();
    EXPECT_GE(found, 5u);
    EXPECT_LE(found, std::size_t(Cameras - 5));
}
