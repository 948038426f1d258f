#pragma once
// The look the address-repair dialogs share: ordinary captioned labels and buttons, the buttons in a
// row at the bottom right.

#include "forms/PageLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <initializer_list>

namespace lumen::apply {

inline constexpr const char* kDialogCaption = "KRV-612 Series Camera";
inline constexpr int DialogMargin = 16;
inline constexpr int DialogSpacing = 12;
inline constexpr int DialogButtonWidth = 96;

// The line that names the camera the dialog works on, at the top of the dialog; its text is set each
// time the dialog is shown.
inline QLabel* cameraLine(QWidget* dialog) {
    auto* line = new QLabel(dialog);
    line->setObjectName(QString::fromLatin1(forms::look::CameraLineName));
    line->setTextFormat(Qt::PlainText);
    QFont bold = line->font();
    bold.setBold(true);
    line->setFont(bold);
    return line;
}

// The dialog's buttons, right-aligned, each of the same width.
inline QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setFixedWidth(DialogButtonWidth);
        row->addWidget(button);
    }
    return row;
}

} // namespace lumen::apply
