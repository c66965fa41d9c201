/*
 * Checks the line protocol between the session model and its server: the exact requests sent, the
 * callback channel each reply ends on, and what the log hides. A request is a command word
 * followed by number and value pairs, all parted by "|". Tests call the model, wait until the
 * simulator has received the request or a callback has fired, then compare. Waits count from the
 * start of the test unless the list was cleared, so the numbers passed to waitFired and
 * waitRequests depend on the steps before them.
 */
#include "SessionFixture.h"

using sessiontest::SessionFixture;

namespace {

class SessionProtocolTest : public SessionFixture {
protected:
    // The simulator stays silent; the test answers each request by hand.
    void startSilent(const QByteArray& clientApp = QByteArray()) {
        // Switched off before start(), so that no request gets an automatic answer.
        ssm.answer = false;
        start(clientApp);
    }
    // Goes to the clients connected at that moment, so a test first waits for a request to arrive.
    // The model reads the line later, in the event loop; wait for its effect before checking.
    void reply(const QByteArray& line) { ssm.server().sendLineAll(line); }
};

}  // namespace

TEST_F(SessionProtocolTest, LoginLineCarriesEveryFieldAndOpensTheSession) {
    start();
    ASSERT_TRUE(loginAndWait("demo", "demo1234", 1));
    const QByteArray login = sent().value(0);
    // Field 13 is the user and 21 the password. The password does travel in the request; it is
    // masked in the log alone, as checked further down.
    EXPECT_TRUE(login.startsWith("login|13|demo|21|demo1234|99|KX2TEST|110|")) << login.data();
    EXPECT_TRUE(login.contains("|113|127.0.0.1|114|9900|115|")) << login.data();
    EXPECT_TRUE(login.endsWith("|22|0|")) << login.data();
    EXPECT_FALSE(login.contains("|96|"));
    EXPECT_FALSE(login.contains("|137|"));

    ASSERT_EQ(fired.size(), 1);
    EXPECT_EQ(fired[0].channel, "Login");
    EXPECT_EQ(fired[0].response.Kind, SessionResponse::Login);
    EXPECT_TRUE(fired[0].response.Success);
    // On success the text is the server's whole line, not a message for the user.
    EXPECT_TRUE(fired[0].response.Text.startsWith("session|0|"));
    EXPECT_TRUE(model->GetIsLoggedIn());
    EXPECT_EQ(model->GetSessionID(), ssm.sessionOf("demo"));
    EXPECT_EQ(model->GetServerUserID(), "demo");
    EXPECT_EQ(model->GetSessionTimeout(), 1800);
    EXPECT_EQ(model->GetZubID(), "ZUB01");
    EXPECT_EQ(model->GetRoleType(), "1");
    EXPECT_FALSE(model->GetToken().isEmpty());
    // Static, so it is reached through the class and not through one model.
    ASSERT_TRUE(TKx2BaseSessionModel::LastResponse);
    EXPECT_EQ(TKx2BaseSessionModel::LastResponse->Kind, SessionResponse::Login);

    // The log names the login but hides the password, the session id and the token.
    const QString logged = logText();
    EXPECT_TRUE(logged.contains(">SSM Login: login|13|demo|21|***|99|KX2TEST|"))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains("demo1234"));
    EXPECT_FALSE(logged.contains(model->GetSessionID()));
    EXPECT_FALSE(logged.contains(model->GetToken()));
    EXPECT_TRUE(logged.contains("|109|***|"));
}

