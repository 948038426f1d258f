#pragma once
// The wireless security page, fourth page of the wizard for a wireless camera: encryption mode, key
// format, default WEP key, the four WEP keys and the WPA pre-shared key. The wireless network page
// fills these controls from the camera and enables them by security mode; this page keeps the keys'
// maximum length in step with the mode and format, and its Next checks every key the mode uses (the
// enabled boxes). A greyed key box is left alone: the camera keeps the key it has.

#include "app/WizardState.h"
#include "forms/ComboBox.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "regex/RegExpr.h"

namespace lumen::pages {

class FrmWireless1 final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmWireless1";
    FrmWireless1(forms::FormApplication& app, app::WizardState& state);

    void CloseBox_Click() override { ComExit_Click(); }

    // Sets the maximum typed length of the five key boxes from the selected encryption mode and key
    // format; a pair without a rule leaves the lengths as they are.
    void ApplyKeyLengthRule();

    // The key Restart writes for box k (1 to 5): the box's text while it is enabled; while the security
    // mode greys it, the key read from the camera at wizard start, whatever the box holds.
    QString keyForCamera(int k) const;

    forms::ComboBox* ComEncryptionMode;
    forms::ComboBox* ComKeyFormat;
    forms::ComboBox* ComDefaultKey;
    // WEP keys 1 to 4, then the pre-shared key (5).
    forms::ControlArray<forms::TextBox> txtWirelessWepKey{QStringLiteral("txtWirelessWepKey")};
    forms::CommandButton* CmdBack;
    forms::CommandButton* CmdNext;
    forms::CommandButton* ComExit;

private:
    void ComEncryptionMode_Click() { ApplyKeyLengthRule(); }
    void ComKeyFormat_Click() { ApplyKeyLengthRule(); }
    void CmdNext_Click();
    void CmdBack_Click();
    void ComExit_Click();
    bool keyAccepted(const QString& key, int encryption, int format);

    app::WizardState& state_;
    regex::RegExprEngine engine_;
};

} // namespace lumen::pages
