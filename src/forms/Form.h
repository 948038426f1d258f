#pragma once
// The base of every window. A window class declares its controls as members, builds its layout in
// its constructor, connects its handlers with the controls' on...() functions, and overrides the
// hooks it needs: Form_Load (once, when created), Form_Activate (each time it becomes the active
// window after another window of the program), Form_Unload (when unloaded) and CloseBox_Click (the
// title-bar close box, which must do what the window's own way out does). A dialog that must not
// have the window behind it change under it names that window with holdBehind.
// Keyboard: Enter clicks the focused button, or else the window's default button (a window without
// one ignores Enter); Escape runs the close box's way out in a window that says it leaves on Escape.

#include "forms/FormApplication.h"

#include <QElapsedTimer>
#include <QWidget>

namespace lumen::forms {

class CommandButton;

class Form : public QWidget {
    Q_OBJECT
public:
    // name is the window's registry and object name; caption its title bar.
    Form(FormApplication& app, const QString& name, const QString& caption);

    FormApplication& app() const { return app_; }

    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Unload() {}
    virtual void CloseBox_Click() = 0;

    // The window a widget sits on, or nullptr.
    static Form* of(const QWidget* widget);

    // The window this one holds behind it ("" for none): while this one is visible, that window is
    // disabled (greyed, no mouse or keyboard input, its close box included) and this one stays in
    // front of it, as a dialog over its owner.
    const QString& heldWindow() const { return heldWindow_; }

    // Puts the window where the user last left it (windows of the page size share one place, as
    // they replace one another there), when that place is still on a screen. Called before showing.
    void restorePlace();

    // Wizard pages all have this fixed size.
    static constexpr int PageWidth = 640;
    static constexpr int PageHeight = 480;

    // The button Enter clicks wherever the focus is (but on another button). Drawn as the default.
    // Public for the layout helpers that make a window's buttons (forms/PageButtons.h).
    void setDefaultButton(CommandButton* button);

protected:
    const Services& services() const { return app_.services(); }
    // A message box through the message service; returns the answer.
    int MsgBox(const QString& text, int style, const QString& title);
    void setMousePointer(Pointer pointer);
    // Sends Home and Shift+End to the focused control, which selects the whole text of a text box;
    // nothing when a drop-down list has the focus.
    void selectFocusedText();
    // Gives the window the fixed page size and centres it on the screen.
    void usePageSize();
    void useFixedSize(int width, int height);
    // Set in the constructor of a dialog; see heldWindow(). Makes the window a dialog to the
    // window system, which keeps it in front of the window it holds.
    void holdBehind(const QString& name);
    // Escape does what the close box does (the dialog's Cancel, No or plain close).
    void leaveOnEscape() { leavesOnEscape_ = true; }
    void keyPressEvent(QKeyEvent* event) override;

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QString placeKey() const;

    FormApplication& app_;
    QString heldWindow_;
    bool pageSized_ = false;
    CommandButton* defaultButton_ = nullptr;
    bool leavesOnEscape_ = false;
};

// Runs a handler for something the user did: through the guard of the control's window, or directly
// when the control sits on no window.
void runUserEvent(const QWidget* control, const std::function<void()>& handler);

} // namespace lumen::forms
