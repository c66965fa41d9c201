/*
 * Exercises the encrypted line channel between zubSecureClient and zubSecureServer, first with
 * both ends joined over loopback, then with one end replaced by a bare socket, so that exact
 * frames can be checked or forged. A handshake runs as frame 100 (request), 101 (public key), 110
 * (enciphered session key) and 111 (acceptance). After it, frame 120 carries enciphered lines, 112
 * cancels encryption and 113 asks for status. Time comes from a frozen clock and key bytes from
 * FixedRandom, so timeouts, renewals and session keys are repeatable. Tests wait with waitUntil
 * for what should happen, and pump events briefly before checking that something did not.
 */
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "LogCapture.h"
#include "SecureTestSupport.h"
#include "WaitUntil.h"
#include "rtSocket.h"
#include "zubBinaryMsg.h"
#include "zubSecureClient.h"
#include "zubSecureServ.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

using namespace securetest;
using kx2test::waitUntil;

namespace {

// The bytes FixedRandom hands out from start on.
QByteArray generateRandomStringFrom(uchar start, int n) {
    // With start 0x11 and n 8 this gives 11 12 13 14 15 16 17 18, the first DES session key the
    // client draws.
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char(start + i);
    return b;
}

// Attributes are set in list order. With none given, the frame is just an opcode, as in
// frame(111).
QByteArray frame(int opcode, const QList<QPair<int, QByteArray>>& attributes = {}) {
    TZUBBinaryFieldMsg m(opcode);
    for (const auto& a : attributes)
        m.setAttribute(a.first, a.second);
    return m.AsString();
}

// Splits what a peer received into frames and lines, as our reader does.
QList<QByteArray> cut(const QByteArray& bytes) {
    // A fresh reader parses the whole record on each call, so callers can keep appending to their
    // bytes and cut them again. The first empty result ends the loop.
    zubBinaryMsgReader reader(nullptr);
    reader.appendToBuffer(bytes);
    QList<QByteArray> out;
    for (QByteArray m = reader.getMessageFromBuffer(); !m.isEmpty();
         m = reader.getMessageFromBuffer())
        out << m;
    return out;
}

// A bare peer on 127.0.0.1 that records every byte and sends what the test gives it.
struct RawServer {
    QTcpServer server;
    // Null until a client has connected, then the newest connection. The socket belongs to server,
    // as Qt parents pending connections to it.
    QTcpSocket* peer = nullptr;
    QByteArray received;
    int accepted = 0;

    RawServer() {
        // Port 0 lets the system pick a free port; port() reads back which one it was.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            ++accepted;
            peer = server.nextPendingConnection();
            // The record is not cleared for a new connection, so message indexes count from the
            // first byte ever received.
            QObject::connect(peer, &QTcpSocket::readyRead, [this] { received += peer->readAll(); });
        });
    }
    int port() const { return server.serverPort(); }
    QList<QByteArray> messages() const { return cut(received); }
    // Succeeds with n or more messages. Where a surplus frame would matter, the test must also
    // check the exact size.
    bool waitMessages(int n) {
        return waitUntil([&] { return messages().size() >= n; });
    }
    // Needs a connected peer, so a test first calls waitMessages, which cannot succeed before the
    // client has connected and sent something.
    void send(const QByteArray& bytes) {
        peer->write(bytes);
        peer->flush();
    }
};

// Members are destroyed in reverse order: the library is reset before the ini folder restores the
// previous directory, and the frozen clock goes last.
struct ChannelFixture : ::testing::Test {
    kx2test::FrozenClock clock;
    kx2test::LogCapture log;
    std::unique_ptr<IniFolder> ini;
    std::unique_ptr<SecurityLibrary> library;
    FixedRandom random;

    // Writes the server section, its key and the client's cipher into one zub.ini, then loads the
    // library. Tests call it before building either end. With withLibrary false a name that does
    // not exist is loaded, so the library counts as missing.
    void configure(const char* method, bool withLibrary = true) {
        ini = std::make_unique<IniFolder>(
            secureIni(QByteArray("[CLIENT APP]\r\nEncryptionMethod=") + method + "\r\n"));
        library = std::make_unique<SecurityLibrary>(withLibrary);
    }

