#include "AccountViewsTest.h"

#include "Account.h"
#include "DrawnText.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2AcctGroupList.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MarginMonFrm.h"
#include "MarginMonAlert.h"
#include "MarginMonColumns.h"
#include "MarginMonOrder.h"
#include "MarginMonPositionText.h"
#include "PaintedRegion.h"

#include "rtClock.h"
#include "rtCodePage.h"
#include "rtDialogs.h"
#include "rtSound.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

class MarginMon : public AccountViewsTest {
protected:
    void SetUp() override {
        AccountViewsTest::SetUp();
        rt::Clock::freeze();
        TUserConfigMgr::GetInstance().SetUserDocumentPath(folder.path());
        m_hook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            dialogs << r.text;
            return int(rt::mrOk);
        });
        m_sound = rt::setSoundHook([this](const QString& file) { sounds << file; });
        TCurrencyProcessor::GetInstance().AddCurrencies({"HKD", "USD", "JPY"});
        TCurrencyProcessor::GetInstance().SetRate("HKD", 1);
        TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
        TCurrencyProcessor::GetInstance().SetRate("JPY", 0.05);
        clientApp("MarginMonRefreshTime", "1000");
        clientApp("BatchSize", "1000");
        clientApp("BatchInterval", "1000");
    }
    void TearDown() override {
        view.reset();
        rt::setSoundHook(m_sound);
        rt::setDialogHook(m_hook);
        TUserConfigMgr::GetInstance().SetMultiCurrencyList(QString());
        TKx2ApplicationProfile::GetInstance().Mode = 0;
        rt::Clock::reset();
        AccountViewsTest::TearDown();
    }
    // The program reads its CLIENT APP settings from the user's merged settings.
    void clientApp(const char* key, const char* value) {
        TUserConfigMgr::GetInstance().StoreIniValue(
            QStringLiteral("Preference"), QString::fromLatin1(key), QString::fromLatin1(value));
    }
    // A view as the menu makes it, with every batch ticked through.
    TKx2MarginMonFrm* open(bool fill = true) {
        view.reset(TKx2MarginMonFrm(nullptr, true).CreateView());
        view->resize(1000, 400);
        if (fill)
            tickAll();
        return view.get();
    }
    void tickAll() {
        for (int i = 0; i < 20 && view->FBatchTimer->isActive(); ++i)
            rt::Clock::advance(view->FBatchInterval);
    }
    TAccount* account(const char* id, double cash, double mv = 0, const char* user = "DEALER") {
        TAccount* a = accounts->GetAccount(QString::fromLatin1(id));
        if (!a)
            a = accounts->add(QString::fromLatin1(id), QString::fromLatin1(user));
        a->CashBalance = cash;
        a->MarketValue = mv;
        return a;
    }
    QString cell(const QString& key, int column) const {
        return view->CellText(key, column).trimmed();
    }
    // A1 holds 1,000 00005 at 61 in Hong Kong dollars and 100 09988 at 88 in US dollars, each
    // in its own currency's row; C1 (of the executive given) holds cash alone.
    void holdingsInBothDollars(const char* c1User) {
        TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY"));
        TAccount* a1 = account("A1", 100);
        for (const char* row : {"TOTAL", "GROUP", "HKD", "USD"})
            accounts->row(a1, QString::fromLatin1(row));
        account("C1", 100, 0, c1User);
        price(QStringLiteral("00005"), 61, 60);
        price(QStringLiteral("09988"), 88, 87, 1, QStringLiteral("USD"));
        bod("00005", 1000, 60);
        bod("09988", 100, 87);
    }
    // The same in the flat list, C1 of AE2: A1, whose rows the tests move.
    TAccount* flatHoldingsInBothDollars() {
        clientApp("IsDisplayGrpByAEMode", "N");
        holdingsInBothDollars("AE2");
        return accounts->GetAccount(QStringLiteral("A1"));
    }
    // Individual alerts on the margin call: level 1 below 0, `level` (2 or 3) below -100.
    void alertOnMarginCall(int level, bool sound = false) {
        TMMAlertInfo info;
        info.IsIndividualAlert = true;
        info.IsSoundAlert = sound;
        TMMAlertDetailRecord r;
        r.AlertFieldID = 996;
        r.AlertSide = 0;
        r.FirstLvlValue = 0;
        r.FirstLvlEnable = true;
        (level == 2 ? r.SecondLvlValue : r.ThirdLvlValue) = -100;
        (level == 2 ? r.SecondLvlEnable : r.ThirdLvlEnable) = true;
        info.AddRecord(r);
        view->ApplyAlertSettings(info);
    }

    // A rate comes: the accounts it moves are written with the turn's other tells.
    static void setRate(const char* code, double rate) {
        TCurrencyProcessor::GetInstance().SetRate(QString::fromLatin1(code), rate);
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    std::unique_ptr<TKx2MarginMonFrm> view;
    QStringList dialogs, sounds;
    rt::DialogHook m_hook;
    rt::SoundPlayer m_sound;
};

// ---- columns --------------------------------------------------------------------------------

TEST(MarginMonColumns, DefaultsNamedSetsAndFamilies) {
    const auto defaults = MarginMonColumns::Build({}, false, false);
    EXPECT_EQ(defaults.size(), 49);
    EXPECT_EQ(defaults.first().Id, 10);
    EXPECT_EQ(defaults.last().Id, 1502);
    EXPECT_EQ(MarginMonColumns::Build({}, false, true)[46].Caption, "Position&Pending");
    struct {
        QStringList names;
        bool multi;
        QList<int> ids;
    } cases[] = {
        {{"NAV", "Margin_Call"}, true, {1, 996, 10, 23}},
        {{"NAV", "Margin_Call"}, false, {1, 996, 10}},
        {{"N_Loan_Amount", "Loan_Amount"}, false, {5027, 10}},
        {{"Loan_by_MKTR_REV", "Loan_by_Market%", "Loan_by_Market%_ex"}, false, {5032, 10}},
        {{"marign%", "NoSuchColumn", "account"}, false, {5009, 10}},
    };
    for (const auto& c : cases) {
        QList<int> ids;
        for (const auto& col : MarginMonColumns::Build(c.names, c.multi, false))
            ids << col.Id;
        EXPECT_EQ(ids, c.ids) << c.names.join(u',').toStdString();
    }
}

TEST_F(MarginMon, CellsOfLoanRatiosEqualToAndTotalColour) {
    // No portfolios here: the market value is the account's own figure.
    TPortfolioList::SetInstance(nullptr);
    clientApp("MarginMonColumn",
              "Account,Cash_Balance,Market_Value,Loan_Amount,N_Loan_Amount,"
              "Loan_by_Market%,Margin_Usage_Ratio,Margin_Value");
    account("A1", -2000, 10000)->Attr997 = 400;
    account("A2", 0, 0)->Attr997 = 300;
    accounts->Accounts.Remove(QStringLiteral("A3"));
    open();
    view->chkShowZeroPNBAcct->setChecked(true);
    tickAll();
    struct {
        const char* key;
        int column;
        const char* text;
    } cases[] = {{"A1", 999, "-2,000"},      {"A1", 200, "-20%"}, {"A1", 5001, "-20%"},
                 {"A2", 5001, "N/A"},        {"A2", 200, "N/A"},  {"ALLTOTAL", 156, "-2,000"},
                 {"ALLTOTAL", 998, "10,000"}};
    for (const auto& c : cases)
        EXPECT_EQ(cell(QString::fromLatin1(c.key), c.column), QString::fromLatin1(c.text))
            << c.key << " " << c.column;
    // The two other members of the loan-by-market family, each in a set of its own.
    for (const auto& [name, id, text] : {std::tuple{"N_Loan_Amount", 5027, "-2,000"},
                                         std::tuple{"Loan_by_Market%_ex", 5028, "20%"},
                                         std::tuple{"Loan_by_MKTR_REV", 5032, "500%"}}) {
        clientApp("MarginMonColumn", name);
        open();
        EXPECT_EQ(cell("A1", id), QString::fromLatin1(text)) << name;
    }
    clientApp("MarginMonColumn", "Loan_by_MKTR_REV");
    open();
    view->chkShowZeroPNBAcct->setChecked(true);
    tickAll();
    EXPECT_EQ(cell("A2", 5032), "N/A");
    clientApp("MarginMonColumn", "");
    open();
    EXPECT_EQ(view->RowColor(view->Node(QStringLiteral("ALLTOTAL"))), rt::TColor(0x00CBCB98));

    // Equal To a currency at 7.8: 7,800 of cash shows as 1,000.
    account("A1", 7800, 0);
    view->cbEqualto->setCurrentIndex(view->cbEqualto->findText(QStringLiteral("USD")));
    tickAll();
    EXPECT_EQ(cell("A1", 156), "1,000");
}

// ---- batches and the refresh cycle ----------------------------------------------------------

TEST_F(MarginMon, BatchesThenReadyAndUpdatesPaintedByTickOrRefreshRule) {
    for (int i = 4; i <= 2500; ++i)
        account(QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1().constData(),
                1000 + i);
    account("A1", 10);
    account("A2", 20);
    account("A3", 30);
    open(false);
    ASSERT_TRUE(view->FBatchTimer->isActive());
    rt::Clock::advance(1000);
    const int painted = view->FRepaintCount;
    // An update while loading changes its row but is painted only when the next tick closes
    // the grid's update.
    account("A1", 55);
    view->OnAccountUpdate(accounts->GetAccount(QStringLiteral("A1")));
    EXPECT_EQ(cell("A1", 156), "55");
    EXPECT_TRUE(view->MarginCallGrid->InUpdate());
    EXPECT_EQ(view->FRepaintCount, painted);
    rt::Clock::advance(1000);
    EXPECT_EQ(view->FRepaintCount, painted + 1);
    rt::Clock::advance(1000);
    EXPECT_FALSE(view->FBatchTimer->isActive());
    QStringList loading;
    for (const QString& s : view->StatusHistory())
        if (s.startsWith(QLatin1String("Loading")))
            loading << s;
    EXPECT_EQ(loading,
              QStringList({"Loading 1000 of 2500 accounts...", "Loading 2000 of 2500 accounts...",
                           "Loading 2500 of 2500 accounts..."}));
    EXPECT_EQ(view->StatusText(), "Ready");
    EXPECT_EQ(view->AccountCount(), 2500);

    // Two updates 100 ms apart: the first repaints at once (the last repaint is over a second
    // old), the second waits for the refresh timer.
    rt::Clock::advance(1500);
    const int before = view->FRepaintCount;
    view->OnAccountUpdate(account("A2", 21));
    EXPECT_EQ(view->FRepaintCount, before + 1);
    rt::Clock::advance(100);
    view->OnAccountUpdate(account("A3", 31));
    EXPECT_EQ(view->FRepaintCount, before + 1);
    EXPECT_TRUE(view->MarginCallGrid->InUpdate());
    rt::Clock::advance(1000);
    EXPECT_EQ(view->FRepaintCount, before + 2);
    EXPECT_FALSE(view->MarginCallGrid->InUpdate());
}

