#pragma once
#include "app/WizardState.h"
#include "forms/FormApplication.h"

namespace lumen::app {

// Registers the windows of this folder: FrmMain, FrmSysAbout, FrmSearchAddresses and the
// windows for many cameras at once (FrmAssignAddresses, FrmUpdateFirmware).
void registerMainWindows(forms::FormApplication& forms, WizardState& state);

} // namespace lumen::app
