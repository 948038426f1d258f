// The wireless confirmation page, reached through the whole wizard for a wireless camera: its summary
// and the 21 writes of Restart.

#include "apply/FrmSetupEnd.h"
#include "kit/GuiTest.h"
#include "pages/FrmWireless.h"
#include "pages/FrmWireless1.h"

#include <QApplication>
#include <QKeyEvent>

namespace lumen::test {
namespace {

// Keys pressed with the control focused, one character each.
void pressKeys(QWidget& control, const QString& text) {
    control.setFocus();
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&control, &press);
    }
}

class WirelessConfirmationTest : public GuiTest {
protected:
    void SetUp() override {
        startWith({{30, "1"},
                   {35, "10.0.0.1"},
                   {36, ""},
                   {65, "5"},
                   {66, "2"},
                   {67, "office  "},
                   {68, "0"},
                   {69, "7"},
                   {70, "1"},
                   {71, "1"},
                   {72, "0"},
                   {73, ""},
                   {74, "0123456789"},
                   {75, ""},
                   {76, ""},
                   {77, "ab"},
                   {78, ""}});
    }
    // Starts the wizard for a wireless camera with these items and goes on to the wireless network page.
    void startWith(std::map<int32_t, QString> items) {
        FakeCamera camera = cameraAt(1, "10.0.0.7");
        camera.wireless = 1;
        camera.items = std::move(items);
        segment.cameras = {camera};
        startWizard();
        login("admin", "admin");
        address().CmdNext->click();
        ASSERT_EQ(visible(), QStringList{"FrmWireless"});
    }
    pages::FrmWireless& network() { return program->forms.form<pages::FrmWireless>(); }
    pages::FrmWireless1& security() { return program->forms.form<pages::FrmWireless1>(); }
    apply::FrmSetupEnd& summary() { return program->forms.form<apply::FrmSetupEnd>(); }
    void reachSummary() {
        network().CmdNext->click();
        security().CmdNext->click();
        ASSERT_EQ(visible(), QStringList{"FrmSetupEnd"});
    }
    QStringList labels() {
        apply::FrmSetupEnd& page = summary();
        QStringList texts;
        for (const forms::Label* label :
             {page.LblID, page.LblPassword, page.LblIP, page.LblSubnet, page.LblDNS1, page.LblDNS2,
              page.LblWLanSet, page.LblSSID, page.LblChannel})
            texts << label->text();
        for (int k = 1; k <= 5; ++k)
            texts << page.LblWebKey(k).text();
        return texts;
    }
    QStringList writes() {
        QStringList found;
        for (const QString& request : newRequests())
            if (request.contains(" SetItem ") || request.contains(" ChangeAccount "))
                found << request;
        return found;
    }
};

// Key 4 ("ab") does not fit 64Bit/HEX; the check empties it, and the next Next goes on.
TEST_F(WirelessConfirmationTest, UnchangedRestartWritesEveryItemBack) {
    network().CmdNext->click();
    security().CmdNext->click();
    EXPECT_EQ(newMessages(), QStringList{"Invalid WEP Key."});
    security().CmdNext->click();
    ASSERT_EQ(visible(), QStringList{"FrmSetupEnd"});
    EXPECT_EQ(labels(), (QStringList{"admin", "*****", "10.0.0.7", "255.255.255.0", "10.0.0.1", "0.0.0.0",
                                     "Disable", "office  ", "AUTO", "**********", "", "", "", ""}));
    newRequests();
    summary().CmdRestart->click();
    const QString at = "10.0.0.7 ";
    EXPECT_EQ(writes(), (QStringList{at + "ChangeAccount admin",   at + "SetItem 23 0",
                                     at + "SetItem 24 10.0.0.7",   at + "SetItem 26 255.255.255.0",
                                     at + "SetItem 27 10.0.0.254", at + "SetItem 28 10.0.0.1",
                                     at + "SetItem 29 0.0.0.0",
                                     at + "SetItem 50 0", // 65 was "5": anything but 1 is off
                                     at + "SetItem 51 2",          at + "SetItem 52 office  ",
                                     at + "SetItem 53 0",          at + "SetItem 55 1",
                                     at + "SetItem 54 1", // 69 was "7": anything but 0 is Shared
                                     at + "SetItem 56 1",          at + "SetItem 57 0",
                                     at + "SetItem 58 1", // 73 was empty: Key_1
                                     at + "SetItem 59 0123456789", at + "SetItem 60 ",
                                     at + "SetItem 61 ",           at + "SetItem 62 ",
                                     at + "SetItem 63 ",           at + "SetItem 49 "}));
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    for (const char* closed :
         {"FrmSetPassword", "FrmSetIPAddress", "FrmWireless", "FrmWireless1", "FrmSetupEnd"})
        EXPECT_FALSE(program->forms.isLoaded(closed)) << closed;
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
}

TEST_F(WirelessConfirmationTest, AFullChangeArrivesAtTheCamera) {
    network().optWLanSetD->click();
    network().optConnectionModeA->click();
    network().txtWlanESSID->userType("lab");
    network().CboChannel->userChoose(11);
    network().ComSecurityMode->userChoose(2);
    network().CmdNext->click();
    security().ComKeyFormat->userChoose(1);
    security().ComDefaultKey->userChoose(3);
    security().txtWirelessWepKey(5).userType("my pass phrase");
    // Under WPA_PSK the WEP keys sit greyed: neither checked (key 4, "ab", fits no rule) nor changed.
    security().CmdNext->click();
    EXPECT_TRUE(newMessages().isEmpty());
    ASSERT_EQ(visible(), QStringList{"FrmSetupEnd"});
    EXPECT_EQ(labels(), (QStringList{"admin", "*****", "10.0.0.7", "255.255.255.0", "10.0.0.1", "0.0.0.0",
                                     "Disable", "lab", "11", "**********", "", "", "**", "**************"}));

    summary().CmdRestart->click();
    const FakeCamera& camera = segment.cameras[0];
    const std::map<int32_t, QString> expected = {
        {65, "0"}, {66, "1"}, {67, "lab"}, {68, "11"},         {69, "0"},  {70, "2"},
        {71, "3"}, {72, "1"}, {73, "4"},   {74, "0123456789"}, {77, "ab"}, {78, "my pass phrase"}};
    for (const auto& [item, value] : expected)
        EXPECT_EQ(camera.items.at(item), value) << "get-item " << item;
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
}

