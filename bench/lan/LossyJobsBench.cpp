// Jobs on a test bed whose wire loses range(0) % of the frames to and from the workstation, each
// probe, request and reply on its own: the share of runs that ended done and the median time of a
// run. LossyApply is the wired wizard's apply (the writes of apply/ApplySequence in their order, then
// the wait for the camera's return and the read-back); LossyAssign is `lumenstride assign` of twenty
// factory-fresh cameras (each restarting in 2 s), on a fresh bed per run (ten runs: each takes up to
// half a minute): the cameras done per run.
// Needs root, as the test bed does.
#include "LossyBed.h"
#include "camera/CameraClient.h"
#include "camera/CameraError.h"
#include "camera/CameraItems.h"
#include "tasks/CameraReturn.h"
#include "testbed/EnterNamespace.h"
#include "testbed/LanBed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace lumen;
namespace items = camera::items;

namespace {

// One wired apply, from `from` to `to`, as the confirmation page runs it; true when the camera came
// back at `to` with everything it was given.
bool applyOnce(const QString& mac, const QString& from, const QString& to) {
    camera::CameraClient cam(camera::ClientSettings::lan());
    cam.RemoteMAC(mac);
    cam.RemoteIP(from);
    cam.ConfigPort(items::ConfigPort);
    cam.LoginID("admin");
    cam.LoginPassword("admin");
    try {
        cam.ChangeAccount("admin", "admin");
        cam.SetItem(items::SetIPAssignment, "0", 1);
        cam.SetItem(items::SetIPAddress, to, static_cast<int32_t>(to.size()));
        cam.RemoteIP(to);
        for (const auto& [item, value] : {std::pair{items::SetSubnetMask, QStringLiteral("255.255.255.0")},
                                          std::pair{items::SetGateway, QStringLiteral("10.77.0.254")},
                                          std::pair{items::SetDNS1, QStringLiteral("10.77.0.53")},
                                          std::pair{items::SetDNS2, QStringLiteral("10.77.0.54")}})
            cam.SetItem(item, value, static_cast<int32_t>(value.size()));
        cam.SetItem(items::SetRestart, "", 0);
    } catch (const camera::CameraError&) {
        return false;
    }
    camera::CameraClient discovery(camera::ClientSettings::lan());
    const std::atomic<bool> cancel{false};
    const tasks::Return back = tasks::waitForReturn(discovery, mac, to, std::chrono::seconds(60), cancel);
    if (back.outcome != tasks::Return::Outcome::Back)
        return false;
    const tasks::Written written{to,
                                 QStringLiteral("255.255.255.0"),
                                 QStringLiteral("10.77.0.254"),
                                 {{items::GetDNS1, QStringLiteral("10.77.0.53"), QStringLiteral("DNS 1")},
                                  {items::GetDNS2, QStringLiteral("10.77.0.54"), QStringLiteral("DNS 2")}}};
    camera::CameraClient check(camera::ClientSettings::lan());
    check.UseLoginInfo(0, {});
    return tasks::readBack(check, mac, written, back.seen).isEmpty();
}

void LossyApply(benchmark::State& state) {
    const int lossPercent = static_cast<int>(state.range(0));
    testbed::LanBed bed(std::vector<nlohmann::json>{nlohmann::json::parse(
        R"({"cameras": [{"mac": "00:05:5D:00:03:01", "ip": "10.77.0.20", "reboot_ms": 2000}]})")});
    if (!lanbench::lossy(bed, lossPercent, state))
        return;
    try {
        testbed::EnterNamespace workstation(bed.value("WORKSTATION_NS"));
        std::vector<double> times;
        int done = 0;
        QString at = QStringLiteral("10.77.0.20");
        for (auto _ : state) {
            const QString to = at == QLatin1String("10.77.0.20") ? QStringLiteral("10.77.0.21")
                                                                 : QStringLiteral("10.77.0.20");
            QElapsedTimer took;
            took.start();
            if (applyOnce(QStringLiteral("0.5.93.0.3.1"), at, to)) {
                ++done;
                at = to;
            } else {
                // Where it ended is not known: the next run starts from what a search finds.
                camera::CameraClient finder(camera::ClientSettings::lan());
                finder.Search();
                for (int i = 0; i < finder.DeviceCount(); ++i) {
                    finder.DeviceIndex(i);
                    at = finder.DeviceIP();
                }
            }
            times.push_back(double(took.elapsed()));
        }
        state.counters["runs_done"] = done;
        state.counters["ms_median"] = lanbench::median(times);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(LossyApply)
    ->Apply(lanbench::lossShares)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

nlohmann::json factoryCameras(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:05:5D:00:02:%02X", unsigned(i) & 0xFFu);
        list.push_back({{"mac", mac}, {"ip", "192.168.0.20"}, {"reboot_ms", 2000}});
    }
    return {{"cameras", list}};
}

void LossyAssign(benchmark::State& state) {
    constexpr int Cameras = 20;
    const int lossPercent = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    QFile password(dir.filePath(QStringLiteral("password")));
    if (!password.open(QIODevice::WriteOnly) || password.write("admin\n") < 0) {
        state.SkipWithError("cannot write the password file");
        return;
    }
    password.close();
    std::vector<double> times;
    double done = 0, worst = Cameras;
    int runsAllDone = 0;
    // The benchmark's own time includes building and removing the beds; ms_median is the program's.
    for (auto _ : state) {
        testbed::LanBed bed(std::vector<nlohmann::json>{factoryCameras(Cameras)});
        if (!lanbench::lossy(bed, lossPercent, state))
            return;
        QElapsedTimer took;
        took.start();
        QString out;
        {
            testbed::EnterNamespace workstation(bed.value("WORKSTATION_NS"));
            QProcess program;
            program.start(QStringLiteral(LUMENSTRIDE_PATH),
                          {"assign", "--from", "10.77.0.100", "--mask", "255.255.255.0", "--login", "admin",
                           "--password-file", password.fileName(), "--only-unassigned", "--wait", "60"});
            program.waitForFinished(600000);
            out = QString::fromUtf8(program.readAllStandardOutput());
        }
        times.push_back(double(took.elapsed()));
        const int ok = static_cast<int>(out.count(QStringLiteral("  ok\n")));
        done += ok;
        worst = std::min<double>(worst, ok);
        runsAllDone += ok == Cameras;
    }
    const double runs = double(state.iterations());
    state.counters["cameras_done_mean"] = done / runs;
    state.counters["cameras_done_worst"] = worst;
    state.counters["runs_all_done"] = runsAllDone;
    state.counters["ms_median"] = lanbench::median(times);
}
BENCHMARK(LossyAssign)
    ->Apply(lanbench::lossShares)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
