#include "app/ButtonColumn.h"

#include <algorithm>

namespace lumen::app {

namespace {

constexpr int ButtonHeight = 40;
constexpr int Spacing = 14;      // between the buttons of a group
constexpr int GroupSpacing = 30; // between the groups
constexpr int LabelRoom = 16;    // beyond the label's own width, so that it never touches the edges

} // namespace

int layOutButtonColumn(const std::vector<QPushButton*>& top, const std::vector<QPushButton*>& tools,
                       QPushButton* last, const QRect& area) {
    int width = area.width();
    for (const auto* group : {&top, &tools})
        for (const QPushButton* button : *group)
            width = std::max(width, button->sizeHint().width() + LabelRoom);
    width = std::max(width, last->sizeHint().width() + LabelRoom);

    // From the bottom up: Exit, then the tools.
    int y = area.bottom() + 1 - ButtonHeight;
    last->setGeometry(area.left(), y, width, ButtonHeight);
    y -= GroupSpacing;
    for (auto it = tools.rbegin(); it != tools.rend(); ++it) {
        y -= ButtonHeight;
        (*it)->setGeometry(area.left(), y, width, ButtonHeight);
        y -= Spacing;
    }
    // From the top down, closing up when the room above the tools is short.
    const int room = y + Spacing - GroupSpacing - area.top();
    const int count = static_cast<int>(top.size());
    const int pitch = std::min(ButtonHeight + Spacing, room / std::max(1, count));
    const int height = std::min(ButtonHeight, pitch - 6);
    for (int i = 0; i < count; ++i)
        top[static_cast<std::size_t>(i)]->setGeometry(area.left(), area.top() + i * pitch, width, height);
    return width;
}

} // namespace lumen::app
