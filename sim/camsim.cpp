// camsim: a segment of simulated cameras, on one loopback UDP port or on a network interface inside a
// network namespace built for the purpose, for the program and for tests.
//   camsim --scenario FILE [--listen 127.0.0.1:0 | --interface IFACE] [--journal FILE] [--control PATH]
//          [--allow-non-loopback] [--allow-initial-namespace]
// Prints "camsim listening on HOST:PORT" (or "camsim listening on interface IFACE") once ready and runs
// until SIGINT or SIGTERM. With --journal the file always holds the requests so far, one JSON object per
// line; --control serves ControlServer's requests on a Unix socket. Exit 2: the command line cannot
// work; 1: serving failed.

#include "ControlServer.h"
#include "JournalText.h"
#include "NetworkNamespace.h"
#include "Simulator.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <csignal>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

using lumen::sim::Simulator;

namespace {

struct Options {
    QString scenario, journal, control, interface;
    QString listen; // empty: 127.0.0.1 on a free port
    bool allowNonLoopback = false;
    bool allowInitialNamespace = false;
};

// Thrown for a command line that cannot work; main prints it with the usage and exits 2.
struct UsageError {
    std::string problem;
};

[[noreturn]] void refuse(const std::string& problem) {
    throw UsageError{problem};
}

Options parseArguments(int argc, char** argv) {
    static const std::map<std::string, QString Options::*> valued = {
        {"--scenario", &Options::scenario},   {"--listen", &Options::listen},
        {"--interface", &Options::interface}, {"--journal", &Options::journal},
        {"--control", &Options::control},
    };
    static const std::map<std::string, bool Options::*> flags = {
        {"--allow-non-loopback", &Options::allowNonLoopback},
        {"--allow-initial-namespace", &Options::allowInitialNamespace},
    };
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            options.*flag->second = true;
        } else if (const auto option = valued.find(arg); option != valued.end()) {
            if (i + 1 >= argc)
                refuse(arg + " needs a value");
            options.*option->second = QString::fromLocal8Bit(argv[++i]);
        } else {
            refuse("unknown argument " + arg);
        }
    }
    if (options.scenario.isEmpty())
        refuse("--scenario FILE is required");
    if (!options.listen.isEmpty() && !options.interface.isEmpty())
        refuse("give either --listen HOST:PORT (loopback) or --interface IFACE (a namespace's interface), "
               "not both");
    if (options.listen.isEmpty())
        options.listen = QStringLiteral("127.0.0.1:0");
    return options;
}

// Serving on an interface puts camera addresses on it and answers broadcasts there: on the machine's
// real network that would disturb a real LAN.
void checkNamespace(const Options& options) {
    if (options.interface.isEmpty() || options.allowInitialNamespace)
        return;
    const lumen::sim::NamespaceCheck check = lumen::sim::checkNetworkNamespace();
    if (check.isolated)
        return;
    refuse("refusing to serve on interface " + options.interface.toStdString() + ": " + check.why +
           ". camsim --interface belongs in a network namespace built for the test, for example "
           "`ip netns exec NAME camsim --interface eth0 ...`; --allow-initial-namespace overrides this "
           "only for a deliberate run on an isolated network");
}

void checkFiles(const Options& options) {
    const QFileInfo scenario(options.scenario);
    if (scenario.isDir())
        refuse(options.scenario.toStdString() + " is a folder; --scenario takes a scenario file (JSON)");
    if (options.journal.isEmpty())
        return;
    const QFileInfo journal(options.journal);
    if (journal.isDir())
        refuse("--journal " + options.journal.toStdString() + " is a folder; give the path of a file");
    if (!journal.absoluteDir().exists())
        refuse("--journal " + options.journal.toStdString() + ": the folder " +
               journal.absolutePath().toStdString() + " does not exist");
}

struct Listen {
    QHostAddress host;
    quint16 port = 0;
};

