// `lumenstride list --watch` as a process against camsim on loopback: SIGINT and SIGTERM end it in
// the middle of its wait between searches, at once and with exit status 0, everything printed so far
// on its standard output.
#include "ProgramRun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const char* const Added = "added 00:05:5D:01:02:03 192.168.0.20 KRV-612\n";

// Reads the process's standard output until it holds `wanted`, for at most `timeoutMs`.
QString readUntil(QProcess& process, const QString& wanted, int timeoutMs) {
    QString out;
    QDeadlineTimer deadline(timeoutMs);
    while (!out.contains(wanted) && !deadline.hasExpired() &&
           process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        out += QString::fromUtf8(process.readAllStandardOutput());
    return out;
}

} // namespace

TEST(WatchProcess, SigintAndSigtermEndTheWaitWithExitStatusZeroAndTheLinesPrinted) {
    QTemporaryDir dir;
    const QString scenario = dir.filePath("segment.json");
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"}]})");
    file.close();
    lumen::clitest::Camsim camsim(CAMSIM_PATH, scenario);
    ASSERT_FALSE(camsim.port().isEmpty());

    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        QProcess watch;
        watch.setProcessEnvironment(lumen::clitest::withoutDisplay());
        // The longest interval: a run that waits it out instead of ending at the signal never ends in
        // the test's time.
        watch.start(LUMENSTRIDE_PATH,
                    {"list", "--watch", "--interval", "300", "--segment", "127.0.0.1:" + camsim.port()});
        QString out = readUntil(watch, Added, 20000);
        ASSERT_EQ(out.toStdString(), Added) << watch.readAllStandardError().toStdString();

        ::kill(static_cast<pid_t>(watch.processId()), signal);
        ASSERT_TRUE(watch.waitForFinished(20000)) << "the signal did not end the wait";
        out += QString::fromUtf8(watch.readAllStandardOutput());
        EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(watch.exitCode(), 0);
        EXPECT_EQ(out.toStdString(), Added);
        EXPECT_EQ(watch.readAllStandardError().toStdString(), "");
    }
}
