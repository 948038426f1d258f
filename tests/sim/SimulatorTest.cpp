// The simulator's own contract: scenario checking and defaults, duplicates executed once, malformed
// datagrams ignored, behaviour changes at run time, loopback only.
#include "../camera/SimFixture.h"
#include "RawSession.h"
#include "RawUdp.h"
#include "camera/Addresses.h"
#include "protocol/Auth.h"

#include <gtest/gtest.h>
#include <thread>

using namespace lumen;
using namespace lumen::camera;
using nlohmann::json;

// Each case pairs a scenario with a text that the error message must contain. If construction
// succeeds, the loop reports that scenario and moves on to the next case. The duplicate-MAC case
// differs from the first camera only in letter case, and the error names the second entry,
// cameras[1].
TEST(Scenario, MalformedScenariosNameTheField) {
    const std::pair<const char*, const char*> cases[] = {
        {R"([])", "(top)"},
        {R"({"cameras": {}})", "cameras"},
        {R"({"cameras": [{"ip": "1.2.3.4"}]})", "cameras[0].mac"},
        {R"({"cameras": [{"mac": "0.5.93.1.2.3", "ip": "1.2.3.4"}]})", "cameras[0].mac"},
        {R"({"cameras": [{"mac": "00:05:5D:01:02:03"}]})", "cameras[0].ip"},
        {R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "1.2.3"}]})", "cameras[0].ip"},
        {R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "1.2.3.4", "reply_delay_ms": [5, 1]}]})",
         "cameras[0].reply_delay_ms"},
        {R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "1.2.3.4", "items": {"35": 1}}]})",
         "cameras[0].items.35"},
        {R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "1.2.3.4", "answers": "yes"}]})",
         "cameras[0].answers"},
        {R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "1.2.3.4"}, {"mac": "00:05:5d:01:02:03", "ip": "1.2.3.5"}]})",
         "cameras[1].mac"},
        {R"({"hosts": [{"ip": "1.2.3.256"}]})", "hosts[0].ip"},
    };
    for (const auto& [scenario, field] : cases) {
        try {
            // Constructing the simulator is enough to check the scenario; the object is never used
            // afterwards.
            sim::Simulator s(json::parse(scenario));
            ADD_FAILURE() << "accepted " << scenario;
        } catch (const std::invalid_argument& e) {
            // Only std::invalid_argument is caught, so any other exception type escapes and fails
            // the test.
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
}

TEST(Scenario, DefaultsFillWhatIsNotGiven) {
    simtest::SimSegment seg(json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20",
        "model": "KRV-9", "items": {"67": "office"}}]})"));
    // The lookup is written in lower case, yet the view reports the MAC in upper case, so lookups
    // ignore letter case.
    const auto view = seg.sim.camera("00:05:5d:01:02:03");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->mac, "00:05:5D:01:02:03");
    EXPECT_EQ(view->mask, "255.255.255.0");
    EXPECT_EQ(view->gateway, "192.168.0.1");
    EXPECT_EQ(view->items.at(67), "office");
    EXPECT_EQ(view->items.at(73), "1");
    EXPECT_EQ(view->items.at(83), "");
    // The total of 19 counts the item given in the scenario together with the defaulted ones.
    EXPECT_EQ(view->items.size(), 19u);
    EXPECT_TRUE(seg.sim.passwordIs("00:05:5D:01:02:03", "admin"));
    EXPECT_FALSE(seg.sim.camera("00:05:5D:09:09:09"));

    auto cam = seg.client();
    cam->Search();
    // Device 0 is the only one found, since the segment holds a single camera.
    cam->DeviceIndex(0);
    EXPECT_EQ(cam->DeviceCaption(), "KRV-9") << "the caption defaults to the model";
    EXPECT_EQ(cam->DeviceFlags(), "0000011101");
    EXPECT_EQ(cam->DeviceLoginParam(), 1);
}

