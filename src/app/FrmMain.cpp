#include "app/FrmMain.h"

#include "app/FormatMAC.h"
#include "app/FrmAssignAddresses.h"
#include "app/FrmSearchAddresses.h"
#include "app/FrmSysAbout.h"
#include "app/InterfaceChooser.h"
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
    const int buttonWidth = 120;
    const int buttonHeight = 40;
    const int spacing = 14;
    CmdWizard = new forms::CommandButton(QStringLiteral("CmdWizard"), tr("Wizard"), this);
    CmdReSearch = new forms::CommandButton(QStringLiteral("CmdReSearch"), tr("Search"), this);
    CmdSearchAddresses =
        new forms::CommandButton(QStringLiteral("CmdSearchAddresses"), tr("Search Addresses…"), this);
    CmdLink = new forms::CommandButton(QStringLiteral("CmdLink"), tr("Link"), this);
    CmdExit = new forms::CommandButton(QStringLiteral("CmdExit"), tr("Exit"), this);
    CmdAbout = new forms::CommandButton(QStringLiteral("CmdAbout"), tr("About"), this);
    // Select a camera, press Enter: the wizard starts for it.
    setDefaultButton(CmdWizard);
    const std::array<forms::CommandButton*, 6> buttons = {CmdWizard, CmdReSearch, CmdSearchAddresses,
                                                          CmdLink,   CmdExit,     CmdAbout};
    // The column's top holds these six; two more sit at its bottom (below). The six close up when the
    // column is too short for the full spacing.
    const int assignTop = height() - forms::look::Margin - 2 * buttonHeight - spacing;
    const int count = static_cast<int>(buttons.size());
    const int pitch = std::min(buttonHeight + spacing, (assignTop - content.top()) / count);
    const int topHeight = std::min(buttonHeight, pitch - 6);
    for (int i = 0; i < count; ++i)
        buttons[static_cast<std::size_t>(i)]->setGeometry(content.left(), content.top() + i * pitch,
                                                          buttonWidth, topHeight);

    const int listLeft = content.left() + buttonWidth + forms::look::Margin;
    const int listWidth = width() - listLeft - forms::look::Margin;
    const int chooserHeight = 26;
    const int labelWidth = 70;
    LblInterface = new forms::Label(QStringLiteral("LblInterface"), tr("Search on:"), this);
    LblInterface->setGeometry(listLeft, content.top(), labelWidth, chooserHeight);
    CboInterface = new forms::ComboBox(QStringLiteral("CboInterface"), this);
    CboInterface->setGeometry(listLeft + labelWidth, content.top(), listWidth - labelWidth, chooserHeight);
    LblInterface->setBuddy(CboInterface);
    fillInterfaceChooser(*CboInterface, services());
    chooserUsable_ = CboInterface->isEnabled();
    renewCameraAccess();

    List = new forms::ListBox(QStringLiteral("List"), this);
    const int listTop = content.top() + chooserHeight + 8;
    const int statusHeight = 40;
    const int listHeight = height() - listTop - forms::look::Margin - statusHeight;
    List->setGeometry(listLeft, listTop, listWidth, listHeight);
    List->setColumns(
        {QStringLiteral("Mac Address"), QStringLiteral("Current IP Address"), QStringLiteral("Assigned")},
        {70, 70, 40});
    List->headerItem()->setToolTip(2, assignedColumnTip());
    LblStatus = new forms::Label(QStringLiteral("LblStatus"), QString(), this);
    LblStatus->setWordWrap(true);
    LblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblStatus->setGeometry(listLeft, listTop + listHeight + 4, List->width(), statusHeight - 4);

    for (std::size_t i = 0; i + 1 < buttons.size(); ++i)
        setTabOrder(buttons[i], buttons[i + 1]);
    setTabOrder(CmdAbout, CboInterface);
    setTabOrder(CboInterface, List);

    // The two buttons for many cameras at the bottom of the column, apart from the wizard's own.
    CmdAssignAddresses =
        new forms::CommandButton(QStringLiteral("CmdAssignAddresses"), tr("Assign Addresses…"), this);
    CmdSaveList = new forms::CommandButton(QStringLiteral("CmdSaveList"), tr("Save List…"), this);
    CmdSaveList->setGeometry(content.left(), height() - forms::look::Margin - buttonHeight, buttonWidth,
                             buttonHeight);
    CmdAssignAddresses->setGeometry(content.left(), CmdSaveList->y() - spacing - buttonHeight, buttonWidth,
                                    buttonHeight);
    setTabOrder(List, CmdAssignAddresses);
    setTabOrder(CmdAssignAddresses, CmdSaveList);
    CmdAssignAddresses->onClick([this] { CmdAssignAddresses_Click(); });
    CmdSaveList->onClick([this] { CmdSaveList_Click(); });

    CmdWizard->onClick([this] { CmdWizard_Click(); });
    CmdReSearch->onClick([this] { CmdReSearch_Click(); });
    CmdSearchAddresses->onClick([this] { CmdSearchAddresses_Click(); });
    CmdLink->onClick([this] { CmdLink_Click(); });
    CmdExit->onClick([this] { CmdExit_Click(); });
    CmdAbout->onClick([this] { CmdAbout_Click(); });
    CboInterface->onClick([this] { CboInterface_Click(); });
    List->onRowClick([this] { List_Click(); });
    List->onRowDblClick([this] { List_DblClick(); });
}

