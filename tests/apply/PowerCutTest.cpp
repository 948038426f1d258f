// A camera that loses power in the middle of a change, against the camera simulator on loopback: what
// the program then tells the user must be what the camera holds, and doing the job again as the
// message says must finish it.

#include "app/SegmentFixture.h"
#include "apply/FrmChackPassWord.h"
#include "apply/FrmChangeIPAddress.h"
#include "apply/FrmSetupEnd.h"
#include "pages/FrmWireless.h"
#include "pages/FrmWireless1.h"

#include <QElapsedTimer>
#include <string>

namespace lumen::test {
namespace {

const QString Mac = "00:05:5D:01:02:07";
const QString OldIp = "192.168.0.20";
const QString NewIp = "192.168.0.30";
const QString NewMask = "255.255.0.0";
const QString NewDns = "8.8.8.8";
const QString NewPassword = "n3w_pass";
const QString NewNetworkName = "warehouse";
const QString NewKey = "abcdef0123";

enum class Job { Wired, Wireless, Repair };

nlohmann::json segmentWith(Job job, int rebootMs) {
    nlohmann::json camera = {
        {"mac", Mac.toStdString()}, {"ip", OldIp.toStdString()}, {"reboot_ms", rebootMs}};
    if (job == Job::Wireless) {
        camera["wireless"] = 1;
        camera["items"] = {{"65", "5"}, {"66", "2"}, {"67", "office"}, {"68", "0"}, {"69", "7"},
                           {"70", "1"}, {"71", "1"}, {"72", "0"},      {"73", ""},  {"74", "0123456789"}};
    }
    return {{"cameras", {camera}}};
}

class PowerCutTest : public SegmentTest {
protected:
    // Searches until the camera is listed again (it is silent while it boots); its row.
    int rowOfCamera() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            const Rows listed = rows();
            for (std::size_t row = 0; row < listed.size(); ++row)
                if (listed[row][0] == "00 05 5D 01 02 07")
                    return static_cast<int>(row);
            main().CmdReSearch->click();
        }
        return -1;
    }
    // The whole job once, as the user does it: the wizard with a new password, address, mask and DNS
    // (and network name), or the address repair to the new address.
    void runJob(Job job, const QString& password) {
        const int row = rowOfCamera();
        ASSERT_GE(row, 0) << "the camera is not listed";
        main().List->userClickRow(row);
        if (job == Job::Repair) {
            program->forms.show(apply::FrmChackPassWord::Name);
            auto& check = form<apply::FrmChackPassWord>();
            check.Text1->userType("admin");
            check.TxtPassWord->userType(password);
            check.CmdYes->click();
            ASSERT_EQ(visible(), (QStringList{"FrmChangeIPAddress", "FrmMain"}));
            auto& repair = form<apply::FrmChangeIPAddress>();
            repair.Text1->userType(NewIp);
            repair.Text2->userType(NewMask);
            repair.Text3->userType("192.168.0.1");
            repair.CmdOk->click();
            return;
        }
        main().CmdWizard->click();
        ASSERT_EQ(visible(), QStringList{"FrmSetPassword"});
        login("admin", password, NewPassword);
        ASSERT_EQ(visible(), QStringList{"FrmSetIPAddress"}) << messages().join("\n").toStdString();
        address().TxtIPAddress->userType(NewIp);
        address().TxtSubnetMask->userType(NewMask);
        address().TxtDNS1->userType(NewDns);
        address().CmdNext->click();
        if (job == Job::Wired) {
            ASSERT_EQ(visible(), QStringList{"FrmsetLanEnd"});
            confirmation().CmdRestart->click();
            return;
        }
        ASSERT_EQ(visible(), QStringList{"FrmWireless"});
        form<pages::FrmWireless>().txtWlanESSID->userType(NewNetworkName);
        form<pages::FrmWireless>().CmdNext->click();
        form<pages::FrmWireless1>().txtWirelessWepKey(2).userType(NewKey);
        form<pages::FrmWireless1>().CmdNext->click();
        ASSERT_EQ(visible(), QStringList{"FrmSetupEnd"});
        form<apply::FrmSetupEnd>().CmdRestart->click();
    }
    // Everything the user asked for, on the camera itself.
    void expectEverythingTaken(Job job) {
        const auto camera = sim->camera(Mac);
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->ip, NewIp);
        EXPECT_EQ(camera->mask, NewMask);
        if (job == Job::Repair)
            return;
        EXPECT_TRUE(sim->passwordIs(Mac, NewPassword));
        EXPECT_EQ(camera->items.at(35), NewDns);
        if (job == Job::Wireless) {
            EXPECT_EQ(camera->items.at(67), NewNetworkName);
            EXPECT_EQ(camera->items.at(75), NewKey);
        }
    }
};

