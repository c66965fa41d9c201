#include "Kx2EventMgr.h"
#include "DemoSchemes.h"
#include "DrawnText.h"
#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PLCostView.h"
#include "Kx2TradeStatistics.h"
#include "KX2Dialogs.h"
#include "Kx2Utils.h"
#include "Formatter.h"
#include "PLFilterRule.h"
#include "PLMonitorData.h"
#include "PortfolioList.h"

#include "UserProfile.h"
#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PLPortfolios : public TRecordPortfolioList {
public:
    TPortfolioClass* shown = nullptr;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        return shown && shown->AccountID == account ? shown : nullptr;
    }
};

// A subclass that takes over the row operations, as the trade statistics view does.
class RecordingPLFrame : public TKx2PLCostFrm {
public:
    QStringList calls;
    void getHintsStr(int id, QString& text) override {
        TKx2PLCostFrm::getHintsStr(id, text);
        if (id == 0)
            calls << "hint";
    }
    void displayPLCostGridRow(TDisplayPortfolioData* r, int row) override {
        calls << "row:" + r->Key;
        TKx2PLCostFrm::displayPLCostGridRow(r, row);
    }
    void setDisplayData(TDisplayPortfolioData* r, TPositionDataClass* p, TPLPortfolio* pl,
                        TPortfolioClass* portfolio) override {
        calls << "net:" + p->Symbol;
        TKx2PLCostFrm::setDisplayData(r, p, pl, portfolio);
    }
    void InitialUI() override {
        calls << "ui";
        TKx2PLCostFrm::InitialUI();
    }
    void PLCostGridColMove(QObject* sender, int from, int to) override {
        calls << QStringLiteral("move:%1>%2").arg(from).arg(to);
        TKx2PLCostFrm::PLCostGridColMove(sender, from, to);
    }
};

class PLCost : public PositionsTest {
protected:
    void SetUp() override {
        PositionsTest::SetUp();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        accounts = std::make_unique<accounttest::TestAccountModel>();
        TAccountModel::SetInstance(accounts.get());
        accounts->add(QStringLiteral("A1"), QStringLiteral("DEALER"))->DisplayAcctName = QStringLiteral("Chan");
        portfolios.shown = portfolio.get();
        TPortfolioList::SetInstance(&portfolios);
        TPLFilterRule::SetInstance(&engine);
        TDayTradePLFilterRule::SetInstance(&dayEngine);
    }
    void TearDown() override {
        stats.reset();
        view.reset();
        TDayTradePLFilterRule::SetInstance(nullptr);
        TPLFilterRule::SetInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    void preference(const char* key, const char* value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QString::fromLatin1(key),
                                                    QString::fromLatin1(value));
    }
    TKx2PLCostFrm* open(const char* view = "TodayPL") {
        engine.CalcPortfolio(portfolio.get());
        dayEngine.CalcPortfolio(portfolio.get());
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
        view_ = QString::fromLatin1(view);
        this->view.reset(static_cast<TKx2PLCostFrm*>(TKx2PLCostFrm().Clone()));
        this->view->ViewComboBox->setCurrentIndex(this->view->ViewComboBox->findData(view_));
        this->view->ViewComboBoxChange();
        return this->view.get();
    }
    // A fresh Trade Statistics of A1 and its one row; none unless it shows exactly one.
    const TKx2TradeStatisticsFrm::TStatRow* onlyStatistic() {
        stats.reset(static_cast<TKx2TradeStatisticsFrm*>(TKx2TradeStatisticsFrm().Clone()));
        stats->setCurrentAcct(QStringLiteral("A1"));
        return stats->Rows().size() == 1 ? stats->StatOf(stats->Rows().first()->Key) : nullptr;
    }
    QString cell(int columnId, int row) const {
        const int col = view->CurrentColumns().indexOf(columnId);
        return col < 0 ? QStringLiteral("<none>") : view->PLCostGrid->Cells(col, row);
    }

