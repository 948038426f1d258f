/*
 * Builds the about window at a fixed 440 by 280 size: a banner, a version caption with its value,
 * a wrapped notice and an OK button in the lower right corner. OK is the default button, and the
 * close box takes the same path: it shows the main window, then unloads this one.
 */
#include "app/FrmSysAbout.h"

#include "app/FrmMain.h"
#include "forms/PageLook.h"

#include <QFont>

namespace lumen::app {

FrmSysAbout::FrmSysAbout(forms::FormApplication& app)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")) {
    useFixedSize(440, 280);
    forms::look::addBanner(this, QStringLiteral("KRV-612 Series Camera"), tr("Setup Wizard"));

    const int left = forms::look::Margin;
    // Rows start 24 pixels below the banner, and the version value sits 80 pixels to the right of
    // its caption, which is the caption's own width.
    const int top = forms::look::BannerHeight + 24;
    auto* versionCaption = new forms::Label(QStringLiteral("LblVersion"), tr("Version"), this);
    versionCaption->setGeometry(left, top, 80, 24);
    Label1 = new forms::Label(QStringLiteral("Label1"), QStringLiteral("1.0.0"), this);
    Label1->setFont(QFont(QStringLiteral("Arial"), 10));
    Label1->setGeometry(left + 80, top, 200, 24);

    auto* notice = new forms::Label(
        QStringLiteral("LblNotice"),
        tr("Finds KRV-612 Series cameras on the local network and sets up their administrator "
           "account, IP address and wireless settings.\nAll rights reserved."),
        this);
    notice->setWordWrap(true);
    // The notice starts 36 pixels under the version row and spans the window's width less one
    // margin on each side.
    notice->setGeometry(left, top + 36, width() - 2 * left, 72);

    CmdOk = new forms::CommandButton(QStringLiteral("CmdOk"), tr("OK"), this);
    // The right and bottom edges of the button sit one margin in from the window's edges.
    CmdOk->setGeometry(width() - left - forms::look::ButtonWidth, height() - left - forms::look::ButtonHeight,
                       forms::look::ButtonWidth, forms::look::ButtonHeight);
    CmdOk->onClick([this] { CmdOk_Click(); });
    setDefaultButton(CmdOk);
    leaveOnEscape();
}

// Each of the three parts comes from a LUMEN_VERSION macro and is formatted as a number: for
// example, 1, 0 and 0 give "1.0.0".
QString FrmSysAbout::versionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(LUMEN_VERSION_MAJOR)
        .arg(LUMEN_VERSION_MINOR)
        .arg(LUMEN_VERSION_PATCH);
}

void FrmSysAbout::CmdOk_Click() {
    app().show(QString::fromLatin1(FrmMain::Name));
    app().unload(QString::fromLatin1(Name));
}

} // namespace lumen::app
