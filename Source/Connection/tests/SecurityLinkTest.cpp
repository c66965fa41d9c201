#include "SecurityLink.h"

#include "DialogAnswerer.h"
#include "EnvVar.h"
#include "FrozenClock.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "rtLibrary.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// The stand-in agent records every call; the test reads the record through the same loaded
// library the link uses.
class FakeAgent {
public:
    // The entry points are looked up by name at run time. When the library is missing the pointers
    // stay null, so loaded() has to be checked before any other method is called.
    explicit FakeAgent(const char* name = "kx2fakeostlink.dll") : m_lib(rt::TLibrary::Load(name)) {
        if (m_lib) {
            m_calls = m_lib->proc<const char* (*)()>("fakeostlink_calls");
            m_reset = m_lib->proc<void (*)(int, int)>("fakeostlink_reset");
            m_setStatus = m_lib->proc<void (*)(int)>("fakeostlink_set_status");
            reset(1);
        }
    }
    bool loaded() const { return m_lib && m_calls && m_reset && m_setStatus; }
    // Empties the call record and sets the status reported from now on. relinkStatus is the status
    // the agent takes on after a relink, which lets a test script a successful reconnect.
    void reset(int status, int relinkStatus = 1) { m_reset(status, relinkStatus); }
    // Unlike reset, this keeps the record, so counts taken before and after a status change add
    // up.
    void setStatus(int status) { m_setStatus(status); }
    QStringList calls() const {
        // The agent returns its record as one text with a call per line; skipping empty parts
        // makes an empty record an empty list instead of one blank entry.
        return QString::fromLatin1(m_calls()).split('\n', Qt::SkipEmptyParts);
    }
    // Matches whole entries, arguments included: "relink(2,1)" is not counted when asked for
    // "relink".
    int count(const QString& call) const { return int(calls().count(call)); }

private:
    // The pointers below lead into this library and are usable only while it stays loaded.
    std::unique_ptr<rt::TLibrary> m_lib;
    const char* (*m_calls)() = nullptr;
    void (*m_reset)(int, int) = nullptr;
    void (*m_setStatus)(int) = nullptr;
};

class SecurityLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(agent.loaded()) << "the stand-in agent library was not built";
        m_oldCurrent = QDir::currentPath();
        // The working directory moves to the temporary one so that the zub.ini written by
        // useConfig is the one found; the reset drops settings cached from an earlier test.
        QDir::setCurrent(dir.path());
        zubIniReset();
    }
    void TearDown() override {
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // Installs a fresh config manager along with the file, so a loop can call it once per case.
    // TearDown removes the last one.
    void useConfig(const QByteArray& text) {
        dir.write("zub.ini", "[CLIENT APP]\n" + text);
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    }

    kx2test::TempDir dir;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    kx2test::FrozenClock clock;
    FakeAgent agent;
    QString m_oldCurrent;
};

// Has no IsUseProxy line: tests append one or set useProxy on the link.
const QByteArray securitySection =
    "[SEC]\nhost=10.1.2.3\nport=4433\nUserName=alice\nPassword=s3cret\nTimeOut=25000\n"
    "ShellMode=2\nProxyIp=192.168.0.9\nProxyPort=3128\nProxyProtocol=http\n"
    "ProxyUserName=pu\nProxyPassword=pp\nCheckStatusInterval=500\n";

