/*
 * Tests the form controls by building one window, FrmControls, that holds a control of each kind
 * and handlers that record clicks and row events in counters and string lists. The fixture
 * registers and shows that window through a FormApplication built on recording services, so tests
 * read shown messages and sent keystrokes from rec rather than from a screen. Each test drives
 * controls either as code would (setText, setValue, setListIndex) or as the user would (userType,
 * click, key events). Most checks turn on that difference: length limits and refusals apply only
 * to the user's edits, while click handlers run on any change of value.
 */
#include "TestWindows.h"
#include "camera/CameraError.h"
#include "forms/Colors.h"
#include "forms/ControlArray.h"
#include "forms/LengthLimitNote.h"
#include "forms/ListBox.h"
#include "forms/OptionButton.h"
#include "forms/RecordingServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QStyle>
#include <gtest/gtest.h>

namespace lumen::forms::test {
namespace {

// One window holding one control of each kind, with handlers that count.
struct FrmControls : Form {
    // The name registerForm and show use to find this window; app.show("FrmControls") in the
    // fixture must match it.
    static constexpr const char* Name = "FrmControls";
    // keys is a control array with base name "txtKey"; elements added under an index are named
    // base plus index, which the last test checks as "txtKey3".
    explicit FrmControls(FormApplication& app) : Form(app, Name, "Controls"), keys("txtKey") {
        Txt = new TextBox("Txt", this);
        Other = new TextBox("Other", this);
        Chk = new CheckBox("Chk", "", this);
        // Counts every click, whether from setValue, which counts only when the value changes, or
        // from the user.
        Chk->onClick([this] { ++chkClicks; });
        Cbo = new ComboBox("Cbo", this);
        for (const char* item : {"None", "WEP", "WPA_PSK"})
            Cbo->AddItem(item);
        // When failOnClick is set the handler throws, so a test can raise an error inside a
        // handler that another handler triggered from code.
        Cbo->onClick([this] {
            ++cboClicks;
            if (failOnClick)
                throw camera::CameraError("handler failed");
        });
        // Option buttons are grouped by their parent frame: optA1 and optA2 exclude each other,
        // and optB1 in FrameB is independent of both.
        FrameA = new Frame("SSFrameA", "", this);
        FrameB = new Frame("SSFrameB", "", this);
        optA1 = new OptionButton("optA1", "A1", FrameA);
        optA2 = new OptionButton("optA2", "A2", FrameA);
        optB1 = new OptionButton("optB1", "B1", FrameB);
        List = new ListBox("List", this);
        // Three column headers, each paired with the width at the same position.
        List->setColumns({"Mac Address", "Current IP Address", "Assigned"}, {70, 70, 40});
        List->onRowClick([this] { events << "click " + QString::number(List->SelectedRow()); });
        List->onRowDblClick([this] { events << "dblclick " + QString::number(List->SelectedRow()); });
        // Elements get indices 1 to 3 and no name of their own, so the control array supplies the
        // names.
        for (int i = 1; i <= 3; ++i)
            keys.add(i, new TextBox("", this));
        CmdGo = new CommandButton("CmdGo", "Go", this);
        CmdGo->onClick([this] {
            steps << "before";
            Cbo->setListIndex(2); // its handler fails: the rest of this handler must not run
            steps << "after";
        });
    }
    void CloseBox_Click() override {}
    // Lets tests call the form's protected selectFocusedText.
    void selectAll() { selectFocusedText(); }

    TextBox *Txt, *Other;
    CheckBox* Chk;
    ComboBox* Cbo;
    Frame *FrameA, *FrameB;
    OptionButton *optA1, *optA2, *optB1;
    ListBox* List;
    ControlArray<TextBox> keys;
    CommandButton* CmdGo;
    int chkClicks = 0, cboClicks = 0;
    bool failOnClick = false;
    QStringList events, steps;
};

class ControlsTest : public ::testing::Test {
protected:
    // The form must be registered before show can create it by name and make it visible.
    ControlsTest() {
        app.registerForm<FrmControls>();
        app.show("FrmControls");
    }
    // Processes deletions still queued when a test ends, so those objects are destroyed before the
    // next test starts.
    ~ControlsTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    FrmControls& w() { return app.form<FrmControls>(); }

