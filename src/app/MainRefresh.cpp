// FrmMain's refresh by itself: every TmrRefresh interval, while the window is idle, it searches again
// on a runner of its own, leaving the window to the user meanwhile; each answer is merged into the
// live list (tasks/LiveList.h) as it comes, the silent cameras when the search ends, and the rows
// change where they are. The user's own Search, a batch job or another window stop or skip it.

#include "app/FrmMain.h"
#include "app/RefreshSettings.h"
#include "camera/CameraError.h"

#include <QApplication>
#include <QKeyEvent>
#include <map>

namespace lumen::app {

namespace {
// The list's keyboard search takes the letters typed within this time as one word.
constexpr int TypingPauseMs = 3000;
} // namespace

void FrmMain::ChkRefresh_Click() {
    const bool on = ChkRefresh->value() == 1;
    rememberRefreshOn(services().settings.get(), on);
    if (on) {
        TmrRefresh->start();
        return;
    }
    TmrRefresh->stop();
    refresh_.abandon();
}

void FrmMain::TmrRefresh_Timer() {
    if (idleForRefresh())
        startRefresh();
}

bool FrmMain::idleForRefresh() const {
    if (ChkRefresh->value() != 1 || !isVisible() || searching() || refreshing() || reading_.running() ||
        batchRunning_)
        return false;
    // Any other window of the program (a wizard page, a dialog) is something the user is busy with.
    if (app().visibleForms() != QStringList{QString::fromLatin1(Name)})
        return false;
    // A message box, a file dialog, an open menu or drop-down list.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    return !listTyped_.isValid() || listTyped_.elapsed() >= TypingPauseMs;
}

void FrmMain::startRefresh() {
    // The cameras that answered last time are expected to answer the broadcast again, except those
    // found only by range: they answer only at their addresses.
    std::vector<camera::wire::Mac> expected;
    // What each camera that answered last time said: an answer that says the same changes nothing
    // the window shows, so only the others reach it before the refresh ends (hundreds of answers
    // in one burst would hold up the window).
    std::map<camera::wire::Mac, camera::FoundDevice> answered;
    for (const tasks::LiveRow& row : live_.rows()) {
        if (row.silentRefreshes != 0)
            continue;
        answered[row.device.mac] = row.device;
        if (!row.device.foundByRange)
            expected.push_back(row.device.mac);
    }
    refresh_.start(
        [this, ranges = rangeCamAddresses(), expected, answered](tasks::Worker& worker) {
            camera::CameraAccess& discovery = worker.cam();
            discovery.OnDeviceFound([this, &worker, &answered](const camera::FoundDevice& device) {
                const auto before = answered.find(device.mac);
                if (before == answered.end() || !tasks::changedFields(before->second, device).empty())
                    worker.report([this, device] { refreshAnswered(device); });
            });
            discovery.SearchAgain(expected);
            if (!ranges.empty() && !worker.cancelled())
                discovery.SearchRanges(
                    ranges, [&worker](const camera::RangeProgress&) { return !worker.cancelled(); });
            worker.report([this, devices = discovery.Devices()] { refreshFound(devices); });
        },
        [this](std::exception_ptr failure) { refreshEnded(failure); });
}

// A camera that joined, moved or came back shows as soon as it answers, not only when the refresh
// ends; the rows are shown again at most every ShowEveryMs, however many answers change something.
void FrmMain::refreshAnswered(const camera::FoundDevice& device) {
    constexpr int ShowEveryMs = 100;
    if (live_.heard(device, app().now()).empty() || liveShowPending_)
        return;
    liveShowPending_ = true;
    QTimer::singleShot(ShowEveryMs, this, [this] {
        liveShowPending_ = false;
        // A search the user started since has the list.
        if (!searching())
            app().guard([this] { showLiveList(); });
    });
}

void FrmMain::refreshFound(const std::vector<camera::FoundDevice>& devices) {
    live_.refresh(devices, app().now());
    showLiveList();
}

// A refresh that could not run says so under the list and the next one tries again: a message box
// every few seconds would bury the window.
void FrmMain::refreshEnded(std::exception_ptr failure) {
    if (!failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const camera::CameraError& error) {
        showStatusNote(tr("The list could not be refreshed: %1").arg(error.description()));
    } catch (const std::exception& error) {
        showStatusNote(tr("The list could not be refreshed: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

void FrmMain::showLiveList() {
    const int selected = List->SelectedRow();
    const QString selectedIp = selected >= 0 ? List->CellText(selected, 1) : QString();
    cam = services().cameras();
    cam->AddDevices(live_.devices());
    rememberRangeCams();
    fillList();
    // The wizard state names the selected camera where it was clicked: a move takes it along.
    if (selected >= 0 && List->CellText(selected, 1) != selectedIp)
        SelectCamera(false);
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List && event->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(event)->text().trimmed().isEmpty())
        listTyped_.start();
    return Form::eventFilter(watched, event);
}

} // namespace lumen::app
