// `lumenstride assign` as a process against camsim on loopback: twenty factory cameras that share
// 192.168.0.20, a host on one of the planned addresses, a camera with another password and one that
// never comes back from its restart.
#include "ProgramRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace lumen;
using nlohmann::json;

namespace {

constexpr int Cameras = 20;
constexpr int OtherPassword = 4; // index in list order
constexpr int NeverBack = 6;

QString macOf(int i) {
    return QStringLiteral("00:05:5D:00:00:%1").arg(i + 1, 2, 16, QLatin1Char('0')).toUpper();
}

// Twenty factory cameras in list order, a camera already assigned 192.168.0.22 (held, so skipped,
// and never written: --only-unassigned), and a host at 192.168.0.23.
json segment() {
    json cameras = json::array();
    for (int i = 0; i < Cameras; ++i) {
        json c = {{"mac", macOf(i).toStdString()}, {"ip", "192.168.0.20"}};
        if (i == OtherPassword)
            c["admin"] = {{"id", "admin"}, {"password", "elsewise"}};
        if (i == NeverBack)
            c["reboot_ms"] = 600000;
        cameras.push_back(c);
    }
    cameras.push_back({{"mac", "00:05:5D:00:00:99"}, {"ip", "192.168.0.22"}});
    return {{"cameras", cameras}, {"hosts", json::array({{{"ip", "192.168.0.23"}}})}};
}

// The address camera i is planned to get: .21, then .24 on (.22 is held, .23 in use).
QString plannedFor(int i) {
    return QStringLiteral("192.168.0.%1").arg(i == 0 ? 21 : 23 + i);
}

QString resultFor(int i) {
    return i == OtherPassword ? "wrong password" : i == NeverBack ? "did not come back" : "ok";
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(AssignCommand, TwentyClashingCamerasGetVerifiedAddressesAndFailuresAreReported) {
    QTemporaryDir dir;
    writeFile(dir.filePath("segment.json"), QByteArray::fromStdString(segment().dump()));
    // The password file's line ending is not part of the password.
    writeFile(dir.filePath("password"), "admin\r\nnot this line\n");
    const QString control = dir.filePath("control.sock");
    clitest::Camsim camsim(CAMSIM_PATH, dir.filePath("segment.json"), control);
    ASSERT_FALSE(camsim.port().isEmpty());

    const QString csv = dir.filePath("result.csv");
    const clitest::Finished result = clitest::run(
        LUMENSTRIDE_PATH,
        {"assign", "--from", "192.168.0.21", "--mask", "255.255.255.0", "--gateway", "192.168.0.1", "--login",
         "admin", "--password-file", dir.filePath("password"), "--only-unassigned", "--wait", "6", "--csv",
         csv, "--segment", "127.0.0.1:" + camsim.port()},
        120000);
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    // Before anything is written: how many cameras the search heard, so that a user who expected more
    // knows at once.
    EXPECT_TRUE(result.err.contains(QStringLiteral("lumenstride: the search heard %1 cameras; the %2 at the "
                                                   "factory address 192.168.0.20 get new addresses.")
                                        .arg(Cameras + 1)
                                        .arg(Cameras)))
        << result.err.toStdString();

    // The skipped address, one line per camera in list order (the wrong password is known first, the
    // camera that never comes back last), then a summary. A camera that was never changed says it
    // kept its address.
    const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), Cameras + 2) << result.out.toStdString();
    EXPECT_EQ(lines.first(), "192.168.0.23 is in use by another device: skipped");
    for (int i = 0; i < Cameras; ++i) {
        const QString change = i == OtherPassword ? QStringLiteral("192.168.0.20 kept (wanted %1)")
                                                  : QStringLiteral("192.168.0.20 -> %1");
        EXPECT_EQ(
            lines[i + 1].toStdString(),
            QStringLiteral("%1  %2  %3").arg(macOf(i), change.arg(plannedFor(i)), resultFor(i)).toStdString())
            << "camera " << i;
    }
    EXPECT_EQ(lines.last(), "18 of 20 cameras assigned and verified; 2 failed.");

