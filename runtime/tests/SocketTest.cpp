#include "rtSocket.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace rt;

namespace {

// A listening server on 127.0.0.1 and a client wired to record every event as text.
struct Loopback : ::testing::Test {
    TServerSocket server;
    TClientSocket client;
    QStringList events;
    QByteArray serverGot, clientGot;
    // The server's end of the latest connection. Each accept overwrites it, so a test with several
    // connections saves the earlier one first.
    TCustomWinSocket* accepted = nullptr;

    void SetUp() override {
        server.setAddress("127.0.0.1");
        server.OnClientConnect = [this](QObject*, TCustomWinSocket* s) {
            accepted = s;
            events << "accept";
        };
        server.OnClientRead = [this](QObject*, TCustomWinSocket* s) {
            char buf[65536];
            const int n = s->ReceiveBuf(buf, sizeof buf);
            if (n > 0)
                serverGot.append(buf, n);
        };
        server.OnClientDisconnect = [this](QObject*, TCustomWinSocket*) {
            events << "server-disconnect";
        };
        server.Open();
        client.setHost("127.0.0.1");
        // No port is chosen for the server, so the client can be given one only after Open, when
        // LocalPort tells which it is.
        client.setPort(server.LocalPort());
        client.OnConnect = [this](QObject*, TCustomWinSocket*) { events << "connect"; };
        client.OnWrite = [this](QObject*, TCustomWinSocket*) { events << "write"; };
        client.OnDisconnect = [this](QObject*, TCustomWinSocket*) { events << "disconnect"; };
        client.OnRead = [this](QObject*, TCustomWinSocket* s) {
            char buf[4096];
            const int n = s->ReceiveBuf(buf, sizeof buf);
            if (n > 0)
                clientGot.append(buf, n);
        };
        client.OnError = [this](QObject*, TCustomWinSocket*, TErrorEvent kind, int& code) {
            // The code is noted before it is zeroed through the reference, so the tests see the
            // number that was reported.
            events << QStringLiteral("error %1 %2").arg(int(kind)).arg(code);
            code = 0;
        };
    }

    void connectClient() {
        client.Open();
        // Either end may report the connection first, so both are waited for; tests use the
        // accepted socket right after this.
        ASSERT_TRUE(kx2test::waitUntil([&] { return client.Socket()->Connected() && accepted; }));
    }
};

}  // namespace

TEST(SocketErrors, ErrnoMapsToWindowsCodes) {
    // EPIPE and ECONNRESET share 10054, since both mean that the peer is gone, and 0 stays 0.
    const struct {
        int posix, windows;
    } cases[] = {{ECONNREFUSED, 10061}, {ECONNRESET, 10054},
                 {EPIPE, 10054},        {ETIMEDOUT, 10060},
                 {EHOSTUNREACH, 10065}, {ENETUNREACH, 10051},
                 {EADDRINUSE, 10048},   {EWOULDBLOCK, 10035},
                 {ENOTCONN, 10057},     {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(winSockErrorCode(c.posix), c.windows) << c.posix;
}

TEST_F(Loopback, ConnectExchangeAndPeerCloseRaiseTheirEvents) {
    connectClient();
    // Connect is followed by one write event so that queued output can start.
    EXPECT_EQ(events.mid(0, 3), (QStringList{"accept", "connect", "write"}));
    EXPECT_EQ(client.Socket()->RemotePort(), server.LocalPort());
    EXPECT_EQ(client.Socket()->RemoteAddress(), "127.0.0.1");
    // The two ends of one connection see the same port, one as remote and the other as local.
    EXPECT_EQ(accepted->RemotePort(), client.Socket()->LocalPort());

    // The result is the number of bytes taken: five letters, the bar, CR and LF make 8.
    EXPECT_EQ(client.Socket()->SendText("hello|\r\n"), 8);
    ASSERT_TRUE(kx2test::waitUntil([&] { return serverGot == "hello|\r\n"; }));
    EXPECT_EQ(accepted->SendText("back|\n"), 6);
    ASSERT_TRUE(kx2test::waitUntil([&] { return clientGot == "back|\n"; }));

    // Read while connected, to compare with what the socket still reports after the disconnect.
    const int port = client.Socket()->RemotePort();
    accepted->Close();
    ASSERT_TRUE(kx2test::waitUntil([&] { return events.contains("disconnect"); }));
    EXPECT_FALSE(client.Active());
    // The addresses stay readable for the disconnect log.
    EXPECT_EQ(client.Socket()->RemotePort(), port);
    EXPECT_EQ(events.count("server-disconnect"), 1);
    // Sending on a closed connection returns -1 and does not count as 0 bytes sent.
    EXPECT_EQ(client.Socket()->SendText("late"), -1);
}

TEST_F(Loopback, RefusedConnectIsAnErrorOfKindConnect) {
    // Taken before the server closes. With no listener left on that port the connect is refused,
    // which the table of codes gives as 10061.
    const int port = server.LocalPort();
    server.Close();
    client.setPort(port);
    client.Open();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("error %1 10061").arg(int(eeConnect))});
    EXPECT_FALSE(client.Active());
}