    std::unique_ptr<accounttest::TestAccountModel> accounts;
    PLPortfolios portfolios;
    TPLFilterRule engine;
    TDayTradePLFilterRule dayEngine;
    std::unique_ptr<TKx2PLCostFrm> view;
    std::unique_ptr<TKx2TradeStatisticsFrm> stats;
    QString view_;
};

TEST_F(PLCost, RegistersUnderTheAccountMenuBehindItsEntitlement) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("P&L Cost");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    EXPECT_EQ(function->GetRequireEntitlement(), QStringLiteral("PnLvsCost"));
    EXPECT_FALSE(function->GetIsVisible());
    env.session->grant({QStringLiteral("PnLvsCost")});
    EXPECT_TRUE(function->GetIsVisible());
}

TEST_F(PLCost, RowsAndTotalsFollowTheViewAndThePreferences) {
    price("00005", 61.2, 58.5);
    price("00011", 150, 149);
    bod("00005", 2000, 58.5);
    bod("00011", 100, 140);
    fill(0, 1000, 61.2);
    struct {
        const char* name;
        const char* view;
        const char* dayTradeOnly;
        int rows;
        bool bodColumn;
    } cases[] = {
        {"today, with the start of day", "TodayPL", "n", 2, true},
        // Day trades only: 00011 traded nothing today and drops out, as does the BOD column.
        {"today, day trades only", "TodayPL", "y", 1, false},
        {"against cost", "PLCost", "y", 2, true},
    };
    for (const auto& c : cases) {
        preference("PLTVDayTradeOnly", c.dayTradeOnly);
        open(c.view);
        EXPECT_EQ(view->PLCostGrid->RowCount() - 1, c.rows) << c.name;
        EXPECT_EQ(view->CurrentColumns().contains(2), c.bodColumn) << c.name;
        EXPECT_EQ(cell(0, 1), QStringLiteral("00005")) << c.name;
        EXPECT_FALSE(view->txtLbl_TotalPL->text().isEmpty()) << c.name;
    }
    EXPECT_EQ(view->txtLbl_Curr->text(), TCurrencyProcessor::BaseCurrency());
    EXPECT_TRUE(view->txtlbl_PosPL->isHidden());
    EXPECT_EQ(cell(2, 1), QStringLiteral("2,000"));
}

// The totals under the grid keep the room of the widest figure their precision shows: a busy
// day's position P&L in the hundreds of billions, a loss as large, is drawn whole in a window
// as narrow as the user may make it, in every scheme the demo ships, and stands out from its
// ground. By hand, marked at 1,000: 1,000,000,000 bought at 1.00 made 999,000,000,000.00; then
// 2,000,000,000 sold at 1.00 leave 1,000,000,000 short, as large a loss.
TEST_F(PLCost, TheTotalsHoldTheWidestFigureInANarrowWindowInEveryScheme) {
    preference("PLTVDayTradeOnly", "n");
    const QStringList schemes = kx2test::loadDemoSchemes();
    ASSERT_GE(schemes.size(), 3);
    price(QStringLiteral("00005"), 1000, 1);
    const struct {
        const char* name;
        int side;
        double qty;
    } days[] = {{"a large gain", 0, 1e9}, {"a large loss", 1, 2e9}};
    for (const auto& day : days) {
        fill(day.side, day.qty, 1);
        for (const QString& scheme : schemes) {
            SCOPED_TRACE(scheme.toStdString() + ", " + day.name);
            kx2test::chooseScheme(scheme);
            open("PLCost");
            // Narrower than its totals need: the window keeps the room they ask.
            view->resize(200, 240);
            view->show();
            QCoreApplication::processEvents();
            ASSERT_GE(view->txtLbl_TotalPL->text().size(), 15)
                << view->txtLbl_TotalPL->text().toStdString();
            const QString widest = TFormatter::WidestAmount(view->AmountPrecision);
            for (QLabel* total : {view->txtLbl_TotalPL, view->txtlbl_PosPL, view->txtlbl_ExecPL}) {
                if (!total->isVisible())
                    continue;
                EXPECT_EQ(kx2test::clippedCaption(total), QString())
                    << total->objectName().toStdString();
                EXPECT_GE(total->contentsRect().width(),
                          total->fontMetrics().horizontalAdvance(widest))
                    << total->objectName().toStdString();
            }
            EXPECT_EQ(kx2test::unreadableControls(view.get(), 3.0, false), QStringList());
            view->hide();
        }
    }
    kx2test::chooseScheme(QString());
}

