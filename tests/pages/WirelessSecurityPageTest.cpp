// The wireless security page: the key-length rule kept in step with the lists, and the key checks
// of Next.

#include "WirelessFixture.h"

namespace lumen::test {
namespace {

class WirelessSecurityTest : public WirelessTest {
protected:
    // Loads both pages and puts the user on the security page with these lists and keys.
    pages::FrmWireless1& page(int encryption, int format, const std::array<QString, 5>& keys) {
        network().CmdNext->click();
        pages::FrmWireless1& sec = security();
        sec.ComEncryptionMode->setListIndex(encryption);
        sec.ComKeyFormat->setListIndex(format);
        for (int k = 1; k <= 5; ++k)
            sec.txtWirelessWepKey(k).setText(keys[k - 1]);
        return sec;
    }
};

struct KeyCase {
    const char* what;
    int encryption, format;
    QString key;
    bool accepted;
};

class KeyCheck : public WirelessSecurityTest, public ::testing::WithParamInterface<KeyCase> {};

// The key goes into box 3, which the camera's security mode (WEP) enables.
TEST_P(KeyCheck, Next) {
    const KeyCase c = GetParam();
    pages::FrmWireless1& sec = page(c.encryption, c.format, {"", "", c.key, "", ""});
    sec.CmdNext->click();
    if (c.accepted) {
        EXPECT_TRUE(rec.messages->shown.empty());
        EXPECT_EQ(visible(), QStringList{"FrmSetupEnd"});
        EXPECT_EQ(sec.txtWirelessWepKey(3).text(), c.key);
        return;
    }
    EXPECT_EQ(messages(), QStringList{"Invalid WEP Key."});
    EXPECT_EQ(rec.messages->shown[0].style, forms::msgbox::Critical);
    EXPECT_EQ(sec.txtWirelessWepKey(3).text(), "");
    EXPECT_EQ(visible(), QStringList{"FrmWireless1"});
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCheck,
    ::testing::Values(
        KeyCase{"hex64_10", 1, 0, "0123456789", true}, KeyCase{"hex64_9", 1, 0, "012345678", false},
        KeyCase{"hex64_hex_digits", 1, 0, "09afAF19bE", true}, KeyCase{"hex64_G", 1, 0, "012345678G", false},
        KeyCase{"hex64_underscore", 1, 0, "01234567_9", false}, KeyCase{"hex64_z", 1, 0, "ABCDEF012z", false},
        KeyCase{"hex64_space", 1, 0, "01234 6789", false}, KeyCase{"hex64_hyphen", 1, 0, "01234-6789", false},
        KeyCase{"ascii128_13", 2, 1, "abcdefghijk m", true}, KeyCase{"ascii128_5", 2, 1, "abcde", false},
        KeyCase{"ascii128_26", 2, 1, QString(26, 'a'), false},
        KeyCase{"ascii128_above_ff", 2, 1, QString(12, 'a') + QChar(0x4E2D), false},
        KeyCase{"tkip_ascii_8", 3, 1, "12345678", true},
        KeyCase{"tkip_ascii_62", 3, 1, QString(62, '-'), true},
        KeyCase{"tkip_ascii_63", 3, 1, QString(63, '~'), true},
        KeyCase{"tkip_ascii_7", 3, 1, "1234567", false},
        KeyCase{"tkip_ascii_64", 3, 1, QString(64, 'a'), false},
        KeyCase{"tkip_hex_64", 3, 0, QString(64, 'f'), true},
        KeyCase{"tkip_hex_63", 3, 0, QString(63, 'f'), false}, KeyCase{"none_ascii_5", 0, 1, "a b c", true},
        KeyCase{"none_hex_64", 0, 0, QString(64, '0'), true}, KeyCase{"none_ascii_7", 0, 1, "abcdefg", false},
        KeyCase{"no_format", 1, -1, "0123456789", false}, KeyCase{"no_format_empty", 1, -1, "", true},
        // Too long for the engine to check: counted as not valid.
        KeyCase{"ascii_600", -1, 1, QString(600, 'a'), false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.what); });

// Only the first failing key is reported and emptied; the focus stays where it was.
TEST_F(WirelessSecurityTest, TwoFailingKeysAreReportedInOrder) {
    pages::FrmWireless1& sec = page(1, 0, {"0123456789", "bad", "", "bad too", "ABCDEF0123"});
    sec.txtWirelessWepKey(1).setFocus();
    sec.CmdNext->click();
    EXPECT_EQ(messages(), QStringList{"Invalid WEP Key."});
    EXPECT_EQ(sec.txtWirelessWepKey(2).text(), "");
    EXPECT_EQ(sec.txtWirelessWepKey(4).text(), "bad too");
    EXPECT_EQ(QApplication::focusWidget(), &sec.txtWirelessWepKey(1));
    EXPECT_EQ(rec.keys->sent.size(), 1u);

    sec.CmdNext->click();
    EXPECT_EQ(messages(), (QStringList{"Invalid WEP Key.", "Invalid WEP Key."}));
    EXPECT_EQ(sec.txtWirelessWepKey(4).text(), "");
    EXPECT_EQ(visible(), QStringList{"FrmWireless1"});

    sec.CmdNext->click();
    EXPECT_EQ(rec.messages->shown.size(), 2u);
    EXPECT_EQ(visible(), QStringList{"FrmSetupEnd"});
    EXPECT_EQ(sec.txtWirelessWepKey(1).text(), "0123456789");
    EXPECT_EQ(sec.txtWirelessWepKey(5).text(), "ABCDEF0123");
}

// The lists' handlers keep the limit in step, whether the user or the code changes them; a limit
// only stops typing, so a longer text already in a box stays (and Next rejects it).
TEST_F(WirelessSecurityTest, KeyLengthFollowsTheLists) {
    pages::FrmWireless1& sec = page(2, 0, {QString(26, 'a'), "", "", "", ""});
    EXPECT_EQ(sec.txtWirelessWepKey(1).maxTypedLength(), 26);
    sec.ComEncryptionMode->userChoose(1);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(sec.txtWirelessWepKey(k).maxTypedLength(), 10);
    EXPECT_EQ(sec.txtWirelessWepKey(1).text(), QString(26, 'a'));
    sec.ComKeyFormat->userChoose(1);
    EXPECT_EQ(sec.txtWirelessWepKey(2).maxTypedLength(), 5);
    sec.txtWirelessWepKey(2).userType("abcdefgh");
    EXPECT_EQ(sec.txtWirelessWepKey(2).text(), "abcde");
    sec.ComEncryptionMode->userChoose(0); // no rule for "None": the limit stays
    EXPECT_EQ(sec.txtWirelessWepKey(2).maxTypedLength(), 5);
    sec.CmdNext->click();
    EXPECT_EQ(messages(), QStringList{"Invalid WEP Key."});
    EXPECT_EQ(sec.txtWirelessWepKey(1).text(), "");
}

// Under WEP the pre-shared key box is greyed: a key in it that fits no rule is neither checked nor
// emptied, as under None or WPA_PSK the greyed WEP key boxes are not.
TEST_F(WirelessSecurityTest, AGreyedKeyBoxIsLeftAlone) {
    pages::FrmWireless1& sec = page(1, 0, {"0123456789", "", "", "", "no rule fits"});
    ASSERT_FALSE(sec.txtWirelessWepKey(5).isEnabled());
    sec.CmdNext->click();
    EXPECT_TRUE(rec.messages->shown.empty());
    EXPECT_EQ(visible(), QStringList{"FrmSetupEnd"});
    EXPECT_EQ(sec.txtWirelessWepKey(5).text(), "no rule fits");
    EXPECT_EQ(sec.keyForCamera(5), state().CamWlanKey5);
    EXPECT_EQ(sec.keyForCamera(1), "0123456789");
}

TEST_F(WirelessSecurityTest, BackShowsTheNetworkPage) {
    pages::FrmWireless1& sec = page(1, 0, {"", "", "", "", ""});
    sec.CmdBack->click();
    EXPECT_EQ(visible(), QStringList{"FrmWireless"});
}

} // namespace
} // namespace lumen::test
