// The dealing desk's account and portfolio models on a real SQLite file: start-up loads by
// InitialAcctModel, the timed batches, the intraday refresh, new accounts and the
// start-of-day positions with their CNY twins.
#include "AccountTestSupport.h"
#include "FrozenClock.h"
#include "GlobalSelection.h"
#include "LogCapture.h"
#include "PriceClass.h"
#include "TestDatabase.h"
#include "UserProfile.h"
#include "ZUBCustomTables.h"
#include "dbPortfolioList.h"
#include "DatabaseAccess.h"
#include "rtDatabase.h"

#include <gtest/gtest.h>

using accounttest::AccountEnvironment;
using accounttest::TestAccountModel;

namespace {

// Joins the account environment to a database file in its temporary directory. Tests fill the
// tables first and then call model(), because settings and rows are read when the model is
// configured or loads.
class DBModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = env.env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
    }
    void TearDown() override {
        // The static instance is a plain pointer to the list owned by the fixture, so it is
        // cleared before the list is destroyed. The data module is likewise reset before the
        // database object goes.
        TPortfolioList::SetInstance(nullptr);
        portfolios.reset();
        TPriceClass::ClearRegistry();
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    // `count` customers of a user, ids prefix + 0001...
    void customers(const QString& user, const QString& prefix, int count) {
        // One transaction for the whole run: outside of one, SQLite commits each insert by itself,
        // which is slow for hundreds of rows. The number is padded to four digits, so prefix A and
        // i = 7 give A0007 with a cash balance of 7.
        db->exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= count; ++i)
            db->addCustomer(prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), user,
                            {{"Cash_Bal", i}});
        db->exec(QStringLiteral("COMMIT"));
    }
    // Without clientApp the present settings stay as they are. U2 is set as member on each call;
    // with the current user this gives the id list 'U1','U2'.
    TestAccountModel& model(const QByteArray& clientApp = {}) {
        if (!clientApp.isEmpty())
            env.configure(clientApp);
        env.model->SetMemberUsers({QStringLiteral("U2")});
        return *env.model;
    }
    // Assigning the new list destroys the previous one, so references to it or to its portfolios
    // end with this call. The fixture keeps ownership; SetInstance is given a bare pointer.
    TDBPortfolioList& portfolioList() {
        portfolios = std::make_unique<TDBPortfolioList>();
        TPortfolioList::SetInstance(portfolios.get());
        return *portfolios;
    }

    AccountEnvironment env;
    std::unique_ptr<testpeer::TestDatabase> db;
    std::unique_ptr<TDBPortfolioList> portfolios;
    kx2test::LogCapture log;
};

}  // namespace

TEST_F(DBModeTest, StartUpLoadFollowsInitialAcctModel) {
    db->addCustomer("T1", "U1");  // has an order of the day
    db->addCustomer("P1", "U1");  // has a position
    db->addCustomer("N1", "U1");
    db->addCustomer("M1", "U2");
    db->addCustomer("X1", "U9");  // not a member user
    db->exec("INSERT INTO ZUBTrade_File (Order_No, Account) VALUES ('1', 'T1')");
    db->exec("INSERT INTO position_file (Account, Symbol) VALUES ('P1', '00005')");
    // Each account stands for one reason to be loaded: T1 has an order, P1 a position, N1 neither,
    // M1 belongs to the member user. Value 3 takes both users' accounts and 4 leaves out M1; an
    // empty value acts like 0.
    const struct {
        const char* initial;
        QStringList loaded;
    } cases[] = {
        {"", {}},
        {"0", {}},
        {"1", {"T1"}},
        {"2", {"P1"}},
        {"3", {"M1", "N1", "P1", "T1"}},
        {"4", {"N1", "P1", "T1"}},
    };
    for (const auto& c : cases) {
        TestAccountModel& m = model(QByteArray("InitialAcctModel=") + c.initial + "\n");
        m.LoadAccounts();
        QStringList ids;
        for (int i = 0; i < m.Accounts.Count(); ++i)
            ids << m.Accounts.At(i)->AccountID;
        // The comparison is by position, so the ids are sorted to make it independent of the load
        // order.
        ids.sort();
        EXPECT_EQ(ids, c.loaded) << "InitialAcctModel " << c.initial;
    }
    // A member user's account left out at start arrives on demand; another user's never.
    TestAccountModel& m = model("InitialAcctModel=1\n");
    m.LoadAccounts();
    EXPECT_NE(m.GetAccountInfo("N1"), nullptr);
    EXPECT_EQ(m.GetAccountInfo("X1"), nullptr);
}

TEST_F(DBModeTest, BatchTicksShareOneBudgetBetweenAccountAndCurrencyRows) {
    // Time moves only through advance(), so the number of timer ticks is exact and the test does
    // not wait. It is created before the model starts its batch timer.
    kx2test::FrozenClock clock;
    customers("U1", "A", 700);
    customers("U2", "B", 700);
    db->exec(QStringLiteral("BEGIN"));
    // Currency rows exist for A0001 to A0600 and for no B account, which makes 600 the most that
    // can be marked as currency loaded. The balance is ten times the number, so a row put on the
    // wrong account would show.
    for (int i = 1; i <= 600; ++i)
        db->addCurrencyBalance(QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')), "HKD",
                               {{"CurrentBalance", 10 * i}});
    db->exec(QStringLiteral("COMMIT"));
    // The count is the number of rows one tick may read, and the interval is the time between
    // ticks in milliseconds, matched by advance(1000) below.
    TestAccountModel& m = model("AcctBatchCount=1000\nAcctBatchInterval=1000\n");
    env.multiCurrency(QStringLiteral("HKD,USD"));
    // The listeners change these counters by reference, so the counters are declared before the
    // handles and outlive them.
    int loaded = 0, ended = 0;
    TNotifyHandle h1 = m.ListenChannel(
        CID_NEWACCOUNTLOADED, [&](TObjectRef, TObjectRef) { ++loaded; }, this);
    TNotifyHandle h2 = m.ListenChannel(
        "CID_BATCHPROCESSEND", [&](TObjectRef, TObjectRef) { ++ended; }, this);

    // With true as second argument the load is queued for the batch timer instead of filling the
    // model now: two datasets wait and no account is present yet.
    m.LoadUserAccounts("U1", true, false);
    m.LoadUserAccounts("U2", true, false);
    EXPECT_EQ(m.PendingAccountDatasets(), 2);
    EXPECT_EQ(m.Accounts.Count(), 0);  // nothing before the first tick
    // Counts accounts by their load flag rather than by balance, so that an account whose currency
    // row has not been read is told apart from one with a zero balance.
    const auto currencyLoaded = [&] {
        int n = 0;
        for (int i = 0; i < m.Accounts.Count(); ++i)
            n += (m.Accounts.At(i)->LoadFlags & lfCurrencyLoaded) ? 1 : 0;
        return n;
    };
    // Account rows go before currency rows. Tick two reads 400 + 600 = 1000 rows, exactly the
    // budget, so it cannot yet tell that nothing is left; that is why the end is announced one
    // tick later, and once.
    const struct {
        int accounts, events, currencies, ended, pendingAccounts;
    } ticks[] = {
        {1000, 1000, 0, 0, 1},    // 700 of the first user, 300 of the second
        {1400, 1400, 600, 0, 0},  // the other 400, then 600 currency rows
        {1400, 1400, 600, 1, 0},  // the next tick finds nothing and ends the batch
        {1400, 1400, 600, 1, 0},  // and the timer is off
    };
    for (size_t t = 0; t < std::size(ticks); ++t) {
        clock.advance(1000);
        EXPECT_EQ(m.Accounts.Count(), ticks[t].accounts) << "tick " << t + 1;
        EXPECT_EQ(loaded, ticks[t].events) << "tick " << t + 1;
        EXPECT_EQ(currencyLoaded(), ticks[t].currencies) << "tick " << t + 1;
        EXPECT_EQ(ended, ticks[t].ended) << "tick " << t + 1;
        EXPECT_EQ(m.PendingAccountDatasets(), ticks[t].pendingAccounts) << "tick " << t + 1;
    }
    EXPECT_FALSE(m.BatchTimerActive());
    EXPECT_TRUE(m.BatchFinished);
    // A0600 has the last currency row: 10 x 600 = 6000.
    EXPECT_DOUBLE_EQ(m.GetAccountInfo("A0600")->CurrencyList.Get("HKD")->CashBalance, 6000);
}

