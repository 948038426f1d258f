/*
 * Reads the four numbered keys from the get-items that follow GetWlanKey1, then the pre-shared
 * key, into the wizard state, all over the caller's logged-in camera.
 */
#include "app/WirelessKeys.h"

#include "camera/CameraItems.h"

namespace lumen::app {

void readWirelessKeys(camera::CameraAccess& loggedIn, WizardState& state) {
    namespace items = camera::items;
    state.CamWlanKey1 = loggedIn.GetItem(items::GetWlanKey1);
    state.CamWlanKey2 = loggedIn.GetItem(items::GetWlanKey1 + 1);
    state.CamWlanKey3 = loggedIn.GetItem(items::GetWlanKey1 + 2);
    state.CamWlanKey4 = loggedIn.GetItem(items::GetWlanKey1 + 3);
    state.CamWlanKey5 = loggedIn.GetItem(items::GetWlanPreSharedKey);
}

} // namespace lumen::app