Listen parseListen(const Options& options) {
    const int colon = options.listen.lastIndexOf(':');
    bool portOk = false;
    const uint port = colon > 0 ? options.listen.mid(colon + 1).toUInt(&portOk) : 0;
    const QHostAddress host(colon > 0 ? options.listen.left(colon) : QString());
    if (!portOk || port > 65535 || host.isNull())
        refuse("--listen takes HOST:PORT, for example 127.0.0.1:0");
    if (!options.allowNonLoopback && !host.isLoopback())
        refuse("refusing to listen on a non-loopback address; the simulator belongs on 127.0.0.1 "
               "(--allow-non-loopback overrides this on an isolated test network)");
    return {host, static_cast<quint16>(port)};
}

nlohmann::json readScenario(const QString& path) {
    std::ifstream in(path.toStdString());
    if (!in)
        refuse("cannot read the scenario file " + path.toStdString());
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        refuse(path.toStdString() + " is not valid JSON: " + e.what());
    }
}

// Once the journal outgrew its bound, a first line says how many of the oldest requests it dropped.
std::string journalText(const Simulator& sim) {
    std::string out;
    if (const std::size_t dropped = sim.journalDropped())
        out += nlohmann::json{{"dropped", dropped}}.dump() + "\n";
    for (const auto& entry : sim.journal())
        out += lumen::sim::journalJson(entry).dump() + "\n";
    return out;
}

// Empty when written, otherwise why not.
QString writeJournal(const QString& path, const std::string& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit() ? QString() : file.errorString();
}

sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

// Rewrites the journal file whenever the journal grew, until SIGINT or SIGTERM.
void serveUntilStopped(const Simulator& sim, const QString& journal, const sigset_t& stopSignals) {
    std::string written;
    const timespec tick{0, 100 * 1000 * 1000};
    for (bool running = true; running;) {
        running = sigtimedwait(&stopSignals, nullptr, &tick) < 0;
        if (journal.isEmpty())
            continue;
        const std::string text = journalText(sim);
        if (text == written && QFileInfo::exists(journal))
            continue;
        if (const QString why = writeJournal(journal, text); !why.isEmpty())
            std::cerr << "camsim: cannot write the journal to " << journal.toStdString() << ": "
                      << why.toStdString() << "\n";
        written = text;
    }
}

int run(const Options& options) {
    const std::optional<Listen> listen =
        options.interface.isEmpty() ? std::optional(parseListen(options)) : std::nullopt;
    Simulator sim(readScenario(options.scenario));
    if (options.allowNonLoopback)
        sim.allowNonLoopback();
    if (!options.journal.isEmpty())
        if (const QString why = writeJournal(options.journal, {}); !why.isEmpty())
            refuse("cannot write the journal to " + options.journal.toStdString() + ": " + why.toStdString());

    // The simulator's and the control server's threads inherit this mask, so the signals reach only
    // sigtimedwait.
    const sigset_t stopSignals = blockStopSignals();
    std::optional<lumen::sim::ControlServer> control;
    try {
        if (!options.control.isEmpty())
            control.emplace(sim, options.control);
    } catch (const std::runtime_error& e) {
        refuse(e.what());
    }
    if (listen) {
        sim.start(listen->host, listen->port);
        std::cout << "camsim listening on " << sim.host().toString().toStdString() << ":" << sim.port()
                  << std::endl;
    } else {
        sim.startOnInterface(options.interface);
        std::cout << "camsim listening on interface " << options.interface.toStdString() << std::endl;
    }
    serveUntilStopped(sim, options.journal, stopSignals);
    if (control)
        control->stop();
    sim.stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        Options options = parseArguments(argc, argv);
        checkNamespace(options);
        checkFiles(options);
        return run(options);
    } catch (const UsageError& e) {
        std::cerr
            << "camsim: " << e.problem << "\n"
            << "usage: camsim --scenario FILE [--listen HOST:PORT | --interface IFACE] [--journal FILE]\n"
            << "              [--control PATH] [--allow-non-loopback] [--allow-initial-namespace]\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "camsim: " << e.what() << "\n";
        return 1;
    }
}
