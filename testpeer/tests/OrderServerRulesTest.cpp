// Orders the simulated order server does not send straight to the market: inactive, at
// close, stop, fill-and-kill and fill-or-kill, against a quote of 61.45 / 61.5 with 1,000
// on each side.
#include "OrderServerSimulator.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::OrderServerSimulator;

namespace {

class OrderServerRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.loadFixtureText("user U1 A1\nquote 00005 61.45 61.5 1000 1000\n"));
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        socket.connectToHost(QHostAddress::LocalHost, server.ord().port());
        ASSERT_TRUE(socket.waitForConnected(5000));
    }
    // Sends an order command and waits until the server has read it.
    void send(const QByteArray& line) {
        const int before = int(server.commands().size());
        socket.write(line + "\n");
        socket.flush();
        kx2test::waitUntil([&] { return server.commands().size() > before; });
    }
    // Adds an order with its own reference; its number.
    QString add(const QByteArray& pairs) {
        const QByteArray ref = "R" + QByteArray::number(++orders);
        send("add|0|00005|10|A1|11|0|13|U1|20|SEHK|74|" + ref + "|" + pairs);
        for (const auto& r : server.orders())
            if (r.value(74) == QString::fromLatin1(ref))
                return r.value(6);
        return {};
    }
    int status(const QString& no) const { return server.order(no).value(5).toInt(); }
    double filled(const QString& no) const { return server.order(no).value(34).toDouble(); }

    OrderServerSimulator server;
    QTcpSocket socket;
    int orders = 0;
};

}  // namespace

// An internet client's login spells its account as typed ("demo"); the broker's records
// carry DEMO. The order and its fills are the account's as its records spell it, or every
// view that groups by account would show the one account twice.
TEST_F(OrderServerRulesTest, AnOrderNamesItsAccountAsTheAccountsRecordsSpellIt) {
    ASSERT_TRUE(server.loadFixtureText("user U1 A1,DEMO\nitem ACCT_DEMO 10|DEMO|156|500000|\n"));
    const struct {
        const char* typed;
        const char* recorded;
    } cases[] = {{"demo", "DEMO"}, {"Demo", "DEMO"}, {"a1", "A1"}, {"ZZ9", "ZZ9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QByteArray ref = "ACC" + QByteArray(c.typed);
        send("add|0|00005|10|" + QByteArray(c.typed) + "|11|0|13|U1|20|SEHK|74|" + ref + "|4|100|3|61.5|");
        QString no;
        for (const auto& r : server.orders())
            if (r.value(74) == QString::fromLatin1(ref))
                no = r.value(6);
        ASSERT_FALSE(no.isEmpty());
        EXPECT_EQ(server.order(no).value(10).toStdString(), c.recorded);
        server.matchRound();
        ASSERT_EQ(filled(no), 100);
        int fills = 0;
        for (const auto& t : server.trades())
            if (t.value(6) == no) {
                ++fills;
                EXPECT_EQ(t.value(10).toStdString(), c.recorded);
            }
        EXPECT_GT(fills, 0);
    }
}

TEST_F(OrderServerRulesTest, FakAndFokTradeWhatTheQuoteOffers) {
    const struct {
        const char* pairs;
        int status;
        double filled;
    } cases[] = {
        {"4|2000|3|61.5|40|128|", 4, 1000},  // FAK: the offered 1,000, the rest cancelled
        {"4|2000|3|61.5|40|256|", 4, 0},     // FOK: not whole, nothing
        {"4|1000|3|61.5|40|256|", 3, 1000},  // FOK: whole
        {"4|1000|3|61.4|40|128|", 4, 0},     // FAK below the ask
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pairs);
        const QString order = add(c.pairs);
        EXPECT_EQ(status(order), c.status);
        EXPECT_EQ(filled(order), c.filled);
        // A filled order names its last trade, as the completion pop-up needs.
        QString last;
        for (const auto& t : server.trades())
            if (t.value(6) == order)
                last = t.value(8);
        EXPECT_EQ(server.order(order).value(1113), last);
        EXPECT_EQ(last.isEmpty(), c.filled == 0);
    }
}

// A client that lets a quantity of 0 or below through sees it rejected with its reason, as
// a real order server answers, never resting in the book.
TEST_F(OrderServerRulesTest, AnOrderOfNoQuantityIsRejectedWithItsReason) {
    for (const char* pairs : {"4|0|3|61.5|", "4|-5|3|61.5|", "3|61.5|"}) {
        SCOPED_TRACE(pairs);
        const QString order = add(pairs);
        ASSERT_FALSE(order.isEmpty());
        EXPECT_EQ(status(order), -1);
        EXPECT_EQ(server.order(order).value(25), "Invalid quantity");
        EXPECT_EQ(filled(order), 0);
    }
}

// A stored order of the day's file (working, still marked inactive) never trades, however far
// the market crosses it; the desk's activation clears the mark and it fills at the ask.
TEST_F(OrderServerRulesTest, AStoredOrderOfTheDaysFileWaitsUntilActivated) {
    ASSERT_TRUE(server.loadFixtureText(
        "order 6|S1|0|00005|10|A1|11|0|5|1|4|1000|3|61.80|40|32|13|U1|20|SEHK|34|0|\n"));
    server.matchRound();
    EXPECT_EQ(status("S1"), 1);
    EXPECT_EQ(filled("S1"), 0);
    send("change|6|S1|0|00005|10|A1|11|0|4|1000|3|61.80|40|0|13|U1|");
    server.matchRound();
    EXPECT_EQ(status("S1"), 3);
    EXPECT_EQ(filled("S1"), 1000);
}

