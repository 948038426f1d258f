/*
 * Drives the list's Wizard button against a fake segment of cameras and checks what the start
 * reads and which page it opens. Each test fills segment.cameras, calls start(), selects a row and
 * clicks CmdWizard. It then inspects segment.journal (each request the fake received, as "ip
 * command item"), the shared WizardState from state(), the visible forms, the pointer and the
 * recorded message boxes. The cases cover a normal read, a second start after Back, a shared
 * address, a silent camera, an empty list, unreadable numbers, a failing GetItem and closing the
 * account page.
 */
#include "kit/GuiTest.h"

namespace lumen::test {
namespace {

// A wireless camera whose items hold values the start must copy or normalise; items 74 to 78 hold
// the wireless keys, which the journal below shows are not read at start.
FakeCamera configuredCamera() {
    FakeCamera device = cameraAt(7, "10.0.0.7");
    device.mask = "255.255.255.0";
    device.gateway = "10.0.0.1";
    device.wireless = 1;
    // Item 35 is only spaces and item 36 is padded, so CamDNS1 and CamDNS2 show which value is
    // replaced and which is kept exactly as read.
    device.items = {{30, "1"},  {35, "   "}, {36, " 8.8.8.8 "}, {65, "1"},  {66, "2"},   {67, "office"},
                    {68, "11"}, {69, "0"},   {70, "1"},         {71, "2"},  {72, "0"},   {73, "3"},
                    {74, "k1"}, {75, "k2"},  {76, "k3"},        {77, "k4"}, {78, "psk"}, {79, "x"}};
    return device;
}

TEST_F(GuiTest, WizardStartReadsTheCameraAndOpensTheAccountPage) {
    // An all-zero flags string keeps this camera out of the list, so row 1 is configuredCamera and
    // not camera 2.
    FakeCamera unlisted = cameraAt(1, "10.0.0.1");
    unlisted.flags = "0000000000";
    segment.cameras = {unlisted, cameraAt(2, "10.0.0.2"), configuredCamera()};
    start();
    main().List->selectRow(1);
    main().CmdWizard->click();

    // The reads go in item order 30, 35, 36, 65 to 73, then 79 and 83; 83 is asked for although
    // the fake holds no value for it.
    EXPECT_EQ(segment.journal,
              (QStringList{"10.0.0.7 GetItem 30", "10.0.0.7 GetItem 35", "10.0.0.7 GetItem 36",
                           "10.0.0.7 GetItem 65", "10.0.0.7 GetItem 66", "10.0.0.7 GetItem 67",
                           "10.0.0.7 GetItem 68", "10.0.0.7 GetItem 69", "10.0.0.7 GetItem 70",
                           "10.0.0.7 GetItem 71", "10.0.0.7 GetItem 72", "10.0.0.7 GetItem 73",
                           "10.0.0.7 GetItem 79", "10.0.0.7 GetItem 83"}))
        << "the wireless keys wait for the login's session";
    const app::WizardState& s = state();
    EXPECT_EQ(s.SelCamMAC, "0.5.93.1.2.7");
    EXPECT_EQ(s.SelCamIP, "10.0.0.7");
    EXPECT_EQ(s.SelCamLoginInfo, "login-0.5.93.1.2.7"); // its own row's entry, despite the unlisted device
    EXPECT_EQ(s.CamIPAssignment, "1");
    EXPECT_EQ(s.CamDNS1, "0.0.0.0"); // spaces only
    EXPECT_EQ(s.CamDNS2, " 8.8.8.8 ");
    // The pending DNS values start as copies of the camera's, untrimmed.
    EXPECT_EQ(s.NewDNS1, "0.0.0.0");
    EXPECT_EQ(s.NewDNS2, " 8.8.8.8 ");
    EXPECT_EQ(s.CamWlanEnable, "1");
    // Mode and channel become integers (2 and 11), while enable, security and default key stay
    // strings.
    EXPECT_EQ(s.CamWlanMode, 2);
    EXPECT_EQ(s.CamWlanESSID, "office");
    EXPECT_EQ(s.CamWlanChannel, 11);
    EXPECT_EQ(s.CamWlanSecurity, "1");
    EXPECT_EQ(s.CamWlanDefaultKey, "3");
    // Keys 4 and 5 stay empty because items 77 and 78 are not read at start.
    EXPECT_EQ(s.CamWlanKey4, "");
    EXPECT_EQ(s.CamWlanKey5, "");
    EXPECT_EQ(s.CamIsWireless, 1);
    // The pending address starts from the listed ip, and the mask and gateway from the camera.
    EXPECT_EQ(s.NewIPAddress, "10.0.0.7");
    EXPECT_EQ(s.NewSubnetMask, "255.255.255.0");
    EXPECT_EQ(s.NewGateway, "10.0.0.1");
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
    // The pointer is back to Default once the reads end.
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    EXPECT_TRUE(rec.messages->shown.empty());
}

// Values edited after the first start (ChangePassword -1, a new address) are reset by a second
// start after Back, and the list still has its one row.
TEST_F(GuiTest, WizardStartAgainResetsThePendingValues) {
    segment.cameras = {configuredCamera()};
    start();
    main().List->selectRow(0);
    main().CmdWizard->click();
    state().ChangePassword = -1;
    state().NewIPAddress = "10.9.9.9";
    program->forms.form<pages::FrmSetPassword>().CmdBack->click();
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
    EXPECT_EQ(main().List->RowCount(), 1);

    main().CmdWizard->click();
    EXPECT_EQ(state().ChangePassword, 0);
    EXPECT_EQ(state().NewIPAddress, "10.0.0.7");
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
}

TEST_F(GuiTest, SharedAddressOpensTheRepairPromptWithoutReadingTheCamera) {
    segment.cameras = {cameraAt(1, "10.0.0.5"), cameraAt(2, "10.0.0.5")};
    start();
    main().List->selectRow(1);
    main().CmdWizard->click();
    EXPECT_TRUE(segment.journal.isEmpty());
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    EXPECT_EQ(state().SelCamMAC, "0.5.93.1.2.2");
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
}

// A camera that does not answer gets exactly one read, item 30, and then the FrmMessage prompt
// rather than an error box.
TEST_F(GuiTest, SilentCameraOpensTheRepairPromptAfterOneRead) {
    FakeCamera silent = cameraAt(1, "10.0.0.1");
    silent.answers = false;
    segment.cameras = {silent};
    start();
    main().List->selectRow(0);
    main().CmdWizard->click();
    EXPECT_EQ(segment.journal, QStringList{"10.0.0.1 GetItem 30"});
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    EXPECT_TRUE(rec.messages->shown.empty());
}

// With no rows the click adds nothing to the pointer history and opens nothing.
TEST_F(GuiTest, WizardStartDoesNothingWithAnEmptyList) {
    start();
    const auto pointerChanges = rec.pointer->history.size();
    main().CmdWizard->click();
    EXPECT_EQ(rec.pointer->history.size(), pointerChanges);
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
}

// An unreadable mode counts as 0 (Adhoc); an unreadable channel stays outside the channel list, so the
// wireless page shows no channel instead of "Auto".
TEST_F(GuiTest, UnreadableNumbersAreKeptApart) {
    FakeCamera device = configuredCamera();
    device.items[66] = "";
    device.items[68] = "99999";
    segment.cameras = {device};
    start();
    main().List->selectRow(0);
    main().CmdWizard->click();
    EXPECT_EQ(state().CamWlanMode, 0);
    EXPECT_EQ(state().CamWlanChannel, -1);
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
}

TEST_F(GuiTest, CameraErrorDuringWizardStartIsReported) {
    segment.cameras = {configuredCamera()};
    start();
    main().List->selectRow(0);
    // Failing is set after start(), so the search succeeds and only the wizard's GetItem fails;
    // one message names the command and the list stays on top.
    segment.failing = "GetItem";
    main().CmdWizard->click();
    ASSERT_EQ(rec.messages->shown.size(), 1u);
    EXPECT_EQ(rec.messages->shown[0].text, "The camera did not answer GetItem. Check that it is on.");
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    EXPECT_EQ(visible(), QStringList{"FrmMain"});
}

TEST_F(GuiTest, AccountPageExitAndCloseBoxEndTheProgram) {
    segment.cameras = {configuredCamera()};
    start();
    main().List->selectRow(0);
    main().CmdWizard->click();
    // Closing the account page ends the program exactly once instead of going back to the list.
    program->forms.form<pages::FrmSetPassword>().close();
    EXPECT_EQ(rec.programEnd->ends, 1);
}

} // namespace
} // namespace lumen::test
