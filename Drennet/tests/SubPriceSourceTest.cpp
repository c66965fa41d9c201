/*
 * Runs the price source and the quote frame against a simulated server, so that subscriptions,
 * groups and list rows travel the whole way through the manager. Data comes in later, while events
 * are processed, so tests wait for a visible result before they check the rest. Many of them then
 * count the listeners left on the manager's items, which outlive the frames and owners that
 * registered.
 */
#include "AMSPriceFr.h"
#include "subPriceSource.h"

#include "LiveMdsFeed.h"
#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "WaitUntil.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using LiveFeed = LiveMdsFeed;

}  // namespace

TEST(SubPriceSource, FullQuoteFrameFollowsTheLiveSubscription) {
    LiveFeed feed;
    ASSERT_EQ(TPriceSource::last(), feed.source.get());
    // Held by pointer so that the frame can be destroyed while the manager and its items are still
    // there to be looked at.
    auto fr = std::make_unique<TAMSPriceFr>(nullptr, Normal, 0);
    fr->setSymbol("5");
    EXPECT_EQ(fr->symbol(), "00005");
    auto change = [&] { return fr->LeftPriceGrid->Cells(1, 4).trimmed(); };
    ASSERT_TRUE(kx2test::waitUntil([&] { return change() == "+0.3"; })) << change().toStdString();
    TsubItem* item = feed.mgr->findItem("00005");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(feed.source->stateOf(item), 1);
    EXPECT_EQ(item->listenerCount(), 1);

    feed.mds.sendUpdates();  // last 61.55 against 61.20
    // 61.55 - 61.20 = 0.35, up from 0.3 before the update.
    EXPECT_TRUE(kx2test::waitUntil([&] { return change() == "+0.35"; })) << change().toStdString();

    // Switching away and freeing the frame leave no listener behind on the manager's items.
    fr->setSymbol("700");
    // Waits for the new code's own change, so the switch is complete when the old item is checked.
    ASSERT_TRUE(kx2test::waitUntil([&] { return change() == "+2.4"; })) << change().toStdString();
    EXPECT_EQ(item->listenerCount(), 0);
    // Fetched before the frame goes, to show that its destructor removes the listener.
    TsubItem* other = feed.mgr->findItem("00700");
    fr.reset();
    EXPECT_EQ(other->listenerCount(), 0);
}

struct LayoutCase {
    TAMSPriceMode mode;
    int rows;
    int best;   // row of the best prices
    int sixth;  // row of the sixth depth level, -1 without
    bool trades;
};

TEST(SubPriceSource, FullQuoteLayoutsShowDepthQueueAndTradesFromTheServer) {
    LiveFeed feed;
    feed.mds.setImage(
        "00005",
        "0|00005|20|SEHK|21|HARBOUR BANK|3|61.50|31|61.20|1|61.45|2|61.50|16|100|51|200|52|300|"
        "53|400|54|500|3155|600|3156|700|19|50|61|60|3165|70|55|3|59|7|3136|9|"
        "110|09:29:58 4000 61.45|114|09:30:01 2000 61.50|120|1234,0,5678|121|9001|");
    const LayoutCase cases[] = {
        {Normal, 13, 6, -1, true}, {Enhance1, 18, 6, 13, true}, {Enhance2, 13, 1, 8, false}};
    for (const LayoutCase& c : cases) {
        TAMSPriceFr fr(nullptr, c.mode, 0);
        fr.setShowBrokerQueue(true);
        fr.setSymbol("5");
        rt::TStringGrid* g = fr.RightPriceGrid;
        int d = c.best + 2;
        // All values come in one image, so once the first size is there the other cells can be
        // read without waiting.
        ASSERT_TRUE(kx2test::waitUntil([&] { return !g->Cells(0, d).isEmpty(); })) << c.mode;
        EXPECT_EQ(g->RowCount(), c.rows);
        EXPECT_EQ(g->Cells(0, c.best), "BID");
        EXPECT_EQ(g->Cells(1, c.best), "61.45");
        EXPECT_EQ(g->Cells(0, d + 4), "500");
        EXPECT_EQ(g->CellHint(0, d + 4), "1,500");
        EXPECT_EQ(g->Cells(1, d), "(3)");
        EXPECT_EQ(g->Cells(1, d + 4), "(7)");
        if (c.sixth >= 0) {
            EXPECT_EQ(g->Cells(0, c.sixth), "600");
            // The running total goes on into the deeper levels: 1,500 + 600 + 700 = 2,800 at the
            // seventh.
            EXPECT_EQ(g->CellHint(0, c.sixth + 1), "2,800");
            EXPECT_EQ(g->Cells(2, c.sixth), "70");
            EXPECT_EQ(g->Cells(1, c.sixth), "(9)");
        }
        if (c.trades) {
            // Attributes 110 and 114 are the first and last of five trade slots, shown in rows 1
            // and 5. The layout without trades has its best prices there instead.
            EXPECT_EQ(g->Cells(1, 1), "09:29:58 ");
            EXPECT_EQ(g->Cells(2, 1), "4000");
            EXPECT_EQ(g->Cells(3, 5).trimmed(), "61.5");
        } else {
            EXPECT_EQ(g->Cells(0, 1), "BID");
        }
        EXPECT_EQ(fr.queueGrid->Cells(0, 1), "1234");
        EXPECT_EQ(fr.queueGrid->Cells(0, 3), "5678");
        EXPECT_EQ(fr.queueGrid->Cells(4, 1), "9001");
        EXPECT_EQ(fr.queueGrid->RowCount(), c.mode == Enhance1 ? 16 : 11);
    }
}