TEST_F(OrderServerRulesTest, InactiveAtCloseAndStopOrdersWait) {
    const QString inactive = add("4|1000|3|61.5|40|32|");
    const QString atClose = add("4|1000|3|0|489|402653185|440|MOC:|");
    const QString stop = add("4|1000|3|62.5|40|8390656|41|62|");  // up trigger at 62
    server.matchRound();
    EXPECT_EQ(status(inactive), 5);
    EXPECT_EQ(status(atClose), 1);
    EXPECT_EQ(filled(atClose), 0);
    EXPECT_EQ(server.order(atClose).value(440), "MOC:");
    EXPECT_EQ(status(stop), 1);
    EXPECT_EQ(filled(stop), 0);
    // Activated, the inactive order trades at the ask.
    send("activate|6|" + inactive.toLatin1() + "|");
    server.matchRound();
    EXPECT_EQ(status(inactive), 3);
    // The ask reaches the trigger: the stop becomes a limit order at 62.5 and fills.
    server.setQuote("00005", {61.95, 62.0, 1000, 1000});
    server.matchRound();
    EXPECT_EQ(status(stop), 3);
    EXPECT_EQ(filled(atClose), 0);
}

// Moved fills land on an exchange order of the target made for them (also for a parent work
// order that never went to the market), so that no trade names an exchange order of another
// order; the target's own exchange orders keep what they queue and the source's queue nothing
// of what they traded.
TEST_F(OrderServerRulesTest, MovedFillsLandOnAnExchangeOrderOfTheTarget) {
    ASSERT_TRUE(server.loadFixtureText(
        "order     6|F1|0|00005|10|A1|11|0|5|3|4|500|3|61.0|13|U1|20|SEHK|34|500|\n"
        "suborder  7|EF1|6|F1|0|00005|10|A1|11|0|5|3|4|500|3|61.0|13|U1|20|SEHK|34|500|\n"
        "trade     8|TF1|7|EF1|6|F1|0|00005|10|A1|11|0|5|3|4|500|3|61.0|13|U1|20|SEHK|\n"
        "order     6|P1|0|00005|10|A1|11|0|5|1|4|2000|3|61.0|489|268435457|13|U1|20|SEHK|34|0|\n"));
    const QString working = add("4|2000|3|61|");
    for (const auto& [source, target] : {std::pair<QString, QString>{"F1", working}, {working, "P1"}}) {
        SCOPED_TRACE((source + ">" + target).toStdString());
        send("trdMove|15|" + source.toLatin1() + "|6|" + target.toLatin1() + "|13|U1|");
        EXPECT_EQ(filled(source), 0);
        EXPECT_EQ(filled(target), 500);
        int moved = 0;
        for (const auto& t : server.trades()) {
            EXPECT_NE(t.value(6), source);
            if (t.value(6) != target)
                continue;
            ++moved;
            const auto exch = server.exchOrder(t.value(7));
            EXPECT_EQ(exch.value(6), target) << t.value(7).toStdString();
            EXPECT_EQ(exch.value(34).toDouble(), 500);
        }
        EXPECT_EQ(moved, 1);
    }
    // F1's exchange order traded all it had: nothing of it is left in the market; the working
    // order's own exchange order still queues its 2,000.
    EXPECT_EQ(server.exchOrder("EF1").value(4).toDouble(), 0);
    EXPECT_EQ(server.exchOrder("EF1").value(5), "4");
    for (const auto& r : server.orders())
        if (r.value(6) == working)
            EXPECT_EQ(r.value(5).toInt(), 1);  // its fills went on to P1
}

// An order worth more than its user's approval limit (the user's APPROVALLIMIT risk attribute
// of the fixture, its user spelled either way) waits for approval; one within it works.
TEST(OrderServerApprovalLimit, OrdersAboveTheUsersLimitWaitForApproval) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A1\nquote 00005 61.45 61.5 1000 1000\n"
        "query LoadRiskManAttributeValue 200|ORD|201|13|202|u1|203|APPROVALLIMIT|204|100000|\n"));
    ASSERT_TRUE(server.listen());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.ord().port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    const struct {
        const char* user;
        const char* qtyAndPrice;
        int status;
    } cases[] = {
        {"U1", "4|1000|3|50|", 1},  // 50,000
        {"U1", "4|2000|3|50|", 1},  // 100,000: at the limit
        {"U1", "4|2002|3|50|", 8},  // 100,100
        {"U2", "4|4000|3|50|", 1},  // a user without a limit
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qtyAndPrice);
        const QByteArray ref = "L" + QByteArray::number(++n);
        const int before = int(server.commands().size());
        socket.write("add|0|00005|10|A1|11|0|13|" + QByteArray(c.user) + "|20|SEHK|74|" + ref + "|" + c.qtyAndPrice + "\n");
        socket.flush();
        ASSERT_TRUE(kx2test::waitUntil([&] { return server.commands().size() > before; }));
        QString status;
        for (const auto& r : server.orders())
            if (r.value(74) == QString::fromLatin1(ref))
                status = r.value(5);
        EXPECT_EQ(status.toInt(), c.status);
    }
}

