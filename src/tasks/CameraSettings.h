#pragma once
// A camera's settings by stable lowercase name ("ip", "wifi.ssid"), as a settings file keeps them, and
// the one table that ties each name to its camera items. Values are the camera's own texts, exactly as
// read or to be written. The administrator password has no name here: it is never kept. Any thread.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <span>

namespace lumen::tasks {

enum class SettingGroup { Network, Wifi, Account };

struct SettingInfo {
    const char* name;
    SettingGroup group;
    int32_t setItem; // 0: written another way (the account's ID goes with ChangeAccount)
    int32_t getItem; // 0: no item reads it (the address, mask and gateway come from the search)
    bool secret;     // a wireless key: read only inside a session, kept in a file only encrypted
};

// Every known setting, network first, in the order a camera takes them.
std::span<const SettingInfo> settingTable();
// The entry of a name; nullptr for a name this program does not know.
const SettingInfo* findSetting(const QString& name);

// What one settings file holds. `values` may hold any subset of the table's names; secret names are
// present only when the file carried its secrets and they were decrypted.
struct CameraSettings {
    QString model;
    QString mac; // "00:05:5D:01:02:03"
    QDateTime saved;
    std::map<QString, QString> values;

    bool hasSecrets() const;
};

} // namespace lumen::tasks
