// The live list: refreshes merged into stable rows, and the changes a script is told.

#include "tasks/LiveList.h"
#include "camera/Addresses.h"

#include <gtest/gtest.h>

namespace lumen::tasks {
namespace {

// Builds a found camera that differs from the others only in the last MAC byte and its address.
// Mask and model are the same for every device, so between refreshes an address move is the only
// field change that can be reported.
camera::FoundDevice device(uint8_t last, const char* ip) {
    camera::FoundDevice d;
    d.mac = {0x00, 0x05, 0x5D, 0x00, 0x00, last};
    d.ip = QString::fromLatin1(ip);
    d.mask = QStringLiteral("255.255.255.0");
    d.model = QStringLiteral("KRV-612");
    return d;
}

// "added 01", "changed 02 ip 192.168.0.20>192.168.0.50", "gone 03", "clash 192.168.0.50 01 02".
std::vector<std::string> said(const std::vector<ListChange>& changes) {
    // Each change becomes one line that names its camera by the last two characters of the colon
    // MAC, which are enough because device() varies only the last byte. A clash line lists its
    // cameras in the order of c.macs, so the expected strings also check that order.
    std::vector<std::string> lines;
    for (const ListChange& c : changes) {
        const QString last = camera::colonMac(c.device.mac).right(2);
        switch (c.kind) {
        case ListChange::Kind::Added:
            lines.push_back("added " + last.toStdString());
            break;
        case ListChange::Kind::Changed: {
            std::string line = "changed " + last.toStdString();
            for (const ListChange::Field& f : c.fields)
                line +=
                    " " + f.name.toStdString() + " " + f.before.toStdString() + ">" + f.after.toStdString();
            lines.push_back(line);
            break;
        }
        case ListChange::Kind::Gone:
            lines.push_back("gone " + last.toStdString());
            break;
        case ListChange::Kind::Clash: {
            std::string line = "clash " + c.address.toStdString();
            for (const QString& mac : c.macs)
                line += " " + mac.right(2).toStdString();
            lines.push_back(line);
            break;
        }
        }
    }
    return lines;
}

// A fixed base time, so that at(seconds) reads as a number of seconds after the restart and every
// test compares exact instants.
const QDateTime T0(QDate(2026, 6, 1), QTime(14, 0));

QDateTime at(int seconds) {
    return T0.addSecs(seconds);
}

// Rows in list order, by their last MAC byte, so a test can check that rows keep their place
// across refreshes.
std::vector<std::string> macsOf(const LiveList& live) {
    std::vector<std::string> macs;
    for (const LiveRow& row : live.rows())
        macs.push_back(camera::colonMac(row.device.mac).right(2).toStdString());
    return macs;
}

// A restart keeps the search order (02, 01, 03, not sorted) and reports only the shared address.
// Rows made by a restart do not count as new, even at the restart's own instant.
TEST(LiveList, ARestartIsTheSearchAsItIsWithOnlySharedAddressesMarked) {
    LiveList live;
    const auto changes = live.restart(
        {device(2, "192.168.0.20"), device(1, "192.168.0.30"), device(3, "192.168.0.20")}, at(0));
    EXPECT_EQ(macsOf(live), (std::vector<std::string>{"02", "01", "03"}));
    EXPECT_EQ(said(changes), std::vector<std::string>{"clash 192.168.0.20 02 03"});
    // Row 0 is camera 02, which shares .20 with 03, so its sharingAddress is 2, the number of
    // cameras at that address. Row 1 is camera 01, alone at .30, so its value is 0.
    EXPECT_EQ(live.rows()[0].sharingAddress, 2);
    EXPECT_EQ(live.rows()[1].sharingAddress, 0);
    for (const LiveRow& row : live.rows())
        EXPECT_FALSE(row.isNew(at(0)));
}

// One camera's story through the refreshes, as a script sees it, with the rows kept in place.
TEST(LiveList, RefreshesReportJoinsMovesSilencesAndReturns) {
    // Refreshes come every 15 s. Camera 02 moves at 45 and is missed at 60 and 75 without a
    // report. It is reported gone at 90, its third missed refresh. At 120 it comes back and is
    // told as added, not changed.
    LiveList live;
    live.restart({device(1, "192.168.0.21"), device(2, "192.168.0.22")}, at(0));
    struct Refresh {
        int second;
        std::vector<camera::FoundDevice> heard;
        std::vector<std::string> changes;
    };
    const std::vector<Refresh> refreshes = {
        {15, {device(1, "192.168.0.21"), device(2, "192.168.0.22")}, {}},
        {30, {device(3, "192.168.0.23"), device(1, "192.168.0.21"), device(2, "192.168.0.22")}, {"added 03"}},
        {45,
         {device(1, "192.168.0.21"), device(2, "192.168.0.50"), device(3, "192.168.0.23")},
         {"changed 02 ip 192.168.0.22>192.168.0.50"}},
        {60, {device(1, "192.168.0.21"), device(3, "192.168.0.23")}, {}},
        {75, {device(1, "192.168.0.21"), device(3, "192.168.0.23")}, {}},
        {90, {device(1, "192.168.0.21"), device(3, "192.168.0.23")}, {"gone 02"}},
        {105, {device(1, "192.168.0.21"), device(3, "192.168.0.23")}, {}},
        {120,
         {device(1, "192.168.0.21"), device(2, "192.168.0.50"), device(3, "192.168.0.23")},
         {"added 02"}},
    };
    // Each refresh must report exactly the listed changes; the streamed second names the refresh
    // that failed.
    for (const Refresh& r : refreshes)
        EXPECT_EQ(said(live.refresh(r.heard, at(r.second))), r.changes) << "at " << r.second << " s";
    // Camera 03 joined after 01 and 02, and 02 went away and came back, yet the rows stay in the
    // order 01, 02, 03.
    EXPECT_EQ(macsOf(live), (std::vector<std::string>{"01", "02", "03"}));
    // Only the MAC matters for the lookup. The row keeps the address 02 had before its move at 45
    // (.22), even after it was gone and returned at .50.
    EXPECT_EQ(live.row(device(2, "").mac)->previousIp, QStringLiteral("192.168.0.22"));
}

// Camera 02 joins at 15 and is new at 74 but not at 75, so a joined camera counts as new for 60
// seconds.
TEST(LiveList, MarksLastTheirTimeAndASilentCameraIsGreyedFromItsFirstMissedRefresh) {
    LiveList live;
    live.restart({device(1, "192.168.0.21")}, at(0));
    live.refresh({device(1, "192.168.0.21"), device(2, "192.168.0.22")}, at(15));
    const LiveRow& joined = *live.row(device(2, "").mac);
    EXPECT_TRUE(joined.isNew(at(74)));
    EXPECT_FALSE(joined.isNew(at(75)));

    for (int second : {30, 45})
        live.refresh({device(2, "192.168.0.22")}, at(second));
    // Camera 01 has missed the refreshes at 30 and 45 and still counts as answering.
    EXPECT_FALSE(live.notAnswering(*live.row(device(1, "").mac)));
    live.refresh({device(2, "192.168.0.22")}, at(60));
    const LiveRow& silent = *live.row(device(1, "").mac);
    // After a third miss at 60 it is not answering, and silentSince is the first missed refresh
    // (30), not 60.
    EXPECT_TRUE(live.notAnswering(silent));
    EXPECT_EQ(silent.silentSince, at(30));

    // Every row passes the filter: 2 cameras, 1 fresh (02 is new until 75), 1 not answering (01),
    // none sharing.
    const LiveSummary sum = live.summary(at(60), [](const LiveRow&) { return true; });
    EXPECT_EQ(sum.cameras, 2);
    EXPECT_EQ(sum.fresh, 1);
    EXPECT_EQ(sum.notAnswering, 1);
    EXPECT_EQ(sum.sharing, 0);
}

// When 02 moves onto 01's address, the change is told before the clash it causes. The same state
// at 30 tells nothing.
TEST(LiveList, AClashIsToldOnceWhenItBeginsAndASilentCameraHoldsNoAddress) {
    LiveList live;
    live.restart({device(1, "192.168.0.21"), device(2, "192.168.0.22")}, at(0));
    EXPECT_EQ(
        said(live.refresh({device(1, "192.168.0.21"), device(2, "192.168.0.21")}, at(15))),
        (std::vector<std::string>{"changed 02 ip 192.168.0.22>192.168.0.21", "clash 192.168.0.21 01 02"}));
    EXPECT_TRUE(said(live.refresh({device(1, "192.168.0.21"), device(2, "192.168.0.21")}, at(30))).empty());
    EXPECT_EQ(live.rows()[0].sharingAddress, 2);
    EXPECT_EQ(live.rows()[1].sharingAddress, 2);
    // The second camera falls silent: the address is no longer shared, as far as anyone can tell.
    live.refresh({device(1, "192.168.0.21")}, at(45));
    EXPECT_EQ(live.rows()[0].sharingAddress, 0);
    EXPECT_EQ(live.rows()[1].sharingAddress, 0);
    // Back at the same address: a clash again.
    EXPECT_EQ(said(live.refresh({device(1, "192.168.0.21"), device(2, "192.168.0.21")}, at(60))),
              std::vector<std::string>{"clash 192.168.0.21 01 02"});
}

// heard() merges one answer at once. A new camera at 02's address yields "added" and then the
// clash, a moved camera yields "changed", and an unchanged one yields nothing.
TEST(LiveList, AnAnswerMergedAsItComesIsNotToldAgainWhenItsRefreshEnds) {
    LiveList live;
    live.restart({device(1, "192.168.0.21"), device(2, "192.168.0.22")}, at(0));
    EXPECT_EQ(said(live.heard(device(3, "192.168.0.22"), at(15))),
              (std::vector<std::string>{"added 03", "clash 192.168.0.22 02 03"}));
    EXPECT_EQ(said(live.heard(device(1, "192.168.0.31"), at(15))),
              std::vector<std::string>{"changed 01 ip 192.168.0.21>192.168.0.31"});
    EXPECT_TRUE(said(live.heard(device(2, "192.168.0.22"), at(15))).empty());
    // The refresh that ends the round carries the same answers, so it tells nothing again.
    EXPECT_TRUE(
        said(live.refresh({device(1, "192.168.0.31"), device(2, "192.168.0.22"), device(3, "192.168.0.22")},
                          at(15)))
            .empty());
    // Camera 03 joined through heard() at 15 and is still new at that instant.
    EXPECT_TRUE(live.row(device(3, "").mac)->isNew(at(15)));
}

} // namespace
} // namespace lumen::tasks
