/*
 * Helpers for tests that run programs as child processes and check what they print. run starts a
 * program with the display variables removed, waits for it and gathers its exit code, stdout and
 * stderr into a Finished. Camsim starts the simulator on port 0 and reads the port it chose from
 * its first line, then terminates it when destroyed. controlRequest sends one JSON line to a local
 * socket and parses the reply line. Failures are reported with ADD_FAILURE rather than thrown, so
 * callers get default values and carry on.
 */
#pragma once
// Running the lumenstride executable as a process with no display, and camsim beside it on loopback.

#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lumen::clitest {

// exitCode stays -1 when the program timed out or did not exit normally, and out and err then stay
// empty.
struct Finished {
    int exitCode = -1;
    QString out, err;
};

inline QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    return environment;
}

inline Finished run(const QString& program, const QStringList& arguments, int timeoutMs = 20000,
                    const QProcessEnvironment& environment = withoutDisplay()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Finished result;
    // On timeout the process is killed and reaped before returning, so no child outlives the test.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "lumenstride " << arguments.join(' ').toStdString() << " did not end";
        return result;
    }
    // A crash gives -1 instead of Qt's meaningless exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// camsim serving a scenario file on a free loopback port, with its control socket at `control`.
class Camsim {
public:
    Camsim(const QString& camsimPath, const QString& scenario, const QString& control = {}) {
        QStringList arguments{"--scenario", scenario, "--listen", "127.0.0.1:0"};
        if (!control.isEmpty())
            arguments << "--control" << control;
        process_.start(camsimPath, arguments);
        // The first output has to arrive within 5 s; if it does not, port_ stays empty.
        if (!process_.waitForReadyRead(5000)) {
            ADD_FAILURE() << "camsim did not start: " << process_.readAllStandardError().toStdString();
            return;
        }
        const auto ready = QRegularExpression("^camsim listening on 127\\.0\\.0\\.1:(\\d+)$")
                               .match(QString::fromUtf8(process_.readLine()).trimmed());
        if (!ready.hasMatch()) {
            ADD_FAILURE() << "camsim said something else";
            return;
        }
        port_ = ready.captured(1);
    }
    ~Camsim() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    QString port() const { return port_; }

private:
    QProcess process_;
    QString port_;
};

// One request to camsim's control socket and its reply; null when it did not answer.
inline nlohmann::json controlRequest(const QString& path, const nlohmann::json& request) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000))
        return nullptr;
    socket.write(QByteArray::fromStdString(request.dump() + "\n"));
    socket.flush();
    QByteArray line;
    // Reads until a newline arrives or 5 s pass with no data.
    while (!line.endsWith('\n') && socket.waitForReadyRead(5000))
        line += socket.readAll();
    // Nothing received gives a null JSON value; text that does not parse gives nlohmann's
    // discarded value, because exceptions are turned off.
    return line.isEmpty() ? nlohmann::json() : nlohmann::json::parse(line.toStdString(), nullptr, false);
}

} // namespace lumen::clitest
