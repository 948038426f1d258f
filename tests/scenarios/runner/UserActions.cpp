/*
 * Performs a person's actions on the program's widgets as synthetic Qt Test mouse and key events,
 * so the widgets' own event handling runs. Each action first makes the widget's window the active
 * one. Button clicks aim at clickPoint, which moves the click onto a check box's or option
 * button's indicator. Double clicks and key presses ask FormApplication for the front form, so
 * they reach whatever window is active after the first click. A step that cannot be carried out
 * stops through fail(), which throws StepFailure.
 */
#include "UserActions.h"

#include "ControlLookup.h"
#include "StepFailure.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <map>

namespace lumen::scenarios {

namespace {

// A person's click first brings the window to the front and makes it active.
void activateWindowOf(QWidget& widget) {
    QWidget* window = widget.window();
    // setActiveWindow is called only when some other window is active, so a window that is already
    // active is left as it is.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

// Check boxes and option buttons react to a click on their indicator (or caption); the middle of a
// wide one may be empty space.
QPoint clickPoint(const QAbstractButton& button) {
    const QStyle* style = button.style();
    // The click lands half an indicator width plus one pixel from the left edge, at mid-height.
    // With a 13-pixel indicator and a 20-pixel-high button, the point is (13/2+1, 10) = (7, 10).
    if (qobject_cast<const QCheckBox*>(&button))
        return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &button) / 2 + 1, button.height() / 2};
    if (qobject_cast<const QRadioButton*>(&button))
        return {style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &button) / 2 + 1,
                button.height() / 2};
    // Every other kind of button is clicked in the middle of its rectangle.
    return button.rect().center();
}

void typeCharacter(QWidget& target, const QString& character) {
    // The caller must pass a non-empty string, because front() is read before any size check.
    // typeInto passes only pieces of one or two UTF-16 units.
    const QChar first = character.front();
    // Printable ASCII (space through '~') goes through keyClick with a char, which Qt Test turns
    // into a key code. A surrogate pair has size 2 and always takes the path below.
    if (character.size() == 1 && first.unicode() >= 0x20 && first.unicode() < 0x7F) {
        QTest::keyClick(&target, first.toLatin1());
        return;
    }
    // Beyond plain ASCII Qt Test has no key: the key event carries the character itself.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(&target, &release);
}

} // namespace

void clickButton(QAbstractButton& button) {
    activateWindowOf(button);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, clickPoint(button));
}

void doubleClickButton(QAbstractButton& button, forms::FormApplication& forms) {
    activateWindowOf(button);
    // The spot is taken in screen coordinates before the first click, because that click may bring
    // another window to the front.
    const QPoint spot = button.mapToGlobal(clickPoint(button));
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, clickPoint(button));
    // Lets the first click's effects, such as a newly shown form, take place before the front form
    // is looked up.
    QCoreApplication::processEvents();
    forms::Form* front = forms.activeForm();
    if (!front || !front->isVisible())
        return;
    // childAt gives the deepest child under the point. When no child is there, the form itself
    // receives the second click.
    QWidget* target = front->childAt(front->mapFromGlobal(spot));
    if (!target)
        target = front;
    const QPoint at = target->mapFromGlobal(spot);
    // The second click of a double click reaches a widget as double-click, then release.
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
}

void pressKey(const QString& key, forms::FormApplication& forms) {
    // Key names are matched exactly, so "enter" fails with the list of known names.
    static const std::map<QString, Qt::Key> keys = {{QStringLiteral("Enter"), Qt::Key_Return},
                                                    {QStringLiteral("Escape"), Qt::Key_Escape},
                                                    {QStringLiteral("Tab"), Qt::Key_Tab},
                                                    {QStringLiteral("Space"), Qt::Key_Space}};
    const auto found = keys.find(key);
    if (found == keys.end())
        fail(QStringLiteral("no key named %1; the keys are Enter, Escape, Tab and Space").arg(key));
    forms::Form* front = forms.activeForm();
    if (!front || !front->isVisible())
        fail(QStringLiteral("no window of the program is active to take the key"));
    activateWindowOf(*front);
    QWidget* focused = QApplication::focusWidget();
    // The focused widget receives the key only if it belongs to the front form; otherwise the form
    // itself does.
    QWidget* target = focused && focused->window() == front ? focused : front;
    QTest::keyClick(target, found->second);
}

void typeInto(QLineEdit& box, const QString& text) {
    activateWindowOf(box);
    // The click lands 4 pixels in from the right edge, at mid-height. The check after it fails the
    // step, naming both widgets, when the box did not take the focus.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(box.width() - 4, box.height() / 2));
    if (QApplication::focusWidget() != &box)
        fail(QStringLiteral("clicking into %1 did not give it the keyboard focus (%2 has it)")
                 .arg(ControlLookup::pathOf(&box), ControlLookup::pathOf(QApplication::focusWidget())));
    // Ctrl+A selects the old text, so the first typed character replaces it. An empty text is
    // handled by Delete on that selection.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(&box, Qt::Key_Delete);
        return;
    }
    for (qsizetype at = 0; at < text.size();) {
        // A high surrogate followed by another unit is sent as one two-unit character. A lone high
        // surrogate at the very end is sent alone.
        const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        typeCharacter(box, text.mid(at, length));
        at += length;
    }
}

void chooseItem(forms::ComboBox& combo, int index) {
    // Checked before the window is touched. A combo with 3 items accepts indexes 0 to 2, so index
    // 3 fails.
    if (index < 0 || index >= combo.ListCount())
        fail(QStringLiteral("%1 has %2 items, no item %3")
                 .arg(ControlLookup::pathOf(&combo))
                 .arg(combo.ListCount())
                 .arg(index));
    activateWindowOf(combo);
    // A disabled combo ends the step without failing and without changing the choice.
    if (!combo.isEnabled())
        return; // a disabled drop-down does not open
    combo.setFocus(Qt::MouseFocusReason);
    combo.userChoose(index);
}

void clickRow(forms::ListBox& list, int row, bool twice) {
    // A negative row never reaches topLevelItem. A row past the end gets null from topLevelItem,
    // so both cases fail with the row count.
    QTreeWidgetItem* item = row >= 0 ? list.topLevelItem(row) : nullptr;
    if (!item)
        fail(QStringLiteral("%1 has %2 rows, no row %3")
                 .arg(ControlLookup::pathOf(&list))
                 .arg(list.RowCount())
                 .arg(row));
    activateWindowOf(list);
    // Scrolling first brings the row into the viewport, so that the viewport-relative rectangle
    // from visualItemRect lies inside it.
    list.scrollToItem(item);
    const QPoint point = list.visualItemRect(item).center();
    // A double-click reaches a widget as press, release, double-click, release.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    if (twice) {
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
}

void closeWindow(forms::Form& form) {
    activateWindowOf(form);
    // QWidget::close sends a close event, so the form's own close handling runs, as it would for
    // the title-bar close box.
    form.close();
}

} // namespace lumen::scenarios