TEST(SubPriceSource, GroupsAndListRowsComeFromTheManager) {
    LiveFeed feed;
    int owner = 0;
    QStringList members;
    int calls = 0;
    // False means that the group is not complete yet; the callback follows once the members have
    // come in.
    EXPECT_FALSE(feed.source->listOf("HSI", &owner, [&](const QStringList& m) {
        members = m;
        ++calls;
    }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(members, (QStringList{"00005", "00700", "00939", "02800"}));
    // A complete group is answered at once.
    QStringList again;
    // True means that the callback has already run, which is why the result is compared without
    // waiting.
    EXPECT_TRUE(feed.source->listOf("HSI", &owner, [&](const QStringList& m) { again = m; }));
    EXPECT_EQ(again, members);
    // One call drops both registrations of this owner.
    feed.source->cancelList("HSI", &owner);
    EXPECT_EQ(feed.mgr->listOf("HSI", false)->completeCount(), 0);

    QStringList codes;
    // Rows are handed over one by one, and attribute 0 of a row is its code.
    feed.source->listDataOf("TOPGAIN", &owner,
                            [&](TAttrObject* row, int) { codes << row->getValue(0); });
    ASSERT_TRUE(kx2test::waitUntil([&] { return codes.size() == 3; }));
    // A late listener gets the rows already received at once.
    QStringList late;
    int other = 0;
    feed.source->listDataOf("TOPGAIN", &other,
                            [&](TAttrObject* row, int) { late << row->getValue(0); });
    EXPECT_EQ(late.size(), 3);
    feed.source->cancelListData("TOPGAIN", &owner);
    feed.source->cancelListData("TOPGAIN", &other);
    EXPECT_EQ(feed.mgr->listDataOf("TOPGAIN", false)->rowListenerCount(), 0);
}

TEST(SubPriceSource, EmptyCodesAndForeignItemsAreRefused) {
    TsubPriceSource source(nullptr, false);
    TAttrObject foreign;
    // An item that did not come from this source has state 0, and adding a listener to it is
    // ignored.
    EXPECT_EQ(source.stateOf(&foreign), 0);
    source.AddOnData(&foreign, &source, [](TAttrObject*) {});  // must not crash
    LiveFeed feed;
    EXPECT_EQ(feed.source->symbolOf(""), nullptr);
    // Registering twice for one owner still calls once.
    TAttrObject* item = feed.source->symbolOf("00005");
    int calls = 0;
    feed.source->AddOnData(item, &calls, [&](TAttrObject*) { ++calls; });
    feed.source->AddOnData(item, &calls, [&](TAttrObject*) { ++calls; });
    ASSERT_TRUE(kx2test::waitUntil([&] { return calls > 0; }));
    // Gives a second call time to arrive; checking right after the first would miss it.
    kx2test::processEventsFor(50);
    EXPECT_EQ(calls, 1);
    // The item stays with the manager, so the listener has to go before the counter it refers to.
    feed.source->DeleteOnData(item, &calls);
}
