// The order server's conditional orders, as a client's order link meets them: stops wait for
// the price, timed orders for the clock, bull and bear legs for their parent, and one fill of
// an OCO pair cancels the other.
#include "OrderServerSimulator.h"

#include "FrozenClock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimeZone>


namespace {

class ConditionalOrders : public ::testing::Test {
protected:
    void SetUp() override {
        orders.setMatchInterval(0);
        ASSERT_TRUE(orders.listen());
        link.connectToHost(QHostAddress::LocalHost, orders.ord().port());
        ASSERT_TRUE(link.waitForConnected(3000));
        quote(100, 100);
    }
    void quote(double bid, double ask) { orders.setQuote("HSIZ4", {bid, ask, 50, 50}); }
    // Sends an add and answers its order number.
    QString add(const QByteArray& pairs) {
        const int before = orders.orders().size();
        link.write("add|0|HSIZ4|10|A1|13|demo|20|HKFE|" + pairs + "\r\n");
        EXPECT_TRUE(kx2test::waitUntil([&] { return orders.orders().size() == before + 1; }));
        return QStringLiteral("O%1").arg(before + 1);
    }
    QString status(const QString& orderNo) const { return orders.order(orderNo).value(5); }
    // Sends an add with a reference of its own and answers its order number, whatever
    // numbers the fills took in between.
    QString addRef(const QByteArray& pairs) {
        const QString ref = QStringLiteral("GX%1").arg(++refs);
        add("74|" + ref.toLatin1() + "|" + pairs);
        for (const auto& r : orders.orders())
            if (r.value(74) == ref)
                return r.value(6);
        return {};
    }
    // The same for a US stock.
    QString addUs(const QByteArray& pairs) {
        const QString ref = QStringLiteral("US%1").arg(++refs);
        const int before = orders.orders().size();
        link.write("add|0|AAPL|10|A1|13|demo|20|US|74|" + ref.toLatin1() + "|" + pairs + "\r\n");
        EXPECT_TRUE(kx2test::waitUntil([&] { return orders.orders().size() == before + 1; }));
        for (const auto& r : orders.orders())
            if (r.value(74) == ref)
                return r.value(6);
        return {};
    }
    int refs = 0;

    kx2test::FrozenClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0))};
    testpeer::OrderServerSimulator orders;
    QTcpSocket link;
};

}  // namespace

TEST_F(ConditionalOrders, StopsWaitForThePriceToCross) {
    const QString stopMarket = add("11|0|3|0|4|2|40|8388612|41|101|");
    const QString trailing = add("11|1|3|95|4|1|489|134217728|440|STOP:ACTDOWN=96,EXEDOWN=96|");
    orders.matchRound();
    EXPECT_EQ(status(stopMarket), "1");
    EXPECT_EQ(status(trailing), "1");
    EXPECT_EQ(orders.waitingOrders().size(), 2);
    quote(99, 101);
    orders.matchRound();
    EXPECT_EQ(status(stopMarket), "3");
    EXPECT_EQ(orders.trades().last().value(3).toDouble(), 101);
    EXPECT_EQ(status(trailing), "1");
    quote(96, 97);
    orders.matchRound();  // triggered: the limit of 95 now matches the bid
    EXPECT_EQ(status(trailing), "3");
    EXPECT_TRUE(orders.waitingOrders().isEmpty());
}

TEST_F(ConditionalOrders, TimedOrdersWaitForTheProgramClockAndChangesKeepTheCondition) {
    const QString timed =
        add("11|0|3|100|4|1|489|134217728|440|TTS:ACTDATE=20261218,ACTTIME=100005|");
    orders.matchRound();
    EXPECT_EQ(status(timed), "1");
    link.write("change|6|" + timed.toLatin1() + "|13|demo|3|100|4|2|\r\n");
    ASSERT_TRUE(kx2test::waitUntil([&] { return orders.order(timed).value(4) == "2"; }));
    EXPECT_TRUE(orders.order(timed).value(440).startsWith("TTS:"));
    clock.advance(5000);
    orders.matchRound();
    EXPECT_EQ(status(timed), "3");
}