// The grid's menu: "Font..." (also Ctrl+F) sets the grid font, "Preference..." opens the
// preference page of P&L, "Trade Detail" the trades of the row's symbol.
// Confirmed P&L options reach an open view through the hub.
TEST_F(PLCost, ConfirmedOptionsReshapeTheOpenView) {
    preference("PLTVShowName", "n");
    open("TodayPL");
    EXPECT_FALSE(view->CurrentColumns().contains(1));
    preference("PLTVShowName", "y");
    TKx2EventMgr::GetInstance()->DispatchPLCostUpdate();
    EXPECT_TRUE(view->CurrentColumns().contains(1));
    preference("PLTVShowName", "");
}

TEST_F(PLCost, TheGridMenuRunsFontPreferenceAndTradeDetail) {
    price("00005", 61.2, 58.5);
    bod("00005", 2000, 58.5);
    fill(0, 1000, 61.2);
    open();
    QStringList captions;
    for (QAction* a : view->PopupMenu1->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"Font...", "Preference...", "Trade Detail"}));

    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QStringList opened;
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    auto previous = registry.OnExecuteFunction;
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        opened << id + u':' + params.join(u',');
    };
    ASSERT_TRUE(view->PLCostGrid->SelectCell(0, 1));
    ASSERT_EQ(cell(0, 1), "00005");
    view->TradeDetailItem->trigger();
    view->PreferenceItem->trigger();
    registry.OnExecuteFunction = previous;
    EXPECT_EQ(opened, QStringList({"Clear Trade Info:AcctID=A1,Symbol=00005",
                                   "User Preference:ActivePageIndex=7"}));

    QFont chosen(QStringLiteral("Serif"));
    chosen.setPointSize(14);
    int asked = 0;
    auto hook = KX2SetFontDialogHook([&](QFont& font) {
        ++asked;
        font = chosen;
        return true;
    });
    view->PLCostGrid->setFocus();
    QTest::keyClick(view->PLCostGrid, Qt::Key_F, Qt::ControlModifier);
    KX2SetFontDialogHook(hook);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view->getTextFont().family(), chosen.family());
    EXPECT_EQ(view->PLCostGrid->DefaultRowHeight(), 26);  // 14 pt at 1.8 a point
    // A right click on the grid opens the menu.
    QTest::mouseClick(view->PLCostGrid, Qt::RightButton, {}, QPoint(20, 30));
    EXPECT_TRUE(view->PopupMenu1->isVisible());
    view->PopupMenu1->hide();
}

// A view restored from a desktop (the screen lock saves and loads one) looks as the one it was
// saved from: the same header font, the same row heights.
TEST_F(PLCost, ADesktopRoundTripKeepsTheGridsFontsAndRowHeights) {
    bod("00005", 1000, 60);
    price("00005", 62, 60);
    TKx2PLCostFrm* fresh = open();
    std::unique_ptr<TKx2PLCostFrm> restored(static_cast<TKx2PLCostFrm*>(TKx2PLCostFrm().Clone()));
    restored->SetLayoutData(fresh->GetLayoutData());
    ASSERT_GE(restored->PLCostGrid->RowCount(), 2);
    EXPECT_EQ(restored->PLCostGrid->CellFont(0, 0).toString(),
              fresh->PLCostGrid->CellFont(0, 0).toString());
    EXPECT_EQ(restored->PLCostGrid->CellFont(0, 1).toString(),
              fresh->PLCostGrid->CellFont(0, 1).toString());
    EXPECT_EQ(restored->PLCostGrid->RowHeights(0), fresh->PLCostGrid->RowHeights(0));
    EXPECT_EQ(restored->PLCostGrid->RowHeights(1), fresh->PLCostGrid->RowHeights(1));
}

