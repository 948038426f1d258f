/*
 * Wraps a non-editable QComboBox so its click handler runs once per change of the selected index.
 * User changes go through the window's guard. Code changes made with setListIndex call the handler
 * directly, and changingFromCode_ stops the index signal from running it a second time. Selecting
 * any item clears the unlisted value shown as the placeholder.
 */
#include "forms/ComboBox.h"

#include "forms/Form.h"

#include <stdexcept>
#include <string>

namespace lumen::forms {

ComboBox::ComboBox(const QString& name, QWidget* parent) : QComboBox(parent) {
    setObjectName(name);
    setEditable(false);
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 keeps the unlisted value, because showUnlisted selects -1 right after storing
        // it.
        if (index >= 0)
            forgetUnlisted();
        if (!changingFromCode_)
            runUserEvent(this, click_);
    });
}

void ComboBox::selectQuietly(int index) {
    changingFromCode_ = true;
    setCurrentIndex(index);
    changingFromCode_ = false;
}

void ComboBox::AddItem(const QString& text) {
    const int selected = currentIndex();
    // When addItem moves the selection, as it can for a first item, the flag keeps that change
    // from the handler and the old index is put back quietly.
    changingFromCode_ = true;
    addItem(text);
    changingFromCode_ = false;
    if (currentIndex() != selected)
        selectQuietly(selected);
}

void ComboBox::setListIndex(int index) {
    // -1 is accepted and clears the selection; any other index outside 0..count()-1 throws.
    if (index < -1 || index >= count())
        throw std::out_of_range("index " + std::to_string(index) + " is outside the list of " +
                                objectName().toStdString());
    if (index == currentIndex())
        return;
    selectQuietly(index);
    if (click_)
        click_();
}

void ComboBox::showUnlisted(const QString& value) {
    unlisted_ = value;
    // Shown only while no item is selected, in the greyed colour of a hint.
    setPlaceholderText(value);
    // This runs the click handler only when an item was selected before.
    setListIndex(-1);
}

void ComboBox::forgetUnlisted() {
    unlisted_.clear();
    setPlaceholderText(QString());
}

void ComboBox::userChoose(int index) {
    // An index out of range is ignored. changingFromCode_ stays false here, so the handler runs
    // through the guard, as it does for a real user.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void ComboBox::setBackColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    // A drop-down list paints its box as a button.
    colours.setColor(QPalette::Button, color);
    setPalette(colours);
}

QColor ComboBox::backColor() const {
    return palette().color(QPalette::Active, QPalette::Base);
}

} // namespace lumen::forms