// The login type decides the end of the request, and field 22 of the reply says which kind of
// account answered. Type 1 refuses kind 1, type 2 refuses kind 0 and type 3 accepts kind 1. A
// blank kind, as in the last row, is not checked and passes.
TEST_F(SessionProtocolTest, LoginModePartAndModeCheck) {
    struct Case {
        quint8 type;
        QByteArray idKind;
        QByteArray modeTail;
        bool success;
        QString text;
    } cases[] = {
        {1, "1", "|22|0|", false, "Account cannot login in this mode"},
        {2, "0", "|157|Internet|22|1|", false, "User cannot login in this mode"},
        {3, "1", "|22|0|", true, ""},
        {2, "", "|157|Internet|22|1|", true, ""},
    };
    startSilent();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        fired.clear();
        const int before = sent().size();
        model->Login("U9", "pw", c.type);
        ASSERT_TRUE(waitRequests(before + 1));
        EXPECT_TRUE(lastRequest().endsWith(c.modeTail)) << lastRequest().data();
        // The line itself grants a session with id S1 and the right ORDER, so a refused case has
        // something to discard.
        reply("session|0|S1|13|U9|22|" + c.idKind + "|1213|3|77|Z9|200|ORDER|");
        ASSERT_TRUE(waitFired(1));
        EXPECT_EQ(fired[0].response.Success, c.success);
        if (!c.success) {
            // The server sent no error here: the model makes this code 10 itself after comparing
            // the kinds.
            EXPECT_EQ(fired[0].response.Code, 10);
            EXPECT_EQ(fired[0].response.Text, c.text);
            // A refused session leaves nothing to read.
            EXPECT_EQ(model->GetSessionID(), "");
            EXPECT_EQ(model->GetZubID(), "");
            EXPECT_EQ(model->GetRoleType(), "");
            EXPECT_FALSE(model->GetIsLoggedIn());
        } else {
            EXPECT_EQ(model->GetSessionID(), "S1");
            EXPECT_TRUE(model->CheckEntitlement("order"));
        }
    }
}

TEST_F(SessionProtocolTest, FirstSessionRepliesByHand) {
    // The connection mode is one in which a price server is read from field 142, so the empty host
    // below comes from the value 0 and not from the mode.
    startSilent("ConnectionMode=I\n");
    model->Login("U9", "pw", 2);
    ASSERT_TRUE(waitRequests(1));

    // No "|" at all: nothing happens, not even a log line.
    const int logged = log.texts().size();
    reply("SESSION");
    // There is no event to wait for, so the loop runs for a moment to let the line arrive; without
    // it the checks would pass before the model had read anything.
    kx2test::processEventsFor(20);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(log.texts().size(), logged);

    // A lower-case kind counts; 142 = 0 holds no colon, so no price-server override.
    reply("session|0|ABC|34|300|142|0|");
    ASSERT_TRUE(waitFired(1));
    EXPECT_TRUE(fired[0].response.Success);
    EXPECT_EQ(model->GetSessionID(), "ABC");
    EXPECT_EQ(model->GetSessionTimeout(), 300);
    EXPECT_EQ(model->GetIModePriceHost(), "");

    // While the session is open, SESSION is the answer of a verify.
    reply("session|0|ABC|");
    ASSERT_TRUE(waitFired(2));
    EXPECT_EQ(fired[1].channel, "Verify");
    EXPECT_EQ(fired[1].response.Kind, SessionResponse::Verify);
    EXPECT_EQ(fired[1].response.Text, "session|0|ABC|");
}

