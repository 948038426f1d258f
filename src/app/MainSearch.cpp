// FrmMain's search: it runs on the window's runner (forms/WindowWork.h) with a camera-access instance
// of its own; each camera gets its row as its answer arrives, and the list is filled from all it
// found once it is done. Cancel (the Search button, which reads Cancel meanwhile, or Escape) abandons
// it and brings back the list from before.

#include "app/FrmMain.h"
#include "app/SearchStatus.h"
#include "app/Text.h"
#include "camera/Addresses.h"
#include "tasks/CameraList.h"

#include <QKeyEvent>

namespace lumen::app {

void FrmMain::Search() {
    LblStatus->setText(searchingText());
    setMousePointer(forms::Pointer::Working);
    state_.MsgTitle = QString::fromLatin1(kMsgTitle);
    List->Clear();
    // Until the search is done the empty list says what is going on, not that nothing was found.
    List->setEmptyText(searchingText());
    setSearching(true);
    refresh_.abandon();
    searchIsFresh_ = !batchRunning_;
    search_.start(
        [this, ranges = rangeCamAddresses()](tasks::Worker& worker) {
            camera::CameraAccess& discovery = worker.cam();
            discovery.OnDeviceFound([this, &worker](const camera::FoundDevice& device) {
                worker.report([this, device] { searchAnswered(device); });
            });
            discovery.Search();
            if (!ranges.empty() && !worker.cancelled())
                discovery.SearchRanges(
                    ranges, [&worker](const camera::RangeProgress&) { return !worker.cancelled(); });
            worker.report([this, devices = discovery.Devices(), note = discovery.SearchNote()] {
                searchFound(devices, note);
            });
        },
        [this](std::exception_ptr failure) { searchEnded(failure); });
}

std::vector<camera::AddressRange> FrmMain::rangeCamAddresses() const {
    std::vector<camera::AddressRange> addresses;
    for (const auto& [mac, ip] : state_.RangeCams)
        if (const auto address = camera::parseIPv4(ip))
            addresses.push_back({*address, *address, ip});
    return addresses;
}

void FrmMain::searchAnswered(const camera::FoundDevice& device) {
    if (!tasks::isListable(device.flags, device.model))
        return;
    showRow(List->AddItem(device.caption), device);
}

void FrmMain::searchFound(const std::vector<camera::FoundDevice>& devices, const QString& note) {
    // A fresh discovery instance holds the list: the one before keeps the last list until now.
    cam = services().cameras();
    cam->AddDevices(devices);
    live_.restart(devices, app().now());
    List->setEmptyText(tr("No camera found.\nCheck that the cameras are switched on and connected to this "
                          "network, then click Search."));
    rememberRangeCams();
    fillList();
    if (searchIsFresh_ && !batchRunning_)
        listOutdated_ = false;
    setSearching(false);
    showSearchNote(state_.CamCount > 0, note);
    selectPending();
}

// After searchFound, or with the failure that stopped the search (shown as a handler's error, which
// restores the pointer): the list is left empty.
void FrmMain::searchEnded(std::exception_ptr failure) {
    if (!failure)
        return;
    setSearching(false);
    state_.CamCount = 0;
    LblStatus->setText(QString());
    List->setEmptyText(QString());
    std::rethrow_exception(failure);
}

void FrmMain::cancelSearch() {
    search_.abandon();
    setSearching(false);
    fillList();
    setMousePointer(forms::Pointer::Default);
    if (state_.CamCount == 0) {
        List->setEmptyText(tr("The search was cancelled. Click Search to look for cameras again."));
        LblStatus->setText(QString());
        return;
    }
    showStatusNote(tr("Search cancelled: these are the cameras of the search before."));
}

void FrmMain::CmdReSearch_Click() {
    if (searching())
        cancelSearch();
    else
        Search();
}

// While a search runs, only Cancel and Exit: the list is about to change.
void FrmMain::setSearching(bool searching) {
    CmdReSearch->setText(searching ? tr("Cancel") : tr("Search"));
    for (QWidget* control : std::initializer_list<QWidget*>{CmdWizard, CmdSearchAddresses, CmdLink, CmdAbout,
                                                            CmdAssignAddresses, CmdSaveList, List})
        control->setEnabled(!searching);
    CboInterface->setEnabled(!searching && chooserUsable_);
}

void FrmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && searching()) {
        app().guard([this] { cancelSearch(); });
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace lumen::app