// A fill moves the account's item and its currency item alike; a currency item that did not
// exist before starts from the account's figures, not from nothing. A back-office change of
// one attribute leaves the others as they were.
TEST_F(OrderServerRulesTest, AFillMovesTheAccountAndItsCurrencyItem) {
    ASSERT_TRUE(server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"));
    const QString order = add("4|1000|3|61.5|");
    server.matchRound();
    ASSERT_EQ(status(order), 3);
    const QList<OrderServerSimulator::Record> currency = server.recordsOf(QStringLiteral("ACCT_A1_HKD"));
    ASSERT_EQ(currency.size(), 1);
    for (const OrderServerSimulator::Record& r : {server.account(QStringLiteral("A1")), currency.first()}) {
        EXPECT_DOUBLE_EQ(r.value(156).toDouble(), 438500);
        EXPECT_DOUBLE_EQ(r.value(155).toDouble(), 938500);
        EXPECT_DOUBLE_EQ(r.value(998).toDouble(), 61500);
    }
    server.setAccountAttribute(QStringLiteral("A1"), 445, QStringLiteral("150000"));
    EXPECT_EQ(server.account(QStringLiteral("A1")).value(445), "150000");
    EXPECT_DOUBLE_EQ(server.account(QStringLiteral("A1")).value(156).toDouble(), 438500);
}

// A figure the risk desk sets on an account (its margin call) reaches the currency item of
// the account's own currency too, which a program that keeps currencies follows.
TEST_F(OrderServerRulesTest, AnAccountAttributeReachesItsCurrencyItem) {
    ASSERT_TRUE(server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"));
    add("4|1000|3|61.5|");
    server.matchRound();
    server.setAccountAttribute(QStringLiteral("A1"), 996, QStringLiteral("-8000.00"));
    EXPECT_EQ(server.account(QStringLiteral("A1")).value(996), "-8000.00");
    EXPECT_EQ(server.recordsOf(QStringLiteral("ACCT_A1_HKD")).value(0).value(996), "-8000.00");
    EXPECT_DOUBLE_EQ(server.recordsOf(QStringLiteral("ACCT_A1_HKD")).value(0).value(156).toDouble(), 438500);
}

// One book-keeping per account, worked by hand from the fee table and contract sizes: a
// future takes margin (12% of its value) and pays the charges and, when closed, its realised
// P&L, never its value; a bought option pays its premium times the contract size and is
// held at it in the market value.
TEST_F(OrderServerRulesTest, FillsMoveCashByTheirInstrumentsOwnRules) {
    ASSERT_TRUE(
        server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"
                               "quote HSIZ4 19800 19810 5 5\nquote TCH280L6 12 12.5 10 10\n"));
    ASSERT_TRUE(server.loadChargesText(
        "HKFE 402 0 30\nHKFE 404 0 0.54\nHKFE 421 0 10\nHKFE margin 0.12 0.1\n"));
    const QHash<QString, QHash<int, QString>> data{{"HSIZ4", {{22, "2"}, {504, "50"}}},
                                                   {"TCH280L6", {{22, "3"}, {504, "100"}}}};
    server.instrumentValue = [&data](const QString& symbol, int id) {
        return data.value(symbol).value(id);
    };
    const auto figures = [&] {
        const auto r = server.account(QStringLiteral("A1"));
        return std::vector<double>{r.value(156).toDouble(), r.value(155).toDouble(),
                                   r.value(998).toDouble(), r.value(604).toDouble(),
                                   r.value(606).toDouble(), r.value(607).toDouble()};
    };
    const auto expectFigures = [&](const std::vector<double>& expected) {
        const std::vector<double> seen = figures();
        static const char* const names[] = {"cash",   "limit",       "market value",
                                            "margin", "maintenance", "P&L"};
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(seen[i], expected[i], 0.005) << names[i];
    };
    const auto addOn = [&](const char* symbol, const QByteArray& pairs) {
        send("add|0|" + QByteArray(symbol) + "|10|A1|13|U1|20|HKFE|" + pairs);
        server.matchRound();
    };
    const double fees = 40.54;
    // Bought 1 HSIZ4 at the ask of 19,810: margin 0.12 x 19,810 x 50 = 118,860 held.
    addOn("HSIZ4", "11|0|4|1|3|19810|");
    expectFigures({500000 - fees, 1000000 - fees - 118860, 0, 118860, 99050, 0});
    // Sold at the bid of 19,800: (19,800 - 19,810) x 50 = -500 realised, the margin freed.
    addOn("HSIZ4", "11|1|4|1|3|19800|");
    expectFigures({500000 - 2 * fees - 500, 1000000 - 2 * fees - 500, 0, 0, 0, -500});
    // Bought 2 calls at 12.5, 100 shares each: 2,500 of premium, no margin; the calls are
    // held at that value in the market value.
    addOn("TCH280L6", "11|0|4|2|3|12.5|");
    expectFigures({500000 - 3 * fees - 500 - 2500, 1000000 - 3 * fees - 500 - 2500, 2500, 0, 0, -500});
}

// An order is charged once on what it filled, as its confirmation states it, however many
// fills it takes: 800 00005 at 61.25 filled 400 and 400 pay 0.25 % of 49,000 = 122.50 (not the
// minimum of 100 twice); 2 HSIZ4 filled 1 and 1 pay the exchange's 40.54 an order once.
TEST_F(OrderServerRulesTest, AnOrderFilledInPartsIsChargedOnceOnItsValue) {
    ASSERT_TRUE(
        server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|\n"
                               "quote 00005 61.2 61.25 400 400\nquote HSIZ4 19800 19810 1 1\n"));
    ASSERT_TRUE(server.loadChargesText(
        "SEHK 402 0.0025 100\nHKFE 402 0 30\nHKFE 404 0 0.54\nHKFE 421 0 10\n"
        "HKFE margin 0.12 0.1\n"));
    const QHash<QString, QHash<int, QString>> data{
        {"HSIZ4", {{22, "2"}, {504, "50"}, {20, "HKFE"}}}};
    server.instrumentValue = [&data](const QString& symbol, int id) {
        return data.value(symbol).value(id);
    };
    const auto cash = [&] { return server.account(QStringLiteral("A1")).value(156).toDouble(); };
    // What the order's image states it was charged so far ("402" and "netFee" of its extra
    // attributes), for the program's views of it.
    const auto stated = [&](const QString& no, const QString& name) {
        for (const QString& e : server.order(no).value(487).split(u','))
            if (e.startsWith(name + u'='))
                return e.mid(name.size() + 1).toDouble();
        return -1.0;
    };
    const QString stock = add("4|800|3|61.25|");
    server.matchRound();
    EXPECT_DOUBLE_EQ(filled(stock), 400);
    EXPECT_NEAR(cash(), 500000 - 400 * 61.25 - 100, 0.005);  // the first part pays the minimum
    EXPECT_NEAR(stated(stock, "402"), 100, 0.005);
    server.matchRound();
    EXPECT_DOUBLE_EQ(filled(stock), 800);
    EXPECT_NEAR(cash(), 500000 - 800 * 61.25 - 122.50, 0.005);
    EXPECT_NEAR(stated(stock, "402"), 122.50, 0.005);
    EXPECT_NEAR(stated(stock, "netFee"), 0, 0.005);
    const QString future = add("0|HSIZ4|10|A1|13|U1|20|HKFE|11|0|4|2|3|19810|");
    server.matchRound();
    EXPECT_DOUBLE_EQ(filled(future), 1);
    EXPECT_NEAR(stated(future, "402"), 30, 0.005);
    EXPECT_NEAR(stated(future, "netFee"), 0.54 + 10, 0.005);
    server.matchRound();
    EXPECT_DOUBLE_EQ(filled(future), 2);
    EXPECT_NEAR(cash(), 500000 - 800 * 61.25 - 122.50 - 40.54, 0.005);
    EXPECT_NEAR(stated(future, "402"), 30, 0.005);
    EXPECT_NEAR(stated(future, "netFee"), 0.54 + 10, 0.005);
}

