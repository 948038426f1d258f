#pragma once
// The colours the windows give their input controls.
#include <QColor>

namespace lumen::forms::colors {

QColor windowBackground(); // the system window background: enabled input boxes
QColor buttonFace();       // the system button face: enabled option buttons
inline QColor lightGrey() {
    return QColor(0xC0, 0xC0, 0xC0);
} // disabled input boxes

} // namespace lumen::forms::colors
