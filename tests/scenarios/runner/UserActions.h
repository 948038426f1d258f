#pragma once
// What a person does with the windows, done with real mouse clicks and key presses (Qt Test) on the
// widgets, so the program sees the same events: the window a person clicks into becomes the active
// one, a click lands on the button, typed text goes through the box's own limits.

#include "forms/ComboBox.h"
#include "forms/Form.h"
#include "forms/ListBox.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace lumen::scenarios {

void clickButton(QAbstractButton& button);
// Clicks into the box, selects all of its text and types the characters; an empty text clears it.
void typeInto(QLineEdit& box, const QString& text);
void chooseItem(forms::ComboBox& combo, int index);
void clickRow(forms::ListBox& list, int row, bool twice);
// The title-bar close box.
void closeWindow(forms::Form& form);

} // namespace lumen::scenarios
