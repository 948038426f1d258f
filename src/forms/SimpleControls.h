#pragma once
// The controls that need nothing beyond Qt but their name: buttons, labels and frames.

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace lumen::forms {

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(const QString& name, const QString& caption, QWidget* parent);
    // The handler runs, through the window's guard, when the user clicks the button (click() does
    // the same from a test).
    void onClick(std::function<void()> handler) { click_ = std::move(handler); }

private:
    std::function<void()> click_;
};

class Label : public QLabel {
    Q_OBJECT
public:
    Label(const QString& name, const QString& caption, QWidget* parent);
};

// A frame: a captioned box that also groups the option buttons placed in it.
class Frame : public QGroupBox {
    Q_OBJECT
public:
    Frame(const QString& name, const QString& caption, QWidget* parent);
};

} // namespace lumen::forms
