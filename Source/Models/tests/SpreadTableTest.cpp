#include "MarketTestSupport.h"
#include "SpreadCollection.h"
#include "SpreadTable.h"

#include "rtException.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// The SEHK-like ladder of the examples: 0.001 to 0.25, 0.005 to 0.5, 0.01 to 10, 0.02 to 20,
// 0.05 above.
const QString kSpreadLadder = QStringLiteral("0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05");

TSpreadTable spreadLadder() {
    return TSpreadTable::CreateWithTable("SPREAD_SEHK_1", kSpreadLadder);
}

TEST(SpreadTable, ParsesPairsAndForcesTheLastBound) {
    const TSpreadTable t = spreadLadder();
    ASSERT_EQ(t.BandCount, 5);
    EXPECT_FALSE(t.IsInvalid);
    EXPECT_DOUBLE_EQ(t.Bands[4].Tick, 0.05);
    EXPECT_DOUBLE_EQ(t.Bands[4].Bound, 10000000.0);
    const TSpreadTable one = TSpreadTable::CreateWithTable("X", "1,0.01,5");
    ASSERT_EQ(one.BandCount, 1);
    EXPECT_DOUBLE_EQ(one.Bands[0].Bound, 10000000.0);
    EXPECT_DOUBLE_EQ(one.Bands[0].Tick, 0.01);
    EXPECT_TRUE(TSpreadTable::CreateWithTable("X", "abc,0.01").IsInvalid);
}

TEST(SpreadTable, SpreadsGridAndNearestPrices) {
    const TSpreadTable t = spreadLadder();
    EXPECT_DOUBLE_EQ(t.GetDownSpread(10), 0.01);
    EXPECT_DOUBLE_EQ(t.GetUpSpread(10), 0.02);
    EXPECT_DOUBLE_EQ(t.GetUpSpread(10.5), 0.02);
    EXPECT_DOUBLE_EQ(t.GetDownSpread(20000000), 0.05);  // above the last bound
    EXPECT_TRUE(t.ValidatePrice(10.02));
    EXPECT_FALSE(t.ValidatePrice(10.03));
    EXPECT_DOUBLE_EQ(t.GetNearestUpPrice(10.03), 10.04);
    EXPECT_DOUBLE_EQ(t.GetNearestDownPrice(10.03), 10.02);
    EXPECT_DOUBLE_EQ(t.GetNearestDownPrice(10.02), 10.02);
}

struct SpreadMoveCase {
    int ticks;
    double from;
    double to;
};

TEST(SpreadTable, MovesAcrossBands) {
    const TSpreadTable t = spreadLadder();
    const SpreadMoveCase cases[] = {
        {+1, 9.99, 10},     {+2, 9.99, 10.02},  {-2, 10.02, 9.99}, {+100, 0.249, 0.99},
        {-1, 0.5, 0.495},   {-51, 0.5, 0.249},  {0, 3.21, 3.21},   {+1, 150, 150.05},
        {+5, 19.96, 20.15}, {-3, 0.003, 0.001},  // stops at the lowest price above zero
        {-1, 0.001, 0.001},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(t.GetNextPrice(c.ticks, c.from), c.to, 1e-9) << c.ticks << " from " << c.from;
        if (c.from > 0.003) {
            EXPECT_NEAR(t.StepNextPrice(c.ticks, c.from), c.to, 1e-9)
                << "stepping " << c.ticks << " from " << c.from;
        }
    }
}

TEST(SpreadTable, OnePassEqualsSteppingOnRandomGridPrices) {
    const TSpreadTable t = spreadLadder();
    QRandomGenerator random(20261217);
    for (int n = 0; n < 10000; ++n) {
        // A grid price of a random band, and a move that may cross several bands.
        const int band = int(random.bounded(4));
        const double low = band == 0 ? 0.05 : t.Bands[size_t(band) - 1].Bound;
        const double tick = t.Bands[size_t(band)].Tick;
        const int steps = int(random.bounded(int((t.Bands[size_t(band)].Bound - low) / tick)));
        const double price = TSpreadTable::CorrectError(t.Bands[size_t(band)].Bound - steps * tick);
        int ticks = int(random.bounded(1001)) - 500;
        if (ticks < 0 && price < 10)  // keep the walk above zero, where the floor applies
            ticks = -ticks;
        const double onePass = *t.CalcNextPrice(ticks, price);
        const double stepped = t.StepNextPrice(ticks, price);
        ASSERT_NEAR(onePass, stepped, 1e-6) << ticks << " ticks from " << price;
    }
}

