// Charges of the account order statistics at the typed rates, worked by hand.

#include "OrderStatCharges.h"
#include "OrderStatModel.h"

#include <gtest/gtest.h>

#include <memory>

// Each row has no price levels, so the charges come from the row's own value. A buy adds its
// charges and lands in DR with a negative net: 100,000 + 250 + 112 = 100,362. A sell takes them
// off and lands in CR: 10,000 - 100 - 11.2 = 9,888.8.
TEST(OrderStatCharges, BrokerageCostAndNetOfARow) {
    const struct {
        const char* name;
        int side;
        double value, fill;
        bool stamp, internet;
        double brokerage, cost, dr, cr, net;
    } cases[] = {
        // 100,000 bought: max(250, 100) and 0.112 % of cost.
        {"buy", 0, 100000, 1000, true, false, 250, 112, 100362, 0, -100362},
        // 10,000 sold: the minimum and 0.112 %.
        {"sell", 1, 10000, 100, true, false, 100, 11.2, 0, 9888.8, 9888.8},
        // No stamp: 0.012 %.
        {"no stamp", 1, 10000, 100, false, false, 100, 1.2, 0, 9898.8, 9898.8},
        // The internet pair: 0.125 % of 200,000 above its minimum.
        {"internet", 0, 200000, 100, false, true, 250, 24, 200274, 0, -200274},
        // Nothing filled: no charges at all.
        {"unfilled", 0, 0, 0, true, false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orderstatmodel::TOrderStatData row;
        row.Side = c.side;
        row.TradeValue = c.value;
        row.FillQty = c.fill;
        CalcOrderStatCharges(row, TOrderStatRates{}, c.stamp, c.internet, 1);
        EXPECT_NEAR(row.BrokerageAmt, c.brokerage, 1e-9);
        EXPECT_NEAR(row.TransCost, c.cost, 1e-9);
        EXPECT_NEAR(row.DR, c.dr, 1e-9);
        EXPECT_NEAR(row.CR, c.cr, 1e-9);
        EXPECT_NEAR(row.NetAmt, c.net, 1e-9);
    }
}

TEST(OrderStatCharges, EachLevelPaysItsOwnMinimum) {
    orderstatmodel::TOrderStatData row;
    row.Side = 0;
    row.FillQty = 2000;
    row.TradeValue = 6000;
    for (double price : {3.0, 3.5}) {
        auto level = std::make_unique<orderstatmodel::TTradeStatData>();
        level->Price = price;
        level->Value = 3000;
        row.AddLevel(std::move(level));
    }
    // 0.25 % of 6,000 is 15 and of a level's 3,000 is 7.5, so the minimum of 100 applies to the
    // row and again to each level; the row is not the sum of its levels, which would be 200. The
    // last argument divides the average price, 3 / 7.8, but leaves the minimum alone.
    CalcOrderStatCharges(row, TOrderStatRates{}, true, false, 7.8);
    EXPECT_EQ(row.BrokerageAmt, 100);
    EXPECT_EQ(row.GetLevel(0)->BrokerageAmt, 100);
    EXPECT_EQ(row.GetLevel(1)->BrokerageAmt, 100);
    EXPECT_NEAR(row.VWAP, 6000.0 / 2000 / 7.8, 1e-12);
}

// A Y or N flag, in either case, outweighs the type; with an empty or unknown flag the type
// decides, and here "2" alone is exempt.
TEST(OrderStatCharges, StampDutyAndRateTexts) {
    const struct {
        const char* flag;
        const char* type;
        bool stamp;
    } stamps[] = {{"Y", "3", true}, {"n", "1", false}, {"", "1", true}, {"", "7", true},
                  {"", "2", false}, {"", "x", true}, {"?", "2", false}};
    for (const auto& s : stamps)
        EXPECT_EQ(StampDutyApplies(QString::fromLatin1(s.flag), QString::fromLatin1(s.type)), s.stamp)
            << s.flag << "/" << s.type;
    // Starts at a nonzero value so that an empty text is seen to write 0.
    double value = 5;
    EXPECT_TRUE(TOrderStatRates::ReadRate("", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(TOrderStatRates::ReadRate("0.125", value));
    EXPECT_EQ(value, 0.125);
    // A text that fails to parse leaves the earlier 0.125 in place.
    EXPECT_FALSE(TOrderStatRates::ReadRate("1..2", value));
    EXPECT_EQ(value, 0.125);
}
