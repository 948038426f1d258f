/*
 * Builds the wireless security page in its constructor, with three lists above five key boxes, one
 * row each, and wires their handlers. Changing the encryption mode or the key format reapplies the
 * key-length rule to all five boxes. Next checks each enabled key box against a character pattern
 * for the chosen format and then against the length rule, and moves on to FrmSetupEnd only when
 * every enabled key passes. keyForCamera gives each key for writing, falling back to the
 * WizardState key for a greyed box.
 */
#include "pages/FrmWireless1.h"

#include "forms/PageButtons.h"
#include "forms/PageLook.h"
#include "pages/WirelessKeyRules.h"
#include "tasks/PatternCheck.h"

namespace lumen::pages {

namespace {
// Any character with a code from 0 to 255; used for keys in ASCII format.
const QString kAnyLatin1 = QStringLiteral("[\\x00-\\xff]*");
// Hexadecimal digits only: any other letter would reach the camera as a key it cannot use.
const QString kHexKey = QStringLiteral("([0-9A-Fa-f]+|^$)");
// Four WEP keys and the pre-shared key; the box array is indexed from 1 to 5.
constexpr int kKeyCount = 5;
} // namespace

FrmWireless1::FrmWireless1(forms::FormApplication& app, app::WizardState& state)
    : Form(app, Name, QStringLiteral("KRV-612 Series Camera Setup Wizard")), state_(state) {
    usePageSize();
    forms::look::addCameraLine(
        forms::look::addBanner(this, QStringLiteral("Wireless Interface"),
                               tr("Choose how the wireless network is encrypted and enter its keys.")));

    const QRect content = forms::look::pageContent();
    const int rowHeight = 36;
    const int captionWidth = 166;
    const int colonWidth = 14;
    // Fields start after the caption and colon columns, so every control lines up whatever the
    // length of its row's caption.
    const int fieldLeft = content.left() + captionWidth + colonWidth;
    const int fieldHeight = 26;
    int row = 0;
    // A caption, the colon column when the caption has no colon of its own, and the field's place.
    auto placeRow = [&](const QString& name, const QString& caption, bool colonColumn) {
        // row is captured by reference and advanced on each call, so rows follow the order of the
        // placeRow calls. The lists take rows 0 to 2 and keys 1 to 5 take rows 3 to 7; key 1's top
        // is content.top() + 3 * 36 = content.top() + 108.
        const int top = content.top() + row * rowHeight;
        auto* label = new forms::Label(name, caption, this);
        label->setGeometry(content.left(), top, captionWidth, fieldHeight);
        if (colonColumn) {
            auto* colon = new forms::Label(name + QStringLiteral("Colon"), QStringLiteral(":"), this);
            colon->setGeometry(content.left() + captionWidth, top, colonWidth, fieldHeight);
        }
        ++row;
        return top;
    };

    ComEncryptionMode = new forms::ComboBox(QStringLiteral("ComEncryptionMode"), this);
    for (const char* item : {"None", "64Bit", "128Bit", "TKIP"})
        ComEncryptionMode->AddItem(QString::fromLatin1(item));
    // The list captions carry their own colon, so they get no colon column; the key captions below
    // have none and get one.
    ComEncryptionMode->setGeometry(fieldLeft, placeRow("CaptionEncryptionMode", "Encryption Mode :", false),
                                   160, fieldHeight);

    ComKeyFormat = new forms::ComboBox(QStringLiteral("ComKeyFormat"), this);
    for (const char* item : {"HEX", "ASCII"})
        ComKeyFormat->AddItem(QString::fromLatin1(item));
    ComKeyFormat->setGeometry(fieldLeft, placeRow("CaptionKeyFormat", "Key Format :", false), 160,
                              fieldHeight);

    ComDefaultKey = new forms::ComboBox(QStringLiteral("ComDefaultKey"), this);
    for (const char* item : {"Key_1", "Key_2", "Key_3", "Key_4"})
        ComDefaultKey->AddItem(QString::fromLatin1(item));
    ComDefaultKey->setGeometry(fieldLeft, placeRow("CaptionDefaultKey", "Default Key :", false), 160,
                               fieldHeight);

    const QStringList keyCaptions = {"Key1", "Key2", "Key3", "Key4", "Pre-Shared Key"};
    for (int k = 1; k <= kKeyCount; ++k) {
        auto* box = txtWirelessWepKey.add(k, new forms::TextBox(QString(), this));
        box->setPasswordChar(QLatin1Char('*'));
        box->setGeometry(fieldLeft, placeRow(QStringLiteral("CaptionKey%1").arg(k), keyCaptions[k - 1], true),
                         content.right() - fieldLeft, fieldHeight);
    }

    const forms::PageButtons buttons = forms::addPageButtons(*this, QStringLiteral("ComExit"));
    CmdBack = buttons.back;
    CmdNext = buttons.next;
    ComExit = buttons.exit;

    // Eleven controls in the order the user tabs through them; each one is chained to the next.
    QWidget* tabOrder[] = {ComEncryptionMode,
                           ComKeyFormat,
                           ComDefaultKey,
                           &txtWirelessWepKey(1),
                           &txtWirelessWepKey(2),
                           &txtWirelessWepKey(3),
                           &txtWirelessWepKey(4),
                           &txtWirelessWepKey(5),
                           CmdBack,
                           CmdNext,
                           ComExit};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);

