#include "FrozenClock.h"
#include "LineServer.h"
#include "LogCapture.h"
#include "ServiceTestSupport.h"
#include "WaitUntil.h"
#include "rtSocket.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using testpeer::LineServer;

namespace {

// A price-server stand-in and a client of it, recording what the owner hears.
struct ClientFixture : ::testing::Test {
    kx2test::LogCapture log;
    LineServer server;
    std::unique_ptr<zubServiceClient> client;
    QList<QByteArray> received;
    QList<bool> connects;

    void SetUp() override { ASSERT_TRUE(server.listen()); }

    void makeClient() {
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.port(), false);
        client->OnMessage = [this](QObject* sender, const QByteArray& line) {
            EXPECT_EQ(sender, client->GetClientSocket());
            received << line;
        };
        client->OnConnect = [this](QObject*, bool up) { connects << up; };
    }

    void connectNow() {
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        ASSERT_TRUE(server.waitForClients(1));
    }

    // Reconnect ticks as clock times, from the log.
    int reconnectAttempts() const { return log.count("Reconnecting to Server "); }
};

}  // namespace

TEST(ServiceConfig, SectionErrorsAndNodelayValues) {
    IniFolder folder(
        "[NOHOST]\nport=1\n[BADPORT]\nhost=127.0.0.1\nport=one\n"
        "[Y]\nhost=127.0.0.1\nport=9\nnodelay=Yes\n[y]\nhost=h\nport=9\nnodelay=y\n"
        "[N]\nhost=h\nport=9\nnodelay=N\n[EMPTY]\nhost=h\nport=9\nnodelay=\n"
        "[NONE]\nhost=h\nport=9\ndelaythreshold=250\n");
    const struct {
        const char* section;
        const char* error;
    } errors[] = {{"MISSING", "Cannot find section MISSING in configuration file"},
                  {"NOHOST", "Cannot get host name of service NOHOST"},
                  {"BADPORT", "Cannot get port number of service BADPORT"}};
    for (const auto& e : errors) {
        try {
            zubServiceClient client(nullptr, e.section);
            ADD_FAILURE() << "no error for " << e.section;
        } catch (const EServiceConfigError& error) {
            EXPECT_EQ(error.message(), e.error);
        }
    }
    const struct {
        const char* section;
        bool nodelay;
    } values[] = {{"Y", true}, {"y", true}, {"N", false}, {"EMPTY", false}, {"NONE", false}};
    for (const auto& v : values) {
        zubServiceClient client(nullptr, v.section);
        EXPECT_EQ(client.nodelay, v.nodelay) << v.section;
        EXPECT_EQ(client.serviceName, v.section);
    }
    zubServiceClient none(nullptr, "NONE");
    EXPECT_EQ(none.delaythreshold, 250);
    zubServiceClient y(nullptr, "Y");
    EXPECT_EQ(y.delaythreshold, 5000);
    EXPECT_EQ(y.port, 9);
}

TEST_F(ClientFixture, SendStartsOneConnectionAndLinesFlowBothWays) {
    IniFolder folder("[PRICE]\nhost=127.0.0.1\nport=" + QByteArray::number(server.port()) +
                     "\nnodelay=Y\n");
    client = std::make_unique<zubServiceClient>(nullptr, "PRICE");
    client->OnMessage = [this](QObject*, const QByteArray& line) {
        received << line;
        if (line == "boom|")
            throw rt::Exception("handler failed");
    };
    client->SendMessage("open|A|A|mode|both|");
    client->SendMessage("open|B|B|mode|both|");  // during the attempt: no second connection
    ASSERT_TRUE(server.waitForLineCount(1, 2));
    EXPECT_EQ(server.lines(1), (QList<QByteArray>{"open|A|A|mode|both|", "open|B|B|mode|both|"}));
    EXPECT_EQ(server.received(1), "open|A|A|mode|both|\r\nopen|B|B|mode|both|\r\n");
    EXPECT_EQ(server.acceptedCount(), 1);

    int nodelay = 0;
    client->GetClientSocket()->Socket()->GetOption(IPPROTO_TCP, TCP_NODELAY, nodelay);
    EXPECT_EQ(nodelay, 1);
    EXPECT_TRUE(log.contains("Set Socket option TCP_NODELAY", zubLogInfo));
    EXPECT_TRUE(log.contains("New TCP_NODELAY option is 1", zubLogInfo));
    EXPECT_TRUE(log.contains("Service PRICE Local 127.0.0.1:", zubLogInfo));

    // One burst: a failing handler does not stop the lines after it; PING is a line too.
    server.send(1, "a|\r\nboom|\r\nPING|\nb|\r\n");
    ASSERT_TRUE(kx2test::waitUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received, (QList<QByteArray>{"a|", "boom|", "PING|", "b|"}));
    EXPECT_TRUE(log.contains("handler failed", zubLogError));
}

