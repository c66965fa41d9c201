#include "FrozenClock.h"
#include "SsmSimulator.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "zubMsgClient.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using testpeer::SsmSimulator;

namespace {

QString usersFixture() {
    return QStringLiteral(KX2_TEST_DATA_DIR "/../../testpeer/fixtures/ssm_users.ini");
}

// The session manager simulated on loopback and a client of it. The clock is frozen, so a
// time-out happens only when a test moves the clock while a request waits.
struct SsmFixture : ::testing::Test {
    kx2test::FrozenClock clock;
    SsmSimulator ssm{usersFixture()};
    std::unique_ptr<zubSSMClient> client;

    void SetUp() override {
        ASSERT_TRUE(ssm.listen());
        ASSERT_FALSE(ssm.users().isEmpty());
        client = std::make_unique<zubSSMClient>(nullptr, "127.0.0.1", ssm.port());
    }

    // Moves the clock past a time-out once the request is on its way.
    void timeOutAfterRequests(int n, int ms = 9001) {
        QTimer::singleShot(0, [this, n, ms] {
            ASSERT_TRUE(kx2test::waitUntil([&] { return ssm.requests().size() >= n; }));
            clock.advance(ms);
        });
    }
};

}  // namespace

TEST_F(SsmFixture, LoginVerifyAndLogoutAgainstTheSessionManager) {
    QString session, user, entitlement;
    ASSERT_TRUE(client->login("U1", "secret1", "v99", "", session, user, entitlement, 9000))
        << client->errorText.toStdString();
    EXPECT_TRUE(client->connected);
    EXPECT_EQ(session, ssm.sessionOf("U1"));
    EXPECT_EQ(user, "U1");
    EXPECT_EQ(entitlement, "ORDER|QUOTE|APPROVE|DEALING|");
    EXPECT_TRUE(client->attr22Flag);
    EXPECT_EQ(ssm.requests().value(0), "login|13|U1|21|secret1|99|v99|110||");

    // A user with its host part is cut before matching.
    QString verifyUser = "u1@desk7", verifySession = session, verifyEnt;
    ASSERT_TRUE(client->verify(verifyUser, verifySession, verifyEnt, 9000, "x"));
    EXPECT_EQ(ssm.requests().value(1), "verify|0|" + session.toLatin1() + "|13|u1@desk7|510|x|");
    EXPECT_EQ(verifyUser, "U1");
    EXPECT_EQ(verifyEnt, "ORDER|QUOTE|APPROVE|DEALING|");
    EXPECT_TRUE(client->lastReply.startsWith("session|0|" + session));

    ASSERT_TRUE(client->logout("U1@desk7", session, 9000));
    EXPECT_EQ(ssm.sessionOf("U1"), "");
    EXPECT_FALSE(client->verify(verifyUser, verifySession, verifyEnt, 9000, ""));
    EXPECT_EQ(client->errorText, "Invalid session");
    EXPECT_FALSE(client->timedOut);
    EXPECT_EQ(client->pendingRequests(), 0);
}

TEST_F(SsmFixture, ValuesCarriedInAndRefusals) {
    QString session = "OLD1", user, entitlement = "E157";
    ASSERT_FALSE(client->login("U2", "wrong", "", "", session, user, entitlement, 9000));
    EXPECT_EQ(ssm.requests().value(0), "login|13|U2|21|wrong|99||110||157|E157|199|OLD1|");
    EXPECT_EQ(client->errorText, "Invalid password");
    EXPECT_FALSE(client->timedOut);

    // A value that would split the request is refused before anything is sent.
    session.clear();
    entitlement.clear();
    EXPECT_FALSE(client->login("U2", "a|21|b", "", "", session, user, entitlement, 9000));
    EXPECT_FALSE(client->errorText.isEmpty());
    kx2test::processEventsFor(20);
    EXPECT_EQ(ssm.requests().size(), 1);

    ASSERT_TRUE(client->login("U2", "secret2", "", "", session, user, entitlement, 9000));
    EXPECT_FALSE(client->attr22Flag);
}

TEST_F(SsmFixture, CheckPasswordMatchesAReplyNamingTheUserWithItsHost) {
    ssm.userHostSuffix = "@ssmhost";
    QString session, user, entitlement;
    ASSERT_TRUE(client->CheckPassword(ssmUser, "u1", "secret1", session, user, entitlement, 9000))
        << client->errorText.toStdString();
    EXPECT_EQ(ssm.requests().value(0), "checkpwd|11|0|13|u1|21|secret1|");
    EXPECT_EQ(user, "U1@ssmhost");
    EXPECT_FALSE(session.isEmpty());

    QString s2, u2, e2;
    EXPECT_FALSE(client->CheckPassword(ssmUser, "C1", "custpw", s2, u2, e2, 9000));
    EXPECT_EQ(client->errorText, "Invalid user type");
    EXPECT_TRUE(client->CheckPassword(ssmCustomer, "C1", "custpw", s2, u2, e2, 9000));
    EXPECT_EQ(ssm.requests().last().left(14), "checkpwd|11|1|");
}