// Compares two ways of refreshing: accounts of a user loaded whole are reread in the batch, while
// an account fetched singly keeps its old values until it is asked for.
TEST_F(DBModeTest, IntradayRefreshReloadsMarkedAccountsAndKeepsTheRest) {
    kx2test::FrozenClock clock;
    db->addCustomer("A1", "U1", {{"Cash_Bal", 100}});
    db->addCustomer("A2", "U1", {{"Cash_Bal", 200}});
    db->addCustomer("C1", "U2", {{"Cash_Bal", 300}});
    // Value 4 loads U1's accounts alone, so C1 enters the model through the GetAccountInfo call
    // below and U2 is not loaded as a whole.
    TestAccountModel& m = model("InitialAcctModel=4\n");
    m.LoadAccounts();
    EXPECT_EQ(m.GetAccountInfo("C1")->CashBalance, 300);  // U2's, loaded on demand
    // The same ids with new balances. From here memory and database differ, so a balance tells
    // whether its account has been reread: 100 is the held value of A1 and 111 the stored one.
    db->addCustomer("A1", "U1", {{"Cash_Bal", 111}});
    db->addCustomer("A2", "U1", {{"Cash_Bal", 222}});
    db->addCustomer("C1", "U2", {{"Cash_Bal", 333}});

    // A batch row of an account that is known and not marked changes nothing.
    m.LoadUserAccounts("U1", true, true);
    clock.advance(1000);
    EXPECT_EQ(m.Accounts.Get("A1")->CashBalance, 100);

    // Marks the held accounts as out of date without changing their values. A mark stays in
    // PendingRefresh until its account has been reread.
    m.RefreshAccounts();
    EXPECT_TRUE(m.PendingRefresh.contains("C1"));
    clock.advance(1000);  // U1 was loaded whole: its accounts come back in the batch
    EXPECT_EQ(m.Accounts.Get("A1")->CashBalance, 111);
    EXPECT_EQ(m.Accounts.Get("A2")->CashBalance, 222);
    EXPECT_FALSE(m.PendingRefresh.contains("A1"));
    // C1 is nobody's view: it waits until it is asked for.
    EXPECT_EQ(m.Accounts.Get("C1")->CashBalance, 300);
    // Accounts.Get looks in memory and gave the old 300 above. GetAccountInfo sees the mark,
    // rereads the row and removes the mark, so code that needs current figures has to go through
    // it.
    EXPECT_EQ(m.GetAccountInfo("C1")->CashBalance, 333);
    EXPECT_FALSE(m.PendingRefresh.contains("C1"));
}

TEST_F(DBModeTest, NewAccountsOfMemberUsersOnly) {
    db->addCustomer("N1", "U2", {{"Cash_Bal", 50}});
    TestAccountModel& m = model();
    // Put into the model by hand, without a database row, to stand for an account that is already
    // known when its message arrives.
    m.add("K1", "U1");
    int events = 0;
    TNotifyHandle h = m.ListenChannel(
        CID_NEWACCOUNTLOADED, [&](TObjectRef, TObjectRef) { ++events; }, this);
    const struct {
        const char* account;
        const char* user;
        int events;
    } cases[] = {
        {"Z1", "U9", 0},  // not a member user
        {"K1", "U1", 0},  // already known
        {"", "U1", 0},
        {"N1", "U2", 1},
    };
    for (const auto& c : cases) {
        // The counter restarts for each case, so the expected figure is the number of events of
        // that one message.
        events = 0;
        m.HandleRefreshIntradayAccount(c.account, c.user, "10:00:00");
        EXPECT_EQ(events, c.events) << c.account;
    }
    EXPECT_EQ(m.Accounts.Get("Z1"), nullptr);
    ASSERT_TRUE(m.Accounts.Get("N1"));
    EXPECT_TRUE(m.GetUserAcctList("U2")->Contains("N1"));
    // Recorded with its time for the new-account list.
    ASSERT_EQ(m.GetNewOpenAccountCount(), 1);
    EXPECT_EQ(m.GetNewOpenAccountByIndex(0)->Time, "10:00:00");
    // The message registers and announces the account but does not read its row, so the balance is
    // 0 until GetAccountInfo fetches the 50.
    EXPECT_EQ(m.Accounts.Get("N1")->CashBalance, 0);
    EXPECT_EQ(m.GetAccountInfo("N1")->CashBalance, 50);  // loaded on first use

    // While every account is monitored a new one is read at once.
    db->addCustomer("N2", "U2", {{"Cash_Bal", 70}});
    // Monitoring changes the moment of reading: N2 has its 70 right after the message, even
    // through Accounts.Get, and no mark is left for a later refresh.
    m.BeginMonitorAllAccounts(false, false);
    m.HandleRefreshIntradayAccount("N2", "U2", "10:05:00");
    ASSERT_TRUE(m.Accounts.Get("N2"));
    EXPECT_EQ(m.Accounts.Get("N2")->CashBalance, 70);
    EXPECT_FALSE(m.PendingRefresh.contains("N2"));
    // Ends what BeginMonitorAllAccounts started, so the model is not left monitoring when the
    // fixture is taken down.
    m.EndMonitorAllAccounts(true, false, false);
}

