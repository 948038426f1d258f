#pragma once
// The wireless pages on their own: the program with recording services and every window, and the
// wizard state filled as the wizard start and the account page leave it for a wireless camera.

#include "app/AppFixture.h"
#include "forms/Colors.h"
#include "pages/FrmWireless.h"
#include "pages/FrmWireless1.h"
#include "wizard/Windows.h"

#include <QApplication>

namespace lumen::test {

class WirelessTest : public ::testing::Test {
protected:
    WirelessTest() {
        program = std::make_unique<app::Program>(rec.bundle(segment.factory()), wizard::registerWindows);
        app::WizardState& s = program->state;
        s.MsgTitle = app::kMsgTitle;
        s.CamWlanEnable = "1";
        s.CamWlanMode = 2;
        s.CamWlanESSID = "office";
        s.CamWlanChannel = 6;
        s.CamWlanChannelText = "6";
        s.CamWlanAuth = "0";
        s.CamWlanSecurity = "1";
        s.CamWlanEncryption = "1";
        s.CamWlanKeyFormat = "0";
        s.CamWlanDefaultKey = "2";
        s.CamWlanKey1 = "0123456789";
    }
    ~WirelessTest() override {
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    app::WizardState& state() { return program->state; }
    // Shows the wireless network page, creating (and loading) it when it does not exist.
    pages::FrmWireless& network() {
        program->forms.show(pages::FrmWireless::Name);
        return program->forms.form<pages::FrmWireless>();
    }
    pages::FrmWireless1& security() { return program->forms.form<pages::FrmWireless1>(); }
    QStringList visible() { return program->forms.visibleForms(); }
    QStringList messages() {
        QStringList texts;
        for (const forms::RecordedMessage& m : rec.messages->shown)
            texts << m.text;
        return texts;
    }

    forms::RecordingServices rec;
    FakeSegment segment;
    std::unique_ptr<app::Program> program;
};

// How a security control looks: "on" (enabled, in its enabled colour), "off" (disabled and grey) or
// "?" for anything else.
template <class Control> std::string look(const Control& control, const QColor& onColour) {
    if (control.isEnabled() && control.backColor() == onColour)
        return "on";
    if (!control.isEnabled() && control.backColor() == forms::colors::lightGrey())
        return "off";
    return "?";
}

} // namespace lumen::test