    // rec is declared before app because members initialize in declaration order and app is built
    // from rec.bundle.
    RecordingServices rec;
    FormApplication app{rec.bundle(nullptr)};
};

// The limit binds only the user's typing. With a limit of 5, "abcdefgh" keeps "abcde", and a
// 16-character text set from code is kept whole. The user may shorten it but not lengthen it. A
// limit of 0 removes the limit, so 40 characters are accepted.
TEST_F(ControlsTest, MaxLengthLimitsTypingOnly) {
    TextBox& box = *w().Txt;
    box.setMaxTypedLength(5);
    box.userType("abcdefgh");
    EXPECT_EQ(box.text(), "abcde");

    box.setText("0123456789ABCDEF"); // from code: kept whole
    EXPECT_EQ(box.text(), "0123456789ABCDEF");
    box.setFocus();
    // Moves the cursor to the end without selecting anything, so the backspace removes only the
    // final "F".
    box.end(false);
    box.backspace(); // the user may shorten an over-long text
    EXPECT_EQ(box.text(), "0123456789ABCDE");
    // A raw key press carrying the text "x" goes through the same path as real typing.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "x");
    QApplication::sendEvent(&box, &typed); // but not make it longer
    EXPECT_EQ(box.text(), "0123456789ABCDE");

    box.setMaxTypedLength(0); // no limit
    box.userType(QString(40, 'k'));
    EXPECT_EQ(box.text().size(), 40);
    box.userType("");
    EXPECT_EQ(box.text(), "");
}

// The user's edits past the limit are refused whole and reported: a key press as typed, a paste or
// a drop as several characters at once. Text set from code is neither refused nor reported.
TEST_F(ControlsTest, EditsPastTheLimitAreRefusedWholeAndReported) {
    // lengthRefused carries true for a refused key press and false for a paste or a drop.
    TextBox& box = *w().Txt;
    box.setMaxTypedLength(5);
    std::vector<bool> refusals;
    QObject::connect(&box, &TextBox::lengthRefused, [&refusals](bool typed) { refusals.push_back(typed); });

    // With a limit of 5, "f" and "g" are each refused as typed keys, which gives two true entries.
    box.userType("abcdefg");
    EXPECT_EQ(box.text(), "abcde");
    EXPECT_EQ(refusals, (std::vector<bool>{true, true}));

    refusals.clear();
    box.userType("");
    // Eight pasted characters into an empty box with a limit of 5 are refused whole, not cut down
    // to five.
    QApplication::clipboard()->setText("abcdefgh");
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&box, &paste);
    EXPECT_EQ(box.text(), "") << "refused whole, not cut to five";
    EXPECT_EQ(refusals, std::vector<bool>{false});

    refusals.clear();
    box.userType("abc");
    // The mime data is shared by the enter and drop events and is freed only after both have been
    // sent.
    auto* dropped = new QMimeData;
    dropped->setText("xyz");
    // Dropping near the right edge places the text after "abc".
    const QPoint end(box.width() - 2, box.height() / 2);
    QDragEnterEvent enter(end, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &enter);
    // "abc" plus "xyz" would make 6 characters against a limit of 5, so the drop is refused and
    // reported once as not typed.
    QDropEvent drop(end, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &drop);
    EXPECT_EQ(box.text(), "abc");
    EXPECT_EQ(refusals, std::vector<bool>{false});
    delete dropped;

