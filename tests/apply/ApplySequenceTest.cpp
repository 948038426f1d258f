#include "apply/ApplySequence.h"
#include "kit/GuiTest.h"

namespace lumen::test {
namespace {

class ApplyTest : public GuiTest {
protected:
    void SetUp() override {
        FakeCamera camera = cameraAt(7, "10.0.0.7");
        camera.gateway = "10.0.0.1";
        camera.items = {{30, "1"}, {35, "10.0.0.53"}, {36, ""}};
        segment.cameras = {cameraAt(3, "10.0.0.3"), camera};
    }
    // An ASSERT in this void helper only returns from the helper, so a caller goes on even when
    // the page was not reached.
    void reachConfirmationFor(int row) {
        startWizard(row);
        login();
        address().CmdNext->click();
        ASSERT_EQ(visible(), QStringList{"FrmsetLanEnd"});
    }
};

TEST_F(ApplyTest, UnchangedRestartWritesEveryItemWithTheCamerasOwnValuesThenReopensTheList) {
    reachConfirmationFor(1);
    newRequests();
    confirmation().CmdRestart->click();

    // Item 23 is written as "0" although item 30 read "1", and the read-back then sets
    // CamIPAssignment to "0"; the empty 49 is the restart request.
    EXPECT_EQ(newRequests(), (QStringList{"10.0.0.7 ChangeAccount admin", "10.0.0.7 SetItem 23 0",
                                          "10.0.0.7 SetItem 24 10.0.0.7", "10.0.0.7 SetItem 26 255.255.255.0",
                                          "10.0.0.7 SetItem 27 10.0.0.1", "10.0.0.7 SetItem 28 10.0.0.53",
                                          "10.0.0.7 SetItem 29 0.0.0.0", "10.0.0.7 SetItem 49 ",
                                          // Back at its address: the account and the items read back.
                                          "10.0.0.7 CheckLogin admin", "10.0.0.7 GetItem 30",
                                          "10.0.0.7 GetItem 35", "10.0.0.7 GetItem 36"}));
    // Exactly one sleep, 60000 ms, between the restart request and the read-back.
    EXPECT_EQ(rec.sleeper->sleeps, std::vector<int>{60000});
    EXPECT_EQ(state().CamIPAssignment, "0");
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    // After success all three wizard pages are unloaded, not just hidden.
    for (const char* closed : {"FrmSetPassword", "FrmSetIPAddress", "FrmsetLanEnd"})
        EXPECT_FALSE(program->forms.isLoaded(closed)) << closed;
    // The list cell is padded, hence the trim.
    EXPECT_EQ(main().List->CellText(1, 1).trimmed(), "10.0.0.7");
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    EXPECT_TRUE(newMessages().isEmpty());
}

TEST_F(ApplyTest, ChangedSettingsGoToTheOldAddressUntilItem24ThenToTheNewOne) {
    startWizard(1);
    login("admin", "admin", "s3cret_");
    address().TxtIPAddress->userType("10.0.0.9");
    address().TxtSubnetMask->userType(" 255.255.0.0 ");
    address().TxtGateway->userType("10.0.0.254");
    address().TxtDNS1->userType("");
    address().TxtDNS2->userType("8.8.4.4");
    address().CmdNext->click();
    ASSERT_EQ(visible(), QStringList{"FrmsetLanEnd"});
    newRequests();
    confirmation().CmdRestart->click();

    EXPECT_EQ(newRequests(),
              (QStringList{"10.0.0.7 ChangeAccount admin", "10.0.0.7 SetItem 23 0",
                           "10.0.0.7 SetItem 24 10.0.0.9", "10.0.0.9 SetItem 26 255.255.0.0",
                           "10.0.0.9 SetItem 27 10.0.0.254", "10.0.0.9 SetItem 28 0.0.0.0",
                           "10.0.0.9 SetItem 29 8.8.4.4", "10.0.0.9 SetItem 49 ", "10.0.0.9 CheckLogin admin",
                           "10.0.0.9 GetItem 30", "10.0.0.9 GetItem 35", "10.0.0.9 GetItem 36"}));
    // Looked up by MAC because its ip has changed.
    const FakeCamera& camera = *segment.byMac("0.5.93.1.2.7");
    EXPECT_EQ(camera.ip, "10.0.0.9");
    EXPECT_EQ(camera.mask, "255.255.0.0");
    EXPECT_EQ(camera.gateway, "10.0.0.254");
    EXPECT_EQ(camera.password, "s3cret_");
    EXPECT_EQ(camera.adminId, "admin");
    EXPECT_EQ(main().List->CellText(1, 1).trimmed(), "10.0.0.9");
}

TEST_F(ApplyTest, AnAddressWithSpacesIsSentWholeAndAddressedTrimmed) {
    reachConfirmationFor(1);
    state().NewIPAddress = " 10.0.0.9 ";
    newRequests();
    confirmation().CmdRestart->click();
    const QStringList requests = newRequests();
    // Guards the index reads below.
    ASSERT_GE(requests.size(), 4);
    EXPECT_EQ(requests[2], "10.0.0.7 SetItem 24  10.0.0.9 "); // the fake checks the length passed
    EXPECT_EQ(requests[3], "10.0.0.9 SetItem 26 255.255.255.0");
    EXPECT_TRUE(newMessages().isEmpty());
}

// A refusal or silence stops the sequence at that step; the page stays, the pointer is normal and
// the message says how far the camera got.
TEST_F(ApplyTest, RefusedOrUnansweredWritesStopWithAMessageAndThePageStaysOpen) {
    // refused names the command the fake rejects; answeredWrites is how many SetItem writes are
    // answered before silence, with -1 meaning none is silenced; ChangeAccount is not counted.
    struct Case {
        const char* refused;
        int answeredWrites;
        QString lastRequest;
        const char* messageStart;
    };
    const Case cases[] = {
        {"ChangeAccount", -1, "10.0.0.7 ChangeAccount admin",
         "The camera did not accept its administrator account, so no setting was written"},
        {"SetItem 23", -1, "10.0.0.7 SetItem 23 0",
         "The camera did not accept the address assignment, so its address was not changed"},
        {"", 1, "10.0.0.7 SetItem 24 10.0.0.7",
         "The camera did not accept the IP address, so its address was not changed"},
        {"SetItem 27", -1, "10.0.0.7 SetItem 27 10.0.0.1",
         "The camera now uses the IP address 10.0.0.7, but it did not accept the gateway"},
        {"", 6, "10.0.0.7 SetItem 49 ",
         "The camera now uses the IP address 10.0.0.7, but it did not accept "
         "the restart request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastRequest.toStdString());
        // Each case replaces the segment and reruns SetUp so it starts from the same cameras;
        // program.reset() and settle() at the bottom drop the previous program.
        segment = FakeSegment{};
        SetUp();
        reachConfirmationFor(1);
        newRequests();
        newMessages();
        segment.refused = c.refused;
        segment.answeredWrites = c.answeredWrites;
        confirmation().CmdRestart->click();

        // The failing request is the last one sent; nothing follows it.
        EXPECT_EQ(newRequests().last(), c.lastRequest);
        const QStringList messages = newMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(c.messageStart)) << messages[0].toStdString();
        // Refusals use the Critical style under the product title.
        EXPECT_EQ(rec.messages->shown.back().style, forms::msgbox::Critical);
        EXPECT_EQ(rec.messages->shown.back().title, "KRV-612 Series Camera");
        EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
        EXPECT_EQ(visible(), QStringList{"FrmsetLanEnd"});
        program.reset();
        settle();
    }
}

TEST_F(ApplyTest, AChangedAddressThatFailsLaterTellsWhereTheCameraNowIs) {
    startWizard(1);
    login();
    address().TxtIPAddress->userType("10.0.0.9");
    address().CmdNext->click();
    segment.refused = "SetItem 28";
    confirmation().CmdRestart->click();
    const QStringList messages = newMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The camera now uses the IP address 10.0.0.9, but it did not accept a "
                                       "DNS server and was not restarted."));
    EXPECT_TRUE(messages[0].contains("The camera refused the request."));
}

