#include "FrozenClock.h"
#include "Kx2ConnectionManager.h"
#include "LineServer.h"
#include "MdsSimulator.h"
#include "ProxySimulator.h"
#include "TunnelTestSupport.h"
#include "WaitUntil.h"
#include "htcService.h"
#include "httpMessage.h"
#include "rtClock.h"
#include "rtSocket.h"

using testpeer::LineServer;
using testpeer::MdsSimulator;

namespace {

// A connection service in tunnel mode reaching the market-data simulator through the tunnel
// server simulator. The program clock is frozen, so polls and retries happen when the test
// moves it on; the simulator holds an empty answer briefly so that data needs no poll.
struct TunnelService : TunnelTestBase {
    kx2test::FrozenClock clock;
    MdsSimulator mds;
    std::unique_ptr<ThtcService> service;
    QList<QByteArray> received;
    QList<bool> connects;
    // Sent by the owner on every connect, as the socket records do.
    QByteArray sessionLine = "session|0|SID1|13|U1|40|1|";

    void SetUp() override {
        TunnelTestBase::SetUp();
        ASSERT_TRUE(
            mds.loadInstrumentsText("image HSI 0|HSI|3|20000|\n"
                                    "update HSI 3|20010|\n"));
        mds.setUpdateInterval(0);
        ASSERT_TRUE(mds.listen());
        mds.server().expect(LineServer::Match::Prefix, "session|0|", {"verified|"});
        tunnel.setHoldMs(1000);
        service = std::make_unique<ThtcService>("127.0.0.1", false, mds.port());
        service->SetMode(ThtcService::Tunnel);
        service->OnMessage = [this](QObject* sender, const QByteArray& line) {
            EXPECT_EQ(sender, service.get());
            received << line;
        };
        service->OnConnect = [this](QObject* socket, bool up) {
            EXPECT_EQ(socket, static_cast<QObject*>(service->GetClientSocket()));
            connects << up;
            if (up)
                service->SendMessage(sessionLine);
        };
    }
    void TearDown() override {
        service.reset();
        TunnelTestBase::TearDown();
    }

    // Runs polls of the tunnel until the condition holds.
    bool pollUntil(const std::function<bool()>& done, int rounds = 8) {
        for (int i = 0; i < rounds && !done(); ++i) {
            if (!driver().GetBusy() && service->tunnelConnection())
                clock.advance(service->tunnelConnection()->interval() * 1000);
            kx2test::waitUntil([&] { return done() || !driver().GetBusy(); }, 3000);
        }
        return done();
    }
    bool receivedLine(const QByteArray& prefix) const {
        for (const QByteArray& line : received) {
            if (line.startsWith(prefix))
                return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(TunnelService, LoginAndPricesTravelThroughTheTunnel) {
    // Sent before the tunnel is up: first out, ahead of the owner's session line.
    service->SendMessage("open|HSI|HSI|mode|both|");
    EXPECT_EQ(service->QueuedCount(), 1);
    service->Connect();
    EXPECT_TRUE(service->IsConnecting());
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects == QList<bool>{true}; }));
    EXPECT_TRUE(service->GetIsConnected());
    EXPECT_TRUE(service->GetActive());
    EXPECT_EQ(service->GetRemoteAddress(), "127.0.0.1");
    // The driver was busy with the answer: the lines wait for the next poll.
    ASSERT_TRUE(pollUntil([&] { return mds.server().lines(1).size() >= 2; }));
    EXPECT_EQ(mds.server().lines(1), (QList<QByteArray>{"open|HSI|HSI|mode|both|", sessionLine}));

