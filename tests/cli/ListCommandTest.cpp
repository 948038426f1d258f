// `lumenstride list` in process: its table and JSON against the simulator over loopback, and what it
// says when the search has a note or fails.
#include "cli/ListCommand.h"
#include "../camera/SimFixture.h"
#include "kit/FakeSegment.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace lumen;
using nlohmann::json;

namespace {

// The factory address, a foreign subnet with hex letters in the MAC and a model the main window
// leaves out, a device the main window does not list: all three are in the inventory.
const json kSegment = json::parse(R"({
  "cameras": [
    {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"},
    {"mac": "00:05:5D:0A:0B:0C", "ip": "10.1.2.3", "mask": "255.0.0.0", "gateway": "10.0.0.1",
     "model": "KRV-Q271-W"},
    {"mac": "00:05:5D:0A:0B:0D", "ip": "192.168.0.50", "flags": "0000011100", "answers": false}
  ]
})");

struct Printed {
    int exitCode = -1;
    std::string out, err;
};

Printed listWith(const camera::CameraAccessFactory& cameras, const cli::ListRequest& request) {
    std::ostringstream out, err;
    Printed printed;
    printed.exitCode = cli::runList(cameras, request, out, err);
    printed.out = out.str();
    printed.err = err.str();
    return printed;
}

Printed listSimulated(bool json) {
    simtest::SimSegment segment(kSegment);
    return listWith([&segment] { return segment.client(); }, cli::ListRequest{json, {}, false});
}

std::vector<camera::AddressRange> ranges(const QStringList& texts) {
    QString error;
    return camera::parseAddressRanges(texts, &error).value();
}

} // namespace

TEST(ListCommand, JsonHoldsEveryDeviceWithTheDocumentedKeys) {
    const Printed printed = listSimulated(true);
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(json::parse(printed.out), json::parse(R"([
      {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "mask": "255.255.255.0", "gateway": "192.168.0.1",
       "model": "KRV-612", "assigned": false, "interface": ""},
      {"mac": "00:05:5D:0A:0B:0C", "ip": "10.1.2.3", "mask": "255.0.0.0", "gateway": "10.0.0.1",
       "model": "KRV-Q271-W", "assigned": true, "interface": ""},
      {"mac": "00:05:5D:0A:0B:0D", "ip": "192.168.0.50", "mask": "255.255.255.0", "gateway": "192.168.0.1",
       "model": "KRV-612", "assigned": true, "interface": ""}
    ])"));
}

TEST(ListCommand, TableAlignsItsColumnsUnderAHeader) {
    const Printed printed = listSimulated(false);
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out,
              "MAC                IP            MASK           GATEWAY      MODEL       ASSIGNED  INTERFACE\n"
              "00:05:5D:01:02:03  192.168.0.20  255.255.255.0  192.168.0.1  KRV-612     no\n"
              "00:05:5D:0A:0B:0C  10.1.2.3      255.0.0.0      10.0.0.1     KRV-Q271-W  yes\n"
              "00:05:5D:0A:0B:0D  192.168.0.50  255.255.255.0  192.168.0.1  KRV-612     yes\n");
}

