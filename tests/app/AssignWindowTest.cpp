// The Assign Addresses window against the simulator: what it shows while cameras restart, what a
// failed camera looks like, and that closing it never loses a run or its results unasked.

#include "SegmentFixture.h"
#include "app/FrmAssignAddresses.h"

#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>

namespace lumen::test {
namespace {

// A camera that takes a while to restart, one with another password, one that answers nothing.
const nlohmann::json kFactoryCameras = nlohmann::json::parse(R"({
  "cameras": [
    { "mac": "00:05:5D:00:00:01", "ip": "192.168.0.20", "reboot_ms": 1500 },
    { "mac": "00:05:5D:00:00:02", "ip": "192.168.0.20", "admin": { "id": "admin", "password": "other" } },
    { "mac": "00:05:5D:00:00:03", "ip": "192.168.0.20", "answers": false }
  ]
})");

class AssignWindowTest : public SegmentTest {
protected:
    // Opens the window from the main window, fills it in and starts the run on a worker, as in the
    // program; returns once the slow camera is away restarting.
    app::FrmAssignAddresses& startRun() {
        startOn(kFactoryCameras);
        main().CmdAssignAddresses->click();
        auto& window = form<app::FrmAssignAddresses>();
        window.TxtFirstAddress->userType("192.168.0.40");
        window.TxtAdminID->userType("admin");
        window.TxtPassword->userType("admin");
        rec.executor->onWorkerThreads = true;
        window.CmdAssign->click();
        EXPECT_TRUE(runEventsUntil([&] { return window.PrgCamera(0).value() == 50; }));
        return window;
    }
    void finishRun(app::FrmAssignAddresses& window) {
        ASSERT_TRUE(runEventsUntil([&] { return !window.running() && !main().searching(); }));
        rec.executor->onWorkerThreads = false;
    }
};

TEST_F(AssignWindowTest, TheBarsShowWhereTheRunIsAndAFailedCameraNeverLooksDone) {
    auto& window = startRun();
    // The overall bar counts what every camera has done so far, not only the finished ones.
    int sum = 0;
    for (int row : {0, 1, 2})
        sum += window.PrgCamera(row).value();
    EXPECT_NEAR(double(window.PrgOverall->value()) / window.PrgOverall->maximum(), sum / 300.0, 0.01);
    finishRun(window);

    EXPECT_EQ(window.PrgOverall->value(), window.PrgOverall->maximum());
    EXPECT_EQ(window.LblResult(0).text(), "ok");
    EXPECT_EQ(window.LblResult(1).text(), "wrong password");
    EXPECT_TRUE(window.LblResult(2).text().startsWith("failed: the camera did not answer"));
    EXPECT_EQ(window.PrgCamera(0).text(), "done");
    const QColor done = window.PrgCamera(0).palette().color(QPalette::Highlight);
    for (int failed : {1, 2}) {
        EXPECT_EQ(window.PrgCamera(failed).text(), "failed") << failed;
        EXPECT_NE(window.PrgCamera(failed).palette().color(QPalette::Highlight), done) << failed;
    }
    // The row of the camera now at its new address says so; the others keep theirs.
    EXPECT_EQ(window.LblCurrentIP(0).text(), "192.168.0.40");
    EXPECT_EQ(window.LblCurrentIP(1).text(), "192.168.0.20");

    // Every result can be read whole: wrapped within its column, and the rows no wider than the
    // part of the window that shows them.
    for (int row : {0, 1, 2}) {
        const forms::Label& result = window.LblResult(row);
        EXPECT_GE(result.height(), result.heightForWidth(result.width())) << row;
    }
    const auto* scroll = window.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
}

TEST_F(AssignWindowTest, ClosingDuringARunAsksAndKeepsTheWindowWithItsResults) {
    auto& window = startRun();
    // Meanwhile the main window's list is out of date, and is not saved.
    main().CmdSaveList->click();
    EXPECT_EQ(newMessages(), QStringList{"Assign Addresses… is changing the cameras' addresses, so this "
                                         "list is out of date. When the run has ended the list is searched "
                                         "again; save it then."});
    EXPECT_TRUE(rec.files->asked.empty());

    rec.messages->queueAnswer(forms::msgbox::AnswerNo);
    window.CloseBox_Click();
    ASSERT_EQ(newMessages().size(), 1u);
    EXPECT_TRUE(window.running());
    EXPECT_TRUE(window.CmdCancel->isEnabled());

    rec.messages->queueAnswer(forms::msgbox::AnswerYes);
    window.CloseBox_Click();
    ASSERT_EQ(newMessages().size(), 1u);
    EXPECT_FALSE(window.CmdCancel->isEnabled());
    EXPECT_TRUE(window.LblRemaining->text().startsWith("Cancelling:"))
        << window.LblRemaining->text().toStdString();
    finishRun(window);
    EXPECT_TRUE(visible().contains("FrmAssignAddresses"));
    EXPECT_EQ(window.LblResult(0).text(), "ok");
    EXPECT_TRUE(window.CmdSave->isEnabled());
    // The main list was searched again: it shows where the camera is now.
    using Rows = std::vector<std::array<QString, 3>>;
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 00 00 01", "192.168.0.40", "ok"},
                            {"00 05 5D 00 00 02", "192.168.0.20", ""},
                            {"00 05 5D 00 00 03", "192.168.0.20", ""}}));

    // Unsaved results: closing asks, and Cancel keeps them; once saved, the window closes unasked.
    rec.messages->queueAnswer(forms::msgbox::AnswerCancel);
    window.CloseBox_Click();
    ASSERT_EQ(newMessages().size(), 1u);
    EXPECT_TRUE(visible().contains("FrmAssignAddresses"));
    QTemporaryDir dir;
    rec.files->queueFileName(dir.filePath("results.csv"));
    window.CmdSave->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("results.csv")));
    window.CloseBox_Click();
    EXPECT_TRUE(newMessages().isEmpty());
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
}

} // namespace
} // namespace lumen::test
