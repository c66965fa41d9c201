/*
 * Checks that the order loading and saving functions turn rows of a seeded SQLite database into
 * the right records, and back. The fixture builds a fresh database for each of its tests, then
 * points the current directory and the default session's alias file, both shared by the whole
 * process, at a temporary folder. Loaders pass each record to a callback, and the tests gather
 * these records in vectors and compare them with the seed rows. The expected counts and numbers
 * therefore depend on the rows inserted in SetUp, and a change there has to be carried through to
 * the tests. The last test needs no database and checks the time conversion alone.
 */
#include "orderDB.h"

#include "DatabaseAccess.h"
#include "EnvVar.h"
#include "FakeRecordServices.h"
#include "FrozenClock.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "exchOrder.h"
#include "rtDatabase.h"
#include "zubIni.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace {

// The broker's order tables in a SQLite file behind alias ZUBDATA, with STORPROC.INI in the
// folder of alias ZUBINI.
class OrderDB : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the change, because the current directory belongs to the process and
        // TearDown has to put it back for later tests.
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        const QString aliasFile = dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        database = std::make_unique<testpeer::TestDatabase>(dir.filePath("broker.db"));
        database->writeAlias(aliasFile, "ZUBDATA");
        testpeer::TestDatabase::writeFolderAlias(
            aliasFile, "ZUBINI",
            QFileInfo(database->writeStoredProcIni(dir.filePath("ini"))).absolutePath());
        // Orders of U1 and of U2 (one run by U1), on two markets.
        exec(
            "INSERT INTO ZUBTrade_File (Order_No, Account, Order_Type, Symbol, Quantity,"
            " Limit_Price, User_No, Status, Exchange, runner, DateTime_Created,"
            " DateTime_Modified, instruction, Message) VALUES"
            " ('O1','A1','0','00005',2000,61.5,'U1','Pend','HKEX','','2024-01-02 09:15:03',"
            "  '2024-01-02 09:16:00',3,'first'),"
            " ('O2','A2','1','00700',100,300,'U2','Part','HKEX','U1','09:20:00',NULL,0,NULL),"
            " ('O3','A3','0','HSIF4',1,16000,'U3','Canc','HKFE','','2024-01-02 10:00:00',"
            "  'not a time',0,NULL)");
        // E1 and E2 carry the account suffix that the first test configures, E2 as its whole
        // account. E2 belongs to U2 while its order O2 is run by U1, which the user filters rely
        // on. No side is given here, so a loaded side has to come from the order.
        exec(
            "INSERT INTO Exch_File (Exch_No, Order_No, Account, Symbol, Quantity, Price,"
            " user_no, Exchange, Status, DateTime_Created, DateTime_Modified, Shortsell) VALUES"
            " ('E1','O1','A1X','00005',2000,61.5,'U1','HKEX','Pend','2024-01-02 "
            "09:15:04',NULL,NULL),"
            " ('E2','O2','X','00700',100,300,'U2','HKEX','Part','2024-01-02 09:20:01',"
            "  '2024-01-02 09:21:00',NULL),"
            " ('E3','O3','A3','HSIF4',1,16000,'U3','HKFE','Canc','2024-01-02 10:00:01',NULL,NULL)");
        // T2 leaves its exchange null, so HKEX can only come from E2. Its Trade_Type 5, against 0
        // for T1, is what sets it apart in the manual trade test.
        exec(
            "INSERT INTO Trans_File (Tran_No, Exch_No, Account, Symbol, Quantity, Trans_Price,"
            " user_no, Order_Type, Status, Trade_Type, exchange, Shortsell, DateTime_Created)"
            " VALUES"
            " ('T1','E1','A1','00005',1000,61.5,'U1','0','Comp',0,'HKEX',NULL,"
            "  '2024-01-02 09:15:05'),"
            " ('T2','E2','A2','00700',50,300,'U2','1','Comp',5,NULL,NULL,'2024-01-02 09:21:01')");
    }
    void TearDown() override {
        TZubDM::ResetInstance();
        database.reset();
        rt::TSession::Default().setConfigFile(QString());
        // Leaves the temporary folder while it still exists; dir is destroyed only after TearDown,
        // together with the fixture.
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // Each byte of the literal becomes one character, so the SQL text has to stay within Latin-1.
    void exec(const char* sql) { database->exec(QString::fromLatin1(sql)); }

    // The returned callback keeps a reference to the vector, which must outlive the load call. It
    // takes ownership of each record and appends it, so a vector used for a second load has to be
    // cleared first.
    template <class R>
    static auto collect(std::vector<std::unique_ptr<R>>& out) {
        return [&out](std::unique_ptr<R> r) { out.push_back(std::move(r)); };
    }
    // Keeps the order of arrival, so comparing the result checks the sequence of the rows as well
    // as which ones came.
    static QStringList numbers(const std::vector<std::unique_ptr<TzubOrder>>& orders) {
        QStringList n;
        for (const auto& o : orders)
            n << o->zubOrderNo;
        return n;
    }

    // Declared before database and so destroyed after it, since the database file lies in this
    // folder.
    kx2test::TempDir dir;
    kx2test::EnvVar iniHost{"KX2_INI_HOST", "127.0.0.1:9"};
    FakeRecordServices services;
    std::unique_ptr<testpeer::TestDatabase> database;
    QString m_oldCurrent;
};

}  // namespace

