#include "app/Program.h"

#include "app/FrmMain.h"

namespace lumen::app {

Program::Program(forms::Services services, const WindowRegistration& registerWindows)
    : forms(std::move(services)) {
    registerWindows(forms, state);
    forms.setHomeForm(QString::fromLatin1(FrmMain::Name));
    // Before the first search has set MsgTitle, errors still carry the product's title.
    forms.setMessageTitle(
        [this] { return state.MsgTitle.isEmpty() ? QString::fromLatin1(kMsgTitle) : state.MsgTitle; });
}

void Program::start() {
    forms.guard([this] { forms.show(QString::fromLatin1(FrmMain::Name)); });
}

} // namespace lumen::app
