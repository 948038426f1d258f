#include "pages/FrmSetPassword.h"

#include "forms/PageLook.h"

namespace lumen::pages {

FrmSetPassword::FrmSetPassword(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), state_(state) {
    usePageSize();
    forms::look::addBanner(this, tr("Admin ID and Password"),
                           QStringLiteral("Set up an Admin ID and Password to secure your camera. Click Next "
                                          "to continue."));
    CmdBack = new forms::CommandButton(QStringLiteral("CmdBack"), tr("Back"), this);
    CmdNext = new forms::CommandButton(QStringLiteral("CmdNext"), tr("Next"), this);
    CmdExit = new forms::CommandButton(QStringLiteral("CmdExit"), tr("Exit"), this);
    CmdBack->setGeometry(forms::look::pageButton(0));
    CmdNext->setGeometry(forms::look::pageButton(1));
    CmdExit->setGeometry(forms::look::pageButton(2));
    CmdNext->setEnabled(false);
    CmdBack->onClick([this] { CmdBack_Click(); });
    CmdExit->onClick([this] { CmdExit_Click(); });
}

void FrmSetPassword::CmdBack_Click() {
    for (const char* window :
         {"FrmChackPassWord", "FrmSetIPAddress", "FrmSetPassword", "FrmWireless", "FrmSetupEnd"})
        app().unload(QString::fromLatin1(window));
    app().show(QStringLiteral("FrmMain"));
}

void FrmSetPassword::CmdExit_Click() {
    app().end();
}

} // namespace lumen::pages
