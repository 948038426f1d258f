// Search and reads against the simulator over loopback UDP.
#include "DiscoveryFlood.h"
#include "SimFixture.h"
#include "UdpRelay.h"

#include <gtest/gtest.h>

using namespace lumen;
using nlohmann::json;

namespace {

// Five cameras and one plain host. The first camera gives only MAC, IP and two items, so its mask,
// gateway, model, caption and flags below come from the simulator's defaults. "present": false
// leaves a camera off the segment. "answers": false keeps a camera answering discovery but not
// operations.
json segment() {
    return json::parse(R"({
      "cameras": [
        {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "items": {"35": "8.8.8.8", "67": "office"}},
        {"mac": "00:05:5D:0A:0B:0C", "ip": "10.1.2.3", "mask": "255.0.0.0", "gateway": "10.0.0.1",
         "model": "KRV-612W", "caption": "Lobby", "wireless": 1, "flags": "0000010101", "login_param": 2},
        {"mac": "00:05:5D:0A:0B:0D", "ip": "192.168.0.20", "model": "XQ271-B"},
        {"mac": "00:05:5D:0A:0B:0E", "ip": "192.168.0.30", "present": false},
        {"mac": "00:05:5D:0A:0B:0F", "ip": "192.168.0.31", "answers": false}
      ],
      "hosts": [{"ip": "192.168.0.99"}]
    })");
}

} // namespace

// The MAC is shown as decimal bytes without leading zeros. 00:05:5D:01:02:03 becomes 0.5.93.1.2.3,
// because 0x5D is 93.
TEST(ClientSearch, ListsEveryAnsweringDeviceOnceInFileOrder) {
    simtest::SimSegment seg(segment());
    auto cam = seg.client();
    cam->Search();
    ASSERT_EQ(cam->DeviceCount(), 4)
        << "the absent camera is missing, the silent one still answers discovery";

    cam->DeviceIndex(0);
    EXPECT_EQ(cam->DeviceMAC(), "0.5.93.1.2.3");
    EXPECT_EQ(cam->DeviceIP(), "192.168.0.20");
    EXPECT_EQ(cam->DeviceSubnetMask(), "255.255.255.0");
    EXPECT_EQ(cam->DeviceGateway(), "192.168.0.1");
    EXPECT_EQ(cam->DeviceModel(), "KRV-612");
    EXPECT_EQ(cam->DeviceCaption(), "KRV-612");
    EXPECT_EQ(cam->DeviceFlags(), "0000011101");
    EXPECT_EQ(cam->DeviceLoginParam(), 1);
    // LoginInfo takes a scheme number. For the device's own scheme (1 here) the text is real and
    // starts with that scheme.
    EXPECT_NE(cam->LoginInfo(1), "00.00.00.00.00.00.00.00.00.00");
    EXPECT_TRUE(cam->LoginInfo(1).startsWith("00.01."));
    EXPECT_EQ(cam->LoginInfo(2), "00.00.00.00.00.00.00.00.00.00") << "another scheme than the device's";

    cam->DeviceIndex(1); // a foreign subnet is reached all the same
    EXPECT_EQ(cam->DeviceMAC(), "0.5.93.10.11.12");
    EXPECT_EQ(cam->DeviceIP(), "10.1.2.3");
    EXPECT_EQ(cam->DeviceSubnetMask(), "255.0.0.0");
    EXPECT_EQ(cam->DeviceGateway(), "10.0.0.1");
    EXPECT_EQ(cam->DeviceCaption(), "Lobby");
    EXPECT_EQ(cam->DeviceLoginParam(), 2);

    cam->DeviceIndex(2); // shares 192.168.0.20 with the first
    EXPECT_EQ(cam->DeviceIP(), "192.168.0.20");
    EXPECT_EQ(cam->DeviceModel(), "XQ271-B");
    cam->DeviceIndex(3);
    // Index 3 is the fifth camera, 0B:0F, shown as 10.11.15. The absent fourth camera left no
    // entry, so everything after it moves up one place.
    EXPECT_EQ(cam->DeviceMAC(), "0.5.93.10.11.15");

    cam->DeviceIndex(9); // past the end reports nothing
    EXPECT_EQ(cam->DeviceMAC(), "");
    // LoginInfo also falls back to the all-zero text when no device is selected.
    EXPECT_EQ(cam->LoginInfo(1), "00.00.00.00.00.00.00.00.00.00");

    cam->Search(); // a second search starts from scratch
    // The count is 4 again, not 8, so the first search's entries are not carried over.
    EXPECT_EQ(cam->DeviceCount(), 4);
}

