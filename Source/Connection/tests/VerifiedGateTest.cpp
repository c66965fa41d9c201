/*
 * Runs a client that holds lines back against a local line server, to show what goes out before
 * the server answers "verified|", in which order held lines follow, and that a lost connection
 * closes the gate again. SetUp starts the server and hooks the callbacks that fill received and
 * connects; connectNow then opens the link. The peers work asynchronously, so the tests wait for a
 * state or a line count before they compare. The server numbers its clients from 1, and a
 * reconnect gets a new number.
 */
#include "LineServer.h"
#include "LogCapture.h"
#include "WaitUntil.h"
#include "WrappedZUBServiceClient.h"

#include <gtest/gtest.h>

using testpeer::LineServer;

namespace {

// A server that wants its connections verified, and a gated client of it.
struct VerifiedGate : ::testing::Test {
    kx2test::LogCapture log;
    LineServer server;
    std::unique_ptr<TKx2ZubServiceClient> client;
    QList<QByteArray> received;
    QList<bool> connects;

    void SetUp() override {
        // The server has to listen first, because the client is given the port it got.
        ASSERT_TRUE(server.listen());
        client = std::make_unique<TKx2ZubServiceClient>(nullptr, "127.0.0.1", server.port(), false);
        // The tests compare whole lists of lines, so traffic they did not send themselves would
        // upset the counts.
        client->SetKeepAlive(false);
        client->OnMessage = [this](QObject*, const QByteArray& line) { received << line; };
        client->OnConnect = [this](QObject*, bool up) { connects << up; };
    }

    // Waits on both sides, since the client can see the link up before the server has registered
    // it.
    void connectNow(int clients) {
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        ASSERT_TRUE(server.waitForClients(clients));
    }

    // A marker line from the server proves everything sent before it has been read.
    void roundTrip(int clientId) {
        const int before = int(received.size());
        server.sendLine(clientId, "marker|");
        ASSERT_TRUE(kx2test::waitUntil([&] { return received.size() > before; }));
    }
};

}  // namespace

TEST_F(VerifiedGate, HoldsAllButSessionLinesUntilVerified) {
    client->SetNeedVerify(true);
    connectNow(1);
    client->SendMessage("open|HSI|HSI|mode|both|");
    client->SendMessage("session|1|S1|13|U1|");  // only "session|0|" passes
    client->SendMessage("session|0|S1|13|U1|40|1|");
    ASSERT_TRUE(server.waitForLineCount(1, 1));
    // Held are the open line and the "session|1|" line; the "session|0|" line has already reached
    // the server.
    EXPECT_EQ(client->HeldCount(), 2);

    // A capital V is not the server's answer.
    server.sendLine(1, "Verified|S1|");
    roundTrip(1);
    EXPECT_FALSE(client->IsVerified());
    EXPECT_EQ(server.lines(1), QList<QByteArray>{"session|0|S1|13|U1|40|1|"});

    server.sendLine(1, "verified|S1|");
    // One line was out already, and the two held ones follow in the order they were sent.
    ASSERT_TRUE(server.waitForLineCount(1, 3));
    EXPECT_TRUE(client->IsVerified());
    EXPECT_EQ(client->HeldCount(), 0);
    EXPECT_EQ(server.lines(1),
              (QList<QByteArray>{"session|0|S1|13|U1|40|1|", "open|HSI|HSI|mode|both|",
                                 "session|1|S1|13|U1|"}));
    // The owner hears the answer as any other line.
    EXPECT_TRUE(received.contains("verified|S1|"));
    EXPECT_TRUE(log.contains(">|(", zubLogInfo));

    // Verified: lines go straight out.
    client->SendMessage("open|HSBC|HSBC|mode|both|");
    ASSERT_TRUE(server.waitForLineCount(1, 4));
}

TEST_F(VerifiedGate, EveryReconnectNeedsANewVerify) {
    client->SetNeedVerify(true);
    connectNow(1);
    // The bare word with its separator is enough; no session id has to follow.
    server.sendLine(1, "verified|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return client->IsVerified(); }));

    server.dropClient(1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return connects.size() == 2; }));
    EXPECT_EQ(connects, (QList<bool>{true, false}));
    EXPECT_FALSE(client->IsVerified());
    // Sent while the link is down: held across the reconnect, in order.
    client->autoReconnect = false;
    client->SendMessage("open|A|A|mode|both|");
    client->SendMessage("open|B|B|mode|both|");
    EXPECT_EQ(client->HeldCount(), 2);

    connectNow(1);
    ASSERT_TRUE(server.waitForClients(1));
    const int second = server.lastClientId();
    // The dropped client no longer counts as connected, but its number is not used again.
    EXPECT_EQ(second, 2);
    client->SendMessage("session|0|S2|13|U1|40|1|");
    ASSERT_TRUE(server.waitForLineCount(second, 1));
    // The session line overtakes the two older lines, which still wait for the new answer.
    EXPECT_EQ(client->HeldCount(), 2);
    server.sendLine(second, "verified|");
    ASSERT_TRUE(server.waitForLineCount(second, 3));
    EXPECT_EQ(server.lines(second),
              (QList<QByteArray>{"session|0|S2|13|U1|40|1|", "open|A|A|mode|both|",
                                 "open|B|B|mode|both|"}));
}

TEST_F(VerifiedGate, GateOffSendsEverythingAndStillNotesVerified) {
    // SetNeedVerify is not called in this test, so this also shows that the gate is off by
    // default.
    connectNow(1);
    client->SendMessage("open|A|A|mode|both|");
    ASSERT_TRUE(server.waitForLineCount(1, 1));
    EXPECT_EQ(client->HeldCount(), 0);
    server.sendLine(1, "verified|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return client->IsVerified(); }));
    EXPECT_EQ(received, QList<QByteArray>{"verified|"});
}