TEST_F(PLCost, AGrossPositionShowsALongAndAShortRow) {
    services.preference[QStringLiteral("NonNetOffMarket")] = QStringLiteral("SHFE");
    price("CUZ6", 70000, 69900, 2, "CNY", {}, "SHFE");
    fill(0, 2, 70000, "CUZ6", 1);
    open();
    const QList<TDisplayPortfolioData*> rows = view->Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->Key, QStringLiteral("CUZ6_L"));
    EXPECT_EQ(rows[1]->Key, QStringLiteral("CUZ6_S"));
    EXPECT_EQ(rows[0]->TotalQty, 2);
    EXPECT_EQ(rows[1]->TotalQty, 0);
}

TEST_F(PLCost, ASubclassTakesOverTheRowOperations) {
    price("00005", 61.2, 58.5);
    bod("00005", 2000, 58.5);
    preference("PLTVDayTradeOnly", "n");
    engine.CalcPortfolio(portfolio.get());
    dayEngine.CalcPortfolio(portfolio.get());
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    RecordingPLFrame frame;
    frame.initializeFrame();
    frame.InitialUI();
    frame.setCurrentAcct(QStringLiteral("A1"));
    frame.PLCostGrid->OnColumnMoved(0, 1);
    EXPECT_TRUE(frame.calls.contains("ui"));
    EXPECT_TRUE(frame.calls.contains("hint"));
    EXPECT_TRUE(frame.calls.contains("net:00005"));
    EXPECT_TRUE(frame.calls.contains("row:00005_N"));
    EXPECT_TRUE(frame.calls.contains("move:0>1"));
}

TEST_F(PLCost, ALockedAccountComesBackFromTheLayoutOnlyWhenValid) {
    auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
    profile->SetMemberList("DEALER");
    TUserProfile::setInstance(std::move(profile));
    accounts->add(QStringLiteral("A2"), QStringLiteral("DEALER"));
    open();
    view->setCurrentAcct(QStringLiteral("A2"));
    view->cbAcctClick();
    const QByteArray saved = view->GetLayoutData();
    struct {
        const char* name;
        QString account;
        QString shown;
    } cases[] = {{"a known account", "A2", "A2"}, {"an account the session does not know", "NOSUCH", "A1"}};
    for (const auto& c : cases) {
        open();
        rt::TStringList pairs;
        pairs.SetCommaText(GetString(saved));
        pairs.SetValue(QStringLiteral("Acct"), c.account);
        view->SetLayoutData(GetBytes(pairs.CommaText()));
        EXPECT_EQ(view->CurrentAcct(), c.shown) << c.name;
    }
    TUserProfile::setInstance(nullptr);
}

// An account typed into the box is taken at Enter as at leaving the box; one the session does
// not know leaves the shown account as it was.
TEST_F(PLCost, AnAccountTypedIsTakenAtEnter) {
    auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
    profile->SetMemberList("DEALER");
    TUserProfile::setInstance(std::move(profile));
    accounts->add(QStringLiteral("A2"), QStringLiteral("DEALER"));
    struct {
        const char* typed;
        QString shown;
    } cases[] = {{"A2", "A2"}, {"NOSUCH", "A1"}};
    for (const auto& c : cases) {
        open();
        ASSERT_EQ(view->CurrentAcct(), "A1");
        view->FAcctEdit->clear();
        QTest::keyClicks(view->FAcctEdit, QString::fromLatin1(c.typed));
        QTest::keyClick(view->FAcctEdit, Qt::Key_Return);
        EXPECT_EQ(view->CurrentAcct(), c.shown) << c.typed;
    }
    TUserProfile::setInstance(nullptr);
}

