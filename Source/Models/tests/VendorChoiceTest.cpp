/*
 * Measures the echo round trip of vendor servers and checks which one the price feed is moved to.
 * Real loopback sockets carry the traffic while a frozen clock supplies the time, so a test waits
 * for the echo to arrive, advances the clock, and then lets the server answer. AutoSelect compares
 * the results once the servers have answered or failed, moves the feed socket held by the
 * connection manager, stores the choice as a preference and announces it. A second timer then
 * drops the echo threads. The derived fixtures change the ini text to turn automatic choice off or
 * to send the echo through a tunnel.
 */
#include "VendorDDSNetworkModel.h"

#include "EnvVar.h"
#include "FrozenClock.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "LineServer.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TunnelSimulator.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "htcDriver.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>

#include <deque>

namespace {

// Vendor servers on loopback that take the echo line and answer only when the test says so,
// after it has moved the frozen clock on: the round trip is exactly the time moved.
class VendorChoiceTest : public ::testing::Test {
protected:
    // Builds a fresh set of singletons on an ini file in a temporary working directory. The text
    // from clientApp() lands at the end of the [CLIENT APP] section, so an override can add keys
    // to it or open a section of its own.
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", "[CLIENT APP]\nConnectionMode=I\n" + clientApp());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TKx2EventMgr::ResetInstance();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        TKx2ConnectionManager::SetInstance(std::make_unique<TKx2ConnectionManager>());
        TVendorDDSNetworkModel::SetInstance(std::make_unique<TVendorDDSNetworkModel>());
        model = TVendorDDSNetworkModel::GetInstance();
        model->RegisterCallback(this, [this](TObjectRef event, TObjectRef) {
            TPingInfo* info = event.as<TPingInfo>();
            // An event that is not a TPingInfo is kept as "?", so a wrong payload fails the
            // comparison of measured keys instead of vanishing.
            measured.push_back(info ? info->key : QStringLiteral("?"));
        });
        TKx2EventMgr::GetInstance()->RegisterChannelizedCallback(
            kx2cid::SWITCHSERVERUPDATE, [this](TObjectRef, TObjectRef) { ++switchEvents; }, this);
    }
    // Takes things down in the reverse of their set-up: the model first, then the feed sockets it
    // may switch, then the connection manager they are registered in. The old working directory is
    // restored before the member dir is destroyed.
    void TearDown() override {
        TVendorDDSNetworkModel::SetInstance(nullptr);
        feeds.clear();
        TKx2ConnectionManager::SetInstance(nullptr);
        TGlobalSelection::SetInstance(nullptr);
        TKx2EventMgr::ResetInstance();
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // Called from SetUp and not from a constructor, so an override is in effect and may use
    // members of the derived fixture.
    virtual QByteArray clientApp() const { return QByteArray(); }

    testpeer::LineServer& addServer() {
        servers.emplace_back();
        EXPECT_TRUE(servers.back().listen());
        return servers.back();
    }
    // The feed socket the main window would have opened, connected to its own server.
    TSocketInstance* openFeed(const QString& name, TSocketInstance*& slot) {
        // The feed gets a server of its own, apart from the vendor servers, so a changed port
        // shows that a switch took place.
        testpeer::LineServer& feed = addServer();
        feeds.push_back(
            std::make_unique<TSocketInstance>("1", false, name, feed.port(), "127.0.0.1", name));
        TSocketInstance* socket = feeds.back().get();
        socket->AssignedSocket(
            TKx2ConnectionManager::GetZubServiceClient("127.0.0.1", feed.port(), false, false));
        socket->client()->Connect();
        EXPECT_TRUE(feed.waitForClients(1));
        // The slot is the connection manager's own pointer, passed by reference. The manager sees
        // the socket through it, while the feeds vector owns it.
        slot = socket;
        return socket;
    }
    // Targets are keyed by their place in the order of adding, as text: the first server added is
    // "0", the next "1".
    void add(const QString& market, const QString& name, testpeer::LineServer& server) {
        model->AddVendorDDS(market, name, server.port(), "127.0.0.1");
    }
    // Short wait for loops that must advance the clock between attempts; a full wait there would
    // hold up the polls that bring the echo.
    static bool gotEchoSoon(testpeer::LineServer& server) {
        return server.waitForLine(
            [](int, const QByteArray& line) { return line.startsWith("echo|33|"); }, 100);
    }
    static bool gotEcho(testpeer::LineServer& server) {
        return server.waitForLine(
            [](int, const QByteArray& line) { return line.startsWith("echo|33|"); });
    }
    // Answers the echo on the server and waits until the model has it.
    void answer(testpeer::LineServer& server, const QString& key) {
        // The values sent back are zeros, so the round trip can come from nothing but the model's
        // own clock readings. The key must already be listed, because the result of find() is used
        // unchecked.
        server.sendLineAll("echo|33|0|74|0|");
        ASSERT_TRUE(kx2test::waitUntil([&] { return model->Targets().find(key)->answered; }))
            << key.toStdString();
    }
    bool answered(const QString& key) const { return model->Targets().find(key)->answered; }
    int roundTrip(const QString& key) const { return model->Targets().find(key)->roundTrip; }
    QString preference(const char* key) const {
        return TUserConfigMgr::GetInstance().GetStrValue("Preference", key);
    }

    kx2test::TempDir dir;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    // 10:00 is 36,000,000 ms after midnight, the send time that the log line in the first test
    // shows.
    kx2test::FrozenClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    // A deque, because addServer hands out references: adding at the end of a deque leaves them
    // valid, where a growing vector would move its elements.
    std::deque<testpeer::LineServer> servers;
    std::vector<std::unique_ptr<TSocketInstance>> feeds;
    TVendorDDSNetworkModel* model = nullptr;
    std::vector<QString> measured;
    int switchEvents = 0;
    QString m_oldCurrent;
};

// Checks the whole course of an automatic choice: measuring, the log line, closing of the echo
// connections, the switch, and the clean-up.
TEST_F(VendorChoiceTest, FastestOfThreeWinsAndTheFeedMovesThere) {
    TSocketInstance* feed =
        openFeed("STOCKPRCDDS", TKx2ConnectionManager::GetInstance()->STOCKPRCDDS);
    testpeer::LineServer& a = addServer();
    testpeer::LineServer& b = addServer();
    testpeer::LineServer& c = addServer();
    add("SEHK", "A", a);
    add("SEHK", "B", b);
    add("SEHK", "C", c);
    // Called before any server has answered, so it cannot decide yet and starts the choice timer
    // instead.
    model->AutoSelect();
    EXPECT_TRUE(model->ChoiceTimer().isActive());
    // Each echo must have left before the clock moves; one sent after the advance would measure
    // too short a time.
    for (testpeer::LineServer* s : {&a, &b, &c})
        ASSERT_TRUE(gotEcho(*s));
    // The echo carries seconds since the epoch in both fields, while the round trip is measured in
    // milliseconds.
    const QByteArray seconds = QByteArray::number(clock.now().toSecsSinceEpoch());
    EXPECT_EQ(a.allLines().value(0), "echo|33|" + seconds + "|74|" + seconds + "|");

    kx2test::LogCapture log;
    // B and C answer after 12 ms, A after 12 + 18 = 30 ms. The answers arrive in the order 1, 2,
    // 0, which is also the order of the callbacks.
    clock.advance(12);
    answer(b, "1");
    answer(c, "2");
    clock.advance(18);
    answer(a, "0");
    EXPECT_EQ(roundTrip("0"), 30);
    EXPECT_EQ(roundTrip("1"), 12);
    EXPECT_EQ(roundTrip("2"), 12);
    EXPECT_EQ(measured, (std::vector<QString>{"1", "2", "0"}));
    EXPECT_TRUE(log.contains("Vendor DDS B: Send: 36000000, Recv: 36000012, Diff: 12", zubLogInfo));
    // Every echo connection is closed once answered.
    for (testpeer::LineServer* s : {&a, &b, &c})
        EXPECT_TRUE(s->waitForDisconnect(1));
    // The client object is released separately from the disconnect the server sees, so its going
    // is waited for too.
    EXPECT_TRUE(kx2test::waitUntil([&] {
        for (int i = 0; i < 3; ++i) {
            if (model->Targets().at(i)->echoThread->echoClient())
                return false;
        }
        return true;
    }));

    TObjectRef selectedDuringSwitch;
    TGlobalSelection::GetInstance().RegisterChannelizedCallback(
        "13000",
        [&](TObjectRef event, TObjectRef) {
            // Keeps the first event alone. Channel 13000 names the feed while it moves and the
            // model afterwards, so storing later events would lose the value being checked.
            if (!selectedDuringSwitch)
                selectedDuringSwitch = event;
        },
        this);
    clock.advance(1000);  // the choice timer
    EXPECT_FALSE(model->ChoiceTimer().isActive());
    EXPECT_TRUE(model->CleanupTimer().isActive());
    EXPECT_EQ(feed->port, b.port());  // the first of the two fastest
    EXPECT_TRUE(b.waitForClients(1));
    EXPECT_EQ(preference("VendorStockSelected"), QStringLiteral("127.0.0.1:%1").arg(b.port()));
    EXPECT_TRUE(selectedDuringSwitch == TObjectRef(feed));
    EXPECT_TRUE(TGlobalSelection::GetInstance().GetPointerValue(13000) == TObjectRef(model));
    EXPECT_EQ(switchEvents, 1);

    // Clean-up frees the echo threads but leaves the targets in the list, so their results can
    // still be read.
    clock.advance(5000);  // the clean-up timer
    EXPECT_FALSE(model->CleanupTimer().isActive());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model->Targets().at(i)->echoThread, nullptr);
}

