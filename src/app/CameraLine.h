#pragma once
// The line on every wizard page and repair dialog that says which camera it works on: the selected
// camera's MAC address and current IP address.

#include "app/WizardState.h"
#include "forms/Form.h"

namespace lumen::app {

// "Camera 00 05 5D 01 02 03 at 192.168.0.20"; "" before any camera was selected.
QString cameraLineText(const WizardState& state);
// Fills the window's camera line, when it has one.
void showSelectedCamera(forms::Form& window, const WizardState& state);

} // namespace lumen::app
