// wizard-scenarios [options] FILE...: runs the wizard scenarios of each file (one scenario object or an
// array of them), headless, each in a fresh program against a fresh camera simulator, or with
//   --segment HOST:PORT [--control PATH]  against an external simulator serving the scenarios' segment
//   --lan [--testbed PATH]                in LAN mode on a namespace test bed built per scenario (root)
//   --lan --loss PERCENT                  ... whose wire loses that share of frames each way at random
// Prints every failing scenario with the step that failed and what differed, ends with
// "N passed, N failed" and exits 1 if any failed (2 for a command-line mistake).

#include "ScenarioRun.h"
#include "testbed/LanBed.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <stdexcept>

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

constexpr const char* Usage =
    "usage: wizard-scenarios [--screenshots FOLDER] [--segment HOST:PORT [--control PATH] | --lan "
    "[--testbed PATH] [--loss PERCENT]] FILE...\n";

// The options and the scenario files; throws std::invalid_argument for a command line that cannot work.
RunOptions parseArguments(const QStringList& arguments, QStringList& files) {
    RunOptions options;
    options.testbed = lumen::testbed::LanBed::defaultScript();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool takesValue =
            QStringList{"--screenshots", "--segment", "--control", "--testbed", "--loss"}.contains(argument);
        if (takesValue && i + 1 >= arguments.size())
            throw std::invalid_argument(argument.toStdString() + " needs a value");
        if (argument == QLatin1String("--screenshots")) {
            options.screenshotFolder = arguments[++i];
            QDir().mkpath(options.screenshotFolder);
        } else if (argument == QLatin1String("--segment")) {
            options.segment = lumen::camera::ClientSettings::fromSegmentArgument(arguments[++i]);
            if (!options.segment)
                throw std::invalid_argument("--segment takes HOST:PORT, for example 127.0.0.1:5100");
        } else if (argument == QLatin1String("--control")) {
            options.control = arguments[++i];
        } else if (argument == QLatin1String("--testbed")) {
            options.testbed = arguments[++i];
        } else if (argument == QLatin1String("--lan")) {
            options.lan = true;
        } else if (argument == QLatin1String("--loss")) {
            bool number = false;
            options.lossPercent = arguments[++i].toInt(&number);
            if (!number || options.lossPercent < 0 || options.lossPercent > 100)
                throw std::invalid_argument("--loss takes a percentage from 0 to 100");
        } else if (argument.startsWith(QLatin1String("--"))) {
            throw std::invalid_argument("unknown option " + argument.toStdString());
        } else {
            files << argument;
        }
    }
    if (options.lan && options.segment)
        throw std::invalid_argument(
            "--segment and --lan choose two different places for the cameras; give one");
    if (options.lossPercent > 0 && !options.lan)
        throw std::invalid_argument("--loss needs --lan: only a test bed loses frames");
    if (!options.control.isEmpty() && !options.segment)
        throw std::invalid_argument("--control belongs to the simulator of --segment HOST:PORT");
    if (files.isEmpty())
        throw std::invalid_argument("give at least one scenario file");
    return options;
}

} // namespace

int main(int argc, char** argv) {
    // Never a window on a screen: scenarios run headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    RunOptions options;
    QStringList files;
    try {
        options = parseArguments(QApplication::arguments().mid(1), files);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "wizard-scenarios: %s\n%s", error.what(), Usage);
        return 2;
    }

    Tally tally;
    for (const QString& path : files)
        runFile(path, options, tally);
    report(QStringLiteral("%1 passed, %2 failed").arg(tally.passed).arg(tally.failed));
    return tally.failed > 0 ? 1 : 0;
}
