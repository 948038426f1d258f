#pragma once
// A field of a settings page: its caption, and right of it the text box, on one row.

#include "forms/TextBox.h"

#include <QPoint>

namespace lumen::pages {

inline constexpr int FieldHeight = 26;

// Places the caption's top-left corner at `at` and returns the new box, named `name`.
forms::TextBox* captionedBox(QWidget* page, const QString& name, const QString& caption, QPoint at,
                             int captionWidth, int boxWidth);

} // namespace lumen::pages
