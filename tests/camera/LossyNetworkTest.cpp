// The client on a network that loses datagrams: a relay between it and the simulator drops a share of
// them at random in both directions. A search keeps probing until a camera that missed every probe is
// unlikely, requests are retried long enough to get through, and a change whose answers were lost is
// asked about instead of being reported lost; a range search that sees loss asks silent addresses
// more often.
#include "SimFixture.h"
#include "UdpRelay.h"
#include "camera/AddressRanges.h"
#include "camera/Addresses.h"
#include "camera/SearchRounds.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>

using namespace lumen;
using nlohmann::json;

namespace {

json cameras(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:05:5D:00:00:%02X", unsigned(i) & 0xFFu);
        list.push_back(
            {{"mac", mac}, {"ip", "192.168.1." + std::to_string(i + 10)}, {"reply_delay_ms", {0, 30}}});
    }
    return {{"cameras", list}};
}

// Drops `percent` of the datagrams each way.
void loseShare(simtest::UdpRelay& relay, int percent, unsigned seed) {
    relay.setTamper([random = std::mt19937(seed), percent](const std::vector<uint8_t>& d, bool) mutable {
        if (int(random() % 100) < percent)
            return std::vector<std::vector<uint8_t>>{};
        return std::vector<std::vector<uint8_t>>{d};
    });
}

camera::ClientSettings lossySettings(quint16 port) {
    camera::ClientSettings s = simtest::quickSettings(port);
    s.searchMaxMs = 3000;
    s.tries = camera::ClientSettings{}.tries;
    s.replyTimeoutMaxMs = 160;
    return s;
}

protocol::wire::Mac macOf(int i) {
    return {0x00, 0x05, 0x5D, 0x00, 0x00, static_cast<uint8_t>(i)};
}

} // namespace

TEST(SearchRounds, ExpectsUnheardCamerasOnlyWhenListedOnesMissedProbes) {
    constexpr double Infinite = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::vector<std::vector<int>> roundsOfEachCamera;
        int rounds;
        double atLeast, below;
    } cases[] = {
        {"nothing heard", {}, 3, 0, 1e-9},
        {"every camera answered every probe", {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, 3, 0, 1e-9},
        {"a late camera that then answered", {{0, 1, 2}, {2}}, 3, 0, 1e-9},
        {"one of two missed the second probe", {{0, 1, 2}, {0, 2}}, 3, 0.01, 1},
        {"nobody answered a second time", {{0}, {0}}, 3, Infinite, Infinite},
        {"the first two probes lost, everyone heard at the last", {{2}, {2}, {2}}, 3, Infinite, Infinite},
        {"one probe lost, every answer to the others came", {{1, 2}, {1, 2}}, 3, 0.01, Infinite},
        {"only one probe sent so far", {{0}, {0}}, 1, Infinite, Infinite},
        {"a third missed, many probes",
         {{0, 1, 2, 4, 5, 7, 8}, {0, 2, 3, 4, 6, 7, 8}, {0, 1, 3, 5, 6, 8}},
         9,
         0,
         0.05},
    };
    for (const auto& c : cases) {
        camera::SearchRounds rounds;
        for (int r = 0; r < c.rounds; ++r)
            rounds.probed();
        for (std::size_t i = 0; i < c.roundsOfEachCamera.size(); ++i)
            for (int round : c.roundsOfEachCamera[i])
                rounds.heard(macOf(int(i)), round);
        const double expected = rounds.unheardExpected();
        EXPECT_GE(expected, c.atLeast) << c.what;
        EXPECT_LE(expected, c.below) << c.what;
    }
}

// At a fifth lost each way three probes leave about one camera in 21 unheard; the search notices the
// loss and probes on. It stops once fewer than 0.001 cameras are expected unheard, so all 60 are heard
// nearly always; the test asks for 59 so that it never fails by chance (two misses: about 1 in 10^4).
TEST(LossyNetwork, ASearchHearsEveryCameraAndACleanOneAddsNoProbes) {
    simtest::SimSegment seg(cameras(60));
    simtest::UdpRelay relay(seg.sim.port());
    camera::CameraClient clean(lossySettings(relay.port()));
    clean.Search();
    EXPECT_EQ(clean.DeviceCount(), 60);
    EXPECT_EQ(clean.lastSearch().probes, 3) << "nothing lost, nothing added";

    loseShare(relay, 20, 7);
    camera::CameraClient lossy(lossySettings(relay.port()));
    lossy.Search();
    EXPECT_GE(lossy.DeviceCount(), 59);
    EXPECT_GT(lossy.lastSearch().probes, 3);
}

// Reads and a change at a fifth lost each way: seven tries get a request through, and a change whose
// every answer was lost is asked about by its operation id instead of reported as failed.
TEST(LossyNetwork, ReadsAndChangesGetThrough) {
    simtest::SimSegment seg(cameras(1));
    simtest::UdpRelay relay(seg.sim.port());
    loseShare(relay, 20, 11);
    camera::CameraClient cam(lossySettings(relay.port()));
    cam.RemoteIP("192.168.1.10");
    cam.RemoteMAC("0.5.93.0.0.0");
    cam.ConfigPort(5100);
    cam.LoginID("admin");
    cam.LoginPassword("admin");
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("door %1").arg(i);
        EXPECT_NO_THROW(cam.SetItem(52, name, name.size())) << i;
    }
    EXPECT_EQ(cam.GetItem(30), "0");
    const auto ops = seg.ops("00:05:5D:00:00:00");
    EXPECT_EQ(
        std::count_if(ops.begin(), ops.end(), [](const QString& op) { return op.startsWith("SetItem 52"); }),
        10)
        << "each change ran once, whatever was lost and sent again";
}

// A range search: one camera's first probe is lost, another's first two. The first answers its
// retry, which shows the network losing datagrams, and every address still silent gets four tries:
// the second camera, given up after two, is asked again and found.
TEST(LossyNetwork, ARangeSearchThatSeesLossGivesTheSilentAddressesMoreTries) {
    simtest::SimSegment seg(json::parse(R"({"cameras": [
        {"mac": "00:05:5D:00:10:01", "ip": "10.20.1.30"},
        {"mac": "00:05:5D:00:10:02", "ip": "10.20.1.200"}]})"));
    simtest::UdpRelay relay(seg.sim.port());
    std::map<uint32_t, int> asked;
    const std::map<uint32_t, int> lost = {{*camera::parseIPv4("10.20.1.30"), 1},
                                          {*camera::parseIPv4("10.20.1.200"), 2}};
    relay.setTamper([&](const std::vector<uint8_t>& d, bool fromCamera) {
        const auto message = protocol::wire::decode(d);
        if (!fromCamera && message) {
            const auto it = lost.find(message->header.ip);
            if (it != lost.end() && asked[message->header.ip]++ < it->second)
                return std::vector<std::vector<uint8_t>>{};
        }
        return std::vector<std::vector<uint8_t>>{d};
    });
    camera::CameraClient cam(simtest::quickSettings(relay.port()));
    QString error;
    cam.SearchRanges(*camera::parseAddressRanges({"10.20.1.0/24"}, &error), {});
    EXPECT_EQ(cam.DeviceCount(), 2);
    EXPECT_EQ(cam.lastRangeSearch().answered, 2);
    EXPECT_EQ(cam.lastRangeSearch().unanswered, 254 - 2);
}
