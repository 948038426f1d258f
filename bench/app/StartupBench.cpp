// Cold start of the program to a filled list of 10 simulated cameras, and its memory at rest.
//   app_bench [google-benchmark flags]
// The one cold start is measured once, before the repeated benchmarks: from the creation of the Qt
// application to the main window showing all ten cameras. The benchmark then repeats the main
// window's fresh load (what every return from an apply does) against the same segment.

#include "CamsimProcess.h"
#include "app/Program.h"
#include "camera/CameraClient.h"
#include "camera/ClientSettings.h"
#include "forms/RecordingServices.h"
#include "wizard/Windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

lumen::camera::ClientSettings segmentSettings;

std::unique_ptr<lumen::app::Program> startProgram() {
    lumen::forms::RecordingServices recorders;
    const auto settings = segmentSettings;
    auto program = std::make_unique<lumen::app::Program>(
        recorders.bundle([settings] { return std::make_unique<lumen::camera::CameraClient>(settings); }),
        lumen::wizard::registerWindows);
    program->start();
    return program;
}

// Resident memory of this process in KiB, from /proc.
long residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void BM_MainWindowReloadToFilledList(benchmark::State& state) {
    for (auto _ : state) {
        auto program = startProgram();
        if (program->state.CamCount != 10)
            state.SkipWithError("the list does not show the 10 cameras");
        state.PauseTiming();
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowReloadToFilledList)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const long before = residentKiB();
    QElapsedTimer cold;
    cold.start();
    QApplication application(argc, argv);
    lumen::bench::CamsimProcess camsim(LUMEN_CAMSIM, LUMEN_BENCH_DIR "/ten-cameras.json");
    segmentSettings = *lumen::camera::ClientSettings::fromSegmentArgument(camsim.endpoint());
    const qint64 simulatorReady = cold.elapsed();

    auto program = startProgram();
    const qint64 filled = cold.elapsed();
    QCoreApplication::processEvents();
    std::printf("cold start to a filled list of %d cameras: %lld ms (simulator start %lld ms included)\n",
                program->state.CamCount, static_cast<long long>(filled), static_cast<long long>(simulatorReady));
    std::printf("memory at rest with the list shown: %ld KiB resident (%ld KiB before Qt started)\n", residentKiB(),
                before);
    program.reset();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
