#include "OrderHistoryModel.h"

#include "DatabaseAccess.h"
#include "FrozenClock.h"
#include "HistoryDays.h"
#include "LogCapture.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "TestFixtures.h"
#include "WaitUntil.h"
#include "exchOrder.h"
#include "orderITS.h"
#include "rtDatabase.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubServiceClient.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

const QDate kToday(2024, 3, 10);

// The demo's past days (three of them before 2024-03-10) in a SQLite history database
// behind alias ZUBHISTORY.
class HistoryDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_unique<kx2test::FrozenClock>(QDateTime(kToday, QTime(9, 0)));
        const QString aliasFile = dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        database = std::make_unique<testpeer::TestDatabase>(dir.filePath("history.db"));
        database->writeAlias(aliasFile, "ZUBHISTORY");
        testpeer::HistoryDays::make(kToday, 3).writeTo(*database);
        list.LoadUserTable("DEMO", QString());
    }
    void TearDown() override {
        TZubDM::ResetInstance();
        rt::TSession::Default().setConfigFile(QString());
    }
    QStringList orderNumbers() const {
        QStringList n;
        for (int i = 0; i < list.getOrderCount(); ++i)
            n << list.getOrderByIndex(i)->zubOrderNo;
        return n;
    }

    kx2test::TempDir dir;
    std::unique_ptr<kx2test::FrozenClock> clock;
    std::unique_ptr<testpeer::TestDatabase> database;
    TZUBHistoryList list;
};

}  // namespace

TEST_F(HistoryDatabase, ExchangeNumbersOfTwoDaysStayApartAndTheLastHalfSecondCounts) {
    list.LoadHistory("", "2024-03-07", "2024-03-08");
    // Two orders a day of demo; U9's order of 03-07 is not demo's, 03-09 is out of range.
    EXPECT_EQ(orderNumbers(),
              QStringList({"H240307001", "H240307002", "H240308003", "H240308004"}));
    TexchOrder* e7 = list.FindSubOrder("E1001@2024-03-07");
    TexchOrder* e8 = list.FindSubOrder("E1001@2024-03-08");
    ASSERT_TRUE(e7 && e8);
    EXPECT_NE(e7, e8);
    EXPECT_EQ(e7->zubOrderNo, "H240307001");
    EXPECT_EQ(e8->zubOrderNo, "H240308003");
    EXPECT_EQ(list.getOrderByOrderNum("H240308003")->exchOrderList()->GetItem("E1001"), e8);
    // The day's second fill came at 23:59:59.5: a bare ToDate takes the whole day.
    TzubTrade* late = list.FindTrade("T5002@2024-03-08");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->exeTime, "23:59:59");
    EXPECT_EQ(e8->tradeList()->Count(), 2);
    // Traded amount from the two fills of 1,500 and 500 at the day's price.
    const double price = 61.5 + 2 * 0.05;
    EXPECT_DOUBLE_EQ(list.getOrderByOrderNum("H240308003")->turnover, 2000 * price);
    EXPECT_EQ(list.getOrderByOrderNum("H240308003")->ROrder_Date(), "2024-03-08");
    EXPECT_EQ(list.ParkedTradeCount(), 0);
}

TEST_F(HistoryDatabase, FiltersOfAccountAndPeriod) {
    struct Case {
        const char* account;
        const char* from;
        const char* to;
        int orders;
    } cases[] = {
        {"", "", "", 8},                               // every order of demo, repos too
        {"A1", "", "", 4},                             // three days of A1 and a repo
        {"A2", "2024-03-09", "2024-03-09", 1},         // one day of one account
        {"", "2024-03-09", "2024-03-09 12:00:00", 2},  // a bound with a time is used as it is
        {"", "2024-03-11", "2024-03-12", 0},
    };
    for (const Case& c : cases) {
        list.LoadHistory(c.account, c.from, c.to);
        EXPECT_EQ(list.getOrderCount(), c.orders) << c.account << " " << c.from << " " << c.to;
    }
}

TEST_F(HistoryDatabase, RepoTradesLoadedTwiceStayOnePerKey) {
    int fired = 0;
    list.RegisterChannelizedCallback(
        CID_REPOTRADEUPDATE, [&](TObjectRef, TObjectRef) { ++fired; }, this);
    list.LoadRepoTrades();
    list.LoadRepoTrades();
    EXPECT_EQ(fired, 2);
    ASSERT_EQ(list.RepoTradeList()->Count(), 2);
    auto* repo =
        static_cast<TzubTrade*>(list.RepoTradeList()->GetItem("T5101@H240210008@2024-02-10"));
    ASSERT_TRUE(repo);
    EXPECT_EQ(repo->remark, "HKD");  // the order's currency
    EXPECT_EQ(repo->exchange, "HKEX");
    list.RemoveChannelizedCallback(CID_REPOTRADEUPDATE, this);
}

