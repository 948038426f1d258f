/*
 * Maps the three check states to the values 0, 1 and 2. The click handler runs after a user click,
 * through the window's guard, and after a change made with setValue.
 */
#include "forms/CheckBox.h"

#include "forms/Form.h"

namespace lumen::forms {

namespace {
Qt::CheckState stateFor(int value) {
    switch (value) {
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}
} // namespace

CheckBox::CheckBox(const QString& name, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent) {
    setObjectName(name);
    connect(this, &QCheckBox::clicked, this, [this] { runUserEvent(this, click_); });
}

int CheckBox::value() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::setValue(int value) {
    // Setting the value the box already has runs no handler.
    if (value == this->value())
        return;
    setCheckState(stateFor(value));
    // Called directly rather than through runUserEvent, so an error in the handler reaches
    // setValue's caller.
    if (click_)
        click_();
}

void CheckBox::nextCheckState() {
    setCheckState(value() == 1 ? Qt::Unchecked : Qt::Checked);
}

} // namespace lumen::forms
