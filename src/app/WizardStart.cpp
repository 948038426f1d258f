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
    state_.CamIPAssignment = CamTemp->GetItem(items::GetIPAssignment);
    if (CamTemp->Connected() != -1) {
        setMousePointer(forms::Pointer::Default);
        app().show(QStringLiteral("FrmMessage"));
        return;
    }

    state_.CamDNS1 = CamTemp->GetItem(items::GetDNS1);
    state_.CamDNS2 = CamTemp->GetItem(items::GetDNS2);
    state_.CamWlanEnable = CamTemp->GetItem(items::GetWlanEnable);
    state_.CamWlanMode = toInt16(CamTemp->GetItem(items::GetWlanMode), 0);
    state_.CamWlanESSID = CamTemp->GetItem(items::GetWlanESSID);
    state_.CamWlanChannelText = CamTemp->GetItem(items::GetWlanChannel);
    state_.CamWlanChannel = toInt16(state_.CamWlanChannelText, kNoChannel);
    state_.CamWlanAuth = CamTemp->GetItem(items::GetWlanAuth);
    state_.CamWlanSecurity = CamTemp->GetItem(items::GetWlanSecurity);
    state_.CamWlanEncryption = CamTemp->GetItem(items::GetWlanEncryption);
    state_.CamWlanKeyFormat = CamTemp->GetItem(items::GetWlanKeyFormat);
    state_.CamWlanDefaultKey = CamTemp->GetItem(items::GetWlanDefaultKey);
    // The keys come inside the session the account page's login opens (app/WirelessKeys.h).
    state_.CamWlanKey1 = state_.CamWlanKey2 = state_.CamWlanKey3 = state_.CamWlanKey4 = state_.CamWlanKey5 =
        QString();
    CamTemp->GetItem(items::GetUnused79);
    CamTemp->GetItem(items::GetUnused83);

    state_.CamIsWireless = CamTemp->WirelessFlag();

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

} // namespace lumen::app
