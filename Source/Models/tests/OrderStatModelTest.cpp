// The order statistics model against a day worked by hand: which row each order counts in,
// its quantities, value and price levels, and when rows are recomputed.

#include "CurrencyProcessor.h"
#include "MarketTestSupport.h"
#include "OrderStatModel.h"
#include "exchOrder.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

namespace {

// The statistics records of the portfolio take the plain names at global scope.
using StatRow = orderstatmodel::TOrderStatData;
using StatModel = orderstatmodel::TOrderStatModel;

class OrderStatDay : public ::testing::Test {
protected:
    OrderStatDay() {
        rt::Clock::freeze();
        TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
        // 00005 A1: two trades at 10.5 and one at 9.8 (a third still pending), and a
        // cancelled order.
        order("o|6|O1|0|00005|10|A1|11|0|4|3000|34|3000|42|10.2666666667|23|HKD|5|3|");
        exch("o|7|E1|6|O1|0|00005|10|A1|11|0|4|3000|");
        trade("o|8|T1|7|E1|6|O1|0|00005|11|0|3|10.5|4|1500|5|3|");
        trade("o|8|T2|7|E1|6|O1|0|00005|11|0|3|10.5|4|500|5|3|");
        trade("o|8|T3|7|E1|6|O1|0|00005|11|0|3|9.8|4|1000|5|3|");
        trade("o|8|T4|7|E1|6|O1|0|00005|11|0|3|9.9|4|200|5|2|");
        order("o|6|O2|0|00005|10|A1|11|0|4|1000|34|0|23|HKD|5|4|");
        // A sale moved from A1 to B2, a USD purchase, a work order whose child traded, and
        // an order of no side.
        order("o|6|O3|0|00005|10|A1|11|1|4|500|34|500|42|10|23|HKD|5|3|487|PTA=A1->B2|");
        order("o|6|O4|0|00700|10|A1|11|0|4|100|34|100|42|300|23|USD|5|3|");
        order("o|6|P1|0|00939|10|A1|11|0|4|2000|34|1000|42|5|23|HKD|5|2|489|268435456|");
        order("o|6|C1|0|00939|10|A1|11|0|4|1000|34|1000|42|5|23|HKD|5|3|489|536870912|455|P1|");
        exch("o|7|E5|6|C1|0|00939|10|A1|11|0|4|1000|");
        trade("o|8|T5|7|E5|6|C1|0|00939|11|0|3|5|4|1000|5|3|");
        order("o|6|O6|0|00005|10|A1|11|2|4|100|23|HKD|5|1|");
        if (TzubOrder* parent = list.getOrderByOrderNum("P1"))
            parent->AddChildWorkOrder(list.getOrderByOrderNum("C1"));
        model.SetOrderList(&list);
        model.LoadAllOrders();
        stats = model.RegisterStatListener(this, [this](TObjectRef event, TObjectRef) {
            if (auto* row = event.as<StatRow>())
                announced << row->Key;
        });
    }
    ~OrderStatDay() override {
        rt::Clock::reset();
        TCurrencyProcessor::ResetInstance();
    }
    TzubOrder* order(const char* line) {
        return list.AddOrder(TzubOrder::CreateFromCommand(QByteArray(line)));
    }
    void exch(const char* line) { list.AddExchOrder(TexchOrder::CreateFromCommand(QByteArray(line))); }
    void trade(const char* line) { list.AddTrade(TzubTrade::CreateFromCommand(QByteArray(line))); }

    TZUBOrderList list;
    StatModel model;
    QStringList announced;
    TNotifyHandle stats;
};

}  // namespace

