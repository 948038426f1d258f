#pragma once
// Finds what a step names: a window by its name, a control as "Form.Control", an element of a control
// array as "Form.Control(3)" (the object "Control3"). Only windows that are loaded are found: a person
// cannot reach a window the program has not opened.

#include "forms/Form.h"
#include "forms/FormApplication.h"

#include <QWidget>

namespace lumen::scenarios {

class ControlLookup {
public:
    explicit ControlLookup(forms::FormApplication& forms) : forms_(forms) {}

    forms::Form& window(const QString& name) const;
    QWidget& control(const QString& path) const;
    // The control, on a window that is visible, itself visible: one a person can click or type into.
    QWidget& reachable(const QString& path) const;
    template <class T> T& control(const QString& path, const char* kind) const {
        return as<T>(control(path), path, kind);
    }
    template <class T> T& reachable(const QString& path, const char* kind) const {
        return as<T>(reachable(path), path, kind);
    }

    // "Form.Control" of a widget, for messages; "(none)" for nullptr.
    static QString pathOf(const QWidget* widget);

private:
    template <class T> static T& as(QWidget& widget, const QString& path, const char* kind) {
        if (auto* typed = qobject_cast<T*>(&widget))
            return *typed;
        throwNotA(path, kind, widget);
    }
    [[noreturn]] static void throwNotA(const QString& path, const char* kind, const QWidget& widget);

    forms::FormApplication& forms_;
};

} // namespace lumen::scenarios