TEST_F(SecurityLinkTest, ConnectHandsTheAgentItsSettingsAndWatchesALiveLink) {
    struct Case {
        const char* useProxy;
        QStringList proxyCalls;
    };
    // An empty value and "no" both leave the proxy calls out; "yes" puts three of them between the
    // password and the link call.
    const Case cases[] = {
        {"", {}},
        {"no", {}},
        {"yes",
         {"set_proxy(http,192.168.0.9:3128)", "set_proxy_userName(pu)", "set_proxy_password(pp)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useProxy);
        useConfig(securitySection + "IsUseProxy=" + c.useProxy + "\n");
        TSecurityLink link("kx2fakeostlink.dll");
        link.initialSetting("SEC");
        agent.reset(TSecurityLink::stLinked);
        kx2test::LogCapture log;
        kx2test::DialogAnswerer dialogs;

        EXPECT_TRUE(link.Connect());

        QStringList expected{"reset()", "initialize(25000)", "set_server(10.1.2.3:4433)",
                             "set_username(alice)", "set_passwd(s3cret)"};
        expected += c.proxyCalls;
        expected += QStringList{"link(2,1)", "get_status()"};
        EXPECT_EQ(agent.calls(), expected);
        EXPECT_TRUE(log.contains("Security Server connect success", zubLogInfo));
        EXPECT_FALSE(log.contains("s3cret"));
        EXPECT_EQ(dialogs.count(), 0);
        EXPECT_TRUE(link.statusTimer.isActive());
        EXPECT_EQ(link.statusTimer.interval(), 500);

        // Watched on every tick while it stays up.
        clock.advance(500);
        clock.advance(500);
        // One query from Connect plus one for each of the two 500 ms ticks.
        EXPECT_EQ(agent.count("get_status()"), 3);
        EXPECT_EQ(dialogs.count(), 0);
    }
}

TEST_F(SecurityLinkTest, AFailedLinkAsksAtOnceWithItsCause) {
    struct Case {
        int status;
        QString text;
        QString log;
    };
    // Each failing status has its own dialog text and log line; 0 names no cause.
    const Case cases[] = {
        {-3,
         "Security Link Disconnected;\r\nTimeDelay: Server Shutdown Or Server IP Not "
         "Correct!\r\nDo you want to reconnect?",
         "Security link disconnected, timeDelay: caused by server shutdown or server IP not "
         "correct"},
        {-2,
         "Security Link Disconnected;\r\nUserName Or Password Not Correct!\r\nDo you want to "
         "reconnect?",
         "Security link disconnected, caused by userName or password not correct"},
        {-1,
         "Security Link Disconnected;\r\nTCP Error Or Refuse From Server!\r\nDo you want to "
         "reconnect?",
         "Security link disconnected, caused by TCP error or refuse from server!"},
        {0, "Security Link Disconnected;\r\nDo you want to reconnect?",
         "Security link disconnected"},
    };
    useConfig(securitySection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        TSecurityLink link("kx2fakeostlink.dll");
        link.initialSetting("SEC");
        agent.reset(c.status);
        kx2test::LogCapture log;
        kx2test::DialogAnswerer dialogs{rt::mrNo};

        link.Connect();

        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.lastText(), c.text);
        EXPECT_EQ(dialogs.requests().last().type, rt::mtError);
        EXPECT_EQ(dialogs.requests().last().buttons, rt::mbYesNo);
        EXPECT_TRUE(log.contains(c.log, zubLogError));
        EXPECT_FALSE(log.contains("Security Server connect success"));
        // No: the link is no longer watched.
        EXPECT_FALSE(link.statusTimer.isActive());
        // At the configured 500 ms this would be ten ticks, so an unchanged count shows that the
        // timer has stopped.
        clock.advance(5000);
        EXPECT_EQ(agent.count("get_status()"), 2);  // the connect's and the check's
        EXPECT_EQ(agent.count("relink(2,1)"), 0);
    }
}

TEST_F(SecurityLinkTest, ADropSeenByTheTimerRelinksOnYesAndStopsWatchingOnNo) {
    useConfig(securitySection);
    TSecurityLink link("kx2fakeostlink.dll");
    link.initialSetting("SEC");
    // The second argument makes the relink succeed, so the tick after the Yes finds a live link
    // and raises no second dialog.
    agent.reset(TSecurityLink::stLinked, TSecurityLink::stLinked);
    kx2test::DialogAnswerer dialogs{rt::mrYes, rt::mrNo};
    link.Connect();
    ASSERT_TRUE(link.statusTimer.isActive());

    agent.setStatus(TSecurityLink::stTcpError);
    clock.advance(500);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(agent.count("relink(2,1)"), 1);
    EXPECT_TRUE(link.statusTimer.isActive());
    clock.advance(500);  // linked again: nothing to ask
    EXPECT_EQ(dialogs.count(), 1);

    agent.setStatus(TSecurityLink::stDisconnected);
    clock.advance(500);
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_FALSE(link.statusTimer.isActive());
    // Taken after the No, as the baseline that 10000 ms more must not change.
    const int checks = agent.count("get_status()");
    clock.advance(10000);
    EXPECT_EQ(agent.count("get_status()"), checks);
    EXPECT_EQ(agent.count("relink(2,1)"), 1);
}

TEST_F(SecurityLinkTest, ForwardsTheSamePortAndExitsOnDisconnectAndDestruction) {
    {
        TSecurityLink link("kx2fakeostlink.dll");
        agent.reset(TSecurityLink::stLinked);
        EXPECT_TRUE(link.forwardMapping("10.0.0.5", "9000"));
        EXPECT_EQ(agent.calls(), QStringList{"port_forward(9000:10.0.0.5:9000)"});
        EXPECT_TRUE(link.Disconnect());
        EXPECT_EQ(agent.count("exit()"), 1);
    }
    // The destructor calls exit even after an explicit Disconnect, hence two. The fixture's agent
    // outlives the link, so the record can still be read here.
    EXPECT_EQ(agent.count("exit()"), 2);
}

TEST_F(SecurityLinkTest, MissingAgentOrEntriesAreLoggedAndSkipped) {
    useConfig(securitySection);
    {
        kx2test::LogCapture log;
        kx2test::DialogAnswerer dialogs{rt::mrYes};
        TSecurityLink link("kx2nosuchagent.dll");
        EXPECT_FALSE(link.agentLoaded());
        EXPECT_TRUE(log.contains("Load DLL kx2nosuchagent.dllFailed!", zubLogInfo));
        link.initialSetting("SEC");
        // Connect reports true even with no agent loaded; the failure shows in the dialog, while
        // forwardMapping and Disconnect return false.
        EXPECT_TRUE(link.Connect());
        // No status entry reads as disconnected, so the user is asked at once.
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.lastText(), "Security Link Disconnected;\r\nDo you want to reconnect?");
        EXPECT_FALSE(link.forwardMapping("h", "1"));
        EXPECT_FALSE(link.Disconnect());
    }

    // This library lacks four of the entries the link looks up, but has the three that FakeAgent
    // itself needs.
    FakeAgent partial("kx2fakeostlinkpartial.dll");
    ASSERT_TRUE(partial.loaded());
    kx2test::LogCapture log;
    kx2test::DialogAnswerer dialogs{rt::mrNo};
    // Created after the log capture because the missing entries are reported during construction.
    TSecurityLink link("kx2fakeostlinkpartial.dll");
    EXPECT_TRUE(link.agentLoaded());
    const QStringList missing = log.texts(zubLogInfo).filter("not found in DLL");
    EXPECT_EQ(missing, (QStringList{"Function [zevor_ostlink_set_proxy_username] not found in DLL",
                                    "Function [zevor_ostlink_get_status] not found in DLL",
                                    "Function [zevor_ostlink_port_forward] not found in DLL",
                                    "Function [zevor_ostlink_exit] not found in DLL"}));
    link.initialSetting("SEC");
    link.useProxy = true;
    partial.reset(TSecurityLink::stLinked);
    link.Connect();
    // A missing entry is passed over and the sequence goes on: the proxy user name is absent, yet
    // the proxy password and the link call still follow.
    EXPECT_EQ(
        partial.calls(),
        (QStringList{"reset()", "initialize(25000)", "set_server(10.1.2.3:4433)",
                     "set_username(alice)", "set_passwd(s3cret)",
                     "set_proxy(http,192.168.0.9:3128)", "set_proxy_password(pp)", "link(2,1)"}));
    // The agent was set to linked, but without a status entry that cannot be read, so the user is
    // asked all the same.
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_FALSE(link.forwardMapping("h", "1"));
}

