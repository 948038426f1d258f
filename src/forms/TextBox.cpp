#include "forms/TextBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>
#include <memory>

namespace lumen::forms {

// Accepts an edit when it respects the limit or does not make the text longer, so typing stops at
// the limit while deleting always works. QLineEdit never validates text set from code, and undoes a
// refused edit whole: a paste that would go past the limit leaves the text as it was, not cut.
class TextBox::TypingLimit final : public QValidator {
public:
    explicit TypingLimit(TextBox& box) : QValidator(&box), box_(box) {
        connect(&box, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    }
    State validate(QString& input, int&) const override {
        const int limit = box_.maxTypedLength();
        if (limit <= 0 || input.size() <= limit || input.size() <= before_.size())
            return Acceptable;
        if (box_.editing_ != Edit::None)
            box_.refused_ = true;
        return Invalid;
    }

private:
    TextBox& box_;
    QString before_; // the text before the edit being validated
};

TextBox::TextBox(const QString& name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(name);
    setValidator(new TypingLimit(*this));
}

void TextBox::setMaxTypedLength(int length) {
    maxTypedLength_ = length;
}

void TextBox::setPasswordChar(QChar character) {
    passwordChar_ = character;
    if (character.isNull()) {
        setEchoMode(Normal);
        setStyleSheet(QString());
        return;
    }
    setEchoMode(Password);
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(character.unicode()));
}

void TextBox::setBackColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    setPalette(colours);
}

QColor TextBox::backColor() const {
    return palette().color(QPalette::Active, QPalette::Base);
}

void TextBox::userType(const QString& text) {
    setFocus(Qt::MouseFocusReason);
    selectAll();
    if (text.isEmpty()) {
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(this, &erase);
        return;
    }
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(this, &press);
    }
}

// The signal goes out once the base class has finished the edit (and undone a refused one), so a
// message shown for it never interrupts the line edit half-way.
void TextBox::userEdit(Edit kind, const std::function<void()>& edit) {
    const Edit outer = editing_;
    editing_ = kind;
    refused_ = false;
    edit();
    const bool refused = refused_;
    editing_ = outer;
    refused_ = false;
    if (refused)
        emit lengthRefused(kind == Edit::Typed);
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    const bool several = event->matches(QKeySequence::Paste) || event->text().size() > 1;
    userEdit(several ? Edit::Inserted : Edit::Typed, [this, event] { QLineEdit::keyPressEvent(event); });
}

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    userEdit(event->commitString().size() > 1 ? Edit::Inserted : Edit::Typed,
             [this, event] { QLineEdit::inputMethodEvent(event); });
}

void TextBox::dropEvent(QDropEvent* event) {
    userEdit(Edit::Inserted, [this, event] { QLineEdit::dropEvent(event); });
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
    userEdit(Edit::Inserted, [this, event] { QLineEdit::mouseReleaseEvent(event); });
}

// The standard menu, run here rather than left open: its Paste then happens inside this edit.
void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    userEdit(Edit::Inserted, [&menu, event] { menu->exec(event->globalPos()); });
}

} // namespace lumen::forms
