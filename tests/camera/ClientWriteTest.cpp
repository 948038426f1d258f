// Logins, authenticated writes, account changes, SetNetwork and Restart against the simulator.
#include "SimFixture.h"
#include "camera/CameraError.h"
#include "camera/CameraItems.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace lumen;
using camera::CameraError;
using nlohmann::json;

namespace {

// The same camera in two forms: Mac is the dotted-decimal form the client takes, and Colon is the
// colon-hex form the simulator's views and journal are keyed by.
const QString Mac = "0.5.93.1.2.3";
const QString Colon = "00:05:5D:01:02:03";

// One camera with account admin/s3cret that locks after three wrong logins. extra is spliced in
// after lockout_after, so it must start with a comma, as in R"(, "wireless": 1)".
json oneCamera(const std::string& extra = "") {
    return json::parse(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20",
        "admin": {"id": "admin", "password": "s3cret"}, "lockout_after": 3)" +
                       extra + "}]}");
}

// The error a call throws, or "" when it throws none.
template <typename F> QString failureOf(F&& call) {
    // Only CameraError is caught. Any other exception escapes and fails the test.
    try {
        call();
    } catch (const CameraError& e) {
        return e.description();
    }
    return QString();
}

} // namespace

TEST(ClientLogin, CheckLoginAcceptsOnlyTheAccount) {
    simtest::SimSegment seg(oneCamera());
    auto cam = seg.clientFor(Mac, "192.168.0.20");
    EXPECT_EQ(cam->CheckLogin("admin", "wrong"), 0);
    EXPECT_EQ(cam->CheckLogin("Admin", "s3cret"), 0) << "the ID is compared exactly";
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), -1);
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), -1) << "each login uses a fresh nonce";
    // Four logins give four journal entries. The wrong password is recorded as unauthenticated,
    // and the right one as authenticated and answered.
    const auto journal = seg.sim.journal();
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0].op, "CheckLogin admin");
    EXPECT_EQ(journal[1].op, "CheckLogin Admin");
    EXPECT_FALSE(journal[0].authenticated);
    EXPECT_TRUE(journal[2].authenticated);
    EXPECT_TRUE(journal[2].answered);
}

TEST(ClientLogin, RepeatedWrongPasswordsLockTheCameraForAWhile) {
    // Long enough that a busy machine's key stretching for the fourth login still falls inside it.
    simtest::SimSegment seg(oneCamera(R"(, "lockout_ms": 1900)"));
    auto cam = seg.clientFor(Mac, "192.168.0.20");
    using Refusal = camera::CameraAccess::LoginRefusal;
    // lockout_after is 3, so these three wrong guesses use up the allowance. They are refused as
    // WrongAccount, not LockedOut.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cam->CheckLogin("admin", "guess" + QString::number(i)), 0);
        EXPECT_EQ(cam->LastLoginRefusal(), Refusal::WrongAccount);
    }
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), 0) << "locked: even the right password is refused";
    EXPECT_EQ(cam->LastLoginRefusal(), Refusal::LockedOut);
    // The remaining time is rounded up to whole seconds. For example, 1500 ms left reports 2.
    EXPECT_EQ(cam->LoginLockSeconds(), 2) << "less than 1900 ms left, rounded up";
    cam->LoginID("admin");
    cam->LoginPassword("s3cret");
    // With credentials set, SetItem logs in by itself. During the lockout it throws, and the
    // description names the cause.
    EXPECT_TRUE(failureOf([&] { cam->SetItem(52, "x", 1); }).contains("repeated wrong passwords"));
    // 1950 ms is past the 1900 ms lockout.
    QThread::msleep(1950);
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), -1) << "the lockout ends";
    EXPECT_EQ(cam->LastLoginRefusal(), Refusal::None);

    // After this setCamera call the camera no longer answers. The next login is refused as
    // NoAnswer rather than counted as a wrong password.
    seg.sim.setCamera("00:05:5D:01:02:03", false, std::nullopt);
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), 0);
    EXPECT_EQ(cam->LastLoginRefusal(), Refusal::NoAnswer) << "silence is not a wrong password";
}

TEST(ClientLogin, WrongLoginInfoMeansTheAccountChanged) {
    simtest::SimSegment seg(oneCamera());
    auto cam = seg.clientFor(Mac, "192.168.0.20");
    // Login info that differs from the camera's makes even the right password fail. The info taken
    // from a search matches again.
    cam->UseLoginInfo(0, "00.01.00.00.00.00.00.00.00.01");
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), 0);
    cam->UseLoginInfo(0, "00.00.00.00.00.00.00.00.00.00"); // a camera without login info: nothing to check
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), -1);
    cam->Search();
    cam->DeviceIndex(0);
    cam->UseLoginInfo(0, cam->LoginInfo(cam->DeviceLoginParam()));
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), -1);
}