// A view handler reads the line in the reader's own buffer. Whatever the handler does to the
// connection while it holds the line (clears its buffer, reads it again from a nested event
// loop with enough bytes to move the buffer, frees the client), the line's bytes stay until
// the handler returns; the sanitizer build checks that no freed byte is read.
TEST_F(ClientFixture, AHandlerMayClearReadAgainOrFreeTheClientWhileItHoldsItsLine) {
    // A handler of single lines, and one that takes a read event's lines as a lot: the lot's
    // lines after a nested read come there, in order, and a freed client's lot gives no more.
    for (const bool lots : {false, true}) {
        SCOPED_TRACE(lots ? "lot handler" : "view handler");
        server.dropAll();
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.port(), false);
        const QByteArray big(200000, 'x');
        QList<QByteArray> seen;
        bool nestedDone = false;
        const auto take = [&](QByteArrayView line) {
            const QByteArray before = line.toByteArray();
            seen << before;
            if (line == "clear|") {
                client->clearbuffer();
            } else if (line == "nested|") {
                server.send(server.lastClientId(), "inner|" + big + "\r\n");
                nestedDone = kx2test::waitUntil([&] { return seen.size() >= 4; });
            } else if (line == "free|") {
                client.reset();
            }
            EXPECT_EQ(line.toByteArray(), before);
        };
        if (lots)
            client->OnMessage = [&](QObject*, zubLineLot& lines) {
                for (QByteArrayView line = lines.next(); !line.isEmpty(); line = lines.next())
                    take(line);
            };
        else
            client->OnMessage = [&](QObject*, QByteArrayView line) { take(line); };
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        ASSERT_TRUE(kx2test::waitUntil([&] { return server.lastClientId() > 0; }));
        const int id = server.lastClientId();
        server.send(id, "clear|\r\n");
        ASSERT_TRUE(kx2test::waitUntil([&] { return !seen.isEmpty(); }));
        server.send(id, "nested|\r\nnext|\r\n");
        ASSERT_TRUE(kx2test::waitUntil([&] { return seen.size() >= 4; }));
        EXPECT_TRUE(nestedDone);
        // The line after the nested one came in the same read: it goes before the nested read's.
        EXPECT_EQ(seen, (QList<QByteArray>{"clear|", "nested|", "next|", "inner|" + big}));
        server.send(id, "free|\r\nafter|\r\n");
        ASSERT_TRUE(kx2test::waitUntil([&] { return !client; }));
        EXPECT_EQ(seen.last(), "free|");
    }
}

// A lot handler that fails on a line is logged and handed the rest of the lot; one that fails
// before it takes a line is not called again for the same lot (it would never return), and
// the lines wait for the next read event.
TEST_F(ClientFixture, ALotHandlerThatFailsIsHandedTheRestOfTheLot) {
    client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.port(), false);
    QList<QByteArray> seen;
    bool failFirst = false;
    client->OnMessage = [&](QObject*, zubLineLot& lines) {
        if (failFirst) {
            failFirst = false;
            throw rt::Exception("lot refused");
        }
        for (QByteArrayView line = lines.next(); !line.isEmpty(); line = lines.next()) {
            seen << line.toByteArray();
            if (line == "boom|")
                throw rt::Exception("handler failed");
        }
    };
    connectNow();
    server.send(1, "a|\r\nboom|\r\nb|\r\nboom|\r\n");
    ASSERT_TRUE(kx2test::waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (QList<QByteArray>{"a|", "boom|", "b|", "boom|"}));
    EXPECT_EQ(log.count("handler failed"), 2);

    failFirst = true;
    server.send(1, "c|\r\n");
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.contains("lot refused"); }));
    server.send(1, "d|\r\n");
    ASSERT_TRUE(kx2test::waitUntil([&] { return seen.size() == 6; }));
    EXPECT_EQ(seen.mid(4), (QList<QByteArray>{"c|", "d|"}));
}

TEST_F(ClientFixture, EndpointClientIsNamedAfterItsPort) {
    makeClient();
    EXPECT_EQ(client->serviceName, QString::number(server.port()));
    EXPECT_EQ(client->delaythreshold, 0);
    connectNow();
    EXPECT_TRUE(log.contains("Service " + QString::number(server.port()) + " Local"));
    server.dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects.size() == 2; }));
    EXPECT_TRUE(log.contains("Disconnect " + QString::number(server.port()) + " Local"));
}

