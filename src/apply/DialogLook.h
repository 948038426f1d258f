#pragma once
// The look the address-repair dialogs share: ordinary captioned labels and buttons, the buttons in a
// row at the bottom right.

#include <QHBoxLayout>
#include <QPushButton>
#include <initializer_list>

namespace lumen::apply {

inline constexpr const char* kDialogCaption = "KRV-612 Series Camera";
inline constexpr int DialogMargin = 16;
inline constexpr int DialogSpacing = 12;
inline constexpr int DialogButtonWidth = 96;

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
