// The camsim daemon as a process: readiness line, the demo scenario, the journal file, clean stop.
#include "../camera/SimFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumen;

TEST(Camsim, ServesTheDemoSegmentAndWritesItsJournal) {
    QTemporaryDir dir;
    const QString journal = dir.filePath("journal.jsonl");
    QProcess camsim;
    camsim.start(CAMSIM_PATH, {"--scenario", DEMO_SCENARIO, "--listen", "127.0.0.1:0", "--journal", journal});
    ASSERT_TRUE(camsim.waitForReadyRead(5000)) << camsim.readAllStandardError().toStdString();
    const QString ready = QString::fromUtf8(camsim.readLine()).trimmed();
    const auto match = QRegularExpression("^camsim listening on 127\\.0\\.0\\.1:(\\d+)$").match(ready);
    ASSERT_TRUE(match.hasMatch()) << ready.toStdString();

    camera::CameraClient cam(simtest::quickSettings(match.captured(1).toUShort()));
    cam.Search();
    EXPECT_EQ(cam.DeviceCount(), 8) << "every camera of the demo answers discovery";
    cam.RemoteMAC("0.5.93.1.2.5");
    cam.RemoteIP("192.168.0.41");
    EXPECT_EQ(cam.GetItem(74), "1A2B3C4D5E");
    EXPECT_EQ(cam.WirelessFlag(), 1);
    EXPECT_EQ(cam.CheckLogin("admin", "admin"), -1);
    cam.RemotePort(8481);
    cam.RemoteIP("192.168.0.99");
    EXPECT_EQ(cam.AddressInUse(), -1);

    camsim.terminate();
    ASSERT_TRUE(camsim.waitForFinished(5000));
    EXPECT_EQ(camsim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(camsim.exitCode(), 0);

    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(nlohmann::json::parse(lines[0].toStdString()),
              nlohmann::json::parse(R"({"mac": "00:05:5D:01:02:05", "ip": "192.168.0.41", "op": "GetItem 74",
                                        "authenticated": false, "answered": true})"));
    EXPECT_EQ(nlohmann::json::parse(lines[1].toStdString())["op"], "CheckLogin admin");
    EXPECT_EQ(nlohmann::json::parse(lines[1].toStdString())["authenticated"], true);
}

TEST(Camsim, RefusesBadArgumentsAndNonLoopbackAddresses) {
    const QStringList cases[] = {
        {},
        {"--scenario", DEMO_SCENARIO, "--listen", "192.168.0.20:5100"},
        {"--scenario", DEMO_SCENARIO, "--listen", "nonsense"},
        {"--scenario", "/nonexistent/scenario.json"},
        {"--bogus"},
    };
    for (const QStringList& args : cases) {
        QProcess camsim;
        camsim.start(CAMSIM_PATH, args);
        ASSERT_TRUE(camsim.waitForFinished(5000));
        EXPECT_NE(camsim.exitCode(), 0) << args.join(' ').toStdString();
        EXPECT_TRUE(camsim.readAllStandardOutput().isEmpty()) << "no readiness line";
        EXPECT_FALSE(camsim.readAllStandardError().isEmpty());
    }
}