TEST(ClientSearch, EmptySegmentEndsAfterTheQuietInterval) {
    simtest::SimSegment seg(json::parse(R"({"cameras": []})"));
    auto cam = seg.client();
    cam->Search();
    // With nothing answering, Search still returns, and it leaves an empty list.
    EXPECT_EQ(cam->DeviceCount(), 0);
}

// Each probe is another chance on a lossy network: a search whose first probes were lost goes on
// until its last probe has had its quiet time, instead of ending before that probe is even sent.
TEST(ClientSearch, LostFirstProbesStillFindTheCameras) {
    simtest::SimSegment seg(
        json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"}]})"));
    // The relay forwards between client and simulator. The tamper callback gets each datagram and
    // its direction, and returns the datagrams to pass on: an empty list drops it, {d} forwards it
    // unchanged.
    simtest::UdpRelay relay(seg.sim.port());
    int lost = 0;
    relay.setTamper([&lost](const std::vector<uint8_t>& d, bool fromCamera) {
        // Drops only the first two client-to-camera datagrams, that is the first two discovery
        // probes. Camera replies are never touched.
        if (!fromCamera && lost < 2) {
            ++lost;
            return std::vector<std::vector<uint8_t>>{};
        }
        return std::vector<std::vector<uint8_t>>{d};
    });
    // The client is pointed at the relay's port, so every packet goes through the tamper.
    camera::CameraClient cam(simtest::quickSettings(relay.port()));
    cam.Search();
    // lost reaching 2 shows at least two probes were sent. The count of 1 shows a later probe
    // still got an answer.
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(cam.DeviceCount(), 1);
}

// Connected reads 0 until an operation is answered and -1 afterwards.
TEST(ClientRead, ReadsItemsAndReportsTheWirelessFlag) {
    simtest::SimSegment seg(segment());
    auto cam = seg.clientFor("0.5.93.1.2.3", "192.168.0.20");
    EXPECT_EQ(cam->Connected(), 0);
    EXPECT_EQ(cam->GetItem(30), "0");
    EXPECT_EQ(cam->Connected(), -1);
    EXPECT_EQ(cam->GetItem(35), "8.8.8.8");
    EXPECT_EQ(cam->GetItem(67), "office");
    // Item 74 exists but is empty, and item 999 is unknown. Both read "", so an empty result
    // cannot tell the two apart.
    EXPECT_EQ(cam->GetItem(74), "");
    EXPECT_EQ(cam->GetItem(999), "") << "an unknown item reads empty";
    EXPECT_EQ(cam->Connected(), -1) << "but the camera did answer";
    // WirelessFlag follows the device's "wireless" setting: 0 by default, 1 for the Lobby camera.
    EXPECT_EQ(cam->WirelessFlag(), 0);

    auto wireless = seg.clientFor("0.5.93.10.11.12", "10.1.2.3");
    EXPECT_EQ(wireless->GetItem(66), "2");
    EXPECT_EQ(wireless->WirelessFlag(), 1);

    // The simulator journals one entry per GetItem, in request order, and that includes the
    // unknown item.
    EXPECT_EQ(seg.ops("00:05:5D:01:02:03"),
              (std::vector<QString>{"GetItem 30", "GetItem 35", "GetItem 67", "GetItem 74", "GetItem 999"}));
}