TEST_F(DBModeTest, AccountRowsReadTheJoinedTablesAndTheIdentityCard) {
    // Without this column the identity number can come only from hkid in the joined table, so the
    // load must also cope with a customer table that lacks it.
    db->exec("ALTER TABLE Customer_File DROP COLUMN National_ID");
    db->addCustomer("A1", "U1", {{"Fax", "21234567"}, {"limit", 10}});
    // Both tables have a column named limit. The values 10 and 9000 differ so that BodTradeLimit
    // shows which of them was read.
    db->addRow("bod_customer_file", {{"account", "A1"}, {"limit", 9000}, {"cash_Bal", 800}});
    // The type is stored with blanks and in lower case; the model trims it and turns it to upper
    // case, so " pro " is held as "PRO".
    db->addRow("customer_info", {{"account", "A1"}, {"Customer_Type", " pro "}});
    db->addRow("zub_customaccountpsl", {{"accountid", "A1"}, {"hkid", "A123456(7)"}});
    // An inner join would drop this account. It has to load with the joined fields empty.
    db->addCustomer("A2", "U1");  // no joined rows at all
    TestAccountModel& m = model("InitialAcctModel=3\n");
    m.LoadAccounts();
    TAccount* a = m.GetAccountInfo("A1");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->NationalID, "A123456(7)");
    EXPECT_EQ(a->Fax, "21234567");
    EXPECT_DOUBLE_EQ(a->BodTradeLimit, 9000);
    EXPECT_DOUBLE_EQ(a->BodCashBalance, 800);
    EXPECT_EQ(a->CustomerType, "PRO");
    EXPECT_NE(m.GetAccountInfo("A2"), nullptr);
    // The ids are quoted and joined by commas, ready for an SQL IN list, with the current user
    // before the member.
    EXPECT_EQ(m.GetUserIdList(), "'U1','U2'");
}

// The staff variant reads the account's nature from the custom account information, and
// per-account unconvertible currencies come from the risk file.
TEST_F(DBModeTest, StaffAndUnconvertedCurrencyColumnsJoinTheirTables) {
    db->addCustomer("A1", "U1");
    db->addCustomer("A2", "U1");  // neither row: still loads
    db->addRow("zub_CustomAccountInfo", {{"AccountID", "A1"}, {"Field04", "STAFF"}});
    // One risk row carries the currencies as a comma-separated list. JPY, the second entry, is
    // looked up below to show that the list is split; A2 has no row and so no unconvertible
    // currency.
    db->addRow("RiskMan_File", {{"TargetSystem", "ORD"}, {"receiverType", "10"},
                                {"receiverID", "A1"}, {"attribute", "UnConvertCur"},
                                {"value", "USD,JPY"}});
    TestAccountModel& m =
        model("InitialAcctModel=3\nisStaffAccountWarning=Y\nUnconvertCurrencyByAccount=Y\n");
    m.LoadAccounts();
    TAccount* a = m.GetAccountInfo("A1");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->AcctNature, "STAFF");
    EXPECT_TRUE(m.IsUnconvertCurrency("A1", "JPY"));
    EXPECT_FALSE(m.IsUnconvertCurrency("A2", "JPY"));
    ASSERT_NE(m.GetAccountInfo("A2"), nullptr);
    // A missing information row gives an empty nature, not a missing account.
    EXPECT_EQ(m.GetAccountInfo("A2")->AcctNature, "");
}

// --- start-of-day positions ---

namespace {

// Pairs a way of loading start-of-day positions with a name that is printed when a check fails, so
// that the same checks can run over several entry points.
struct BODCase {
    const char* loader;
    std::function<void(TDBPortfolioList&)> load;
};

}  // namespace

TEST_F(DBModeTest, CNYTwinRowsAddUpInEveryLoader) {
    // With these settings an account named A1_CNY is the twin of A1. Its positions are booked on
    // A1 and it gets no portfolio of its own. They are set before the model and the lists are
    // made.
    env.env.services.preference["CNYAcctMapExchList"] = "SHSE";
    env.env.services.preference["CNYAcctSuffix"] = "_CNY";
    db->addCustomer("A1", "U1");
    db->addCustomer("A1_CNY", "U1");
    db->addRow(
        "bod_position_file",
        {{"account", "A1"}, {"Symbol", "00005"}, {"long_quantity", 4000}, {"Ave_price", 60.8}});
    db->addRow(
        "bod_position_file",
        {{"account", "A1_CNY"}, {"Symbol", "00005"}, {"long_quantity", 1000}, {"Ave_price", 62.0}});
    db->addRow("bod_position_file",
               {{"account", "A1"}, {"Symbol", "00700"}, {"long_quantity", 200}});  // no price
    db->addRow("bod_position_file",
               {{"account", "A1"}, {"Symbol", "00388"}, {"long_quantity", 5}, {"Ave_price", 1}});
    // Two orders of one account: a loader that joined positions to orders without removing
    // duplicates would get each position twice, and 00005 would come to 10000 instead of 5000.
    db->exec("INSERT INTO ZUBTrade_File (Order_No, Account) VALUES ('1', 'A1')");
    db->exec("INSERT INTO ZUBTrade_File (Order_No, Account) VALUES ('2', 'A1')");
    model();
    const BODCase cases[] = {
        {"LoadUsersBOD", [](TDBPortfolioList& l) { l.LoadAllBODPositions(0); }},
        {"LoadForAllAccounts", [](TDBPortfolioList& l) { l.LoadForAllAccounts(nullptr); }},
        {"LoadUsersBODPositions", [](TDBPortfolioList& l) { l.LoadUsersBODPositions(); }},
        {"LoadUserBODPositions", [](TDBPortfolioList& l) { l.LoadUserBODPositions("U1"); }},
        {"AddPortfolio", [](TDBPortfolioList& l) { l.AddPortfolio("A1"); }},
        {"AddPortfolios", [](TDBPortfolioList& l) { l.AddPortfolios({"A1"}); }},
    };
    for (const BODCase& c : cases) {
        // A new list for each loader, so a loader that does nothing cannot pass on the positions
        // of the one before.
        TDBPortfolioList& list = portfolioList();
        // Exclusion works while rows are read, so the symbol has to be in the list before the
        // load; 00388 then gets no position although its row exists.
        list.ExcludedSymbols << "00388";
        c.load(list);
        EXPECT_EQ(list.GetPortfolio("A1_CNY"), nullptr) << c.loader;
        TPortfolioClass* p = list.GetPortfolio("A1");
        ASSERT_TRUE(p) << c.loader;
        const TPositionDataClass* row = p->BODPositions.Get("00005");
        ASSERT_TRUE(row) << c.loader;
        // (4000 x 60.8 + 1000 x 62.0) / 5000
        EXPECT_DOUBLE_EQ(row->Qty, 5000) << c.loader;
        EXPECT_DOUBLE_EQ(row->BODQty, 5000) << c.loader;
        // The average is weighted by quantity: 243,200 + 62,000 = 305,200, divided by 5000 gives
        // 61.04. A plain mean of the two prices would give 61.4.
        EXPECT_NEAR(row->AvgPrice, 61.04, 1e-9) << c.loader;
        ASSERT_TRUE(p->BODPositions.Get("00700")) << c.loader;
        // A null price reads as 0 and the position is kept.
        EXPECT_DOUBLE_EQ(p->BODPositions.Get("00700")->AvgPrice, 0) << c.loader;
        EXPECT_EQ(p->BODPositions.Get("00388"), nullptr) << c.loader;
        // The loaders also start the current position from the start-of-day quantity, so both
        // lists must agree.
        ASSERT_TRUE(p->GetPosition("00005")) << c.loader;
        EXPECT_DOUBLE_EQ(p->GetPosition("00005")->Qty, 5000) << c.loader;
    }
}

