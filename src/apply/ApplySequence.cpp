#include "apply/ApplySequence.h"

#include "app/FrmMain.h"
#include "app/Text.h"
#include "apply/ReturnCheck.h"
#include "apply/SettingNames.h"
#include "camera/CameraError.h"
#include "camera/CameraItems.h"

#include <QCoreApplication>

namespace lumen::apply {

namespace items = camera::items;

void ItemWriter::set(int32_t item, const QString& value) {
    current_ = item;
    camera_.SetItem(item, value, static_cast<int32_t>(value.size()));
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

ApplySequence::ApplySequence(forms::Form& page, app::WizardState& state) : page_(page), state_(state) {}

bool ApplySequence::run(const QStringList& windowsToClose, const ExtraItems& extraItems) {
    const forms::Services& services = page_.app().services();
    camera::CameraAccess& camera = *page_.app().form<app::FrmMain>().CamTemp;
    ItemWriter items(camera);
    Stage stage = Stage::Account;

    services.pointer->set(forms::Pointer::Busy);
    try {
        writeItems(camera, items, stage, extraItems);
    } catch (const camera::CameraError& error) {
        services.pointer->set(forms::Pointer::Default);
        services.messages->MsgBox(failureText(stage, items.current(), error.description()),
                                  forms::msgbox::Critical, state_.MsgTitle);
        return false;
    }
    services.pointer->set(forms::Pointer::Default);

    state_.cameraMoved(state_.SelCamMAC, items.written().ip);
    ReturnCheck check(
        page_.app(), state_.SelCamMAC, items.written(),
        ReturnCheck::Account{state_.ChangePassword != 0 ? state_.NewAdminID : state_.AdminID,
                             state_.ChangePassword != 0 ? state_.NewAdminPassword : state_.AdminPassword},
        state_.SelCamFoundByRange != 0);
    check.waitAtMost(ReturnCheck::LongestWaitMs);
    reopenMainWindow(windowsToClose);
    check.report(state_.MsgTitle);
    return true;
}

void ApplySequence::writeItems(camera::CameraAccess& camera, ItemWriter& items, Stage& stage,
                               const ExtraItems& extraItems) {
    const QString oldAddress = app::TrimSpaces(state_.SelCamIP);
    camera.LoginID(state_.AdminID);
    camera.LoginPassword(state_.AdminPassword);
    camera.RemoteIP(oldAddress);
    camera.ConfigPort(items::ConfigPort);
    if (state_.ChangePassword != 0)
        camera.ChangeAccount(state_.NewAdminID, state_.NewAdminPassword);
    else
        camera.ChangeAccount(state_.AdminID, state_.AdminPassword);

    stage = Stage::OldAddress;
    camera.RemoteIP(oldAddress);
    state_.CamIPAssignment = QStringLiteral("0");
    items.set(items::SetIPAssignment, state_.CamIPAssignment);
    camera.RemoteIP(oldAddress);
    const QString newAddress = state_.NewIPAddress;
    items.set(items::SetIPAddress, newAddress);
    // The camera takes its new address at once: everything from here on goes there.
    camera.RemoteIP(app::TrimSpaces(newAddress));

    stage = Stage::NewAddress;
    items.set(items::SetSubnetMask, state_.NewSubnetMask);
    items.set(items::SetGateway, state_.NewGateway);
    items.set(items::SetDNS1, state_.NewDNS1);
    items.set(items::SetDNS2, state_.NewDNS2);
    if (extraItems)
        extraItems(items);
    items.set(items::SetRestart, QString());
}

void ApplySequence::reopenMainWindow(const QStringList& windowsToClose) {
    forms::FormApplication& forms = page_.app();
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
    case items::SetDNS1:
    case items::SetDNS2:
        return QCoreApplication::translate("ApplySequence", "a DNS server");
    case items::SetRestart:
        return QCoreApplication::translate("ApplySequence", "the restart request");
    default:
        return QCoreApplication::translate("ApplySequence", "setting %1").arg(item);
    }
}

} // namespace

QString ApplySequence::failureText(Stage stage, int32_t item, const QString& description) const {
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
