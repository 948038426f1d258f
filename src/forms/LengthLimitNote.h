#pragma once
// A text box's length limit, told to the user as it matters: the box takes at most `limit` characters
// (TextBox::setMaxTypedLength); while it has the focus and its text has reached the limit, a short note
// shows just below it, so typing that goes no further is explained; its accessible description names
// the limit at all times; and a paste (or a drop) that would go past the limit is refused whole, with
// a message saying it was not entered, never cut to fit.
//
//   forms::LengthLimitNote::attach(*TxtPassword, 8, {note, description, refusal, title});
//
// The note is a label on the box's window, named after the box: "TxtPassword" has "LblPasswordLimit".
// It floats over the window (no layout holds it), so a window may leave room for it below the box or
// let it cover what is there while the box has the focus.

#include "forms/TextBox.h"

#include <QLabel>
#include <QObject>
#include <QPointer>

namespace lumen::forms {

class LengthLimitNote final : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString note;        // shown below the box at the limit: "Passwords have at most 8 characters."
        QString description; // the box's accessible description
        QString refusal;     // the message for a refused paste
        QString title;       // that message's title
    };

    // Limits the box and attaches the note to it; the box owns what is returned.
    static LengthLimitNote* attach(TextBox& box, int limit, Texts texts);

    QLabel* note() const { return note_.data(); }
    static QString noteName(const QString& boxName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LengthLimitNote(TextBox& box, int limit, Texts texts);
    // Shows the note below the box while the box has the focus and is full, hides it otherwise.
    void update();
    void place();
    void refused(bool typed);

    TextBox& box_;
    const int limit_;
    const Texts texts_;
    QPointer<QLabel> note_; // the window's child: it may go before the box when the window closes
};

} // namespace lumen::forms