TEST_F(DBModeTest, RefreshReloadsOnlyViewedAccountsAtOnce) {
    db->addCustomer("A1", "U1");
    db->addCustomer("B1", "U2");
    db->addRow("bod_position_file",
               {{"account", "A1"}, {"Symbol", "00005"}, {"long_quantity", 100}});
    db->addRow("bod_position_file",
               {{"account", "B1"}, {"Symbol", "00005"}, {"long_quantity", 300}});
    TestAccountModel& m = model("InitialAcctModel=3\n");
    m.LoadAccounts();
    TDBPortfolioList& list = portfolioList();
    // U1 is loaded as a whole user and B1 as a single account. Refresh treats them differently:
    // the first is reread at once, the second is marked.
    list.LoadUserBODPositions("U1");
    list.AddPortfolio("B1");
    // New quantities for the same account and symbol. The expected 150 and 350, not 250 and 650,
    // show that a reload replaces the old quantity instead of adding to it.
    db->addRow("bod_position_file",
               {{"account", "A1"}, {"Symbol", "00005"}, {"long_quantity", 150}});
    db->addRow("bod_position_file",
               {{"account", "B1"}, {"Symbol", "00005"}, {"long_quantity", 350}});

    list.Refresh();
    EXPECT_DOUBLE_EQ(list.GetPortfolio("A1")->BODPositions.Get("00005")->Qty, 150);
    TPortfolioClass* b = list.GetPortfolio("B1");
    EXPECT_TRUE(b->BODReloadPending);  // U2 was never loaded whole and nobody shows B1
    // Subscribing makes B1 a viewed account, which carries out the waiting reload and clears the
    // mark. The pointer b taken before stays good: the reload fills the same portfolio object.
    list.SubscribeAccountPrices("B1", false);
    EXPECT_FALSE(b->BODReloadPending);
    EXPECT_DOUBLE_EQ(b->BODPositions.Get("00005")->Qty, 350);
}

TEST_F(DBModeTest, UnavailableStockAndLoanContracts) {
    db->addRow("unavailablestock",
               {{"Account", "A1"}, {"Stock_code", "00700"}, {"Stock_Qty", 100}});
    // A second row for the same stock is ignored, neither added nor put in place of the first: the
    // result is 100, not 109 or 9.
    db->addRow("unavailablestock", {{"Account", "A1"}, {"Stock_code", "00700"}, {"Stock_Qty", 9}});
    db->addRow("LoanContract", {{"Account", "A1"},
                                {"Symbol", "00005"},
                                {"PFlag", 1},
                                {"SFlag", 0},
                                {"Long_Quantity", 2000},
                                {"Ave_Price", 60},
                                {"Reference", "LC-1"}});
    model();
    TDBPortfolioList& list = portfolioList();
    TPortfolioClass* p = list.AddPortfolio("A1");
    // The portfolio owns both lists. They are created here, before the two loads that fill them.
    p->UnavailableStocks = std::make_unique<TPositionListClass>();
    p->LoanContracts = std::make_unique<TKeyedList<TLoanContractData>>();
    list.LoadUnavailableStock("A1");
    list.LoadLoanContracts("A1");
    ASSERT_EQ(p->UnavailableStocks->Count(), 1);
    EXPECT_DOUBLE_EQ(p->UnavailableStocks->Get("00700")->Qty, 100);  // the first row stays
    // The key is account, symbol, PFlag and SFlag written one after the other: A1, 00005, 1 and 0
    // give A10000510. Contracts that differ in a flag therefore have different keys.
    const TLoanContractData* c = p->LoanContracts->Get("A10000510");
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->LongQuantity, 2000);
    EXPECT_EQ(c->Reference, "LC-1");
    list.LoadLoanContracts("nobody");  // no portfolio: nothing asked
}

// --- customer records ---

TEST_F(DBModeTest, ConfiguredStatementsAreOneSelectWithTheAccountBound) {
    // The account mark is replaced together with its quotes, because a parameter name inside
    // quotes would be plain text to the database. One closing semicolon is dropped; a semicolon
    // with more text behind it, a comment sign or a first word other than select refuses the
    // statement.
    const struct {
        const char* text;
        bool accepted;
        const char* statement;
    } cases[] = {
        {"select MarginLimit, CreditLimit from Limits where AccountID = '%s'", true,
         "select MarginLimit, CreditLimit from Limits where AccountID = :acct"},
        {"SELECT x FROM t WHERE a=%s;", true, "SELECT x FROM t WHERE a=:acct"},
        {"select x from t; delete from t", false, ""},
        {"select x from t -- where a='%s'", false, ""},
        {"select x /* */ from t", false, ""},
        {"update t set x=1 where a='%s'", false, ""},
        {"selectx from t", false, ""},
    };
    for (const auto& c : cases) {
        QString statement;
        EXPECT_EQ(TDBAccountModel::AcceptConfiguredSelect(c.text, statement), c.accepted) << c.text;
        // The output text is compared for accepted statements alone; after a refusal callers
        // should go by the return value.
        if (c.accepted) {
            EXPECT_EQ(statement, c.statement);
        }
    }
}