// A refused connection counts as an answer with the round trip 99999. The choice therefore need
// not wait for it, and a server that does answer, here after 300 ms, still beats it.
TEST_F(VendorChoiceTest, AFailedServerLosesToOneThatAnswers) {
    openFeed("STOCKPRCDDS", TKx2ConnectionManager::GetInstance()->STOCKPRCDDS);
    testpeer::LineServer& down = addServer();
    // The port is read before the close and then reused, so the address is well formed but nobody
    // listens on it.
    const quint16 downPort = down.port();
    down.close();
    testpeer::LineServer& slow = addServer();
    model->AddVendorDDS("SEHK", "Down", downPort, "127.0.0.1");
    add("SEHK", "Slow", slow);
    ASSERT_TRUE(kx2test::waitUntil([&] { return answered("0"); }));
    EXPECT_EQ(roundTrip("0"), 99999);
    ASSERT_TRUE(gotEcho(slow));
    clock.advance(300);
    answer(slow, "1");
    // Both targets have a result by now, so the choice is made inside this call without waiting
    // for the timer.
    model->AutoSelect();
    EXPECT_EQ(preference("VendorStockSelected"), QStringLiteral("127.0.0.1:%1").arg(slow.port()));
    EXPECT_EQ(TKx2ConnectionManager::GetInstance()->STOCKPRCDDS->port, slow.port());
}

