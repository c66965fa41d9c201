#include "AcctEdit.h"
#include "SymbolHistoryEdit.h"
#include "FennickSet.h"
#include "DemoSchemes.h"
#include "DrawnText.h"
#include "Formatter.h"
#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "Kx2PLMonitorView.h"
#include "Kx2PositionSummaryDetailFrm.h"
#include "Kx2PositionSummaryFrm.h"
#include "PLFilterRule.h"
#include "PLMonitorData.h"
#include "PortfolioList.h"
#include "PositionSummaryModel.h"
#include "UserConfigMgr.h"

#include "rtClock.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtTabBar.h"
#include "rtUrlOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A desk of several accounts: a real portfolio model and P&L engine fed with the fills the
// test makes, prices from an offline feed, accounts in a test account model.
class PLDesk : public PositionsTest {
protected:
    void SetUp() override {
        PositionsTest::SetUp();
        rt::Clock::freeze();
        TCurrencyProcessor::GetInstance().AddCurrencies({"HKD", "USD"});
        TCurrencyProcessor::GetInstance().SetRate("HKD", 1);
        TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
        TAccountModel::SetInstance(&accounts);
        TPortfolioList::SetInstance(&list);
        TPLFilterRule::SetInstance(&engine);
    }
    void TearDown() override {
        TPositionSummaryModel::ResetInstance();
        TPLFilterRule::SetInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        rt::Clock::reset();
        PositionsTest::TearDown();
    }
    TPortfolioClass* book(const QString& id, const QString& user = QStringLiteral("DEALER")) {
        if (!accounts.GetAccount(id))
            accounts.add(id, user)->DisplayAcctName = QStringLiteral("Name ") + id;
        return list.AddPortfolio(id);
    }
    // One filled order of an account, fed as the order list would.
    void fillFor(const QString& account, int side, double qty, double px,
                 const QString& symbol = QStringLiteral("00005"), int openClose = 0) {
        TPortfolioClass* p = book(account);
        const QString no = QString::number(++numbers);
        TzubOrder* o = order(QStringLiteral("P") + no, symbol, side, qty, px, 3, qty,
                             QStringLiteral("DEALER"), account);
        o->openClose = openClose;
        TexchOrder* e = exch(o);
        TzubTrade* t = trade(QStringLiteral("Q") + no, e, qty, px, QStringLiteral("10:%1:00").arg(10 + numbers));
        p->AddOrder(o);
        p->AddExchOrder(e);
        p->AddTradeNoOrder(t);
    }
    void clientApp(const char* key, const char* value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key),
                                                    QString::fromLatin1(value));
    }

    accounttest::TestAccountModel accounts;
    TRecordPortfolioList list;
    TPLFilterRule engine;
    int numbers = 0;
};

TPLMonitorSettings settings(const QHash<QString, QString>& values) {
    return TPLMonitorSettings::Read([&](const QString& key) { return values.value(key); });
}

// ---- the monitor's data ---------------------------------------------------------------------

TEST(PLMonitorSettings, FallBackAsTheTableSays) {
    struct {
        const char* key;
        const char* value;
        int batchSize, batchInterval, updateInterval;
    } cases[] = {{"BatchSize", "0", 1000, 1000, 5000},   {"BatchSize", "abc", 1000, 1000, 5000},
                 {"BatchSize", "20", 20, 1000, 5000},    {"BatchInterval", "abc", 1000, 1000, 5000},
                 {"BatchInterval", "500", 1000, 500, 5000}, {"PLUpdateInterval", "x", 1000, 1000, 0},
                 {"PLUpdateInterval", "", 1000, 1000, 5000}};
    for (const auto& c : cases) {
        const TPLMonitorSettings s = settings({{QString::fromLatin1(c.key), QString::fromLatin1(c.value)}});
        EXPECT_EQ(s.BatchSize, c.batchSize) << c.key << "=" << c.value;
        EXPECT_EQ(s.BatchInterval, c.batchInterval) << c.key << "=" << c.value;
        EXPECT_EQ(s.UpdateInterval, c.updateInterval) << c.key << "=" << c.value;
    }
}

TEST_F(PLDesk, NetValueFormulaDecidesTheSignOfNetFiguresEverywhere) {
    price("00005", 10, 10);
    fillFor("A1", 0, 10, 10);  // bought 100
    fillFor("A1", 1, 4, 10);   // sold 40
    struct {
        const char* formula;
        double net;
    } cases[] = {{"1", 60}, {"", -60}, {"2", -60}};
    for (const auto& c : cases) {
        TPLMonitorData data(&list, &engine, &accounts, settings({{"PLMonNetValueFormula", c.formula}}));
        data.RefreshAccountSummary(nullptr, false, false);
        ASSERT_EQ(data.Summary.Count(), 1);
        EXPECT_DOUBLE_EQ(data.Summary.At(0)->BuyValue, 100);
        EXPECT_DOUBLE_EQ(data.Summary.At(0)->SellValue, 40);
        EXPECT_DOUBLE_EQ(data.Summary.At(0)->NetValue, c.net) << c.formula;
        data.SetDetailAccount(QStringLiteral("A1"));
        ASSERT_EQ(data.Detail.Count(), 1);
        EXPECT_DOUBLE_EQ(data.Detail.At(0)->NetAmount, c.net) << c.formula;
        // Averages 10 and 10: the net of the averages is 0 either way.
        EXPECT_DOUBLE_EQ(data.Detail.At(0)->AvgNet, 0);
    }
}

TEST_F(PLDesk, AccountDetailAveragesAndQuantitiesFollowTheFills) {
    price("00005", 12, 10);
    fillFor("A1", 1, 30, 11);  // sold only: no buy quantity, average buy 0
    TPLMonitorData data(&list, &engine, &accounts, settings({}));
    data.SetDetailAccount(QStringLiteral("A1"));
    ASSERT_EQ(data.Detail.Count(), 1);
    const TAccountDetailRecord* r = data.Detail.At(0);
    EXPECT_EQ(r->TotalBuyQty, 0);
    EXPECT_EQ(r->AvgBuy, 0);
    EXPECT_DOUBLE_EQ(r->AvgSell, 11);
    EXPECT_DOUBLE_EQ(r->TotalNetQty, -30);
    EXPECT_DOUBLE_EQ(r->CurrentQty, -30);
    EXPECT_EQ(r->Currency, "HKD");
    EXPECT_FALSE(r->NoPL);
}