TEST(ListCommand, NotesAndFailuresGoToStandardErrorWithTheExitStatus) {
    test::FakeCamera onLan;
    onLan.mac = "0.5.93.1.2.3";
    onLan.ip = "10.0.0.7";
    test::FakeCamera hostile = onLan;
    hostile.model = "KRV\x1b[2J\r\n\u202e612"; // terminal escape, line break, direction override

    struct Row {
        const char* why;
        std::vector<test::FakeCamera> cameras;
        QString note, failing;
        bool json;
        int exitCode;
        std::string out, err;
    };
    const Row rows[] = {
        // A search that ran is a success, whatever it found; what it has to add goes to stderr.
        {"nothing found",
         {},
         "",
         "",
         false,
         0,
         "MAC  IP  MASK  GATEWAY  MODEL  ASSIGNED  INTERFACE\n",
         "lumenstride: No camera answered the search. Check that the cameras are switched on and connected "
         "to this network.\n"},
        {"nothing found, for a script", {}, "", "", true, 0, "[]\n", ""},
        {"the search's own note",
         {},
         "No usable network interface.",
         "",
         true,
         0,
         "[]\n",
         "lumenstride: No usable network interface.\n"},
        {"note after the list",
         {onLan},
         "2 more devices answered.",
         "",
         false,
         0,
         "MAC                IP        MASK           GATEWAY      MODEL    ASSIGNED  INTERFACE\n"
         "00:05:5D:01:02:03  10.0.0.7  255.255.255.0  192.168.0.1  KRV-612  yes\n",
         "lumenstride: 2 more devices answered.\n"},
        // A device's texts cannot rewrite the terminal.
        {"control characters",
         {hostile},
         "",
         "",
         false,
         0,
         "MAC                IP        MASK           GATEWAY      MODEL          ASSIGNED  INTERFACE\n"
         "00:05:5D:01:02:03  10.0.0.7  255.255.255.0  192.168.0.1  KRV?[2J???612  yes\n",
         ""},
        // A failed search prints no list at all.
        {"search fails",
         {onLan},
         "",
         "Search",
         true,
         cli::SearchFailedExitCode,
         "",
         "lumenstride: The camera did not answer Search. Check that it is on.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        test::FakeSegment segment;
        segment.cameras = row.cameras;
        segment.note = row.note;
        segment.failing = row.failing;
        const Printed printed = listWith(segment.factory(), cli::ListRequest{row.json, {}, false});
        EXPECT_EQ(printed.exitCode, row.exitCode);
        EXPECT_EQ(printed.out, row.out);
        EXPECT_EQ(printed.err, row.err);
    }
}

TEST(ListCommand, AClientThatCannotStartIsReportedAsTheMachinesProblem) {
    const Printed printed = listWith(
        []() -> std::unique_ptr<camera::CameraAccess> {
            throw std::runtime_error("cannot open a UDP socket: Permission denied");
        },
        cli::ListRequest{});
    EXPECT_EQ(printed.exitCode, cli::SearchFailedExitCode);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err,
              "lumenstride: The search could not run: cannot open a UDP socket: Permission denied\n");
}

// Over a simulated segment the search finds every camera already; the ranges find them again at
// their addresses, and the list still has each once. The progress line is for terminals only.
TEST(ListCommand, RangesJoinTheSearchEachCameraOnceWithAProgressLineWhenAsked) {
    simtest::SimSegment segment(kSegment);
    const auto factory = [&segment] { return segment.client(); };
    const auto both = ranges({"10.1.2.0/24", "192.168.0.16/28", "192.168.0.50"});

    const Printed quiet = listWith(factory, cli::ListRequest{true, both, false});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(json::parse(quiet.out).size(), 3u) << quiet.out;

    const Printed shown = listWith(factory, cli::ListRequest{true, both, true});
    EXPECT_EQ(json::parse(shown.out).size(), 3u) << shown.out;
    // The time left, rounded up: at first as if every address stays silent (the last of 269 asked
    // after 135 ms, then 150 and 300 ms of waits); none once the search is over.
    const std::string first =
        "\rlumenstride: searching the ranges: 0 of 269 addresses asked, 0 found, about 1 s left";
    const std::string last = "\rlumenstride: searching the ranges: 269 of 269 addresses asked, 3 found\r";
    EXPECT_EQ(shown.err.rfind('\r'), shown.err.size() - 1) << "the line is wiped at the end";
    EXPECT_EQ(shown.err.find(first), 0u) << shown.err;
    EXPECT_NE(shown.err.find(last), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.find('\n'), std::string::npos) << shown.err;
}

TEST(ListCommand, ARangeWithoutCamerasSaysWhatToCheck) {
    simtest::SimSegment segment(json::parse(R"({"cameras": []})"));
    const Printed printed = listWith([&segment] { return segment.client(); },
                                     cli::ListRequest{false, ranges({"10.9.9.0/29"}), false});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.out, "MAC  IP  MASK  GATEWAY  MODEL  ASSIGNED  INTERFACE\n");
    EXPECT_EQ(printed.err,
              "lumenstride: No camera answered the search or at the addresses of the ranges. Check "
              "that the cameras are switched on, that the ranges hold their addresses, and that "
              "this computer has a route to those networks.\n");
}
