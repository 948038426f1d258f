#pragma once
// The account page's login check, as work for a worker thread: finds the selected camera at its
// address (by search, and by asking the address itself for a camera found by range), checks the
// typed login there and, for a wireless camera, reads its keys inside the session just opened.
// Blocks (the key stretching alone takes a moment); uses only the instance it is handed and the
// values it is given, so it may run on any thread.

#include "camera/CameraAccess.h"

#include <QString>
#include <array>

namespace lumen::pages {

struct AccountLoginRequest {
    QString mac, ip; // the selected camera, as the list showed it
    bool foundByRange = false;
    bool wireless = false;
    QString id, password;
};

struct AccountLoginOutcome {
    bool found = false;                  // the camera answered at its address
    bool accepted = false;               // and took the login
    QString loginInfo;                   // what its search reply said, when found
    QString refusal;                     // why not, in the user's words, when found and not accepted
    std::array<QString, 5> wirelessKeys; // get-items 74-78, when accepted and wireless
};

AccountLoginOutcome checkAccountLogin(camera::CameraAccess& cam, const AccountLoginRequest& request);

} // namespace lumen::pages