TEST_F(SsmFixture, LogFileCopiesCarryNoPasswordOrSessionId) {
    kx2test::TempDir dir;
    client->logFileName = dir.filePath("ssm.log");
    client->OnMsgLog = [](QObject*, QString&, const QByteArray&) { return true; };
    QString session, user, entitlement;
    ASSERT_TRUE(client->CheckPassword(ssmUser, "U1", "secret1", session, user, entitlement, 9000));
    session.clear();
    entitlement.clear();
    ASSERT_TRUE(client->login("U1", "secret1", "", "", session, user, entitlement, 9000));
    QFile file(client->logFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    EXPECT_TRUE(logged.contains("checkpwd|11|0|13|U1|21|***|")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("login|13|U1|21|***|")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("secret1"));
    EXPECT_FALSE(logged.contains(session.toLatin1())) << logged.toStdString();
    EXPECT_TRUE(logged.contains("<=: session|0|")) << logged.toStdString();
}

TEST_F(SsmFixture, TimeOutsAndLateReplies) {
    // Connected but silent: "Request time out"; the late reply is consumed quietly.
    ssm.answer = false;
    QString session, user, entitlement;
    timeOutAfterRequests(1);
    EXPECT_FALSE(client->login("U1", "secret1", "", "", session, user, entitlement, 9000));
    EXPECT_TRUE(client->timedOut);
    EXPECT_EQ(client->errorText, "Request time out");
    EXPECT_EQ(client->pendingRequests(), 1);
    ssm.server().sendLineAll("session|0|LATE|13|U1|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return client->pendingRequests() == 0; }));
    EXPECT_EQ(session, "");

    // No server at all: "Socket Error".
    testpeer::LineServer gone;
    ASSERT_TRUE(gone.listen());
    const quint16 port = gone.port();
    gone.close();
    zubSSMClient lonely(nullptr, "127.0.0.1", port);
    QTimer::singleShot(0, [this] {
        kx2test::processEventsFor(20);
        clock.advance(3001);
    });
    EXPECT_FALSE(lonely.logout("U1", "S", 3000));
    EXPECT_EQ(lonely.errorText, "Socket Error");
    EXPECT_TRUE(lonely.timedOut);
}

TEST_F(SsmFixture, AReplyForALaterUserDropsTheEarlierRequest) {
    ssm.answer = false;
    QString sa, ua, ea;
    bool bResult = false;
    QString ub;
    QTimer::singleShot(0, [&] {
        // While a's request waits, b's is made; the server answers only b.
        ASSERT_TRUE(kx2test::waitUntil([&] { return ssm.requests().size() == 1; }));
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(kx2test::waitUntil([&] { return ssm.requests().size() == 2; }));
            ssm.server().sendLineAll("session|0|SB|13|U2|200|QUOTE|");
        });
        QString sb, eb;
        bResult = client->login("U2", "secret2", "", "", sb, ub, eb, 9000);
        clock.advance(9001);  // a's caller gives up
    });
    EXPECT_FALSE(client->login("U1", "secret1", "", "", sa, ua, ea, 9000));
    EXPECT_TRUE(bResult);
    EXPECT_EQ(ub, "U2");
    EXPECT_TRUE(client->timedOut);
    EXPECT_EQ(client->pendingRequests(), 0);
}

TEST_F(SsmFixture, AsyncVerifyReportsEveryReplyThenForgetsTheSession) {
    QString session, user, entitlement;
    ASSERT_TRUE(client->login("U1", "secret1", "", "", session, user, entitlement, 9000));
    QList<bool> results;
    int marker = 0;
    const TSSMVerifiedEvent handler = [&](bool ok, const QString& u, const QString& s,
                                          const QString& e, void* custom) {
        results << ok;
        EXPECT_EQ(u, "U1");
        EXPECT_EQ(s, session);
        EXPECT_EQ(e, "ORDER|QUOTE|APPROVE|DEALING|");
        EXPECT_EQ(custom, &marker);
    };
    EXPECT_TRUE(client->asyncVerify("U1", session, handler, &marker, ""));
    EXPECT_TRUE(client->asyncVerify("U1", session, handler, &marker, ""));
    EXPECT_EQ(client->pendingAsyncVerifies(), 1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, QList<bool>({true, true}));
    EXPECT_EQ(client->pendingAsyncVerifies(), 0);

    // The server ending the session reaches OnDisconnect with its user and id.
    QStringList told;
    client->OnDisconnect = [&](QObject*, TSSMMsgType type, const QString& u, const QString& s) {
        EXPECT_EQ(type, ssmDisconnect);
        told << u << s;
    };
    ssm.disconnectSession(session, 5);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList({"U1", session}));
}

TEST(SsmClientHelpers, CutHostAndEntitlements) {
    EXPECT_EQ(zubSSMClient::CutHost("u1@host@x"), "u1");
    EXPECT_EQ(zubSSMClient::CutHost("u1"), "u1");
    EXPECT_EQ(zubSSMClient::ExtractEntitlement("session|0|S|200|A|201|B|203|D|"), "A|B|");
    EXPECT_EQ(zubSSMClient::ExtractEntitlement("session|0|S|200||201|B|"), "");
}
