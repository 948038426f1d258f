#pragma once
// The wired confirmation page, last page of the wizard for a wired camera: a summary of the account
// and network settings about to be written, and Restart, which writes them to the camera, asks it to
// restart and returns to a freshly searched main window (ApplySequence.h).

#include "app/WizardState.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/WindowWork.h"

namespace lumen::apply {

class FrmsetLanEnd final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmsetLanEnd";
    FrmsetLanEnd(forms::FormApplication& app, app::WizardState& state);

    void Form_Activate() override;
    // Closing the window writes nothing: it goes back, like Back.
    void CloseBox_Click() override { CmdBack_Click(); }

    forms::Label* LblID;
    forms::Label* LblPassword;
    forms::Label* LblIP;
    forms::Label* LblSubnet;
    forms::Label* LblDNS1;
    forms::Label* LblDNS2;
    forms::CommandButton* CmdBack;
    forms::CommandButton* CmdRestart;

private:
    void CmdRestart_Click();
    void CmdBack_Click();

    app::WizardState& state_;
    forms::WindowWork apply_{*this}; // the writes behind Restart
};

} // namespace lumen::apply
