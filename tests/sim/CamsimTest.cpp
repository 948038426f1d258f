// The camsim daemon as a process: readiness line, the demo scenario, the journal file, the control
// socket, clean stop, and the command lines it refuses.
#include "../camera/SimFixture.h"
#include "NetworkNamespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lumen;
using nlohmann::json;

namespace {

// Starts camsim and waits for its readiness line; the loopback port it listens on.
quint16 startCamsim(QProcess& camsim, const QStringList& arguments) {
    // The readiness line arrives on the process's standard output.
    camsim.start(CAMSIM_PATH, arguments);
    // A readiness line that never arrives within 5 seconds, or one that does not match, both give
    // port 0, which callers treat as failure.
    if (!camsim.waitForReadyRead(5000))
        return 0;
    const QString ready = QString::fromUtf8(camsim.readLine()).trimmed();
    const auto match = QRegularExpression("^camsim listening on 127\\.0\\.0\\.1:(\\d+)$").match(ready);
    return match.hasMatch() ? match.captured(1).toUShort() : 0;
}

// One request line on the control socket and the reply line parsed.
json ask(QLocalSocket& control, const QByteArray& line) {
    // Requests and replies are single newline-terminated lines.
    control.write(line + '\n');
    control.waitForBytesWritten(5000);
    // Reads may deliver part of a line, so the loop waits until a whole line is available. A
    // timeout gives an object with only a "test" key; it equals no expected reply and has no
    // "error" key, so the caller's check fails and shows the request.
    while (!control.canReadLine())
        if (!control.waitForReadyRead(5000))
            return json{{"test", "no reply to " + line.toStdString()}};
    return json::parse(control.readLine().toStdString());
}

// A socket file nobody listens on any more, as a killed camsim leaves behind.
void leaveStaleSocket(const QString& path) {
    // bind creates the socket file. Closing the descriptor without unlinking leaves a file that
    // nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-initialized and the copy stops one byte short of the buffer, so sun_path
    // stays NUL-terminated.
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace

TEST(Camsim, ServesTheDemoSegmentAndWritesItsJournal) {
    QTemporaryDir dir;
    const QString journal = dir.filePath("journal.jsonl");
    QProcess camsim;
    const quint16 port =
        startCamsim(camsim, {"--scenario", DEMO_SCENARIO, "--listen", "127.0.0.1:0", "--journal", journal});
    // On failure, camsim's standard error is printed with the assertion.
    ASSERT_NE(port, 0) << camsim.readAllStandardError().toStdString();

    camera::CameraClient cam(simtest::quickSettings(port));
    cam.Search();
    EXPECT_EQ(cam.DeviceCount(), 8) << "every camera of the demo answers discovery";
    cam.RemoteMAC("0.5.93.1.2.5");
    cam.RemoteIP("192.168.0.41");
    // The camera answers but withholds the value before login; journal record 0 shows this as
    // answered true, authenticated false.
    EXPECT_EQ(cam.GetItem(74), "") << "a wireless key is given only inside a session";
    EXPECT_EQ(cam.WirelessFlag(), 1);
    // After this CheckLogin, which returns -1 here, the same GetItem returns the key.
    EXPECT_EQ(cam.CheckLogin("admin", "admin"), -1);
    EXPECT_EQ(cam.GetItem(74), "1A2B3C4D5E");
    cam.RemotePort(8481);
    cam.RemoteIP("192.168.0.99");
    // The journal ends with exactly 3 records: GetItem 74, CheckLogin admin, then GetItem 74. So
    // Search, WirelessFlag and this AddressInUse probe are not journaled.
    EXPECT_EQ(cam.AddressInUse(), -1);

    // terminate sends SIGTERM; a clean stop means a normal exit with code 0.
    camsim.terminate();
    ASSERT_TRUE(camsim.waitForFinished(5000));
    EXPECT_EQ(camsim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(camsim.exitCode(), 0);

    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // trimmed drops the final newline, so split yields only record lines and no trailing empty
    // element.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // Records are compared as parsed JSON, so key order and spacing do not matter.
    EXPECT_EQ(json::parse(lines[0].toStdString()),
              json::parse(R"({"mac": "00:05:5D:01:02:05", "ip": "192.168.0.41", "op": "GetItem 74",
                              "authenticated": false, "answered": true})"));
    EXPECT_EQ(json::parse(lines[1].toStdString())["op"], "CheckLogin admin");
    EXPECT_EQ(json::parse(lines[1].toStdString())["authenticated"], true);
    EXPECT_EQ(json::parse(lines[2].toStdString())["op"], "GetItem 74");
    EXPECT_EQ(json::parse(lines[2].toStdString())["authenticated"], true);
}

TEST(Camsim, ControlSocketReadsAndChangesTheRunningSimulator) {
    QTemporaryDir dir;
    const QString path = dir.filePath("control.sock");
    // The leftover socket file is placed first, so camsim has to start even though something
    // already sits at its control path.
    leaveStaleSocket(path);
    QProcess camsim;
    const quint16 port =
        startCamsim(camsim, {"--scenario", DEMO_SCENARIO, "--listen", "127.0.0.1:0", "--control", path});
    ASSERT_NE(port, 0) << camsim.readAllStandardError().toStdString();
    struct stat socketFile {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &socketFile), 0);
    EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
    // Only the permission bits are compared, so the file-type bits do not affect the check.
    EXPECT_EQ(socketFile.st_mode & 0777, 0600u) << "only its owner may drive the simulator";

    QLocalSocket control;
    control.connectToServer(path);
    ASSERT_TRUE(control.waitForConnected(5000)) << control.errorString().toStdString();

    auto cam = std::make_unique<camera::CameraClient>(simtest::quickSettings(port));
    cam->RemoteMAC("0.5.93.1.2.5");
    cam->RemoteIP("192.168.0.41");
    EXPECT_EQ(cam->GetItem(67), "warehouse");
    // The control socket returns the journal as one array of the same records the journal file
    // holds.
    EXPECT_EQ(
        ask(control, R"({"request": "journal"})"),
        json::parse(R"({"journal": [{"mac": "00:05:5D:01:02:05", "ip": "192.168.0.41", "op": "GetItem 67",
                                           "authenticated": false, "answered": true}]})"));
    json view = ask(control, R"({"request": "camera", "camera": "00:05:5D:01:02:05"})");
    EXPECT_EQ(view["camera"]["ip"], "192.168.0.41");
    EXPECT_EQ(view["camera"]["items"]["74"], "1A2B3C4D5E");
    // An unknown camera is answered with "camera": null, not with an error.
    EXPECT_EQ(ask(control, R"({"request": "camera", "camera": "00:05:5D:99:99:99"})"),
              json({{"camera", nullptr}}));
    EXPECT_EQ(
        ask(control, R"({"request": "password_is", "camera": "00:05:5D:01:02:05", "password": "admin"})"),
        json({{"password_is", true}}));

