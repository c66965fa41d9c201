#include "FrozenClock.h"
#include "LineServer.h"
#include "TunnelTestSupport.h"
#include "WaitUntil.h"
#include "rtClock.h"

using testpeer::LineServer;

namespace {

// Tunnel connections driven by hand, without a connection service.
struct TunnelDriver : TunnelTestBase {
    std::unique_ptr<ThttpConnect> open(const QString& host, int port) {
        auto connection = std::make_unique<ThttpConnect>(host, port);
        connection->OnRequest = [](ThttpConnect* c, const QByteArray& request) {
            ThtcDriver::GetInstance().SendProxyMessage(c, request);
        };
        return connection;
    }
    void connect(ThttpConnect& connection) {
        driver().addPending(&connection);
        connection.connect();
    }
    bool idle() {
        return kx2test::waitUntil([] { return !ThtcDriver::GetInstance().GetBusy(); });
    }
};

}  // namespace

TEST_F(TunnelDriver, RequestsCarryTheFieldsAndHeadersOfEachKind) {
    writeIni({}, "[PRICE]\nhost=10.1.2.3\nport=7001\n");
    ThttpConnect connection(QStringLiteral("PRICE"));
    QList<QByteArray> sent;
    connection.OnRequest = [&](ThttpConnect* c, const QByteArray& request) {
        EXPECT_EQ(c, &connection);
        sent << request;
    };
    const QByteArray server = "127.0.0.1:" + QByteArray::number(tunnel.port());
    const QByteArray common = "Host: " + server + "\r\nCache-Control: no-cache\r\n";
    const QByteArray keepAlive = "Proxy-Connection: Keep-Alive\r\nConnection: Keep-Alive\r\n";

    connection.connect();
    EXPECT_EQ(sent.last(), "GET http://" + server + "/default.htm HTTP/1.1\r\n" + common +
                               keepAlive +
                               "Content-Length: 35\r\n\r\nreq=connect&host=10.1.2.3&port=7001");

    connection.tunnelId = "T9";
    connection.sendMessage(QByteArray());  // a poll: no data field
    EXPECT_EQ(sent.last(), "GET http://" + server + "/send.htm HTTP/1.1\r\n" + common +
                               "Pragma: no-cache\r\n" + keepAlive +
                               "Content-Length: 14\r\n\r\nreq=send&id=T9");
    EXPECT_EQ(connection.interval(), 2);

    connection.AppendOutput("a|b\r\n");
    connection.sendMessage("c d\r\n");
    EXPECT_TRUE(sent.last().endsWith("\r\n\r\nreq=send&id=T9&data=a%7Cb%0D%0Ac d%0D%0A"));
    EXPECT_TRUE(connection.sendBuffer.isEmpty());
    EXPECT_EQ(connection.interval(), 1);

    // Disconnect takes the buffer along but leaves it.
    connection.AppendOutput("x|");
    connection.disconnect();
    EXPECT_TRUE(sent.last().startsWith("GET http://" + server + "/disconnect.htm HTTP/1.1\r\n"));
    EXPECT_TRUE(sent.last().endsWith("req=disconnect&id=T9&data=x%7C"));
    EXPECT_EQ(connection.sendBuffer, "x|");
}

TEST_F(TunnelDriver, AnswersFindTheirConnection) {
    LineServer target;
    ASSERT_TRUE(target.listen());
    // Two connections to the same target: answers go in the order they were pending.
    auto first = open("127.0.0.1", target.port());
    auto second = open("127.0.0.1", target.port());
    connect(*first);
    connect(*second);
    EXPECT_EQ(driver().queuedCount(), 1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !second->tunnelId.isEmpty(); }));
    EXPECT_EQ(first->tunnelId, tunnel.tunnelIds().value(0));
    EXPECT_EQ(second->tunnelId, tunnel.tunnelIds().value(1));
    EXPECT_EQ(driver().pendingCount(), 0);

    // Ids in another letter case, or named by "fromsock", still find the connection.
    QList<QByteArray> data;
    first->OnData = [&](ThtcService*, const QByteArray& bytes) { data << bytes; };
    int answer = 0;
    tunnel.OnAnswer = [&](const testpeer::TunnelSimulator::TunnelRequest&,
                          testpeer::TunnelSimulator::Answer& a) {
        const QByteArray id = a.field("id");
        if (++answer == 1) {
            a.set("id", id.toLower() == id ? id.toUpper() : id.toLower());
        } else {
            a.remove("id");
            a.set("fromsock", id);
        }
        a.set("pending", "hello%7C%0D%0A");
    };
    first->sendMessage(QByteArray());
    ASSERT_TRUE(idle());
    first->sendMessage(QByteArray());
    ASSERT_TRUE(idle());
    EXPECT_EQ(data, (QList<QByteArray>{"hello|\r\n", "hello|\r\n"}));
}

TEST_F(TunnelDriver, PollIntervalShrinksOnDataAndGrowsWhenIdle) {
    LineServer target;
    ASSERT_TRUE(target.listen());
    auto connection = open("127.0.0.1", target.port());
    connect(*connection);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !connection->tunnelId.isEmpty(); }));
    ASSERT_TRUE(idle());
    tunnel.pushToClient(connection->tunnelId, "x|\r\n");
    connection->sendMessage(QByteArray());
    ASSERT_TRUE(idle());
    EXPECT_EQ(connection->interval(), 1);
    QList<int> intervals;
    for (int i = 0; i < 5; ++i) {
        connection->sendMessage(QByteArray());
        ASSERT_TRUE(idle());
        intervals << connection->interval();
    }
    EXPECT_EQ(intervals, (QList<int>{2, 4, 8, 15, 15}));
}

