#pragma once
// The address change of the repair: a new IP address, subnet mask and gateway, checked like on the
// network address page (app/AddressFields.h) and against the devices on the network, sent to the
// camera by its MAC address.
// The camera then restarts; once it answers at its new address (or the wait is over, as long as the
// wizard's: ReturnCheck::LongestWaitMs, or cancelled) the main window is opened afresh, so its new
// search shows the camera there, selected (ReturnCheck.h). A camera that falls silent before its
// restart (it may have lost power) is looked for at both addresses the same way, and the message says
// where it answers and whether it took the new address.

#include "app/AddressFields.h"
#include "app/WizardState.h"
#include "camera/AddressUse.h"
#include "forms/Form.h"
#include "forms/SimpleControls.h"
#include "forms/TextBox.h"
#include "forms/WindowWork.h"
#include "regex/RegExpr.h"
#include "tasks/AddressRules.h"

#include <exception>

namespace lumen::apply {

class FrmChangeIPAddress final : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* Name = "FrmChangeIPAddress";
    FrmChangeIPAddress(forms::FormApplication& app, app::WizardState& state);

    void Form_Load() override;
    // No Cancel button: the close box leaves the camera as it is, with the main window behind.
    void CloseBox_Click() override;

    forms::Frame* Frame2;
    forms::Label* Label1;
    forms::Frame* Frame1;
    forms::Label* Label4;
    forms::TextBox* Text1;
    forms::Label* Label5;
    forms::TextBox* Text2;
    forms::Label* Label6;
    forms::TextBox* Text3;
    // Shown for a camera found only by searching addresses: the change goes to its current address.
    forms::Label* LblRouted;
    forms::CommandButton* CmdOk;

    static QString routedNote();
    // Said when the user cancelled the wait for the restarted camera: what was done, what was not
    // checked, and what to do.
    static QString waitCancelledText(const QString& mac, const QString& ip);
    // The account the login check accepted: the new address goes out in its session.
    void useAccount(const QString& id, const QString& password);

private:
    void CmdOk_Click();
    // After the probe of the new address (in the background): reject it, or write it and wait.
    void addressProbed(const app::NewAddress& address, camera::AddressUse use);
    void addressWritten(const app::NewAddress& address);
    bool foundAfterSilence(const std::exception_ptr& failure, const app::NewAddress& address);
    void reopenMainWindow();
    void reject(forms::TextBox& field, const QString& message);

    app::WizardState& state_;
    regex::RegExprEngine engine_;
    tasks::AddressRules rules_{engine_};
    forms::WindowWork probe_{*this};
    forms::WindowWork write_{*this};  // the new address and the restart
    QString loginId_, loginPassword_; // the account the login check accepted
};

} // namespace lumen::apply