    // Errors are answered on the same connection, which goes on serving.
    for (const QByteArray& bad :
         {QByteArray("not json"), QByteArray(R"({"request": "reboot"})"),
          QByteArray(R"({"request": "set_camera", "camera": "00:05:5D:99:99:99"})"),
          QByteArray(R"({"request": "set_camera", "camera": "00:05:5D:01:02:05", "present": 1})"),
          QByteArray(R"({"request": "fault", "camera": "00:05:5D:01:02:05", "fault": "flood"})"),
          QByteArray(R"({"request": "fault", "camera": "00:05:5D:01:02:05", "fault": "stall"})"),
          QByteArray(R"({"request": "fault", "camera": "00:05:5D:01:02:05", "fault": "power_cut_after"})")})
        EXPECT_TRUE(ask(control, bad).contains("error")) << bad.toStdString();

    // A fault: silent after one more reply, until it is cleared.
    EXPECT_EQ(
        ask(control,
            R"({"request": "fault", "camera": "00:05:5D:01:02:05", "fault": "fall_silent_after", "replies": 1})"),
        json({{"ok", true}}));
    // With "replies": 1 the camera answers this request and then falls silent.
    EXPECT_EQ(cam->GetItem(67), "warehouse");
    // A request to the silent camera returns an empty string.
    EXPECT_EQ(cam->GetItem(67), "");
    // Fault "none" clears the fault.
    EXPECT_EQ(ask(control, R"({"request": "fault", "camera": "00:05:5D:01:02:05", "fault": "none"})"),
              json({{"ok", true}}));