    refusals.clear();
    // The eight-character paste is refused again and is the only report, because the over-long
    // setText is not reported. Then "12" pasted onto "abc" makes exactly 5 characters, which fits.
    QApplication::sendEvent(&box, &paste);
    box.setText("0123456789");
    EXPECT_EQ(box.text(), "0123456789");
    EXPECT_EQ(refusals, std::vector<bool>{false}) << "only the paste";
    QApplication::clipboard()->setText("12");
    box.userType("abc");
    QApplication::sendEvent(&box, &paste);
    EXPECT_EQ(box.text(), "abc12");
}

// The note shows below the box while it has the focus and is full; the description names the limit
// always; a refused paste brings the message.
TEST_F(ControlsTest, LengthLimitNoteTellsTheLimitAsItMatters) {
    // attach sets the box's limit to 4 and its accessible description, and creates a label named
    // "Lbl" + box name + "Limit" on the window. The four texts are the note, the description, the
    // refusal message and that message's title.
    TextBox& box = *w().Other;
    w().resize(300, 200);
    box.setGeometry(20, 20, 120, 24);
    const LengthLimitNote* limit = LengthLimitNote::attach(
        box, 4, {"At most 4.", "Takes at most 4 characters.", "Not entered.", "Title"});
    EXPECT_EQ(box.maxTypedLength(), 4);
    EXPECT_EQ(box.accessibleDescription(), "Takes at most 4 characters.");
    QLabel* note = limit->note();
    EXPECT_EQ(note->objectName(), "LblOtherLimit");
    EXPECT_EQ(note->text(), "At most 4.");
    EXPECT_EQ(note->parentWidget(), &w());

    box.userType("abc");
    EXPECT_FALSE(note->isVisible());
    box.userType("abcdef");
    EXPECT_EQ(box.text(), "abcd");
    EXPECT_TRUE(note->isVisible());
    // The box is placed at y 20 with height 24, so its bottom maps to window y 44 and the note
    // sits at 45.
    EXPECT_EQ(note->y(), box.mapTo(&w(), QPoint(0, box.height())).y() + 1) << "just below the box";
    w().Txt->setFocus();
    EXPECT_FALSE(note->isVisible()) << "only while the box has the focus";
    box.setFocus();
    EXPECT_TRUE(note->isVisible());
    // Four characters become three, so the box is no longer full and the note hides.
    box.backspace();
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(rec.messages->shown.empty());

    QApplication::clipboard()->setText("12");
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    // Pasting "12" onto "abc" would make 5 characters against a limit of 4. The paste is refused
    // and the attached message is shown once, in exclamation style, under the given title.
    QApplication::sendEvent(&box, &paste);
    EXPECT_EQ(box.text(), "abc");
    ASSERT_EQ(rec.messages->shown.size(), 1u);
    EXPECT_EQ(rec.messages->shown[0].text, "Not entered.");
    EXPECT_EQ(rec.messages->shown[0].style, msgbox::Exclamation);
    EXPECT_EQ(rec.messages->shown[0].title, "Title");
}

// A password character switches the box to password echo and the style reports '*'. The named
// colours resolve to fixed values or to palette roles: lightGrey is C0C0C0, windowBackground is
// Base, and buttonFace is Button.
TEST_F(ControlsTest, PasswordCharacterAndColours) {
    TextBox& box = *w().Txt;
    box.setPasswordChar('*');
    EXPECT_EQ(box.echoMode(), QLineEdit::Password);
    EXPECT_EQ(box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &box), '*');
    box.setBackColor(colors::lightGrey());
    EXPECT_EQ(box.backColor(), QColor(0xC0, 0xC0, 0xC0));
    box.setBackColor(colors::windowBackground());
    EXPECT_EQ(box.backColor(), QApplication::palette().color(QPalette::Base));
    w().optA1->setBackColor(colors::buttonFace());
    EXPECT_EQ(w().optA1->backColor(), QApplication::palette().color(QPalette::Button));
}