TEST(SpreadTable, EmptyAndInvalidTables) {
    const TSpreadTable empty("E");
    EXPECT_EQ(empty.SearchPriceIndex(1), -1);
    EXPECT_DOUBLE_EQ(empty.GetDownSpread(1), 1);
    EXPECT_DOUBLE_EQ(empty.GetUpSpread(1), 1);
    EXPECT_EQ(empty.GetPrecision(), -1);
    EXPECT_EQ(empty.GetPrecisionAt(1), -1);
    EXPECT_TRUE(empty.ValidatePrice(1.2345));
    EXPECT_DOUBLE_EQ(empty.GetNextPrice(3, 2.5), 5.5);
    // A ladder that could not be read validates nothing and moves nothing.
    const TSpreadTable bad = TSpreadTable::CreateWithTable("B", "0.25,x,10,0.01");
    EXPECT_FALSE(bad.ValidatePrice(1));
    EXPECT_DOUBLE_EQ(bad.GetNextPrice(5, 1), 1);
    // A tick of zero cannot be stepped over: the caller hears of it.
    const TSpreadTable zero = TSpreadTable::CreateWithTable("Z", "10,0,20,0.1");
    EXPECT_THROW(zero.GetNextPrice(-1, 5), rt::Exception);
}

TEST(SpreadTable, PrecisionFollowsTheLadder) {
    for (const auto& [tick, decimals] :
         std::initializer_list<std::pair<double, int>>{{0.005, 3},
                                                       {0.25, 2},
                                                       {1, 0},
                                                       {2.5, 1},
                                                       {-0.05, 2},
                                                       // binary noise rounds away at nine
                                                       {0.1 + 0.2, 1},
                                                       {100.05, 2},
                                                       {0.123456789, 9},
                                                       {1e-10, 0},
                                                       {0.9999999999, 0}})
        EXPECT_EQ(TSpreadTable::TickDecimals(tick), decimals) << tick;
    TSpreadTable t = TSpreadTable::CreateWithTable("P", "1,0.001,10,0.01");
    EXPECT_EQ(t.GetPrecision(), 3);
    EXPECT_EQ(t.GetPrecisionAt(5), 2);
    // Reloading with another ladder does not keep the old precision.
    t.LoadTable("1,0.05,10,0.1");
    EXPECT_EQ(t.GetPrecision(), 2);
}

class SpreadCollectionTest : public ::testing::Test {
protected:
    void SetUp() override { TSpreadCollection::ResetInstance(); }
    void TearDown() override { TSpreadCollection::ResetInstance(); }
    OfflineMarketFeed feed;
};

TEST_F(SpreadCollectionTest, LoadedTableAppearsWithItsImage) {
    TSpreadCollection& tables = TSpreadCollection::GetInstance();
    QList<TSpreadTable*> announced;
    TNotifyHandle handle =
        tables.RegisterTableCallback(this, [&](TSpreadTable* t) { announced << t; });
    EXPECT_EQ(tables.GetSpreadTable("SPREAD_SEHK_1"), nullptr);
    EXPECT_EQ(tables.GetSpreadTable(""), nullptr);
    EXPECT_EQ(tables.GetPrecisionBySpread("SPREAD_SEHK_1", 0.1), -1);
    feed.image("SPREAD_SEHK_1", "73|" + kSpreadLadder.toLatin1() + "|");
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(tables.GetSpreadTable("SPREAD_SEHK_1"), announced[0]);
    EXPECT_EQ(announced[0]->BandCount, 5);
    EXPECT_EQ(tables.GetPrecisionBySpread("SPREAD_SEHK_1", 0.1), 3);
    double next = 0;
    ASSERT_TRUE(tables.GetNextPrice("SPREAD_SEHK_1", 2, 9.99, next));
    EXPECT_NEAR(next, 10.02, 1e-9);
    // The loaded table is never reloaded, and one image made one table.
    feed.deliver("update|SPREAD_SEHK_1|73|1,0.5|");
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(tables.GetSpreadTable("SPREAD_SEHK_1")->BandCount, 5);
}

TEST_F(SpreadCollectionTest, RequestedTableReloadsInPlace) {
    TSpreadCollection& tables = TSpreadCollection::GetInstance();
    int reloads = 0;
    TNotifyHandle handle = tables.RegisterTableReloadCallback(this, [&](TSpreadTable*) {
        ++reloads;
    });
    TSpreadTable* requested = tables.RequestSpreadTable("SPREAD_F");
    ASSERT_NE(requested, nullptr);
    EXPECT_EQ(requested->BandCount, 0);
    EXPECT_EQ(tables.RequestSpreadTable("SPREAD_F"), requested);
    feed.image("SPREAD_F", "73|10000000,1|");
    EXPECT_EQ(requested->BandCount, 1);
    EXPECT_EQ(requested->ItemState, 1);
    feed.deliver("error|SPREAD_F|39|-1|25|gone|");
    EXPECT_EQ(requested->BandCount, 1);  // keeps its bands through an error
    EXPECT_EQ(reloads, 2);
    tables.RemoveTableReloadCallback(this);
    feed.deliver("update|SPREAD_F|73|10000000,5|");
    EXPECT_EQ(reloads, 2);
    EXPECT_DOUBLE_EQ(requested->Bands[0].Tick, 5);
}

}  // namespace
