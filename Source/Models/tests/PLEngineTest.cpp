#include "ClientPortfolioClass.h"
#include "ContractSize.h"
#include "MarginFigures.h"
#include "PLFilterRule.h"
#include "PosCallPortfolio.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "PriceClass.h"
#include "subItem.h"

#include "PositionsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace {

using PLEngine = PositionsTest;

struct TradeLine {
    int side;
    double qty, price;
};

struct PLCase {
    const char* name;
    double bodQty, bodAvg, bodShort;
    int productType;
    double contractSize;
    const char* currency;
    double last, close;
    std::vector<TradeLine> trades;
    double init, exec, real, unreal, lastAvgCost;
};

// Figures worked by hand: P is the last price, A the BOD average, cs the contract size.
const PLCase kCases[] = {
    // Long 1,000 at 10, sold 400 at 12 and 800 at 13: realised 400 x 2 + 600 x 3; the
    // second sale leaves 200 short at 13.
    {"SaleThroughZero",
     1000,
     10,
     0,
     1,
     1,
     "HKD",
     13,
     12,
     {{1, 400, 12}, {1, 800, 13}},
     3000,
     -400,
     2600,
     0,
     13},
    {"FlatThenBuy", 0, 0, 0, 1, 1, "HKD", 6, 5, {{0, 100, 5}}, 0, 100, 0, 100, 5},
    // Futures of 50: the BOD value nets the 4 short against the 10 long.
    {"FuturesNetOfShort", 10, 100, 4, 2, 50, "HKD", 110, 108, {}, 3000, 0, 0, 3000, 100},
    {"FuturesSale", 10, 100, 4, 2, 50, "HKD", 110, 108, {{1, 2, 112}}, 3000, 200, 1200, 2000, 100},
    // A USD stock at 7.8: every figure in HKD.
    {"UsdAtRate", 100, 10, 0, 1, 1, "USD", 12, 11, {{0, 10, 11}}, 1560, 78, 0, 1638, 10.0909090909},
};

class PLCases : public PLEngine, public ::testing::WithParamInterface<PLCase> {};

