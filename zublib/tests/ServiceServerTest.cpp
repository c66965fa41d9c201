/*
 * Runs zubServiceServer against plain QTcpSocket clients on loopback and checks which lines reach
 * its owner, which client a reply reaches and what a closed connection still gets. The fixture
 * records each line with its sender and lists the open connections, and the tests use those sender
 * objects as addresses for replies. The sockets progress through the event loop, so results are
 * read after waitUntil or processEventsFor.
 */
#include "LogCapture.h"
#include "WaitUntil.h"
#include "rtSocket.h"
#include "zubServiceServer.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace {

struct ServerFixture : ::testing::Test {
    kx2test::LogCapture log;
    zubServiceServer server{nullptr, 0, false};
    QList<QPair<QObject*, QByteArray>> received;
    QList<QObject*> connected;
    // Called after the line is recorded, so a hook that throws or closes the connection still
    // leaves its own line in received.
    std::function<void(QObject*, const QByteArray&)> extra;

    void SetUp() override {
        server.OnMessage = [this](QObject* sender, const QByteArray& line) {
            received << qMakePair(sender, line);
            if (extra)
                extra(sender, line);
        };
        server.OnConnect = [this](QObject* sender, bool up) {
            if (up)
                connected << sender;
            else
                connected.removeAll(sender);
        };
    }

    // Waits for the server's OnConnect, not just the client's side, so the new connection is the
    // last entry of connected on return. Tests that index connected rely on this order.
    std::unique_ptr<QTcpSocket> connectClient() {
        auto socket = std::make_unique<QTcpSocket>();
        const int before = int(connected.size());
        socket->connectToHost(QHostAddress::LocalHost, quint16(server.listenPort()));
        EXPECT_TRUE(kx2test::waitUntil([&] { return connected.size() == before + 1; }));
        return socket;
    }

    QList<QByteArray> linesFrom(QObject* sender) const {
        QList<QByteArray> lines;
        for (const auto& r : received) {
            if (r.first == sender)
                lines << r.second;
        }
        return lines;
    }
};

}  // namespace

TEST_F(ServerFixture, PingsAreDroppedAndEachConnectionIsItsOwnSender) {
    auto first = connectClient();
    auto second = connectClient();
    QObject* a = connected[0];
    QObject* b = connected[1];
    first->write("PING|\r\nPING|x|\r\none|\r\n");
    second->write("two|\n");
    // Four lines were written and three arrive: the bare PING is dropped, while PING with a
    // further field is an ordinary line. The line ended by a lone newline counts too.
    ASSERT_TRUE(kx2test::waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(linesFrom(a), (QList<QByteArray>{"PING|x|", "one|"}));
    EXPECT_EQ(linesFrom(b), (QList<QByteArray>{"two|"}));
    EXPECT_TRUE(log.contains("Connected to Client> Local 127.0.0.1:"));

    server.sendMessage("to-b|", b);
    server.sendMessage("nobody|", &server);  // not a connection of ours
    QByteArray got;
    ASSERT_TRUE(kx2test::waitUntil([&] {
        got += second->readAll();
        return got == "to-b|\r\n";
    }));
    // Gives a misdirected line time to arrive; without this the empty read would prove nothing.
    kx2test::processEventsFor(20);
    EXPECT_TRUE(first->readAll().isEmpty());
}

TEST_F(ServerFixture, ClosedClientGetsNothingMore) {
    auto client = connectClient();
    QObject* c = connected[0];
    server.sendMessage("before|", c);
    QByteArray got;
    ASSERT_TRUE(kx2test::waitUntil([&] {
        got += client->readAll();
        return got == "before|\r\n";
    }));
    server.clientClose(c);
    server.sendMessage("after|", c);
    kx2test::processEventsFor(30);
    EXPECT_TRUE(client->readAll().isEmpty());

    // Closing a connection that never had a writer stops it just as well.
    auto other = connectClient();
    server.clientClose(connected[1]);
    server.sendMessage("after|", connected[1]);
    kx2test::processEventsFor(30);
    EXPECT_TRUE(other->readAll().isEmpty());
}

TEST_F(ServerFixture, HandlerThatDropsTheConnectionEndsItsLines) {
    auto client = connectClient();
    extra = [](QObject* sender, const QByteArray& line) {
        if (line == "quit|")
            static_cast<rt::TCustomWinSocket*>(sender)->Close();
        if (line == "boom|")
            throw rt::Exception("handler failed");
    };
    // All four lines go out in one write. The throw on the first must not cost the second, but the
    // Close on the third must discard the fourth, even if it has already been read.
    client->write("boom|\r\nfirst|\r\nquit|\r\nnever|\r\n");
    ASSERT_TRUE(kx2test::waitUntil([&] { return connected.isEmpty(); }));
    kx2test::processEventsFor(20);
    QList<QByteArray> lines;
    for (const auto& r : received)
        lines << r.second;
    EXPECT_EQ(lines, (QList<QByteArray>{"boom|", "first|", "quit|"}));
    EXPECT_TRUE(log.contains("handler failed", zubLogError));
    // A line for the gone connection is dropped quietly.
    server.sendMessage("late|", received[0].first);
}