TEST_F(ConditionalOrders, BullAndBearLegsFollowTheParentAndCancelEachOther) {
    const QByteArray legText = "BBO:BBOGroup=G,TRIGGER=0,STOPGAIN=5,STOPLOSS=3,TOLER=0;"
                               "OCO:OCOGroup=O,SEQ=";
    quote(98, 102);
    const QString parent = add("11|0|3|100|4|1|489|134217728|440|BBO:BBOGroup=G,TRIGGER=1|");
    const QString profit =
        add("11|1|3|100|4|1|489|134217728|487|BBOOrigPx=100|440|" + legText + "1|");
    const QString loss =
        add("11|1|3|100|4|1|489|134217728|487|BBOOrigPx=100|440|" + legText + "2|");
    orders.matchRound();
    EXPECT_EQ(status(parent), "1");
    EXPECT_EQ(status(profit), "1");
    EXPECT_TRUE(orders.trades().isEmpty());
    quote(99, 100);
    orders.matchRound();  // the parent fills; the legs come off hold
    EXPECT_EQ(status(parent), "3");
    orders.matchRound();
    EXPECT_EQ(orders.order(profit).value(3).toDouble(), 105);
    EXPECT_EQ(status(profit), "1");
    EXPECT_EQ(orders.waitingOrders(), QStringList{loss});
    quote(97, 98);
    orders.matchRound();
    EXPECT_EQ(status(loss), "3");
    EXPECT_EQ(status(profit), "4");
}

TEST_F(ConditionalOrders, OneActivatesOthersWaitsForTheFirstRowsFill) {
    quote(98, 102);
    const QString first = add("11|0|3|100|4|1|489|134217728|440|OAO:OAOGroup=A,SEQ=1|");
    const QString second = add("11|1|3|0|4|1|489|134217728|440|OAO:OAOGroup=A,SEQ=2|");
    const QString third =
        add("11|1|3|0|4|1|489|134217728|440|OAO:OAOGroup=A,SEQ=3;STOP:ACTDOWN=90,EXEDOWN=90|");
    orders.matchRound();
    EXPECT_EQ(status(second), "1");
    EXPECT_EQ(orders.waitingOrders().size(), 2);
    quote(99, 100);
    orders.matchRound();  // the first row fills and activates the others
    EXPECT_EQ(status(first), "3");
    orders.matchRound();
    EXPECT_EQ(status(second), "3");
    // The third's own stop holds it after activation, with its text unchanged.
    EXPECT_EQ(orders.waitingOrders(), QStringList{third});
    EXPECT_TRUE(orders.order(third).value(440).startsWith("OAO:"));
    quote(89, 90);
    orders.matchRound();
    EXPECT_EQ(status(third), "3");
}

TEST_F(ConditionalOrders, TrailingStopsFollowTheBestPriceAndTradeAsALimit) {
    // A sell trailing 2 under the best bid, its limit 1 under the trigger.
    const QString sell = addRef("11|1|3|0|4|1|489|134217728|440|TRAILING:Amount=2,Offset=1|");
    orders.matchRound();
    quote(104, 105);  // the bid rises: the trigger follows to 102
    orders.matchRound();
    quote(103, 104);  // above the trigger: still waiting
    orders.matchRound();
    EXPECT_EQ(status(sell), "1");
    EXPECT_TRUE(orders.waitingOrders().contains(sell));
    quote(102, 103);  // turned back by the amount: a limit of 101 that the bid fills
    orders.matchRound();
    orders.matchRound();
    EXPECT_EQ(orders.order(sell).value(3).toDouble(), 101);
    EXPECT_EQ(status(sell), "3");
    EXPECT_EQ(orders.trades().last().value(3).toDouble(), 102);
}

