/*
 * Drives a live TLoginSession with simulated keys and clicks and checks what it shows, stores and
 * sends. A test writes zub.ini and perhaps a user profile through configure(), which also installs
 * new singletons, and then open() builds the dialog on top of them, so configure() has to come
 * first. The first group checks choices, automatic server selection and layout without a server.
 * The second starts an SsmSimulator and logs in against it, through refusals, time limits and
 * second-factor panels. Dialog results recur throughout: 1 means logged in, 2 means ended without
 * a login. The singletons, the working folder and the static hooks are shared by the whole
 * process, so they are put back after use.
 */
#include "LoginDialog.h"

#include "DialogAnswerer.h"
#include "DrawnText.h"
#include "EnvVar.h"
#include "FrozenClock.h"
#include "Kx2AppContext.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "SsmSimulator.h"
#include "TempDir.h"
#include "TokenFrame.h"
#include "UserConfigMgr.h"
#include "VendorDDSNetworkModel.h"
#include "WaitUntil.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

namespace {

// KX2_REPO_DIR has to be defined by the build as a string literal, because it is joined to the
// path by literal concatenation.
QString loginUsersFixture() {
    return QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/ssm_users.ini");
}

// A working folder with zub.ini (regions, servers and the session manager's section) and a
// user folder; the preference store, profile and session model are fresh for each test.
class LoginDialogTest : public ::testing::Test {
protected:
    // The old folder is remembered before the switch, so that TearDown can return to it. The
    // static flags are cleared here because a login in an earlier test may have set them.
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        TAppContext::ResetTerminated();
        TKx2BaseSessionModel::SecondaryTokenChosen = false;
        TKx2BaseSessionModel::PasswordChangeDemanded = false;
    }
    void TearDown() override {
        // The dialog goes first, while the session model, profile and preference store it works
        // with are still installed.
        dialog.reset();
        // Tests put lambdas here that capture their locals by reference, and those locals are gone
        // by now.
        TLoginSession::StartPing = nullptr;
        TKx2BaseSessionModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        // Leaves the temporary folder before the dir member is destroyed, which happens after
        // TearDown.
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
        TAppContext::ResetTerminated();
    }

    // clientApp: extra CLIENT APP lines; rest: further sections.
    void configure(const QByteArray& clientApp, const QByteArray& rest = QByteArray(),
                   const QByteArray& user = QByteArray()) {
        // The clientApp lines stay in [CLIENT APP] because they come before rest, so rest must
        // open with its own section header. ssmPort is read at this moment: a port set after the
        // call does not reach the file.
        QByteArray ini = "[CLIENT APP]\nLanguage=1\n" + clientApp + "\n" + rest +
                         "\n[ZUB_SSM]\nhost=127.0.0.1\nport=" + QByteArray::number(ssmPort) + "\n";
        dir.write("zub.ini", ini);
        // With user empty, a GlobalProfile.ini written by an earlier configure() in the same test
        // stays in place and is still the stored profile.
        if (!user.isEmpty())
            dir.write("user/GlobalProfile.ini", user);
        // The reset comes after the file is written and before the new singletons are built, so
        // that they do not start from the settings of the previous configure().
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    }
    // Region A has two servers and B has one. Just s1 names a ZUB_SVRPRC section, which the role
    // test relies on, and the three test addresses differ so that the ping test can tell the hosts
    // apart.
    const QByteArray regions =
        "[RegionList]\nA=s1,s2\nB=s3\n"
        "[s1]\nZUB_SSM=ZUB_SSM\nZUB_SVR=MAIN1\nZUB_SVRPRC=PRC1\nNetworkTestIP=10.0.0.1\n"
        "[s2]\nZUB_SSM=ZUB_SSM\nZUB_SVR=MAIN2\nNetworkTestIP=10.0.0.2\n"
        "[s3]\nZUB_SSM=ZUB_SSM\nZUB_SVR=MAIN3\nNetworkTestIP=10.0.0.3\n";

