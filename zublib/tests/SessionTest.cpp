/*
 * Drives zubSessionInfo through login, refusal, takeover, connection loss and timed verification
 * against a simulated session manager on loopback, then checks zubServiceSession and sessionThread
 * on their own. A session sends its request through a client, shared or its own, and the verdict
 * comes back through the event loop as an OnSessionUpdate call, which the fixture collects in
 * updates. The shared state outlives single sessions, so it is shut down around each fixture test.
 * Several tests also check that passwords and session ids are masked in the log.
 */
#include "FrozenClock.h"
#include "LogCapture.h"
#include "ServiceTestSupport.h"
#include "SsmSimulator.h"
#include "WaitUntil.h"
#include "zubLineBuilder.h"
#include "zubSession.h"

#include <QPointer>

#include <gtest/gtest.h>

using testpeer::SsmSimulator;

namespace {

QString usersFixture() {
    return QStringLiteral(KX2_TEST_DATA_DIR "/../../testpeer/fixtures/ssm_users.ini");
}

// The session manager simulated on loopback, named by the section ZUB_SSM of a fresh
// zub.ini, and the unit's shared state started afresh for every test.
struct SessionFixture : ::testing::Test {
    kx2test::LogCapture log;
    SsmSimulator ssm{usersFixture()};
    std::unique_ptr<IniFolder> ini;
    // One entry for each update call, so a session appears again with every further verdict. The
    // pointers are only compared, never owned.
    QList<zubSessionInfo*> updates;

    void SetUp() override {
        ASSERT_TRUE(ssm.listen());
        // The users come from a file outside this folder; stopping here makes a missing or empty
        // file show up as such and not as refused logins.
        ASSERT_FALSE(ssm.users().isEmpty()) << usersFixture().toStdString();
        ini = std::make_unique<IniFolder>(QByteArray("[ZUB_SSM]\nhost=127.0.0.1\nport=") +
                                          QByteArray::number(ssm.port()) + "\n");
        zubSessionShutdown();
        // With 0 minutes no verify timer fires, so the other tests see only the requests they
        // cause. A test that wants the timer has to set the minutes before its first login.
        setZubSessionTimer(0);
    }
    // Runs after the test body's sessions are destroyed but while the simulator and the ini folder
    // still exist.
    void TearDown() override { zubSessionShutdown(); }

    // The handler is attached only after the constructor has started the login. That works because
    // the tests run the event loop, which brings the verdict, after this returns.
    std::unique_ptr<zubSessionInfo> login(const QString& user, const QString& password,
                                          const QString& value157 = QString()) {
        auto s = std::make_unique<zubSessionInfo>(user, password, "ZUB_SSM", value157);
        s->OnSessionUpdate = [this](zubSessionInfo* session) { updates << session; };
        return s;
    }
    // Here n is the total since updates was last cleared, not the number of new ones: after one
    // login, the next verdict is awaited with 2. More than n also passes, so tests that need an
    // exact count check the size as well.
    bool waitForUpdates(int n) {
        return kx2test::waitUntil([&] { return updates.size() >= n; });
    }
};

}  // namespace

TEST_F(SessionFixture, LoginOnTheSharedClientIsVerifiedWithEntitlements) {
    auto s = login("U1", "secret1", "V157");
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->errorCode, 0);
    EXPECT_EQ(s->user, "U1");
    EXPECT_EQ(s->sessionId, ssm.sessionOf("U1"));
    // Asked in lower case on purpose: the entitlement is held as ORDER, and the lookup ignores
    // case.
    EXPECT_TRUE(s->entitled("order"));
    EXPECT_TRUE(s->entitled("APPROVE"));
    EXPECT_TRUE(s->entitled("DEALING"));  // from the user's "entitlements_dealing" line
    EXPECT_FALSE(s->entitled("ADMIN"));

    const QByteArray sent = ssm.requests().value(0);
    EXPECT_TRUE(sent.startsWith("login|13|U1|21|secret1|520|")) << sent.toStdString();
    EXPECT_TRUE(sent.endsWith("|157|V157|")) << sent.toStdString();
    // Neither the password nor the session id reaches the log.
    for (const QString& text : log.texts()) {
        EXPECT_FALSE(text.contains("secret1")) << text.toStdString();
        EXPECT_FALSE(text.contains(s->sessionId)) << text.toStdString();
    }
    EXPECT_TRUE(log.contains("login|13|U1|21|***|520|", zubLogInfo));
    EXPECT_TRUE(log.contains("SSM>Session ", zubLogInfo));

    // A second verdict appends the entitlements again; the answer of entitled stays.
    auto empty157 = login("U2", "secret2");
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_FALSE(ssm.requests().value(1).contains("|157|"));
    // Sent unasked, with the id of the first session, so the line must find that session although
    // U2 logged in later. ORDER is then listed twice, once from the login and once from here.
    ssm.server().sendLineAll("session|0|" + s->sessionId.toLatin1() + "|13|U1|200|ORDER|");
    ASSERT_TRUE(waitForUpdates(3));
    EXPECT_EQ(s->entitlements->count("ORDER"), 2);
    EXPECT_TRUE(s->entitled("ORDER"));
}

