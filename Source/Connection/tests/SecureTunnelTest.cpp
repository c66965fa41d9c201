#include "DialogAnswerer.h"
#include "EnvVar.h"
#include "FrozenClock.h"
#include "LineServer.h"
#include "LogCapture.h"
#include "MdsSimulator.h"
#include "SecureHttpConnect.h"
#include "TempDir.h"
#include "TunnelSimulator.h"
#include "WaitUntil.h"
#include "htcDriver.h"
#include "htcService.h"
#include "zubBinaryMsg.h"
#include "zubIni.h"
#include "zubSecureServ.h"

#include <QDir>

#include <algorithm>

#include <gtest/gtest.h>

using testpeer::LineServer;
using testpeer::MdsSimulator;
using testpeer::TunnelSimulator;

namespace {

// A secure connection service in tunnel mode reaching the market-data simulator through the
// tunnel server simulator in its secure mode. The program clock is frozen: polls, re-keys
// and the handshake limit happen when the test moves it on.
struct SecureTunnel : ::testing::Test {
    kx2test::EnvVar noProxy{"http_proxy", std::nullopt};
    kx2test::EnvVar noProxyUpper{"HTTP_PROXY", std::nullopt};
    kx2test::LogCapture log;
    kx2test::TempDir dir;
    QString previousDir = QDir::currentPath();
    kx2test::FrozenClock clock;
    TunnelSimulator tunnel;
    MdsSimulator mds;
    std::unique_ptr<ThtcService> service;
    QList<QByteArray> received;
    QList<bool> connects;
    const QByteArray sessionLine = "session|0|SID1|13|U1|40|1|";
    const QByteArray openLine = "open|HSI|HSI|mode|both|";

    void SetUp() override {
        ASSERT_TRUE(tunnel.listen());
        tunnel.setSecure(true);
        // An empty answer waits a little for the target, so data needs no poll.
        tunnel.setHoldMs(300);
        const QByteArray port = QByteArray::number(tunnel.port());
        dir.write("zub.ini", "[HTTPTUNNEL]\nproxyHost=127.0.0.1\nproxyPort=" + port +
                                 "\nTunnelHost=127.0.0.1\nTunnelPort=" + port + "\n");
        QDir::setCurrent(dir.path());
        zubIniReset();
        ThtcDriver::ResetInstance();

        ASSERT_TRUE(mds.loadInstrumentsText("image HSI 0|HSI|3|20000|\nupdate HSI 3|20010|\n"));
        mds.setUpdateInterval(0);
        ASSERT_TRUE(mds.listen());
        mds.server().expect(LineServer::Match::Prefix, "session|0|", {"verified|"});

        service = std::make_unique<ThtcService>("127.0.0.1", false, mds.port());
        service->SetMode(ThtcService::Tunnel);
        service->secure = true;
        service->OnMessage = [this](QObject*, const QByteArray& line) { received << line; };
        service->OnConnect = [this](QObject*, bool up) {
            connects << up;
            if (up)
                service->SendMessage(sessionLine);
        };
    }
    void TearDown() override {
        service.reset();
        ThtcDriver::ResetInstance();
        QDir::setCurrent(previousDir);
        zubIniReset();
    }

    TSecureHttpConnect* link() const {
        return dynamic_cast<TSecureHttpConnect*>(service->tunnelConnection());
    }
    QByteArray id() const { return link() ? link()->tunnelId : QByteArray(); }
    static ThtcDriver& driver() { return ThtcDriver::GetInstance(); }

    // Lets the tunnel poll until the condition holds.
    bool pollUntil(const std::function<bool()>& done, int rounds = 10) {
        for (int i = 0; i < rounds && !done(); ++i) {
            if (!driver().GetBusy() && link())
                clock.advance(link()->interval() * 1000);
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
    // A long move of the clock lets every poll due in it queue up; they are answered at once
    // rather than each waiting for data.
    void advanceLong(int ms) {
        tunnel.setHoldMs(0);
        clock.advance(ms);
        kx2test::waitUntil([&] { return driver().queuedCount() == 0 && !driver().GetBusy(); });
        tunnel.setHoldMs(300);
    }
    // Waits until an answer given after this call has been taken by the client.
    bool nextAnswer() {
        const int before = tunnel.requestCount();
        return pollUntil([&] { return tunnel.requestCount() > before && !driver().GetBusy(); });
    }
    int count(const QList<int>& opcodes, int opcode) const {
        return static_cast<int>(std::count(opcodes.begin(), opcodes.end(), opcode));
    }
    // Connects and waits until the first key is in force and the session verified.
    void connectSecured() {
        service->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return connects == QList<bool>{true}; }));
        ASSERT_TRUE(pollUntil([&] { return link()->IsSecured() && receivedLine("verified"); }));
    }
    static QByteArray payload(const QByteArray& key, const QByteArray& text) {
        TZUBBinaryFieldMsg frame(opPayload);
        frame.setAttribute(22, MsgEncrypt(key, text));
        return frame.AsString();
    }
};

}  // namespace

