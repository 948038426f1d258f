// camsim: a segment of simulated cameras on one loopback UDP port, for the program and for tests.
//   camsim --scenario FILE [--listen 127.0.0.1:0] [--journal FILE] [--allow-non-loopback]
// Prints "camsim listening on HOST:PORT" once ready and runs until SIGINT or SIGTERM. With --journal
// the file always holds the requests so far, one JSON object per line.

#include "JournalText.h"
#include "Simulator.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

using lumen::sim::Simulator;

namespace {

struct Options {
    QString scenario, journal;
    QString listen = "127.0.0.1:0";
    bool allowNonLoopback = false;
};

int usage(const char* problem) {
    std::cerr
        << "camsim: " << problem << "\n"
        << "usage: camsim --scenario FILE [--listen HOST:PORT] [--journal FILE] [--allow-non-loopback]\n";
    return 2;
}

std::string journalText(const Simulator& sim) {
    std::string out;
    for (const auto& entry : sim.journal())
        out += lumen::sim::journalJson(entry).dump() + "\n";
    return out;
}

bool writeJournal(const QString& path, const std::string& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> QString {
            return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString();
        };
        if (arg == "--scenario")
            options.scenario = value();
        else if (arg == "--listen")
            options.listen = value();
        else if (arg == "--journal")
            options.journal = value();
        else if (arg == "--allow-non-loopback")
            options.allowNonLoopback = true;
        else
            return usage(("unknown argument " + arg).c_str());
    }
    if (options.scenario.isEmpty())
        return usage("--scenario FILE is required");
    const int colon = options.listen.lastIndexOf(':');
    bool portOk = false;
    const uint port = colon > 0 ? options.listen.mid(colon + 1).toUInt(&portOk) : 0;
    const QHostAddress host(colon > 0 ? options.listen.left(colon) : QString());
    if (!portOk || port > 65535 || host.isNull())
        return usage("--listen takes HOST:PORT, for example 127.0.0.1:0");

    if (!options.allowNonLoopback && !host.isLoopback())
        return usage("refusing to listen on a non-loopback address; the simulator belongs on 127.0.0.1 "
                     "(--allow-non-loopback overrides this on an isolated test network)");

    std::ifstream in(options.scenario.toStdString());
    if (!in)
        return usage(("cannot read the scenario file " + options.scenario.toStdString()).c_str());
    try {
        const nlohmann::json scenario = nlohmann::json::parse(in);
        Simulator sim(scenario);
        if (options.allowNonLoopback)
            sim.allowNonLoopback();

        // The simulator's thread inherits this mask, so the signals reach only sigtimedwait below.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        sim.start(host, static_cast<quint16>(port));
        std::cout << "camsim listening on " << sim.host().toString().toStdString() << ":" << sim.port()
                  << std::endl;

        std::string written;
        const timespec tick{0, 100 * 1000 * 1000};
        for (bool running = true; running;) {
            running = sigtimedwait(&stopSignals, nullptr, &tick) < 0;
            if (options.journal.isEmpty())
                continue;
            const std::string text = journalText(sim);
            if (text == written && QFile::exists(options.journal))
                continue;
            if (!writeJournal(options.journal, text))
                std::cerr << "camsim: cannot write the journal to " << options.journal.toStdString() << "\n";
            written = text;
        }
        sim.stop();
    } catch (const nlohmann::json::exception& e) {
        std::cerr << "camsim: " << options.scenario.toStdString() << " is not valid JSON: " << e.what()
                  << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "camsim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