TEST_F(DBModeTest, CustomerRecordsLoadOnceAndSafely) {
    db->addCustomer("A1", "U1");
    // Field03 holds text. The credit limit below is read from it as the number 12000.
    db->addRow("zub_CustomAccountInfo",
               {{"AccountID", "A1"}, {"Field03", "12000"}, {"Field04", "STAFF"}});
    db->addRow("globalaccountmap",
               {{"account", "A1"}, {"exchange", "SZSE"}, {"destAccount", "Z1"}});
    // The exchange is in lower case here and in capitals in the row above; both must reach their
    // own investor id, so the comparison ignores case.
    db->addRow("globalaccountmap",
               {{"account", "A1"}, {"exchange", "shse"}, {"destAccount", "S1"}});
    db->addRow("zub_customaccountpsl", {{"accountid", "A1"}, {"ServicePlan", "P"}, {"MVM", 5}});
    db->addRow("AccountSetting",
               {{"Account", "A1"}, {"SettingID", "LANG"}, {"SettingContent", "EN,ZH"}});
    // Split at the commas, the setting gives 4, Field09 and "AccountID from Customer_File --". The
    // last two do not name a column of the table, so they are logged and the load goes on without
    // them.
    TestAccountModel& m =
        model("InitialAcctModel=3\nFieldClientID=4,Field09,AccountID from Customer_File --\n");
    m.LoadAccounts();
    m.LoadCustomAccountInfo();
    ASSERT_TRUE(m.GetCustomAccountInfo("A1"));
    // The field name is looked up without regard to case: field04 finds the column Field04.
    EXPECT_EQ(m.GetCustomAccountInfo("A1")->GetValue("field04"), "STAFF");
    EXPECT_TRUE(log.contains("\"Field09\" is no column"));
    EXPECT_TRUE(log.contains("\"AccountID from Customer_File --\" is no column"));
    EXPECT_TRUE(m.ClientIDFields.isEmpty());  // runs once

    TAccount* a = m.GetAccountInfo("A1");
    // One call reads the rows of both exchanges into a single object, choosing the member by the
    // exchange name.
    m.LoadCustomerInvesID("A1");
    EXPECT_EQ(a->CustomerInvesID->SZSEInvestorID, "Z1");
    EXPECT_EQ(a->CustomerInvesID->SHSEInvestorID, "S1");
    // Fills two places: the service plan on the account itself and the remaining figures in
    // CustomerPSL.
    m.LoadCustomerPSL("A1");
    EXPECT_EQ(a->ServicePlan, "P");
    EXPECT_DOUBLE_EQ(a->CustomerPSL->MVM, 5);
    m.LoadCustomerLimit("A1");
    EXPECT_DOUBLE_EQ(a->CustomerLimit->CreditLimit, 12000);
    m.LoadAccountSetting("A1");
    // The content is split at the comma and filed under its SettingID.
    EXPECT_EQ(a->InvestorIDs["LANG"], QStringList({"EN", "ZH"}));

    // A configured statement runs with the account bound; one that is not a single SELECT
    // is refused, not run.
    const struct {
        const char* query;
        double credit;
        bool refused;
    } configured[] = {
        {"select Field03 as CreditLimit from zub_CustomAccountInfo where AccountID='%s'", 12000,
         false},
        {"select Field03 as CreditLimit from zub_CustomAccountInfo /* */ where AccountID='%s'", 0,
         true},
    };
    for (const auto& c : configured) {
        TestAccountModel& again = model(QByteArray("InitialAcctModel=3\n[CLIENT QUERY]\n"
                                                   "zub_CustomAccountInfo=") +
                                        c.query + "\n");
        again.LoadAccounts();
        // Cleared after the accounts are loaded, so that the message looked for below can come
        // only from this case's limit query.
        log.clear();
        again.LoadCustomerLimit("A1");
        // The limit object exists even after a refused statement, with zeros in it, so a reader of
        // the limit does not meet a null pointer.
        ASSERT_TRUE(again.Accounts.Get("A1")->CustomerLimit) << c.query;
        EXPECT_DOUBLE_EQ(again.Accounts.Get("A1")->CustomerLimit->CreditLimit, c.credit) << c.query;
        EXPECT_EQ(log.contains("the configured query is not one SELECT statement"), c.refused)
            << c.query;
    }
}

// --- shortcuts and prefixes ---

