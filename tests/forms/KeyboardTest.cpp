#include "TestWindows.h"
#include "forms/RecordingServices.h"

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

namespace lumen::forms::test {
namespace {

class KeyboardTest : public ::testing::Test {
protected:
    KeyboardTest() {
        app.registerForm<FrmDialog>();
        app.registerForm<FrmFirst>();
        app.setClock([this] { return nowMs; });
    }
    ~KeyboardTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    FrmDialog& shownDialog() {
        app.show("FrmDialog");
        nowMs += 1000; // a person takes a moment before the next key
        return app.form<FrmDialog>();
    }

    qint64 nowMs = 0;
    RecordingServices rec;
    FormApplication app{rec.bundle(nullptr)};
};

TEST_F(KeyboardTest, EnterClicksTheDefaultButtonOrTheFocusedOneAndEscapeLeavesTheDialog) {
    FrmDialog& dialog = shownDialog();
    EXPECT_TRUE(dialog.CmdOk->isDefault());
    dialog.Box->setFocus();
    QTest::keyClick(dialog.Box, Qt::Key_Return);
    QTest::keyClick(dialog.Box, Qt::Key_Enter, Qt::KeypadModifier); // the keypad's
    EXPECT_EQ(dialog.oks, 2);

    dialog.CmdExit->setFocus();
    QTest::keyClick(dialog.CmdExit, Qt::Key_Return);
    EXPECT_EQ(dialog.oks, 2);
    EXPECT_EQ(dialog.leaves, 1);

    // A held key repeats; its repeats do not click again.
    QTest::simulateEvent(dialog.Box, true, Qt::Key_Return, Qt::NoModifier, QString(), true);
    EXPECT_EQ(dialog.oks, 2);

    QTest::keyClick(dialog.Box, Qt::Key_Escape);
    EXPECT_EQ(dialog.leaves, 2);
}

TEST_F(KeyboardTest, AWindowWithoutADefaultButtonIgnoresEnterEvenOnAFocusedButton) {
    app.show("FrmFirst");
    nowMs += 1000;
    int exits = 0;
    app.form<FrmFirst>().onExit = [&] { ++exits; };
    app.form<FrmFirst>().CmdExit->setFocus();
    QTest::keyClick(app.form<FrmFirst>().CmdExit, Qt::Key_Return);
    QTest::keyClick(app.form<FrmFirst>().Box, Qt::Key_Escape);
    EXPECT_EQ(exits, 0);
    QTest::keyClick(app.form<FrmFirst>().CmdExit, Qt::Key_Space); // a focused button's own key
    EXPECT_EQ(exits, 1);
}

TEST_F(KeyboardTest, AWindowJustShownIgnoresClicksAndEnterForADoubleClickInterval) {
    app.show("FrmDialog");
    FrmDialog& dialog = app.form<FrmDialog>();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    nowMs += interval - 1;
    // The rest of a double click meant for the window before: press and release, then double-click.
    QTest::mouseClick(dialog.CmdOk, Qt::LeftButton);
    QTest::mouseDClick(dialog.CmdOk, Qt::LeftButton);
    QTest::mouseRelease(dialog.CmdOk, Qt::LeftButton);
    QTest::keyClick(dialog.Box, Qt::Key_Return);
    EXPECT_EQ(dialog.oks, 0);
    EXPECT_FALSE(dialog.CmdOk->isDown());

    nowMs += 1;
    QTest::mouseClick(dialog.CmdOk, Qt::LeftButton);
    QTest::keyClick(dialog.Box, Qt::Key_Return);
    EXPECT_EQ(dialog.oks, 2);

    // Shown again after being hidden: a new window to the person, so the same pause again.
    app.hide("FrmDialog");
    app.show("FrmDialog");
    QTest::mouseClick(dialog.CmdOk, Qt::LeftButton);
    EXPECT_EQ(dialog.oks, 2);
}

} // namespace
} // namespace lumen::forms::test
