// The wireless network page: loading both wireless pages from the camera, the security-mode states,
// the network-name check and the way between the pages.

#include "WirelessFixture.h"

namespace lumen::test {
namespace {

using forms::colors::buttonFace;
using forms::colors::windowBackground;

// The looks of the security controls of both pages, in the order of the state table:
// authentication, encryption, key format, default key, WEP keys 1-4, pre-shared key.
std::string securityLooks(pages::FrmWireless& net, pages::FrmWireless1& sec) {
    // Boxes 1 to 4 become one word: the look of box 1 when all four agree, otherwise "mixed". Box
    // 5, the pre-shared key, is reported on its own at the end.
    std::string keys = look(sec.txtWirelessWepKey(1), windowBackground());
    for (int k = 2; k <= 4; ++k)
        if (look(sec.txtWirelessWepKey(k), windowBackground()) != keys)
            keys = "mixed";
    // The two authentication options also become one word. Both enabled in buttonFace give "on";
    // one enabled and one grey give "mixed".
    const std::string auth = look(*net.optAUTHO, buttonFace()) == look(*net.optAUTHS, buttonFace())
                                 ? look(*net.optAUTHO, buttonFace())
                                 : "mixed";
    // This yields six space-separated words. For example, "off off on off off on" means that only
    // encryption and the pre-shared key are enabled.
    return auth + " " + look(*sec.ComEncryptionMode, windowBackground()) + " " +
           look(*sec.ComKeyFormat, windowBackground()) + " " + look(*sec.ComDefaultKey, windowBackground()) +
           " " + keys + " " + look(sec.txtWirelessWepKey(5), windowBackground());
}

// One security value the camera reports, and what loading the pages must show for it.
struct SecurityFromCamera {
    const char* security;
    int mode;          // selected security mode
    const char* looks; // securityLooks after loading
    int maxLength;     // of every key box
};

class SecurityModeFromCamera : public WirelessTest,
                               public ::testing::WithParamInterface<SecurityFromCamera> {};

// The camera's encryption ("2", 128Bit), format ("0", HEX), default key and authentication win over
// the defaults the raised security handler sets.
TEST_P(SecurityModeFromCamera, LoadsBothPages) {
    const SecurityFromCamera c = GetParam();
    // Default key "3" is expected at index 2, since the list is zero-based with key n at n-1.
    // Authentication "1" is expected as the shared option.
    state().CamWlanSecurity = c.security;
    state().CamWlanEncryption = "2";
    state().CamWlanKeyFormat = "0";
    state().CamWlanDefaultKey = "3";
    state().CamWlanAuth = "1";
    pages::FrmWireless& net = network();
    // The security page is loaded along with the network page but stays hidden, as the last check
    // requires.
    pages::FrmWireless1& sec = security();
    EXPECT_EQ(net.ComSecurityMode->ListIndex(), c.mode);
    EXPECT_EQ(securityLooks(net, sec), c.looks);
    EXPECT_TRUE(net.optAUTHS->value());
    EXPECT_EQ(sec.ComEncryptionMode->ListIndex(), 2);
    EXPECT_EQ(sec.ComKeyFormat->ListIndex(), 0);
    EXPECT_EQ(sec.ComDefaultKey->ListIndex(), 2);
    // Every case expects 26, which is keyMaxLength(2, 0), whatever the mode.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(sec.txtWirelessWepKey(k).maxTypedLength(), c.maxLength) << k;
    EXPECT_FALSE(sec.isVisible());
}

// In the " 1" case the security text must match exactly; a leading space is not trimmed. Compare
// the enable flag, where " 1 " still reads as enabled.
INSTANTIATE_TEST_SUITE_P(
    Modes, SecurityModeFromCamera,
    ::testing::Values(SecurityFromCamera{"0", 0, "off off off off off off", 26},
                      SecurityFromCamera{"1", 1, "on on on on on off", 26},
                      SecurityFromCamera{"2", 2, "off off on off off on", 26},
                      // Not a mode: nothing selected, everything stays enabled with its default colour.
                      SecurityFromCamera{"", -1, "on on on on on on", 26},
                      SecurityFromCamera{"3", -1, "on on on on on on", 26},
                      SecurityFromCamera{" 1", -1, "on on on on on on", 26}));

// One security mode the user chooses after loading, together with the key format the camera sent.
struct SecurityChoice {
    int mode;
    int format;
    const char* looks;
    int encryption; // selected by the choice
    int maxLength;
};

class SecurityModeChosen : public WirelessTest, public ::testing::WithParamInterface<SecurityChoice> {};

// The camera loads WEP with 128Bit and shared authentication. The checks below show what the
// user's choice resets and what it keeps.
TEST_P(SecurityModeChosen, SetsBothPages) {
    const SecurityChoice c = GetParam();
    state().CamWlanSecurity = "1";
    state().CamWlanAuth = "1";
    state().CamWlanEncryption = "2"; // 128Bit
    state().CamWlanKeyFormat = QString::number(c.format);
    // Default key "4" must still be index 3 after the choice, so choosing a mode does not reset
    // the default key.
    state().CamWlanDefaultKey = "4";
    // The text of key box 2 must survive the choice, so choosing a mode does not clear keys.
    state().CamWlanKey2 = "keep";
    pages::FrmWireless& net = network();
    pages::FrmWireless1& sec = security();
    net.ComSecurityMode->userChoose(c.mode);
    EXPECT_EQ(securityLooks(net, sec), c.looks);
    // Each choice switches authentication to open, although the camera's "1" loaded the shared
    // option.
    EXPECT_TRUE(net.optAUTHO->value());
    EXPECT_EQ(sec.ComEncryptionMode->ListIndex(), c.encryption);
    EXPECT_EQ(sec.ComKeyFormat->ListIndex(), c.format);
    EXPECT_EQ(sec.ComDefaultKey->ListIndex(), 3);
    EXPECT_EQ(sec.txtWirelessWepKey(2).text(), "keep");
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(sec.txtWirelessWepKey(k).maxTypedLength(), c.maxLength) << k;
}

// WPA_PSK (mode 2) moves encryption to index 3 and the limit to keyMaxLength(3, format): 64 for
// HEX, 63 for ASCII. Under "None" the format 1 row expects 13, the 128Bit ASCII limit that loading
// set.
INSTANTIATE_TEST_SUITE_P(Modes, SecurityModeChosen,
                         ::testing::Values(
                             // "None" leaves the lengths of 128Bit as they were.
                             SecurityChoice{0, 0, "off off off off off off", 0, 26},
                             SecurityChoice{0, 1, "off off off off off off", 0, 13},
                             SecurityChoice{2, 0, "off off on off off on", 3, 64},
                             SecurityChoice{2, 1, "off off on off off on", 3, 63}));

// Shared authentication is clicked first. Choosing WEP then resets it to open and selects 64Bit
// (index 1), so with the fixture's HEX format the limit becomes 10.
TEST_F(WirelessTest, ChoosingWepAfterNoneSelects64BitAndOpen) {
    state().CamWlanSecurity = "0";
    pages::FrmWireless& net = network();
    pages::FrmWireless1& sec = security();
    net.optAUTHS->click();
    net.ComSecurityMode->userChoose(1);
    EXPECT_EQ(securityLooks(net, sec), "on on on on on off");
    EXPECT_TRUE(net.optAUTHO->value());
    EXPECT_EQ(sec.ComEncryptionMode->ListIndex(), 1);
    EXPECT_EQ(sec.txtWirelessWepKey(1).maxTypedLength(), 10);
}

// The fixture's values map as follows. Enable "1" gives optWLanSetE and mode 2 gives
// optConnectionModeI. Channel 6 is at index 6, auth "0" is open, and default key "2" is at index
// 1.
TEST_F(WirelessTest, OptionPairsAndListsFromCameraValues) {
    pages::FrmWireless& net = network();
    EXPECT_TRUE(net.optWLanSetE->value());
    EXPECT_FALSE(net.optWLanSetD->value());
    EXPECT_TRUE(net.optConnectionModeI->value());
    EXPECT_EQ(net.txtWlanESSID->text(), "office");
    EXPECT_EQ(net.CboChannel->ListIndex(), 6);
    EXPECT_TRUE(net.optAUTHO->value());
    EXPECT_EQ(security().ComDefaultKey->ListIndex(), 1);
    EXPECT_EQ(security().txtWirelessWepKey(1).text(), "0123456789");
    // Key boxes mask what is typed with '*'.
    EXPECT_EQ(security().txtWirelessWepKey(1).passwordChar(), QChar('*'));
}

// Values the lists do not hold, or texts that are not numbers: the program goes on, a list selects no
// item rather than a setting the camera does not have (and stands for the camera's own text, which an
// untouched Restart writes back), and an option pair takes its "other" side.
struct OddValue {
    // what names the case, set changes the state before the pages load, and shows checks the
    // loaded pages.
    const char* what;
    std::function<void(app::WizardState&)> set;
    std::function<bool(pages::FrmWireless&, pages::FrmWireless1&)> shows;
};

class OddCameraValue : public WirelessTest, public ::testing::WithParamInterface<OddValue> {};

// Besides the display check, no message box may appear: odd values are shown, never reported.
TEST_P(OddCameraValue, ShowsWhatThePersonExpects) {
    GetParam().set(state());
    pages::FrmWireless& net = network();
    EXPECT_TRUE(GetParam().shows(net, security()));
    EXPECT_TRUE(rec.messages->shown.empty());
}

// Enable reads as on only for "1", spaces around it allowed; "0", "2" and "on" give the disabled
// side. Mode 1 gives optConnectionModeA. Any authentication other than "0", text included, gives
// shared.
INSTANTIATE_TEST_SUITE_P(
    Values, OddCameraValue,
    ::testing::Values(OddValue{"enable 0", [](auto& s) { s.CamWlanEnable = "0"; },
                               [](auto& n, auto&) { return n.optWLanSetD->value(); }},
                      OddValue{"enable 2", [](auto& s) { s.CamWlanEnable = "2"; },
                               [](auto& n, auto&) { return n.optWLanSetD->value(); }},
                      OddValue{"enable text", [](auto& s) { s.CamWlanEnable = "on"; },
                               [](auto& n, auto&) { return n.optWLanSetD->value(); }},
                      OddValue{"enable spaced", [](auto& s) { s.CamWlanEnable = " 1 "; },
                               [](auto& n, auto&) { return n.optWLanSetE->value(); }},
                      OddValue{"mode 1", [](auto& s) { s.CamWlanMode = 1; },
                               [](auto& n, auto&) { return n.optConnectionModeA->value(); }},
                      OddValue{"auth 5", [](auto& s) { s.CamWlanAuth = "5"; },
                               [](auto& n, auto&) { return n.optAUTHS->value(); }},
                      OddValue{"auth text", [](auto& s) { s.CamWlanAuth = "open"; },
                               [](auto& n, auto&) { return n.optAUTHS->value(); }},
                      OddValue{"channel 0", [](auto& s) { s.CamWlanChannel = 0; },
                               [](auto& n, auto&) { return n.CboChannel->ListIndex() == 0; }},
                      OddValue{"channel 11", [](auto& s) { s.CamWlanChannel = 11; },
                               [](auto& n, auto&) { return n.CboChannel->ListIndex() == 11; }},
                      OddValue{"channel 13",
                               [](auto& s) {
                                   // Channels 0 and 11 sit at their own index, but 13 is past the
                                   // list. So nothing is selected and the camera's text "13" is
                                   // kept as the unlisted value.
                                   s.CamWlanChannel = 13;
                                   s.CamWlanChannelText = "13";
                               },
                               [](auto& n, auto&) {
                                   return n.CboChannel->ListIndex() == -1 &&
                                          n.CboChannel->unlistedValue() == "13";
                               }},
                      OddValue{"channel unreadable",
                               [](auto& s) {
                                   // A channel number of -1 with text "a" shows that the unlisted
                                   // value comes from the camera's text, not the number.
                                   s.CamWlanChannel = -1;
                                   s.CamWlanChannelText = "a";
                               },
                               [](auto& n, auto&) {
                                   return n.CboChannel->ListIndex() == -1 &&
                                          n.CboChannel->unlistedValue() == "a";
                               }},
                      OddValue{"security 3", [](auto& s) { s.CamWlanSecurity = "3"; },
                               [](auto& n, auto&) { return n.ComSecurityMode->unlistedValue() == "3"; }},
                      OddValue{"encryption 4", [](auto& s) { s.CamWlanEncryption = "4"; },
                               [](auto&, auto& p) {
                                   // An encryption of "4" is past the list's last item (3), so it
                                   // is kept unlisted as "4".
                                   return p.ComEncryptionMode->ListIndex() == -1 &&
                                          p.ComEncryptionMode->unlistedValue() == "4";
                               }},
                      OddValue{"encryption text", [](auto& s) { s.CamWlanEncryption = "wep"; },
                               [](auto&, auto& p) { return p.ComEncryptionMode->ListIndex() == -1; }},
                      OddValue{"format 2", [](auto& s) { s.CamWlanKeyFormat = "2"; },
                               [](auto&, auto& p) {
                                   // Format "2" is past HEX and ASCII, so it is kept unlisted as
                                   // "2".
                                   return p.ComKeyFormat->ListIndex() == -1 &&
                                          p.ComKeyFormat->unlistedValue() == "2";
                               }},
                      OddValue{"format empty", [](auto& s) { s.CamWlanKeyFormat = ""; },
                               [](auto&, auto& p) { return p.ComKeyFormat->ListIndex() == -1; }},
                      OddValue{"default key empty", [](auto& s) { s.CamWlanDefaultKey = ""; },
                               [](auto&, auto& p) { return p.ComDefaultKey->ListIndex() == 0; }},
                      OddValue{"default key 1", [](auto& s) { s.CamWlanDefaultKey = "1"; },
                               [](auto&, auto& p) { return p.ComDefaultKey->ListIndex() == 0; }},
                      OddValue{"default key 4", [](auto& s) { s.CamWlanDefaultKey = "4"; },
                               [](auto&, auto& p) { return p.ComDefaultKey->ListIndex() == 3; }},
                      OddValue{"default key 0", [](auto& s) { s.CamWlanDefaultKey = "0"; },
                               [](auto&, auto& p) {
                                   // An empty default key and "1" both select index 0. "0" selects
                                   // nothing and is kept as the unlisted value "0"; "5" and
                                   // "Key_2" select nothing.
                                   return p.ComDefaultKey->ListIndex() == -1 &&
                                          p.ComDefaultKey->unlistedValue() == "0";
                               }},
                      OddValue{"default key 5", [](auto& s) { s.CamWlanDefaultKey = "5"; },
                               [](auto&, auto& p) { return p.ComDefaultKey->ListIndex() == -1; }},
                      OddValue{"default key text", [](auto& s) { s.CamWlanDefaultKey = "Key_2"; },
                               [](auto&, auto& p) { return p.ComDefaultKey->ListIndex() == -1; }}),
    [](const ::testing::TestParamInfo<OddValue>& info) {
        // Test names come from what, with each non-alphanumeric character replaced by '_'; for
        // example, "enable spaced" becomes "enable_spaced". The cast to unsigned char keeps a
        // negative char from reaching std::isalnum.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Choosing disabled leaves the security controls in their WEP state and keeps the network name
// editable.
TEST_F(WirelessTest, DisablingTheInterfaceGreysNothing) {
    pages::FrmWireless& net = network();
    net.optWLanSetD->click();
    EXPECT_TRUE(net.optWLanSetD->value());
    EXPECT_FALSE(net.optWLanSetE->value());
    EXPECT_EQ(securityLooks(net, security()), "on on on on on off");
    EXPECT_TRUE(net.txtWlanESSID->isEnabled());
}

// accepted says whether Next moves on to the security page.
struct NetworkName {
    const char* what;
    QString name;
    bool accepted;
};

class NetworkNameRule : public WirelessTest, public ::testing::WithParamInterface<NetworkName> {};

// The name is set with setText rather than typed, so no typing limit shortens it before Next
// checks it.
TEST_P(NetworkNameRule, Next) {
    pages::FrmWireless& net = network();
    net.txtWlanESSID->setText(GetParam().name);
    net.CmdNext->click();
    if (GetParam().accepted) {
        EXPECT_TRUE(rec.messages->shown.empty());
        EXPECT_EQ(visible(), QStringList{"FrmWireless1"});
        EXPECT_EQ(net.txtWlanESSID->text(), GetParam().name); // kept as typed, spaces included
        return;
    }
    // On refusal there is exactly one critical message with the wizard's title and the page stays.
    // Focus returns to the name box with its whole text selected.
    ASSERT_EQ(rec.messages->shown.size(), 1u);
    EXPECT_EQ(rec.messages->shown[0].text, "Invalid Network Name (ESS-ID).");
    EXPECT_EQ(rec.messages->shown[0].style, forms::msgbox::Critical);
    EXPECT_EQ(rec.messages->shown[0].title, app::kMsgTitle);
    EXPECT_EQ(visible(), QStringList{"FrmWireless"});
    EXPECT_EQ(QApplication::focusWidget(), net.txtWlanESSID);
    EXPECT_EQ(net.txtWlanESSID->selectedText(), GetParam().name);
}

// The latin1 case passes while above_ff and just_above_ff (one character 0x100) fail, so
// characters up to 0xFF are valid. Empty and space-padded names pass too.
INSTANTIATE_TEST_SUITE_P(
    Names, NetworkNameRule,
    ::testing::Values(NetworkName{"empty", "", true}, NetworkName{"spaces", "  my net  ", true},
                      NetworkName{"latin1", QString::fromUtf8("caf\xc3\xa9 \xc3\xbf"), true},
                      NetworkName{"above_ff", QString::fromUtf8("office\xe4\xb8\xad"), false},
                      NetworkName{"just_above_ff", QString(QChar(0x100)), false},
                      // Too long for the engine to check: counted as not valid.
                      NetworkName{"600_chars", QString(600, QChar('a')), false}),
    [](const ::testing::TestParamInfo<NetworkName>& info) { return std::string(info.param.what); });

// Values set on both pages must survive Back twice and a return through the address page.
TEST_F(WirelessTest, BackAndNextKeepEveryValue) {
    pages::FrmWireless& net = network();
    net.optWLanSetD->click();
    net.optConnectionModeA->click();
    net.txtWlanESSID->userType("lab");
    net.CboChannel->userChoose(3);
    net.ComSecurityMode->userChoose(2);
    net.CmdNext->click();
    pages::FrmWireless1& sec = security();
    sec.ComKeyFormat->userChoose(1);
    sec.txtWirelessWepKey(5).userType("passphrase");
    sec.CmdBack->click();
    EXPECT_EQ(visible(), QStringList{"FrmWireless"});
    net.CmdBack->click();
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    program->forms.show("FrmWireless"); // the address page's Next
    program->forms.hide("FrmSetIPAddress");
    // Next on the shown-again network page must not reload the camera's values over the user's.
    net.CmdNext->click();

    EXPECT_TRUE(net.optWLanSetD->value());
    EXPECT_TRUE(net.optConnectionModeA->value());
    EXPECT_EQ(net.txtWlanESSID->text(), "lab");
    EXPECT_EQ(net.CboChannel->ListIndex(), 3);
    EXPECT_EQ(net.ComSecurityMode->ListIndex(), 2);
    // Encryption 3 was set by choosing WPA_PSK on the network page, not on the security page.
    EXPECT_EQ(sec.ComEncryptionMode->ListIndex(), 3);
    EXPECT_EQ(sec.ComKeyFormat->ListIndex(), 1);
    EXPECT_EQ(sec.txtWirelessWepKey(5).text(), "passphrase");
    EXPECT_EQ(visible(), QStringList{"FrmWireless1"});
    EXPECT_TRUE(rec.messages->shown.empty());
}

// The account page's Back closes the network page but not the security page; the next run's network
// page sets up the existing security page again from the camera's values.
TEST_F(WirelessTest, ANewRunLoadsBothPagesAfresh) {
    pages::FrmWireless& first = network();
    first.txtWlanESSID->setText("typed");
    first.ComSecurityMode->userChoose(2);
    security().txtWirelessWepKey(5).setText("typed key");
    // Unloading the network page leaves the security page loaded, which the next line asserts. So
    // the second network() must set up an existing security page again.
    program->forms.unload("FrmWireless");
    settle();
    ASSERT_TRUE(program->forms.isLoaded("FrmWireless1"));

    // These camera values change between the runs. The second load must replace the typed name,
    // mode and key with them, and set the limit to 26 for 128Bit HEX.
    state().CamWlanSecurity = "1";
    state().CamWlanEncryption = "2";
    state().CamWlanKey5 = "camera key";
    pages::FrmWireless& second = network();
    pages::FrmWireless1& sec = security();
    EXPECT_EQ(second.txtWlanESSID->text(), "office");
    EXPECT_EQ(second.ComSecurityMode->ListIndex(), 1);
    EXPECT_EQ(securityLooks(second, sec), "on on on on on off");
    EXPECT_EQ(sec.ComEncryptionMode->ListIndex(), 2);
    EXPECT_EQ(sec.txtWirelessWepKey(5).text(), "camera key");
    EXPECT_EQ(sec.txtWirelessWepKey(5).maxTypedLength(), 26);
}

// Exit on the network page must end the program exactly once, as counted by the programEnd
// recorder.
TEST_F(WirelessTest, ExitEndsTheProgram) {
    network().ComExit->click();
    EXPECT_EQ(rec.programEnd->ends, 1);
}

// After Next, closing the security page's window counts as one program end, the same as Exit.
TEST_F(WirelessTest, TheCloseBoxActsLikeExit) {
    network().CmdNext->click();
    security().close();
    EXPECT_EQ(rec.programEnd->ends, 1);
}

} // namespace
} // namespace lumen::test
