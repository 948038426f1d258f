#include "forms/ComboBox.h"

#include "forms/Form.h"

#include <QLineEdit>
#include <stdexcept>
#include <string>

namespace lumen::forms {

ComboBox::ComboBox(const QString& name, QWidget* parent) : QComboBox(parent) {
    setObjectName(name);
    setEditable(true);
    setInsertPolicy(NoInsert);
    setCompleter(nullptr);
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!changingFromCode_)
            runUserEvent(this, click_);
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (currentIndex() == -1)
            return;
        const int cursor = lineEdit()->cursorPosition();
        selectQuietly(-1);
        lineEdit()->setText(typed);
        lineEdit()->setCursorPosition(cursor);
    });
}

void ComboBox::selectQuietly(int index) {
    changingFromCode_ = true;
    setCurrentIndex(index);
    changingFromCode_ = false;
}

void ComboBox::AddItem(const QString& text) {
    const int selected = currentIndex();
    changingFromCode_ = true;
    addItem(text);
    changingFromCode_ = false;
    if (currentIndex() != selected)
        selectQuietly(selected);
}

void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= count())
        throw std::out_of_range("index " + std::to_string(index) + " is outside the list of " +
                                objectName().toStdString());
    if (index == currentIndex())
        return;
    selectQuietly(index);
    if (click_)
        click_();
}

void ComboBox::userChoose(int index) {
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void ComboBox::setBackColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    setPalette(colours);
}

QColor ComboBox::backColor() const {
    return palette().color(QPalette::Active, QPalette::Base);
}

} // namespace lumen::forms