// The focused text is selected by sending Home then Shift+End as one batch through the keys
// service, so the cursor position of 4 does not matter and the unfocused box keeps no selection.
TEST_F(ControlsTest, FocusedTextIsSelectedWithHomeAndShiftEnd) {
    w().Other->setText("keep");
    w().Txt->setText("192.168.0.5");
    w().Txt->setFocus();
    w().Txt->setCursorPosition(4);
    w().selectAll();
    EXPECT_EQ(QApplication::focusWidget(), w().Txt);
    EXPECT_EQ(w().Txt->selectedText(), "192.168.0.5");
    EXPECT_EQ(w().Other->selectedText(), "");
    ASSERT_EQ(rec.keys->sent.size(), 1u);
    EXPECT_EQ(rec.keys->sent[0], (QList<QKeyCombination>{QKeyCombination(Qt::Key_Home),
                                                         QKeyCombination(Qt::SHIFT, Qt::Key_End)}));
}

// Values are 0 for clear, 1 for ticked and 2 for greyed. Clicks are counted by setValue(1),
// setValue(2) and the two user clicks, which gives 4. A click on a greyed box ticks it.
TEST_F(ControlsTest, CheckBoxValuesAndClicks) {
    CheckBox& chk = *w().Chk;
    EXPECT_EQ(chk.value(), 0);
    chk.setValue(1);
    EXPECT_EQ(chk.value(), 1);
    EXPECT_EQ(w().chkClicks, 1);
    chk.setValue(1); // unchanged: no click
    EXPECT_EQ(w().chkClicks, 1);
    chk.setValue(2);
    EXPECT_EQ(chk.value(), 2);
    chk.click(); // the user ticks a greyed box
    EXPECT_EQ(chk.value(), 1);
    chk.click();
    EXPECT_EQ(chk.value(), 0);
    EXPECT_EQ(w().chkClicks, 4);
}

// The combo starts at index -1. Clicks come from setListIndex(1) and the first userChoose(2),
// since repeats of the same index are ignored, which gives 2. Index 3 of three items throws.
TEST_F(ControlsTest, ComboStartsUnselectedAndClicksOnEveryIndexChange) {
    ComboBox& cbo = *w().Cbo;
    EXPECT_EQ(cbo.ListIndex(), -1);
    EXPECT_EQ(cbo.ListCount(), 3);
    EXPECT_EQ(w().cboClicks, 0);
    cbo.setListIndex(1);
    cbo.setListIndex(1); // same index: nothing
    cbo.userChoose(2);
    cbo.userChoose(2);
    EXPECT_EQ(cbo.ListIndex(), 2);
    EXPECT_EQ(w().cboClicks, 2);
    EXPECT_THROW(cbo.setListIndex(3), std::out_of_range);

    // A drop-down list takes no text of its own: a typed letter picks the item it starts, the arrow
    // and Home keys move the selection, each change a click; a letter no item starts changes nothing.
    EXPECT_FALSE(cbo.isEditable());
    cbo.setFocus();
    auto press = [&](Qt::Key key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&cbo, &event);
    };
    // "W" starts both WEP and WPA_PSK, and the first of them, index 1, is picked. Down, Home and
    // the unmatched "Z" then bring the count from 2 to 5, the "Z" adding nothing.
    press(Qt::Key_unknown, "W");
    EXPECT_EQ(cbo.ListIndex(), 1);
    press(Qt::Key_Down, "");
    EXPECT_EQ(cbo.ListIndex(), 2);
    press(Qt::Key_Home, "");
    EXPECT_EQ(cbo.ListIndex(), 0);
    press(Qt::Key_unknown, "Z");
    EXPECT_EQ(cbo.ListIndex(), 0);
    EXPECT_EQ(cbo.ListCount(), 3);
    EXPECT_EQ(w().cboClicks, 5);
    // Selecting the text of a focused list would pick its first and last items: nothing is sent.
    w().selectAll();
    // No keys are sent at all while the combo has the focus.
    EXPECT_TRUE(rec.keys->sent.empty());
    EXPECT_EQ(cbo.ListIndex(), 0);
}

