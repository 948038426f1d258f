/*
 * Resolves the names in scenario steps to live forms and widgets, and fails the step through
 * fail() with a message that says which part was missing. A control path is parsed and its window
 * found before the window's children are searched. reachable runs the same lookup as control and
 * then adds the two visibility checks.
 */
#include "ControlLookup.h"

#include "StepFailure.h"

#include <QRegularExpression>

namespace lumen::scenarios {

// Registration is checked before loading so that a misspelt window and a window that is not open
// produce different messages.
forms::Form& ControlLookup::window(const QString& name) const {
    if (!forms_.isRegistered(name))
        fail(QStringLiteral("the program has no window %1").arg(name));
    forms::Form* form = forms_.loaded(name);
    if (!form)
        fail(QStringLiteral("%1 is not open (not loaded)").arg(name));
    return *form;
}

QWidget& ControlLookup::control(const QString& path) const {
    // For "Form.Control(3)" the captures are "Form", "Control" and "3"; \w takes no dot, so a path
    // has exactly one dot, and the parenthesised index is optional.
    static const QRegularExpression shape(QStringLiteral(R"(^(\w+)\.(\w+)(?:\((\d+)\))?$)"));
    const QRegularExpressionMatch parts = shape.match(path);
    if (!parts.hasMatch())
        fail(QStringLiteral("\"%1\" does not name a control as Form.Control or Form.Control(index)")
                 .arg(path));
    forms::Form& form = window(parts.captured(1));
    // The index is appended to the name with no separator, so "Control(3)" is searched for as the
    // object "Control3"; with no index the third capture is empty and the name stays as written.
    const QString objectName = parts.captured(2) + parts.captured(3);
    // findChild searches all descendants, not only direct children, so controls inside frames are
    // found too.
    auto* widget = form.findChild<QWidget*>(objectName);
    if (!widget)
        fail(QStringLiteral("%1 has no control %2").arg(parts.captured(1), objectName));
    return *widget;
}

QWidget& ControlLookup::reachable(const QString& path) const {
    QWidget& widget = control(path);
    // The window is checked first, so a control on a hidden window is reported for its window
    // rather than for itself.
    if (!widget.window()->isVisible())
        fail(QStringLiteral("%1 is on a window that is not visible").arg(path));
    if (!widget.isVisible())
        fail(QStringLiteral("%1 is not visible").arg(path));
    return widget;
}

QString ControlLookup::pathOf(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("(none)");
    const QWidget* window = widget->window();
    // A top-level widget has no window above it, so its path is its own name alone.
    if (window == widget)
        return widget->objectName();
    return window->objectName() + QLatin1Char('.') + widget->objectName();
}

void ControlLookup::throwNotA(const QString& path, const char* kind, const QWidget& widget) {
    fail(QStringLiteral("%1 is not a %2 (it is a %3)")
             .arg(path, QString::fromLatin1(kind), QString::fromLatin1(widget.metaObject()->className())));
}

} // namespace lumen::scenarios
