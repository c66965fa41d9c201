#include "ProxySimulator.h"

#include "LineServer.h"
#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::LineServer;
using testpeer::ProxySimulator;

namespace {

struct ProxyClient {
    explicit ProxyClient(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }
    bool waitFor(const QByteArray& text) {
        return kx2test::waitUntil([&] {
            got += socket.readAll();
            return got.contains(text);
        });
    }
    QTcpSocket socket;
    QByteArray got;
};

class ProxySimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(proxy.listen());
        ASSERT_TRUE(target.listen());
    }
    QByteArray connectRequest(const QByteArray& host, quint16 port) const {
        return "CONNECT " + host + ":" + QByteArray::number(port) + " HTTP/1.1\r\n\r\n";
    }
    ProxySimulator proxy;
    LineServer target;
};

TEST_F(ProxySimulatorTest, RelaysBothWaysIncludingBytesSentWithTheRequest) {
    ProxyClient c(proxy.port());
    c.socket.write(connectRequest("127.0.0.1", target.port()) + "early|\r\n");
    ASSERT_TRUE(c.waitFor("\r\n\r\n"));
    EXPECT_TRUE(c.got.startsWith("HTTP/1.1 200 Connection established\r\n"));
    ASSERT_TRUE(target.waitForLine("early|"));
    c.socket.write("up|\r\n");
    ASSERT_TRUE(target.waitForLine("up|"));
    target.sendLineAll("down|");
    EXPECT_TRUE(c.waitFor("down|\r\n"));
    EXPECT_EQ(proxy.requestHead(1), connectRequest("127.0.0.1", target.port()));

    target.dropAll();
    EXPECT_TRUE(proxy.waitForDisconnect(1));
}

TEST_F(ProxySimulatorTest, ScriptedRepliesAndOnlyLoopbackTargets) {
    proxy.queueReply(ProxySimulator::Reply::status("HTTP/1.1 407 Proxy Authentication Required",
                                                   true, "Proxy-Authenticate: Basic\r\n"));
    proxy.queueReply(ProxySimulator::Reply::status("HTTP/1.1 200 OK"));
    {
        ProxyClient c(proxy.port());
        c.socket.write(connectRequest("127.0.0.1", target.port()));
        ASSERT_TRUE(c.waitFor("\r\n\r\n"));
        EXPECT_TRUE(c.got.startsWith("HTTP/1.1 407 "));
        EXPECT_TRUE(proxy.waitForDisconnect(1));
    }
    {
        // Held: the bytes wait until the test starts the relay.
        ProxyClient c(proxy.port());
        c.socket.write(connectRequest("localhost", target.port()) + "held|\r\n");
        ASSERT_TRUE(c.waitFor("HTTP/1.1 200 OK\r\n\r\n"));
        ASSERT_TRUE(kx2test::waitUntil([&] { return proxy.earlyBytes(2) == "held|\r\n"; }));
        EXPECT_EQ(target.acceptedCount(), 0);
        proxy.startRelay(2);
        EXPECT_TRUE(target.waitForLine("held|"));
    }
    {
        ProxyClient c(proxy.port());
        c.socket.write(connectRequest("192.0.2.1", 80));
        ASSERT_TRUE(c.waitFor("\r\n\r\n"));
        EXPECT_TRUE(c.got.startsWith("HTTP/1.1 403 Forbidden"));
        EXPECT_TRUE(proxy.waitForDisconnect(3));
    }
}

}  // namespace
