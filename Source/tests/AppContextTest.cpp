/*
 * Drives the start-up login from end to end: constructing TAppContext runs the login dialog, talks
 * to the session manager and, unless the region list is on, waits for a central price server to
 * name the sockets. Because that constructor blocks until the login is decided, the fixture's
 * tests follow one order: configure(), then onLoginDialog() to queue the user's actions, then the
 * construction, then the checks. The outcome is read from LoginSucceeded(), Terminated(), the
 * process-wide instances and the lines that the two loopback servers received. Those instances and
 * statics are shared by the whole test program, so the fixture puts them back after each test.
 */
#include "Kx2AppContext.h"

#include "ClickWhenShown.h"
#include "DialogAnswerer.h"
#include "EnvVar.h"
#include "FrozenClock.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "LineServer.h"
#include "LogCapture.h"
#include "LoginDialog.h"
#include "WaitUntil.h"
#include "SsmSimulator.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// A host string is accepted as NAME=HOST:PORT with a name, a host, a numeric port and no second
// colon. The output parameters are compared for accepted strings alone, so nothing here fixes what
// they hold after a refusal.
TEST(AppContextParsing, HostStringsAndZubIds) {
    struct Case {
        QString text;
        bool valid;
        QString name, host;
        int port;
    } cases[] = {
        {"ORD=10.1.1.1:9001", true, "ORD", "10.1.1.1", 9001},
        {"ITS=10.1.1.1", false, "", "", 0},    // no port
        {"ITS=10.1.1.1:x", false, "", "", 0},  // port not a number
        {"10.1.1.1:9001", false, "", "", 0},   // no name
        {"ORD=:9001", false, "", "", 0},       // no host
        {"ORD=h:1:2", false, "", "", 0},
    };
    for (const Case& c : cases) {
        QString name, host;
        int port = 0;
        EXPECT_EQ(TAppContext::analyseHostString(c.text, name, host, port), c.valid)
            << c.text.toStdString();
        if (c.valid) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    // The prefix is cut off when it is there, and a bare id passes through unchanged, so callers
    // may hand in either form.
    EXPECT_EQ(TAppContext::getZUBIDFromSymbol("ZUBID_Z7"), "Z7");
    EXPECT_EQ(TAppContext::getZUBIDFromSymbol("Z7"), "Z7");
}

// The user list comes from the source tree by a path built into the program, so it is still found
// after SetUp() has moved the working directory to the temporary folder, provided KX2_REPO_DIR is
// absolute.
QString usersFixture() {
    return QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/ssm_users.ini");
}

// The whole login sequence of the context against the session-manager simulator and a
// central price server on loopback. The login dialog is driven from the event loop that its
// modal run spins, with real key and mouse events.
class AppContextTest : public ::testing::Test {
protected:
    // Both servers must listen before configure() runs, because it writes their port numbers into
    // zub.ini. The terminated flag is static, so a cancelled login in an earlier test would
    // otherwise still show here.
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        TAppContext::ResetTerminated();
        ASSERT_TRUE(ssm.listen());
        ASSERT_TRUE(central.listen());
        // Plays the central price server. A session line is answered with a verification, an open
        // line with an image, and other lines get no reply. With answerInstances false the open
        // line goes unanswered too, which is how a test makes the server fall silent.
        central.OnLine = [this](int client, const QByteArray& line) {
            if (line.startsWith("session|")) {
                central.sendLine(client, "verified|");
            } else if (line.startsWith("open|") && answerInstances) {
                // The second field of the request is echoed, so that the client can match the
                // image to its subscription: "open|7|..." would be answered with "image|7|"
                // followed by instanceAnswer.
                const QList<QByteArray> fields = line.split('|');
                central.sendLine(client, "image|" + fields.value(1) + "|" + instanceAnswer);
            }
        };
    }
    // The context goes first, while the connection manager, session model, profile and preferences
    // it worked with still exist. The change-form hook must go as well, since the tests set
    // lambdas that capture their own local variables.
    void TearDown() override {
        context.reset();
        TAppContext::ShowChangePasswordForm = nullptr;
        // The limit is static, and one test shortens it; without this line the shorter wait would
        // carry over into the tests after it.
        TAppContext::ZubInstanceWaitMs = 30000;
        TKx2ConnectionManager::SetInstance(nullptr);
        TKx2BaseSessionModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
        TAppContext::ResetTerminated();
    }

    // Writes zub.ini and builds the preferences and the profile on it. The extra text lands in
    // [CLIENT APP] and the server text in the region's section [S1], so
    // configure("SupportRegionList=Y", "ZUB_SVRACCT=NOSUCH\n") sets one switch and one role. It
    // has to run before the context is made, and again to change the settings.
    void configure(const QByteArray& extra = QByteArray(),
                   const QByteArray& server = QByteArray()) {
        const QByteArray ini =
            "[CLIENT APP]\nLanguage=1\nConnectionMode=D\n" + extra +
            "\n[RegionList]\nR=S1\n[S1]\nZUB_SSM=ZUB_SSM\nZUB_SVR=ZUB_SVR\nZUB_ORD=ZUB_ORD\n" +
            server + "\n[ZUB_SSM]\nhost=127.0.0.1\nport=" + QByteArray::number(ssm.port()) +
            "\n[ZUB_SVR]\nhost=127.0.0.1\nport=" + QByteArray::number(central.port()) +
            "\n[ZUB_ORD]\nhost=127.0.0.1\nport=9\n";
        dir.write("zub.ini", ini);
        // The reset stands between writing the file and making the two instances, so that they are
        // built from the new text and not from settings read earlier.
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    }

    // Acts on the login dialog once it is shown modally (each time it is shown).
    void onLoginDialog(std::function<void(TLoginSession&)> act) {
        // A timer has to do this work, because the test itself is stuck in the TAppContext
        // constructor while the dialog is open. It ticks every 5 ms in the dialog's own event loop
        // and acts once; a test that expects the dialog again must call onLoginDialog() again.
        auto* poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            auto* dialog = qobject_cast<TLoginSession*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // The timer is retired before act() runs. act() can open further modal windows whose
            // event loops would let a live timer fire again and repeat the input. deleteLater() is
            // used because the timer is still in the middle of its own signal.
            poll->deleteLater();
            poll->stop();
            act(*dialog);
        });
        poll->start();
    }
    // Types as a user would, then presses the login button. The user field is emptied first
    // because a remembered id may already be in it; the password is typed behind whatever that
    // field holds.
    static void login(TLoginSession& d, const QString& user, const QString& password,
                      bool remember = false) {
        d.loginEdit->clear();
        QTest::keyClicks(d.loginEdit, user);
        QTest::keyClicks(d.passwordEdit, password);
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one. Asking for false on an unchecked box must do nothing.
        if (remember != d.chk_RememberMe->isChecked())
            QTest::mouseClick(d.chk_RememberMe, Qt::LeftButton);
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    }

    kx2test::TempDir dir;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    QString m_oldCurrent;
    testpeer::SsmSimulator ssm{usersFixture()};
    testpeer::LineServer central;
    // Read by the central server's handler on each line, so a test may set it at any moment before
    // the open line arrives.
    bool answerInstances = true;
    // The ORD entry has a port and the ITS entry has none. One answer thus covers both a socket
    // that is made and one that is skipped.
    QByteArray instanceAnswer = "200|ORD=127.0.0.1:9001|201|ITS=127.0.0.1|";
    std::unique_ptr<TAppContext> context;
};

