#pragma once
// A drop-down combo box: the user picks an item or types into its text part, and typed text is never
// added to the items. It starts with no selection (index -1). Its click handler runs on every change
// of the selected index, by the user or by code, but not when the same index is selected again;
// typing into the text part clears the selection without running it.

#include <QColor>
#include <QComboBox>
#include <functional>

namespace lumen::forms {

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    ComboBox(const QString& name, QWidget* parent);

    // Appends an item; the selection stays as it is.
    void AddItem(const QString& text);
    int ListCount() const { return count(); }
    int ListIndex() const { return currentIndex(); }
    // Selects item index (-1: none); a change runs the click handler directly, inside the caller's
    // handler.
    void setListIndex(int index);
    void onClick(std::function<void()> handler) { click_ = std::move(handler); }

    void setBackColor(const QColor& color);
    QColor backColor() const;

    // What a user does: picks item index from the drop-down list.
    void userChoose(int index);

private:
    void selectQuietly(int index);

    std::function<void()> click_;
    bool changingFromCode_ = false;
};

} // namespace lumen::forms
