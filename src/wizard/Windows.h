#pragma once
#include "app/WizardState.h"
#include "forms/FormApplication.h"

namespace lumen::wizard {

// Registers every window of the program with the form runtime. Add each new window here.
void registerWindows(forms::FormApplication& forms, app::WizardState& state);

} // namespace lumen::wizard