TEST_F(SessionProtocolTest, PasswordChangeDemandedThenChangedInTheSameSession) {
    start();
    ASSERT_TRUE(loginAndWait("expired", "old12345"));
    EXPECT_EQ(fired[0].response.Kind, SessionResponse::Login);
    // Neither a plain success nor a plain refusal: the login does not count as done, yet the
    // server has given a session id, which the password change must send back.
    EXPECT_FALSE(fired[0].response.Success);
    EXPECT_EQ(fired[0].response.Text, "");
    EXPECT_TRUE(TKx2BaseSessionModel::PasswordChangeDemanded);
    EXPECT_TRUE(model->GetMustChangePassword());
    EXPECT_FALSE(model->GetIsLoggedIn());
    const QString session = model->GetSessionID();
    ASSERT_FALSE(session.isEmpty());

    model->ChangePassword("expired", "new12345", "old12345");
    // One request brings two callbacks, so the count goes from 1 to 3.
    ASSERT_TRUE(waitFired(3));
    EXPECT_EQ(sent().value(1),
              "password|13|expired|21|old12345|25|new12345|22|0|0|" + session.toLatin1() + "|");
    // Password changed and the session granted: ChangePassword first, then Login.
    EXPECT_EQ(fired[1].channel, "ChangePassword");
    EXPECT_EQ(fired[2].channel, "Login");
    EXPECT_EQ(fired[1].response.Kind, SessionResponse::PasswordAndLogin);
    // The model takes over the new password once the server has accepted it.
    EXPECT_EQ(model->GetPassword(), "new12345");
    EXPECT_EQ(ssm.passwordOf("expired"), "new12345");
    EXPECT_FALSE(model->GetMustChangePassword());
    EXPECT_FALSE(TKx2BaseSessionModel::PasswordChangeDemanded);

    const QString logged = logText();
    EXPECT_TRUE(
        logged.contains(">SSM ChangePassword : password|13|expired|21|***|25|***|22|0|0|***|"))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains("SSM *** - Change password successfully"));
    EXPECT_FALSE(logged.contains("new12345"));
    EXPECT_FALSE(logged.contains("old12345"));

    // A wrong old password is refused by the server on the ChangePassword channel.
    model->ChangePassword("expired", "other999", "wrong");
    ASSERT_TRUE(waitFired(4));
    EXPECT_EQ(fired[3].channel, "ChangePassword");
    EXPECT_EQ(fired[3].response.Kind, SessionResponse::Password);
    // The same code that the model uses when it refuses a change by itself during a verify.
    EXPECT_EQ(fired[3].response.Code, 11);
}

// Each row sends an error with its text in field 25, its code in 39 and the refused command in 9.
// The rows with code 99 show the command choosing the kind: password, verifytoken and querylogin
// give three different results. A code that is no number, such as "abc", reads as 0.
TEST_F(SessionProtocolTest, ErrorCodesGiveTheirResponseKindAndChannel) {
    struct Case {
        QByteArray code, command;
        quint8 kind;
        QString channel;  // empty: none
        int asCode;
    } cases[] = {
        {"10", "login", SessionResponse::Login, "Login", 10},
        {"13", "login", SessionResponse::Login, "Login", 13},
        {"15", "login", SessionResponse::Login, "Login", 15},
        {"11", "password", SessionResponse::Password, "ChangePassword", 11},
        {"12", "login", SessionResponse::Login, "Login", 12},
        {"14", "checkpwd", SessionResponse::CheckPassword, "", 14},
        {"20", "verify", SessionResponse::Verify, "Verify", 20},
        {"40", "logout", SessionResponse::Error40, "", 40},
        {"99", "password", SessionResponse::Password, "ChangePassword", 99},
        {"99", "verifytoken", SessionResponse::Challenge, "Login", 99},
        {"99", "querylogin", SessionResponse::Login, "Login", 99},
        {"abc", "login", SessionResponse::Login, "Login", 0},
    };
    startSilent();
    // The login opens the connection over which the hand-written errors arrive.
    model->Login("U9", "pw", 1);
    ASSERT_TRUE(waitRequests(1));
    for (const Case& c : cases) {
        SCOPED_TRACE((c.code + " " + c.command).toStdString());
        fired.clear();
        // Some rows fire no callback, so the wait watches this pointer instead. Left set, it would
        // end the wait at once with the previous row's response.
        TKx2BaseSessionModel::LastResponse.reset();
        reply("error|25|Refused " + c.code + "|39|" + c.code + "|9|" + c.command + "|");
        ASSERT_TRUE(kx2test::waitUntil([] { return bool(TKx2BaseSessionModel::LastResponse); }));
        const TResponceObject& last = *TKx2BaseSessionModel::LastResponse;
        EXPECT_EQ(last.Kind, c.kind);
        EXPECT_FALSE(last.Success);
        EXPECT_EQ(last.Code, c.asCode);
        EXPECT_EQ(last.Text, "Refused " + c.code);
        if (c.channel.isEmpty()) {
            EXPECT_TRUE(fired.isEmpty());
        } else {
            ASSERT_EQ(fired.size(), 1);
            EXPECT_EQ(fired[0].channel, c.channel);
        }
    }
    // The row with code 12 set this, and the errors after it did not clear it.
    EXPECT_TRUE(model->GetMustChangePassword());  // code 12

    // During the forced password change, challenges and server-side refusals above 80 go to
    // the password-change frame.
    TKx2BaseSessionModel::ChangePasswordMode = true;
    // Four replies follow but three callbacks are expected. Code 99 is above 80 and moves to
    // ChangePassword, code 13 stays on Login, the challenge moves, and checkpwd fires nothing.
    fired.clear();
    reply("error|25|Refused|39|99|9|login|");
    reply("error|25|Refused|39|13|9|login|");
    reply("challenge|0|C2|13|U9|78|2|");
    reply("checkpwd|0|C2|");
    ASSERT_TRUE(waitFired(3));
    // Gives an unwanted fourth callback time to show up before the count is checked.
    kx2test::processEventsFor(20);
    ASSERT_EQ(fired.size(), 3);
    EXPECT_EQ(fired[0].channel, "ChangePassword");
    EXPECT_EQ(fired[1].channel, "Login");
    EXPECT_EQ(fired[2].channel, "ChangePassword");
    EXPECT_EQ(fired[2].response.Kind, SessionResponse::Challenge);
    // Shows that the checkpwd reply was read although no callback told of it.
    EXPECT_EQ(TKx2BaseSessionModel::LastResponse->Kind, SessionResponse::CheckPassword);
    EXPECT_TRUE(
        logText().contains("SSM Error: Refused 99, error code [99] for command [verifytoken]"));
}