TEST_F(OrderDB, ReadsEveryRecordKindWithItsTimesSideAndStatus) {
    // Both preferences have to be set before the load. With suffix X mapped for HKEX, account A1X
    // of E1 is read as A1.
    services.preference["CNYAcctSuffix"] = "X";
    services.preference["CNYAcctMapExchList"] = "HKEX";
    std::vector<std::unique_ptr<TzubOrder>> orders;
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::vector<std::unique_ptr<TzubTrade>> trades;
    orderLoadOrders(nullptr, collect(orders));
    orderLoadExchOrders(nullptr, collect(exchOrders));
    orderLoadTrades(collect(trades));

    // Stops the test on a mismatch, as the lines below index into the vector.
    ASSERT_EQ(numbers(orders), QStringList({"O1", "O2", "O3"}));
    const TzubOrder& o1 = *orders[0];
    EXPECT_EQ(o1.account, "A1");
    EXPECT_EQ(o1.side, 0);
    EXPECT_EQ(o1.qty, 2000);
    EXPECT_DOUBLE_EQ(o1.price, 61.5);
    // The status text is turned into a number: Pend gives 1 here, Canc gives 4 for O3, and Comp
    // gives 3 for trade T1.
    EXPECT_EQ(o1.status, 1);
    EXPECT_EQ(o1.instruction, 3);
    EXPECT_EQ(o1.message, "first");
    EXPECT_EQ(o1.createTime, "09:15:03");
    // The order time is the modification time, 09:16:00, not the creation time checked above.
    EXPECT_EQ(o1.orderTime, "09:16:00");
    // A value without a date is read whole; a null modification time takes the creation's.
    EXPECT_EQ(orders[1]->createTime, "09:20:00");
    EXPECT_EQ(orders[1]->orderTime, "09:20:00");
    EXPECT_EQ(orders[1]->side, 1);
    EXPECT_EQ(orders[1]->runner(), "U1");
    EXPECT_EQ(orders[2]->status, 4);

    ASSERT_EQ(exchOrders.size(), 3u);
    EXPECT_EQ(exchOrders[0]->orderNo, "E1");
    EXPECT_EQ(exchOrders[0]->zubOrderNo, "O1");
    EXPECT_EQ(exchOrders[0]->account, "A1");  // the suffix goes
    EXPECT_EQ(exchOrders[1]->account, "X");   // an account that is only the suffix stays
    EXPECT_EQ(exchOrders[1]->side, 1);        // the side of its order
    // E1 has no modification time and falls back to its creation at 09:15:04, while E2 was
    // modified and shows 09:21:00.
    EXPECT_EQ(exchOrders[0]->orderTime, "09:15:04");
    EXPECT_EQ(exchOrders[1]->orderTime, "09:21:00");

    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(trades[0]->tradeNo, "T1");
    EXPECT_EQ(trades[0]->exchNo, "E1");
    EXPECT_EQ(trades[0]->fillQty, 1000);
    EXPECT_EQ(trades[0]->exeTime, "09:15:05");
    EXPECT_EQ(trades[0]->status, 3);
}

