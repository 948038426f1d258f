// Attacks on the login and the session, each replayed against the simulator over loopback: a relay
// that changes, injects or drops datagrams, a fake camera, a stranger guessing passwords, a flood.
// None of them may make the client report a success that did not happen, learn a secret, or keep
// the administrator out.
#include "../sim/RawSession.h"
#include "../sim/RawUdp.h"
#include "LoginBudgets.h"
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
using nlohmann::json;
using protocol::wire::Bytes;
namespace wire = protocol::wire;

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

// The inner fields of a sealed SetItem, its operation id eight bytes of `operation`.
wire::Message itemWrite(uint32_t item, const std::string& value, uint8_t operation) {
    wire::Message write;
    write.setU32(wire::Field::Item, item);
    write.setText(wire::Field::Value, value);
    write.set(wire::Field::OperationId, Bytes(8, operation));
    return write;
}

// The camera's next sealed reply (the answer to the request about to be sent) goes through the relay
// as `replace` makes it; the others pass unchanged.
void replaceNextSealedReply(simtest::UdpRelay& relay,
                            std::function<std::vector<Bytes>(const Bytes&)> replace) {
    auto pending = std::make_shared<std::atomic<bool>>(true);
    relay.setTamper([pending, replace](const Bytes& d, bool fromCamera) {
        if (fromCamera && opOf(d) == wire::Op::Secure && pending->exchange(false))
            return replace(d);
        return std::vector<Bytes>{d};
    });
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
    // A cost beyond what the program pays is refused before any work, and said so.
    setCost(4, 1u << 30);
    cam.LoginID("admin");
    cam.LoginPassword("s3cret");
    EXPECT_TRUE(failureOf([&] { cam.SetItem(52, "x", 1); }).contains("key-stretching cost above"));
    EXPECT_EQ(cam.CheckLogin("admin", "s3cret"), 0);
    EXPECT_EQ(cam.LastLoginRefusal(), camera::CameraAccess::LoginRefusal::CostlyCamera);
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
        const auto share = protocol::auth::randomBytes<32>();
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
    replaceNextSealedReply(relay, [](const Bytes&) { return std::vector<Bytes>{}; });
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

TEST(Adversary, ACameraBelowTheCostFloorIsRefusedWithTheCostMessageNeverAsAWrongPassword) {
    simtest::SimSegment seg(oneCamera(R"(, "kdf_ops": 1, "kdf_mem": 8192)"));
    auto cam = seg.clientFor(Mac, "192.168.0.20");
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), 0);
    EXPECT_EQ(cam->LastLoginRefusal(), camera::CameraAccess::LoginRefusal::WeakCamera);
    cam->LoginID("admin");
    cam->LoginPassword("s3cret");
    const QString failure = failureOf([&] { cam->SetItem(52, "x", 1); });
    EXPECT_TRUE(failure.contains("key-stretching cost below")) << failure.toStdString();
    EXPECT_FALSE(failure.contains("password. Log in again"));
}

TEST(Adversary, LoginStartAnswersEveryIdAlike) {
    simtest::SimSegment seg(oneCamera());
    simtest::RawUdp udp(seg.sim.port());
    const auto startFor = [&](const std::string& id) {
        wire::Message start;
        start.header.op = wire::Op::LoginStart;
        start.header.requestId = 7;
        start.header.mac = MacBytes;
        start.setText(wire::Field::LoginId, id);
        wire::padRequest(start);
        udp.send(*wire::encode(start));
        return wire::decode(*udp.receive());
    };
    const auto known = startFor("admin"), unknown = startFor("nobody"), again = startFor("nobody");
    ASSERT_TRUE(known && unknown && again);
    std::map<uint16_t, std::size_t> knownShape, unknownShape;
    for (const auto& [type, value] : known->fields)
        knownShape[type] = value.size();
    for (const auto& [type, value] : unknown->fields)
        unknownShape[type] = value.size();
    EXPECT_EQ(knownShape, unknownShape);
    EXPECT_EQ(known->u32(wire::Field::KdfOps), unknown->u32(wire::Field::KdfOps));
    EXPECT_EQ(known->u32(wire::Field::KdfMem), unknown->u32(wire::Field::KdfMem));
    EXPECT_EQ(*known->get(wire::Field::LoginInfo), *unknown->get(wire::Field::LoginInfo));
    // The login info names the account salt's first bytes: both salts agree with it, so it does not
    // tell the real id from another.
    const Bytes& info = *known->get(wire::Field::LoginInfo);
    for (const auto& reply : {known, unknown})
        EXPECT_TRUE(std::equal(info.begin() + 2, info.end(), reply->get(wire::Field::Salt)->begin()));
    EXPECT_NE(*known->get(wire::Field::Salt), *unknown->get(wire::Field::Salt));
    EXPECT_EQ(*unknown->get(wire::Field::Salt), *again->get(wire::Field::Salt)) << "stable per id";
}

