#pragma once
#include "app/WizardState.h"
#include "forms/FormApplication.h"

namespace lumen::app {

// Registers the windows of this folder: FrmMain, FrmSysAbout and FrmSearchAddresses.
void registerMainWindows(forms::FormApplication& forms, WizardState& state);

} // namespace lumen::app