// A value the list has no item for selects nothing and is kept until an item is chosen.
TEST_F(ControlsTest, ComboStandsForAnUnlistedValueUntilAnItemIsChosen) {
    // Clicks count 2 because setListIndex(1) and showUnlisted each change the index, the second
    // from 1 to -1. The unlisted value stays the placeholder until userChoose(0) clears it, and
    // setListIndex(-1) leaves it empty.
    ComboBox& cbo = *w().Cbo;
    cbo.setListIndex(1);
    cbo.showUnlisted("7");
    EXPECT_EQ(cbo.ListIndex(), -1);
    EXPECT_EQ(cbo.unlistedValue(), "7");
    EXPECT_EQ(cbo.placeholderText(), "7");
    EXPECT_EQ(w().cboClicks, 2);
    cbo.userChoose(0);
    EXPECT_EQ(cbo.unlistedValue(), "");
    cbo.setListIndex(-1);
    EXPECT_EQ(cbo.unlistedValue(), "");
    EXPECT_EQ(cbo.currentText(), "");
}

// CmdGo's handler calls setListIndex(2), and the combo's handler throws. The error ends CmdGo's
// handler before "after" is recorded and is shown once with its own text.
TEST_F(ControlsTest, ErrorInAHandlerRaisedFromCodeEndsTheCallingHandler) {
    w().failOnClick = true;
    w().CmdGo->click();
    EXPECT_EQ(w().steps, QStringList{"before"});
    ASSERT_EQ(rec.messages->shown.size(), 1u);
    EXPECT_EQ(rec.messages->shown[0].text, "handler failed");
}

// Each frame keeps its own selection, so clicking optA2 clears only optA1. Setting optA2 false
// from code leaves frame A with nothing selected.
TEST_F(ControlsTest, OptionButtonsAreGroupedByTheirFrame) {
    w().optA1->setValue(true);
    w().optB1->setValue(true);
    EXPECT_TRUE(w().optA1->value());
    w().optA2->click();
    EXPECT_FALSE(w().optA1->value());
    EXPECT_TRUE(w().optA2->value());
    EXPECT_TRUE(w().optB1->value());
    w().optA2->setValue(false); // code may clear the selected option
    EXPECT_FALSE(w().optA2->value());
}

// Reading a cell outside the rows returns "", but writing one throws. AddItem returns the new row,
// used here to fill column 1, and the trailing space is kept. The double-click on row 0 first
// reports a click selecting it, so the events are click 1, click 0 and dblclick 0.
TEST_F(ControlsTest, ListRowsCellsAndRowEvents) {
    ListBox& list = *w().List;
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_EQ(list.CellText(-1, 0), "");
    for (const char* caption : {"cam A", "cam B"}) {
        const int row = list.AddItem(caption);
        list.setCellText(row, 1, QString("10.0.0.%1 ").arg(row));
    }
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.CellText(1, 0), "cam B");
    EXPECT_EQ(list.CellText(1, 1), "10.0.0.1 ");
    EXPECT_EQ(list.CellText(5, 1), "");
    EXPECT_THROW(list.setCellText(5, 0, "x"), std::out_of_range);

    list.userClickRow(1);
    list.userDoubleClickRow(0);
    EXPECT_EQ(w().events, (QStringList{"click 1", "click 0", "dblclick 0"}));
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.SelectedRow(), -1);
}

// Elements are reached by call syntax, indices come back in ascending order, an unknown index
// throws, and findChild by the generated name finds the same object.
TEST_F(ControlsTest, ControlArrayElementsAreNamedByIndex) {
    EXPECT_EQ(w().keys(3).objectName(), "txtKey3");
    EXPECT_EQ(w().keys.indices(), (std::vector<int>{1, 2, 3}));
    EXPECT_THROW(w().keys(4), std::out_of_range);
    EXPECT_EQ(w().findChild<TextBox*>("txtKey2"), &w().keys(2));
}

} // namespace
} // namespace lumen::forms::test
