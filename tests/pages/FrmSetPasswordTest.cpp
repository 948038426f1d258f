#include "forms/Colors.h"
#include "kit/GuiTest.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>

namespace lumen::test {
namespace {

class AccountPageTest : public GuiTest {
protected:
    // Only the segment is built here; startWizard(1) selects the second camera, which is why a
    // request there goes to 10.0.0.2.
    void SetUp() override { segment.cameras = {cameraAt(1, "10.0.0.1"), cameraAt(2, "10.0.0.2")}; }
    // True when any request recorded since the last drain is a login check; calling it drains the
    // requests as well.
    bool contacted() {
        for (const QString& request : newRequests())
            if (request.contains("CheckLogin"))
                return true;
        return false;
    }
    // Pastes as a user does: the text on the clipboard, then the paste keys in the box.
    static void paste(forms::TextBox& box, const QString& text) {
        // Focus comes first so that Ctrl+V reaches this box; sendEvent delivers the key
        // synchronously, so the box text is final when paste returns.
        box.setFocus(Qt::MouseFocusReason);
        QApplication::clipboard()->setText(text);
        QKeyEvent keys(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(&box, &keys);
    }
    // The note shown beside a box when its text reaches the limit, or nullptr.
    QLabel* limitNote(const forms::TextBox& box) {
        // Builds the label name from the box name minus its first three characters: TxtNewPassword
        // gives LblNewPasswordLimit.
        return account().findChild<QLabel*>("Lbl" + box.objectName().mid(3) + "Limit");
    }
    // The three boxes that take a password; the ID boxes are not among them.
    std::vector<forms::TextBox*> passwordBoxes() {
        return {account().TxtOldPassword, account().TxtNewPassword, account().TxtReconfirm};
    }
};

TEST_F(AccountPageTest, StartsEmptyWithTheChangeBoxesGreyAndTheIdGroupUnusable) {
    startWizard();
    EXPECT_EQ(account().TxtOldSysAdminID->text(), "");
    EXPECT_EQ(account().ChkPassword->value(), 0);
    EXPECT_FALSE(account().ChkUserName->isEnabled());
    for (forms::TextBox* box : {account().TxtNewPassword, account().TxtReconfirm, account().TxtNewUserName,
                                account().TxtUserNameReconfirm}) {
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        EXPECT_EQ(box->backColor(), forms::colors::lightGrey());
    }
    EXPECT_EQ(account().TxtOldSysAdminID->maxTypedLength(), 12);
    EXPECT_EQ(account().TxtOldPassword->maxTypedLength(), 8);
    EXPECT_EQ(account().TxtOldPassword->passwordChar(), '*');
    EXPECT_EQ(account().TxtNewPassword->maxTypedLength(), 8);

    // The first click sets ChangePassword to -1 and enables the change boxes; the second sets it
    // back to 0 and greys them, keeping their text.
    account().ChkPassword->click();
    EXPECT_EQ(state().ChangePassword, -1);
    EXPECT_TRUE(account().TxtReconfirm->isEnabled());
    EXPECT_EQ(account().TxtReconfirm->backColor(), forms::colors::windowBackground());
    account().TxtNewPassword->userType("abc");
    account().ChkPassword->click();
    EXPECT_EQ(state().ChangePassword, 0);
    EXPECT_FALSE(account().TxtNewPassword->isEnabled());
    EXPECT_EQ(account().TxtNewPassword->text(), "abc"); // kept, only greyed
}

// The empty-field checks come before the camera is asked; the focus stays where it was.
TEST_F(AccountPageTest, EmptyFieldsAreRejectedBeforeTheCameraIsAsked) {
    // A null newPassword means a login without the change box; an empty or blank one means a login
    // with it ticked and nothing usable typed.
    struct Case {
        QString id, password, newPassword;
        QString message;
    };
    const Case cases[] = {
        {"", "admin", {}, "Admin ID or Password cannot be empty !"},
        {"   ", "admin", {}, "Admin ID or Password cannot be empty !"},
        {"admin", "  ", {}, "Admin ID or Password cannot be empty !"},
        {"admin", "admin", "", "New Password cannot be empty !"},
        {"admin", "admin", "    ", "New Password cannot be empty !"},
    };
    startWizard();
    newRequests();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The change box is reset before each row so that one row's choice does not carry into the
        // next.
        account().ChkPassword->setValue(0);
        login(c.id, c.password, c.newPassword);
        EXPECT_EQ(newMessages(), QStringList{c.message});
        EXPECT_FALSE(contacted());
        EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
        // Example: the row with newPassword "" is not null, so the focus is expected in
        // TxtReconfirm.
        const QString lastTyped = c.newPassword.isNull() ? "TxtOldPassword" : "TxtReconfirm";
        EXPECT_EQ(focusName(), lastTyped);
        // Each rejected row records exactly one entry in rec.keys->sent; clearing it keeps the
        // count per row.
        EXPECT_EQ(rec.keys->sent.size(), 1u);
        rec.keys->sent.clear();
    }
    EXPECT_EQ(state().AdminID, "");
}

TEST_F(AccountPageTest, AWrongLoginIsRejectedByTheCameraAndNothingIsStored) {
    startWizard(1);
    newRequests();
    login("admin", "wrong");
    EXPECT_EQ(newMessages(),
              QStringList{"Admin ID or Password Error . Please Re-Enter The Correct Admin ID or "
                          "Password again !"});
    EXPECT_EQ(newRequests(), QStringList{"10.0.0.2 CheckLogin admin"});
    // The refused password stays in its box, and neither the ID nor the password is stored.
    EXPECT_EQ(account().TxtOldPassword->text(), "wrong");
    EXPECT_EQ(state().AdminID, "");
    EXPECT_EQ(state().AdminPassword, "");
    EXPECT_EQ(state().SelCamLoginInfo, "login-0.5.93.1.2.2");
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
}

TEST_F(AccountPageTest, ACameraThatHasGoneIsReportedAndTheLoginIsNotTakenUnchecked) {
    startWizard(1);
    // The camera disappears after the wizard started; the login must report its address and send
    // no login check.
    segment.cameras[1].present = false;
    newRequests();
    login();
    EXPECT_EQ(newMessages(),
              QStringList{"The camera was not found at its address 10.0.0.2. Click Back, search "
                          "for cameras again and start the wizard once more."});
    EXPECT_FALSE(contacted());
    EXPECT_EQ(state().AdminID, "");
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
}

// A device left out of the list shares the selected camera's address and answers the search first:
// only the selected camera (by its MAC) is asked, and when it has gone the other one is not asked
// in its place.
TEST_F(AccountPageTest, OnlyTheSelectedCameraChecksTheLogin) {
    // A device with the same address is inserted first so that it answers the search first; it
    // accepts the password other, which must still be refused.
    FakeCamera other = cameraAt(9, "10.0.0.1");
    other.model = "Q271-B";
    other.password = "other";
    segment.cameras.insert(segment.cameras.begin(), other);
    startWizard();
    newRequests();
    login("admin", "other");
    EXPECT_EQ(newMessages(),
              QStringList{"Admin ID or Password Error . Please Re-Enter The Correct Admin ID or "
                          "Password again !"});
    // The selected camera accepts admin/admin, so the page moves on and the other device's
    // password never counted.
    login("admin", "admin");
    EXPECT_TRUE(newMessages().isEmpty());
    EXPECT_EQ(state().SelCamLoginInfo, "login-0.5.93.1.2.1");
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});