TEST_F(ConditionalOrders, AuctionOrdersWaitForTheirAuction) {
    // The clock stands at 10:00: the opening auction is past, the closing one to come.
    const QString atOpen = addRef("11|0|3|0|4|2|490|16384|");
    const QString atClose = addRef("11|1|3|0|4|2|490|32768|");
    orders.matchRound();
    EXPECT_EQ(status(atOpen), "3");
    EXPECT_EQ(status(atClose), "1");
    clock.setNow(QDateTime(QDate(2026, 12, 18), QTime(16, 0, 1)));
    orders.matchRound();
    EXPECT_EQ(status(atClose), "3");
    EXPECT_EQ(orders.trades().last().value(3).toDouble(), 100);
}

TEST_F(ConditionalOrders, TimeSlicedOrdersTradeInEqualSlicesBetweenTheirTimes) {
    const struct {
        const char* text;
        int slices;
    } cases[] = {
        {"TWAP:ACTTIME=100000,ENDTime=100400,TYPE=1,COUNTER=4", 4},
        {"TWAP:ACTTIME=100000,ENDTime=100400,TYPE=0,INTERVAL=120", 2},
        {"VWAP:AGGR=3,ACTTIME=100000,ENDTIME=100300", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        clock.setNow(QDateTime(QDate(2026, 12, 18), QTime(9, 59, 0)));
        const int tradesBefore = orders.trades().size();
        const QString sliced = addRef(QByteArray("11|0|3|0|4|12|489|402653185|440|") + c.text + "|");
        orders.matchRound();
        EXPECT_EQ(orders.trades().size(), tradesBefore);  // before its start
        clock.setNow(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0)));
        orders.matchRound();
        EXPECT_EQ(orders.order(sliced).value(34).toDouble(), 12 / c.slices);
        clock.setNow(QDateTime(QDate(2026, 12, 18), QTime(10, 5, 0)));
        orders.matchRound();
        EXPECT_EQ(status(sliced), "3");
        EXPECT_EQ(orders.trades().size(), tradesBefore + c.slices);
    }
}

TEST_F(ConditionalOrders, OddLotsGoToTheOddLotBoardAndFractionsByValue) {
    const QString odd = addRef("11|1|3|100|4|37|40|3|");
    orders.matchRound();
    EXPECT_EQ(orders.exchOrder("E" + odd.mid(1)).value(20), "ORVO");
    EXPECT_EQ(orders.order(odd).value(20), "HKFE");
    // 491's fractional bit with no quantity: the amount at the ask, cut to five places.
    const QString fraction = addRef("11|0|3|0|4|0|491|33554432|487|NOTIONALAMT=100|");
    EXPECT_EQ(orders.order(fraction).value(4).toDouble(), 1);
    quote(100, 300);
    const QString third = addRef("11|0|3|0|4|0|491|33554432|487|NOTIONALAMT=100|");
    EXPECT_EQ(orders.order(third).value(4).toDouble(), 0.33333);
    EXPECT_EQ(status(third), "3");
}

TEST_F(ConditionalOrders, SessionOrdersTradeOnlyInTheirSession) {
    const QTimeZone newYork("America/New_York");
    orders.setQuote("AAPL", {150, 150.05, 100, 100});
    constexpr int pre = 0x100000, post = 0x200000, full = 0x800000;
    const struct {
        int session;
        QTime at;  // New York
        bool trades;
    } cases[] = {{pre, QTime(5, 0), true},    {pre, QTime(10, 0), false},
                 {post, QTime(10, 0), false}, {post, QTime(17, 0), true},
                 {full, QTime(3, 0), false},  {full, QTime(19, 0), true},
                 {full, QTime(20, 30), false}, {0, QTime(5, 0), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(c.session, 16).toStdString() + " " + c.at.toString().toStdString());
        clock.setNow(QDateTime(QDate(2026, 12, 17), c.at, newYork));
        const QString orderNo = addUs("11|0|3|0|4|5|491|" + QByteArray::number(c.session) + "|");
        orders.matchRound();
        EXPECT_EQ(status(orderNo), c.trades ? "3" : "1");
    }
    // A pre-market order placed in the day's session waits for the next morning's pre-market;
    // a pre-opening order of the other markets for their pre-opening session.
    clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(11, 0), newYork));
    const QString early = addUs("11|1|3|150|4|5|491|1048576|");
    orders.matchRound();
    clock.setNow(QDateTime(QDate(2026, 12, 17), QTime(16, 30), newYork));
    orders.matchRound();
    EXPECT_EQ(status(early), "1");
    clock.setNow(QDateTime(QDate(2026, 12, 18), QTime(4, 30), newYork));
    orders.matchRound();
    EXPECT_EQ(status(early), "3");
    clock.setNow(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    const QString preOpening = addRef("11|0|3|100|4|2|491|1048576|");
    orders.matchRound();
    EXPECT_EQ(status(preOpening), "1");
    clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(9, 15)));
    orders.matchRound();
    EXPECT_EQ(status(preOpening), "3");
}

