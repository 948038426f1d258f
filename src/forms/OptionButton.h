#pragma once
// An option button. The option buttons of one frame (or of one window) form a group: selecting one
// clears the others. Its click handler runs when it becomes selected, by the user or by code.

#include <QColor>
#include <QRadioButton>
#include <functional>

namespace lumen::forms {

class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    OptionButton(const QString& name, const QString& caption, QWidget* parent);

    bool value() const { return isChecked(); }
    // true selects this option (clearing the others of its group); false just clears it.
    void setValue(bool selected);
    void onClick(std::function<void()> handler) { click_ = std::move(handler); }

    void setBackColor(const QColor& color);
    QColor backColor() const;

private:
    std::function<void()> click_;
};

} // namespace lumen::forms