TEST_F(OrderStatDay, EachOrderCountsInTheRowOfItsSymbolSideAndStatisticsAccount) {
    QStringList keys;
    for (int i = 0; i < model.GetRowCount(); ++i)
        keys << model.GetRow(i)->Key;
    EXPECT_EQ(keys, (QStringList{"00005:B:A1", "00005:S:B2", "00700:B:A1", "00939:B:A1"}));

    const StatRow* a1 = model.RowOf("00005:B:A1");
    ASSERT_TRUE(a1);
    EXPECT_EQ(a1->OrderCount, 2);
    EXPECT_EQ(a1->OrderQty, 4000);
    EXPECT_EQ(a1->FillQty, 3000);
    EXPECT_EQ(a1->LeaveQty, 0);
    EXPECT_EQ(a1->CancelledQty, 1000);
    EXPECT_NEAR(a1->TradeValue, 1500 * 10.5 + 500 * 10.5 + 1000 * 9.8, 1e-4);
    // Levels of the completed trades only, by price as a number, the highest first.
    ASSERT_EQ(a1->GetLevelCount(), 2);
    EXPECT_EQ(a1->GetLevel(0)->Price, 10.5);
    EXPECT_EQ(a1->GetLevel(0)->FillQty, 2000);
    EXPECT_EQ(a1->GetLevel(0)->Value, 21000);
    EXPECT_EQ(a1->GetLevel(1)->Price, 9.8);
    EXPECT_EQ(a1->GetLevel(1)->FillQty, 1000);

    EXPECT_EQ(model.RowOf("00005:S:B2")->Account, "B2");
    EXPECT_EQ(model.RowOf("00700:B:A1")->TradeValue, 100 * 300 * 7.8);
    EXPECT_EQ(model.RowOf("00700:B:A1")->Currency, "USD");
    // The work order's level comes from its child's trade; the child is no row of its own.
    const StatRow* work = model.RowOf("00939:B:A1");
    EXPECT_EQ(work->OrderCount, 1);
    ASSERT_EQ(work->GetLevelCount(), 1);
    EXPECT_EQ(work->GetLevel(0)->Value, 5000);
}

TEST(OrderStatAccount, ThePtaAttributeMovesTheOrderBetweenAccounts) {
    const struct {
        const char* pta;
        const char* from;
        const char* to;
    } cases[] = {
        {"A1->B2", "A1", "B2"}, {"A1>B2", "A1", "B2"}, {"B2", "A9", "B2"},
        {">B2", "A9", "B2"},    {"", "A9", "A9"},
    };
    for (const auto& c : cases) {
        auto order = TzubOrder::CreateFromCommand(
            QStringLiteral("o|6|O1|10|A9|487|PTA=%1|").arg(QLatin1String(c.pta)));
        EXPECT_EQ(StatModel::GetStatAccount(*order, true), c.from) << c.pta;
        EXPECT_EQ(StatModel::GetStatAccount(*order, false), c.to) << c.pta;
    }
}

TEST_F(OrderStatDay, ChangesAreCollectedForASecondAndOnlyTheirRowsAnnounced) {
    TzubOrder* o1 = list.getOrderByOrderNum("O1");
    model.Update(o1, nullptr);  // the first change is processed at once
    EXPECT_EQ(announced, QStringList{"00005:B:A1"});
    for (int i = 0; i < 3; ++i)
        model.Update(o1, nullptr);
    EXPECT_EQ(model.PendingCount(), 1);
    rt::Clock::advance(1000);
    EXPECT_EQ(announced, (QStringList{"00005:B:A1", "00005:B:A1"}));

    // Voiding the moved sale leaves its row at nothing, kept with no orders.
    TzubOrder* o3 = list.getOrderByOrderNum("O3");
    o3->flags1 |= 0x100;
    model.Update(o3, nullptr);
    rt::Clock::advance(1000);
    EXPECT_EQ(announced.last(), "00005:S:B2");
    EXPECT_EQ(model.RowOf("00005:S:B2")->OrderCount, 0);
    EXPECT_EQ(model.RowOf("00005:S:B2")->FillQty, 0);

    // A USD rate change recomputes the USD row alone.
    announced.clear();
    TCurrencyData usd{QStringLiteral("USD"), 7.75, 1};
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.75);
    model.Update(&usd, nullptr);
    EXPECT_EQ(announced, QStringList{"00700:B:A1"});
    EXPECT_EQ(model.RowOf("00700:B:A1")->TradeValue, 100 * 300 * 7.75);
}

