// Combined orders on the simulated order server, over loopback: the combined order is held on
// the desk with its combine id, its clients keep the id and allocated quantity a change names,
// its work orders' fills count on it, and an ORVO work order fills its client at its price.
#include "OrderServerSimulator.h"

#include "WaitUntil.h"
#include "rtStringList.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::OrderServerSimulator;

namespace {

class OrderServerCombineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 512 = 0x200 an FMS order, 544 = 0x220 a client of a combined order; 489 bit 0 keeps
        // them on the desk.
        ASSERT_TRUE(server.loadFixtureText(
            "user U1 M1,M1-1\nquote 00005 50.2 50.25 1000 1000\n"
            "order 6|C1|0|00005|10|M1-1|11|0|5|1|4|600|3|50.25|13|U1|20|SEHK|34|0|489|1|491|512|\n"
            "order 6|C2|0|00005|10|M1-1|11|0|5|1|4|300|3|50.25|13|U1|20|SEHK|34|0|489|1|491|512|\n"));
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        ord.connectToHost(QHostAddress::LocalHost, server.ord().port());
        ASSERT_TRUE(ord.waitForConnected(5000));
    }
    void send(const QByteArray& line) {
        const int before = int(server.commands().size());
        ord.write(line + "\n");
        ord.flush();
        kx2test::waitUntil([&] { return server.commands().size() > before; });
    }
    OrderServerSimulator::Record order(const QString& no) const {
        for (const auto& r : server.orders())
            if (r.value(6) == no)
                return r;
        return {};
    }
    OrderServerSimulator::Record combined() const {
        for (const auto& r : server.orders())
            if (r.value(487).contains("combineKey="))
                return r;
        return {};
    }
    static QString extra(const OrderServerSimulator::Record& r, const QString& name) {
        for (const QString& e : rt::splitCommaText(r.value(487)))
            if (e.startsWith(name + '='))
                return e.mid(name.size() + 1);
        return {};
    }

    OrderServerSimulator server;
    QTcpSocket ord;
};

}  // namespace

TEST_F(OrderServerCombineTest, TheCombinedOrderIsHeldAndItsClientsKeepItsId) {
    // 528 = 0x210: the combined order.
    send("add|0|00005|3|50.25|4|900|10|M1|11|0|13|U1|20|SEHK|489|1|491|528|485|combineKey|"
         "486|C1.comb|");
    const OrderServerSimulator::Record parent = combined();
    ASSERT_FALSE(parent.isEmpty());
    EXPECT_EQ(extra(parent, "combineKey"), "C1.comb");
    EXPECT_EQ(parent.value(5), "1") << "held on the desk, not filled against the quote";
    EXPECT_EQ(parent.value(34).toDouble(), 0);
    EXPECT_TRUE(server.exchOrder("E" + parent.value(6).mid(1)).isEmpty())
        << "no exchange order until it is worked";

    for (const char* no : {"C1", "C2"})
        send(QByteArray("schange|6|") + no + "|13|U1|485|combineRef|486|C1.comb|");
    send("schange|6|C2|13|U1|485|AllocationQty|486|200|");
    EXPECT_EQ(extra(order("C1"), "combineRef"), "C1.comb");
    EXPECT_EQ(extra(order("C2"), "combineRef"), "C1.comb");
    EXPECT_EQ(extra(order("C2"), "AllocationQty"), "200");

    // Two ORVO work orders hand C1 its share at two prices: each fills at once at its price,
    // and C1 counts both.
    send("work|6|C1|13|U1|3|50.2|4|400|20|ORVO|");
    send("work|6|C1|13|U1|3|50.25|4|200|20|ORVO|");
    EXPECT_EQ(order("C1").value(34).toDouble(), 600);
    EXPECT_EQ(order("C1").value(5), "3");
    QList<double> prices;
    for (const auto& t : server.trades())
        if (order(t.value(6)).value(455) == "C1")
            prices << t.value(3).toDouble();
    EXPECT_EQ(prices, QList<double>({50.2, 50.25}));
    // A work order of an order that is not a client stays unfilled on ORVO.
    send("work|6|" + parent.value(6).toLatin1() + "|13|U1|3|50.2|4|100|20|ORVO|");
    EXPECT_EQ(order(parent.value(6)).value(34).toDouble(), 0);
}

// The demo's combined order of 1,000 with two clients, the first allocated 600 of its 1,000,
// the second 400: the market fills the clients only, each up to its allocation, and the
// combined order counts their fills, 1,000 in all (not its own 1,000 again, nor the first
// client's whole 1,000).
TEST(OrderServerCombined, TheMarketFillsTheClientsUpToTheirAllocationAndTheCombinedOrderCountsThem) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user U1 A2\nquote 00005 61.2 61.2 5000 5000\n"
        "order 6|P5|0|00005|10|A2|11|0|5|1|4|1000|3|61.2|491|528|487|combineKey=CK1|13|U1|20|SEHK|34|0|\n"
        "order 6|P6|0|00005|10|A2|11|0|5|1|4|1000|3|61.2|491|544|455|P5|487|combineRef=CK1,AllocationQty=600|13|U1|20|SEHK|34|0|\n"
        "order 6|P7|0|00005|10|A2|11|0|5|1|4|400|3|61.2|491|512|455|P5|487|combineRef=CK1,AllocationQty=400|13|U1|20|SEHK|34|0|\n"));
    for (int round = 0; round < 3; ++round)
        server.matchRound();
    EXPECT_EQ(server.order("P6").value(34).toDouble(), 600);
    EXPECT_EQ(server.order("P7").value(34).toDouble(), 400);
    EXPECT_EQ(server.order("P5").value(34).toDouble(), 1000);
    double traded = 0;
    for (const auto& t : server.trades())
        traded += t.value(4).toDouble();
    EXPECT_EQ(traded, 1000);
}
