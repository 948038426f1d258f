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

    // The account in force after the restart, checked with a login and used to read back the items
    // only a session reads.
    struct Account {
        QString id, password;
    };

    // mac: as the camera-access component reports it; written: what the camera should come back
    // with (its ip is where it should answer). A camera found by range (behind a router, where no
    // broadcast reaches) is also asked at its new address by unicast.
    ReturnCheck(forms::FormApplication& app, QString mac, tasks::Written written,
                std::optional<Account> account = std::nullopt, bool foundByRange = false);

    // One wait of at most `milliseconds` (the sleeper records it with that bound). It ends as soon as
    // the camera answers at its new address, and at once when it already has. Returns false when the
    // user cancelled it; later waits then end at once too.
    bool waitAtMost(int milliseconds);

    // Selects the camera in the main window's list (shown afresh by the caller) and shows one message
    // when it did not come back or came back with settings that did not take. Nothing after Cancel.
    void report(const QString& title);

private:
    enum class Outcome { Waiting, Back, Cancelled };
    void watch(QDeadlineTimer deadline, const std::atomic<bool>& cancel);
    QStringList differences(camera::CameraAccess& cam, const tasks::Sighting& seen) const;
    QString notBackText() const;
    QString differencesText() const;

    forms::FormApplication& app_;
    const camera::CameraAccessFactory cameras_;
    const QString mac_;
    const tasks::Written written_;
    const std::optional<Account> account_;
    const bool foundByRange_;
    int waitedMs_ = 0;
    // Written by the watch, read once the wait has returned.
    Outcome outcome_ = Outcome::Waiting;
    QStringList differing_;
};

} // namespace lumen::apply