    // The 5 is the number of refused logins the dialog accepts before the next press ends the
    // program. The window must be active for simulated keys such as Return to behave as they do
    // for a user. EXPECT is used because ASSERT macros cannot appear in a function that returns a
    // value.
    TLoginSession& open() {
        dialog = std::make_unique<TLoginSession>(nullptr, 5);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    // Clears both fields first, since a refused attempt may leave text behind. Real key events are
    // sent instead of setText(), so typing handlers run as they would for a user.
    void typeLogin(const QString& user, const QString& password) {
        dialog->loginEdit->clear();
        dialog->passwordEdit->clear();
        QTest::keyClicks(dialog->loginEdit, user);
        QTest::keyClicks(dialog->passwordEdit, password);
    }
    // Being hidden is not enough, because the dialog also hides while the reminder form is up. A
    // result other than 0 shows that it has finished.
    bool closed() { return !dialog->isVisible() && dialog->result() != 0; }

    kx2test::TempDir dir;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    QString m_oldCurrent;
    quint16 ssmPort = 1;  // nothing listens there unless a test starts the simulator
    // Tests that call configure() a second time reset this first, so that no open dialog outlives
    // the singletons being replaced.
    std::unique_ptr<TLoginSession> dialog;
};

// --- choices ---

TEST_F(LoginDialogTest, RegionsServersAndModesComeFromTheConfiguration) {
    struct Case {
        QByteArray networkMode;
        QByteArray savedType;
        QStringList modes;
        QString selected;
    } cases[] = {
        {"D", "", {"Direct"}, "Direct"},
        {"T,S", "S", {"Direct", "Tunnel", "Security"}, "Security"},
        {"X", "", {"Direct"}, "Direct"},
        {"S", "T", {"Direct", "Security"}, "Direct"},  // the saved mode is not offered
        {"T,T", "", {"Direct", "Tunnel", "Tunnel"}, "Direct"},
    };
    for (const Case& c : cases) {
        configure("NetworkMode=" + c.networkMode, regions,
                  "[Preference]\nNetworkType=" + c.savedType + "\n");
        TLoginSession& d = open();
        EXPECT_EQ(d.ModeList(), c.modes) << c.networkMode.constData();
        // value() returns an empty string for an index out of range, so a combo box with nothing
        // selected fails the comparison and does not crash the test.
        EXPECT_EQ(d.ModeList().value(d.cbMode->currentIndex()), c.selected);
        EXPECT_EQ(d.RegionNames(), (QStringList{"A", "B"}));
        EXPECT_EQ(d.cbRegion->currentIndex(), 0);
        // The combo box shows names in upper case while the list keeps the spelling of the file,
        // hence the comparison without case. Either server of A is accepted.
        EXPECT_TRUE(d.ServersOf("A").contains(d.ServerText(), Qt::CaseInsensitive));
        EXPECT_EQ(d.cbServer->count(), 2);
        dialog.reset();
    }
}

// Names are matched without regard to case: "b" finds region B at index 1 and "S3" finds s3. The
// server index counts within the region, so s3 is at 0. As 0 is also the fallback, it is the
// region index that shows the saved choice was found.
TEST_F(LoginDialogTest, SavedChoiceIsSelectedAgainAndUnknownFallsBackToFirst) {
    configure("", regions, "[LoginSetting]\nRegion=b\nServer=S3\n[Preference]\nRememberID=U7\n");
    TLoginSession& d = open();
    EXPECT_EQ(d.RegionIndex(), 1);
    EXPECT_EQ(d.ServerIndex(), 0);
    EXPECT_EQ(d.loginEdit->text(), "U7");
    EXPECT_TRUE(d.chk_RememberMe->isChecked());
    dialog.reset();

    configure("", regions, "[LoginSetting]\nRegion=Z\nServer=s9\n");
    TLoginSession& e = open();
    EXPECT_EQ(e.RegionIndex(), 0);
    EXPECT_EQ(e.ServerIndex(), 0);
}

TEST_F(LoginDialogTest, OldSettingsWithoutRegionList) {
    configure("ConnectionMode=I");
    TLoginSession& d = open();
    EXPECT_EQ(d.cbRegion->itemText(0), QString(36, '-'));
    EXPECT_FALSE(d.cbRegion->isEnabled());
    EXPECT_FALSE(d.btnNetworkTest->isVisible());
    EXPECT_TRUE(TKx2ApplicationProfile::GetInstance().OldSettings);
    dialog.reset();

    configure("ConnectionMode=D");
    TLoginSession& e = open();
    EXPECT_EQ(e.cbRegion->itemText(0), "LOCAL");  // names in upper case once shown
    EXPECT_TRUE(e.cbRegion->isEnabled());
}

// ChangeUIA wins over the Language=1 that configure() writes, which would otherwise select
// English.
TEST_F(LoginDialogTest, ChangeUIAOffersOnlySimplifiedChinese) {
    configure("ChangeUIA=Y", regions);
    TLoginSession& d = open();
    EXPECT_TRUE(d.rbChs->isChecked());
    EXPECT_FALSE(d.rbEng->isVisible());
    EXPECT_FALSE(d.rbCht->isVisible());
}

// The roles are taken from the server chosen at the time of the call, so serverChange() comes
// first. In the second half there is no region list, and the account and depth roles become
// ZUB_SVR although the file has no such section. With regions the depth role stays empty.
TEST_F(LoginDialogTest, StoreLoginConfigTakesRolesWithFallbacks) {
    configure("VintrelUrl=http://chart", regions + "[MarketMon]\nBrokerURL=http://broker\n");
    TLoginSession& d = open();
    d.serverChange("A", "s1");
    d.StoreLoginConfig();
    // This reference serves the first half alone. The next configure() installs another store,
    // which is why the later checks call GetInstance() again.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    EXPECT_EQ(store.GetSSMSection(), "ZUB_SSM");
    EXPECT_EQ(store.GetDDSSection(), "MAIN1");
    EXPECT_EQ(store.GetPRCDDSSection(), "PRC1");
    EXPECT_EQ(store.GetACCTDDSSection(), "MAIN1");  // empty role: the main server's
    EXPECT_EQ(store.GetDepthDDSSection(), "");      // no fallback with region names
    EXPECT_EQ(store.GetVintrelUrl(), "http://chart");
    EXPECT_EQ(store.GetBrokerURL(), "http://broker");
    EXPECT_EQ(store.GetUpdateSection(), "ZUB_UPDATE");
    dialog.reset();

    configure("", "[ZUB_SVRPRC]\nhost=h\nport=1\n");  // old settings: fixed section names
    TLoginSession& e = open();
    e.StoreLoginConfig();
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetPRCDDSSection(), "ZUB_SVRPRC");
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetACCTDDSSection(), "ZUB_SVR");
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetDepthDDSSection(), "ZUB_SVR");
}

