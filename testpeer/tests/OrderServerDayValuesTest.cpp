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

// The fills the day already holds when the server starts move the accounts they belong to
// before anyone logs in: each trade once as it last stands, only when filled, every
// account's (an internet client's own, in whatever letter case its login spells it, and a
// dealer's client alike), and only once however often asked. By hand, with SEHK charging
// 0.25 % at least 100: DEMO bought 1,000 at 5 (5,000 + 100) and sold 100 of them at 6
// (600 - 100), and its user's own "demo" order bought 200 at 10 (2,000 + 100); the cancelled
// trade and the first image of a trade that later filled in part are not DEMO's cash. The
// dealer's fill of A1 bought 1,000 at 61 (61,000 + 152.50).
TEST(OrderServerDayValues, TheDaysFillsBeforeTheLoginMoveEveryAccountOnce) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "item ACCT_DEMO 10|DEMO|23|HKD|156|500000.00|155|800000.00|186|500000.00|\n"
        "item ACCT_A1 10|A1|23|HKD|156|300000.00|155|1000000.00|\n"
        "order 6|OV1|0|00939|10|DEMO|11|0|5|3|4|1000|3|5|13|DEMO|20|SEHK|23|HKD|\n"
        "trade 8|TV1|6|OV1|0|00939|10|DEMO|11|0|5|3|4|400|3|5|13|DEMO|20|SEHK|\n"
        "trade 8|TV1|6|OV1|0|00939|10|DEMO|11|0|5|3|4|1000|3|5|13|DEMO|20|SEHK|\n"
        "trade 8|TV2|6|OV2|0|00939|10|DEMO|11|1|5|3|4|100|3|6|13|DEMO|20|SEHK|\n"
        "trade 8|TV3|6|OV3|0|00939|10|DEMO|11|0|5|4|4|900|3|5|13|DEMO|20|SEHK|\n"
        "trade 8|T21|6|O21|0|00005|10|demo|11|0|5|3|4|200|3|10|13|DEMO|20|SEHK|\n"
        "trade 8|T1|6|O1|0|00005|10|A1|11|0|5|3|4|1000|3|61|13|DEMO|20|SEHK|\n"));
    ASSERT_TRUE(server.loadChargesText("SEHK 402 0.0025 100\n"));
    EXPECT_EQ(server.bookDayFills(), 4);
    EXPECT_EQ(server.bookDayFills(), 0);
    const auto demo = server.account(QStringLiteral("DEMO"));
    const double cash = 500000 - 5100 + 500 - 2100;
    EXPECT_NEAR(demo.value(156).toDouble(), cash, 0.005);
    EXPECT_NEAR(demo.value(155).toDouble(), 800000 - 5100 + 500 - 2100, 0.005);
    // The start of day stays; the sale realised (6 - 5) x 100 on the day's average.
    EXPECT_NEAR(demo.value(186).toDouble(), 500000, 0.005);
    EXPECT_NEAR(demo.value(607).toDouble(), 100, 0.005);
    EXPECT_NEAR(demo.value(991).toDouble(), 5000 + 2000, 0.005);
    EXPECT_NEAR(demo.value(990).toDouble(), 600, 0.005);
    EXPECT_TRUE(server.account(QStringLiteral("demo")).isEmpty()) << "the login's spelling is the same account";
    const auto a1 = server.account(QStringLiteral("A1"));
    EXPECT_NEAR(a1.value(156).toDouble(), 300000 - 61000 - 152.50, 0.005);
    EXPECT_NEAR(a1.value(155).toDouble(), 1000000 - 61000 - 152.50, 0.005);
    EXPECT_NEAR(a1.value(991).toDouble(), 61000, 0.005);
    EXPECT_NEAR(server.recordsOf(QStringLiteral("ACCT_DEMO_HKD")).value(0).value(156).toDouble(), cash, 0.005);
    // The order's image states what it was charged (the minimum once on its 5,000), as a live
    // fill's does, for the program's views of its charges.
    EXPECT_TRUE(server.order(QStringLiteral("OV1"))
                    .value(487)
                    .split(u',')
                    .contains(QStringLiteral("402=100")))
        << server.order(QStringLiteral("OV1")).value(487).toStdString();
}