// A tell that moves nothing the rows show (the same figures again, or cash moved below what
// the cells show) paints nothing; the total, which adds the figures themselves, follows at the
// next refresh tick, and a change that shows is drawn at once as before.
TEST_F(MarginMon, ATellThatMovesNothingShownPaintsNothingAndTheTotalFollowsAtTheTick) {
    clientApp("MarginMonColumn", "Account,Cash_Balance");
    clientApp("IsDisplayGrpByAEMode", "N");
    account("A1", 100);
    account("A2", 100);
    open();
    view->show();
    rt::TTreeGrid* grid = view->MarginCallGrid;
    const auto rowRect = [&](const char* key) {
        const int r = grid->GetRow(view->Node(QString::fromLatin1(key)));
        return grid->CellRect(grid->ColCount() - 1, r);
    };
    struct Step {
        const char* name;
        double a1, a2;
        QStringList painted;    // rows drawn again at the tell
        const char* totalNow;   // the total's cash right after the tells
        const char* totalTick;  // and after the next refresh tick
    } steps[] = {
        {"the same figures", 100, 100, {}, "200", "200"},
        {"moved below a cent", 100.004, 100.004, {}, "200", "200.01"},
        {"a move that shows", 150, 100.004, {"A1", "ALLTOTAL"}, "250", "250"},
    };
    for (const Step& s : steps) {
        rt::Clock::advance(1500);  // the last repaint is old: a change is drawn at once
        const int repaints = view->FRepaintCount;
        const auto painted = kx2test::paintedBy(grid->viewport(), [&] {
            view->OnAccountUpdate(account("A1", s.a1));
            view->OnAccountUpdate(account("A2", s.a2));
        });
        ASSERT_TRUE(painted) << s.name;
        for (const char* key : {"A1", "A2", "ALLTOTAL"})
            EXPECT_EQ(painted->contains(rowRect(key).center()), s.painted.contains(key))
                << s.name << " " << key;
        EXPECT_EQ(view->FRepaintCount > repaints, !s.painted.isEmpty()) << s.name;
        EXPECT_EQ(cell("ALLTOTAL", 156), s.totalNow) << s.name;
        rt::Clock::advance(1000);
        EXPECT_EQ(cell("ALLTOTAL", 156), s.totalTick) << s.name;
        EXPECT_EQ(view->TopLevelKeys().join(u',').toStdString(), "A1,A2,ALLTOTAL") << s.name;
    }
}

// A column is as wide as its widest text, its given width the least: an account that comes
// in after the first rows widens the name and executive columns to its texts, and a column the
// user sized keeps his width.
TEST_F(MarginMon, LaterAccountsWidenTheirColumnsButNotTheUsers) {
    account("A1", 10)->DisplayAcctName = QStringLiteral("Chan");
    open();
    rt::TTreeGrid* grid = view->MarginCallGrid;
    const int name = view->GridIndexOf(21), ae = view->GridIndexOf(13);
    ASSERT_GE(name, 0);
    ASSERT_GE(ae, 0);
    EXPECT_GE(grid->GetColWidths(name), 100);
    TAccount* later = account("A2", 20, 0, "EXECUTIVE1");
    later->DisplayAcctName = QStringLiteral("Leung Chi Keung Raymond");
    view->AddAccount(later, true);
    rt::Clock::advance(1500);
    view->OnAccountUpdate(later);
    rt::Clock::advance(1500);
    ASSERT_EQ(cell("A2", 21), "Leung Chi Keung Raymond");
    const QFontMetrics metrics(grid->font());
    for (int c : {name, ae})
        EXPECT_GE(grid->GetColWidths(c), grid->ContentWidth(c)) << c;
    EXPECT_GT(grid->GetColWidths(name), metrics.horizontalAdvance("Leung Chi Keung Raymond"));

    grid->SetColWidths(ae, 30);  // as the user drags it
    view->OnAccountUpdate(account("A1", 11));
    rt::Clock::advance(1500);
    EXPECT_EQ(grid->GetColWidths(ae), 30);

    // Rows after the first paint, whichever way they come (an account the desk learns of by
    // its update alone, a name that arrives later in Chinese, one after another), are wide
    // enough before the grid draws them, not widened after a paint that cut them; the
    // user's column keeps his width through them all.
    grid->grab();
    const struct {
        const char* id;
        QString name;
    } arrivals[] = {
        {"A3", QStringLiteral("Wong Tai Sin Investment Holdings Limited")},
        {"A1", QString::fromUtf8("陳大文有限公司投資戶口（港幣）")},
        {"A4", QString::fromUtf8("張小明與李美玲聯名證券及期貨戶口")},
    };
    for (const auto& a : arrivals) {
        SCOPED_TRACE(a.id);
        TAccount* acc = account(a.id, 20, 0, "EXECUTIVE1");
        acc->DisplayAcctName = a.name;
        view->OnAccountUpdate(acc);
        rt::Clock::advance(1500);
        ASSERT_EQ(cell(a.id, 21), a.name);
        // No turn of the loop yet: the grid has had no paint to widen it after.
        EXPECT_GE(grid->GetColWidths(name), grid->ContentWidth(name));
        EXPECT_GT(grid->GetColWidths(name), metrics.horizontalAdvance(a.name));
        grid->grab();
        EXPECT_EQ(grid->GetColWidths(ae), 30);
    }
}

TEST_F(MarginMon, SettingsFallBackAndTimersAlwaysTick) {
    struct {
        const char* batch;
        const char* interval;
        int size, ms;
    } cases[] = {{"x", "500", 1000, 500},
                 {"0", "0", 1000, 1000},
                 {"20", "-5", 20, 1000},
                 {"7", "y", 7, 1000}};
    for (const auto& c : cases) {
        clientApp("BatchSize", c.batch);
        clientApp("BatchInterval", c.interval);
        clientApp("MarginMonRefreshTime", c.interval);
        open(false);
        EXPECT_EQ(view->FBatchSize, c.size) << c.batch;
        EXPECT_EQ(view->FBatchInterval, c.ms) << c.interval;
        EXPECT_EQ(view->FRefreshInterval, c.ms) << c.interval;
    }
}

// The market value's trading-status rule is off for any value that begins with N.
TEST_F(MarginMon, TheStatusRuleIsOffForAnyNo) {
    const struct {
        const char* value;
        bool rule;
    } cases[] = {{"", true}, {"Y", true}, {"N", false}, {"n", false}, {"No", false}, {" no", false},
                 {"Yes", true}};
    for (const auto& c : cases) {
        clientApp("DisableMktValBySymStatus", c.value);
        open(false);
        EXPECT_EQ(view->FMarketValueBySymbolStatus, c.rule) << c.value;
    }
}

// Twelve positions give twelve lines in one cell, each drawn, the row as tall as they are;
// the Send_Message cell holds no text (nor in the export) and draws its button.
TEST_F(MarginMon, PositionCellDrawsEveryLineAndMessageCellItsButton) {
    clientApp("MarginMonColumn", "Account,Net_Position,Send_Message");
    account("A1", 100);
    accounts->Accounts.Remove(QStringLiteral("A2"));
    accounts->Accounts.Remove(QStringLiteral("A3"));
    for (int i = 1; i <= 12; ++i)
        fill(0, 100 * i, 10, QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
    open();
    view->show();
    rt::TTreeGrid* grid = view->MarginCallGrid;
    TMMNode* a1 = view->Node(QStringLiteral("A1"));
    ASSERT_TRUE(a1);
    EXPECT_EQ(view->CellText(a1, 5021).count(QLatin1String("\r\n")), 11);
    EXPECT_EQ(view->CellText(a1, 5016), QString());
    const int row = grid->GetRow(a1);
    EXPECT_GE(grid->GetRowHeights(row), 12 * QFontMetrics(grid->font()).height());
    const QImage image = grid->renderToImage();
    // The bands of drawn text across the cell, top to bottom.
    const auto bands = [&](int gridCol) {
        const QRect cell = grid->CellRect(gridCol, row);
        const QRgb back = image.pixel(cell.right() - 1, cell.top() + 1);
        int count = 0;
        bool inked = false;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            bool ink = false;
            for (int x = cell.left() + 2; x < cell.right() - 2 && !ink; ++x)
                ink = image.pixel(x, y) != back;
            count += ink && !inked;
            inked = ink;
        }
        return count;
    };
    EXPECT_EQ(bands(view->GridIndexOf(5021)), 12);
    EXPECT_GE(bands(view->GridIndexOf(5016)), 1);
    const QString file = folder.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(view->ExportToFile(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_FALSE(in.readAll().contains("..."));
}

// ---- rows -----------------------------------------------------------------------------------

TEST_F(MarginMon, FlatMultiCurrencyRowsAndCurrencyFilter) {
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY"));
    TAccount* a1 = account("A1", 100);
    accounts->row(a1, QStringLiteral("TOTAL"));
    accounts->row(a1, QStringLiteral("GROUP"));
    accounts->row(a1, QStringLiteral("HKD"), true)->CashBalance = 100;
    accounts->row(a1, QStringLiteral("USD"))->CashBalance = 10;
    accounts->row(a1, QStringLiteral("JPY"))->CashBalance = 1000;
    accounts->row(account("A2", 5), QStringLiteral("HKD"), true)->CashBalance = 5;
    accounts->Accounts.Remove(QStringLiteral("A3"));
    open();
    ASSERT_TRUE(view->FMultiCurrency);
    struct {
        const char* key;
        const char* parent;
        const char* caption;
    } rows[] = {{"A1", "", "HKD"},
                {"A1_GROUP", "A1", "Group(HKD)"},
                {"A1_HKD", "A1", "HKD"},
                {"A1_USD", "A1_GROUP", "USD"},
                {"A1_JPY", "A1_GROUP", "JPY"}};
    for (const auto& r : rows) {
        TMMNode* n = view->Node(QString::fromLatin1(r.key));
        ASSERT_TRUE(n) << r.key;
        EXPECT_EQ(n->Caption, QString::fromLatin1(r.caption)) << r.key;
        EXPECT_EQ(n->Parent && n->Parent->Parent ? n->Parent->Key : QString(),
                  QString::fromLatin1(r.parent))
            << r.key;
    }
    EXPECT_EQ(view->Node(QStringLiteral("A1"))->Children.front()->Key, "A1_GROUP");

    // The USD filter: only an account with a USD record has a row, with its Equal row.
    view->cbCurrency->setCurrentIndex(view->cbCurrency->findText(QStringLiteral("USD")));
    tickAll();
    EXPECT_TRUE(view->Node(QStringLiteral("A1")));
    EXPECT_EQ(view->Node(QStringLiteral("A1"))->Caption, "USD");
    EXPECT_EQ(view->Node(QStringLiteral("A1_EqualNode"))->Caption, "Equal(HKD)");
    EXPECT_FALSE(view->Node(QStringLiteral("A2")));
}

// A1 holds money in Hong Kong and US dollars and yen (kept apart), and stocks of each dollar
// and of the yuan: each holding's value stands in its own currency's row, and the top row is
// the rows' values at the rate. By hand: 1,000 00005 at 61 = 61,000 HKD; 100 09988 at 88 =
// 8,800 USD = 68,640 at 7.8; 2,000 82888 at 35 = 70,000 CNY = 75,600 at 1.08; the group all
// three (205,240), the top row the same with nothing in yen.
TEST_F(MarginMon, TheTopRowIsTheSumOfItsCurrencyRowsAtTheRate) {
    TCurrencyProcessor::GetInstance().AddCurrencies({"CNY"});
    setRate("CNY", 1.08);
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY,CNY"));
    clientApp("MarginMonColumn", "Account,Currency,Cash_Balance,Market_Value");
    TAccount* a1 = account("A1", 100);
    a1->AddUnconvertCurrency(QStringLiteral("JPY"));
    accounts->row(a1, QStringLiteral("TOTAL"));
    accounts->row(a1, QStringLiteral("GROUP"));
    accounts->row(a1, QStringLiteral("HKD"))->CashBalance = 100;
    accounts->row(a1, QStringLiteral("USD"))->CashBalance = 10;
    accounts->row(a1, QStringLiteral("JPY"), true);
    accounts->Accounts.Remove(QStringLiteral("A2"));
    accounts->Accounts.Remove(QStringLiteral("A3"));
    price(QStringLiteral("00005"), 61, 60);
    price(QStringLiteral("09988"), 88, 87, 1, QStringLiteral("USD"));
    price(QStringLiteral("82888"), 35, 34, 1, QStringLiteral("CNY"));
    bod("00005", 1000, 60);
    bod("09988", 100, 87);
    bod("82888", 2000, 34);
    open();
    struct {
        const char* key;
        const char* value;
    } rows[] = {{"A1_HKD", "61,000"}, {"A1_USD", "8,800"},     {"A1_CNY", "70,000"},
                {"A1_JPY", "0"},      {"A1_GROUP", "205,240"}, {"A1", "205,240"}};
    for (const auto& r : rows) {
        ASSERT_TRUE(view->Node(QString::fromLatin1(r.key))) << r.key;
        EXPECT_EQ(cell(QString::fromLatin1(r.key), 998), QString::fromLatin1(r.value)) << r.key;
    }
    EXPECT_EQ(view->Node(QStringLiteral("A1_CNY"))->Parent->Key, "A1_GROUP");
}

// A1 holds a yuan stock, so it has a yuan row, and the desk also follows A1's yuan twin
// account A1_CNY: the row key of the one is the other's id. Each row shows its own figures,
// whether the twin was known when the monitor opened or came after, in either view.
TEST_F(MarginMon, ATwinAccountNamedLikeACurrencyRowKeepsItsOwnRow) {
    TCurrencyProcessor::GetInstance().AddCurrencies({"CNY"});
    setRate("CNY", 1.08);
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY,CNY"));
    clientApp("MarginMonColumn", "Account,AE,Currency,Cash_Balance");
    accounts->Accounts.Remove(QStringLiteral("A2"));
    accounts->Accounts.Remove(QStringLiteral("A3"));
    TAccount* a1 = account("A1", 100);
    accounts->row(a1, QStringLiteral("TOTAL"))->CashBalance = 100;
    accounts->row(a1, QStringLiteral("GROUP"))->CashBalance = 100;
    accounts->row(a1, QStringLiteral("HKD"))->CashBalance = 100;
    accounts->row(a1, QStringLiteral("CNY"));
    const auto addTwin = [&] {
        TAccount* twin = account("A1_CNY", 86400);
        accounts->row(twin, QStringLiteral("TOTAL"))->CashBalance = 86400;
        accounts->row(twin, QStringLiteral("GROUP"))->CashBalance = 86400;
        accounts->row(twin, QStringLiteral("CNY"))->CashBalance = 80000;
        return twin;
    };
    for (const char* prefix : {"", "GroupNode_DEALER_"}) {
        SCOPED_TRACE(prefix);
        clientApp("IsDisplayGrpByAEMode", *prefix ? "Y" : "N");
        for (const bool twinFirst : {true, false}) {
            accounts->Accounts.Remove(QStringLiteral("A1_CNY"));
            TAccount* twin = twinFirst ? addTwin() : nullptr;
            open();
            if (!twin) {
                twin = addTwin();
                view->OnAccountUpdate(twin);
                tickAll();
            }
            const QString p = QString::fromLatin1(prefix);
            EXPECT_EQ(cell(p + "A1_CNY", 156), "86,400") << twinFirst;
            EXPECT_EQ(cell(p + "A1_CNY_CNY", 156), "80,000") << twinFirst;
            ASSERT_TRUE(view->Node(p + "A1_CNY_Currency")) << twinFirst;
            EXPECT_EQ(view->Node(p + "A1_CNY_Currency")->Parent->Key, p + "A1_GROUP");
            EXPECT_EQ(cell(p + "A1_CNY_Currency", 156), "0");
            EXPECT_EQ(cell(p + "A1", 156), "100");
        }
    }
}

// A rate change runs the account handler over every account and sums the groups and the total
// once at the end: they must be the sums at the new rate, flat and grouped by AE.
TEST_F(MarginMon, ARateChangeLeavesGroupsAndTheTotalAtTheNewRate) {
    clientApp("MarginMonColumn", "Account,AE,Currency,Market_Value");
    holdingsInBothDollars("AE2");
    for (const char* tree : {"N", "Y"}) {
        clientApp("IsDisplayGrpByAEMode", tree);
        setRate("USD", 7.8);
        open();
        // 1,000 x 61 in HKD and 100 x 88 in US dollars at 7.8, then at 8.
        EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 998), "129,640") << tree;
        setRate("USD", 8);
        EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 998), "131,400") << tree;
        if (view->FTreeView)
            EXPECT_EQ(cell(QStringLiteral("GroupNode_DEALER"), 998), "131,400");
    }
}

