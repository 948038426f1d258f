#include "wizard/Windows.h"

#include "app/MainWindows.h"
#include "apply/FrmsetLanEnd.h"
#include "pages/FrmSetIPAddress.h"
#include "pages/FrmSetPassword.h"

namespace lumen::wizard {

void registerWindows(forms::FormApplication& forms, app::WizardState& state) {
    app::registerMainWindows(forms, state);
    forms.registerForm<pages::FrmSetPassword>(state);
    forms.registerForm<pages::FrmSetIPAddress>(state);
    forms.registerForm<apply::FrmsetLanEnd>(state);
}

} // namespace lumen::wizard
