#pragma once
// Drops the mouse presses and Enter/Escape keys that reach a window in the first moments after it
// was shown: they belong to a double click (or a key pressed twice) meant for the window it
// replaced, which would otherwise act on the new window's button in the same spot, such as Back
// where Next was. How long counts as "the first moments" is the system's double-click interval.
// Installed on the application object by FormApplication; UI thread only.

#include <QObject>
#include <QPointer>
#include <functional>

namespace lumen::forms {

class Form;

class NewWindowInput final : public QObject {
    Q_OBJECT
public:
    // shownLately answers whether a window was shown less than a double-click interval ago.
    explicit NewWindowInput(std::function<bool(const Form&)> shownLately);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(const Form&)> shownLately_;
    QPointer<QObject> droppedPress_; // its release is dropped as well
};

} // namespace lumen::forms