TEST_F(DBModeTest, ShortcutsOfTheUserBeforeTheGlobalOnes) {
    db->addCustomer("A1", "U1");
    db->addCustomer("G1", "U1");
    // Code 77 exists for U1 and for "***", the user number of global codes. The user's own row
    // hides the global one, so 77 means A1 and not G2.
    db->addRow("acshortcut", {{"user_no", "U1"}, {"ACCOUNT", "A1"}, {"Short_Cut", "77"}});
    db->addRow("acshortcut", {{"user_no", "***"}, {"ACCOUNT", "G2"}, {"Short_Cut", "77"}});
    db->addRow("acshortcut", {{"user_no", "***"}, {"ACCOUNT", "G1"}, {"Short_Cut", "88"}});
    // A code of an account the desk does not load.
    db->addRow("acshortcut", {{"user_no", "U1"}, {"ACCOUNT", "Z9"}, {"Short_Cut", "44"}});
    db->addRow("acprefix", {{"code", "8"}, {"prefix", "88"}});
    db->addRow("acprefix", {{"code", "81"}, {"prefix", "99"}});
    env.configure("InitialAcctModel=3\n");  // setCurrentUserID loads the codes
    TestAccountModel& m = model();
    m.LoadAccounts();
    const auto stored = [&](const char* user, const char* account) {
        rt::TQuery q(&db->database());
        q.setSQL("select Short_Cut from acshortcut where user_no=:u and ACCOUNT=:a");
        q.Params(0).setValue(QString(user));
        q.Params(1).setValue(QString(account));
        q.Open();
        return q.Eof() ? QStringLiteral("<none>") : q.FieldByName("Short_Cut").AsString();
    };
    // The last argument says whether global codes may answer: 88 finds G1 with true and nothing
    // with false.
    EXPECT_EQ(m.GetShortcutAccount("U1", "77", true), "A1");
    EXPECT_EQ(m.GetShortcutAccount("U1", "88", true), "G1");
    EXPECT_EQ(m.GetShortcutAccount("U1", "88", false), "");

    // Within one user a code belongs to one account. G1 cannot take 77 while A1 holds it, but
    // giving A1 the code it already has succeeds.
    EXPECT_FALSE(m.UpdateAccountShortcut("U1", "G1", "77"));  // taken by A1
    EXPECT_TRUE(m.UpdateAccountShortcut("U1", "A1", "77"));   // already A1's
    // The new code replaces the old one for A1, in the row, in the account and in the lookup,
    // which frees 77.
    EXPECT_TRUE(m.UpdateAccountShortcut("U1", "A1", "55"));
    EXPECT_EQ(stored("U1", "A1"), "55");
    EXPECT_EQ(m.GetShortcutAccount("U1", "77", true), "G2");  // the global code shows again
    EXPECT_EQ(m.Accounts.Get("A1")->ShortCut, "55");

    m.RemoveAccountShortcut("U1", "A1");
    EXPECT_EQ(stored("U1", "A1"), "<none>");
    EXPECT_EQ(m.GetShortcutAccount("U1", "55", true), "");

    // By code: a loaded account loses its shortcut, an unloaded one its row and the code.
    EXPECT_TRUE(m.UpdateAccountShortcut("U1", "A1", "66"));
    m.RemoveShortcut("U1", "", "66");
    EXPECT_EQ(stored("U1", "A1"), "<none>");
    EXPECT_EQ(m.Accounts.Get("A1")->ShortCut, "");
    EXPECT_EQ(m.GetShortcutAccount("U1", "44", false), "Z9");
    m.RemoveShortcut("U1", "", "44");
    EXPECT_EQ(stored("U1", "Z9"), "<none>");
    EXPECT_EQ(m.GetShortcutAccount("U1", "44", false), "");
    m.RemoveShortcut("U1", "", "");  // nothing named: nothing happens

    // A global code is removed only by an administrator.
    for (int admin : {0, 1}) {
        auto profile = std::make_unique<TUserProfile>("U1", "pw");
        profile->AdminUser = admin;
        TUserProfile::setInstance(std::move(profile));
        m.RemoveAccountShortcut("U1", "G1");
        EXPECT_EQ(stored("***", "G1"), admin ? "<none>" : "88") << "AdminUser " << admin;
    }
    // TearDown of this fixture does not touch the profile, so it is cleared here to keep the
    // administrator from reaching later tests.
    TUserProfile::setInstance(nullptr);

    QString replaced;
    // Both rows match 812. The first replaces 8 by 88 and keeps the rest, 12, giving 8812; the
    // longer prefix 81 would have given 992. A number that matches no row comes back unchanged.
    m.PrefixReplacement("812", replaced);
    EXPECT_EQ(replaced, "8812");  // the first row that matches wins
    m.PrefixReplacement("712", replaced);
    EXPECT_EQ(replaced, "712");
}

// --- risk flags, margin class and ratio, identifiers, bank accounts ---

TEST_F(DBModeTest, RiskFlagsMarginClassesAndDayTradeStatus) {
    for (const char* id : {"A1", "A2", "A3", "A4"})
        db->addCustomer(id, "U1");
    db->addCustomer("X1", "OTHER");
    db->addRiskAttribute("ORD", "10", "A1", "MarginFreeze", "Y");
    db->addRiskAttribute("ORD", "10", "X1", "MarginFreeze", "Y");  // not a member's account
    db->addRiskAttribute("ORD", "10", "A2", "CutLossTrigger", "Y");
    db->addRiskAttribute("MAM", "10", "A3", "CreditLimit", "5000");
    db->addRiskAttribute("MAM", "10", "A4", "CreditLimit", "n/a");
    db->addRiskAttribute("MAM", "10", "A1", "MaxMargin", "700");
    // Only groups of type MARC are margin classes. A1 gets G1, the empty group id of A2 is shown
    // as N/A, and the TGRP row of A3 does not count.
    db->addRow("zub_GroupMembers", {{"GroupID", "G1"}, {"MemberID", "A1"}, {"GroupType", "MARC"}});
    db->addRow("zub_GroupMembers", {{"GroupID", ""}, {"MemberID", "A2"}, {"GroupType", "MARC"}});
    db->addRow("zub_GroupMembers", {{"GroupID", "T1"}, {"MemberID", "A3"}, {"GroupType", "TGRP"}});
    // A negative status is held as -1, so -5 must not show through.
    db->addRow("zub_AccountMarginRatio", {{"Account", "A1"}, {"DayTradeStatus", -5}});
    db->addRow("zub_AccountMarginRatio", {{"Account", "A2"}, {"DayTradeStatus", 3}});
    // No status: it says nothing about A3, which takes the default like A4.
    db->addRow("zub_AccountMarginRatio", {{"Account", "A3"}, {"DayTradeStatus", QVariant()}});
    db->addRow("zub_AccountMarginRatio", {{"Account", "***"}, {"DayTradeStatus", 1}});
    TestAccountModel& m = model("InitialAcctModel=3\n");
    m.LoadAccounts();
    // Adds X1 if the load left it out. It has to be in memory, since the check that its freeze
    // flag stays off would otherwise have no account to look at.
    m.Accounts.Get("X1") || m.add("X1", "OTHER");

    // Loading works by request: LoadPendingRiskLists reads the lists flagged here and takes the
    // flags back, so a second call reads nothing new.
    m.RiskLists.MarginFreeze.requested = m.RiskLists.CutLossTrigger.requested = true;
    m.RiskLists.CreditLimit.requested = m.RiskLists.MaxMargin.requested = true;
    m.RiskLists.MarginClass.requested = m.RiskLists.MarginRatio.requested = true;
    QStringList announced;
    // The names are copied inside the callback, so the test does not depend on how long the event
    // object lives.
    TNotifyHandle h = m.ListenChannel(
        QStringLiteral(CID_ACCOUNTMARGINCLASSLOADED),
        [&](TObjectRef e, TObjectRef) {
            if (const QStringList* groups = e.as<QStringList>())
                announced = *groups;
        },
        this);
    m.LoadPendingRiskLists();
    TAccount* a1 = m.Accounts.Get("A1");
    TAccount* a2 = m.Accounts.Get("A2");
    TAccount* a3 = m.Accounts.Get("A3");
    TAccount* a4 = m.Accounts.Get("A4");
    EXPECT_TRUE(a1->IsMarginFreezeAcct);
    EXPECT_FALSE(m.Accounts.Get("X1")->IsMarginFreezeAcct);
    EXPECT_TRUE(a2->IsCutLossTrigger);
    EXPECT_DOUBLE_EQ(a3->GetCreditLimit2(), 5000);
    EXPECT_TRUE(a4->CreditLimit2Loaded);  // a value that is no number leaves it as it was
    EXPECT_DOUBLE_EQ(a4->CreditLimit2, 0);
    EXPECT_DOUBLE_EQ(a1->GetMaxMargin(), 700);
    EXPECT_EQ(a1->AcctMarginClass, "G1");
    EXPECT_EQ(a2->AcctMarginClass, "N/A");
    // N/A stands for no class and is left out of the announced groups.
    EXPECT_EQ(announced, QStringList{"G1"});
    // A1 and A2 use their own rows. A3 has a row with a null status and A4 has none, so both take
    // the 1 of the "***" row.
    const struct {
        TAccount* account;
        int status;
    } statuses[] = {{a1, -1}, {a2, 3}, {a3, 1}, {a4, 1}};
    for (const auto& c : statuses)
        EXPECT_EQ(c.account->AcctDayTradeStatus, c.status) << c.account->AccountID.toStdString();
    // The requests ran once.
    db->addRiskAttribute("ORD", "10", "A3", "MarginFreeze", "Y");
    m.LoadPendingRiskLists();
    EXPECT_FALSE(a3->IsMarginFreezeAcct);

    // One account on demand, from the caches; "***" when it has no row, -1 without either.
    const struct {
        const char* account;
        int status;
    } onDemand[] = {{"A1", -1}, {"A2", 3}, {"A3", 1}, {"NOROW", 1}};
    for (const auto& c : onDemand)
        EXPECT_EQ(m.LoadDayTradeStatusByAcct(c.account), c.status) << c.account;
    // These changes reach the database alone. Until the reload the cached default still answers 1
    // for an account without a row.
    db->exec("DELETE FROM zub_AccountMarginRatio WHERE Account = '***'");
    db->exec("UPDATE zub_GroupMembers SET GroupID = 'G2' WHERE MemberID = 'A1'");
    // Though called for one account, it also renews the cached day-trade statuses: NOROW goes from
    // 1 to -1 because the default row is gone. A1 moves to G2, and the new group joins the known
    // ones.
    m.ReloadRefreshMarginClassData("A1");
    EXPECT_EQ(a1->AcctMarginClass, "G2");
    EXPECT_EQ(m.LoadDayTradeStatusByAcct("NOROW"), -1);
    EXPECT_TRUE(m.MarginClassGroups.contains("G2"));
}

