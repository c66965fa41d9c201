#include "proxyServiceClient.h"

#include "FrozenClock.h"
#include "LineServer.h"
#include "LogCapture.h"
#include "ProxySimulator.h"
#include "TempDir.h"
#include "TinyProxy.h"
#include "WaitUntil.h"
#include "rtSocket.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>

using testpeer::LineServer;
using testpeer::ProxySimulator;

namespace {

// A client through a proxy to a line server, recording what its owner is told.
class ProxyClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.listen());
        ASSERT_TRUE(proxy.listen());
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
    }
    void TearDown() override {
        client.reset();
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }

    void makeClient(quint16 proxyPort, const QString& proxyHost = QStringLiteral("127.0.0.1")) {
        client = std::make_unique<proxyServiceClient>(nullptr, proxyPort, proxyHost, target.port(),
                                                      QStringLiteral("127.0.0.1"));
        client->OnConnect = [this](QObject*, bool up) { events.append(up); };
        client->OnMessage = [this](QObject*, const QByteArray& line) { lines.append(line); };
    }
    QByteArray connectRequest() const {
        return "CONNECT 127.0.0.1:" + QByteArray::number(target.port()) +
               " HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
    }
    bool waitForEvents(int n) {
        return kx2test::waitUntil([&] { return events.size() >= n; });
    }
    bool waitForLine(const QByteArray& line) {
        return kx2test::waitUntil([&] { return lines.contains(line); });
    }

    kx2test::TempDir dir;
    kx2test::FrozenClock clock;
    LineServer target;
    ProxySimulator proxy;
    std::unique_ptr<proxyServiceClient> client;
    QList<bool> events;
    QList<QByteArray> lines;
    QString m_oldCurrent;
};

TEST_F(ProxyClientTest, CarriesLinesThroughTinyproxyAndComesBackAfterALoss) {
    if (kx2test::TinyProxy::program().isEmpty())
        GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy); the real-proxy "
                        "test cannot run";
    kx2test::TinyProxy tinyproxy({target.port()});
    QString error;
    ASSERT_TRUE(tinyproxy.start(&error)) << error.toStdString();

    makeClient(tinyproxy.port());
    client->Connect();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events, QList<bool>{true});
    ASSERT_TRUE(target.waitForClients(1));

    client->SendMessage("login|0|13|alice|");
    ASSERT_TRUE(target.waitForLine("login|0|13|alice|"));
    target.sendLineAll("image|0|40|1|");
    ASSERT_TRUE(waitForLine("image|0|40|1|"));

    // The server goes away: the proxy closes, the owner hears of it and the client comes
    // back through a new CONNECT when its reconnect timer falls due.
    target.dropAll();
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events.last(), false);
    EXPECT_TRUE(client->reconnectTimer.isActive());
    clock.advance(client->reconnectTimer.interval());
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(events.last(), true);
    ASSERT_TRUE(target.waitForClients(1));
    client->SendMessage("again|");
    EXPECT_TRUE(target.waitForLine("again|"));
}

TEST_F(ProxyClientTest, RefusedTunnelIsClosedAndRetriedWithoutCredentials) {
    proxy.queueReply(ProxySimulator::Reply::status(
        "HTTP/1.1 407 Proxy Authentication Required", false,
        "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 6\r\n\r\ndenied"));
    makeClient(proxy.port());
    client->Connect();
    ASSERT_TRUE(proxy.waitForRequests(1));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events, QList<bool>{false});
    // We close, not the proxy.
    EXPECT_TRUE(proxy.waitForDisconnect(1));
    EXPECT_FALSE(client->GetActive());
    EXPECT_TRUE(client->reconnectTimer.isActive());

    clock.advance(client->reconnectTimer.interval());
    ASSERT_TRUE(proxy.waitForRequests(2));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events, (QList<bool>{false, true}));
    for (const QByteArray& head : proxy.requestHeads()) {
        EXPECT_EQ(head, connectRequest());
        EXPECT_FALSE(head.toLower().contains("authorization"));
    }
}

