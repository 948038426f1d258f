#include "pages/FrmWireless.h"

#include "app/Text.h"
#include "forms/Colors.h"
#include "pages/FrmWireless1.h"
#include "pages/WirelessKeyRules.h"
#include "tasks/PatternCheck.h"

#include <optional>

namespace lumen::pages {

namespace {

constexpr int kSecurityNone = 0;
constexpr int kSecurityWep = 1;
constexpr int kSecurityWpaPsk = 2;

// A camera value read as a whole number; surrounding spaces are allowed, anything else is no number.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = app::TrimSpaces(text).toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Selects the item a camera value stands for. A value the list has no item for (or a number that
// is not one) selects nothing: the box shows the camera's own text, and Restart writes it back
// unchanged, so a setting the wizard does not know (channel 12, say) survives an untouched run.
void selectCameraValue(forms::ComboBox& list, std::optional<int> position, const QString& cameraText) {
    if (position && *position >= 0 && *position < list.ListCount())
        list.setListIndex(*position);
    else
        list.showUnlisted(cameraText);
}

// A greyed control still shows its value: its text stays readable on the light grey.
void keepGreyedTextReadable(QWidget& control) {
    const QColor darkGrey(0x60, 0x60, 0x60);
    QPalette colours = control.palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, darkGrey);
    control.setPalette(colours);
}

void setInputState(QWidget& control, bool on) {
    control.setEnabled(on);
    const QColor colour = on ? forms::colors::windowBackground() : forms::colors::lightGrey();
    if (auto* box = qobject_cast<forms::TextBox*>(&control))
        box->setBackColor(colour);
    else if (auto* combo = qobject_cast<forms::ComboBox*>(&control))
        combo->setBackColor(colour);
    keepGreyedTextReadable(control);
}

void setOptionState(forms::OptionButton& option, bool on) {
    option.setEnabled(on);
    option.setBackColor(on ? forms::colors::buttonFace() : forms::colors::lightGrey());
    keepGreyedTextReadable(option);
}

} // namespace

FrmWireless::FrmWireless(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), state_(state) {
    buildLayout();
    ComSecurityMode->onClick([this] { ComSecurityMode_Click(); });
    CmdNext->onClick([this] { CmdNext_Click(); });
    CmdBack->onClick([this] { CmdBack_Click(); });
    ComExit->onClick([this] { ComExit_Click(); });
}

FrmWireless1& FrmWireless::security() {
    return app().form<FrmWireless1>();
}

// Fills both wireless pages from the values read at wizard start; the option pairs follow their "any
// other value" rule, the lists keep a value they have no item for (selectCameraValue).
void FrmWireless::Form_Load() {
    FrmWireless1& page = security();
    (wholeNumber(state_.CamWlanEnable) == 1 ? optWLanSetE : optWLanSetD)->setValue(true);
    (state_.CamWlanMode == 2 ? optConnectionModeI : optConnectionModeA)->setValue(true);
    txtWlanESSID->setText(state_.CamWlanESSID);
    selectCameraValue(*CboChannel, state_.CamWlanChannel, state_.CamWlanChannelText);

    bool knownMode = false;
    for (int mode : {kSecurityNone, kSecurityWep, kSecurityWpaPsk})
        if (state_.CamWlanSecurity == QString::number(mode)) {
            ApplySecurityState(mode);
            knownMode = true;
            break;
        }
    if (!knownMode)
        ComSecurityMode->showUnlisted(state_.CamWlanSecurity);

    (wholeNumber(state_.CamWlanAuth) == 0 ? optAUTHO : optAUTHS)->setValue(true);
    selectCameraValue(*page.ComEncryptionMode, wholeNumber(state_.CamWlanEncryption),
                      state_.CamWlanEncryption);
    selectCameraValue(*page.ComKeyFormat, wholeNumber(state_.CamWlanKeyFormat), state_.CamWlanKeyFormat);
    std::optional<int> defaultKey = 0;
    if (!state_.CamWlanDefaultKey.isEmpty()) {
        defaultKey = wholeNumber(state_.CamWlanDefaultKey);
        if (defaultKey)
            *defaultKey -= 1;
    }
    selectCameraValue(*page.ComDefaultKey, defaultKey, state_.CamWlanDefaultKey);

    const QString keys[] = {state_.CamWlanKey1, state_.CamWlanKey2, state_.CamWlanKey3, state_.CamWlanKey4,
                            state_.CamWlanKey5};
    for (int k = 1; k <= 5; ++k)
        page.txtWirelessWepKey(k).setText(keys[k - 1]);
    page.ApplyKeyLengthRule();
}

void FrmWireless::ApplySecurityState(int mode) {
    ComSecurityMode->setListIndex(mode);
    FrmWireless1& page = security();
    const bool wep = mode == kSecurityWep;
    const bool wpa = mode == kSecurityWpaPsk;
    setOptionState(*optAUTHO, wep);
    setOptionState(*optAUTHS, wep);
    setInputState(*page.ComEncryptionMode, wep);
    setInputState(*page.ComKeyFormat, wep || wpa);
    setInputState(*page.ComDefaultKey, wep);
    for (int k = 1; k <= 4; ++k)
        setInputState(page.txtWirelessWepKey(k), wep);
    setInputState(page.txtWirelessWepKey(5), wpa);
}

// A new security mode starts from open authentication and the mode's usual encryption; the keys,
// their format and the default key stay as they are.
void FrmWireless::ComSecurityMode_Click() {
    const int mode = ComSecurityMode->ListIndex();
    FrmWireless1& page = security();
    if (mode >= kSecurityNone && mode <= kSecurityWpaPsk) {
        static constexpr int kEncryptionFor[] = {kEncryptionNone, kEncryption64, kEncryptionTkip};
        ApplySecurityState(mode);
        optAUTHO->setValue(true);
        page.ComEncryptionMode->setListIndex(kEncryptionFor[mode]);
    }
    page.ApplyKeyLengthRule();
}

void FrmWireless::CmdNext_Click() {
    if (!tasks::followsPattern(engine_, txtWlanESSID->text(), QStringLiteral("[\\x00-\\xff]*"))) {
        MsgBox(QStringLiteral("Invalid Network Name (ESS-ID)."), forms::msgbox::Critical, state_.MsgTitle);
        txtWlanESSID->setFocus();
        selectFocusedText();
        return;
    }
    setMousePointer(forms::Pointer::Default);
    app().show(QString::fromLatin1(FrmWireless1::Name));
    app().hide(QString::fromLatin1(Name));
}

void FrmWireless::CmdBack_Click() {
    app().show(QStringLiteral("FrmSetIPAddress"));
    app().hide(QString::fromLatin1(Name));
}

void FrmWireless::ComExit_Click() {
    app().end();
}

} // namespace lumen::pages
