/*
 * Drives a line-based TCP server through real loopback sockets: cutting received bytes into lines,
 * scripted answers, dropped clients and two ways of refusing a connection. The fixture gives each
 * test a server of its own that is already listening, so client ids and counts start afresh. The
 * sockets work by events, so a test first waits for a state and then asserts on it.
 */
#include "LineServer.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using testpeer::LineServer;

namespace {

std::unique_ptr<QTcpSocket> connectTo(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket;
}

// Everything the client has been sent, once `expected` bytes have arrived.
QByteArray readUntil(QTcpSocket& socket, QByteArray& got, const QByteArray& expected) {
    // Each poll drains the socket, so the bytes are added to the caller's buffer and an answer
    // split over several reads still matches. The result of the wait is dropped: on a timeout the
    // caller gets what did arrive and its comparison fails.
    kx2test::waitUntil([&] {
        got += socket.readAll();
        return got.contains(expected);
    });
    return got;
}

class LineServerTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs against a
    // server without a port.
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    LineServer server;
};

TEST_F(LineServerTest, SplitsLinesOnLfWithOptionalCrAcrossWritesAndKeepsRawBytes) {
    auto a = connectTo(server.port());
    ASSERT_TRUE(server.waitForClients(1));
    // The second client connects only after the first is counted, which fixes the ids at 1 for a
    // and 2 for b.
    auto b = connectTo(server.port());
    ASSERT_TRUE(server.waitForClients(2));
    const QList<int> ids = server.clientIds();
    ASSERT_EQ(ids, (QList<int>{1, 2}));

    a->write("one\r\ntw");
    a->flush();
    // Waiting here makes the server take in "tw" before the rest of that line is written, so "two"
    // has to be joined from two reads.
    ASSERT_TRUE(server.waitForLine("one"));
    a->write("o\nthree\r\n\r\npartial");
    b->write("from b\n");
    // The four lines are one, two, three and the empty one. "partial" has no line feed yet, so it
    // shows up in the raw bytes but not among the lines.
    ASSERT_TRUE(server.waitForLineCount(1, 4));
    ASSERT_TRUE(server.waitForLine("from b"));

    EXPECT_EQ(server.lines(1), (QList<QByteArray>{"one", "two", "three", ""}));
    EXPECT_EQ(server.lines(2), (QList<QByteArray>{"from b"}));
    EXPECT_EQ(server.received(1), QByteArray("one\r\ntwo\nthree\r\n\r\npartial"));
    EXPECT_TRUE(server.lines(99).isEmpty());
}

TEST_F(LineServerTest, ScriptAnswersByExactPrefixAndRegexWithCrLfAndCallbackSeesEveryLine) {
    server.expect(LineServer::Match::Exact, "login", {"ok", "welcome"});
    server.expect(LineServer::Match::Prefix, "sub|", {"subbed"}, /*once=*/true);
    server.expect(LineServer::Match::Regex, "^order\\|\\d+$", {"ack"});
    QList<QByteArray> seen;
    server.OnLine = [&](int id, const QByteArray& line) {
        seen.append(line);
        if (line == "ping")
            server.sendLine(id, "pong");
    };

    auto client = connectTo(server.port());
    ASSERT_TRUE(server.waitForClients(1));
    client->write("login\nsub|A\nsub|B\norder|12\norder|x\nloginx\nping\n");
    QByteArray got;
    // "ping" is the last line sent, so once its answer is in, the earlier answers have come too.
    readUntil(*client, got, "pong\r\n");
    // The once-only step answers the first sub| line only; "order|x" and "loginx" match nothing.
    EXPECT_EQ(got, QByteArray("ok\r\nwelcome\r\nsubbed\r\nack\r\npong\r\n"));
    // The callback runs for unmatched lines as well: seven were written, although only four met a
    // scripted step.
    EXPECT_EQ(seen.size(), 7);
}

TEST_F(LineServerTest, DropAndSendAllReachTheRightClientsAndKeepWhatWasReceived) {
    int connects = 0;
    QList<int> gone;
    server.OnConnect = [&](int) { ++connects; };
    server.OnDisconnect = [&](int id) { gone.append(id); };
    QSignalSpy disconnectedSignal(&server, &LineServer::clientDisconnected);

    auto a = connectTo(server.port());
    auto b = connectTo(server.port());
    ASSERT_TRUE(server.waitForClients(2));
    a->write("hello\n");
    ASSERT_TRUE(server.waitForLine("hello"));
    server.sendLineAll("all");
    QByteArray gotA, gotB;
    EXPECT_EQ(readUntil(*a, gotA, "all\r\n"), QByteArray("all\r\n"));
    EXPECT_EQ(readUntil(*b, gotB, "all\r\n"), QByteArray("all\r\n"));

    // The checks below rely on the lowest id being that of a, which connected first and sent
    // "hello".
    const int first = server.clientIds().first();
    server.dropClient(first);
    EXPECT_TRUE(
        kx2test::waitUntil([&] { return a->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(gone, QList<int>{first});
    EXPECT_EQ(disconnectedSignal.count(), 1);
    // Sending to a dropped id reports false, while the lines received under that id can still be
    // read.
    EXPECT_FALSE(server.send(first, "x"));
    EXPECT_EQ(server.lines(first), QList<QByteArray>{"hello"});
    EXPECT_EQ(server.clientCount(), 1);

    // A client that hangs up is noticed as well.
    b->disconnectFromHost();
    EXPECT_TRUE(server.waitForDisconnect(server.lastClientId()));
    EXPECT_EQ(connects, 2);
    EXPECT_EQ(gone.size(), 2);
}

TEST_F(LineServerTest, RefusesByClosingOnAcceptOrByNotListening) {
    // In the default mode the port stays open: the connection is made and then closed, and it does
    // not count as accepted.
    server.setRefuse(true);
    auto closed = connectTo(server.port());
    EXPECT_TRUE(
        kx2test::waitUntil([&] { return closed->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server.acceptedCount(), 0);

    server.setRefuse(true, LineServer::RefuseMode::NotListening);
    EXPECT_FALSE(server.isListening());
    auto refused = connectTo(server.port());
    EXPECT_TRUE(kx2test::waitUntil(
        [&] { return refused->error() == QAbstractSocket::ConnectionRefusedError; }));

    // Back on the same port, so a client reconnecting to the address it knows gets through.
    const quint16 port = server.port();
    // The port was read while nothing was listening, so this also checks that the server remembers
    // its number.
    server.setRefuse(false, LineServer::RefuseMode::NotListening);
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(server.port(), port);
    auto again = connectTo(port);
    EXPECT_TRUE(server.waitForClients(1));
}

}  // namespace