// A client that resends its exchange because the reply is slow (a busy camera or a lossy link) has
// made one guess, not one per datagram: retransmissions must not lock its source out.
TEST(Adversary, ResentExchangesCountAsOneGuessFromTheirSource) {
    sim::LoginBudgets budgets({5, 60000, 1000});
    const sim::LoginBudgets::Payer payer{0x7f000001, "admin", true, std::nullopt};
    const auto now = sim::Clock::now();
    for (uint8_t guess = 0; guess < 2; ++guess)
        for (int resent = 0; resent < 4; ++resent) {
            ASSERT_FALSE(budgets.refusal(payer, {guess}, now))
                << "guess " << int(guess) << ", try " << resent;
            budgets.charge(payer, {guess}, now);
        }
    EXPECT_FALSE(budgets.refusal(payer, {2}, now)) << "two guesses so far";
    for (uint8_t guess = 2; guess < 5; ++guess)
        budgets.charge(payer, {guess}, now);
    EXPECT_TRUE(budgets.refusal(payer, {5}, now)) << "five different guesses reach the source's limit";
}

TEST(Adversary, GuessesFromManySourcesStopAtTheAccountBudget) {
    // Each source guesses once, so no source's own limit is ever reached: only the account's budget
    // can stop them.
    simtest::SimSegment seg(oneCamera(R"(, "logins_per_second": 1000)"));
    int answered = 0, refused = 0;
    std::optional<protocol::auth::Key> wrongKey;
    for (int host = 2; host < 32; ++host) {
        const std::string source = "127.0.0." + std::to_string(host);
        simtest::RawUdp stranger(seg.sim.port(), source.c_str());
        simtest::RawSession guess(stranger, MacBytes, "admin", "guess", wrongKey);
        wrongKey = guess.key();
        EXPECT_FALSE(guess.ok());
        answered += guess.exchanged() ? 1 : 0;
        refused += guess.refused() ? 1 : 0;
    }
    EXPECT_EQ(answered, sim::AccountGuesses);
    EXPECT_EQ(refused, 30 - sim::AccountGuesses);
}

TEST(Adversary, AnAdministratorWithATokenLogsInWhileAStrangerAtItsAddressSpendsTheBudget) {
    simtest::SimSegment seg(oneCamera(R"(, "lockout_after": 3, "lockout_ms": 600000)"));
    auto admin = seg.clientFor(Mac, "192.168.0.20");
    ASSERT_EQ(admin->CheckLogin("admin", "s3cret"), -1) << "the first login brings a token";
    // The stranger sends from the administrator's own address until it is throttled, then from others
    // until the account's budget is spent too.
    std::optional<protocol::auth::Key> wrongKey;
    for (int guess = 0; guess < sim::AccountGuesses + 6; ++guess) {
        const std::string source = "127.0.0." + std::to_string(guess < 3 ? 1 : guess);
        simtest::RawUdp stranger(seg.sim.port(), source.c_str());
        simtest::RawSession attempt(stranger, MacBytes, "admin", "guess", wrongKey);
        wrongKey = attempt.key();
    }
    auto withoutToken = seg.clientFor(Mac, "192.168.0.20");
    EXPECT_EQ(withoutToken->CheckLogin("admin", "s3cret"), 0) << "the budgets are spent";
    EXPECT_EQ(withoutToken->LastLoginRefusal(), camera::CameraAccess::LoginRefusal::LockedOut);
    simtest::RawUdp anotherHost(seg.sim.port(), "127.0.0.50");
    simtest::RawSession right(anotherHost, MacBytes, "admin", "s3cret");
    EXPECT_TRUE(right.refused()) << "the account's budget holds for every address";
    // The administrator's program (its clients share the token) still logs in.
    EXPECT_EQ(admin->CheckLogin("admin", "s3cret"), -1);
}

