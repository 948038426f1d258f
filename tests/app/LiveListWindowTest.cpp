// The main window's list as it lives on, against the simulator with the windows' work on worker
// threads: rows as the cameras answer, and refreshes that change rows where they are.

#include "SegmentFixture.h"
#include "app/RefreshSettings.h"

#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimerEvent>

namespace lumen::test {
namespace {

QString macOf(int n) {
    return QStringLiteral("00:05:5D:00:01:%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

// `count` cameras at 192.168.0.101 and up, and one more (number 99) unplugged.
nlohmann::json segmentOf(int count) {
    nlohmann::json cameras = nlohmann::json::array();
    for (int n = 1; n <= count; ++n)
        cameras.push_back({{"mac", macOf(n).toStdString()}, {"ip", "192.168.0." + std::to_string(100 + n)}});
    cameras.push_back({{"mac", macOf(0x99).toStdString()}, {"ip", "192.168.0.99"}, {"present", false}});
    return {{"cameras", cameras}};
}

class LiveListTest : public SegmentTest {
protected:
    // The refresh interval has passed.
    void tick() {
        ASSERT_TRUE(main().TmrRefresh->isActive());
        QTimerEvent elapsed(main().TmrRefresh->timerId());
        QCoreApplication::sendEvent(main().TmrRefresh, &elapsed);
    }
    QString marks(int row) { return main().List->CellText(row, 3); }
};

TEST_F(LiveListTest, RowsAppearAsTheCamerasAnswerAndTheListEndsAsTheSearchFoundIt) {
    startOn(segmentOf(3));
    const Rows found = rows();
    ASSERT_EQ(found.size(), 3u);
    rec.executor->onWorkerThreads = true;

    main().CmdReSearch->click();
    // The search goes on for its later probes and quiet time well after the cameras answered.
    ASSERT_TRUE(runEventsUntil([&] { return rows().size() == 3 || !main().searching(); }));
    EXPECT_TRUE(main().searching()) << "the rows came only with the end of the search";
    ASSERT_TRUE(runEventsUntil([&] { return !main().searching(); }));
    EXPECT_EQ(rows(), found);
    EXPECT_EQ(main().LblStatus->text(), "3 cameras found. All have an address outside this computer's "
                                        "networks: their web pages cannot be opened until their address is "
                                        "changed.");
}

TEST_F(LiveListTest, ARefreshChangesRowsWhereTheyAreAndKeepsTheSelectionAndTheScrollPosition) {
    startOn(segmentOf(40));
    rec.executor->onWorkerThreads = true;
    main().ChkRefresh->click();
    main().List->userClickRow(30);
    QScrollBar& bar = *main().List->verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "the list should be long enough to scroll";
    bar.setValue(bar.maximum() / 2);
    const int scrolled = bar.value();

    sim->setCamera(macOf(5), std::nullopt, std::nullopt, QStringLiteral("192.168.0.205"));
    sim->setCamera(macOf(0x99), std::nullopt, true);
    tick();
    // The refresh runs in the background: the window is the user's meanwhile.
    EXPECT_TRUE(main().refreshing());
    EXPECT_TRUE(main().List->isEnabled());
    EXPECT_EQ(main().CmdReSearch->text(), "Search");
    ASSERT_TRUE(runEventsUntil([&] { return !main().refreshing(); }));

    ASSERT_EQ(rows().size(), 41u);
    EXPECT_EQ(rows()[4][1], "192.168.0.205");
    EXPECT_EQ(main().List->topLevelItem(4)->toolTip(0), "Was at 192.168.0.105 before.");
    EXPECT_EQ(rows()[40][0], "00 05 5D 00 01 99");
    EXPECT_EQ(marks(40), "new");
    EXPECT_EQ(main().List->SelectedRow(), 30);
    EXPECT_EQ(rows()[30][0], "00 05 5D 00 01 1F");
    EXPECT_EQ(bar.value(), scrolled);
    EXPECT_EQ(state().SelCamMAC, "0.5.93.0.1.31");
}

TEST_F(LiveListTest, NoRefreshWhileAMenuIsOpenOrTheUserTypesInTheList) {
    startOn(segmentOf(2));
    main().ChkRefresh->click();
    sim->setCamera(macOf(0x99), std::nullopt, true);

    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(main().mapToGlobal(QPoint(10, 10)));
    tick();
    EXPECT_EQ(rows().size(), 2u);
    menu.close();

    main().List->setFocus();
    QTest::keyClick(main().List, Qt::Key_A);
    tick();
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(LiveListTest, TheBoxAndTheIntervalAreKeptInTheSettingsFile) {
    rec.settings->setValue(QStringLiteral("list/refreshSeconds"), 30);
    startOn(segmentOf(1));
    EXPECT_EQ(main().ChkRefresh->value(), 0);
    EXPECT_FALSE(main().TmrRefresh->isActive());
    main().ChkRefresh->click();
    EXPECT_EQ(main().ChkRefresh->text(), "Refresh every 30 s");
    EXPECT_EQ(main().TmrRefresh->interval(), 30000);
    EXPECT_TRUE(main().TmrRefresh->isActive());

    // Ticked stays ticked in the next run; an interval out of bounds takes the nearest bound.
    rec.settings->setValue(QStringLiteral("list/refreshSeconds"), 1);
    startProgram();
    EXPECT_EQ(main().ChkRefresh->value(), 1);
    EXPECT_EQ(main().TmrRefresh->interval(), 5000);
    EXPECT_TRUE(main().TmrRefresh->isActive());
    EXPECT_EQ(app::recallRefresh(nullptr).seconds, 15);
    EXPECT_TRUE(app::recallRefresh(nullptr).on);
}

} // namespace
} // namespace lumen::test