// A rate change writes only the figures it moves, and only their rows are drawn again: a yen
// rate touches no one here; the US dollar's moves A1's top and group rows and the total (1,000
// x 61 in HKD and 100 x 88 in US dollars at 7.8, then at 8), not the rows in their own currency
// nor C1, who holds only Hong Kong dollars.
TEST_F(MarginMon, ARateChangeRedrawsOnlyTheRowsWhoseFiguresMoved) {
    clientApp("MarginMonColumn", "Account,Currency,Market_Value");
    clientApp("IsDisplayGrpByAEMode", "N");
    holdingsInBothDollars("DEALER");
    accounts->Accounts.Remove(QStringLiteral("A2"));
    accounts->Accounts.Remove(QStringLiteral("A3"));
    open();
    view->show();
    rt::TTreeGrid* grid = view->MarginCallGrid;
    const QStringList keys = {"A1", "A1_GROUP", "A1_HKD", "A1_USD", "C1", "ALLTOTAL"};
    struct Step {
        const char* currency;
        double rate;
        QStringList figures;  // column 998 of each row of keys
        QStringList redrawn;
    } steps[] = {
        {"JPY", 0.06, {"129,640", "129,640", "61,000", "8,800", "0", "129,640"}, {}},
        {"USD", 8, {"131,400", "131,400", "61,000", "8,800", "0", "131,400"},
         {"A1", "A1_GROUP", "ALLTOTAL"}},
    };
    for (const Step& s : steps) {
        rt::Clock::advance(1500);  // the last repaint is old: this one is drawn at once
        const auto painted = kx2test::paintedBy(grid->viewport(), [&] {
            setRate(s.currency, s.rate);
        });
        ASSERT_TRUE(painted) << s.currency;
        EXPECT_FALSE(grid->InUpdate()) << s.currency;
        for (int i = 0; i < keys.size(); ++i) {
            TMMNode* row = view->Node(keys[i]);
            ASSERT_TRUE(row) << keys[i].toStdString();
            EXPECT_EQ(cell(keys[i], 998), s.figures[i]) << s.currency << " " << keys[i].toStdString();
            const int r = grid->GetRow(row);
            ASSERT_GE(r, 0) << keys[i].toStdString();
            const QRect rect = grid->CellRect(grid->ColCount() - 1, r);
            EXPECT_EQ(painted->contains(rect.center()), s.redrawn.contains(keys[i]))
                << s.currency << " " << keys[i].toStdString();
        }
    }
}

// A rate move visits the accounts it can change: A1 holds a US-dollar stock (100 09988 at 88
// beside 1,000 00005 at 61), B1 keeps US dollars (100 HKD and 10 USD), C1 Hong Kong dollars
// alone. C1's cash is moved under the monitor without a tell: a US-dollar move leaves its row
// as drawn, until the monitor shows its figures in US dollars, which every row converts at it.
// By hand, at 7.8 then 8: A1 61,000 + 8,800 x rate = 129,640, 131,400; B1 100 + 10 x rate =
// 178, 180; shown in US dollars at 10: C1 200 / 10 = 20, A1 (61,000 + 8,800 x 10) / 10.
TEST_F(MarginMon, ARateMoveRewritesTheAccountsHoldingItsCurrencyWithTheirFiguresByHand) {
    clientApp("MarginMonColumn", "Account,Currency,Cash_Balance,Market_Value");
    clientApp("IsDisplayGrpByAEMode", "N");
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        setRate("USD", 7.8);
        TUserConfigMgr::GetInstance().SetMultiCurrencyList(multi ? QStringLiteral("HKD,USD,JPY")
                                                                 : QString());
        accounts->Accounts.Remove(QStringLiteral("A2"));
        accounts->Accounts.Remove(QStringLiteral("A3"));
        TAccount* a1 = account("A1", 0);
        TAccount* b1 = account("B1", 100);
        TAccount* c1 = account("C1", 100);
        if (multi) {
            for (const char* row : {"TOTAL", "GROUP", "HKD", "USD"})
                accounts->row(a1, QString::fromLatin1(row));
            for (const char* row : {"TOTAL", "GROUP", "HKD"})
                accounts->row(b1, QString::fromLatin1(row));
            accounts->row(b1, QStringLiteral("HKD"))->CashBalance = 100;
            accounts->row(b1, QStringLiteral("USD"), true)->CashBalance = 10;
            accounts->UpdateAccountTotalInfo(QStringLiteral("B1"));
        }
        price(QStringLiteral("00005"), 61, 60);
        price(QStringLiteral("09988"), 88, 87, 1, QStringLiteral("USD"));
        bod("00005", 1000, 60);
        bod("09988", 100, 87);
        open();
        ASSERT_EQ(view->FMultiCurrency, multi);
        EXPECT_EQ(cell(QStringLiteral("A1"), 998), "129,640");
        if (multi)
            EXPECT_EQ(cell(QStringLiteral("B1"), 156), "178");
        c1->CashBalance = 200;
        setRate("USD", 8);
        EXPECT_EQ(cell(QStringLiteral("A1"), 998), "131,400");
        if (multi) {
            EXPECT_EQ(cell(QStringLiteral("A1_USD"), 998), "8,800");
            EXPECT_EQ(cell(QStringLiteral("B1"), 156), "180");
            EXPECT_EQ(cell(QStringLiteral("B1_USD"), 156), "10");
        }
        EXPECT_EQ(cell(QStringLiteral("C1"), 156), "100");
        if (!multi)
            continue;
        view->cbEqualto->setCurrentIndex(view->cbEqualto->findText(QStringLiteral("USD")));
        tickAll();
        setRate("USD", 10);
        EXPECT_EQ(cell(QStringLiteral("C1"), 156), "20");
        EXPECT_EQ(cell(QStringLiteral("A1"), 998), "14,900");
    }
}

// An order server's fill brings an account's item three times in one turn of the event loop:
// the rows are written once, at the turn's end, with the last figures, and each margin call the
// account passed through is on the alert list, in its order.
TEST_F(MarginMon, TellsOfOneTurnAreWrittenOnceWithTheLastFiguresAndEveryMarginCallListed) {
    clientApp("MarginMonColumn", "Account,Cash_Balance,Margin_Call");
    TAccount* a1 = account("A1", 100);
    TAccount* a2 = account("A2", 50);
    open();
    ASSERT_EQ(cell(QStringLiteral("A1"), 156), "100");
    ASSERT_EQ(cell(QStringLiteral("ALLTOTAL"), 156), "150");
    const int lines = view->AlertLines().size();
    for (const double call : {-10.0, -20.0, -30.0}) {
        a1->CashBalance = 100 + call;
        a1->MarginCall = call;
        accounts->AccountStatusUpdate(a1);
    }
    a2->CashBalance = 95;
    accounts->AccountStatusUpdate(a2);
    EXPECT_EQ(cell(QStringLiteral("A1"), 156), "100");  // nothing is drawn inside the turn
    // The turn's accounts are written, then summed once, whenever the rule lets it draw.
    rt::Clock::advance(view->FRefreshInterval + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(QStringLiteral("A1"), 156), "70");
    EXPECT_EQ(cell(QStringLiteral("A1"), 996), "-30");
    EXPECT_EQ(cell(QStringLiteral("A2"), 156), "95");
    EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 156), "165");  // 70 + 95
    QStringList added;
    for (const QString& line : view->AlertLines().mid(0, view->AlertLines().size() - lines))
        if (line.contains(QStringLiteral("A1")))
            added << line;
    ASSERT_EQ(added.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            added[2 - i].endsWith(QStringLiteral("MarginCall:%1").arg((i + 1) * -10, 0, 'f', 6)))
            << added[2 - i].toStdString();
}