    EXPECT_EQ(ask(control, R"({"request": "set_camera", "camera": "00:05:5D:01:02:05", "present": false})"),
              json({{"ok", true}}));
    // The camera is now set absent, so it answers nothing.
    EXPECT_EQ(cam->GetItem(74), "");
    EXPECT_EQ(cam->Connected(), 0) << "a camera set absent answers nothing";
    const json journal = ask(control, R"({"request": "journal"})")["journal"];
    // The 4 records are the GetItem 67 from before, the answered one after the fault was set, the
    // silent one, and the one sent while the camera was absent. So Connected() adds no record.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[2]["answered"], false) << "silent";
    EXPECT_EQ(journal[3]["answered"], false);

    camsim.terminate();
    ASSERT_TRUE(camsim.waitForFinished(5000));
    EXPECT_EQ(camsim.exitCode(), 0);
    // The socket file must be gone after a normal stop.
    EXPECT_FALSE(QFileInfo::exists(path)) << "camsim removes its socket when it ends";
}

TEST(Camsim, RefusesCommandLinesThatCannotWork) {
    QTemporaryDir dir;
    const QString notASocket = dir.filePath("plain-file");
    // A plain file placed at the control path for the "not a socket" case.
    QFile(notASocket).open(QIODevice::WriteOnly);
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{}, "--scenario FILE is required"},
        {{"--bogus"}, "unknown argument --bogus"},
        {{"--scenario", DEMO_SCENARIO, "--listen"}, "--listen needs a value"},
        // Addresses: loopback only, and one place to serve.
        {{"--scenario", DEMO_SCENARIO, "--listen", "192.168.0.20:5100"}, "non-loopback"},
        {{"--scenario", DEMO_SCENARIO, "--listen", "nonsense"}, "HOST:PORT"},
        {{"--scenario", DEMO_SCENARIO, "--listen", "127.0.0.1:0", "--interface", "eth0"}, "not both"},
        // Files named on the command line are checked before serving.
        {{"--scenario", "/nonexistent/scenario.json"}, "cannot read the scenario file"},
        {{"--scenario", dir.path()}, "is a folder"},
        {{"--scenario", DEMO_SCENARIO, "--journal", dir.filePath("missing/journal.jsonl")}, "does not exist"},
        {{"--scenario", DEMO_SCENARIO, "--journal", dir.path()}, "is a folder"},
        {{"--scenario", DEMO_SCENARIO, "--control", notASocket}, "not a socket"},
    };
    // Each command line must end within 5 seconds with exit code 2, print no readiness line, and
    // name its reason on standard error. The reason is checked as a substring.
    for (const auto& [arguments, says] : cases) {
        QProcess camsim;
        camsim.start(CAMSIM_PATH, arguments);
        ASSERT_TRUE(camsim.waitForFinished(5000));
        const QString stderrText = QString::fromLocal8Bit(camsim.readAllStandardError());
        EXPECT_EQ(camsim.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(camsim.readAllStandardOutput().isEmpty()) << "no readiness line";
        EXPECT_TRUE(stderrText.contains(QString::fromUtf8(says))) << stderrText.toStdString();
    }
    // Refusing the plain file must leave it in place, still a plain file.
    EXPECT_TRUE(QFileInfo(notASocket).isFile()) << "what is at the control path stays as it was";
}

TEST(Camsim, RefusesToServeOnAnInterfaceInTheMachinesOwnNetworkNamespace) {
    // The check needs the machine's own namespace, so inside an isolated namespace the test is
    // skipped.
    if (sim::checkNetworkNamespace().isolated)
        GTEST_SKIP() << "these tests run inside a network namespace of their own";
    QTemporaryDir dir;
    QProcess camsim;
    // Both a journal and a control path are given, so that the final check can confirm neither was
    // created.
    camsim.start(CAMSIM_PATH, {"--scenario", DEMO_SCENARIO, "--interface", "lo", "--journal",
                               dir.filePath("journal.jsonl"), "--control", dir.filePath("control.sock")});
    ASSERT_TRUE(camsim.waitForFinished(5000));
    EXPECT_EQ(camsim.exitCode(), 2);
    EXPECT_TRUE(camsim.readAllStandardOutput().isEmpty());
    const QString why = QString::fromLocal8Bit(camsim.readAllStandardError());
    EXPECT_TRUE(why.contains("ip netns exec")) << "says how to run it in a namespace: " << why.toStdString();
    // The empty folder shows that neither the journal nor the control socket was made.
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "neither the journal nor the control socket was made";
}
