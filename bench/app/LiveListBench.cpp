// The main window's live list over a long run: 500 cameras on camsim (answering a search after a
// random 0-250 ms), the list refreshing every 5 s, and a change every second made through camsim's
// control socket, in turn a camera plugged in, one unplugged and one moved. Measured:
//   - from a change to the list showing it: a join or a move as its row (goal: at most the interval
//     plus the replies' spread), an unplugged camera greyed (three silent refreshes by design);
//   - the longest gap of a 5 ms heartbeat on the user-interface thread (goal < 50 ms);
//   - discovery datagrams each refresh sent (goal: one per interface, here one segment);
//   - resident memory once the first list is there and at the end (goal: growth < 5 MB).
//   app_live_list_bench [--seconds N]   (default 600)

#include "CamsimProcess.h"
#include "app/FormatMAC.h"
#include "app/FrmMain.h"
#include "app/Program.h"
#include "app/Text.h"
#include "camera/Addresses.h"
#include "camera/CameraClient.h"
#include "camera/ClientSettings.h"
#include "forms/QtServices.h"
#include "forms/RecordingServices.h"
#include "wizard/Windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace lumen;

constexpr int Cameras = 500;
constexpr int Spares = 60; // unplugged at the start, plugged in one by one
constexpr int RefreshSeconds = 5;
constexpr int BeatMs = 5;
// This is the upper end of each camera's random reply delay, written into the scenario below.
constexpr int ReplySpreadMs = 250;

// The camera index becomes the last two MAC bytes in upper-case hex. For example, n = 300 gives
// "00:05:5D:30:01:2C".
QString macOf(int n) {
    return QStringLiteral("00:05:5D:30:%1:%2")
        .arg(n / 256, 2, 16, QLatin1Char('0'))
        .arg(n % 256, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString ipOf(int n) {
    return QStringLiteral("10.%1.%2.%3").arg(1 + n / 60000).arg(n / 250 % 240).arg(1 + n % 250);
}

// Every camera and spare is written to the scenario, and only the first Cameras are marked
// present. Spares exist from the start so the control socket can plug them in later.
std::string segment() {
    nlohmann::json cameras = nlohmann::json::array();
    for (int n = 0; n < Cameras + Spares; ++n)
        cameras.push_back({{"mac", macOf(n).toStdString()},
                           {"ip", ipOf(n).toStdString()},
                           {"reply_delay_ms", {0, ReplySpreadMs}},
                           {"present", n < Cameras}});
    return nlohmann::json{{"cameras", cameras}}.dump();
}

// Sends one JSON request as a line, then reads until a newline arrives or 5 s pass with nothing
// new. It throws unless the reply contains "ok".
void control(const QString& path, const nlohmann::json& request) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000))
        throw std::runtime_error("camsim's control socket does not answer");
    socket.write(QByteArray::fromStdString(request.dump() + "\n"));
    socket.flush();
    QByteArray line;
    while (!line.endsWith('\n') && socket.waitForReadyRead(5000))
        line += socket.readAll();
    if (!line.contains("\"ok\""))
        throw std::runtime_error("camsim refused " + request.dump() + ": " + line.toStdString());
}

// Reads a line such as "VmRSS:   12345 kB" and returns 12345. It returns -1 if /proc cannot be
// read or the line is missing.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// The discovery datagrams of every search again the window's refreshes made.
struct RefreshCounts {
    std::mutex mutex;
    // Holds one entry per SearchAgain call: the datagram count of that search.
    std::vector<qint64> datagrams;
};

class CountingClient final : public camera::CameraClient {
public:
    CountingClient(const camera::ClientSettings& settings, std::shared_ptr<RefreshCounts> counts)
        : CameraClient(settings), counts_(std::move(counts)) {}
    void SearchAgain(const std::vector<camera::wire::Mac>& expected) override {
        // The base search runs first, so lastSearch() already describes this search when its count
        // is recorded.
        CameraClient::SearchAgain(expected);
        std::lock_guard lock(counts_->mutex);
        counts_->datagrams.push_back(lastSearch().datagramsSent);
    }

private:
    std::shared_ptr<RefreshCounts> counts_;
};

struct Change {
    enum Kind { Join, Leave, Move } kind;
    int camera;
    QString ip; // where the row must show it (Join, Move)
    // This is re-stamped after the control request returns, so the measured latency excludes the
    // control round trip.
    qint64 madeMs;
};

// The index is min(size - 1, share × size) after sorting. With 10 values, 0.5 picks index 5 and
// 0.95 picks index 9. An empty input gives -1.
qint64 percentile(std::vector<qint64> values, double share) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * double(values.size())))];
}

