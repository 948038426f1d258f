#pragma once
// The wireless confirmation page, last page of the wizard for a wireless camera: a summary of the
// account, network and wireless settings about to be written, and Restart, which writes them (the
// wireless ones straight from the controls of the two wireless pages) between set-items 29 and 49 of
// the shared apply sequence, asks the camera to restart and returns to a freshly searched main window.

#include "app/WizardState.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/WindowWork.h"

namespace lumen::apply {

class ItemWriter;

class FrmSetupEnd final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmSetupEnd";
    FrmSetupEnd(forms::FormApplication& app, app::WizardState& state);

    void Form_Activate() override;
    // Closing the window writes nothing: it goes back, like Back.
    void CloseBox_Click() override { CmdBack_Click(); }

    forms::Label* LblID;
    forms::Label* LblPassword;
    forms::Label* LblIP;
    forms::Label* LblSubnet;
    forms::Label* LblDNS1;
    forms::Label* LblDNS2;
    forms::Label* LblWLanSet;
    forms::Label* LblSSID;
    forms::Label* LblChannel;
    // One "*" per character of WEP keys 1 to 4 and of the pre-shared key (5).
    forms::ControlArray<forms::Label> LblWebKey{QStringLiteral("LblWebKey")};
    forms::CommandButton* CmdBack;
    forms::CommandButton* CmdRestart;

private:
    void CmdRestart_Click();
    void CmdBack_Click();
    // Set-items 50 to 63 in the camera's order (55 before 54), read from the wireless pages now; a list
    // without a selection gives the camera's own value back, and so does a greyed key box.
    void writeWirelessItems(ItemWriter& items);

    app::WizardState& state_;
    forms::WindowWork apply_{*this}; // the writes behind Restart
};

} // namespace lumen::apply
