// An internet client's account attribute through the simulated servers: the order server
// keeps the client's trade-notification opt-out, and the session manager hands it back as a
// right at the client's next login; opting back in takes it away again.
#include "OrderServerSimulator.h"
#include "SsmSimulator.h"

#include "TempDir.h"
#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

struct AttributePeer {
    QTcpSocket socket;
    QByteArray received;
    explicit AttributePeer(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    void send(const QByteArray& line) {
        socket.write(line + "\n");
        socket.flush();
    }
};

QByteArray optOutLine(const char* value) {
    return QByteArray(
               "ITS|attribute|10|C100|0|AccountAttribute|1|NT|11|ACCT|200|OptOutTradeNotify|5|") +
           value + "|25||33|10:15:00|";
}

}  // namespace

TEST(AccountAttribute, TheOptOutComesBackAsARightAtTheNextLogin) {
    kx2test::TempDir dir;
    dir.write("users.ini", "[C100]\npassword=pw1\nentitlements=ORDER\n");
    testpeer::SsmSimulator ssm(dir.filePath("users.ini"));
    testpeer::OrderServerSimulator orders;
    ASSERT_TRUE(orders.loadFixtureText("user C100 C100\n"));
    ssm.extraEntitlements = [&](const QString& user) { return orders.attributeEntitlements(user); };
    ASSERT_TRUE(ssm.listen() && orders.listen());

    auto login = [&] {
        AttributePeer client(ssm.port());
        EXPECT_TRUE(client.socket.waitForConnected(5000));
        client.send("login|13|C100|21|pw1|");
        EXPECT_TRUE(kx2test::waitUntil([&] { return client.received.contains('\n'); }));
        return client.received;
    };
    EXPECT_FALSE(login().contains("OptOutTradeNotify"));

    AttributePeer its(orders.its().port());
    ASSERT_TRUE(its.socket.waitForConnected(5000));
    its.send(optOutLine("1"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return orders.attributeLines().size() == 1; }));
    EXPECT_EQ(orders.accountAttributeValue("c100", "OptOutTradeNotify"), "1");
    const QByteArray granted = login();
    EXPECT_TRUE(granted.contains("|ORDER|")) << granted.constData();
    EXPECT_TRUE(granted.contains("|OptOutTradeNotify|")) << granted.constData();

    its.send(optOutLine("0"));
    // Not an account attribute: the server leaves it to its other commands.
    its.send("ITS|attribute|10|C100|0|SomethingElse|200|X|5|1|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return orders.attributeLines().size() == 2; }));
    EXPECT_FALSE(login().contains("OptOutTradeNotify"));
    EXPECT_TRUE(orders.attributeEntitlements("C100").isEmpty());
}
