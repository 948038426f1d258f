/*
 * Writes the wizard's pending network settings, and any account change, to the selected camera on
 * the page's runner, then checks how it comes back. run gathers the items through ItemWriter and a
 * Plan on the user-interface thread, and write sends them on the runner. The report then lands in
 * written or stopped, which wait with a ReturnCheck and then reopen the main window or show
 * failureText.
 */
#include "apply/ApplySequence.h"

#include "app/FrmMain.h"
#include "app/Text.h"
#include "apply/ReturnCheck.h"
#include "apply/SettingNames.h"
#include "camera/CameraError.h"
#include "camera/CameraItems.h"

#include <QCoreApplication>
#include <exception>

namespace lumen::apply {

namespace items = camera::items;

// Every item is queued in call order. The address, mask and gateway are also kept as written
// values, and any other item with a readable counterpart is kept under its setting name so that
// ReturnCheck can read it back. Items for which getItemFor gives 0 are sent but not checked.
void ItemWriter::set(int32_t item, const QString& value) {
    items_.emplace_back(item, value);
    switch (item) {
    case items::SetIPAddress:
        written_.ip = app::TrimSpaces(value);
        break;
    case items::SetSubnetMask:
        written_.mask = value;
        break;
    case items::SetGateway:
        written_.gateway = value;
        break;
    default:
        if (const int32_t readAs = items::getItemFor(item))
            written_.items.push_back({readAs, value, settingName(item)});
        break;
    }
}

// Everything the writes need, taken on the user-interface thread.
struct ApplySequence::Plan {
    QString mac, oldAddress, newAddress;
    QString adminId, adminPassword;     // the account the camera has now
    QString accountId, accountPassword; // the account it is to have
    std::vector<std::pair<int32_t, QString>> items;
};

ApplySequence::ApplySequence(forms::Form& page, app::WizardState& state, forms::WindowWork& work)
    : page_(page), state_(state), work_(work) {}

void ApplySequence::run(const QStringList& windowsToClose, const ExtraItems& extraItems) {
    // The state takes the new assignment before any write, so it holds "0" even if the camera
    // later refuses it.
    state_.CamIPAssignment = QStringLiteral("0");
    ItemWriter items;
    items.set(items::SetIPAssignment, state_.CamIPAssignment);
    items.set(items::SetIPAddress, state_.NewIPAddress);
    items.set(items::SetSubnetMask, state_.NewSubnetMask);
    items.set(items::SetGateway, state_.NewGateway);
    items.set(items::SetDNS1, state_.NewDNS1);
    items.set(items::SetDNS2, state_.NewDNS2);
    if (extraItems)
        extraItems(items);
    // Queued last, so the restart comes after every setting, the extra items included.
    items.set(items::SetRestart, QString());

    const bool change = state_.ChangePassword != 0;
    // Without a password change the target account is the current one, so ChangeAccount is still
    // sent, with the same ID and password.
    Plan plan{state_.SelCamMAC,
              app::TrimSpaces(state_.SelCamIP),
              app::TrimSpaces(state_.NewIPAddress),
              state_.AdminID,
              state_.AdminPassword,
              change ? state_.NewAdminID : state_.AdminID,
              change ? state_.NewAdminPassword : state_.AdminPassword,
              items.items()};
    page_.app().services().pointer->set(forms::Pointer::Busy);
    // The reports get a copy of this sequence (references to the page and the state, which outlive
    // the page's runner): the caller's object is gone by then.
    const ApplySequence self = *this;
    work_.start(
        [self, plan = std::move(plan), written = items.written(), windowsToClose](tasks::Worker& worker) {
            const std::optional<Failure> failure = write(worker.cam(), plan);
            worker.report([self, failure, written, windowsToClose] {
                self.page_.app().services().pointer->set(forms::Pointer::Default);
                if (failure)
                    self.stopped(*failure, written, windowsToClose);
                else
                    self.written(written, windowsToClose);
            });
        },
        [self](std::exception_ptr failure) {
            // A null exception_ptr is the normal end; results reach the page through the report
            // instead.
            if (!failure)
                return;
            self.page_.app().services().pointer->set(forms::Pointer::Default);
            // write catches only CameraError, so anything else thrown on the runner is rethrown
            // here once the pointer has been reset.
            std::rethrow_exception(failure);
        });
}

// On the runner: the account first, then the items, the camera taking its new address at once with
// set-item 24, so that everything after it goes there.
std::optional<ApplySequence::Failure> ApplySequence::write(camera::CameraAccess& camera, const Plan& plan) {
    Failure at;
    try {
        camera.StateFlagA(0);
        camera.RemoteMAC(plan.mac);
        camera.LoginID(plan.adminId);
        camera.LoginPassword(plan.adminPassword);
        camera.RemoteIP(plan.oldAddress);
        camera.ConfigPort(items::ConfigPort);
        camera.ChangeAccount(plan.accountId, plan.accountPassword);
        // The stage changes only after ChangeAccount returns, so a throw from ChangeAccount
        // reports the stage `at` was built with.
        at.stage = Stage::OldAddress;
        for (const auto& [item, value] : plan.items) {
            at.item = item;
            camera.SetItem(item, value, static_cast<int32_t>(value.size()));
            // From the address item on, the camera is reached at its new address and a failure is
            // reported as NewAddress; `at.item` always names the item that threw.
            if (item == items::SetIPAddress) {
                camera.RemoteIP(plan.newAddress);
                at.stage = Stage::NewAddress;
            }
        }
    } catch (const camera::CameraError& error) {
        // unanswered marks a camera that fell silent, which stopped handles differently from a
        // refusal.
        at.description = error.description();
        at.unanswered = error.unanswered();
        return at;
    }
    return std::nullopt;
}

ReturnCheck ApplySequence::returnCheck(const tasks::Written& written) const {
    const ReturnCheck::Account before{state_.AdminID, state_.AdminPassword};
    const ReturnCheck::Account after = state_.ChangePassword != 0
                                           ? ReturnCheck::Account{state_.NewAdminID, state_.NewAdminPassword}
                                           : before;
    return ReturnCheck(page_.app(), state_.SelCamMAC, written, ReturnCheck::AccountChange{before, after},
                       state_.SelCamFoundByRange != 0);
}

void ApplySequence::written(const tasks::Written& written, const QStringList& windowsToClose) const {
    // A camera found by range search is looked for at its written address from now on.
    state_.cameraMoved(state_.SelCamMAC, written.ip);
    ReturnCheck check = returnCheck(written);
    // The wait's return value is ignored here; the main window is reopened and report is called
    // whatever the wait found.
    check.waitAtMost(ReturnCheck::LongestWaitMs);
    reopenMainWindow(windowsToClose);
    check.report(state_.MsgTitle);
}

void ApplySequence::stopped(const Failure& failure, const tasks::Written& written,
                            const QStringList& windowsToClose) const {
    // A camera that fell silent may have lost power and come back with only what took effect at once
    // (its new address), or none of it: what it holds is asked, not guessed, once it answers again.
    if (failure.unanswered) {
        ReturnCheck check = returnCheck(written);
        // The old address is passed in, since the camera may have come back with none of the new
        // settings.
        check.afterSilence(app::TrimSpaces(state_.SelCamIP));
        // Only a camera seen again within the wait takes the success path; one that stays silent
        // falls through to the error message.
        if (check.waitAtMost(ReturnCheck::LongestWaitMs) && check.found()) {
            state_.cameraMoved(state_.SelCamMAC, check.foundAt());
            reopenMainWindow(windowsToClose);
            check.report(state_.MsgTitle);
            return;
        }
    }
    // Refusals, and silent cameras that were not found again, end here, and the page stays open
    // because reopenMainWindow is not called.
    page_.app().services().messages->MsgBox(failureText(failure), forms::msgbox::Critical, state_.MsgTitle);
}

void ApplySequence::reopenMainWindow(const QStringList& windowsToClose) const {
    forms::FormApplication& forms = page_.app();
    // The page's own name is taken first, and the page is unloaded last, after the main window has
    // been unloaded and shown again.
    const QString self = page_.objectName();
    for (const QString& window : windowsToClose)
        forms.unload(window);
    const QString main = QString::fromLatin1(app::FrmMain::Name);
    forms.unload(main);
    forms.show(main);
    forms.unload(self);
}

namespace {

QString itemName(int32_t item) {
    switch (item) {
    case items::SetIPAssignment:
        return QCoreApplication::translate("ApplySequence", "the address assignment");
    case items::SetIPAddress:
        return QCoreApplication::translate("ApplySequence", "the IP address");
    case items::SetSubnetMask:
        return QCoreApplication::translate("ApplySequence", "the subnet mask");
    case items::SetGateway:
        return QCoreApplication::translate("ApplySequence", "the gateway");
    // Both DNS items share one name, so the message does not say which server was refused.
    case items::SetDNS1:
    case items::SetDNS2:
        return QCoreApplication::translate("ApplySequence", "a DNS server");
    case items::SetRestart:
        return QCoreApplication::translate("ApplySequence", "the restart request");
    default:
        // An item with no name of its own is shown by number, as in "setting 42".
        return QCoreApplication::translate("ApplySequence", "setting %1").arg(item);
    }
}

} // namespace

QString ApplySequence::failureText(const Failure& failure) const {
    const Stage stage = failure.stage;
    const int32_t item = failure.item;
    const QString& description = failure.description;
    switch (stage) {
    case Stage::Account:
        return QCoreApplication::translate("ApplySequence",
                                           "The camera did not accept its administrator account, so no "
                                           "setting was written and it was not restarted.\r\n%1")
            .arg(description);
    case Stage::OldAddress:
        return QCoreApplication::translate("ApplySequence",
                                           "The camera did not accept %1, so its address was not changed "
                                           "and it was not restarted.\r\n%2")
            .arg(itemName(item), description);
    case Stage::NewAddress:
        // NewAddress falls through to the text below, which gives the new address because the
        // camera has already moved there.
        break;
    }
    return QCoreApplication::translate("ApplySequence",
                                       "The camera now uses the IP address %1, but it did not accept %2 "
                                       "and was not restarted.\r\n%3\r\n"
                                       "Go back to the main window, search again and run the wizard once "
                                       "more for the camera at its new address.")
        .arg(app::TrimSpaces(state_.NewIPAddress), itemName(item), description);
}

} // namespace lumen::apply
