/*
 * A test fixture that starts the program over recording services and an in-memory camera segment,
 * with only the main windows, the password page and a stub message window registered. Tests call
 * `start()` once their fake cameras are set up, then drive the forms through `main()`, `state()`,
 * `visible()` and `rows()`. Teardown destroys the program before the services and segment it uses.
 */
#pragma once
// The program with recording services over an in-memory camera segment, and the address-repair
// prompt replaced by an empty window of the same name.

#include "FakeCamera.h"
#include "app/FrmMain.h"
#include "app/MainWindows.h"
#include "app/Program.h"
#include "forms/RecordingServices.h"
#include "pages/FrmSetPassword.h"

#include <QCoreApplication>
#include <array>
#include <gtest/gtest.h>

namespace lumen::test {

// It has the same name as the real window, so code that shows or unloads "FrmMessage" by name gets
// this stub. Closing it only unloads it.
struct FrmMessageStub final : forms::Form {
    static constexpr const char* Name = "FrmMessage";
    explicit FrmMessageStub(forms::FormApplication& app) : Form(app, Name, "KRV-612 Series Camera") {}
    void CloseBox_Click() override { app().unload(Name); }
};

// `n` makes each fake device's MAC distinct; the IP is given as is.
inline FakeDevice camera(int n, const QString& ip) {
    FakeDevice device;
    device.mac = QString("0.5.93.1.2.%1").arg(n);
    device.ip = ip;
    return device;
}

class AppTest : public ::testing::Test {
protected:
    // The program is destroyed and deferred deletions are flushed in the destructor body, so
    // objects it queued with `deleteLater` go while `rec` and `segment` are still alive.
    ~AppTest() override {
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void start() {
        // The registration callback replaces the full window list with the few windows these tests
        // need.
        program = std::make_unique<app::Program>(rec.bundle(segment.factory()),
                                                 [](forms::FormApplication& forms, app::WizardState& state) {
                                                     app::registerMainWindows(forms, state);
                                                     forms.registerForm<pages::FrmSetPassword>(state);
                                                     forms.registerForm<FrmMessageStub>();
                                                 });
        program->start();
    }
    app::FrmMain& main() { return program->forms.form<app::FrmMain>(); }
    app::WizardState& state() { return program->state; }
    QStringList visible() { return program->forms.visibleForms(); }

    // The camera list, cells trimmed, row by row.
    std::vector<std::array<QString, 3>> rows() {
        std::vector<std::array<QString, 3>> all;
        // Reads three columns of every row, with spaces trimmed so tests can compare plain text.
        for (int r = 0; r < main().List->RowCount(); ++r)
            all.push_back({main().List->CellText(r, 0).trimmed(), main().List->CellText(r, 1).trimmed(),
                           main().List->CellText(r, 2).trimmed()});
        return all;
    }

    forms::RecordingServices rec;
    FakeSegment segment;
    std::unique_ptr<app::Program> program;
};

} // namespace lumen::test
