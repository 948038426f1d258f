#include "forms/Form.h"

#include "forms/SimpleControls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMoveEvent>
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
    // A window that cannot grow offers no maximize button. (Openbox's default title layout keeps a
    // disabled maximize button in its place while the minimize button sits between it and the title;
    // the hints here, and min size == max size, are what make it disabled.)
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width / 2, height / 2));
    }
}

void Form::usePageSize() {
    useFixedSize(PageWidth, PageHeight);
    pageSized_ = true;
}

void Form::holdBehind(const QString& name) {
    heldWindow_ = name;
    // A window manager keeps only a dialog in front of its parent window; an ordinary window that
    // appears while a key is still down may even open behind the window it should cover.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
}

QString Form::placeKey() const {
    return QStringLiteral("windows/%1/position").arg(pageSized_ ? QStringLiteral("Page") : objectName());
}

void Form::restorePlace() {
    const SettingsStore* settings = services().settings.get();
    if (!settings)
        return;
    const QVariant stored = settings->value(placeKey());
    if (!stored.canConvert<QPoint>())
        return;
    const QPoint place = stored.toPoint();
    // The title bar must be on a screen that is still there, or the user could not move it back.
    if (QGuiApplication::screenAt(place + QPoint(width() / 2, 8)) == nullptr)
        return;
    move(place);
}

void Form::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Only the user moves a visible window: placing it before it is shown is no choice of theirs.
    if (isVisible() && services().settings)
        services().settings->setValue(placeKey(), pos());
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

void Form::setDefaultButton(CommandButton* button) {
    if (defaultButton_)
        defaultButton_->setDefault(false);
    defaultButton_ = button;
    if (button)
        button->setDefault(true);
}

// Keys the focused control did not take (a text box passes Enter and Escape on) arrive here.
void Form::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain) {
        // A held key repeats: it must not go on through the page its first press opened.
        if (!event->isAutoRepeat() && defaultButton_) {
            auto* focused = qobject_cast<CommandButton*>(QApplication::focusWidget());
            CommandButton* button = focused && Form::of(focused) == this ? focused : defaultButton_;
            if (button->isVisible() && button->isEnabled())
                button->click();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && plain && leavesOnEscape_) {
        event->accept();
        if (!event->isAutoRepeat())
            app_.guard([this] { CloseBox_Click(); });
        return;
    }
    QWidget::keyPressEvent(event);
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