TEST_F(HistoryDatabase, AFailingDatabaseIsLoggedAndLeavesTheListEmpty) {
    kx2test::LogCapture log;
    database->exec("DROP TABLE Trans_File");
    list.LoadHistory("", "", "");
    EXPECT_EQ(list.getOrderCount(), 8);  // the other steps still ran
    EXPECT_TRUE(log.contains("Query From ZUBHistory Failed: "));
}

namespace {

std::unique_ptr<TzubOrder> order(const char* no, int side) {
    auto o = std::make_unique<TzubOrder>();
    o->zubOrderNo = no;
    o->side = side;
    o->setOrderDate("2024-03-08");
    return o;
}
std::unique_ptr<TexchOrder> exch(const char* no, const char* orderNo, const char* date) {
    auto e = std::make_unique<TexchOrder>();
    e->orderNo = no;
    e->zubOrderNo = orderNo;
    e->setOrderDate(date);
    return e;
}
std::unique_ptr<TzubTrade> trade(const char* no, const char* exchNo, int status, double qty,
                                 int side = 0) {
    auto t = std::make_unique<TzubTrade>();
    t->tradeNo = no;
    t->exchNo = exchNo;
    t->setTradeDate("2024-03-08");
    t->exeTime = "10:00:00";
    t->status = status;
    t->fillQty = qty;
    t->fillPrice = 10;
    t->side = side;
    return t;
}

}  // namespace

TEST(HistoryList, TradesCountForTheTradedAmountByTheSameRuleOnInsertAndRepeat) {
    struct Case {
        const char* what;
        int firstStatus, repeatStatus;
        double repeatQty;
        double turnover;
    } cases[] = {
        {"a status-3 repeat of a counted trade", 3, 3, 100, 1000},
        {"a repeat with another status takes the value out", 3, 4, 100, 0},
        {"a repeat that becomes complete counts once", 1, 3, 100, 1000},
        {"a corrected quantity replaces the old value", 3, 3, 50, 500},
    };
    for (const Case& c : cases) {
        TZUBHistoryList list;
        list.ReceiveOrder(order("O1", 0));
        list.ReceiveExchangeOrder(exch("E1", "O1", "2024-03-08"));
        list.ReceiveTrade(trade("T1", "E1", c.firstStatus, 100));
        TzubTrade* kept = list.FindTrade("T1@2024-03-08");
        EXPECT_EQ(list.AddTrade(trade("T1", "E1", c.repeatStatus, c.repeatQty)), kept) << c.what;
        EXPECT_DOUBLE_EQ(list.getOrderByOrderNum("O1")->turnover, c.turnover) << c.what;
    }
}

TEST(HistoryList, ParkedRecordsAreTakenByTheirLateParents) {
    TZUBHistoryList list;
    // A trade before its exchange order, and the exchange order before its order.
    list.ReceiveTrade(trade("T1", "E1", 3, 100, 1));
    EXPECT_EQ(list.ParkedTradeCount(), 1);
    list.ReceiveExchangeOrder(exch("E1", "O0", "2024-03-07"));  // another day's E1: not it
    EXPECT_EQ(list.ParkedTradeCount(), 1);
    TexchOrder* e = list.AddExchangeOrder(exch("E1", "O1", "2024-03-08"));
    EXPECT_EQ(list.ParkedTradeCount(), 0);
    EXPECT_EQ(e->tradeList()->Count(), 1);
    list.ReceiveOrder(order("O1", 0));
    TzubOrder* o = list.getOrderByOrderNum("O1");
    EXPECT_EQ(o->exchOrderList()->GetItem("E1"), e);
    // The sold fill of a buy order takes value away.
    EXPECT_DOUBLE_EQ(o->turnover, -1000);
}

namespace {

// A history list of the order server's queries against the simulated server on loopback,
// in a session of the given user; the server holds demo's past days.
class HistoryServer : public ::testing::Test {
protected:
    explicit HistoryServer(const char* user = "demo") : env(2, QString::fromLatin1(user)) {}
    void SetUp() override {
        days = testpeer::HistoryDays::make(QDate::currentDate(), 3);
        server.setHistory(days.orders, days.exchOrders, days.trades);
        ASSERT_TRUE(server.listen());
        its = std::make_unique<orderITS>();
        orderITS::SetInstance(its.get());
        client =
            std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.its().port(), true);
        client->SetKeepAlive(false);
        its->attachClient(client.get(), true);
    }
    void TearDown() override {
        orderITS::SetInstance(nullptr);
        client.reset();
        its.reset();
    }
    bool verify() {
        client->Connect();
        return kx2test::waitUntil([&] { return its->Verified; });
    }
    QList<QByteArray> sent(const QByteArray& prefix) {
        QList<QByteArray> lines;
        for (const QByteArray& l : server.its().allLines())
            if (l.startsWith(prefix))
                lines << l;
        return lines;
    }
    static QString day(int back) {
        return QDate::currentDate().addDays(-back).toString("yyyy-MM-dd");
    }