// Each write in the sequence logs in as needed. The journal below shows one CheckLogin before the
// first change, then each operation in call order.
TEST(ClientWrite, WiredApplySequenceReachesTheCameraAtItsNewAddress) {
    simtest::SimSegment seg(oneCamera());
    auto cam = seg.client();
    cam->RemoteMAC(Mac);
    cam->LoginID("admin");
    cam->LoginPassword("s3cret");
    cam->RemoteIP("192.168.0.20");
    cam->ConfigPort(5100);
    cam->ChangeAccount("root", "n3w-pass");
    cam->SetItem(23, "0", 1);
    cam->SetItem(24, "10.0.0.5", 8);
    // The camera moves to its new address as soon as item 24 is written. RemoteIP has to follow
    // before the next write, or that write goes to the old address.
    cam->RemoteIP("10.0.0.5");
    EXPECT_EQ(seg.sim.camera(Colon)->ip, "10.0.0.5") << "the address applies at once";
    cam->SetItem(26, "255.0.0.0", 9);
    cam->SetItem(27, "10.0.0.1", 8);
    cam->SetItem(28, "1.1.1.1", 7);
    cam->SetItem(29, "", 0);
    EXPECT_EQ(seg.sim.camera(Colon)->items.at(35), "0.0.0.0") << "other settings wait for the restart";
    EXPECT_TRUE(seg.sim.passwordIs(Colon, "s3cret"));
    // The staged settings and the new password are in place only after this write. The view read
    // next shows all of them applied.
    cam->SetItem(49, "", 0);

    const auto view = seg.sim.camera(Colon);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->ip, "10.0.0.5");
    EXPECT_EQ(view->mask, "255.0.0.0");
    EXPECT_EQ(view->gateway, "10.0.0.1");
    EXPECT_EQ(view->items.at(30), "0");
    EXPECT_EQ(view->items.at(35), "1.1.1.1");
    EXPECT_EQ(view->items.at(36), "");
    EXPECT_TRUE(seg.sim.passwordIs(Colon, "n3w-pass"));
    EXPECT_FALSE(seg.sim.passwordIs(Colon, "s3cret"));
    EXPECT_EQ(seg.ops(Colon),
              (std::vector<QString>{"CheckLogin admin", "ChangeAccount root", "SetItem 23 0",
                                    "SetItem 24 10.0.0.5", "SetItem 26 255.0.0.0", "SetItem 27 10.0.0.1",
                                    "SetItem 28 1.1.1.1", "SetItem 29 ", "SetItem 49 "}));
    for (const auto& e : seg.sim.journal())
        EXPECT_TRUE(e.authenticated && e.answered) << e.op.toStdString();

    // The new account is checked at the camera's new address.
    EXPECT_EQ(cam->CheckLogin("root", "n3w-pass"), -1) << "the new account holds after the restart";
}

TEST(ClientWrite, WirelessWritesLandOnTheirReadItems) {
    simtest::SimSegment seg(oneCamera(R"(, "wireless": 1)"));
    auto cam = seg.clientFor(Mac, "192.168.0.20");
    cam->LoginID("admin");
    cam->LoginPassword("s3cret");
    int n = 0;
    // SetIPAddress is given the camera's current address so it stays reachable. SetRestart is
    // skipped in the loop, and Restart is called after it instead.
    for (int32_t item : camera::items::WirelessWriteOrder) {
        if (item == camera::items::SetIPAddress)
            cam->SetItem(item, "192.168.0.20", 12);
        else if (item != camera::items::SetRestart)
            cam->SetItem(item, QString("v%1 ").arg(++n), 3);
    }
    cam->Restart(1, 0);
    const auto view = seg.sim.camera(Colon);
    for (int32_t item : camera::items::WirelessWriteOrder) {
        // getItemFor maps each write item to the item it is read back from. Only read items above
        // 30 are checked.
        if (const int read = camera::items::getItemFor(item); read > 30) {
            EXPECT_TRUE(view->items.at(read).startsWith('v')) << read;
        }
    }
    // The eighth value written lands on read item 67.
    EXPECT_EQ(view->items.at(67), "v8 ") << "52 → 67, spaces kept";
    EXPECT_EQ(seg.ops(Colon).back(), "Restart");
}

