// The address-repair dialogs over an in-memory camera segment: what their checks reject before the
// camera is touched, the waits after the restart and what they found, and their close boxes. The whole repair
// against the camera simulator is in tests/scenarios/address-repair.json.

#include "apply/FrmChackPassWord.h"
#include "apply/FrmChangeIPAddress.h"
#include "apply/FrmMessage.h"
#include "apply/ReturnCheck.h"
#include "kit/GuiTest.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>

namespace lumen::test {
namespace {

class RepairTest : public GuiTest {
protected:
    // The program with every window, a camera listed at 10.0.0.5 and chosen for the repair.
    void start(const QString& flags = "0000011101") {
        FakeCamera device = cameraAt(5, "10.0.0.5");
        device.flags = flags;
        device.gateway = "10.0.0.1";
        segment.cameras = {device};
        GuiTest::start();
        app::WizardState& state = program->state;
        state.SelCamMAC = device.mac;
        state.SelCamIP = device.ip;
        state.SelCamSubnetMask = device.mask;
        state.SelCamGateway = device.gateway;
        state.SelCamFlags = flags;
    }
    apply::FrmChangeIPAddress& changeDialog() {
        program->forms.show(apply::FrmChangeIPAddress::Name);
        return form<apply::FrmChangeIPAddress>();
    }
};

struct FieldsCase {
    const char* ip;
    const char* mask;
    const char* gateway;
    const char* message;
    const char* focus; // the box that gets the focus and the selection
};

class RejectedFields : public RepairTest, public ::testing::WithParamInterface<FieldsCase> {};

TEST_P(RejectedFields, AreReportedBeforeTheCameraIsTouched) {
    const FieldsCase& c = GetParam();
    start();
    apply::FrmChangeIPAddress& dialog = changeDialog();
    dialog.Text1->userType(c.ip);
    dialog.Text2->userType(c.mask);
    dialog.Text3->userType(c.gateway);
    dialog.CmdOk->click();

    EXPECT_EQ(messages(), QStringList{c.message});
    EXPECT_EQ(rec.messages->shown.at(0).style, forms::msgbox::Critical);
    EXPECT_EQ(rec.messages->shown.at(0).title, "KRV-612 Series Camera");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
    const auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->selectedText(), focused->text());
    EXPECT_TRUE(segment.journal.isEmpty());
    EXPECT_TRUE(rec.sleeper->sleeps.empty());
    EXPECT_EQ(program->state.SelCamIP, "10.0.0.5");
    EXPECT_EQ(visible(), (QStringList{"FrmChangeIPAddress", "FrmMain"}));
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, RejectedFields,
    ::testing::Values(FieldsCase{"", "255.255.255.0", "10.0.0.1", "IPAddress Is Error", "Text1"},
                      FieldsCase{"0.0.0.0", "255.255.255.0", "10.0.0.1", "IPAddress Is Error", "Text1"},
                      FieldsCase{"10.0.0.256", "255.255.255.0", "10.0.0.1", "IPAddress Is Error", "Text1"},
                      FieldsCase{" 10.0.0.6", "255.255.255.0", "10.0.0.1", "IPAddress Is Error", "Text1"},
                      FieldsCase{"10.0.6", "255.255.255.0", "10.0.0.1", "IPAddress Is Error", "Text1"},
                      FieldsCase{"127.0.0.6", "255.255.255.0", "10.0.0.1", "IPAddress Is Error", "Text1"},
                      FieldsCase{"10.0.0.255", "255.255.255.0", "10.0.0.1", "IPAddress Is Error", "Text1"},
                      FieldsCase{"10.0.0.6", "255.255.255.255", "10.0.0.1", "SubnetMask Is Error", "Text2"},
                      FieldsCase{"10.0.0.6", "255.0.255.0", "10.0.0.1", "SubnetMask Is Error", "Text2"},
                      FieldsCase{"10.0.0.6", "255.255.255.0", "10.0.1.1", "Gateway Is Error", "Text3"},
                      FieldsCase{"10.0.0.6", "255.255.255.0", "10.0.0.6", "Gateway Is Error", "Text3"},
                      FieldsCase{"10.0.0.6", "", "10.0.0.1", "SubnetMask Is Error", "Text2"},
                      FieldsCase{"10.0.0.6", "0.0.0.0", "10.0.0.1", "SubnetMask Is Error", "Text2"},
                      FieldsCase{"10.0.0.6", "255.255.300.0", "10.0.0.1", "SubnetMask Is Error", "Text2"},
                      FieldsCase{"10.0.0.6", "255.255.255.0", "10.0.0.x", "Gateway Is Error", "Text3"},
                      FieldsCase{"10.0.0.6", "255.255.255.0", "10.0.0.999", "Gateway Is Error", "Text3"}));

TEST_F(RepairTest, SendsTrimmedMaskAndNoGatewayAsTyped) {
    start();
    apply::FrmChangeIPAddress& dialog = changeDialog();
    dialog.Text1->userType("10.0.0.6");
    dialog.Text2->userType(" 255.255.0.0 ");
    dialog.Text3->userType("  ");
    dialog.CmdOk->click();
    settle();

    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(segment.journal,
              (QStringList{"10.0.0.5 SetNetwork 10.0.0.6 255.255.0.0 0.0.0.0", "10.0.0.5 Restart"}));
    EXPECT_EQ(program->state.SelCamIP, "10.0.0.6");
    EXPECT_EQ(program->state.SelCamSubnetMask, "255.255.0.0");
    EXPECT_EQ(program->state.SelCamGateway, "0.0.0.0");
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    // Found at its new address by the wait, and selected in the fresh list.
    EXPECT_EQ(rec.sleeper->waitTexts,
              QStringList{"Waiting for the camera 00 05 5D 01 02 05 to restart and answer at 10.0.0.6."});
    EXPECT_EQ(main().List->SelectedRow(), 0);
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 05", "10.0.0.6", "ok"}}));
}

// A camera that takes 25 s to restart (in time run 100 times faster) is waited for, as long as the
// wizard waits, and the wait ends as soon as it answers at its new address: no message, and the fresh
// list shows it there, selected.
TEST_F(RepairTest, ACameraThatTakes25SecondsToRestartIsWaitedForAndFoundBack) {
    constexpr int SpeedUp = 100;
    start();
    segment.cameras[0].restartMs = 25000 / SpeedUp;
    rec.sleeper->speedUp = SpeedUp;
    apply::FrmChangeIPAddress& dialog = changeDialog();
    dialog.Text1->userType("10.0.0.6");
    dialog.CmdOk->click();
    settle();

    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(rec.sleeper->sleeps, std::vector<int>{apply::ReturnCheck::LongestWaitMs});
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 05", "10.0.0.6", "ok"}}));
    EXPECT_EQ(main().List->SelectedRow(), 0);
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
}

// Not back within the minute: the camera is not back yet, which is not a failed repair; the message
// names the new address and says what to do.
TEST_F(RepairTest, ACameraNotBackWithinTheWaitIsSaidToBeNotBackYetWithWhatToDo) {
    start("0000000101");
    segment.lostAtRestart = true;
    rec.sleeper->realLimitMs = 100;
    apply::FrmChangeIPAddress& dialog = changeDialog();
    dialog.Text1->userType("10.0.0.6");
    dialog.CmdOk->click();
    settle();

    EXPECT_EQ(rec.sleeper->sleeps, std::vector<int>{apply::ReturnCheck::LongestWaitMs});
    ASSERT_EQ(messages().size(), 1);
    const QString& text = messages()[0];
    EXPECT_TRUE(text.startsWith("The camera 00 05 5D 01 02 05 is not back yet at its new address 10.0.0.6"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Wait a minute, then click Search in the main window")) << text.toStdString();
    EXPECT_TRUE(text.contains("check its power and network cable")) << text.toStdString();
    EXPECT_FALSE(text.contains("fail", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains("did not answer")) << text.toStdString();
    EXPECT_EQ(rec.messages->shown[0].style, forms::msgbox::Exclamation);
    EXPECT_EQ(rec.messages->shown[0].title, "KRV-612 Series Camera");
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    EXPECT_TRUE(rows().empty()) << "the list is shown either way";
}

// Cancel ends the wait at once; the message says the camera has its new address and was restarted,
// that its return was not checked, and to search again from the main window.
TEST_F(RepairTest, CancelSaysTheCameraWasRestartedButItsReturnWasNotChecked) {
    start("0000000101");
    segment.lostAtRestart = true;
    rec.sleeper->cancelNextWait();
    apply::FrmChangeIPAddress& dialog = changeDialog();
    dialog.Text1->userType("10.0.0.6");
    dialog.CmdOk->click();
    settle();

    EXPECT_EQ(rec.sleeper->sleeps, std::vector<int>{apply::ReturnCheck::LongestWaitMs});
    ASSERT_EQ(messages().size(), 1);
    const QString& text = messages()[0];
    EXPECT_TRUE(text.contains("00 05 5D 01 02 05")) << text.toStdString();
    EXPECT_TRUE(text.contains("was given the new address 10.0.0.6 and restarted")) << text.toStdString();
    EXPECT_TRUE(text.contains("was not checked")) << text.toStdString();
    EXPECT_TRUE(text.contains("click Search in the main window")) << text.toStdString();
    EXPECT_EQ(rec.messages->shown[0].style, forms::msgbox::Information);
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    EXPECT_TRUE(main().LblStatus->text().endsWith(
        "was still restarting when the wait was cancelled: click Search once it is back."))
        << main().LblStatus->text().toStdString();
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    EXPECT_EQ(program->state.SelCamIP, "10.0.0.6");
}

// One wait, the wizard's own limit, whatever the camera's flags.
TEST_F(RepairTest, EveryCameraIsWaitedForAsLongAsTheWizardWaits) {
    for (const char* flags : {"0000011101", "0000000101", "0001000101", "0000001101"}) {
        SCOPED_TRACE(flags);
        rec.sleeper->sleeps.clear();
        start(flags);
        apply::FrmChangeIPAddress& dialog = changeDialog();
        dialog.Text1->userType("10.0.0.6");
        dialog.CmdOk->click();
        settle();
        EXPECT_EQ(rec.sleeper->sleeps, std::vector<int>{apply::ReturnCheck::LongestWaitMs});
        program.reset();
        settle();
    }
}

TEST_F(RepairTest, CloseBoxesLeaveTheMainWindowAsItWas) {
    start();
    for (const char* dialog :
         {apply::FrmMessage::Name, apply::FrmChackPassWord::Name, apply::FrmChangeIPAddress::Name}) {
        SCOPED_TRACE(dialog);
        program->forms.show(dialog);
        program->forms.form(dialog).close();
        settle();
        EXPECT_FALSE(program->forms.isLoaded(dialog));
        EXPECT_EQ(visible(), QStringList{"FrmMain"});
    }
    EXPECT_TRUE(segment.journal.isEmpty());
    EXPECT_FALSE(program->forms.ended());
}

TEST_F(RepairTest, PasswordDialogOpensEmptyAgainAfterCancel) {
    start();
    program->forms.show(apply::FrmMessage::Name);
    program->forms.form<apply::FrmMessage>().CmdYes->click();
    settle();
    EXPECT_EQ(visible(), (QStringList{"FrmChackPassWord", "FrmMain"}));
    auto& check = program->forms.form<apply::FrmChackPassWord>();
    check.Text1->userType("admin");
    check.TxtPassWord->userType("secret");
    EXPECT_EQ(check.TxtPassWord->displayText(), "******");
    check.CmdCancel->click();
    settle();
    program->forms.show(apply::FrmMessage::Name);
    program->forms.form<apply::FrmMessage>().CmdYes->click();
    settle();
    EXPECT_EQ(program->forms.form<apply::FrmChackPassWord>().Text1->text(), "");
    EXPECT_EQ(program->forms.form<apply::FrmChackPassWord>().TxtPassWord->text(), "");
}

// The repair's login box holds a password as the camera does, at most 8 characters: a longer one
// pasted is refused whole with a message, typing stops at the limit with a note beside the box.
TEST_F(RepairTest, PasswordDialogRefusesAPastedPasswordLongerThanTheCameraTakes) {
    start();
    program->forms.show(apply::FrmChackPassWord::Name);
    auto& check = program->forms.form<apply::FrmChackPassWord>();
    EXPECT_TRUE(check.TxtPassWord->accessibleDescription().contains("8 characters"));

    check.TxtPassWord->setFocus(Qt::MouseFocusReason);
    QApplication::clipboard()->setText("Secure2024");
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(check.TxtPassWord, &paste);
    EXPECT_EQ(check.TxtPassWord->text(), "");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("was not entered")) << messages()[0].toStdString();

    const auto* note = check.findChild<QLabel*>("LblPassWordLimit");
    ASSERT_NE(note, nullptr);
    check.TxtPassWord->userType("Secure2024");
    EXPECT_EQ(check.TxtPassWord->text(), "Secure20");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(segment.journal.isEmpty());
}

// Taken by a device on the network: the address as typed, CR LF, " IP conflict !!"; nothing is sent.
TEST_F(RepairTest, AnAddressInUseIsAConflict) {
    start();
    segment.hosts = {"10.0.0.99"};
    apply::FrmChangeIPAddress& dialog = changeDialog();
    dialog.Text1->userType("10.0.0.99");
    dialog.CmdOk->click();
    EXPECT_EQ(messages(), QStringList{"10.0.0.99\r\n IP conflict !!"});
    EXPECT_EQ(QApplication::focusWidget(), dialog.Text1);
    EXPECT_EQ(dialog.Text1->selectedText(), "10.0.0.99");
    EXPECT_TRUE(segment.journal.isEmpty());
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
}

// A camera that is silent or refuses logins for a while is not said to have refused the password.
TEST_F(RepairTest, PasswordDialogTellsASilentOrLockedCameraFromAWrongPassword) {
    struct Case {
        bool answers;
        int32_t lockSeconds;
        QString message;
    };
    for (const Case& c : {Case{false, 0,
                               "The camera did not answer. Check that it is switched on and connected, "
                               "then try again."},
                          Case{true, 300,
                               "The camera refuses logins for 300 seconds after repeated wrong "
                               "passwords. Try again later."}}) {
        SCOPED_TRACE(c.message.toStdString());
        rec.messages->shown.clear();
        start();
        segment.cameras[0].answers = c.answers;
        segment.cameras[0].loginLockSeconds = c.lockSeconds;
        program->forms.show(apply::FrmChackPassWord::Name);
        auto& check = program->forms.form<apply::FrmChackPassWord>();
        check.Text1->userType("admin");
        check.TxtPassWord->userType("admin");
        check.CmdYes->click();
        settle();
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(rec.messages->shown.at(0).style, forms::msgbox::Critical);
        EXPECT_EQ(visible(), (QStringList{"FrmChackPassWord", "FrmMain"}));
        EXPECT_EQ(check.TxtPassWord->text(), "admin");
        program.reset();
        settle();
    }
}

// While a repair dialog is open the main window stays in sight, greyed, and takes no input: a click on
// another row cannot change the camera the dialog is about to change.
TEST_F(RepairTest, TheMainWindowIsHeldBehindEveryRepairDialog) {
    start();
    segment.cameras.push_back(cameraAt(6, "10.0.0.6"));
    app::FrmMain& main = program->forms.form<app::FrmMain>();
    main.CmdReSearch->click();
    main.List->userClickRow(0);
    program->forms.show(apply::FrmMessage::Name);
    for (const char* dialog :
         {apply::FrmMessage::Name, apply::FrmChackPassWord::Name, apply::FrmChangeIPAddress::Name}) {
        SCOPED_TRACE(dialog);
        program->forms.show(dialog);
        EXPECT_TRUE(main.isVisible());
        EXPECT_FALSE(main.isEnabled());
        main.List->userClickRow(1);
        main.CmdWizard->click();
        main.CmdAbout->click();
        main.close();
        EXPECT_EQ(program->state.SelCamMAC, "0.5.93.1.2.5");
        EXPECT_TRUE(visible().contains("FrmMain"));
        EXPECT_TRUE(visible().contains(dialog));
        EXPECT_FALSE(program->forms.ended());
        program->forms.unload(dialog);
        settle();
    }
    EXPECT_TRUE(main.isEnabled());
    main.List->userClickRow(1);
    EXPECT_EQ(program->state.SelCamMAC, "0.5.93.1.2.6");
}

// The address change goes by MAC to the segments, or for a camera found only by searching addresses
// to its current address: the dialog says so, and when the camera's own segment is then needed.
TEST_F(RepairTest, ACameraFoundOnlyByRangeIsToldTheChangeGoesToItsAddress) {
    start();
    EXPECT_FALSE(changeDialog().LblRouted->isVisible());
    program->forms.unload(apply::FrmChangeIPAddress::Name);
    settle();
    program->state.SelCamFoundByRange = -1;
    apply::FrmChangeIPAddress& dialog = changeDialog();
    EXPECT_TRUE(dialog.LblRouted->isVisible());
    EXPECT_TRUE(dialog.LblRouted->text().contains("sent to it at its current address"));
}

} // namespace
} // namespace lumen::test
