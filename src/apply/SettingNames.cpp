/*
 * Maps a set-item number to the short translated name a message uses for it. WEP keys 1 to 4 are
 * recognised as a range starting at SetWlanKey1. Any other number without a case falls back to a
 * generic "setting N".
 */
#include "apply/SettingNames.h"

#include "camera/CameraItems.h"

#include <QCoreApplication>

namespace lumen::apply {

QString settingName(int32_t setItem) {
    namespace items = camera::items;
    // Every name is looked up under the "SettingNames" translation context.
    const auto tr = [](const char* text) { return QCoreApplication::translate("SettingNames", text); };
    switch (setItem) {
    case items::SetIPAssignment:
        return tr("address assignment");
    case items::SetIPAddress:
        return tr("IP address");
    case items::SetSubnetMask:
        return tr("subnet mask");
    case items::SetGateway:
        return tr("gateway");
    case items::SetDNS1:
        return tr("DNS 1");
    case items::SetDNS2:
        return tr("DNS 2");
    case items::SetWlanEnable:
        return tr("wireless on or off");
    case items::SetWlanMode:
        return tr("connection mode");
    case items::SetWlanESSID:
        return tr("SSID");
    case items::SetWlanChannel:
        return tr("channel");
    case items::SetWlanAuth:
        return tr("authentication");
    case items::SetWlanSecurity:
        return tr("security mode");
    case items::SetWlanEncryption:
        return tr("encryption");
    case items::SetWlanKeyFormat:
        return tr("key format");
    case items::SetWlanDefaultKey:
        return tr("default key");
    case items::SetWlanPreSharedKey:
        return tr("pre-shared key");
    default:
        // Only numbers no case matched reach this range check. SetWlanKey1 + 2 gives "WEP key 3",
        // while SetWlanKey1 + 4 falls outside the range and gets the generic name.
        if (setItem >= items::SetWlanKey1 && setItem < items::SetWlanKey1 + 4)
            return tr("WEP key %1").arg(setItem - items::SetWlanKey1 + 1);
        return tr("setting %1").arg(setItem);
    }
}

} // namespace lumen::apply
