#pragma once
// The administrator account page, first page of the wizard: the camera's current admin ID and
// password, checked with the camera before the wizard goes on, and an optional new password that
// the confirmation pages write. The new-ID group is shown but can never be used.

#include "app/WizardState.h"
#include "camera/CameraAccess.h"
#include "forms/CheckBox.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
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

    // This page's own instance, used only for the login check.
    std::unique_ptr<camera::CameraAccess> CamTemp;

private:
    void buildLayout();
    void applyChangeBoxState();
    void ChkPassword_Click();
    void CmdNext_Click();
    void CmdBack_Click();
    void CmdExit_Click();
    // Asks the selected camera (SelCamMAC, at SelCamIP) whether the typed ID and password are its
    // administrator's; shows the reason and returns false when not.
    bool loginAccepted();
    void showError(const QString& text);

    app::WizardState& state_;
    regex::RegExprEngine engine_;
};

} // namespace lumen::pages