TEST_F(SessionProtocolTest, PinChallengeAnsweredWithTheAskedDigits) {
    start();
    ASSERT_TRUE(loginAndWait("pinuser", "pin12345"));
    EXPECT_EQ(fired[0].response.Kind, SessionResponse::Challenge);
    EXPECT_EQ(fired[0].channel, "Login");
    EXPECT_TRUE(TKx2BaseSessionModel::ChallengeReceived);
    EXPECT_EQ(model->GetTokenKind(), 1);
    EXPECT_EQ(model->GetPinPositions(), "2,5");
    EXPECT_EQ(model->GetServerUserID(), "pinuser");
    // A session id exists from the challenge on, and the verifytoken request carries it, but it
    // does not mean that the user is logged in.
    EXPECT_FALSE(model->GetIsLoggedIn());

    // A wrong code is a failed second factor (kind 7), then the right one opens the session.
    model->VerifyToken("1,1");
    ASSERT_TRUE(waitFired(2));
    EXPECT_EQ(fired[1].response.Kind, SessionResponse::Challenge);
    EXPECT_EQ(fired[1].response.Code, int(testpeer::SsmSimulator::InvalidToken));
    model->VerifyToken("3,9");
    ASSERT_TRUE(waitFired(3));
    EXPECT_EQ(sent().last(),
              "verifytoken|0|" + model->GetSessionID().toLatin1() + "|13|pinuser|120|3,9|");
    EXPECT_TRUE(fired[2].response.Success);
    EXPECT_TRUE(model->GetIsLoggedIn());
    // The answer to the challenge is a secret like the password, so field 120 is masked as well.
    EXPECT_FALSE(logText().contains("3,9"));
    EXPECT_TRUE(logText().contains("|120|***|"));
}