    ComEncryptionMode->onClick([this] { ComEncryptionMode_Click(); });
    ComKeyFormat->onClick([this] { ComKeyFormat_Click(); });
    CmdNext->onClick([this] { CmdNext_Click(); });
    CmdBack->onClick([this] { CmdBack_Click(); });
    ComExit->onClick([this] { ComExit_Click(); });
}

void FrmWireless1::ApplyKeyLengthRule() {
    const std::optional<int> limit = keyMaxLength(ComEncryptionMode->ListIndex(), ComKeyFormat->ListIndex());
    if (!limit)
        return;
    // Greyed boxes get the same limit as enabled ones.
    for (int k = 1; k <= kKeyCount; ++k)
        txtWirelessWepKey(k).setMaxTypedLength(*limit);
}

bool FrmWireless1::keyAccepted(const QString& key, int encryption, int format) {
    // A format other than ASCII or HEX (no item selected, say) skips both pattern checks and is
    // judged by length alone.
    if (format == kFormatAscii && !tasks::followsPattern(engine_, key, kAnyLatin1))
        return false;
    if (format == kFormatHex && !tasks::followsPattern(engine_, key, kHexKey))
        return false;
    // The ^$ alternative lets an empty HEX key through the pattern, so the length rule alone
    // decides whether it is accepted.
    return keyLengthAccepted(static_cast<int>(key.size()), encryption, format);
}

QString FrmWireless1::keyForCamera(int k) const {
    const forms::TextBox& box = txtWirelessWepKey(k);
    if (box.isEnabled())
        return box.text();
    // Box k maps to CamWlanKey k at index k - 1, so k must lie between 1 and 5.
    const QString* cameraKeys[] = {&state_.CamWlanKey1, &state_.CamWlanKey2, &state_.CamWlanKey3,
                                   &state_.CamWlanKey4, &state_.CamWlanKey5};
    return *cameraKeys[k - 1];
}

// Every key the security mode uses (its box is enabled) is checked; the first one that does not fit
// is emptied, so the next Next passes it, and the message is shown once. A greyed box is neither
// checked nor emptied: the user can neither read nor edit it, and the camera keeps its key.
void FrmWireless1::CmdNext_Click() {
    // Encryption and format are read once, so every key is judged against the same pair.
    const int encryption = ComEncryptionMode->ListIndex();
    const int format = ComKeyFormat->ListIndex();
    for (int k = 1; k <= kKeyCount; ++k) {
        // Greyed boxes and keys that pass are skipped. The loop stops at the first failure, so
        // later keys are not checked until the next click.
        if (!txtWirelessWepKey(k).isEnabled() || keyAccepted(txtWirelessWepKey(k).text(), encryption, format))
            continue;
        MsgBox(QStringLiteral("Invalid WEP Key."), forms::msgbox::Critical, state_.MsgTitle);
        txtWirelessWepKey(k).setText(QString());
        selectFocusedText();
        return;
    }
    // Every enabled key passed: the pointer is reset, the closing page is shown and this page is
    // hidden.
    setMousePointer(forms::Pointer::Default);
    app().show(QStringLiteral("FrmSetupEnd"));
    app().hide(QString::fromLatin1(Name));
}

void FrmWireless1::CmdBack_Click() {
    // Back shows the wireless network page and hides this one, unloading neither.
    app().show(QStringLiteral("FrmWireless"));
    app().hide(QString::fromLatin1(Name));
}

void FrmWireless1::ComExit_Click() {
    app().end();
}

} // namespace lumen::pages
