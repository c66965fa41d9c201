// SEHK manual trades on the simulated order server: reported trades and their exchange
// orders go out on the exchange's feed, a booking takes its trade's exchange order, the legs
// of a cross trade fill together, reject and modify change the reported trade, and the AE
// queries answer the day's rows.
#include "OrderServerSimulator.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QSet>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::OrderServerSimulator;

namespace {

class OrderServerManualTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.loadFixtureText("user U1 A1,B1\nquote 00005 50.2 50.25 1000 1000\n"));
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        for (QTcpSocket* s : {&ord, &feed, &its}) {
            const quint16 port = s == &ord ? server.ord().port()
                                 : s == &feed ? server.orddds().port()
                                              : server.its().port();
            s->connectToHost(QHostAddress::LocalHost, port);
            ASSERT_TRUE(s->waitForConnected(5000));
        }
        for (const char* name : {"SUBORDER_SEHK", "TRADE_SEHK"})
            feed.write(QByteArray("open|") + name + "|" + name + "|mode|both|\n");
        feed.flush();
        readFeed();
    }
    QByteArray readFeed() {
        QByteArray all;
        kx2test::waitUntil([&] { return all += feed.readAll(), false; }, 300);
        return all;
    }
    void send(const QByteArray& line) {
        const int before = int(server.commands().size());
        ord.write(line + "\n");
        ord.flush();
        kx2test::waitUntil([&] { return server.commands().size() > before; });
    }
    OrderServerSimulator::Record orderByRef(const QString& ref) const {
        for (const auto& r : server.orders())
            if (r.value(74) == ref)
                return r;
        return {};
    }
    OrderServerSimulator::Record manualTrade(const QString& no) const {
        for (const auto& t : server.manualTrades())
            if (t.value(8) == no)
                return t;
        return {};
    }

    OrderServerSimulator server;
    QTcpSocket ord, feed, its;
};

}  // namespace

TEST_F(OrderServerManualTest, AReportedTradeGoesOutWithAnExchangeOrderThatABookingTakes) {
    const QString no = server.reportManualTrade({{8, "5021"}, {43, "1"}, {11, "0"}});
    EXPECT_EQ(no, "5021");
    const QByteArray reported = readFeed();
    EXPECT_TRUE(reported.contains("|8|5021|") && reported.contains("|43|1|")) << reported.constData();
    const QString exchNo = manualTrade("5021").value(7);
    EXPECT_TRUE(server.manualExch(exchNo).value(6).isEmpty()) << "no order owns it yet";

    // 393216 = 0x60000, the booking flag.
    send("add|0|00005|3|50.25|4|400|10|A1|11|0|13|U1|20|SEHK|40|393216|74|BK:5021.|");
    const OrderServerSimulator::Record booking = orderByRef("BK:5021.");
    ASSERT_FALSE(booking.isEmpty());
    EXPECT_EQ(booking.value(5), "3") << "a booking fills at once";
    EXPECT_EQ(server.manualExch(exchNo).value(6), booking.value(6));
    const QByteArray after = readFeed();
    EXPECT_TRUE(after.contains(("|6|" + booking.value(6) + "|").toLatin1())) << after.constData();
    // The exchange's trade is the booking's one fill: no second trade of the same 400 shares
    // under the booking order, on the feed or in the day's trades.
    QStringList under;
    for (const auto& t : server.trades())
        if (t.value(6) == booking.value(6))
            under << t.value(8) + u':' + t.value(4) + u':' + t.value(10);
    EXPECT_EQ(under, QStringList{"5021:400:A1"});
    QSet<QByteArray> fedTrades;
    for (const QByteArray& line : after.split('\n'))
        if (line.contains(("|6|" + booking.value(6) + "|").toLatin1()) && line.contains("|8|")) {
            const int at = line.indexOf("|8|") + 3;
            fedTrades << line.mid(at, line.indexOf('|', at) - at);
        }
    EXPECT_EQ(fedTrades, QSet<QByteArray>{"5021"}) << after.constData();
    EXPECT_EQ(booking.value(34), "400");
}

