#pragma once
// A check box with the values 0 (unticked), 1 (ticked) and 2 (greyed); only 1 counts as ticked.
// Its click handler runs whenever the value changes, by the user or by code.

#include <QCheckBox>
#include <functional>

namespace lumen::forms {

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(const QString& name, const QString& caption, QWidget* parent);

    int value() const;
    // Sets the value; a change runs the click handler (directly, inside the caller's handler).
    void setValue(int value);
    void onClick(std::function<void()> handler) { click_ = std::move(handler); }

protected:
    // A click ticks an unticked or greyed box and unticks a ticked one.
    void nextCheckState() override;

private:
    std::function<void()> click_;
};

} // namespace lumen::forms
