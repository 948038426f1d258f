// Twenty factory cameras that share 192.168.0.20 and take 5 s to reboot, given addresses and verified
// by `lumenstride assign` against camsim: the wall time of the whole run and the UDP datagrams it
// moved, next to what the address-repair dialogs cost for the same cameras (at least 25 s each, one
// after another: 20 x 25 s = 500 s of waiting alone).
//   tasks_bench [google-benchmark flags]
// The program re-runs itself in a network namespace of its own (unshare -rn, loopback only), so the
// namespace's UDP counters (/proc/net/snmp) count exactly the datagrams of this run, both ways.

#include "../app/CamsimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

constexpr int Cameras = 20;
constexpr int RebootMs = 5000;
constexpr double RepairDialogSeconds = 25.0; // the longer of the repair dialog's two waits

QString scenarioFile, passwordFile;

// UDP datagrams sent in this network namespace so far (every one is received on loopback too).
long long udpDatagramsSent() {
    QFile snmp("/proc/net/snmp");
    if (!snmp.open(QIODevice::ReadOnly))
        return -1;
    QList<QByteArray> names;
    for (const QByteArray& line : snmp.readAll().split('\n')) {
        if (!line.startsWith("Udp: "))
            continue;
        const QList<QByteArray> fields = line.mid(5).split(' ');
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        const auto at = names.indexOf("OutDatagrams");
        return at >= 0 && at < fields.size() ? fields[at].toLongLong() : -1;
    }
    return -1;
}

void writeSegment(const QString& path) {
    nlohmann::json cameras = nlohmann::json::array();
    for (int i = 0; i < Cameras; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:05:5D:00:00:%02X", unsigned(i + 1));
        cameras.push_back({{"mac", mac}, {"ip", "192.168.0.20"}, {"reboot_ms", RebootMs}});
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the scenario");
    file.write(QByteArray::fromStdString(nlohmann::json{{"cameras", cameras}}.dump()));
}

void BM_AssignTwentyFactoryCameras(benchmark::State& state) {
    double wall = 0, datagrams = 0;
    for (auto _ : state) {
        lumen::bench::CamsimProcess camsim(LUMEN_CAMSIM, scenarioFile);
        const long long before = udpDatagramsSent();
        QElapsedTimer clock;
        clock.start();
        QProcess assign;
        assign.start(LUMENSTRIDE_PATH, {"assign", "--from", "192.168.0.101", "--mask", "255.255.255.0",
                                        "--gateway", "192.168.0.1", "--login", "admin", "--password-file",
                                        passwordFile, "--only-unassigned", "--segment", camsim.endpoint()});
        if (!assign.waitForFinished(180000) || assign.exitCode() != 0) {
            state.SkipWithError(("lumenstride assign failed: " + assign.readAllStandardError().toStdString() +
                                 assign.readAllStandardOutput().toStdString())
                                    .c_str());
            return;
        }
        wall += double(clock.elapsed()) / 1000.0;
        datagrams += double(udpDatagramsSent() - before);
    }
    const double n = double(state.iterations());
    state.counters["wall_s"] = wall / n;
    state.counters["datagrams"] = datagrams / n;
    state.counters["repair_dialogs_s"] = Cameras * RepairDialogSeconds;
    state.counters["times_faster"] = Cameras * RepairDialogSeconds / (wall / n);
}
BENCHMARK(BM_AssignTwentyFactoryCameras)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // First run: again, alone in a network namespace with loopback up.
    if (!std::getenv("LUMEN_ASSIGN_BENCH_ISOLATED")) {
        setenv("LUMEN_ASSIGN_BENCH_ISOLATED", "1", 1);
        std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>("-rn"),
                                   const_cast<char*>("sh"), const_cast<char*>("-c"),
                                   const_cast<char*>("ip link set lo up && exec \"$0\" \"$@\"")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("unshare", args.data());
        std::perror("tasks_bench: unshare");
        return 1;
    }
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    scenarioFile = dir.filePath("twenty.json");
    passwordFile = dir.filePath("password");
    writeSegment(scenarioFile);
    QFile password(passwordFile);
    if (!password.open(QIODevice::WriteOnly) || password.write("admin\n") != 6)
        return 1;
    password.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
