// Broadcasts through the simulated order server: a client's broadcast on either feed reaches
// every subscriber of the item on both, a push does the same, and a late subscriber hears
// only the greeting the fixture gives, not the messages before it.
#include "OrderServerSimulator.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

struct Peer {
    QTcpSocket socket;
    QByteArray received;
    Peer(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    void send(const QByteArray& line) {
        socket.write(line + "\n");
        socket.flush();
    }
    int count(const QByteArray& text) const { return int(received.count(text)); }
};

}  // namespace

TEST(OrderServerBroadcast, ABroadcastReachesEverySubscriberOnBothFeeds) {
    testpeer::OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText("user U1 A1\nitem broadcast 10|***|25|#72#105|\n"));
    ASSERT_TRUE(server.listen());
    Peer internet(server.its().port()), desk(server.orddds().port());
    ASSERT_TRUE(internet.socket.waitForConnected(5000) && desk.socket.waitForConnected(5000));
    internet.send("DDS|open|broadcast|");
    desk.send("open|H7|broadcast|mode|both|");
    ASSERT_TRUE(kx2test::waitUntil([&] {
        return internet.count("image|broadcast|") == 1 && server.orddds().allLines().size() >= 1;
    }));
    EXPECT_EQ(internet.count("25|#72#105|"), 1);  // the greeting, for the internet clients

    internet.send("DDS|image|broadcast|13|***|25|#65|");
    desk.send("image|broadcast|10|A1|25|#66|0|M1|74|U1|");
    EXPECT_EQ(server.pushItem("broadcast", "13|U1|25|#67|"), 2);
    ASSERT_TRUE(kx2test::waitUntil([&] { return desk.count("image|H7|") == 3 && internet.count("image|broadcast|") == 4; }));
    for (const Peer* p : {&internet, &desk}) {
        EXPECT_EQ(p->count("13|***|25|#65|"), 1);
        EXPECT_EQ(p->count("10|A1|25|#66|0|M1|74|U1|"), 1);
        // Each message stands alone: nothing of the one before rides along.
        for (const QByteArray& line : p->received.split('\n'))
            if (line.contains("#67"))
                EXPECT_FALSE(line.contains("10|A1") || line.contains("0|M1")) << line.constData();
    }
    EXPECT_EQ(server.relayed.size(), 3);

    Peer late(server.its().port());
    ASSERT_TRUE(late.socket.waitForConnected(5000));
    late.send("DDS|open|broadcast|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return late.count("image|broadcast|") == 1; }));
    EXPECT_EQ(late.count("#72#105"), 1);
    EXPECT_EQ(late.count("#65"), 0);
    EXPECT_EQ(desk.count("#72#105"), 0);
}
