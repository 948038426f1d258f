/*
 * Wraps QRadioButton so that a user click and selection by code both run one click handler, and
 * lets code clear an exclusive button.
 */
#include "forms/OptionButton.h"

#include "forms/Form.h"

namespace lumen::forms {

OptionButton::OptionButton(const QString& name, const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {
    setObjectName(name);
    // Only a click that leaves the button checked runs the handler.
    connect(this, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked)
            runUserEvent(this, click_);
    });
}

void OptionButton::setValue(bool selected) {
    if (selected == isChecked())
        return;
    if (!selected) {
        // Qt keeps one button of an exclusive group checked; code may clear it all the same.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    // Selection by code calls the handler directly, not through runUserEvent.
    setChecked(true);
    if (click_)
        click_();
}

void OptionButton::setBackColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Button, color);
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
    setAutoFillBackground(true);
}

QColor OptionButton::backColor() const {
    return palette().color(QPalette::Active, QPalette::Button);
}

} // namespace lumen::forms