// Stamp duty is charged in whole dollars, the next at or above the value x rate, as the
// program's fee calculator charges it; a value whose duty is a whole number pays just that.
TEST_F(OrderServerRulesTest, StampDutyIsChargedInWholeDollarsRoundedUp) {
    ASSERT_TRUE(server.loadChargesText("SEHK 403 0.001 1\n"));
    const struct {
        const char* price;
        double duty;
    } cases[] = {{"5.11", 6}, {"13", 13}, {"13.001", 14}, {"0.5", 1}};
    double cash = 500000;
    ASSERT_TRUE(server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        const double price = QByteArray(c.price).toDouble();
        ASSERT_TRUE(server.loadFixtureText("quote 00005 " + QByteArray(c.price) + " " + c.price + " 1000 1000\n"));
        send("add|0|00005|10|A1|13|U1|20|SEHK|11|0|4|1000|3|" + QByteArray(c.price) + "|");
        server.matchRound();
        cash -= 1000 * price + c.duty;
        EXPECT_NEAR(server.account(QStringLiteral("A1")).value(156).toDouble(), cash, 0.005);
    }
}

// A margin simulation run answers with the account as the run's orders would leave it, worked
// by hand as the fills above: 2 HSIZ4 bought at 19,810 hold 0.12 x 19,810 x 50 x 2 = 237,720
// of margin (198,100 maintenance) and pay 40.54 of charges; 1,000 00005 bought at 61.50 pay
// 61,500 from cash into the market value. The run books nothing: a second run answers the
// same, and a real fill afterwards holds the margin of its own contract only.
TEST_F(OrderServerRulesTest, AMarginSimulationAnswersFromItsOrdersAndBooksNothing) {
    ASSERT_TRUE(
        server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"
                               "quote HSIZ4 19800 19810 5 5\n"));
    ASSERT_TRUE(server.loadChargesText(
        "HKFE 402 0 30\nHKFE 404 0 0.54\nHKFE 421 0 10\nHKFE margin 0.12 0.1\n"));
    const QHash<QString, QHash<int, QString>> data{{"HSIZ4", {{22, "2"}, {504, "50"}}}};
    server.instrumentValue = [&data](const QString& symbol, int id) {
        return data.value(symbol).value(id);
    };
    ASSERT_TRUE(server.listenMargin());
    QTcpSocket margin;
    margin.connectToHost(QHostAddress::LocalHost, server.margin().port());
    ASSERT_TRUE(margin.waitForConnected(5000));
    QList<OrderServerSimulator::Record> answers;
    server.onSimulatedAccount = [&](const QString& item, const QByteArray& pairs) {
        EXPECT_EQ(item, "ACCTSIM_A1");
        const QList<QByteArray> f = pairs.split('|');
        OrderServerSimulator::Record r;
        for (qsizetype i = 0; i + 1 < f.size(); i += 2)
            r.insert(f.at(i).toInt(), QString::fromLatin1(f.at(i + 1)));
        answers << r;
    };
    const auto simulate = [&](const QByteArray& run) {
        const QByteArray header = "455|" + run + "|10|A1|13|U1|4|2|";
        margin.write("beginsim|" + header + "\n" +
                     "simmargin|0|HSIZ4|10|A1|11|0|4|2|3|19810|13|U1|20|HKFE|455|" + run + "|\n" +
                     "simmargin|0|00005|10|A1|11|0|4|1000|3|61.5|13|U1|20|SEHK|455|" + run + "|\n" +
                     "endsim|" + header + "\n");
        margin.flush();
        const qsizetype before = answers.size();
        EXPECT_TRUE(kx2test::waitUntil([&] { return answers.size() > before; }));
    };
    const struct {
        int id;
        const char* name;
        double expected;
    } figures[] = {{156, "cash", 500000 - 40.54 - 61500},
                   {155, "limit", 1000000 - 40.54 - 237720 - 61500},
                   {998, "market value", 61500},
                   {604, "margin", 237720},
                   {606, "maintenance", 198100}};
    for (const QByteArray run : {QByteArray("S1"), QByteArray("S2")}) {
        SCOPED_TRACE(run.constData());
        simulate(run);
        ASSERT_FALSE(answers.isEmpty());
        EXPECT_EQ(answers.last().value(455), QString::fromLatin1(run));
        for (const auto& f : figures)
            EXPECT_NEAR(answers.last().value(f.id).toDouble(), f.expected, 0.005) << f.name;
    }
    // The live account is untouched, and a real fill of one contract holds its own margin.
    EXPECT_DOUBLE_EQ(server.account(QStringLiteral("A1")).value(156).toDouble(), 500000);
    send("add|0|HSIZ4|10|A1|13|U1|20|HKFE|11|0|4|1|3|19810|");
    server.matchRound();
    EXPECT_NEAR(server.account(QStringLiteral("A1")).value(604).toDouble(), 118860, 0.005);
}

