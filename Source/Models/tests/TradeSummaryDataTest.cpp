// The trade summary's three levels as a pure unit: figures against the test's own ledger,
// a repeated trade counted once, a trade that moved its price or BCAN, and a removal that
// takes the emptied rows with it.

#include "TradeSummaryData.h"
#include "zubOrder.h"

#include <gtest/gtest.h>

namespace {

TTradeSummaryFill fillOf(const char* no, double qty, double price, const char* bcan = "B1",
                         bool completed = true) {
    TTradeSummaryFill f;
    f.TradeNo = QString::fromLatin1(no);
    f.Account = QStringLiteral("A1");
    f.Symbol = QStringLiteral("00005");
    f.Side = 0;
    f.BCAN = QString::fromLatin1(bcan);
    f.Qty = qty;
    f.Price = price;
    f.Completed = completed;
    return f;
}

QString pricesOf(const TTradeSummaryTree& tree, const char* bcan) {
    QStringList texts;
    for (TTradeDetailData* row : tree.PricesOf(
             TTradeSummaryTree::BCANKey(QStringLiteral("00005"), 0, QString::fromLatin1(bcan))))
        texts << QStringLiteral("%1x%2=%3").arg(row->Quantity).arg(row->AvgPrice).arg(row->Amount);
    return texts.join(u' ');
}

}  // namespace

TEST(TradeSummaryTree, LevelsFollowAddsRepeatsMovesAndRemovals) {
    TTradeSummaryTree tree;
    const QString key = TTradeSummaryTree::TotalKey(0, QStringLiteral("00005"));
    EXPECT_EQ(key, QStringLiteral("0#00005")) << "side before symbol";
    tree.Apply(fillOf("T1", 1000, 10.00));
    tree.Apply(fillOf("T2", 3000, 10.10));
    tree.Apply(fillOf("T2", 3000, 10.10));  // the same trade again: counted once
    TTradeSummaryTotalData* total = tree.Total(key);
    ASSERT_NE(total, nullptr);
    // Ledger: 4,000 for 10,000 + 30,300.
    EXPECT_DOUBLE_EQ(total->Quantity, 4000);
    EXPECT_DOUBLE_EQ(total->Amount, 40300);
    EXPECT_DOUBLE_EQ(total->AvgPrice, 40300.0 / 4000);
    EXPECT_EQ(pricesOf(tree, "B1"), QStringLiteral("1000x10=10000 3000x10.1=30300"));

    // T2 corrected to another price and BCAN: it leaves its old rows.
    tree.Apply(fillOf("T2", 3000, 10.20, "B2"));
    EXPECT_EQ(pricesOf(tree, "B1"), QStringLiteral("1000x10=10000"));
    EXPECT_EQ(pricesOf(tree, "B2"), QStringLiteral("3000x10.2=30600"));
    EXPECT_EQ(tree.BCANsOf(key).size(), 2);
    EXPECT_DOUBLE_EQ(tree.Total(key)->Amount, 40600);

    // Busted: T1 goes, and its BCAN row with it; an unknown trade changes nothing.
    EXPECT_TRUE(tree.Apply(fillOf("T9", 1, 1, "B1", false)).isEmpty());
    EXPECT_EQ(tree.Apply(fillOf("T1", 1000, 10.00, "B1", false)), key);
    EXPECT_EQ(tree.BCANsOf(key).size(), 1);
    EXPECT_TRUE(pricesOf(tree, "B1").isEmpty());
    tree.Apply(fillOf("T2", 3000, 10.20, "B2", false));
    EXPECT_EQ(tree.Total(key), nullptr) << "the last trade takes the symbol row";
    EXPECT_EQ(tree.Count(), 0);
}

TEST(TradeSummaryTree, ExcludedOrders) {
    struct Case {
        int flags2, instruction, side;
        const char* source;
        bool currency;
        double qty, price;
        bool excluded;
    };
    const Case cases[] = {
        {0x1, 0, 0, "", false, 1000, 10, true},       // cash deposit
        {0x2, 0, 1, "", false, 1000, 10, true},       // withdrawal
        {0, 0, 0, "S", true, 1000, 7.8, true},        // settlement on a currency
        {0, 0, 0, "S", false, 1000, 10, false},       // settlement of a stock
        {0, 0x8000, 0, "", false, 1, 10, true},       // quantity 1 alone
        {0, 0x8000, 1, "", false, 500, 0, true},      // price 0 alone
        {0, 0x8000, 0, "", false, 1, 0, false},       // both: not the placeholder
        {0, 0, 0, "", false, 1000, 10, false},        // an ordinary buy
    };
    for (const Case& c : cases) {
        TzubOrder order;
        order.flags2 = c.flags2;
        order.instruction = c.instruction;
        order.side = c.side;
        order.orderSource = QString::fromLatin1(c.source);
        order.qty = c.qty;
        order.price = c.price;
        EXPECT_EQ(IsTradeSummaryExcludedOrder(order, c.currency), c.excluded)
            << c.flags2 << " " << c.instruction << " " << c.source << " " << c.qty << " " << c.price;
    }
}

// A contract's amounts are money: price x quantity x its contract size at every level; the
// averages stay prices. A contract whose size is not known yet has no amount.
TEST(TradeSummaryTree, AContractsAmountIsMoneyAndItsAveragePrice) {
    const struct {
        double size, amount;
    } cases[] = {{1, 2 * 19810.0 + 19830}, {50, (2 * 19810.0 + 19830) * 50}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TTradeSummaryTree tree;
        TTradeSummaryFill one = fillOf("T1", 2, 19810), two = fillOf("T2", 1, 19830);
        one.ContractSize = two.ContractSize = c.size;
        tree.Apply(one);
        tree.Apply(two);
        const TTradeSummaryTotalData* total = tree.Total(TTradeSummaryTree::TotalKey(0, QStringLiteral("00005")));
        ASSERT_NE(total, nullptr);
        EXPECT_DOUBLE_EQ(total->Quantity, 3);
        EXPECT_DOUBLE_EQ(total->Amount, c.amount);
        EXPECT_DOUBLE_EQ(total->AvgPrice, (2 * 19810.0 + 19830) / 3);
        EXPECT_EQ(pricesOf(tree, "B1"), QStringLiteral("2x19810=%1 1x19830=%2").arg(2 * 19810 * c.size).arg(19830 * c.size));
    }
}