TEST_F(WirelessConfirmationTest, BackWritesNothingAndTheSummaryFollowsTheChanges) {
    security().txtWirelessWepKey(4).setText("");
    reachSummary();
    newRequests();
    summary().CmdBack->click();
    EXPECT_EQ(visible(), QStringList{"FrmWireless1"});
    security().txtWirelessWepKey(2).userType("abcdef0123");
    security().CmdNext->click();
    EXPECT_EQ(summary().LblWebKey(2).text(), "**********");
    summary().close(); // the close box goes back too
    EXPECT_EQ(visible(), QStringList{"FrmWireless1"});
    EXPECT_TRUE(writes().isEmpty());
}

// Restart closes both wireless pages, so the next run fills them from the camera's new values.
TEST_F(WirelessConfirmationTest, ANewRunAfterRestartLoadsThePagesAfresh) {
    security().txtWirelessWepKey(4).setText("");
    network().txtWlanESSID->setText("renamed");
    reachSummary();
    summary().CmdRestart->click();
    ASSERT_EQ(visible(), QStringList{"FrmMain"});
    main().List->userClickRow(0);
    main().CmdWizard->click();
    login("admin", "admin");
    address().CmdNext->click();
    EXPECT_EQ(network().txtWlanESSID->text(), "renamed");
    EXPECT_EQ(security().txtWirelessWepKey(4).text(), "");
    EXPECT_EQ(security().ComDefaultKey->ListIndex(), 0);
}

// A greyed key box is left alone: what the user typed before the security mode greyed it is dropped,
// and the camera gets back the key it has, even one that fits no rule (key 4, "ab").
TEST_F(WirelessConfirmationTest, GreyedKeyBoxesGiveTheCameraItsOwnKeys) {
    network().CmdNext->click();
    security().txtWirelessWepKey(2).userType("abcdef0123");
    security().CmdBack->click();
    network().ComSecurityMode->userChoose(0);
    reachSummary();
    EXPECT_TRUE(newMessages().isEmpty());
    EXPECT_EQ(security().txtWirelessWepKey(2).text(), "abcdef0123");
    EXPECT_EQ(labels().mid(9), (QStringList{"**********", "", "", "**", ""}));
    newRequests();
    summary().CmdRestart->click();
    const QString at = "10.0.0.7 ";
    EXPECT_EQ(writes().mid(15, 6),
              (QStringList{at + "SetItem 58 1", at + "SetItem 59 0123456789", at + "SetItem 60 ",
                           at + "SetItem 61 ", at + "SetItem 62 ab", at + "SetItem 63 "}));
}

// A camera value that no list item stands for shows no choice, and an untouched Restart gives it back
// to the camera as it was, rather than destroying it.
class CameraValuesOutsideTheLists : public WirelessConfirmationTest {
protected:
    void SetUp() override {
        startWith({{30, "1"},
                   {35, "10.0.0.1"},
                   {36, "0.0.0.0"},
                   {65, "1"},
                   {66, "2"},
                   {67, "office"},
                   {68, "12"},
                   {69, "0"},
                   {70, "3"},
                   {71, "9"},
                   {72, "x"},
                   {73, "7"}});
    }
};

TEST_F(CameraValuesOutsideTheLists, AreWrittenBackUnchanged) {
    EXPECT_EQ(network().CboChannel->ListIndex(), -1);
    EXPECT_EQ(network().CboChannel->unlistedValue(), "12");
    EXPECT_EQ(network().ComSecurityMode->ListIndex(), -1);
    EXPECT_EQ(security().ComEncryptionMode->ListIndex(), -1);
    EXPECT_EQ(security().ComKeyFormat->ListIndex(), -1);
    EXPECT_EQ(security().ComDefaultKey->ListIndex(), -1);
    reachSummary();
    EXPECT_EQ(summary().LblChannel->text(), "12");
    newRequests();
    summary().CmdRestart->click();
    const QString at = "10.0.0.7 ";
    EXPECT_EQ(writes().mid(10, 6),
              (QStringList{at + "SetItem 53 12", at + "SetItem 55 3", at + "SetItem 54 0",
                           at + "SetItem 56 9", at + "SetItem 57 x", at + "SetItem 58 7"}));
}

// Typing into a list picks one of its items (or nothing new); it never leaves the list without one.
TEST_F(WirelessConfirmationTest, TypingIntoAListNeverDeselectsIt) {
    pressKeys(*network().CboChannel, "12");
    pressKeys(*network().ComSecurityMode, "x");
    EXPECT_GE(network().CboChannel->ListIndex(), 0);
    EXPECT_EQ(network().ComSecurityMode->ListIndex(), 1);
    security().txtWirelessWepKey(4).setText("");
    reachSummary();
    EXPECT_EQ(summary().LblChannel->text(), QString::number(network().CboChannel->ListIndex()));
}

} // namespace
} // namespace lumen::test
