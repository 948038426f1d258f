// The batch against the simulator on loopback: results word for word, each camera written once,
// nothing reported done that was not verified; and its CSV.
#include "tasks/BatchAssign.h"
#include "../camera/SimFixture.h"
#include "camera/Addresses.h"
#include "tasks/Csv.h"

#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

using namespace lumen;
using nlohmann::json;

namespace {

// Four factory cameras: one that reboots for a while, one with another password, one that will not
// answer reads once it is back, one that never comes back.
json fourCameras() {
    return json::parse(R"({"cameras": [
        {"mac": "00:05:5D:00:00:01", "ip": "192.168.0.20", "reboot_ms": 300},
        {"mac": "00:05:5D:00:00:02", "ip": "192.168.0.20", "admin": {"id": "admin", "password": "other"}},
        {"mac": "00:05:5D:00:00:03", "ip": "192.168.0.20", "model": "KRV-612W"},
        {"mac": "00:05:5D:00:00:04", "ip": "192.168.0.20", "reboot_ms": 600000}]})");
}

std::vector<tasks::BatchCamera> batchOf(int count) {
    std::vector<tasks::BatchCamera> cameras;
    for (int i = 1; i <= count; ++i)
        cameras.push_back({QStringLiteral("0.5.93.0.0.%1").arg(i), "192.168.0.20", "KRV-612", ""});
    return cameras;
}

const std::vector<QString> Addresses = {"192.168.0.31", "192.168.0.32", "192.168.0.33", "192.168.0.34"};

tasks::BatchSettings settings() {
    tasks::BatchSettings s;
    s.mask = "255.255.255.0";
    s.gateway = "192.168.0.1";
    s.dns1 = "192.168.0.53";
    s.loginId = "admin";
    s.password = "admin";
    s.returnLimit = std::chrono::milliseconds(2500);
    return s;
}

camera::CameraAccessFactory factoryFor(const simtest::SimSegment& seg) {
    const auto settings = simtest::quickSettings(seg.sim.port());
    return camera::clientFactory(settings);
}

} // namespace

TEST(BatchAssign, EachCameraIsWrittenOnceAndOnlyVerifiedOnesAreOk) {
    simtest::SimSegment seg(fourCameras());
    tasks::BatchControl control;
    tasks::BatchReport report;
    std::mutex seen;
    std::vector<std::pair<std::size_t, tasks::BatchStage>> stages;
    report.stage = [&](std::size_t i, tasks::BatchStage stage) {
        const std::lock_guard lock(seen);
        stages.push_back({i, stage});
        // The third camera stops answering reads once it has restarted: its DNS server cannot be
        // read back, so it is not reported done.
        if (i == 2 && stage == tasks::BatchStage::Returning)
            seg.sim.setCamera("00:05:5D:00:00:03", false, std::nullopt);
    };
    const auto results =
        tasks::assignAddresses(factoryFor(seg), batchOf(4), Addresses, settings(), control, report);

    ASSERT_EQ(results.size(), 4u);
    const QStringList expected = {"ok", "wrong password", "came back with other settings: DNS 1",
                                  "did not come back"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i].result, expected[static_cast<int>(i)]) << i;
        EXPECT_EQ(results[i].newIp, Addresses[i]);
        // Only the camera that refused the login was never given its new address.
        EXPECT_EQ(results[i].restarted, i != 1) << i;
    }
    EXPECT_EQ(seg.sim.camera("00:05:5D:00:00:01")->ip, "192.168.0.31");
    EXPECT_EQ(seg.sim.camera("00:05:5D:00:00:02")->ip, "192.168.0.20");
    for (const QString mac : {"00:05:5D:00:00:01", "00:05:5D:00:00:03", "00:05:5D:00:00:04"}) {
        std::vector<QString> writes;
        for (const QString& op : seg.ops(mac))
            if (op.startsWith("Set") || op == "Restart")
                writes.push_back(op);
        ASSERT_EQ(writes.size(), 3u) << mac.toStdString();
        EXPECT_EQ(writes[0], "SetItem 28 192.168.0.53");
        EXPECT_TRUE(writes[1].startsWith("SetNetwork 192.168.0.3"));
        EXPECT_EQ(writes[2], "Restart");
    }
    EXPECT_TRUE(
        std::count(stages.begin(), stages.end(), std::pair{std::size_t{0}, tasks::BatchStage::Checking}));
    EXPECT_FALSE(
        std::count(stages.begin(), stages.end(), std::pair{std::size_t{1}, tasks::BatchStage::Returning}));
}