// --- automatic server choice ---

TEST_F(LoginDialogTest, PingChoosesFastestServerAndIgnoresLateAnswers) {
    struct Case {
        QList<QPair<QString, int>> answers;  // in arrival order
        QString chosen;
    } cases[] = {
        {{{"10.0.0.1", 30}, {"10.0.0.2", 20}, {"10.0.0.3", 10}}, "s3"},
        {{{"10.0.0.3", 40}, {"10.0.0.1", 20}, {"10.0.0.2", 20}}, "s2"},  // the last of a tie
        {{{"10.0.0.1", 20}, {"10.0.0.2", 20}, {"10.0.0.3", 40}}, "s1"},  // the earliest
        {{{"10.0.0.1", -1}, {"10.0.0.2", -1}, {"10.0.0.3", -1}}, "s3"},  // none: the last
    };
    for (const Case& c : cases) {
        QHash<QString, std::function<void(int)>> pending;
        // Stands in for the network: it keeps the callback of each host, and the test then answers
        // in the order it wants.
        TLoginSession::StartPing = [&](const QString& host, const QString&,
                                       std::function<void(int)> done) { pending[host] = done; };
        configure("", regions);
        TLoginSession& d = open();
        // Servers of both regions are pinged, so s3 in B can win as well. The test must stop here
        // if one is missing, because pending[...] would insert an empty std::function and calling
        // that throws.
        ASSERT_EQ(pending.size(), 3);
        for (const auto& answer : c.answers)
            pending[answer.first](answer.second);
        // The choice may be applied from the event loop, so it is polled for up to two seconds
        // instead of being read at once.
        ASSERT_TRUE(kx2test::waitUntil(
            [&] { return d.ServerText().compare(c.chosen, Qt::CaseInsensitive) == 0; }, 2000))
            << c.chosen.toStdString() << " got " << d.ServerText().toStdString();
        dialog.reset();
        // An answer for a dialog that has gone is dropped (nothing runs, nothing breaks).
        pending.begin().value()(5);
        // Gives anything the late answer might have queued a chance to run before the next case
        // starts.
        kx2test::processEventsFor(20);
    }
}