TEST_F(Loopback, ResetIsADisconnectErrorFollowedByTheDisconnect) {
    connectClient();
    // Lingering switched on with a time of zero makes close send a reset instead of the normal end
    // of stream, so the client sees an error and not a plain close.
    linger hard{1, 0};
    setsockopt(accepted->SocketHandle(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    accepted->Close();
    ASSERT_TRUE(kx2test::waitUntil([&] { return events.contains("disconnect"); }));
    const int reset = events.indexOf(QStringLiteral("error %1 10054").arg(int(eeDisconnect)));
    ASSERT_GE(reset, 0) << events.join(",").toStdString();
    // The error has to come first, so that a handler knows the reason by the time the disconnect
    // arrives.
    EXPECT_LT(reset, events.indexOf("disconnect"));
}

TEST_F(Loopback, FullSendBufferTakesPartThenBlocksUntilThePeerReads) {
    // The peer does not read, so the small buffers fill and the send has to give up.
    auto stalledRead = server.OnClientRead;
    server.OnClientRead = [](QObject*, TCustomWinSocket*) {};
    connectClient();
    client.Socket()->SetOption(SOL_SOCKET, SO_SNDBUF, 4096);
    accepted->SetOption(SOL_SOCKET, SO_RCVBUF, 4096);

    // Each chunk is 16 times the 4096 bytes asked for as send buffer, and 200 of them offer 12.5
    // MiB, far more than the two small buffers should hold.
    const QByteArray chunk(64 * 1024, 'x');
    qint64 sent = 0;
    bool partial = false, blocked = false;
    for (int i = 0; i < 200 && !blocked; ++i) {
        const int n = client.Socket()->SendText(chunk);
        if (n < 0)
            blocked = true;
        else {
            // A send may take only the front of a chunk. Counting what was taken, not what was
            // offered, gives the total the server must receive in the end.
            partial |= n < chunk.size();
            sent += n;
        }
    }
    EXPECT_TRUE(partial);
    ASSERT_TRUE(blocked);
    // Drops the write event that came with the connect, so that one found later can only be new.
    events.clear();
    kx2test::processEventsFor(30);
    EXPECT_FALSE(events.contains("write"));

    // Once the peer drains, the write event says there is room again.
    server.OnClientRead = stalledRead;
    // Called by hand for the bytes that arrived while the empty handler was in place. One call
    // takes at most 65536 bytes; the rest has to come through read events.
    stalledRead(&server, accepted);
    ASSERT_TRUE(kx2test::waitUntil([&] { return events.contains("write"); }));
    // Equal sizes show that the bytes reported as taken all arrived and none came twice.
    ASSERT_TRUE(kx2test::waitUntil([&] { return serverGot.size() == sent; }));
}

TEST_F(Loopback, ServerKeepsConnectionsApartAndUserData) {
    TClientSocket second;
    second.setHost("localhost");
    second.setPort(server.LocalPort());
    connectClient();
    // Saved because the second connection is about to replace the accepted pointer.
    TCustomWinSocket* first = accepted;
    int record = 7;
    first->Data = &record;
    second.Open();
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.ActiveConnections() == 2; }));
    EXPECT_NE(accepted, first);
    // A new connection starts without user data, and the first one's pointer is untouched by it.
    EXPECT_EQ(accepted->Data, nullptr);
    EXPECT_EQ(first->Data, &record);
    EXPECT_TRUE(server.isConnection(first));

    second.Close();
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.ActiveConnections() == 1; }));
    // With the second connection gone, the remaining one is found at index 0.
    EXPECT_EQ(server.Connections(0), first);
}