TEST_F(SecurityLinkTest, SettingsFallBackToTheirDefaults) {
    useConfig("[SEC]\nhost=h\nTimeOut=\nShellMode=x\nCheckStatusInterval=soon\nIsUseProxy=Y\n");
    TSecurityLink link("kx2fakeostlink.dll");
    kx2test::LogCapture log;

    link.initialSetting("NOSUCH");
    EXPECT_TRUE(log.contains("Cannot find section NOSUCH in configuration file", zubLogInfo));
    EXPECT_TRUE(link.host.isEmpty());

    // Starts from a value that is neither the default nor in the file, so the 0 below proves that
    // the unreadable "x" was replaced and not merely ignored.
    link.shellMode = 7;
    link.initialSetting("SEC");
    EXPECT_EQ(link.host, "h");
    EXPECT_EQ(link.timeOut, "40000");
    EXPECT_EQ(link.shellMode, 0);
    EXPECT_EQ(link.checkStatusInterval, 1000);
    EXPECT_TRUE(link.useProxy);
}

TEST_F(SecurityLinkTest, AnIntervalOfZeroOrLessWatchesAtTheDefaultPace) {
    for (const char* interval : {"0", "-5"}) {
        SCOPED_TRACE(interval);
        // Works on a copy, since replace changes the array in place and the section is shared by
        // the tests.
        useConfig(
            QByteArray(securitySection)
                .replace("CheckStatusInterval=500", QByteArray("CheckStatusInterval=") + interval));
        TSecurityLink link("kx2fakeostlink.dll");
        link.initialSetting("SEC");
        agent.reset(TSecurityLink::stLinked);
        kx2test::DialogAnswerer dialogs;
        ASSERT_TRUE(link.Connect());
        EXPECT_EQ(link.statusTimer.interval(), 1000);
        // One status query at connect, then one a second; never a busy loop.
        clock.advance(999);
        EXPECT_EQ(agent.count("get_status()"), 1);
        clock.advance(1);
        EXPECT_EQ(agent.count("get_status()"), 2);
    }
}

}  // namespace