TEST_F(ClientFixture, LossReconnectsAfterTheIntervalAndSendsWhatWasQueued) {
    kx2test::FrozenClock clock;
    makeClient();
    connectNow();
    const quint16 port = server.port();
    server.setRefuse(true, LineServer::RefuseMode::NotListening);
    server.dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects == QList<bool>{true, false}; }));
    EXPECT_EQ(log.count("Disconnect "), 1);

    // Sending while down starts an attempt, which is refused; the lines wait.
    client->SendMessage("q1|");
    client->SendMessage("q2|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects.size() == 3; }));
    EXPECT_FALSE(connects.last());
    EXPECT_TRUE(log.contains("Connect Socket error 10061", zubLogWarning));
    EXPECT_EQ(client->writer()->Count(), 2);

    clock.advance(59'999);
    EXPECT_EQ(reconnectAttempts(), 0);
    server.setRefuse(false);
    ASSERT_TRUE(server.isListening() || server.listen(port));
    clock.advance(1);
    EXPECT_EQ(reconnectAttempts(), 1);
    ASSERT_TRUE(server.waitForLine("q2|"));
    EXPECT_EQ(server.lines(server.lastClientId()), (QList<QByteArray>{"q1|", "q2|"}));
    EXPECT_EQ(connects.last(), true);
    EXPECT_EQ(client->retryCount, 0);
    EXPECT_FALSE(client->reconnectTimer.isActive());
}

TEST_F(ClientFixture, FastRetriesComeEveryFiveSecondsThenFallBack) {
    kx2test::FrozenClock clock;
    makeClient();
    client->fastRetryLimit = 3;
    connectNow();
    server.setRefuse(true, LineServer::RefuseMode::NotListening);
    server.dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects.size() == 2; }));
    EXPECT_TRUE(log.contains("Socket Disconnected error, try to recon: 0", zubLogWarning));

    QList<qint64> attempts;
    const qint64 start = rt::Clock::tickCount();
    for (int step = 0; step < 80; ++step) {
        const int before = reconnectAttempts();
        clock.advance(1000);
        if (reconnectAttempts() > before) {
            attempts << rt::Clock::tickCount() - start;
            // Let the refusal arrive before time moves on.
            ASSERT_TRUE(kx2test::waitUntil([&] { return !client->connecting; }));
        }
    }
    ASSERT_GE(attempts.size(), 4);
    EXPECT_EQ(attempts.mid(0, 4), (QList<qint64>{5000, 10000, 15000, 75000}));
    for (int n = 1; n <= 2; ++n)
        EXPECT_TRUE(
            log.contains("Socket Disconnected error, try to reconn: " + QString::number(n)));
    EXPECT_FALSE(log.contains("try to reconn: 3"));
}

TEST_F(ClientFixture, WithoutAutoReconnectALossIsFinal) {
    kx2test::FrozenClock clock;
    makeClient();
    connectNow();
    client->autoReconnect = false;
    server.dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects.size() == 2; }));
    clock.advance(300'000);
    EXPECT_EQ(reconnectAttempts(), 0);
    EXPECT_FALSE(client->GetActive());
}

