// The main window's interface chooser: where Search goes, remembered between runs, the command line's
// --interface first, and no choice on a simulated segment.

#include "kit/GuiTest.h"

#include <QHostAddress>

namespace lumen::test {
namespace {

// This computer has eth0 and eth1, a camera cabled to each. Two runs share their settings, as two
// runs share the user's settings file.
class InterfaceChooser : public GuiTest {
protected:
    InterfaceChooser() {
        rec.network->list = {{"eth0", QHostAddress("10.0.0.9")}, {"eth1", QHostAddress("10.1.0.9")}};
        segment.cameras = {cameraAt(1, "10.0.0.1"), cameraAt(2, "10.1.0.2")};
        segment.cameras[1].interfaceName = "eth1";
    }
    // A new run of the program; `commandLine` as --interface gave them.
    void nextRun(const QStringList& commandLine = {}) {
        program.reset();
        settle();
        rec.network->choice = commandLine;
        start();
    }
    QStringList items() {
        QStringList texts;
        for (int i = 0; i < main().CboInterface->count(); ++i)
            texts << main().CboInterface->itemText(i);
        return texts;
    }
    QString shown() { return main().CboInterface->currentText(); }
};

TEST_F(InterfaceChooser, SearchGoesOutOfTheChosenInterfaceAloneAndTheNextRunStartsThere) {
    start();
    EXPECT_EQ(items(), (QStringList{"All interfaces", "eth0 (10.0.0.9)", "eth1 (10.1.0.9)"}));
    EXPECT_EQ(shown(), "All interfaces");
    EXPECT_EQ(rows().size(), 2u);

    main().CboInterface->userChoose(2);
    EXPECT_EQ(rows(), (Rows{{"00 05 5D 01 02 02", "10.1.0.2", "ok"}}));
    EXPECT_EQ(main().LblStatus->text(),
              "1 camera found. Its address is outside this computer's networks: its "
              "web page cannot be opened until its address is changed.");
    // The wizard's own instance talks where the list came from.
    main().List->userClickRow(0);
    main().CmdWizard->click();
    EXPECT_EQ(visible(), QStringList{"FrmSetPassword"});
    account().CmdBack->click();

    nextRun();
    EXPECT_EQ(shown(), "eth1 (10.1.0.9)");
    EXPECT_EQ(rows().size(), 1u);
    main().CboInterface->userChoose(0);
    EXPECT_EQ(rows().size(), 2u);
    nextRun();
    EXPECT_EQ(shown(), "All interfaces");
}

TEST_F(InterfaceChooser, TheRunStartsWithTheCommandLineElseTheRememberedInterfaceWhileItIsThere) {
    struct Case {
        const char* why;
        QStringList remembered;  // chosen in the window by an earlier run
        QStringList commandLine; // --interface
        bool eth1Gone;
        QString shown;
        QStringList searched;
    };
    const Case cases[] = {
        {"remembered", {"eth1"}, {}, false, "eth1 (10.1.0.9)", {"eth1"}},
        // A USB adapter unplugged since: every interface, without a word, and still remembered.
        {"remembered but gone", {"eth1"}, {}, true, "All interfaces", {}},
        {"the command line wins", {"eth1"}, {"eth0"}, false, "eth0 (10.0.0.9)", {"eth0"}},
        {"several on the command line", {}, {"eth0", "eth1"}, false, "eth0, eth1", {"eth0", "eth1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rec.settings->values.clear();
        if (!c.remembered.isEmpty())
            rec.settings->setValue("search/interfaces", c.remembered);
        if (c.eth1Gone)
            rec.network->list.pop_back();
        nextRun(c.commandLine);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(rec.network->chosen(), c.searched);
        EXPECT_EQ(static_cast<qsizetype>(rows().size()), c.searched.isEmpty() ? 2 : c.searched.size());
        EXPECT_EQ(rec.settings->value("search/interfaces").toStringList(), c.remembered);
        if (c.eth1Gone)
            rec.network->list.push_back({"eth1", QHostAddress("10.1.0.9")});
    }
}

TEST_F(InterfaceChooser, OnASimulatedSegmentItNamesTheSegmentAndCannotBeChanged) {
    rec.settings->setValue("search/interfaces", QStringList{"eth1"});
    rec.network->segmentName = "127.0.0.1:5100";
    rec.network->list.clear();
    start();
    EXPECT_EQ(items(), QStringList{"Camera simulator at 127.0.0.1:5100"});
    EXPECT_FALSE(main().CboInterface->isEnabled());
    EXPECT_EQ(rec.network->chosen(), QStringList{});
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(rec.settings->value("search/interfaces").toStringList(), QStringList{"eth1"});
}

} // namespace
} // namespace lumen::test
