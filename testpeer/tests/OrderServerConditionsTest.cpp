// The order server's conditional orders, as a client's order link meets them: stops wait for
// the price, timed orders for the clock, bull and bear legs for their parent, and one fill of
// an OCO pair cancels the other.
#include "OrderServerSimulator.h"

#include "FrozenClock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>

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