TEST(ClientRead, NoAnswerReadsEmptyAndIsJournaledOnce) {
    simtest::SimSegment seg(segment());
    struct Case {
        const char* name;
        QString mac, ip, colon;
    };
    // Three ways to get no answer: the camera ignores operations, no camera is there, or the
    // address does not hold that MAC.
    const Case cases[] = {
        {"camera that answers discovery only", "0.5.93.10.11.15", "192.168.0.31", "00:05:5D:0A:0B:0F"},
        {"camera that is not there", "0.5.93.10.11.14", "192.168.0.30", "00:05:5D:0A:0B:0E"},
        {"right MAC at a wrong address", "0.5.93.1.2.3", "192.168.0.21", "00:05:5D:01:02:03"},
    };
    for (const Case& c : cases) {
        auto cam = seg.clientFor(c.mac, c.ip);
        // A read that gets no answer returns "" rather than throwing, and Connected stays 0.
        EXPECT_EQ(cam->GetItem(30), "") << c.name;
        EXPECT_EQ(cam->Connected(), 0) << c.name;
    }
    // Three tries each, one journal line each.
    const auto journal = seg.sim.journal();
    // Three cases give three unanswered entries in total. The retries of a single GetItem
    // therefore do not add entries of their own.
    int unanswered = 0;
    for (const auto& e : journal)
        unanswered += !e.answered;
    EXPECT_EQ(unanswered, 3);
    EXPECT_EQ(seg.ops("00:05:5D:0A:0B:0F"), (std::vector<QString>{"GetItem 30"}));
}

TEST(ClientRead, CameraAnsweringLateIsStillHeardAndJournaledOnce) {
    simtest::SimSegment seg(json::parse(R"({"cameras": [
        {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "reply_delay_ms": 60}]})"));
    // With a 60 ms reply delay, the first 40 ms wait runs out. The reply still arrives inside the
    // second wait, and the retry is journaled as the same single operation.
    auto cam = seg.clientFor("0.5.93.1.2.3", "192.168.0.20"); // first try waits 40 ms, the second 80 ms
    EXPECT_EQ(cam->GetItem(73), "1");
    EXPECT_EQ(cam->Connected(), -1);
    EXPECT_EQ(seg.ops("00:05:5D:01:02:03"), (std::vector<QString>{"GetItem 73"}));
}

TEST(ClientRead, AddressThatIsNotAnAddressReadsNothing) {
    simtest::SimSegment seg(segment());
    // 256 does not fit in one address byte. The client sends nothing, so Connected stays 0 and the
    // journal stays empty.
    auto cam = seg.clientFor("0.5.93.1.2.3", "192.168.0.256");
    EXPECT_EQ(cam->GetItem(30), "");
    EXPECT_EQ(cam->Connected(), 0);
    EXPECT_TRUE(seg.sim.journal().empty());
}

TEST(ClientAddress, AddressInUseAsksTheSegment) {
    simtest::SimSegment seg(segment());
    auto cam = seg.client();
    cam->RemotePort(8481);
    // AddressInUse returns -1 when anything at the address answers, camera or not, and 0
    // otherwise.
    const std::pair<const char*, int> cases[] = {
        {"192.168.0.99", -1}, // a host that is not a camera
        {"10.1.2.3", -1},     // a camera
        {"192.168.0.31", -1}, // a camera that ignores configuration still holds its address
        {"192.168.0.30", 0},  // a camera that is switched off
        {"192.168.0.77", 0},  {"not an address", 0},
    };
    for (const auto& [ip, expected] : cases) {
        cam->RemoteIP(ip);
        EXPECT_EQ(cam->AddressInUse(), expected) << ip;
    }
    // Probes are recorded in order. "not an address" is missing from the list, because unparsable
    // text is refused before anything is sent.
    EXPECT_EQ(seg.sim.probes(), (std::vector<QString>{"192.168.0.99", "10.1.2.3", "192.168.0.31",
                                                      "192.168.0.30", "192.168.0.77"}));
    EXPECT_TRUE(seg.sim.journal().empty()) << "probes are not operations";
}

// A segment that never stops answering must neither hold the search past its window nor grow the
// list without bound; the user learns how many devices were left out.
TEST(ClientSearch, AFloodOfRepliesEndsWithinTheWindowAndTheListIsCapped) {
    // DiscoveryFlood keeps replying without end. maxDevices caps the list at 50, and
    // lastSearch().notListed counts the replies left out; SearchNote must contain that number.
    simtest::DiscoveryFlood flood;
    auto settings = simtest::quickSettings(flood.port());
    settings.maxDevices = 50;
    camera::CameraClient cam(settings);
    cam.Search();
    EXPECT_EQ(cam.DeviceCount(), 50);
    EXPECT_GT(cam.lastSearch().notListed, 0);
    EXPECT_TRUE(cam.SearchNote().contains(QString::number(cam.lastSearch().notListed)))
        << cam.SearchNote().toStdString();
}
