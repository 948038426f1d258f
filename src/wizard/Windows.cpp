/*
 * Registers the program's windows with the form runtime. It first registers the main windows, then
 * each setup page and apply window, handing the shared wizard state to those whose constructors
 * take it.
 */
#include "wizard/Windows.h"

#include "app/MainWindows.h"
#include "apply/FrmChackPassWord.h"
#include "apply/FrmChangeIPAddress.h"
#include "apply/FrmMessage.h"
#include "apply/FrmSetupEnd.h"
#include "apply/FrmsetLanEnd.h"
#include "pages/FrmSetIPAddress.h"
#include "pages/FrmSetPassword.h"
#include "pages/FrmWireless.h"
#include "pages/FrmWireless1.h"

namespace lumen::wizard {

void registerWindows(forms::FormApplication& forms, app::WizardState& state) {
    app::registerMainWindows(forms, state);
    forms.registerForm<pages::FrmSetPassword>(state);
    forms.registerForm<pages::FrmSetIPAddress>(state);
    forms.registerForm<apply::FrmsetLanEnd>(state);
    forms.registerForm<pages::FrmWireless>(state);
    forms.registerForm<pages::FrmWireless1>(state);
    forms.registerForm<apply::FrmSetupEnd>(state);
    // `FrmMessage` is registered without the wizard state.
    forms.registerForm<apply::FrmMessage>();
    forms.registerForm<apply::FrmChackPassWord>(state);
    forms.registerForm<apply::FrmChangeIPAddress>(state);
}

} // namespace lumen::wizard