TEST_F(SessionFixture, RefusalsAndServerDisconnectsLeaveTheSessionUnverified) {
    auto wrong = login("U1", "bad");
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(wrong->state, 0);
    EXPECT_EQ(wrong->errorCode, SsmSimulator::WrongPassword);
    EXPECT_EQ(wrong->statusText, "Invalid password");
    EXPECT_TRUE(
        log.contains("SSM>Session -U1 Invalid: Invalid password, errorCode: 2", zubLogError));

    auto good = login("U2", "secret2");
    ASSERT_TRUE(waitForUpdates(2));
    ASSERT_EQ(good->state, 1);
    ssm.disconnectSession(good->sessionId, 77);
    ASSERT_TRUE(waitForUpdates(3));
    EXPECT_EQ(good->state, 0);
    EXPECT_EQ(good->errorCode, 77);
    EXPECT_EQ(good->statusText, "Session is disconnected");
    EXPECT_TRUE(log.contains("Disconnected, errorCode: 77.", zubLogError));

    // A code that is no number: the read loop logs it and the session is left as it was.
    updates.clear();
    ssm.server().sendLineAll("error|0|" + good->sessionId.toLatin1() + "|13|U2|25|x|39|abc|");
    ssm.server().sendLineAll("error|0|" + good->sessionId.toLatin1() + "|13|U2|25|later|");
    // Lines are handled in the order sent, so once the second line has made its update the first
    // has been dealt with too. A single entry therefore shows that the bad code caused no update.
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(good->statusText, "later");
    EXPECT_EQ(updates.size(), 1);

    // Unknown sessions are logged without their id.
    ssm.server().sendLineAll("session|0|NOSUCHID|13|NOBODY|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.contains("Cannot find session "); }));
    EXPECT_TRUE(log.contains("Cannot find session ***", zubLogError));
    EXPECT_FALSE(log.contains("Cannot find session ****"));  // nor its length
}

TEST_F(SessionFixture, RepliesNamingTheUserWithItsHostFindTheLoginByUser) {
    // The login is listed under U1, but the reply names U1@ssmhost. The session must still be
    // found, and it then takes over the longer name.
    ssm.userHostSuffix = "@ssmhost";
    auto s = login("U1", "secret1");
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->user, "U1@ssmhost");
}

TEST_F(SessionFixture, TakingOverVerifiesTheSessionOfAReplyLine) {
    auto first = login("U1", "secret1");
    ASSERT_TRUE(waitForUpdates(1));
    const QByteArray reply = "session|0|" + first->sessionId.toLatin1() + "|13|U1|200|ORDER|";

    zubSessionInfo taken(reply + "\r\n");
    taken.OnSessionUpdate = [this](zubSessionInfo* session) { updates << session; };
    EXPECT_EQ(taken.sessionId, first->sessionId);
    EXPECT_EQ(taken.user, "U1");
    EXPECT_EQ(taken.state, 0);
    // The request repeats the fields of the reply line with the first word changed from session to
    // verify and the line ending removed. Until its verdict comes, the taken session stays at
    // state 0.
    ASSERT_TRUE(
        ssm.server().waitForLine("verify|0|" + first->sessionId.toLatin1() + "|13|U1|200|ORDER|"));
    // Listed by its session id now, so the verdict reaches it rather than the login.
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(updates.last(), &taken);
    EXPECT_EQ(taken.state, 1);
}

TEST_F(SessionFixture, LosingTheSharedConnectionMarksOnlySessionsAwaitingAVerdict) {
    auto verified = login("U1", "secret1");
    ASSERT_TRUE(waitForUpdates(1));
    auto refused = login("C1", "bad");
    ASSERT_TRUE(waitForUpdates(2));
    // From here the simulator stays silent, which keeps the third login waiting for its verdict.
    ssm.answer = false;
    auto waiting = login("U2", "secret2");
    // Three lines on connection 1 show that all three logins share one client, and that the last
    // request has arrived before the connection is cut.
    ASSERT_TRUE(ssm.server().waitForLineCount(1, 3));

    ssm.server().dropAll();
    ASSERT_TRUE(waitForUpdates(3));
    EXPECT_EQ(updates.last(), waiting.get());
    EXPECT_EQ(waiting->state, -1);
    EXPECT_EQ(waiting->errorCode, -1);
    EXPECT_EQ(waiting->statusText, "Cannot connect to session manager");
    EXPECT_EQ(verified->state, 1);
    EXPECT_EQ(refused->errorCode, SsmSimulator::WrongPassword);
    // Two verdicts and one loss make three: neither the verified nor the refused session was told
    // about the loss.
    EXPECT_EQ(updates.size(), 3);
}

