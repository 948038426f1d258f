#include "kit/GuiTest.h"

namespace lumen::test {
namespace {

// Fixture for every test in this file; a fatal assertion in SetUp skips the test body, so no test
// runs unless the page was reached.
class AddressPageTest : public GuiTest {
protected:
    void SetUp() override {
        FakeCamera camera = cameraAt(1, "192.168.0.20");
        camera.gateway = "192.168.0.1";
        camera.items = {{30, "1"}, {35, "   "}, {36, "192.168.0.2"}};
        segment.cameras = {camera, cameraAt(2, "192.168.0.30")};
        startWizard();
        login();
        ASSERT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    }
    // Looks the box up by object name; findChild gives nullptr for a name with no child, and the
    // callers dereference the result, so a renamed box crashes the test rather than failing it.
    forms::TextBox* box(const QString& name) { return address().findChild<forms::TextBox*>(name); }
};

TEST_F(AddressPageTest, StartsWithTheCamerasCurrentSettings) {
    EXPECT_EQ(address().TxtIPAddress->text(), "192.168.0.20");
    EXPECT_EQ(address().TxtSubnetMask->text(), "255.255.255.0");
    EXPECT_EQ(address().TxtGateway->text(), "192.168.0.1");
    EXPECT_EQ(address().TxtDNS1->text(), "0.0.0.0");
    EXPECT_EQ(address().TxtDNS2->text(), "192.168.0.2");
    // 15 is the length of the longest dotted quad, 255.255.255.255.
    for (const char* name : {"TxtIPAddress", "TxtSubnetMask", "TxtGateway", "TxtDNS1", "TxtDNS2"})
        EXPECT_EQ(box(name)->maxTypedLength(), 15);
}

// Each row types one text into one box (the others keep the camera's valid values: 192.168.0.20,
// 255.255.255.0, gateway 192.168.0.1) and clicks Next. The rules themselves are in AddressRulesTest.
TEST_F(AddressPageTest, EveryFieldFollowsTheAddressRules) {
    // stored defaults to a null QString, so the check after an accepted Next can tell "no
    // override" from an override of any text.
    struct Case {
        const char* box;
        QString text;
        QString message;             // empty: accepted
        QString stored = {};         // the pending value, when not the text itself
        const char* focus = nullptr; // the box rejected, when not the one typed into
    };
    const QString ip = "IPAddress Is Error", mask = "SubnetMask Is Error", gw = "Gateway Is Error",
                  dns = "DNS Is Error";
    const Case cases[] = {
        {"TxtIPAddress", "192.168.0.254", ""},
        {"TxtIPAddress", "192.168.0.255", ip}, // the subnet's broadcast address
        {"TxtIPAddress", "192.168.0.0", ip},   // and its network address
        {"TxtIPAddress", "127.0.0.1", ip},
        {"TxtIPAddress", "224.0.0.5", ip},
        {"TxtIPAddress", "192.168.0.256", ip},
        {"TxtIPAddress", "300.1.1.1", ip},
        {"TxtIPAddress", "1.2.3", ip},
        {"TxtIPAddress", "1.2.3.4.5", ip},
        {"TxtIPAddress", "a.b.c.d", ip},
        {"TxtIPAddress", "010.1.1.1", ip},
        {"TxtIPAddress", "192.168.00.21", ""},
        {"TxtIPAddress", "00.0.0.0", ip},
        // another subnet, with the old gateway outside it
        {"TxtIPAddress", "10.0.0.5", gw, {}, "TxtGateway"},
        {"TxtIPAddress", "0.0.0.0", ip},
        {"TxtIPAddress", "", ip},
        {"TxtIPAddress", " 10.0.0.5", ip},
        {"TxtIPAddress", "10.0.0.5 ", ip},
        {"TxtIPAddress", "255.255.255.255", ip},
        {"TxtSubnetMask", " 255.255.0.0 ", "", "255.255.0.0"},
        {"TxtSubnetMask", "255.255.255.128", ""},
        {"TxtSubnetMask", "255.0.255.0", mask},
        {"TxtSubnetMask", "255.255.255.255", mask},
        {"TxtSubnetMask", "255.255.255.254", mask},
        // the camera's address becomes the network address of a /30, checked after the mask
        {"TxtSubnetMask", "255.255.255.252", ip, {}, "TxtIPAddress"},
        {"TxtSubnetMask", "0.0.0.0", mask},
        {"TxtSubnetMask", "", mask},
        {"TxtSubnetMask", "  ", mask},
        {"TxtSubnetMask", "256.0.0.0", mask},
        {"TxtSubnetMask", "255.255.255", mask},
        {"TxtGateway", "0.0.0.0", ""},
        {"TxtGateway", "", "", "0.0.0.0"},
        {"TxtGateway", " 192.168.0.2 ", "", "192.168.0.2"},
        {"TxtGateway", "10.0.0.1", gw},
        {"TxtGateway", "192.168.0.20", gw},
        {"TxtGateway", "10.0.0.999", gw},
        {"TxtGateway", "10.0.0", gw},
        {"TxtDNS1", "", "", "0.0.0.0"},
        {"TxtDNS1", "8.8.8.8", ""},
        {"TxtDNS1", "8.8.8.x", dns},
        {"TxtDNS2", " ", "", "0.0.0.0"},
        {"TxtDNS2", "1.1.1.1.", dns},
    };
    // Pointers to members let one loop read the pending field for whichever box a row types into;
    // at() throws for a name not listed, which fails that row.
    const std::map<QString, QString app::WizardState::*> pending = {
        {"TxtIPAddress", &app::WizardState::NewIPAddress},
        {"TxtSubnetMask", &app::WizardState::NewSubnetMask},
        {"TxtGateway", &app::WizardState::NewGateway},
        {"TxtDNS1", &app::WizardState::NewDNS1},
        {"TxtDNS2", &app::WizardState::NewDNS2}};
    // Snapshot taken right after SetUp's login; each row restores both the boxes and the state
    // from it, so no row sees what an earlier one typed or stored.
    const app::WizardState before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " '" + c.text.toStdString() + "'");
        for (const char* name : {"TxtIPAddress", "TxtSubnetMask", "TxtGateway", "TxtDNS1", "TxtDNS2"})
            box(name)->setText(before.*pending.at(name));
        state() = before;
        // An accepted row hides the end page, so the address page is shown again before each row.
        program->forms.show("FrmSetIPAddress");
        box(c.box)->userType(c.text);
        address().CmdNext->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(newMessages().isEmpty());
            EXPECT_EQ(state().*pending.at(c.box), c.stored.isNull() ? c.text : c.stored);
            EXPECT_EQ(visible(), QStringList{"FrmsetLanEnd"});
            program->forms.hide("FrmsetLanEnd");
        } else {
            // A rejected row focuses the typed box unless the row names another one.
            const char* rejected = c.focus ? c.focus : c.box;
            EXPECT_EQ(newMessages(), QStringList{c.message});
            EXPECT_EQ(focusName(), rejected);
            // The whole text of the rejected box is selected, so the user's next keystrokes
            // replace it.
            EXPECT_EQ(box(rejected)->selectedText(), box(rejected)->text());
            EXPECT_EQ(state().*pending.at(c.box), before.*pending.at(c.box));
            EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
        }
        // After either outcome the pointer is back to the default shape.
        EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
    }
}