TEST_P(PLCases, HandWorkedFigures) {
    const PLCase& c = GetParam();
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    price("00005", c.last, c.close, c.productType, c.currency,
          QStringLiteral("504|%1|").arg(c.contractSize).toLatin1());
    if (c.bodQty != 0 || c.bodShort != 0)
        bod("00005", c.bodQty, c.bodAvg, c.bodShort);
    for (const TradeLine& t : c.trades)
        fill(t.side, t.qty, t.price);

    TPLFilterRule engine;
    engine.CalcPortfolio(portfolio.get());
    const TPLPortfolio* pl = engine.PLPortfolioList.Portfolios.Get("A1");
    ASSERT_TRUE(pl);
    const TPLPositionData* row = pl->Rows.Get("00005");
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->InitPL, c.init, 1e-6);
    EXPECT_NEAR(row->ExecPL, c.exec, 1e-6);
    EXPECT_NEAR(row->RealPL, c.real, 1e-6);
    EXPECT_NEAR(row->UnRealPL, c.unreal, 1e-6);
    EXPECT_NEAR(pl->TotalUnRealPL, c.unreal, 1e-6);
    EXPECT_NEAR(engine.CalcRealPL(portfolio.get(), portfolio->GetPosition("00005")), c.real, 1e-6);
    EXPECT_NEAR(engine.LastAvgCost, c.lastAvgCost, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Engine, PLCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stock held short over night makes or loses on its short average as the price moves (at
// its close where the start gives no short average); a start of both legs nets the two.
TEST_F(PLEngine, AShortStartOfAStockIsValuedOnItsShortAverage) {
    price("00005", 12, 11, 1, "HKD", "");
    struct {
        double qty, avg, shortQty, sPrice, init;
    } cases[] = {{0, 0, 100, 10, -(12 - 10) * 100},
                 {0, 0, 100, 0, -(12 - 11) * 100},
                 {300, 9, 100, 10, (12 - 9) * 300 - (12 - 10) * 100}};
    for (const auto& c : cases) {
        bod("00005", c.qty, c.avg, c.shortQty, c.sPrice);
        TPLFilterRule engine;
        engine.CalcPortfolio(portfolio.get());
        const TPLPositionData* row = engine.PLPortfolioList.Portfolios.Get("A1")->Rows.Get("00005");
        ASSERT_TRUE(row) << c.qty << "/" << c.shortQty;
        EXPECT_NEAR(row->InitPL, c.init, 1e-6) << c.qty << "/" << c.shortQty << " at " << c.sPrice;
    }
}

TEST_F(PLEngine, DayTradeEngineValuesTheBODAgainstThePreviousClose) {
    price("HSIF", 110, 105, 2, "HKD", "504|50|");
    bod("HSIF", 10, 100, 4);
    struct {
        const char* setting;
        double init, shortInit;
    } cases[] = {{"", 50 * 5 * 10, 50 * 5 * 4 * -1}, {"N", 50 * 10 * 10, 50 * 10 * 4 * -1}};
    for (const auto& c : cases) {
        services.clientApp["DayInitPLUsePClose"] = c.setting;
        TDayTradePLFilterRule engine;
        engine.CalcPortfolio(portfolio.get());
        const TPLPositionData* row = engine.PLPortfolioList.Portfolios.Get("A1")->Rows.Get("HSIF");
        ASSERT_TRUE(row) << c.setting;
        // Not netted against the short quantity, whatever the product type.
        EXPECT_NEAR(row->InitPL, c.init, 1e-6) << c.setting;
        EXPECT_NEAR(row->ShortInitPL, c.shortInit, 1e-6) << c.setting;
    }
}

TEST_F(PLEngine, OptionSideAndMedianPrices) {
    marketStatus("SEHK", 1);
    struct {
        const char* name;
        bool side, median;
        int type;
        double qty;
        QByteArray quote;
        double expected;
    } cases[] = {
        {"long option, bid size 0: last", true, false, 3, 10, "1|0.35|16|0|", 0.40},
        {"long option with a bid: the bid", true, false, 3, 10, "1|0.35|16|10|", 0.35},
        {"short option with an ask: the ask", true, false, 3, -10, "2|0.45|19|5|", 0.45},
        {"side price of a future: last", true, false, 2, 10, "1|0.35|16|10|", 0.40},
        {"median of bid, close, last", false, true, 2, 10, "1|0.20|", 0.38},
        {"short, ask not a number: larger of close and last", false, true, 2, -10, "2|x|", 0.40},
        {"median off: last", false, false, 2, 10, "1|0.20|", 0.40},
    };
    for (const auto& c : cases) {
        TPriceClass::ClearRegistry();
        portfolio = std::make_unique<TPortfolioClass>();
        portfolio->SetAccount("A1");
        price("OPT1", 0.40, 0.38, c.type, "HKD", c.quote);
        bod("OPT1", c.qty, 0.30);
        TPLFilterRule engine;
        engine.UseOptionSidePrice = c.side;
        engine.UseMedianPrice = c.median;
        EXPECT_NEAR(engine.GetPLPrice(portfolio.get(), "OPT1"), c.expected, 1e-9) << c.name;
    }
    // With the market not open the side prices are never used.
    TPriceClass::ClearRegistry();
    portfolio = std::make_unique<TPortfolioClass>();
    portfolio->SetAccount("A1");
    price("OPT1", 0.40, 0.38, 3, "HKD", "1|0.35|16|10|");
    bod("OPT1", 10, 0.30);
    marketStatus("SEHK", 0);
    TPLFilterRule engine;
    engine.UseOptionSidePrice = true;
    EXPECT_NEAR(engine.GetPLPrice(portfolio.get(), "OPT1"), 0.40, 1e-9);
}

TEST_F(PLEngine, SplitLedgersFollowTheOpenCloseOfEachTrade) {
    services.preference["PositionMarginMethod"] = "1";
    services.preference["NonNetOffMarket"] = "HKFE";
    feed.staticImage("HSIF", "0|HSIF|22|2|20|HKFE|");
    price("HSIF", 105, 100, 2, "HKD", "504|10|", "HKFE");
    fill(0, 2, 100, "HSIF", 1);  // buy to open: net and long
    fill(1, 1, 110, "HSIF", 1);  // sell to open: net and short
    TPLFilterRule engine;
    engine.CalcPortfolio(portfolio.get());
    TPLPortfolio* pl = engine.PLPortfolioList.Portfolios.Get("A1");
    const TPLPositionData* row = pl->Rows.Get("HSIF");
    ASSERT_TRUE(row && row->MarginSplit);
    EXPECT_NEAR(row->ExecPL, 10 * 5 * 2 + 10 * 5 * 1, 1e-9);
    EXPECT_NEAR(row->RealPL, 10 * 10 * 1, 1e-9);  // the net position sold one of two
    EXPECT_NEAR(row->LongExecPL, 10 * 5 * 2, 1e-9);
    EXPECT_NEAR(row->ShortExecPL, 10 * 5 * 1, 1e-9);
    EXPECT_NEAR(row->LongRealPL + row->ShortRealPL, 0, 1e-9);  // nothing closed on a side

    // A trade without open/close moves only the net ledger.
    fill(0, 1, 104, "HSIF", 0);
    engine.CalcPortfolio(portfolio.get());
    EXPECT_NEAR(row->ExecPL, 150 + 10 * 1 * 1, 1e-9);
    EXPECT_NEAR(row->LongExecPL, 100, 1e-9);
    EXPECT_NEAR(row->ShortExecPL, 50, 1e-9);
    // Margin totals add the two sides of a split row.
    EXPECT_NEAR(pl->MarginExecPL, 150, 1e-9);
}

TEST_F(PLEngine, SplitShortLedgerStartsFromTheShortAverage) {
    services.preference["PositionMarginMethod"] = "1";
    services.preference["NonNetOffMarket"] = "HKFE";
    feed.staticImage("HSIF", "0|HSIF|22|2|20|HKFE|504|50|");
    price("HSIF", 105, 100, 2, "HKD", "504|50|", "HKFE");
    bod("HSIF", 0, 90, 2, 120);  // 2 short at 120 (the long average is 90)
    fill(0, 1, 110, "HSIF", 2);  // buy to close one short
    TPLFilterRule engine;
    engine.CalcPortfolio(portfolio.get());
    const TPLPositionData* row = engine.PLPortfolioList.Portfolios.Get("A1")->Rows.Get("HSIF");
    ASSERT_TRUE(row);
    // Covering at 110 what was sold at 120 gains 10 points of 50.
    EXPECT_NEAR(row->ShortRealPL, 500, 1e-9);
}

TEST_F(PLEngine, RowsFollowTheAcceptanceRules) {
    price("00005", 12, 11);
    price("00011", 20, 19);
    TPriceClass::GetPrice("00012");
    feed.image("00012", "0|00012|3|5|31|5|22|1|23|HKD|5|10|");  // halted
    bod("00005", 100, 10);
    bod("00011", 100, 10);
    bod("00012", 100, 10);
    TPLFilterRule engine;
    engine.ExcludedSymbols.insert("00011");
    engine.CalcPortfolio(portfolio.get());
    TPLPortfolio* pl = engine.PLPortfolioList.Portfolios.Get("A1");
    EXPECT_TRUE(pl->Rows.Contains("00005"));
    EXPECT_FALSE(pl->Rows.Contains("00011"));  // excluded
    EXPECT_FALSE(pl->Rows.Contains("00012"));  // trading status 10
    // Without the status check the halted symbol has its row.
    services.clientApp["DisableMktValBySymStatus"] = "N";
    TPLFilterRule unchecked;
    unchecked.CalcPortfolio(portfolio.get());
    EXPECT_TRUE(unchecked.PLPortfolioList.Portfolios.Get("A1")->Rows.Contains("00012"));

    // A day without trades leaves nothing executed or realised from an earlier pass.
    fill(1, 50, 13);
    engine.CalcPortfolio(portfolio.get());
    EXPECT_NEAR(pl->Rows.Get("00005")->RealPL, 150, 1e-9);
    portfolio->TradePositions.Clear();
    engine.CalcPortfolio(portfolio.get());
    EXPECT_EQ(pl->Rows.Get("00005")->RealPL, 0);
    EXPECT_EQ(pl->Rows.Get("00005")->ExecPL, 0);
    // A row whose position left both lists no longer counts.
    portfolio->BODPositions.Remove("00005");
    engine.CalcPortfolio(portfolio.get());
    EXPECT_FALSE(pl->Rows.Contains("00005"));
    EXPECT_EQ(pl->TotalInitPL, 0);
}

// A cash row booked against a stock's code ("00005=", a withdrawal) is refused; the stock's
// own row of the same code keeps its P&L, whichever of the two the day's list holds first.
TEST_F(PLEngine, ARefusedCashRowLeavesTheStocksRowOfTheSameCode) {
    price("00005", 12, 11);
    fill(0, 100, 11);  // bought 100 at 11, last 12: 100 made
    TPositionDataClass* cash =
        portfolio->TradePositions.Add(QStringLiteral("00005="), std::make_unique<TPositionDataClass>());
    cash->Key = QStringLiteral("00005=");
    cash->SetSymbol(QStringLiteral("00005"));
    cash->IsCurrency = true;
    for (TPLFilterRule* engine : {static_cast<TPLFilterRule*>(new TPLFilterRule),
                                  static_cast<TPLFilterRule*>(new TDayTradePLFilterRule)}) {
        const std::unique_ptr<TPLFilterRule> owned(engine);
        engine->CalcPortfolio(portfolio.get());
        TPLPortfolio* pl = engine->PLPortfolioList.Portfolios.Get("A1");
        ASSERT_TRUE(pl->Rows.Contains("00005"));
        const TPLPositionData* row = pl->Rows.Get("00005");
        EXPECT_NEAR(row->RealPL + row->UnRealPL, 100, 1e-9);
        EXPECT_NEAR(pl->TotalRealPL + pl->TotalUnRealPL, 100, 1e-9);
    }
}

TEST_F(PLEngine, TotalsWithoutRowsAndWithAMissingRate) {
    // A JPY stock whose rate has not arrived: no P&L row, but its amounts still count, as
    // they stand, and the totals say a rate is missing.
    price("07203", 2000, 1990, 1, "JPY");
    fill(0, 10, 1990, "07203");
    TPLFilterRule engine;
    engine.CalcPortfolio(portfolio.get());
    TPLPortfolio* pl = engine.PLPortfolioList.Portfolios.Get("A1");
    EXPECT_EQ(pl->Rows.Count(), 0);
    EXPECT_NEAR(pl->BuyAmount, 19900, 1e-6);
    EXPECT_NEAR(pl->MarketValue, 20000, 1e-6);
    EXPECT_TRUE(pl->RateMissing);
    engine.CalcListTotals(nullptr);
    EXPECT_TRUE(engine.PLPortfolioList.RateMissing);
    EXPECT_NEAR(engine.PLPortfolioList.BuyAmount, pl->BuyAmount, 1e-9);
}

// Passes replay what the portfolio holds at that pass: trades that came, were amended or
// were cancelled since the last one count at once.
TEST_F(PLEngine, EachPassReplaysTheTradesAsTheyStandNow) {
    price("00005", 13, 12);
    bod("00005", 1000, 10, 0);
    TPLFilterRule engine;
    const auto realised = [&] {
        engine.CalcPortfolio(portfolio.get());
        return engine.PLPortfolioList.Portfolios.Get("A1")->Rows.Get("00005")->RealPL;
    };
    fill(1, 400, 12);
    EXPECT_NEAR(realised(), 800, 1e-9);
    TzubTrade* second = fill(1, 800, 13);
    EXPECT_NEAR(realised(), 800 + 600 * 3, 1e-9);
    // The amended second trade sells 500: 800 + 500 x 3.
    auto amended = std::make_unique<TzubTrade>();
    amended->assign(*second);
    amended->fillQty = 500;
    portfolio->AddTradeNoOrder(amended.get());
    EXPECT_NEAR(realised(), 800 + 500 * 3, 1e-9);
    amended->status = 4;
    portfolio->AddTradeNoOrder(amended.get());
    EXPECT_NEAR(realised(), 800, 1e-9);
}

TEST_F(PLEngine, TransferTradesReplayAtThePreviousClose) {
    price("00005", 12, 11);
    TzubOrder* o = order("OS", "00005", 0, 100, 0, 3, 100);
    o->orderSource = "S";
    TexchOrder* e = exch(o);
    portfolio->AddOrder(o);
    portfolio->AddExchOrder(e);
    portfolio->AddTradeNoOrder(trade("TS", e, 100, 0, "09:00:00"));
    fill(1, 100, 13);
    TPLFilterRule engine;
    // The deposit counts at the close of 11: selling it at 13 realises 200.
    EXPECT_NEAR(engine.CalcRealPL(portfolio.get(), portfolio->GetPosition("00005")), 200, 1e-9);
}

// Both engines follow the portfolio list's refresh passes as the program wires them. After
// each change a pass must give what engines of the same kind give calculating afresh: a
// price move of one symbol, a new trade, a cancellation, a BOD refresh, a halt and a
// withdrawn BOD row, a new rate. The day-trade engine prices futures at the median, so it may
// not take over the main engine's replay of the same portfolio; engines whose acceptance
// settings differ may not take over each other's acceptance of the rows. A3 has no trade
// today, so passes in which only prices moved re-price what its last full calculation kept:
// each change of its records (through the portfolio, in place, or in its lists), of an item's
// status, contract size or rate, and of the engines' settings must reach its figures, in a
// pass it takes part in through a price move alone.
// A pass takes an account when a price of any of its rows moved. The portfolio asks the
// items it took from its rows, so each way its rows can change must make it take them again.
TEST_F(PLEngine, APortfolioIsDirtyExactlyWhenAPriceOfOneOfItsRowsMoved) {
    for (int i = 0; i < 30; ++i)
        price(QStringLiteral("%1").arg(100 + i, 5, 10, QChar(u'0')), 10, 9);
    price("00005", 12, 11);
    price("00011", 92, 90);
    price("00099", 5, 5);
    TRecordPortfolioList list;
    list.SetRefreshInterval(60 * 60 * 1000);
    TPortfolioClass* p = list.AddPortfolio("A1");
    const auto bod = [&](const QString& symbol) {
        TPositionDataClass row;
        row.Key = symbol;
        row.SetSymbol(symbol);
        row.Qty = row.BODQty = 100;
        p->SetBODPosition(row);
    };
    bod("00005");
    int moves = 0;
    const auto move = [&](const QString& symbol) {
        feed.deliver(QStringLiteral("update|%1|3|%2|").arg(symbol).arg(10 + ++moves * 0.01).toLatin1());
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        QString moved;  // the symbol whose price then moves
        bool dirty;
    } steps[] = {
        {"a held symbol moves", {}, "00005", true},
        {"a symbol not held moves", {}, "00011", false},
        {"a row added", [&] { bod("00011"); }, "00011", true},
        {"a row's symbol changed in place, unannounced",
         [&] { p->BODPositions.Get("00011")->SetSymbol("00100"); }, "00100", true},
        // The combined row of 00011 stays, so only the BOD row named 00100.
        {"a row taken out of its list directly",
         [&] { p->BODPositions.Remove("00011"); }, "00100", false},
        {"thirty symbols",
         [&] {
             for (int i = 0; i < 30; ++i)
                 bod(QStringLiteral("%1").arg(100 + i, 5, 10, QChar(u'0')));
         },
         "00129", true},
        {"and a symbol none of them holds", {}, "00099", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.change)
            step.change();
        // Each step starts from a finished pass: nothing marked, no price moved.
        p->SetDirty(false);
        TPriceClass::ClearChangeFlags();
        EXPECT_FALSE(p->IsDirty());
        move(step.moved);
        EXPECT_EQ(p->IsDirty(), step.dirty);
    }
}

// The engines follow the list each on its own, or together as the program has them (one call
// an account, the rows both keep valued in one loop).
class PLPasses : public PLEngine, public ::testing::WithParamInterface<bool> {
protected:
    void follow(TPortfolioList& list, TPLFilterRule& engine, TDayTradePLFilterRule& day,
                std::vector<TNotifyHandle>& handles) {
        if (GetParam()) {
            handles.push_back(engine.FollowPortfolios(&list, &day));
            return;
        }
        for (TPLFilterRule* e : {&engine, static_cast<TPLFilterRule*>(&day)})
            handles.push_back(list.RegisterPortfolioCallback(
                [e](TObjectRef event, TObjectRef) { e->OnPortfolioChange(event); }, e));
    }
    // A list whose passes the test runs, and both engines following it.
    struct Desk {
        TRecordPortfolioList list;
        TPLFilterRule engine;
        TDayTradePLFilterRule day;
        std::vector<TNotifyHandle> handles;
    };
    void start(Desk& desk) {
        desk.list.SetRefreshInterval(60 * 60 * 1000);
        follow(desk.list, desk.engine, desk.day, desk.handles);
    }
    // The account's row held over night: its quantity at its average.
    static void setBod(TPortfolioClass* p, const QString& symbol, double qty, double avg) {
        TPositionDataClass row;
        row.Key = symbol;
        row.SetSymbol(symbol);
        row.Qty = row.BODQty = qty;
        row.AvgPrice = avg;
        p->SetBODPosition(row);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, PLPasses, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Together" : "Apart"; });

TEST_P(PLPasses, RefreshPassesGiveWhatAFreshCalculationGives) {
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    price("00005", 12, 11);
    price("AAPL", 150, 148, 1, "USD");
    price("00011", 92, 90);
    price("HSIZ6", 20050, 20000, 2, "HKD", "504|50|1|20020|2|20060|");
    TRecordPortfolioList list;
    list.SetRefreshInterval(60 * 60 * 1000);
    TPLFilterRule engine;
    TDayTradePLFilterRule day;
    day.UseMedianPrice = true;
    std::vector<TNotifyHandle> handles;
    follow(list, engine, day, handles);
    TPortfolioClass* a1 = list.AddPortfolio("A1");
    TPortfolioClass* a2 = list.AddPortfolio("A2");
    TPortfolioClass* a3 = list.AddPortfolio("A3");
    int numbers = 0;
    const auto fillIn = [&](TPortfolioClass* p, const QString& symbol, int side, double qty,
                            double at) {
        const QString no = QString::number(++numbers);
        TzubOrder* o = order("O" + no, symbol, side, qty, at, 3, qty, "DEALER", p->AccountID);
        TexchOrder* e = exch(o);
        p->AddOrder(o);
        p->AddExchOrder(e);
        TzubTrade* t = trade("T" + no, e, qty, at, QStringLiteral("09:%1:00").arg(10 + numbers));
        p->AddTradeNoOrder(t);
        return t;
    };
    setBod(a1, "00005", 1000, 10);
    setBod(a1, "HSIZ6", 2, 20000);
    setBod(a2, "00005", 500, 11);
    setBod(a2, "00011", 200, 90);
    const char* const a3Symbols[] = {"00005", "AAPL", "HSIZ6", "00011"};
    for (const char* symbol : a3Symbols)
        setBod(a3, symbol, 100, 10);
    TzubTrade* sale = fillIn(a1, "00005", 1, 400, 12.2);
    fillIn(a1, "HSIZ6", 0, 1, 20100);
    fillIn(a1, "HSIZ6", 1, 2, 20030);

    const auto expectAsFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        list.RefreshNow();
        TPLFilterRule freshEngine;
        TDayTradePLFilterRule freshDay;
        freshDay.UseMedianPrice = true;
        const std::pair<TPLFilterRule*, TPLFilterRule*> pairs[] = {{&engine, &freshEngine},
                                                                   {&day, &freshDay}};
        for (const auto& [passed, fresh] : pairs)
            for (int k = 0; k < list.GetCount(); ++k) {
                TPortfolioClass* p = list.GetPortfolioAt(k);
                fresh->CheckSymbolStatus = passed->CheckSymbolStatus;
                fresh->ExcludedSymbols = passed->ExcludedSymbols;
                fresh->CalcPortfolio(p);
                const TPLPortfolio* got = passed->PLPortfolioList.Portfolios.Get(p->AccountID);
                const TPLPortfolio* want = fresh->PLPortfolioList.Portfolios.Get(p->AccountID);
                ASSERT_TRUE(got && want);
                ASSERT_EQ(got->Rows.Count(), want->Rows.Count()) << p->AccountID.toStdString();
                for (int i = 0; i < want->Rows.Count(); ++i) {
                    const TPLPositionData* w = want->Rows.At(i);
                    const TPLPositionData* g = got->Rows.Get(w->Symbol);
                    ASSERT_TRUE(g) << w->Symbol.toStdString();
                    EXPECT_DOUBLE_EQ(g->InitPL, w->InitPL) << w->Symbol.toStdString();
                    EXPECT_DOUBLE_EQ(g->ExecPL, w->ExecPL) << w->Symbol.toStdString();
                    EXPECT_DOUBLE_EQ(g->RealPL, w->RealPL) << w->Symbol.toStdString();
                    EXPECT_DOUBLE_EQ(g->UnRealPL, w->UnRealPL) << w->Symbol.toStdString();
                    EXPECT_DOUBLE_EQ(g->LongInitPL, w->LongInitPL) << w->Symbol.toStdString();
                    EXPECT_DOUBLE_EQ(g->ShortInitPL, w->ShortInitPL) << w->Symbol.toStdString();
                }
                EXPECT_DOUBLE_EQ(got->TotalUnRealPL, want->TotalUnRealPL);
                EXPECT_DOUBLE_EQ(got->MarketValue, want->MarketValue);
                EXPECT_DOUBLE_EQ(got->BuyAmount, want->BuyAmount);
                EXPECT_EQ(got->RateMissing, want->RateMissing);
            }
    };
    // A3 takes part in a pass through a move of one of its prices only.
    int moves = 0;
    const auto move00005 = [&] {
        feed.deliver(QStringLiteral("update|00005|3|%1|").arg(12.5 + ++moves * 0.1).toLatin1());
    };
    const auto marketValue = [](TPLFilterRule& e, const char* account) {
        return e.PLPortfolioList.Portfolios.Get(account)->MarketValue;
    };
    expectAsFresh("first pass");
    // The median (20050) and the last differ, so the engines' futures figures do too.
    EXPECT_NE(engine.PLPortfolioList.Portfolios.Get("A1")->Rows.Get("HSIZ6")->ExecPL,
              day.PLPortfolioList.Portfolios.Get("A1")->Rows.Get("HSIZ6")->ExecPL);
    const double before = engine.PLPortfolioList.Portfolios.Get("A2")->TotalUnRealPL;
    feed.deliver("update|00005|3|12.5|");
    expectAsFresh("price move of one symbol");
    EXPECT_NE(engine.PLPortfolioList.Portfolios.Get("A2")->TotalUnRealPL, before);
    move00005();
    expectAsFresh("a second price move");
    // In place, announced by dirtying the portfolio.
    a3->BODPositions.Get("00005")->Qty = 300;
    a3->BODPositions.Get("HSIZ6")->AvgPrice = 19990;
    a3->SetDirty(true);
    expectAsFresh("A3 edited in place");
    setBod(a3, "AAPL", 40, 145);
    move00005();
    expectAsFresh("A3's BOD row reloaded");
    feed.deliver("update|HSIZ6|3|20070|504|10|");
    expectAsFresh("new contract size");
    fillIn(a2, "00011", 0, 100, 95);
    expectAsFresh("new trade");
    trades.push_back(std::make_unique<TzubTrade>());
    TzubTrade* cancelled = trades.back().get();
    cancelled->assign(*sale);
    cancelled->status = 4;
    a1->AddTradeNoOrder(cancelled);
    expectAsFresh("cancellation");
    list.ResetBODQty();
    setBod(a2, "00011", 300, 91);
    for (const char* symbol : a3Symbols)
        setBod(a3, symbol, 200, 10);
    expectAsFresh("BOD refresh");
    // What a pass reads once a symbol (here the trading status) holds for that pass only.
    feed.deliver("update|00011|5|10|");
    expectAsFresh("trading halted");
    EXPECT_FALSE(engine.PLPortfolioList.Portfolios.Get("A2")->Rows.Contains("00011"));
    EXPECT_FALSE(engine.PLPortfolioList.Portfolios.Get("A3")->Rows.Contains("00011"));
    // The rows after the withdrawn one move up in the list.
    a2->BODPositions.Remove("00005");
    a2->RecalcPosition("00005");
    a2->SetDirty(true);
    expectAsFresh("withdrawn BOD row");
    a3->BODPositions.Remove("HSIZ6");
    move00005();
    expectAsFresh("A3's BOD row taken out of its list");
    a3->Positions.Remove("AAPL");
    move00005();
    expectAsFresh("A3's combined row taken out of its list");
    engine.PLPortfolioList.Portfolios.Get("A3")->Rows.Remove("00005");
    move00005();
    expectAsFresh("a P&L row taken out of its list");
    setBod(a2, "AAPL", 10, 140);
    a2->RecalcPosition("AAPL");
    a2->SetDirty(true);
    expectAsFresh("new USD row");
    const double atOldRate = marketValue(engine, "A2");
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.9);
    a2->SetDirty(true);
    move00005();
    expectAsFresh("new rate");
    EXPECT_DOUBLE_EQ(marketValue(engine, "A2") - atOldRate, 150 * 10 * 0.1);
    // The halted 00011 counts for an engine that ignores the trading status; 00005 does not
    // count for one that excludes it.
    engine.CheckSymbolStatus = false;
    day.ExcludedSymbols = {"00005"};
    a1->SetDirty(true);
    a2->SetDirty(true);
    move00005();
    expectAsFresh("engines with their own acceptance settings");
    EXPECT_TRUE(engine.PLPortfolioList.Portfolios.Get("A2")->Rows.Contains("00011"));
    EXPECT_FALSE(day.PLPortfolioList.Portfolios.Get("A2")->Rows.Contains("00011"));
    EXPECT_FALSE(day.PLPortfolioList.Portfolios.Get("A1")->Rows.Contains("00005"));
    EXPECT_DOUBLE_EQ(marketValue(engine, "A2") - marketValue(day, "A2"), 400 * 92);
    EXPECT_TRUE(engine.PLPortfolioList.Portfolios.Get("A3")->Rows.Contains("00011"));
    // An account without trades whose rows grow pass after pass: its kept rows move to the
    // end of the engines' kept arrays, which are laid out again as the room left behind
    // grows, and the account after it is re-priced from where it then stands.
    TPortfolioClass* a4 = list.AddPortfolio("A4");
    TPortfolioClass* a5 = list.AddPortfolio("A5");
    for (TPortfolioClass* p : {a4, a5}) {
        setBod(p, "00005", 100, 11);
        setBod(p, "AAPL", 20, 140);
        p->RecalcPosition("00005");
        p->RecalcPosition("AAPL");
    }
    move00005();
    expectAsFresh("two more accounts without trades");
    for (int k = 1; k <= 6; ++k) {
        const QString symbol = QStringLiteral("0010%1").arg(k);
        price(symbol, 20 + k, 19 + k);
        setBod(a4, symbol, 5 * k, 17);
        a4->RecalcPosition(symbol);
        move00005();
        expectAsFresh("a row added to an account without trades");
    }
    handles.clear();
}

// Both engines value the same BOD rows, the main one from the averages (a short start from its
// short average), the day-trade one from the previous close: worked by hand after the first
// pass, after price moves (A1 has no trade, so its rows are re-priced) and after a trade
// (A2 is calculated again, its BOD row and the trade).
TEST_P(PLPasses, BothEnginesFiguresOfASharedRowByHand) {
    price("00005", 12, 11);
    price("00011", 92, 90);
    Desk desk;
    start(desk);
    auto& [list, engine, day, handles] = desk;
    TPortfolioClass* a1 = list.AddPortfolio("A1");
    TPortfolioClass* a2 = list.AddPortfolio("A2");
    const auto setBod = [](TPortfolioClass* p, const QString& symbol, double qty, double avg,
                           double shortQty = 0, double sPrice = 0) {
        TPositionDataClass row;
        row.Key = symbol;
        row.SetSymbol(symbol);
        row.Qty = row.BODQty = qty;
        row.AvgPrice = avg;
        row.ShortQty = shortQty;
        row.SPrice = sPrice;
        p->SetBODPosition(row);
    };
    setBod(a1, "00005", 300, 9, 100, 10);
    setBod(a1, "00011", 200, 90);
    setBod(a2, "00005", 1000, 10);
    struct Figures {
        const char* account;
        const char* symbol;
        double init, unreal, dayInit, dayShortInit, dayUnreal;
    };
    const auto expectFigures = [&](const char* step, std::initializer_list<Figures> rows,
                                   std::initializer_list<std::pair<const char*, double>> marketValues) {
        SCOPED_TRACE(step);
        list.RefreshNow();
        std::map<std::string, std::pair<double, double>> totals;
        for (const Figures& f : rows) {
            SCOPED_TRACE(std::string(f.account) + " " + f.symbol);
            const TPLPortfolio* pl = engine.PLPortfolioList.Portfolios.Get(f.account);
            const TPLPortfolio* dayPl = day.PLPortfolioList.Portfolios.Get(f.account);
            ASSERT_TRUE(pl && dayPl);
            const TPLPositionData* row = pl->Rows.Get(f.symbol);
            const TPLPositionData* dayRow = dayPl->Rows.Get(f.symbol);
            ASSERT_TRUE(row && dayRow);
            EXPECT_NEAR(row->InitPL, f.init, 1e-6);
            EXPECT_NEAR(row->UnRealPL, f.unreal, 1e-6);
            EXPECT_NEAR(dayRow->InitPL, f.dayInit, 1e-6);
            EXPECT_NEAR(dayRow->ShortInitPL, f.dayShortInit, 1e-6);
            EXPECT_NEAR(dayRow->UnRealPL, f.dayUnreal, 1e-6);
            totals[f.account].first += f.unreal;
            totals[f.account].second += f.dayUnreal;
        }
        for (const auto& [account, sums] : totals) {
            const QString name = QString::fromStdString(account);
            EXPECT_NEAR(engine.PLPortfolioList.Portfolios.Get(name)->TotalUnRealPL, sums.first, 1e-6)
                << account;
            EXPECT_NEAR(day.PLPortfolioList.Portfolios.Get(name)->TotalUnRealPL, sums.second, 1e-6)
                << account;
        }
        for (const auto& [account, value] : marketValues) {
            EXPECT_NEAR(engine.PLPortfolioList.Portfolios.Get(account)->MarketValue, value, 1e-6)
                << account;
            EXPECT_NEAR(day.PLPortfolioList.Portfolios.Get(account)->MarketValue, value, 1e-6)
                << account;
        }
    };
    // 00005 at 12 (close 11), 00011 at 92 (close 90). A1's 00005: 300 long at 9 and 100 short
    // at 10; the day-trade engine values both legs at the close.
    expectFigures("first pass",
                  {{"A1", "00005", 3 * 300 - 2 * 100, 700, 1 * 300, -1 * 100, 300},
                   {"A1", "00011", 2 * 200, 400, 2 * 200, 0, 400},
                   {"A2", "00005", 2 * 1000, 2000, 1 * 1000, 0, 1000}},
                  {{"A2", 12 * 1000}});
    feed.deliver("update|00005|3|12.5|");
    expectFigures("00005 at 12.5",
                  {{"A1", "00005", 3.5 * 300 - 2.5 * 100, 800, 1.5 * 300, -1.5 * 100, 450},
                   {"A1", "00011", 400, 400, 400, 0, 400},
                   {"A2", "00005", 2500, 2500, 1500, 0, 1500}},
                  {{"A2", 12.5 * 1000}});
    feed.deliver("update|00005|3|12.7|");
    feed.deliver("update|00011|3|91|");
    expectFigures("both prices moved",
                  {{"A1", "00005", 3.7 * 300 - 2.7 * 100, 840, 1.7 * 300, -1.7 * 100, 510},
                   {"A1", "00011", 1 * 200, 200, 1 * 200, 0, 200},
                   {"A2", "00005", 2700, 2700, 1700, 0, 1700}},
                  {{"A2", 12.7 * 1000}});
    // A2 buys 100 at 12.6: executed (12.7 - 12.6) x 100 for both engines, nothing realised.
    TzubOrder* o = order("O1", "00005", 0, 100, 12.6, 3, 100, "DEALER", "A2");
    TexchOrder* e = exch(o);
    a2->AddOrder(o);
    a2->AddExchOrder(e);
    a2->AddTradeNoOrder(trade("T1", e, 100, 12.6, "09:30:00"));
    expectFigures("A2's trade",
                  {{"A1", "00005", 840, 840, 510, -170, 510},
                   {"A1", "00011", 200, 200, 200, 0, 200},
                   {"A2", "00005", 2700, 2700 + 10, 1700, 0, 1700 + 10}},
                  {{"A2", 12.7 * 1100}});
    feed.deliver("update|00005|3|12.4|");
    expectFigures("00005 at 12.4 after the trade",
                  {{"A1", "00005", 3.4 * 300 - 2.4 * 100, 780, 1.4 * 300, -1.4 * 100, 420},
                   {"A1", "00011", 200, 200, 200, 0, 200},
                   {"A2", "00005", 2400, 2400 - 20, 1400, 0, 1400 - 20}},
                  {{"A2", 12.4 * 1100}});
    handles.clear();
}

// The common rows (no trade, no short start, no split ledger) are re-priced by a loop of their
// own for each margin mode and each day-trade base; worked by hand for every pairing, after
// the first pass and after two price moves. A1 and A2 share 00005, A1 and A3 share 00011, so
// each pass values some rows as the first of their symbol and the others as the rows after.
TEST_P(PLPasses, CommonRowsUnderEveryMarginModeAndDayBaseByHand) {
    struct Setting {
        const char* name;
        bool marginMode, usePrevClose;
    };
    const Setting settings[] = {{"net, previous close", false, true},
                                {"net, average", false, false},
                                {"margin method, previous close", true, true},
                                {"margin method, average", true, false}};
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        // Stocks of SEHK are netted whatever the mode; the mode only adds the margin totals.
        services.preference["PositionMarginMethod"] = setting.marginMode ? "1" : "0";
        services.preference["NonNetOffMarket"] = "HKFE";
        price("00005", 12, 11);
        price("00011", 92, 90);
        Desk desk;
        start(desk);
        auto& [list, engine, day, handles] = desk;
        day.UsePrevCloseBase = setting.usePrevClose;
        struct Bod {
            const char* account;
            const char* symbol;
            double qty, avg;
        };
        const Bod bods[] = {{"A1", "00005", 1000, 10},
                            {"A1", "00011", 200, 90},
                            {"A2", "00005", 500, 11},
                            {"A3", "00011", 100, 95}};
        for (const Bod& b : bods) {
            TPortfolioClass* p = list.GetPortfolio(b.account);
            if (!p)
                p = list.AddPortfolio(b.account);
            TPositionDataClass row;
            row.Key = b.symbol;
            row.SetSymbol(b.symbol);
            row.Qty = row.BODQty = b.qty;
            row.AvgPrice = b.avg;
            p->SetBODPosition(row);
        }
        const std::map<QString, double> closes = {{"00005", 11}, {"00011", 90}};
        const auto expectAt = [&](const char* step, std::map<QString, double> last) {
            SCOPED_TRACE(step);
            list.RefreshNow();
            std::map<QString, std::array<double, 3>> sums;  // main, day, market value
            for (const Bod& b : bods) {
                SCOPED_TRACE(std::string(b.account) + " " + b.symbol);
                const double p = last.at(b.symbol);
                const double init = (p - b.avg) * b.qty;
                const double dayInit =
                    (p - (setting.usePrevClose ? closes.at(b.symbol) : b.avg)) * b.qty;
                const TPLPositionData* row =
                    engine.PLPortfolioList.Portfolios.Get(b.account)->Rows.Get(b.symbol);
                const TPLPositionData* dayRow =
                    day.PLPortfolioList.Portfolios.Get(b.account)->Rows.Get(b.symbol);
                ASSERT_TRUE(row && dayRow);
                EXPECT_NEAR(row->InitPL, init, 1e-6);
                EXPECT_NEAR(row->UnRealPL, init, 1e-6);
                EXPECT_NEAR(dayRow->InitPL, dayInit, 1e-6);
                EXPECT_NEAR(dayRow->UnRealPL, dayInit, 1e-6);
                EXPECT_NEAR(dayRow->LongInitPL, dayInit, 1e-6);
                EXPECT_NEAR(dayRow->ShortInitPL, 0, 1e-6);
                auto& s = sums[b.account];
                s[0] += init;
                s[1] += dayInit;
                s[2] += p * b.qty;
            }
            for (const auto& [account, s] : sums) {
                SCOPED_TRACE(account.toStdString());
                for (const auto& [e, total] :
                     {std::pair<TPLFilterRule*, double>{&engine, s[0]}, {&day, s[1]}}) {
                    const TPLPortfolio* pl = e->PLPortfolioList.Portfolios.Get(account);
                    EXPECT_NEAR(pl->TotalInitPL, total, 1e-6);
                    EXPECT_NEAR(pl->TotalUnRealPL, total, 1e-6);
                    EXPECT_NEAR(pl->MarginInitPL, setting.marginMode ? total : 0, 1e-6);
                    EXPECT_NEAR(pl->MarginUnRealPL, setting.marginMode ? total : 0, 1e-6);
                    EXPECT_NEAR(pl->MarketValue, s[2], 1e-6);
                }
            }
        };
        expectAt("first pass", {{"00005", 12}, {"00011", 92}});
        feed.deliver("update|00005|3|12.5|");
        feed.deliver("update|00011|3|91|");
        expectAt("both prices moved", {{"00005", 12.5}, {"00011", 91}});
        feed.deliver("update|00005|3|12.2|");
        expectAt("00005 moved again", {{"00005", 12.2}, {"00011", 91}});
        handles.clear();
        TPriceClass::ClearRegistry();
    }
}

// An item's standing figures (its contract size, its currency) may change between two passes
// with no price move, by a feed message or by a write to the item alone; the next pass that
// values the account must value its rows with them. By hand: A1 holds 4 TCH280 options
// bought at 11.5 (previous close 12) and 1,000 00005 at 10 (previous close 11, last 12),
// which nothing moves.
TEST_P(PLPasses, StandingFiguresThatMoveWithoutThePriceReachTheRowsByHand) {
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    price("00005", 12, 11);
    price("TCH280", 12.5, 12, 3, QStringLiteral("HKD"), "504|100|");
    Desk desk;
    start(desk);
    auto& [list, engine, day, handles] = desk;
    day.UsePrevCloseBase = true;
    TPortfolioClass* p = list.AddPortfolio("A1");
    setBod(p, "TCH280", 4, 11.5);
    setBod(p, "00005", 1000, 10);
    TsubItem* option = TPriceClass::GetPrice("TCH280")->Item;
    ASSERT_NE(option, nullptr);
    const struct Step {
        const char* name;
        std::function<void()> change;
        double last, size, rate;
    } steps[] = {
        {"first pass", [] {}, 12.5, 100, 1},
        {"the size by the feed, then the price",
         [&] {
             feed.deliver("update|TCH280|504|50|");
             feed.deliver("update|TCH280|3|13|");
         },
         13, 50, 1},
        {"the size written to the item alone, then the price",
         [&] {
             option->setValue(504, QStringLiteral("20"));
             feed.deliver("update|TCH280|3|13.5|");
         },
         13.5, 20, 1},
        {"the currency by the feed, then the price",
         [&] {
             feed.deliver("update|TCH280|23|USD|");
             feed.deliver("update|TCH280|3|14|");
         },
         14, 20, 7.8},
        {"the rate, then the price",
         [&] {
             TCurrencyProcessor::GetInstance().SetRate("USD", 7.9);
             feed.deliver("update|TCH280|3|14.5|");
         },
         14.5, 20, 7.9},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        list.RefreshNow();
        const double init = step.size * (step.last - 11.5) * 4 * step.rate;
        const double dayInit = step.size * (step.last - 12) * 4 * step.rate;
        const struct {
            TPLFilterRule* engine;
            double optionInit, stockInit;
        } engines[] = {{&engine, init, (12 - 10) * 1000.0}, {&day, dayInit, (12 - 11) * 1000.0}};
        for (const auto& e : engines) {
            const TPLPortfolio* pl = e.engine->PLPortfolioList.Portfolios.Get("A1");
            ASSERT_NE(pl, nullptr);
            const TPLPositionData* optionRow = pl->Rows.Get("TCH280");
            const TPLPositionData* stockRow = pl->Rows.Get("00005");
            ASSERT_TRUE(optionRow && stockRow);
            EXPECT_NEAR(optionRow->InitPL, e.optionInit, 1e-6);
            EXPECT_NEAR(optionRow->UnRealPL, e.optionInit, 1e-6);
            EXPECT_NEAR(stockRow->InitPL, e.stockInit, 1e-6);
            EXPECT_NEAR(pl->TotalInitPL, e.optionInit + e.stockInit, 1e-6);
            // The option's premium x its contract size in the base currency, the stock at 12.
            EXPECT_NEAR(pl->MarketValue, step.last * 4 * step.size * step.rate + 12 * 1000.0, 1e-6);
        }
    }
    handles.clear();
    TPriceClass::ClearRegistry();
}

// The figures that move with the prices live apart from their rows, in slots taken and given
// back as rows come and go: a slot given back twice, or kept by a row that is gone, would let
// two rows share their figures. Rows are made and dropped in an order that hands freed slots
// to new rows; after each step every live row is written through its names, and every row
// must read its own figures back.
TEST_F(PLEngine, EveryRowKeepsItsOwnFiguresWhileRowsComeAndGo) {
    TKeyedList<TPLPositionData> rows;
    const struct {
        const char* add;
        const char* drop;
    } steps[] = {
        {"A", nullptr}, {"B", nullptr}, {"C", nullptr}, {nullptr, "B"}, {"D", nullptr},
        {nullptr, "A"}, {nullptr, "C"}, {"E", nullptr}, {"F", nullptr}, {"G", nullptr},
        {nullptr, "D"}, {nullptr, "G"}, {"H", nullptr},
    };
    const auto figuresOf = [](int row, int field) { return row * 10.0 + field; };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.add ? step.add : step.drop);
        if (step.add)
            rows.Add(step.add, std::make_unique<TPLPositionData>())->Symbol = step.add;
        else
            rows.Remove(step.drop);
        for (int i = 0; i < rows.Count(); ++i) {
            TPLPositionData* row = rows.At(i);
            row->InitPL = figuresOf(i, 1);
            row->UnRealPL = figuresOf(i, 2);
            row->LongInitPL = figuresOf(i, 3);
            row->ShortInitPL = figuresOf(i, 4);
        }
        for (int i = 0; i < rows.Count(); ++i) {
            const TPLPositionData* row = rows.At(i);
            EXPECT_EQ(row->InitPL, figuresOf(i, 1)) << row->Symbol.toStdString();
            EXPECT_EQ(row->UnRealPL, figuresOf(i, 2)) << row->Symbol.toStdString();
            EXPECT_EQ(row->LongInitPL, figuresOf(i, 3)) << row->Symbol.toStdString();
            EXPECT_EQ(row->ShortInitPL, figuresOf(i, 4)) << row->Symbol.toStdString();
            EXPECT_EQ(&row->Figures().InitPL, &row->InitPL);
        }
    }
    // A new row starts from no figures, whatever the slot it takes held.
    rows.Remove("E");
    const TPLPositionData* fresh = rows.Add("I", std::make_unique<TPLPositionData>());
    EXPECT_EQ(fresh->InitPL, 0);
    EXPECT_EQ(fresh->UnRealPL, 0);
    EXPECT_EQ(fresh->LongInitPL, 0);
    EXPECT_EQ(fresh->ShortInitPL, 0);
}

