#pragma once
// The wireless keys of the selected camera (get-items 74–78): a camera gives them only inside a
// session, so the wizard reads them with the camera-access instance whose login was just accepted,
// not at the wizard start. Blocks while it reads.

#include "app/WizardState.h"
#include "camera/CameraAccess.h"

namespace lumen::app {

void readWirelessKeys(camera::CameraAccess& loggedIn, WizardState& state);

} // namespace lumen::app
