// `lumenstride list --watch --json` in LAN mode, as users run it, in the bed's workstation namespace:
// a camera plugged in while it watches is added, one unplugged is gone three searches later, and the
// cameras that stay are never reported again. On a wire losing 5 % of its frames each way it prints
// exactly the lines of a clean wire; at 20 % every line it prints is true. Each run builds its own bed.

#include "../cli/ProgramRun.h"
#include "testbed/EnterNamespace.h"
#include "testbed/LanBed.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace lumen;
using nlohmann::json;
using Json = nlohmann::ordered_json; // the program's key order, so that lines compare as text
using testbed::EnterNamespace;
using testbed::LanBed;

namespace {

const std::vector<std::string> Staying = {"00:05:5D:00:00:01", "00:05:5D:00:00:02", "00:05:5D:00:00:03"};
const std::string Unplugged = "00:05:5D:00:00:04", PluggedIn = "00:05:5D:00:00:05";

json camera(const std::string& mac, int host, bool present = true) {
    return {{"mac", mac}, {"ip", "172.16.0." + std::to_string(host)}, {"present", present}};
}

json segment() {
    json cameras = json::array();
    for (std::size_t i = 0; i < Staying.size(); ++i)
        cameras.push_back(camera(Staying[i], static_cast<int>(i) + 1));
    cameras.push_back(camera(Unplugged, 4));
    cameras.push_back(camera(PluggedIn, 5, false));
    return {{"cameras", cameras}};
}

Json added(const std::string& mac) {
    const int host = mac.back() - '0';
    return {{"event", "added"},
            {"mac", mac},
            {"ip", "172.16.0." + std::to_string(host)},
            {"mask", "255.255.255.0"},
            {"gateway", "192.168.0.1"},
            {"model", "KRV-612"}};
}

// What a clean wire prints. The cameras of a search come in the order of their replies, which lost
// frames may change, so lines are compared as sorted dumps.
std::vector<std::string> cleanLines() {
    std::vector<std::string> lines;
    for (const std::string& mac : Staying)
        lines.push_back(added(mac).dump());
    lines.push_back(added(Unplugged).dump());
    lines.push_back(added(PluggedIn).dump());
    lines.push_back(Json{{"event", "gone"}, {"mac", Unplugged}, {"ip", "172.16.0.4"}}.dump());
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The watching program, its lines read as they come.
class Watching {
public:
    explicit Watching(const QString& workstation) {
        EnterNamespace inside(workstation);
        program_.start(LUMENSTRIDE_PATH, {"list", "--watch", "--json", "--interval", "5"});
        program_.waitForStarted();
    }
    // Reads lines until one holds `wanted` (true) or `timeoutMs` passed (false).
    bool waitFor(const std::string& wanted, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (program_.canReadLine())
                lines_.push_back(program_.readLine().trimmed().toStdString());
            if (std::any_of(lines_.begin(), lines_.end(),
                            [&](const std::string& line) { return line.find(wanted) != std::string::npos; }))
                return true;
            if (deadline.hasExpired() || program_.state() == QProcess::NotRunning)
                return false;
            program_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        }
    }
    // Ends it with SIGTERM; its exit status.
    int stop() {
        program_.terminate();
        if (!program_.waitForFinished(30000) || program_.exitStatus() != QProcess::NormalExit)
            return -1;
        while (program_.canReadLine())
            lines_.push_back(program_.readLine().trimmed().toStdString());
        return program_.exitCode();
    }
    const std::vector<std::string>& lines() const { return lines_; }
    QString err() { return QString::fromUtf8(program_.readAllStandardError()); }

private:
    QProcess program_;
    std::vector<std::string> lines_;
};

void setPresent(const QString& control, const std::string& mac, bool present) {
    const json reply =
        clitest::controlRequest(control, {{"request", "set_camera"}, {"camera", mac}, {"present", present}});
    ASSERT_EQ(reply, (json{{"ok", true}})) << reply.dump();
}

} // namespace

#define REQUIRE_BED(bed) ASSERT_TRUE((bed).ready()) << (bed).why().toStdString()

class WatchLan : public testing::TestWithParam<int> {};

TEST_P(WatchLan, APluggedInCameraIsAddedAndAnUnpluggedOneGoneAndEveryLineIsTrue) {
    const int lossPercent = GetParam();
    LanBed bed(std::vector<json>{segment()});
    REQUIRE_BED(bed);
    if (lossPercent > 0) {
        ASSERT_TRUE(bed.fault({"loss", QString::number(lossPercent)})) << bed.faultError().toStdString();
    }
    const QString control = bed.value("CONTROL_0");
    // Each step waits for what the step before should show, at most a few searches (a search on a
    // lossy wire takes up to 8 s); at 20 % a line that does not come is no lie, and the run goes on.
    constexpr int FewSearchesMs = 60000;

    Watching watching(bed.value("WORKSTATION_NS"));
    const bool exact = lossPercent <= 5;
    bool shown = true;
    for (const std::string& mac : Staying)
        shown = watching.waitFor(added(mac).dump(), FewSearchesMs) && shown;
    shown = watching.waitFor(added(Unplugged).dump(), FewSearchesMs) && shown;
    const std::size_t beforePlugging = watching.lines().size();
    setPresent(control, PluggedIn, true);
    shown = watching.waitFor(added(PluggedIn).dump(), FewSearchesMs) && shown;
    const std::size_t beforeUnplugging = watching.lines().size();
    setPresent(control, Unplugged, false);
    // Gone after three silent searches, 5 s apart: well within 60 s.
    shown = watching.waitFor("\"gone\"", FewSearchesMs) && shown;
    const int exitCode = watching.stop();
    std::printf("%s", qPrintable(watching.err()));
    for (const std::string& line : watching.lines())
        std::printf("%s\n", line.c_str());
    EXPECT_EQ(exitCode, 0);
    if (exact) {
        EXPECT_TRUE(shown);
    }

    std::vector<std::string> lines = watching.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const Json line = Json::parse(lines[i]);
        const std::string mac = line.value("mac", "");
        // Only the unplugged camera may go, once unplugged; the plugged-in one is added once plugged in.
        if (line["event"] == "gone") {
            EXPECT_EQ(mac, Unplugged);
            EXPECT_GE(i, beforeUnplugging);
        } else {
            EXPECT_EQ(line, added(mac)) << "no camera changed";
        }
        if (mac == PluggedIn) {
            EXPECT_GE(i, beforePlugging);
        }
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end()) << "a line twice";
    if (exact) {
        EXPECT_EQ(lines, cleanLines());
    }
}

INSTANTIATE_TEST_SUITE_P(Loss, WatchLan, testing::Values(0, 5, 20),
                         [](const auto& info) { return "Percent" + std::to_string(info.param); });
