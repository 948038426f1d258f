// Where the wireless network page's controls sit: one row per setting, its caption at the left and
// its control (a list, the name box, or a pair of option buttons) to the right.

#include "forms/PageButtons.h"
#include "forms/PageLook.h"
#include "pages/FrmWireless.h"

namespace lumen::pages {

namespace {

constexpr int RowHeight = 34;
constexpr int FieldHeight = 26;
constexpr int CaptionWidth = 180;
constexpr int ListWidth = 160;
constexpr int PairWidth = 300;
constexpr int SecondOptionLeft = 150;

struct Option {
    QString name;
    QString caption;
};

struct OptionPair {
    forms::Frame* frame;
    forms::OptionButton* first;
    forms::OptionButton* second;
};

enum class PairLayout { SideBySide, Stacked };

// Places the rows from the top of the page's content down.
class Rows {
public:
    explicit Rows(QWidget* page) : page_(page) {}

    int fieldLeft() const { return content_.left() + CaptionWidth; }
    int fieldWidth() const { return content_.right() - fieldLeft(); }

    // The caption of the next row (lines rows high); returns the row's top.
    int next(const QString& captionName, const QString& caption, int lines = 1) {
        const int top = content_.top() + row_ * RowHeight;
        auto* label = new forms::Label(captionName, caption, page_);
        label->setGeometry(content_.left(), top, CaptionWidth, FieldHeight);
        row_ += lines;
        return top;
    }

    // A frame holding a pair of option buttons, on the next row (two rows when stacked).
    OptionPair optionPair(const QString& captionName, const QString& caption, const QString& frameName,
                          const Option& first, const Option& second, PairLayout layout) {
        const bool stacked = layout == PairLayout::Stacked;
        const int lines = stacked ? 2 : 1;
        const int top = next(captionName, caption, lines);
        auto* frame = new forms::Frame(frameName, QString(), page_);
        // The frame only groups its pair; it draws nothing of its own.
        frame->setFlat(true);
        frame->setStyleSheet(
            QStringLiteral("QGroupBox#%1 { border: none; margin: 0; padding: 0; }").arg(frameName));
        frame->setGeometry(fieldLeft(), top, PairWidth, lines * RowHeight - (RowHeight - FieldHeight));
        OptionPair pair{frame, new forms::OptionButton(first.name, first.caption, frame),
                        new forms::OptionButton(second.name, second.caption, frame)};
        // Each option is as wide as its caption, so a greyed option shows a grey patch behind it only.
        pair.first->adjustSize();
        pair.second->adjustSize();
        pair.first->setGeometry(0, 0, pair.first->width() + 4, FieldHeight);
        pair.second->setGeometry(stacked ? 0 : SecondOptionLeft, stacked ? RowHeight : 0,
                                 pair.second->width() + 4, FieldHeight);
        return pair;
    }

    // A list with these items on the next row.
    forms::ComboBox* list(const QString& captionName, const QString& caption, const QString& name,
                          const QStringList& items) {
        auto* combo = new forms::ComboBox(name, page_);
        for (const QString& item : items)
            combo->AddItem(item);
        combo->setGeometry(fieldLeft(), next(captionName, caption), ListWidth, FieldHeight);
        return combo;
    }

private:
    QWidget* page_;
    QRect content_ = forms::look::pageContent();
    int row_ = 0;
};

} // namespace

void FrmWireless::buildLayout() {
    usePageSize();
    forms::look::addCameraLine(forms::look::addBanner(this, QStringLiteral("Wireless Interface"),
                                                      tr("Choose the wireless network the camera joins.")));
    Rows rows(this);

    const OptionPair wireless = rows.optionPair(
        QStringLiteral("CaptionWireless"), QStringLiteral("Wireless :"), QStringLiteral("SSFrameWLanSet"),
        {QStringLiteral("optWLanSetE"), QStringLiteral("Enable")},
        {QStringLiteral("optWLanSetD"), QStringLiteral("Disable")}, PairLayout::SideBySide);
    SSFrameWLanSet = wireless.frame;
    optWLanSetE = wireless.first;
    optWLanSetD = wireless.second;

    const OptionPair mode =
        rows.optionPair(QStringLiteral("CaptionConnectionMode"), QStringLiteral("Connection Mode :"),
                        QStringLiteral("SSFrameConnectionMode"),
                        {QStringLiteral("optConnectionModeI"), QStringLiteral("Infrastructure")},
                        {QStringLiteral("optConnectionModeA"), QStringLiteral("Adhoc")}, PairLayout::Stacked);
    SSFrameConnectionMode = mode.frame;
    optConnectionModeI = mode.first;
    optConnectionModeA = mode.second;

    txtWlanESSID = new forms::TextBox(QStringLiteral("txtWlanESSID"), this);
    txtWlanESSID->setGeometry(
        rows.fieldLeft(),
        rows.next(QStringLiteral("CaptionNetworkName"), QStringLiteral("Network Name (SSID) :")),
        rows.fieldWidth(), FieldHeight);

    QStringList channels = {QStringLiteral("Auto")};
    for (int channel = 1; channel <= 11; ++channel)
        channels << QString::number(channel);
    CboChannel = rows.list(QStringLiteral("CaptionChannel"), QStringLiteral("Wireless Channel :"),
                           QStringLiteral("CboChannel"), channels);
    ComSecurityMode = rows.list(QStringLiteral("CaptionSecurityMode"), QStringLiteral("Security Mode :"),
                                QStringLiteral("ComSecurityMode"), {"None", "WEP", "WPA_PSK"});

    const OptionPair authentication =
        rows.optionPair(QStringLiteral("CaptionAuthentication"), QStringLiteral("Authenticaion :"),
                        QStringLiteral("SSFrameAUTH"), {QStringLiteral("optAUTHO"), QStringLiteral("Open")},
                        {QStringLiteral("optAUTHS"), QStringLiteral("Shared")}, PairLayout::Stacked);
    SSFrameAUTH = authentication.frame;
    optAUTHO = authentication.first;
    optAUTHS = authentication.second;

    const forms::PageButtons buttons = forms::addPageButtons(*this, QStringLiteral("ComExit"));
    CmdBack = buttons.back;
    CmdNext = buttons.next;
    ComExit = buttons.exit;

    QWidget* tabOrder[] = {optWLanSetE, optWLanSetD,     optConnectionModeI, optConnectionModeA, txtWlanESSID,
                           CboChannel,  ComSecurityMode, optAUTHO,           optAUTHS,           CmdBack,
                           CmdNext,     ComExit};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
}

} // namespace lumen::pages