// An option reads like any instrument: its previous close, its P&L on it (each point times
// the contract size, the premium paid not counted as profit), and its market and option
// value price x quantity x contract size.
// A start-of-day holding's position P&L is worked on the basis the view names: Today P&L on
// the previous close, P&L Cost and the P & L Monitor (the regular engine, beside its own
// previous-close column) on the start-of-day cost. By hand, 2,000 00005 bought at 58.50, last
// 61.65, closed yesterday at 61.20: today (61.65 - 61.20) x 2,000 = 900, on cost
// (61.65 - 58.50) x 2,000 = 6,300.
TEST_F(PLCost, EachPositionPLIsWorkedOnTheBasisItsViewNames) {
    preference("PLTVDayTradeOnly", "n");
    price(QStringLiteral("00005"), 61.65, 61.2);
    bod(QStringLiteral("00005"), 2000, 58.5);
    for (const auto& [key, expected] : {std::pair{"TodayPL", 900.0}, std::pair{"PLCost", 6300.0}}) {
        open(key);
        ASSERT_EQ(view->Rows().size(), 1) << key;
        EXPECT_DOUBLE_EQ(view->Rows().first()->PrevClose, 61.2) << key;
        EXPECT_NEAR(view->Rows().first()->PosPL, expected, 0.005) << key;
    }
    TPLMonitorData monitor(&portfolios, &engine, accounts.get(),
                           TPLMonitorSettings::Read([](const QString&) { return QString(); }));
    monitor.SetDetailAccount(QStringLiteral("A1"));
    ASSERT_EQ(monitor.Detail.Count(), 1);
    EXPECT_DOUBLE_EQ(monitor.Detail.At(0)->PrevClose, 61.2);
    EXPECT_NEAR(monitor.Detail.At(0)->PositionPL, 6300, 0.005);
}

TEST_F(PLCost, AnOptionIsWorkedOnItsPreviousCloseAndItsContractSize) {
    price(QStringLiteral("TCH280"), 12.5, 12, 3, QStringLiteral("HKD"), "504|100|",
          QStringLiteral("HKFE"));
    bod(QStringLiteral("TCH280"), 4, 11);
    fill(0, 2, 12.4, QStringLiteral("TCH280"));
    open();
    ASSERT_EQ(view->Rows().size(), 1);
    const TDisplayPortfolioData* row = view->Rows().first();
    EXPECT_DOUBLE_EQ(row->PrevClose, 12);
    // By hand: the start (12.5 - 12) x 4 x 100 = 200; the day's buy (12.5 - 12.4) x 2 x 100 = 20.
    EXPECT_NEAR(row->PosPL, 200, 0.005);
    EXPECT_NEAR(row->ExecPL, 20, 0.005);

    const TKx2TradeStatisticsFrm::TStatRow* s = onlyStatistic();
    ASSERT_NE(s, nullptr);
    // 6 held at 12.5, 100 a contract: 7,500.
    EXPECT_NEAR(s->MarketValue, 7500, 0.005);
    EXPECT_NEAR(s->OptionValue, 7500, 0.005);
}

}  // namespace

TEST_F(PLCost, ASuspendedSymbolHasNoMarketPrice) {
    const struct {
        const char* status;
        double market;
    } cases[] = {{"1", 61.2}, {"10", 0}, {"12", 0}};
    preference("PLTVDayTradeOnly", "n");
    bod("00005", 2000, 58.5);
    for (const auto& c : cases) {
        price("00005", 61.2, 58.5, 1, "HKD", QByteArray("5|") + c.status + '|');
        open();
        const QList<TDisplayPortfolioData*> rows = view->Rows();
        ASSERT_EQ(rows.size(), 1) << c.status;
        EXPECT_DOUBLE_EQ(rows[0]->MktPrice, c.market) << c.status;
    }
}