// Portfolios of two classes (two sizes) and the engines' P&L of the accounts, made and freed
// in turn, each keep their own fields and never share memory with a live one.
TEST_F(PLEngine, PortfoliosAndTheirPLKeepTheirOwnFieldsWhileTheyComeAndGo) {
    std::map<QString, std::unique_ptr<TPortfolioClass>> portfolios;
    std::map<QString, std::unique_ptr<TPLPortfolio>> pls;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 150; ++i) {
            const QString name = QStringLiteral("R%1N%2").arg(round).arg(i);
            auto made = i % 3 == 0 ? std::make_unique<TClientPortfolioClass>()
                                   : std::make_unique<TPortfolioClass>();
            made->AccountID = name;
            portfolios[name] = std::move(made);
            pls[name] = std::make_unique<TPLPortfolio>();
            pls[name]->Account = name;
            pls[name]->TotalUnRealPL = i;
        }
        for (auto it = portfolios.begin(); it != portfolios.end();)  // every other one goes
            it = std::distance(portfolios.begin(), it) % 2 ? portfolios.erase(it) : std::next(it);
        for (auto it = pls.begin(); it != pls.end();)
            it = portfolios.count(it->first) ? std::next(it) : pls.erase(it);
    }
    std::vector<std::pair<const char*, const char*>> spans;
    for (const auto& [name, portfolio] : portfolios) {
        EXPECT_EQ(portfolio->AccountID, name);
        EXPECT_EQ(pls.at(name)->Account, name);
        EXPECT_EQ(pls.at(name)->TotalUnRealPL, name.section(u'N', 1).toDouble());
        const auto* p = reinterpret_cast<const char*>(portfolio.get());
        const bool client = dynamic_cast<const TClientPortfolioClass*>(portfolio.get());
        spans.emplace_back(p,
                           p + (client ? sizeof(TClientPortfolioClass) : sizeof(TPortfolioClass)));
        const auto* q = reinterpret_cast<const char*>(pls.at(name).get());
        spans.emplace_back(q, q + sizeof(TPLPortfolio));
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first);
}

