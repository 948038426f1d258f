/*
 * Places confirmation-page controls at fixed coordinates. SummaryColumn stacks caption and value
 * labels in 30 px rows from a starting point, and its cursor moves down by one row on each add.
 * The free functions add the closing rich-text sentence and the Back and Restart buttons.
 */
#include "apply/SummaryLayout.h"

#include "forms/PageLook.h"

namespace lumen::apply {

namespace {
constexpr int RowHeight = 30;
} // namespace

SummaryColumn::SummaryColumn(QWidget* page, QPoint at, int captionWidth, int valueWidth)
    : page_(page), next_(at), captionWidth_(captionWidth), valueWidth_(valueWidth) {}

forms::Label* SummaryColumn::add(const QString& name, const QString& caption) {
    // The caption is named after the value label with "Caption" appended, so LblIP gives
    // LblIPCaption.
    auto* captionLabel = new forms::Label(name + QStringLiteral("Caption"), caption, page_);
    captionLabel->setGeometry(next_.x(), next_.y(), captionWidth_, RowHeight);
    auto* value = new forms::Label(name, QString(), page_);
    value->setGeometry(next_.x() + captionWidth_, next_.y(), valueWidth_, RowHeight);
    // Plain text makes values from the user show literally, for example an SSID that contains
    // "<b>".
    value->setTextFormat(Qt::PlainText);
    // The cursor moves down one row per add, so three adds starting at y = 100 leave bottom() at
    // 190.
    next_.ry() += RowHeight;
    return value;
}

forms::Label* addClosingSentence(QWidget* page, int y) {
    auto* sentence = new forms::Label(
        QStringLiteral("LblCompleted"),
        QStringLiteral("The Setup Wizard has completed. Click on <b>Back</b> to modify your settings. Click "
                       "<b>Restart</b> to save your current settings and reboot the KRV-612 Series Camera."),
        page);
    // Rich text renders the <b> tags around Back and Restart.
    sentence->setTextFormat(Qt::RichText);
    sentence->setWordWrap(true);
    const int left = forms::look::Margin + 40;
    // The sentence is inset by the same amount on both sides and is 64 px tall, which leaves room
    // for the wrapped lines.
    sentence->setGeometry(left, y, page->width() - 2 * left, 64);
    return sentence;
}

ConfirmationButtons addConfirmationButtons(QWidget* page) {
    auto* back = new forms::CommandButton(QStringLiteral("CmdBack"), QStringLiteral("Back"), page);
    auto* restart = new forms::CommandButton(QStringLiteral("CmdRestart"), QStringLiteral("Restart"), page);
    back->setGeometry(forms::look::pageButton(1));
    restart->setGeometry(forms::look::pageButton(2));
    QWidget::setTabOrder(back, restart);
    return {back, restart};
}

} // namespace lumen::apply
