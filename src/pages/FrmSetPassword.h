#pragma once
// The administrator account page, first page of the wizard. For now only its way back to the main
// window and its Exit work; the login fields come with the page itself.

#include "app/WizardState.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"

namespace lumen::pages {

class FrmSetPassword final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmSetPassword";
    FrmSetPassword(forms::FormApplication& app, app::WizardState& state);

    void CloseBox_Click() override { CmdExit_Click(); }

    forms::CommandButton* CmdBack;
    forms::CommandButton* CmdNext;
    forms::CommandButton* CmdExit;

private:
    void CmdBack_Click();
    void CmdExit_Click();

    app::WizardState& state_;
};

} // namespace lumen::pages