TEST_F(AddressPageTest, AnEmptyGatewayIsFilledEvenWhenALaterFieldFails) {
    address().TxtGateway->userType("");
    address().TxtDNS2->userType("x");
    address().CmdNext->click();
    EXPECT_EQ(newMessages(), QStringList{"DNS Is Error"});
    EXPECT_EQ(address().TxtGateway->text(), "0.0.0.0");
    EXPECT_EQ(state().NewGateway, "192.168.0.1");
}

// A changed address is a conflict when another listed camera has it (no probe needed) or when a device
// on the network answers at it.
TEST_F(AddressPageTest, AnAddressInUseIsAConflict) {
    // A device not in the camera list that answers at .99; only a probe can find it.
    segment.hosts = {"192.168.0.99"};
    // .30 belongs to the other listed camera and is refused from the list, so the probe list holds
    // only .99 afterwards.
    for (const QString taken : {"192.168.0.30", "192.168.0.99"}) {
        SCOPED_TRACE(taken.toStdString());
        address().TxtIPAddress->userType(taken);
        address().CmdNext->click();
        EXPECT_EQ(newMessages(), QStringList{taken + "\r\n IP conflict !!"});
        EXPECT_EQ(focusName(), "TxtIPAddress");
        EXPECT_EQ(address().TxtIPAddress->selectedText(), taken);
        EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
        EXPECT_EQ(state().NewIPAddress, "192.168.0.20");
        EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    }
    EXPECT_EQ(segment.probes, QStringList{"192.168.0.99"});

    // Silence that could not be made sure of is no proof: refused, and said so.
    segment.unsure = {"192.168.0.98"};
    address().TxtIPAddress->userType("192.168.0.98");
    address().CmdNext->click();
    EXPECT_EQ(newMessages(),
              QStringList{"Nothing answered at 192.168.0.98, but this computer could not make sure "
                          "that no device uses it. Check the network connection and try again, "
                          "or choose another address."});
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    // The unsure address was probed and recorded last; dropping it leaves the final comparison
    // listing only .99 and the free .31.
    segment.probes.removeLast();

    // A free address passes.
    address().TxtIPAddress->userType("192.168.0.31");
    address().CmdNext->click();
    EXPECT_TRUE(newMessages().isEmpty());
    EXPECT_EQ(visible(), QStringList{"FrmsetLanEnd"});
    EXPECT_EQ(segment.probes, (QStringList{"192.168.0.99", "192.168.0.31"}));
}

