#include "wizard/Windows.h"

#include "app/MainWindows.h"
#include "pages/FrmSetPassword.h"

namespace lumen::wizard {

void registerWindows(forms::FormApplication& forms, app::WizardState& state) {
    app::registerMainWindows(forms, state);
    forms.registerForm<pages::FrmSetPassword>(state);
}

} // namespace lumen::wizard