// Each row cuts the power right after one request of the job. The camera boots for longer than the
// client's tries last (a real camera takes many seconds), or, in the rows with a short boot, within
// them, so that the client's next request meets a camera that has forgotten its session.
struct Cut {
    const char* name;
    Job job;
    const char* after;
    int rebootMs;
    const char* heldIp; // where the camera answers once it is back
    QStringList said;   // words the one message must say
};

void PrintTo(const Cut& cut, std::ostream* out) {
    *out << cut.name;
}

const QString OldAccount = "It still has its old administrator account: log in with the old ID and password.";

class PowerCuts : public PowerCutTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(PowerCuts, TheMessageSaysWhatTheCameraHoldsAndASecondRunFinishesTheJob) {
    const Cut& cut = GetParam();
    startOn(segmentWith(cut.job, cut.rebootMs));
    sim->powerCutAfter(Mac, cut.after);
    runJob(cut.job, "admin");

    const QStringList said = newMessages();
    const auto camera = sim->camera(Mac);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->ip, cut.heldIp);
    ASSERT_EQ(said.size(), 1) << said.join("\n").toStdString();
    const QString& message = said[0];
    EXPECT_TRUE(message.contains(camera->ip)) << message.toStdString();
    for (const QString& words : cut.said)
        EXPECT_TRUE(message.contains(words)) << message.toStdString() << "\nlacks: " << words.toStdString();
    // A camera still on its old account is said to be, and one said to be is.
    const bool oldAccountSaid = message.contains(OldAccount);
    if (cut.job != Job::Repair) {
        EXPECT_EQ(oldAccountSaid, sim->passwordIs(Mac, "admin")) << message.toStdString();
    }
    // The list that reopened shows the camera where it is.
    EXPECT_EQ(visible(), QStringList{"FrmMain"});

    // The user does the job again, logging in with the password the message names.
    startProgram();
    runJob(cut.job, oldAccountSaid || cut.job == Job::Repair ? "admin" : NewPassword);
    EXPECT_EQ(newMessages(), QStringList{});
    expectEverythingTaken(cut.job);
}

INSTANTIATE_TEST_SUITE_P(
    MidChange, PowerCuts,
    ::testing::Values(
        // (a) The account change answered, then lost with the power: the address not written yet.
        Cut{"WiredAfterTheAccount",
            Job::Wired,
            "ChangeAccount",
            3000,
            "192.168.0.20",
            {"stopped answering", "It now answers at 192.168.0.20",
             "administrator password, IP address, subnet mask, DNS 1.", OldAccount}},
        // (b) The new address took at once and stays; everything else waited for the restart.
        Cut{"WiredAfterTheAddress",
            Job::Wired,
            "SetItem 24",
            3000,
            "192.168.0.30",
            {"stopped answering", "It now answers at 192.168.0.30",
             "administrator password, subnet mask, DNS 1.", OldAccount}},
        // (c) Every item written, the power gone just before the restart request.
        Cut{"WiredBeforeTheRestart",
            Job::Wired,
            "SetItem 29",
            3000,
            "192.168.0.30",
            {"stopped answering", "It now answers at 192.168.0.30",
             "administrator password, subnet mask, DNS 1.", OldAccount}},
        Cut{"WirelessBeforeTheRestart",
            Job::Wireless,
            "SetItem 63",
            3000,
            "192.168.0.30",
            {"stopped answering", "It now answers at 192.168.0.30", "SSID", "WEP key 2", OldAccount}},
        // A short boot: the client logs in again with the account that still holds and the sequence
        // runs to its restart; what the cut took is read back afterwards.
        Cut{"WiredAfterTheAccountShortBoot",
            Job::Wired,
            "ChangeAccount",
            300,
            "192.168.0.30",
            {"is back at 192.168.0.30", "did not take these settings: administrator password.", OldAccount}},
        Cut{"WiredBeforeTheRestartShortBoot",
            Job::Wired,
            "SetItem 29",
            300,
            "192.168.0.30",
            {"is back at 192.168.0.30", "administrator password, subnet mask, DNS 1.", OldAccount}},
        // The wireless keys are read back with the old account, so a lost key is named too.
        Cut{"WirelessBeforeTheRestartShortBoot",
            Job::Wireless,
            "SetItem 63",
            300,
            "192.168.0.30",
            {"is back at 192.168.0.30", "SSID", "WEP key 2", OldAccount}},
        // (d) The repair's new address, lost before its restart.
        Cut{"RepairBeforeTheRestart",
            Job::Repair,
            "SetNetwork",
            3000,
            "192.168.0.20",
            {"stopped answering", "It now answers at 192.168.0.20", "IP address, subnet mask."}},
        // The restart request still went through, after a login again: back at the old address.
        Cut{"RepairBeforeTheRestartShortBoot",
            Job::Repair,
            "SetNetwork",
            300,
            "192.168.0.20",
            {"did not come back at its new address 192.168.0.30", "it answers at 192.168.0.20",
             "IP address, subnet mask."}}),
    [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumen::test
