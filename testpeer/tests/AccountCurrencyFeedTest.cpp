// The desk's currency items: started from the database's currency rows and moved on the
// account-data server by the order server's fills and settlements.
#include "AccountCurrencyFeed.h"
#include "MdsSimulator.h"
#include "OrderServerSimulator.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "WaitUntil.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

#include <gtest/gtest.h>

using testpeer::AccountCurrencyFeed;
using testpeer::MdsSimulator;
using testpeer::OrderServerSimulator;

namespace {

// The attribute values of the last image or update line of the item the client was sent.
struct FeedClient {
    QTcpSocket socket;
    QByteArray got;
    explicit FeedClient(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }
    void open(const QByteArray& name) {
        socket.write("open|" + name + "|" + name + "|mode|both|\r\n");
        socket.flush();
    }
    int lineCount() {
        got += socket.readAll();
        return int(got.count('\n'));
    }
    QHash<int, QByteArray> last() {
        lineCount();
        const QList<QByteArray> lines = got.trimmed().split('\n');
        const QList<QByteArray> f = lines.last().trimmed().split('|');
        QHash<int, QByteArray> out;
        for (int i = 2; i + 1 < f.size(); i += 2)
            out.insert(f.at(i).toInt(), f.at(i + 1));
        return out;
    }
};

// The two servers the desk's currency rows come from, listening, with the feed between them;
// the order server matches and the account-data server updates only when a test asks.
struct FeedServers {
    OrderServerSimulator orders;
    MdsSimulator accounts;
    std::unique_ptr<AccountCurrencyFeed> feed;
    bool start(const QByteArray& fixture) {
        if (!orders.loadFixtureText(fixture) || !orders.listen() || !accounts.listen())
            return false;
        orders.setMatchInterval(0);
        accounts.setUpdateInterval(0);
        feed = std::make_unique<AccountCurrencyFeed>(orders, accounts);
        return true;
    }
};

}  // namespace

TEST(AccountCurrencyFeed, TheDesksCurrencyRowMovesWithTheAccountsFillsAndSettlements) {
    kx2test::TempDir dir;
    testpeer::TestDatabase database(QDir(dir.path()).filePath("orders.db"));
    for (const auto& [account, currency, balance, limit] :
         {std::tuple{"A2", "HKD", 300000.0, 1000000.0}, std::tuple{"A2", "USD", 20000.0, 0.0}})
        database.addRow(QStringLiteral("zub_CurrencyBalance"),
                        {{"Account", account}, {"Currency", currency}, {"BODBalance", balance},
                         {"CurrentBalance", balance}, {"BODLimit", limit},
                         {"AvailableBalance", balance}});
    FeedServers servers;
    ASSERT_TRUE(
        servers.start("user U1 A2\nquote 00005 61.45 61.5 1000 1000\n"
                      "item ACCT_A2 10|A2|156|300000.00|155|1000000.00|\n"));
    OrderServerSimulator& orders = servers.orders;
    MdsSimulator& accounts = servers.accounts;
    EXPECT_EQ(servers.feed->seedFrom(database), 2);
    // Seeding again starts nothing twice.
    EXPECT_EQ(servers.feed->seedFrom(database), 0);

    FeedClient desk(accounts.port());
    ASSERT_TRUE(desk.socket.waitForConnected(5000));
    desk.open("ACCT_A2_HKD");
    ASSERT_TRUE(kx2test::waitUntil([&] { return desk.lineCount() >= 1; }));
    EXPECT_EQ(desk.last().value(156), "300000.00");
    EXPECT_EQ(desk.last().value(155), "1000000.00");

    QTcpSocket dealer;
    dealer.connectToHost(QHostAddress::LocalHost, orders.ord().port());
    ASSERT_TRUE(dealer.waitForConnected(5000));
    const auto send = [&](const QByteArray& line) {
        const int before = int(orders.commands().size());
        dealer.write(line + "\n");
        dealer.flush();
        kx2test::waitUntil([&] { return orders.commands().size() > before; });
    };
    // Bought 1,000 at 61.50 without charges: 61,500 off the cash and the limit.
    send("add|0|00005|10|A2|11|0|13|U1|20|SEHK|74|R1|4|1000|3|61.5|");
    orders.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return desk.last().value(156) == "238500.00"; }))
        << desk.got.toStdString();
    EXPECT_EQ(desk.last().value(155), "938500.00");
    // 10,000 paid out at the settle round.
    send("depositcash|0|HKD|3|10000|4|1|10|A2|11|0|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
         "23|HKD|74|P:REF|487|ORDERREF=1|");
    orders.settleRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return desk.last().value(156) == "228500.00"; }))
        << desk.got.toStdString();
    EXPECT_EQ(desk.last().value(155), "928500.00");

    // A desk that opens the item later finds it as it stands; the dollars never moved.
    FeedClient later(accounts.port());
    ASSERT_TRUE(later.socket.waitForConnected(5000));
    later.open("ACCT_A2_HKD");
    later.open("ACCT_A2_USD");
    ASSERT_TRUE(kx2test::waitUntil([&] { return later.lineCount() >= 2; }));
    const QList<QByteArray> lines = later.got.trimmed().split('\n');
    EXPECT_TRUE(lines.value(0).contains("|156|228500.00|")) << lines.value(0).toStdString();
    EXPECT_TRUE(lines.value(1).contains("|156|20000.00|")) << lines.value(1).toStdString();
}