TEST_F(MarginMon, TreeGroupsComeAndGoAndSumNegativeMarginCalls) {
    clientApp("IsDisplayGrpByAEMode", "Y");
    clientApp("MarginMonColumn", "Account,AE,Margin_Call,N_MarginCall,Cash_Balance");
    account("A1", 100)->MarginCall = -500;
    account("A2", 100)->MarginCall = 500;
    accounts->Accounts.Remove(QStringLiteral("A3"));
    open();
    ASSERT_TRUE(view->FTreeView);
    TMMNode* group = view->Node(QStringLiteral("GroupNode_DEALER"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Caption, "Group_DEALER");
    EXPECT_EQ(cell(QStringLiteral("GroupNode_DEALER"), 5026), "-500");
    EXPECT_EQ(cell(QStringLiteral("GroupNode_DEALER"), 996), "0");
    EXPECT_EQ(cell(QStringLiteral("GroupNode_DEALER"), 156), "200");

    // A new AE's first account makes its group; its last account leaving takes it away.
    TAccount* other = account("C1", 50, 0, "AE2");
    view->OnAccountUpdate(other);
    ASSERT_TRUE(view->Node(QStringLiteral("GroupNode_AE2")));
    EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 156), "250");
    view->chkAllAcct->setChecked(false);
    view->FAccountEdit->setText(QStringLiteral("A1"));
    emit view->FAccountEdit->editingFinished();
    tickAll();
    EXPECT_FALSE(view->Node(QStringLiteral("GroupNode_AE2")));
    EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 156), "100");
}

// In the tree each update reaches its own account's rows: an account that came after the
// rows were made, and one whose position cell gained lines, whose row then grows and pushes
// the rows below it down.
TEST_F(MarginMon, TreeUpdatesReachTheirAccountsAlertsAndRowHeights) {
    clientApp("IsDisplayGrpByAEMode", "Y");
    clientApp("MarginMonColumn", "Account,Margin_Call,Net_Position");
    account("A1", 100);
    account("A2", 100);
    account("A3", 100);
    fill(0, 100, 10);
    open();
    view->show();
    alertOnMarginCall(2);
    struct {
        const char* id;
        const char* ae;
        double call;
        int level;
    } cases[] = {{"A2", "DEALER", -500, 2}, {"A2", "DEALER", -50, 1}, {"A4", "DEALER", -500, 2},
                 {"C1", "AE2", -50, 1},     {"A3", "DEALER", 10, 0}};
    for (const auto& c : cases) {
        account(c.id, 100, 0, c.ae)->MarginCall = c.call;
        view->OnAccountUpdate(accounts->GetAccount(QString::fromLatin1(c.id)));
        EXPECT_EQ(view->AlertLevelOf(QString::fromLatin1(c.id)), c.level) << c.id << ' ' << c.call;
    }

    rt::TTreeGrid* grid = view->MarginCallGrid;
    const QString a1Key = QStringLiteral("GroupNode_DEALER_A1");
    TMMNode* a1 = view->Node(a1Key);
    ASSERT_TRUE(a1);
    rt::Clock::advance(view->FRefreshInterval + 1);
    const int oneLine = grid->GetRowHeights(grid->GetRow(a1));
    for (int i = 2; i <= 6; ++i)
        fill(0, 100 * i, 10, QStringLiteral("%1").arg(10 + i, 5, 10, QLatin1Char('0')));
    view->OnAccountUpdate(accounts->GetAccount(QStringLiteral("A1")));
    rt::Clock::advance(view->FRefreshInterval + 1);
    EXPECT_FALSE(grid->InUpdate());
    ASSERT_EQ(view->CellText(a1, 5021).count(QLatin1String("\r\n")), 5);
    const int row = grid->GetRow(a1);
    EXPECT_GE(grid->GetRowHeights(row), 6 * QFontMetrics(grid->font()).height());
    EXPECT_GT(grid->GetRowHeights(row), oneLine);
    EXPECT_EQ(grid->CellRect(0, row + 1).top(), grid->CellRect(0, row).bottom() + 1);
}

// The total and the group rows follow each account's move by taking its old figures out and
// putting its new ones in. By hand: A1 (cash 100.10, holding 1,000 00005 at 61 and 100 09988
// at 88 in US dollars: 61,000 + 8,800 x 7.8 = 129,640), A2 (200.20, a margin call of -40) and
// C1 of AE2 (50.05, -15): cash 350.35, the DEALER group 300.30, negative calls -55. A4 comes
// with 1,000 and -5; A2 moves to 250.25, -60 and a credit limit of 5,000; A4 leaves (dormant);
// the US dollar moves to 8 (61,000 + 8,800 x 8 = 131,400); A1 and C1 move below a cent each,
// 100.104 + 250.25 + 50.054 = 400.408 together.
TEST_F(MarginMon, TheSumRowsFollowEachAccountsMoveToTheSumsByHand) {
    clientApp("MarginMonColumn", "Account,AE,Cash_Balance,Market_Value,N_MarginCall,Credit_Limit");
    price(QStringLiteral("00005"), 61, 60);
    price(QStringLiteral("09988"), 88, 87, 1, QStringLiteral("USD"));
    bod("00005", 1000, 60);
    bod("09988", 100, 87);
    for (const char* tree : {"N", "Y"}) {
        SCOPED_TRACE(tree);
        clientApp("IsDisplayGrpByAEMode", tree);
        setRate("USD", 7.8);
        accounts->Accounts.Remove(QStringLiteral("A3"));
        accounts->Accounts.Remove(QStringLiteral("A4"));
        account("A1", 100.10);
        account("A2", 200.20)->MarginCall = -40;
        accounts->GetAccount(QStringLiteral("A2"))->SetCreditLimit2(0);
        account("C1", 50.05, 0, "AE2")->MarginCall = -15;
        open();
        ASSERT_EQ(view->FTreeView, *tree == 'Y');
        const auto tell = [&](const char* id, double cash, double call) {
            TAccount* a = account(id, cash);
            a->MarginCall = call;
            view->OnAccountUpdate(a);
        };
        struct Step {
            const char* name;
            std::function<void()> act;
            const char *cash, *marketValue, *calls, *credit, *dealerCash;
        } steps[] = {
            {"as filled", [] {}, "350.35", "129,640", "-55", "0", "300.3"},
            {"an account comes", [&] { tell("A4", 1000, -5); }, "1,350.35", "129,640", "-60", "0",
             "1,300.3"},
            {"a figure moves",
             [&] {
                 accounts->GetAccount(QStringLiteral("A2"))->SetCreditLimit2(5000);
                 tell("A2", 250.25, -60);
             },
             "1,400.4", "129,640", "-80", "5,000", "1,350.35"},
            {"an account goes", [&] { tell("A4", 0, -5); }, "400.4", "129,640", "-75", "5,000",
             "350.35"},
            {"a currency move", [] { setRate("USD", 8); },
             "400.4", "131,400", "-75", "5,000", "350.35"},
            {"below a cent each, a cent together",
             [&] {
                 tell("A1", 100.104, 0);
                 tell("C1", 50.054, -15);
             },
             "400.41", "131,400", "-75", "5,000", "350.35"},
        };
        for (const Step& s : steps) {
            s.act();
            rt::Clock::advance(view->FRefreshInterval + 1);
            EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 156).toStdString(), s.cash) << s.name;
            EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 998).toStdString(), s.marketValue) << s.name;
            EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 5026).toStdString(), s.calls) << s.name;
            EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 5020).toStdString(), s.credit) << s.name;
            if (view->FTreeView)
                EXPECT_EQ(cell(QStringLiteral("GroupNode_DEALER"), 156).toStdString(), s.dealerCash)
                    << s.name;
        }
        EXPECT_FALSE(view->Node(view->FTreeView ? QStringLiteral("GroupNode_DEALER_A4")
                                                : QStringLiteral("A4")));
    }
}

// An account's update writes only the cells whose figures moved; what it leaves must still be
// what a view opened afresh shows, cell by cell, through moves of one figure, of a figure two
// columns read, of a text beside the figures, of the currency shown and of a rate.
TEST_F(MarginMon, AnUpdateWritesTheMovedCellsAndShowsWhatAFreshViewShows) {
    TAccount* a1 = flatHoldingsInBothDollars();
    TMultiCurrencyData* total = a1->CurrencyList.Get(QStringLiteral("TOTAL"));
    ASSERT_TRUE(total);
    total->Attr997 = 50000;
    total->TradeLimit = 800;
    open();
    const auto cells = [](TKx2MarginMonFrm* v) {
        QMap<QString, QStringList> out;
        for (auto it = v->FNodesForTest().begin(); it != v->FNodesForTest().end(); ++it)
            for (int id : v->GridColumnIds())
                out[it.key()] << QStringLiteral("%1=%2").arg(id).arg(v->CellText(it.value(), id));
        return out;
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        int column;  // a cell the step moves in A1's top row
    } steps[] = {
        {"one figure", [&] { total->Attr997 = 40000; }, 997},
        {"a figure two columns read", [&] { total->BodTradeLimit = 2000; }, 5006},
        {"a text beside the figures", [&] { a1->DisplayAcctName = QStringLiteral("Chan Tai Man"); }, 21},
        {"the currency shown",
         [&] { view->cbEqualto->setCurrentIndex(view->cbEqualto->findText(QStringLiteral("USD"))); },
         998},
        {"a rate", [] { setRate("USD", 8); }, 998},
    };
    for (const Step& s : steps) {
        const QString before = cell(QStringLiteral("A1"), s.column);
        s.act();
        view->OnAccountUpdate(a1);
        tickAll();
        rt::Clock::advance(view->FRefreshInterval + 1);
        EXPECT_NE(cell(QStringLiteral("A1"), s.column), before) << s.name;
        std::unique_ptr<TKx2MarginMonFrm> fresh(TKx2MarginMonFrm(nullptr, true).CreateView());
        fresh->resize(1000, 400);
        fresh->cbEqualto->setCurrentIndex(view->cbEqualto->currentIndex());
        for (int i = 0; i < 20 && fresh->FBatchTimer->isActive(); ++i)
            rt::Clock::advance(fresh->FBatchInterval);
        const auto shown = cells(view.get()), afresh = cells(fresh.get());
        EXPECT_EQ(shown.keys(), afresh.keys()) << s.name;
        for (auto it = afresh.begin(); it != afresh.end(); ++it)
            EXPECT_EQ(shown.value(it.key()).join(u'|').toStdString(), it.value().join(u'|').toStdString())
                << s.name << " " << it.key().toStdString();
    }
}

// An update measures the texts it wrote, and only those: each column a step widens grows to
// its new text before the grid draws it (one figure; a figure and a name of two updates before
// one refresh; a longer name), and every column stays as wide as its widest text.
TEST_F(MarginMon, AnUpdateWidensTheColumnsOfTheTextsItWrote) {
    TAccount* a1 = flatHoldingsInBothDollars();
    TMultiCurrencyData* total = a1->CurrencyList.Get(QStringLiteral("TOTAL"));
    ASSERT_TRUE(total);
    total->Attr997 = 5;
    open();
    rt::TTreeGrid* grid = view->MarginCallGrid;
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<int> widened;  // the columns the step's texts widen
    } steps[] = {
        {"one figure", [&] { total->Attr997 = 12345678901234.0; }, {997}},
        {"a figure and a name of two updates",
         [&] {
             total->Attr997 = 923456789012345.0;
             view->OnAccountUpdate(a1);
             a1->DisplayAcctName = QStringLiteral("Chan Tai Man Investment Holdings");
         },
         {997, 21}},
        {"a longer name",
         [&] { a1->DisplayAcctName = QStringLiteral("Chan Tai Man Investment Holdings Limited"); },
         {21}},
    };
    for (const Step& s : steps) {
        QMap<int, int> before;
        for (int id : s.widened) {
            ASSERT_GE(view->GridIndexOf(id), 0) << id;
            before[id] = grid->GetColWidths(view->GridIndexOf(id));
        }
        s.act();
        view->OnAccountUpdate(a1);
        tickAll();
        rt::Clock::advance(view->FRefreshInterval + 1);
        for (int id : s.widened) {
            // The step's text is wider than its column was, and the column follows it.
            const int c = view->GridIndexOf(id);
            ASSERT_GT(grid->ContentWidth(c), before[id])
                << s.name << " " << id << ": " << cell(QStringLiteral("A1"), id).toStdString();
            EXPECT_GE(grid->GetColWidths(c), grid->ContentWidth(c)) << s.name << " " << id;
        }
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->Column(c).Visible && grid->GetColWidths(c) > 0 &&
                c != view->GridIndexOf(5021))
                EXPECT_GE(grid->GetColWidths(c), grid->ContentWidth(c))
                    << s.name << " column " << c;
    }
}