    // The callback keeps the raw pointer, so lines must outlive the client; tests declare the list
    // first. Keep-alive is off because tests compare exact lines and frame counts.
    std::unique_ptr<zubSecureClient> makeClient(int port, QList<QByteArray>* lines) {
        auto client = std::make_unique<zubSecureClient>(nullptr, "127.0.0.1", port, false);
        client->SetKeepAlive(false);
        client->OnMessage = [lines](QObject*, const QByteArray& line) { *lines << line; };
        return client;
    }
};

// Our client against our server, over loopback.
struct LoopbackFixture : ChannelFixture {
    std::unique_ptr<zubSecureServer> server;
    QList<QByteArray> atServer, atClient;
    // Holds only the links that are up. After a drop and a reconnect, connections[0] is therefore
    // the new link.
    QList<QObject*> connections;
    // Declared last and so destroyed first, while the atClient list its callback appends to still
    // exists.
    std::unique_ptr<zubSecureClient> client;

    // No connection is opened here; the first SendMessage does that. With encryption false,
    // Initialize is left out and a test can call it later to turn encryption on.
    void start(const char* method, bool encryption = true) {
        configure(method);
        server = std::make_unique<zubSecureServer>(nullptr, 0, false);
        if (encryption)
            server->Initialize("SECURE");
        server->OnMessage = [this](QObject*, const QByteArray& line) { atServer << line; };
        server->OnConnect = [this](QObject* s, bool up) {
            if (up)
                connections << s;
            else
                connections.removeAll(s);
        };
        client = makeClient(server->listenPort(), &atClient);
    }
    // The server's own view of the first link, used to compare keys on both ends. Null when no
    // link is up or when its data is not the secure kind.
    zubSecureClientData* record() const {
        if (connections.isEmpty())
            return nullptr;
        return dynamic_cast<zubSecureClientData*>(
            static_cast<zubClientData*>(static_cast<rt::TCustomWinSocket*>(connections[0])->Data));
    }
};

}  // namespace

class BothCiphers : public LoopbackFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(BothCiphers, HeldLinesGoOutInOrderAndTheKeyIsRenewed) {
    const bool aes = QByteArray(GetParam()) == "AES";
    start(GetParam());
    ASSERT_EQ(client->method, aes ? emAES : emDES);
    int secured = 0;
    // Set before the first line goes out, so the count covers the first handshake as well as the
    // later renewal.
    client->OnSecured = [&](QObject*) { ++secured; };

    // There is no link and no key yet, so these lines have to be queued and then sent in their
    // original order.
    for (const char* line : {"one|", "two|x|", "three|"})
        client->SendMessage(line);
    ASSERT_TRUE(waitUntil([&] { return atServer.size() == 3; }));
    EXPECT_EQ(atServer, (QList<QByteArray>{"one|", "two|x|", "three|"}));
    // The key is the first thing drawn from FixedRandom: 0x11 to 0x18 for DES, 0x11 to 0x30 for
    // the 32 bytes of AES.
    const QByteArray firstKey = generateRandomStringFrom(0x11, aes ? 32 : 8);
    EXPECT_EQ(client->sessionKey, firstKey);
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->sessionKey, firstKey);
    EXPECT_EQ(record()->method, GetParam());

    server->sendMessage("reply|1|2|", connections[0]);
    ASSERT_TRUE(waitUntil([&] { return atClient.size() == 1; }));
    EXPECT_EQ(atClient[0], "reply|1|2|");

    // Renewal: a line sent while the new key is on offer waits for the server's acceptance,
    // since the server reads everything after the offer under the new key.
    clock.advance(zubSecureClient::KeyRenewalInterval);
    // Checked straight after the clock moves. A wait placed before it could let the server's
    // acceptance in and end the renewal.
    EXPECT_TRUE(client->renewing);
    client->SendMessage("during|renewal|");
    ASSERT_TRUE(waitUntil([&] { return atServer.size() == 4; }));
    EXPECT_EQ(atServer[3], "during|renewal|");
    // FixedRandom counts on from one draw to the next, so a renewed key cannot repeat the first
    // one.
    EXPECT_NE(client->sessionKey, firstKey);
    EXPECT_EQ(record()->sessionKey, client->sessionKey);
    server->sendMessage("after|", connections[0]);
    ASSERT_TRUE(waitUntil([&] { return atClient.size() == 2; }));
    EXPECT_EQ(atClient[1], "after|");
    // Still 1 after the renewal: OnSecured reports the link becoming secure, not each new key.
    EXPECT_EQ(secured, 1);
    EXPECT_TRUE(client->keyTimer.isActive());
}