// The desk opens every currency item of an account it follows; the item of a currency the
// account first holds later in the day (its first dollar fill) reaches it then, and moves on
// as the fills move it. A name that is no account's currency item is still refused.
TEST(AccountCurrencyFeed, ACurrencyItemBornLaterReachesTheDeskThatOpenedItBefore) {
    FeedServers servers;
    ASSERT_TRUE(
        servers.start("user U1 A2\nrate USD 7.80\nquote 09988 88.45 88.5 1000 1000\n"
                      "item ACCT_A2 10|A2|156|300000.00|155|1000000.00|\n"));
    OrderServerSimulator& orders = servers.orders;
    FeedClient desk(servers.accounts.port());
    ASSERT_TRUE(desk.socket.waitForConnected(5000));
    desk.open("ACCT_A2_USD");
    desk.open("NOSUCH");
    ASSERT_TRUE(kx2test::waitUntil([&] { return desk.lineCount() >= 1; }));
    EXPECT_TRUE(desk.got.startsWith("error|NOSUCH|")) << desk.got.toStdString();

    QTcpSocket dealer;
    dealer.connectToHost(QHostAddress::LocalHost, orders.ord().port());
    ASSERT_TRUE(dealer.waitForConnected(5000));
    const auto buy = [&](const QByteArray& ref) {
        const int before = int(orders.commands().size());
        dealer.write("add|0|09988|10|A2|11|0|13|U1|20|SEHK|23|USD|74|" + ref + "|4|100|3|88.5|\n");
        dealer.flush();
        kx2test::waitUntil([&] { return orders.commands().size() > before; });
        orders.matchRound();
    };
    // 100 bought at 88.50 without charges, twice: 8,850 dollars off each time.
    buy("R1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return desk.last().value(156) == "-8850.00"; }))
        << desk.got.toStdString();
    EXPECT_TRUE(desk.got.contains("image|ACCT_A2_USD|")) << desk.got.toStdString();
    buy("R2");
    ASSERT_TRUE(kx2test::waitUntil([&] { return desk.last().value(156) == "-17700.00"; }))
        << desk.got.toStdString();
}

TEST(AccountCurrencyFeed, OnlyAnAccountsCurrencyItemIsCarried) {
    const struct {
        const char* name;
        const char* account;
        const char* currency;
        bool carried;
    } cases[] = {
        {"ACCT_A1_HKD", "A1", "HKD", true},
        {"ACCT_A1_CNY", "A1_CNY", "HKD", false},  // the CNY twin's own account item
        {"ACCT_A1", "A1", "HKD", false},
        {"ACCT_A1_HKD", "A1", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderServerSimulator::Record record{{10, QString::fromLatin1(c.account)},
                                                  {23, QString::fromLatin1(c.currency)}};
        EXPECT_EQ(AccountCurrencyFeed::isCurrencyItem(QString::fromLatin1(c.name), record), c.carried);
    }
}

// A cross-out master's combined items are the sums of its own and its sub-accounts' items,
// and follow a sub-account's move.
TEST(AccountCurrencyFeed, ACrossOutMastersCombinedItemsSumItsAccounts) {
    kx2test::TempDir dir;
    testpeer::TestDatabase database(QDir(dir.path()).filePath("orders.db"));
    for (const auto& [account, role, master] :
         {std::tuple{"M1", 10, ""}, std::tuple{"M1-1", 1, "M1"}, std::tuple{"M1-2", 1, "M1"},
          std::tuple{"X1", 1, "M9"}})
        database.addRow(QStringLiteral("customer_file"), {{"Account", account}, {"RoleType", role},
                                                          {"Master", master}, {"Client_Class", "F"}});
    for (const auto& [account, balance] : {std::pair{"M1", 800000.0}, std::pair{"M1-1", 200000.0},
                                           std::pair{"M1-2", 150000.0}})
        database.addRow(QStringLiteral("zub_CurrencyBalance"),
                        {{"Account", account}, {"Currency", "HKD"}, {"BODBalance", balance},
                         {"CurrentBalance", balance}, {"BODLimit", 4 * balance}, {"AvailableBalance", balance}});
    OrderServerSimulator orders;
    ASSERT_TRUE(orders.loadFixtureText("user U1 M1,M1-1,M1-2\n"
                                       "item ACCT_M1 10|M1|156|800000.00|155|3000000.00|\n"
                                       "item ACCT_M1-1 10|M1-1|156|200000.00|155|800000.00|\n"
                                       "item ACCT_M1-2 10|M1-2|156|150000.00|155|600000.00|\n"));
    MdsSimulator accounts;
    ASSERT_TRUE(orders.listen());
    ASSERT_TRUE(accounts.listen());
    AccountCurrencyFeed feed(orders, accounts);
    feed.seedFrom(database);
    EXPECT_EQ(feed.combineMastersFrom(database), 1);
    // 800,000 + 200,000 + 150,000 of cash; 3,000,000 + 800,000 + 600,000 of limit.
    const OrderServerSimulator::Record combined = orders.recordsOf(QStringLiteral("ACCT_M*_M1")).value(0);
    EXPECT_EQ(combined.value(10), "M1");
    EXPECT_EQ(combined.value(156), "1150000.00");
    EXPECT_EQ(combined.value(155), "4400000.00");
    EXPECT_TRUE(accounts.imageOf(QStringLiteral("ACCT_M*_M1_HKD")).contains("|156|1150000.00|"))
        << accounts.imageOf(QStringLiteral("ACCT_M*_M1_HKD")).toStdString();

    // 10,000 paid out of M1-1 moves both sums.
    QTcpSocket dealer;
    dealer.connectToHost(QHostAddress::LocalHost, orders.ord().port());
    ASSERT_TRUE(dealer.waitForConnected(5000));
    const int before = int(orders.commands().size());
    dealer.write("depositcash|0|HKD|3|10000|4|1|10|M1-1|11|0|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
                 "23|HKD|74|P:REF|487|ORDERREF=1|\n");
    dealer.flush();
    ASSERT_TRUE(kx2test::waitUntil([&] { return orders.commands().size() > before; }));
    orders.settleRound();
    EXPECT_EQ(orders.recordsOf(QStringLiteral("ACCT_M*_M1")).value(0).value(156), "1140000.00");
    EXPECT_TRUE(accounts.imageOf(QStringLiteral("ACCT_M*_M1_HKD")).contains("|156|1140000.00|"))
        << accounts.imageOf(QStringLiteral("ACCT_M*_M1_HKD")).toStdString();
}
