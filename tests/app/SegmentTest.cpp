// The main window and the wizard start against the camera simulator, over real UDP on loopback.

#include "SegmentFixture.h"
#include "app/FrmSearchAddresses.h"
#include "apply/FrmChackPassWord.h"
#include "apply/FrmChangeIPAddress.h"

#include <QRegularExpression>
#include <QTest>

namespace lumen::test {
namespace {

const nlohmann::json kSegment = nlohmann::json::parse(R"({
  "cameras": [
    { "mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "items": { "35": "  ", "67": "lobby" } },
    { "mac": "00:05:5D:01:02:04", "ip": "192.168.0.50" },
    { "mac": "00:05:5D:01:02:05", "ip": "192.168.0.50" },
    { "mac": "00:05:5D:01:02:06", "ip": "192.168.0.60", "answers": false },
    { "mac": "00:05:5D:01:02:07", "ip": "192.168.0.70", "model": "KRV-Q271" },
    { "mac": "00:05:5D:01:02:08", "ip": "192.168.0.80", "flags": "0000011100" }
  ]
})");

TEST_F(SegmentTest, ListsTheSegmentAndStartsTheWizardOrTheRepairPrompt) {
    startOn(kSegment);
    using Rows = std::vector<std::array<QString, 3>>;
    ASSERT_EQ(rows(), (Rows{{"00 05 5D 01 02 03", "192.168.0.20", ""},
                            {"00 05 5D 01 02 04", "192.168.0.50", "ok"},
                            {"00 05 5D 01 02 05", "192.168.0.50", "ok"},
                            {"00 05 5D 01 02 06", "192.168.0.60", "ok"}}));

    // A shared address: the repair prompt, and the camera is not contacted.
    main().List->userClickRow(2);
    main().CmdWizard->click();
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    EXPECT_TRUE(opsOf("00:05:5D:01:02:05").isEmpty());
    program->forms.unload("FrmMessage");

    // A camera that does not answer: one read, then the repair prompt.
    main().List->userClickRow(3);
    main().CmdWizard->click();
    EXPECT_EQ(opsOf("00:05:5D:01:02:06"), QStringList{"GetItem 30"});
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    program->forms.unload("FrmMessage");

    // A good camera: every current setting read (the wireless keys wait for the login), the account
    // page open.
    main().List->userClickRow(0);
    main().CmdWizard->click();
    EXPECT_EQ(opsOf("00:05:5D:01:02:03").size(), 14);
    EXPECT_EQ(state().CamDNS1, "0.0.0.0");
    EXPECT_EQ(state().CamWlanESSID, "lobby");
    EXPECT_EQ(state().SelCamMAC, "0.5.93.1.2.3");
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
    EXPECT_TRUE(rec.messages->shown.empty());
}

TEST_F(SegmentTest, CameraThatStopsAnsweringIsReportedNotFatal) {
    startOn(kSegment);
    main().List->userClickRow(0);
    sim->setCamera("00:05:5D:01:02:03", std::nullopt, false);
    main().CmdWizard->click(); // no answer to item 30: the repair prompt, no error
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    program->forms.unload("FrmMessage");

    // As in the program, the reads run on a worker: the click returns while the camera's tries run
    // out, the window answers with everything but Exit disabled, and the prompt comes after.
    rec.executor->onWorkerThreads = true;
    main().CmdWizard->click();
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    EXPECT_FALSE(main().CmdWizard->isEnabled());
    EXPECT_FALSE(main().List->isEnabled());
    EXPECT_TRUE(main().CmdExit->isEnabled());
    runEventsUntil([&] { return program->forms.backgroundWork() == 0; });
    rec.executor->onWorkerThreads = false;
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    program->forms.unload("FrmMessage");
    EXPECT_TRUE(main().CmdWizard->isEnabled());
}

// Behind a router: only a search of addresses reaches these two; the third camera is on the segment.
const nlohmann::json kRouted = nlohmann::json::parse(R"({
  "cameras": [
    { "mac": "00:05:5D:01:02:03", "ip": "192.168.0.20" },
    { "mac": "00:05:5D:02:00:01", "ip": "10.20.1.30", "behind_router": true },
    { "mac": "00:05:5D:02:00:02", "ip": "10.20.1.31", "behind_router": true }
  ]
})");

// Lets the dialog's worker run until its search has ended.
bool waitForSearch(app::FrmSearchAddresses& dialog) {
    return runEventsUntil([&] { return !dialog.searching(); });
}

TEST_F(SegmentTest, SearchAddressesJoinsCamerasBehindARouterToTheListOnce) {
    startOn(kRouted);
    using Rows = std::vector<std::array<QString, 3>>;
    ASSERT_EQ(rows(), (Rows{{"00 05 5D 01 02 03", "192.168.0.20", ""}}));

    main().CmdSearchAddresses->click();
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmSearchAddresses"}));
    auto& dialog = program->forms.form<app::FrmSearchAddresses>();
    EXPECT_FALSE(main().isEnabled()) << "the list must not change under the dialog";

    // Mistakes are shown before anything is sent.
    for (const char* typed : {"", "10.20.0.0/15", "10.20.1.0/24 10.20.1"}) {
        rec.messages->shown.clear();
        dialog.TxtRanges->userType(typed);
        dialog.CmdSearch->click();
        ASSERT_EQ(rec.messages->shown.size(), 1u) << typed;
        EXPECT_EQ(rec.messages->shown[0].style, forms::msgbox::Critical) << typed;
        EXPECT_FALSE(dialog.searching());
    }
    EXPECT_TRUE(rec.messages->shown[0].text.startsWith("\"10.20.1\" is not an address range."));

    // The segment's camera answers at its address too, and stays listed once. The search runs on a
    // worker, as in the program, so that the dialog can be seen while it runs.
    rec.executor->onWorkerThreads = true;
    dialog.TxtRanges->userType("10.20.1.0/24, 192.168.0.16/28");
    dialog.CmdSearch->click();
    EXPECT_TRUE(dialog.searching());
    EXPECT_FALSE(dialog.CmdSearch->isEnabled());
    EXPECT_TRUE(dialog.CmdCancel->isEnabled());
    ASSERT_TRUE(waitForSearch(dialog));
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 03", "192.168.0.20", ""},
                            {"00 05 5D 02 00 01", "10.20.1.30", "ok"},
                            {"00 05 5D 02 00 02", "10.20.1.31", "ok"}}));
    EXPECT_EQ(dialog.LblProgress->text(), "Done. 3 devices answered; 2 cameras joined the list.");
    // The cameras that answered through the router are reachable: only the segment's one is outside.
    EXPECT_EQ(main().LblStatus->text(), "3 cameras found. 1 has an address outside this computer's networks: "
                                        "its web page cannot be opened until its address is changed.");
    EXPECT_EQ(dialog.PrgSearch->value(), dialog.PrgSearch->maximum());
    EXPECT_EQ(dialog.TxtRanges->text(), "10.20.1.0/24 192.168.0.16/28");

    // Asked again, a camera already listed is not listed twice.
    dialog.TxtRanges->userType("10.20.1.31");
    dialog.CmdSearch->click();
    ASSERT_TRUE(waitForSearch(dialog));
    EXPECT_EQ(dialog.LblProgress->text(), "Done. 1 device answered; 0 cameras joined the list.");
    EXPECT_EQ(rows().size(), 3u);

    // A long search says how long it still takes; Cancel stops it, and what it found so far still joins.
    dialog.TxtRanges->userType("10.21.0.0/16");
    dialog.CmdSearch->click();
    const QRegularExpression timeLeft(
        "^Asked [0-9,]+ of 65,534 addresses; 0 answered; about [0-9]+ s left\\.$");
    runEventsUntil([&] { return timeLeft.match(dialog.LblProgress->text()).hasMatch(); });
    EXPECT_TRUE(timeLeft.match(dialog.LblProgress->text()).hasMatch())
        << dialog.LblProgress->text().toStdString();
    dialog.CmdCancel->click();
    ASSERT_TRUE(waitForSearch(dialog));
    EXPECT_TRUE(dialog.LblProgress->text().startsWith("Cancelled."))
        << dialog.LblProgress->text().toStdString();
    EXPECT_EQ(rows().size(), 3u);
    rec.executor->onWorkerThreads = false;

    dialog.CmdClose->click();
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    main().List->userClickRow(1);
    EXPECT_EQ(state().SelCamFoundByRange, -1);
    main().List->userClickRow(0);
    EXPECT_EQ(state().SelCamFoundByRange, 0);

    // A camera found by range goes through the wizard start like any other.
    main().List->userClickRow(2);
    main().CmdWizard->click();
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
    EXPECT_EQ(opsOf("00:05:5D:02:00:02").size(), 14);
    // The account page looks for it at its address before it logs in.
    rec.messages->shown.clear();
    auto& account = program->forms.form<pages::FrmSetPassword>();
    account.TxtOldSysAdminID->userType("admin");
    account.TxtOldPassword->userType("admin");
    account.CmdNext->click();
    EXPECT_TRUE(rec.messages->shown.empty()) << rec.messages->shown.front().text.toStdString();
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});

    // A new address in its subnet and Restart: the camera is found back there, at its address, and
    // the list that reopens still has it, selected.
    address().TxtIPAddress->userType("10.20.1.32");
    address().TxtGateway->userType("10.20.1.1");
    address().CmdNext->click();
    ASSERT_EQ(visible(), QStringList{"FrmsetLanEnd"});
    confirmation().CmdRestart->click();
    EXPECT_EQ(messages().join("\n").toStdString(), "");
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 03", "192.168.0.20", ""},
                            {"00 05 5D 02 00 01", "10.20.1.30", "ok"},
                            {"00 05 5D 02 00 02", "10.20.1.32", "ok"}}));
    EXPECT_EQ(main().List->SelectedRow(), 2);
}

