#pragma once
// The network address page, second page of the wizard: IP address, subnet mask, default gateway and
// two DNS servers, each checked as a dotted address (app/AddressFields.h), a new IP address also
// against the other listed cameras and the devices on the network. Next stores them as the pending
// values and opens the wireless network page for a wireless camera, the wired confirmation page
// otherwise. The page never talks to the camera itself; the probe of a new address runs in the
// background (it waits up to a second for a silent address), the page's buttons disabled meanwhile.

#include "app/WizardState.h"
#include "camera/AddressUse.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "forms/WindowWork.h"
#include "regex/RegExpr.h"
#include "tasks/AddressRules.h"

namespace lumen::pages {

class FrmSetIPAddress final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmSetIPAddress";
    FrmSetIPAddress(forms::FormApplication& app, app::WizardState& state);

    void Form_Load() override;
    void CloseBox_Click() override { CmdExit_Click(); }

    forms::TextBox* TxtIPAddress;
    forms::TextBox* TxtSubnetMask;
    forms::TextBox* TxtGateway;
    forms::TextBox* TxtDNS1;
    forms::TextBox* TxtDNS2;
    forms::CommandButton* CmdBack;
    forms::CommandButton* CmdNext;
    forms::CommandButton* CmdExit;

private:
    void CmdNext_Click();
    void CmdBack_Click();
    void CmdExit_Click();

    // Returns false after rejecting its field.
    bool checkFields();
    // A changed address must be free; the page goes on (acceptPage) or rejects the address.
    void checkNoClash();
    void addressProbed(camera::AddressUse use);
    void rejectClash();
    void acceptPage();
    void setProbing(bool probing);
    bool listedForAnotherCamera(const QString& address) const;
    // Shows the message, then puts the focus on the box and selects its whole text.
    void reject(forms::TextBox& box, const QString& message);

    app::WizardState& state_;
    regex::RegExprEngine engine_;
    tasks::AddressRules rules_{engine_};
    forms::WindowWork probe_{*this};
};

} // namespace lumen::pages
