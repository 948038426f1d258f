#include "forms/TextBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QValidator>

namespace lumen::forms {

namespace {

// Accepts an edit when it respects the limit or does not make the text longer, so typing stops at
// the limit while deleting always works. QLineEdit never validates text set from code.
class TypingLimit final : public QValidator {
public:
    explicit TypingLimit(TextBox& box) : QValidator(&box), box_(box) {
        connect(&box, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
    }
    State validate(QString& input, int&) const override {
        const int limit = box_.maxTypedLength();
        if (limit <= 0 || input.size() <= limit || input.size() <= before_.size())
            return Acceptable;
        return Invalid;
    }

private:
    const TextBox& box_;
    QString before_; // the text before the edit being validated
};

} // namespace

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

} // namespace lumen::forms