// The amounts of a contract are money: price x quantity x its contract size, in the account
// detail and in the account summary; the averages stay prices. A contract whose size is not
// known has no amount to show.
TEST_F(PLDesk, ContractAmountsAreMoneyAndTheirAveragesPrices) {
    struct {
        const char* symbol;
        int type;
        const char* size;  // attribute 504, empty when the image has none
        double amountFactor;
    } cases[] = {{"00005", 1, "", 1},
                 {"HSIZ4", 2, "50", 50},
                 {"HHI6860L6", 3, "50", 50},
                 {"MHIZ4", 2, "", 0},
                 {"HHI6820L6", 3, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        const QByteArray size = *c.size ? QByteArray("504|") + c.size + '|' : QByteArray();
        price(symbol, 110, 100, c.type, QStringLiteral("HKD"), size, c.type == 1 ? "SEHK" : "HKFE");
        const QString account = QStringLiteral("C") + symbol;
        fillFor(account, 0, 3, 100, symbol);
        fillFor(account, 1, 1, 120, symbol);
        TPLMonitorData data(&list, &engine, &accounts, settings({}));
        data.SetDetailAccount(account);
        ASSERT_EQ(data.Detail.Count(), 1);
        const TAccountDetailRecord* r = data.Detail.At(0);
        EXPECT_EQ(r->NoAmount, c.amountFactor == 0);
        // An option's market value needs its size as well; a future has none to need it.
        EXPECT_EQ(r->NoMarketValue, c.type == 3 && c.amountFactor == 0);
        if (c.amountFactor != 0) {
            EXPECT_DOUBLE_EQ(r->BuyAmount, 300 * c.amountFactor);
            EXPECT_DOUBLE_EQ(r->SellAmount, 120 * c.amountFactor);
        }
        EXPECT_DOUBLE_EQ(r->AvgBuy, 100);
        EXPECT_DOUBLE_EQ(r->AvgSell, 120);
        engine.CalcPortfolio(list.GetPortfolio(account));
        const TPLPortfolio* pl = engine.PLPortfolioList.Portfolios.Get(account);
        ASSERT_NE(pl, nullptr);
        EXPECT_DOUBLE_EQ(pl->BuyAmount, 300 * c.amountFactor);
        EXPECT_DOUBLE_EQ(pl->SellAmount, 120 * c.amountFactor);
        EXPECT_DOUBLE_EQ(engine.SumBuyAmount(list.GetPortfolio(account)), 300 * c.amountFactor);
        data.RefreshAccountSummary(list.GetPortfolio(account), false, false);
        const TAccountSummaryRecord* summary = data.Summary.Find(account);
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->NoMarketValue, r->NoMarketValue);
    }
}

// A US-dollar stock's amounts are the base currency's money (at 7.8), its averages prices in
// dollars beside its market price, as the position views show them. By hand: bought 300 at
// 88.40, sold 100 at 88.60: B$ 26,520 x 7.8 = 206,856, S$ 8,860 x 7.8 = 69,108.
TEST_F(PLDesk, AForeignStocksAmountsAreBaseMoneyAndItsAveragesItsOwnPrices) {
    price(QStringLiteral("09988"), 88.5, 88.1, 1, QStringLiteral("USD"));
    fillFor(QStringLiteral("CUSD"), 0, 300, 88.40, QStringLiteral("09988"));
    fillFor(QStringLiteral("CUSD"), 1, 100, 88.60, QStringLiteral("09988"));
    TPLMonitorData data(&list, &engine, &accounts, settings({}));
    data.SetDetailAccount(QStringLiteral("CUSD"));
    ASSERT_EQ(data.Detail.Count(), 1);
    const TAccountDetailRecord* r = data.Detail.At(0);
    EXPECT_NEAR(r->BuyAmount, 206856, 0.005);
    EXPECT_NEAR(r->SellAmount, 69108, 0.005);
    EXPECT_NEAR(r->AvgBuy, 88.40, 1e-9);
    EXPECT_NEAR(r->AvgSell, 88.60, 1e-9);
    EXPECT_DOUBLE_EQ(r->MarketPrice, 88.5);
    EXPECT_EQ(r->Currency, QStringLiteral("USD"));
}

TEST_F(PLDesk, MarketValueFollowsTheTradingStatusRule) {
    struct {
        const char* status;
        const char* disable;
        int type;
        double value;
    } cases[] = {{"1", "", 1, 12 * 70},  {"10", "", 1, 0},      {"12", "", 1, 0}, {"", "", 1, 0},
                 {"10", "N", 1, 12 * 70}, {"10", "n", 1, 12 * 70}, {"1", "", 2, 0},  {"1", "", 3, 0}};
    for (const auto& c : cases) {
        TPriceClass::ClearRegistry();
        TPriceClass::GetPrice(QStringLiteral("00005"));
        feed.image(QStringLiteral("00005"), QStringLiteral("0|00005|3|12|31|10|22|%1|23|HKD|5|%2|20|SEHK|")
                                                .arg(c.type)
                                                .arg(QString::fromLatin1(c.status))
                                                .toLatin1());
        TPositionDataClass row;
        row.Key = QStringLiteral("00005");
        row.SetSymbol(row.Key);
        row.Qty = 100;
        row.ShortQty = 30;
        TPLMonitorData data(&list, &engine, &accounts, settings({{"DisableMktValBySymStatus", c.disable}}));
        EXPECT_DOUBLE_EQ(data.PositionMarketValue(&row, false), c.value)
            << "status " << c.status << " disable " << c.disable << " type " << c.type;
    }
}

TEST_F(PLDesk, BatchStepsTakeAtMostBatchSizeAccountsAndThenStop) {
    price("00005", 10, 10);
    for (int i = 0; i < 45; ++i)
        fillFor(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), 0, 100 + i, 10);
    TPLMonitorData data(&list, &engine, &accounts,
                        settings({{"BatchSize", "20"}, {"BatchInterval", "500"}}));
    data.ActiveSet = [] { return int(TPLMonitorData::PositionDetail); };
    data.Start();
    rt::Clock::advance(1000);  // the start timer: the batch timer goes on
    ASSERT_TRUE(data.BatchTimer().isActive());
    const int expected[] = {20, 40, 45};
    for (int rows : expected) {
        rt::Clock::advance(500);
        EXPECT_EQ(data.PosDetail.Count(), rows);
    }
    EXPECT_FALSE(data.BatchTimer().isActive());
    EXPECT_TRUE(data.BatchComplete(TPLMonitorData::PositionDetail));
    // The account summary has not been built: showing its tab starts the timer again.
    EXPECT_FALSE(data.Ready);
    data.ActiveSet = [] { return int(TPLMonitorData::AccountSummary); };
    data.TabShown(TPLMonitorData::AccountSummary);
    EXPECT_TRUE(data.BatchTimer().isActive());
    rt::Clock::advance(500);
    EXPECT_EQ(data.Summary.Count(), 20);
    EXPECT_TRUE(data.Ready);
}

