// What `lumenstride update` prints besides the run itself: a camera's line (what the camera told
// passes the filter of control characters), the summary's counts, and the progress line, which
// shows only on a terminal and counts each camera once, by its latest stage.
#include "cli/UpdateProgressLine.h"
#include "cli/UpdateResultLine.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace lumen;
using tasks::UpdateOutcome;
using tasks::UpdateStage;

namespace {

tasks::UpdateResult result(UpdateOutcome outcome, const QString& text, const QString& model = "KRV-612") {
    return {"0.5.93.1.2.3", model, "192.168.0.20", "1.2.0", "1.3.0", outcome, text};
}

// The line last drawn: what follows the last carriage return.
std::string lastDrawn(const std::ostringstream& err) {
    const std::string text = err.str();
    return text.substr(text.rfind('\r') + 1);
}

} // namespace

TEST(UpdateOutput, ACameraLineNamesItAndKeepsWhatItToldPrintable) {
    EXPECT_EQ(cli::updateResultLine(result(UpdateOutcome::Updated, "ok: 1.2.0 -> 1.3.0")),
              "00:05:5D:01:02:03  192.168.0.20  KRV-612  ok: 1.2.0 -> 1.3.0");
    // A camera's model and reason could carry escape sequences that rewrite the terminal.
    EXPECT_EQ(cli::updateResultLine(result(UpdateOutcome::Refused, "refused: bad\x1b[2Jimage", "KRV\n612")),
              "00:05:5D:01:02:03  192.168.0.20  KRV?612  refused: bad?[2Jimage");
}

TEST(UpdateOutput, TheSummaryCountsEveryOutcomeThatOccurredAndAlwaysTheUpdated) {
    EXPECT_EQ(cli::updateSummary({result(UpdateOutcome::Skipped, "skipped: cancelled")}),
              "1 camera: 0 updated, 1 skipped.");
    EXPECT_EQ(
        cli::updateSummary({result(UpdateOutcome::Updated, "ok"), result(UpdateOutcome::RolledBack, "r"),
                            result(UpdateOutcome::Skipped, "s"), result(UpdateOutcome::Updated, "ok"),
                            result(UpdateOutcome::DidNotComeBack, "d"), result(UpdateOutcome::Failed, "f"),
                            result(UpdateOutcome::Refused, "r")}),
        "7 cameras: 2 updated, 1 refused, 1 rolled back, 1 did not come back, 1 failed, 1 skipped.");
}

TEST(UpdateOutput, TheProgressLineCountsEachCameraByItsLatestStageOnATerminalOnly) {
    std::ostringstream err;
    cli::UpdateProgressLine line(4, err, true);
    line.report(0, {UpdateStage::Checking});
    line.report(0, {UpdateStage::Sending, 300, 1000});
    line.report(1, {UpdateStage::Sending, 200, 1000});
    line.report(2, {UpdateStage::Installing});
    EXPECT_EQ(lastDrawn(err),
              "lumenstride: updating 4 cameras: 0 done, 2 sending (25%), 1 installing, 1 waiting");
    line.finished(2);
    line.report(1, {UpdateStage::Confirming});
    EXPECT_EQ(lastDrawn(err),
              "lumenstride: updating 4 cameras: 1 done, 1 sending (30%), 1 confirming, 1 waiting");
    line.clear();
    EXPECT_EQ(lastDrawn(err), "") << "wiped for a result line";

    std::ostringstream notATerminal;
    cli::UpdateProgressLine hidden(2, notATerminal, false);
    hidden.report(0, {UpdateStage::Sending, 1, 2});
    hidden.finished(1);
    hidden.clear();
    EXPECT_EQ(notATerminal.str(), "");
}
