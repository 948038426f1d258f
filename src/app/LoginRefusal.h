#pragma once
// What the windows that check a login with a camera (the account page, the address repair's
// FrmChackPassWord) tell the user when CheckLogin did not accept it: their own text for a wrong ID or
// password, and the same sentences for a camera that did not answer or refuses logins for a while.

#include "camera/CameraAccess.h"

#include <QString>

namespace lumen::app {

// The message for the refusal the camera gave to the last CheckLogin on this instance; wrongAccount
// when it refused the ID or password (or gave no reason).
QString loginRefusalText(const camera::CameraAccess& camera, const QString& wrongAccount);

} // namespace lumen::app
