#pragma once
// The running program: the wizard state and the form runtime with every window registered. The
// executable, the scenario runner and the tests each build one with their own services.

#include "app/WizardState.h"
#include "forms/FormApplication.h"

#include <functional>

namespace lumen::app {

class Program {
public:
    using WindowRegistration = std::function<void(forms::FormApplication&, WizardState&)>;

    Program(forms::Services services, const WindowRegistration& registerWindows);

    // Opens the main window, which searches for cameras while it loads.
    void start();

    WizardState state;
    forms::FormApplication forms;
};

} // namespace lumen::app