// A position the engine does not value (a suspended symbol's) has no P&L figure: its cells and
// the totals are left empty (or show the configured N/A text), never a 0 that reads as known.
TEST_F(PLCost, APositionTheEngineDoesNotValueShowsNoPLFigure) {
    preference("PLTVDayTradeOnly", "n");
    bod("00005", 2000, 58.5);
    for (const char* status : {"1", "10"}) {
        price("00005", 61.2, 58.5, 1, "HKD", QByteArray("5|") + status + '|');
        open();
        ASSERT_EQ(view->Rows().size(), 1) << status;
        const bool known = QByteArray(status) == "1";
        for (int id : {13, 14})
            EXPECT_EQ(cell(id, 1).isEmpty(), !known)
                << status << " column " << id << ": " << cell(id, 1).toStdString();
        if (known)
            EXPECT_EQ(cell(13, 1), QStringLiteral("5,400")) << "(61.2 - 58.5) x 2,000";
    }
}

// The market price of a holding is the one its P&L is valued at, the same in P & L Cost and
// Trade Statistics: the live last price; without a live image (a suspended stock the price
// server does not quote) the static image's last, else its previous close; nothing for a
// suspended symbol only while the status rule holds (DisableMktValBySymStatus not N). The
// figures by hand: 2,000 held from yesterday's close of 119.50, the position's P&L (market -
// 119.50) x 2,000; without a live image the engine values no P&L (it shows N/A, not 0).
TEST_F(PLCost, TheMarketPriceIsTheOneTheHoldingsPLIsValuedAt) {
    const struct {
        const char* name;
        bool statusRule, live;
        QByteArray staticPairs;
        double market;  // 0: valued at nothing
        bool plKnown;
    } cases[] = {
        {"live, active", true, true, "3|120.00|31|119.50|5|1|", 121, true},
        {"live, suspended, status rule on", true, true, "3|120.00|31|119.50|5|10|", 0, false},
        {"live, suspended, status rule off", false, true, "3|120.00|31|119.50|5|10|", 121, true},
        {"static image only, its last", false, false, "3|120.00|31|119.50|5|10|", 120, false},
        {"static image only, no last: its close", false, false, "31|119.50|5|10|", 119.5, false},
    };
    preference("PLTVDayTradeOnly", "n");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A symbol of each case's own, so no image of another case is left on it.
        const QString symbol = QStringLiteral("0001%1").arg(++n);
        TPriceClass::ClearRegistry();
        portfolio = std::make_unique<TPortfolioClass>();
        portfolio->SetAccount(QStringLiteral("A1"));
        portfolios.shown = portfolio.get();
        engine.CheckSymbolStatus = dayEngine.CheckSymbolStatus = c.statusRule;
        TPriceClass::GetPrice(symbol);
        feed.staticImage(symbol, "0|" + symbol.toLatin1() + "|22|1|23|HKD|20|SEHK|" + c.staticPairs);
        if (c.live)
            price(symbol, 121, 119.5, 1, QStringLiteral("HKD"),
                  c.staticPairs.mid(c.staticPairs.indexOf("5|")));
        bod(symbol, 2000, 110);
        open();
        ASSERT_EQ(view->Rows().size(), 1);
        const TDisplayPortfolioData* row = view->Rows().first();
        EXPECT_DOUBLE_EQ(row->MktPrice, c.market);
        EXPECT_EQ(row->PLKnown, c.plKnown);
        if (c.plKnown)
            EXPECT_NEAR(row->PosPL, (c.market - 119.5) * 2000, 0.005);

        const TKx2TradeStatisticsFrm::TStatRow* s = onlyStatistic();
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(s->Market, c.market);
        EXPECT_NEAR(s->MarketValue, c.market * 2000, 0.005);
        stats.reset();
        view.reset();
    }
}
