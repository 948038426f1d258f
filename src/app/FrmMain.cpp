/*
 * Builds and drives the camera-list window. The constructor lays out a button column, an interface
 * chooser with a refresh checkbox, the list and a status line, then connects each control to its
 * handler. `cam` holds the devices of the last search. fillList turns them into rows with the
 * marks kept in live_, and showSearchStatus sums them up under the list. A row click copies the
 * selected camera's identity from cam into the shared WizardState. batchStarted and batchEnded
 * mark the list out of date while another window changes addresses, and Save List… is refused
 * until a fresh search.
 */
#include "app/FrmMain.h"

#include "app/ButtonColumn.h"
#include "app/FormatMAC.h"
#include "app/FrmAssignAddresses.h"
#include "app/FrmSearchAddresses.h"
#include "app/FrmSysAbout.h"
#include "app/FrmUpdateFirmware.h"
#include "app/InterfaceChooser.h"
#include "app/LiveRowLook.h"
#include "app/RefreshSettings.h"
#include "app/SearchStatus.h"
#include "app/Text.h"
#include "camera/Addresses.h"
#include "forms/PageLook.h"
#include "tasks/CameraList.h"
#include "tasks/Csv.h"

#include <algorithm>

namespace lumen::app {

FrmMain::FrmMain(forms::FormApplication& app, WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), state_(state) {
    usePageSize();
    forms::look::addBanner(this, QStringLiteral("KRV-612 Series Camera Setup Wizard"),
                           tr("Select a camera in the list, then click Wizard to set it up."));

    const QRect content = forms::look::pageContent();
    CmdWizard = new forms::CommandButton(QStringLiteral("CmdWizard"), tr("Wizard"), this);
    CmdReSearch = new forms::CommandButton(QStringLiteral("CmdReSearch"), tr("Search"), this);
    CmdLink = new forms::CommandButton(QStringLiteral("CmdLink"), tr("Link"), this);
    CmdAbout = new forms::CommandButton(QStringLiteral("CmdAbout"), tr("About"), this);
    CmdSearchAddresses =
        new forms::CommandButton(QStringLiteral("CmdSearchAddresses"), tr("Search Addresses…"), this);
    CmdAssignAddresses =
        new forms::CommandButton(QStringLiteral("CmdAssignAddresses"), tr("Assign Addresses…"), this);
    CmdUpdateFirmware =
        new forms::CommandButton(QStringLiteral("CmdUpdateFirmware"), tr("Update Firmware…"), this);
    CmdSaveList = new forms::CommandButton(QStringLiteral("CmdSaveList"), tr("Save List…"), this);
    CmdExit = new forms::CommandButton(QStringLiteral("CmdExit"), tr("Exit"), this);
    // Select a camera, press Enter: the wizard starts for it.
    setDefaultButton(CmdWizard);
    const std::vector<QPushButton*> wizardButtons = {CmdWizard, CmdReSearch, CmdLink, CmdAbout};
    const std::vector<QPushButton*> toolButtons = {CmdSearchAddresses, CmdAssignAddresses, CmdUpdateFirmware,
                                                   CmdSaveList};
    // The column gets 120 pixels and the full height below the content top. The width it returns
    // places the list to its right, one margin away.
    const int buttonWidth = layOutButtonColumn(
        wizardButtons, toolButtons, CmdExit,
        QRect(content.left(), content.top(), 120, height() - forms::look::Margin - content.top()));

    const int listLeft = content.left() + buttonWidth + forms::look::Margin;
    const int listWidth = width() - listLeft - forms::look::Margin;
    const int chooserHeight = 26;
    const int labelWidth = 70;
    // The saved refresh setting feeds both the checkbox caption and the timer. For example, 30
    // seconds gives the caption "Refresh every 30 s" and an interval of 30000 ms.
    const RefreshSettings refresh = recallRefresh(services().settings.get());
    ChkRefresh = new forms::CheckBox(QStringLiteral("ChkRefresh"),
                                     tr("Refresh every %1 s").arg(refresh.seconds), this);
    ChkRefresh->setToolTip(tr("While this window is open and you are not using it, the list is searched "
                              "again by itself: new cameras are marked, silent ones greyed."));
    const int refreshWidth = ChkRefresh->sizeHint().width();
    LblInterface = new forms::Label(QStringLiteral("LblInterface"), tr("Search on:"), this);
    LblInterface->setGeometry(listLeft, content.top(), labelWidth, chooserHeight);
    CboInterface = new forms::ComboBox(QStringLiteral("CboInterface"), this);
    // The chooser takes what is left after the label, the checkbox and one margin, so the checkbox
    // ends flush with the list's right edge. With a list width of 500, a checkbox width of 120 and
    // a margin of 10, the chooser gets 300 pixels.
    const int chooserWidth = listWidth - labelWidth - refreshWidth - forms::look::Margin;
    CboInterface->setGeometry(listLeft + labelWidth, content.top(), chooserWidth, chooserHeight);
    ChkRefresh->setGeometry(listLeft + listWidth - refreshWidth, content.top(), refreshWidth, chooserHeight);
    ChkRefresh->setValue(refresh.on ? 1 : 0);
    TmrRefresh = new QTimer(this);
    TmrRefresh->setObjectName(QStringLiteral("TmrRefresh"));
    TmrRefresh->setInterval(refresh.seconds * 1000);
    LblInterface->setBuddy(CboInterface);
    fillInterfaceChooser(*CboInterface, services());
    // Read straight after filling, so it reflects only what fillInterfaceChooser decided.
    chooserUsable_ = CboInterface->isEnabled();
    // cam and CamTemp are created only now, after the chooser is filled, so they search where it
    // says.
    renewCameraAccess();

    List = new forms::ListBox(QStringLiteral("List"), this);
    const int listTop = content.top() + chooserHeight + 8;
    const int statusHeight = 56; // three lines: the count, the marks and the subnet remark
    // The list leaves statusHeight free below it; the status label takes that space less a 4-pixel
    // gap.
    const int listHeight = height() - listTop - forms::look::Margin - statusHeight;
    List->setGeometry(listLeft, listTop, listWidth, listHeight);
    // The State column says what a refresh saw (LiveRowLook.h).
    List->setColumns({QStringLiteral("Mac Address"), QStringLiteral("Current IP Address"),
                      QStringLiteral("Assigned"), tr("State")},
                     {130, 124, 62, 119});
    List->headerItem()->setToolTip(2, assignedColumnTip());
    // The form sees the list's events through its eventFilter override.
    List->installEventFilter(this);
    LblStatus = new forms::Label(QStringLiteral("LblStatus"), QString(), this);
    LblStatus->setWordWrap(true);
    LblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblStatus->setGeometry(listLeft, listTop + listHeight + 4, List->width(), statusHeight - 4);

    // Tab goes down the column, then to the chooser and the list.
    std::vector<QPushButton*> column = wizardButtons;
    column.insert(column.end(), toolButtons.begin(), toolButtons.end());
    column.push_back(CmdExit);
    // Each button links to the next one; the condition stops at CmdExit, which is linked to the
    // chooser below.
    for (std::size_t i = 0; i + 1 < column.size(); ++i)
        setTabOrder(column[i], column[i + 1]);
    setTabOrder(CmdExit, CboInterface);
    setTabOrder(CboInterface, ChkRefresh);
    setTabOrder(ChkRefresh, List);

    CmdAssignAddresses->onClick([this] { CmdAssignAddresses_Click(); });
    CmdUpdateFirmware->onClick([this] { CmdUpdateFirmware_Click(); });
    CmdSaveList->onClick([this] { CmdSaveList_Click(); });

    CmdWizard->onClick([this] { CmdWizard_Click(); });
    CmdReSearch->onClick([this] { CmdReSearch_Click(); });
    CmdSearchAddresses->onClick([this] { CmdSearchAddresses_Click(); });
    CmdLink->onClick([this] { CmdLink_Click(); });
    CmdExit->onClick([this] { CmdExit_Click(); });
    CmdAbout->onClick([this] { CmdAbout_Click(); });
    CboInterface->onClick([this] { CboInterface_Click(); });
    ChkRefresh->onClick([this] { ChkRefresh_Click(); });
    connect(TmrRefresh, &QTimer::timeout, this,
            [this] { this->app().guard([this] { TmrRefresh_Timer(); }); });
    // The interval is already set; the timer runs from the start only when the saved setting is
    // on.
    if (refresh.on)
        TmrRefresh->start();
    List->onRowClick([this] { List_Click(); });
    List->onRowDblClick([this] { List_DblClick(); });
}

FrmMain::~FrmMain() = default;

void FrmMain::Form_Load() {
    // Loading the window starts a search at once.
    Search();
}

void FrmMain::CloseBox_Click() {
    // Closing the window ends the program, as Exit does.
    CmdExit_Click();
}

// Rebuilt from scratch on each call, so a camera no longer among cam's devices drops out. cam
// reports one device at a time: DeviceIndex picks it, then the Device* getters read that one.
void FrmMain::rememberRangeCams() {
    state_.RangeCams.clear();
    for (int32_t j = 0; j < cam->DeviceCount(); ++j) {
        cam->DeviceIndex(j);
        if (cam->DeviceFoundByRange())
            state_.RangeCams[cam->DeviceMAC()] = cam->DeviceIP();
    }
}

// The gain is measured through CamCount, which fillList resets to the number of rows. With 12 rows
// before and 15 after, it returns 3; devices that add no row add nothing.
int FrmMain::joinDevices(const std::vector<camera::FoundDevice>& devices) {
    const int before = state_.CamCount;
    cam->AddDevices(devices);
    live_.join(devices);
    // Must come before fillList, whose showSearchStatus reads the addresses in RangeCams.
    rememberRangeCams();
    fillList();
    return state_.CamCount - before;
}

void FrmMain::fillList() {
    const std::vector<camera::FoundDevice> listed = tasks::listedCameras(*cam);
    const auto rowShows = [&](int row) {
        return TrimSpaces(List->CellText(row, 0)) ==
               FormatMAC(camera::decimalMac(listed[static_cast<std::size_t>(row)].mac));
    };
    // The rows stay only if there are no more of them than listed cameras and each shows the MAC
    // of the camera at the same index. Rows A,B with listed A,B,C keep their places and C is
    // appended. Rows B,A, or rows A,B,C with listed A,B, clear the list.
    bool inPlace = static_cast<std::size_t>(List->RowCount()) <= listed.size();
    for (int row = 0; inPlace && row < List->RowCount(); ++row)
        inPlace = rowShows(row);
    if (!inPlace)
        List->Clear();
    const QDateTime now = app().now();
    int row = 0;
    for (const camera::FoundDevice& device : listed) {
        // Login info is stored by row index, so it follows the list's order.
        state_.setCamLoginInfo(row, device.loginInfo);
        if (row >= List->RowCount())
            List->AddItem(device.caption);
        showRow(row, device);
        const tasks::LiveRow* live = live_.row(device.mac);
        // A camera live_ does not know gets an empty RowLook: no state text, no tooltip, not
        // greyed.
        const RowLook look = live ? rowLook(*live, live_.notAnswering(*live), now) : RowLook{};
        List->setCellText(row, 3, look.state);
        List->setRowLook(row, look.toolTip, look.greyed, look.background);
        ++row;
    }
    // CamCount is 16-bit; the clamp keeps a very long list from wrapping to a negative count.
    state_.CamCount = static_cast<int16_t>(std::min(row, 32767));
    showSearchStatus();
}

void FrmMain::showRow(int row, const camera::FoundDevice& device) {
    // Cells carry a trailing space; every reader trims it before comparing.
    List->setCellText(row, 0, FormatMAC(camera::decimalMac(device.mac)) + QLatin1Char(' '));
    List->setCellText(row, 1, device.ip + QLatin1Char(' '));
    // A camera still at the factory address gets no "ok" (`list`'s and the CSV's "assigned").
    List->setCellText(row, 2, tasks::isAssigned(device) ? QStringLiteral("ok") : QString());
}

// The status line compares the listed addresses, and those of range-found cameras, with the local
// subnets. With no subnet service the subnet list is empty.
void FrmMain::showSearchStatus() {
    QStringList addresses;
    for (int row = 0; row < List->RowCount(); ++row)
        addresses << TrimSpaces(List->CellText(row, 1));
    const auto subnets =
        services().subnets ? services().subnets->subnets() : std::vector<forms::LocalSubnets::Subnet>{};
    QStringList routed;
    for (const auto& [mac, ip] : state_.RangeCams)
        routed << ip;
    // Only rows whose device is of a listable model and flags count toward the marks.
    const tasks::LiveSummary summary = live_.summary(app().now(), [](const tasks::LiveRow& row) {
        return tasks::isListable(row.device.flags, row.device.model);
    });
    const QString marks = liveSummaryText(summary);
    // When the live list has no marks to report, the plain search status is shown; otherwise the
    // marks are followed by the outside-subnets remark alone.
    LblStatus->setText(marks.isEmpty() ? searchStatusText(addresses, subnets, routed)
                                       : marks + outsideSubnetsRemark(addresses, subnets, routed));
}

// What the search has to say beyond its list (no usable interface, devices beyond the list's cap):
// in place of the empty list's hint, or in a message once the list is filled.
void FrmMain::showSearchNote(bool listed, const QString& note) {
    if (!listed && !note.isEmpty())
        List->setEmptyText(note);
    // The pointer returns to default before any message box opens.
    setMousePointer(forms::Pointer::Default);
    if (listed && !note.isEmpty())
        MsgBox(note, forms::msgbox::Information, state_.MsgTitle);
}

// Row click and double-click: take the selected camera's identity from the last search.
void FrmMain::SelectCamera(bool openWebPage) {
    // Finds the device whose formatted MAC matches the selected row's first cell. With no selected
    // row nothing changes. The IP comes from the row's cell rather than from the device; the other
    // fields come from cam.
    const int32_t found = cam->DeviceCount();
    for (int32_t j = 0; j < found; ++j) {
        cam->DeviceIndex(j);
        const int selected = List->SelectedRow();
        if (selected < 0 || TrimSpaces(List->CellText(selected, 0)) != FormatMAC(cam->DeviceMAC()))
            continue;
        state_.SelCamMAC = cam->DeviceMAC();
        state_.SelCamIP = TrimSpaces(List->CellText(selected, 1));
        state_.SelCamFlags = cam->DeviceFlags();
        state_.SelCamSubnetMask = cam->DeviceSubnetMask();
        state_.SelCamGateway = cam->DeviceGateway();
        // Stored as -1 for true and 0 for false.
        state_.SelCamFoundByRange = cam->DeviceFoundByRange() ? -1 : 0;
        cam->StateFlagA(0);
        cam->StateFlagB(0);
        if (openWebPage)
            services().shell->open(QStringLiteral("http://") + TrimSpaces(state_.SelCamIP));
    }
}

void FrmMain::selectWhenListed(const QString& mac, const QString& missingNote) {
    // A later call replaces an earlier request that is still waiting.
    pendingSelection_ = PendingSelection{mac, missingNote};
    // While a search runs, the request waits in pendingSelection_.
    if (!searching())
        selectPending();
}

void FrmMain::selectPending() {
    if (!pendingSelection_)
        return;
    // Taken out of the optional first, so each request is acted on once.
    const PendingSelection pending = *std::exchange(pendingSelection_, std::nullopt);
    if (!selectCamera(pending.mac) && !pending.missingNote.isEmpty())
        showStatusNote(pending.missingNote);
}

bool FrmMain::selectCamera(const QString& mac) {
    // The MAC is formatted the way the first column shows it; the first matching row wins.
    const QString shown = FormatMAC(mac);
    for (int row = 0; row < List->RowCount(); ++row) {
        if (TrimSpaces(List->CellText(row, 0)) != shown)
            continue;
        List->selectRow(row);
        // false keeps the selection from opening the camera's web page.
        SelectCamera(false);
        return true;
    }
    return false;
}

void FrmMain::showStatusNote(const QString& note) {
    // In place of the subnet remark: the line under the list has room for two lines.
    LblStatus->setText(camerasFoundText(List->RowCount()) + QLatin1Char(' ') + note);
}

// Wizard and Link act on the camera of the selected row. After a new search no row is selected, and
// the wizard state still names the camera chosen before it, which may have moved since.
bool FrmMain::rowSelected() {
    if (List->SelectedRow() >= 0)
        return true;
    MsgBox(tr("Select a camera in the list first."), forms::msgbox::Information, state_.MsgTitle);
    return false;
}

void FrmMain::CmdLink_Click() {
    // With no cameras listed, Link does nothing; otherwise a row must be selected before the
    // camera's page opens.
    if (state_.CamCount < 1 || !rowSelected())
        return;
    SelectCamera(true);
}

void FrmMain::CmdSearchAddresses_Click() {
    app().show(QString::fromLatin1(FrmSearchAddresses::Name));
}

void FrmMain::CmdExit_Click() {
    app().end();
}

// The assignment window lists the cameras of the last search; one left open from before shows its
// own list and run until it is closed.
void FrmMain::CmdAssignAddresses_Click() {
    app().show(QString::fromLatin1(FrmAssignAddresses::Name));
}

// Like the assignment window, the update window lists the cameras of the last search when it opens.
// While it is open the list does not refresh by itself (idleForRefresh): a camera restarting on its new
// image would be greyed as silent.
void FrmMain::CmdUpdateFirmware_Click() {
    app().show(QString::fromLatin1(FrmUpdateFirmware::Name));
}

void FrmMain::CmdSaveList_Click() {
    // Refused in two cases: during a run, and after a run until a new search has renewed the list.
    if (batchRunning_ || listOutdated_) {
        MsgBox(batchRunning_
                   ? tr("Assign Addresses… is changing the cameras' addresses, so this list is out of "
                        "date. When the run has ended the list is searched again; save it then.")
                   : tr("Assign Addresses… has changed the cameras' addresses since this list was "
                        "searched. Click Search, then save the list."),
               forms::msgbox::Exclamation, state_.MsgTitle);
        return;
    }
    const QString path = services().files->saveFileName(
        tr("Save the camera list"), QStringLiteral("cameras.csv"), tr("CSV files (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The file lists the cameras that answer: those greyed as not answering are left out.
    std::vector<camera::FoundDevice> answering = tasks::listedCameras(*cam);
    // Cameras that live_ does not know are kept; only rows it marks as not answering are dropped.
    std::erase_if(answering, [this](const camera::FoundDevice& device) {
        const tasks::LiveRow* live = live_.row(device.mac);
        return live && live_.notAnswering(*live);
    });
    // saveFile returns an error text, empty on success.
    if (const QString failed = tasks::saveFile(path, tasks::listCsv(answering)); !failed.isEmpty())
        MsgBox(failed, forms::msgbox::Critical, state_.MsgTitle);
}

void FrmMain::batchStarted() {
    // A refresh in hand is abandoned: it would report addresses the job is changing.
    refresh_.abandon();
    batchRunning_ = true;
    listOutdated_ = true;
}

void FrmMain::batchEnded(const std::vector<tasks::CameraResult>& results) {
    batchRunning_ = false;
    // Range-found cameras that the job restarted are moved to their new IP, so later searches ask
    // them there.
    for (const tasks::CameraResult& result : results)
        if (result.restarted)
            if (auto moved = state_.RangeCams.find(result.mac); moved != state_.RangeCams.end())
                moved->second = result.newIp;
    // When the window is hidden or a camera read runs, no search starts and listOutdated_ stays
    // set, so Save List… keeps refusing.
    if (!isVisible() || reading_.running())
        return;
    if (searching())
        search_.abandon(); // it began before the job's end
    Search();
}

// A new interface: the list so far came from elsewhere, so search again at once.
void FrmMain::CboInterface_Click() {
    // The chosen interfaces take effect before new camera-access instances are made, so the
    // following search uses them.
    useInterfaces(services(), chosenInterfaces(*CboInterface, CboInterface->ListIndex()));
    renewCameraAccess();
    Search();
}

void FrmMain::renewCameraAccess() {
    // Assigning replaces both instances; the unique_ptr destroys the old ones.
    cam = services().cameras();
    CamTemp = services().cameras();
}

void FrmMain::CmdAbout_Click() {
    // The About form gets its version text before it is shown; the main window is then hidden.
    app().form<FrmSysAbout>().Label1->setText(FrmSysAbout::versionText());
    app().show(QString::fromLatin1(FrmSysAbout::Name));
    app().hide(QString::fromLatin1(Name));
}

} // namespace lumen::app