// Pings begin while the dialog opens, so the counter can be read straight after open(). First the
// server has no NetworkTestIP, then the addresses exist but a saved choice makes the measurement
// needless.
TEST_F(LoginDialogTest, NoPingWithoutTestAddressesOrWithSavedChoice) {
    int started = 0;
    TLoginSession::StartPing = [&](const QString&, const QString&, std::function<void(int)>) {
        ++started;
    };
    configure("", "[RegionList]\nA=s1\n[s1]\nZUB_SSM=ZUB_SSM\n");
    open();
    EXPECT_EQ(started, 0);
    dialog.reset();
    configure("", regions, "[LoginSetting]\nRegion=A\nServer=s1\n");
    open();
    EXPECT_EQ(started, 0);
}

// --- layout ---

TEST_F(LoginDialogTest, CompactLayoutGeometry) {
    struct Case {
        QByteArray clientApp;
        int height;
        int okTop;
        int languageTop;
    } cases[] = {
        // No region list: network test hidden; Direct only: proxy hidden.
        {"", 311, 236, 193},
        {"HideLoginFormModePanel=Y\nHideLoginFormLanguagePanel=Y", 264, 189, 163},
        // i-Mode with a reset link, the network test offered, Tunnel not chosen.
        {"ConnectionMode=I\nResetPasswordURL=http://127.0.0.1/reset", 361, 286, 243},
    };
    for (const Case& c : cases) {
        configure(c.clientApp, c.clientApp.contains("ConnectionMode=I") ? regions : QByteArray());
        TLoginSession& d = open();
        // The height serves as the mark of the third case, the one configured with a reset link.
        if (c.height == 361) {
            EXPECT_EQ(d.lForgetPasssWord->y(), 223);
        }
        EXPECT_EQ(d.width(), 273);
        EXPECT_EQ(d.height(), c.height) << c.clientApp.constData();
        EXPECT_EQ(d.BitBtn1->y(), c.okTop);
        EXPECT_EQ(d.BitBtn2->y(), c.okTop);
        EXPECT_EQ(d.rbEng->y(), c.languageTop);
        // Every button shows its whole caption, within the dialog.
        for (QPushButton* button : {d.btnNetworkTest, d.btnProxy}) {
            // Widths can be measured on hidden buttons too, so the captions are checked in all
            // cases. The 4 leaves a little room around the text.
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 4)
                << button->text().toStdString();
            EXPECT_LE(button->x() + button->width(), d.width());
        }
        dialog.reset();
    }
}

