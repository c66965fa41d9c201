/*
 * Checks the figures a set of fills gives: quantities and values per side, cost, profit,
 * break-even price, and the price the unfilled rest of an order needs. A fill is buy or sell,
 * quantity, price and a late mark; the rate in basis points and the market price follow. Most
 * expected figures are worked out by hand or by a small ledger, while the break-even price is put
 * back in as the market price.
 */
#include "QuickPadStatistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The ledger the test keeps itself: bought and sold shares and money, from the fills.
struct Ledger {
    double lq = 0, lv = 0, sq = 0, sv = 0;
    // The side picks which pair of sums grows, with no netting between them.
    void fill(bool buy, double qty, double price) {
        (buy ? lq : sq) += qty;
        (buy ? lv : sv) += qty * price;
    }
};

}  // namespace

TEST(QuickPadStatistics, BuysOnlyShowLongValueNegativeAndNetValueEqualToIt) {
    Ledger l;
    l.fill(true, 2000, 10.5);
    l.fill(true, 1000, 11);
    const TQuickPadStatistics s =
        ComputeQuickPadStatistics({{true, 2000, 10.5, false}, {true, 1000, 11, false}}, 0, 0);
    EXPECT_DOUBLE_EQ(s.LongQty, l.lq);
    // Money paid out is shown as negative: 2000 x 10.5 + 1000 x 11 = 32,000 is shown as -32,000.
    EXPECT_DOUBLE_EQ(s.ShownLongValue(), -l.lv);
    EXPECT_DOUBLE_EQ(s.ShortQty, 0);
    EXPECT_DOUBLE_EQ(s.ShortValue, 0);
    EXPECT_DOUBLE_EQ(s.NetValue, s.ShownLongValue());
    EXPECT_DOUBLE_EQ(s.NetShares, 3000);
    EXPECT_DOUBLE_EQ(s.PerShare, l.lv / l.lq);
}

TEST(QuickPadStatistics, FlatPositionHasNoPerShareNorBreakEvenAndCostOfBothSides) {
    // Bought 1000 at 10, sold 1000 at 10.2, 25 bp.
    const TQuickPadStatistics s =
        ComputeQuickPadStatistics({{true, 1000, 10, false}, {false, 1000, 10.2, false}}, 25, 11);
    const double r = 0.0025;
    EXPECT_DOUBLE_EQ(s.NetShares, 0);
    EXPECT_DOUBLE_EQ(s.PerShare, 0);
    EXPECT_DOUBLE_EQ(s.BreakEven, 0);
    // 25 on the purchase and 25.5 on the sale, 50.5 in all, which leaves 149.5 of the gain of 200.
    EXPECT_NEAR(s.Cost, r * 10000 + r * 10200, 1e-9);
    EXPECT_NEAR(s.PL, 200 - r * 10000 - r * 10200, 1e-9);
    EXPECT_DOUBLE_EQ(s.ShownShortQty(), -1000);
}

TEST(QuickPadStatistics, LongAndShortPositionsBreakEvenWhereThePLIsNil) {
    struct Case {
        QList<TQuickPadFill> fills;
        int bp;
    };
    const Case cases[] = {
        {{{true, 3000, 10, false}, {false, 1000, 10.4, false}}, 10},  // long 2000
        {{{true, 1000, 10, false}, {false, 4000, 10.1, false}}, 10},  // short 3000
        {{{true, 500, 99.5, false}}, 0},
    };
    for (const Case& c : cases) {
        // The first pass is made for its break-even price alone, so its market price of 0 does not
        // matter.
        const TQuickPadStatistics s = ComputeQuickPadStatistics(c.fills, c.bp, 0);
        // Closing the net position at the break-even price leaves nothing.
        const TQuickPadStatistics at = ComputeQuickPadStatistics(c.fills, c.bp, s.BreakEven);
        EXPECT_NEAR(at.PL, 0, 1e-6) << c.bp;
    }
}

TEST(QuickPadStatistics, LateTradeCountsNowhere) {
    const TQuickPadStatistics s =
        ComputeQuickPadStatistics({{true, 1000, 10, true}, {false, 500, 12, false}}, 0, 0);
    EXPECT_DOUBLE_EQ(s.LongQty, 0);
    EXPECT_DOUBLE_EQ(s.LongValue, 0);
    EXPECT_DOUBLE_EQ(s.ShortQty, 500);
    // The late purchase of 1000 is left out of the net position too, which is 0 - 500.
    EXPECT_DOUBLE_EQ(s.NetShares, -500);
}

TEST(QuickPadStatistics, BreakEvenTextRoundsABuyAndCutsASell) {
    // A long fraction goes by the side; a short one is the aligned number.
    EXPECT_EQ(QuickPadBreakEvenText(100.6666666, 3, true), QStringLiteral("100.667"));
    EXPECT_EQ(QuickPadBreakEvenText(100.6666666, 3, false), QStringLiteral("100.666"));
    // Trimmed because the aligned form may carry padding.
    EXPECT_EQ(QuickPadBreakEvenText(100.5, 3, true).trimmed(), QStringLiteral("100.5"));
}

TEST(QuickPadStatistics, RequiredLeavePrice) {
    // 10,000 ordered, 4,000 filled at 99, target 100: 604,000 / 6,000.
    EXPECT_NEAR(RequiredLeavePrice(10000, 100, 99, 4000, 6000), 604000.0 / 6000, 1e-9);
    // With nothing left to fill, the answer is 0 and not a division by zero.
    EXPECT_DOUBLE_EQ(RequiredLeavePrice(10000, 100, 99, 10000, 0), 0);
}
