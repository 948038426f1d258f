/*
 * Runs the wizard's admin account page. Next requires both login boxes to hold more than spaces,
 * then asks the camera in the background whether the login is its administrator's. Only when the
 * camera accepts does the page store the IDs and passwords in the shared WizardState and move on
 * to FrmSetIPAddress. The ChkPassword tick and WizardState::ChangePassword move together, and
 * applyChangeBoxState rebuilds the change boxes from that flag. While the check runs, setChecking
 * locks the page; loginChecked or the failure handler unlocks it.
 */
#include "pages/FrmSetPassword.h"

#include "app/LastAdminID.h"
#include "app/Text.h"
#include "forms/Colors.h"
#include "tasks/PatternCheck.h"

namespace lumen::pages {

namespace {
// Letters, digits and underscore, up to eight; a new password that fails this pattern gets the
// same message as a reconfirm that does not match.
const QString kNewPasswordPattern = QStringLiteral("[A-Za-z0-9_]{0,8}");
} // namespace

FrmSetPassword::FrmSetPassword(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), state_(state) {
    buildLayout();
    ChkPassword->onClick([this] { ChkPassword_Click(); });
    CmdBack->onClick([this] { CmdBack_Click(); });
    CmdNext->onClick([this] { CmdNext_Click(); });
    CmdExit->onClick([this] { CmdExit_Click(); });
}

FrmSetPassword::~FrmSetPassword() = default;

void FrmSetPassword::Form_Load() {
    applyChangeBoxState();
    // fillPreviousAdminID may fill the ID box, and the check below reads the box afterwards to
    // choose where the focus goes.
    app::fillPreviousAdminID(state_, *TxtOldSysAdminID);
    // With the ID already there, the password is what is left to type.
    if (!TxtOldSysAdminID->text().isEmpty())
        TxtOldPassword->setFocus();
}

// Change-box state, on load and on every activation: the new-ID boxes are never usable; the
// new-password boxes follow ChangePassword and show the password the last Next accepted.
void FrmSetPassword::applyChangeBoxState() {
    for (forms::TextBox* box : {TxtNewUserName, TxtUserNameReconfirm}) {
        box->setEnabled(false);
        box->setBackColor(forms::colors::lightGrey());
    }
    // Cleared here; acceptPage sets it again, to the login ID, since the ID cannot be changed on
    // this page.
    state_.NewAdminID = QString();
    if (state_.ChangePassword != 0) {
        for (forms::TextBox* box : {TxtNewPassword, TxtReconfirm}) {
            box->setEnabled(true);
            box->setBackColor(forms::colors::windowBackground());
            box->setText(state_.NewAdminPassword);
        }
    } else {
        for (forms::TextBox* box : {TxtNewPassword, TxtReconfirm}) {
            box->setEnabled(false);
            box->setBackColor(forms::colors::lightGrey());
        }
        state_.NewAdminPassword = QString();
    }
}

void FrmSetPassword::ChkPassword_Click() {
    // A value of 1 means ticked; the flag becomes -1 or 0, the values that applyChangeBoxState (!=
    // 0) and acceptPage (== -1) test.
    const bool ticked = ChkPassword->value() == 1;
    for (forms::TextBox* box : {TxtNewPassword, TxtReconfirm}) {
        box->setEnabled(ticked);
        box->setBackColor(ticked ? forms::colors::windowBackground() : forms::colors::lightGrey());
    }
    state_.ChangePassword = ticked ? -1 : 0;
}

void FrmSetPassword::showError(const QString& text) {
    MsgBox(text, forms::msgbox::Critical, state_.MsgTitle);
    selectFocusedText();
}

void FrmSetPassword::CmdNext_Click() {
    // TrimSpaces makes a box holding only spaces count as empty, although the passwords are later
    // stored as typed.
    if (app::TrimSpaces(TxtOldSysAdminID->text()).isEmpty() ||
        app::TrimSpaces(TxtOldPassword->text()).isEmpty()) {
        showError(QStringLiteral("Admin ID or Password cannot be empty !"));
        return;
    }
    if (ChkPassword->value() == 1 && app::TrimSpaces(TxtNewPassword->text()).isEmpty()) {
        showError(QStringLiteral("New Password cannot be empty !"));
        return;
    }
    // The page does not change here: checkLogin only starts the check, and loginChecked carries on
    // once the camera answers.
    checkLogin();
}

void FrmSetPassword::acceptPage() {
    if (state_.ChangePassword == -1) {
        // Cleared first, so a failed check below leaves no earlier new password in the state.
        state_.NewAdminPassword = QString();
        const QString newPassword = TxtNewPassword->text();
        if (TxtReconfirm->text() != newPassword ||
            !tasks::followsPattern(engine_, newPassword, kNewPasswordPattern)) {
            MsgBox(QStringLiteral("New passwords do not match .\r\nPlease re-enter new passwords again ."),
                   forms::msgbox::Critical, state_.MsgTitle);
            TxtNewPassword->setText(QString());
            TxtReconfirm->setText(QString());
            TxtNewPassword->setFocus();
            selectFocusedText();
            return;
        }
        state_.NewAdminPassword = newPassword;
    }

    state_.AdminID = TxtOldSysAdminID->text();
    // The new-ID boxes stay disabled, so the new ID is the current one.
    state_.NewAdminID = state_.AdminID;
    state_.AdminPassword = TxtOldPassword->text();

    setMousePointer(forms::Pointer::Default);
    app().show(QStringLiteral("FrmSetIPAddress"));
    app().hide(QString::fromLatin1(Name));
}

void FrmSetPassword::checkLogin() {
    // The request copies the camera's identity and the typed login, and the work lambda captures
    // it by value.
    const AccountLoginRequest request{
        state_.SelCamMAC,          state_.SelCamIP,          state_.SelCamFoundByRange != 0,
        state_.CamIsWireless == 1, TxtOldSysAdminID->text(), TxtOldPassword->text()};
    setChecking(true);
    login_.start(
        [this, request](tasks::Worker& worker) {
            worker.report(
                [this, outcome = checkAccountLogin(worker.cam(), request)] { loginChecked(outcome); });
        },
        [this](std::exception_ptr failure) {
            // A null failure means the work ended normally; the page is then unlocked by
            // loginChecked.
            if (!failure)
                return;
            // Unlocked before rethrowing, so an error does not leave the fields read-only and Back
            // and Next disabled.
            setChecking(false);
            std::rethrow_exception(failure);
        });
}

void FrmSetPassword::loginChecked(const AccountLoginOutcome& outcome) {
    setChecking(false);
    if (!outcome.found) {
        // The camera no longer answers at the address: a login that nobody checked must not go on.
        showError(tr("The camera was not found at its address %1. Click Back, search for cameras again and "
                     "start the wizard once more.")
                      .arg(state_.SelCamIP));
        return;
    }
    state_.SelCamLoginInfo = outcome.loginInfo;
    if (!outcome.accepted) {
        showError(outcome.refusal);
        return;
    }
    // The ID is remembered as soon as the camera accepts it, before acceptPage checks the new
    // password.
    app::rememberAdminID(services(), TxtOldSysAdminID->text());
    if (state_.CamIsWireless == 1) {
        // For a wireless camera only: wirelessKeys[0] to [4] become keys 1 to 5, which FrmWireless
        // shows and FrmWireless1::keyForCamera falls back to.
        state_.CamWlanKey1 = outcome.wirelessKeys[0];
        state_.CamWlanKey2 = outcome.wirelessKeys[1];
        state_.CamWlanKey3 = outcome.wirelessKeys[2];
        state_.CamWlanKey4 = outcome.wirelessKeys[3];
        state_.CamWlanKey5 = outcome.wirelessKeys[4];
    }
    acceptPage();
}

// While the camera checks the login, what the user typed stays as it was sent; Exit still works.
void FrmSetPassword::setChecking(bool checking) {
    setMousePointer(checking ? forms::Pointer::Working : forms::Pointer::Default);
    for (forms::TextBox* box : {TxtOldSysAdminID, TxtOldPassword, TxtNewPassword, TxtReconfirm})
        box->setReadOnly(checking);
    for (QWidget* control : std::initializer_list<QWidget*>{ChkPassword, CmdBack, CmdNext})
        control->setEnabled(!checking);
}

void FrmSetPassword::CmdBack_Click() {
    // This page and the pages after it are unloaded, this one included, before the main form is
    // shown again.
    for (const char* window :
         {"FrmChackPassWord", "FrmSetIPAddress", "FrmSetPassword", "FrmWireless", "FrmSetupEnd"})
        app().unload(QString::fromLatin1(window));
    app().show(QStringLiteral("FrmMain"));
}

void FrmSetPassword::CmdExit_Click() {
    app().end();
}

} // namespace lumen::pages