// The round trips of both markets are compared together: F1 takes 5 ms and S1 takes 10 ms, so the
// futures feed moves. The stock feed stays where it was, although S1 is the fastest of its own
// market.
TEST_F(VendorChoiceTest, OnlyTheMarketOfTheOverallFastestIsSwitched) {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TSocketInstance* stock = openFeed("STOCKPRCDDS", manager->STOCKPRCDDS);
    TSocketInstance* futures = openFeed("FUTUREPRCDDS", manager->FUTUREPRCDDS);
    const int stockPort = stock->port;
    testpeer::LineServer& s1 = addServer();
    testpeer::LineServer& f1 = addServer();
    add("SEHK", "S1", s1);
    add("HKFE", "F1", f1);
    ASSERT_TRUE(gotEcho(s1));
    ASSERT_TRUE(gotEcho(f1));
    clock.advance(5);
    answer(f1, "1");
    clock.advance(5);
    answer(s1, "0");
    model->AutoSelect();
    EXPECT_EQ(futures->port, f1.port());
    EXPECT_EQ(stock->port, stockPort);
    EXPECT_EQ(preference("VendorFuturesSelected"), QStringLiteral("127.0.0.1:%1").arg(f1.port()));
    EXPECT_TRUE(preference("VendorStockSelected").isEmpty());
}

// With no feed socket opened there is nothing to move, so no preference is written and no event is
// fired. The clean-up timer starts all the same, as the echo threads still have to go.
TEST_F(VendorChoiceTest, WithoutTheFeedSocketNothingIsSwitchedOrSaved) {
    testpeer::LineServer& s1 = addServer();
    add("SEHK", "S1", s1);
    ASSERT_TRUE(gotEcho(s1));
    answer(s1, "0");
    model->AutoSelect();
    EXPECT_TRUE(model->CleanupTimer().isActive());
    EXPECT_TRUE(preference("VendorStockSelected").isEmpty());
    EXPECT_EQ(switchEvents, 0);
    EXPECT_EQ(roundTrip("0"), 0);  // the clock did not move
}

// From 23:59:59.990 to 00:00:00.010 is 20 ms. Subtracting times of day alone would give 10 -
// 86,399,990, a negative number that would win every comparison.
TEST_F(VendorChoiceTest, RoundTripAcrossMidnight) {
    clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 990)));
    testpeer::LineServer& s1 = addServer();
    add("SEHK", "S1", s1);
    ASSERT_TRUE(gotEcho(s1));
    clock.setNow(QDateTime(QDate(2026, 3, 3), QTime(0, 0, 0, 10)));
    answer(s1, "0");
    EXPECT_EQ(roundTrip("0"), 20);
}

