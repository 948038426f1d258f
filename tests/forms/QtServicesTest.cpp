#include "forms/QtServices.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace lumen::forms {
namespace {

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
        pointer.set(Pointer::Busy);
    } // a pointer left busy is restored when the service goes
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtServices, KeystrokesGoToTheFocusedControl) {
    QWidget window;
    auto* box = new QLineEdit("10.0.0.1", &window);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    box->setCursorPosition(3);
    QtKeystrokes().send({QKeyCombination(Qt::Key_Home), QKeyCombination(Qt::SHIFT, Qt::Key_End)});
    EXPECT_EQ(box->selectedText(), "10.0.0.1");
}

} // namespace
} // namespace lumen::forms