// A fill in US dollars of a Hong Kong dollar account is worked out in dollars (its value and
// its charges) on the account's dollar item, and reaches the account's totals at the rate.
// By hand: bought 100 at the ask of 88.50 = 8,850.00 plus the minimum commission of 100 =
// 8,950.00 dollars, 69,810.00 at 7.80 (market value 69,030.00); sold 40 at the bid of 88.45
// = 3,538.00 less 100 = 3,438.00 dollars, 26,816.40 (market value 27,596.40 less).
TEST_F(OrderServerRulesTest, AFillInAnotherCurrencyMovesThatCurrencyAndTheTotalsAtTheRate) {
    ASSERT_TRUE(server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"
                                       "rate USD 7.80\nquote 09988 88.45 88.5 1000 1000\n"));
    ASSERT_TRUE(server.loadChargesText("SEHK 402 0.0025 100\n"));
    const struct {
        const char* pairs;
        double usd, cash, limit, marketValue;
    } steps[] = {
        {"11|0|4|100|3|88.5|", -8950, 500000 - 69810, 1000000 - 69810, 69030},
        {"11|1|4|40|3|88.45|", -8950 + 3438, 500000 - 69810 + 26816.4, 1000000 - 69810 + 26816.4,
         69030 - 27596.4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pairs);
        send("add|0|09988|10|A1|13|U1|20|SEHK|23|USD|" + QByteArray(step.pairs));
        server.matchRound();
        const auto usd = server.recordsOf(QStringLiteral("ACCT_A1_USD")).value(0);
        EXPECT_NEAR(usd.value(156).toDouble(), step.usd, 0.005);
        const auto total = server.account(QStringLiteral("A1"));
        EXPECT_NEAR(total.value(156).toDouble(), step.cash, 0.005);
        EXPECT_NEAR(total.value(155).toDouble(), step.limit, 0.005);
        EXPECT_NEAR(total.value(998).toDouble(), step.marketValue, 0.005);
        // The Hong Kong dollar item holds nothing of it.
        EXPECT_FALSE(server.hasItem(QStringLiteral("ACCT_A1_HKD")));
    }
}