TEST_F(SecureTunnel, LoginAndPricesTravelEncipheredWithHeldLinesFirst) {
    tunnel.setAutoAccept(false);
    service->SendMessage(openLine);  // before the tunnel is up
    service->Connect();
    ASSERT_TRUE(pollUntil([&] { return tunnel.hasProposal(id()); }));
    EXPECT_EQ(connects, QList<bool>{true});
    // The key is proposed, not yet accepted: both lines wait.
    EXPECT_TRUE(link()->IsHandshaking());
    EXPECT_EQ(link()->HeldCount(), 2);
    ASSERT_TRUE(tunnel.acceptKey(id()));

    ASSERT_TRUE(pollUntil([&] { return receivedLine("verified") && receivedLine("image|HSI"); }));
    EXPECT_TRUE(link()->IsSecured());
    EXPECT_FALSE(link()->IsHandshaking());
    EXPECT_EQ(link()->HeldCount(), 0);
    // Released in the order they were sent, each in its own payload frame.
    EXPECT_EQ(tunnel.securedLines(id()).mid(0, 2), (QList<QByteArray>{openLine, sessionLine}));
    EXPECT_EQ(mds.server().allLines().mid(0, 2), (QList<QByteArray>{openLine, sessionLine}));
    EXPECT_EQ(tunnel.opcodes(id()).mid(0, 4), (QList<int>{100, 110, 120, 120}));
    EXPECT_FALSE(tunnel.received(id()).contains("SID1"));  // nothing in the clear

    mds.pushUpdate("HSI", "3|20020|");
    EXPECT_TRUE(pollUntil([&] { return receivedLine("update|HSI|3|20020|"); }));
}

TEST_F(SecureTunnel, KeyIsReplacedEveryFifteenMinutesWithoutHoldingLines) {
    connectSecured();
    const QByteArray firstKey = tunnel.sessionKey(id());

    tunnel.setAutoAccept(false);
    advanceLong(TSecureHttpConnect::KeyLifetimeMs);
    ASSERT_TRUE(pollUntil([&] { return tunnel.hasProposal(id()); }));
    // Lines keep going under the old key until the server takes the new one.
    EXPECT_FALSE(link()->IsHandshaking());
    service->SendMessage(openLine);
    EXPECT_EQ(link()->HeldCount(), 0);
    ASSERT_TRUE(pollUntil([&] { return tunnel.securedLines(id()).contains(openLine); }));
    EXPECT_TRUE(pollUntil([&] { return receivedLine("image|HSI"); }));

    ASSERT_TRUE(tunnel.acceptKey(id()));
    ASSERT_NE(tunnel.sessionKey(id()), firstKey);
    // The acceptance reaches the client with the next answer; from then on the new key.
    ASSERT_TRUE(nextAnswer());
    service->SendMessage("open|HSI2|HSI|mode|image|");
    ASSERT_TRUE(pollUntil([&] { return receivedLine("image|HSI2|"); }));
    EXPECT_TRUE(tunnel.securedLines(id()).contains("open|HSI2|HSI|mode|image|"));
    EXPECT_EQ(tunnel.keysAccepted(id()), 2);

    // The timer repeats.
    tunnel.setAutoAccept(true);
    advanceLong(TSecureHttpConnect::KeyLifetimeMs);
    EXPECT_TRUE(pollUntil([&] { return tunnel.keysAccepted(id()) == 3; }));
}