TEST_F(TunnelDriver, PollsOnlyOnceTheIntervalHasPassed) {
    kx2test::FrozenClock clock;
    LineServer target;
    ASSERT_TRUE(target.listen());
    auto connection = open("127.0.0.1", target.port());
    connection->pollTimer.stop();
    connection->poll();  // no tunnel id yet: nothing
    EXPECT_EQ(tunnel.requestCount(), 0);
    connection->tunnelId = "X";
    connection->poll();  // not connected: nothing
    EXPECT_EQ(driver().GetBusy(), false);
    connection->setConnected(true);
    connection->lastSendTime = rt::Clock::now();
    connection->setInterval(2);
    clock.advance(1999);
    connection->poll();
    EXPECT_EQ(driver().GetBusy(), false);
    clock.advance(1);
    connection->poll();
    EXPECT_TRUE(driver().GetBusy());

    // While a poll is on its way, its connection adds no further polls to the queue.
    auto other = open("127.0.0.1", target.port());
    other->tunnelId = "Y";
    other->setConnected(true);
    other->poll();
    EXPECT_EQ(driver().queuedCount(), 1);
    clock.advance(4000);
    other->poll();
    connection->poll();
    EXPECT_EQ(driver().queuedCount(), 1);
    ASSERT_TRUE(tunnel.waitForRequests(2));
    EXPECT_EQ(tunnel.requests().value(0).field("id"), "X");
    EXPECT_EQ(tunnel.requests().value(1).field("id"), "Y");
}

TEST_F(TunnelDriver, CloseAfterReplyOnlyForTheExactValue) {
    const struct {
        const char* setting;
        bool serverCloses;
        int connections;
    } cases[] = {{"close", false, 3}, {"Close", false, 1}, {"", true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        testpeer::TunnelSimulator server;
        ASSERT_TRUE(server.listen());
        server.setCloseAfterReply(c.serverCloses);
        const QByteArray port = QByteArray::number(server.port());
        dir.write("zub.ini", "[HTTPTUNNEL]\nproxyHost=127.0.0.1\nproxyPort=" + port +
                                 "\nTunnelHost=127.0.0.1\nTunnelPort=" + port +
                                 "\nproxyConnection=" + c.setting + "\n");
        zubIniReset();
        ThtcDriver::ResetInstance();
        auto connection = open("127.0.0.1", 1);
        connection->tunnelId = "none";
        for (int i = 0; i < 3; ++i) {
            connection->sendMessage(QByteArray());
            ASSERT_TRUE(idle());
        }
        EXPECT_EQ(server.requestCount(), 3);
        EXPECT_EQ(server.connectionCount(), c.connections);
        connection.reset();
        ThtcDriver::ResetInstance();
    }
}

TEST_F(TunnelDriver, WorkstationProxyOverridesTheConfiguredEndpoint) {
    const struct {
        const char* proxy;
        const char* host;
        int port;
    } cases[] = {{nullptr, "127.0.0.1", -1},
                 {"127.0.0.9:8080", "127.0.0.9", 8080},
                 {"proxyhost:abc", "", 0},
                 {"proxyhost", "127.0.0.1", -1},
                 {"http://user:secret@127.0.0.9:3128/", "127.0.0.9", 3128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy ? c.proxy : "none");
        log.clear();
        noProxy.set(c.proxy ? std::optional<QByteArray>(c.proxy) : std::nullopt);
        ThtcDriver::ResetInstance();
        EXPECT_EQ(driver().GetProxyHost(), c.host);
        EXPECT_EQ(driver().GetProxyPort(), c.port < 0 ? tunnel.port() : c.port);
        EXPECT_EQ(log.contains("Using Proxy >"), c.proxy != nullptr);
        EXPECT_FALSE(log.contains("secret"));
    }
}

TEST_F(TunnelDriver, ARequestLostWithTheHttpConnectionFailsAndTheNextGoesOut) {
    LineServer target;
    ASSERT_TRUE(target.listen());
    auto lost = open("127.0.0.1", target.port());
    auto next = open("127.0.0.1", target.port());
    tunnel.dropRequests(1);
    connect(*lost);
    connect(*next);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !next->tunnelId.isEmpty(); }));
    EXPECT_TRUE(lost->tunnelId.isEmpty());
    EXPECT_FALSE(driver().isPending(lost.get()));
    EXPECT_TRUE(log.contains("Tunnel request lost", zubLogWarning));
    EXPECT_EQ(tunnel.connectionCount(), 2);
    EXPECT_TRUE(idle());

    // A connection freed while its request waits is forgotten; its answer finds nobody.
    auto gone = open("127.0.0.1", target.port());
    next->sendMessage(QByteArray());
    connect(*gone);
    gone.reset();
    EXPECT_EQ(driver().pendingCount(), 0);
    ASSERT_TRUE(tunnel.waitForTunnels(2));
    EXPECT_TRUE(idle());
}

TEST_F(TunnelDriver, LoggedTrafficIsMasked) {
    LineServer target;
    ASSERT_TRUE(target.listen());
    auto connection = open("127.0.0.1", target.port());
    connect(*connection);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !connection->tunnelId.isEmpty(); }));
    ASSERT_TRUE(idle());
    connection->sendMessage("session|0|SID4711|13|U1|40|1|109|TOKEN42|\r\nlogin|k|21|pw123|\r\n");
    ASSERT_TRUE(target.waitForLineCount(1, 2));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(log.contains(">PROXY|", zubLogDump));
    EXPECT_TRUE(log.contains("PROXY>|", zubLogDump));
    for (const char* secret : {"SID4711", "TOKEN42", "pw123"})
        EXPECT_FALSE(log.contains(secret)) << secret;
    EXPECT_TRUE(log.contains("session|0|***|13|U1|40|1|109|***|"));
}
