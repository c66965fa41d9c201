#include "ClientPortfolioClass.h"
#include "GlobalSelection.h"
#include "PortfolioList.h"
#include "ReportCommands.h"
#include "customerReports.h"
#include "zubOrderModel.h"

#include "FrozenClock.h"
#include "LogCapture.h"
#include "PositionsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Portfolio = PositionsTest;

TEST_F(Portfolio, TradesWaitForTheirOrderAndAreCountedOnce) {
    price("00005", 12, 11);
    TzubOrder* o = order("O1", "00005", 0, 1000, 10, 3, 1000);
    TexchOrder* e = exch(o);
    // The trade and its exchange order come first: both wait.
    portfolio->AddTradeNoOrder(trade("T1", e, 1000, 10, "09:30:00"));
    portfolio->AddExchOrder(e);
    EXPECT_EQ(portfolio->ParkedTrades.Count(), 1);
    EXPECT_EQ(portfolio->ParkedExchOrders.Count(), 1);
    portfolio->AddOrder(o);
    EXPECT_EQ(portfolio->Trades.Count(), 1);
    EXPECT_EQ(portfolio->ParkedTrades.Count(), 0);
    EXPECT_EQ(portfolio->GetPosition("00005")->Qty, 1000);

    struct {
        const char* name;
        double qty;
        int status;
        double expectedQty, expectedAmount;
    } arrivals[] = {
        {"a repeat of a stored trade changes nothing", 1000, 2, 1000, 10000},
        {"an amendment takes the old fill out and the new one in", 600, 3, 600, 6000},
        {"a cancellation takes the stored fill back", 600, 4, 0, 0},
        {"a second cancellation changes nothing", 600, 4, 0, 0},
    };
    for (const auto& a : arrivals) {
        portfolio->AddTradeNoOrder(trade("T1", e, a.qty, 10, "09:30:00", a.status));
        EXPECT_EQ(portfolio->GetTradePosition("00005")->Qty, a.expectedQty) << a.name;
        EXPECT_EQ(portfolio->GetTradePosition("00005")->BuyAmount, a.expectedAmount) << a.name;
    }
    EXPECT_TRUE(portfolio->TradeTimeIndex.isEmpty());
}

TEST_F(Portfolio, CancellingATransferTakesTheDepositBack) {
    TzubOrder* o = order("OS", "00005", 0, 500, 0, 3, 500);
    o->orderSource = "S";
    TexchOrder* e = exch(o);
    portfolio->AddOrder(o);
    portfolio->AddExchOrder(e);
    portfolio->AddTradeNoOrder(trade("TS", e, 500, 0, "09:00:00"));
    EXPECT_EQ(portfolio->GetPosition("00005")->DepositQty, 500);
    EXPECT_EQ(portfolio->GetPosition("00005")->Qty, 500);
    portfolio->AddTradeNoOrder(trade("TS", e, 500, 0, "09:00:00", 4));
    EXPECT_EQ(portfolio->GetPosition("00005")->DepositQty, 0);
    EXPECT_EQ(portfolio->GetPosition("00005")->Qty, 0);

    // A cancellation of a trade still waiting for its order only stops it waiting.
    TzubOrder* late = order("OL", "00005", 0, 100, 10, 3, 100);
    TexchOrder* lateExch = exch(late);
    portfolio->AddTradeNoOrder(trade("TL", lateExch, 100, 10, "09:05:00"));
    portfolio->AddTradeNoOrder(trade("TL", lateExch, 100, 10, "09:05:00", 4));
    portfolio->AddOrder(late);
    portfolio->AddExchOrder(lateExch);
    EXPECT_FALSE(portfolio->Trades.Contains("TL"));
    EXPECT_EQ(portfolio->GetPosition("00005")->Qty, 0);
}

TEST_F(Portfolio, WorkingOrdersCountAsPending) {
    TzubOrder* o = order("O1", "00005", 0, 1000, 10, 2, 400);
    portfolio->AddOrder(o);
    const TPositionDataClass* row = portfolio->GetTradePosition("00005");
    EXPECT_EQ(row->PendingBuyQty, 600);
    EXPECT_EQ(row->PendingBuyAmount, 6000);
    struct {
        const char* name;
        int errorCode, status;
        double filled;
        double pending;
    } updates[] = {
        {"error 0 to 2 is no change", 2, 2, 400, 600},
        {"error 2 to 5 is a change", 5, 2, 400, 600},
        {"completed: nothing outstanding", 5, 3, 1000, 0},
    };
    for (const auto& u : updates) {
        o->errorCode = u.errorCode;
        o->status = u.status;
        o->fillQty = u.filled;
        portfolio->AddOrder(o);
        EXPECT_EQ(row->PendingBuyQty, u.pending) << u.name;
        EXPECT_EQ(row->PendingBuyAmount, u.pending * 10) << u.name;
    }
}