TEST(SocketOptions, NoDelayAndKeepAliveCanBeSetAndReadBack) {
    TServerSocket server;
    server.setAddress("127.0.0.1");
    server.Open();
    TClientSocket client;
    client.setHost("127.0.0.1");
    client.setPort(server.LocalPort());
    client.Open();
    ASSERT_TRUE(kx2test::waitUntil([&] { return client.Socket()->Connected(); }));
    // Starts at 0, so the 1 expected below must have come from GetOption.
    int value = 0;
    EXPECT_TRUE(client.Socket()->SetOption(IPPROTO_TCP, TCP_NODELAY, 1));
    EXPECT_TRUE(client.Socket()->GetOption(IPPROTO_TCP, TCP_NODELAY, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(client.Socket()->SetOption(SOL_SOCKET, SO_KEEPALIVE, 1));
}

TEST(SocketListen, PortInUseRaises) {
    TServerSocket first, second;
    first.setAddress("127.0.0.1");
    first.Open();
    second.setAddress("127.0.0.1");
    second.setPort(first.LocalPort());
    try {
        second.Open();
        FAIL() << "listening twice on one port succeeded";
    } catch (const ESocketError& e) {
        // The message carries the Windows code in brackets; 10048 is the one EADDRINUSE maps to.
        EXPECT_TRUE(e.message().contains("(10048)")) << e.message().toStdString();
    }
}

// Several links ready in one wake of the loop: a read handler that closes another ready link
// and opens a new one (which takes the closed one's descriptor) leaves the closed link
// untold and the new one told of its own bytes.
TEST_F(Loopback, AHandlerClosingAnotherReadyLinkLeavesItUntoldAndItsSuccessorTold) {
    connectClient();
    TCustomWinSocket* first = accepted;
    TClientSocket other, successor;
    int otherReads = 0;
    QByteArray successorGot;
    other.setHost("127.0.0.1");
    other.setPort(server.LocalPort());
    other.OnRead = [&](QObject*, TCustomWinSocket*) { ++otherReads; };
    successor.setHost("127.0.0.1");
    successor.setPort(server.LocalPort());
    successor.OnRead = [&](QObject*, TCustomWinSocket* s) {
        char buf[64];
        const int n = s->ReceiveBuf(buf, sizeof buf);
        if (n > 0)
            successorGot.append(buf, n);
    };
    other.Open();
    ASSERT_TRUE(kx2test::waitUntil([&] { return other.Socket()->Connected() && accepted != first; }));
    TCustomWinSocket* second = accepted;
    // Noted before the close, to prove later that the successor really got the same descriptor.
    const int otherFd = other.Socket()->SocketHandle();
    client.OnRead = [&](QObject*, TCustomWinSocket* s) {
        char buf[64];
        s->ReceiveBuf(buf, sizeof buf);
        // Makes the swap happen once; later reads on this link find the other one closed.
        if (other.Active()) {
            other.Close();
            // Opened straight after the close because POSIX hands out the lowest free descriptor,
            // which is then the one just released.
            successor.Open();
        }
    };
    // Both links' bytes are there before the loop next looks.
    ASSERT_EQ(second->SendText("b"), 1);
    ASSERT_EQ(first->SendText("a"), 1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !other.Active(); }));
    // The other link may have been told of its byte before it was closed, so later counts are
    // compared with this one and not with 0.
    const int readsAtClose = otherReads;
    // A changed accepted pointer shows that the server's end of the successor exists, so the send
    // below goes to the right link.
    ASSERT_TRUE(kx2test::waitUntil([&] { return successor.Socket()->Connected() && accepted != second; }));
    EXPECT_EQ(successor.Socket()->SocketHandle(), otherFd);
    ASSERT_EQ(accepted->SendText("c|"), 2);
    ASSERT_TRUE(kx2test::waitUntil([&] { return successorGot == "c|"; }));
    EXPECT_EQ(otherReads, readsAtClose);
}
