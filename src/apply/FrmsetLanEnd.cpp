/*
 * Builds the wired confirmation page: one column of account and network values, filled on each
 * activation. Back returns to the IP-address page. Restart runs the shared apply sequence over
 * only the login-check, IP-address and password pages, with no wireless items.
 */
#include "apply/FrmsetLanEnd.h"

#include "apply/ApplySequence.h"
#include "apply/SummaryLayout.h"
#include "forms/PageLook.h"
#include "pages/FrmSetPassword.h"

namespace lumen::apply {

FrmsetLanEnd::FrmsetLanEnd(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), state_(state) {
    usePageSize();
    forms::look::addCameraLine(forms::look::addBanner(
        this, tr("Confirm Settings"), tr("Check the settings that will be written to the camera.")));

    // A single column with the default widths, placed 40 px in from the start of the page content
    // and 8 px down.
    SummaryColumn summary(this, forms::look::pageContent().topLeft() + QPoint(40, 8));
    LblID = summary.add(QStringLiteral("LblID"), QStringLiteral("Admin ID :"));
    LblPassword = summary.add(QStringLiteral("LblPassword"), QStringLiteral("Password :"));
    LblIP = summary.add(QStringLiteral("LblIP"), QStringLiteral("IP Address :"));
    LblSubnet = summary.add(QStringLiteral("LblSubnet"), QStringLiteral("Subnet :"));
    LblDNS1 = summary.add(QStringLiteral("LblDNS1"), QStringLiteral("DNS 1 :"));
    LblDNS2 = summary.add(QStringLiteral("LblDNS2"), QStringLiteral("DNS 2 :"));
    // The six rows take 6 × 30 = 180 px, and the sentence starts 16 px below them.
    addClosingSentence(this, summary.bottom() + 16);

    const ConfirmationButtons buttons = addConfirmationButtons(this);
    CmdBack = buttons.back;
    CmdRestart = buttons.restart;
    CmdBack->onClick([this] { CmdBack_Click(); });
    CmdRestart->onClick([this] { CmdRestart_Click(); });
}

void FrmsetLanEnd::Form_Activate() {
    const pages::FrmSetPassword& account = app().form<pages::FrmSetPassword>();
    // The ID is read from the password page's TxtOldSysAdminID box.
    LblID->setText(account.TxtOldSysAdminID->text());
    const QString& password =
        state_.ChangePassword != 0 ? state_.NewAdminPassword : account.TxtOldPassword->text();
    // Only one star per character is shown, so the password's length is visible but its text is
    // not.
    LblPassword->setText(QString(password.size(), QLatin1Char('*')));
    LblIP->setText(state_.NewIPAddress);
    LblSubnet->setText(state_.NewSubnetMask);
    LblDNS1->setText(state_.NewDNS1);
    LblDNS2->setText(state_.NewDNS2);
}

void FrmsetLanEnd::CmdRestart_Click() {
    ApplySequence(*this, state_, apply_)
        .run({QStringLiteral("FrmChackPassWord"), QStringLiteral("FrmSetIPAddress"),
              QStringLiteral("FrmSetPassword")});
}

void FrmsetLanEnd::CmdBack_Click() {
    // Back goes to the IP-address page by name; that page is shown before this one is hidden.
    app().show(QStringLiteral("FrmSetIPAddress"));
    app().hide(QString::fromLatin1(Name));
}

} // namespace lumen::apply