// The plain good path: the session is granted, the central price server is asked for the instance,
// and its answer becomes one socket. Also checks that the log keeps the session id out.
TEST_F(AppContextTest, LoginThenSocketsFromTheCentralPriceServer) {
    configure();
    // Capturing starts before the context is made, since the lines of interest are written during
    // its construction.
    kx2test::LogCapture log;
    onLoginDialog([](TLoginSession& d) { login(d, "demo", "demo1234", true); });
    context = std::make_unique<TAppContext>();
    // The session line of the central price server is logged, its session id is not.
    const QString sessionId = TKx2BaseSessionModel::GetInstance()->GetSessionID();
    ASSERT_FALSE(sessionId.isEmpty());
    EXPECT_TRUE(log.contains(">Verify("));
    EXPECT_FALSE(log.contains(sessionId));
    // Nor its length: the mask is fixed.
    EXPECT_TRUE(log.contains(")|session|0|***|13|"));

    EXPECT_TRUE(context->LoginSucceeded());
    EXPECT_FALSE(TAppContext::Terminated());
    EXPECT_TRUE(context->PendingList().isEmpty());
    // The session line went out first, then the subscription of the session's ZubID.
    const QList<QByteArray> lines = central.allLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("session|0|"));
    EXPECT_TRUE(lines[1].startsWith("open|") && lines[1].contains("|ZUBID_ZUB01|"));

    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance = manager->GetServerInstance("ZUB01");
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetSocketCount(), 1);  // ITS has no port: skipped
    TSocketInstance* ord = instance->GetSocketInstance("ORD");
    ASSERT_NE(ord, nullptr);
    EXPECT_EQ(ord->host, "127.0.0.1");
    EXPECT_EQ(ord->port, 9001);
    // The id was typed as "demo" and is remembered in capitals.
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "RememberID"), "DEMO");
}

