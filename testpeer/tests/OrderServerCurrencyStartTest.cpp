// An internet or AE client opening an account's currency item before any fill: the opening
// image is the account's balance row of that currency, with the day's trading limit.
#include "OrderServerSimulator.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

struct ItsPeer {
    QTcpSocket socket;
    QByteArray received;
    explicit ItsPeer(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    void send(const QByteArray& line) {
        socket.write(line + "\n");
        socket.flush();
    }
    // The pairs of the image line of an item; empty when none came.
    QHash<int, QByteArray> image(const QByteArray& name) const {
        QHash<int, QByteArray> out;
        for (const QByteArray& line : received.split('\n')) {
            const QList<QByteArray> f = line.trimmed().split('|');
            if (f.size() < 2 || f.at(0) != "image" || f.at(1) != name)
                continue;
            for (int i = 2; i + 1 < f.size(); i += 2)
                out.insert(f.at(i).toInt(), f.at(i + 1));
        }
        return out;
    }
};

}  // namespace

TEST(OrderServerCurrencyStart, ACurrencyItemOpensWithTheBalanceRowsLimitBeforeAnyFill) {
    testpeer::OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "user DEMO DEMO\n"
        "query LoadCurrencyBal 10|DEMO|23|HKD|186|500000|156|480000|185|800000|203|800000|\n"
        "query LoadCurrencyBal 10|DEMO|23|JPY|186|1000000|156|1000000|185|0|\n"
        "query LoadCurrencyBal 13|demo|10|A_1|23|USD|186|20000|156|20000|185|5000|\n"));
    ASSERT_TRUE(server.listen());
    ItsPeer client(server.its().port());
    ASSERT_TRUE(client.socket.waitForConnected(5000));
    // A currency no row names opens no image; the lines answer in order, so once the last
    // item's image is in, the first has had its chance.
    for (const QByteArray name : {"ACCT_DEMO_EUR", "ACCT_DEMO_HKD", "ACCT_DEMO_JPY", "ACCT_A_1_USD"})
        client.send("DDS|open|" + name + "|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !client.image("ACCT_A_1_USD").isEmpty(); }));
    EXPECT_TRUE(client.image("ACCT_DEMO_EUR").isEmpty());
    struct Case {
        const char* item;
        const char* account;
        const char* currency;
        const char *cash, *bodCash, *limit;
    };
    for (const Case& c : {Case{"ACCT_DEMO_HKD", "DEMO", "HKD", "480000.00", "500000.00", "800000.00"},
                          Case{"ACCT_DEMO_JPY", "DEMO", "JPY", "1000000.00", "1000000.00", "0.00"},
                          Case{"ACCT_A_1_USD", "A_1", "USD", "20000.00", "20000.00", "5000.00"}}) {
        const QHash<int, QByteArray> image = client.image(c.item);
        EXPECT_EQ(image.value(10), c.account) << c.item;
        EXPECT_EQ(image.value(23), c.currency) << c.item;
        EXPECT_EQ(image.value(156), c.cash) << c.item;
        EXPECT_EQ(image.value(186), c.bodCash) << c.item;
        // The current limit starts at the day's, as the first fill would take it.
        EXPECT_EQ(image.value(155), c.limit) << c.item;
        EXPECT_EQ(image.value(185), c.limit) << c.item;
    }
}
