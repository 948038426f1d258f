#pragma once
// A drop-down list: the user picks one of its items with the mouse or the keyboard and cannot type a
// text of their own, so a choice is always an item (or, before any choice, nothing). It starts with no
// selection (index -1). Its click handler runs on every change of the selected index, by the user or
// by code, but not when the same index is selected again.
//
// A list can also stand for a value it has no item for (a camera's setting outside the list): the box
// then shows that value greyed, selects nothing, and hands it back through unlistedValue() until an
// item is chosen.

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

    // Selects no item (running the click handler when that is a change) and shows value in the box
    // as the value the list stands for.
    void showUnlisted(const QString& value);
    // The value of showUnlisted while no item has been selected since; "" otherwise.
    QString unlistedValue() const { return unlisted_; }

    void setBackColor(const QColor& color);
    QColor backColor() const;

    // What a user does: picks item index from the drop-down list.
    void userChoose(int index);

private:
    void selectQuietly(int index);
    void forgetUnlisted();

    std::function<void()> click_;
    QString unlisted_;
    bool changingFromCode_ = false;
};

} // namespace lumen::forms