FrmMain::~FrmMain() = default;

void FrmMain::Form_Load() {
    Search();
}

void FrmMain::CloseBox_Click() {
    CmdExit_Click();
}

void FrmMain::rememberRangeCams() {
    state_.RangeCams.clear();
    for (int32_t j = 0; j < cam->DeviceCount(); ++j) {
        cam->DeviceIndex(j);
        if (cam->DeviceFoundByRange())
            state_.RangeCams[cam->DeviceMAC()] = cam->DeviceIP();
    }
}

int FrmMain::joinDevices(const std::vector<camera::FoundDevice>& devices) {
    const int before = state_.CamCount;
    cam->AddDevices(devices);
    rememberRangeCams();
    fillList();
    return state_.CamCount - before;
}

void FrmMain::fillList() {
    List->Clear();
    int row = 0;
    for (const camera::FoundDevice& listed : tasks::listedCameras(*cam)) {
        state_.setCamLoginInfo(row, listed.loginInfo);
        List->AddItem(listed.caption);
        List->setCellText(row, 0, FormatMAC(camera::decimalMac(listed.mac)) + QLatin1Char(' '));
        List->setCellText(row, 1, listed.ip + QLatin1Char(' '));
        // A camera still at the factory address gets no "ok" (`list`'s and the CSV's "assigned").
        if (tasks::isAssigned(listed))
            List->setCellText(row, 2, QStringLiteral("ok"));
        ++row;
    }
    state_.CamCount = static_cast<int16_t>(std::min(row, 32767));
    showSearchStatus();
}

void FrmMain::showSearchStatus() {
    QStringList addresses;
    for (int row = 0; row < List->RowCount(); ++row)
        addresses << TrimSpaces(List->CellText(row, 1));
    const auto subnets =
        services().subnets ? services().subnets->subnets() : std::vector<forms::LocalSubnets::Subnet>{};
    QStringList routed;
    for (const auto& [mac, ip] : state_.RangeCams)
        routed << ip;
    LblStatus->setText(searchStatusText(addresses, subnets, routed));
}

// What the search has to say beyond its list (no usable interface, devices beyond the list's cap):
// in place of the empty list's hint, or in a message once the list is filled.
void FrmMain::showSearchNote(bool listed, const QString& note) {
    if (!listed && !note.isEmpty())
        List->setEmptyText(note);
    setMousePointer(forms::Pointer::Default);
    if (listed && !note.isEmpty())
        MsgBox(note, forms::msgbox::Information, state_.MsgTitle);
}

// Row click and double-click: take the selected camera's identity from the last search.
void FrmMain::SelectCamera(bool openWebPage) {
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
        state_.SelCamFoundByRange = cam->DeviceFoundByRange() ? -1 : 0;
        cam->StateFlagA(0);
        cam->StateFlagB(0);
        if (openWebPage)
            services().shell->open(QStringLiteral("http://") + TrimSpaces(state_.SelCamIP));
    }
}

bool FrmMain::selectCamera(const QString& mac) {
    const QString shown = FormatMAC(mac);
    for (int row = 0; row < List->RowCount(); ++row) {
        if (TrimSpaces(List->CellText(row, 0)) != shown)
            continue;
        List->selectRow(row);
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

void FrmMain::CmdSaveList_Click() {
    const QString path = services().files->saveFileName(
        tr("Save the camera list"), QStringLiteral("cameras.csv"), tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    if (const QString failed = tasks::saveFile(path, tasks::listCsv(tasks::listedCameras(*cam)));
        !failed.isEmpty())
        MsgBox(failed, forms::msgbox::Critical, state_.MsgTitle);
}

// A new interface: the list so far came from elsewhere, so search again at once.
void FrmMain::CboInterface_Click() {
    useInterfaces(services(), chosenInterfaces(*CboInterface, CboInterface->ListIndex()));
    renewCameraAccess();
    Search();
}

void FrmMain::renewCameraAccess() {
    cam = services().cameras();
    CamTemp = services().cameras();
}

void FrmMain::CmdAbout_Click() {
    app().form<FrmSysAbout>().Label1->setText(FrmSysAbout::versionText());
    app().show(QString::fromLatin1(FrmSysAbout::Name));
    app().hide(QString::fromLatin1(Name));
}

} // namespace lumen::app