TEST_F(SecureTunnel, LinesQueuedWhileTheNewKeyIsAgreedArriveReadable) {
    connectSecured();
    // The line comes while the key proposal is in flight, so it waits in the send buffer
    // under the old key and leaves after the server has switched.
    bool sent = false;
    QObject::connect(&tunnel, &TunnelSimulator::requestReceived, &tunnel,
                     [&](const TunnelSimulator::TunnelRequest& r) {
                         const QByteArray data = r.field("data");
                         if (!sent && data.size() > 7 && data.mid(6, 2) == QByteArray("\0n", 2)) {
                             sent = true;
                             service->SendMessage("open|RACE|HSI|mode|image|");
                         }
                     });
    advanceLong(TSecureHttpConnect::KeyLifetimeMs);
    ASSERT_TRUE(pollUntil([&] { return tunnel.keysAccepted(id()) == 2 && sent; }));
    ASSERT_TRUE(pollUntil([&] { return receivedLine("image|RACE|"); }));
    EXPECT_TRUE(tunnel.securedLines(id()).contains("open|RACE|HSI|mode|image|"));
}

TEST_F(SecureTunnel, ARefusalSendsNothingInClearAndKeepsTheLinkClosed) {
    tunnel.setRefuseSecurity(true);
    kx2test::DialogAnswerer dialogs{rt::mrOk};
    QByteArray tunnelId;
    service->OnConnect = [&](QObject*, bool up) {
        connects << up;
        if (!up)
            return;
        tunnelId = id();
        service->SendMessage(sessionLine);
    };
    service->SendMessage(openLine);
    service->Connect();
    // The refusal may follow the connect within one turn of the event loop.
    ASSERT_TRUE(pollUntil([&] { return connects == QList<bool>{true, false}; }));
    ASSERT_FALSE(tunnelId.isEmpty());
    EXPECT_TRUE(log.contains("refused encryption", zubLogError));
    ASSERT_TRUE(kx2test::waitUntil([&] { return dialogs.count() == 1; }));
    EXPECT_TRUE(dialogs.lastText().contains("refused the encrypted connection"));
    EXPECT_EQ(service->tunnelConnection(), nullptr);
    EXPECT_FALSE(service->GetIsConnected());
    // Neither the lines nor the session id went anywhere in clear text.
    EXPECT_FALSE(tunnel.received(tunnelId).contains("open|HSI"));
    EXPECT_FALSE(tunnel.received(tunnelId).contains("SID1"));
    EXPECT_TRUE(mds.server().allLines().isEmpty());
    EXPECT_TRUE(kx2test::waitUntil([&] { return !tunnel.isOpen(tunnelId); }));

    // No retry behind the user's back, and the user is told once.
    const int connectRequests = static_cast<int>(tunnel.requests().size());
    clock.advance(120000);
    kx2test::processEventsFor(20);
    EXPECT_EQ(static_cast<int>(tunnel.requests().size()), connectRequests);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(service->QueuedCount(), 2);  // the lines wait, unsent
}

TEST_F(SecureTunnel, AnAllowedFallBackLeavesThePlainLinkWorkingAndDropsPayloadFrames) {
    dir.write("zub.ini",
              "[HTTPTUNNEL]\nproxyHost=127.0.0.1\nproxyPort=" + QByteArray::number(tunnel.port()) +
                  "\nTunnelHost=127.0.0.1\nTunnelPort=" + QByteArray::number(tunnel.port()) +
                  "\n[MDS]\nhost=127.0.0.1\nport=" + QByteArray::number(mds.port()) +
                  "\nAllowPlainFallback=Y\n");
    zubIniReset();
    service = std::make_unique<ThtcService>(QStringLiteral("MDS"));
    service->SetMode(ThtcService::Tunnel);
    service->secure = true;
    service->OnMessage = [this](QObject*, const QByteArray& line) { received << line; };
    service->OnConnect = [this](QObject*, bool up) {
        connects << up;
        if (up)
            service->SendMessage(sessionLine);
    };
    tunnel.setRefuseSecurity(true);
    service->SendMessage(openLine);
    service->Connect();
    ASSERT_TRUE(pollUntil([&] { return receivedLine("verified") && receivedLine("image|HSI"); }));
    EXPECT_FALSE(link()->IsSecured());
    EXPECT_FALSE(link()->IsHandshaking());
    EXPECT_TRUE(tunnel.received(id()).contains(openLine + "\r\n" + sessionLine + "\r\n"));
    EXPECT_TRUE(log.contains("refused encryption; lines go on in clear text", zubLogWarning));

    // A payload frame has no key to be read with; plain text after it still arrives.
    tunnel.pushToClient(id(), payload("8bytekey", "secret|\r\n") + "plain|1|\r\n");
    ASSERT_TRUE(pollUntil([&] { return receivedLine("plain|1|"); }));
    EXPECT_FALSE(receivedLine("secret"));
}

