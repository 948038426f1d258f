// wizard-scenarios FILE... [--screenshots FOLDER]: runs the wizard scenarios of each file (one scenario
// object or an array of them), headless, each in a fresh program against a fresh camera simulator.
// Prints every failing scenario with the step that failed and what differed, ends with
// "N passed, N failed" and exits 1 if any failed.

#include "ScenarioRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

using lumen::scenarios::RunOptions;
using lumen::scenarios::ScenarioRun;

struct Tally {
    int passed = 0;
    int failed = 0;
};

void report(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void runFile(const QString& path, const RunOptions& options, Tally& tally) {
    QFile file(path);
    nlohmann::json content;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        content = nlohmann::json::parse(file.readAll().toStdString());
    } catch (const std::exception& error) {
        report(
            QStringLiteral("FAIL %1: cannot be read as JSON: %2").arg(path, QString::fromUtf8(error.what())));
        ++tally.failed;
        return;
    }
    const nlohmann::json scenarios = content.is_array() ? content : nlohmann::json::array({content});
    for (const nlohmann::json& scenario : scenarios) {
        const QString name = QString::fromStdString(scenario.value("name", std::string("(unnamed)")));
        std::optional<QString> failure;
        {
            ScenarioRun run(scenario, options);
            failure = run.run();
        }
        if (failure) {
            report(QStringLiteral("FAIL %1: %2\n     %3").arg(path, name, *failure));
            ++tally.failed;
        } else {
            report(QStringLiteral("ok   %1").arg(name));
            ++tally.passed;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Never a window on a screen: scenarios run headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    RunOptions options;
    QStringList files;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--screenshots") && i + 1 < arguments.size()) {
            options.screenshotFolder = arguments[++i];
            QDir().mkpath(options.screenshotFolder);
        } else {
            files << arguments[i];
        }
    }
    if (files.isEmpty()) {
        std::fputs("usage: wizard-scenarios FILE... [--screenshots FOLDER]\n", stderr);
        return 2;
    }

    Tally tally;
    for (const QString& path : files)
        runFile(path, options, tally);
    report(QStringLiteral("%1 passed, %2 failed").arg(tally.passed).arg(tally.failed));
    return tally.failed > 0 ? 1 : 0;
}
