#pragma once
// What a person does with the windows, done with real mouse clicks and key presses (Qt Test) on the
// widgets, so the program sees the same events: the window a person clicks into becomes the active
// one, a click lands on the button, typed text goes through the box's own limits.

#include "forms/ComboBox.h"
#include "forms/Form.h"
#include "forms/FormApplication.h"
#include "forms/ListBox.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace lumen::scenarios {

void clickButton(QAbstractButton& button);
// A double click on the button: the second click lands on whatever control of the program's front
// window is then at the same spot of the screen (nothing, when no window of the program is there).
void doubleClickButton(QAbstractButton& button, forms::FormApplication& forms);
// A key pressed on the focused control of the active window: "Enter", "Escape", "Tab" or "Space".
void pressKey(const QString& key, forms::FormApplication& forms);
// Clicks into the box, selects all of its text and types the characters; an empty text clears it.
void typeInto(QLineEdit& box, const QString& text);
void chooseItem(forms::ComboBox& combo, int index);
void clickRow(forms::ListBox& list, int row, bool twice);
// The title-bar close box.
void closeWindow(forms::Form& form);

} // namespace lumen::scenarios