// A user who goes to the account detail before the account summary's first batch (which the
// detail tab never runs) and picks an account whose trade cannot be valued yet: its stock's
// price has come, the rate of its currency not. The P&L must fill in once the rate comes, by
// either live path. By hand: 10 bought at 10, the price 12, the currency at 1.1: executed P&L
// (12 - 10) x 10 x 1.1 = 22.
TEST_F(PLDesk, TheChosenAccountsDetailFillsInWhenItsLastInputComesBeforeTheFirstBatch) {
    struct Case {
        const char* name;
        const char* realtime;
        const char* account;
        const char* symbol;
        const char* currency;
        std::function<void()> pass;
    } cases[] = {{"real-time: the portfolio list's pass", "Y", "A1", "00005", "CNY", [this] { list.RefreshNow(); }},
                 {"quiet: the engine's update of the portfolio", "", "A2", "00011", "SGD",
                  [this] { engine.OnPortfolioChange(list.GetPortfolio(QStringLiteral("A2"))); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString account = QString::fromLatin1(c.account), symbol = QString::fromLatin1(c.symbol),
                      currency = QString::fromLatin1(c.currency);
        TCurrencyProcessor::GetInstance().AddCurrencies({currency});
        fillFor(account, 0, 10, 10, symbol);
        price(symbol, 12, 10, 1, currency);
        TPLMonitorData data(&list, &engine, &accounts,
                            settings({{"PLMonitorRealtimeUpdate", c.realtime}, {"PLUpdateInterval", "1000"}}));
        data.ActiveSet = [] { return int(TPLMonitorData::AccountDetail); };
        data.Start();
        rt::Clock::advance(1000);  // the start timer: the live handlers are on
        data.SetDetailAccount(account);
        ASSERT_EQ(data.Detail.Count(), 1);
        EXPECT_TRUE(data.Detail.At(0)->NoPL) << "valued without its rate";
        TCurrencyProcessor::GetInstance().SetRate(currency, 1.1);
        c.pass();
        EXPECT_FALSE(data.Ready);
        ASSERT_EQ(data.Detail.Count(), 1);
        EXPECT_FALSE(data.Detail.At(0)->NoPL) << "the P&L stays empty after the rate came";
        EXPECT_NEAR(data.Detail.At(0)->ExecPL, 22, 1e-9);
    }
}

TEST_F(PLDesk, PositionSummaryAddsDifferencesAndAFlatPositionLeavesTheTotal) {
    price("00005", 10, 10);
    fillFor("A1", 0, 100, 10);
    fillFor("A2", 0, 50, 10);
    TPLMonitorData data(&list, &engine, &accounts, settings({}));
    data.HideZero = true;
    data.RefreshPositionSummary(false, nullptr, false);
    data.RefreshPositionDetail(false, nullptr, false);
    ASSERT_EQ(data.PosSummary.Count(), 1);
    EXPECT_DOUBLE_EQ(data.PosSummary.At(0)->Quantity, 150);
    fillFor("A1", 0, 20, 10);
    data.RefreshPositionSummary(false, list.GetPortfolio("A1"), false);
    EXPECT_DOUBLE_EQ(data.PosSummary.At(0)->Quantity, 170);
    // A1 sells out: the symbol keeps A2's 50 alone and A1's detail row goes.
    fillFor("A1", 1, 120, 10);
    data.RefreshPositionSummary(false, list.GetPortfolio("A1"), false);
    data.RefreshPositionDetail(false, list.GetPortfolio("A1"), false);
    EXPECT_DOUBLE_EQ(data.PosSummary.At(0)->Quantity, 50);
    EXPECT_EQ(data.PosDetail.Find("A1#00005"), nullptr);
    ASSERT_NE(data.PosDetail.Find("A2#00005"), nullptr);
    EXPECT_DOUBLE_EQ(data.PosDetail.Find("A2#00005")->Quantity, 50);
}

TEST_F(PLDesk, HideZeroDropsANewAllZeroAccountButKeepsOneShown) {
    price("00005", 10, 10);
    book("Z1");  // no records at all
    fillFor("A1", 0, 10, 10);
    TPLMonitorData data(&list, &engine, &accounts, settings({}));
    data.HideZero = true;
    data.RefreshAccountSummary(nullptr, false, false);
    EXPECT_EQ(data.Summary.Find("Z1"), nullptr);
    EXPECT_NE(data.Summary.Find("A1"), nullptr);
}

TEST_F(PLDesk, DetailTotalsAddTheRowsAndReadCashFromTheAccount) {
    price("00005", 11, 10);
    price("00011", 100, 100);
    fillFor("A1", 0, 10, 10);
    fillFor("A1", 0, 5, 100, QStringLiteral("00011"));
    accounts.GetAccount("A1")->Attr895 = 300;
    accounts.GetAccount("A1")->Attr894 = 70;
    TPLMonitorData data(&list, &engine, &accounts, settings({}));
    data.SetDetailAccount(QStringLiteral("A1"));
    const auto t = data.DetailTotals();
    // The ledger: bought 10 x 10 and 5 x 100; worth 10 x 11 and 5 x 100.
    EXPECT_DOUBLE_EQ(t.buy, 100 + 500);
    EXPECT_DOUBLE_EQ(t.market, 110 + 500);
    EXPECT_DOUBLE_EQ(t.unreal, (11 - 10) * 10 + 0);
    EXPECT_DOUBLE_EQ(t.deposit, 300);
    EXPECT_DOUBLE_EQ(t.withdraw, 70);
}

// ---- the monitor's view ---------------------------------------------------------------------

class PLMonitorView : public PLDesk {
protected:
    void SetUp() override {
        PLDesk::SetUp();
        price("00005", 10, 10);
        price("00011", 20, 20);
        fillFor("A1", 0, 10, 10);
        fillFor("A2", 0, 30, 10);
        fillFor("A3", 0, 20, 10);
        view = std::make_unique<TKX2PLMonitorView>();
        view->CreateView();
        view->resize(986, 432);
        view->Data->RefreshAccountSummary(nullptr, false, true);
    }
    void TearDown() override {
        view.reset();
        PLDesk::TearDown();
    }
    QStringList column(int set, int col) const {
        QStringList out;
        rt::TStringGrid* g = view->Grid(set);
        for (int r = 1; r < g->RowCount(); ++r)
            out << g->Cells(col, r);
        return out;
    }
    // The account ids in row order, wherever the account column was moved to.
    QStringList accountOrder() const {
        rt::TStringGrid* g = view->Grid(0);
        for (int c = 0; c < g->ColCount(); ++c)
            if (g->Cells(c, 0) == QLatin1String("Account"))
                return column(0, c);
        return {};
    }
    void clickHeader(int set, int pressCol, int releaseCol, int dragX = 0) {
        rt::TStringGrid* g = view->Grid(set);
        const QPoint from = g->CellRect(pressCol, 0).center();
        const QPoint to = releaseCol == pressCol ? from + QPoint(dragX, 0) : g->CellRect(releaseCol, 0).center();
        QTest::mousePress(g, Qt::LeftButton, {}, from);
        QTest::mouseRelease(g, Qt::LeftButton, {}, to);
    }
    std::unique_ptr<TKX2PLMonitorView> view;
};

// Under a Chinese language module the monitor's tabs, column titles and menu read in that
// language wherever the module holds the text; a text it does not hold stays in English.
TEST_F(PLDesk, CaptionsReadInTheLanguageOfTheModule) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    struct Case {
        int locale;
        const char* summary;
        const char* account;
        const char* totalBuy;
    } cases[] = {{3076, "戶口摘要", "戶口", "買入金額總計"}, {2052, "账户摘要", "账户", "买入金额总计"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ASSERT_TRUE(rt::LoadNewResourceModule(program, c.locale));
        auto monitor = std::make_unique<TKX2PLMonitorView>();
        monitor->CreateView();
        EXPECT_EQ(monitor->PageCtrlSummary->tabText(0), QString::fromUtf8(c.summary));
        EXPECT_EQ(monitor->Grid(0)->Cells(0, 0), QString::fromUtf8(c.account));
        EXPECT_EQ(monitor->Grid(0)->Cells(1, 0), QString::fromUtf8(c.totalBuy));
    }
    rt::resetResourceModule();
}

TEST_F(PLMonitorView, FirstHeaderClickSortsDescendingTheSecondAscending) {
    view->Grid(0)->show();
    EXPECT_EQ(column(0, 0), (QStringList{"A1", "A2", "A3"}));
    clickHeader(0, 0, 0);
    EXPECT_EQ(column(0, 0), (QStringList{"A3", "A2", "A1"}));
    clickHeader(0, 0, 0);
    EXPECT_EQ(column(0, 0), (QStringList{"A1", "A2", "A3"}));
    // Another column sorts ascending by its value: 100, 200, 300 bought.
    clickHeader(0, 1, 1);
    EXPECT_EQ(column(0, 0), (QStringList{"A1", "A3", "A2"}));
}

// Every caption of the four pages and a figure in hundreds of millions are drawn whole in
// their cells on a view no desktop has sized, and the widths come back from its saved layout.
TEST_F(PLMonitorView, CaptionsAndLargeFiguresAreDrawnWholeAndTheirWidthsAreKept) {
    view->show();
    QList<int> widths;
    for (int set = 0; set < 4; ++set) {
        rt::TStringGrid* g = view->Grid(set);
        for (int c = 0; c < g->ColCount(); ++c) {
            if (g->CellAlignment(c, 1) == rt::alRight)
                g->setCells(c, 1, QStringLiteral("-123,456,789.00"));
            for (int r = 0; r < 2; ++r) {
                const QFont font = g->CellFont(c, r);
                EXPECT_LE(g->TextWidth(g->Cells(c, r), &font) + 2 * rt::TStringGrid::kTextInset,
                          g->ColWidths(c))
                    << "page " << set << " " << g->Cells(c, 0).toStdString() << " row " << r;
            }
            widths << g->ColWidths(c);
        }
    }
    const QByteArray saved = view->GetLayoutData();
    for (int set = 0; set < 4; ++set)
        for (int c = 0; c < view->Grid(set)->ColCount(); ++c)
            view->Grid(set)->setColWidths(c, 20);
    view->SetLayoutData(saved);
    const auto current = [&] {
        QList<int> shown;
        for (int set = 0; set < 4; ++set)
            for (int c = 0; c < view->Grid(set)->ColCount(); ++c)
                shown << view->Grid(set)->ColWidths(c);
        return shown;
    };
    EXPECT_EQ(current(), widths);
    // Widths the user gave stay when the same fonts come again (the screen unlocked).
    view->Grid(0)->setColWidths(0, 300);
    widths[0] = 300;
    view->InitializeFont();
    EXPECT_EQ(current(), widths);
}

// Every total under the account grids is drawn whole and stands out from its ground at each
// moment of the view's life, in every scheme the demo ships: opened, before its first figure;
// filled while its tab is hidden, with the largest figures a busy day brings (cash deposited
// and withdrawn in the hundreds of billions, a trillion's worth bought); after the scheme
// changes under it; in a window too short for its totals; and in fonts larger than the panel
// was designed for. A row past the panel's foot, wholly or in part, would show its ground and
// no figure.
TEST_F(PLMonitorView, EveryTotalIsWholeAndReadableAtEveryMomentInEveryDemoScheme) {
    const QStringList schemes = kx2test::loadDemoSchemes();
    ASSERT_GE(schemes.size(), 3);
    QStringList faults;
    const auto read = [&](const QString& moment) {
        for (int set : {TPLMonitorData::AccountSummary, TPLMonitorData::AccountDetail}) {
            view->PageCtrlSummary->setCurrentIndex(set);
            QCoreApplication::processEvents();
            for (const QString& fault : kx2test::unreadableControls(view.get(), 3.0, false))
                faults << moment + QStringLiteral(": ") + fault;
            for (QLabel* total : view->SummaryValues + view->DetailValues) {
                if (!total->isVisible())
                    continue;
                if (const QString cut = kx2test::clippedCaption(total); !cut.isEmpty())
                    faults << moment + QStringLiteral(": cut ") + cut;
                // Wholly inside the panel under the grid: one past its foot is not drawn at all.
                const QWidget* panel = total->parentWidget()->parentWidget();
                if (!panel->rect().contains(QRect(total->mapTo(panel, QPoint()), total->size())))
                    faults << moment + QStringLiteral(": %1 past its panel's edge")
                                           .arg(total->objectName());
                // The room is the widest figure's, whatever today's is.
                const QString widest = TFormatter::WidestAmount(2);
                if (total->width() < total->fontMetrics().horizontalAdvance(widest))
                    faults << moment + QStringLiteral(": %1 narrower than %2")
                                           .arg(total->objectName(), widest);
            }
        }
    };
    for (qsizetype i = 0; i < schemes.size(); ++i) {
        const QString& scheme = schemes[i];
        kx2test::chooseScheme(scheme);
        view = std::make_unique<TKX2PLMonitorView>();
        view->CreateView();
        view->resize(986, 432);
        view->show();
        read(scheme + QStringLiteral(", opened"));
        // Filled behind the summary's tab.
        view->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountSummary);
        accounts.GetAccount("A1")->Attr895 = -999999999999.99;
        accounts.GetAccount("A1")->Attr894 = 999999999999.99;
        fillFor("A1", 0, 1e9, 999.99);
        view->FAcctEdit->setText(QStringLiteral("A1"));
        view->FAcctEditExit();
        view->Data->RefreshAccountSummary(nullptr, false, true);
        view->Data->OnPortfolioChangeEnd();
        read(scheme + QStringLiteral(", large figures filled while hidden"));
        EXPECT_EQ(view->DetailValues[3]->text(), QStringLiteral("-999,999,999,999.99"));
        kx2test::chooseScheme(schemes[(i + 1) % schemes.size()]);
        read(scheme + QStringLiteral(", then ") + schemes[(i + 1) % schemes.size()]);
        kx2test::chooseScheme(scheme);
        // As short as the desk's bottom row opens it: a row the window cuts is not drawn half.
        view->resize(1616, 153);
        read(scheme + QStringLiteral(", a window too short for its totals"));
        // The user widens the window for the larger font's two columns of totals.
        view->resize(1800, 600);
        for (int points : {12, 14, 16}) {
            view->LabelFont.setPointSize(points);
            view->DataFont.setPointSize(points);
            view->InitializeFont();
            read(scheme + QStringLiteral(", a font of %1 points").arg(points));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    kx2test::chooseScheme(QString());
}

TEST_F(PLMonitorView, PressAndReleaseMustMeetOnOneColumnWithoutADrag) {
    view->Grid(0)->show();
    struct {
        int press, release, drag;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 11}, {0, 0, -11}};
    for (const auto& c : cases) {
        clickHeader(0, c.press, c.release, c.drag);
        EXPECT_EQ(accountOrder(), (QStringList{"A1", "A2", "A3"})) << c.press << ">" << c.release << " drag " << c.drag;
    }
    // A drag between columns moved them; the column list moved alike, so cells stay right.
    const int accountCol = view->Columns(0).indexOf(QStringLiteral("11"));
    ASSERT_GE(accountCol, 0);
    EXPECT_EQ(view->Grid(0)->Cells(accountCol, 0), "Account");
    EXPECT_EQ(view->Grid(0)->Cells(accountCol, 1), "A1");
    clickHeader(0, accountCol, accountCol, 10);  // 10 px is still a click
    EXPECT_EQ(accountOrder(), (QStringList{"A3", "A2", "A1"}));
}

TEST_F(PLMonitorView, CurrencyColumnKeepsTheOrderThenReversesIt) {
    fillFor("A1", 0, 5, 20, QStringLiteral("00011"));
    view->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountDetail);
    view->Data->SetDetailAccount(QStringLiteral("A1"));
    view->Grid(1)->show();
    view->Grid(1)->resize(900, 300);
    for (int c = 0; c < view->Grid(1)->ColCount(); ++c)
        view->Grid(1)->setColWidths(c, 30);
    const QStringList before = column(1, 0);
    ASSERT_EQ(before, (QStringList{"00005", "00011"}));
    clickHeader(1, 24, 24);
    EXPECT_EQ(column(1, 0), before);
    clickHeader(1, 24, 24);
    EXPECT_EQ(column(1, 0), (QStringList{"00011", "00005"}));
}

TEST_F(PLMonitorView, LayoutRoundTripAndWrongWidthCounts) {
    view->Grid(0)->setColWidths(2, 140);
    view->Grid(3)->setColWidths(1, 77);
    view->Columns(2).deleteColInfo(1);  // the position summary without its name column
    const QByteArray saved = view->GetLayoutData();
    ASSERT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(saved.constData()), saved.size() / 2)
                    .contains(QLatin1String("pdColWidths=")));
    TKX2PLMonitorView other;
    other.CreateView();
    other.SetLayoutData(saved);
    EXPECT_EQ(other.Grid(0)->ColWidths(2), 140);
    EXPECT_EQ(other.Grid(3)->ColWidths(1), 77);
    EXPECT_EQ(other.Grid(2)->ColCount(), 2);
    EXPECT_EQ(other.Grid(2)->Cells(1, 0), "Qty");
    // Eight widths for the nine account-summary columns leave the widths alone.
    const int before = other.Grid(0)->ColWidths(0);
    other.SetLayoutData(GetBytes(QStringLiteral("AsColWidths=\"9,9,9,9,9,9,9,9\"")));
    EXPECT_EQ(other.Grid(0)->ColWidths(0), before);
}