TEST_F(SessionFixture, AnOwnClientThatCannotConnectReportsIt) {
    // Listening once and closing again yields a port number on which nothing answers, so the
    // connection attempt is refused.
    testpeer::LineServer closed;
    ASSERT_TRUE(closed.listen());
    const quint16 deadPort = closed.port();
    closed.close();

    zubSessionInfo s("U1", "secret1", "127.0.0.1", deadPort, QString());
    bool told = false;
    s.OnSessionUpdate = [&](zubSessionInfo*) { told = true; };
    ASSERT_TRUE(kx2test::waitUntil([&] { return told; }));
    EXPECT_EQ(s.state, -1);
    EXPECT_NE(s.ssmService(), nullptr);
    EXPECT_TRUE(log.contains("Create mySSM to 127.0.0.1", zubLogInfo));

    // A field that would split the line is refused before anything is sent or listed.
    EXPECT_THROW(zubSessionInfo("U1", "pw|21|x", "ZUB_SSM", QString()), EUnsafeField);
}

TEST_F(SessionFixture, TheVerifyTimerTakesTheMinutesSetBeforeItIsCreated) {
    kx2test::FrozenClock clock;
    {
        // Created with 0 minutes: it never fires, whatever is set later.
        auto s = login("U1", "secret1");
        ASSERT_TRUE(waitForUpdates(1));
        setZubSessionTimer(1);
        clock.advance(10 * 60000);
        kx2test::processEventsFor(50);
        EXPECT_FALSE(log.contains("Verify : "));
    }
    zubSessionShutdown();
    updates.clear();
    setZubSessionTimer(2);
    EXPECT_TRUE(log.contains("set SSM timeout to 2", zubLogInfo));
    auto a = login("U1", "secret1");
    auto b = login("U2", "secret2");
    ASSERT_TRUE(waitForUpdates(2));
    const int before = int(ssm.requests().size());

    // Stops at 119999 ms, one short of two minutes; the next advance of 1 ms must fire the timer,
    // which pins the interval exactly.
    clock.advance(2 * 60000 - 1);
    EXPECT_FALSE(log.contains("Verify : "));
    clock.advance(1);
    EXPECT_TRUE(log.contains("Verify : 2 sessions", zubLogInfo));
    // Skips the login requests counted in before, and drops the keep-alive pings that the client
    // may send while the clock moves on.
    const auto verifies = [&] {
        QList<QByteArray> result = ssm.requests().mid(before);
        result.removeIf([](const QByteArray& line) { return line == "PING|"; });
        return result;
    };
    ASSERT_TRUE(kx2test::waitUntil([&] { return verifies().size() >= 2; }));
    EXPECT_EQ(verifies(), QList<QByteArray>({a->verifyString(), b->verifyString()}));
    EXPECT_EQ(a->verifyString(), "verify|0|" + a->sessionId.toLatin1() + "|13|U1|");
    EXPECT_TRUE(log.contains("verify|0|***|13|U1|", zubLogInfo));
    // Two login verdicts plus two verify verdicts.
    ASSERT_TRUE(waitForUpdates(4));
    EXPECT_EQ(a->state, 1);
}

TEST(ServiceSession, PresentsItsSessionFirstOnEveryConnection) {
    kx2test::LogCapture log;
    testpeer::LineServer server;
    ASSERT_TRUE(server.listen());
    zubServiceSession client(nullptr, "127.0.0.1", server.port(), "SID9", "U1", false);
    // There is no Connect call: sending opens the link. The session line must still go out ahead
    // of this line, which was queued before the connection existed.
    client.SendMessage("open|HSI|");
    ASSERT_TRUE(server.waitForLineCount(1, 2));
    EXPECT_EQ(server.lines(1), QList<QByteArray>({"session|0|SID9|13|U1|", "open|HSI|"}));
    EXPECT_TRUE(log.contains("Verify: session|0|***|13|U1|", zubLogInfo));
    EXPECT_FALSE(log.contains("SID9"));
}

TEST(SessionThread, LogsItsStartAndEndAndFreesItself) {
    kx2test::LogCapture log;
    // QPointer turns null when the object is deleted, which is how the test sees the thread free
    // itself. Deleting it here as well would free it twice.
    QPointer<sessionThread> thread = new sessionThread(false);
    ASSERT_TRUE(kx2test::waitUntil([&] { return thread.isNull(); }));
    const QStringList texts = log.texts(zubLogInfo);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("Starting Thread "));
    // "Starting Thread " is 16 characters long, so mid(16) is what identifies the thread:
    // "Starting Thread 42" has to be followed by "Done: Thread 42".
    EXPECT_EQ(texts[1], "Done: Thread " + texts[0].mid(16));
}
