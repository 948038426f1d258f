/*
 * Turns a list of key combinations into press and release events, sent synchronously to whichever
 * widget holds the keyboard focus.
 */
#include "forms/KeyDelivery.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace lumen::forms {

void deliverToFocusedWidget(const QList<QKeyCombination>& keys) {
    for (const QKeyCombination& key : keys) {
        // Looked up again for each key, since an earlier key may have moved the focus.
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers());
        QApplication::sendEvent(target, &release);
    }
}

} // namespace lumen::forms
