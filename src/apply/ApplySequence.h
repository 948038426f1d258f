#pragma once
// The writes behind Restart, shared by both confirmation pages (FrmsetLanEnd for wired cameras,
// FrmSetupEnd for wireless ones). One call runs the whole sequence on FrmMain's CamTemp:
//
//   busy pointer; LoginID = AdminID, LoginPassword = AdminPassword; RemoteIP = old address (trimmed);
//   ConfigPort 5100; ChangeAccount with NewAdminID/NewAdminPassword when ChangePassword is set, else
//   with AdminID/AdminPassword; CamIPAssignment = "0" written as set-item 23 and the pending IP address
//   as set-item 24, both to the old address; RemoteIP = the pending IP address (trimmed);
//   set-items 26, 27, 28, 29 (pending mask, gateway, DNS 1, DNS 2); the page's own items, if any;
//   set-item 49 "" (the restart request) last; default pointer; then a wait of at most a minute for
//   the camera to answer at its new address, with the account and the items read back
//   (ReturnCheck.h); then the windows the page names are unloaded in order, FrmMain is unloaded and
//   shown again (it loads afresh and searches), the page unloads itself, so a window of the program is
//   open at every moment, and the camera is selected in the list, with a message when it did not come
//   back or did not take a setting.
//
// Every item is written on every Restart, changed or not, with its length in 16-bit characters.
//
// A write or account change that the camera refuses or does not answer stops the sequence there:
// the pointer goes back to normal, a message (title MsgTitle, style 16) says what happened and what
// to do, and the page stays open. Other errors go on to the page's handler guard.
//
// From a confirmation page:
//
//   void FrmSetupEnd::CmdRestart_Click() {
//       apply::ApplySequence(*this, state_).run(
//           {"FrmChackPassWord", "FrmSetIPAddress", "FrmSetPassword", "FrmWireless", "FrmWireless1"},
//           [this](apply::ItemWriter& items) {
//               items.set(camera::items::SetWlanEnable, optWLanSetE->value() ? "1" : "0");
//               ...
//           });
//   }

#include "app/WizardState.h"
#include "camera/CameraAccess.h"
#include "forms/Form.h"
#include "tasks/CameraReturn.h"

#include <QStringList>
#include <functional>

namespace lumen::apply {

// Writes set-items to one camera, each with the length of its value exactly as passed, and
// remembers the item being written so that a failure can name it, and what the camera took.
class ItemWriter {
public:
    explicit ItemWriter(camera::CameraAccess& camera) : camera_(camera) {}
    void set(int32_t item, const QString& value);
    // The item of the last set() call; 0 before the first.
    int32_t current() const { return current_; }
    // What the writes so far should read back as once the camera has restarted.
    const tasks::Written& written() const { return written_; }

private:
    camera::CameraAccess& camera_;
    int32_t current_ = 0;
    tasks::Written written_;
};

class ApplySequence {
public:
    using ExtraItems = std::function<void(ItemWriter&)>;

    // page: the confirmation page whose Restart runs the sequence (it unloads itself at the end).
    ApplySequence(forms::Form& page, app::WizardState& state);

    // Runs the sequence. windowsToClose are unloaded, in this order, before FrmMain; extraItems
    // writes the page's own items between set-item 29 and set-item 49. Returns false when the camera
    // refused or did not answer: the message has been shown and the page is still open.
    bool run(const QStringList& windowsToClose, const ExtraItems& extraItems = {});

private:
    enum class Stage { Account, OldAddress, NewAddress };
    void writeItems(camera::CameraAccess& camera, ItemWriter& items, Stage& stage, const ExtraItems& extra);
    void reopenMainWindow(const QStringList& windowsToClose);
    QString failureText(Stage stage, int32_t item, const QString& description) const;

    forms::Form& page_;
    app::WizardState& state_;
};

} // namespace lumen::apply
