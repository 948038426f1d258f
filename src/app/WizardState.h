#pragma once
// The program-wide variables through which the wizard's windows hand data to each other. Plain data,
// owned by the application object, touched only on the user-interface thread, never saved.
// Flags are stored as -1 (true) and 0 (false).

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace lumen::app {

struct WizardState {
    // Camera list and message title.
    QString MsgTitle;
    int16_t CamCount = 0;
    // The cameras found only by searching address ranges in this run, by MAC (as the camera-access
    // component reports it), at the address each was last found at or given: no broadcast reaches
    // them, so every Search asks them there again and drops those that do not answer.
    std::map<QString, QString> RangeCams;
    // Login info of list row r. Grows with the list (never shrinks), so every listed camera has its own
    // entry; entries at and above CamCount keep what an earlier search left there.
    std::vector<QString> CamLoginInfo;

    // Selected camera.
    QString SelCamMAC;
    QString SelCamIP;
    QString SelCamSubnetMask;
    QString SelCamGateway;
    QString SelCamFlags;
    QString SelCamLoginInfo;
    // -1 when the selected camera was found only by searching address ranges (perhaps behind a
    // router): it is reached at its address only, and looked for there after a restart.
    int16_t SelCamFoundByRange = 0;

    // Current settings read at wizard start.
    QString CamIPAssignment;
    QString CamDNS1;
    QString CamDNS2;
    int32_t CamIsWireless = 0;
    QString CamWlanEnable;
    int16_t CamWlanMode = 0;
    QString CamWlanESSID;
    int16_t CamWlanChannel = 0;
    // Item 68 exactly as read: what the camera gets back while the channel list has no item for it.
    QString CamWlanChannelText;
    QString CamWlanAuth;
    QString CamWlanSecurity;
    QString CamWlanEncryption;
    QString CamWlanKeyFormat;
    QString CamWlanDefaultKey;
    QString CamWlanKey1;
    QString CamWlanKey2;
    QString CamWlanKey3;
    QString CamWlanKey4;
    QString CamWlanKey5;

    // Administrator account.
    QString AdminID;
    QString AdminPassword;
    int16_t ChangePassword = 0;
    QString NewAdminID;
    QString NewAdminPassword;
    // The administrator ID the previous run of the program last logged in with (read from the
    // settings at start, app/LastAdminID.h); the login boxes of a new page start with it.
    QString PreviousAdminID;

    // Pending network settings.
    QString NewIPAddress;
    QString NewSubnetMask;
    QString NewGateway;
    QString NewDNS1;
    QString NewDNS2;

    // A camera was given a new address: one found by range is asked there from now on.
    void cameraMoved(const QString& mac, const QString& ip) {
        if (auto found = RangeCams.find(mac); found != RangeCams.end())
            found->second = ip;
    }

    // Sets the login info of list row r, growing the table when needed.
    void setCamLoginInfo(int row, const QString& info) {
        if (row >= static_cast<int>(CamLoginInfo.size()))
            CamLoginInfo.resize(row + 1);
        CamLoginInfo[row] = info;
    }
    QString camLoginInfo(int row) const {
        return row >= 0 && row < static_cast<int>(CamLoginInfo.size()) ? CamLoginInfo[row] : QString();
    }
};

inline constexpr const char* kMsgTitle = "KRV-612 Series Camera";

} // namespace lumen::app