// A symbol whose static image came before its live subscription (an order or the fee
// calculator asked first) keeps a price while the live image is still on its way: closing
// the position then has a price to send.
TEST_F(PLEngine, APositionReadsTheStaticImageUntilTheLiveImageComes) {
    feed.staticImage(QStringLiteral("00005"), "0|00005|3|61.45|31|61.2|22|1|23|HKD|20|SEHK|");
    TPositionDataClass position;
    position.SetSymbol(QStringLiteral("00005"));
    ASSERT_TRUE(position.PriceItem && position.PriceItem->Item);
    EXPECT_EQ(position.PriceItem->Item->state, 3);
    EXPECT_DOUBLE_EQ(position.GetNominalPrice(), 61.45);
    EXPECT_EQ(position.GetExchange(), QStringLiteral("SEHK"));
    EXPECT_EQ(position.GetProductType(), 1);

    feed.image(QStringLiteral("00005"), "0|00005|3|61.5|31|61.2|22|1|23|HKD|20|SEHK|");
    EXPECT_EQ(position.PriceItem->Item->state, 1);
    EXPECT_DOUBLE_EQ(position.GetNominalPrice(), 61.5);
}

// The price server sends the Traditional name in Big5 and the Simplified one in GBK, whatever
// code page the desk reads other texts in: a position's names read each in its own.
TEST_F(PLEngine, APositionsChineseNamesReadInTheirOwnCodePages) {
    TPositionDataClass position;
    position.SetSymbol(QStringLiteral("00005"));
    feed.image(QStringLiteral("00005"), QByteArray("0|00005|3|61.5|21|HARBOUR BANK|36|") +
                                            QByteArray("\xB4\xE4\xC6\x57", 4) + "|505|" +
                                            QByteArray("\xB8\xDB\xCD\xE5", 4) + "|");
    EXPECT_EQ(position.GetTradChineseName(), QString::fromUtf8("港灣"));
    EXPECT_EQ(position.GetSimpChineseName(), QString::fromUtf8("港湾"));
}