// An account's holdings are valued once for all its rows and again at each write of them. By
// hand: A1 keeps 100 Hong Kong dollars and holds 1,000 00005 and 100 09988 (US dollars, 7.8):
// each currency row's NAV its cash and the holdings of its currency, the top and group rows
// the cash and every holding at the rate, as the prices move.
TEST_F(MarginMon, EveryRowsNetAssetValueFollowsThePricesByHand) {
    clientApp("MarginMonColumn", "Account,Currency,NAV");
    clientApp("IsDisplayGrpByAEMode", "N");
    holdingsInBothDollars("AE2");
    TAccount* a1 = accounts->GetAccount(QStringLiteral("A1"));
    a1->CurrencyList.Get(QStringLiteral("HKD"))->CashBalance = 100;
    accounts->UpdateAccountTotalInfo(QStringLiteral("A1"));
    open();
    struct Step {
        const char* symbol;
        double last;
        const char *top, *group, *hkd, *usd;
    } steps[] = {
        {nullptr, 0, "129,740", "129,740", "61,100", "8,800"},  // 61,000 + 8,800 x 7.8
        {"00005", 62, "130,740", "130,740", "62,100", "8,800"},  // 1,000 x 62
        {"09988", 90, "132,300", "132,300", "62,100", "9,000"},  // 100 x 90, x 7.8
    };
    for (const Step& s : steps) {
        if (s.symbol) {
            price(QString::fromLatin1(s.symbol), s.last, 60, 1,
                  QString::fromLatin1(*s.symbol == '0' && s.symbol[1] == '9' ? "USD" : "HKD"));
            view->OnAccountUpdate(a1);
        }
        const std::string at = s.symbol ? s.symbol : "opened";
        EXPECT_EQ(cell(QStringLiteral("A1"), 1).toStdString(), s.top) << at;
        EXPECT_EQ(cell(QStringLiteral("A1_GROUP"), 1).toStdString(), s.group) << at;
        EXPECT_EQ(cell(QStringLiteral("A1_HKD"), 1).toStdString(), s.hkd) << at;
        EXPECT_EQ(cell(QStringLiteral("A1_USD"), 1).toStdString(), s.usd) << at;
    }
}

TEST_F(MarginMon, GroupsAndTheTotalSumCreditLimitsAndMaximumMargins) {
    clientApp("MarginMonColumn", "Account,AE,Credit_Limit,Max_Margin");
    account("A1", 100)->SetCreditLimit2(800000);
    accounts->GetAccount(QStringLiteral("A1"))->SetMaxMargin(400000);
    account("A2", 100)->SetCreditLimit2(1000000);
    accounts->GetAccount(QStringLiteral("A2"))->SetMaxMargin(500000);
    account("C1", 100, 0, "AE2")->SetMaxMargin(250000);
    accounts->Accounts.Remove(QStringLiteral("A3"));
    // Flat, then grouped by AE: each account its own, a group and the total the sums.
    for (const char* tree : {"N", "Y"}) {
        clientApp("IsDisplayGrpByAEMode", tree);
        open();
        if (!view->FTreeView) {
            EXPECT_EQ(cell(QStringLiteral("A2"), 5020), "1,000,000");
            EXPECT_EQ(cell(QStringLiteral("A2"), 5022), "500,000");
        }
        EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 5020), "1,800,000") << tree;
        EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 5022), "1,150,000") << tree;
    }
    EXPECT_EQ(cell(QStringLiteral("GroupNode_DEALER"), 5022), "900,000");
    EXPECT_EQ(cell(QStringLiteral("GroupNode_AE2"), 5022), "250,000");
}

// A1 holds a share (100 x 10 = 1,000), an option (4 x 12.5 x 100 = 5,000) and a future whose
// open P&L is (19,778 - 19,800) x 50 = -1,100 beside 10,000 of cash: NAV 14,900. A2's holdings
// are not followed here: 100 of cash and the server's 500 of market value, NAV 600. A group and
// the total show 15,500, the sum of the NAVs their accounts' rows show, not cash plus market
// value (which would leave out the future's P&L and value A1 at the server's figure).
TEST_F(MarginMon, GroupsAndTheTotalShowTheSumOfTheirAccountsNAV) {
    clientApp("MarginMonColumn", "Account,AE,NAV,Margin%");
    shareOptionAndFuture();
    account("A1", 10000)->RequiredMargin = 1000;
    account("A2", 100, 500)->RequiredMargin = 300;
    accounts->Accounts.Remove(QStringLiteral("A3"));
    for (const char* tree : {"N", "Y"}) {
        clientApp("IsDisplayGrpByAEMode", tree);
        open();
        const QString group = view->FTreeView ? QStringLiteral("GroupNode_DEALER_") : QString();
        EXPECT_EQ(cell(group + QStringLiteral("A1"), 1), "14,900") << tree;
        EXPECT_EQ(cell(group + QStringLiteral("A2"), 1), "600") << tree;
        EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 1), "15,500") << tree;
        // The margin level is that NAV over the initial margin: 15,500 / 1,300.
        EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 5009), "1,192.31%") << tree;
        // The sums follow each account's own move: the future back at 19,800 (its open P&L
        // 0, A1 16,000), then A2's cash at 300 (NAV 800).
        price("HSIZ4", 19800, 19760, 2, QStringLiteral("HKD"), "504|50|", QStringLiteral("HKFE"));
        view->OnAccountUpdate(accounts->GetAccount(QStringLiteral("A1")));
        rt::Clock::advance(view->FRefreshInterval + 1);
        EXPECT_EQ(cell(group + QStringLiteral("A1"), 1), "16,000") << tree;
        EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 1), "16,600") << tree;
        view->OnAccountUpdate(account("A2", 300, 500));
        rt::Clock::advance(view->FRefreshInterval + 1);
        EXPECT_EQ(cell(QStringLiteral("ALLTOTAL"), 1), "16,800") << tree;
        if (view->FTreeView)
            EXPECT_EQ(cell(QStringLiteral("GroupNode_DEALER"), 1), "16,800");
        price("HSIZ4", 19778, 19760, 2, QStringLiteral("HKD"), "504|50|", QStringLiteral("HKFE"));
        account("A2", 100, 500);
    }
}

TEST_F(MarginMon, AggregatedMasterShowsItsSubAccountsAndGivesBackOnlyItsOwnRequests) {
    clientApp("IsDisplayGrpByAEMode", "Y");
    clientApp("PVAllowAggregatedSubAcct", "Y");
    clientApp("MarginMonColumn", "Account,AE,Cash_Balance");
    for (const char* id : {"A1", "A2", "A3"})
        accounts->Accounts.Remove(QString::fromLatin1(id));
    TAccount* m1 = account("M1", 1000);
    m1->RoleType = 10;
    m1->ClientClass = QStringLiteral("F");
    for (auto [id, cash] : {std::pair{"M1-1", 300.0}, std::pair{"M1-2", 200.0}}) {
        TAccount* sub = account(id, cash);
        sub->RoleType = 1;
        sub->ClientClass = QStringLiteral("F");
        sub->MasterAccount = QStringLiteral("M1");
        accounts->AddSubAcctToMasterHash(sub);
    }
    // The account model's aggregate of the master: the sums of its sub-accounts.
    TAccount* aggregate = account("Master_M1", 500);
    aggregate->RoleType = 10;
    aggregate->ClientClass = QStringLiteral("F");
    const QString row = QStringLiteral("GroupNode_DEALER_M1");
    const auto inUse = [] {
        return TGlobalSelection::GetInstance().IsInDataList(4004, QStringLiteral("M1"));
    };

    open();
    ASSERT_TRUE(view->mAggregated->isVisible());
    EXPECT_EQ(cell(row, 156), "1,000");
    EXPECT_FALSE(view->Node(row + QStringLiteral("_SubAcct_M1-1")));
    // The aggregate is never an account row of its own.
    EXPECT_FALSE(view->Node(QStringLiteral("GroupNode_DEALER_Master_M1")));

    view->mAggregated->trigger();
    tickAll();
    EXPECT_TRUE(view->FAggregated);
    EXPECT_TRUE(view->GetTitleCaption().endsWith(QLatin1String(" - Aggregated")));
    EXPECT_EQ(cell(row, 156), "500");
    struct Sub {
        const char* key;
        const char* cash;
    };
    for (const Sub& s : {Sub{"_SubAcct_M1", "1,000"}, Sub{"_SubAcct_M1-1", "300"},
                         Sub{"_SubAcct_M1-2", "200"}}) {
        TMMNode* n = view->Node(row + QString::fromLatin1(s.key));
        ASSERT_TRUE(n) << s.key;
        EXPECT_EQ(n->Parent, view->Node(row)) << s.key;
        EXPECT_EQ(cell(row + QString::fromLatin1(s.key), 156), s.cash) << s.key;
    }
    // A sub-account's move reaches the master's aggregate row.
    aggregate->CashBalance = 650;
    account("M1-1", 450);
    view->OnAccountUpdate(accounts->GetAccount(QStringLiteral("M1-1")));
    rt::Clock::advance(view->FRefreshInterval + 1);
    EXPECT_EQ(cell(row, 156), "650");
    EXPECT_TRUE(inUse());
    EXPECT_TRUE(accounts->NeedAggregated);
    // The order server's model keeps the aggregate under its master's id and tells updates
    // with it: the master's own row beneath still shows the master's own figures.
    aggregate->AccountID = QStringLiteral("M1");
    view->OnAccountUpdate(aggregate);
    rt::Clock::advance(view->FRefreshInterval + 1);
    EXPECT_EQ(cell(row + QStringLiteral("_SubAcct_M1"), 156), "1,000");
    EXPECT_EQ(cell(row, 156), "650");
    aggregate->AccountID = QStringLiteral("Master_M1");

    // A second view aggregating too keeps its requests when the first closes.
    std::unique_ptr<TKx2MarginMonFrm> second(TKx2MarginMonFrm(nullptr, true).CreateView());
    second->mAggregated->trigger();
    view.reset();
    EXPECT_TRUE(inUse());
    EXPECT_TRUE(accounts->NeedAggregated);
    // Switching off gives back what the view took, once.
    second->mAggregated->trigger();
    EXPECT_FALSE(inUse());
    EXPECT_FALSE(accounts->NeedAggregated);
    second->mAggregated->trigger();
    second.reset();
    EXPECT_FALSE(inUse());
    EXPECT_FALSE(accounts->NeedAggregated);
}

TEST_F(MarginMon, MarginCallFilterFollowsShowMarginCallMode) {
    account("A1", 100)->MarginCall = 0.5;
    account("A2", 100)->MarginCall = -500;
    account("A3", 100)->MarginCall = -0.0000005;
    struct {
        const char* mode;
        QStringList shown;
    } cases[] = {{"5", {"A1"}}, {"0", {"A2"}}};
    for (const auto& c : cases) {
        clientApp("ShowMarginCallMode", c.mode);
        open();
        view->chkMarginCallAcct->setChecked(true);
        tickAll();
        QStringList shown;
        for (const char* id : {"A1", "A2", "A3"})
            if (view->Node(QString::fromLatin1(id)))
                shown << QString::fromLatin1(id);
        EXPECT_EQ(shown, c.shown) << c.mode;
    }
}

TEST_F(MarginMon, DormantAccountsShownOnlyWhenAsked) {
    account("A1", 0);
    account("A2", 10);
    account("A3", 0);
    open();
    EXPECT_FALSE(view->Node(QStringLiteral("A1")));
    EXPECT_TRUE(view->Node(QStringLiteral("A2")));
    view->chkShowZeroPNBAcct->setChecked(true);
    tickAll();
    EXPECT_TRUE(view->Node(QStringLiteral("A1")));
    EXPECT_EQ(view->chkShowZeroPNBAcct->text(), "Dorman Accounts");
}

