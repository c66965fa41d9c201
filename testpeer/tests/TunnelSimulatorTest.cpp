#include "TunnelSimulator.h"

#include "LineServer.h"
#include "WaitUntil.h"
#include "zubBinaryMsg.h"
#include "zubSecureServ.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::LineServer;
using testpeer::TunnelSimulator;

namespace {

struct TunnelReply {
    QByteArray statusLine;
    QByteArray head;
    QByteArray body;
    bool chunked = false;
    QMap<QByteArray, QByteArray> fields;  // decoded
};

QByteArray encode(const QByteArray& data) {
    return data.toPercentEncoding();
}

// A bare HTTP client, one request at a time, as the tunnel driver uses the server.
class Probe {
public:
    explicit Probe(quint16 port) : m_port(port) {}

    void send(const QByteArray& page, const QByteArray& body) {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_socket.connectToHost(QHostAddress::LocalHost, m_port);
            kx2test::waitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; });
        }
        m_socket.write("GET http://tunnel.test:80/" + page +
                       " HTTP/1.1\r\nHost: tunnel.test:80\r\n" +
                       "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    // The next whole answer; an empty status line when none came.
    TunnelReply reply() {
        TunnelReply r;
        kx2test::waitUntil([&] {
            m_buffer += m_socket.readAll();
            return take(r) || m_socket.state() == QAbstractSocket::UnconnectedState;
        });
        return r;
    }

    TunnelReply request(const QByteArray& page, const QByteArray& body) {
        send(page, body);
        return reply();
    }

    bool closed() {
        kx2test::waitUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           2000);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }

private:
    bool take(TunnelReply& r) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        r.head = m_buffer.left(end + 4);
        r.statusLine = r.head.left(r.head.indexOf("\r\n"));
        qsizetype at = end + 4;
        if (r.head.contains("Transfer-Encoding: chunked")) {
            r.chunked = true;
            QByteArray body;
            while (true) {
                const qsizetype lineEnd = m_buffer.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return false;
                const int size = m_buffer.mid(at, lineEnd - at).toInt(nullptr, 16);
                if (m_buffer.size() < lineEnd + 2 + size + 2)
                    return false;
                body += m_buffer.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
                if (size == 0)
                    break;
            }
            r.body = body;
        } else {
            const qsizetype lengthAt = r.head.indexOf("Content-Length: ");
            const int length =
                r.head.mid(lengthAt + 16, r.head.indexOf("\r\n", lengthAt) - lengthAt - 16).toInt();
            if (m_buffer.size() < at + length)
                return false;
            r.body = m_buffer.mid(at, length);
            at += length;
        }
        m_buffer.remove(0, at);
        for (const QByteArray& pair : r.body.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0)
                r.fields[pair.left(eq)] = QByteArray::fromPercentEncoding(pair.mid(eq + 1));
        }
        return true;
    }

    quint16 m_port;
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

class TunnelSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.listen());
        ASSERT_TRUE(tunnel.listen());
    }

    QByteArray connectBody() const {
        return "req=connect&host=127.0.0.1&port=" + QByteArray::number(target.port());
    }

    // Connects a tunnel and returns its id.
    QByteArray open(Probe& probe) {
        const int before = target.acceptedCount();
        const TunnelReply r = probe.request("default.htm", connectBody());
        EXPECT_EQ(r.fields.value("status"), "connected");
        EXPECT_TRUE(kx2test::waitUntil([&] { return target.acceptedCount() > before; }));
        return r.fields.value("id");
    }

    // Polls until the target's data has come back (or the time is up).
    QByteArray pollFor(Probe& probe, const QByteArray& id, const QByteArray& expected) {
        QByteArray got;
        kx2test::waitUntil([&] {
            got += probe.request("send.htm", "req=send&id=" + id).fields.value("pending");
            return got.contains(expected);
        });
        return got;
    }

    LineServer target;
    TunnelSimulator tunnel;
};

