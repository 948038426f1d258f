#pragma once
// The wireless network page, third page of the wizard for a wireless camera: wireless interface on or
// off, connection mode, network name, channel, security mode and authentication. When it is created
// it fills its own controls and those of the wireless security page (FrmWireless1) from the camera's
// settings; the security mode decides which controls of both pages can be used. Values stay in the
// controls, where the wireless confirmation page reads them.

#include "app/WizardState.h"
#include "forms/ComboBox.h"
#include "forms/Form.h"
#include "forms/OptionButton.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "regex/RegExpr.h"

namespace lumen::pages {

class FrmWireless1;

class FrmWireless final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmWireless";
    FrmWireless(forms::FormApplication& app, app::WizardState& state);

    void Form_Load() override;
    void CloseBox_Click() override { ComExit_Click(); }

    forms::Frame* SSFrameWLanSet;
    forms::OptionButton* optWLanSetE;
    forms::OptionButton* optWLanSetD;
    forms::Frame* SSFrameConnectionMode;
    forms::OptionButton* optConnectionModeI;
    forms::OptionButton* optConnectionModeA;
    forms::TextBox* txtWlanESSID;
    forms::ComboBox* CboChannel;
    forms::ComboBox* ComSecurityMode;
    forms::Frame* SSFrameAUTH;
    forms::OptionButton* optAUTHO;
    forms::OptionButton* optAUTHS;
    forms::CommandButton* CmdBack;
    forms::CommandButton* CmdNext;
    forms::CommandButton* ComExit;

private:
    void buildLayout(); // FrmWirelessLayout.cpp
    // Security-mode state 0 ("None"), 1 ("WEP") or 2 ("WPA_PSK"): selects the mode and enables the
    // security controls of both pages that the mode uses, greying the others.
    void ApplySecurityState(int mode);
    void ComSecurityMode_Click();
    void CmdNext_Click();
    void CmdBack_Click();
    void ComExit_Click();
    FrmWireless1& security();

    app::WizardState& state_;
    regex::RegExprEngine engine_;
};

} // namespace lumen::pages