TEST_F(OrderDB, UserFiltersBindTheirValues) {
    struct Case {
        // When set, the user list does not filter: the first case names nobody and still gets all
        // the rows. When clear, an empty list selects nothing, so the two must not be confused.
        bool all;
        QStringList users;
        QStringList orders;
        // Exchange orders and trades follow their order. U1 gets E2 and T2, although both rows
        // name U2, because U1 runs O2.
        int exchOrders;
        int trades;
    } cases[] = {
        {true, {}, {"O1", "O2", "O3"}, 3, 2},
        {false, {}, {}, 0, 0},                // no users: no rows
        {false, {"U1"}, {"O1", "O2"}, 2, 2},  // own and run by U1
        {false, {"U3"}, {"O3"}, 1, 0},
        {false, {"U1' OR '1'='1"}, {}, 0, 0},  // a quote stays part of the value
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<TzubOrder>> orders;
        std::vector<std::unique_ptr<TexchOrder>> exchOrders;
        std::vector<std::unique_ptr<TzubTrade>> trades;
        orderLoadUserOrders(c.all, c.users, nullptr, collect(orders));
        orderLoadUserExchOrders(c.all, c.users, nullptr, collect(exchOrders));
        orderLoadUserTrades(c.all, c.users, collect(trades));
        EXPECT_EQ(numbers(orders), c.orders) << c.users.join(',').toStdString();
        EXPECT_EQ(int(exchOrders.size()), c.exchOrders) << c.users.join(',').toStdString();
        EXPECT_EQ(int(trades.size()), c.trades) << c.users.join(',').toStdString();
    }

    // With OrderUserByAcct the orders must also be on an account of the users.
    services.clientApp["OrderUserByAcct"] = "Y";
    // A1 belongs to U1 and A2 to U2. O2, which U1 received above as its runner, now drops out
    // because it is on A2, and only O1 is left.
    exec("INSERT INTO Customer_File (Account, user_no) VALUES ('A1','U1'), ('A2','U2')");
    std::vector<std::unique_ptr<TzubOrder>> orders;
    orderLoadUserOrders(false, {"U1"}, nullptr, collect(orders));
    EXPECT_EQ(numbers(orders), QStringList({"O1"}));

    std::vector<std::unique_ptr<TzubOrder>> byAccount;
    // Selects by account alone. O3 is found although A3 has no row in Customer_File and
    // OrderUserByAcct is still on.
    orderLoadAccountOrders({"A2", "A3"}, nullptr, collect(byAccount));
    EXPECT_EQ(numbers(byAccount), QStringList({"O2", "O3"}));
    byAccount.clear();
    orderLoadAccountOrders({""}, nullptr, collect(byAccount));
    EXPECT_TRUE(byAccount.empty());
}

TEST_F(OrderDB, QueryProceduresNarrowByUsersAndMarkets) {
    std::vector<std::unique_ptr<TzubOrder>> orders;
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::vector<std::unique_ptr<TzubTrade>> trades;
    orderLoadUserAccountOrders(true, {"U1", "U3"}, {"HKEX"}, nullptr, collect(orders));
    orderLoadUserAccountExchOrders(true, {"U1", "U3"}, {"HKEX"}, nullptr, collect(exchOrders));
    orderLoadUserAccountTrades(true, {"U1", "U3"}, {"HKEX"}, collect(trades));
    // O1 is U1's own and O2 is run by U1. O3 matches user U3 but is on HKFE, so the market filter
    // removes it.
    EXPECT_EQ(numbers(orders), QStringList({"O1", "O2"}));
    EXPECT_EQ(exchOrders.size(), 2u);
    EXPECT_EQ(trades.size(), 2u);  // T2 takes the market of its exchange order

    orders.clear();
    orderLoadUserAccountOrders(true, {"U1", "U3"}, {"HKFE"}, nullptr, collect(orders));
    EXPECT_EQ(numbers(orders), QStringList({"O3"}));
    orders.clear();
    // An empty market list selects nothing; it does not mean all markets, and U1's two orders stay
    // out.
    orderLoadUserAccountOrders(true, {"U1"}, {}, nullptr, collect(orders));
    EXPECT_TRUE(orders.empty());

    QString text;
    // A quote inside an item is doubled, so a'b becomes 'a''b', and parsing undoes it.
    FormatStringListAsQuotedString({"a'b", "c"}, text);
    EXPECT_EQ(text, "'a''b','c'");
    EXPECT_EQ(ParseQuotedStringList(text), QStringList({"a'b", "c"}));
    // An empty list becomes a pair of quotes instead of empty text. Parsing reads that pair as no
    // items, so it cannot stand for a list of one empty string.
    FormatStringListAsQuotedString({}, text);
    EXPECT_EQ(text, "''");
    EXPECT_TRUE(ParseQuotedStringList(text).isEmpty());
}

