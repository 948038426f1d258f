/*
 * Reads the active Base and Button colours of the application palette.
 */
#include "forms/Colors.h"

#include <QApplication>
#include <QPalette>

namespace lumen::forms::colors {

QColor windowBackground() {
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}
QColor buttonFace() {
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

} // namespace lumen::forms::colors
