// A firmware update of twenty cameras on a test bed whose workstation link is shaped to 100 Mbit/s
// (tc tbf), range(0) cameras at once, the wire losing range(1) % of its frames each way: the wall
// time next to what the link allows (twenty 16 MiB payloads through it, plus one boot), the client's
// and camsim's CPU seconds per MiB sent, and camsim's memory, which must not grow with the images.
// One run per case: each moves 320 MiB. Needs root, as the test bed does.
#include "LossyBed.h"
#include "camera/Addresses.h"
#include "camera/CameraClient.h"
#include "tasks/FirmwareUpdate.h"
#include "testbed/EnterNamespace.h"
#include "testbed/FirmwareCameras.h"
#include "testbed/LanBed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace lumen;

namespace {

constexpr int Cameras = 20;
constexpr int FirstHost = 100;
constexpr std::size_t PayloadBytes = 16u << 20;
constexpr int LinkKbit = 100000;
constexpr int BootMs = 2000;

double processSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct CamsimUsage {
    double cpuSeconds = 0;
    double rssMiB = 0, peakRssMiB = 0;
};

// camsim of the bed's segment 0, found among the processes of its camera namespace; 0 if none.
qint64 camsimPid(const testbed::LanBed& bed) {
    QProcess ip;
    ip.start(QStringLiteral("ip"), {"netns", "pids", bed.value("CAMERA_NS_0")});
    ip.waitForFinished(5000);
    for (const QString& pid : QString::fromUtf8(ip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.trimmed()));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "camsim")
            return pid.trimmed().toLongLong();
    }
    return 0;
}

CamsimUsage camsimUsage(qint64 pid) {
    CamsimUsage usage;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // utime and stime are fields 14 and 15; the name (field 2) may hold spaces, so count after ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            usage.cpuSeconds =
                double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                usage.rssMiB = parts[1].toDouble() / 1024;
            if (parts.size() >= 2 && parts[0] == "VmHWM:")
                usage.peakRssMiB = parts[1].toDouble() / 1024;
        }
    }
    return usage;
}

void FirmwareOverShapedLan(benchmark::State& state) {
    const int parallel = static_cast<int>(state.range(0));
    const int lossPercent = static_cast<int>(state.range(1));
    const firmware::KeyPair signer = firmware::generateKeyPair();
    QTemporaryDir dir;
    const QString imagePath = dir.filePath(QStringLiteral("2.0.0.img"));
    firmware::TrustedKeys trusted;
    trusted.add(QStringLiteral("bench"), signer.publicKey);
    std::optional<tasks::UpdateImage> image;
    try {
        testbed::writeFirmwareImage(signer.secretKey, QStringLiteral("2.0.0"), 2, PayloadBytes, imagePath);
        const tasks::PreparedImage prepared = tasks::prepareImage(imagePath, trusted);
        if (!prepared.image) {
            state.SkipWithError(prepared.problem.toStdString().c_str());
            return;
        }
        image = prepared.image;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    tasks::UpdateSettings settings;
    settings.loginId = settings.password = QStringLiteral("admin");
    settings.parallel = parallel;

    const double sentMiB = double(Cameras) * double(PayloadBytes) / double(1 << 20);
    // What the link itself allows: every payload byte through 100 Mbit/s, then the last camera's boot.
    const double limitSeconds = double(Cameras) * double(PayloadBytes) * 8 / (LinkKbit * 1000.0);
    std::vector<double> seconds;
    int updated = 0;
    double clientCpu = 0, camsimCpu = 0, camsimRss = 0, camsimPeak = 0;
    for (auto _ : state) {
        testbed::LanBed bed(std::vector<nlohmann::json>{
            testbed::firmwareCameras(signer.publicKey, Cameras, FirstHost, "1.0.0", {{"boot_ms", BootMs}})});
        if (!lanbench::lossy(bed, lossPercent, state))
            return;
        if (!bed.fault({QStringLiteral("rate"), QString::number(LinkKbit)})) {
            state.SkipWithError(bed.faultError().toStdString().c_str());
            return;
        }
        const qint64 camsim = camsimPid(bed);
        const CamsimUsage camsimBefore = camsimUsage(camsim);
        const double clientBefore = processSeconds();
        QElapsedTimer took;
        took.start();
        std::vector<tasks::UpdateResult> results;
        {
            testbed::EnterNamespace workstation(bed.value("WORKSTATION_NS"));
            tasks::UpdateControl control;
            const camera::CameraAccessFactory lan = [] {
                return std::make_unique<camera::CameraClient>(camera::ClientSettings::lan());
            };
            results = tasks::updateFirmware(lan, testbed::firmwareCameraList(Cameras, FirstHost), *image,
                                            settings, control);
        }
        seconds.push_back(double(took.elapsed()) / 1000);
        clientCpu += processSeconds() - clientBefore;
        const CamsimUsage camsimAfter = camsimUsage(camsim);
        camsimCpu += camsimAfter.cpuSeconds - camsimBefore.cpuSeconds;
        camsimRss = std::max(camsimRss, camsimAfter.rssMiB);
        camsimPeak = std::max(camsimPeak, camsimAfter.peakRssMiB);
        for (const tasks::UpdateResult& r : results)
            updated += r.ok();
    }
    const double runs = double(state.iterations());
    const double wall = lanbench::median(seconds);
    state.counters["cameras_updated_mean"] = updated / runs;
    state.counters["s_median"] = wall;
    state.counters["s_limit_plus_boot"] = limitSeconds + BootMs / 1000.0;
    state.counters["x_limit_plus_boot"] = wall / (limitSeconds + BootMs / 1000.0);
    state.counters["client_cpu_ms_per_MiB"] = 1000 * clientCpu / runs / sentMiB;
    state.counters["camsim_cpu_ms_per_MiB"] = 1000 * camsimCpu / runs / sentMiB;
    state.counters["camsim_rss_MiB"] = camsimRss;
    state.counters["camsim_peak_rss_MiB"] = camsimPeak;
}
BENCHMARK(FirmwareOverShapedLan)
    ->ArgNames({"parallel", "loss"})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