// The booking's fill is the account's: its cash and trading limit fall by the trade's value
// and the market's charges, as an ordinary fill's would.
TEST_F(OrderServerManualTest, ABookedTradeMovesTheAccountsCash) {
    ASSERT_TRUE(server.loadFixtureText("item ACCT_A1 10|A1|23|HKD|156|500000.00|155|1000000.00|998|0.00|\n"));
    ASSERT_TRUE(server.loadChargesText("SEHK 401 0.001 5\n"));
    server.reportManualTrade({{8, "5031"}, {3, "50.25"}, {43, "1"}, {11, "0"}});
    send("add|0|00005|3|50.25|4|400|10|A1|11|0|13|U1|20|SEHK|40|393216|74|BK:5031.|");
    ASSERT_EQ(orderByRef("BK:5031.").value(5), "3");
    // 400 x 50.25 = 20,100, charged 0.1% = 20.10.
    EXPECT_DOUBLE_EQ(server.account(QStringLiteral("A1")).value(156).toDouble(), 500000 - 20100 - 20.10);
    EXPECT_DOUBLE_EQ(server.account(QStringLiteral("A1")).value(155).toDouble(), 1000000 - 20100 - 20.10);
    EXPECT_DOUBLE_EQ(server.account(QStringLiteral("A1")).value(998).toDouble(), 20100);
}

TEST_F(OrderServerManualTest, CrossLegsFillTogetherAndAManualSellFillsAsItsType) {
    // 393216 = 0x60000 (the buy leg), 524320 = 0x80020 (the sell leg).
    send("add|0|00005|3|50|4|100|10|B1|11|0|13|U1|20|SEHK|40|393216|74|X1|487|CrossRef=77,CrossOwner=U1|");
    EXPECT_EQ(orderByRef("X1").value(5), "1") << "the first leg waits for the second";
    send("add|0|00005|3|50|4|100|10|A1|11|1|13|U1|20|SEHK|40|524320|74|X2|487|CrossRef=77,CrossOwner=U1|");
    EXPECT_EQ(orderByRef("X1").value(5), "3");
    EXPECT_EQ(orderByRef("X2").value(5), "3");
    // 655424 = 0xa0000 with the by-pass bit: a manual SELL of type 4.
    send("add|0|00005|3|50|4|300|10|A1|11|1|13|U1|20|SEHK|40|655424|43|4|74|M1|");
    const OrderServerSimulator::Record manual = orderByRef("M1");
    EXPECT_EQ(manual.value(5), "3");
    bool typed = false;
    for (const auto& t : server.trades())
        typed = typed || (t.value(6) == manual.value(6) && t.value(43) == "4");
    EXPECT_TRUE(typed);
}

TEST_F(OrderServerManualTest, RejectAndModifyChangeTheReportedTrade) {
    server.reportManualTrade({{8, "6001"}});
    readFeed();
    send("direct|SEHK|modifytrade|8|6001|46|12|101|0|47|0|400|D|");
    EXPECT_EQ(manualTrade("6001").value(46), "12");
    send("direct|SEHK|rejecttrade|8|6001|400|D|");
    EXPECT_EQ(manualTrade("6001").value(5), "-1");
    EXPECT_TRUE(readFeed().contains("|8|6001|"));
}

TEST_F(OrderServerManualTest, TheAeQueriesAnswerEveryRowNumbered) {
    server.reportManualTrade({{8, "7001"}});
    server.reportManualTrade({{8, "7002"}});
    its.write("ITS|customquery|457|LoadManualTrades|\n");
    its.flush();
    QByteArray answer;
    kx2test::waitUntil([&] { return (answer += its.readAll()).count("customquery|") >= 2; });
    EXPECT_TRUE(answer.contains("customquery|1/2|")) << answer.constData();
    EXPECT_TRUE(answer.contains("customquery|2/2|"));
    EXPECT_TRUE(answer.contains("|8|7002|"));
}

// A trade the exchange reports tells when it was done; one without a time is done now, at the
// market's clock, never the machine's.
TEST_F(OrderServerManualTest, AReportedTradeKeepsItsTimeOrTakesTheMarketsClock) {
    server.marketTime = [] { return QTime(10, 15, 30); };
    server.reportManualTrade({{8, "8001"}, {33, "09:21:40"}});
    server.reportManualTrade({{8, "8002"}});
    EXPECT_EQ(manualTrade("8001").value(33), "09:21:40");
    EXPECT_EQ(manualTrade("8002").value(33), "10:15:30");
}