TEST_F(PLMonitorView, ReportEscapesCellsAndIsOpenedAsTheWrittenFile) {
    view->Grid(0)->setColCount(3);
    view->Grid(0)->setColWidths(0, 64);
    view->Grid(0)->setColWidths(1, 120);
    view->Grid(0)->setColWidths(2, 64);
    view->Grid(0)->setCells(0, 1, QStringLiteral("<b>x & \"y\"</b>"));
    const QStringList lines = view->ReportLines();
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "<table width = \"248\" border=\"1\" cellspacing=\"0\" bordercolor=\"#333333\" bgcolor=\"#FFFFFF\" "
        "style=\"border-collapse:collapse;\">")));
    const QString all = lines.join(u'\n');
    EXPECT_FALSE(all.contains(QLatin1String("<b>x")));
    EXPECT_TRUE(all.contains(QLatin1String("&lt;b&gt;x &amp; &quot;y&quot;&lt;/b&gt;")));
    EXPECT_EQ(lines.first(), "<html>");
    EXPECT_EQ(lines.last(), "</html>");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.htm"));
    auto oldSave = rt::setSaveDialogHook([&](const rt::SaveDialogRequest& r) {
        EXPECT_EQ(r.defaultExt, "HTM");
        EXPECT_EQ(r.filter, "htm (*.htm)|*.htm");
        return file;
    });
    QString opened;
    rt::SetUrlOpener([&](const QString& address) {
        opened = address;
        return false;  // a failure to open is of no matter
    });
    EXPECT_EQ(view->GridPrintClick(), file);
    rt::SetUrlOpener(nullptr);
    rt::setSaveDialogHook(oldSave);
    EXPECT_EQ(opened, QUrl::fromLocalFile(file).toString());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("&lt;b&gt;x"));
}