TEST_F(ClientFixture, KeepAlivePingsOnlyAnIdleOpenLink) {
    kx2test::FrozenClock clock;
    makeClient();
    // Inactive: nothing to keep alive.
    clock.advance(60'000);
    EXPECT_EQ(server.acceptedCount(), 0);
    EXPECT_EQ(client->writer(), nullptr);

    // Connecting: no ping either.
    client->Connect();
    clock.advance(30'000);
    EXPECT_EQ(client->writer(), nullptr);
    ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));

    client->SendMessage("hello|");
    ASSERT_TRUE(server.waitForLine("hello|"));
    clock.advance(30'000);  // exactly the interval since the send: not idle long enough
    kx2test::processEventsFor(20);
    EXPECT_EQ(server.lines(1).size(), 1);
    clock.advance(30'000);
    ASSERT_TRUE(server.waitForLine("PING|"));

    // Incoming traffic counts as activity.
    clock.advance(15'000);
    server.sendLine(1, "update|X|1|2|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return received.size() == 1; }));
    clock.advance(15'000);
    kx2test::processEventsFor(20);
    EXPECT_EQ(server.lines(1).count("PING|"), 1);
}

TEST_F(ClientFixture, ARepeatedConnectOrAnAbandonedAttemptLeavesReconnectAndKeepAliveWorking) {
    kx2test::FrozenClock clock;
    // Connect on a connected client, and Close while an attempt is under way: either once
    // left the attempt flag set for good.
    const std::function<void()> misuses[] = {
        [&] {
            connectNow();
            client->Connect();
        },
        [&] {
            client->Connect();
            client->Close();
            EXPECT_FALSE(client->connecting);
            // A line sent now opens the link again.
            client->SendMessage("after|close|");
            ASSERT_TRUE(server.waitForLine("after|close|"));
            ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        },
    };
    for (const auto& misuse : misuses) {
        makeClient();
        misuse();
        EXPECT_FALSE(client->connecting);
        const int clientId = server.lastClientId();
        // Idle for a while: the keep-alive pings.
        clock.advance(60'000);
        ASSERT_TRUE(kx2test::waitUntil([&] { return server.lines(clientId).contains("PING|"); }));
        // A loss is followed by a reconnect.
        server.dropAll();
        ASSERT_TRUE(kx2test::waitUntil([&] { return !client->GetIsConnected(); }));
        clock.advance(60'000);
        ASSERT_TRUE(kx2test::waitUntil([&] { return server.lastClientId() > clientId; }));
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        client.reset();
        ASSERT_TRUE(kx2test::waitUntil([&] { return server.clientCount() == 0; }));
    }
}

TEST(ServiceClientLoss, DisconnectEventAndDisconnectErrorCountAsOneLoss) {
    kx2test::LogCapture log;
    rt::TServerSocket peer;
    peer.setAddress("127.0.0.1");
    rt::TCustomWinSocket* accepted = nullptr;
    peer.OnClientConnect = [&](QObject*, rt::TCustomWinSocket* s) { accepted = s; };
    peer.Open();
    zubServiceClient client(nullptr, "127.0.0.1", peer.LocalPort(), false);
    QList<bool> connects;
    client.OnConnect = [&](QObject*, bool up) { connects << up; };
    client.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return client.GetIsConnected() && accepted; }));

    // A reset reaches the client as an error of kind Disconnect and then the disconnect.
    linger hard{1, 0};
    setsockopt(accepted->SocketHandle(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    accepted->Close();
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.contains("Disconnect Socket error 10054"); }));
    kx2test::processEventsFor(20);
    EXPECT_EQ(connects, (QList<bool>{true, false}));
    EXPECT_EQ(log.count("Disconnect " + QString::number(peer.LocalPort()) + " Local"), 1);
    EXPECT_TRUE(client.reconnectTimer.isActive());
}

TEST(ServiceClientLoss, AnOwnerReconnectingFromItsLossHandlerGetsTheNewLink) {
    // The price links' owner asks the user to reconnect from inside its loss handler, with a
    // modal box that runs the event loop meanwhile, and reconnects on the answer. The link is
    // cut by a reset or closed by the server, which then stops listening and comes back; the
    // reconnect has to land with the reconnect timer frozen, and lines have to flow again.
    struct Cut {
        const char* name;
        bool reset;
    };
    for (const Cut cut : {Cut{"reset", true}, Cut{"close", false}}) {
        SCOPED_TRACE(cut.name);
        kx2test::LogCapture log;
        kx2test::FrozenClock clock;
        rt::TServerSocket peer;
        peer.setAddress("127.0.0.1");
        QList<rt::TCustomWinSocket*> accepted;
        peer.OnClientConnect = [&](QObject*, rt::TCustomWinSocket* s) { accepted << s; };
        peer.OnClientDisconnect = [&](QObject*, rt::TCustomWinSocket* s) { accepted.removeAll(s); };
        peer.Open();
        const int port = peer.LocalPort();
        zubServiceClient client(nullptr, "127.0.0.1", port, false);
        QList<bool> connects;
        QList<QByteArray> received;
        client.OnMessage = [&](QObject*, const QByteArray& line) { received << line; };
        client.OnConnect = [&](QObject*, bool up) {
            connects << up;
            if (up)
                return;
            client.autoReconnect = false;
            // The box stays up until the server listens again.
            QTimer::singleShot(0, &peer, [&] {
                peer.setPort(port);
                peer.Open();
            });
            ASSERT_TRUE(kx2test::waitUntil([&] { return peer.Active(); }));
            client.autoReconnect = true;
            if (!client.GetIsConnected())
                client.Connect();
        };
        client.Connect();
        ASSERT_TRUE(
            kx2test::waitUntil([&] { return client.GetIsConnected() && !accepted.isEmpty(); }));

        if (cut.reset) {
            linger hard{1, 0};
            setsockopt(accepted.first()->SocketHandle(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        peer.Close();
        ASSERT_TRUE(kx2test::waitUntil([&] { return connects.size() == 3; }));
        EXPECT_EQ(connects, (QList<bool>{true, false, true}));
        ASSERT_TRUE(kx2test::waitUntil([&] { return accepted.size() == 1; }));
        accepted.first()->SendText("image|00005|3|61.45|\r\n");
        ASSERT_TRUE(kx2test::waitUntil([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received.first(), QByteArray("image|00005|3|61.45|"));
        EXPECT_FALSE(client.connecting);
        EXPECT_EQ(log.count("Reconnecting to Server "), 0);
    }
}
