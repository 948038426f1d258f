// Attacks on the login and the session, each replayed against the simulator over loopback: a relay
// that changes, injects or drops datagrams, a fake camera, a stranger guessing passwords, a flood.
// None of them may make the client report a success that did not happen, learn a secret, or keep
// the administrator out.
#include "../sim/RawSession.h"
#include "../sim/RawUdp.h"
#include "SecretEncodings.h"
#include "SimFixture.h"
#include "UdpRelay.h"
#include "camera/CameraError.h"
#include "camera/FailureText.h"

#include <QByteArray>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace lumen;
using camera::wire::Bytes;
using nlohmann::json;
namespace wire = camera::wire;

namespace {

const QString Mac = "0.5.93.1.2.3";
const QString Colon = "00:05:5D:01:02:03";
const wire::Mac MacBytes = {0x00, 0x05, 0x5D, 0x01, 0x02, 0x03};

json oneCamera(const char* extra = "") {
    return json::parse(std::string(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20",
        "admin": {"id": "admin", "password": "s3cret"}, "wireless": 1,
        "items": {"74": "ABCDEF0123", "78": "psk-Secret-77"})") +
                       extra + "}]}");
}

template <typename F> QString failureOf(F&& call) {
    try {
        call();
    } catch (const camera::CameraError& e) {
        return e.description();
    }
    return QString();
}

// An unsealed error reply to `request`, as anyone on the segment can send one.
Bytes forgedRefusal(const Bytes& request, wire::ErrorCode code) {
    wire::Message m = *wire::decode(request);
    m.fields.clear();
    m.header.flags = wire::FlagReply | wire::FlagError;
    m.header.mac = MacBytes;
    m.setU16(wire::Field::ErrorCode, static_cast<uint16_t>(code));
    m.setU32(wire::Field::RetryAfter, 600);
    return *wire::encode(m);
}

std::optional<wire::Op> opOf(const Bytes& d) {
    const auto m = wire::decode(d);
    return m ? std::optional(m->header.op) : std::nullopt;
}

} // namespace

TEST(Adversary, ACameraThatDoesNotKnowTheAccountCannotAcceptALoginOrAWrite) {
    // The fake camera plays the real one's MAC and address with a password of its own choosing:
    // that is its one guess, and it is wrong.
    simtest::SimSegment fake(json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20",
        "admin": {"id": "admin", "password": "guess"}}]})"));
    auto cam = fake.clientFor(Mac, "192.168.0.20");
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), 0);
    EXPECT_EQ(cam->LastLoginRefusal(), camera::CameraAccess::LoginRefusal::WrongAccount);
    cam->LoginID("admin");
    cam->LoginPassword("s3cret");
    EXPECT_TRUE(
        failureOf([&] { cam->SetItem(52, "x", 1); }).contains("refused the administrator ID or password"));
}

TEST(Adversary, ARelayThatChangesTheCostGetsNoLoginAndNoStall) {
    simtest::SimSegment seg(oneCamera());
    simtest::UdpRelay relay(seg.sim.port());
    const auto setCost = [&](uint32_t ops, uint32_t mem) {
        relay.setTamper([=](const Bytes& d, bool fromCamera) {
            auto m = wire::decode(d);
            if (!fromCamera || !m || m->header.op != wire::Op::LoginStart || m->header.isError())
                return std::vector<Bytes>{d};
            m->setU32(wire::Field::KdfOps, ops);
            m->setU32(wire::Field::KdfMem, mem);
            return std::vector<Bytes>{*wire::encode(*m)};
        });
    };
    camera::CameraClient cam(simtest::quickSettings(relay.port()));
    cam.RemoteMAC(Mac);
    cam.RemoteIP("192.168.0.20");
    // Another cost than the camera's: the key differs, the exchange fails, nothing is learned.
    setCost(3, 8 * 1024);
    EXPECT_EQ(cam.CheckLogin("admin", "s3cret"), 0);
    // A cost beyond what the program pays is refused before any work.
    setCost(4, 1u << 30);
    cam.LoginID("admin");
    cam.LoginPassword("s3cret");
    EXPECT_TRUE(
        failureOf([&] { cam.SetItem(52, "x", 1); }).contains("login method this program does not support"));
    relay.setTamper({});
    EXPECT_EQ(cam.CheckLogin("admin", "s3cret"), -1) << "the real cost still works";
}

