/*
 * Tests for the Qt-backed services: the mouse pointer drives the application's override cursor,
 * keystrokes reach the focused widget, and the sleeper runs a watch function on a worker thread
 * against a deadline. A wait that outlasts `QtSleeper::QuietStartMs` shows a window named
 * "WaitWindow" whose Cancel button sets the flag the watch polls. `sleepUntil` returns true when
 * the watch ends by itself, returns false after a cancel, and rethrows the watch's exception.
 */
#include "forms/QtServices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace lumen::forms {
namespace {

// Two Busy calls followed by one Default must leave no override at all, so a repeated Busy must
// not push a second cursor.
TEST(QtServices, MousePointerSetsAndRestoresTheBusyCursor) {
    {
        QtMousePointer pointer;
        pointer.set(Pointer::Busy);
        pointer.set(Pointer::Busy); // stays one level deep
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(pointer.current(), Pointer::Busy);
        pointer.set(Pointer::Default);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Left Busy on purpose, so the check after the block tests that destroying the pointer
        // pops the override.
        pointer.set(Pointer::Busy);
    } // a pointer left busy is restored when the service goes
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtServices, KeystrokesGoToTheFocusedControl) {
    QWidget window;
    auto* box = new QLineEdit("10.0.0.1", &window);
    window.show();
    // The window is made active so that focus and the sent key events really reach the line edit.
    QApplication::setActiveWindow(&window);
    box->setFocus();
    box->setCursorPosition(3);
    // Home, then Shift+End from position 3 selects the whole text only if both keys arrive in this
    // order.
    QtKeystrokes().send({QKeyCombination(Qt::Key_Home), QKeyCombination(Qt::SHIFT, Qt::Key_End)});
    EXPECT_EQ(box->selectedText(), "10.0.0.1");
}

// Searches visible top-level widgets by object name, so tests can check both that the wait window
// appeared and that it went.
QWidget* waitWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "WaitWindow" && window->isVisible())
            return window;
    return nullptr;
}

TEST(QtServices, AWaitRunsItsWatchOnAWorkerAndEndsWithItWithoutAWindow) {
    QtSleeper sleeper;
    std::thread::id watchedOn;
    qint64 deadlineLeftMs = 0;
    // The watch returns at once, so the wait ends well before the quiet start and no window is
    // ever made.
    const bool waited =
        sleeper.sleepUntil(20000, "camera", [&](QDeadlineTimer deadline, const std::atomic<bool>&) {
            watchedOn = std::this_thread::get_id();
            deadlineLeftMs = deadline.remainingTime();
        });
    EXPECT_TRUE(waited);
    EXPECT_NE(watchedOn, std::this_thread::get_id());
    // With a 20000 ms deadline, at most 5 s may pass before the watch reads it.
    EXPECT_GT(deadlineLeftMs, 15000);
    EXPECT_LE(deadlineLeftMs, 20000);
    EXPECT_EQ(waitWindow(), nullptr);
}

TEST(QtServices, ALongerWaitShowsWhatAndTheTimeLeftAndCancelReachesTheWatch) {
    QtSleeper sleeper;
    QString what, timeLeft;
    bool stillShownWhileStopping = false;
    // This timer runs on the GUI thread, so it fires only if `sleepUntil` keeps processing events
    // while it waits.
    QTimer::singleShot(QtSleeper::QuietStartMs + 300, [&] {
        QWidget* window = waitWindow();
        ASSERT_NE(window, nullptr);
        what = window->findChild<QLabel*>("LblWait")->text();
        timeLeft = window->findChild<QLabel*>("LblTimeLeft")->text();
        window->findChild<QPushButton*>("CmdCancel")->click();
        // Read straight after the click; the watch sleeps 100 ms after seeing cancel, so the
        // window must still be up here.
        stillShownWhileStopping = waitWindow() != nullptr;
    });
    bool sawCancel = false;
    const bool waited = sleeper.sleepUntil(30000, "Waiting for the camera.",
                                           [&](QDeadlineTimer deadline, const std::atomic<bool>& cancel) {
                                               while (!cancel.load() && !deadline.hasExpired())
                                                   std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                               sawCancel = cancel.load();
                                               // The window stays until the watch has really ended.
                                               std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                           });
    // A cancelled wait reports false even though the watch itself returned normally.
    EXPECT_FALSE(waited);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(what, "Waiting for the camera.");
    // The third space-separated word is the count, e.g. "27" in "At most 27 s left"; rebuilding
    // the whole text from it makes any other wording fail.
    const int seconds = timeLeft.section(' ', 2, 2).toInt();
    EXPECT_EQ(timeLeft, QString("At most %1 s left").arg(seconds));
    EXPECT_TRUE(seconds > 20 && seconds <= 30) << timeLeft.toStdString();
    EXPECT_TRUE(stillShownWhileStopping);
    EXPECT_EQ(waitWindow(), nullptr);
}

// The exception thrown on the worker must come out of `sleepUntil` on the calling thread.
TEST(QtServices, AnErrorInAWatchReachesTheCallerOnceTheWorkerHasEnded) {
    QtSleeper sleeper;
    EXPECT_THROW(sleeper.sleepUntil(
                     1000, "camera",
                     [](QDeadlineTimer, const std::atomic<bool>&) { throw std::runtime_error("no socket"); }),
                 std::runtime_error);
}

} // namespace
} // namespace lumen::forms