TEST_F(OrderDB, ManualTradesAndTheirExchangeOrders) {
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::vector<std::unique_ptr<TzubSEHKManuTrade>> trades;
    orderLoadManuExches(collect(exchOrders));
    orderLoadManuTrades(collect(trades));
    ASSERT_EQ(exchOrders.size(), 1u);
    EXPECT_EQ(exchOrders[0]->orderNo, "E2");
    // The seeded exchange order sets no trade type; 5 is the Trade_Type of its trade T2.
    EXPECT_EQ(exchOrders[0]->tradeType, 5);
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(trades[0]->tradeNo, "T2");
    // The exchange comes from the exchange order even with no short-sell value.
    EXPECT_EQ(trades[0]->exchange, "HKEX");
    EXPECT_EQ(trades[0]->exeTime, "09:21:01");
}

TEST_F(OrderDB, SavedOrderTakesTheNumberAndTimeOfTheProcedure) {
    // Has to be in place before the save, so that the order and creation times can be compared
    // exactly.
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 1, 2), QTime(11, 22, 33)));
    TzubOrder order;
    order.account = "A9";
    order.symbol = "00005";
    order.side = 1;
    order.qty = 400;
    order.price = 62;
    order.user = "U1";
    order.orderSource = "Dealer";
    // Writes its results back into the order passed in: number, times and status.
    orderSaveOrder(order);
    EXPECT_EQ(order.zubOrderNo, "1");  // the table's numbers are not numeric
    EXPECT_EQ(order.orderTime, "11:22:33");
    EXPECT_EQ(order.createTime, "11:22:33");
    EXPECT_EQ(order.status, 0);

    {
        // The block ends the query before the table is dropped below, since an unfinished read can
        // keep a table locked in SQLite.
        rt::TQuery q(orderDatabase());
        q.setSQL("SELECT Account, Order_Type, operatorflag FROM ZUBTrade_File WHERE Order_No='1'");
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("Account").AsString(), "A9");
        // The order source Dealer is stored as the single letter D.
        EXPECT_EQ(q.FieldByName("operatorflag").AsString(), "D");
    }

    // A failure is written onto the order.
    kx2test::LogCapture log;
    exec("DROP TABLE ZUBTrade_File");
    TzubOrder failed;
    failed.symbol = "00005";
    orderSaveOrder(failed);
    // The call returns normally even when nothing was stored, so a caller has to look at the
    // status: -1 here, against 0 for the saved order.
    EXPECT_EQ(failed.status, -1);
    EXPECT_EQ(failed.errorCode, -10);
    EXPECT_TRUE(failed.message.startsWith("Cannot save order: "));
    EXPECT_FALSE(failed.message.contains("\r\n"));
    EXPECT_TRUE(log.contains("Cannot save order: ", zubLogError));
}

TEST(OrderColumnTime, DateDroppedAndTimeNormalised) {
    // Single digits are padded, so 9:5:3 gives 09:05:03. Extra blanks and the fraction of a second
    // are dropped, and text that is not a time gives an empty result instead of an error.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-01-02 09:15:03", "09:15:03"},
        {"9:5:3", "09:05:03"},
        {" 2024-01-02  10:00:00.123 ", "10:00:00"},
        {"", ""},
        {"noon", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(orderColumnTime(in), out) << in;
}
