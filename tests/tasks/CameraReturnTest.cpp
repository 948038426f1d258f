// Waiting for cameras to come back after a restart and reading back what they took, against the
// simulator on loopback.
#include "tasks/CameraReturn.h"
#include "../camera/SimFixture.h"
#include "camera/CameraItems.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace lumen;
using namespace std::chrono_literals;
using nlohmann::json;
using tasks::Return;

namespace {

// Two factory cameras sharing the factory address; the first reboots for 600 ms, the second never
// answers anything.
json twoCameras() {
    return json::parse(R"({"cameras": [
        {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "reboot_ms": 600},
        {"mac": "00:05:5D:01:02:04", "ip": "192.168.0.20", "present": false}]})");
}

const QString First = "0.5.93.1.2.3";
const QString Silent = "0.5.93.1.2.4";

// Gives the first camera a new address and DNS server, and restarts it.
void moveFirstCamera(const simtest::SimSegment& seg) {
    auto cam = seg.clientFor(First, "192.168.0.20");
    ASSERT_EQ(cam->CheckLogin("admin", "admin"), -1);
    cam->SetItem(camera::items::SetDNS1, "10.0.0.53", 9);
    cam->SetNetwork("10.0.0.21", "255.255.255.0", "10.0.0.1");
    cam->Restart(1, 0);
}

} // namespace

TEST(CameraReturn, FoundAtItsNewAddressOnceItHasRebootedAndReadBackNamesWhatDiffers) {
    simtest::SimSegment seg(twoCameras());
    moveFirstCamera(seg);
    auto discovery = seg.client();
    std::atomic<bool> cancel{false};
    std::vector<qint64> remaining;
    QElapsedTimer clock;
    clock.start();
    const Return back = tasks::waitForReturn(*discovery, First, "10.0.0.21", 5s, cancel,
                                             [&](qint64, qint64 left) { remaining.push_back(left); });
    ASSERT_EQ(back.outcome, Return::Outcome::Back);
    EXPECT_GE(clock.elapsed(), 600) << "not before its reboot ended";
    EXPECT_GE(remaining.size(), 2u) << "progress after every search";
    EXPECT_TRUE(std::is_sorted(remaining.rbegin(), remaining.rend()));
    EXPECT_EQ(back.seen.ip, "10.0.0.21");
    EXPECT_EQ(back.seen.gateway, "10.0.0.1");

    auto cam = seg.client();
    const auto dns = [](const QString& value) { return tasks::WrittenItem{35, value, "DNS 1"}; };
    // Everything as written; leading zeros name the same address.
    EXPECT_EQ(tasks::readBack(*cam, First, {"10.0.0.21", "255.255.255.0", "10.0.0.001", {dns("10.0.0.53")}},
                              back.seen),
              QStringList());
    // A mask and a DNS server that did not take are named; the address that did is not.
    EXPECT_EQ(
        tasks::readBack(*cam, First, {"10.0.0.21", "255.255.0.0", "10.0.0.1", {dns("10.0.0.54")}}, back.seen),
        (QStringList{"subnet mask", "DNS 1"}));
}

TEST(CameraReturn, ACameraThatStaysAwayTimesOutAndCancelEndsTheWait) {
    simtest::SimSegment seg(twoCameras());
    auto discovery = seg.client();
    std::atomic<bool> cancel{false};
    // The present camera at an address it does not have counts as not back, like the silent one.
    const auto results = tasks::waitForReturns(
        *discovery,
        {{First, "10.0.0.21", QDeadlineTimer(300)}, {Silent, "192.168.0.20", QDeadlineTimer(300)}}, cancel);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, Return::Outcome::TimedOut);
    EXPECT_EQ(results[1].outcome, Return::Outcome::TimedOut);
    // Where it was heard instead is kept, so that a caller can say so; the silent one was heard nowhere.
    EXPECT_EQ(results[0].seen.ip, "192.168.0.20");
    EXPECT_EQ(results[1].seen.ip, "");
    // Awaited at its old address too (after it fell silent mid-change), it is back there at once.
    const auto either = tasks::waitForReturns(
        *discovery, {{First, "10.0.0.21", QDeadlineTimer(5000), false, {"192.168.0.20"}}}, cancel);
    EXPECT_EQ(either.front().outcome, Return::Outcome::Back);
    EXPECT_EQ(either.front().seen.ip, "192.168.0.20");

    std::thread canceller([&] {
        std::this_thread::sleep_for(200ms);
        cancel = true;
    });
    QElapsedTimer clock;
    clock.start();
    const Return cancelled = tasks::waitForReturn(*discovery, Silent, "192.168.0.20", 60s, cancel);
    canceller.join();
    EXPECT_EQ(cancelled.outcome, Return::Outcome::Cancelled);
    EXPECT_LT(clock.elapsed(), 5000) << "cancel ends the wait without waiting out its limit";
    // A camera that answers at the wrong address is not back, however long it answers.
    EXPECT_EQ(tasks::waitForReturn(*discovery, First, "10.0.0.21", 0ms, cancel = false).outcome,
              Return::Outcome::TimedOut);
}

// Clients on two threads that share one session (the same camera and account) must not break it:
// the camera refuses a request numbered lower than one it has seen.
TEST(SharedSession, ClientsOnSeveralThreadsWriteThroughOneSession) {
    simtest::SimSegment seg(twoCameras());
    auto memory = std::make_shared<camera::ClientMemory>();
    const auto settings = simtest::quickSettings(seg.sim.port());
    {
        camera::CameraClient first(settings, memory);
        first.RemoteMAC(First);
        first.RemoteIP("192.168.0.20");
        ASSERT_EQ(first.CheckLogin("admin", "admin"), -1);
    }
    std::atomic<int> failures{0};
    auto writer = [&](int item) {
        camera::CameraClient cam(settings, memory);
        cam.RemoteMAC(First);
        cam.RemoteIP("192.168.0.20");
        cam.LoginID("admin");
        cam.LoginPassword("admin");
        for (int i = 0; i < 25; ++i) {
            try {
                cam.SetItem(item, QString::number(i), 2);
            } catch (const std::exception&) {
                ++failures;
            }
        }
    };
    std::thread a(writer, camera::items::SetWlanESSID);
    std::thread b(writer, camera::items::SetWlanChannel);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    int logins = 0;
    for (const auto& entry : seg.sim.journal())
        logins += entry.op.startsWith("CheckLogin") ? 1 : 0;
    EXPECT_EQ(logins, 1) << "both went on in the session of the first login";
}
