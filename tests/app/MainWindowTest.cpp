/*
 * Tests of the main window against the fake segment: which cameras a search lists, what a row
 * click or double-click puts in the wizard state, how a search note is shown, the About box, the
 * button column's layout, ending the program, a reported CameraError, and the Save List file. Each
 * test fills `segment.cameras` (and sometimes `note` or `failing`) before `start()` or before
 * clicking Search, since the list comes only from a search. It then drives the controls and checks
 * `rows()`, `state()` and the recorders in `rec`: messages, shell, pointer, files and program end.
 */
#include "app/FrmSysAbout.h"
#include "kit/GuiTest.h"

#include <QFile>
#include <QTemporaryDir>

namespace lumen::test {
namespace {

using Rows = std::vector<std::array<QString, 3>>;

// Whether the empty list draws this hint: it looks the same once given the hint explicitly.
bool listShowsHint(forms::ListBox& list, const QString& hint) {
    // Compares the list's look before and after the hint is set explicitly; equal images mean the
    // hint was already drawn. The list keeps the hint afterwards.
    const QImage shown = list.grab().toImage();
    list.setEmptyText(hint);
    return list.grab().toImage() == shown;
}

// Of the five, only `lowerCase` and `noLogin` are listed. The other three are left out by the
// tenth flag character, the "KRV-Q271-W" model, and nine-character flags.
TEST_F(GuiTest, SearchListsOnlyTheSupportedSeries) {
    FakeCamera notListed = cameraAt(1, "10.0.0.1");
    notListed.flags = "0000011100"; // character 10 is not "1"
    FakeCamera filteredModel = cameraAt(2, "10.0.0.2");
    filteredModel.model = "KRV-Q271-W";
    FakeCamera lowerCase = cameraAt(3, "192.168.0.20");
    lowerCase.model = "krv-q271";
    FakeCamera shortFlags = cameraAt(4, "10.0.0.4");
    shortFlags.flags = "000001110";
    FakeCamera noLogin = cameraAt(5, "10.0.0.5");
    noLogin.flags = "0000010101";
    segment.cameras = {notListed, filteredModel, lowerCase, shortFlags, noLogin};
    start();

    // The third column is "ok" exactly when the saved file's `assigned` field is true, as the
    // saved-list test below maps it.
    EXPECT_EQ(rows(),
              (Rows{{"00 05 5D 01 02 03", "192.168.0.20", ""}, {"00 05 5D 01 02 05", "10.0.0.5", "ok"}}));
    // `CellText` gives the raw cell, which ends in a space, unlike the texts `rows()` compares.
    EXPECT_EQ(main().List->CellText(0, 0), "00 05 5D 01 02 03 ");
    EXPECT_EQ(main().List->CellText(0, 1), "192.168.0.20 ");
    EXPECT_EQ(state().CamCount, 2);
    EXPECT_EQ(state().camLoginInfo(0), "login-0.5.93.1.2.3");
    // `noLogin`'s flags differ from the default only in the seventh character; its login info is
    // this placeholder rather than a `login-` string.
    EXPECT_EQ(state().camLoginInfo(1), "00.00.00.00.00.00.00.00.00.00");
    EXPECT_EQ(state().MsgTitle, "KRV-612 Series Camera");
    // One search shows the working pointer once and then restores the default.
    EXPECT_EQ(rec.pointer->history,
              (std::vector<forms::Pointer>{forms::Pointer::Working, forms::Pointer::Default}));
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    // Searching sends no request addressed to a single camera, so the journal stays empty.
    EXPECT_TRUE(segment.journal.isEmpty());
}

TEST_F(GuiTest, MoreThan101CamerasAreAllListedWithTheirOwnLoginInfo) {
    for (int n = 0; n < 150; ++n)
        segment.cameras.push_back(cameraAt(n, QString("10.0.%1.%2").arg(n / 100).arg(n % 100 + 1)));
    start();
    ASSERT_EQ(state().CamCount, 150);
    EXPECT_EQ(state().camLoginInfo(149), "login-0.5.93.1.2.149");
    EXPECT_EQ(main().List->CellText(149, 1), "10.0.1.50 ");

    // A second search rebuilds the list; login info beyond the new count stays as it was.
    segment.cameras.resize(3);
    main().CmdReSearch->click();
    EXPECT_EQ(state().CamCount, 3);
    EXPECT_EQ(main().List->RowCount(), 3);
    // Index 120 lies beyond the new count of 3 yet still holds the first search's value.
    EXPECT_EQ(state().camLoginInfo(120), "login-0.5.93.1.2.120");
}

TEST_F(GuiTest, SearchNoteReplacesTheEmptyListsHintOrFollowsAFilledListAsAMessage) {
    // Nothing found: the note is the hint, and nothing else interrupts the user.
    segment.note = "No network connection to search on. Connect this computer, then click Search.";
    start();
    EXPECT_TRUE(listShowsHint(*main().List, segment.note));

    // A later search with nothing to note: the usual hint, not the stale note.
    segment.note.clear();
    main().CmdReSearch->click();
    EXPECT_TRUE(listShowsHint(*main().List, "No camera found.\nCheck that the cameras are switched on and "
                                            "connected to this network, then click Search."));
    // An empty result raises no message box; the hint alone tells the user.
    EXPECT_TRUE(rec.messages->shown.empty());

    // Cameras found, others not listed: the list first, then the note as information.
    segment.cameras = {cameraAt(1, "10.0.0.1")};
    segment.note = "3 more devices answered but are not listed.";
    main().CmdReSearch->click();
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 01", "10.0.0.1", "ok"}}));
    ASSERT_EQ(rec.messages->shown.size(), 1u);
    EXPECT_EQ(rec.messages->shown[0].text, segment.note);
    EXPECT_EQ(rec.messages->shown[0].style, forms::msgbox::Information);
    EXPECT_EQ(rec.messages->shown[0].title, "KRV-612 Series Camera");
    // The pointer is back to the default after the information message.
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
}

TEST_F(GuiTest, RowClickSelectsTheCameraAndDoubleClickOpensItsPage) {
    FakeCamera first = cameraAt(1, "10.0.0.1");
    // Mask and gateway differ from the defaults, so the next checks show the click copies them
    // from this camera.
    first.mask = "255.255.0.0";
    first.gateway = "10.0.0.254";
    segment.cameras = {first, cameraAt(2, "10.0.0.2")};
    start();
    EXPECT_TRUE(state().SelCamMAC.isEmpty());

    main().List->userClickRow(0);
    EXPECT_EQ(state().SelCamMAC, "0.5.93.1.2.1");
    EXPECT_EQ(state().SelCamIP, "10.0.0.1");
    EXPECT_EQ(state().SelCamSubnetMask, "255.255.0.0");
    EXPECT_EQ(state().SelCamGateway, "10.0.0.254");
    EXPECT_EQ(state().SelCamFlags, "0000011101");
    EXPECT_TRUE(rec.shell->opened.empty());

    // A double-click both selects row 1 and opens its address as an http page.
    main().List->userDoubleClickRow(1);
    EXPECT_EQ(state().SelCamIP, "10.0.0.2");
    EXPECT_EQ(rec.shell->opened, std::vector<QString>{"http://10.0.0.2"});

    // Link opens the selected camera's page again, adding a second identical entry.
    main().CmdLink->click();
    EXPECT_EQ(rec.shell->opened, (std::vector<QString>{"http://10.0.0.2", "http://10.0.0.2"}));
}

// After a new search no row is selected while the wizard state still names the camera chosen before:
// Wizard and Link ask for a row instead of acting on it. With an empty list they do nothing at all.
TEST_F(GuiTest, WizardAndLinkWithoutASelectedRowAskForOne) {
    segment.cameras = {cameraAt(1, "10.0.0.1"), cameraAt(2, "10.0.0.2")};
    start();
    main().List->userClickRow(1);
    main().CmdReSearch->click();
    // Cleared so the check below proves neither button sent a request.
    segment.journal.clear();
    for (forms::CommandButton* button : {main().CmdWizard, main().CmdLink}) {
        SCOPED_TRACE(button->objectName().toStdString());
        rec.messages->shown.clear();
        button->click();
        ASSERT_EQ(rec.messages->shown.size(), 1u);
        EXPECT_EQ(rec.messages->shown[0].text, "Select a camera in the list first.");
        EXPECT_EQ(rec.messages->shown[0].style, forms::msgbox::Information);
        EXPECT_EQ(rec.messages->shown[0].title, "KRV-612 Series Camera");
    }
    EXPECT_TRUE(rec.shell->opened.empty());
    EXPECT_TRUE(segment.journal.isEmpty());
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);