// A holder's row of the position call view is named from the static image as a position is.
TEST_F(PLEngine, ACallRowIsNamedFromTheStaticImageUntilTheLiveImageComes) {
    feed.staticImage(QStringLiteral("02888"), "0|02888|3|38.25|21|HARBOUR PROPERTY|22|1|23|HKD|20|SEHK|");
    TPositionCallData row;
    row.SetSymbol(QStringLiteral("02888"));
    EXPECT_EQ(row.Name, QStringLiteral("HARBOUR PROPERTY"));
    EXPECT_EQ(row.Currency, QStringLiteral("HKD"));
    EXPECT_EQ(row.Exchange, QStringLiteral("SEHK"));
    EXPECT_DOUBLE_EQ(row.Price, 38.25);
    feed.image(QStringLiteral("02888"), "0|02888|3|38.3|21|HARBOUR PROPERTY|22|1|23|HKD|20|SEHK|");
    EXPECT_DOUBLE_EQ(row.Price, 38.3);
}

// A holding's money figures are price x quantity x the instrument's contract size, and a
// future or an option whose data gives no size has none to show rather than one of size 1.
TEST_F(PLEngine, MoneyFiguresCarryTheContractSizeOfTheInstrument) {
    struct {
        const char* symbol;
        int type;
        const char* more;
        double last, size;
        bool known;
    } cases[] = {
        {"HSIZ4", 2, "504|50|", 19778, 50, true},   {"MHIZ4", 2, "504|10|", 19778, 10, true},
        {"TCH280", 3, "504|100|", 12.5, 100, true}, {"00005", 1, "", 61.5, 1, true},
        {"HSINO", 2, "", 19778, 0, false},          {"OPTNO", 3, "504|0|", 12.5, 0, false},
    };
    for (const auto& c : cases) {
        const QString symbol = QString::fromLatin1(c.symbol);
        price(symbol, c.last, c.last - 10, c.type, QStringLiteral("HKD"), c.more);
        TPositionDataClass position;
        position.SetSymbol(symbol);
        EXPECT_DOUBLE_EQ(position.GetContractSize(), c.size) << c.symbol;
        // Bought 4 at 19,842.5 (or the option's and stock's price less 1): valued at the last.
        const double avg = c.last + (c.type == 2 ? 64.5 : 1);
        const std::optional<double> pl = position.GetUnrealisedPL(avg, 4);
        ASSERT_EQ(pl.has_value(), c.known) << c.symbol;
        if (c.known) {
            EXPECT_NEAR(*pl, (c.last - avg) * 4 * c.size, 1e-6) << c.symbol;
        }
        const std::optional<double> amount =
            ContractSize::Amount(c.last, 4, position.GetContractSize());
        ASSERT_EQ(amount.has_value(), c.known) << c.symbol;
        if (c.known) {
            EXPECT_NEAR(*amount, c.last * 4 * c.size, 1e-6) << c.symbol;
        }
    }
    // (19,778 - 19,842.5) x 4 x 50, not x 1.
    price(QStringLiteral("HSIZ4"), 19778, 19760, 2, QStringLiteral("HKD"), "504|50|");
    TPositionDataClass future;
    future.SetSymbol(QStringLiteral("HSIZ4"));
    EXPECT_DOUBLE_EQ(*future.GetUnrealisedPL(19842.5, 4), -12900);
    // No price yet: no P&L.
    TPositionDataClass unpriced;
    unpriced.SetSymbol(QStringLiteral("NOPRICE"));
    EXPECT_FALSE(unpriced.GetUnrealisedPL(10, 4).has_value());
}

