#pragma once
// The main window's column of buttons: the wizard's own at the top; the tools for many cameras, then
// Exit, at the bottom, each group set apart from the next. Every button is as wide as the widest
// label needs, so that no label touches its button's edges.

#include <QPushButton>
#include <QRect>
#include <vector>

namespace lumen::app {

// Places the buttons within `area` (its width is the least the column takes), all of one height, as
// tall as the area allows, and returns the width the column took.
int layOutButtonColumn(const std::vector<QPushButton*>& top, const std::vector<QPushButton*>& tools,
                       QPushButton* last, const QRect& area);

} // namespace lumen::app