TEST(Adversary, ForgedRefusalsDoNotSteerTheClient) {
    simtest::SimSegment seg(oneCamera());
    simtest::UdpRelay relay(seg.sim.port());
    // Every answer of the camera is preceded by a forged, unsealed refusal of the same request.
    relay.setTamper([](const Bytes& d, bool fromCamera) {
        const auto m = wire::decode(d);
        if (!fromCamera || !m)
            return std::vector<Bytes>{d};
        const auto code =
            m->header.op == wire::Op::Secure ? wire::ErrorCode::AuthFailed : wire::ErrorCode::LockedOut;
        return std::vector<Bytes>{forgedRefusal(d, code), d};
    });
    // The real answer comes right behind the forgery; a loaded machine must not turn its delay into a
    // retry, which is not what this test is about.
    auto settings = simtest::quickSettings(relay.port());
    settings.replyTimeoutMs = 2000;
    camera::CameraClient cam(settings);
    cam.RemoteMAC(Mac);
    cam.RemoteIP("192.168.0.20");
    EXPECT_EQ(cam.CheckLogin("admin", "s3cret"), -1)
        << "an unsealed LockedOut before the real answer is not believed";
    cam.ChangeAccount("admin", "n3w-Secret");
    cam.SetItem(49, "", 0);
    EXPECT_TRUE(seg.sim.passwordIs(Colon, "n3w-Secret"))
        << "the change the camera accepted is reported as done";
}

// A forgery that lands late in the client's wait must not cut the wait for the real answer short.
TEST(Adversary, ALateForgedRefusalDoesNotCutShortTheWaitForTheRealAnswer) {
    using namespace std::chrono_literals;
    simtest::SimSegment seg(oneCamera());
    simtest::UdpRelay relay(seg.sim.port());
    // The answer to the login's start is held back 150 ms of a 200 ms wait; a forged LockedOut goes
    // first and the real answer 100 ms behind it, after that wait has ended.
    relay.setGap(100ms);
    relay.setTamper([](const Bytes& d, bool fromCamera) {
        if (!fromCamera || opOf(d) != wire::Op::LoginStart)
            return std::vector<Bytes>{d};
        std::this_thread::sleep_for(150ms);
        return std::vector<Bytes>{forgedRefusal(d, wire::ErrorCode::LockedOut), d};
    });
    auto settings = simtest::quickSettings(relay.port());
    settings.replyTimeoutMs = 200;
    camera::CameraClient cam(settings);
    cam.RemoteMAC(Mac);
    cam.RemoteIP("192.168.0.20");
    EXPECT_EQ(cam.CheckLogin("admin", "s3cret"), -1);
}

TEST(Adversary, SecretsAndTheAccountChangeNeverTravelInTheClear) {
    const QString newPassword = "N3w-Pass-Word";
    simtest::SimSegment seg(oneCamera());
    simtest::UdpRelay relay(seg.sim.port());
    camera::CameraClient cam(simtest::quickSettings(relay.port()));
    cam.RemoteMAC(Mac);
    cam.RemoteIP("192.168.0.20");
    EXPECT_EQ(cam.GetItem(74), "") << "no key without a session";
    ASSERT_EQ(cam.CheckLogin("admin", "s3cret"), -1);
    EXPECT_EQ(cam.GetItem(74), "ABCDEF0123");
    EXPECT_EQ(cam.GetItem(78), "psk-Secret-77");
    cam.ChangeAccount("admin", newPassword);
    cam.SetItem(59, "0011223344", 10);
    cam.SetItem(63, "another-Psk-99", 14);
    cam.SetItem(49, "", 0);
    ASSERT_TRUE(seg.sim.passwordIs(Colon, newPassword));

    const auto datagrams = relay.captured();
    const auto carries = [&](const QByteArray& text) { return simtest::anyCarries(datagrams, text); };
    ASSERT_TRUE(carries("admin")) << "the capture works";
    for (const QString& secret : {QString("s3cret"), newPassword, QString("ABCDEF0123"),
                                  QString("psk-Secret-77"), QString("0011223344"), QString("another-Psk-99")})
        for (const QByteArray& form : simtest::secretEncodings(secret))
            EXPECT_FALSE(carries(form)) << "found " << form.toStdString();
}

TEST(Adversary, AnUnsealedReadOfAKeyGetsAnErrorNeverTheValue) {
    simtest::SimSegment seg(oneCamera());
    simtest::RawUdp udp(seg.sim.port());
    wire::Message read;
    read.header.op = wire::Op::GetItem;
    read.header.requestId = 9;
    read.header.mac = MacBytes;
    read.setU32(wire::Field::Item, 74);
    wire::padRequest(read);
    udp.send(*wire::encode(read));
    const auto reply = udp.receive();
    ASSERT_TRUE(reply);
    const auto m = wire::decode(*reply);
    EXPECT_TRUE(m->header.isError());
    EXPECT_EQ(m->u16(wire::Field::ErrorCode), static_cast<uint16_t>(wire::ErrorCode::LoginRequired));
    EXPECT_FALSE(QByteArray(reinterpret_cast<const char*>(reply->data()), qsizetype(reply->size()))
                     .contains("ABCDEF"));
}

TEST(Adversary, AStrangerGuessingPasswordsIsThrottledAndTheAdministratorIsNot) {
    simtest::SimSegment seg(oneCamera(R"(, "lockout_after": 3, "lockout_ms": 60000)"));
    simtest::RawUdp stranger(seg.sim.port(), "127.0.0.2");
    int refused = 0;
    for (int guess = 0; guess < 6; ++guess) {
        simtest::RawSession attempt(stranger, MacBytes, "admin", "guess" + std::to_string(guess));
        EXPECT_FALSE(attempt.ok());
        refused += attempt.refused() ? 1 : 0;
    }
    EXPECT_GE(refused, 3) << "after three guesses the stranger is held off";
    auto cam = seg.clientFor(Mac, "192.168.0.20");
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), -1) << "the administrator's workstation is another source";
}