TEST(Adversary, ACapturedRequestReplayedAfterAHundredLaterSessionsDoesNotRunAgain) {
    simtest::SimSegment seg(oneCamera(R"(, "logins_per_second": 1000)"));
    simtest::RawUdp udp(seg.sim.port());
    simtest::RawSession first(udp, MacBytes, "admin", "s3cret");
    ASSERT_TRUE(first.ok());
    const Bytes captured = first.seal(wire::Op::SetItem, itemWrite(24, "10.0.0.7", 0x24), 1, 100);
    udp.send(captured);
    ASSERT_TRUE(udp.receive());
    ASSERT_EQ(seg.sim.camera(Colon)->ip, "10.0.0.7");
    for (int later = 0; later < 100; ++later) {
        simtest::RawSession session(udp, MacBytes, "admin", "s3cret", first.key());
        ASSERT_TRUE(session.ok()) << later;
        wire::Message read;
        read.setU32(wire::Field::Item, 30);
        udp.send(session.seal(wire::Op::GetItem, read, 1, 200 + static_cast<uint32_t>(later)));
        ASSERT_TRUE(session.open(*udp.receive()));
        if (later == 0) {
            udp.send(session.seal(wire::Op::SetItem, itemWrite(24, "10.0.0.8", 0x25), 2, 150));
            ASSERT_TRUE(udp.receive());
        }
    }
    ASSERT_EQ(seg.sim.camera(Colon)->ip, "10.0.0.8");
    udp.send(captured);
    const auto answer = udp.receive();
    ASSERT_TRUE(answer);
    const auto m = wire::decode(*answer);
    EXPECT_TRUE(m->header.isError());
    EXPECT_EQ(m->u16(wire::Field::ErrorCode), static_cast<uint16_t>(wire::ErrorCode::SessionUnknown));
    EXPECT_EQ(seg.sim.camera(Colon)->ip, "10.0.0.8") << "the replayed write did not run again";
}

TEST(Adversary, AForgedSessionUnknownAfterAForwardedWriteLeavesTheChangeRunOnce) {
    simtest::SimSegment seg(oneCamera());
    simtest::UdpRelay relay(seg.sim.port());
    camera::CameraClient cam(simtest::quickSettings(relay.port()));
    cam.RemoteMAC(Mac);
    cam.RemoteIP("192.168.0.20");
    ASSERT_EQ(cam.CheckLogin("admin", "s3cret"), -1);
    // The camera's answer to the write is swapped for a forged SessionUnknown.
    replaceNextSealedReply(relay, [](const Bytes& d) {
        return std::vector<Bytes>{forgedRefusal(d, wire::ErrorCode::SessionUnknown)};
    });
    cam.LoginID("admin");
    cam.LoginPassword("s3cret");
    EXPECT_EQ(failureOf([&] { cam.Restart(1, 0); }), QString()) << "the restart is reported done";
    int restarts = 0, runs = 0;
    for (const auto& e : seg.sim.journal())
        if (e.op == "Restart") {
            ++restarts;
            runs += e.alreadyApplied ? 0 : 1;
        }
    EXPECT_EQ(restarts, 2) << "sent again after the second login";
    EXPECT_EQ(runs, 1) << "run once";
}

TEST(Adversary, ASealedReplySentAgainToAnotherAddressStaysWithinThreeTimesTheRequest) {
    simtest::SimSegment seg(oneCamera(R"(, "logins_per_second": 1000)"));
    simtest::RawUdp udp(seg.sim.port());
    simtest::RawSession session(udp, MacBytes, "admin", "s3cret");
    ASSERT_TRUE(session.ok());
    udp.send(session.seal(wire::Op::SetItem, itemWrite(52, std::string(800, 'n'), 1), 1, 10));
    ASSERT_TRUE(udp.receive());
    // Read back nothing long (the new name applies at a restart): restart, log in again, read it.
    wire::Message restart;
    restart.set(wire::Field::OperationId, Bytes(8, 2));
    udp.send(session.seal(wire::Op::Restart, restart, 2, 11));
    ASSERT_TRUE(udp.receive());
    simtest::RawSession reader(udp, MacBytes, "admin", "s3cret", session.key());
    ASSERT_TRUE(reader.ok());
    wire::Message read;
    read.setU32(wire::Field::Item, 67);
    const Bytes request = reader.seal(wire::Op::GetItem, read, 1, 12);
    udp.send(request);
    const auto reply = udp.receive();
    ASSERT_TRUE(reply && reply->size() > 3 * request.size()) << "the reply is large";
    simtest::RawUdp elsewhere(seg.sim.port(), "127.0.0.9");
    elsewhere.send(request);
    EXPECT_FALSE(elsewhere.receive(300)) << "not sent again to another address";
    udp.send(request);
    EXPECT_EQ(udp.receive(), reply) << "sent again to its own client";
}
