#include "app/Program.h"

#include "app/CameraLine.h"
#include "app/FrmMain.h"
#include "app/LastAdminID.h"

namespace lumen::app {

Program::Program(forms::Services services, const WindowRegistration& registerWindows)
    : forms(std::move(services)) {
    recallAdminID(forms.services(), state);
    registerWindows(forms, state);
    forms.setHomeForm(QString::fromLatin1(FrmMain::Name));
    forms.setBeforeShow([this](forms::Form& window) { showSelectedCamera(window, state); });
    // Before the first search has set MsgTitle, errors still carry the product's title.
    forms.setMessageTitle(
        [this] { return state.MsgTitle.isEmpty() ? QString::fromLatin1(kMsgTitle) : state.MsgTitle; });
}

void Program::start() {
    forms.guard([this] { forms.show(QString::fromLatin1(FrmMain::Name)); });
}

} // namespace lumen::app