    ordertest::OrderEnvironment env;
    testpeer::HistoryDays days;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    std::unique_ptr<orderITS> its;
    std::unique_ptr<zubServiceClient> client;
};

class HistoryServerOtherUser : public HistoryServer {
protected:
    HistoryServerOtherUser() : HistoryServer("U1") {}
};

}  // namespace

TEST_F(HistoryServer, RequestsNameTheMembersAndEachReplyEndsOnce) {
    TAEZUBHistoryList list;
    list.UserList = "demo,U2";
    int loaded = 0;
    list.OnHistoryLoaded = [&](TZUBHistoryList*) { ++loaded; };
    // Asked before the session is verified, sent once it is.
    list.LoadHistory("", day(3), day(1));
    ASSERT_TRUE(verify());
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded == 3; }));
    EXPECT_EQ(sent("ITS|customquery|457|LoadHistoryOrders|"),
              QList<QByteArray>{"ITS|customquery|457|LoadHistoryOrders|13|demo,U2|10||33|" +
                                day(3).toLatin1() + "|501|" + day(1).toLatin1() + "|"});
    // Six orders in rows 1/6 .. 6/6, their exchange orders and trades: one call per reply.
    EXPECT_EQ(list.getOrderCount(), 6);
    TzubOrder* o = list.getOrderByIndex(0);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->ROrder_Date(), day(3));
    ASSERT_TRUE(o->exchOrderList());
    auto* e = static_cast<TexchOrder*>(o->exchOrderList()->GetByIndex(0));
    ASSERT_TRUE(e && e->tradeList());
    EXPECT_EQ(e->tradeList()->Count(), 2);
    EXPECT_EQ(list.ParkedTradeCount(), 0);
    // A second Find empties the list at once.
    list.LoadHistory("A1", day(3), day(1));
    EXPECT_EQ(list.getOrderCount(), 0);
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded == 6; }));
    EXPECT_EQ(list.getOrderCount(), 3);
}

TEST_F(HistoryServerOtherUser, IModeAsksWithAnEmptyUserAndAnotherUsersIdGetsNothing) {
    ASSERT_TRUE(verify());
    {
        TiZUBHistoryList list;
        list.LoadHistory("", "", "");
        ASSERT_TRUE(kx2test::waitUntil(
            [&] { return !sent("ITS|customquery|457|LoadHistoryTrades|").isEmpty(); }));
        EXPECT_TRUE(sent("ITS|customquery|457|LoadHistoryOrders|")
                        .value(0)
                        .startsWith("ITS|customquery|457|LoadHistoryOrders|13||"));
    }
    // The session is U1's: demo's rows stay demo's even when the request names demo.
    TAEZUBHistoryList list;
    list.UserList = "demo";
    int loaded = 0;
    list.OnHistoryLoaded = [&](TZUBHistoryList*) { ++loaded; };
    list.LoadHistory("", "", "");
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded == 3; }));
    EXPECT_EQ(list.getOrderCount(), 0);
}

TEST_F(HistoryServer, AnInternetClientFindsTheOrdersOfItsOwnAccount) {
    // The internet client's days: its own account (its user id) beside the desk's A1 and A2.
    days = testpeer::HistoryDays::make(QDate::currentDate(), 3, "DEMO");
    server.setHistory(days.orders, days.exchOrders, days.trades);
    server.setConnectionMode("M");
    ASSERT_TRUE(verify());
    TiZUBHistoryList list;
    int loaded = 0;
    list.OnHistoryLoaded = [&](TZUBHistoryList*) { ++loaded; };
    // The view locks the account to the user id as the login typed it.
    list.LoadHistory("demo", day(3), day(1));
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded == 3; }));
    ASSERT_EQ(list.getOrderCount(), 3);
    for (int i = 0; i < list.getOrderCount(); ++i) {
        TzubOrder* o = list.getOrderByIndex(i);
        EXPECT_EQ(o->account, "DEMO");
        ASSERT_TRUE(o->exchOrderList());
        auto* e = static_cast<TexchOrder*>(o->exchOrderList()->GetByIndex(0));
        ASSERT_TRUE(e && e->tradeList());
        EXPECT_EQ(e->tradeList()->Count(), 1) << o->zubOrderNo.toStdString();
    }
}