TEST(Simulator, RepeatedSealedRequestIsExecutedOnceAndAnsweredAlikeAndAReplayIsIgnored) {
    simtest::SimSegment seg(
        json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"}]})"));
    simtest::RawUdp udp(seg.sim.port());
    simtest::RawSession session(udp, {0x00, 0x05, 0x5D, 0x01, 0x02, 0x03}, "admin", "admin");
    ASSERT_TRUE(session.ok());
    const uint32_t address = *parseIPv4("192.168.0.20");
    const auto write = [&](const char* name, uint64_t sequence, uint32_t requestId) {
        wire::Message fields;
        fields.setU32(wire::Field::Item, 52);
        fields.setText(wire::Field::Value, name);
        // The cast keeps only the low byte of the sequence, so sequences 5 and 6 give the distinct
        // operation ids 05…05 and 06…06.
        fields.set(wire::Field::OperationId, wire::Bytes(8, static_cast<uint8_t>(sequence)));
        return session.seal(wire::Op::SetItem, fields, sequence, requestId, address);
    };
    // The datagram is built once so that both sends, and the later replay, are byte-identical.
    const auto datagram = write("office", 5, 77);

    // Sent twice: executed once, answered alike from the camera's session.
    udp.send(datagram);
    udp.send(datagram);
    const auto reply1 = udp.receive(), reply2 = udp.receive();
    ASSERT_TRUE(reply1 && reply2);
    // Identical bytes, together with the two-entry journal below, show that the second copy was
    // answered without running SetItem again.
    EXPECT_EQ(*reply1, *reply2);
    const auto opened = session.open(*reply1);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->u16(wire::Field::ErrorCode));
    EXPECT_EQ(opened->u64(wire::Field::Seq), 5u);

    const auto journal = seg.sim.journal();
    // Only two entries are expected: the login made by RawSession and a single SetItem.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].op, "CheckLogin admin");
    EXPECT_EQ(journal[1].op, "SetItem 52 office");
    EXPECT_EQ(journal[1].mac, "00:05:5D:01:02:03");
    EXPECT_EQ(journal[1].ip, "192.168.0.20");
    EXPECT_TRUE(journal[0].authenticated) << "the session it opened was used";
    EXPECT_TRUE(journal[1].authenticated);
    EXPECT_TRUE(journal[1].answered);

    // A later request, then the old one again: the replay gets no answer and changes nothing.
    udp.send(write("lobby", 6, 78));
    ASSERT_TRUE(udp.receive());
    udp.send(datagram);
    // After sequence 6 has been accepted, resending sequence 5 counts as a replay. The 150 ms wait
    // must pass with no reply.
    EXPECT_FALSE(udp.receive(150));
}

TEST(Simulator, MalformedDatagramsAndRepliesGetNoAnswer) {
    simtest::SimSegment seg(
        json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"}]})"));
    simtest::RawUdp udp(seg.sim.port());
    wire::Message discover;
    // The padded empty message is the baseline: it gets an answer at the end of the test, while
    // its broken variants get none.
    wire::padRequest(discover);
    auto good = *wire::encode(discover);
    auto truncated = good;
    truncated.pop_back();
    auto reply = good;
    // Setting byte 6 to the reply flag makes the request look like a reply, which the simulator
    // must not answer.
    reply[6] = wire::FlagReply;
    // Four datagrams are sent: an empty one, an oversized one filled with 0xFF, one that is one
    // byte short, and one marked as a reply.
    for (const auto& d : {wire::Bytes{}, wire::Bytes(3000, 0xFF), truncated, reply})
        udp.send(d);
    // None of the four may be answered within 100 ms.
    EXPECT_FALSE(udp.receive(100));
    udp.send(good);
    EXPECT_TRUE(udp.receive()) << "still answering after the garbage";
}

TEST(Simulator, AWriteNotTakenIsAcceptedAndDroppedAtTheRestart) {
    simtest::SimSegment seg(json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20",
        "not_taken": [35]}]})"));
    // The dotted MAC form is accepted by the client here, even though the scenario refuses it.
    auto cam = seg.clientFor("0.5.93.1.2.3", "192.168.0.20");
    cam->LoginID("admin");
    cam->LoginPassword("admin");
    // The assertions read these writes back at items 35 and 36, and only 35 is listed in
    // not_taken.
    cam->SetItem(28, "10.0.0.53", 9);
    cam->SetItem(29, "10.0.0.54", 9);
    cam->SetItem(49, "", 0);
    const auto view = seg.sim.camera("00:05:5D:01:02:03");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->items.at(35), "0.0.0.0");
    EXPECT_EQ(view->items.at(36), "10.0.0.54") << "only the item named is dropped";
}

TEST(Simulator, SetCameraChangesBehaviourAtRunTime) {
    simtest::SimSegment seg(
        json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"}]})"));
    auto cam = seg.clientFor("0.5.93.1.2.3", "192.168.0.20");
    // std::nullopt leaves that setting as it was. The first argument turns off answers to
    // requests, but the camera still shows up in Search.
    seg.sim.setCamera("00:05:5D:01:02:03", false, std::nullopt);
    EXPECT_EQ(cam->GetItem(30), "");
    cam->Search();
    EXPECT_EQ(cam->DeviceCount(), 1) << "answers: false still answers discovery";
    // With the second argument false, the camera no longer appears in searches.
    seg.sim.setCamera("00:05:5D:01:02:03", true, false);
    cam->Search();
    EXPECT_EQ(cam->DeviceCount(), 0);
    seg.sim.setCamera("00:05:5D:01:02:03", std::nullopt, true);
    EXPECT_EQ(cam->GetItem(30), "0");
    EXPECT_THROW(seg.sim.setCamera("00:05:5D:09:09:09", true, true), std::invalid_argument);
}

TEST(Simulator, ListensOnLoopbackOnly) {
    // The scenario has no cameras, so only binding is tested.
    sim::Simulator s(json::parse(R"({"cameras": []})"));
    EXPECT_THROW(s.start(QHostAddress("192.168.0.20"), 0), std::invalid_argument);
    EXPECT_THROW(s.start(QHostAddress::AnyIPv4, 0), std::invalid_argument);
    // The default start must pick a loopback host, and it ends up with a non-zero port.
    s.start();
    EXPECT_TRUE(s.host().isLoopback());
    EXPECT_NE(s.port(), 0);
}