INSTANTIATE_TEST_SUITE_P(SecureChannel, BothCiphers, ::testing::Values("DES", "AES"));

TEST_F(LoopbackFixture, UnansweredHandshakeClosesAndReconnectsKeepingTheLines) {
    start("DES", false);  // a server with encryption off drops every frame
    client->SendMessage("held|");
    // Both sides are checked: the server has accepted the link, and the client has asked for a key
    // and is waiting.
    ASSERT_TRUE(waitUntil([&] { return connections.size() == 1 && client->handshakePending; }));
    kx2test::processEventsFor(20);
    EXPECT_TRUE(atServer.isEmpty());

    // The log text below fixes this timeout at 30000 ms, so changing the default means changing
    // the expected text.
    clock.advance(client->handshakeTimeout);
    EXPECT_TRUE(log.contains("no answer within 30000 ms", zubLogError));
    ASSERT_TRUE(waitUntil([&] { return connections.isEmpty(); }));
    // Closing on a timeout must leave the line queued, neither lost nor sent in clear text.
    EXPECT_EQ(client->pendingMessages, (QList<QByteArray>{"held|"}));

    // Has to come before the clock moves, so that the handshake of the reconnected link finds a
    // server that answers.
    server->Initialize("SECURE");
    clock.advance(60000);  // the client's reconnect interval
    ASSERT_TRUE(waitUntil([&] { return atServer.size() == 1; }));
    EXPECT_EQ(atServer[0], "held|");
}

TEST_F(LoopbackFixture, SwitchingSecurityOffHoldsLinesUntilTheEcho) {
    start("DES");
    client->SendMessage("secret|");
    // Waits for the secured state so that switching off has to be agreed with the server on a live
    // link, unlike setSecurity(false) before connecting.
    ASSERT_TRUE(waitUntil([&] { return atServer.size() == 1 && client->secured; }));
    client->setSecurity(false);
    client->SendMessage("after-off|");
    // Checked before events are pumped, so the server's echo has not been handled and the line
    // must still be queued.
    EXPECT_EQ(client->pendingMessages, (QList<QByteArray>{"after-off|"}));
    ASSERT_TRUE(waitUntil([&] { return atServer.size() == 2; }));
    EXPECT_EQ(atServer[1], "after-off|");
    EXPECT_FALSE(client->secured);
    EXPECT_FALSE(record()->secured);
    // A link in clear text has no key to renew, so the timer must have stopped.
    EXPECT_FALSE(client->keyTimer.isActive());
    server->sendMessage("plain|", connections[0]);
    ASSERT_TRUE(waitUntil([&] { return atClient.size() == 1; }));
    EXPECT_EQ(atClient[0], "plain|");
}

TEST_F(ChannelFixture, HandshakeFramesOnTheWire) {
    configure("DES");
    RawServer peer;
    QList<QByteArray> lines;
    auto client = makeClient(peer.port(), &lines);
    client->Connect();
    ASSERT_TRUE(peer.waitMessages(1));
    // The library is present, so the client offers its RSA form.
    EXPECT_EQ(peer.received, QByteArray::fromHex("000A000000050064 0202 0028 0001 31"));

    // The frame is enciphered under a key nobody agreed on and shares one write with a plain line.
    // Since bytes arrive in order, the arrival of "hello|" proves that the frame was already
    // handled and dropped.
    peer.send(frame(120, {{22, MsgEncrypt("whatever", "early|")}}) + "hello|\r\n");
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
    EXPECT_EQ(lines[0], "hello|");  // the payload before the key delivered nothing

    // The answer leaves out attribute 40, so the modulus and exponent travel as plain fields 10
    // and 11 although the client offered the library form.
    peer.send(frame(101, {{10, publicKey().n}, {11, publicKey().e}}));
    ASSERT_TRUE(peer.waitMessages(2));
    const TZUBBinaryFieldMsg offer(peer.messages()[1]);
    EXPECT_EQ(offer.getOpCode(), 110);
    EXPECT_EQ(offer.getAttribute(20), "DES");
    const QByteArray key = QByteArray::fromHex("1112131415161718");
    // The peer holds the private key, so it can open the offer and compare the session key with
    // the first eight FixedRandom bytes.
    EXPECT_EQ(RSADecrypt(offer.getAttribute(21), publicKey(), privateKey()), key);

    client->SendMessage("123456789");  // held until the key is accepted
    kx2test::processEventsFor(20);
    // Still frames 100 and 110 only: the line has left neither in clear text nor under a key the
    // server has not accepted.
    EXPECT_EQ(peer.messages().size(), 2);
    peer.send(frame(111));
    ASSERT_TRUE(peer.waitMessages(3));
    const TZUBBinaryFieldMsg payload(peer.messages()[2]);
    EXPECT_EQ(payload.getOpCode(), 120);
    EXPECT_EQ(payload.getAttribute(22), MsgEncrypt(key, "123456789"));
    // DES works on 8-byte blocks, so 9 characters fill two of them, 16 bytes.
    EXPECT_EQ(payload.getAttribute(22).size(), 16);

    peer.send(frame(120, {{22, MsgEncrypt(key, "srv|line|")}}));
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines[1], "srv|line|");
}

