// `lumenstride list --watch` in process: a script stands for the time between searches, changing the
// segment there and ending the watch when it has no step left, so that each search's lines are known
// exactly and nothing waits for an interval.
#include "cli/WatchCommand.h"
#include "../camera/SimFixture.h"
#include "cli/ListCommand.h"
#include "kit/FakeSegment.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace lumen;
using nlohmann::json;
// A printed JSON line: its keys in the order printed, so that lines compare as text.
using Line = nlohmann::ordered_json;

namespace {

const QString A = "00:05:5D:01:02:03", B = "00:05:5D:01:02:04", C = "00:05:5D:01:02:05";

// Each wait runs the next step, after noting what the search before it printed.
class Script : public cli::WatchStop {
public:
    Script(const std::ostringstream& out, std::vector<std::function<void()>> steps)
        : out_(out), steps_(std::move(steps)) {}
    bool stopped() const override { return false; }
    bool waitUntil(const QDeadlineTimer&) override {
        noteSearch();
        if (next_ == steps_.size())
            return false;
        steps_[next_++]();
        return true;
    }
    // What each search printed, in order.
    std::vector<std::string> searches;

private:
    void noteSearch() {
        const std::string all = out_.str();
        searches.push_back(all.substr(printed_));
        printed_ = all.size();
    }
    const std::ostringstream& out_;
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0, printed_ = 0;
};

struct Watched {
    int exitCode = -1;
    std::vector<std::string> searches; // what each search printed
    std::string err;
};

Watched watch(const camera::CameraAccessFactory& cameras, const cli::WatchRequest& request,
              std::vector<std::function<void()>> steps) {
    std::ostringstream out, err;
    Script script(out, std::move(steps));
    Watched watched;
    watched.exitCode = cli::runWatch(cameras, request, script, out, err);
    watched.searches = script.searches;
    watched.err = err.str();
    return watched;
}

std::string jsonLines(std::initializer_list<Line> objects) {
    std::string lines;
    for (const Line& object : objects)
        lines += object.dump() + "\n";
    return lines;
}

} // namespace

// A plugged in, moved, address-sharing and unplugged camera, as text and as JSON Lines: a camera
// plugged in shows at the next search, a move as the old and new address, a second device at an
// address as a clash naming both, an unplugged camera as gone at the third search it is silent in.
TEST(WatchCommand, EachSearchPrintsWhatChangedSinceTheOneBefore) {
    simtest::SimSegment segment(json::parse(R"({"cameras": [
      {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "model": "KRV-612W"},
      {"mac": "00:05:5D:01:02:04", "ip": "192.168.0.30"},
      {"mac": "00:05:5D:01:02:05", "ip": "192.168.0.40", "present": false}
    ]})"));
    sim::Simulator& sim = segment.sim;
    const auto steps = [&] {
        return std::vector<std::function<void()>>{
            [&] { sim.setCamera(C, std::nullopt, true); },
            [&] { sim.setCamera(A, std::nullopt, std::nullopt, "192.168.0.50"); },
            [&] { sim.setCamera(B, std::nullopt, std::nullopt, "192.168.0.50"); },
            [&] { sim.setCamera(C, std::nullopt, false); },
            [] {},
            [] {},
        };
    };
    const auto reset = [&] {
        sim.setCamera(A, std::nullopt, std::nullopt, "192.168.0.20");
        sim.setCamera(B, std::nullopt, std::nullopt, "192.168.0.30");
        sim.setCamera(C, std::nullopt, false);
    };
    const auto cameras = [&segment] { return segment.client(); };

    const Watched text = watch(cameras, cli::WatchRequest{false, {}, {}}, steps());
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.searches, (std::vector<std::string>{
                                 "added 00:05:5D:01:02:03 192.168.0.20 KRV-612W\n"
                                 "added 00:05:5D:01:02:04 192.168.0.30 KRV-612\n",
                                 "added 00:05:5D:01:02:05 192.168.0.40 KRV-612\n",
                                 "changed 00:05:5D:01:02:03 ip 192.168.0.20 -> 192.168.0.50\n",
                                 "changed 00:05:5D:01:02:04 ip 192.168.0.30 -> 192.168.0.50\n"
                                 "clash 192.168.0.50 00:05:5D:01:02:03 00:05:5D:01:02:04\n",
                                 "",
                                 "",
                                 "gone 00:05:5D:01:02:05 192.168.0.40\n",
                             }));

    reset();
    const Watched lines = watch(cameras, cli::WatchRequest{true, {}, {}}, steps());
    EXPECT_EQ(lines.exitCode, 0);
    EXPECT_EQ(lines.err, "");
    const auto added = [](const QString& mac, const char* ip, const char* model) {
        return Line{{"event", "added"},        {"mac", mac.toStdString()}, {"ip", ip},
                    {"mask", "255.255.255.0"}, {"gateway", "192.168.0.1"}, {"model", model}};
    };
    const auto moved = [](const QString& mac, const char* from, const char* to) {
        return Line{{"event", "changed"}, {"mac", mac.toStdString()}, {"changes", {{"ip", {from, to}}}}};
    };
    EXPECT_EQ(
        lines.searches,
        (std::vector<std::string>{
            jsonLines({added(A, "192.168.0.20", "KRV-612W"), added(B, "192.168.0.30", "KRV-612")}),
            jsonLines({added(C, "192.168.0.40", "KRV-612")}),
            jsonLines({moved(A, "192.168.0.20", "192.168.0.50")}),
            jsonLines(
                {moved(B, "192.168.0.30", "192.168.0.50"),
                 {{"event", "clash"}, {"ip", "192.168.0.50"}, {"macs", {A.toStdString(), B.toStdString()}}}}),
            "",
            "",
            jsonLines({{{"event", "gone"}, {"mac", C.toStdString()}, {"ip", "192.168.0.40"}}}),
        }));
}