TEST_F(PLMonitorView, AccountDetailHideZeroAndTotalsLabels) {
    // A row with every quantity 0 that the engine accepts: bought and sold the same day.
    fillFor("A1", 0, 10, 20, QStringLiteral("00011"));
    fillFor("A1", 1, 10, 20, QStringLiteral("00011"));
    TPositionDataClass* flat = list.GetPortfolio("A1")->GetPosition("00011");
    flat->BuyQty = flat->SellQty = 0;
    view->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountDetail);
    view->FAcctEdit->setText(QStringLiteral("A1"));
    view->cbHideQty->setChecked(false);
    view->cbHideQtyMouseUp();
    view->FAcctEditExit();
    EXPECT_EQ(column(1, 0), (QStringList{"00005", "00011"}));
    view->cbHideQty->setChecked(true);
    view->cbHideQtyMouseUp();
    EXPECT_EQ(column(1, 0), (QStringList{"00005"}));
    EXPECT_EQ(view->lblAccountName->text(), "Name A1");
    // Total B.Value: 10 x 10 bought of 00005.
    EXPECT_EQ(view->DetailValues[0]->text().remove(u',').toDouble(), 100);
}

// The refresh pass changes every set, the hidden tabs' too: what a tab shows once it is chosen
// is the rows as they stand then. By hand: A2 held 30 of 00005 bought at 10 and buys 15 more
// at 10 and 5 of 00011 at 20 while only the account summary is shown; the desk's 00005 is
// A1's 10, A2's 45 and A3's 20.
TEST_F(PLMonitorView, AHiddenTabShowsTheRowsAsTheyStandWhenItIsChosen) {
    view->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountDetail);
    view->FAcctEdit->setText(QStringLiteral("A2"));
    view->FAcctEditExit();
    view->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountSummary);
    view->Data->OnPortfolioChangeEnd();
    fillFor("A2", 0, 15, 10);
    fillFor("A2", 0, 5, 20, QStringLiteral("00011"));
    view->Data->OnPortfolioChangeEnd();
    struct {
        int set;
        const char* key;
        const char* caption;
        double value;
    } cases[] = {{TPLMonitorData::AccountDetail, "00005", "Current", 45},
                 {TPLMonitorData::AccountDetail, "00005", "B$", 450},
                 {TPLMonitorData::AccountDetail, "00011", "Current", 5},
                 {TPLMonitorData::AccountDetail, "00011", "B$", 100},
                 {TPLMonitorData::PositionSummary, "00005", "Qty", 75},
                 {TPLMonitorData::PositionSummary, "00011", "Qty", 5},
                 {TPLMonitorData::PositionDetail, "A2#00005", "Qty", 45},
                 {TPLMonitorData::PositionDetail, "A2#00011", "Qty", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.set).arg(c.key, c.caption).toStdString());
        view->PageCtrlSummary->setCurrentIndex(c.set);
        // The grid the tab's page holds, as it is drawn.
        const auto* grid = view->PageCtrlSummary->widget(c.set)->findChild<rt::TStringGrid*>();
        ASSERT_NE(grid, nullptr);
        int col = 0, row = 1;
        while (col < grid->ColCount() && grid->Cells(col, 0) != QLatin1String(c.caption))
            ++col;
        while (row < grid->RowCount() && grid->Cells(0, row) != QLatin1String(c.key))
            ++row;
        ASSERT_LT(col, grid->ColCount());
        ASSERT_LT(row, grid->RowCount());
        EXPECT_DOUBLE_EQ(grid->Cells(col, row).remove(u',').toDouble(), c.value);
        view->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountSummary);
    }
}