// GlobalLoginUI=Y selects the picture layout, where pbLogin takes the place of BitBtn1 and
// captions are written out in full.
TEST_F(LoginDialogTest, PictureLayoutOpensMaximisedAndFallsBackWhenRestored) {
    configure("", regions, "[Preference]\nGlobalLoginUI=Y\n");
    TLoginSession& d = open();
    EXPECT_TRUE(d.PictureLayout());
    EXPECT_TRUE(d.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(d.BitBtn1->isVisible());
    EXPECT_TRUE(d.pbLogin->isVisible());
    EXPECT_EQ(d.rbEng->text(), "English");

    // Leaving the maximised state is what brings the compact layout back. The checks follow
    // without a wait, so the switch must be complete when this call returns. The width of 273 is
    // the compact one.
    d.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(d.PictureLayout());
    EXPECT_EQ(d.rbEng->text(), "ENG");
    EXPECT_EQ(d.loginEdit->font().family(), "MS Sans Serif");
    EXPECT_TRUE(d.BitBtn1->isVisible());
    EXPECT_FALSE(d.pbLogin->isVisible());
    EXPECT_EQ(d.width(), 273);
}

// What a Chinese-reading user sees: the radio captions and every other text of the dialog
// drawn with real glyphs (no empty boxes) and taken from the messages file (no raw ids).
TEST_F(LoginDialogTest, ChineseDialogDrawsEveryTextWithRealGlyphs) {
    struct Case {
        int language;
        QString mode;
    } cases[] = {{2, "直接連線"}, {3, "直接连接"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        configure("", regions, "[Preference]\nLanguage=" + QByteArray::number(c.language) + "\n");
        TLoginSession& d = open();
        EXPECT_TRUE((c.language == 2 ? d.rbCht : d.rbChs)->isChecked());
        EXPECT_EQ(d.cbMode->currentText(), c.mode);
        // Rendering the dialog also brings its layout up to date before the texts are examined.
        const QImage drawn = d.grab().toImage();
        EXPECT_FALSE(drawn.isNull());
        // Counts the texts examined, so that the test cannot pass because the loop skipped
        // everything.
        int checked = 0;
        for (const QWidget* w : d.findChildren<QWidget*>()) {
            const QString text = kx2test::shownText(w);
            if (!w->isVisible() || text.isEmpty())
                continue;
            ++checked;
            const std::string where = (w->objectName() + ": " + text).toStdString();
            EXPECT_TRUE(kx2test::everyGlyphDrawn(text, w->font())) << where;
            EXPECT_FALSE(text.startsWith("Res_")) << where;
        }
        EXPECT_GE(checked, 10);
        // Texts of files and servers are never read as markup.
        for (const QLabel* label : d.findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        // Both Chinese captions are checked here whether visible or not, which the loop above does
        // not do.
        for (QRadioButton* caption : {d.rbCht, d.rbChs})
            EXPECT_TRUE(kx2test::everyGlyphDrawn(caption->text(), caption->font()));
        dialog.reset();
    }
}

// --- login against the session manager ---

class LoginFlowTest : public LoginDialogTest {
protected:
    // The order matters: the base class enters the temporary folder, listen() provides the port,
    // and ssmPort must hold it before configure() writes it into zub.ini. If listening fails, the
    // fatal assertion keeps the test body from running.
    void SetUp() override {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(ssm.listen());
        ssmPort = ssm.port();
        configure("", regions);
    }
    // Destroyed after TearDown has already removed the dialog, so no dialog is left connected to
    // it.
    testpeer::SsmSimulator ssm{loginUsersFixture()};
};

// The login button stays disabled until something is typed. The choice made through serverChange()
// is expected in the preference store once the login has succeeded.
TEST_F(LoginFlowTest, PlainLoginStoresTheConfiguredChoice) {
    TLoginSession& d = open();
    EXPECT_FALSE(d.BitBtn1->isEnabled());
    d.serverChange("B", "s3");
    typeLogin("demo", "demo1234");
    EXPECT_EQ(d.loginEdit->text(), "DEMO");  // kept in upper case
    EXPECT_TRUE(d.BitBtn1->isEnabled());
    QTest::keyClick(d.passwordEdit, Qt::Key_Return);  // the compact layout's default button
    ASSERT_TRUE(kx2test::waitUntil([&] { return closed(); }));
    EXPECT_EQ(d.result(), 1);
    EXPECT_TRUE(d.LoginSucceeded());
    EXPECT_FALSE(d.SessionModel()->GetSessionID().isEmpty());
    // Region and server are stored as spelled in zub.ini, "s3" and not the "S3" on show. The
    // network type is stored as its letter, D for Direct.
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("LoginSetting", "Region"), "B");
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("LoginSetting", "Server"), "s3");
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "NetworkType"), "D");
}