// The wireless page puts its items between 29 and 49 and names its own windows to close.
TEST_F(ApplyTest, ExtraItemsGoBetween29And49AndTheNamedWindowsClose) {
    reachConfirmationFor(1);
    newRequests();
    // Builds the sequence directly on the confirmation page, passing the forms to close and a
    // callback that adds items 50 and 52 through ItemWriter.
    forms::WindowWork work(confirmation());
    apply::ApplySequence(confirmation(), state(), work)
        .run({"FrmSetIPAddress", "FrmSetPassword"}, [](apply::ItemWriter& items) {
            items.set(50, "1");
            items.set(52, "office  ");
        });
    EXPECT_TRUE(newMessages().isEmpty());
    const QStringList requests = newRequests();
    // There are 16 requests: ChangeAccount, 23, 24, 26 to 29, 50, 52 and 49 make ten, then
    // CheckLogin and reads of 30, 35, 36, 65 and 67; index 6 is item 29.
    ASSERT_EQ(requests.size(), 16);
    EXPECT_EQ(requests.mid(6, 4), (QStringList{"10.0.0.7 SetItem 29 0.0.0.0", "10.0.0.7 SetItem 50 1",
                                               "10.0.0.7 SetItem 52 office  ", "10.0.0.7 SetItem 49 "}));
    EXPECT_EQ(requests.mid(13),
              (QStringList{"10.0.0.7 GetItem 36", "10.0.0.7 GetItem 65", "10.0.0.7 GetItem 67"}));
    // Trailing spaces survive: item 52's "office  " is what the camera's item 67 now holds.
    EXPECT_EQ(segment.byMac("0.5.93.1.2.7")->items[67], "office  ");
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
}