// The portfolio list's pass asks for the account summary every second: a pass that moved
// none of its figures leaves the grid as it stands, and the pass after an input changed shows
// the new figures. By hand: A2 holds 30 of 00005, worth 300 at 10 and 360 at 12; A1 buys 5
// more at 10, 150 bought in all.
TEST_F(PLMonitorView, ASummaryPassThatMovesNoFigureLeavesTheGridAndTheNextShowsTheMove) {
    auto figure = [&](const char* account, const char* caption) {
        const rt::TStringGrid* g = view->Grid(TPLMonitorData::AccountSummary);
        int col = 0, row = 1;
        while (col < g->ColCount() && g->Cells(col, 0) != QLatin1String(caption))
            ++col;
        while (row < g->RowCount() && g->Cells(0, row) != QLatin1String(account))
            ++row;
        return col < g->ColCount() && row < g->RowCount() ? g->Cells(col, row).remove(u',').toDouble()
                                                         : -1.0;
    };
    view->Data->OnPortfolioChangeEnd();
    EXPECT_DOUBLE_EQ(figure("A2", "Total Mkt.Value"), 300);
    const quint64 filled = view->Grid(TPLMonitorData::AccountSummary)->TextGeneration();
    view->Data->OnPortfolioChangeEnd();
    EXPECT_EQ(view->Grid(TPLMonitorData::AccountSummary)->TextGeneration(), filled);
    price("00005", 12, 10);
    view->Data->OnPortfolioChangeEnd();
    EXPECT_DOUBLE_EQ(figure("A2", "Total Mkt.Value"), 360);
    fillFor("A1", 0, 5, 10);
    engine.CalcPortfolio(list.GetPortfolio(QStringLiteral("A1")));
    view->Data->OnPortfolioChangeEnd();
    EXPECT_DOUBLE_EQ(figure("A1", "Total B.Value"), 150);
    EXPECT_DOUBLE_EQ(figure("A1", "Total Mkt.Value"), 180);
}

// The monitor is built once in a run of the program; opened again in a later session (new
// portfolio model, engine and accounts after a new login), it shows that session's rows, not
// the last session's frozen ones.
TEST_F(PLMonitorView, OpenedInALaterSessionItShowsThatSessionsAccounts) {
    view->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountDetail);
    view->FAcctEdit->setText(QStringLiteral("A1"));
    view->FAcctEditExit();
    EXPECT_EQ(column(1, 0), (QStringList{"00005"}));
    {
        accounttest::TestAccountModel laterAccounts;
        TRecordPortfolioList laterList;
        TPLFilterRule laterEngine;
        TAccountModel::SetInstance(&laterAccounts);
        TPortfolioList::SetInstance(&laterList);
        TPLFilterRule::SetInstance(&laterEngine);
        laterAccounts.add(QStringLiteral("B1"), QStringLiteral("DEALER"));
        laterList.AddPortfolio(QStringLiteral("B1"));
        EXPECT_EQ(view->CreateView(), view.get());
        EXPECT_TRUE(view->Data->Follows(&laterList, &laterEngine, &laterAccounts));
        EXPECT_EQ(view->FAcctEdit->text(), "");
        EXPECT_EQ(column(1, 0), (QStringList{""})) << "the last session's detail rows";
        view->Data->RefreshAccountSummary(nullptr, false, true);
        EXPECT_EQ(accountOrder(), (QStringList{"B1"}));
        TPLFilterRule::SetInstance(&engine);
        TPortfolioList::SetInstance(&list);
        TAccountModel::SetInstance(&accounts);
    }
    view->CreateView();
    EXPECT_TRUE(view->Data->Follows(&list, &engine, &accounts));
}

// ---- position summary model -----------------------------------------------------------------

TEST_F(PLDesk, SummaryModelKeepsFlatRowsAndAnnouncesAResetOnce) {
    price("00005", 10, 10);
    fillFor("A1", 0, 10, 10);
    TPositionSummaryModel* model = TPositionSummaryModel::GetInstance();
    ASSERT_NE(model, nullptr);
    int nils = 0, rows = 0;
    model->RegisterListener(this, [&](TObjectRef event, TObjectRef) {
        (event.as<TPositionSummaryData>() ? rows : nils)++;
    });
    fillFor("A1", 1, 10, 10);  // flat
    list.RefreshNow();
    ASSERT_NE(model->Symbols.Get("00005"), nullptr);
    EXPECT_NE(model->Symbols.Get("00005")->Accounts.Get("A1"), nullptr);
    EXPECT_GE(rows, 1);
    list.FirePortfolioReset();
    EXPECT_EQ(nils, 1);
    EXPECT_EQ(model->Symbols.Count(), 0);
    model->RemoveListener(this);
}

TEST_F(PLDesk, SummaryEntriesReadTheRowOnlyWhileThePortfolioHoldsIt) {
    price("00005", 10, 10);
    fillFor("A1", 0, 10, 10);
    TPositionSummaryModel* model = TPositionSummaryModel::GetInstance();
    const TPositionSummaryDetailData* entry = model->Symbols.Get("00005")->Accounts.Get("A1");
    ASSERT_NE(entry->Position(), nullptr);
    EXPECT_EQ(entry->Position()->Qty, 10);
    // The portfolio model lets the account go: the entry reads none, never a freed row.
    list.Portfolios.Remove(QStringLiteral("A1"));
    EXPECT_EQ(entry->Position(), nullptr);
}

TEST_F(PLDesk, AllAccountsCalculationRunsWhileAnySummaryViewListens) {
    TPositionSummaryModel* model = TPositionSummaryModel::GetInstance();
    int a = 0, b = 0;
    model->RegisterListener(&a, [](TObjectRef, TObjectRef) {});
    EXPECT_EQ(list.CalcAllNesting, 1);
    model->RegisterListener(&b, [](TObjectRef, TObjectRef) {});
    EXPECT_EQ(list.CalcAllNesting, 1);
    model->RemoveListener(&a);
    EXPECT_EQ(list.CalcAllNesting, 1);
    model->RemoveListener(&b);
    EXPECT_EQ(list.CalcAllNesting, 0);
}

// ---- position summary and detail views ------------------------------------------------------

class SummaryViews : public PLDesk {
protected:
    void TearDown() override {
        detail.reset();
        summary.reset();
        PLDesk::TearDown();
    }
    TKx2PositionSummaryFrm* openSummary() {
        summary.reset(static_cast<TKx2PositionSummaryFrm*>(TKx2PositionSummaryFrm().Clone()));
        return summary.get();
    }
    TKx2PositionSummaryDetailFrm* openDetail(const QString& symbol) {
        detail.reset(static_cast<TKx2PositionSummaryDetailFrm*>(TKx2PositionSummaryDetailFrm().Clone()));
        detail->SetupParam({QStringLiteral("Symbol=") + symbol});
        return detail.get();
    }
    QString cell(const TKx2PositionSummaryFrm* v, const QString& key, int id) {
        TSummaryNode* node = key == "TOTAL" ? v->TotalNode() : v->Node(key);
        return node ? v->CellText(node, id) : QStringLiteral("<none>");
    }
    void future(const QString& symbol, const QString& expiry, const QByteArray& more = {}) {
        price(symbol, 20000, 19900, 2, QStringLiteral("HKD"),
              QStringLiteral("29|%1|141|HSI|").arg(expiry).toLatin1() + more, QStringLiteral("HKFE"));
    }
    std::unique_ptr<TKx2PositionSummaryFrm> summary;
    std::unique_ptr<TKx2PositionSummaryDetailFrm> detail;
};

TEST_F(SummaryViews, NetSumsOverAccountsAndTheTotalRow) {
    price("00005", 10, 10);
    fillFor("A1", 0, 100, 10);
    fillFor("A2", 1, 30, 10);
    TKx2PositionSummaryFrm* v = openSummary();
    EXPECT_EQ(cell(v, "00005", 1002), "100");
    EXPECT_EQ(cell(v, "00005", 1003), "30");
    EXPECT_EQ(cell(v, "00005", 1004), "100");
    EXPECT_EQ(cell(v, "00005", 1005), "30");
    EXPECT_EQ(cell(v, "00005", 1006), "70");
    EXPECT_EQ(cell(v, "TOTAL", 29), "Total");
    EXPECT_EQ(cell(v, "TOTAL", 1006), "70");
}