TEST_F(ChannelFixture, WithoutSecurityLinesArePlain) {
    configure("DES");
    RawServer peer;
    QList<QByteArray> lines;
    auto client = makeClient(peer.port(), &lines);
    client->setSecurity(false);
    client->SendMessage("plain|1|");
    // "plain|1|" is 8 bytes and the line end adds 2. The exact comparison below also shows that no
    // handshake frame came before or after.
    ASSERT_TRUE(waitUntil([&] { return peer.received.size() >= 10; }));
    kx2test::processEventsFor(20);
    EXPECT_EQ(peer.received, "plain|1|\r\n");
}

TEST_F(ChannelFixture, SessionKeyNeverGoesOutUnenciphered) {
    // The first answer uses the library form, marked by attribute 40, with no library loaded; the
    // second lacks attribute 10, the modulus. Neither lets the client encipher a session key.
    const struct {
        const char* name;
        bool library;
        QByteArray answer;
    } cases[] = {
        {"library form without its entry", false, frame(101, {{40, "1"}, {10, "blob"}, {11, "4"}})},
        {"empty modulus", true, frame(101, {{11, publicKey().e}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure("DES", c.library);
        RawServer peer;
        QList<QByteArray> lines;
        auto client = makeClient(peer.port(), &lines);
        client->SendMessage("held|");
        ASSERT_TRUE(peer.waitMessages(1));
        log.clear();
        peer.send(c.answer);
        // The client must end the link itself; the test never closes it.
        ASSERT_TRUE(
            waitUntil([&] { return peer.peer->state() != QAbstractSocket::ConnectedState; }));
        EXPECT_EQ(peer.messages().size(), 1);  // frame 100 only
        EXPECT_TRUE(log.contains("Secure handshake with", zubLogError));
        EXPECT_EQ(client->pendingMessages, (QList<QByteArray>{"held|"}));
    }
}

TEST_F(ChannelFixture, ServerAnswersEachHandshakeFrame) {
    configure("DES");
    zubSecureServer server(nullptr, 0, false);
    server.Initialize("SECURE");
    QList<QByteArray> lines;
    server.OnMessage = [&](QObject*, const QByteArray& line) { lines << line; };
    QTcpSocket raw;
    QByteArray got;
    QObject::connect(&raw, &QTcpSocket::readyRead, [&] { got += raw.readAll(); });
    raw.connectToHost(QHostAddress::LocalHost, quint16(server.listenPort()));
    // Sends one frame and returns the newest message once the count has grown, so it suits only
    // frames that get an answer.
    const auto exchange = [&](const QByteArray& out) {
        const qsizetype before = cut(got).size();
        raw.write(out);
        EXPECT_TRUE(waitUntil([&] { return cut(got).size() > before; }));
        return TZUBBinaryFieldMsg(cut(got).last());
    };

    // Attribute 30 is the secured flag, one byte: 0 before the handshake and 1 after it.
    const TZUBBinaryFieldMsg status = exchange(frame(113));
    EXPECT_EQ(status.getAttribute(30), QByteArray(1, '\0'));
    EXPECT_EQ(status.searchAttribute(31), 0);

    const TZUBBinaryFieldMsg key = exchange(frame(100, {{40, "1"}}));
    EXPECT_EQ(key.getOpCode(), 101);
    EXPECT_EQ(key.getAttribute(10), publicKey().n);
    EXPECT_EQ(key.getAttribute(11), publicKey().e);

    // The same key is accepted further down, so what gets this frame dropped is the missing
    // handshake, not a bad key. The plain line behind it shows that the frame has been handled.
    raw.write(frame(120, {{22, MsgEncrypt("8bytekey", "early|")}}) + "plain|\r\n");
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
    EXPECT_EQ(lines[0], "plain|");

    const QByteArray session = "8bytekey";
    EXPECT_EQ(
        exchange(frame(110, {{20, "DES"}, {21, RSAEncrypt(session, publicKey())}})).getOpCode(),
        111);
    const TZUBBinaryFieldMsg securedStatus = exchange(frame(113));
    EXPECT_EQ(securedStatus.getAttribute(30), QByteArray(1, '\x01'));
    EXPECT_EQ(securedStatus.searchAttribute(31), 0);  // never the key itself

    raw.write(frame(120, {{22, MsgEncrypt(session, " pay|load| ")}}));
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 2; }));
    // Blanks around the deciphered line are trimmed, while the separators inside it stay.
    EXPECT_EQ(lines[1], "pay|load|");

    // The extra attribute makes this differ from a bare frame 112, so an echo built afresh by the
    // server would fail the comparison.
    const QByteArray cancel = frame(112, {{5, "x"}});
    exchange(cancel);
    EXPECT_EQ(cut(got).last(), cancel);  // echoed byte for byte
    server.sendMessage("now-plain|", server.serverSocket()->Connections(0));
    ASSERT_TRUE(waitUntil([&] { return got.endsWith("now-plain|\r\n"); }));

    log.clear();
    raw.write(frame(110, {{20, "DES"}, {21, "garbage"}}));
    ASSERT_TRUE(waitUntil([&] { return log.contains("cannot be deciphered", zubLogError); }));
}