// A camera found by range stays listed: every Search asks it at its address (a broadcast never
// reaches it), after an address change at its new one, and only a camera that no longer answers there
// leaves the list.
TEST_F(SegmentTest, CamerasFoundByRangeStayListedAfterSearchesAndAnAddressChange) {
    startOn(kRouted);
    main().CmdSearchAddresses->click();
    auto& search = program->forms.form<app::FrmSearchAddresses>();
    search.TxtRanges->userType("10.20.1.30/31");
    search.CmdSearch->click();
    ASSERT_TRUE(waitForSearch(search));
    search.CmdClose->click();
    using Rows = std::vector<std::array<QString, 3>>;
    const Rows found = {{"00 05 5D 01 02 03", "192.168.0.20", ""},
                        {"00 05 5D 02 00 01", "10.20.1.30", "ok"},
                        {"00 05 5D 02 00 02", "10.20.1.31", "ok"}};
    ASSERT_EQ(rows(), found);
    main().CmdReSearch->click();
    EXPECT_EQ(rows(), found);

    // The address repair reaches the camera at its address; it comes back at the new one, where the
    // search that reopens the list finds it, and it is selected.
    main().List->userClickRow(1);
    program->forms.show(apply::FrmChackPassWord::Name);
    auto& login = program->forms.form<apply::FrmChackPassWord>();
    login.Text1->userType("admin");
    login.TxtPassWord->userType("admin");
    login.CmdYes->click();
    ASSERT_EQ(visible(), (QStringList{"FrmChangeIPAddress", "FrmMain"}));
    auto& repair = program->forms.form<apply::FrmChangeIPAddress>();
    repair.Text1->userType("10.20.1.77");
    repair.Text2->userType("255.255.255.0");
    repair.Text3->userType("10.20.1.1");
    repair.CmdOk->click();
    EXPECT_EQ(messages().join("\n").toStdString(), "");
    EXPECT_EQ(opsOf("00:05:5D:02:00:01"),
              (QStringList{"CheckLogin admin", "SetNetwork 10.20.1.77 255.255.255.0 10.20.1.1", "Restart"}));
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 03", "192.168.0.20", ""},
                            {"00 05 5D 02 00 01", "10.20.1.77", "ok"},
                            {"00 05 5D 02 00 02", "10.20.1.31", "ok"}}));
    EXPECT_EQ(main().List->SelectedRow(), 1);
    EXPECT_EQ(state().SelCamIP, "10.20.1.77");

    // Switched off: gone at the next Search; the other stays.
    sim->setCamera("00:05:5D:02:00:02", std::nullopt, false);
    main().CmdReSearch->click();
    EXPECT_EQ(rows(),
              (Rows{{"00 05 5D 01 02 03", "192.168.0.20", ""}, {"00 05 5D 02 00 01", "10.20.1.77", "ok"}}));
}