// A filter change keeps the rows of the accounts that stay (written when each was told of)
// and writes only those that come: after each change, and after updates told while an account
// was filtered out, every row shows what a full rebuild shows, in the same order.
TEST_F(MarginMon, AFilterChangeKeepsTheRowsThatStayAndShowsWhatARebuildShows) {
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY"));
    clientApp("IsDisplayGrpByAEMode", "N");
    TAccount* a1 = account("A1", 100);
    for (const char* row : {"TOTAL", "GROUP", "HKD", "USD"})
        accounts->row(a1, QString::fromLatin1(row))->CashBalance = 50;
    account("A2", 20)->AcctMarginClass = QStringLiteral("MC-A");
    account("A3", 0);
    a1->AcctMarginClass = QStringLiteral("MC-B");
    accounts->MarginClassGroups = QStringList{"MC-A", "MC-B"};
    open();
    const auto shown = [this] {
        QMap<int, QString> rows;
        for (TMMNode* n : view->FNodesForTest())
            rows.insert(view->MarginCallGrid->GetRow(n), n->Key + u'|' + n->Cells.join(u'|'));
        return rows.values();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* kept;  // a row the change leaves in place
    } steps[] = {
        {"one account",
         [&] {
             view->FAccountEdit->setText(QStringLiteral("A2"));
             emit view->FAccountEdit->editingFinished();
             tickAll();
             view->chkAllAcct->click();
         },
         "A2"},
        {"told while out",
         [&] {
             a1->CurrencyList.Get(QStringLiteral("TOTAL"))->CashBalance = 777;
             a1->CurrencyList.Get(QStringLiteral("USD"))->CashBalance = 70;
             view->OnAccountUpdate(a1);
             view->OnAccountUpdate(account("A2", 25));
             view->chkAllAcct->click();
         },
         "A2"},
        {"a class", [&] { view->cbbMarginClass->setCurrentIndex(2); }, "A1_USD"},
        {"every class and dormant",
         [&] {
             view->cbbMarginClass->setCurrentIndex(0);
             tickAll();
             view->chkShowZeroPNBAcct->setChecked(true);
         },
         "A1_GROUP"},
    };
    for (const Step& s : steps) {
        const TMMNode* before = view->Node(QString::fromLatin1(s.kept));
        s.change();
        tickAll();
        EXPECT_EQ(view->Node(QString::fromLatin1(s.kept)), before) << s.name;
        const QStringList afterChange = shown();
        view->Reload(true);
        tickAll();
        EXPECT_EQ(afterChange, shown()) << s.name;
    }
    EXPECT_EQ(cell("A1", 156), "777");
    EXPECT_EQ(cell("A1_USD", 156), "70");
    EXPECT_EQ(cell("A2", 156), "25");
    EXPECT_TRUE(view->Node(QStringLiteral("A3")));
}

TEST_F(MarginMon, OlderAlertInputsKeepTheirTextAndShowTheRowsAgain) {
    account("A1", 10);
    open();
    ASSERT_TRUE(view->pOldAlertInput);
    EXPECT_FALSE(view->pOldAlertInput->isVisibleTo(view.get()));
    EXPECT_FALSE(view->pOldAlertInput->isEnabled());
    // Shown for the test: its inputs as a user works them.
    view->pOldAlertInput->setEnabled(true);
    const auto reloads = [&] {
        const bool refilling = view->FBatchTimer->isActive();
        tickAll();
        return refilling;
    };
    const auto leave = [&](QLineEdit* edit, const char* text) {
        edit->setText(QString::fromLatin1(text));
        emit edit->editingFinished();
    };
    // An edit left while its box is clear: nothing.
    leave(view->eMarginCallAmt, "500");
    EXPECT_FALSE(reloads());
    EXPECT_TRUE(view->FMarginCallAmountText.isEmpty());
    // The box clicked: the text is kept, the rows shown again.
    view->cMarginAmt->click();
    EXPECT_TRUE(reloads());
    EXPECT_EQ(view->FMarginCallAmountText, QStringLiteral("500"));
    // Left again: only a changed text counts.
    leave(view->eMarginCallAmt, " 500 ");
    EXPECT_FALSE(reloads());
    leave(view->eMarginCallAmt, "-800");
    EXPECT_TRUE(reloads());
    EXPECT_EQ(view->FMarginCallAmountText, QStringLiteral("-800"));
    // A caption toggles its box.
    auto* label = view->findChild<QLabel*>(QStringLiteral("lbMarginRatio"));
    ASSERT_TRUE(label);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(view->cMarginRatio->isChecked());
    EXPECT_TRUE(reloads());
    // The usage alert keeps its text without a reload.
    view->cMarginAlert->click();
    leave(view->eMarginAlert, "75");
    EXPECT_FALSE(reloads());
    EXPECT_EQ(view->FMarginAlertText, QStringLiteral("75"));
    // Digits, "-" and "." only.
    view->eMarginRatio->clear();
    QTest::keyClicks(view->eMarginRatio, QStringLiteral("-1a2.5%"));
    EXPECT_EQ(view->eMarginRatio->text(), QStringLiteral("-12.5"));
    EXPECT_TRUE(view->Node(QStringLiteral("A1")));
}

TEST_F(MarginMon, MarginClassFilterListsTheClassesAndKeepsItsChoiceAsClassesCome) {
    account("A1", 10)->AcctMarginClass = QStringLiteral("MC-B");
    account("A2", 10)->AcctMarginClass = QStringLiteral("MC-A");
    account("A3", 10)->AcctMarginClass = QStringLiteral("N/A");
    accounts->MarginClassGroups = QStringList{"MC-B", "MC-A"};
    open();
    const auto items = [this] {
        QStringList out;
        for (int i = 0; i < view->cbbMarginClass->count(); ++i)
            out << view->cbbMarginClass->itemText(i);
        return out;
    };
    // The model's classes, sorted.
    EXPECT_EQ(items(), (QStringList{"<Show All>", "MC-A", "MC-B"}));
    view->cbbMarginClass->setCurrentIndex(2);
    tickAll();
    EXPECT_TRUE(view->Node(QStringLiteral("A1")));
    EXPECT_FALSE(view->Node(QStringLiteral("A2")));
    // A class that an update brings sorts in before the chosen one, which stays chosen.
    view->OnAccountUpdate(account("A4", 10));
    account("A4", 10)->AcctMarginClass = QStringLiteral("MC-0");
    view->OnAccountUpdate(account("A4", 10));
    EXPECT_EQ(items(), (QStringList{"<Show All>", "MC-0", "MC-A", "MC-B"}));
    EXPECT_EQ(view->cbbMarginClass->currentText(), "MC-B");
    tickAll();
    EXPECT_TRUE(view->Node(QStringLiteral("A1")));
    EXPECT_FALSE(view->Node(QStringLiteral("A4")));
}

TEST_F(MarginMon, CutLossRowsTakeTheSchemesColourOrRed) {
    account("A1", 10)->IsCutLossTrigger = true;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"),
                        QStringLiteral("MMTestColor"));
    const struct {
        const char* key;
        rt::TColor row;
    } cases[] = {{"$0000FF00", 0x0000FF00}, {"", 255}};
    for (const auto& c : cases) {
        store.StoreIniValue(QStringLiteral("MMTestColor"), QStringLiteral("coCutLossTriggerBcolor"),
                            QString::fromLatin1(c.key));
        open();
        EXPECT_EQ(view->RowColor(view->Node(QStringLiteral("A1"))), c.row) << c.key;
    }
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QString());
}

TEST_F(MarginMon, TheSchemesColoursReachEveryPartAndFollowItsChange) {
    clientApp("MarginMonColumn", "Account,Cash_Balance,Send_Message");
    account("A1", 10);
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const auto colour = [&](const char* scheme, const char* key, const char* value) {
        store.StoreIniValue(QString::fromLatin1(scheme), QString::fromLatin1(key),
                            QString::fromLatin1(value));
    };
    // A dark scheme with its own grid lines, and a light one without.
    for (const char* key : {"BackColor", "GridBackColor", "TitleBackColor", "NormalInputBackColor",
                            "ButtonBackColor", "coSelectedBground", "coCheckBackColor"})
        colour("BlackStyleColor", key, "$00202020");
    for (const char* key : {"DataColor", "LabelFontColor", "TitleFontColor", "ButtonFontColor",
                            "coCheckTickColor"})
        colour("BlackStyleColor", key, "$00F0F0F0");
    colour("BlackStyleColor", "coHorzLineColor", "$00404040");
    colour("BlackStyleColor", "coVertLineColor", "$00505050");
    colour("BlackStyleColor", "coStatusBarColor", "$00101010");
    colour("MMLightColor", "BackColor", "$00F0F0F0");
    colour("MMLightColor", "GridBackColor", "$00FFFFFF");
    colour("MMLightColor", "DataColor", "$00000000");
    colour("MMLightColor", "coSelectedBground", "$00FFC080");
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"),
                        QStringLiteral("BlackStyleColor"));
    open();
    const QColor dark = rt::toQColor(0x00202020), light = rt::toQColor(0x00F0F0F0);
    const auto roleOf = [&](const char* name, QPalette::ColorRole role) {
        auto* w = view->findChild<QWidget*>(QString::fromLatin1(name));
        return w ? w->palette().color(role) : QColor();
    };
    EXPECT_EQ(view->MarginCallGrid->Color(), rt::TColor(0x00202020));
    EXPECT_EQ(view->MarginCallGrid->FontColor(), rt::TColor(0x00F0F0F0));
    // No selected text named: the text that reads on the selected background.
    EXPECT_EQ(view->MarginCallGrid->SelectionTextColor(), rt::clWhite);
    EXPECT_FALSE(view->MarginCallGrid->Ctl3D());
    EXPECT_EQ(view->MarginCallGrid->Column(0).TitleFontColor, rt::TColor(0x00F0F0F0));
    EXPECT_EQ(view->MarginCallGrid->Column(2).Color, rt::TColor(0x00202020));  // the buttons
    EXPECT_EQ(roleOf("lblMarginClass", QPalette::WindowText), light);
    EXPECT_EQ(roleOf("chkMarginCallAcct", QPalette::WindowText), light);
    EXPECT_EQ(roleOf("cbbMarginClass", QPalette::Text), light);
    EXPECT_EQ(roleOf("cbbMarginClass", QPalette::Base), dark);
    EXPECT_EQ(roleOf("tbtnAlertSetting", QPalette::ButtonText), light);
    EXPECT_EQ(roleOf("pnlMultiCurNTool", QPalette::Window), dark);
    EXPECT_EQ(roleOf("statusMarginMon", QPalette::Window), rt::toQColor(0x00101010));
    EXPECT_EQ(view->AlertListBox->palette().color(QPalette::Text), light);
    // The total's own colour keeps a text that reads on it; an account row keeps the scheme's.
    const auto drawn = [&](const char* key) {
        rt::TColor back = view->MarginCallGrid->Color(), text = view->MarginCallGrid->FontColor();
        view->MarginCallGrid->OnGetNodeAttributes(view->Node(QString::fromLatin1(key)), 0, back, text);
        return std::make_pair(back, text);
    };
    EXPECT_EQ(drawn("ALLTOTAL"), std::make_pair(rt::TColor(0x00CBCB98), rt::clBlack));
    EXPECT_EQ(drawn("A1"), std::make_pair(rt::TColor(0x00202020), rt::TColor(0x00F0F0F0)));
    // The scheme changes: the same parts take the new one at once.
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"),
                        QStringLiteral("MMLightColor"));
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::COLORUPDATE, nullptr);
    EXPECT_EQ(view->MarginCallGrid->Color(), rt::TColor(0x00FFFFFF));
    EXPECT_EQ(view->MarginCallGrid->SelectionTextColor(), rt::clBlack);
    EXPECT_TRUE(view->MarginCallGrid->Ctl3D());
    EXPECT_EQ(roleOf("pnlMultiCurNTool", QPalette::Window), light);
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QString());
}