    rec.messages->shown.clear();
    // With no camera found, both buttons do nothing: no message, no page.
    segment.cameras.clear();
    main().CmdReSearch->click();
    main().CmdLink->click();
    main().CmdWizard->click();
    EXPECT_TRUE(rec.messages->shown.empty());
    EXPECT_TRUE(rec.shell->opened.empty());
    EXPECT_EQ(state().CamCount, 0);
}

TEST_F(GuiTest, AboutShowsTheVersionAndReturnsToTheSameList) {
    segment.cameras = {cameraAt(1, "10.0.0.1"), cameraAt(2, "192.168.0.20")};
    start();
    const Rows before = rows();
    // Both ways of closing About are tried in turn.
    for (bool viaCloseBox : {false, true}) {
        main().CmdAbout->click();
        EXPECT_EQ(visible(), QStringList{"FrmSysAbout"});
        auto& about = program->forms.form<app::FrmSysAbout>();
        EXPECT_EQ(about.Label1->text(), "1.0.0");
        if (viaCloseBox)
            about.close();
        else
            about.CmdOk->click();
        EXPECT_EQ(visible(), QStringList{"FrmMain"});
        // Closing unloads the form rather than only hiding it.
        EXPECT_FALSE(program->forms.isLoaded("FrmSysAbout"));
    }
    EXPECT_EQ(rows(), before);
    // Two pointer changes are those of the start-up search alone.
    EXPECT_EQ(rec.pointer->history.size(), 2u); // no new search
}

// The button column: the wizard's own buttons, then the program's tools for many cameras in a group
// of their own, Exit last; every label has room inside its button, and Tab follows the column.
TEST_F(GuiTest, TheButtonColumnGroupsTheToolsApartWithExitLastAndRoomForEveryLabel) {
    start();
    auto& m = main();
    const std::vector<forms::CommandButton*> wizard = {m.CmdWizard, m.CmdReSearch, m.CmdLink, m.CmdAbout};
    const std::vector<forms::CommandButton*> tools = {m.CmdSearchAddresses, m.CmdAssignAddresses,
                                                      m.CmdUpdateFirmware, m.CmdSaveList};
    std::vector<forms::CommandButton*> column = wizard;
    column.insert(column.end(), tools.begin(), tools.end());
    column.push_back(m.CmdExit);
    for (std::size_t i = 0; i < column.size(); ++i) {
        const QString name = column[i]->objectName();
        // Each button is at least as wide as its label needs.
        EXPECT_GE(column[i]->width(), column[i]->sizeHint().width()) << name.toStdString();
        if (i == 0)
            continue;
        // Buttons follow the column order top to bottom without overlap, and Tab moves through
        // them in the same order.
        EXPECT_GT(column[i]->y(), column[i - 1]->geometry().bottom()) << name.toStdString();
        EXPECT_EQ(column[i - 1]->nextInFocusChain(), column[i]) << name.toStdString();
    }
    const auto gapAfter = [](forms::CommandButton* above, forms::CommandButton* below) {
        return below->y() - above->geometry().bottom();
    };
    // The gap inside the wizard group is the baseline that the gaps before the tools and before
    // Exit must exceed.
    const int within = gapAfter(m.CmdWizard, m.CmdReSearch);
    EXPECT_GT(gapAfter(m.CmdAbout, m.CmdSearchAddresses), within);
    EXPECT_GT(gapAfter(m.CmdSaveList, m.CmdExit), within);
}

TEST_F(GuiTest, ExitAndTheCloseBoxEndTheProgram) {
    start();
    main().CmdExit->click();
    EXPECT_EQ(rec.programEnd->ends, 1);
    EXPECT_TRUE(visible().isEmpty());

    // A fresh program, with the end counter reset, checks the close box apart from Exit.
    program.reset();
    rec.programEnd->ends = 0;
    start();
    main().close();
    EXPECT_EQ(rec.programEnd->ends, 1);
}

TEST_F(GuiTest, CameraErrorIsReportedAndTheProgramKeepsRunning) {
    segment.cameras = {cameraAt(1, "10.0.0.1")};
    // The fake throws a CameraError from Search, so the start-up search fails.
    segment.failing = "Search";
    start();
    ASSERT_EQ(rec.messages->shown.size(), 1u);
    EXPECT_EQ(rec.messages->shown[0].text, "The camera did not answer Search. Check that it is on.");
    EXPECT_EQ(rec.messages->shown[0].title, "KRV-612 Series Camera");
    // The error shows as a critical message and the window stays usable.
    EXPECT_EQ(rec.messages->shown[0].style, forms::msgbox::Critical);
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    EXPECT_EQ(visible(), QStringList{"FrmMain"});

    // Once the failure is cleared, a new search lists the camera.
    segment.failing.clear();
    main().CmdReSearch->click();
    EXPECT_EQ(state().CamCount, 1);
}

} // namespace
} // namespace lumen::test