TEST_F(SessionProtocolTest, OneTimePasswordToAChosenDestinationWithResends) {
    start();
    ASSERT_TRUE(loginAndWait("otpuser", "otp12345"));
    EXPECT_EQ(model->GetTokenKind(), 3);
    // Destinations arrive as area and number joined by a dash; RequestOTP takes them apart, the
    // number for field 81 and the area for 150.
    EXPECT_EQ(model->GetOTPDestinations(), QStringList({"852-91234567", "852-61234567"}));
    EXPECT_TRUE(model->GetHasOTPDestinations());
    EXPECT_EQ(model->GetResendCountdown(), 30);
    EXPECT_EQ(model->GetResendsLeft(), 1);
    EXPECT_TRUE(model->GetDeviceBindingOffered());
    EXPECT_TRUE(model->GetNeedRememberDevice());  // follows the offer until the user chooses
    const QByteArray session = model->GetSessionID().toLatin1();

    model->RequestOTP("91234567", "852");
    ASSERT_TRUE(waitFired(2));
    EXPECT_EQ(sent().last(),
              "requestotp|0|" + session + "|13|otpuser|22|0|78|3|81|91234567|150|852|");
    EXPECT_EQ(model->GetSentTo(), "91234567");
    EXPECT_EQ(model->GetArea(), "852");
    EXPECT_FALSE(model->GetMessageID().isEmpty());

    // Kept before the resend, because each new message replaces the id.
    const QString firstMessage = model->GetMessageID();
    // An empty kind leaves field 85 out of the request; "2" below adds it.
    model->SendOTP("");
    ASSERT_TRUE(waitFired(3));
    EXPECT_EQ(sent().last(), "resendotp|0|" + session + "|13|otpuser|");
    EXPECT_EQ(fired[2].response.Kind, SessionResponse::Challenge);
    EXPECT_EQ(model->GetResendsLeft(), 0);
    EXPECT_NE(model->GetMessageID(), firstMessage);

    // No resends are left, yet the model still sends the request: it is the server that refuses,
    // with NoMoreResend.
    model->SendOTP("2");
    ASSERT_TRUE(waitFired(4));
    EXPECT_EQ(sent().last(), "resendotp|0|" + session + "|13|otpuser|85|2|");
    EXPECT_EQ(fired[3].response.Code, int(testpeer::SsmSimulator::NoMoreResend));
}

TEST_F(SessionProtocolTest, ChallengeAttributesReadByHand) {
    startSilent();
    model->Login("U9", "pw", 1);
    ASSERT_TRUE(waitRequests(1));
    // Unusable values fall back: kind 7 becomes 0, the countdown "soon" becomes 60 seconds and the
    // resend count "x" becomes -1. Destinations start at field 200; with 201 absent, the address
    // in 202 is not listed.
    reply("challenge|0|C1|13|U9@h|78|7|80|soon|85|2|90|x|200|a@x.com|202|b@x.com|");
    ASSERT_TRUE(waitFired(1));
    EXPECT_EQ(model->GetTokenKind(), 0);
    EXPECT_EQ(model->GetResendCountdown(), 60);
    EXPECT_EQ(model->GetAlternativeTokenKind(), 2);
    EXPECT_EQ(model->GetResendsLeft(), -1);
    EXPECT_EQ(model->GetOTPDestinations(), QStringList({"a@x.com"}));
    EXPECT_EQ(model->GetServerUserID(), "U9@h");
    EXPECT_FALSE(model->GetDeviceBindingOffered());

    // A resend reply counts once a challenge listed destinations.
    reply("resendotp|91|M7|33|10:00:00|90|2|");
    ASSERT_TRUE(waitFired(2));
    EXPECT_EQ(model->GetMessageID(), "M7");
    EXPECT_EQ(model->GetResendsLeft(), 2);
}