namespace {
// A1 bought 2 HSIZ4 at 19,793, the list a model follows.
void boughtTwoFutures(TZUBOrderList& list, StatModel& model) {
    list.AddOrder(TzubOrder::CreateFromCommand(
        QByteArray("o|6|F1|0|HSIZ4|10|A1|11|0|4|2|34|2|42|19793|23|HKD|5|3|")));
    list.AddExchOrder(TexchOrder::CreateFromCommand(QByteArray("o|7|FE1|6|F1|0|HSIZ4|10|A1|11|0|4|2|")));
    list.AddTrade(TzubTrade::CreateFromCommand(QByteArray("o|8|FT1|7|FE1|6|F1|0|HSIZ4|11|0|3|19793|4|2|5|3|")));
    model.SetOrderList(&list);
    model.LoadAllOrders();
}
}  // namespace

// A future's traded value is price x contracts x its contract size: 2 HSIZ4 at 19,793 with a
// size of 50 are worth 1,979,300, in the row and in its price level.
TEST(OrderStatFuture, ValueCountsTheContractSize) {
    OfflineMarketFeed feed;
    feed.staticImage("HSIZ4", "0|HSIZ4|22|2|504|50|");
    TZUBOrderList list;
    StatModel model;
    boughtTwoFutures(list, model);
    const StatRow* row = model.RowOf("HSIZ4:B:A1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->TradeValue, 2 * 19793.0 * 50);
    ASSERT_EQ(row->GetLevelCount(), 1);
    EXPECT_EQ(row->GetLevel(0)->Value, 2 * 19793.0 * 50);
    TCurrencyProcessor::ResetInstance();
}

// A future's row worked before its image came counts the contracts as shares; once the image
// tells the size, the row is worked again and announced.
TEST(OrderStatFuture, ARowWorkedBeforeTheImageTakesTheSizeOnceItComes) {
    OfflineMarketFeed feed;
    TZUBOrderList list;
    StatModel model;
    boughtTwoFutures(list, model);
    QStringList announced;
    TNotifyHandle stats = model.RegisterStatListener(&announced, [&](TObjectRef event, TObjectRef) {
        if (auto* row = event.as<StatRow>())
            announced << row->Key;
    });
    const StatRow* row = model.RowOf("HSIZ4:B:A1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->TradeValue, 2 * 19793.0);
    feed.staticImage("HSIZ4", "0|HSIZ4|22|2|504|50|");
    EXPECT_EQ(row->TradeValue, 2 * 19793.0 * 50);
    EXPECT_EQ(row->ContractSize, 50);
    EXPECT_EQ(announced, QStringList{"HSIZ4:B:A1"});
    TCurrencyProcessor::ResetInstance();
}

// The model outlives the session: a relogin's order list is followed from its own orders only.
TEST(OrderStatSessions, ALaterSessionsListStartsTheRowsFromItsOwnOrders) {
    TZUBOrderList first, second;
    first.AddOrder(TzubOrder::CreateFromCommand(QByteArray("o|6|O1|0|00005|10|A1|11|1|4|9000|34|9000|42|61|23|HKD|5|3|")));
    second.AddOrder(TzubOrder::CreateFromCommand(QByteArray("o|6|O1|0|00005|10|A1|11|1|4|700|34|700|42|61|23|HKD|5|3|")));
    StatModel model;
    model.SetOrderList(&first, true);
    model.LoadAllOrders();
    ASSERT_TRUE(model.RowOf("00005:S:A1"));
    EXPECT_EQ(model.RowOf("00005:S:A1")->FillQty, 9000);
    model.FollowOrderList(&second);
    EXPECT_EQ(model.OrderList(), &second);
    ASSERT_EQ(model.GetRowCount(), 1);
    EXPECT_EQ(model.RowOf("00005:S:A1")->FillQty, 700);
    EXPECT_EQ(model.RowOf("00005:S:A1")->OrderCount, 1);
    // Nothing of the program's: the list it follows stays.
    model.FollowOrderList(nullptr);
    EXPECT_EQ(model.OrderList(), &second);
    TCurrencyProcessor::ResetInstance();
}
