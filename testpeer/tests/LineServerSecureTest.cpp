#include "LineServer.h"

#include "FrozenClock.h"
#include "SecureChannel.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "zubBinaryMsg.h"
#include "zubIni.h"
#include "zubSecureClient.h"
#include "zubSecureServ.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using kx2test::waitUntil;
using testpeer::LineServer;
using testpeer::SecureChannel;

namespace {

QByteArray frame(int opcode, const QList<QPair<int, QByteArray>>& attributes = {}) {
    TZUBBinaryFieldMsg m(opcode);
    for (const auto& [id, value] : attributes)
        m.setAttribute(id, value);
    return m.AsString();
}

// The frames in what a client received, in order (clear text between them is skipped).
QList<TZUBBinaryFieldMsg> framesIn(const QByteArray& bytes) {
    QList<TZUBBinaryFieldMsg> frames;
    qsizetype at = 0;
    while ((at = bytes.indexOf('\0', at)) >= 0 && bytes.size() - at >= 6) {
        const qsizetype length =
            static_cast<uchar>(bytes.at(at + 1)) + getIntegerFromString(bytes.mid(at), 3, 4);
        if (bytes.size() - at < length)
            break;
        frames.append(TZUBBinaryFieldMsg(bytes.mid(at, length)));
        at += length;
    }
    return frames;
}

// The client's configuration (its cipher) in a folder of its own, the security library
// loaded for AES.
class ClientSetting {
public:
    explicit ClientSetting(const QByteArray& method) {
        m_dir.write("zub.ini", "[CLIENT APP]\r\nEncryptionMethod=" + method + "\r\n");
        QDir::setCurrent(m_dir.path());
        zubIniReset();
        zubSecurityReset();
        LoadzubSecurity();
    }
    ~ClientSetting() {
        QDir::setCurrent(m_previous);
        zubIniReset();
        zubSecurityReset();
    }

private:
    kx2test::TempDir m_dir;
    QString m_previous = QDir::currentPath();
};

class LineServerSecureTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        server.setSecure(true);
        ASSERT_TRUE(server.listen());
    }
    kx2test::FrozenClock clock;
    LineServer server;
};

// The program's own secure client against the server: lines held during the handshake
// arrive deciphered and in order, the script's answers come back enciphered, and a renewed
// key carries on both ways.
TEST_P(LineServerSecureTest, TheSecureClientsLinesAndTheAnswersTravelEnciphered) {
    ClientSetting setting(GetParam());
    if (QByteArray(GetParam()) == "AES" && !zubSecurityHasAES())
        GTEST_SKIP() << "the security library is not beside the tests";
    server.expect(LineServer::Match::Prefix, "ITS|verify|", {"session|406|ACC1|"});
    zubSecureClient client(nullptr, "127.0.0.1", server.port(), false);
    client.SetKeepAlive(false);
    QList<QByteArray> atClient;
    client.OnMessage = [&](QObject*, const QByteArray& line) { atClient << line; };

    client.SendMessage("ITS|verify|13|DEMO|");
    client.SendMessage("second|");
    ASSERT_TRUE(server.waitForLineCount(1, 2));
    EXPECT_EQ(server.lines(1), (QList<QByteArray>{"ITS|verify|13|DEMO|", "second|"}));
    ASSERT_TRUE(waitUntil([&] { return atClient.size() == 1; }));
    EXPECT_EQ(atClient[0], "session|406|ACC1|");
    const SecureChannel* channel = server.channel(1);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->sessionKey(), client.sessionKey);
    EXPECT_EQ(channel->method(), GetParam());
    // Nothing of the lines went over the wire in the clear.
    EXPECT_FALSE(server.received(1).contains("verify"));

    clock.advance(zubSecureClient::KeyRenewalInterval);
    client.SendMessage("after|renewal|");
    ASSERT_TRUE(server.waitForLine("after|renewal|"));
    EXPECT_EQ(channel->keysAccepted(), 2);
    EXPECT_EQ(channel->sessionKey(), client.sessionKey);
    server.sendLine(1, "pushed|1|");
    ASSERT_TRUE(waitUntil([&] { return atClient.size() == 2; }));
    EXPECT_EQ(atClient[1], "pushed|1|");
    EXPECT_EQ(channel->opcodes(), (QList<int>{100, 110, 120, 120, 110, 120}));
}

INSTANTIATE_TEST_SUITE_P(Ciphers, LineServerSecureTest, ::testing::Values("DES", "AES"));

class LineServerSecureWireTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.setSecure(true);
        ASSERT_TRUE(server.listen());
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(server.waitForClients(1));
    }
    void write(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // Frames received so far, once there are at least n.
    QList<TZUBBinaryFieldMsg> frames(int n) {
        waitUntil([&] {
            got += socket.readAll();
            return framesIn(got).size() >= n;
        });
        return framesIn(got);
    }
    LineServer server;
    QTcpSocket socket;
    QByteArray got;
};

// A plain client, as the dealing desk's instance socket is, is served in clear text.
TEST_F(LineServerSecureWireTest, AClientThatNeverAsksForAKeyStaysInClearText) {
    server.expect(LineServer::Match::Exact, "ping|", {"pong|"});
    write("ping|\r\n");
    ASSERT_TRUE(waitUntil([&] {
        got += socket.readAll();
        return got.contains("\r\n");
    }));
    EXPECT_EQ(got, "pong|\r\n");
    EXPECT_EQ(server.channel(1)->link(), SecureChannel::Link::Plain);
}

// Frames cut into single bytes are put back together; the server's lines wait while the
// key is agreed; a handler that drops the client stops the lines that came with it.
TEST_F(LineServerSecureWireTest, FramesInPiecesHeldLinesAndADropInsideTheHandler) {
    for (const char byte : frame(opSecurityRequest))
        write(QByteArray(1, byte));
    const QList<TZUBBinaryFieldMsg> keyFrame = frames(1);
    ASSERT_EQ(keyFrame.size(), 1);
    ASSERT_EQ(keyFrame[0].getOpCode(), opPublicKey);
    const TRSAPublicKey key{keyFrame[0].getAttribute(10), keyFrame[0].getAttribute(11)};

    server.sendLine(1, "early|");
    EXPECT_EQ(server.channel(1)->link(), SecureChannel::Link::Waiting);
    const QByteArray session("8bytekey");
    const QByteArray offer = frame(opSessionKey, {{20, "DES"}, {21, RSAEncrypt(session, key)}});
    write(offer.left(7));
    write(offer.mid(7));
    const QList<TZUBBinaryFieldMsg> answer = frames(3);
    ASSERT_EQ(answer.size(), 3);
    EXPECT_EQ(answer[1].getOpCode(), opSessionAccepted);
    ASSERT_EQ(answer[2].getOpCode(), opPayload);
    EXPECT_EQ(trimPayload(MsgDecrypt(session, answer[2].getAttribute(22))), "early|");
    EXPECT_FALSE(got.contains("early"));

    server.OnLine = [&](int id, const QByteArray& line) {
        if (line == "bye|")
            server.dropClient(id);
    };
    write(frame(opPayload, {{22, MsgEncrypt(session, "bye|")}}) +
          frame(opPayload, {{22, MsgEncrypt(session, "unread|")}}));
    ASSERT_TRUE(server.waitForDisconnect(1));
    EXPECT_EQ(server.lines(1), (QList<QByteArray>{"bye|"}));
}

}  // namespace
