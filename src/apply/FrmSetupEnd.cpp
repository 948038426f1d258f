/*
 * Builds the wireless confirmation page as two summary columns: account and network settings on
 * the left, wireless settings on the right. Each activation fills them from the wizard state and
 * from the live controls of the password page and the two wireless pages. Restart runs the shared
 * apply sequence over five pages, and writeWirelessItems supplies the wireless set-items. Back
 * returns to the second wireless page. Passwords and keys are shown only as one star per
 * character.
 */
#include "apply/FrmSetupEnd.h"

#include "apply/ApplySequence.h"
#include "apply/SummaryLayout.h"
#include "camera/CameraItems.h"
#include "forms/ComboBox.h"
#include "forms/PageLook.h"
#include "pages/FrmSetPassword.h"
#include "pages/FrmWireless.h"
#include "pages/FrmWireless1.h"

namespace lumen::apply {

namespace {

// One star per character, so an empty secret gives an empty string and a 10-character password
// gives ten stars.
QString stars(const QString& secret) {
    return QString(secret.size(), QLatin1Char('*'));
}

// What the camera gets for a list: the selected item's position plus offset, as a decimal number; with
// no item selected, the camera's own value the list stands for, unchanged.
QString listValue(const forms::ComboBox& list, int offset = 0) {
    // For example, the default-key list at its first entry (index 0) with offset 1 sends "1".
    return list.ListIndex() >= 0 ? QString::number(list.ListIndex() + offset) : list.unlistedValue();
}

} // namespace

FrmSetupEnd::FrmSetupEnd(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), state_(state) {
    usePageSize();
    forms::look::addCameraLine(forms::look::addBanner(
        this, tr("Confirm Settings"), tr("Check the settings that will be written to the camera.")));

    // Both columns share this top y, 4 px below the start of the page content.
    const QPoint origin = forms::look::pageContent().topLeft() + QPoint(0, 4);
    // This must match the caption and value widths given to the left column just below, because
    // the right column starts 8 px past its end; change them together.
    const int accountWidth = 100 + 124;
    SummaryColumn account(this, origin, 100, 124);
    LblID = account.add(QStringLiteral("LblID"), QStringLiteral("Administrater :"));
    LblPassword = account.add(QStringLiteral("LblPassword"), QStringLiteral("Password :"));
    LblIP = account.add(QStringLiteral("LblIP"), QStringLiteral("IP Address :"));
    LblSubnet = account.add(QStringLiteral("LblSubnet"), QStringLiteral("Subnet :"));
    LblDNS1 = account.add(QStringLiteral("LblDNS1"), QStringLiteral("DNS 1 :"));
    LblDNS2 = account.add(QStringLiteral("LblDNS2"), QStringLiteral("DNS 2 :"));

    const int captionWidth = 108;
    const int left = origin.x() + accountWidth + 8;
    // The value width takes what is left of the page after the column's start, its caption and the
    // right margin.
    SummaryColumn wireless(this, QPoint(left, origin.y()), captionWidth,
                           Form::PageWidth - forms::look::Margin - left - captionWidth);
    LblWLanSet = wireless.add(QStringLiteral("LblWLanSet"), QStringLiteral("Wireless :"));
    LblSSID = wireless.add(QStringLiteral("LblSSID"), QStringLiteral("SSID :"));
    LblChannel = wireless.add(QStringLiteral("LblChannel"), QStringLiteral("Channel :"));
    const QStringList keyCaptions = {
        "WEP Key1 :", "WEP Key2 :", "WEP Key3 :", "WEP Key4 :", "Pre-Shared Key :"};
    // k from 1 to 4 are the WEP keys and k = 5 is the pre-shared key. This matches keyCaptions[k -
    // 1] and the keyForCamera(k) calls in Form_Activate and writeWirelessItems.
    for (int k = 1; k <= 5; ++k) {
        forms::Label* stars = wireless.add(QStringLiteral("LblWebKey%1").arg(k), keyCaptions[k - 1]);
        // Closely set stars, so that a 64-character key fits the column.
        QFont dense = stars->font();
        dense.setLetterSpacing(QFont::AbsoluteSpacing, -2);
        stars->setFont(dense);
        LblWebKey.add(k, stars);
    }
    // The right column is the taller one, 8 rows against 6, so the sentence sits 8 × 30 + 6 = 246
    // px below the columns' top.
    addClosingSentence(this, wireless.bottom() + 6);

    const ConfirmationButtons buttons = addConfirmationButtons(this);
    CmdBack = buttons.back;
    CmdRestart = buttons.restart;
    CmdBack->onClick([this] { CmdBack_Click(); });
    CmdRestart->onClick([this] { CmdRestart_Click(); });
}

// Runs on each showing of the page, so changes made after Back appear. The values are read from
// the other pages' controls at that moment, not kept here.
void FrmSetupEnd::Form_Activate() {
    const pages::FrmSetPassword& account = app().form<pages::FrmSetPassword>();
    const pages::FrmWireless& network = app().form<pages::FrmWireless>();
    const pages::FrmWireless1& security = app().form<pages::FrmWireless1>();
    LblID->setText(state_.AdminID);
    LblPassword->setText(
        stars(state_.ChangePassword != 0 ? state_.NewAdminPassword : account.TxtOldPassword->text()));
    LblIP->setText(state_.NewIPAddress);
    LblSubnet->setText(state_.NewSubnetMask);
    LblDNS1->setText(state_.NewDNS1);
    LblDNS2->setText(state_.NewDNS2);
    LblWLanSet->setText(network.optWLanSetE->value() ? QStringLiteral("Enable") : QStringLiteral("Disable"));
    LblSSID->setText(network.txtWlanESSID->text());
    // The first entry of the channel list is shown as AUTO. Any other selection goes through
    // listValue, so the index itself is shown, and no selection shows the camera's own value.
    LblChannel->setText(network.CboChannel->ListIndex() == 0 ? QStringLiteral("AUTO")
                                                             : listValue(*network.CboChannel));
    for (int k = 1; k <= 5; ++k)
        LblWebKey(k).setText(stars(security.keyForCamera(k)));
}

void FrmSetupEnd::CmdRestart_Click() {
    // The sequence is given the five pages it covers and a callback that adds the wireless items
    // read from the controls.
    ApplySequence(*this, state_, apply_)
        .run({QStringLiteral("FrmChackPassWord"), QStringLiteral("FrmSetIPAddress"),
              QStringLiteral("FrmSetPassword"), QStringLiteral("FrmWireless"),
              QStringLiteral("FrmWireless1")},
             [this](ItemWriter& items) { writeWirelessItems(items); });
}

void FrmSetupEnd::writeWirelessItems(ItemWriter& items) {
    namespace item = camera::items;
    const pages::FrmWireless& network = app().form<pages::FrmWireless>();
    const pages::FrmWireless1& security = app().form<pages::FrmWireless1>();
    // The option buttons map to the camera's numeric codes: enabled sends 1 and disabled 0. The
    // mode is 2 when optConnectionModeI is set, else 1. Authentication is 0 when optAUTHO is set,
    // else 1.
    items.set(item::SetWlanEnable, network.optWLanSetE->value() ? QStringLiteral("1") : QStringLiteral("0"));
    items.set(item::SetWlanMode,
              network.optConnectionModeI->value() ? QStringLiteral("2") : QStringLiteral("1"));
    items.set(item::SetWlanESSID, network.txtWlanESSID->text());
    items.set(item::SetWlanChannel, listValue(*network.CboChannel));
    items.set(item::SetWlanSecurity, listValue(*network.ComSecurityMode));
    items.set(item::SetWlanAuth, network.optAUTHO->value() ? QStringLiteral("0") : QStringLiteral("1"));
    items.set(item::SetWlanEncryption, listValue(*security.ComEncryptionMode));
    items.set(item::SetWlanKeyFormat, listValue(*security.ComKeyFormat));
    // The default-key list is the only one sent with an offset, so its first entry goes out as 1.
    items.set(item::SetWlanDefaultKey, listValue(*security.ComDefaultKey, 1));
    // The four WEP keys go to consecutive items from SetWlanKey1, so k = 4 writes SetWlanKey1 + 3.
    for (int k = 1; k <= 4; ++k)
        items.set(item::SetWlanKey1 + k - 1, security.keyForCamera(k));
    items.set(item::SetWlanPreSharedKey, security.keyForCamera(5));
}

void FrmSetupEnd::CmdBack_Click() {
    // The second wireless page is shown before this one is hidden.
    app().show(QString::fromLatin1(pages::FrmWireless1::Name));
    app().hide(QString::fromLatin1(Name));
}

} // namespace lumen::apply