// As in the program, the search that reopens the list after a repair runs on a worker: the repaired
// camera is selected once that search has listed it, not looked for in the list before it.
TEST_F(SegmentTest, TheRepairedCameraIsSelectedOnceTheBackgroundSearchHasListedIt) {
    startOn(kRouted);
    main().List->userClickRow(0);
    program->forms.show(apply::FrmChackPassWord::Name);
    auto& login = program->forms.form<apply::FrmChackPassWord>();
    login.Text1->userType("admin");
    login.TxtPassWord->userType("admin");
    login.CmdYes->click();
    auto& repair = program->forms.form<apply::FrmChangeIPAddress>();
    repair.Text1->userType("192.168.0.77");
    repair.Text2->userType("255.255.255.0");
    repair.Text3->userType("192.168.0.1");
    rec.executor->onWorkerThreads = true;
    repair.CmdOk->click();
    ASSERT_TRUE(runEventsUntil(
        [&] { return program->forms.backgroundWork() == 0 && visible() == QStringList{"FrmMain"}; }));
    rec.executor->onWorkerThreads = false;
    EXPECT_EQ(messages().join("\n").toStdString(), "");
    using Rows = std::vector<std::array<QString, 3>>;
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 03", "192.168.0.77", "ok"}}));
    EXPECT_EQ(main().List->SelectedRow(), 0);
    EXPECT_EQ(state().SelCamIP, "192.168.0.77");
}