// A server that accepts the echo connection and never answers.
TEST_F(VendorChoiceTest, ASilentServerTimesOutSoTheChoiceStillEnds) {
    TSocketInstance* feed =
        openFeed("STOCKPRCDDS", TKx2ConnectionManager::GetInstance()->STOCKPRCDDS);
    testpeer::LineServer& silent = addServer();
    testpeer::LineServer& good = addServer();
    add("SEHK", "Silent", silent);
    add("SEHK", "Good", good);
    // Started while both echoes are open, so the choice timer is running and the silent server is
    // what holds up the decision.
    model->AutoSelect();
    ASSERT_TRUE(gotEcho(silent));
    ASSERT_TRUE(gotEcho(good));
    clock.advance(40);
    answer(good, "1");
    // The silent server has now waited 40 ms plus the full time-out. It is marked as answered with
    // 99999, the same value as a refused connection, and its connection is closed.
    clock.advance(model->EchoTimeOut);
    EXPECT_TRUE(answered("0"));
    EXPECT_EQ(roundTrip("0"), 99999);
    EXPECT_TRUE(silent.waitForDisconnect(1));
    clock.advance(1000);  // the next tick of the choice timer decides
    EXPECT_FALSE(model->ChoiceTimer().isActive());
    EXPECT_EQ(feed->port, good.port());
    clock.advance(5000);
    EXPECT_FALSE(model->CleanupTimer().isActive());
}

// Same set-up with the automatic choice turned off in the ini file.
class VendorChoiceManualTest : public VendorChoiceTest {
protected:
    QByteArray clientApp() const override { return "AutoVendorDDS=N\n"; }
};

TEST_F(VendorChoiceManualTest, MeasuresAndReportsButSwitchesNothing) {
    TSocketInstance* feed =
        openFeed("STOCKPRCDDS", TKx2ConnectionManager::GetInstance()->STOCKPRCDDS);
    const int feedPort = feed->port;
    testpeer::LineServer& s1 = addServer();
    add("SEHK", "S1", s1);
    // With automatic choice off there is no decision to wait for, so the clean-up timer starts at
    // once. The answer below comes after 7 ms, well before the 5000 ms at which the echo threads
    // are dropped.
    model->AutoSelect();
    EXPECT_FALSE(model->ChoiceTimer().isActive());
    EXPECT_TRUE(model->CleanupTimer().isActive());
    ASSERT_TRUE(gotEcho(s1));
    clock.advance(7);
    answer(s1, "0");
    EXPECT_EQ(measured, std::vector<QString>{"0"});
    EXPECT_EQ(roundTrip("0"), 7);
    // Asked again with a finished measurement at hand, it still leaves the feed, the preference
    // and the listeners alone.
    model->AutoSelect();
    EXPECT_EQ(feed->port, feedPort);
    EXPECT_TRUE(preference("VendorStockSelected").isEmpty());
    EXPECT_EQ(switchEvents, 0);
    clock.advance(5000);
    EXPECT_EQ(model->Targets().at(0)->echoThread, nullptr);
}