TEST_F(AddressPageTest, KeepingTheCurrentAddressSkipsTheConflictTest) {
    // Both rows carry the address: the wizard start let the camera through before the list changed.
    // The camera itself answers at it, so a probe would call it taken.
    main().List->setCellText(1, 1, "192.168.0.20 ");
    // The list cell carries a trailing space, yet the unchanged box text still counts as the
    // current address, so no probe is recorded.
    address().CmdNext->click();
    EXPECT_TRUE(newMessages().isEmpty());
    EXPECT_EQ(visible(), QStringList{"FrmsetLanEnd"});
    EXPECT_TRUE(segment.probes.isEmpty());
}

TEST_F(AddressPageTest, TheBoxesKeepWhatWasTypedAcrossBack) {
    address().TxtIPAddress->userType("10.1.1.1");
    address().TxtDNS2->userType("bad");
    // The DNS2 text fails, so neither box is stored; Back and Next must still show both texts as
    // typed.
    address().CmdNext->click(); // rejected: nothing stored
    address().CmdBack->click();
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
    account().CmdNext->click();
    EXPECT_EQ(visible(), QStringList{"FrmSetIPAddress"});
    EXPECT_EQ(address().TxtIPAddress->text(), "10.1.1.1");
    EXPECT_EQ(address().TxtDNS2->text(), "bad");
    // The pending address is still the camera's own, proving the rejected Next stored nothing.
    EXPECT_EQ(state().NewIPAddress, "192.168.0.20");
}

TEST_F(AddressPageTest, AWirelessCameraGoesOnToTheWirelessPage) {
    // The wireless flag is set straight in the wizard state; Next then branches to the wireless
    // page instead of the end page.
    state().CamIsWireless = 1;
    address().CmdNext->click();
    EXPECT_EQ(visible(), QStringList{"FrmWireless"});
}

} // namespace
} // namespace lumen::test
