/*
 * Builds one compile-time table of the known settings and answers lookups over it. Each row ties a
 * name to its set item, the get item derived from that, and whether the value is secret.
 * settingTable hands out the table whole, and findSetting searches it by exact name. hasSecrets
 * uses findSetting to ask whether any stored value belongs to a secret row.
 */
#include "tasks/CameraSettings.h"

#include "camera/CameraItems.h"

#include <algorithm>
#include <array>

namespace lumen::tasks {

namespace {

namespace items = camera::items;

// Secret when the camera gives the item only inside a session (items::isSecretItem): one rule for
// the camera and the file.
constexpr SettingInfo setting(const char* name, SettingGroup group, int32_t setItem) {
    // The get item and the secret flag are both derived from the set item, so a row names one item
    // number and cannot pair it with an unrelated get item.
    const int32_t getItem = items::getItemFor(setItem);
    return {name, group, setItem, getItem, items::isSecretItem(getItem)};
}

// Order matters, because settingTable hands this out as the order a camera takes the settings,
// network first. The account row is built directly with both items 0: its ID is written another
// way and no item reads it.
constexpr std::array Table = {
    setting("assignment", SettingGroup::Network, items::SetIPAssignment),
    setting("ip", SettingGroup::Network, items::SetIPAddress),
    setting("mask", SettingGroup::Network, items::SetSubnetMask),
    setting("gateway", SettingGroup::Network, items::SetGateway),
    setting("dns1", SettingGroup::Network, items::SetDNS1),
    setting("dns2", SettingGroup::Network, items::SetDNS2),
    setting("wifi.enable", SettingGroup::Wifi, items::SetWlanEnable),
    setting("wifi.mode", SettingGroup::Wifi, items::SetWlanMode),
    setting("wifi.ssid", SettingGroup::Wifi, items::SetWlanESSID),
    setting("wifi.channel", SettingGroup::Wifi, items::SetWlanChannel),
    setting("wifi.auth", SettingGroup::Wifi, items::SetWlanAuth),
    setting("wifi.security", SettingGroup::Wifi, items::SetWlanSecurity),
    setting("wifi.encryption", SettingGroup::Wifi, items::SetWlanEncryption),
    setting("wifi.key_format", SettingGroup::Wifi, items::SetWlanKeyFormat),
    setting("wifi.default_key", SettingGroup::Wifi, items::SetWlanDefaultKey),
    setting("wifi.key1", SettingGroup::Wifi, items::SetWlanKey1),
    setting("wifi.key2", SettingGroup::Wifi, items::SetWlanKey1 + 1),
    setting("wifi.key3", SettingGroup::Wifi, items::SetWlanKey1 + 2),
    setting("wifi.key4", SettingGroup::Wifi, items::SetWlanKey1 + 3),
    setting("wifi.psk", SettingGroup::Wifi, items::SetWlanPreSharedKey),
    SettingInfo{"account.id", SettingGroup::Account, 0, 0, false},
};

// Checked at compile time, so a change to the table or to isSecretItem that alters the number of
// secret rows stops the build.
static_assert(std::count_if(Table.begin(), Table.end(), [](const SettingInfo& s) { return s.secret; }) == 5,
              "the four WEP keys and the pre-shared key are the secrets");

} // namespace

std::span<const SettingInfo> settingTable() {
    return Table;
}

const SettingInfo* findSetting(const QString& name) {
    const auto found = std::find_if(Table.begin(), Table.end(),
                                    [&](const SettingInfo& s) { return name == QLatin1String(s.name); });
    // The pointer is into the static table and stays valid for the program's life. The match is
    // case-sensitive, so "IP" gives nullptr.
    return found == Table.end() ? nullptr : &*found;
}

bool CameraSettings::hasSecrets() const {
    // A name missing from the table counts as not secret, so a map of only unknown names, or an
    // empty map, gives false.
    return std::any_of(values.begin(), values.end(), [](const auto& entry) {
        const SettingInfo* info = findSetting(entry.first);
        return info && info->secret;
    });
}

} // namespace lumen::tasks
