#include "LanBed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>

namespace lumen::lantest {

namespace {

bool runTestbed(const QStringList& arguments, QString* output) {
    QProcess testbed;
    testbed.setProcessChannelMode(QProcess::MergedChannels);
    // The camsim of this build, unless the caller chose one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("LUMEN_CAMSIM")))
        environment.insert(QStringLiteral("LUMEN_CAMSIM"), QStringLiteral(LUMEN_CAMSIM_PATH));
    testbed.setProcessEnvironment(environment);
    testbed.start(QStringLiteral(LUMEN_TESTBED), arguments);
    const bool finished = testbed.waitForFinished(120000);
    *output = QString::fromLocal8Bit(testbed.readAll()).trimmed();
    if (!finished)
        *output += QStringLiteral(" (the test bed script did not finish)");
    return finished && testbed.exitStatus() == QProcess::NormalExit && testbed.exitCode() == 0;
}

} // namespace

LanBed::LanBed(const std::vector<nlohmann::json>& segments, const QString& tcpHost,
               const std::vector<RoutedSubnet>& routed) {
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder for the test bed");
        return;
    }
    QStringList arguments = {QStringLiteral("up"), dir_.path()};
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const QString file = dir_.filePath(QStringLiteral("segment%1.json").arg(i));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::fromStdString(segments[i].dump())) < 0) {
            why_ = QStringLiteral("cannot write ") + file;
            return;
        }
        arguments << QStringLiteral("--segment") << file;
    }
    if (!tcpHost.isEmpty())
        arguments << QStringLiteral("--tcp-host") << tcpHost;
    for (std::size_t j = 0; j < routed.size(); ++j) {
        const QString file = dir_.filePath(QStringLiteral("routed%1.json").arg(j));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(QByteArray::fromStdString(routed[j].scenario.dump())) < 0) {
            why_ = QStringLiteral("cannot write ") + file;
            return;
        }
        arguments << QStringLiteral("--routed") << routed[j].gateway << file;
    }
    QString output;
    if (!runTestbed(arguments, &output)) {
        why_ = QStringLiteral("the LAN test bed could not be built: ") + output;
        return;
    }
    QFile env(dir_.filePath(QStringLiteral("bed.env")));
    if (!env.open(QIODevice::ReadOnly)) {
        why_ = QStringLiteral("the test bed wrote no bed.env");
        return;
    }
    for (const QByteArray& line : env.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            env_[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
    }
    ready_ = true;
}

LanBed::~LanBed() {
    QString output;
    runTestbed({QStringLiteral("down"), dir_.path()}, &output);
}

EnterNamespace::EnterNamespace(const QString& name) {
    original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const QByteArray path = QByteArrayLiteral("/run/netns/") + name.toLocal8Bit();
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const bool entered = original_ >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    const std::string why = std::strerror(errno);
    if (target >= 0)
        ::close(target);
    if (!entered) {
        if (original_ >= 0)
            ::close(original_);
        throw std::runtime_error("cannot enter the network namespace " + name.toStdString() + ": " + why);
    }
}

EnterNamespace::~EnterNamespace() {
    // Going back cannot fail for a namespace this thread came from; if it did, the thread would stay
    // in a namespace about to be removed, which only makes its later sockets useless.
    ::setns(original_, CLONE_NEWNET);
    ::close(original_);
}

std::vector<std::string> journaledOps(const QString& journalFile, const std::string& mac,
                                      std::size_t atLeast) {
    std::vector<std::string> ops;
    QElapsedTimer waited;
    waited.start();
    do {
        ops.clear();
        QFile file(journalFile);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty()) {
                    const auto entry = nlohmann::json::parse(line.toStdString());
                    if (entry.value("mac", "") == mac)
                        ops.push_back(entry.value("op", ""));
                }
        if (ops.size() >= atLeast)
            break;
        QThread::msleep(50);
    } while (waited.elapsed() < 5000);
    return ops;
}

} // namespace lumen::lantest