TEST_F(TunnelSimulatorTest, ConnectSendPollAndDisconnectRelayToTheTarget) {
    Probe probe(tunnel.port());
    const TunnelReply connected = probe.request("default.htm", connectBody());
    EXPECT_EQ(connected.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(connected.body, "id=Sock1&host=127.0.0.1&port=" + QByteArray::number(target.port()) +
                                  "&status=connected");
    ASSERT_TRUE(target.waitForClients(1));

    // Data is form-decoded: "+" is a blank, %2B the plus sign.
    const TunnelReply sent =
        probe.request("send.htm", "req=send&id=sOCK1&data=open%7C1%7Ca+b%2Bc%7C%0D%0A");
    EXPECT_EQ(sent.fields.value("status"), "connected");
    ASSERT_TRUE(target.waitForLine("open|1|a b+c|"));
    EXPECT_EQ(tunnel.received("Sock1"), "open|1|a b+c|\r\n");

    target.sendLine(target.lastClientId(), "image|1|3|&=%|");
    EXPECT_EQ(pollFor(probe, "Sock1", "\r\n"), "image|1|3|&=%|\r\n");

    // A closed target is reported once, with what it sent last, and the tunnel is gone.
    target.sendLine(target.lastClientId(), "bye|");
    target.dropAll();
    TunnelReply last;
    kx2test::waitUntil([&] {
        last = probe.request("send.htm", "req=send&id=Sock1");
        return last.fields.value("status") == "disconnected";
    });
    EXPECT_TRUE(tunnel.tunnelIds().isEmpty());
    const TunnelReply unknown = probe.request("send.htm", "req=send&id=Sock1");
    EXPECT_EQ(unknown.body, "id=Sock1&status=disconnected");

    // disconnect.htm writes its data and closes the target.
    const QByteArray id = open(probe);
    EXPECT_EQ(id, "Sock2");
    const TunnelReply closing =
        probe.request("disconnect.htm", "req=disconnect&id=Sock2&data=x%0D%0A");
    EXPECT_EQ(closing.fields.value("status"), "disconnected");
    EXPECT_TRUE(target.waitForLine("x"));
    EXPECT_TRUE(target.waitForDisconnect(target.lastClientId()));
    EXPECT_EQ(tunnel.connectionCount(), 1);  // one kept-alive HTTP connection throughout
}

TEST_F(TunnelSimulatorTest, ConnectsThatCannotReachTheTargetFail) {
    const quint16 closedPort = [] {
        LineServer gone;
        gone.listen();
        return gone.port();
    }();
    struct Case {
        const char* name;
        QByteArray body;
        bool failConnects;
    } cases[] = {
        {"refused", "req=connect&host=127.0.0.1&port=" + QByteArray::number(closedPort), false},
        {"not loopback", "req=connect&host=10.1.2.3&port=" + QByteArray::number(target.port()),
         false},
        {"told to fail", connectBody(), true},
    };
    Probe probe(tunnel.port());
    for (const Case& c : cases) {
        tunnel.setFailConnects(c.failConnects);
        const TunnelReply r = probe.request("default.htm", c.body);
        EXPECT_EQ(r.fields.value("status"), "failed") << c.name;
        EXPECT_FALSE(r.fields.value("id").isEmpty()) << c.name;
    }
    EXPECT_EQ(tunnel.tunnelCount(), 0);
    EXPECT_EQ(target.acceptedCount(), 0);
}

TEST_F(TunnelSimulatorTest, OddAnswersDropsAndOtherPages) {
    Probe probe(tunnel.port());
    EXPECT_EQ(probe.request("index.htm", "").statusLine, "HTTP/1.1 404 Not Found");

    tunnel.failRequests(1, 502);
    const TunnelReply bad = probe.request("default.htm", connectBody());
    EXPECT_EQ(bad.statusLine, "HTTP/1.1 502 Bad Gateway");
    EXPECT_TRUE(bad.body.isEmpty());
    EXPECT_EQ(tunnel.tunnelCount(), 0);  // not acted on

    // A dropped request closes the connection unanswered; the next one opens a new one.
    tunnel.dropRequests(1);
    probe.send("default.htm", connectBody());
    EXPECT_TRUE(probe.closed());
    EXPECT_TRUE(tunnel.lastRequest().dropped);
    EXPECT_EQ(tunnel.tunnelCount(), 0);

    tunnel.OnAnswer = [](const TunnelSimulator::TunnelRequest&, TunnelSimulator::Answer& a) {
        a.set("fromsock", a.field("id"));
        a.remove("id");
    };
    const TunnelReply edited = probe.request("default.htm", connectBody());
    EXPECT_EQ(edited.fields.value("fromsock"), "Sock1");
    EXPECT_FALSE(edited.fields.contains("id"));
    EXPECT_EQ(tunnel.connectionCount(), 2);
    EXPECT_EQ(tunnel.requestCount(), 4);
}

TEST_F(TunnelSimulatorTest, ChunkedCloseAfterReplyAndHeldAnswers) {
    Probe probe(tunnel.port());
    tunnel.setChunked(true, 7);
    const QByteArray id = open(probe);
    ASSERT_EQ(id, "Sock1");
    tunnel.setChunked(true, 0);
    const TunnelReply one = probe.request("send.htm", "req=send&id=Sock1");
    EXPECT_TRUE(one.chunked);
    EXPECT_EQ(one.body, "id=Sock1&status=connected");
    tunnel.setChunked(false);

    // A held answer goes out as soon as the target says something.
    tunnel.setHoldMs(3000);
    probe.send("send.htm", "req=send&id=Sock1&data=ping%0D%0A");
    ASSERT_TRUE(target.waitForLine("ping"));
    target.sendLine(target.lastClientId(), "pong|");
    EXPECT_EQ(probe.reply().fields.value("pending"), "pong|\r\n");
    tunnel.setHoldMs(0);

    tunnel.setCloseAfterReply(true);
    const TunnelReply closing = probe.request("send.htm", "req=send&id=Sock1");
    EXPECT_TRUE(closing.head.contains("Proxy-Connection: close\r\n"));
    EXPECT_TRUE(probe.closed());
}

// The client half of the encrypted tunnel, written out with the channel's own pieces.
TEST_F(TunnelSimulatorTest, SecureModeHandshakeCiphersBothWaysAndRefusalGoesPlain) {
    tunnel.setSecure(true);
    Probe probe(tunnel.port());
    const QByteArray id = open(probe);
    auto sendFrame = [&](const TZUBBinaryFieldMsg& f) {
        return probe.request("send.htm", "req=send&id=" + id + "&data=" + encode(f.AsString()))
            .fields.value("pending");
    };

    const TZUBBinaryFieldMsg keyFrame(sendFrame(TZUBBinaryFieldMsg(opSecurityRequest)));
    ASSERT_EQ(keyFrame.getOpCode(), opPublicKey);
    const TRSAPublicKey key{keyFrame.getAttribute(10), keyFrame.getAttribute(11)};
    EXPECT_EQ(key.n, tunnel.publicKey().n);

    // The target's greeting waits until the link is secured.
    target.sendLine(target.lastClientId(), "hello|");
    const QByteArray session("8bytekey");
    TZUBBinaryFieldMsg proposal(opSessionKey);
    proposal.setAttribute(20, "DES");
    proposal.setAttribute(21, RSAEncrypt(session, key));
    QByteArray answer = sendFrame(proposal);
    ASSERT_TRUE(answer.startsWith(TZUBBinaryFieldMsg(opSessionAccepted).AsString()));
    answer.remove(0, TZUBBinaryFieldMsg(opSessionAccepted).AsString().size());
    if (answer.isEmpty())
        answer = pollFor(probe, id, QByteArray(1, '\0'));
    const TZUBBinaryFieldMsg greeting(answer);
    ASSERT_EQ(greeting.getOpCode(), opPayload);
    EXPECT_EQ(trimPayload(MsgDecrypt(session, greeting.getAttribute(22))), "hello|");
    EXPECT_EQ(tunnel.sessionKey(id), session);

    TZUBBinaryFieldMsg payload(opPayload);
    payload.setAttribute(22, MsgEncrypt(session, "open|1|X|\r\n"));
    sendFrame(payload);
    ASSERT_TRUE(target.waitForLine("open|1|X|"));
    EXPECT_EQ(tunnel.securedLines(id), (QList<QByteArray>{"open|1|X|"}));

    // Refused: 112, then plain text both ways.
    tunnel.setRefuseSecurity(true);
    EXPECT_EQ(sendFrame(proposal), TZUBBinaryFieldMsg(opSecurityCancel).AsString());
    EXPECT_FALSE(tunnel.isSecured(id));
    probe.request("send.htm", "req=send&id=" + id + "&data=plain%0D%0A");
    ASSERT_TRUE(target.waitForLine("plain"));
    target.sendLine(target.lastClientId(), "clear|");
    EXPECT_EQ(pollFor(probe, id, "\r\n"), "clear|\r\n");
    EXPECT_EQ(tunnel.opcodes(id), (QList<int>{100, 110, 120, 110}));
    EXPECT_EQ(tunnel.keysAccepted(id), 1);
}

}  // namespace
