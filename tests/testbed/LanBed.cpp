/*
 * Builds a LAN test bed of network namespaces by running an external script with the verbs up,
 * down and fault. The segment and routed scenarios are handed over as JSON files in a temporary
 * folder. The constructor checks root, the script and the folder, writes the scenarios, runs "up",
 * and then reads the bed.env that the script writes. Any failure is kept as one sentence in why_
 * and leaves ready_ false. upTried_ decides whether the destructor runs "down", and ready_ gates
 * faults.
 */
#include "testbed/LanBed.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <unistd.h>

namespace lumen::testbed {

namespace {

// Building starts a camsim per segment and waits for it; a busy machine takes a while.
constexpr int UpTimeoutMs = 120000;
// Tearing down gets half the time of building.
constexpr int DownTimeoutMs = 60000;
// A single fault gets less time than building or tearing down.
constexpr int FaultTimeoutMs = 30000;

// Empty when the script ran and succeeded, otherwise what it said.
QString runScript(const QString& script, const QStringList& arguments, int timeoutMs) {
    // Merged channels put the script's error output into the message returned on failure.
    QProcess testbed;
    testbed.setProcessChannelMode(QProcess::MergedChannels);
    // The camsim of this build, unless the caller chose one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LUMEN_CAMSIM_PATH is used only when the environment has no LUMEN_CAMSIM of its own.
    if (!environment.contains(QStringLiteral("LUMEN_CAMSIM")))
        environment.insert(QStringLiteral("LUMEN_CAMSIM"), QStringLiteral(LUMEN_CAMSIM_PATH));
    testbed.setProcessEnvironment(environment);
    testbed.start(script, arguments);
    if (!testbed.waitForStarted())
        return QStringLiteral("cannot run %1: %2").arg(script, testbed.errorString());
    const bool finished = testbed.waitForFinished(timeoutMs);
    const QString output = QString::fromLocal8Bit(testbed.readAll()).trimmed();
    if (!finished) {
        // A script that runs over time is killed and reaped, and the message names the script, its
        // verb (the first argument) and the limit in seconds.
        testbed.kill();
        testbed.waitForFinished();
        return QStringLiteral("%1 %2 did not finish within %3 s: %4")
            .arg(script, arguments.value(0))
            .arg(timeoutMs / 1000)
            .arg(output);
    }
    // A crash or a non-zero exit counts as failure, and the script's own output is preferred as
    // the message.
    if (testbed.exitStatus() != QProcess::NormalExit || testbed.exitCode() != 0)
        return output.isEmpty()
                   ? QStringLiteral("%1 %2 failed with no message").arg(script, arguments.value(0))
                   : output;
    return {};
}

// "KEY=VALUE", the value perhaps in shell quotes.
QString unquoted(QString value) {
    // Strips quotes only when the same quote starts and ends a value of at least two characters,
    // so 'a" is left as it is. No escapes are handled.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString LanBed::defaultScript() {
    return QStringLiteral(LUMEN_TESTBED);
}

LanBed::LanBed(const std::vector<nlohmann::json>& segments, const QString& tcpHost,
               const std::vector<RoutedSubnet>& routed, const QString& script)
    : script_(script) {
    if (::geteuid() != 0) {
        fail(QStringLiteral("it builds network namespaces, which needs root"));
        return;
    }
    if (!QFileInfo(script).isExecutable()) {
        fail(QStringLiteral("the test bed script %1 is missing or not executable").arg(script));
        return;
    }
    if (!dir_.isValid()) {
        fail(QStringLiteral("no temporary folder: %1").arg(dir_.errorString()));
        return;
    }
    QStringList arguments = {QStringLiteral("up"), dir_.path()};
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (!writeScenario(QStringLiteral("segment%1.json").arg(i), segments[i], arguments,
                           QStringLiteral("--segment")))
            return;
    if (!tcpHost.isEmpty())
        arguments << QStringLiteral("--tcp-host") << tcpHost;
    for (std::size_t j = 0; j < routed.size(); ++j) {
        // The gateway comes before the scenario file, so a routed scenario is written with no
        // option of its own.
        arguments << QStringLiteral("--routed") << routed[j].gateway;
        if (!writeScenario(QStringLiteral("routed%1.json").arg(j), routed[j].scenario, arguments, {}))
            return;
    }
    // Set before "up" runs, so the destructor also tears down a bed whose "up" failed or whose
    // bed.env is incomplete.
    upTried_ = true;
    const QString failure = runScript(script_, arguments, UpTimeoutMs);
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    // ready_ is true only when bed.env names every key the segments need.
    ready_ = readEnvironment(segments.size());
}

LanBed::~LanBed() {
    if (!upTried_)
        return;
    // A failed teardown only warns, because a destructor cannot report it otherwise.
    const QString failure = runScript(script_, {QStringLiteral("down"), dir_.path()}, DownTimeoutMs);
    if (!failure.isEmpty())
        qWarning("the LAN test bed in %s may not be fully removed: %s", qPrintable(dir_.path()),
                 qPrintable(failure));
}

// Returns whether the fault script succeeded, and faultError_ keeps its message. A bed that was
// not built refuses at once and passes on why_.
bool LanBed::fault(const QStringList& arguments) {
    if (!ready_) {
        faultError_ = QStringLiteral("no faults on a test bed that was not built: ") + why_;
        return false;
    }
    faultError_ =
        runScript(script_, QStringList{QStringLiteral("fault"), dir_.path()} + arguments, FaultTimeoutMs);
    return faultError_.isEmpty();
}

// Writes the scenario into the bed's folder and adds `option FILE` (or FILE alone) to the arguments.
bool LanBed::writeScenario(const QString& name, const nlohmann::json& scenario, QStringList& arguments,
                           const QString& option) {
    // The scenario is written as compact JSON. A failure goes through fail(), so the constructor
    // can simply return.
    const QString file = dir_.filePath(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::fromStdString(scenario.dump())) < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(file, out.errorString()));
    if (!option.isEmpty())
        arguments << option;
    arguments << file;
    return true;
}

bool LanBed::readEnvironment(std::size_t segments) {
    QFile file(dir_.filePath(QStringLiteral("bed.env")));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the test bed wrote no %1: %2").arg(file.fileName(), file.errorString()));
    // Keys need at least one character before '=', and lines starting with '#' are skipped. A
    // repeated key keeps its last value.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0 && !line.startsWith('#'))
            env_[QString::fromUtf8(line.left(equals)).trimmed()] =
                unquoted(QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    // With two segments the required keys are WORKSTATION_NS, INTERFACE_0, CONTROL_0, INTERFACE_1
    // and CONTROL_1, and an empty value counts as missing.
    QStringList needed = {QStringLiteral("WORKSTATION_NS")};
    for (std::size_t i = 0; i < segments; ++i)
        needed << QStringLiteral("INTERFACE_%1").arg(i) << QStringLiteral("CONTROL_%1").arg(i);
    for (const QString& key : needed)
        if (env_.value(key).isEmpty())
            return fail(QStringLiteral("%1 names no %2").arg(file.fileName(), key));
    return true;
}

// Always returns false, so callers can write return fail(...).
bool LanBed::fail(const QString& why) {
    why_ = QStringLiteral("the LAN test bed could not be built: ") + why;
    return false;
}

} // namespace lumen::testbed