TEST_F(ChannelFixture, ServerWithoutItsKeySectionServesPlainLinesOnly) {
    // Encryption is asked for, but pki names a section that does not exist, so Initialize must
    // leave it off.
    ini = std::make_unique<IniFolder>("[SECURE]\r\nencryption=YES\r\npki=MISSING\r\n");
    zubSecureServer server(nullptr, 0, false);
    server.Initialize("SECURE");
    EXPECT_FALSE(server.encryptionOn());
    QList<QByteArray> lines;
    server.OnMessage = [&](QObject*, const QByteArray& line) { lines << line; };
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, quint16(server.listenPort()));
    // The socket may still be connecting; Qt buffers the bytes until it is up.
    raw.write(frame(100) + "plain|\r\n");
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
    EXPECT_EQ(lines[0], "plain|");
    kx2test::processEventsFor(20);
    // Nothing reads from this socket, so an answer to frame 100 would still be waiting here.
    EXPECT_EQ(raw.bytesAvailable(), 0);
}

TEST_F(LoopbackFixture, LinesAcrossALostLinkAndAKeyRenewalArriveReadable) {
    start("DES");
    client->SendMessage("first|");
    ASSERT_TRUE(waitUntil([&] { return atServer.size() == 1 && client->secured; }));
    auto dropFromServer = [&] {
        // Needs a link that is up, since connections[0] is read unchecked.
        static_cast<rt::TCustomWinSocket*>(connections[0])->Close();
        ASSERT_TRUE(waitUntil([&] { return !client->GetIsConnected(); }));
    };
    // All three must hold: a link the server knows of, a key in use and no handshake still open.
    auto reconnected = [&] {
        return connections.size() == 1 && client->secured && !client->handshakePending;
    };

    // The link drops, the renewal comes due while it is down, then the link comes back.
    dropFromServer();
    client->SendMessage("while|down|");
    clock.advance(zubSecureClient::KeyRenewalInterval);  // the reconnect tick falls in it
    ASSERT_TRUE(waitUntil([&] { return atServer.size() == 2 && reconnected(); }));
    EXPECT_EQ(atServer[1], "while|down|");
    // The renewal that fell due without a link must not leave the two ends with different keys.
    EXPECT_EQ(record()->sessionKey, client->sessionKey);

    // A renewed key is on offer when the link drops; lines sent meanwhile wait for the key
    // of the next link.
    clock.advance(zubSecureClient::KeyRenewalInterval);
    EXPECT_TRUE(client->renewing);
    client->Close();
    // Waits until the server has dropped the old link; otherwise reconnected() could count it as
    // the new one.
    ASSERT_TRUE(waitUntil([&] { return connections.isEmpty(); }));
    EXPECT_FALSE(client->renewing);
    client->SendMessage("after|renewal|");
    clock.advance(60000);
    ASSERT_TRUE(waitUntil([&] { return atServer.size() == 3 && reconnected(); }));
    // Comparing the whole list also catches a line that was sent twice or out of order.
    EXPECT_EQ(atServer, (QList<QByteArray>{"first|", "while|down|", "after|renewal|"}));
    EXPECT_EQ(record()->sessionKey, client->sessionKey);
    server->sendMessage("still|readable|", connections[0]);
    ASSERT_TRUE(waitUntil([&] { return atClient.size() == 1; }));
    EXPECT_EQ(atClient[0], "still|readable|");
}