    address().CmdBack->click();
    segment.cameras[1].present = false;
    newRequests();
    login("admin", "other");
    EXPECT_EQ(newMessages(),
              QStringList{"The camera was not found at its address 10.0.0.1. Click Back, search "
                          "for cameras again and start the wizard once more."});
    EXPECT_FALSE(contacted());
}

// Only a refused ID or password is called a wrong one: a camera that does not answer, or that refuses
// every login for a while, says so; the boxes keep their texts and the focused text is selected.
TEST_F(AccountPageTest, ASilentOrLockedCameraIsNotReportedAsAWrongPassword) {
    struct Case {
        // Each case breaks the first camera in place; the copy taken before is restored at the end
        // of the loop so the next case starts from a healthy camera.
        std::function<void(FakeCamera&)> make;
        QString message;
    };
    const Case cases[] = {
        {[](FakeCamera& c) { c.answers = false; },
         "The camera did not answer. Check that it is switched on and connected, then try again."},
        {[](FakeCamera& c) { c.loginLockSeconds = 45; },
         "The camera refuses logins for 45 seconds after repeated wrong passwords. Try again later."},
    };
    startWizard();
    for (const Case& c : cases) {
        FakeCamera& camera = segment.cameras[0];
        const FakeCamera healthy = camera;
        c.make(camera);
        login("admin", "admin");
        EXPECT_EQ(newMessages(), QStringList{c.message});
        // Both failures use the Critical style, unlike the Exclamation style of the paste refusal.
        EXPECT_EQ(rec.messages->shown.back().style, forms::msgbox::Critical);
        EXPECT_EQ(rec.messages->shown.back().title, "KRV-612 Series Camera");
        EXPECT_EQ(account().TxtOldPassword->text(), "admin");
        EXPECT_EQ(focusName(), "TxtOldPassword");
        EXPECT_EQ(account().TxtOldPassword->selectedText(), "admin");
        EXPECT_EQ(state().AdminID, "");
        EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
        camera = healthy;
    }
}