TEST(Adversary, AFloodOfExchangesLeavesNoStateAndLoginsWork) {
    // Exchanges cost the camera no state; past a few from one source they cost it nothing but a
    // refusal, so the flood's backlog is short.
    simtest::SimSegment seg(oneCamera());
    simtest::RawUdp flooder(seg.sim.port(), "127.0.0.3");
    for (uint32_t i = 0; i < 2000; ++i) {
        wire::Message m;
        m.header.op = wire::Op::LoginExchange;
        m.header.requestId = i + 1;
        m.header.mac = MacBytes;
        m.setText(wire::Field::LoginId, "admin");
        m.set(wire::Field::Sid, Bytes(16, static_cast<uint8_t>(i)));
        const auto share = camera::auth::randomBytes<32>();
        m.set(wire::Field::Share, Bytes(share.begin(), share.end()));
        wire::padRequest(m);
        flooder.send(*wire::encode(m));
    }
    // Once the camera has worked through the flood, nothing of it is left to stand in the way.
    while (flooder.receive(300)) {
    }
    // The drain above ends at the first quiet spell, which a busy machine can make early: the client
    // waits as a patient user would, so what is measured is the flood's state, not the backlog's speed.
    auto settings = simtest::quickSettings(seg.sim.port());
    settings.replyTimeoutMs = 2000;
    camera::CameraClient cam(settings);
    cam.RemoteIP("192.168.0.20");
    cam.RemoteMAC(Mac);
    cam.ConfigPort(5100);
    EXPECT_EQ(cam.CheckLogin("admin", "s3cret"), -1);
    cam.SetItem(52, "after-the-flood", 15);
}

TEST(Adversary, ALostAcknowledgementOfANewAddressIsFoundOutNotReportedAsSilence) {
    simtest::SimSegment seg(oneCamera());
    simtest::UdpRelay relay(seg.sim.port());
    camera::CameraClient cam(simtest::quickSettings(relay.port()));
    cam.RemoteMAC(Mac);
    cam.RemoteIP("192.168.0.20");
    ASSERT_EQ(cam.CheckLogin("admin", "s3cret"), -1);
    // Every answer to the write of set-item 24 is lost on the way back.
    auto dropping = std::make_shared<std::atomic<bool>>(true);
    relay.setTamper([dropping](const Bytes& d, bool fromCamera) {
        // The first sealed reply after this point is the write's.
        if (fromCamera && opOf(d) == wire::Op::Secure && dropping->exchange(false))
            return std::vector<Bytes>{};
        return std::vector<Bytes>{d};
    });
    EXPECT_EQ(failureOf([&] { cam.SetItem(24, "10.0.0.7", 8); }), QString()) << "the camera did apply it";
    EXPECT_EQ(seg.sim.camera(Colon)->ip, "10.0.0.7");
    const auto ops = seg.ops(Colon);
    EXPECT_EQ(ops.back(), "QueryApplied");
}

TEST(Adversary, OtherProtocolVersionsAreToldApartAndNamed) {
    simtest::SimSegment seg(oneCamera());
    simtest::RawUdp udp(seg.sim.port());
    wire::Message old;
    old.header.op = wire::Op::GetItem;
    old.setU32(wire::Field::Item, 30);
    Bytes v1 = *wire::encode(old);
    v1[4] = 1;
    udp.send(v1);
    const auto reply = udp.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[4], 1) << "answered in the sender's version";
    Bytes asOurs = *reply;
    asOurs[4] = wire::Version;
    const auto m = wire::decode(asOurs);
    ASSERT_TRUE(m && m->header.isError());
    EXPECT_EQ(m->u16(wire::Field::ErrorCode), static_cast<uint16_t>(wire::ErrorCode::UnsupportedVersion));
    EXPECT_EQ(m->u8(wire::Field::SupportedVersion), wire::Version);

    EXPECT_TRUE(camera::describeFailure("Login", camera::Failure::OtherVersion, "x", {}, 3)
                    .contains("Update this program"));
    EXPECT_TRUE(camera::describeFailure("Login", camera::Failure::OtherVersion, "x", {}, 1)
                    .contains("newer firmware"));
}

TEST(Adversary, NoUnsealedReplyOutgrowsThreeTimesItsRequest) {
    simtest::SimSegment seg(json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20",
        "caption": ")" + std::string(600, 'c') +
                                        R"("}]})"));
    simtest::RawUdp udp(seg.sim.port());
    wire::Message discover;
    udp.send(*wire::encode(discover));
    EXPECT_FALSE(udp.receive(150)) << "an unpadded probe would be amplified: no answer";
    wire::padRequest(discover);
    const Bytes padded = *wire::encode(discover);
    udp.send(padded);
    const auto reply = udp.receive();
    ASSERT_TRUE(reply);
    EXPECT_LE(reply->size(), 3 * padded.size());
}
