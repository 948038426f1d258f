#pragma once
// The camera's numbered configuration items: a setting is read under its get-item number and written
// under its set-item number. Every number the wizard uses is here, with the fixed read and write orders.

#include <array>
#include <cstdint>

namespace lumen::camera::items {

inline constexpr int32_t ConfigPort = 5100; // UDP port of item access
inline constexpr int32_t WebPort = 8481;    // TCP port probed by AddressInUse

// Get-items.
inline constexpr int32_t GetIPAssignment = 30;
inline constexpr int32_t GetDNS1 = 35;
inline constexpr int32_t GetDNS2 = 36;
inline constexpr int32_t GetWlanEnable = 65;
inline constexpr int32_t GetWlanMode = 66;
inline constexpr int32_t GetWlanESSID = 67;
inline constexpr int32_t GetWlanChannel = 68;
inline constexpr int32_t GetWlanAuth = 69;
inline constexpr int32_t GetWlanSecurity = 70;
inline constexpr int32_t GetWlanEncryption = 71;
inline constexpr int32_t GetWlanKeyFormat = 72;
inline constexpr int32_t GetWlanDefaultKey = 73;
inline constexpr int32_t GetWlanKey1 = 74; // 74..77 WEP keys 1..4
inline constexpr int32_t GetWlanPreSharedKey = 78;
inline constexpr int32_t GetUnused79 = 79;
inline constexpr int32_t GetUnused83 = 83;

// Get-items that a camera gives only inside a session: the wireless keys.
constexpr bool isSecretItem(int32_t getItem) {
    return getItem >= GetWlanKey1 && getItem <= GetWlanPreSharedKey;
}

// Set-items.
inline constexpr int32_t SetIPAssignment = 23;
inline constexpr int32_t SetIPAddress = 24;
inline constexpr int32_t SetSubnetMask = 26;
inline constexpr int32_t SetGateway = 27;
inline constexpr int32_t SetDNS1 = 28;
inline constexpr int32_t SetDNS2 = 29;
inline constexpr int32_t SetRestart = 49;
inline constexpr int32_t SetWlanEnable = 50;
inline constexpr int32_t SetWlanMode = 51;
inline constexpr int32_t SetWlanESSID = 52;
inline constexpr int32_t SetWlanChannel = 53;
inline constexpr int32_t SetWlanAuth = 54;
inline constexpr int32_t SetWlanSecurity = 55;
inline constexpr int32_t SetWlanEncryption = 56;
inline constexpr int32_t SetWlanKeyFormat = 57;
inline constexpr int32_t SetWlanDefaultKey = 58;
inline constexpr int32_t SetWlanKey1 = 59; // 59..62 WEP keys 1..4
inline constexpr int32_t SetWlanPreSharedKey = 63;

// The get-item a set-item changes (network settings: +7, wireless settings: +15); 0 for set-items
// that have no readable counterpart (24, 26, 27, 49).
constexpr int32_t getItemFor(int32_t setItem) {
    if (setItem == SetIPAssignment || setItem == SetDNS1 || setItem == SetDNS2)
        return setItem + 7;
    if (setItem >= SetWlanEnable && setItem <= SetWlanPreSharedKey)
        return setItem + 15;
    return 0;
}

// Read at wizard start, after get-item 30 and the Connected test, in this order; the wireless keys
// (74–78) are read later, inside the login's session.
inline constexpr std::array<int32_t, 13> WizardStartReads = {35, 36, 65, 66, 67, 68, 69,
                                                             70, 71, 72, 73, 79, 83};

// Written on Restart, in this order; RemoteIP switches to the new address right after set-item 24.
inline constexpr std::array<int32_t, 7> WiredWriteOrder = {23, 24, 26, 27, 28, 29, 49};
inline constexpr std::array<int32_t, 21> WirelessWriteOrder = {23, 24, 26, 27, 28, 29, 50, 51, 52, 53, 55,
                                                               54, 56, 57, 58, 59, 60, 61, 62, 63, 49};

} // namespace lumen::camera::items
