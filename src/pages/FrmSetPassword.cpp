#include "pages/FrmSetPassword.h"

#include "app/LastAdminID.h"
#include "app/LoginRefusal.h"
#include "app/Text.h"
#include "app/WirelessKeys.h"
#include "forms/Colors.h"
#include "tasks/PatternCheck.h"

namespace lumen::pages {

namespace {
const QString kNewPasswordPattern = QStringLiteral("[A-Za-z0-9_]{0,8}");
} // namespace

FrmSetPassword::FrmSetPassword(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), CamTemp(services().cameras()),
      state_(state) {
    buildLayout();
    ChkPassword->onClick([this] { ChkPassword_Click(); });
    CmdBack->onClick([this] { CmdBack_Click(); });
    CmdNext->onClick([this] { CmdNext_Click(); });
    CmdExit->onClick([this] { CmdExit_Click(); });
}

FrmSetPassword::~FrmSetPassword() = default;

void FrmSetPassword::Form_Load() {
    applyChangeBoxState();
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
    if (app::TrimSpaces(TxtOldSysAdminID->text()).isEmpty() ||
        app::TrimSpaces(TxtOldPassword->text()).isEmpty()) {
        showError(QStringLiteral("Admin ID or Password cannot be empty !"));
        return;
    }
    if (ChkPassword->value() == 1 && app::TrimSpaces(TxtNewPassword->text()).isEmpty()) {
        showError(QStringLiteral("New Password cannot be empty !"));
        return;
    }
    if (!loginAccepted())
        return;

    if (state_.ChangePassword == -1) {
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
    state_.NewAdminID = state_.AdminID;
    state_.AdminPassword = TxtOldPassword->text();

    setMousePointer(forms::Pointer::Default);
    app().show(QStringLiteral("FrmSetIPAddress"));
    app().hide(QString::fromLatin1(Name));
}

bool FrmSetPassword::loginAccepted() {
    CamTemp->Search();
    // A camera found by searching addresses (behind a router) does not answer the search: it is
    // asked at its address.
    QString notARange;
    if (state_.SelCamFoundByRange != 0)
        if (const auto single = camera::parseAddressRange(state_.SelCamIP, &notARange))
            CamTemp->SearchRanges({*single}, {});
    const int32_t found = CamTemp->DeviceCount();
    for (int32_t i = 0; i < found; ++i) {
        CamTemp->DeviceIndex(i);
        // Another device may hold the same address (a clash, or one the list leaves out): only the
        // selected camera can vouch for its own administrator.
        if (CamTemp->DeviceIP() != state_.SelCamIP || CamTemp->DeviceMAC() != state_.SelCamMAC)
            continue;
        state_.SelCamLoginInfo = CamTemp->LoginInfo(CamTemp->DeviceLoginParam());
        CamTemp->RemoteMAC(CamTemp->DeviceMAC());
        CamTemp->RemoteIP(CamTemp->DeviceIP());
        CamTemp->UseLoginInfo(0, state_.SelCamLoginInfo);
        if (CamTemp->CheckLogin(TxtOldSysAdminID->text(), TxtOldPassword->text()) == -1) {
            app::rememberAdminID(services(), TxtOldSysAdminID->text());
            if (state_.CamIsWireless == 1)
                app::readWirelessKeys(*CamTemp, state_);
            return true;
        }
        showError(
            app::loginRefusalText(*CamTemp, QStringLiteral("Admin ID or Password Error . Please Re-Enter "
                                                           "The Correct Admin ID or Password again !")));
        return false;
    }
    // The camera no longer answers at the address: a login that nobody checked must not go on.
    showError(tr("The camera was not found at its address %1. Click Back, search for cameras again and "
                 "start the wizard once more.")
                  .arg(state_.SelCamIP));
    return false;
}

void FrmSetPassword::CmdBack_Click() {
    for (const char* window :
         {"FrmChackPassWord", "FrmSetIPAddress", "FrmSetPassword", "FrmWireless", "FrmSetupEnd"})
        app().unload(QString::fromLatin1(window));
    app().show(QStringLiteral("FrmMain"));
}

void FrmSetPassword::CmdExit_Click() {
    app().end();
}

} // namespace lumen::pages