// An account's own currency before anything started it is what of the account's money and
// limit its other currencies do not hold: C3 keeps 8,000 US dollars (62,400 at 7.80) and a
// trading limit of 150,000, so its Hong Kong dollars hold no cash and the whole limit, and its
// first Hong Kong dollar fill moves them from there (100 00005 at 61.50 and the minimum 100).
// An account whose balance row names the currency starts from that row.
TEST_F(OrderServerRulesTest, AnAccountsOwnCurrencyHoldsWhatItsOtherCurrenciesDoNot) {
    ASSERT_TRUE(server.loadFixtureText("user U3 C3,A2\n"
                                       "item ACCT_C3 10|C3|156|62400.00|186|62400.00|155|150000.00|185|150000.00|\n"
                                       "query LoadCurrencyBal 13|U3|10|C3|23|USD|186|8000|156|8000|185|0|\n"
                                       "item ACCT_A2 10|A2|156|300000.00|186|300000.00|155|1000000.00|185|1000000.00|\n"
                                       "query LoadCurrencyBal 13|U3|10|A2|23|HKD|186|300000|156|300000|185|1000000|\n"
                                       "rate USD 7.80\n"));
    ASSERT_TRUE(server.loadChargesText("SEHK 402 0.0025 100\n"));
    const auto hkd = [this](const char* account, int id) {
        return server.recordsOf(QStringLiteral("ACCT_%1_HKD").arg(QLatin1String(account))).value(0).value(id).toDouble();
    };
    const struct {
        const char* account;
        double cash, startCash, limit, startLimit;
    } starts[] = {{"C3", 0, 0, 150000, 150000}, {"A2", 300000, 300000, 1000000, 1000000}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.account);
        EXPECT_NEAR(hkd(start.account, 156), start.cash, 0.005);
        EXPECT_NEAR(hkd(start.account, 186), start.startCash, 0.005);
        EXPECT_NEAR(hkd(start.account, 155), start.limit, 0.005);
        EXPECT_NEAR(hkd(start.account, 185), start.startLimit, 0.005);
    }
    send("add|0|00005|10|C3|11|0|13|U3|20|SEHK|23|HKD|4|100|3|61.5|");
    server.matchRound();
    ASSERT_TRUE(server.hasItem(QStringLiteral("ACCT_C3_HKD")));
    EXPECT_NEAR(hkd("C3", 156), -6250, 0.005);
    EXPECT_NEAR(hkd("C3", 155), 150000 - 6250, 0.005);
    EXPECT_NEAR(hkd("C3", 185), 150000, 0.005);
    EXPECT_NEAR(server.account(QStringLiteral("C3")).value(156).toDouble(), 62400 - 6250, 0.005);
}

// The account's totals are its currencies' money at the rate in force: a rate that moves
// works the converted figures again from the currency items, a fill in dollars is converted
// at the rate of its moment, and the yen, kept apart, never reach the totals. By hand: A1
// holds 344,000 HKD, 20,000 USD and 1,500,000 JPY, its item 344,000 + 20,000 x 7.80 =
// 500,000. At 7.81 the cash is 500,200; a buy of 100 09988 at 88.50 with the minimum 100
// commission (8,950 dollars) takes 8,950 x 7.81 = 69,899.50 and adds 8,850 x 7.81 =
// 69,118.50 of market value and of bought value; back at 7.80 the dollars (11,050 cash, 8,850
// of market and bought value) count at 7.80: 344,000 + 86,190 = 430,190 cash, 69,030 market
// value.
TEST_F(OrderServerRulesTest, TheTotalsFollowTheRateOfTheCurrenciesTheyConvert) {
    ASSERT_TRUE(server.loadFixtureText(
        "item ACCT_A1 10|A1|156|500000.00|155|800000.00|998|0.00|991|0.00|\n"
        "query LoadCurrencyInfo 200|UnConvertCur|201|JPY|\n"
        "query LoadCurrencyBal 13|U1|10|A1|23|HKD|186|344000|156|344000|185|800000|\n"
        "query LoadCurrencyBal 13|U1|10|A1|23|USD|186|20000|156|20000|185|0|\n"
        "query LoadCurrencyBal 13|U1|10|A1|23|JPY|186|1500000|156|1500000|185|0|\n"
        "rate USD 7.80\nrate JPY 0.0532\nquote 09988 88.45 88.5 1000 1000\n"));
    ASSERT_TRUE(server.loadChargesText("SEHK 402 0.0025 100\n"));
    QStringList published;
    server.onPublished = [&published](const QString& name, const OrderServerSimulator::Record&) {
        published << name;
    };
    const struct {
        const char* step;
        double cash, limit, marketValue, bought;
    } steps[] = {
        {"USD= 7.81", 500200, 800000, 0, 0},
        {"JPY= 0.0535", 500200, 800000, 0, 0},
        {"buy 100 09988", 500200 - 69899.5, 800000 - 69899.5, 69118.5, 69118.5},
        {"sell 100 of a yen stock", 500200 - 69899.5, 800000 - 69899.5, 69118.5, 69118.5},
        {"USD= 7.80", 430190, 800000 - 69810, 69030, 69030},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        published.clear();
        const QString what = QString::fromLatin1(step.step);
        if (what.startsWith(QLatin1String("buy"))) {
            send("add|0|09988|10|A1|13|U1|20|SEHK|23|USD|11|0|4|100|3|88.5|");
            server.matchRound();
        } else if (what.startsWith(QLatin1String("sell"))) {
            // A sale in yen: the yen item takes its 250,000 less 625 commission, the totals
            // nothing.
            server.setQuote(QStringLiteral("07203"), {2500, 2501, 1000, 1000});
            send("add|0|07203|10|A1|13|U1|20|SEHK|23|JPY|11|1|4|100|3|2500|");
            server.matchRound();
            EXPECT_NEAR(
                server.recordsOf(QStringLiteral("ACCT_A1_JPY")).value(0).value(156).toDouble(),
                1500000 + 250000 - 625, 0.005);
        } else {
            const QStringList rate = what.split(u' ');
            server.pushItem(rate.at(0), "3|" + rate.at(1).toLatin1() + "|");
            // Told again to whoever follows the account, once the rate moved it.
            EXPECT_EQ(published.contains(QStringLiteral("ACCT_A1")),
                      rate.at(0) == QLatin1String("USD="));
        }
        const auto total = server.account(QStringLiteral("A1"));
        EXPECT_NEAR(total.value(156).toDouble(), step.cash, 0.005);
        EXPECT_NEAR(total.value(155).toDouble(), step.limit, 0.005);
        EXPECT_NEAR(total.value(998).toDouble(), step.marketValue, 0.005);
        EXPECT_NEAR(total.value(991).toDouble(), step.bought, 0.005);
    }
}