// The button is disabled while a login is pending, so its return to enabled marks the arrival of a
// refusal. The answerer is created first so that it is in place when the final message appears.
TEST_F(LoginFlowTest, FiveRefusalsThenTheSixthPressEndsTheProgram) {
    kx2test::DialogAnswerer answers{rt::mrOk};
    TLoginSession& d = open();
    for (int i = 1; i <= 5; ++i) {
        typeLogin("demo", "wrong");
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(kx2test::waitUntil([&] { return d.BitBtn1->isEnabled(); })) << i;
        EXPECT_TRUE(d.StatusText().startsWith("Cannot login: ")) << d.StatusText().toStdString();
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_EQ(d.Attempts(), 5);
    // The sixth press is not sent as a login: the count has reached the limit of 5 given in
    // open(), and the message, the termination flag and result 2 are all there as soon as the
    // click returns.
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(answers.lastText(),
              "You have login for more than max times,the Application will exit!");
    EXPECT_TRUE(TAppContext::Terminated());
    EXPECT_EQ(d.result(), 2);
}

// Result 2 is also what cancelling gives, so ErrorCode 12 is what tells the caller why the dialog
// closed.
TEST_F(LoginFlowTest, RefusalDemandingNewPasswordClosesWithCode12) {
    TLoginSession& d = open();
    typeLogin("stale", "stale123");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(kx2test::waitUntil([&] { return closed(); }));
    EXPECT_EQ(d.result(), 2);
    EXPECT_EQ(d.ErrorCode, 12);
}

TEST_F(LoginFlowTest, DemandedChangeShowsTheReminderInPlaceOfTheDialog) {
    int reminders = 0;
    // Replaces the reminder form and returns 2 for it. The visibility check inside runs at the
    // moment the form would be on screen, when the login dialog must already be hidden.
    TLoginSession::ShowReminderForm = [&] {
        ++reminders;
        EXPECT_FALSE(dialog->isVisible());
        return 2;
    };
    TLoginSession& d = open();
    typeLogin("expired", "old12345");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    // An EXPECT and not an ASSERT, so that the hook is cleared on the next line even after a
    // failure. The hook refers to a local variable, and TearDown clears just StartPing.
    EXPECT_TRUE(kx2test::waitUntil([&] { return reminders == 1; }));
    TLoginSession::ShowReminderForm = nullptr;
    EXPECT_FALSE(d.LoginSucceeded());
}

// A session manager that takes the connection and never answers: after the time limit the
// user is told, the dialog is usable again and that connection is closed; the next attempt
// goes out on a fresh one.
TEST_F(LoginFlowTest, UnansweredLoginTimesOutWithAMessage) {
    // LoginTimeout is given in seconds, so 5 becomes 5000 ms. Without it the limit is 30000 ms.
    struct Case {
        QByteArray setting;
        int limitMs;
    } cases[] = {{"", 30000}, {"LoginTimeout=5", 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limitMs);
        configure(c.setting, regions);
        kx2test::FrozenClock clock;
        kx2test::DialogAnswerer answers{rt::mrOk};
        ssm.answer = false;
        TLoginSession& d = open();
        typeLogin("demo", "demo1234");
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        // The clock may move on once the login line has reached the simulator. From then on a
        // missing answer is the sole thing being timed.
        ASSERT_TRUE(ssm.server().waitForLine(
            [](int, const QByteArray& line) { return line.startsWith("login|"); }));
        const int client = ssm.server().lastClientId();
        // Tests the exact boundary: at 29999 ms, or 4999 in the second case, the dialog is still
        // waiting without a message, and one millisecond more ends the wait.
        clock.advance(c.limitMs - 1);
        EXPECT_FALSE(d.BitBtn1->isEnabled());
        EXPECT_EQ(answers.count(), 0);
        clock.advance(1);
        const QString text = "The server did not answer the login. Please try again.";
        EXPECT_EQ(answers.lastText(), text);
        EXPECT_EQ(d.StatusText(), text);
        EXPECT_TRUE(d.BitBtn1->isEnabled());
        EXPECT_TRUE(d.loginEdit->isEnabled());
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(ssm.server().waitForDisconnect(client));

        // The name and password are still in their fields, so a press is enough. The higher client
        // id afterwards shows that a new connection was made.
        ssm.answer = true;
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(kx2test::waitUntil([&] { return closed(); }));
        EXPECT_EQ(d.result(), 1);
        EXPECT_GT(ssm.server().lastClientId(), client);
        dialog.reset();
    }
}

// The second-factor panel in English and Chinese, for a PIN, a token and a one-time password
// with a choice of phones: real texts of the messages file, drawn with real glyphs, each whole
// inside its label or button, and each label or button inside the panel that shows it.
TEST_F(LoginFlowTest, ChineseTokenPanelShowsWholeTexts) {
    const std::pair<QString, QString> users[] = {
        {"pinuser", "pin12345"}, {"tokenuser", "tok12345"}, {"otpuser", "otp12345"}};
    for (int language : {1, 2, 3}) {
        for (const auto& [user, password] : users) {
            SCOPED_TRACE(user.toStdString() + " " + std::to_string(language));
            configure("", regions, "[Preference]\nLanguage=" + QByteArray::number(language) + "\n");
            TLoginSession& d = open();
            typeLogin(user, password);
            QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
            ASSERT_TRUE(kx2test::waitUntil([&] { return d.TokenMode(); }));
            TTokenFrame* frame = d.TokenFrame();
            // Used for the panel that appears first and again for the one-time password panel. It
            // grabs the dialog first so that sizes are final before they are measured.
            auto expectWhole = [&] {
                d.grab();
                int checked = 0;
                for (const QWidget* w : frame->findChildren<QWidget*>()) {
                    const auto* label = qobject_cast<const QLabel*>(w);
                    const QString text = kx2test::shownText(w);
                    if (!w->isVisible() || text.isEmpty() || qobject_cast<const QComboBox*>(w))
                        continue;
                    ++checked;
                    const std::string where = (w->objectName() + ": " + text).toStdString();
                    EXPECT_FALSE(text.startsWith("Res_")) << where;
                    EXPECT_TRUE(kx2test::everyGlyphDrawn(text, w->font())) << where;
                    // Label and panel are both mapped to dialog coordinates, since widgets with
                    // different parents cannot be compared by their own positions.
                    const QRect shown(w->mapTo(&d, QPoint(0, 0)), w->size());
                    EXPECT_TRUE(d.rect().contains(shown) &&
                                QRect(d.pnl_Token->mapTo(&d, QPoint(0, 0)), d.pnl_Token->size())
                                    .contains(shown))
                        << where;
                    // A wrapped label can be too short but not too narrow, so its height for the
                    // given width is tested. Other texts must fit on one line.
                    if (label && label->wordWrap())
                        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << where;
                    else
                        EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(text), w->width())
                            << where;
                }
                EXPECT_GE(checked, 2);
            };
            expectWhole();
            if (frame->pnl_RequestOTP->isVisible()) {
                // The phone chosen, the one-time password's own panel.
                QTest::mouseClick(frame->btn_RequestOTP, Qt::LeftButton);
                ASSERT_TRUE(kx2test::waitUntil([&] { return frame->pnl_OTPToken->isVisible(); }));
                expectWhole();
            }
            // The dialog is dropped with the challenge unanswered, as this test is about the texts
            // and not the outcome.
            dialog.reset();
        }
    }
}

