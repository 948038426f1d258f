#pragma once
// The administrator account page, first page of the wizard: the camera's current admin ID and
// password, checked with the camera before the wizard goes on, and an optional new password that
// the confirmation pages write. The new-ID group is shown but can never be used. The login check runs
// in the background (its key stretching takes a moment): the page repaints and waits, its fields and
// Back and Next disabled, until the camera has answered.

#include "app/WizardState.h"
#include "camera/CameraAccess.h"
#include "forms/CheckBox.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "forms/WindowWork.h"
#include "pages/AccountLogin.h"
#include "regex/RegExpr.h"

#include <memory>

namespace lumen::pages {

class FrmSetPassword final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmSetPassword";
    FrmSetPassword(forms::FormApplication& app, app::WizardState& state);
    ~FrmSetPassword() override;

    void Form_Load() override;
    void Form_Activate() override { applyChangeBoxState(); }
    void CloseBox_Click() override { CmdExit_Click(); }

    forms::TextBox* TxtOldSysAdminID;
    forms::TextBox* TxtOldPassword;
    forms::CheckBox* ChkPassword;
    forms::TextBox* TxtNewPassword;
    forms::TextBox* TxtReconfirm;
    forms::CommandButton* CmdBack;
    forms::CommandButton* CmdNext;
    forms::CommandButton* CmdExit;
    forms::CheckBox* ChkUserName;
    forms::TextBox* TxtNewUserName;
    forms::TextBox* TxtUserNameReconfirm;

private:
    void buildLayout();
    void applyChangeBoxState();
    void ChkPassword_Click();
    void CmdNext_Click();
    void CmdBack_Click();
    void CmdExit_Click();
    // Asks the selected camera (SelCamMAC, at SelCamIP), on the page's runner, whether the typed ID
    // and password are its administrator's; loginChecked takes the answer.
    void checkLogin();
    void loginChecked(const AccountLoginOutcome& outcome);
    // What Next does once the camera took the login.
    void acceptPage();
    void setChecking(bool checking);
    void showError(const QString& text);

    app::WizardState& state_;
    regex::RegExprEngine engine_;
    forms::WindowWork login_{*this};
};

} // namespace lumen::pages
