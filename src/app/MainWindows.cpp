/*
 * Registers the main window and its companion windows with the form runtime; FrmMain and
 * FrmSearchAddresses get the shared wizard state, the others are built without it.
 */
#include "app/MainWindows.h"

#include "app/FrmAssignAddresses.h"
#include "app/FrmMain.h"
#include "app/FrmSearchAddresses.h"
#include "app/FrmSysAbout.h"
#include "app/FrmUpdateFirmware.h"

namespace lumen::app {

void registerMainWindows(forms::FormApplication& forms, WizardState& state) {
    forms.registerForm<FrmMain>(state);
    forms.registerForm<FrmSysAbout>();
    forms.registerForm<FrmAssignAddresses>();
    forms.registerForm<FrmUpdateFirmware>();
    forms.registerForm<FrmSearchAddresses>(state);
}

} // namespace lumen::app