TEST_F(AccountPageTest, AnAcceptedLoginIsStoredAsTypedAndLeadsToTheAddressPage) {
    // The ID has a leading space and must be stored exactly as typed, not trimmed.
    segment.cameras[0].adminId = " root";
    startWizard();
    login(" root", "admin");
    EXPECT_TRUE(newMessages().isEmpty());
    EXPECT_EQ(state().AdminID, " root");
    EXPECT_EQ(state().NewAdminID, " root");
    EXPECT_EQ(state().AdminPassword, "admin");
    EXPECT_EQ(state().ChangePassword, 0);
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
}

TEST_F(AccountPageTest, NewPasswordMustMatchAndUseOnlyLettersDigitsAndUnderscores) {
    struct Case {
        QString newPassword, reconfirm;
        bool accepted;
    };
    const Case cases[] = {
        {"Ab_9", "Ab_9", true},    {"12345678", "12345678", true}, {"abc", "abd", false},
        {"ab cd", "ab cd", false}, {"ab-cd", "ab-cd", false},      {" abc", " abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newPassword.toStdString());
        // Each row starts a fresh wizard and ends with program.reset() and settle(), so no row
        // sees the previous row's boxes or state.
        startWizard();
        account().TxtOldSysAdminID->userType("admin");
        account().TxtOldPassword->userType("admin");
        account().ChkPassword->click();
        account().TxtNewPassword->userType(c.newPassword);
        account().TxtReconfirm->userType(c.reconfirm);
        account().CmdNext->click();
        if (c.accepted) {
            EXPECT_TRUE(newMessages().isEmpty());
            EXPECT_EQ(state().NewAdminPassword, c.newPassword);
            EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
        } else {
            // A mismatch and a forbidden character give the same message; both change boxes are
            // emptied and the focus returns to the new password.
            EXPECT_EQ(newMessages(),
                      QStringList{"New passwords do not match .\r\nPlease re-enter new passwords again ."});
            EXPECT_EQ(account().TxtNewPassword->text(), "");
            EXPECT_EQ(account().TxtReconfirm->text(), "");
            EXPECT_EQ(focusName(), "TxtNewPassword");
            EXPECT_EQ(state().NewAdminPassword, "");
            EXPECT_EQ(state().AdminID, "");
            EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
        }
        program.reset();
        settle();
    }
}

// The camera keeps at most 8 characters of a password. A longer pasted one is refused whole, with a
// message, in every password box of the page: cut to 8 it would be set (or tried) as another password.
TEST_F(AccountPageTest, APastedPasswordLongerThanTheCameraTakesIsRefusedWholeWithAMessage) {
    startWizard();
    newRequests();
    // Ticking the change box enables the new and reconfirm boxes, so all three password boxes can
    // take a paste.
    account().ChkPassword->click();
    for (forms::TextBox* box : passwordBoxes()) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Ten characters, two past the limit: refused whole, so the box stays empty instead of
        // holding the first 8.
        paste(*box, "Secure2024");
        EXPECT_EQ(box->text(), "");
        const QStringList shown = newMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains("was not entered")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains("8 characters")) << shown[0].toStdString();
        EXPECT_EQ(rec.messages->shown.back().style, forms::msgbox::Exclamation);
        EXPECT_EQ(rec.messages->shown.back().title, "KRV-612 Series Camera");

        // Exactly 8 characters fit and raise no message.
        paste(*box, "Secure24");
        EXPECT_EQ(box->text(), "Secure24");
        EXPECT_TRUE(newMessages().isEmpty());
        // Added to what is there, a paste that goes past the limit is refused whole as well.
        box->userType("abc");
        // 3 already in the box plus 6 pasted makes 9, past the limit, so the paste is refused and
        // the box keeps abc.
        paste(*box, "123456");
        EXPECT_EQ(box->text(), "abc");
        EXPECT_EQ(newMessages().size(), 1);
    }
    // Neither the refusals nor the accepted pastes send anything to the camera.
    EXPECT_TRUE(newRequests().isEmpty()) << "nothing goes to the camera";
}