// Starts with a remembered id, so the empty value at the end proves that the login cleared it and
// not merely that nothing was stored.
TEST_F(AppContextTest, RememberMeUncheckedEmptiesTheRememberedId) {
    // Two more roles point at sections that configure() writes anyway, so they resolve to hosts
    // without further text.
    configure("SupportRegionList=Y", "ZUB_SVRACCT=ZUB_SVR\nZUB_SPANENG=ZUB_ORD\n");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "RememberID", QString("OLD"));
    onLoginDialog([](TLoginSession& d) { login(d, "demo", "demo1234", false); });
    context = std::make_unique<TAppContext>();
    EXPECT_TRUE(context->LoginSucceeded());
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "RememberID"), "");
    // With the region list the sockets come from the sections at once, nothing is awaited.
    TServerInstance* instance = TKx2ConnectionManager::GetInstance()->GetServerInstance("ZUB01");
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance->GetSocketInstance("ORD"), nullptr);
    EXPECT_NE(instance->GetSocketInstance("MARGIN"), nullptr);
    EXPECT_TRUE(central.allLines().isEmpty());
}

TEST_F(AppContextTest, MissingServerSectionIsAFailedLogin) {
    // The order-feed role names a section the configuration does not have.
    configure("SupportRegionList=Y", "ZUB_SVRACCT=NOSUCH\n");
    // The error message is modal too; without something to answer it the constructor would never
    // return.
    kx2test::DialogAnswerer answers{rt::mrOk};
    onLoginDialog([](TLoginSession& d) { login(d, "demo", "demo1234"); });
    context = std::make_unique<TAppContext>();
    EXPECT_FALSE(context->LoginSucceeded());
    EXPECT_EQ(answers.lastText(), "Cannot find section NOSUCH in configuration file");
    // The server granted the session: it is ended, not left open there.
    const QString sessionId = TKx2BaseSessionModel::GetInstance()->GetSessionID();
    ASSERT_FALSE(sessionId.isEmpty());
    // The logout travels over a socket, so it may reach the simulator after the constructor has
    // returned. The check therefore polls instead of looking once, and prints the received
    // requests if it fails.
    EXPECT_TRUE(kx2test::waitUntil([&] {
        return ssm.requests().contains("logout|0|" + sessionId.toLatin1() + "|");
    })) << ssm.requests().join('\n').toStdString();
}

