// The day's bought and sold value of an account on the simulated order server (its items'
// 991 and 990, which the cash views show as Total_Buy and Total_Sell): every fill adds its
// value, price x quantity x contract size, to one of them; a fill in another currency adds
// its own money on that currency's item and the converted money on the account's totals.
#include "MarginMonitorFeed.h"
#include "MdsSimulator.h"
#include "OrderServerSimulator.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::OrderServerSimulator;

namespace {

// The order server's order line, listening and matching at once.
struct OrderLine {
    explicit OrderLine(OrderServerSimulator& s) : server(s) {
        EXPECT_TRUE(server.listen());
        server.setMatchInterval(0);
        socket.connectToHost(QHostAddress::LocalHost, server.ord().port());
        EXPECT_TRUE(socket.waitForConnected(5000));
    }
    // Sends one order and matches it in one round.
    bool fill(const char* add) {
        const int before = int(server.commands().size());
        socket.write(QByteArray("add|") + add + "\n");
        socket.flush();
        if (!kx2test::waitUntil([&] { return server.commands().size() > before; }))
            return false;
        server.matchRound();
        return true;
    }
    OrderServerSimulator& server;
    QTcpSocket socket;
};

}  // namespace

TEST(OrderServerDayValues, EachFillAddsItsValueToTheDaysBoughtOrSold) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A1\n"
        "item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"
        "rate USD 7.80\n"
        "quote 00005 61.45 61.5 5000 5000\nquote HSIZ4 19800 19810 5 5\n"
        "quote 09988 88.45 88.5 1000 1000\n"));
    ASSERT_TRUE(server.loadChargesText("SEHK 402 0.0025 100\nHKFE 402 0 30\nHKFE margin 0.12 0.1\n"));
    server.instrumentValue = [](const QString& symbol, int id) {
        return symbol == QLatin1String("HSIZ4") ? (id == 22 ? QStringLiteral("2") : id == 504 ? QStringLiteral("50") : QString())
                                                 : QString();
    };
    OrderLine ord(server);
    // Each fill and the account's day values after it, by hand.
    const struct {
        const char* add;
        double bought, sold, usdBought;
    } fills[] = {
        // 2,000 00005 bought at 61.5: 123,000.
        {"0|00005|10|A1|13|U1|20|SEHK|11|0|4|2000|3|61.5|", 123000, 0, 0},
        // 500 sold at 61.45: 30,725.
        {"0|00005|10|A1|13|U1|20|SEHK|11|1|4|500|3|61.45|", 123000, 30725, 0},
        // 1 HSIZ4 bought at 19,810, 50 a point: 990,500, the contract's value, not its margin.
        {"0|HSIZ4|10|A1|13|U1|20|HKFE|11|0|4|1|3|19810|", 123000 + 990500, 30725, 0},
        // 100 09988 bought at 88.5 US dollars: 8,850 dollars, 69,030 at 7.80.
        {"0|09988|10|A1|13|U1|20|SEHK|23|USD|11|0|4|100|3|88.5|", 123000 + 990500 + 69030, 30725, 8850},
    };
    for (const auto& f : fills) {
        SCOPED_TRACE(f.add);
        ASSERT_TRUE(ord.fill(f.add));
        const auto account = server.account(QStringLiteral("A1"));
        EXPECT_NEAR(account.value(991).toDouble(), f.bought, 0.005);
        EXPECT_NEAR(account.value(990).toDouble(), f.sold, 0.005);
        EXPECT_NEAR(server.recordsOf(QStringLiteral("ACCT_A1_USD")).value(0).value(991).toDouble(), f.usdBought, 0.005);
    }
}

// An option is held in the account's market value (998) at what its fills paid, the premium
// price x quantity x contract size, as the program values it; the cash pays the same.
TEST(OrderServerDayValues, AnOptionMovesTheMarketValueByItsPremiumTimesItsContractSize) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A1\n"
        "item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"
        "quote TCH280 12 13 10 10\n"));
    server.instrumentValue = [](const QString& symbol, int id) {
        return symbol == QLatin1String("TCH280") ? (id == 22 ? QStringLiteral("3") : id == 504 ? QStringLiteral("100") : QString())
                                                  : QString();
    };
    OrderLine ord(server);
    const struct {
        const char* add;
        double marketValue, cash;
    } fills[] = {
        // 4 bought at 13, 100 shares a contract: 5,200.
        {"0|TCH280|10|A1|13|U1|20|HKFE|11|0|4|4|3|13|", 5200, 500000 - 5200},
        // 1 sold at 12: 1,200 out of the holding's value, into the cash.
        {"0|TCH280|10|A1|13|U1|20|HKFE|11|1|4|1|3|12|", 5200 - 1200, 500000 - 5200 + 1200},
    };
    for (const auto& f : fills) {
        SCOPED_TRACE(f.add);
        ASSERT_TRUE(ord.fill(f.add));
        const auto account = server.account(QStringLiteral("A1"));
        EXPECT_NEAR(account.value(998).toDouble(), f.marketValue, 0.005);
        EXPECT_NEAR(account.value(156).toDouble(), f.cash, 0.005);
    }
}

// The margin monitor's Margin_Value (997) of an account its definitions do not hold, once it
// trades a future: the margin the contracts hold, as its initial margin (604) is.
TEST(OrderServerDayValues, AFuturesMarginReachesTheMarginMonitorsMarginValue) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 D1002\n"
        "item ACCT_D1002 10|D1002|23|HKD|156|1383000.00|155|5532000.00|186|1383000.00|\n"
        "quote HSIZ4 19800 19810 5 5\n"));
    ASSERT_TRUE(server.loadChargesText("HKFE margin 0.12 0.1\n"));
    server.instrumentValue = [](const QString& symbol, int id) {
        return symbol == QLatin1String("HSIZ4") ? (id == 22 ? QStringLiteral("2") : id == 504 ? QStringLiteral("50") : QString())
                                                 : QString();
    };
    testpeer::MdsSimulator prices;
    testpeer::MarginMonitorFeed feed(server, prices);
    ASSERT_TRUE(feed.loadText(""));
    OrderLine ord(server);
    ASSERT_TRUE(ord.fill("0|HSIZ4|10|D1002|13|U1|20|HKFE|11|0|4|1|3|19810|"));
    feed.refresh();
    // By hand: 0.12 x 19,810 x 50 = 118,860.
    const auto account = server.account(QStringLiteral("D1002"));
    EXPECT_NEAR(account.value(604).toDouble(), 118860, 0.005);
    EXPECT_EQ(account.value(997), QStringLiteral("118860.00"));
}
