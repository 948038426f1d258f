/*
 * Filters application events: a press reaching a window that shownLately counts as new is
 * swallowed, and for mouse presses the matching release is swallowed too.
 */
#include "forms/NewWindowInput.h"

#include "forms/Form.h"

#include <QKeyEvent>

namespace lumen::forms {

NewWindowInput::NewWindowInput(std::function<bool(const Form&)> shownLately)
    : shownLately_(std::move(shownLately)) {}

namespace {

bool isPress(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    }
    default:
        return false;
    }
}

} // namespace

bool NewWindowInput::eventFilter(QObject* watched, QEvent* event) {
    // Checked before isPress, since a release is not a press and would otherwise pass through.
    if (event->type() == QEvent::MouseButtonRelease && droppedPress_ && watched == droppedPress_) {
        droppedPress_ = nullptr;
        return true;
    }
    if (!isPress(*event) || !watched->isWidgetType())
        return false;
    const Form* form = Form::of(static_cast<QWidget*>(watched));
    if (!form || !shownLately_(*form))
        return false;
    // Keys keep no release; a mouse press is remembered so that its release, caught by the first
    // test above, is dropped too.
    if (event->type() != QEvent::KeyPress)
        droppedPress_ = watched;
    return true;
}

} // namespace lumen::forms
