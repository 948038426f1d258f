// One camera's line of `lumenstride assign`: only a camera the run really changed shows the arrow to
// its new address; one that was never given it says it kept its own.
#include "cli/AssignResultLine.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace lumen;
namespace results = tasks::results;

TEST(AssignResultLine, OnlyACameraGivenItsNewAddressShowsTheArrow) {
    const struct {
        const char* why;
        QString result;
        QString line;
    } cases[] = {
        // Given the address and restarted: changed, whatever came of the wait.
        {"verified", results::Ok, "00:05:5D:01:02:03  10.77.0.60 -> 10.77.0.100  ok"},
        {"never came back", results::DidNotComeBack,
         "00:05:5D:01:02:03  10.77.0.60 -> 10.77.0.100  did not come back"},
        {"came back otherwise", results::OtherSettings + "mask",
         "00:05:5D:01:02:03  10.77.0.60 -> 10.77.0.100  came back with other settings: mask"},
        {"wait abandoned", results::Unverified,
         "00:05:5D:01:02:03  10.77.0.60 -> 10.77.0.100  not verified: the wait was abandoned"},
        {"restarted, then the wait could not run",
         results::Failed + QCoreApplication::translate(
                               "lumen::tasks", "the camera restarted, but waiting for it could not run: %1")
                               .arg("no socket"),
         "00:05:5D:01:02:03  10.77.0.60 -> 10.77.0.100  failed: the camera restarted, but waiting for it "
         "could "
         "not run: no socket"},
        // Never given the address: it still answers at its old one.
        {"wrong password", results::WrongPassword,
         "00:05:5D:01:02:03  10.77.0.60 kept (wanted 10.77.0.100)  wrong password"},
        {"failed before its restart", results::Failed + "the camera did not answer at 10.77.0.60.",
         "00:05:5D:01:02:03  10.77.0.60 kept (wanted 10.77.0.100)  failed: the camera did not answer at "
         "10.77.0.60."},
        {"skipped", results::Cancelled,
         "00:05:5D:01:02:03  10.77.0.60 kept (wanted 10.77.0.100)  skipped: cancelled"},
    };
    for (const auto& row : cases) {
        const tasks::CameraResult r{"0.5.93.1.2.3", "KRV-612", "10.77.0.60", "10.77.0.100", row.result};
        EXPECT_EQ(cli::assignResultLine(r), row.line) << row.why;
    }
}
