#include "apply/ReturnCheck.h"

#include "app/FormatMAC.h"
#include "app/FrmMain.h"
#include "camera/CameraItems.h"

#include <QCoreApplication>

namespace lumen::apply {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ReturnCheck", text);
}

// The camera's login info as the search that found it back reported it, under the list's rule: the
// one from before the restart no longer holds once the account has changed.
QString loginInfoFound(camera::CameraAccess& cam, const QString& mac) {
    for (int32_t i = 0; i < cam.DeviceCount(); ++i) {
        cam.DeviceIndex(i);
        if (cam.DeviceMAC() == mac)
            return cam.DeviceFlags().mid(5, 3) == QLatin1String("111") ? cam.LoginInfo(cam.DeviceLoginParam())
                                                                       : QString();
    }
    return {};
}

} // namespace

ReturnCheck::ReturnCheck(forms::FormApplication& app, QString mac, tasks::Written written,
                         std::optional<AccountChange> account, bool foundByRange)
    : app_(app), cameras_(app.services().cameras), mac_(std::move(mac)), written_(std::move(written)),
      account_(std::move(account)), foundByRange_(foundByRange) {}

void ReturnCheck::afterSilence(const QString& oldAddress) {
    afterSilence_ = true;
    alsoAt_ = QStringList{oldAddress};
}

bool ReturnCheck::waitAtMost(int milliseconds) {
    const bool settled = outcome_ != Outcome::Waiting;
    waitedMs_ += milliseconds;
    const QString what =
        tr("Waiting for the camera %1 to restart and answer at %2.").arg(app::FormatMAC(mac_), written_.ip);
    const bool waited = app_.services().sleeper->sleepUntil(
        milliseconds, what, [this, settled](QDeadlineTimer deadline, const std::atomic<bool>& cancel) {
            if (!settled)
                watch(deadline, cancel);
        });
    if (!waited && outcome_ == Outcome::Waiting)
        outcome_ = Outcome::Cancelled;
    return outcome_ != Outcome::Cancelled;
}

// Runs on the sleeper's worker: it uses only its own camera-access instance and this object's
// constant members, and writes the result the UI thread reads after the wait.
void ReturnCheck::watch(QDeadlineTimer deadline, const std::atomic<bool>& cancel) {
    const std::unique_ptr<camera::CameraAccess> cam = cameras_();
    const tasks::Return back =
        tasks::waitForReturns(*cam, {tasks::Awaited{mac_, written_.ip, deadline, foundByRange_, alsoAt_}},
                              cancel)
            .front();
    switch (back.outcome) {
    case tasks::Return::Outcome::Back:
        // After a silence, a camera heard only by searches has not shown what it holds.
        if (afterSilence_ && !answersRequests(*cam, back.seen))
            break;
        differing_ = differences(*cam, back.seen);
        seenIp_ = back.seen.ip;
        outcome_ = Outcome::Back;
        break;
    case tasks::Return::Outcome::Cancelled:
        outcome_ = Outcome::Cancelled;
        break;
    case tasks::Return::Outcome::TimedOut:
        // Heard at another address: what it holds there is asked, never assumed.
        if (!back.seen.ip.isEmpty() && answersRequests(*cam, back.seen)) {
            differing_ = differences(*cam, back.seen);
            seenIp_ = back.seen.ip;
            outcome_ = Outcome::Elsewhere;
        }
        break;
    }
}

bool ReturnCheck::answersRequests(camera::CameraAccess& cam, const tasks::Sighting& seen) const {
    cam.RemoteMAC(mac_);
    cam.RemoteIP(seen.ip.trimmed());
    cam.GetItem(camera::items::GetIPAssignment);
    return cam.Connected() == -1;
}

QStringList ReturnCheck::differences(camera::CameraAccess& cam, const tasks::Sighting& seen) {
    QStringList differing;
    tasks::Written readable = written_;
    if (account_) {
        const auto& [before, after] = *account_;
        cam.RemoteMAC(mac_);
        cam.RemoteIP(seen.ip.trimmed());
        cam.UseLoginInfo(0, loginInfoFound(cam, mac_));
        if (cam.CheckLogin(after.id, after.password) != -1) {
            differing << tr("administrator password");
            // A camera that lost the account change (a power cut before its restart) still has the
            // old one, and the user has to know which to log in with.
            oldAccountHolds_ = (before.id != after.id || before.password != after.password) &&
                               cam.CheckLogin(before.id, before.password) == -1;
            // Only a session reads them: without an account they are unknown, not different.
            if (!oldAccountHolds_)
                std::erase_if(readable.items, [](const tasks::WrittenItem& item) {
                    return camera::items::isSecretItem(item.getItem);
                });
        }
    }
    return differing + tasks::readBack(cam, mac_, readable, seen);
}

void ReturnCheck::report(const QString& title) {
    // The list is searched while the camera may still be starting. Cancelled, there is no message (the
    // user chose to stop waiting), but a camera missing from the list needs a word where it is counted.
    app_.form<app::FrmMain>().selectWhenListed(
        mac_, outcome_ == Outcome::Cancelled ? tr("The camera %1 was still restarting when the wait was "
                                                  "cancelled: click Search once it is back.")
                                                   .arg(app::FormatMAC(mac_))
                                             : QString());
    forms::MessageBoxes& messages = *app_.services().messages;
    switch (outcome_) {
    case Outcome::Cancelled:
        return;
    case Outcome::Waiting:
        messages.MsgBox(notBackText(), forms::msgbox::Exclamation, title);
        return;
    case Outcome::Back:
    case Outcome::Elsewhere:
        if (!differing_.isEmpty())
            messages.MsgBox(differencesText(), forms::msgbox::Exclamation, title);
        return;
    }
}

QString ReturnCheck::notBackText() const {
    return tr("The camera %1 is not back yet at its new address %2: it has not answered there in the %3 s "
              "since its restart.\r\n"
              "Some cameras take longer to start. Wait a minute, then click Search in the main window. If "
              "the camera is listed at another address, select it and run the Wizard again; if it is not "
              "listed, check its power and network cable.")
        .arg(app::FormatMAC(mac_), written_.ip)
        .arg(waitedMs_ / 1000);
}

QString ReturnCheck::differencesText() const {
    const QString settings = differing_.join(QStringLiteral(", "));
    QString what;
    if (afterSilence_)
        what = tr("The camera %1 stopped answering while its settings were written (it may have lost power "
                  "or restarted). It now answers at %2, without these settings: %3.\r\n")
                   .arg(app::FormatMAC(mac_), seenIp_, settings);
    else if (outcome_ == Outcome::Elsewhere)
        what = tr("The camera %1 did not come back at its new address %2 in the %3 s since its restart: it "
                  "answers at %4, without these settings: %5.\r\n")
                   .arg(app::FormatMAC(mac_), written_.ip)
                   .arg(waitedMs_ / 1000)
                   .arg(seenIp_, settings);
    else
        what = tr("The camera %1 is back at %2, but it did not take these settings: %3.\r\n")
                   .arg(app::FormatMAC(mac_), seenIp_, settings);
    return what + accountText() + tr("Select it in the list and run the Wizard again to set them.");
}

QString ReturnCheck::accountText() const {
    return oldAccountHolds_ ? tr("It still has its old administrator account: log in with the old ID and "
                                 "password.\r\n")
                            : QString();
}

} // namespace lumen::apply
