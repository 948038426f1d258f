/*
 * Gives each simple control its object name; the button also sends its clicks to the stored
 * handler through runUserEvent.
 */
#include "forms/SimpleControls.h"

#include "forms/Form.h"

namespace lumen::forms {

CommandButton::CommandButton(const QString& name, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setObjectName(name);
    // Off, so the button does not become the default one when it takes the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { runUserEvent(this, click_); });
}

Label::Label(const QString& name, const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setObjectName(name);
}

Frame::Frame(const QString& name, const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
    setObjectName(name);
}

} // namespace lumen::forms
