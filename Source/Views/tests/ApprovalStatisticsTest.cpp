// The approvers' statistics: the values of outstanding and completed orders, and the
// approval amounts used, worked out here from the orders and their trades.
#include "ApprovalStatistics.h"
#include "Kx2ApproveOrderStatistic.h"
#include "rtStringGrid.h"

#include <QRadioButton>
#include <QTest>
#include "Formatter.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A few orders with their exchange orders and trades, kept alive here.
struct Book {
    // The vectors own the objects through pointers, so an address handed out by order() or listed
    // by all() stays good while the vectors grow. The orders and exchange orders link to one
    // another by plain address, so the Book must outlive every use of them.
    std::vector<std::unique_ptr<TzubOrder>> orders;
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::vector<std::unique_ptr<TzubTrade>> trades;
    TzubOrder* order(const QString& approver, int side, double price, double qty, int status,
                     double approvalAmount = 0, const QString& account = "A1") {
        auto o = std::make_unique<TzubOrder>();
        // Taken before the push, so the first order is "1", the second "2", and no two orders of a
        // Book share a number.
        o->zubOrderNo = QString::number(orders.size() + 1);
        o->setApprovalId(approver);
        o->side = side;
        o->price = price;
        o->qty = qty;
        o->status = status;
        o->setApprovalChange(approvalAmount);
        o->account = account;
        orders.push_back(std::move(o));
        return orders.back().get();
    }
    void trade(TzubOrder* o, double price, double qty) {
        // The first trade of an order makes its exchange order; later fills join that same one, so
        // an order filled twice has one exchange order with two trades.
        if (!o->exchOrderList() || o->exchOrderList()->Count() == 0) {
            auto e = std::make_unique<TexchOrder>();
            e->orderNo = "E" + o->zubOrderNo;
            // The address is taken before the move on the next line, which leaves e empty.
            o->addExchOrder(e.get());
            exchOrders.push_back(std::move(e));
        }
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = QString("T%1").arg(trades.size() + 1);
        t->side = o->side;
        t->fillPrice = price;
        t->fillQty = qty;
        // Index 0 is sure to exist here, since the block above has just added an exchange order
        // where there was none.
        static_cast<TexchOrder*>(o->exchOrderList()->GetByIndex(0))->addTrade(t.get());
        trades.push_back(std::move(t));
    }
    QList<const TzubOrder*> all() const {
        QList<const TzubOrder*> list;
        for (const auto& o : orders)
            list << o.get();
        return list;
    }
};

TEST(ApprovalStatistics, OutstandingAtOrderValueCompletedAtTradedValue) {
    Book book;
    book.order("AP1", 0, 10.5, 1000, 1);                   // pending buy: 10,500 outstanding
    book.trade(book.order("AP1", 1, 10, 500, 3), 10, 500);  // filled sell: 5,000 completed
    // Cancelled after 200 of 800 traded in two fills: only the traded value counts.
    TzubOrder* cancelled = book.order("AP2", 0, 20, 800, 4);
    book.trade(cancelled, 20, 150);
    book.trade(cancelled, 19.5, 50);
    book.order("", 0, 99, 99, 1);       // no approver
    book.order("AP3", 1, 5, 100, -1);   // rejected without trades: no record at all
    // Five orders go in and two records come out: AP1's buy and sell share one, AP2 has one, and
    // neither the order without approver nor AP3's refused one makes any.
    const QList<TStatisticsRecord> records =
        ApprovalStatistics::OrderStatistics(book.all(), [](const QString& id) { return "Name of " + id; });
    // An assertion that ends the test, since the lines below index the list.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].ApproverID, "AP1");
    EXPECT_EQ(records[0].ApproverName, "Name of AP1");
    EXPECT_DOUBLE_EQ(records[0].OutstandingBuy, 10.5 * 1000);
    EXPECT_DOUBLE_EQ(records[0].OutstandingSell, 0);
    EXPECT_DOUBLE_EQ(records[0].CompletedSell, 10 * 500);
    EXPECT_EQ(records[1].ApproverID, "AP2");
    // The fills give 3,000 + 975 = 3,975, where the order's own value would be 16,000.
    EXPECT_DOUBLE_EQ(records[1].CompletedBuy, 20 * 150 + 19.5 * 50);
    // The 600 left unfilled are not outstanding, because the order is cancelled.
    EXPECT_DOUBLE_EQ(records[1].OutstandingBuy, 0);
    // As the grid shows them: nets are sell minus buy.
    EXPECT_EQ(TFormatter::FormatNumber(2, false, records[0].OutstandingSell - records[0].OutstandingBuy), "-10,500.00");
    EXPECT_EQ(TFormatter::FormatNumber(2, false, records[0].CompletedSell - records[0].CompletedBuy), "5,000.00");
}

