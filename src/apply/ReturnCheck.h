#pragma once
// After a camera took new settings and was asked to restart: wait until it answers a search by its
// MAC at its new address, read back what was written, then select it in the freshly searched main
// window and tell the user what needs them: that it did not come back, or which settings did not take.
//
//   ReturnCheck check(app(), state_.SelCamMAC, written, account);
//   check.waitAtMost(ReturnCheck::LongestWaitMs);   // a window with the time left and Cancel
//   ... unload and show FrmMain (it searches), close the page ...
//   check.report(state_.MsgTitle);
//
// UI thread only. The waiting and the reading run in the sleeper's watch, on a worker thread with a
// camera-access instance of its own; the result is read only after the wait has returned.

#include "forms/FormApplication.h"
#include "tasks/CameraReturn.h"

#include <QStringList>
#include <optional>

namespace lumen::apply {

class ReturnCheck {
public:
    // The longest a camera is waited for after its restart, by the confirmation pages and the address
    // repair alike.
    static constexpr int LongestWaitMs = 60000;

    struct Account {
        QString id, password;
    };
    // The account to be in force after the restart, checked with a login and used to read back the
    // items only a session reads; when it does not log in, the one from before is tried, so that the
    // message can say which one the camera holds.
    struct AccountChange {
        Account before, after;
    };

    // mac: as the camera-access component reports it; written: what the camera should come back
    // with (its ip is where it should answer). A camera found by range (behind a router, where no
    // broadcast reaches) is also asked at its new address by unicast.
    ReturnCheck(forms::FormApplication& app, QString mac, tasks::Written written,
                std::optional<AccountChange> account = std::nullopt, bool foundByRange = false);

    // For a camera that fell silent in the middle of the writes (it may have lost power, and then
    // kept only what takes effect at once): it counts as back at `oldAddress` too, and the message
    // says it stopped answering. Call before the wait.
    void afterSilence(const QString& oldAddress);

    // One wait of at most `milliseconds` (the sleeper records it with that bound). It ends as soon as
    // the camera answers at its new address, and at once when it already has. Returns false when the
    // user cancelled it; later waits then end at once too.
    bool waitAtMost(int milliseconds);

    // True once the wait has heard the camera, at the address it was awaited at or, when the wait
    // ended, at another; foundAt() is where.
    bool found() const { return outcome_ == Outcome::Back || outcome_ == Outcome::Elsewhere; }
    QString foundAt() const { return seenIp_; }

    // Selects the camera in the main window's list (shown afresh by the caller) and shows one message
    // when it did not come back or came back with settings that did not take. Nothing after Cancel.
    void report(const QString& title);

private:
    // Elsewhere: not back where awaited when the wait ended, but answering at another address.
    enum class Outcome { Waiting, Back, Elsewhere, Cancelled };
    void watch(QDeadlineTimer deadline, const std::atomic<bool>& cancel);
    bool answersRequests(camera::CameraAccess& cam, const tasks::Sighting& seen) const;
    QStringList differences(camera::CameraAccess& cam, const tasks::Sighting& seen);
    QString notBackText() const;
    QString differencesText() const;
    QString accountText() const;

    forms::FormApplication& app_;
    const camera::CameraAccessFactory cameras_;
    const QString mac_;
    const tasks::Written written_;
    const std::optional<AccountChange> account_;
    const bool foundByRange_;
    QStringList alsoAt_;
    bool afterSilence_ = false;
    int waitedMs_ = 0;
    // Written by the watch, read once the wait has returned.
    Outcome outcome_ = Outcome::Waiting;
    QString seenIp_;
    QStringList differing_;
    bool oldAccountHolds_ = false; // the new account did not log in, the old one did
};

} // namespace lumen::apply
