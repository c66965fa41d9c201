// Bookings and requests on the simulated order server: an ORVO booking fills at once, a
// manual booking waits beside the booking system's unbooked trades until the desk names them
// in its reference, and the clients' requests go out on REQ_<user> and take their answers.
#include "OrderServerSimulator.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::OrderServerSimulator;

namespace {

// Drives the simulated server over two loopback sockets: commands go out on `ord`, and what the
// server publishes comes back on `feed`. `send` returns once the server has logged another
// command, so the tests can read its orders, trades and requests directly afterwards. `readFeed`
// covers the published side and uses up what it returns. SetUp must open the feed items before a
// test sends anything, or the messages the tests look for would have no subscriber.
class OrderServerBookingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.loadFixtureText(
            "user U1 A1,B1\nquote 00005 50.2 50.25 1000 1000\n"
            "order 6|O1|0|00005|10|A1|11|0|5|1|4|1000|3|50|13|U1|20|SEHK|34|0|\n"));
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        for (QTcpSocket* s : {&ord, &feed}) {
            s->connectToHost(QHostAddress::LocalHost,
                             s == &ord ? server.ord().port() : server.orddds().port());
            ASSERT_TRUE(s->waitForConnected(5000));
        }
        for (const char* name : {"TRADE_ORVO", "REQ_U1"})
            feed.write(QByteArray("open|") + name + "|" + name + "|mode|both|\n");
        feed.flush();
        // Gives the server time to take the opens, as nothing orders them against commands on the
        // other socket, and drops any first images.
        readFeed();
    }
    QByteArray readFeed() {
        QByteArray all;
        // The condition is false on purpose: the wait runs its full 300 ms and gathers whatever
        // arrives.
        kx2test::waitUntil([&] { return all += feed.readAll(), false; }, 300);
        return all;
    }
    void send(const QByteArray& line) {
        const int before = int(server.commands().size());
        ord.write(line + "\n");
        ord.flush();
        // The result is ignored, so a command that never arrives shows up as a failed expectation
        // in the test.
        kx2test::waitUntil([&] { return server.commands().size() > before; });
    }
    OrderServerSimulator::Record orderByRef(const QString& ref) const {
        for (const auto& r : server.orders())
            if (r.value(74).startsWith(ref))
                return r;
        return {};
    }
    QStringList waitingTrades() const {
        QStringList numbers;
        for (const auto& t : server.trades())
            if (t.value(20) == "ORVO" && t.value(457).contains("BookStatus=0"))
                numbers << t.value(8);
        return numbers;
    }

    OrderServerSimulator server;
    QTcpSocket ord, feed;
};

}  // namespace

TEST_F(OrderServerBookingsTest, ANormalBookingFillsAndAManualOneWaitsForItsTrades) {
    // 1073741824 = 0x40000000, the booking bit of 490.
    send("add|0|00005|3|50|4|400|10|A1|11|0|13|U1|20|ORVO|632|ORVO|490|1073741824|74|N1|");
    // The buy at 50 is under the ask of 50.25, so the quote alone would not fill it.
    EXPECT_EQ(orderByRef("N1").value(5), "3");
    EXPECT_TRUE(waitingTrades().isEmpty());

    send("add|0|00005|3|50|4|400|10|A1|11|1|13|U1|20|ORVO|632|ORVO|490|1073741824|74|M1|"
         "487|BookType=ManualBook|");
    const OrderServerSimulator::Record manual = orderByRef("M1");
    // This sell at 50 would cross the bid of 50.2, so status 1 shows it is held back from the
    // quote.
    EXPECT_EQ(manual.value(5), "1") << "a manual booking waits";
    const QStringList waiting = waitingTrades();
    ASSERT_EQ(waiting.size(), 2);
    EXPECT_TRUE(readFeed().contains(("|8|" + waiting.first() + "|").toLatin1()));

    send(("schange|6|" + manual.value(6) + "|13|U1|74|M1,BK.TN=" + waiting.first() + "|").toLatin1());
    EXPECT_EQ(waitingTrades(), QStringList{waiting.last()});
    EXPECT_EQ(orderByRef("M1").value(5), "2");
    // The reference is replaced whole, so it names the first trade again along with the second;
    // with both named the status goes from 2 to 3.
    send(("schange|6|" + manual.value(6) + "|13|U1|74|M1,BK.TN=" + waiting.first() + ";" + waiting.last() + "|")
             .toLatin1());
    EXPECT_TRUE(waitingTrades().isEmpty());
    EXPECT_EQ(orderByRef("M1").value(5), "3");
}

TEST_F(OrderServerBookingsTest, RequestsGoOutOnTheUsersItemAndTakeTheirAnswers) {
    const QString add = server.raiseRequest(
        {{187, "add"}, {10, "A1"}, {0, "00005"}, {11, "0"}, {3, "50"}, {4, "300"}, {13, "U1"}});
    // Gives no account: the one checked below has to come from O1 in the fixture.
    const QString cancel = server.raiseRequest({{187, "cancel"}, {6, "O1"}, {13, "U1"}});
    const QByteArray out = readFeed();
    EXPECT_TRUE(out.contains(("|530|" + add + "|").toLatin1())) << out.constData();
    EXPECT_TRUE(out.contains(("|530|" + cancel + "|").toLatin1()));
    EXPECT_EQ(server.request(cancel).value(10), "A1") << "a cancel carries its order's account";
    EXPECT_TRUE(server.request(add).value(489).toUInt() & 0x400u);

    // 2048 = 0x800, approved.
    send(("REQupdate|530|" + add + "|187|add|489|2048|487|REQF=3|13|D1|463|U1|").toLatin1());
    const OrderServerSimulator::Record accepted = server.request(add);
    EXPECT_EQ(accepted.value(487), "REQF=3");
    // Fatal, since the next lookup needs this order number.
    ASSERT_FALSE(accepted.value(6).isEmpty()) << "an accepted add request becomes an order";
    EXPECT_EQ(server.order(accepted.value(6)).value(5), "1");
    send(("REQupdate|530|" + cancel + "|187|cancel|6|O1|489|2048|13|D1|").toLatin1());
    EXPECT_EQ(server.order("O1").value(5), "4");
}