// Typing stops at the limit, and a note beside the box says why as soon as the text reaches it.
TEST_F(AccountPageTest, TypingUpToTheLimitShowsANoteAndGoesNoFurther) {
    startWizard();
    account().ChkPassword->click();
    for (forms::TextBox* box : passwordBoxes()) {
        SCOPED_TRACE(box->objectName().toStdString());
        QLabel* note = limitNote(*box);
        ASSERT_NE(note, nullptr);
        // Seven characters are below the limit, so the note stays hidden.
        box->userType("Secure2");
        EXPECT_FALSE(note->isVisible());
        box->userType("Secure2024");
        // Of the ten characters typed only the first 8 are kept, and reaching 8 shows the note.
        EXPECT_EQ(box->text(), "Secure20");
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains("8 characters")) << note->text().toStdString();
        EXPECT_TRUE(newMessages().isEmpty()) << "typing is stopped, not scolded";
        // One backspace brings the text to 7 characters, which hides the note again.
        box->backspace();
        EXPECT_FALSE(note->isVisible());
    }
}

// Assistive tools read the limit from the boxes themselves.
TEST_F(AccountPageTest, PasswordBoxesDescribeTheirLimit) {
    startWizard();
    for (forms::TextBox* box : passwordBoxes()) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->accessibleDescription().contains("8 characters"))
            << box->accessibleDescription().toStdString();
    }
}

TEST_F(AccountPageTest, ChangePasswordSurvivesBackAndNextButNotANewWizardStart) {
    startWizard();
    // A login with a new password lands on the address page; Back must restore the ticked change
    // box and both new-password texts.
    login("admin", "admin", "new_1");
    address().CmdBack->click();
    ASSERT_EQ(visible(), QStringList{"FrmSetPassword"});
    EXPECT_EQ(account().ChkPassword->value(), 1);
    EXPECT_TRUE(account().TxtNewPassword->isEnabled());
    EXPECT_EQ(account().TxtNewPassword->text(), "new_1");
    EXPECT_EQ(account().TxtReconfirm->text(), "new_1");
    EXPECT_EQ(state().NewAdminID, ""); // cleared on activation, set again by Next

    account().CmdNext->click();
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    EXPECT_EQ(state().NewAdminPassword, "new_1");
    EXPECT_EQ(state().NewAdminID, "admin");

    // Back twice reaches the main form; starting the wizard again must clear the change choice,
    // the pending new password and the ID box.
    address().CmdBack->click();
    account().CmdBack->click();
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    settle();
    main().CmdWizard->click();
    EXPECT_EQ(state().ChangePassword, 0);
    EXPECT_EQ(state().NewAdminPassword, "");
    EXPECT_EQ(account().ChkPassword->value(), 0);
    EXPECT_EQ(account().TxtOldSysAdminID->text(), "");
    EXPECT_FALSE(account().TxtNewPassword->isEnabled());
}

TEST_F(AccountPageTest, ExitAndTheCloseBoxEndTheProgram) {
    startWizard();
    // Closing the login page ends the whole program, and the end is recorded exactly once.
    account().close();
    EXPECT_TRUE(program->forms.ended());
    EXPECT_EQ(rec.programEnd->ends, 1);
}

} // namespace
} // namespace lumen::test