// Every command is told as it came, with nothing but the password's value changed.
TEST_F(OrderServerRulesTest, EachCommandIsToldWithItsPasswordMasked) {
    QList<QByteArray> told;
    server.onCommand = [&told](const QByteArray& line) { told << line; };
    const QString no = add("4|1000|3|60|510|secret|");
    send("change|6|" + no.toLatin1() + "|13|U1|40|32|");
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told.at(0).startsWith("add|0|00005|10|A1|")) << told.at(0).constData();
    EXPECT_TRUE(told.at(0).contains("|510|***|")) << told.at(0).constData();
    EXPECT_FALSE(told.at(0).contains("secret"));
    EXPECT_EQ(told.at(1), "change|6|" + no.toLatin1() + "|13|U1|40|32|");
    for (const auto& [line, masked] : std::initializer_list<std::pair<QByteArray, QByteArray>>{
             {"cancel|6|O1|510|pw|13|U1|", "cancel|6|O1|510|***|13|U1|"},
             {"cancel|6|O1|510|", "cancel|6|O1|510|"},
             {"cancel|6|O1|510||510|b|", "cancel|6|O1|510||510|***|"},
             {"reset|6|O1|", "reset|6|O1|"},
         })
        EXPECT_EQ(OrderServerSimulator::withoutPassword(line), masked) << line.constData();
}

// Every account of the demo's users starts from its own cash, trading limit and market value:
// an account without its item would show zeros in the position views and count a fill's
// money from nothing.
TEST(DemoAccounts, EveryUsersAccountHoldsItsStartingFigures) {
    OrderServerSimulator server;
    QString error;
    ASSERT_TRUE(server.loadFixture(QStringLiteral(KX2_REPO_DIR "/demo/orders.txt"), &error)) << error.toStdString();
    for (const char* account : {"A1", "A2", "F1", "M1", "M1-1", "M1-2"}) {
        const auto item = server.account(QLatin1String(account));
        EXPECT_GT(item.value(156).toDouble(), 0) << account;
        EXPECT_GT(item.value(155).toDouble(), 0) << account;
        EXPECT_FALSE(item.value(998).isEmpty()) << account;
    }
}