// The day's fills are booked in the order the market made them, whatever the order of the
// fixture's lines: A2 sold 100 short at 12 (09:30), covered at 11 (09:45) and then bought 100
// at 10 (10:00), so the day realised (12 - 11) x 100 = 100. Booked as the lines stand, the
// purchase at 10 would have been closed by the sale at 12 (200).
TEST(OrderServerDayValues, TheDaysFillsBeforeTheLoginAreBookedInTheirTimeOrder) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "item ACCT_A2 10|A2|156|300000.00|155|1000000.00|186|300000.00|\n"
        "trade 8|TA|6|OA|0|00700|10|A2|11|0|5|3|4|100|3|10|13|DEMO|20|SEHK|33|10:00:00|\n"
        "trade 8|TB|6|OB|0|00700|10|A2|11|1|5|3|4|100|3|12|13|DEMO|20|SEHK|33|09:30:00|\n"
        "trade 8|TC|6|OC|0|00700|10|A2|11|0|5|3|4|100|3|11|13|DEMO|20|SEHK|33|09:45:00|\n"));
    ASSERT_TRUE(server.loadChargesText("SEHK 402 0 0\n"));
    EXPECT_EQ(server.bookDayFills(), 3);
    const auto a2 = server.account(QStringLiteral("A2"));
    EXPECT_NEAR(a2.value(607).toDouble(), 100, 0.005);
    EXPECT_NEAR(a2.value(156).toDouble(), 300000 - 1000 + 1200 - 1100, 0.005);
}

// An account's P&L of the day realises every instrument where a fill closes what the day's
// fills opened, at their average: a stock as a future, an option times its contract size. By
// hand: 00005 bought 1,000 at 61.5 and 1,000 at 61.7 (average 61.6), 1,500 sold at 62:
// (62 - 61.6) x 1,500 = 600; 2 TCH calls of 100 shares bought at 12.5, 1 sold at 13: 50;
// HSIZ4 bought at 19,810, sold at 19,800, 50 a point: -500.
TEST(OrderServerDayValues, TheDaysPLRealisesEveryInstrumentsClosingFills) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A1\n"
        "item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"));
    ASSERT_TRUE(server.loadChargesText("HKFE margin 0.12 0.1\n"));
    const QHash<QString, QHash<int, QString>> data{{"HSIZ4", {{22, "2"}, {504, "50"}}},
                                                   {"TCH280L6", {{22, "3"}, {504, "100"}}}};
    server.instrumentValue = [&data](const QString& symbol, int id) { return data.value(symbol).value(id); };
    OrderLine ord(server);
    const struct {
        const char* quote;
        const char* add;
        double pl;
    } fills[] = {
        {"quote 00005 61.45 61.5 5000 5000\n", "0|00005|10|A1|13|U1|20|SEHK|11|0|4|1000|3|61.5|", 0},
        {"quote 00005 61.65 61.7 5000 5000\n", "0|00005|10|A1|13|U1|20|SEHK|11|0|4|1000|3|61.7|", 0},
        {"quote 00005 62 62.05 5000 5000\n", "0|00005|10|A1|13|U1|20|SEHK|11|1|4|1500|3|62|", 600},
        {"quote TCH280L6 12 12.5 10 10\n", "0|TCH280L6|10|A1|13|U1|20|HKFE|11|0|4|2|3|12.5|", 600},
        {"quote TCH280L6 13 13.5 10 10\n", "0|TCH280L6|10|A1|13|U1|20|HKFE|11|1|4|1|3|13|", 650},
        {"quote HSIZ4 19800 19810 5 5\n", "0|HSIZ4|10|A1|13|U1|20|HKFE|11|0|4|1|3|19810|", 650},
        {"quote HSIZ4 19800 19810 5 5\n", "0|HSIZ4|10|A1|13|U1|20|HKFE|11|1|4|1|3|19800|", 150},
    };
    for (const auto& f : fills) {
        SCOPED_TRACE(f.add);
        ASSERT_TRUE(server.loadFixtureText(f.quote));
        ASSERT_TRUE(ord.fill(f.add));
        EXPECT_NEAR(server.account(QStringLiteral("A1")).value(607).toDouble(), f.pl, 0.005);
    }
}
