#include "kit/GuiTest.h"

namespace lumen::test {
namespace {

class ConfirmationPageTest : public GuiTest {
protected:
    void SetUp() override {
        FakeCamera camera = cameraAt(1, "10.0.0.7");
        camera.password = "pass123";
        camera.items = {{30, "1"}, {35, ""}, {36, "10.0.0.2"}};
        segment.cameras = {camera};
        startWizard();
    }
    // Label order: ID, password, IP, subnet, DNS 1, DNS 2.
    QStringList labels() {
        QStringList texts;
        for (const forms::Label* label :
             {confirmation().LblID, confirmation().LblPassword, confirmation().LblIP,
              confirmation().LblSubnet, confirmation().LblDNS1, confirmation().LblDNS2})
            texts << label->text();
        return texts;
    }
};

TEST_F(ConfirmationPageTest, SummaryShowsTheLoginAndThePendingAddresses) {
    login("admin", "pass123");
    address().TxtSubnetMask->userType("255.255.0.0");
    address().CmdNext->click();
    ASSERT_EQ(visible(), QStringList{"FrmsetLanEnd"});
    // Seven stars for the seven characters of "pass123".
    EXPECT_EQ(labels(), (QStringList{"admin", "*******", "10.0.0.7", "255.255.0.0", "0.0.0.0", "10.0.0.2"}));
}

TEST_F(ConfirmationPageTest, PasswordStarsFollowTheNewPasswordWhenItChanges) {
    login("admin", "pass123", "ab");
    address().CmdNext->click();
    // With a new password the stars count its length instead, 2 for "ab".
    EXPECT_EQ(confirmation().LblPassword->text(), "**");
}

TEST_F(ConfirmationPageTest, BackWritesNothingAndNextRefreshesTheSummary) {
    login("admin", "pass123");
    address().CmdNext->click();
    newRequests();
    confirmation().CmdBack->click();
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    address().TxtDNS1->userType("9.9.9.9");
    address().CmdNext->click();
    EXPECT_EQ(confirmation().LblDNS1->text(), "9.9.9.9");
    confirmation().close(); // the close box goes back too
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    EXPECT_TRUE(newRequests().isEmpty());
}

TEST_F(ConfirmationPageTest, ACameraThatStopsAnsweringMidwayLeavesThePageOpen) {
    login("admin", "pass123");
    address().CmdNext->click();
    segment.answeredWrites = 3; // 23, 24 and 26 arrive, then silence
    confirmation().CmdRestart->click();
    EXPECT_EQ(newMessages().size(), 1);
    EXPECT_EQ(visible(), QStringList{"FrmsetLanEnd"});
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    // The earlier wizard pages stay loaded too; only a finished sequence unloads them.
    EXPECT_TRUE(program->forms.isLoaded("FrmSetPassword"));
}

} // namespace
} // namespace lumen::test