// The session is granted but the sockets never come. The wait must end by its limit, leave nothing
// pending and name the symbol that was not answered.
TEST_F(AppContextTest, CentralPriceServerSilenceEndsTheWaitWithAMessage) {
    configure();
    answerInstances = false;
    // With the clock standing still, the 20000 ms limit passes exactly when the test advances it,
    // and the test does not spend twenty real seconds.
    kx2test::FrozenClock clock;
    kx2test::DialogAnswerer answers{rt::mrOk};
    TAppContext::ZubInstanceWaitMs = 20000;
    onLoginDialog([this, &clock](TLoginSession& d) {
        login(d, "demo", "demo1234");
        // Once the subscription is out, let the time limit pass.
        auto* later = new QTimer(qApp);
        later->setInterval(5);
        QObject::connect(later, &QTimer::timeout, later, [this, later, &clock] {
            // The limit of 0 makes this a look and not a wait, which matters because it runs
            // inside the client's event loop. Advancing before the open line is out would let the
            // time pass before the wait for its answer has begun.
            if (!central.waitForLine([](int, const QByteArray& l) { return l.startsWith("open|"); },
                                     0))
                return;
            later->deleteLater();
            later->stop();
            clock.advance(20000);
        });
        later->start();
    });
    context = std::make_unique<TAppContext>();
    EXPECT_FALSE(context->LoginSucceeded());
    EXPECT_TRUE(context->PendingList().isEmpty());
    EXPECT_TRUE(answers.lastText().contains("ZUBID_ZUB01")) << answers.lastText().toStdString();
}

// Cancelling sets the terminated flag and leaves the central price server without a single line,
// so nothing was connected ahead of the login.
TEST_F(AppContextTest, CancelEndsTheProgramWithoutConnections) {
    configure();
    onLoginDialog([](TLoginSession& d) { QTest::mouseClick(d.BitBtn2, Qt::LeftButton); });
    context = std::make_unique<TAppContext>();
    EXPECT_FALSE(context->LoginSucceeded());
    EXPECT_TRUE(TAppContext::Terminated());
    EXPECT_TRUE(central.allLines().isEmpty());
}

TEST_F(AppContextTest, DemandedPasswordChangeRunsTheChangeForm) {
    configure();
    int changeForms = 0;
    // Replaces the change form by a hook, so no window opens. The mode flag must be set while the
    // form runs and cleared again afterwards, even when the form is cancelled as here.
    TAppContext::ShowChangePasswordForm = [&] {
        ++changeForms;
        EXPECT_TRUE(TKx2BaseSessionModel::ChangePasswordMode);
        return 2;  // cancelled
    };
    onLoginDialog([](TLoginSession& d) { login(d, "stale", "stale123"); });
    context = std::make_unique<TAppContext>();
    EXPECT_EQ(changeForms, 1);
    EXPECT_FALSE(context->LoginSucceeded());
    EXPECT_TRUE(TAppContext::Terminated());
    EXPECT_FALSE(TKx2BaseSessionModel::ChangePasswordMode);
}

TEST_F(AppContextTest, OtherRefusalEndsWithoutTheChangeForm) {
    configure();
    int changeForms = 0;
    // The comma expression counts the call and returns 1. The count must stay 0, because this
    // refusal is not a demand for a new password.
    TAppContext::ShowChangePasswordForm = [&] { return ++changeForms, 1; };
    onLoginDialog([](TLoginSession& d) {
        login(d, "locked", "lock1234");
        // After the refusal the user gives up.
        auto* later = new QTimer(qApp);
        later->setInterval(5);
        // The reference to the dialog outlives the outer lambda, because a refused login leaves
        // the dialog open in its modal run. The cancel click waits for the status text, otherwise
        // it could come before the refusal.
        QObject::connect(later, &QTimer::timeout, later, [later, &d] {
            if (!d.StatusText().startsWith("Cannot login: "))
                return;
            later->deleteLater();
            later->stop();
            QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        });
        later->start();
    });
    context = std::make_unique<TAppContext>();
    EXPECT_EQ(changeForms, 0);
    EXPECT_FALSE(context->LoginSucceeded());
    EXPECT_TRUE(TAppContext::Terminated());
}

