#include "apply/FrmChackPassWord.h"
#include "apply/FrmMessage.h"
#include "kit/GuiTest.h"

#include <gtest/gtest.h>

namespace lumen::test {
namespace {

// Two runs of the program share their settings, as two runs share the user's settings file.
class RememberedLogin : public GuiTest {
protected:
    void nextRun() {
        program.reset();
        settle();
        start();
    }
};

TEST_F(RememberedLogin, TheNextRunStartsWithTheLastAcceptedIDAndNeverAPassword) {
    segment.cameras = {cameraAt(1, "192.168.0.31"), cameraAt(2, "192.168.0.40"), cameraAt(3, "192.168.0.40")};
    segment.cameras[0].adminId = "installer";
    segment.cameras[0].password = "pw1";
    startWizard();
    login("nobody", "pw1"); // refused: nothing remembered
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
    login("installer", "pw1");
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    for (const auto& [key, value] : rec.settings->values)
        EXPECT_FALSE(value.toString().contains("pw1")) << key.toStdString();

    nextRun();
    main().List->userClickRow(0);
    main().CmdWizard->click();
    EXPECT_EQ(account().TxtOldSysAdminID->text(), "installer");
    EXPECT_EQ(account().TxtOldPassword->text(), "");
    EXPECT_EQ(focusName(), "TxtOldPassword");

    // The repair dialog's login starts with it too; its accepted login is the next run's.
    account().CmdBack->click();
    main().List->userClickRow(1);
    main().CmdWizard->click();
    form<apply::FrmMessage>().CmdYes->click();
    auto& check = form<apply::FrmChackPassWord>();
    EXPECT_EQ(check.Text1->text(), "installer");
    EXPECT_EQ(check.TxtPassWord->text(), "");
    check.Text1->userType("admin");
    check.TxtPassWord->userType("admin");
    check.CmdYes->click();
    ASSERT_TRUE(visible().contains("FrmChangeIPAddress"));

    nextRun();
    main().List->userClickRow(0);
    main().CmdWizard->click();
    EXPECT_EQ(account().TxtOldSysAdminID->text(), "admin");
}

} // namespace
} // namespace lumen::test