TEST_F(SessionProtocolTest, ConfirmedElsewhereAsksWithQueryLogin) {
    start();
    ASSERT_TRUE(loginAndWait("appuser", "app12345"));
    EXPECT_EQ(model->GetTokenKind(), 5);
    EXPECT_EQ(model->GetAlternativeTokenKind(), 3);
    // The test calls nothing between the login and this wait: the model sends the querylogin by
    // itself once it has read a challenge of kind 5.
    ASSERT_TRUE(waitRequests(2));
    const QByteArray session = model->GetSessionID().toLatin1();
    EXPECT_EQ(sent().value(1), "querylogin|0|" + session + "|13|appuser|");

    // Changing the remember choice asks again, now with the device id.
    model->SetNeedRememberDevice(true);
    ASSERT_TRUE(waitRequests(3));
    EXPECT_TRUE(sent().value(2).startsWith("querylogin|0|" + session + "|13|appuser|137|"));
    EXPECT_TRUE(model->GetUserChoseRemember());
    EXPECT_TRUE(logText().contains("|137|***|"));

    ssm.approveLogin("appuser");
    // Waits for the model's state and not for a number of callbacks; the last callback is then the
    // one that granted the login.
    ASSERT_TRUE(kx2test::waitUntil([&] { return model->GetIsLoggedIn(); }));
    EXPECT_EQ(fired.last().response.Kind, SessionResponse::Login);
}

TEST_F(SessionProtocolTest, VerifyTimerAndBusyPasswordChange) {
    start();
    ASSERT_TRUE(loginAndWait("demo", "demo1234"));
    const QByteArray session = model->GetSessionID().toLatin1();
    model->SetVerifyInterval(5);
    // Two thirds of the session's 1800 seconds, in milliseconds: 1200000. The clock is then
    // advanced by exactly this much for one verify to fall due.
    EXPECT_EQ(model->VerifyTimer().interval(), 1800 * 2000 / 3);

    clock.advance(1200000);
    ASSERT_TRUE(waitFired(2));
    EXPECT_EQ(sent().value(1), "verify|0|" + session + "|13|demo|");
    EXPECT_EQ(fired[1].channel, "Verify");
    EXPECT_TRUE(fired[1].response.Success);
    EXPECT_FALSE(model->GetVerifyPending());
    EXPECT_TRUE(logText().contains(">SSM Verify : verify|0|***|13|demo|"));

    // While a verify is out, a password change is refused here without asking the server.
    ssm.answer = false;
    clock.advance(1200000);
    ASSERT_TRUE(waitRequests(3));
    EXPECT_TRUE(model->GetVerifyPending());
    model->ChangePassword("demo", "next1234", "demo1234");
    ASSERT_TRUE(waitFired(3));
    EXPECT_EQ(fired[2].channel, "ChangePassword");
    // The refusal looks like one from the server, with code 11 on the ChangePassword channel, so a
    // caller needs no separate path for it.
    EXPECT_EQ(fired[2].response.Code, 11);
    EXPECT_EQ(fired[2].response.Text, "Server is busy , please try later .");
    // Still the login and two verifies: the password request never left.
    EXPECT_EQ(sent().size(), 3);

    // A verify answered by ERROR is answered all the same: the change goes out afterwards.
    ssm.server().sendLineAll("error|25|Verify failed|39|20|9|verify|");
    ASSERT_TRUE(waitFired(4));
    EXPECT_EQ(fired[3].channel, "Verify");
    EXPECT_FALSE(model->GetVerifyPending());
    model->ChangePassword("demo", "next1234", "demo1234");
    ASSERT_TRUE(waitRequests(4));
    EXPECT_TRUE(sent().value(3).startsWith("password|13|demo|21|demo1234|25|next1234|22|0|"));
    // The simulator is still silent, so the change stays open for the next step.
    EXPECT_TRUE(model->GetPasswordChangePending());

    // While the change is out the verify is skipped.
    clock.advance(1200000);
    // A verify sent by mistake would need the event loop to reach the simulator; checking at once
    // would miss it.
    kx2test::processEventsFor(20);
    EXPECT_EQ(sent().size(), 4);
    EXPECT_TRUE(logText().contains(">SSM Verify : Changing Password, egnore this request"));
}