TEST(ApprovalStatistics, LimitUsedByApproverAndByAccount) {
    Book book;
    book.order("AP1", 0, 1, 1, 1, 300, "A1");
    // Status 7 counts as completed, whereas 1 and 2 count as outstanding.
    book.order("AP1", 0, 1, 1, 7, 200, "A2");
    book.order("AP2", 1, 1, 1, 2, 50, "A1");
    book.order("AP2", 1, 1, 1, 3, 0, "A1");  // no amount
    // Left out by account as well: were it counted, A1 would show 80 completed in the second case,
    // which expects 0.
    book.order("", 1, 1, 1, 3, 80, "A1");    // no approver
    // The same five orders grouped two ways. By account, A1 gathers 300 of AP1 and 50 of AP2, so
    // 350 outstanding, while A2 has the completed 200.
    struct {
        bool byAccount;
        QStringList keys;
        QList<double> completed, outstanding;
    } cases[] = {
        {false, {"AP1", "AP2"}, {200, 0}, {300, 50}},
        {true, {"A1", "A2"}, {0, 200}, {350, 0}},
    };
    for (const auto& c : cases) {
        const QList<TApproveRecord> records = ApprovalStatistics::LimitStatistics(book.all(), c.byAccount, {});
        ASSERT_EQ(records.size(), c.keys.size()) << c.byAccount;
        for (int i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].Key, c.keys[i]);
            EXPECT_DOUBLE_EQ(records[i].Completed, c.completed[i]) << c.keys[i].toStdString();
            EXPECT_DOUBLE_EQ(records[i].Outstanding, c.outstanding[i]) << c.keys[i].toStdString();
        }
    }
}

TEST(ApprovalStatisticsViews, EmptyGridsAndOneRecalculationPerModeChange) {
    // The prototype is a temporary that ends with this statement, so the clone has to stand on its
    // own; the pointer deletes it at the end of the test.
    std::unique_ptr<TKx2ApproveLimitStatisticFrm> limit(
        static_cast<TKx2ApproveLimitStatisticFrm*>(TKx2ApproveLimitStatisticFrm().Clone()));
    limit->show();
    EXPECT_EQ(limit->InfoGrid->RowCount(), 2);  // titles and one empty row
    EXPECT_EQ(limit->InfoGrid->Cells(0, 0), "Approver ID");
    EXPECT_EQ(limit->InfoGrid->Cells(0, 1), "");
    // Only the difference is judged, so calculations done while opening the view do not matter.
    const int before = limit->Calculations();
    QTest::mouseClick(limit->btnAccount, Qt::LeftButton);
    // The second click chooses the mode already shown and must not calculate again: two clicks,
    // one recalculation.
    QTest::mouseClick(limit->btnAccount, Qt::LeftButton);
    EXPECT_EQ(limit->Calculations(), before + 1);
    EXPECT_EQ(limit->InfoGrid->Cells(0, 0), "Account");
    EXPECT_EQ(limit->InfoGrid->Cells(1, 0), "Account Name");
    std::unique_ptr<TKx2ApproveOrderStatisticFrm> orders(
        static_cast<TKx2ApproveOrderStatisticFrm*>(TKx2ApproveOrderStatisticFrm().Clone()));
    EXPECT_EQ(orders->InfoGrid->RowCount(), 2);
    EXPECT_EQ(orders->InfoGrid->Cells(7, 0), "Completed Net");
    // The value columns' titles explain themselves when the pointer rests on them.
    const struct {
        rt::TStringGrid* grid;
        int col;
        // Compared as a whole, so the blank that starts the hint of the limit grid's column 4
        // counts. The last entry, an approver's column, expects no hint.
        const char* hint;
    } hints[] = {{orders->InfoGrid, 2, "Total Buy for Outstanding Orders"},
                 {orders->InfoGrid, 7, "Total Net for Completed Orders"},
                 {limit->InfoGrid, 2, "Approval Limit Used for Completed Orders"},
                 {limit->InfoGrid, 4, " Total Approval Limit Used"},
                 {orders->InfoGrid, 0, ""}};
    for (const auto& h : hints)
        EXPECT_EQ(h.grid->CellHint(h.col, 0), QString::fromLatin1(h.hint)) << h.hint;
}

}  // namespace
