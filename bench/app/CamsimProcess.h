/*
 * Starts the simulator as a child process on loopback and reads the first line it prints to learn
 * which address it bound. The constructor throws if the child does not start within 5 s, prints
 * nothing within 10 s, or prints a different first line. The destructor stops the child, and
 * copying is deleted because each object owns exactly one child.
 */
#pragma once
// Runs build/bin/camsim with a scenario file on a free loopback port for as long as the object lives.

#include <QProcess>
#include <QString>
#include <stdexcept>

namespace lumen::bench {

class CamsimProcess {
public:
    CamsimProcess(const QString& camsim, const QString& scenarioFile, const QStringList& moreArguments = {}) {
        process_.setProgram(camsim);
        // Port 0 lets the system choose a free port, so the real address has to be read back from
        // the child's output.
        process_.setArguments(QStringList{"--scenario", scenarioFile, "--listen", "127.0.0.1:0"} +
                              moreArguments);
        process_.start();
        if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(10000))
            throw std::runtime_error("camsim did not start: " + process_.errorString().toStdString());
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        const QString prefix = "camsim listening on ";
        if (!line.startsWith(prefix) || !line.mid(prefix.size()).startsWith("127."))
            throw std::runtime_error("unexpected camsim output: " + line.toStdString());
        endpoint_ = line.mid(prefix.size());
    }
    ~CamsimProcess() {
        process_.terminate();
        // If the child ignores the terminate request for 5 s, it is killed.
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(1000);
    }
    CamsimProcess(const CamsimProcess&) = delete;
    CamsimProcess& operator=(const CamsimProcess&) = delete;

    // "127.0.0.1:PORT", the program's --segment argument.
    const QString& endpoint() const { return endpoint_; }

private:
    QProcess process_;
    QString endpoint_;
};

} // namespace lumen::bench
