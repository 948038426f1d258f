#pragma once
#include "app/WizardState.h"
#include "forms/FormApplication.h"

namespace lumen::app {

// Registers the windows of this folder: FrmMain and FrmSysAbout.
void registerMainWindows(forms::FormApplication& forms, WizardState& state);

} // namespace lumen::app