    // The CSV: a header and the cameras in list order. new_ip stays the address planned, also for the
    // camera that kept its own: the result column says what happened.
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), Cameras + 1);
    EXPECT_EQ(rows[0], "mac,model,old_ip,new_ip,result");
    for (int i = 0; i < Cameras; ++i)
        EXPECT_EQ(rows[i + 1],
                  QStringLiteral("%1,KRV-612,192.168.0.20,%2,%3").arg(macOf(i), plannedFor(i), resultFor(i)));

    // Every camera that accepted the login was written once, by its MAC, and restarted once; the
    // other one and the assigned camera were not written at all.
    const json journal = clitest::controlRequest(control, {{"request", "journal"}});
    ASSERT_TRUE(journal.contains("journal")) << journal.dump();
    std::map<std::string, std::vector<std::string>> changes;
    for (const json& entry : journal["journal"]) {
        const std::string op = entry["op"];
        if (op.rfind("SetNetwork", 0) == 0 || op == "Restart" || op.rfind("SetItem", 0) == 0)
            changes[entry["mac"].get<std::string>()].push_back(op);
    }
    for (int i = 0; i < Cameras; ++i) {
        const std::vector<std::string> expected =
            i == OtherPassword
                ? std::vector<std::string>{}
                : std::vector<std::string>{
                      ("SetNetwork " + plannedFor(i) + " 255.255.255.0 192.168.0.1").toStdString(),
                      "Restart"};
        EXPECT_EQ(changes[macOf(i).toStdString()], expected) << "camera " << i;
    }
    EXPECT_TRUE(changes["00:05:5D:00:00:99"].empty());

    // The held addresses were never probed; the one in use was, once.
    const json probes = clitest::controlRequest(control, {{"request", "probes"}});
    ASSERT_TRUE(probes.contains("probes")) << probes.dump();
    std::map<std::string, int> probed;
    for (const json& address : probes["probes"])
        ++probed[address.get<std::string>()];
    EXPECT_EQ(probed["192.168.0.23"], 1);
    EXPECT_EQ(probed.count("192.168.0.20") + probed.count("192.168.0.22") + probed.count("192.168.0.1"), 0u);
    EXPECT_EQ(probed.size(), 21u) << "the twenty addresses given and the one in use";
}

// Cameras behind a router (the simulator gives them only requests that name their address): a range
// search finds them, each is written at its address by its MAC and found back there, and an address
// only a camera behind the router holds is skipped. The camera of the segment is assigned as before.
TEST(AssignCommand, CamerasFoundByRangeAreWrittenAtTheirAddressesAndLookedForThere) {
    QTemporaryDir dir;
    const json scenario = {{"cameras",
                            {{{"mac", "00:05:5D:00:01:01"}, {"ip", "192.168.0.20"}},
                             {{"mac", "00:05:5D:00:02:01"}, {"ip", "10.20.1.30"}, {"behind_router", true}},
                             {{"mac", "00:05:5D:00:02:02"}, {"ip", "10.20.1.31"}, {"behind_router", true}},
                             // Outside the range searched, on an address the plan would give.
                             {{"mac", "00:05:5D:00:02:03"}, {"ip", "10.20.1.51"}, {"behind_router", true}}}}};
    writeFile(dir.filePath("segment.json"), QByteArray::fromStdString(scenario.dump()));
    writeFile(dir.filePath("password"), "admin\n");
    const QString control = dir.filePath("control.sock");
    clitest::Camsim camsim(CAMSIM_PATH, dir.filePath("segment.json"), control);
    ASSERT_FALSE(camsim.port().isEmpty());

    const clitest::Finished result =
        clitest::run(LUMENSTRIDE_PATH,
                     {"assign", "--range", "10.20.1.30/31", "--from", "10.20.1.50", "--mask", "255.255.255.0",
                      "--gateway", "10.20.1.1", "--login", "admin", "--password-file",
                      dir.filePath("password"), "--wait", "6", "--segment", "127.0.0.1:" + camsim.port()},
                     60000);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_EQ(result.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"10.20.1.51 is in use by another device: skipped",
                           "00:05:5D:00:01:01  192.168.0.20 -> 10.20.1.50  ok",
                           "00:05:5D:00:02:01  10.20.1.30 -> 10.20.1.52  ok",
                           "00:05:5D:00:02:02  10.20.1.31 -> 10.20.1.53  ok",
                           "3 of 3 cameras assigned and verified; 0 failed."}))
        << result.err.toStdString();

    // Each was changed once; the one outside the range not at all.
    const json journal = clitest::controlRequest(control, {{"request", "journal"}});
    ASSERT_TRUE(journal.contains("journal")) << journal.dump();
    std::map<std::string, std::vector<std::string>> changes;
    for (const json& entry : journal["journal"]) {
        const std::string op = entry["op"];
        if (op.rfind("SetNetwork", 0) == 0 || op == "Restart")
            changes[entry["mac"].get<std::string>()].push_back(op);
    }
    EXPECT_EQ(changes["00:05:5D:00:02:01"],
              (std::vector<std::string>{"SetNetwork 10.20.1.52 255.255.255.0 10.20.1.1", "Restart"}));
    EXPECT_EQ(changes["00:05:5D:00:02:02"],
              (std::vector<std::string>{"SetNetwork 10.20.1.53 255.255.255.0 10.20.1.1", "Restart"}));
    EXPECT_TRUE(changes["00:05:5D:00:02:03"].empty());
}