TEST_F(Portfolio, GoodTillDateDepositsMoveOnceTheirDateIsReached) {
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    kx2test::LogCapture log;
    struct {
        const char* name;
        QString valueDate, expiryDate;
        double qty, valued;
    } cases[] = {
        {"valued today", "2026/12/17", "2026/12/31", 300, 300},
        {"valued tomorrow", "2026/12/18", "2026/12/31", 0, 0},
        {"no value date", "", "2026/12/31", 0, 0},
        {"a value date that is no date", "2026/1x/17", "2026/12/31", 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        portfolio = std::make_unique<TPortfolioClass>();
        portfolio->SetAccount("A1");
        TzubOrder* o = order(QStringLiteral("G%1").arg(++n), "00700", 0, 300, 0, 3, 300);
        o->orderSource = "S";
        o->instruction = 0x100000;
        o->setValueDate(c.valueDate);
        o->setExpiryDate(c.expiryDate);
        portfolio->AddOrder(o);
        EXPECT_EQ(portfolio->GetPosition("00700")->Qty, c.qty) << c.name;
        EXPECT_EQ(portfolio->GetPosition("00700")->GTCDepositValuedQty, c.valued) << c.name;
    }
    EXPECT_EQ(log.count("miss ExpireDate Or ValueDate"), 1);
    EXPECT_EQ(log.count("CompareDateToToday"), 1);
    EXPECT_EQ(TPortfolioClass::CompareDateToToday("2026/12/16"), -1);
    EXPECT_EQ(TPortfolioClass::CompareDateToToday("2026/12/17 09:00"), 0);
}

TEST_F(Portfolio, CurrencyOrdersAndAverageCost) {
    TzubOrder* usd = order("OC", "USD", 1, 1, 1000, 3, 1);
    usd->flags2 = 0x1;
    portfolio->AddOrder(usd);
    const TPositionDataClass* cash = portfolio->GetTradePosition("USD=");
    ASSERT_TRUE(cash);
    EXPECT_TRUE(cash->IsCurrency);
    EXPECT_EQ(cash->SellAmount, 1000);
    EXPECT_EQ(portfolio->CcyOrderSellTotal, 1000);

    // BOD 1,000 at 10, bought 1,000 for 11,000, sold 500 for 6,000.
    price("00005", 12, 11);
    bod("00005", 1000, 10);
    fill(0, 1000, 11);
    fill(1, 500, 12);
    EXPECT_DOUBLE_EQ(portfolio->GetAvgCostPrice("00005"), 10);
    EXPECT_DOUBLE_EQ(portfolio->GetAvgBuyPrice("00005"), (11000 + 10000) / 2000.0);
}

// A cash order on a stock's code (a withdrawal booked against 00005) keeps its own cash row
// once the code's static data says it is a stock: the position view lists no second 00005.
TEST_F(Portfolio, ACashRowStaysCashWhenItsCodeIsAStock) {
    TzubOrder* cash = order("OW", "00005", 0, 100, 0, 3, 100);
    cash->flags2 = 0x1;
    portfolio->AddOrder(cash);
    price("00005", 12, 11);
    ASSERT_TRUE(portfolio->GetTradePosition("00005=") && portfolio->GetPosition("00005="));
    EXPECT_TRUE(portfolio->GetTradePosition("00005=")->IsCurrency);
    EXPECT_TRUE(portfolio->GetPosition("00005=")->IsCurrency);
    // The stock's own row is still a stock.
    bod("00005", 1000, 10);
    EXPECT_FALSE(portfolio->GetPosition("00005")->IsCurrency);
}

// ---------------------------------------------------------------------------------------

class PortfolioModel : public PositionsTest {
protected:
    void SetUp() override {
        PositionsTest::SetUp();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        list = std::make_unique<TRecordPortfolioList>();
        handle = TGlobalSelection::GetInstance().ListenChannel(
            "10", [this](TObjectRef event, TObjectRef) { list->OnAccountSelection(event); },
            list.get());
        changes = list->RegisterPortfolioCallback(
            [this](TObjectRef event, TObjectRef) {
                if (TPortfolioClass* p = event.as<TPortfolioClass>())
                    reported << p->AccountID;
            },
            this);
    }
    void TearDown() override {
        changes.reset();
        handle.reset();
        list.reset();
        TGlobalSelection::SetInstance(nullptr);
        PositionsTest::TearDown();
    }
    TzubTrade* tradeOf(const QString& account, const QString& no) {
        TzubOrder* o = order("O" + no, "00005", 0, 100, 10, 3, 100, "DEALER", account);
        TexchOrder* e = exch(o);
        list->OnOrder(o);
        list->OnExchOrder(e);
        TzubTrade* t = trade("T" + no, e, 100, 10, "09:30:00");
        list->OnTrade(t);
        return t;
    }

    kx2test::FrozenClock clock;
    std::unique_ptr<TRecordPortfolioList> list;
    TNotifyHandle handle, changes;
    QStringList reported;
};

TEST_F(PortfolioModel, OtherAccountsWaitUntilSelected) {
    list->CurrentAccountOnly = true;
    list->CopyTrades = true;
    TGlobalSelection::GetInstance().setValue(10, "A1");
    tradeOf("A1", "1");
    tradeOf("B1", "2");
    EXPECT_EQ(list->GetPortfolio("A1")->Trades.Count(), 1);
    EXPECT_FALSE(list->GetPortfolio("B1"));
    EXPECT_EQ(list->ParkedCount(), 3);
    // A view taking B1 into use replays its records.
    TGlobalSelection::GetInstance().AddListValue(10, "B1");
    ASSERT_TRUE(list->GetPortfolio("B1"));
    EXPECT_EQ(list->GetPortfolio("B1")->Trades.Count(), 1);
    EXPECT_EQ(list->GetPortfolio("B1")->GetPosition("00005")->Qty, 100);
    EXPECT_EQ(list->ParkedCount(), 0);
    // The copy the model made belongs to the portfolio, not to the order list's record.
    EXPECT_TRUE(list->GetPortfolio("B1")->OwnsTrade(list->GetPortfolio("B1")->Trades.At(0)));
}

TEST_F(PortfolioModel, RefreshPassesReportEachDirtyPortfolioOnce) {
    price("00005", 12, 11);
    list->SetRefreshInterval(1000);
    tradeOf("A1", "1");
    tradeOf("A1", "2");
    reported.clear();
    clock.advance(1000);
    EXPECT_EQ(reported, QStringList{"A1"});
    // Nothing changed: nothing reported.
    reported.clear();
    clock.advance(1000);
    EXPECT_TRUE(reported.isEmpty());
    // A price move alone makes the portfolio due again.
    feed.deliver("update|00005|3|12.5|");
    clock.advance(1000);
    EXPECT_EQ(reported, QStringList{"A1"});
    // Interval 0: every change is reported at once.
    list->SetRefreshInterval(0);
    reported.clear();
    tradeOf("A1", "3");
    EXPECT_FALSE(reported.isEmpty());
    EXPECT_FALSE(list->RefreshTimerActive());
}

TEST_F(PortfolioModel, NestedAllAccountCalculations) {
    list->CurrentAccountOnly = true;
    list->BeginCalcAllAccounts(false);
    list->BeginCalcAllAccounts(false);
    list->EndCalcAllAccounts();
    EXPECT_FALSE(list->CurrentAccountOnly);
    list->EndCalcAllAccounts();
    EXPECT_TRUE(list->CurrentAccountOnly);
    list->EndCalcAllAccounts();  // unbalanced: ignored
    EXPECT_TRUE(list->CurrentAccountOnly);
    EXPECT_FALSE(list->RequestSubAccountCalc(false));
    EXPECT_EQ(list->SubAccountCalcRequests, 0);
    EXPECT_FALSE(list->GetPortfolioAt(-1));
    EXPECT_FALSE(list->GetPortfolioAt(list->GetCount()));
}

TEST_F(PortfolioModel, ResetBODQtyKeepsTodaysTrades) {
    TPortfolioClass* p = list->AddPortfolio("A1");
    portfolio.reset();
    TPositionDataClass row;
    row.Key = "00005";
    row.SetSymbol("00005");
    row.Qty = row.BODQty = 1000;
    p->SetBODPosition(row);
    tradeOf("A1", "1");
    tradeOf("A1", "2");
    EXPECT_EQ(p->GetPosition("00005")->Qty, 1200);
    list->ResetBODQty();
    EXPECT_EQ(p->GetPosition("00005")->Qty, 200);
    EXPECT_EQ(p->GetPosition("00005")->BODQty, 0);
}

TEST_F(PortfolioModel, TheAccountSummaryReadsThePortfolioList) {
    TPortfolioClass* p = list->AddPortfolio("A1");
    portfolio.reset();
    TPositionDataClass row;
    row.Key = "00005";
    row.SetSymbol("00005");
    row.Qty = row.BODQty = 1000;
    p->SetBODPosition(row);
    tradeOf("A1", "1");
    TPortfolioList::SetInstance(list.get());
    TReportCommands::BindPortfolios();
    TReportPortfolios* source = TCustomReport::PortfolioSource()();
    ASSERT_NE(source, nullptr);
    QList<TReportPosition> positions;
    EXPECT_FALSE(source->GetPositions("ZZ", positions));
    ASSERT_TRUE(source->GetPositions("A1", positions));
    ASSERT_EQ(positions.size(), 1);
    EXPECT_EQ(positions[0].symbol, "00005");
    EXPECT_EQ(positions[0].qty, p->GetPosition("00005")->Qty);
    EXPECT_EQ(positions[0].attr475, 1000);
    EXPECT_EQ(positions[0].todayBuyQty, p->GetPosition("00005")->GetBuyQty());
    TPortfolioList::SetInstance(nullptr);
}

// ---------------------------------------------------------------------------------------

using ClientPortfolio = PositionsTest;

TEST_F(ClientPortfolio, OwnShareOfTheDay) {
    portfolio = std::make_unique<TClientPortfolioClass>();
    portfolio->SetAccount("A1");
    auto* client = static_cast<TClientPortfolioClass*>(portfolio.get());
    // Client rows read the order's exchange order and order from the order list.
    TZUBOrderList orders;
    TZUBOrderList::setInstance(&orders);
    const auto fillOf = [&](const QString& no, const QString& user, const QString& source,
                            double qty) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = "O" + no;
        o->symbol = "00005";
        o->account = "A1";
        o->user = user;
        o->orderSource = source;
        o->side = 0;
        o->qty = qty;
        o->price = 10;
        o->status = 3;
        o->fillQty = qty;
        TzubOrder* held = orders.AddOrder(std::move(o));
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = "E" + no;
        e->zubOrderNo = held->zubOrderNo;
        e->account = "A1";
        e->symbol = "00005";
        e->side = 0;
        TexchOrder* heldExch = orders.AddExchOrder(std::move(e));
        client->AddOrder(held);
        client->AddExchOrder(heldExch);
        return heldExch;
    };
    TexchOrder* own = fillOf("1", "DEALER", "", 300);
    TexchOrder* internet = fillOf("2", "CLIENT", "I", 200);
    client->AddTradeNoOrder(trade("T1", own, 300, 10, "09:30:00"));
    client->AddTradeNoOrder(trade("T2", internet, 200, 10, "09:31:00"));
    EXPECT_EQ(client->GetPosition("00005")->Qty, 500);
    EXPECT_EQ(client->ClientPositions.Get("00005")->Qty, 300);
    // The same record again, then its cancellation, then the cancellation again.
    struct {
        double qty;
        int status;
        double expected;
    } arrivals[] = {{300, 3, 300}, {300, 4, 0}, {300, 4, 0}, {250, 3, 250}};
    for (const auto& a : arrivals) {
        client->ApplyClientTrade(orders.getOrderByOrderNum("O1"),
                                 trade("T1", own, a.qty, 10, "09:30:00", a.status));
        EXPECT_EQ(client->ClientPositions.Get("00005")->Qty, a.expected);
    }
    // ClearAll forgets the applied versions with the rows.
    client->ClearAll();
    EXPECT_EQ(client->ClientTrades.Count(), 0);
    EXPECT_EQ(client->ParkedClientTrades.Count(), 0);
    TZUBOrderList::setInstance(nullptr);
    portfolio.reset();
}

}  // namespace
