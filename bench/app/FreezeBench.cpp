// How long the windows stop answering while the program talks to cameras: a heartbeat timer on the
// user-interface thread beats every 5 ms, and the longest gap between two beats is what a user sees
// as a frozen window. Measured against camsim with the program's own services (message boxes and
// settings aside, which are recorded), for
//   (a) the main window's search of 250 cameras that answer after 0-250 ms (its load, then Search),
//   (b) the account page's login at libsodium's interactive cost (64 MiB, the program's own),
//   (c) the address page asking whether a silent address is in use.
//   app_freeze_bench [--runs N]      (default 3 runs of each)
// A gap above 50 ms is a visible freeze.

#include "CamsimProcess.h"
#include "app/FrmMain.h"
#include "app/Program.h"
#include "camera/CameraClient.h"
#include "camera/ClientSettings.h"
#include "forms/QtServices.h"
#include "forms/RecordingServices.h"
#include "pages/FrmSetIPAddress.h"
#include "pages/FrmSetPassword.h"
#include "wizard/Windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace lumen;

constexpr int BeatMs = 5;
constexpr int FreezeLimitMs = 50;

struct Measure {
    qint64 longestGapMs = 0;
    qint64 tookMs = 0;
};

// Runs `action` from the event loop and beats until `done` says the work it started has ended.
Measure heartbeatDuring(const std::function<void()>& action, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    Measure m;
    qint64 lastBeat = 0;
    qint64 actedAt = -1;
    QEventLoop loop;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(BeatMs);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        m.longestGapMs = std::max(m.longestGapMs, now - lastBeat);
        lastBeat = now;
        if (actedAt >= 0 && done()) {
            m.tookMs = now - actedAt;
            loop.quit();
        }
    });
    QTimer::singleShot(3 * BeatMs, [&] {
        actedAt = clock.elapsed();
        action();
    });
    QTimer::singleShot(120000, &loop, [&] { throw std::runtime_error("the work did not end within 120 s"); });
    beat.start();
    loop.exec();
    return m;
}

QString writeScenario(QTemporaryFile& file, const std::string& json) {
    if (!file.open() || file.write(json.data(), static_cast<qint64>(json.size())) != qint64(json.size()))
        throw std::runtime_error("cannot write a scenario file");
    file.flush();
    return file.fileName();
}

// 250 cameras on the segment, each answering a search after a random 0-250 ms.
std::string manyCameras() {
    std::string json = R"({"cameras": [)";
    for (int i = 0; i < 250; ++i) {
        char camera[160];
        std::snprintf(
            camera, sizeof camera,
            R"(%s{"mac": "00:05:5D:20:%02X:%02X", "ip": "192.168.%d.%d", "reply_delay_ms": [0, 250]})",
            i ? ", " : "", i / 256, i % 256 + 1, 1 + i / 200, 10 + i % 200);
        json += camera;
    }
    return json + "]}";
}

// One camera whose stored key costs what the program itself asks, and no device at .77.
const std::string OneCostlyCamera = R"({"cameras": [
  {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "kdf_ops": 2, "kdf_mem": 67108864}]})";

struct Bench {
    forms::RecordingServices recorders;
    std::unique_ptr<app::Program> program;

    explicit Bench(const QString& endpoint) {
        const auto settings = *camera::ClientSettings::fromSegmentArgument(endpoint);
        forms::Services services = forms::qtServices(
            [settings] { return std::make_unique<camera::CameraClient>(settings); }, recorders.network);
        services.messages = recorders.messages;
        services.settings = recorders.settings;
        program = std::make_unique<app::Program>(std::move(services), wizard::registerWindows);
    }
    app::FrmMain& main() { return program->forms.form<app::FrmMain>(); }
    bool idle() const { return program->forms.backgroundWork() == 0; }
    bool shows(const char* window) const { return program->forms.visibleForms().contains(window); }
    void noMessages() const {
        if (!recorders.messages->shown.empty())
            throw std::runtime_error("unexpected message: " +
                                     recorders.messages->shown.front().text.toStdString());
    }
};

void print(const char* what, int run, const Measure& m) {
    std::printf("%-46s run %d: longest gap %5lld ms, work took %5lld ms%s\n", what, run,
                static_cast<long long>(m.longestGapMs), static_cast<long long>(m.tookMs),
                m.longestGapMs > FreezeLimitMs ? "  (frozen)" : "");
}

void searchManyCameras(const QString& camsimPath, int runs) {
    QTemporaryFile scenario;
    lumen::bench::CamsimProcess camsim(camsimPath, writeScenario(scenario, manyCameras()));
    for (int run = 1; run <= runs; ++run) {
        Bench bench(camsim.endpoint());
        const auto listed = [&] { return bench.idle() && bench.program->state.CamCount == 250; };
        print("(a) main window loads, searching 250 cameras", run,
              heartbeatDuring([&] { bench.program->start(); }, listed));
        bench.noMessages();
        // A fresh count, so that a click that started nothing cannot pass for a finished search.
        bench.program->state.CamCount = 0;
        print("(a) Search button, 250 cameras", run,
              heartbeatDuring([&] { bench.main().CmdReSearch->click(); }, listed));
        bench.noMessages();
    }
}

void loginAndProbe(const QString& camsimPath, int runs) {
    QTemporaryFile scenario;
    lumen::bench::CamsimProcess camsim(camsimPath, writeScenario(scenario, OneCostlyCamera));
    for (int run = 1; run <= runs; ++run) {
        Bench bench(camsim.endpoint());
        bench.program->start();
        heartbeatDuring([] {}, [&] { return bench.idle() && bench.program->state.CamCount == 1; });
        bench.main().List->userClickRow(0);
        bench.main().CmdWizard->click();
        auto& account = bench.program->forms.form<pages::FrmSetPassword>();
        account.TxtOldSysAdminID->userType("admin");
        account.TxtOldPassword->userType("admin");
        print("(b) account page login, 64 MiB key stretching", run,
              heartbeatDuring([&] { account.CmdNext->click(); },
                              [&] { return bench.idle() && bench.shows("FrmSetIPAddress"); }));
        bench.noMessages();
        auto& address = bench.program->forms.form<pages::FrmSetIPAddress>();
        address.TxtIPAddress->userType("192.168.0.77");
        address.TxtSubnetMask->userType("255.255.255.0");
        address.TxtGateway->userType("");
        print("(c) address page probes a silent address", run,
              heartbeatDuring([&] { address.CmdNext->click(); },
                              [&] { return bench.idle() && bench.shows("FrmsetLanEnd"); }));
        bench.noMessages();
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    try {
        searchManyCameras(LUMEN_CAMSIM, runs);
        loginAndProbe(LUMEN_CAMSIM, runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "app_freeze_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