// The ranges of the last search are typed in when the dialog opens, in this run and the next.
TEST_F(SegmentTest, SearchAddressesRemembersTheRangesBetweenRuns) {
    startOn(kRouted);
    qint64 nowMs = 0;
    program->forms.setClock([&nowMs] { return nowMs; });
    main().CmdSearchAddresses->click();
    nowMs += 1000; // a person takes a moment before typing in a window just opened
    auto* dialog = &program->forms.form<app::FrmSearchAddresses>();
    EXPECT_EQ(dialog->TxtRanges->text(), "");
    dialog->TxtRanges->userType("10.20.1.30/31; 10.20.1.40");
    QTest::keyClick(dialog->TxtRanges, Qt::Key_Return); // Enter searches
    ASSERT_TRUE(waitForSearch(*dialog));
    EXPECT_EQ(rec.settings->value("search/addressRanges").toString(), "10.20.1.30/31 10.20.1.40");
    // Ranges that are refused are not remembered.
    dialog->TxtRanges->userType("10.20.0.0/15");
    dialog->CmdSearch->click();
    EXPECT_EQ(rec.settings->value("search/addressRanges").toString(), "10.20.1.30/31 10.20.1.40");
    QTest::keyClick(dialog->TxtRanges, Qt::Key_Escape); // Escape closes
    EXPECT_EQ(visible(), QStringList{"FrmMain"});

    program.reset();
    settle();
    startOn(kRouted);
    main().CmdSearchAddresses->click();
    dialog = &program->forms.form<app::FrmSearchAddresses>();
    EXPECT_EQ(dialog->TxtRanges->text(), "10.20.1.30/31 10.20.1.40");
}

// Closing the dialog while its search runs ends the search; the list stays as it was.
TEST_F(SegmentTest, ClosingSearchAddressesWhileItSearchesCancelsIt) {
    startOn(kRouted);
    rec.executor->onWorkerThreads = true;
    main().CmdSearchAddresses->click();
    auto& dialog = program->forms.form<app::FrmSearchAddresses>();
    dialog.TxtRanges->userType("10.20.0.0/16");
    dialog.CmdSearch->click();
    EXPECT_EQ(program->forms.backgroundWork(), 1);
    dialog.CloseBox_Click();
    EXPECT_EQ(program->forms.backgroundWork(), 0);
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    QCoreApplication::processEvents();
    EXPECT_EQ(rows().size(), 1u);
}

// In the program the search runs on a worker: the window stays usable, Search reads Cancel, and
// cancelling brings back the list from before; the next search fills it afresh.
TEST_F(SegmentTest, TheMainWindowSearchesInTheBackgroundAndSearchCancels) {
    startOn(kRouted);
    rec.executor->onWorkerThreads = true;
    const auto before = rows();
    ASSERT_EQ(before.size(), 1u);
    const int runs = rec.executor->runs;

    main().CmdReSearch->click();
    EXPECT_EQ(rec.executor->runs, runs + 1);
    EXPECT_TRUE(main().searching());
    EXPECT_EQ(main().CmdReSearch->text(), "Cancel");
    EXPECT_TRUE(main().CmdReSearch->isEnabled());
    EXPECT_FALSE(main().List->isEnabled());
    EXPECT_FALSE(main().CmdWizard->isEnabled());
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Working);
    EXPECT_EQ(program->forms.backgroundWork(), 1);

    main().CmdReSearch->click();
    EXPECT_FALSE(main().searching());
    EXPECT_EQ(main().CmdReSearch->text(), "Search");
    EXPECT_TRUE(main().List->isEnabled());
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(
        main().LblStatus->text().endsWith("Search cancelled: these are the cameras of the search before."))
        << main().LblStatus->text().toStdString();
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    EXPECT_EQ(program->forms.backgroundWork(), 0);

    // The abandoned search's late result changes nothing; a new one fills the list.
    sim->setCamera("00:05:5D:01:02:03", std::nullopt, false);
    main().CmdReSearch->click();
    runEventsUntil([&] { return !main().searching(); });
    EXPECT_EQ(rows().size(), 0u);
    EXPECT_EQ(state().CamCount, 0);
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
}

} // namespace
} // namespace lumen::test