// The total follows each changed row as the view takes it, one row at a time: it adds every row
// shown, shares and contracts of two exchanges alike, before and after a change of one of them
// (an internet client's holdings of both markets have their total); with one exchange chosen,
// the total is its rows' and moves with each of their changes.
TEST_F(SummaryViews, TheTotalFollowsEachChangedRowAndItsExchange) {
    price("00005", 10, 10);
    price("00011", 20, 20);
    future("HSIZ4", "2030/12/30");
    fillFor("A1", 0, 100, 10);
    fillFor("A2", 0, 50, 20, QStringLiteral("00011"));
    fillFor("A1", 0, 2, 20000, QStringLiteral("HSIZ4"));
    TKx2PositionSummaryFrm* v = openSummary();
    EXPECT_EQ(cell(v, "HSIZ4", 1006), "2");
    EXPECT_EQ(cell(v, "TOTAL", 1004), "152");
    EXPECT_EQ(cell(v, "TOTAL", 1006), "152");
    TPositionSummaryModel* model = TPositionSummaryModel::GetInstance();
    const auto change = [&](const QString& symbol, double qty) {
        TPositionSummaryData* row = model->Symbols.Get(symbol);
        ASSERT_NE(row, nullptr);
        TPositionDataClass* p = row->Accounts.At(0)->Position();
        ASSERT_NE(p, nullptr);
        p->Qty = qty;
        v->OnSummaryChanged(row);
        rt::Clock::advance(1001);
        v->RefreshGrid();
    };
    change(QStringLiteral("00005"), 130);
    EXPECT_EQ(cell(v, "00005", 1006), "130");
    EXPECT_EQ(cell(v, "TOTAL", 1006), "182");

    v->SelectExchange(QStringLiteral("SEHK"));
    EXPECT_TRUE(v->Node("HSIZ4")->Hidden);
    EXPECT_EQ(cell(v, "TOTAL", 1006), "180");
    change(QStringLiteral("00011"), 20);
    EXPECT_EQ(cell(v, "TOTAL", 1006), "150");
    change(QStringLiteral("00005"), 140);
    EXPECT_EQ(cell(v, "00005", 1006), "140");
    EXPECT_EQ(cell(v, "TOTAL", 1006), "160");
}

TEST_F(SummaryViews, SymbolWithoutItsItemShowsKeyAndFiguresAndPassesFilters) {
    fillFor("A1", 0, 7, 10, QStringLiteral("09999"));  // no image delivered
    TKx2PositionSummaryFrm* v = openSummary();
    EXPECT_EQ(cell(v, "09999", 0), "09999");
    EXPECT_EQ(cell(v, "09999", 21), "");
    EXPECT_EQ(cell(v, "09999", 1004), "7");
    v->SelectExchange(QStringLiteral("HKFE"));
    EXPECT_FALSE(v->Node("09999")->Hidden);
    v->eSymbol->setSymbol(QStringLiteral("00001"));
    v->SymbolExit();
    EXPECT_TRUE(v->Node("09999")->Hidden);
    // The item arrives: its name is filled in.
    v->eSymbol->setSymbol(QString());
    v->SymbolExit();
    price("09999", 1, 1, 1, QStringLiteral("HKD"), "10|LATE NAME|");
    EXPECT_EQ(cell(v, "09999", 21), "LATE NAME");
}

TEST_F(SummaryViews, GrossMarketShowsNetLongSlashShortAndTheTotalAddsTheNet) {
    services.preference.insert(QStringLiteral("NonNetOffMarket"), QStringLiteral("HKFE"));
    future("HSIZ4", "2030/12/30");
    fillFor("F1", 0, 5, 20000, QStringLiteral("HSIZ4"), 1);  // open long
    TKx2PositionSummaryFrm* v = openSummary();
    EXPECT_EQ(cell(v, "HSIZ4", 1002), "5");
    EXPECT_EQ(cell(v, "HSIZ4", 1004), "5");
    EXPECT_EQ(cell(v, "HSIZ4", 1006), "5/0");
    EXPECT_EQ(cell(v, "TOTAL", 1006), "5");
}

TEST_F(SummaryViews, ExpiryLimitHidesOnlyReadableLaterDates) {
    future("HSIZ4", "2026/12/30");
    future("HSIH7", "03/30/2027");
    future("HSIX9", "next year");
    for (const char* s : {"HSIZ4", "HSIH7", "HSIX9"})
        fillFor("F1", 0, 1, 20000, QString::fromLatin1(s));
    TKx2PositionSummaryFrm* v = openSummary();
    v->cbExpireDate->setChecked(true);
    v->ExpireDateClick();
    v->ExpireLimit = QDate(2027, 1, 31);
    v->ApplyFilter();
    EXPECT_FALSE(v->Node("HSIZ4")->Hidden);
    EXPECT_TRUE(v->Node("HSIH7")->Hidden);
    EXPECT_FALSE(v->Node("HSIX9")->Hidden);
}

TEST_F(SummaryViews, UserExchangeAndSeriesFilters) {
    price("00005", 10, 10);
    future("HSIZ4", "2030/12/30");
    price("MHIZ4", 20000, 19900, 2, QStringLiteral("HKD"), "141|MHI|", QStringLiteral("HKFE"));
    book("B1", QStringLiteral("OTHER"));
    fillFor("A1", 0, 10, 10);
    fillFor("B1", 0, 4, 10);
    fillFor("A1", 0, 1, 20000, QStringLiteral("HSIZ4"));
    fillFor("A1", 0, 2, 20000, QStringLiteral("MHIZ4"));
    TKx2PositionSummaryFrm* v = openSummary();
    EXPECT_EQ(cell(v, "00005", 1006), "14");
    v->UserFilter = QStringLiteral("OTHER");
    v->Rebuild();
    EXPECT_EQ(cell(v, "00005", 1006), "4");
    v->UserFilter.clear();
    v->Rebuild();
    v->SelectExchange(QStringLiteral("HKFE"));
    EXPECT_TRUE(v->Node("00005")->Hidden);
    EXPECT_FALSE(v->Node("HSIZ4")->Hidden);
    v->SelectSeries(QStringLiteral("MHI"));
    EXPECT_TRUE(v->Node("HSIZ4")->Hidden);
    EXPECT_FALSE(v->Node("MHIZ4")->Hidden);
    EXPECT_EQ(cell(v, "TOTAL", 1006), "2");
}

