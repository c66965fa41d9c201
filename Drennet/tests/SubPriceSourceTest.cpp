#include "AMSPriceFr.h"
#include "subPriceSource.h"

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

// The price server on loopback, a client on it, the manager and the frames' source over it.
// The clock is frozen so update rounds happen only when the test sends them.
struct LiveFeed {
    kx2test::FrozenClock clock;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_TEST_DATA_DIR "/../../testpeer/fixtures/mds_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    std::unique_ptr<TsubPriceSource> source;

    LiveFeed() {
        mds.setUpdateInterval(0);
        EXPECT_TRUE(mds.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        source = std::make_unique<TsubPriceSource>(mgr.get());
        client->Connect();
        EXPECT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        EXPECT_TRUE(mds.server().waitForClients(1));
    }
    ~LiveFeed() {
        source.reset();
        mgr.reset();
        client.reset();
    }
};

}  // namespace

TEST(SubPriceSource, FullQuoteFrameFollowsTheLiveSubscription) {
    LiveFeed feed;
    ASSERT_EQ(TPriceSource::last(), feed.source.get());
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
    EXPECT_TRUE(kx2test::waitUntil([&] { return change() == "+0.35"; })) << change().toStdString();

    // Switching away and freeing the frame leave no listener behind on the manager's items.
    fr->setSymbol("700");
    ASSERT_TRUE(kx2test::waitUntil([&] { return change() == "+2.4"; })) << change().toStdString();
    EXPECT_EQ(item->listenerCount(), 0);
    TsubItem* other = feed.mgr->findItem("00700");
    fr.reset();
    EXPECT_EQ(other->listenerCount(), 0);
}

TEST(SubPriceSource, GroupsAndListRowsComeFromTheManager) {
    LiveFeed feed;
    int owner = 0;
    QStringList members;
    int calls = 0;
    EXPECT_FALSE(feed.source->listOf("HSI", &owner, [&](const QStringList& m) {
        members = m;
        ++calls;
    }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(members, (QStringList{"00005", "00700", "00939", "02800"}));
    // A complete group is answered at once.
    QStringList again;
    EXPECT_TRUE(feed.source->listOf("HSI", &owner, [&](const QStringList& m) { again = m; }));
    EXPECT_EQ(again, members);
    feed.source->cancelList("HSI", &owner);
    EXPECT_EQ(feed.mgr->listOf("HSI", false)->completeCount(), 0);

    QStringList codes;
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
    kx2test::processEventsFor(50);
    EXPECT_EQ(calls, 1);
    feed.source->DeleteOnData(item, &calls);
}
