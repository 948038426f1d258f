/*
 * Builds one horizontal row: the progress bar first with stretch factor 1, so it takes all spare
 * width, then each button at ButtonWidth.
 */
#include "app/JobButtonRow.h"

namespace lumen::app {

namespace {
constexpr int ButtonWidth = 96;
} // namespace

QHBoxLayout* jobButtonRow(QProgressBar* overall, std::initializer_list<forms::CommandButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addWidget(overall, 1);
    for (forms::CommandButton* button : buttons) {
        button->setFixedWidth(ButtonWidth);
        row->addWidget(button);
    }
    return row;
}

} // namespace lumen::app
