#include "app/ButtonColumn.h"

#include <algorithm>

namespace lumen::app {

namespace {

constexpr int TallestButton = 40;
constexpr int Spacing = 8;       // between the buttons of a group
constexpr int GroupSpacing = 24; // at least, between the groups
constexpr int LabelRoom = 16;    // beyond the label's own width, so that it never touches the edges

} // namespace

int layOutButtonColumn(const std::vector<QPushButton*>& top, const std::vector<QPushButton*>& tools,
                       QPushButton* last, const QRect& area) {
    std::vector<QPushButton*> column = top;
    column.insert(column.end(), tools.begin(), tools.end());
    column.push_back(last);
    int width = area.width();
    for (const QPushButton* button : column)
        width = std::max(width, button->sizeHint().width() + LabelRoom);

    // One height for every button, as tall as the column allows; Exit alone at the bottom.
    const int buttons = static_cast<int>(column.size());
    const int gaps = buttons - 3; // within the two groups
    const int height =
        std::min(TallestButton, (area.height() - gaps * Spacing - 2 * GroupSpacing) / std::max(1, buttons));
    int y = area.top();
    for (const auto* group : {&top, &tools}) {
        for (QPushButton* button : *group) {
            button->setGeometry(area.left(), y, width, height);
            y += height + Spacing;
        }
        y += GroupSpacing - Spacing;
    }
    last->setGeometry(area.left(), area.bottom() + 1 - height, width, height);
    return width;
}

} // namespace lumen::app
