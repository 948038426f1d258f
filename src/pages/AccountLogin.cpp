#include "pages/AccountLogin.h"

#include "app/LoginRefusal.h"
#include "app/WirelessKeys.h"
#include "camera/AddressRanges.h"

namespace lumen::pages {

AccountLoginOutcome checkAccountLogin(camera::CameraAccess& cam, const AccountLoginRequest& request) {
    AccountLoginOutcome outcome;
    cam.Search();
    // A camera found by searching addresses (behind a router) does not answer the search: it is
    // asked at its address.
    QString notARange;
    if (request.foundByRange)
        if (const auto single = camera::parseAddressRange(request.ip, &notARange))
            cam.SearchRanges({*single}, {});
    const int32_t found = cam.DeviceCount();
    for (int32_t i = 0; i < found; ++i) {
        cam.DeviceIndex(i);
        // Another device may hold the same address (a clash, or one the list leaves out): only the
        // selected camera can vouch for its own administrator.
        if (cam.DeviceIP() != request.ip || cam.DeviceMAC() != request.mac)
            continue;
        outcome.found = true;
        outcome.loginInfo = cam.LoginInfo(cam.DeviceLoginParam());
        cam.RemoteMAC(cam.DeviceMAC());
        cam.RemoteIP(cam.DeviceIP());
        cam.UseLoginInfo(0, outcome.loginInfo);
        outcome.accepted = cam.CheckLogin(request.id, request.password) == -1;
        if (!outcome.accepted) {
            outcome.refusal = app::loginRefusalText(
                cam, QStringLiteral("Admin ID or Password Error . Please Re-Enter The Correct Admin ID or "
                                    "Password again !"));
        } else if (request.wireless) {
            app::WizardState keys;
            app::readWirelessKeys(cam, keys);
            outcome.wirelessKeys = {keys.CamWlanKey1, keys.CamWlanKey2, keys.CamWlanKey3, keys.CamWlanKey4,
                                    keys.CamWlanKey5};
        }
        return outcome;
    }
    return outcome;
}

} // namespace lumen::pages
