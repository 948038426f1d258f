// The wizard start: CmdWizard on the main window identifies the selected camera, checks that its
// address is not shared, reads its current settings and opens the first wizard page, or the
// address-repair prompt when the camera cannot be used at its address.

#include "app/FormatMAC.h"
#include "app/FrmMain.h"
#include "app/Text.h"
#include "camera/CameraItems.h"

namespace lumen::app {

namespace {

// A 16-bit number read from the camera; a text that is not one counts as `otherwise`, so a camera with
// an odd value in an item it does not use (a wired model's wireless mode) can still be set up.
int16_t toInt16(const QString& text, int16_t otherwise) {
    bool ok = false;
    const short value = TrimSpaces(text).toShort(&ok);
    return ok ? value : otherwise;
}

// An unreadable channel is kept outside the channel list, so the wireless page shows no channel
// rather than passing it off as "Auto".
constexpr int16_t kNoChannel = -1;

QString orNoAddress(const QString& address) {
    return TrimSpaces(address).isEmpty() ? QStringLiteral("0.0.0.0") : address;
}

} // namespace

void FrmMain::CmdWizard_Click() {
    namespace items = camera::items;
    if (state_.CamCount < 1 || !rowSelected())
        return;
    setMousePointer(forms::Pointer::Busy);

    const int32_t found = cam->DeviceCount();
    for (int32_t j = 0; j < found; ++j) {
        cam->DeviceIndex(j);
        const int s = List->SelectedRow();
        if (s < 0 || TrimSpaces(List->CellText(s, 0)) != FormatMAC(cam->DeviceMAC()))
            continue;
        state_.SelCamLoginInfo = state_.camLoginInfo(s);
        state_.SelCamMAC = cam->DeviceMAC();
        state_.SelCamIP = TrimSpaces(List->CellText(s, 1));
        state_.SelCamFlags = cam->DeviceFlags();
        state_.SelCamSubnetMask = cam->DeviceSubnetMask();
        state_.SelCamGateway = cam->DeviceGateway();
        state_.SelCamFoundByRange = cam->DeviceFoundByRange() ? -1 : 0;
        cam->StateFlagA(0);
        cam->StateFlagB(0);
    }

    int rowsWithAddress = 0;
    for (int k = 0; k < state_.CamCount; ++k)
        if (TrimSpaces(List->CellText(k, 1)) == state_.SelCamIP)
            ++rowsWithAddress;

    CamTemp->StateFlagA(0);
    CamTemp->RemoteIP(state_.SelCamIP);
    CamTemp->RemoteMAC(state_.SelCamMAC);
    CamTemp->StateFlagA(0);

    if (rowsWithAddress >= 2) {
        setMousePointer(forms::Pointer::Default);
        app().show(QStringLiteral("FrmMessage"));
        return;
    }

    CamTemp->ConfigPort(items::ConfigPort);
    readSelectedCamera();
}

// The camera's settings are read on the window's runner, so the window keeps painting while a
// camera that does not answer uses up its tries.
void FrmMain::readSelectedCamera() {
    setMousePointer(forms::Pointer::Working);
    setReading(true);
    reading_.start(
        [this, ip = state_.SelCamIP, mac = state_.SelCamMAC](tasks::Worker& worker) {
            camera::CameraAccess& camera = worker.cam();
            camera.StateFlagA(0);
            camera.RemoteIP(ip);
            camera.RemoteMAC(mac);
            camera.ConfigPort(camera::items::ConfigPort);
            const CameraSettings read = readCameraSettings(camera);
            worker.report([this, read] { cameraRead(read); });
        },
        [this](std::exception_ptr failure) {
            if (!failure)
                return;
            setReading(false);
            std::rethrow_exception(failure);
        });
}

FrmMain::CameraSettings FrmMain::readCameraSettings(camera::CameraAccess& camera) {
    namespace items = camera::items;
    CameraSettings read;
    read.ipAssignment = camera.GetItem(items::GetIPAssignment);
    read.answered = camera.Connected() == -1;
    if (!read.answered)
        return read;
    read.dns1 = camera.GetItem(items::GetDNS1);
    read.dns2 = camera.GetItem(items::GetDNS2);
    read.wlanEnable = camera.GetItem(items::GetWlanEnable);
    read.wlanMode = camera.GetItem(items::GetWlanMode);
    read.wlanESSID = camera.GetItem(items::GetWlanESSID);
    read.wlanChannel = camera.GetItem(items::GetWlanChannel);
    read.wlanAuth = camera.GetItem(items::GetWlanAuth);
    read.wlanSecurity = camera.GetItem(items::GetWlanSecurity);
    read.wlanEncryption = camera.GetItem(items::GetWlanEncryption);
    read.wlanKeyFormat = camera.GetItem(items::GetWlanKeyFormat);
    read.wlanDefaultKey = camera.GetItem(items::GetWlanDefaultKey);
    camera.GetItem(items::GetUnused79);
    camera.GetItem(items::GetUnused83);
    read.wireless = camera.WirelessFlag();
    return read;
}

void FrmMain::cameraRead(const CameraSettings& read) {
    setReading(false);
    state_.CamIPAssignment = read.ipAssignment;
    if (!read.answered) {
        setMousePointer(forms::Pointer::Default);
        app().show(QStringLiteral("FrmMessage"));
        return;
    }
    state_.CamDNS1 = read.dns1;
    state_.CamDNS2 = read.dns2;
    state_.CamWlanEnable = read.wlanEnable;
    state_.CamWlanMode = toInt16(read.wlanMode, 0);
    state_.CamWlanESSID = read.wlanESSID;
    state_.CamWlanChannelText = read.wlanChannel;
    state_.CamWlanChannel = toInt16(state_.CamWlanChannelText, kNoChannel);
    state_.CamWlanAuth = read.wlanAuth;
    state_.CamWlanSecurity = read.wlanSecurity;
    state_.CamWlanEncryption = read.wlanEncryption;
    state_.CamWlanKeyFormat = read.wlanKeyFormat;
    state_.CamWlanDefaultKey = read.wlanDefaultKey;
    // The keys come inside the session the account page's login opens (app/WirelessKeys.h).
    state_.CamWlanKey1 = state_.CamWlanKey2 = state_.CamWlanKey3 = state_.CamWlanKey4 = state_.CamWlanKey5 =
        QString();
    state_.CamIsWireless = read.wireless;

    state_.ChangePassword = 0;
    state_.NewIPAddress = state_.SelCamIP;
    state_.NewSubnetMask = state_.SelCamSubnetMask;
    state_.NewGateway = state_.SelCamGateway;
    state_.CamDNS1 = orNoAddress(state_.CamDNS1);
    state_.CamDNS2 = orNoAddress(state_.CamDNS2);
    state_.NewDNS1 = state_.CamDNS1;
    state_.NewDNS2 = state_.CamDNS2;

    setMousePointer(forms::Pointer::Default);
    app().show(QStringLiteral("FrmSetPassword"));
    app().hide(QString::fromLatin1(Name));
}

// While the camera is read, only Exit: the selection is in use.
void FrmMain::setReading(bool reading) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{CmdWizard, CmdReSearch, CmdSearchAddresses, CmdLink, CmdAbout,
                                         CmdAssignAddresses, CmdSaveList, List})
        control->setEnabled(!reading);
    CboInterface->setEnabled(!reading && chooserUsable_);
}

} // namespace lumen::app