namespace lumen::test {
namespace {

// The window and "Save List…" list from one set of rules: for a search with every kind of device the
// window leaves out, the file's rows are the window's rows.
TEST_F(GuiTest, TheSavedListHoldsExactlyTheWindowsRows) {
    FakeCamera otherSeries = cameraAt(1, "10.0.0.1");
    otherSeries.flags = "0000011100";
    FakeCamera filteredModel = cameraAt(2, "10.0.0.2");
    filteredModel.model = "KRV-Q271-W";
    FakeCamera noLoginInfo = cameraAt(5, "10.0.0.5");
    noLoginInfo.flags = "0000010101";
    // Five devices, three of which the window lists: cameras 3 and 7 and `noLoginInfo`.
    segment.cameras = {otherSeries, cameraAt(3, "192.168.0.20"), filteredModel, noLoginInfo,
                       cameraAt(7, "10.0.0.7")};
    start();
    QTemporaryDir dir;
    rec.files->queueFileName(dir.filePath("list.csv"));
    main().CmdSaveList->click();

    QFile file(dir.filePath("list.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines end in CRLF; the first is the column header.
    QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    lines.removeFirst(); // the header
    Rows saved;
    for (const QString& line : lines) {
        const QStringList fields = line.split(',');
        // The saved MAC's colons become spaces to match the list's form, and field 5, `assigned`,
        // maps to "ok" as in the list.
        saved.push_back({QString(fields[0]).replace(':', ' '), fields[1], fields[5] == "true" ? "ok" : ""});
    }
    EXPECT_EQ(saved, rows());
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(GuiTest, SaveListWritesTheListedCamerasAsCsvOrNothingWhenCancelled) {
    FakeCamera other = cameraAt(9, "10.0.0.9");
    other.model = "KRV-Q271"; // not listed, so not saved
    FakeCamera comma = cameraAt(4, "10.0.0.4");
    comma.model = "KRV-612, \"outdoor\"";
    segment.cameras = {cameraAt(3, "192.168.0.20"), other, comma};
    start();
    QTemporaryDir dir;
    const QString path = dir.filePath("list.csv");

    // No file name is queued, so the dialog counts as cancelled.
    main().CmdSaveList->click(); // cancelled: no file, no message
    EXPECT_FALSE(QFile::exists(path));
    rec.files->queueFileName(path);
    main().CmdSaveList->click();
    // Both dialogs were asked, the cancelled one included.
    ASSERT_EQ(rec.files->asked.size(), 2u);
    EXPECT_TRUE(rec.messages->shown.empty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A model holding a comma is quoted, with its inner quotes doubled; the interface field is
    // empty for these cameras.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QString("mac,ip,mask,gateway,model,assigned,interface\r\n"
                      "00:05:5D:01:02:03,192.168.0.20,255.255.255.0,192.168.0.254,KRV-612,false,\r\n"
                      "00:05:5D:01:02:04,10.0.0.4,255.255.255.0,10.0.0.254,"
                      "\"KRV-612, \"\"outdoor\"\"\",true,\r\n"));

    // A place that cannot be written is reported, saying what to do.
    rec.files->queueFileName(dir.filePath("no-such-folder/list.csv"));
    main().CmdSaveList->click();
    // An unwritable place gives exactly one message telling the user to choose again.
    ASSERT_EQ(rec.messages->shown.size(), 1u);
    EXPECT_TRUE(rec.messages->shown[0].text.contains("Choose another place or name"))
        << rec.messages->shown[0].text.toStdString();
}

} // namespace
} // namespace lumen::test