TEST_F(ProxyClientTest, OnlyTheEstablishedPhraseOpensTheTunnelAndHeldLinesFollowIt) {
    struct Case {
        const char* confirmation;
        bool opens;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", false},
        {"HTTP/1.1 204 Tunnel Ready\r\n\r\n", false},
        {"HTTP/1.1 200 CONNECTION ESTABLISHED\r\n\r\n", true},
        {"HTTP/1.0 200 connection established\r\nProxy-agent: x\r\n\r\n", true},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirmation);
        events.clear();
        lines.clear();
        proxy.queueReply({c.confirmation, false, false});
        makeClient(proxy.port());
        // Sent before there is a tunnel: must not reach the proxy as part of the exchange.
        client->SendMessage("early|");
        ++id;
        ASSERT_TRUE(proxy.waitForRequests(id));
        kx2test::processEventsFor(20);
        EXPECT_EQ(proxy.requestHead(id), connectRequest());
        EXPECT_EQ(events.size(), c.opens ? 1 : 0);
        if (!c.opens) {
            // Still waiting, and the line still held: a later confirmation opens it.
            EXPECT_TRUE(proxy.earlyBytes(id).isEmpty());
            proxy.send(id, "HTTP/1.1 200 Connection established\r\n\r\n");
            ASSERT_TRUE(waitForEvents(1));
        }
        EXPECT_EQ(events, QList<bool>{true});
        // Each case makes one relayed connection, so the server's client ids follow ours.
        proxy.startRelay(id);
        auto fromThisClient = [&](const QByteArray& text) {
            return target.waitForLine([&](int clientId, const QByteArray& line) {
                return clientId == id && line == text;
            });
        };
        ASSERT_TRUE(fromThisClient("early|"));
        client->SendMessage("later|");
        ASSERT_TRUE(fromThisClient("later|"));
        EXPECT_EQ(target.lines(id), (QList<QByteArray>{"early|", "later|"}));
        target.sendLine(id, "down|");
        EXPECT_TRUE(waitForLine("down|"));
        client.reset();
    }
}

TEST_F(ProxyClientTest, LinesThatComeWithTheConfirmationAreDelivered) {
    proxy.queueReply(
        {"HTTP/1.1 200 Connection established\r\n\r\nwelcome|1|\r\nnext|2|\r\n", true, false});
    makeClient(proxy.port());
    client->Connect();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_TRUE(waitForLine("next|2|"));
    EXPECT_EQ(lines, (QList<QByteArray>{"welcome|1|", "next|2|"}));
}

TEST_F(ProxyClientTest, ProxyRepliesAreLoggedMasked) {
    const QByteArray body = "login|1|21|pw123|";
    proxy.queueReply(ProxySimulator::Reply::status(
        "HTTP/1.1 502 Bad Gateway", false,
        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body));
    kx2test::LogCapture log;
    makeClient(proxy.port());
    client->Connect();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_TRUE(log.contains("PROXY>HTTP/1.1 502 Bad Gateway", zubLogDump));
    EXPECT_FALSE(log.contains("pw123"));
}

TEST_F(ProxyClientTest, ProxyComesFromTheTunnelSectionUnlessGiven) {
    dir.write("zub.ini", "[HTTPTUNNEL]\nproxyHost=127.0.0.1\nproxyPort=" +
                             QByteArray::number(proxy.port()) + "\n");
    makeClient(1, QString());
    EXPECT_EQ(client->proxyHost, "127.0.0.1");
    EXPECT_EQ(client->proxyPort, proxy.port());
    EXPECT_EQ(client->serviceName, QString::number(proxy.port()));
    client->Connect();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events, QList<bool>{true});

    makeClient(4321, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(client->proxyHost, "127.0.0.2");
    EXPECT_EQ(client->proxyPort, 4321);
}

}  // namespace