    ASSERT_TRUE(pollUntil([&] { return receivedLine("verified|") && receivedLine("image|HSI|"); }));
    mds.pushUpdate("HSI", "3|20010|");
    ASSERT_TRUE(pollUntil([&] { return receivedLine("update|HSI|3|20010|"); }));
    EXPECT_TRUE(log.contains("Connecting via Tunnel to " + QString::number(mds.port())));
    EXPECT_FALSE(log.contains("SID1"));
}

TEST_F(TunnelService, LinesSentWhileARequestIsInFlightLeaveTogether) {
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return service->GetIsConnected(); }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !driver().GetBusy(); }));
    // A poll held by the server keeps the driver busy.
    clock.advance(service->tunnelConnection()->interval() * 1000);
    ASSERT_TRUE(driver().GetBusy());
    service->SendMessage("open|A|A|mode|both|");
    service->SendMessage("open|B|B|mode|both|");
    EXPECT_EQ(service->tunnelConnection()->sendBuffer,
              "open|A|A|mode|both|\r\nopen|B|B|mode|both|\r\n");
    ASSERT_TRUE(pollUntil([&] { return mds.server().lines(1).size() >= 3; }));
    bool together = false;
    for (const auto& r : requestsTo("/send.htm"))
        together |= r.field("data") == "open|A|A|mode|both|\r\nopen|B|B|mode|both|\r\n";
    EXPECT_TRUE(together);
}

TEST_F(TunnelService, FailedConnectIsRetriedEachReconnectInterval) {
    tunnel.setFailConnects(true);
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects == QList<bool>{false}; }));
    EXPECT_FALSE(service->IsConnecting());
    EXPECT_FALSE(service->GetIsConnected());
    EXPECT_EQ(requestsTo("/default.htm").size(), 1);
    EXPECT_EQ(log.count("Reconnecting to Server "), 0);
    // Lines wait for the tunnel.
    service->SendMessage("open|HSI|HSI|mode|both|");

    tunnel.setFailConnects(false);
    clock.advance(60000);
    EXPECT_EQ(log.count("Reconnecting to Server "), 1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return service->GetIsConnected(); }));
    EXPECT_EQ(requestsTo("/default.htm").size(), 2);
    ASSERT_TRUE(pollUntil([&] { return receivedLine("image|HSI|"); }));
    // Connected: the timer is off.
    clock.advance(60000);
    EXPECT_EQ(log.count("Reconnecting to Server "), 1);
}

TEST_F(TunnelService, TunnelLossAndHttpLossAreSurvived) {
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return service->GetIsConnected(); }));
    ASSERT_TRUE(mds.server().waitForClients(1));

    // The HTTP connection drops under a held poll: the poll fails, the next goes out anew.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !driver().GetBusy(); }));
    clock.advance(service->tunnelConnection()->interval() * 1000);
    ASSERT_TRUE(driver().GetBusy());
    tunnel.dropHttpConnections();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !driver().GetBusy(); }));
    EXPECT_TRUE(service->GetIsConnected());
    service->SendMessage("open|HSI|HSI|mode|both|");
    ASSERT_TRUE(pollUntil([&] { return receivedLine("image|HSI|"); }));

    // The server side closes: the tunnel reports it, the service lets the connection go and
    // comes back on its reconnect timer with a new tunnel.
    const QByteArray firstId = service->tunnelConnection()->tunnelId;
    mds.server().dropAll();
    ASSERT_TRUE(pollUntil([&] { return connects.size() >= 2; }));
    EXPECT_EQ(connects, (QList<bool>{true, false}));
    EXPECT_EQ(service->tunnelConnection(), nullptr);
    EXPECT_FALSE(service->GetIsConnected());
    EXPECT_EQ(driver().findById(firstId), nullptr);

    received.clear();
    service->SendMessage("open|HSI|HSI|mode|both|");
    clock.advance(60000);
    ASSERT_TRUE(kx2test::waitUntil([&] { return service->GetIsConnected(); }));
    EXPECT_NE(service->tunnelConnection()->tunnelId, firstId);
    ASSERT_TRUE(pollUntil([&] { return receivedLine("image|HSI|") && receivedLine("verified|"); }));
}

TEST_F(TunnelService, TunnelDataIsCutIntoLinesAtCrLf) {
    service->processProxyMessage("a|\r\n\r\nb|");
    EXPECT_EQ(received, (QList<QByteArray>{"a|", ""}));
    service->processProxyMessage("x|\r");
    service->processProxyMessage("\n");
    EXPECT_EQ(received, (QList<QByteArray>{"a|", "", "b|x|"}));
}