// pending is the number of changes of this kind the list had still not shown when the run ended.
void printLatencies(const char* what, const std::vector<qint64>& ms, int pending) {
    std::printf("%-34s %4zu seen (%d not yet): median %5lld ms, 95th %5lld ms, longest %5lld ms\n", what,
                ms.size(), pending, static_cast<long long>(percentile(ms, 0.5)),
                static_cast<long long>(percentile(ms, 0.95)),
                static_cast<long long>(ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end())));
}

int run(int seconds) {
    QTemporaryFile scenario;
    const std::string json = segment();
    if (!scenario.open() || scenario.write(json.data(), qint64(json.size())) != qint64(json.size()))
        throw std::runtime_error("cannot write the scenario file");
    scenario.flush();
    QTemporaryDir folder;
    const QString controlPath = folder.filePath(QStringLiteral("control.sock"));
    // The control socket lives in a temporary folder so each run gets its own path.
    bench::CamsimProcess camsim(LUMEN_CAMSIM, scenario.fileName(), {"--control", controlPath});

    forms::RecordingServices recorders;
    // Refresh is enabled through the recorded settings, which are handed to the program below.
    recorders.settings->setValue(QStringLiteral("list/refresh"), true);
    recorders.settings->setValue(QStringLiteral("list/refreshSeconds"), RefreshSeconds);
    const auto settings = *camera::ClientSettings::fromSegmentArgument(camsim.endpoint());
    auto counts = std::make_shared<RefreshCounts>();
    forms::Services services = forms::qtServices(
        [settings, counts] { return std::make_unique<CountingClient>(settings, counts); }, recorders.network);
    services.messages = recorders.messages;
    services.settings = recorders.settings;
    app::Program program(std::move(services), wizard::registerWindows);
    auto& main = program.forms.form<app::FrmMain>();

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    program.start();
    // Waits until all 500 cameras are listed and no search is still running. Only then are the
    // memory baseline and the time to the first list taken.
    while (program.state.CamCount < Cameras || main.searching())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const long rssStart = residentKiB();
    const qint64 listedAt = clock.elapsed();

    // Where each camera stands, for the changes to come: plugged in or not, and its address.
    std::vector<bool> present(Cameras + Spares, false);
    std::vector<QString> ip(Cameras + Spares);
    for (int n = 0; n < Cameras + Spares; ++n) {
        present[n] = n < Cameras;
        ip[n] = ipOf(n);
    }
    // Joins plug in the spares, then the cameras unplugged longest ago (greyed by then); leaves take
    // every third camera in turn, moves the next ones, round and round.
    int nextSpare = Cameras, nextLeave = 0, nextMove = 1, movedTo = 0, kind = 0;
    // The oldest unplugged camera is at the front, which is what a later join re-plugs.
    std::deque<std::pair<int, qint64>> unplugged; // camera, when
    // Holds the changes the list has not shown yet. The watcher removes each one once it is seen.
    std::deque<Change> pending;
    std::vector<qint64> joinMs, moveMs, leaveMs;
    const auto plug = [&](int camera, bool in) {
        control(controlPath,
                {{"request", "set_camera"}, {"camera", macOf(camera).toStdString()}, {"present", in}});
        present[camera] = in;
    };

    QTimer changer;
    changer.setInterval(1000);
    QObject::connect(&changer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // kind++ % 3 cycles Join, Leave, Move, one change per second.
        Change c{Change::Kind(kind++ % 3), 0, {}, now};
        if (c.kind == Change::Join) {
            // The 60 spares are plugged in first, covering the first 60 joins. After that a join
            // re-plugs a camera only if it has been unplugged for over 30 s; otherwise the slot
            // becomes a move.
            if (nextSpare < Cameras + Spares) {
                c.camera = nextSpare++;
            } else if (!unplugged.empty() && now - unplugged.front().second > 30000) {
                c.camera = unplugged.front().first;
                unplugged.pop_front();
            } else {
                c.kind = Change::Move;
            }
        }
        if (c.kind == Change::Join) {
            plug(c.camera, true);
            c.ip = ip[c.camera];
        } else if (c.kind == Change::Leave) {
            // Cameras - Cameras % 3 is 498, so leaves walk 0, 3, …, 495 and wrap to 0. Spares
            // never leave, and cameras that are already unplugged are skipped.
            while (!present[nextLeave])
                nextLeave = (nextLeave + 3) % (Cameras - Cameras % 3);
            c.camera = nextLeave;
            nextLeave = (nextLeave + 3) % (Cameras - Cameras % 3);
            plug(c.camera, false);
            unplugged.emplace_back(c.camera, now);
        } else {
            c.camera = nextMove;
            // Moves walk 1, 4, …, 499 and then wrap to 1. Because these are indices one above a
            // multiple of 3, a moved camera is never one that leaves.
            nextMove = nextMove + 3 < Cameras ? nextMove + 3 : 1;
            c.ip = QStringLiteral("10.200.%1.%2").arg(movedTo / 250).arg(1 + movedTo % 250);
            ++movedTo;
            control(controlPath, {{"request", "set_camera"},
                                  {"camera", macOf(c.camera).toStdString()},
                                  {"ip", c.ip.toStdString()}});
            ip[c.camera] = c.ip;
        }
        c.madeMs = clock.elapsed();
        pending.push_back(c);
    });

    // What the list shows now, by MAC as it displays one: the address and whether it is greyed.
    const auto shown = [&] {
        // Column 0 is the MAC key, column 1 is the address, and a column 3 starting with "silent
        // since" marks the row as greyed.
        std::map<QString, std::pair<QString, bool>> rows;
        for (int r = 0; r < main.List->RowCount(); ++r)
            rows[app::TrimSpaces(main.List->CellText(r, 0))] = {
                app::TrimSpaces(main.List->CellText(r, 1)),
                main.List->CellText(r, 3).startsWith(QStringLiteral("silent since"))};
        return rows;
    };
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (pending.empty())
            return;
        // The rows are read only while changes are pending, at most once every 20 ms, which is
        // also the resolution of the latencies.
        const auto rows = shown();
        const qint64 now = clock.elapsed();
        std::erase_if(pending, [&](const Change& c) {
            // The MAC is converted with parseMac, decimalMac and FormatMAC so it matches the text
            // the list shows in column 0.
            const auto row =
                rows.find(app::FormatMAC(camera::decimalMac(*camera::parseMac(macOf(c.camera)))));
            // A leave counts as seen once its row is greyed. A join or move counts only when the
            // row is not greyed and shows the target address.
            const bool seen = row != rows.end() &&
                              (c.kind == Change::Leave ? row->second.second
                                                       : !row->second.second && row->second.first == c.ip);
            if (seen)
                (c.kind == Change::Join   ? joinMs
                 : c.kind == Change::Move ? moveMs
                                          : leaveMs)
                    .push_back(now - c.madeMs);
            return seen;
        });
    });

    // A gap is the time between two beat callbacks. Any gap over 50 ms is counted as well as
    // feeding the longest gap.
    qint64 lastBeat = clock.elapsed(), longestGap = 0, gapsOver50 = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(BeatMs);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastBeat);
        gapsOver50 += now - lastBeat > 50 ? 1 : 0;
        lastBeat = now;
    });
    // The run ends after the given seconds. Since the changer fires every 1000 ms, the first
    // change comes about a second in.
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    changer.start();
    watcher.start();
    beat.start();
    loop.exec();
    const long rssEnd = residentKiB();

    std::printf("%d cameras, refresh every %d s, a change a second, %d s (first list after %lld ms)\n",
                Cameras, RefreshSeconds, seconds, static_cast<long long>(listedAt));
    printLatencies("join -> row", joinMs, int(std::count_if(pending.begin(), pending.end(), [](auto& c) {
                       return c.kind == Change::Join;
                   })));
    printLatencies(
        "move -> row at new address", moveMs,
        int(std::count_if(pending.begin(), pending.end(), [](auto& c) { return c.kind == Change::Move; })));
    printLatencies(
        "unplugged -> row greyed", leaveMs,
        int(std::count_if(pending.begin(), pending.end(), [](auto& c) { return c.kind == Change::Leave; })));
    std::printf("longest user-interface gap: %lld ms (%lld gaps over 50 ms)\n",
                static_cast<long long>(longestGap), static_cast<long long>(gapsOver50));
    {
        std::lock_guard lock(counts->mutex);
        // The list is copied under the lock before computing the median and maximum.
        std::vector<qint64> d = counts->datagrams;
        std::printf("refreshes: %zu, discovery datagrams each: median %lld, most %lld\n", d.size(),
                    static_cast<long long>(percentile(d, 0.5)),
                    static_cast<long long>(d.empty() ? -1 : *std::max_element(d.begin(), d.end())));
    }
    std::printf("resident memory: %ld KiB with the first list, %ld KiB at the end (growth %ld KiB)\n",
                rssStart, rssEnd, rssEnd - rssStart);
    // Only the first recorded message is printed.
    if (!recorders.messages->shown.empty())
        std::printf("message shown: %s\n", recorders.messages->shown.front().text.toStdString().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // An existing platform choice is kept; otherwise offscreen is used so no window needs a
    // display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    int seconds = 600;
    // The loop stops before the last argument, so a trailing --seconds with no value is ignored.
    // Values below 10 become 10.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seconds")
            seconds = std::max(10, std::atoi(argv[i + 1]));
    try {
        // Any exception from the simulator, the control socket or the scenario file is reported
        // here and exits with 1.
        return run(seconds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "app_live_list_bench: %s\n", error.what());
        return 1;
    }
}