TEST(ClientWrite, FailuresAreReportedNeverSwallowed) {
    simtest::SimSegment seg(json::parse(R"({"cameras": [
        {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "admin": {"id": "admin", "password": "s3cret"}},
        {"mac": "00:05:5D:01:02:04", "ip": "192.168.0.21", "answers": false}]})"));
    auto cam = seg.clientFor(Mac, "192.168.0.20");
    cam->LoginID("admin");
    // With a wrong password, both a write and a restart throw. Each message names what failed.
    cam->LoginPassword("wrong");
    EXPECT_TRUE(
        failureOf([&] { cam->SetItem(52, "x", 1); }).contains("refused the administrator ID or password"));
    EXPECT_TRUE(failureOf([&] { cam->Restart(1, 0); }).startsWith("Restarting the camera failed"));
    cam->LoginPassword("s3cret");
    // An unknown item, a value out of range and an overlong value each give their own message. A
    // valid write afterwards succeeds, so these failures leave the client usable.
    EXPECT_TRUE(failureOf([&] { cam->SetItem(99, "x", 1); }).contains("does not have this setting"));
    EXPECT_TRUE(failureOf([&] { cam->SetItem(24, "10.0.0.300", 10); }).contains("did not accept the value"));
    EXPECT_TRUE(failureOf([&] { cam->SetItem(52, QString(1200, 'x'), 1200); }).contains("too long"));
    EXPECT_EQ(failureOf([&] { cam->SetItem(52, "ok", 2); }), "");

    auto silent = seg.clientFor("0.5.93.1.2.4", "192.168.0.21");
    silent->LoginID("admin");
    silent->LoginPassword("admin");
    const QString noAnswer = failureOf([&] { silent->SetItem(28, "1.1.1.1", 7); });
    // The message names the operation, the address that gave no answer, and what to check.
    EXPECT_EQ(noAnswer, "Writing setting 28 to the camera failed: the camera at 192.168.0.21 did not answer. "
                        "Check that it is switched on and connected to the network, then try again.");
    EXPECT_FALSE(failureOf([&] { silent->ChangeAccount("a", "b"); }).isEmpty());

    // A malformed address is refused before anything is sent, and the error says so.
    cam->RemoteIP("192.168.0.");
    EXPECT_TRUE(
        failureOf([&] { cam->SetItem(28, "1.1.1.1", 7); }).contains("is not a valid camera IP address"));
}

TEST(ClientNetwork, SetNetworkFindsTheCameraByMacAndAppliesOnRestart) {
    // Restarting for longer than a whole search (at most 400 ms here).
    simtest::SimSegment seg(oneCamera(R"(, "reboot_ms": 700)"));
    auto cam = seg.client();
    cam->RemoteMAC(Mac);
    cam->RemoteIP("172.16.0.9"); // where the camera is not: SetNetwork does not care
    // All-zero login info means there is no login info to check, as in the earlier login test.
    cam->UseLoginInfo(0, "00.00.00.00.00.00.00.00.00.00");
    EXPECT_EQ(cam->CheckLogin("admin", "s3cret"), 0) << "a login is addressed by MAC and IP";
    cam->RemoteIP("192.168.0.20");
    ASSERT_EQ(cam->CheckLogin("admin", "s3cret"), -1);
    cam->RemoteIP("172.16.0.9");
    // SetNetwork reaches the camera by MAC even though RemoteIP points elsewhere. The settings
    // wait for the restart, and the empty gateway is applied as empty.
    cam->SetNetwork("10.9.8.7", "255.255.0.0", "");
    EXPECT_EQ(seg.sim.camera(Colon)->ip, "192.168.0.20") << "not before the restart";
    cam->RemoteIP("192.168.0.20");
    // Restart needs the camera's real address, so RemoteIP is set back first.
    cam->Restart(1, 0); // logs in with what CheckLogin accepted

    const auto view = seg.sim.camera(Colon);
    EXPECT_EQ(view->ip, "10.9.8.7");
    EXPECT_EQ(view->mask, "255.255.0.0");
    EXPECT_EQ(view->gateway, "");

    auto fresh = seg.client();
    fresh->Search();
    // A search straight after the restart falls inside the 700 ms reboot and finds nothing. After
    // the sleep the camera answers at its new address.
    EXPECT_EQ(fresh->DeviceCount(), 0) << "silent while it reboots";
    QThread::msleep(700);
    fresh->Search();
    ASSERT_EQ(fresh->DeviceCount(), 1);
    fresh->DeviceIndex(0);
    EXPECT_EQ(fresh->DeviceIP(), "10.9.8.7");

    // Both CheckLogin calls are journaled, including the one sent to the wrong address.
    EXPECT_EQ(seg.ops(Colon), (std::vector<QString>{"CheckLogin admin", "CheckLogin admin",
                                                    "SetNetwork 10.9.8.7 255.255.0.0 ", "Restart"}));
    const QString notAnAddress = failureOf([&] { cam->SetNetwork("not-an-ip", "", ""); });
    EXPECT_TRUE(notAnAddress.contains("did not")) << notAnAddress.toStdString();

    // A client with no RemoteMAC cannot send SetNetwork, and the error names the MAC address.
    auto noMac = seg.client();
    EXPECT_TRUE(failureOf([&] { noMac->SetNetwork("1.2.3.4", "", ""); }).contains("MAC address"));
}
