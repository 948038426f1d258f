#pragma once
// A text box. Its maximum length limits only what the user types: text set from code is kept whole,
// and the user may still delete from a text that is longer than the limit. 0 means no limit.

#include <QColor>
#include <QLineEdit>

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

private:
    int maxTypedLength_ = 0;
    QChar passwordChar_;
};

} // namespace lumen::forms