// The server asks for chosen digits of the PIN, here the second and fifth, and the other boxes
// stay disabled. The message about missing digits comes from the dialog itself, so it is checked
// without a wait. Return in the last box submits like the Continue button.
TEST_F(LoginFlowTest, PinChallengeAnsweredInTheTokenPanel) {
    TLoginSession& d = open();
    typeLogin("pinuser", "pin12345");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(kx2test::waitUntil([&] { return d.TokenMode(); }));
    TTokenFrame* frame = d.TokenFrame();
    EXPECT_TRUE(d.pnl_Token->isVisible());
    EXPECT_FALSE(d.BitBtn1->isVisible());  // parked out of view
    EXPECT_FALSE(d.cbRegion->isVisible());
    EXPECT_FALSE(frame->txt_PIN1->isEnabled());
    EXPECT_TRUE(frame->txt_PIN2->isEnabled());
    EXPECT_TRUE(frame->txt_PIN5->isEnabled());

    QTest::mouseClick(d.btn_TokenContinue, Qt::LeftButton);  // nothing typed yet
    EXPECT_EQ(d.StatusText(), "Please enter every requested digit of your PIN.");

    QTest::keyClicks(frame->txt_PIN2, "3");
    QTest::keyClicks(frame->txt_PIN5, "9");
    QTest::keyClick(frame->txt_PIN5, Qt::Key_Return);
    ASSERT_TRUE(kx2test::waitUntil([&] { return closed(); }));
    EXPECT_EQ(d.result(), 1);
}

