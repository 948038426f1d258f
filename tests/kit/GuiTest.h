#pragma once
// The fixture every window test starts from: the whole program (every window registered) with
// recording services over a FakeSegment, helpers that walk the wired wizard the way a user does, and
// views of what the user saw and what the cameras received. Tests of one window derive from it and
// add that window's helpers.
//
//   TEST_F(GuiTest, ...) { segment.cameras = {cameraAt(1, "10.0.0.1")}; startWizard(); login(); ... }

#include "kit/FakeSegment.h"

#include "app/FrmMain.h"
#include "app/Program.h"
#include "apply/FrmsetLanEnd.h"
#include "forms/RecordingServices.h"
#include "pages/FrmSetIPAddress.h"
#include "pages/FrmSetPassword.h"

#include <QString>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

// GoogleTest prints QStrings in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace lumen::test {

class GuiTest : public ::testing::Test {
protected:
    using Rows = std::vector<std::array<QString, 3>>;

    // The main window's list refreshes by itself only in the tests that tick its box: a refresh on
    // the real clock would come at no step in particular.
    GuiTest();
    ~GuiTest() override;

    // Builds the program without starting it, over `cameras` (the fake segment when not given).
    void create(camera::CameraAccessFactory cameras = {});
    // Builds and starts the program: FrmMain loads and searches.
    void start(camera::CameraAccessFactory cameras = {});
    // Starts the program and the wizard for list row `row`.
    void startWizard(int row = 0);
    // Types the login (and, when given, the new password twice) and clicks Next.
    void login(const QString& id = "admin", const QString& password = "admin",
               const QString& newPassword = {});
    // From a fresh program to the wired confirmation page, keeping the camera's addresses.
    void reachConfirmation();
    // Lets windows closed by the last action go (they are deleted later, as in the program).
    void settle();

    template <class Window> Window& form() { return program->forms.form<Window>(); }
    app::FrmMain& main() { return form<app::FrmMain>(); }
    pages::FrmSetPassword& account() { return form<pages::FrmSetPassword>(); }
    pages::FrmSetIPAddress& address() { return form<pages::FrmSetIPAddress>(); }
    apply::FrmsetLanEnd& confirmation() { return form<apply::FrmsetLanEnd>(); }
    app::WizardState& state() { return program->state; }

    QStringList visible();
    QString focusName();
    // The camera list, cells trimmed, row by row.
    Rows rows();
    // Texts of every message shown so far.
    QStringList messages();
    // Texts of the messages shown since the last call.
    QStringList newMessages();
    // Journal entries since the last call.
    QStringList newRequests();

    forms::RecordingServices rec;
    FakeSegment segment;
    std::unique_ptr<app::Program> program;

private:
    std::size_t seenMessages_ = 0;
    qsizetype seenRequests_ = 0;
};

} // namespace lumen::test