TEST_F(ConditionalOrders, MarketOrdersWithASpreadLevelWaitForASpreadThatNarrow) {
    orders.tickOf = [](const QString&, double price) { return price < 100 ? 0.5 : 1.0; };
    const struct {
        const char* text;
        double bid, ask;
        bool trades;
    } cases[] = {{"MOS:", 100, 101, true},           {"MOS:", 100, 102, false},
                 {"MOS:Spread=3", 100, 103, true},   {"MOS:Spread=3", 100, 104, false},
                 {"MOS:Spread=abc", 100, 102, false}, {"MOS:Spread=12", 100, 101, true},
                 {"MOS:Spread=2", 98, 99, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.ask - c.bid));
        quote(c.bid, c.ask);
        const QString order = addRef(QByteArray("11|0|3|0|4|3|40|128|489|134217728|440|") + c.text + "|");
        orders.matchRound();
        EXPECT_EQ(status(order), c.trades ? "3" : "1");
        // Once the spread narrows to a tick the order trades at the ask.
        quote(c.bid, c.bid + 1);
        orders.matchRound();
        EXPECT_EQ(status(order), "3");
        EXPECT_EQ(orders.trades().last().value(3).toDouble(), c.trades ? c.ask : c.bid + 1);
    }
    // Without a spread table the order trades at once, whatever the spread.
    orders.tickOf = nullptr;
    quote(100, 110);
    const QString plain = addRef("11|0|3|0|4|3|40|128|489|134217728|440|MOS:Spread=1|");
    EXPECT_EQ(status(plain), "3");
}

TEST_F(ConditionalOrders, VWAPSlicesFollowTheDaysVolume) {
    // The whole day a slice a minute (clamped to 100 slices): more at the open and the
    // close than at midday, nothing over lunch, and the whole quantity by the close.
    clock.setNow(QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
    const QString vwap = addRef("11|0|3|0|4|100000|489|402653185|440|VWAP:AGGR=3,ACTTIME=093000,ENDTIME=160000|");
    const auto filledAt = [&](QTime t) {
        clock.setNow(QDateTime(QDate(2026, 12, 18), t));
        orders.matchRound();
        return orders.order(vwap).value(34).toDouble();
    };
    const double firstHour = filledAt(QTime(10, 30));
    const double toLunch = filledAt(QTime(12, 0));
    const double afterLunch = filledAt(QTime(13, 0));
    const double midday = filledAt(QTime(14, 0)) - afterLunch;
    const double atThree = filledAt(QTime(15, 0));
    const double lastHour = filledAt(QTime(15, 59, 59)) - atThree;
    EXPECT_GT(firstHour, 2 * midday);
    EXPECT_GT(lastHour, 2 * midday);
    EXPECT_GT(midday, 0);
    EXPECT_LE(afterLunch - toLunch, 100000 / 100.0 * 1.5);  // at most the slice across noon
    EXPECT_EQ(filledAt(QTime(16, 0, 1)), 100000);
    EXPECT_EQ(status(vwap), "3");
}