TEST_F(TunnelService, DirectModeQueuesUntilTheInnerClientConnects) {
    LineServer server;
    ASSERT_TRUE(server.listen());
    ThtcService direct("127.0.0.1", false, server.port());
    QList<bool> states;
    direct.OnConnect = [&](QObject* socket, bool up) {
        EXPECT_EQ(socket, static_cast<QObject*>(direct.GetClientSocket()));
        states << up;
    };
    direct.SendMessage("first|");
    direct.Connect();
    ASSERT_TRUE(server.waitForClients(1));
    direct.SendMessage("second|");
    ASSERT_TRUE(server.waitForLineCount(1, 2));
    EXPECT_EQ(server.lines(1), (QList<QByteArray>{"first|", "second|"}));
    EXPECT_EQ(states, QList<bool>{true});
    // A lost inner link is reported; the service still hands lines to the inner client,
    // which reconnects by itself.
    server.dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return states.size() == 2; }));
    EXPECT_EQ(states.last(), false);
    EXPECT_TRUE(direct.GetIsConnected());
}

TEST_F(TunnelService, SecureTunnelCarriesTheLinesEnciphered) {
    tunnel.setSecure(true);
    service = std::make_unique<ThtcService>("127.0.0.1", false, mds.port());
    service->SetMode(ThtcService::Tunnel);
    service->secure = true;
    service->OnMessage = [this](QObject*, const QByteArray& line) { received << line; };
    service->OnConnect = [this](QObject*, bool up) {
        connects << up;
        if (up)
            service->SendMessage(sessionLine);
    };
    service->SendMessage("open|HSI|HSI|mode|both|");
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return service->GetIsConnected(); }));
    ASSERT_TRUE(
        pollUntil([&] { return receivedLine("image|HSI|") && receivedLine("verified|"); }, 12));
    const QByteArray id = service->tunnelConnection()->tunnelId;
    EXPECT_TRUE(tunnel.isSecured(id));
    EXPECT_EQ(tunnel.securedLines(id), (QList<QByteArray>{"open|HSI|HSI|mode|both|", sessionLine}));
    // Nothing of the lines crossed the tunnel in the clear.
    EXPECT_FALSE(tunnel.received(id).contains("open|HSI|"));
    EXPECT_FALSE(tunnel.received(id).contains("SID1"));
}

TEST_F(TunnelService, ProxyModeGoesThroughTheConnectProxy) {
    testpeer::ProxySimulator proxy;
    ASSERT_TRUE(proxy.listen());
    driver().SetProxyHost("127.0.0.1");
    driver().SetProxyPort(proxy.port());
    service->SetMode(ThtcService::Proxy);
    service->SendMessage("open|HSI|HSI|mode|both|");
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return receivedLine("verified|"); }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return receivedLine("image|HSI|"); }));
    EXPECT_EQ(connects, QList<bool>{true});
    EXPECT_TRUE(service->GetActive());
    EXPECT_TRUE(proxy.requestHead(1).startsWith(
        "CONNECT 127.0.0.1:" + QByteArray::number(mds.port()) + " HTTP/1.1\r\n"));
    EXPECT_TRUE(log.contains("Connecting via Proxy to "));
}

TEST_F(TunnelService, AnswersArrivingAFewBytesAtATimeAreTakenWhole) {
    // Chunked answers, and every answer written three bytes at a time: the client reads each
    // in many pieces and must take it once, when its last chunk is in.
    tunnel.setChunked(true, 16);
    tunnel.setWriteSize(3);
    service->SendMessage("open|HSI|HSI|mode|both|");
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects == QList<bool>{true}; }));
    EXPECT_FALSE(service->IsConnecting());
    ASSERT_TRUE(pollUntil([&] { return receivedLine("verified|") && receivedLine("image|HSI|"); }));
    mds.pushUpdate("HSI", "3|20010|");
    ASSERT_TRUE(pollUntil([&] { return receivedLine("update|HSI|3|20010|"); }));
    EXPECT_FALSE(log.contains("matches no connection"));
}