// After the restart the camera is awaited at its new address and what was written is read back;
// whatever did not take is named in one message, the list is shown either way, the camera selected.
TEST_F(ApplyTest, SettingsTheCameraDidNotTakeAreNamedInOneMessageOverTheListWithItSelected) {
    // notTaken lists commands the fake answers but does not keep; an empty message means none is
    // expected.
    struct Case {
        QStringList notTaken;
        const char* message; // "" for none
    };
    const Case cases[] = {
        {{}, ""},
        {{"SetItem 29"},
         "The camera 00 05 5D 01 02 07 is back at 10.0.0.9, but it did not take these "
         "settings: DNS 2.\r\nSelect it in the list and run the Wizard again to set them."},
        // The mask is compared with what the search saw, before the items; an account that did not
        // take is named first.
        {{"SetItem 28", "SetItem 26"},
         "The camera 00 05 5D 01 02 07 is back at 10.0.0.9, but it did not take "
         "these settings: subnet mask, DNS 1.\r\n"},
        {{"ChangeAccount", "SetItem 28"},
         "The camera 00 05 5D 01 02 07 is back at 10.0.0.9, but it did not "
         "take these settings: administrator password, DNS 1.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notTaken.join(", ").toStdString());
        segment = FakeSegment{};
        SetUp();
        startWizard(1);
        login("admin", "admin", "n3w_pass");
        address().TxtIPAddress->userType("10.0.0.9");
        address().TxtSubnetMask->userType("255.255.0.0");
        address().TxtDNS1->userType("8.8.8.8");
        address().TxtDNS2->userType("8.8.4.4");
        address().CmdNext->click();
        newMessages();
        segment.notTaken = c.notTaken;
        confirmation().CmdRestart->click();
        settle();

        const QStringList messages = newMessages();
        if (QString(c.message).isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
            // Settings that did not take use the Exclamation style, unlike the Critical style of
            // refusals.
            EXPECT_EQ(rec.messages->shown.back().style, forms::msgbox::Exclamation);
        }
        EXPECT_EQ(visible(), QStringList{"FrmMain"});
        // Either way the camera's row is selected, and SelCamIP follows it to the new address.
        EXPECT_EQ(main().List->SelectedRow(), 1);
        EXPECT_EQ(state().SelCamIP, "10.0.0.9");
        program.reset();
        settle();
    }
}

// A camera lost at its restart. When waited for, one message names the 60 s wait; when the wait is
// cancelled, no message appears and the status line explains instead.
TEST_F(ApplyTest, ACameraThatDoesNotComeBackIsReportedAndCancelSaysNothing) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited");
        segment = FakeSegment{};
        SetUp();
        startWizard(1);
        login();
        address().TxtIPAddress->userType("10.0.0.9");
        address().CmdNext->click();
        newMessages();
        segment.lostAtRestart = true;
        rec.sleeper->realLimitMs = 100;
        if (cancel)
            rec.sleeper->cancelNextWait();
        confirmation().CmdRestart->click();
        settle();

        const QStringList messages = newMessages();
        if (cancel) {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(main().LblStatus->text(),
                      "1 camera found. The camera 00 05 5D 01 02 07 was still restarting "
                      "when the wait was cancelled: click Search once it is back.");
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(
                messages[0].startsWith("The camera 00 05 5D 01 02 07 is not back yet at its new address "
                                       "10.0.0.9: it has not answered there in the 60 s since its restart."))
                << messages[0].toStdString();
        }
        EXPECT_EQ(visible(), QStringList{"FrmMain"});
        EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 03", "10.0.0.3", "ok"}})) << "the list is shown either way";
        EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
        program.reset();
        settle();
    }
}

} // namespace
} // namespace lumen::test
