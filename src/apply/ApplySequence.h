#pragma once
// The writes behind Restart, shared by both confirmation pages (FrmsetLanEnd for wired cameras,
// FrmSetupEnd for wireless ones). One call runs the whole sequence, the writes on the page's runner
// with a camera-access instance of its own:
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
// to do, and the page stays open. Other errors go on to the page's handler guard. A camera that fell
// silent (it may have lost power, keeping only its new address) is first waited for as after a
// restart, at its old or new address: once it answers, what it holds is read back, the main window
// reopens as after a restart, and the message says it stopped answering and which settings it lacks.
//
// From a confirmation page:
//
//   void FrmSetupEnd::CmdRestart_Click() {
//       apply::ApplySequence(*this, state_, apply_).run(
//           {"FrmChackPassWord", "FrmSetIPAddress", "FrmSetPassword", "FrmWireless", "FrmWireless1"},
//           [this](apply::ItemWriter& items) {
//               items.set(camera::items::SetWlanEnable, optWLanSetE->value() ? "1" : "0");
//               ...
//           });
//   }

#include "app/WizardState.h"
#include "apply/ReturnCheck.h"
#include "camera/CameraAccess.h"
#include "forms/Form.h"
#include "forms/WindowWork.h"
#include "tasks/CameraReturn.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lumen::apply {

// The set-items of one Restart, in the order they are to be written, each with the length of its value
// exactly as passed, and what the camera should read back once it has restarted. Filled on the
// user-interface thread (a page reads its controls); written on the page's runner.
class ItemWriter {
public:
    void set(int32_t item, const QString& value);
    const std::vector<std::pair<int32_t, QString>>& items() const { return items_; }
    // What the writes should read back as once the camera has restarted.
    const tasks::Written& written() const { return written_; }

private:
    std::vector<std::pair<int32_t, QString>> items_;
    tasks::Written written_;
};

class ApplySequence {
public:
    using ExtraItems = std::function<void(ItemWriter&)>;

    // page: the confirmation page whose Restart runs the sequence (it unloads itself at the end);
    // work: the page's runner, where the writes go (the page keeps painting meanwhile).
    ApplySequence(forms::Form& page, app::WizardState& state, forms::WindowWork& work);

    // Starts the sequence. windowsToClose are unloaded, in this order, before FrmMain; extraItems
    // gives the page's own items, written between set-item 29 and set-item 49. When the camera
    // refuses or does not answer, the message is shown and the page stays open.
    void run(const QStringList& windowsToClose, const ExtraItems& extraItems = {});

    enum class Stage { Account, OldAddress, NewAddress };
    // Where the writes stopped, and why.
    struct Failure {
        Stage stage = Stage::Account;
        int32_t item = 0;
        QString description;
        bool unanswered = false; // the camera fell silent (CameraError::unanswered)
    };

private:
    struct Plan;
    static std::optional<Failure> write(camera::CameraAccess& camera, const Plan& plan);
    ReturnCheck returnCheck(const tasks::Written& written) const;
    void written(const tasks::Written& written, const QStringList& windowsToClose) const;
    void stopped(const Failure& failure, const tasks::Written& written,
                 const QStringList& windowsToClose) const;
    void reopenMainWindow(const QStringList& windowsToClose) const;
    QString failureText(const Failure& failure) const;

    forms::Form& page_;
    app::WizardState& state_;
    forms::WindowWork& work_;
};

} // namespace lumen::apply