// The demo's futures account holds its trading limit on its account item: closing 3 of its
// copper frees the sale's value less the charges on top of the 2,000,000 it starts from,
// where an account without its item would count from nothing.
TEST(DemoAccounts, AFuturesCloseMovesF1sLimitFromItsStartingFigure) {
    OrderServerSimulator server;
    server.setMatchInterval(0);
    QString error;
    ASSERT_TRUE(server.loadFixture(QStringLiteral(KX2_REPO_DIR "/demo/orders.txt"), &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(server.account(QStringLiteral("F1")).value(155).toDouble(), 2000000);
    ASSERT_TRUE(server.loadFixtureText("quote CU2501 74280 74300 10 10\n"
                                       "order 6|OCU|0|CU2501|10|F1|11|1|5|1|4|3|3|74280|12|4|13|FUTURES|20|SHFE|34|0|\n",
                                       &error))
        << error.toStdString();
    server.matchRound();
    ASSERT_EQ(server.order(QStringLiteral("OCU")).value(5), "3");
    const double limit = server.account(QStringLiteral("F1")).value(155).toDouble();
    EXPECT_GT(limit, 2000000);
    EXPECT_LE(limit, 2000000 + 3 * 74280.0);
}

// The back office takes a cash or stock instruction as an order that waits for its settle
// round; a completed cash one moves the account's cash in its currency and, at the rate,
// on the account.
// A settled withdrawal takes its amount from the account's cash and from its trading limit,
// in the account's item and in its currency item alike.
TEST_F(OrderServerRulesTest, ASettledWithdrawalLowersTheCashAndTheTradingLimit) {
    ASSERT_TRUE(server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|\n"
                                       "item ACCT_A1_HKD 10|A1|23|HKD|156|500000.00|155|1000000.00|\n"));
    send("depositcash|0|HKD|3|10000|4|1|10|A1|11|0|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
         "23|HKD|74|P:REF|487|ORDERREF=9|");
    server.settleRound();
    for (const OrderServerSimulator::Record& r : {server.account(QStringLiteral("A1")), server.recordsOf("ACCT_A1_HKD").value(0)}) {
        EXPECT_EQ(r.value(156), "490000.00");
        EXPECT_EQ(r.value(155), "990000.00");
    }
}

TEST_F(OrderServerRulesTest, SettlementRequestsWaitForTheSettleRoundThenMoveTheCash) {
    ASSERT_TRUE(server.loadFixtureText("item ACCT_A1 10|A1|156|500000.00|\n"
                                       "item ACCT_A1_USD 10|A1|23|USD|156|20000.00|\n"
                                       "rate USD 7.80\n"));
    const struct {
        const char* line;
        const char* usd;      // A1's dollars after the round
        const char* account;  // A1's cash after the round, in HKD
    } cases[] = {
        {"depositcash|0|HKD|3|10000|4|1|10|A1|11|0|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
         "23|USD|74|P:REF|487|ORDERREF=1|",
         "10000.00", "422000.00"},
        {"depositcash|0|HKD|3|500.5|4|1|10|A1|11|1|13|U1|20|MANU|40|2105344|490|1|400|S|"
         "23|USD|74|P:REF|487|ORDERREF=2|",
         "10500.50", "425903.90"},
        // Stock moves no cash.
        {"depositsecurity|0|00005|3|0|4|2000|10|A1|11|0|13|U1|20|MANU|40|2105344|490|2|400|S|"
         "5|5|74|P:REF|487|ORDERREF=3|",
         "10500.50", "425903.90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        send(c.line);
        QString no;
        for (const auto& r : server.orders())
            if (r.value(487) == QString::fromLatin1(c.line).section("|487|", 1).section('|', 0, 0))
                no = r.value(6);
        ASSERT_FALSE(no.isEmpty());
        // Waiting: in the status the line names, pending without one.
        const QString asked = QString::fromLatin1(c.line).contains("|5|5|") ? "5" : "1";
        EXPECT_EQ(server.order(no).value(5), asked);
        server.settleRound();
        EXPECT_EQ(server.order(no).value(5), "3");
        EXPECT_EQ(server.recordsOf("ACCT_A1_USD").value(0).value(156), c.usd);
        EXPECT_EQ(server.account("A1").value(156), c.account);
    }
}

// Every trade of the demo day names an exchange order of its own order and account: the
// accounts the fixture generates before its own orders are read never take a number the
// fixture uses later (their fills landed on A1's and A2's orders).
TEST(DemoAccounts, EveryTradeBelongsToTheExchangeOrderOfItsOwnOrder) {
    OrderServerSimulator server;
    QString error;
    ASSERT_TRUE(server.loadFixture(QStringLiteral(KX2_REPO_DIR "/demo/orders.txt"), &error)) << error.toStdString();
    int checked = 0;
    for (const auto& trade : server.trades()) {
        const auto exch = server.exchOrder(trade.value(7));
        if (exch.isEmpty())
            continue;  // a trade the fixture gives without its exchange order
        EXPECT_EQ(exch.value(6), trade.value(6)) << trade.value(8).toStdString() << " " << trade.value(7).toStdString();
        EXPECT_EQ(exch.value(10), trade.value(10)) << trade.value(8).toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// Orders whose numbers differ in their first letter only (the demo's OE1, another client's
// LE1) each get an exchange order of their own: a trade hangs on its own order's exchange
// order, so a program that finds the order through it books the trade to the right account
// and symbol.
TEST_F(OrderServerRulesTest, OrdersDifferingInTheirFirstLetterShareNoExchangeOrder) {
    ASSERT_TRUE(server.loadFixtureText("quote 00939 5.10 5.11 5000 5000\n"
                                       "order 6|OE1|0|00005|10|A1|11|0|5|1|4|1000|3|61.5|13|U1|20|SEHK|34|0|\n"
                                       "order 6|LE1|0|00939|10|A2|11|0|5|1|4|2000|3|5.11|13|U1|20|SEHK|34|0|\n"));
    server.matchRound();
    QMap<QString, QString> exchangeOf;  // order -> the exchange order its trades hang on
    for (const auto& t : server.trades()) {
        const QString order = t.value(6);
        if (order != QLatin1String("OE1") && order != QLatin1String("LE1"))
            continue;
        EXPECT_TRUE(!exchangeOf.contains(order) || exchangeOf.value(order) == t.value(7)) << order.toStdString();
        exchangeOf.insert(order, t.value(7));
    }
    ASSERT_EQ(exchangeOf.size(), 2) << "both orders filled";
    EXPECT_NE(exchangeOf.value("OE1"), exchangeOf.value("LE1"));
    // The first to reach the market keeps the usual number, the other the whole order number.
    EXPECT_TRUE(exchangeOf.values().contains(QStringLiteral("EE1")));
}

// A sale of shares past what the account holds, less what its working sales already offer, is
// refused as a short sale (-5), which brings up the client's short-sell question; a sale marked
// short, the user's resend for approval and every purchase pass.
TEST_F(OrderServerRulesTest, ASalePastTheHoldingIsRefusedAsAShortSaleUntilConfirmed) {
    server.refuseUncoveredSales = true;
    ASSERT_TRUE(
        server.loadFixtureText("query LoadBODPosition 13|U1|10|A1|0|00005|4|300|470|0|115|60|\n"));
    const struct {
        const char* what;
        const char* pairs;  // resting sales at 62, above the bid
        bool refused;
    } cases[] = {
        {"within the 300 held", "11|1|4|200|3|62|", false},
        {"past the 100 the working sale leaves", "11|1|4|200|3|62|", true},
        {"resent for approval", "11|1|4|200|3|62|5|5|", false},
        {"marked a short sale", "11|1|4|100|3|62|101|1|", false},
        {"a purchase", "11|0|4|500|3|61|", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype refusedBefore = server.refusedOrders().size();
        const QString order = add(c.pairs);
        EXPECT_EQ(order.isEmpty(), c.refused);
        ASSERT_EQ(server.refusedOrders().size(), refusedBefore + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(server.refusedOrders().last().value(39), "-5");
            EXPECT_EQ(server.refusedOrders().last().value(25),
                      "Short sell: the account holds 100 to sell");
        }
    }
}