TEST_F(MarginMon, ExchangeRatesAtThePreferredPrecisionFollowItsChange) {
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY"));
    TAccount* a1 = account("A1", 100);
    accounts->row(a1, QStringLiteral("TOTAL"));
    accounts->row(a1, QStringLiteral("HKD"), true)->CashBalance = 100;
    const auto setPrecision = [](const char* digits) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("CurrencyPrecision"),
                                                    QString::fromLatin1(digits));
    };
    // HKD in US dollars at 7.8: 1 / 7.8 = 0.128205...
    const struct {
        const char* digits;
        const char* rate;
    } cases[] = {{"", "0.13"}, {"x", "0.13"}, {"4", "0.1282"}};
    for (const auto& c : cases) {
        setPrecision(c.digits);
        open();
        view->cbEqualto->setCurrentIndex(view->cbEqualto->findText(QStringLiteral("USD")));
        tickAll();
        EXPECT_EQ(cell("A1_HKD", 104), c.rate) << c.digits;
    }
    // A changed preference reaches the open view.
    setPrecision("3");
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::DATAPRECISION, nullptr);
    tickAll();
    EXPECT_EQ(cell("A1_HKD", 104), "0.128");
    setPrecision("");
}

TEST_F(MarginMon, TheHorizontalTitleButtonShowsTheAlertListAndTheLayoutKeepsIt) {
    account("A1", 10)->MarginCall = -500;
    open();
    TZubButton* horizontal = nullptr;
    for (TZubButton* b : view->GetZubButton())
        if (b->Hint == QLatin1String("Horizontal"))
            horizontal = b;
    ASSERT_TRUE(horizontal);
    EXPECT_FALSE(view->pAlertInfo->isVisibleTo(view.get()));
    horizontal->OnClick(horizontal);
    EXPECT_TRUE(view->pAlertInfo->isVisibleTo(view.get()));
    // The margin calls of account updates are what it lists.
    view->OnAccountUpdate(account("A1", 10));
    ASSERT_EQ(view->AlertLines().size(), 1);
    EXPECT_TRUE(view->AlertLines().at(0).contains(QLatin1String("A1  MarginCall:-500")));
    const QByteArray layout = view->GetLayoutData();
    open();
    view->GetZubButton();
    view->SetLayoutData(layout);
    EXPECT_TRUE(view->pAlertInfo->isVisibleTo(view.get()));
    for (TZubButton* b : view->GetZubButton())
        if (b->Hint == QLatin1String("Horizontal"))
            EXPECT_EQ(b->Status, 1);
}

TEST_F(MarginMon, TheSaveTemplateTitleButtonStoresTheLayoutAsTheRuntimeTemplate) {
    open();
    view->chkShowZeroPNBAcct->setChecked(true);
    TZubButton* save = nullptr;
    for (TZubButton* b : view->GetZubButton())
        if (b->ButtonID == 20)
            save = b;
    ASSERT_TRUE(save);
    EXPECT_EQ(save->Hint, QStringLiteral("Save Runtime Template"));
    EXPECT_EQ(save->Status, 1);
    save->OnClick(save);
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last(), QStringLiteral("Save template successfully"));
    const QString stored =
        TUserConfigMgr::GetInstance().GetLayoutValue(QStringLiteral("Margin Call/Margin Mon"));
    EXPECT_EQ(QByteArray::fromHex(stored.toLatin1()), view->GetLayoutData());
    // The same button each time the title bar asks.
    int saves = 0;
    for (TZubButton* b : view->GetZubButton())
        saves += b->ButtonID == 20;
    EXPECT_EQ(saves, 1);
}

// ---- alerts ---------------------------------------------------------------------------------

TEST(MarginMonAlerts, LevelsByCellTextAndSide) {
    TMMAlertInfo info;
    TMMAlertDetailRecord below;
    below.AlertFieldID = 5001;
    below.AlertSide = 0;
    below.FirstLvlValue = 90, below.SecondLvlValue = 80, below.ThirdLvlValue = 70;
    below.FirstLvlEnable = below.SecondLvlEnable = below.ThirdLvlEnable = true;
    info.AddRecord(below);
    TMMAlertDetailRecord above;
    above.AlertFieldID = 156;
    above.AlertSide = 1;
    above.FirstLvlValue = 1000000;
    above.FirstLvlEnable = true;
    info.AddRecord(above);
    struct {
        const char* ratio;
        const char* cash;
        int level;
    } cases[] = {{"85.50%", "0", 1},      {"69%", "0", 3}, {"75%", "0", 2},
                 {"95%", "1,234,567", 1}, {"N/A", "", 0},  {"", "999,999", 0}};
    for (const auto& c : cases) {
        const int level = EvaluateAlertLevel(
            &info, [&](int id) { return QString::fromLatin1(id == 5001 ? c.ratio : c.cash); });
        EXPECT_EQ(level, c.level) << c.ratio << " " << c.cash;
    }
    // The text form reads back the same, with either decimal mark.
    TMMAlertDetailRecord back;
    back.ParseText(below.ToString());
    EXPECT_EQ(back.ToString(), below.ToString());
    TMMAlertDetailRecord comma;
    comma.ParseText(
        QStringLiteral("AlertFieldID=5001,AlertSide=0,\"FirstLvlValue=85,5\",FirstLvlEnable=1"));
    EXPECT_DOUBLE_EQ(comma.FirstLvlValue, 85.5);
    EXPECT_TRUE(below.ToString().contains(QLatin1String("FirstLvlValue=90")));
    EXPECT_EQ(GetAlertColor(1, 0), rt::TColor(0x00FF8000));
    EXPECT_EQ(GetAlertColor(3, 0), rt::TColor(0x000000FF));
}

TEST_F(MarginMon, ALevelThatStaysSoundsOnce) {
    const QString wave = QDir(folder.path()).filePath(QStringLiteral("lvl2.wav"));
    QFile(wave).open(QIODevice::WriteOnly);
    // Preference "sound" names the section of the user's sounds.
    clientApp("sound", "MMSounds");
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("MMSounds"),
                                                QStringLiteral("MarginMonAlertSoundLvl2"), wave);
    account("A1", 100)->MarginCall = -500;
    open();
    alertOnMarginCall(2, true);
    EXPECT_EQ(view->AlertLevelOf(QStringLiteral("A1")), 2);
    EXPECT_EQ(view->RowColor(view->Node(QStringLiteral("A1"))), rt::TColor(0x00008000));
    TAccount* a1 = accounts->GetAccount(QStringLiteral("A1"));
    for (double call : {-600.0, -700.0}) {
        a1->MarginCall = call;
        view->OnAccountUpdate(a1);
    }
    EXPECT_EQ(sounds.size(), 0);  // set without sound, and it stayed at level 2
    a1->MarginCall = 50;
    view->OnAccountUpdate(a1);

    a1->MarginCall = -500;
    view->OnAccountUpdate(a1);
    view->OnAccountUpdate(a1);
    EXPECT_EQ(sounds, QStringList{wave});
}

// ---- position texts -------------------------------------------------------------------------

TEST(MarginMonPositions, SummaryAndDetailLines) {
    using namespace MarginMonPositionText;
    TPosition stock;
    stock.Symbol = QStringLiteral("00005");
    stock.Net = 800;
    TPosition futLong;
    futLong.Symbol = QStringLiteral("HSIF7");
    futLong.Underlying = QStringLiteral("HSI");
    futLong.ProductType = 2;
    futLong.MarginMethod = true;
    futLong.Long = 3;
    futLong.Short = -2;
    TPosition gone = stock;
    gone.Symbol = QStringLiteral("00011");
    gone.Net = 0;
    EXPECT_EQ(SummaryText({stock, gone}), "800 00005");
    EXPECT_EQ(SummaryText({futLong}), "+3 HSI\r\n-2 HSI");
    // A name holding "_" is shown whole, not cut at its own "_".
    TPosition underscored = futLong;
    underscored.Underlying = QStringLiteral("HHI_X");
    TPosition stockUnderscored = stock;
    stockUnderscored.Symbol = QStringLiteral("A_B");
    EXPECT_EQ(SummaryText({underscored, stockUnderscored}), "800 A_B\r\n+3 HHI_X\r\n-2 HHI_X");
    futLong.ShortF = 3;
    futLong.ShortG = 2;
    const QString detail = DetailText({futLong}, true, ReadWidths(QString()));
    EXPECT_EQ(detail.split(QStringLiteral("\r\n")).value(1), "HSIF7(S)  -    2    3/-2");
    EXPECT_EQ(ReadWidths(QStringLiteral("8,4")).Symbol, 8);
    EXPECT_EQ(ReadWidths(QStringLiteral("8,4")).Qty, 4);
    EXPECT_EQ(ReadWidths(QStringLiteral("8,4")).Pending, 5);
    EXPECT_EQ(DetailText({stock}, false, {}), "800 00005");
}

// ---- layout and custom groups ---------------------------------------------------------------

TEST_F(MarginMon, LayoutRoundTripAndColumnRepair) {
    account("A1", 100);
    open();
    view->cbbViewSwitch->setCurrentIndex(1);
    const QByteArray saved = view->GetLayoutData();
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(saved.constData()), saved.size() / 2);
    EXPECT_TRUE(text.contains(QLatin1String("GroupMode=0")));
    EXPECT_FALSE(text.contains(QLatin1String("AccountName")));
    open();
    view->cbbViewSwitch->setCurrentIndex(0);
    view->chkAllAcct->setChecked(false);
    view->SetLayoutData(saved);
    EXPECT_FALSE(view->FTreeView);
    EXPECT_TRUE(view->chkAllAcct->isChecked());

    // A column list without Account gets it last; a column the set lacks is dropped.
    auto layout = [](const QString& t) {
        return QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    };
    view->SetLayoutData(
        layout(QStringLiteral("ColList=996:120:0;77777:10:0;156:200:0,GroupMode=0")));
    tickAll();
    EXPECT_EQ(view->GridColumnIds(), QList<int>({996, 156, 10}));
    EXPECT_EQ(cell("A1", 156), "100");
}

TEST_F(MarginMon, CustomGroupsFromTheUserFile) {
    account("A1", 100);
    account("A2", 100);
    QFile file(QDir(folder.path()).filePath(QStringLiteral("AccoutGroupConf_DEALER.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rt::encodeCodePage(
        QStringLiteral("Account,Group\r\na1,G2\r\nA1,G1\r\nA2, G1\r\nnocomma\r\n"), 54936));
    file.close();
    clientApp("IsDisplayGrpByAEMode", "Y");
    open();
    view->chkDefinedAcctGrp->setChecked(true);
    tickAll();
    ASSERT_TRUE(view->FUseCustomGroups);
    EXPECT_EQ(view->CustomGroupsOf(QStringLiteral("A1")), QStringList({"G2", "G1"}));
    EXPECT_EQ(view->CustomGroupsOf(QStringLiteral("A2")), QStringList({" G1"}));
    EXPECT_TRUE(view->Node(QStringLiteral("GroupNode_G1_A1")));
    EXPECT_TRUE(view->Node(QStringLiteral("GroupNode_G2_A1")));
    QStringList items;
    for (int i = 0; i < view->cbbAcctGroup->count(); ++i)
        items << view->cbbAcctGroup->itemText(i);
    EXPECT_EQ(items, QStringList({"<Show All>", " G1", "G1", "G2"}));

    // A user id that could name another folder or other files reads no file.
    TUserProfile::GetInstance()->UserID = QStringLiteral("../DEALER");
    view->chkDefinedAcctGrp->setChecked(false);
    view->chkDefinedAcctGrp->setChecked(true);
    EXPECT_FALSE(view->FUseCustomGroups);
    EXPECT_FALSE(view->chkDefinedAcctGrp->isChecked());
    EXPECT_TRUE(dialogs.contains(QStringLiteral(
        "Load account group file failed! Please make sure the account group file exists!")));
    TUserProfile::GetInstance()->UserID = QStringLiteral("DEALER");

    // "Edit Account Group" holds the user in the group window until it closes.
    QStringList modal;
    KX2ModalHook previous = KX2SetModalHook([&modal](QDialog& d) {
        modal << QString::fromLatin1(d.metaObject()->className());
        return int(QDialog::Rejected);
    });
    view->tbtnEditAcctGrp->click();
    KX2SetModalHook(previous);
    EXPECT_EQ(modal, QStringList{QStringLiteral("TKx2AcctGroupList")});
    // The window is one per process: the next test makes its own.
    TKx2AcctGroupList::ResetInstance();
}

// ---- registration ---------------------------------------------------------------------------

TEST_F(MarginMon, MenuPlaceByStyleAndNotOfferedToInternetClients) {
    TKx2MarginMonFrm prototype(nullptr, true);
    EXPECT_EQ(prototype.GetFrameName(), "Margin Call/Margin Mon");
    EXPECT_EQ(prototype.GetFrameCategory(), 7);
    EXPECT_EQ(prototype.GetRequireEntitlement(), "PLMon");
    EXPECT_FALSE(prototype.GetIsSingleInstance());
    struct {
        const char* style;
        int group, order;
        const char* caption;
    } cases[] = {{"Y", 2, 9, "Margin Monitor"}, {"N", 0, 15, "Margin Call/Margin Mon"}};
    for (const auto& c : cases) {
        clientApp("NewCategoryStyle", c.style);
        EXPECT_EQ(prototype.GetFrameGroupIndex(), c.group);
        EXPECT_EQ(prototype.GetFrameMenuItemIndex(), c.order);
        EXPECT_EQ(prototype.GetMenuCaption(), QString::fromLatin1(c.caption));
    }
    for (int mode : {0, 2})
        EXPECT_TRUE((TKx2ApplicationProfile::GetInstance().Mode = mode, prototype.GetIsVisible()));
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    EXPECT_FALSE(prototype.GetIsVisible());
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    // Every open is a new view.
    std::unique_ptr<TFrameKx2Base> a(prototype.Clone()), b(prototype.Clone());
    EXPECT_NE(a.get(), b.get());
}

TEST_F(MarginMon, AccountDetailsOpensThePositionView) {
    account("A1", 100);
    open();
    QStringList calls;
    auto& registry = TKx2FunctionRegistry::GetInstance();
    auto saved = registry.OnExecuteFunction;
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        calls << id + u'|' + params.join(u',');
    };
    view->MarginCallGrid->SetSelection(view->Node(QStringLiteral("A1")));
    view->mAcctDetailsClick();
    view->MarginCallGrid->SetSelection(view->Node(QStringLiteral("ALLTOTAL")));
    view->mAcctDetailsClick();
    registry.OnExecuteFunction = saved;
    EXPECT_EQ(calls, QStringList{"Position ViewEx|AccountID=A1"});
}

}  // namespace