TEST(Simulator, APowerCutLosesWhatWaitedForTheRestartButNotTheAddress) {
    // With reboot_ms set to 100, the camera stays silent for 100 ms after a power cut; the 150 ms
    // sleep below outlasts that.
    simtest::SimSegment seg(json::parse(
        R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "reboot_ms": 100}]})"));
    const wire::Mac mac{0x00, 0x05, 0x5D, 0x01, 0x02, 0x03};
    simtest::RawUdp udp(seg.sim.port());
    // The lambda returns 9 when there is no reply or the reply cannot be opened, so a missing
    // answer is never mistaken for 0 or 1.
    const auto applied = [&](simtest::RawSession& session, uint8_t operation, uint64_t sequence,
                             uint32_t address) {
        wire::Message query;
        query.set(wire::Field::OperationId, wire::Bytes(8, operation));
        udp.send(session.seal(wire::Op::QueryApplied, query, sequence, 900 + sequence, address));
        const auto reply = udp.receive();
        const auto opened = reply ? session.open(*reply) : std::nullopt;
        return opened ? opened->u8(wire::Field::Applied).value_or(9) : 9;
    };
    {
        simtest::RawSession session(udp, mac, "admin", "admin");
        ASSERT_TRUE(session.ok());
        const auto set = [&](uint32_t item, const char* value, uint8_t operation, uint64_t sequence,
                             uint32_t address) {
            wire::Message fields;
            fields.setU32(wire::Field::Item, item);
            fields.setText(wire::Field::Value, value);
            fields.set(wire::Field::OperationId, wire::Bytes(8, operation));
            // Request ids 100 plus the sequence are kept apart from the 900 plus the sequence used
            // by queries.
            udp.send(session.seal(wire::Op::SetItem, fields, sequence, 100 + sequence, address));
            return udp.receive().has_value();
        };
        ASSERT_TRUE(set(52, "office", 1, 1, *parseIPv4("192.168.0.20")));
        ASSERT_TRUE(set(24, "192.168.0.30", 2, 2, *parseIPv4("192.168.0.20")));
        // Before the cut, the name change with operation id 1 is reported as applied.
        ASSERT_EQ(applied(session, 1, 3, *parseIPv4("192.168.0.30")), 1);
    }
    // The first session's scope has already ended, so it is gone before the power cut.
    seg.sim.powerCut("00:05:5D:01:02:03");
    auto cam = seg.clientFor("0.5.93.1.2.3", "192.168.0.30");
    EXPECT_EQ(cam->GetItem(67), "") << "silent while it boots";
    // 150 ms is past the 100 ms reboot time, so the camera answers again.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(cam->GetItem(67), "") << "the name waited for a restart and was lost";
    EXPECT_EQ(cam->Connected(), -1) << "the address took effect at once and stays";

    // A fresh login after the restart; its sequences start again at 1.
    simtest::RawSession again(udp, mac, "admin", "admin");
    ASSERT_TRUE(again.ok());
    // Operation 1 (the name) now reads 0 and operation 2 (the address) reads 1.
    EXPECT_EQ(applied(again, 1, 1, *parseIPv4("192.168.0.30")), 0) << "a lost change is not reported applied";
    EXPECT_EQ(applied(again, 2, 2, *parseIPv4("192.168.0.30")), 1);
}

TEST(Simulator, AStalledOrSilencedCameraAnswersAgainOnlyWhenItShould) {
    simtest::SimSegment seg(
        json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"}]})"));
    auto cam = seg.clientFor("0.5.93.1.2.3", "192.168.0.20");
    // The stall lasts 150 ms, and the sleep below waits exactly that long before expecting answers
    // again.
    seg.sim.stall("00:05:5D:01:02:03", 150);
    EXPECT_EQ(cam->GetItem(30), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(cam->GetItem(30), "0") << "a stall ends by itself";

    // After two more answers the camera goes silent, which is why the third GetItem returns
    // nothing.
    seg.sim.fallSilentAfter("00:05:5D:01:02:03", 2);
    EXPECT_EQ(cam->GetItem(30), "0");
    EXPECT_EQ(cam->GetItem(30), "0");
    EXPECT_EQ(cam->GetItem(30), "");
    cam->Search();
    EXPECT_EQ(cam->DeviceCount(), 0) << "silent to searches too";
    // Clearing the faults brings back both item answers and discovery.
    seg.sim.clearFaults("00:05:5D:01:02:03");
    EXPECT_EQ(cam->GetItem(30), "0");
    // Like setCamera, powerCut rejects an unknown MAC with std::invalid_argument.
    EXPECT_THROW(seg.sim.powerCut("00:05:5D:09:09:09"), std::invalid_argument);
}
