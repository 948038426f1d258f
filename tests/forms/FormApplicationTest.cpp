/*
 * Tests FormApplication, which creates registered windows by name on first use, shows, hides and
 * unloads them, follows which one is active, and guards handlers so that escaping errors become
 * messages. The fixture registers FrmFirst and FrmSecond, makes FrmFirst the home window and
 * supplies a fixed message title. Recording services let the tests observe messages, the mouse
 * pointer and the program's end without a real screen. Windows that are unloaded are deleted
 * later, so tests and the fixture's destructor flush the queued deletions.
 */
#include "TestWindows.h"
#include "camera/CameraError.h"
#include "forms/RecordingServices.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <gtest/gtest.h>

namespace lumen::forms::test {
namespace {

class FormApplicationTest : public ::testing::Test {
protected:
    // Registration precedes any use by name. The title callback is what every guarded error
    // message uses as its title.
    FormApplicationTest() {
        app.registerForm<FrmFirst>();
        app.registerForm<FrmSecond>();
        app.setHomeForm("FrmFirst");
        app.setMessageTitle([] { return QString("Title"); });
    }
    // Processes deletions still queued at the end of a test, so no window outlives the fixture.
    ~FormApplicationTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // rec must precede app, which is built from rec.bundle, because members initialize in
    // declaration order.
    RecordingServices rec;
    FormApplication app{rec.bundle(nullptr)};
};

// form<T>() creates and loads a window on first use without showing it. Later show and hide calls
// neither reload it (loads stays 1) nor lose its control values, and an unregistered name throws.
TEST_F(FormApplicationTest, WindowIsCreatedAndLoadedOnFirstUseOnly) {
    EXPECT_FALSE(app.isLoaded("FrmFirst"));
    // Touching a control creates the window without showing it.
    app.form<FrmFirst>().Box->setText("kept");
    ASSERT_TRUE(app.isLoaded("FrmFirst"));
    EXPECT_EQ(app.form<FrmFirst>().loads, 1);
    EXPECT_TRUE(app.visibleForms().isEmpty());

    app.show("FrmFirst");
    app.hide("FrmFirst");
    app.show("FrmFirst");
    EXPECT_EQ(app.form<FrmFirst>().loads, 1);
    EXPECT_EQ(app.form<FrmFirst>().Box->text(), "kept");
    EXPECT_EQ(app.form<FrmFirst>().objectName(), "FrmFirst");
    EXPECT_THROW(app.form("FrmNobody"), std::out_of_range);
}

// unload runs the window's unload handler, hides it and queues its deletion, so the object
// survives until the deferred deletions run. The next use builds a new window with an empty box
// and a load count of 1. Unloading a window that was never loaded does nothing.
TEST_F(FormApplicationTest, UnloadDestroysAndTheNextUseStartsAfresh) {
    app.show("FrmFirst");
    QPointer<FrmFirst> first = &app.form<FrmFirst>();
    first->Box->setText("old");
    app.unload("FrmFirst");
    EXPECT_EQ(first->unloads, 1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(app.isLoaded("FrmFirst"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    EXPECT_EQ(app.form<FrmFirst>().Box->text(), "");
    EXPECT_EQ(app.form<FrmFirst>().loads, 1);
    app.unload("FrmSecond"); // not loaded: nothing happens
    EXPECT_FALSE(app.isLoaded("FrmSecond"));
}

// A window may unload itself from inside its own click handler without any error being reported.
TEST_F(FormApplicationTest, WindowCanUnloadItselfFromItsOwnHandler) {
    app.show("FrmFirst");
    app.show("FrmSecond");
    app.form<FrmSecond>().onExit = [this] { app.unload("FrmSecond"); };
    app.form<FrmSecond>().CmdExit->click();
    EXPECT_EQ(app.visibleForms(), QStringList{"FrmFirst"});
    EXPECT_TRUE(rec.messages->shown.empty());
}

// Activation counts trace the sequence: the first show gives 1; showing Second and hiding First
// activates Second; showing First and hiding Second gives First 2; unloading Second then hands
// activation back to First for 3.
TEST_F(FormApplicationTest, ActivateRunsWhenAWindowBecomesActiveAfterAnother) {
    app.show("FrmFirst");
    EXPECT_EQ(app.form<FrmFirst>().activations, 1);
    app.show("FrmFirst"); // already active
    EXPECT_EQ(app.form<FrmFirst>().activations, 1);

    app.show("FrmSecond");
    app.hide("FrmFirst");
    EXPECT_EQ(app.form<FrmSecond>().activations, 1);
    app.show("FrmFirst");
    app.hide("FrmSecond");
    EXPECT_EQ(app.form<FrmFirst>().activations, 2);

    // Closing the active window hands activation to the window shown before it.
    app.show("FrmSecond");
    app.unload("FrmSecond");
    EXPECT_EQ(app.activeForm(), &app.form<FrmFirst>());
    EXPECT_EQ(app.form<FrmFirst>().activations, 3);
}

// Activation by the user through Qt also runs the handler, and re-activating the same window adds
// nothing.
TEST_F(FormApplicationTest, UserActivatingAnotherWindowRunsItsActivate) {
    app.show("FrmFirst");
    app.show("FrmSecond");
    FrmFirst& first = app.form<FrmFirst>();
    QApplication::setActiveWindow(&first); // the user clicks the first window
    EXPECT_EQ(app.activeForm(), &first);
    EXPECT_EQ(first.activations, 2);
    QApplication::setActiveWindow(&first);
    EXPECT_EQ(first.activations, 2);
}

// Closing a window runs its own exit handler instead of closing it outright. app.end() signals the
// program end once, hides every window, and later shows are ignored.
TEST_F(FormApplicationTest, CloseBoxRunsTheWindowsOwnWayOut) {
    app.show("FrmFirst");
    int exits = 0;
    app.form<FrmFirst>().onExit = [&] { ++exits; };
    app.form<FrmFirst>().close();
    EXPECT_EQ(exits, 1);
    // The handler chose to keep the window: it stays.
    EXPECT_EQ(app.visibleForms(), QStringList{"FrmFirst"});

    app.form<FrmFirst>().onExit = [this] { app.end(); };
    app.form<FrmFirst>().close();
    EXPECT_TRUE(app.ended());
    EXPECT_EQ(rec.programEnd->ends, 1);
    EXPECT_TRUE(app.visibleForms().isEmpty());
    app.show("FrmSecond"); // nothing appears once the program has ended
    EXPECT_TRUE(app.visibleForms().isEmpty());
}

// While FrmHolding is visible the window behind it is disabled, its clicks and close do nothing,
// and the dialog is its transient child. Hiding or unloading the dialog re-enables it.
TEST_F(FormApplicationTest, AWindowHeldBehindADialogTakesNoInputWhileTheDialogIsVisible) {
    app.registerForm<FrmHolding>();
    app.show("FrmFirst");
    FrmFirst& first = app.form<FrmFirst>();
    int exits = 0;
    first.onExit = [&] { ++exits; };
    app.show("FrmHolding");
    FrmHolding& dialog = app.form<FrmHolding>();
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(first.CmdExit->isEnabled());
    EXPECT_EQ(dialog.windowHandle()->transientParent(), first.windowHandle());
    first.CmdExit->click();
    first.close();
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(app.visibleForms(), (QStringList{"FrmFirst", "FrmHolding"}));

    // Activating the held window brings the dialog back instead.
    QApplication::setActiveWindow(&first);
    // Lets the redirected activation take effect, so the dialog, not the held window, becomes
    // active and no activation of First is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(first.activations, 1);

    app.hide("FrmHolding");
    EXPECT_TRUE(first.isEnabled());
    app.show("FrmHolding");
    EXPECT_FALSE(first.isEnabled());
    app.unload("FrmHolding");
    EXPECT_TRUE(first.isEnabled());
    first.close();
    EXPECT_EQ(exits, 1);
}

// The guard shows a CameraError's text as it is, but any other exception, even a non-standard one,
// gets a generic text. Each message is critical and uses the fixture's title, the pointer set to
// Busy is reset to Default, and the program keeps running.
TEST_F(FormApplicationTest, GuardReportsAnEscapingErrorAndKeepsRunning) {
    struct Case {
        std::function<void()> raise;
        QString shown;
    };
    const std::vector<Case> cases = {
        {[] { throw camera::CameraError("The camera did not answer. Check its cable."); },
         "The camera did not answer. Check its cable."},
        // a programming error's own text is not for the user
        {[] { throw std::out_of_range("index 3 is outside the list of Cbo"); },
         "An unexpected error stopped this action. Please try again."},
        {[] { throw 42; }, "An unexpected error stopped this action. Please try again."},
    };
    app.show("FrmFirst");
    for (const Case& c : cases) {
        rec.messages->shown.clear();
        // The handler captures c by reference, which holds because the click runs within the same
        // loop iteration.
        app.form<FrmFirst>().onExit = [&] {
            rec.pointer->set(Pointer::Busy);
            c.raise();
        };
        app.form<FrmFirst>().CmdExit->click();
        ASSERT_EQ(rec.messages->shown.size(), 1u);
        EXPECT_EQ(rec.messages->shown[0].text, c.shown);
        EXPECT_EQ(rec.messages->shown[0].style, msgbox::Critical);
        EXPECT_EQ(rec.messages->shown[0].title, "Title");
        EXPECT_EQ(rec.pointer->current(), Pointer::Default);
    }
    EXPECT_FALSE(app.ended());
}

// The handler hides the last visible window and then throws, so the guard shows the home window
// FrmFirst again.
TEST_F(FormApplicationTest, ErrorThatLeavesNoWindowVisibleBringsBackTheHomeWindow) {
    app.show("FrmSecond");
    app.form<FrmFirst>(); // loaded, hidden
    app.form<FrmSecond>().onExit = [this] {
        app.hide("FrmSecond");
        throw camera::CameraError("lost");
    };
    app.form<FrmSecond>().CmdExit->click();
    EXPECT_EQ(app.visibleForms(), QStringList{"FrmFirst"});
    EXPECT_FALSE(app.ended());
}

// A window whose load handler always throws, for testing a failed first load.
struct FrmFailing : CountingForm {
    static constexpr const char* Name = "FrmFailing";
    explicit FrmFailing(FormApplication& app) : CountingForm(app, Name) {}
    void Form_Load() override { throw camera::CameraError("search failed"); }
};

// The load error is reported through the guard, and the window is still shown afterwards.
TEST_F(FormApplicationTest, FailedLoadOfTheFirstWindowStillShowsIt) {
    app.registerForm<FrmFailing>();
    app.setHomeForm("FrmFailing");
    app.guard([this] { app.show("FrmFailing"); });
    ASSERT_EQ(rec.messages->shown.size(), 1u);
    EXPECT_EQ(rec.messages->shown[0].text, "search failed");
    EXPECT_EQ(app.visibleForms(), QStringList{"FrmFailing"});
}

} // namespace
} // namespace lumen::forms::test

namespace lumen::forms::test {
namespace {

// Built without the fixture: the fixed-size page keeps its close and minimize buttons but has no
// maximize button, and the holding window is a Qt dialog.
TEST(WindowFrame, FixedSizeWindowsOfferNoMaximizeAndDialogsStayInFrontOfWhatTheyHold) {
    RecordingServices rec;
    FormApplication app{rec.bundle(nullptr)};
    app.registerForm<FrmPageOne>();
    app.registerForm<FrmHolding>();
    const Qt::WindowFlags page = app.form<FrmPageOne>().windowFlags();
    EXPECT_FALSE(page.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(page.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(page.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(app.form<FrmHolding>().windowType(), Qt::Dialog);
}

} // namespace
} // namespace lumen::forms::test