namespace {

// What a trader sees: the total row in its own colour and an account in margin call in its
// alert colour, in the grid as drawn.
TEST_F(MarginMon, DrawnRowsCarryTotalAndAlertColours) {
    clientApp("MarginMonColumn", "Account,Margin_Call,Cash_Balance");
    account("A1", 100)->MarginCall = -500;
    account("A2", 100);
    accounts->Accounts.Remove(QStringLiteral("A3"));
    open();
    alertOnMarginCall(3);
    view->MarginCallGrid->SetSelection(nullptr);
    view->MarginCallGrid->SetRow(-1);
    view->show();
    const QImage image = view->MarginCallGrid->renderToImage();
    image.save(QStringLiteral("/tmp/b101-marginmon.png"));
    auto backOf = [&](const QString& key) {
        const int row = view->MarginCallGrid->GetRow(view->Node(key));
        const QRect cell = view->MarginCallGrid->CellRect(1, row);
        return image.pixel(cell.left() + 3, cell.top() + 2) & 0xFFFFFF;
    };
    EXPECT_EQ(backOf(QStringLiteral("A1")), rt::toQColor(rt::TColor(0x000000FF)).rgb() & 0xFFFFFF);
    EXPECT_EQ(backOf(QStringLiteral("ALLTOTAL")),
              rt::toQColor(rt::TColor(0x00CBCB98)).rgb() & 0xFFFFFF);
    EXPECT_NE(backOf(QStringLiteral("A2")), backOf(QStringLiteral("A1")));
}


// An account in margin call whose risk notice was read: every figure of its row reads on the
// alert's red, the read notice's time too, and only that column takes the read colour.
TEST_F(MarginMon, AMarginCallRowReadsOnItsAlertColour) {
    clientApp("MarginMonColumn", "Account,Margin_Call,Cash_Balance,Last_Send_Message_Time");
    const char* const inCall[] = {"A1", "A2", "A3", "A4"};
    for (const char* id : inCall) {
        TAccount* a = account(id, 100);
        a->MarginCall = -500;
        a->RiskNotifyMsgTime = QStringLiteral("10:15:00");
        a->RiskNotifyReplied = true;
    }
    account("A5", 100);
    open();
    alertOnMarginCall(3);
    view->MarginCallGrid->SetSelection(nullptr);
    view->MarginCallGrid->SetRow(-1);
    view->show();
    rt::TTreeGrid* grid = view->MarginCallGrid;
    const QImage image = grid->renderToImage().convertToFormat(QImage::Format_RGB32);
    int timeCol = -1;
    for (int c = 0; c < grid->ColCount(); ++c)
        if (grid->Column(c).Caption.contains(QLatin1String("Message"), Qt::CaseInsensitive))
            timeCol = c;
    ASSERT_GE(timeCol, 0);
    for (const char* id : inCall) {
        const int row = grid->GetRow(view->Node(QString::fromLatin1(id)));
        ASSERT_GE(row, 0) << id;
        for (int c = 0; c < grid->ColCount(); ++c) {
            if (!grid->Column(c).Visible || grid->GetColWidths(c) <= 0 ||
                grid->CellText(view->Node(QString::fromLatin1(id)), c).trimmed().isEmpty())
                continue;
            QColor ink, ground;
            const QRect cell = grid->CellRect(c, row).adjusted(1, 1, -1, -1);
            EXPECT_GE(kx2test::inkOnGround(image, cell, &ink, &ground), 3.0)
                << id << " column " << c << ": " << ink.name().toStdString() << " on "
                << ground.name().toStdString();
        }
    }
    // On the plain ground of an account that is not in margin call the read time is in the
    // read colour, and the row's other figures are not.
    TAccount* a5 = account("A5", 100);
    a5->RiskNotifyMsgTime = QStringLiteral("10:20:00");
    a5->RiskNotifyReplied = true;
    rt::TColor back = grid->Color(), text = grid->FontColor();
    ASSERT_TRUE(grid->OnGetCellColor);
    grid->OnGetCellColor(view->Node(QStringLiteral("A5")), timeCol, back, text);
    EXPECT_EQ(text, rt::TColor(0x000000FF));
    text = grid->FontColor();
    grid->OnGetCellColor(view->Node(QStringLiteral("A5")), timeCol - 1, back, text);
    EXPECT_EQ(text, grid->FontColor());
}

}  // namespace

namespace {

// A text from outside that starts like the grid's colour tag is shown as text, not obeyed.
TEST_F(MarginMon, OutsideTextCannotColourACell) {
    clientApp("MarginMonColumn", "Account,Account_Name");
    account("A1", 100)->DisplayAcctName = QStringLiteral("<Color=$000000FF>Red");
    open();
    const QString shown = view->CellText(QStringLiteral("A1"), 21);
    EXPECT_FALSE(shown.startsWith(u'<'));
    EXPECT_TRUE(shown.contains(QLatin1String("<Color=$000000FF>Red")));
}


// ---- order and export -----------------------------------------------------------------------

// A column click sorts by that column alone, a second click turns the order round; the
// currency column does not sort; cash 0 (no usage) comes first and the total stays last.
TEST_F(MarginMon, ColumnClicksSortAndUpdatesFindTheirPlace) {
    clientApp("MarginMonColumn", "Account,Currency,Margin_Value,Cash_Balance,Margin_Usage_Ratio");
    account("A1", 100)->Attr997 = 50;   // 50%
    account("A2", 100)->Attr997 = 10;   // 10%
    account("A3", 0)->Attr997 = 10;     // no cash: no usage
    open();
    view->chkShowZeroPNBAcct->setChecked(true);  // A3 holds nothing: shown only when asked
    tickAll();
    const auto shownIndex = [&](int id) {
        for (int i = 0; i < view->FShownColumns.size(); ++i)
            if (view->FShownColumns.at(i).Id == id)
                return i;
        return -1;
    };
    const auto rows = [&] {
        return view->TopLevelKeys().join(u',').toStdString();
    };
    view->SortByColumn(shownIndex(5001), false);
    EXPECT_EQ(rows(), "A3,A2,A1,ALLTOTAL");
    EXPECT_EQ(view->AccountOrder().join(u',').toStdString(), "A3,A2,A1");
    view->SortByColumn(shownIndex(5001), false);
    EXPECT_EQ(rows(), "A1,A2,A3,ALLTOTAL");
    view->SortByColumn(shownIndex(23), false);
    EXPECT_EQ(rows(), "A1,A2,A3,ALLTOTAL");
    EXPECT_EQ(MarginMonOrder::GOrderColumns(), QStringList({"5001"}));
    EXPECT_FALSE(MarginMonOrder::GOrderAscending());

    // Descending by usage: A2 rising to 90% moves in front of A1 without a full sort.
    TAccount* a2 = account("A2", 100);
    a2->Attr997 = 90;
    view->OnAccountUpdate(a2);
    EXPECT_EQ(rows(), "A2,A1,A3,ALLTOTAL");
    EXPECT_EQ(view->AccountOrder().join(u',').toStdString(), "A2,A1,A3");
    // A move that passes no neighbour leaves the row; one past the next account moves it back.
    TAccount* a1 = account("A1", 100);
    a1->Attr997 = 40;
    view->OnAccountUpdate(a1);
    EXPECT_EQ(rows(), "A2,A1,A3,ALLTOTAL");
    a2->Attr997 = 20;
    view->OnAccountUpdate(a2);
    EXPECT_EQ(rows(), "A1,A2,A3,ALLTOTAL");
    EXPECT_EQ(view->AccountOrder().join(u',').toStdString(), "A1,A2,A3");
}

TEST(MarginMonOrder, ComparersOfCellsAndMessageTimes) {
    struct {
        int id;
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {5001, "12.50%", "9.00%", 1},  {5001, "N/A", "1.00%", -1}, {5001, "N/A", "N/A", 0},
        {156, "1,000.00", "999.00", 1}, {156, "", "1.00", -1},     {10, "A1", "A2", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarginMonOrder::CompareCellTexts(c.id, QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  c.sign)
            << c.id << " " << c.a << " " << c.b;
    // By date first: 09:00 on 01/02 comes after 17:00 on 01/01.
    EXPECT_GT(MarginMonOrder::CompareMessageTimes("09:00:00 2024/01/02", "17:00:00 2024/01/01"), 0);
    EXPECT_LT(MarginMonOrder::CompareMessageTimes("", "17:00:00 2024/01/01"), 0);
    EXPECT_EQ(MarginMonOrder::ExportCsvLine({"-A1", "say \"hi\""}), "\"\t-A1\",\"\tsay \"\"hi\"\"\"");
}

// The tree's export: the group row with "-", its accounts indented under it, every cell in
// quotes after a tab, UTF-8 with a byte-order mark; a file that cannot be written is told.
TEST_F(MarginMon, ExportOfTheTreeAndAWriteError) {
    clientApp("IsDisplayGrpByAEMode", "Y");
    clientApp("MarginMonColumn", "Account,Cash_Balance");
    account("A1", 100);
    accounts->Accounts.Remove(QStringLiteral("A2"));
    accounts->Accounts.Remove(QStringLiteral("A3"));
    open();
    const QString file = folder.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(view->ExportToFile(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), "Account,Cash_Balance");
    EXPECT_TRUE(lines.at(1).startsWith("\"\t-")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).startsWith("\"\t  -A1\"")) << lines.at(2).toStdString();
    // "Web Page(*.htm)" holds the same comma text.
    ASSERT_TRUE(view->ExportToFile(folder.filePath(QStringLiteral("out.htm"))));
    QFile html(folder.filePath(QStringLiteral("out.htm")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(html.readAll(), bytes);
    dialogs.clear();
    EXPECT_FALSE(view->ExportToFile(folder.filePath(QStringLiteral("missing/out.csv"))));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.first().startsWith("Cannot write file"));
}

}  // namespace
