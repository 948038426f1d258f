#pragma once
// The whole program with recording services over a WizardSegment, and helpers that walk the wired
// wizard the way a user does.

#include "WizardFake.h"
#include "app/FrmMain.h"
#include "app/Program.h"
#include "apply/FrmsetLanEnd.h"
#include "forms/RecordingServices.h"
#include "pages/FrmSetIPAddress.h"
#include "pages/FrmSetPassword.h"
#include "wizard/Windows.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace lumen::test {

// A camera at ip in a /24, its gateway at .254 of the same subnet.
inline WizardCamera wizardCamera(int n, const QString& ip) {
    WizardCamera c;
    c.mac = QString("0.5.93.1.2.%1").arg(n);
    c.ip = ip;
    c.gateway = ip.section('.', 0, 2) + ".254";
    return c;
}

class WizardTest : public ::testing::Test {
protected:
    ~WizardTest() override {
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void start() {
        program = std::make_unique<app::Program>(rec.bundle(segment.factory()), wizard::registerWindows);
        program->start();
    }
    // Starts the program and the wizard for list row `row`.
    void startWizard(int row = 0) {
        start();
        main().List->userClickRow(row);
        main().CmdWizard->click();
        ASSERT_EQ(visible(), QStringList{"FrmSetPassword"});
    }
    // Types the login (and, when given, the new password twice) and clicks Next.
    void login(const QString& id = "admin", const QString& password = "admin",
               const QString& newPassword = {}) {
        account().TxtOldSysAdminID->userType(id);
        account().TxtOldPassword->userType(password);
        if (!newPassword.isNull()) {
            account().ChkPassword->click();
            account().TxtNewPassword->userType(newPassword);
            account().TxtReconfirm->userType(newPassword);
        }
        account().CmdNext->click();
    }
    // From a fresh program to the wired confirmation page, keeping the camera's addresses.
    void reachConfirmation() {
        startWizard();
        login();
        address().CmdNext->click();
        ASSERT_EQ(visible(), QStringList{"FrmsetLanEnd"});
    }

    app::FrmMain& main() { return program->forms.form<app::FrmMain>(); }
    pages::FrmSetPassword& account() { return program->forms.form<pages::FrmSetPassword>(); }
    pages::FrmSetIPAddress& address() { return program->forms.form<pages::FrmSetIPAddress>(); }
    apply::FrmsetLanEnd& confirmation() { return program->forms.form<apply::FrmsetLanEnd>(); }
    app::WizardState& state() { return program->state; }
    QStringList visible() { return program->forms.visibleForms(); }
    QString focusName() {
        const QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }
    // Texts of the messages shown since the last call.
    QStringList newMessages() {
        QStringList texts;
        for (std::size_t i = seenMessages_; i < rec.messages->shown.size(); ++i)
            texts << rec.messages->shown[i].text;
        seenMessages_ = rec.messages->shown.size();
        return texts;
    }
    // Journal entries since the last call, without the wizard start's and search's reads.
    QStringList newRequests() {
        QStringList requests = segment.journal.mid(seenRequests_);
        seenRequests_ = segment.journal.size();
        return requests;
    }

    forms::RecordingServices rec;
    WizardSegment segment;
    std::unique_ptr<app::Program> program;

private:
    std::size_t seenMessages_ = 0;
    qsizetype seenRequests_ = 0;
};

} // namespace lumen::test
