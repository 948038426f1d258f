#pragma once
#include <QKeyCombination>
#include <QList>

namespace lumen::forms {

// Sends each key as a press and a release to the widget that has the keyboard focus, synchronously.
// Does nothing when no widget of the program has the focus.
void deliverToFocusedWidget(const QList<QKeyCombination>& keys);

} // namespace lumen::forms