TEST_F(LoginFlowTest, OneTimePasswordSentToTheChosenPhone) {
    TLoginSession& d = open();
    typeLogin("otpuser", "otp12345");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(kx2test::waitUntil([&] { return d.TokenMode(); }));
    TTokenFrame* frame = d.TokenFrame();
    ASSERT_TRUE(frame->pnl_RequestOTP->isVisible());
    // There is nothing to continue with until a password has been requested. The button is enabled
    // again once pnl_OTPToken appears.
    EXPECT_FALSE(d.btn_TokenContinue->isEnabled());
    // Picks the second phone, and the requestotp line checked below must carry that phone's
    // fields.
    frame->cbx_APs->setCurrentIndex(1);
    QTest::mouseClick(frame->btn_RequestOTP, Qt::LeftButton);
    ASSERT_TRUE(kx2test::waitUntil([&] { return frame->pnl_OTPToken->isVisible(); }));
    EXPECT_TRUE(ssm.server().waitForLine([](int, const QByteArray& line) {
        return line.startsWith("requestotp|") && line.contains("|81|61234567|150|852|");
    }));
    EXPECT_TRUE(d.btn_TokenContinue->isEnabled());

    QTest::keyClicks(frame->txt_Token, "246810");
    QTest::mouseClick(d.btn_TokenContinue, Qt::LeftButton);
    ASSERT_TRUE(kx2test::waitUntil([&] { return closed(); }));
    EXPECT_EQ(d.result(), 1);
}

TEST_F(LoginFlowTest, WrongTokenAsksAgainAndEscCancels) {
    TLoginSession& d = open();
    typeLogin("tokenuser", "tok12345");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(kx2test::waitUntil([&] { return d.TokenMode(); }));
    TTokenFrame* frame = d.TokenFrame();
    QTest::keyClicks(frame->txt_Token, "nope");
    QTest::keyClick(frame->txt_Token, Qt::Key_Return);
    // The answer can arrive only when events are processed, so the locked field is still visible
    // to the test here. The wait that follows lets the refusal in, after which the field is
    // unlocked and emptied for another try.
    EXPECT_FALSE(frame->txt_Token->isEnabled());  // waiting for the answer
    ASSERT_TRUE(kx2test::waitUntil([&] { return !d.StatusText().isEmpty(); }));
    EXPECT_TRUE(d.TokenMode());
    EXPECT_TRUE(frame->txt_Token->isEnabled());
    EXPECT_TRUE(frame->txt_Token->text().isEmpty());

    // Esc in the token panel closes the whole dialog with result 2. It does not lead back to the
    // name and password.
    QTest::keyClick(frame->txt_Token, Qt::Key_Escape);
    EXPECT_EQ(d.result(), 2);
    EXPECT_FALSE(d.isVisible());
}

// Works without the fixture, so it prepares and restores the shared state itself. A failed
// connection uses the same "Cannot login: " prefix as a refusal and leaves the dialog ready for
// another try.
TEST(LoginDialogNoServer, ConnectionFailureShowsTheModelsText) {
    kx2test::TempDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    zubIniReset();
    dir.write("zub.ini", "[CLIENT APP]\nLanguage=1\n[ZUB_SSM]\nhost=127.0.0.1\nport=1\n");
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    {
        // The enclosing block destroys the dialog before the singletons below are removed.
        TLoginSession d(nullptr, 5);
        d.show();
        QTest::keyClicks(d.loginEdit, "demo");
        QTest::keyClicks(d.passwordEdit, "demo1234");
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(
            kx2test::waitUntil([&] { return d.StatusText().startsWith("Cannot login: "); }));
        EXPECT_TRUE(d.BitBtn1->isEnabled());
        EXPECT_TRUE(d.loginEdit->isEnabled());
    }
    TKx2BaseSessionModel::SetInstance(nullptr);
    TKx2ApplicationProfile::SetInstance(nullptr);
    TUserConfigMgr::SetInstance(nullptr);
    QDir::setCurrent(old);
    zubIniReset();
}

}  // namespace