// The user's pick: the server in use stays connected yet the pick is announced and stored; a
// second server takes the feed, unreported as a loss while it moves; a key of no listed
// SEHK or HKFE server changes nothing.
TEST_F(VendorChoiceManualTest, AChoiceByHandTakesOnlyAListedServerOfTheTwoMarkets) {
    TSocketInstance* feed =
        openFeed("STOCKPRCDDS", TKx2ConnectionManager::GetInstance()->STOCKPRCDDS);
    const int feedPort = feed->port;
    testpeer::LineServer& backup = addServer();
    model->AddVendorDDS("SEHK", "Main", feedPort, "127.0.0.1");  // key 0, the one in use
    add("SEHK", "Backup", backup);                                // key 1
    // Shares the port of Backup, so a refusal of key 2 can only be due to its market.
    add("SZSE", "Other", backup);                                 // key 2
    // Set to Y so that the test can see a refused pick leave it alone and an accepted one turn it
    // to N.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AutoVendorDDS", "Y");
    for (const char* key : {"", "9", "2"})
        EXPECT_FALSE(model->ChooseByHand(QLatin1String(key), this)) << key;
    EXPECT_EQ(feed->port, feedPort);
    EXPECT_EQ(switchEvents, 0);
    EXPECT_EQ(preference("AutoVendorDDS"), "Y");

    EXPECT_TRUE(model->ChooseByHand("0", this));
    // The port is already right, so the feed stays put, yet the event, the stored address and the
    // switch to manual choice follow as for any accepted pick.
    EXPECT_EQ(feed->port, feedPort);
    EXPECT_EQ(switchEvents, 1);
    EXPECT_EQ(preference("VendorStockSelected"), QStringLiteral("127.0.0.1:%1").arg(feedPort));
    EXPECT_EQ(preference("AutoVendorDDS"), "N");

    TObjectRef heldWhileMoving;
    TGlobalSelection::GetInstance().RegisterChannelizedCallback(
        "13000",
        [&](TObjectRef event, TObjectRef) {
            // The first event holds the feed, which marks it as moving; the later one replaces it
            // with the object that made the pick.
            if (!heldWhileMoving)
                heldWhileMoving = event;
        },
        this);
    kx2test::LogCapture log;
    EXPECT_TRUE(model->ChooseByHand("1", this));
    EXPECT_EQ(feed->port, backup.port());
    EXPECT_TRUE(backup.waitForClients(1));
    EXPECT_TRUE(heldWhileMoving == TObjectRef(feed));
    // The selection ends with the caller passed to ChooseByHand, where the automatic choice leaves
    // the model itself.
    EXPECT_TRUE(TGlobalSelection::GetInstance().GetPointerValue(13000) == TObjectRef(this));
    EXPECT_EQ(switchEvents, 2);
    EXPECT_EQ(preference("VendorStockSelected"), QStringLiteral("127.0.0.1:%1").arg(backup.port()));
    EXPECT_TRUE(log.contains(QStringLiteral("Change Host[STOCKPRCDDS] to 127.0.0.1:%1").arg(backup.port()), zubLogInfo));
}

// With the tunnel network type the echo travels through the HTTP tunnel.
class VendorChoiceTunnelTest : public VendorChoiceTest {
protected:
    QByteArray clientApp() const override {
        // The port is known here because tunnelUp has called listen() during construction, before
        // SetUp asks for this text.
        const QByteArray port = QByteArray::number(tunnel.port());
        return "[HTTPTUNNEL]\nproxyHost=127.0.0.1\nproxyPort=" + port +
               "\nTunnelHost=127.0.0.1\nTunnelPort=" + port + "\n";
    }
    void SetUp() override {
        VendorChoiceTest::SetUp();
        ThtcDriver::ResetInstance();
        // Set after the base SetUp, which installs a new TUserConfigMgr and would discard an
        // earlier value.
        TUserConfigMgr::GetInstance().NetworkType = "T";
    }
    void TearDown() override {
        // The base part goes first, so the model and its connections are gone before the driver is
        // reset.
        VendorChoiceTest::TearDown();
        ThtcDriver::ResetInstance();
    }

    // Both spellings are overridden, so a proxy set on the machine running the tests does not come
    // between driver and simulator.
    kx2test::EnvVar noProxy{"http_proxy", std::nullopt};
    kx2test::EnvVar noProxyUpper{"HTTP_PROXY", std::nullopt};
    testpeer::TunnelSimulator tunnel;
    // Declared after tunnel, since members are initialised in order of declaration and listen()
    // needs a constructed simulator.
    bool tunnelUp = tunnel.listen();
};

TEST_F(VendorChoiceTunnelTest, EchoGoesThroughTheTunnel) {
    ASSERT_TRUE(tunnelUp);
    testpeer::LineServer& vendor = addServer();
    kx2test::LogCapture log;
    add("SEHK", "Tunnelled", vendor);
    // Tunnel requests go out as the driver's clock-driven polls come due.
    for (int i = 0; i < 20 && !gotEchoSoon(vendor); ++i)
        clock.advance(500);
    // The loop may end without the echo; this full wait turns that into a failure and prints the
    // log to show how far the tunnel got.
    ASSERT_TRUE(gotEcho(vendor)) << log.texts().join("\n").toStdString();
    vendor.sendLineAll("echo|33|0|74|0|");
    // The answer comes back with the tunnel's next poll, which the clock drives.
    for (int i = 0; i < 20 && !answered("0"); ++i) {
        clock.advance(500);
        // A poll due on the frozen clock still needs real time to cross the sockets, hence a short
        // wait after each advance.
        kx2test::waitUntil([&] { return answered("0"); }, 200);
    }
    ASSERT_TRUE(answered("0"));
    // The exact value depends on how many 500 ms steps were needed, so only bounds are checked.
    // Two loops of 20 steps add at most 20,000 ms, so 99999 could come from a failed echo alone.
    EXPECT_GT(roundTrip("0"), 0);
    EXPECT_LT(roundTrip("0"), 99999);
}

}  // namespace
