/*
 * Builds and removes a network-namespace test bed through an external script, run as `script up
 * DIR --segment FILE` and later as `script down DIR`. The constructor checks for root and for the
 * script, writes the segment as JSON into a temporary folder, runs `up`, reads the KEY=VALUE lines
 * the script left in bed.env, and moves the calling thread into the named workstation namespace.
 * Teardown is a member assigned just before `up`, so `down` runs whenever the object, or a partly
 * built one, goes away. The destructor body first returns the thread to its own namespace, and
 * dir_, declared before teardown_, is removed only after `down`.
 */
#include "LanTestBed.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>

namespace lumen::scenarios {

namespace {

// Building starts a camsim per segment and waits for it; a busy machine takes a while.
constexpr int UpTimeoutMs = 120000;
constexpr int DownTimeoutMs = 60000;

// Every build failure leaves the constructor through this throw, which destroys the members built
// so far, teardown_ included.
[[noreturn]] void cannotBuild(const QString& why) {
    throw std::runtime_error("the LAN test bed could not be built: " + why.toStdString());
}

// Empty when the script ran and succeeded, otherwise what it said.
QString runScript(const QString& script, const QStringList& arguments, int timeoutMs) {
    QProcess testbed;
    // Merging stdout and stderr makes the returned text whatever the script printed on either one.
    testbed.setProcessChannelMode(QProcess::MergedChannels);
    testbed.start(script, arguments);
    if (!testbed.waitForStarted())
        return QStringLiteral("cannot run %1: %2").arg(script, testbed.errorString());
    const bool finished = testbed.waitForFinished(timeoutMs);
    // On a timeout the output read so far still goes into the message.
    const QString output = QString::fromLocal8Bit(testbed.readAll()).trimmed();
    if (!finished) {
        // Killing and then waiting reaps the script so it does not outlive this QProcess. The
        // message gives the timeout in seconds (120000 ms reads as 120 s) and names the
        // subcommand, arguments.value(0), that is up or down.
        testbed.kill();
        testbed.waitForFinished();
        return QStringLiteral("%1 %2 did not finish within %3 s: %4")
            .arg(script, arguments.value(0))
            .arg(timeoutMs / 1000)
            .arg(output);
    }
    // A crash counts as failure just like a nonzero exit code. Because an empty result means
    // success, a failure with no output is given a message of its own.
    if (testbed.exitStatus() != QProcess::NormalExit || testbed.exitCode() != 0)
        return output.isEmpty()
                   ? QStringLiteral("%1 %2 failed with no message").arg(script, arguments.value(0))
                   : output;
    return {};
}

// "KEY=VALUE", the value perhaps in shell quotes.
QString unquoted(QString value) {
    // Strips one pair of matching outer quotes: 'eth0' and "eth0" become eth0, while 'eth0" or a
    // lone quote stay as they are.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

LanTestBed::LanTestBed(const QString& script, const nlohmann::json& segment) {
    if (::geteuid() != 0)
        cannotBuild(QStringLiteral("it builds network namespaces, which needs root; run the runner as root"));
    if (!QFileInfo(script).isExecutable())
        cannotBuild(QStringLiteral("the test bed script %1 is missing or not executable (--testbed PATH names it)")
                        .arg(script));
    if (!dir_.isValid())
        cannotBuild(QStringLiteral("no temporary folder: %1").arg(dir_.errorString()));
    const QString segmentFile = dir_.filePath(QStringLiteral("segment0.json"));
    QFile out(segmentFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::fromStdString(segment.dump())) < 0)
        cannotBuild(QStringLiteral("cannot write %1: %2").arg(segmentFile, out.errorString()));
    out.close();

    // Set before `up` so that a failing or timed-out `up` is still followed by `down`; until here
    // dir is empty and Teardown does nothing.
    teardown_ = {script, dir_.path()};
    const QString failure = runScript(
        script, {QStringLiteral("up"), dir_.path(), QStringLiteral("--segment"), segmentFile}, UpTimeoutMs);
    if (!failure.isEmpty())
        cannotBuild(failure);
    readEnvironment();
    enterWorkstation();
}

LanTestBed::~LanTestBed() {
    // Back before `down`: the script must run in the machine's namespace, and this thread must not stay
    // in one that is about to go.
    if (originalNamespace_ >= 0) {
        ::setns(originalNamespace_, CLONE_NEWNET);
        ::close(originalNamespace_);
    }
}

LanTestBed::Teardown::~Teardown() {
    if (dir.isEmpty())
        return;
    // A failed `down` only warns, because this runs in a destructor, where a throw would end the
    // program.
    const QString failure = runScript(script, {QStringLiteral("down"), dir}, DownTimeoutMs);
    if (!failure.isEmpty())
        qWarning("the LAN test bed in %s may not be fully removed: %s", qPrintable(dir), qPrintable(failure));
}

void LanTestBed::readEnvironment() {
    QFile file(dir_.filePath(QStringLiteral("bed.env")));
    if (!file.open(QIODevice::ReadOnly))
        cannotBuild(QStringLiteral("the test bed wrote no %1: %2").arg(file.fileName(), file.errorString()));
    // Each line splits at its first '=', so A=b=c gives key A and value b=c. Lines with no '=', an
    // empty key or a leading '#' are skipped. Both sides are trimmed, which also drops a trailing
    // \r, and a later line for the same key replaces an earlier one.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0 && !line.startsWith('#'))
            env_[QString::fromUtf8(line.left(equals)).trimmed()] =
                unquoted(QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    // These three are required because enterWorkstation, interfaceName and controlSocket read
    // them; an empty value counts as missing.
    for (const char* key : {"WORKSTATION_NS", "INTERFACE_0", "CONTROL_0"})
        if (env_.value(QString::fromLatin1(key)).isEmpty())
            cannotBuild(QStringLiteral("%1 names no %2").arg(file.fileName(), QString::fromLatin1(key)));
}

void LanTestBed::enterWorkstation() {
    const QString name = env_.value(QStringLiteral("WORKSTATION_NS"));
    const QByteArray path = QByteArrayLiteral("/run/netns/") + name.toLocal8Bit();
    // thread-self names the calling thread's namespace, and setns moves only that thread, so the
    // runner's other threads stay where they are. O_CLOEXEC keeps these descriptors out of the
    // script's processes.
    const int original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int workstation = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const bool entered = original >= 0 && workstation >= 0 && ::setns(workstation, CLONE_NEWNET) == 0;
    // errno is read here, before any close call can change it.
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    // The workstation descriptor is no longer needed once setns has run or failed.
    if (workstation >= 0)
        ::close(workstation);
    if (!entered) {
        if (original >= 0)
            ::close(original);
        cannotBuild(QStringLiteral("cannot enter the workstation's network namespace %1: %2").arg(name, why));
    }
    // Kept open so the destructor can set the thread back to it.
    originalNamespace_ = original;
}

} // namespace lumen::scenarios