// A login whose answer asks for a password change shows the reminder; the login dialog,
// hidden meanwhile, stays in its modal run, so the session the server then grants (after
// "Remind Me Later", or the login with the new password after "Change Now") is the
// program's. Cancelling the change brings the dialog back for the user to decide.
TEST_F(AppContextTest, PasswordReminderLeadsOnToTheGrantedSession) {
    enum Choice { Later, ChangeNow, ChangeCancelled };
    for (Choice choice : {Later, ChangeNow, ChangeCancelled}) {
        SCOPED_TRACE(int(choice));
        // The ChangeNow round changes the password held by the simulator. Loading the list again
        // lets the next round log in with "remind12" once more.
        ssm.loadUsers(usersFixture());
        configure();
        TAppContext::ResetTerminated();
        // The simulator lives through the three rounds and keeps collecting requests, so each
        // round counts from this mark onwards.
        const qsizetype before = ssm.requests().size();
        bool dialogBack = false;
        onLoginDialog([choice, &dialogBack, this](TLoginSession& d) {
            login(d, "reminded", "remind12");
            if (choice == Later) {
                kx2test::clickWhenShown("ReminderFrm", "btnRemindLater");
                return;
            }
            kx2test::whenShown("ReminderFrm", [choice, &dialogBack, this](QWidget* reminder) {
                // Waiting for the change form is set up before btnChangeNow is clicked, because
                // that click may not return until the form has closed. The same holds for the
                // login dialog's second appearance below.
                kx2test::whenShown("ChangePwdForm", [choice](QWidget* form) {
                    if (choice == ChangeCancelled) {
                        QTest::mouseClick(form->findChild<QPushButton*>("but_cancel"),
                                          Qt::LeftButton);
                        return;
                    }
                    QTest::keyClicks(form->findChild<QLineEdit*>("edt_oldpasswd"), "remind12");
                    QTest::keyClicks(form->findChild<QLineEdit*>("edt_newpasswd"), "fresh123");
                    QTest::keyClicks(form->findChild<QLineEdit*>("edt_repasswd"), "fresh123");
                    QTest::mouseClick(form->findChild<QPushButton*>("but_ok"), Qt::LeftButton);
                });
                if (choice == ChangeCancelled) {
                    // The dialog returns in its modal run; the user gives up there.
                    onLoginDialog([&dialogBack](TLoginSession& again) {
                        dialogBack = true;
                        QTest::mouseClick(again.BitBtn2, Qt::LeftButton);
                    });
                }
                QTest::mouseClick(reminder->findChild<QPushButton*>("btnChangeNow"),
                                  Qt::LeftButton);
            });
        });
        context = std::make_unique<TAppContext>();
        if (choice == ChangeCancelled) {
            EXPECT_TRUE(dialogBack);
            EXPECT_FALSE(context->LoginSucceeded());
            EXPECT_TRUE(TAppContext::Terminated());
        } else {
            EXPECT_TRUE(context->LoginSucceeded());
            EXPECT_FALSE(TAppContext::Terminated());
            EXPECT_FALSE(TKx2BaseSessionModel::GetInstance()->GetSessionID().isEmpty());
            EXPECT_EQ(ssm.passwordOf("reminded"), choice == Later ? "remind12" : "fresh123");
        }
        // Only "Remind Me Later" sends a remind request. Changing the password or cancelling the
        // change must send none.
        const QList<QByteArray> sent = ssm.requests().mid(before);
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](const QByteArray& l) { return l.startsWith("remind|"); }),
                  choice == Later ? 1 : 0);
        // The round's context and session model are dropped here, so the next round cannot pass
        // its checks on the session id left by this one.
        context.reset();
        TKx2BaseSessionModel::SetInstance(nullptr);
    }
}

}  // namespace