TEST_F(TunnelService, ARequestNeverAnsweredFailsAtItsTimeLimitAndTheDriverGoesOn) {
    LineServer silent;  // takes the HTTP connection and the request, never answers
    ASSERT_TRUE(silent.listen());
    driver().SetProxyPort(silent.port());
    auto connectRequests = [&] {
        int n = 0;
        for (const QByteArray& line : silent.allLines())
            n += line.startsWith("GET ") && line.contains("/default.htm") ? 1 : 0;
        return n;
    };
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return connectRequests() == 1; }));
    EXPECT_TRUE(driver().GetBusy());

    clock.advance(ThtcDriver::RequestTimeoutMs);
    EXPECT_FALSE(driver().GetBusy());
    EXPECT_EQ(connects, QList<bool>{false});
    EXPECT_FALSE(service->IsConnecting());
    EXPECT_TRUE(log.contains("Tunnel request not answered within 30000 ms", zubLogWarning));
    ASSERT_TRUE(kx2test::waitUntil([&] { return silent.clientCount() == 0; }));

    // The service tries again on its timer; the request goes out on a new HTTP connection.
    clock.advance(60000);
    ASSERT_TRUE(kx2test::waitUntil([&] { return connectRequests() == 2; }));
    EXPECT_TRUE(service->IsConnecting());
}

TEST_F(TunnelService, AConnectAnswerNamingNoWaitingConnectionFailsTheConnect) {
    tunnel.OnAnswer = [](const testpeer::TunnelSimulator::TunnelRequest& request,
                         testpeer::TunnelSimulator::Answer& answer) {
        if (request.path == "/default.htm")
            answer.set("host", "elsewhere.example");
    };
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects == QList<bool>{false}; }));
    EXPECT_FALSE(service->IsConnecting());
    EXPECT_FALSE(driver().isPending(service->tunnelConnection()));
    EXPECT_TRUE(log.contains("Tunnel connect answer matches no connection", zubLogWarning));

    tunnel.OnAnswer = nullptr;
    clock.advance(60000);
    ASSERT_TRUE(kx2test::waitUntil([&] { return service->GetIsConnected(); }));
    EXPECT_EQ(connects, (QList<bool>{false, true}));
}

TEST_F(TunnelService, SwitchingServersMovesTheTunnelAndClosesTheOldOne) {
    LineServer other;
    ASSERT_TRUE(other.listen());
    TSocketInstance record("1", false, "", mds.port(), "127.0.0.1", "PRCDDS");
    record.AssignedSocket(service.get());
    service->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return service->GetIsConnected(); }));
    ASSERT_TRUE(mds.server().waitForClients(1));
    const QByteArray oldId = service->tunnelConnection()->tunnelId;

    TKx2ConnectionManager manager;
    EXPECT_TRUE(manager.SwitchConnectionTo(&record, "127.0.0.1", other.port()));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Change Host[PRCDDS] to 127.0.0.1:%1").arg(other.port()), zubLogInfo));
    ASSERT_TRUE(other.waitForClients(1));
    ASSERT_TRUE(kx2test::waitUntil([&] { return service->GetIsConnected(); }));
    EXPECT_EQ(service->tunnelConnection()->targetPort, other.port());
    EXPECT_EQ(service->GetRemoteAddress(), "127.0.0.1");
    // The old tunnel is closed on the tunnel server, and with it the link to the old target.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !tunnel.isOpen(oldId); }));
    EXPECT_TRUE(kx2test::waitUntil([&] { return mds.server().clientCount() == 0; }));
    EXPECT_EQ(tunnel.tunnelCount(), 1);

    service->SendMessage("hello|");
    ASSERT_TRUE(pollUntil([&] { return other.allLines().contains("hello|"); }));
    EXPECT_FALSE(mds.server().allLines().contains("hello|"));
}