TEST_F(DBModeTest, IdentifiersAndBankAccounts) {
    db->addCustomer("A1", "U1");
    db->addCustomer("A2", "U2");
    // Numbers are sorted by value and come before text, so "10,9,A1" reads back as "9,10,A1".
    // Sorted as text, 10 would stand before 9.
    db->addRow("zub_AccountIdentifier", {{"Account", "A1"}, {"IDType", "BCAN"}, {"ID", "10,9,A1"}});
    db->addRow("zub_AccountIdentifier", {{"Account", "A2"}, {"IDType", "HKBCAN"}, {"ID", "7"}});
    db->addRow("zub_AccountIdentifier", {{"Account", "A1"}, {"IDType", "ICA"}, {"ID", "ICA-1"}});
    db->addRow("zub_CustomAccountInfo",
               {{"AccountID", "A1"}, {"CCOGInvestorID", "CC9"}, {"ProfessionalInvestor", 1}});
    db->addRow("zub_BankAccount", {{"Account", "A1"},
                                   {"Status", 1},
                                   {"Bank", "HSB"},
                                   {"BankCode", "024"},
                                   {"Currency", "HKD"},
                                   {"BankAC", "123-4"},
                                   {"BankACName", "Chan"}});
    TestAccountModel& m = model("InitialAcctModel=3\nShowBankAcct=Y\n");
    m.ShowBankAcct = true;
    m.LoadAccounts();
    QString text;
    m.GetBCAN("A1", text);
    EXPECT_EQ(text, "9,10,A1");
    m.GetHKBCAN("A2", text);
    EXPECT_EQ(text, "7");
    m.GetICA("A1", text);
    EXPECT_EQ(text, "ICA-1");
    TAccount* a1 = m.Accounts.Get("A1");
    EXPECT_EQ(a1->GetCCOGInvestorID(), "CC9");
    EXPECT_TRUE(a1->ProfessionalInvestor);

    // The account's own list comes back in pieces that are joined before sorting.
    db->exec("DELETE FROM zub_AccountIdentifier WHERE Account = 'A1'");
    // The cut falls inside a number: "30,2" and "0,1" join to "30,20,1", which sorts to "1,20,30".
    // Splitting the pieces first, or putting a comma between them, would give the wrong ids 2 and
    // 0.
    db->addRow("zub_AccountIdentifier", {{"Account", "A1"}, {"IDType", "BCAN"}, {"ID", "30,2"}});
    db->addRow("zub_AccountIdentifier", {{"Account", "A1"}, {"IDType", "BCAN"}, {"ID", "0,1"}});
    m.LoadBCANByID("A1");
    m.GetBCAN("A1", text);
    EXPECT_EQ(text, "1,20,30");
    m.LoadZUBBankAccount("A1");
    ASSERT_EQ(a1->BankAccounts.Count(), 1);
    const TBankAccount* bank = a1->BankAccounts.At(0);
    // The key is made of bank, code and currency; the account number is no part of it.
    EXPECT_EQ(bank->Key, TBankAccount::MakeKey("HSB", "024", "HKD"));
    EXPECT_EQ(bank->BankAC, "123-4");
    EXPECT_EQ(bank->Status, 1);

    // The BCAN load splits long user lists: 2,000 ids of six characters take two calls.
    QStringList users;
    // With the commas between them the ids take 2000 x 7 - 1 = 13,999 characters. At most 1142
    // ids, 7993 characters, fit below 7999, and the remaining 858 go into the second piece.
    for (int i = 0; i < 2000; ++i)
        users << QStringLiteral("U%1").arg(i, 5, 10, QLatin1Char('0'));
    const QStringList chunks = TDBAccountModel::BCANUserChunks(users, 7999);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_LE(chunks.first().size(), 7999);
    // Joining the pieces gives back the same ids in the same order: none is lost, doubled or cut
    // in two.
    EXPECT_EQ(chunks.join(u',').split(u','), users);
}

