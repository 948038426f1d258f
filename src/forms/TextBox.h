#pragma once
// A text box. Its maximum length limits only what the user types, pastes or drops: text set from code
// is kept whole, and the user may still delete from a text that is longer than the limit. 0 means no
// limit. An edit of the user's that would go past the limit is refused whole, never cut, and the box
// says so with lengthRefused (forms/LengthLimitNote.h tells the user).

#include <QColor>
#include <QLineEdit>
#include <functional>

namespace lumen::forms {

class TextBox : public QLineEdit {
    Q_OBJECT
public:
    TextBox(const QString& name, QWidget* parent);

    int maxTypedLength() const { return maxTypedLength_; }
    void setMaxTypedLength(int length);

    // Every character shown as this one ("*"); a null character shows the text itself.
    void setPasswordChar(QChar character);
    QChar passwordChar() const { return passwordChar_; }

    void setBackColor(const QColor& color);
    QColor backColor() const;

    // What a user does: clicks into the box, selects its whole text and types these characters one
    // key at a time (the maximum length applies). An empty text clears the box.
    void userType(const QString& text);

signals:
    // The user's edit would have made the text longer than the maximum length, and the box is as it
    // was before it. typed: one key press, which simply goes no further; otherwise several characters
    // at once (a paste, a drop, an input method's text), which the user may not know were too long.
    void lengthRefused(bool typed);

protected:
    // The ways the user edits the box, each told apart for lengthRefused.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override; // the middle button pastes on X11
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class TypingLimit;
    enum class Edit { None, Typed, Inserted };
    // Runs the base class's handling of one user edit and reports a refusal after it.
    void userEdit(Edit kind, const std::function<void()>& edit);

    int maxTypedLength_ = 0;
    QChar passwordChar_;
    Edit editing_ = Edit::None; // the user's edit under way, if any
    bool refused_ = false;      // the limit refused that edit
};

} // namespace lumen::forms