TEST_F(SessionProtocolTest, RemindAndLogout) {
    start();
    ASSERT_TRUE(loginAndWait("demo", "demo1234"));
    const QByteArray session = model->GetSessionID().toLatin1();
    EXPECT_EQ(model->RemindLater(), 1);
    ASSERT_TRUE(waitRequests(2));
    EXPECT_EQ(sent().value(1), "remind|0|" + session + "|13|demo|");
    // 1 means that the request was sent, not that the server has ended the session; that is waited
    // for separately.
    EXPECT_EQ(model->Logout(model->GetSessionID()), 1);
    ASSERT_TRUE(waitRequests(3));
    EXPECT_EQ(sent().value(2), "logout|0|" + session + "|");
    EXPECT_TRUE(kx2test::waitUntil([&] { return ssm.sessionOf("demo").isEmpty(); }));
    EXPECT_TRUE(logText().contains(">SSM Logout: logout|0|***|"));

    ssm.server().close();
    // The client learns of the closed connection through the event loop. Logout gives -1 only once
    // it counts as disconnected.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !model->Client()->GetIsConnected(); }));
    EXPECT_EQ(model->Logout("S"), -1);
}

TEST_F(SessionProtocolTest, FieldsWithSeparatorsAreRefusedBeforeSending) {
    start();
    // Put into the request as it is, this name would read as user "demo" with a password field of
    // its own: login|13|demo|21|x|21|demo1234.
    model->Login("demo|21|x", "demo1234", 1);
    ASSERT_TRUE(waitFired(1));
    EXPECT_EQ(fired[0].channel, "Login");
    EXPECT_FALSE(fired[0].response.Success);
    EXPECT_TRUE(fired[0].response.Text.contains("may not contain"));

    // A line end would cut the request in two, and the rest of the password would arrive as a line
    // of its own.
    model->Login("demo", "pass\r\nword", 1);
    ASSERT_TRUE(waitFired(2));
    // An allowed login after two refused ones shows that the model is still usable. It fires the
    // third callback, so the next wait is for the fourth.
    ASSERT_TRUE(loginAndWait("pinuser", "pin12345"));
    // Counted after the allowed login, so anything sent from here on is a failure.
    const int before = sent().size();
    model->VerifyToken("1|2");
    ASSERT_TRUE(waitFired(4));
    EXPECT_EQ(fired[3].response.Kind, SessionResponse::Challenge);
    model->ChangePassword("pinuser", "a\nb", "pin12345");
    ASSERT_TRUE(waitFired(5));
    EXPECT_EQ(fired[4].channel, "ChangePassword");
    kx2test::processEventsFor(20);
    EXPECT_EQ(sent().size(), before);
    // Looks for the refused values in all requests, including those before the count was taken.
    // "word" would also match the command of a password change, so a valid change added to this
    // test would fail here.
    for (const QByteArray& line : sent())
        EXPECT_FALSE(line.contains("word") || line.contains("demo|21|x"));
}

TEST_F(SessionProtocolTest, UnreachableServerReportsOnTheConnectionErrorHandler) {
    // Listening and closing again yields a port that was free a moment ago and has no listener, so
    // the connection is refused.
    testpeer::LineServer closed;
    ASSERT_TRUE(closed.listen());
    const int port = closed.port();
    closed.close();
    start(QByteArray(), port);
    model->Login("demo", "demo1234", 1);
    ASSERT_TRUE(waitFired(1));
    // The failed connection is reported on its own channel and not on Login, although it was Login
    // that was called.
    EXPECT_EQ(fired[0].channel, "ConnectionError");
    EXPECT_EQ(fired[0].response.Kind, SessionResponse::ConnectFailed);
    EXPECT_EQ(fired[0].response.Code, -1);
    EXPECT_EQ(fired[0].response.Text, "Can not connect to Server !");
}