TEST_F(DBModeTest, ConfiguredAccountQueryIsOneSelectOrNothing) {
    db->addCustomer("A1", "U1", {{"First_Name", "Peter"}});
    // This statement replaces the one that loads the accounts. The fixed family name marks rows
    // that came through it. Unlike the statements for one account, it may not contain '%s'.
    const struct {
        const char* query;
        bool taken;
    } cases[] = {
        {"select c.*, 'Custom' as Family_Name from customer_file c", true},
        {"select c.* from customer_file c; delete from customer_file", false},
        {"select c.* from customer_file c where c.account = '%s'", false},
    };
    for (const auto& c : cases) {
        TestAccountModel& m = model(
            QByteArray("InitialAcctModel=3\n[CLIENT QUERY]\nCustomAccountQuery=") + c.query + "\n");
        log.clear();
        m.SetCustomAccountQuery(true);
        // A refusal switches the custom query off again, so LoadAccounts uses the standard
        // statement: A1 still loads, but its last name is not "Custom".
        EXPECT_EQ(m.CustomAccountQuery, c.taken) << c.query;
        EXPECT_EQ(log.contains("CustomAccountQuery refused"), !c.taken) << c.query;
        m.LoadAccounts();
        ASSERT_TRUE(m.Accounts.Get("A1")) << c.query;
        EXPECT_EQ(m.Accounts.Get("A1")->LastName == "Custom", c.taken) << c.query;
    }
}

TEST_F(DBModeTest, BalancesByCurrencyAndTheCashAndLimitReread) {
    db->addCustomer("A1", "U1", {{"Cash_Bal", 100}, {"limit", 900}});
    // Each limit equals its column number, so a value found later names the column it came from.
    db->addRow("zub_CustomAccountBalance", {{"AccountID", "A1"},
                                            {"Currency", "USD"},
                                            {"Limit01", 1},
                                            {"Limit06", 6},
                                            {"Limit07", 7},
                                            {"Limit09", 9}});
    db->addRow("zub_customaccountpsl", {{"accountid", "A1"}, {"ServicePlan", "P"}});
    db->addCurrencyBalance("A1", "USD", {{"BODBalance", 50}});
    db->addRow("zub_ExchangeRate", {{"Currency", "USD"}, {"BODRate", 7.8}});
    TestAccountModel& m = model("InitialAcctModel=3\n");
    m.LoadAccounts();
    TAccount* a = m.Accounts.Get("A1");
    ASSERT_TRUE(a);
    m.LoadCustomerOpenMultiplyBalanceList("A1");
    // Checked before the entry is read, because operator[] would add an empty entry for a missing
    // currency and the access through it would fail.
    ASSERT_EQ(a->CustomerOpenMultiplyBalanceList.count("USD"), 1u);
    EXPECT_DOUBLE_EQ(a->CustomerOpenMultiplyBalanceList["USD"]->Limit07, 7);
    // The plan comes from another table than the limits and is put on each currency entry.
    EXPECT_EQ(a->CustomerOpenMultiplyBalanceList["USD"]->Plan, "P");
    m.LoadCustomerMultiBalanceList("A1");
    EXPECT_DOUBLE_EQ(a->CustomerMultiBalanceList["USD"]->Limit09, 9);
    // The 7 shows that accrued interest is taken from Limit07, the same column as in the open
    // balance list.
    m.LoadAccrueInterest("A1");
    EXPECT_DOUBLE_EQ(a->AccrueInterest.value("USD"), 7);
    m.ShowMultiCurrInAS = true;
    m.LoadMultiplyBalanceList("A1");
    ASSERT_EQ(a->MultiplyBalanceList.count("USD"), 1u);
    EXPECT_DOUBLE_EQ(a->MultiplyBalanceList["USD"]->BodRate, 7.8);

    // The cash and limit re-read: kinds 1, 2 and 4 only, the limit for 2 and 4.
    db->exec("UPDATE Customer_File SET Cash_Bal = 111, \"limit\" = 999 WHERE Account = 'A1'");
    // The cases run in this order on one account and build on each other. Kind 3 must come first,
    // while the old 100 and 900 are still held; kind 1 then takes the cash alone, and kind 2 the
    // limit as well.
    const struct {
        int kind;
        double cash, limit;
    } cases[] = {{3, 100, 900}, {1, 111, 900}, {2, 111, 999}};
    for (const auto& c : cases) {
        m.LoadAccountInfo4CBTL("A1", c.kind);
        EXPECT_DOUBLE_EQ(a->CashBalance, c.cash) << c.kind;
        EXPECT_DOUBLE_EQ(a->TradeLimit, c.limit) << c.kind;
    }
}

TEST_F(DBModeTest, CurrencyRowsTakeLimit05OfTheCustomBalanceTable) {
    kx2test::FrozenClock clock;
    db->addCustomer("A1", "U1");
    db->addCurrencyBalance("A1", "USD", {{"BODBalance", 50}});
    db->addCurrencyBalance("A1", "HKD", {{"BODBalance", 80}});
    db->addRow("zub_CustomAccountBalance",
               {{"AccountID", "A1"}, {"Currency", "USD"}, {"Limit05", 5}});
    TestAccountModel& m = model("InitialAcctModel=3\n");
    env.multiCurrency(QStringLiteral("HKD,USD"));
    // The custom table loads once and is kept for the whole process. SetUp of this fixture does
    // not reset it, so a table held from before would hide the USD row.
    TZUBCustomTableMgr::ResetInstance();
    m.LoadAccounts();
    TAccount* a = m.Accounts.Get("A1");
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->CurrencyList.Get("USD")->CustomBalance, 5);
    EXPECT_DOUBLE_EQ(a->CurrencyList.Get("HKD")->CustomBalance, 0);  // no custom row
    // The intraday refresh reads the table again with the batch's currency rows.
    db->exec("UPDATE zub_CustomAccountBalance SET Limit05 = 7 WHERE AccountID = 'A1'");
    m.RefreshAccounts();
    // The loop stops as soon as the batch ends, and after three ticks at the latest, so a batch
    // that does not finish fails the check below instead of running on.
    for (int tick = 0; tick < 3 && !m.BatchFinished; ++tick)
        clock.advance(1000);
    EXPECT_TRUE(m.BatchFinished);
    // The refresh updates the held account and its currency entry, so the pointer taken before it
    // reads the new 7.
    EXPECT_DOUBLE_EQ(a->CurrencyList.Get("USD")->CustomBalance, 7);
    // Drops the table for the tests that follow, since TearDown leaves it alone.
    TZUBCustomTableMgr::ResetInstance();
}