// The exchange's name, its series list and the series' names may all come after the lists
// were filled: each lands in its entry, and a restored series waits for its list.
TEST_F(SummaryViews, NamesAndSeriesArrivingAfterTheListsAreFilledIn) {
    TKx2PositionSummaryFrm* v = openSummary();
    const int hkfe = v->cmbExchange->findData(QStringLiteral("HKFE"));
    ASSERT_GT(hkfe, 0);
    EXPECT_EQ(v->cmbExchange->itemText(hkfe), "HKFE");
    feed.image(QStringLiteral("HKFE"), "21|Futures Exchange|");
    EXPECT_EQ(v->cmbExchange->itemText(hkfe), "HKFE(Futures Exchange)");

    v->SetLayoutData(GetBytes(QStringLiteral("Exchange=HKFE,Series=MHI")));
    EXPECT_EQ(v->cmbSeries->count(), 1) << "only <Show All> before the list";
    EXPECT_TRUE(v->SeriesFilter.isEmpty());
    feed.deliver("image|HKFE_GROUP|1400|HSI|1401|MHI|");
    ASSERT_EQ(v->cmbSeries->count(), 3);
    EXPECT_EQ(v->SeriesFilter, "MHI");
    EXPECT_EQ(v->cmbSeries->currentText(), "MHI");
    feed.image(QStringLiteral("SER_MHI"), "21|Mini HSI|");
    EXPECT_EQ(v->cmbSeries->currentText(), "MHI(Mini HSI)");
    EXPECT_EQ(v->cmbSeries->itemText(1), "HSI");
    EXPECT_EQ(v->cmbExchange->currentText(), "HKFE(Futures Exchange)");
}

TEST_F(SummaryViews, CsvQuotesFieldsAndGuardsFormulae) {
    price("00005", 10, 10, 1, QStringLiteral("HKD"), "10|=HYPERLINK(\"x\")|");
    fillFor("A1", 0, 10, 10);
    TKx2PositionSummaryFrm* v = openSummary();
    const QStringList lines = v->ExportLines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[3].contains(QStringLiteral("\"\t'=HYPERLINK(\"\"x\"\")\"")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral(",\"10\",")));  // numbers without the TAB
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"\tExchange\",\"\tSymbol\"")));
    QTemporaryDir dir;
    const QString file = dir.filePath("s.csv");
    ASSERT_TRUE(WriteSummaryCsv(file, lines));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\"\r\n"));
}

TEST_F(SummaryViews, DetailOfAShortWithoutGrossFlag) {
    price("00005", 9, 10);
    fillFor("A1", 1, 10, 11);
    TKx2PositionSummaryDetailFrm* d = openDetail(QStringLiteral("00005"));
    ASSERT_FALSE(d->GrossFlag());
    TSummaryNode* node = d->Node("A1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(d->CellText(node, 1005), "10");
    EXPECT_EQ(d->CellText(node, 1004), "");
    EXPECT_EQ(d->CellText(node, 2), d->CellText(node, 3));
    EXPECT_DOUBLE_EQ(SummaryCellNumber(d->CellText(node, 2)), 11);
    // The ledger: short 10 at 11, worth 9 now: (9 - 11) x -10 x 1 = 20.
    EXPECT_DOUBLE_EQ(SummaryCellNumber(d->CellText(node, 607).section(u' ', 0, 0)), 20);
    EXPECT_TRUE(d->CellText(node, 607).endsWith(QLatin1String(" HKD")));
    EXPECT_EQ(d->CellText(d->TotalNode(), 607), "");
    EXPECT_EQ(d->CellText(d->TotalNode(), 1005), "10");
}

TEST_F(SummaryViews, DetailWithTheGrossFlagCombinesBothSides) {
    services.preference.insert(QStringLiteral("PositionMarginMethod"), QStringLiteral("1"));
    services.preference.insert(QStringLiteral("NonNetOffMarket"), QStringLiteral("HKFE"));
    future("HSIZ4", "2030/12/30", "504|50|");
    fillFor("F1", 0, 3, 20010, QStringLiteral("HSIZ4"), 1);  // open long 3 at 20,010
    fillFor("F1", 1, 2, 20020, QStringLiteral("HSIZ4"), 1);  // open short 2 at 20,020
    TKx2PositionSummaryDetailFrm* d = openDetail(QStringLiteral("HSIZ4"));
    ASSERT_TRUE(d->GrossFlag());
    TSummaryNode* node = d->Node("F1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(d->CellText(node, 3), "N/A");
    EXPECT_EQ(d->CellText(node, 1004), "3");
    EXPECT_EQ(d->CellText(node, 1005), "2");
    const double price = TPLFilterRule::GetInstance()->GetPLPrice(list.GetPortfolio("F1"), "HSIZ4");
    const double pl = (price - 20010) * 3 * 50 - (price - 20020) * 2 * 50;
    EXPECT_NEAR(SummaryCellNumber(d->CellText(node, 607).section(u' ', 0, 0)), pl, 0.01);
}

TEST_F(SummaryViews, DetailPLWithoutContractSizeUsesOne) {
    price("00005", 12, 10);
    fillFor("A1", 0, 10, 10);
    TKx2PositionSummaryDetailFrm* d = openDetail(QStringLiteral("00005"));
    EXPECT_EQ(ContractSizeOrOne(QStringLiteral("00005")), 1);
    // (12 - 10) x 10 x 1.
    EXPECT_EQ(d->CellText(d->Node("A1"), 607), "20 HKD");
}

TEST_F(SummaryViews, DetailCsvDoublesTheQuoteOfAName) {
    price("00005", 12, 10);
    fillFor("A1", 0, 10, 10);
    accounts.GetAccount("A1")->DisplayAcctName = QStringLiteral("Chan \"Big\" Tai");
    TKx2PositionSummaryDetailFrm* d = openDetail(QStringLiteral("00005"));
    const QString all = d->ExportLines().join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("\"\tChan \"\"Big\"\" Tai\"")));
}

// The desk's 00005 row: a P/L with its currency is wider than the column's 80 px, and the
// symbol field holds the code and a long name; both are drawn from their first character.
TEST_F(SummaryViews, DetailDrawsThePLWithItsCurrencyAndTheSymbolFieldWhole) {
    price("00005", 61.35, 61.2, 1, QStringLiteral("HKD"), "21|HARBOUR BANK HOLDINGS LIMITED|");
    fillFor("A1", 0, 15200, 60.973103);
    TKx2PositionSummaryDetailFrm* d = openDetail(QStringLiteral("00005"));
    d->resize(900, 400);
    d->show();
    QCoreApplication::processEvents();
    ASSERT_NE(d->Node("A1"), nullptr);
    const QString pl = d->CellText(d->Node("A1"), 607);
    ASSERT_TRUE(pl.endsWith(QLatin1String(" HKD"))) << pl.toStdString();
    // (61.35 - 60.973103) x 15,200 = 5,728.83.
    EXPECT_NEAR(SummaryCellNumber(pl.section(u' ', 0, 0)), (61.35 - 60.973103) * 15200, 0.01);
    for (int col = 0; col < d->Grid->ColCount(); ++col)
        EXPECT_GE(d->Grid->GetColWidths(col), d->Grid->ContentWidth(col))
            << d->Grid->Column(col).Caption.toStdString();
    const QString symbol = d->eSymbol->text();
    EXPECT_TRUE(symbol.startsWith(QLatin1String("00005 ("))) << symbol.toStdString();
    EXPECT_EQ(d->eSymbol->cursorPosition(), 0);
    EXPECT_GE(d->eSymbol->width(), d->eSymbol->fontMetrics().horizontalAdvance(symbol));
}

TEST_F(SummaryViews, DetailWithoutSymbolStaysEmpty) {
    price("00005", 12, 10);
    fillFor("A1", 0, 10, 10);
    detail.reset(static_cast<TKx2PositionSummaryDetailFrm*>(TKx2PositionSummaryDetailFrm().Clone()));
    detail->SetupParam({});
    EXPECT_TRUE(detail->Rows().isEmpty());
}

}  // namespace