TEST_F(ChannelFixture, AForgedCancelNeverTurnsTheLinkToClearText) {
    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "fall-back allowed" : "secure link required");
        RawServer peer;
        // The previous folder and library go first: their ends would undo the new ones.
        library.reset();
        ini.reset();
        // Here the client takes host, port and the fall-back setting from a named section, so the
        // file has to be rewritten with each new peer's port.
        ini = std::make_unique<IniFolder>(
            secureIni("[LINK]\r\nhost=127.0.0.1\r\nport=" + QByteArray::number(peer.port()) +
                      "\r\n" + (fallback ? "AllowPlainFallback=Y\r\n" : "")));
        library = std::make_unique<SecurityLibrary>(true);
        log.clear();
        // Answers the notice with OK, so the test does not stall on a dialog, and counts how many
        // were shown.
        kx2test::DialogAnswerer dialogs{rt::mrOk};
        auto client = std::make_unique<zubSecureClient>(nullptr, QStringLiteral("LINK"));
        client->SetKeepAlive(false);
        EXPECT_EQ(client->allowPlainFallback, fallback);

        client->SendMessage("session|0|SID9|13|U1|");
        ASSERT_TRUE(peer.waitMessages(1));
        peer.send(frame(101, {{10, publicKey().n}, {11, publicKey().e}}));
        ASSERT_TRUE(peer.waitMessages(2));
        peer.send(frame(111));
        ASSERT_TRUE(peer.waitMessages(3));  // the session line, enciphered
        ASSERT_TRUE(client->secured);

        // Elsewhere frame 112 is the echo of the client's own request; here the client never
        // called setSecurity(false).
        peer.send(frame(112));  // nobody asked for it
        ASSERT_TRUE(waitUntil([&] { return !client->secured; }));
        client->SendMessage("order|secret|");
        if (fallback) {
            // With fall-back allowed, the line arrives as clear text with its line end, and only a
            // warning is logged.
            ASSERT_TRUE(waitUntil([&] { return peer.received.contains("order|secret|\r\n"); }));
            EXPECT_TRUE(
                log.contains("refused encryption; lines go on in clear text", zubLogWarning));
            EXPECT_EQ(dialogs.count(), 0);
            continue;
        }
        ASSERT_TRUE(
            waitUntil([&] { return peer.peer->state() != QAbstractSocket::ConnectedState; }));
        EXPECT_TRUE(log.contains("refused encryption", zubLogError));
        ASSERT_TRUE(waitUntil([&] { return dialogs.count() == 1; }));
        EXPECT_FALSE(peer.received.contains("order|"));
        // The session line went out enciphered earlier, so its identifier must not show up in the
        // raw bytes at all.
        EXPECT_FALSE(peer.received.contains("SID9"));
        EXPECT_EQ(client->pendingMessages, (QList<QByteArray>{"order|secret|"}));
        // The link stays closed: no reconnect, no line reopens it, one notice only.
        clock.advance(120000);
        // The clock has just passed two 60000 ms reconnect intervals, and a new line would
        // normally open a link. With accepted still at 1, neither did.
        client->SendMessage("more|");
        kx2test::processEventsFor(20);
        EXPECT_EQ(peer.accepted, 1);
        EXPECT_EQ(dialogs.count(), 1);
    }
}