// A holding's market value, one figure for every view: a share's price x quantity, an
// option's premium price x quantity x contract size, a future none (its margin counts).
TEST_F(PLEngine, AnOptionIsValuedAtItsPremiumTimesItsContractSize) {
    price(QStringLiteral("00005"), 61.5, 61.2);
    price(QStringLiteral("TCH280"), 12.5, 12.0, 3, QStringLiteral("HKD"), "504|100|");
    price(QStringLiteral("HSIZ4"), 19778, 19760, 2, QStringLiteral("HKD"), "504|50|");
    fill(0, 2000, 61, QStringLiteral("00005"));
    fill(0, 4, 12, QStringLiteral("TCH280"));
    fill(0, 2, 19800, QStringLiteral("HSIZ4"));
    // By hand: 2,000 x 61.5 = 123,000; 4 x 12.5 x 100 = 5,000; the future 0.
    const struct {
        const char* symbol;
        double value;
    } rows[] = {{"00005", 123000}, {"TCH280", 5000}, {"HSIZ4", 0}};
    for (const auto& r : rows) {
        TPositionDataClass* p = portfolio->GetPosition(QString::fromLatin1(r.symbol));
        ASSERT_NE(p, nullptr) << r.symbol;
        EXPECT_NEAR(p->GetMarketValue(), r.value, 1e-6) << r.symbol;
        EXPECT_NEAR(MarginFigures::PositionMarketValue(p, true, false), r.value, 1e-6) << r.symbol;
    }
    TPLFilterRule engine;
    engine.CalcPortfolio(portfolio.get());
    EXPECT_NEAR(engine.PLPortfolioList.Portfolios.Get("A1")->MarketValue, 128000, 1e-6);
}

}  // namespace