// A device's texts cannot rewrite the terminal in text mode, and reach a script unchanged in JSON; an
// empty value keeps its place in a text line. Several fields changed at once: one text line each,
// one JSON object for all.
TEST(WatchCommand, DeviceTextsArePrintableInTextAndExactInJson) {
    test::FakeSegment segment;
    segment.cameras = {test::cameraAt(3, "10.0.0.7")};
    segment.cameras[0].model = "KRV\x1b[2J\r\n\u202e612";
    segment.cameras[0].gateway = "";
    const auto reconfigure = [&] {
        segment.cameras[0].mask = "255.255.0.0";
        segment.cameras[0].gateway = "10.0.0.1";
    };

    const Watched text = watch(segment.factory(), cli::WatchRequest{false, {}, {}}, {reconfigure});
    EXPECT_EQ(text.searches, (std::vector<std::string>{
                                 "added 00:05:5D:01:02:03 10.0.0.7 KRV?[2J???612\n",
                                 "changed 00:05:5D:01:02:03 mask 255.255.255.0 -> 255.255.0.0\n"
                                 "changed 00:05:5D:01:02:03 gateway \"\" -> 10.0.0.1\n",
                             }));

    segment.cameras[0].mask = "255.255.255.0";
    segment.cameras[0].gateway = "";
    const Watched lines = watch(segment.factory(), cli::WatchRequest{true, {}, {}}, {reconfigure});
    ASSERT_EQ(lines.searches.size(), 2u);
    EXPECT_EQ(lines.searches[0].find_first_of("\x1b\r"), std::string::npos) << lines.searches[0];
    EXPECT_EQ(json::parse(lines.searches[0]), (json{{"event", "added"},
                                                    {"mac", "00:05:5D:01:02:03"},
                                                    {"ip", "10.0.0.7"},
                                                    {"mask", "255.255.255.0"},
                                                    {"gateway", ""},
                                                    {"model", "KRV\x1b[2J\r\n\u202e612"}}));
    EXPECT_EQ(lines.searches[1],
              jsonLines({{{"event", "changed"},
                          {"mac", "00:05:5D:01:02:03"},
                          {"changes",
                           {{"mask", {"255.255.255.0", "255.255.0.0"}}, {"gateway", {"", "10.0.0.1"}}}}}}));
}

// A search that cannot run is said and the watch goes on; it tells nothing about the cameras, so
// three of them in a row make no camera gone. A note is said once, not at every search.
TEST(WatchCommand, LaterFailedSearchesAreReportedAndTheWatchGoesOn) {
    test::FakeSegment segment;
    segment.cameras = {test::cameraAt(3, "10.0.0.7")};
    segment.note = "2 more devices answered.";
    const auto failing = [&] { segment.failing = "Search"; };
    const Watched watched = watch(segment.factory(), cli::WatchRequest{false, {}, {}},
                                  {failing, [] {}, [] {}, [&] { segment.failing.clear(); }, [] {}});
    EXPECT_EQ(watched.exitCode, 0);
    EXPECT_EQ(watched.searches,
              (std::vector<std::string>{"added 00:05:5D:01:02:03 10.0.0.7 KRV-612\n", "", "", "", "", ""}));
    EXPECT_EQ(watched.err, "lumenstride: 2 more devices answered.\n"
                           "lumenstride: The camera did not answer Search. Check that it is on.\n"
                           "lumenstride: The camera did not answer Search. Check that it is on.\n"
                           "lumenstride: The camera did not answer Search. Check that it is on.\n");
}

// When the very first search cannot run, nothing is being watched: the command ends as `list` does.
TEST(WatchCommand, AFirstSearchThatCannotRunEndsTheWatchWithTheFailure) {
    test::FakeSegment segment;
    segment.failing = "Search";
    struct Row {
        const char* why;
        camera::CameraAccessFactory cameras;
        std::string err;
    };
    const Row rows[] = {
        {"no camera answered the search itself", segment.factory(),
         "lumenstride: The camera did not answer Search. Check that it is on.\n"},
        {"the machine cannot search",
         []() -> std::unique_ptr<camera::CameraAccess> {
             throw std::runtime_error("cannot open a UDP socket: Permission denied");
         },
         "lumenstride: The search could not run: cannot open a UDP socket: Permission denied\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const Watched watched = watch(row.cameras, cli::WatchRequest{}, {[] {}});
        EXPECT_EQ(watched.exitCode, cli::SearchFailedExitCode);
        EXPECT_TRUE(watched.searches.empty());
        EXPECT_EQ(watched.err, row.err);
    }
}

// A camera behind a router answers only at its address: each search asks the ranges again, so it
// stays listed rather than going silent.
TEST(WatchCommand, CamerasOfTheRangesAreAskedAtEverySearch) {
    simtest::SimSegment segment(json::parse(R"({"cameras": [
      {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"},
      {"mac": "00:05:5D:01:02:0B", "ip": "10.20.1.3", "gateway": "10.20.1.1", "behind_router": true}
    ]})"));
    QString error;
    const auto ranges = camera::parseAddressRanges({"10.20.1.0/29"}, &error).value();
    const Watched watched = watch([&segment] { return segment.client(); },
                                  cli::WatchRequest{false, ranges, {}}, {[] {}, [] {}, [] {}});
    EXPECT_EQ(watched.exitCode, 0);
    EXPECT_EQ(watched.err, "");
    EXPECT_EQ(watched.searches, (std::vector<std::string>{"added 00:05:5D:01:02:03 192.168.0.20 KRV-612\n"
                                                          "added 00:05:5D:01:02:0B 10.20.1.3 KRV-612\n",
                                                          "", "", ""}));
}
