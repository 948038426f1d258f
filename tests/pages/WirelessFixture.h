#pragma once
// The wireless pages on their own: the program (not started) with the wizard state filled as the
// wizard start and the account page leave it for a wireless camera.

#include "forms/Colors.h"
#include "kit/GuiTest.h"
#include "pages/FrmWireless.h"
#include "pages/FrmWireless1.h"

#include <QApplication>

namespace lumen::test {

class WirelessTest : public GuiTest {
protected:
    WirelessTest() {
        create();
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
    // Shows the wireless network page, creating (and loading) it when it does not exist.
    pages::FrmWireless& network() {
        program->forms.show(pages::FrmWireless::Name);
        return program->forms.form<pages::FrmWireless>();
    }
    pages::FrmWireless1& security() { return form<pages::FrmWireless1>(); }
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
