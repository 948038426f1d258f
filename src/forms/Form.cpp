#include "forms/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

namespace lumen::forms {

Form::Form(FormApplication& app, const QString& name, const QString& caption) : QWidget(nullptr), app_(app) {
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

Form* Form::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = qobject_cast<Form*>(const_cast<QWidget*>(w)))
            return form;
    return nullptr;
}

int Form::MsgBox(const QString& text, int style, const QString& title) {
    return services().messages->MsgBox(text, style, title);
}

void Form::setMousePointer(Pointer pointer) {
    services().pointer->set(pointer);
}

void Form::selectFocusedText() {
    // A drop-down list has no text to select: Home and End would pick its first and last items.
    if (qobject_cast<QComboBox*>(QApplication::focusWidget()))
        return;
    services().keys->send({QKeyCombination(Qt::Key_Home), QKeyCombination(Qt::ShiftModifier, Qt::Key_End)});
}

void Form::useFixedSize(int width, int height) {
    setFixedSize(width, height);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width / 2, height / 2));
    }
}

void Form::usePageSize() {
    useFixedSize(PageWidth, PageHeight);
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        app_.windowActivated(*this);
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event) {
    // The window never closes itself behind the program's back: the close box runs the window's
    // own way out, which unloads, hides or ends as that button would. A window held behind a dialog
    // takes no input, its close box included.
    event->ignore();
    if (!isEnabled())
        return;
    app_.guard([this] { CloseBox_Click(); });
}

void runUserEvent(const QWidget* control, const std::function<void()>& handler) {
    if (!handler)
        return;
    if (Form* form = Form::of(control))
        form->app().guard(handler);
    else
        handler();
}

} // namespace lumen::forms