// A camera that loses power once it has taken its new address (still waiting for the restart) is
// silent when it is told to restart: it may have restarted or not. The batch looks for it at both
// addresses, and says it answers at its old one, never that it moved.
TEST(BatchAssign, ACameraSilentInTheMiddleIsLookedForAndSaidToBeWhereItAnswers) {
    simtest::SimSegment seg(json::parse(R"({"cameras": [
        {"mac": "00:05:5D:00:00:01", "ip": "192.168.0.20", "reboot_ms": 800},
        {"mac": "00:05:5D:00:00:02", "ip": "192.168.0.20", "reboot_ms": 300}]})"));
    seg.sim.powerCutAfter("00:05:5D:00:00:01", "SetNetwork");
    tasks::BatchControl control;
    const auto results = tasks::assignAddresses(factoryFor(seg), batchOf(2), Addresses, settings(), control);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].result, tasks::results::SilentKept);
    EXPECT_FALSE(results[0].restarted) << "it kept its address";
    EXPECT_EQ(results[0].seenAt, "192.168.0.20");
    EXPECT_EQ(seg.sim.camera("00:05:5D:00:00:01")->ip, "192.168.0.20");
    EXPECT_EQ(results[1].result, "ok");
    EXPECT_EQ(results[1].seenAt, "192.168.0.32");
}

TEST(BatchAssign, CancelStopsBeforeTheNextCameraAndTheOnesInHandAreStillVerified) {
    simtest::SimSegment seg(fourCameras());
    tasks::BatchControl control;
    tasks::BatchReport report;
    // Cancel as the first camera is being written, with one writer: it finishes, the rest are skipped.
    report.stage = [&](std::size_t, tasks::BatchStage stage) {
        if (stage == tasks::BatchStage::Writing)
            control.cancel = true;
    };
    auto s = settings();
    s.writers = 1;
    const auto results = tasks::assignAddresses(factoryFor(seg), batchOf(4), Addresses, s, control, report);
    EXPECT_EQ(results[0].result, "ok");
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(results[i].result, "skipped: cancelled") << i;
    EXPECT_TRUE(seg.ops("00:05:5D:00:00:02").empty());
}

TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
    EXPECT_EQ(
        tasks::csvText({"a", "b"}, {{"plain", "with, comma"}, {"say \"hi\"", " padded"}, {"two\nlines", ""}}),
        QByteArray("a,b\r\nplain,\"with, comma\"\r\n\"say \"\"hi\"\"\",\" padded\"\r\n\"two\nlines\",\r\n"));
    tasks::CameraResult r{"0.5.93.1.2.171", "KRV-612", "192.168.0.20", "192.168.0.21",
                          "came back with other settings: subnet mask, gateway"};
    EXPECT_EQ(
        tasks::resultsCsv({r}),
        QByteArray("mac,model,old_ip,new_ip,result\r\n00:05:5D:01:02:AB,KRV-612,192.168.0.20,192.168.0.21,"
                   "\"came back with other settings: subnet mask, gateway\"\r\n"));
    camera::FoundDevice c;
    c.mac = *camera::parseMac("0.5.93.1.2.3");
    c.ip = "10.0.0.5";
    c.mask = "255.0.0.0";
    c.gateway = "10.0.0.1";
    c.model = "KRV-612Ü";
    c.interfaceName = "eth0";
    EXPECT_EQ(tasks::listCsv({c}),
              QString("mac,ip,mask,gateway,model,assigned,interface\r\n"
                      "00:05:5D:01:02:03,10.0.0.5,255.0.0.0,10.0.0.1,KRV-612Ü,true,eth0\r\n")
                  .toUtf8());
}

TEST(Csv, CameraTextThatASpreadsheetWouldRunStaysText) {
    EXPECT_EQ(tasks::csvText({"model"}, {{"=HYPERLINK(\"x\")"}, {"+1"}, {"-2"}, {"@SUM(A1)"}, {"KRV-612"}}),
              QByteArray("model\r\n\"'=HYPERLINK(\"\"x\"\")\"\r\n'+1\r\n'-2\r\n'@SUM(A1)\r\nKRV-612\r\n"));
}