namespace {

// The net asset value, by hand: the cash plus every holding at its price (a share x its
// quantity, an option x its contract size too) plus what an open future has not yet booked
// on the average of the contracts still open; a closing fill's P&L is in the cash already.
TEST_F(PLEngine, TheNetAssetValueIsTheCashAndTheHoldingsAtTheirPrice) {
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    price(QStringLiteral("00005"), 61.5, 61.2);
    price(QStringLiteral("TCH280"), 12.5, 12.0, 3, QStringLiteral("HKD"), "504|100|");
    price(QStringLiteral("HSIZ4"), 19850, 19760, 2, QStringLiteral("HKD"), "504|50|");
    price(QStringLiteral("HHIF7"), 110, 108, 2, QStringLiteral("HKD"), "504|50|");
    price(QStringLiteral("09988"), 90, 88, 1, QStringLiteral("USD"));
    // 1,000 00005 held from the start at 60, 400 of them sold today.
    bod(QStringLiteral("00005"), 1000, 60);
    fill(1, 400, 62);
    fill(0, 4, 12, QStringLiteral("TCH280"));
    // Two contracts bought at 19,810, one sold at 19,820: one open at 19,810.
    fill(0, 1, 19810, QStringLiteral("HSIZ4"));
    fill(0, 1, 19810, QStringLiteral("HSIZ4"));
    fill(1, 1, 19820, QStringLiteral("HSIZ4"));
    // Ten contracts from the start at 100, two sold at 112 (eight open at 100), three bought
    // at 105: eleven open at (8 x 100 + 3 x 105) / 11, the sale's contracts closed before.
    bod(QStringLiteral("HHIF7"), 10, 100);
    fill(1, 2, 112, QStringLiteral("HHIF7"));
    fill(0, 3, 105, QStringLiteral("HHIF7"));
    fill(0, 100, 88.5, QStringLiteral("09988"));

    const double cash = 100000;
    const double shares = 600 * 61.5, option = 4 * 12.5 * 100;
    const double futures = (19850 - 19810) * 1 * 50 + (110 * 11 - (8 * 100 + 3 * 105)) * 50;
    const double dollars = 100 * 90;
    EXPECT_NEAR(*MarginFigures::NetAssetValueOf(portfolio.get(), cash, QString()),
                cash + shares + option + futures + dollars * 7.8, 1e-6);
    // A currency's record: its own holdings in its own money.
    EXPECT_NEAR(*MarginFigures::NetAssetValueOf(portfolio.get(), 500, QStringLiteral("USD")),
                500 + dollars, 1e-6);
    EXPECT_NEAR(*MarginFigures::NetAssetValueOf(portfolio.get(), cash, QStringLiteral("TOTAL")),
                cash + shares + option + futures + dollars * 7.8, 1e-6);
    // An option of an unknown size leaves the value unknown rather than short.
    price(QStringLiteral("NOSIZE"), 1.0, 1.0, 3);
    fill(0, 1, 1.0, QStringLiteral("NOSIZE"));
    EXPECT_FALSE(MarginFigures::NetAssetValueOf(portfolio.get(), cash, QString()).has_value());
}

// The desk opens a held symbol's static image before its live one: the rows wait for the
// live image, whose figures may be the static image's own, and are valued once it comes.
TEST_P(PLPasses, ARowIsValuedOnceTheLiveImageComesWithTheStaticImagesFigures) {
    Desk desk;
    start(desk);
    const std::array<TPLFilterRule*, 2> engines{&desk.engine, &desk.day};
    // A1 holds 500 from the start at 119.6; A2 bought 500 at 119.6 today.
    TPortfolioClass* p = desk.list.AddPortfolio("A1");
    setBod(p, "00016", 500, 119.6);
    TPortfolioClass* today = desk.list.AddPortfolio("A2");
    TexchOrder* e = exch(order("O1", "00016", 0, 500, 119.6, 3, 500, "DEALER", "A2"));
    today->AddTradeNoOrder(trade("T1", e, 500, 119.6, "09:31:00"));
    const QByteArray figures = "0|00016|3|121|31|120|22|1|23|HKD|5|1|20|SEHK|";
    feed.deliver("image|00016_STATICIMAGE|" + figures);
    desk.list.RefreshNow();
    for (TPLFilterRule* engine : engines)
        for (const char* account : {"A1", "A2"})
            EXPECT_EQ(engine->PLPortfolioList.Portfolios.Get(account)->Rows.Count(), 0);

    feed.image(QStringLiteral("00016"), figures);
    desk.list.RefreshNow();
    // Held at 119.6, valued at 121; the day's engine starts from the previous close.
    const double held[] = {500 * (121 - 119.6), 500 * (121 - 120)};
    for (size_t i = 0; i < engines.size(); ++i) {
        const TPLPortfolio* pl = engines[i]->PLPortfolioList.Portfolios.Get("A1");
        const TPLPositionData* row = pl->Rows.Get("00016");
        ASSERT_TRUE(row) << i;
        EXPECT_NEAR(row->InitPL, held[i], 1e-6) << i;
        EXPECT_NEAR(pl->TotalUnRealPL, held[i], 1e-6) << i;
        const TPLPortfolio* bought = engines[i]->PLPortfolioList.Portfolios.Get("A2");
        ASSERT_TRUE(bought->Rows.Get("00016")) << i;
        EXPECT_NEAR(bought->Rows.Get("00016")->ExecPL, 500 * (121 - 119.6), 1e-6) << i;
        EXPECT_NEAR(bought->TotalUnRealPL, 500 * (121 - 119.6), 1e-6) << i;
    }
}

}  // namespace