TEST_F(SecureTunnel, FramesClaimingGigabytesAreRefusedAtOnce) {
    connectSecured();
    // Body lengths with bit 31 set, near 2 GiB, and one that overflowed a 32-bit sum with
    // the header length: none is waited for, the exchange starts afresh each time.
    const QByteArray leads[] = {QByteArray("\0\x06\x80\0\0\0", 6),
                                QByteArray("\0\x06\x7f\xff\xff\xf0", 6),
                                QByteArray("\0\xff\x7f\xff\xff\xff", 6)};
    int restarts = 1;
    for (const QByteArray& lead : leads) {
        SCOPED_TRACE(lead.toHex().toStdString());
        ++restarts;
        tunnel.pushToClient(id(), lead + "xyz");
        ASSERT_TRUE(pollUntil([&] { return count(tunnel.opcodes(id()), 100) == restarts; }));
        ASSERT_TRUE(pollUntil([&] { return tunnel.keysAccepted(id()) == restarts; }));
    }
    EXPECT_EQ(log.count("do not start a frame"), 3);
    service->SendMessage(openLine);
    EXPECT_TRUE(pollUntil([&] { return receivedLine("image|HSI"); }));
}

TEST_F(SecureTunnel, PayloadBeforeAcceptanceIsDroppedAndInnerLineEndsSurvive) {
    tunnel.setAutoAccept(false);
    service->Connect();
    ASSERT_TRUE(pollUntil([&] { return tunnel.hasProposal(id()); }));
    tunnel.pushToClient(id(), payload("anykey12", "early|\r\n"));
    ASSERT_TRUE(nextAnswer());
    ASSERT_TRUE(tunnel.acceptKey(id()));
    // One frame with two lines: only its ends are trimmed.
    tunnel.pushToClient(id(), payload(tunnel.sessionKey(id()), " \tone|\r\ntwo| \r\n"));
    ASSERT_TRUE(pollUntil([&] { return receivedLine("two|"); }));
    EXPECT_FALSE(receivedLine("early"));
    EXPECT_EQ(received.mid(received.indexOf("one|"), 2), (QList<QByteArray>{"one|", "two|"}));
}

TEST_F(SecureTunnel, UnframedDataIsDroppedAndTheKeyExchangeStartsAgain) {
    connectSecured();
    tunnel.pushToClient(id(), "garbage|\r\n");
    ASSERT_TRUE(pollUntil([&] { return count(tunnel.opcodes(id()), 100) == 2; }));
    EXPECT_TRUE(log.contains("do not start a frame", zubLogError));
    EXPECT_FALSE(receivedLine("garbage"));
    ASSERT_TRUE(pollUntil([&] { return tunnel.keysAccepted(id()) == 2; }));
    // The link works under the new key.
    service->SendMessage(openLine);
    EXPECT_TRUE(pollUntil([&] { return receivedLine("image|HSI"); }));
    EXPECT_TRUE(tunnel.securedLines(id()).contains(openLine));
}

TEST_F(SecureTunnel, SilentServerRestartsTheExchangeAndLinesStayHeld) {
    tunnel.setAutoAccept(false);
    service->Connect();
    ASSERT_TRUE(pollUntil([&] { return tunnel.hasProposal(id()); }));
    service->SendMessage(openLine);
    EXPECT_EQ(link()->HeldCount(), 2);  // the session line and this one

    tunnel.setAutoAccept(true);
    clock.advance(TSecureHttpConnect::HandshakeTimeoutMs);
    EXPECT_TRUE(log.contains("no answer to the key exchange", zubLogError));
    ASSERT_TRUE(pollUntil([&] { return receivedLine("image|HSI"); }));
    EXPECT_EQ(count(tunnel.opcodes(id()), 100), 2);
    EXPECT_EQ(tunnel.securedLines(id()).mid(0, 2), (QList<QByteArray>{sessionLine, openLine}));
    EXPECT_FALSE(tunnel.received(id()).contains(openLine));
}
