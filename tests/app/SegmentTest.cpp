// The main window and the wizard start against the camera simulator, over real UDP on loopback.

#include "Simulator.h"
#include "camera/CameraClient.h"
#include "camera/ClientSettings.h"
#include "kit/GuiTest.h"

namespace lumen::test {
namespace {

class SegmentTest : public GuiTest {
protected:
    void startOn(const nlohmann::json& scenario) {
        sim = std::make_unique<sim::Simulator>(scenario);
        sim->start();
        camera::ClientSettings settings = camera::ClientSettings::segment(sim->host(), sim->port());
        settings.replyTimeoutMs = 100;
        settings.searchQuietMs = 150;
        start([settings] { return std::make_unique<camera::CameraClient>(settings); });
    }
    // The requests a camera received, discovery and probes aside.
    QStringList opsOf(const QString& mac) {
        QStringList ops;
        for (const sim::JournalEntry& entry : sim->journal())
            if (entry.mac == mac)
                ops << entry.op;
        return ops;
    }

    std::unique_ptr<sim::Simulator> sim;
};

const nlohmann::json kSegment = nlohmann::json::parse(R"({
  "cameras": [
    { "mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "items": { "35": "  ", "67": "lobby" } },
    { "mac": "00:05:5D:01:02:04", "ip": "192.168.0.50" },
    { "mac": "00:05:5D:01:02:05", "ip": "192.168.0.50" },
    { "mac": "00:05:5D:01:02:06", "ip": "192.168.0.60", "answers": false },
    { "mac": "00:05:5D:01:02:07", "ip": "192.168.0.70", "model": "KRV-Q271" },
    { "mac": "00:05:5D:01:02:08", "ip": "192.168.0.80", "flags": "0000011100" }
  ]
})");

TEST_F(SegmentTest, ListsTheSegmentAndStartsTheWizardOrTheRepairPrompt) {
    startOn(kSegment);
    using Rows = std::vector<std::array<QString, 3>>;
    ASSERT_EQ(rows(), (Rows{{"00 05 5D 01 02 03", "192.168.0.20", ""},
                            {"00 05 5D 01 02 04", "192.168.0.50", "ok"},
                            {"00 05 5D 01 02 05", "192.168.0.50", "ok"},
                            {"00 05 5D 01 02 06", "192.168.0.60", "ok"}}));

    // A shared address: the repair prompt, and the camera is not contacted.
    main().List->userClickRow(2);
    main().CmdWizard->click();
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    EXPECT_TRUE(opsOf("00:05:5D:01:02:05").isEmpty());
    program->forms.unload("FrmMessage");

    // A camera that does not answer: one read, then the repair prompt.
    main().List->userClickRow(3);
    main().CmdWizard->click();
    EXPECT_EQ(opsOf("00:05:5D:01:02:06"), QStringList{"GetItem 30"});
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    program->forms.unload("FrmMessage");

    // A good camera: every current setting read (the wireless keys wait for the login), the account
    // page open.
    main().List->userClickRow(0);
    main().CmdWizard->click();
    EXPECT_EQ(opsOf("00:05:5D:01:02:03").size(), 14);
    EXPECT_EQ(state().CamDNS1, "0.0.0.0");
    EXPECT_EQ(state().CamWlanESSID, "lobby");
    EXPECT_EQ(state().SelCamMAC, "0.5.93.1.2.3");
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
    EXPECT_TRUE(rec.messages->shown.empty());
}

TEST_F(SegmentTest, CameraThatStopsAnsweringIsReportedNotFatal) {
    startOn(kSegment);
    main().List->userClickRow(0);
    sim->setCamera("00:05:5D:01:02:03", std::nullopt, false);
    main().CmdWizard->click(); // no answer to item 30: the repair prompt, no error
    EXPECT_EQ(visible(), (QStringList{"FrmMain", "FrmMessage"}));
    EXPECT_EQ(rec.pointer->current(), forms::Pointer::Default);
}

} // namespace
} // namespace lumen::test
