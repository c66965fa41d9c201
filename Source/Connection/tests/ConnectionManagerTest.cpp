#include "Kx2ConnectionManager.h"

#include "EnvVar.h"
#include "Kx2ApplicationProfile.h"
#include "FakeSessionModel.h"
#include "Kx2BaseSessionModel.h"
#include "LineServer.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "WrappedZUBServiceClient.h"
#include "htcService.h"
#include "rtLibrary.h"
#include "zubIni.h"
#include "zubSecureClient.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// The fake login-assignment library's call counters (it is the same loaded copy).
int fakeCalls(int which) {
    static std::unique_ptr<rt::TLibrary> library = rt::TLibrary::Load("kx2fakeloginassign.dll");
    auto counter = library ? library->proc<int (*)(int)>("FakeLoginAssignCalls") : nullptr;
    return counter ? counter(which) : -1;
}
enum { InitCalls = 0, LookupCalls = 1, UnInitCalls = 2 };

// A working folder with zub.ini, the preference store and the profile (i-Mode unless a test
// says otherwise), and a logged-in session.
class ConnectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini",
                  "[CLIENT APP]\nConnectionMode=I\n"
                  "[PRICE]\nhost=127.0.0.1\nport=" +
                      QByteArray::number(server.port()) + "\n[NOHOST]\nport=1\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        session = new FakeSessionModel;
        session->setLogin("trader1", QString());
        session->setSession("SID-777", "U42", "TOKEN99");
        TKx2BaseSessionModel::SetInstance(std::unique_ptr<TKx2BaseSessionModel>(session));
    }
    void TearDown() override {
        TKx2ConnectionManager::SetInstance(nullptr);
        TKx2BaseSessionModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // A record with a direct client to the line server, attached and owned by the record.
    TSocketInstance* socketOn(TServerInstance* instance, const QString& service,
                              testpeer::LineServer& peer) {
        instance->AddNewServer(service, "127.0.0.1", false, false, service, peer.port());
        TSocketInstance* socket = instance->GetSocketInstance(service);
        socket->AssignedSocket(
            TKx2ConnectionManager::GetZubServiceClient("127.0.0.1", peer.port(), false, false));
        return socket;
    }

    kx2test::TempDir dir;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    testpeer::LineServer server;
    bool listening = server.listen();
    FakeSessionModel* session = nullptr;
    QString m_oldCurrent;
};

TEST_F(ConnectionManagerTest, InstanceIdsComeFromTheLibraryAndAreCachedEvenWhenEmpty) {
    kx2test::EnvVar table("KX2_FAKE_LOGINASSIGN", "U:alice=1;A:alice=2;A:ACC9=");
    const int initsBefore = fakeCalls(InitCalls);
    const int unInitsBefore = fakeCalls(UnInitCalls);
    {
        TKx2ConnectionManager manager;
        manager.LoadDLL("kx2fakeloginassign.dll");
        ASSERT_TRUE(manager.IsDLLLoaded());
        EXPECT_EQ(fakeCalls(InitCalls), initsBefore + 1);
        TServerInstance* one = manager.AddServerInstance("1");
        TServerInstance* two = manager.AddServerInstance("2");
        EXPECT_EQ(manager.AddServerInstance("1"), one);
        EXPECT_EQ(manager.GetServerInsCount(), 2);

        // The same text as a user and as an account are two keys.
        EXPECT_EQ(manager.GetServerInstanceByID("alice", false), one);
        EXPECT_EQ(manager.GetServerInstanceByID("alice", true), two);
        const int asked = fakeCalls(LookupCalls);
        EXPECT_EQ(manager.GetServerInstanceByID("alice", false), one);
        EXPECT_EQ(manager.GetServerInstanceByID("ACC9", true), nullptr);
        EXPECT_EQ(manager.GetServerInstanceByID("ACC9", true), nullptr);
        // Only the first question about ACC9 reached the library.
        EXPECT_EQ(fakeCalls(LookupCalls), asked + 1);

        // An id of an instance that does not exist gives none; a cached id wins.
        manager.AddZubId("bob", false, "7");
        EXPECT_EQ(manager.GetServerInstanceByID("bob", false), nullptr);
        manager.AddZubId("bob", false, "2");
        EXPECT_EQ(manager.GetServerInstanceByID("bob", false), two);
        EXPECT_EQ(TKx2ConnectionManager::MappingUserID("bob", true), "A_bob");
    }
    EXPECT_EQ(fakeCalls(UnInitCalls), unInitsBefore + 1);
}

TEST_F(ConnectionManagerTest, SupervisorListAndMissingOrIncompleteLibrary) {
    kx2test::EnvVar table("KX2_FAKE_LOGINASSIGN", "U:sup@1=1,2;U:sup=1");
    TKx2ConnectionManager manager;
    EXPECT_TRUE(manager.GetInstanceIDOfUser("sup", false).isEmpty());
    manager.LoadDLL("");
    manager.LoadDLL("kx2nosuchlibrary.dll");
    EXPECT_FALSE(manager.IsDLLLoaded());
    {
        kx2test::LogCapture log;
        manager.LoadDLL("rtTestLib.dll");  // loads, but has none of the three entries
        EXPECT_FALSE(manager.IsDLLLoaded());
        EXPECT_TRUE(log.contains("Load DLL Failed", zubLogInfo));
    }
    manager.LoadDLL("kx2fakeloginassign.dll");
    EXPECT_EQ(manager.GetInstanceIDOfUser("sup", false, 1), "1,2");
    EXPECT_EQ(manager.GetInstanceIDOfUser("sup", false, 0), "1");
    EXPECT_TRUE(manager.GetInstanceIDOfUser("", false).isEmpty());
}

TEST_F(ConnectionManagerTest, DBModeAsksForTheLoggedInUserUnlessSupervisor) {
    kx2test::EnvVar table("KX2_FAKE_LOGINASSIGN", "A:trader1=1;A:ACC5=2");
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    profile.Mode = 0;
    struct Case {
        bool supervisor;
        bool oldSettings;
        const char* expected;
    };
    const Case cases[] = {{false, false, "1"}, {true, false, "2"}, {true, true, "1"}};
    for (const Case& c : cases) {
        if (c.supervisor)
            session->grant({"SupervisorMode"});
        profile.OldSettings = c.oldSettings;
        TKx2ConnectionManager manager;
        manager.LoadDLL("kx2fakeloginassign.dll");
        manager.AddServerInstance("1");
        manager.AddServerInstance("2");
        TServerInstance* found = manager.GetServerInstanceByID("ACC5", true);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->instanceId, c.expected) << c.supervisor << c.oldSettings;
    }
}

TEST_F(ConnectionManagerTest, FactoriesFollowTheNetworkTypeAndTheSecureFlag) {
    TUserConfigMgr::GetInstance().NetworkType = "D";
    auto plain = TKx2ConnectionManager::GetZubServiceClient("10.0.0.1", 4000, true, false);
    EXPECT_NE(qobject_cast<TKx2ZubServiceClient*>(plain.get()), nullptr);
    EXPECT_EQ(plain->host, "10.0.0.1");
    EXPECT_EQ(plain->port, 4000);
    EXPECT_TRUE(plain->nodelay);
    EXPECT_FALSE(plain->GetActive());  // not connected by the factory

    auto secure = TKx2ConnectionManager::GetZubServiceClient("10.0.0.1", 4000, false, true);
    EXPECT_NE(qobject_cast<zubSecureClient*>(secure.get()), nullptr);
    auto sessionClient = TKx2ConnectionManager::GetZubServiceSession("10.0.0.1", 4001, false);
    EXPECT_NE(qobject_cast<TKx2zubServiceSession*>(sessionClient.get()), nullptr);

    auto fromSection = TKx2ConnectionManager::GetZubServiceClient("PRICE", false);
    EXPECT_NE(qobject_cast<TKx2ZubServiceClient*>(fromSection.get()), nullptr);
    EXPECT_EQ(fromSection->host, "127.0.0.1");
    EXPECT_EQ(fromSection->port, server.port());

    for (const char* section : {"NOHOST", "MISSING"}) {
        kx2test::LogCapture log;
        auto dummy = TKx2ConnectionManager::GetZubServiceClient(section, false);
        ASSERT_NE(qobject_cast<TKx2ZubServiceClient*>(dummy.get()), nullptr);
        EXPECT_EQ(dummy->host, "0.0.0.0");
        EXPECT_EQ(dummy->port, 0);
        EXPECT_TRUE(
            log.contains(QStringLiteral("Create Socket Error:%1,").arg(section), zubLogInfo))
            << section;
    }
}

TEST_F(ConnectionManagerTest, TunnelNetworkGivesTunnelConnectionsWithTheSecureFlag) {
    TUserConfigMgr::GetInstance().NetworkType = "t";
    for (bool secure : {false, true}) {
        auto byHost = TKx2ConnectionManager::GetZubServiceClient("10.0.0.1", 4000, false, secure);
        auto* service = qobject_cast<ThtcService*>(byHost.get());
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->GetMode(), ThtcService::Tunnel);
        EXPECT_EQ(service->secure, secure);
        EXPECT_EQ(service->port, 4000);

        auto bySection = TKx2ConnectionManager::GetZubServiceClient("PRICE", secure);
        service = qobject_cast<ThtcService*>(bySection.get());
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->GetMode(), ThtcService::Tunnel);
        EXPECT_EQ(service->secure, secure);
        EXPECT_EQ(service->port, server.port());
    }
    auto sessionService = TKx2ConnectionManager::GetZubServiceSession("10.0.0.1", 4001, false);
    auto* tunnelSession = qobject_cast<ThtcServiceSession*>(sessionService.get());
    ASSERT_NE(tunnelSession, nullptr);
    EXPECT_EQ(tunnelSession->GetMode(), ThtcService::Tunnel);
    EXPECT_FALSE(tunnelSession->GetActive());
}

TEST_F(ConnectionManagerTest, ConnectedStateCountsInstancesWithAnActiveSocket) {
    TKx2ConnectionManager manager;
    TSocketInstance* first = socketOn(manager.AddServerInstance("1"), "ITS", server);
    TSocketInstance* second = socketOn(manager.AddServerInstance("2"), "ITS", server);
    int state = 0;
    EXPECT_EQ(manager.GetConnectedState("ITS", state), "0 of 2 Connected");
    EXPECT_EQ(state, 2);
    first->client()->Connect();
    EXPECT_EQ(manager.GetConnectedState("ITS", state), "1 of 2 Connected");
    EXPECT_EQ(state, 1);
    second->client()->Connect();
    EXPECT_EQ(manager.GetConnectedState("ITS", state), "2 of 2 Connected");
    EXPECT_EQ(state, -1);
    // An instance without such a socket still counts in the total.
    manager.AddServerInstance("3");
    EXPECT_EQ(manager.GetConnectedState("ITS", state), "2 of 3 Connected");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(manager.GetConnectedState("", state), "");
    EXPECT_EQ(state, -1);
}

TEST_F(ConnectionManagerTest, SessionLineOnConnectHoldsOtherLinesUntilVerified) {
    struct Case {
        const char* service;
        QByteArray expected;
    };
    const Case cases[] = {
        {"ITS", "session|0|SID-777|13|U42|40|1|"},
        {"STOCKPRCDDS", "session|0|SID-777|13|U42|40|1|109|TOKEN99|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        testpeer::LineServer peer;
        ASSERT_TRUE(peer.listen());
        TKx2ConnectionManager manager;
        QList<TSocketInstance*> reported;
        manager.OnSocketStateChange = [&](TSocketInstance* s) { reported << s; };
        TServerInstance* instance = manager.AddServerInstance("1");
        TSocketInstance* socket = socketOn(instance, c.service, peer);
        socket->OnStateChange = [&](TSocketInstance* s) { manager.ProcessServerConnectEvent(s); };
        socket->SetIsNeedVerify(true);
        kx2test::LogCapture log;

        socket->client()->SendMessage("subscribe|1|");  // held: the link is not verified
        socket->client()->Connect();
        ASSERT_TRUE(peer.waitForLine(c.expected));
        EXPECT_TRUE(kx2test::waitUntil([&] { return socket->connected; }));
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported[0], socket);
        EXPECT_EQ(peer.allLines(), QList<QByteArray>{c.expected});

        peer.sendLineAll("verified|");
        ASSERT_TRUE(peer.waitForLine("subscribe|1|"));
        EXPECT_EQ(peer.allLines(), (QList<QByteArray>{c.expected, "subscribe|1|"}));

        // Neither the session id nor the token reaches the log.
        const QStringList lines = log.texts();
        const QString verify = lines.filter(">Verify(").value(0);
        EXPECT_TRUE(verify.endsWith(QStringLiteral(")|session|0|***|13|U42|40|1|") +
                                    (QByteArray(c.service) == "ITS" ? "" : "109|***|")))
            << verify.toStdString();
        EXPECT_FALSE(lines.join('\n').contains("SID-777"));
        EXPECT_FALSE(lines.join('\n').contains("TOKEN99"));

        peer.dropAll();
        EXPECT_TRUE(kx2test::waitUntil([&] { return !socket->connected; }));
        EXPECT_EQ(reported.size(), 2);
        TKx2ConnectionManager::FreeSocket(socket->client());
    }
}

TEST_F(ConnectionManagerTest, NoSessionLineWithoutVerifyOrForAnotherSocket) {
    TKx2ConnectionManager manager;
    TSocketInstance* socket = socketOn(manager.AddServerInstance("1"), "ORD", server);
    socket->client()->SendMessage("hello|");
    ASSERT_TRUE(server.waitForLine("hello|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return socket->connected; }));
    EXPECT_EQ(server.allLines(), QList<QByteArray>{"hello|"});

    // A connect report of a socket that is not the record's client is ignored.
    socket->connected = false;
    socket->SocketOnConnect(nullptr, true);
    EXPECT_FALSE(socket->connected);
    // Verify with an explicit session, but the flag off: nothing goes out.
    socket->Verify("S", "U");
    kx2test::processEventsFor(20);
    EXPECT_EQ(server.allLines().size(), 1);
    TKx2ConnectionManager::FreeSocket(socket->client());
}

TEST_F(ConnectionManagerTest, SwitchConnectionMovesOnlyWhenHostOrPortDiffers) {
    testpeer::LineServer other;
    ASSERT_TRUE(other.listen());
    TKx2ConnectionManager manager;
    TSocketInstance* socket = socketOn(manager.AddServerInstance("1"), "STOCKPRCDDS", server);
    socket->client()->Connect();
    ASSERT_TRUE(server.waitForClients(1));

    EXPECT_FALSE(manager.SwitchConnectionTo(nullptr, "127.0.0.1", other.port()));
    EXPECT_FALSE(manager.SwitchConnectionTo(socket, "", 0));
    EXPECT_FALSE(manager.SwitchConnectionTo(socket, "127.0.0.1", server.port()));
    EXPECT_EQ(server.acceptedCount(), 1);

    kx2test::LogCapture log;
    EXPECT_TRUE(manager.SwitchConnectionTo(socket, "", other.port()));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Change Host[STOCKPRCDDS] to 127.0.0.1:%1").arg(other.port()), zubLogInfo));
    EXPECT_EQ(socket->host, "127.0.0.1");
    EXPECT_EQ(socket->port, other.port());
    EXPECT_EQ(socket->serverName, "STOCKPRCDDS");
    ASSERT_TRUE(other.waitForClients(1));
    EXPECT_TRUE(server.waitForDisconnect(1));
    TKx2ConnectionManager::FreeSocket(socket->client());
}

TEST_F(ConnectionManagerTest, AddNewServerKeepsAnUnchangedSocketAndMovesAChangedOne) {
    testpeer::LineServer other;
    ASSERT_TRUE(other.listen());
    TServerInstance instance("1");
    instance.AddNewServer("", "127.0.0.1", true, false, "x", 1);
    EXPECT_EQ(instance.GetSocketCount(), 0);
    TSocketInstance* socket = socketOn(&instance, "PRCDDS", server);
    EXPECT_EQ(socket->instanceId, "1");
    socket->client()->Connect();
    ASSERT_TRUE(server.waitForClients(1));

    instance.AddNewServer("PRCDDS", "127.0.0.1", false, false, "PRCDDS", server.port());
    kx2test::processEventsFor(20);
    EXPECT_EQ(server.acceptedCount(), 1);
    EXPECT_TRUE(server.isConnected(1));

    // Only the display name changes: no reconnection.
    instance.AddNewServer("PRCDDS", "127.0.0.1", false, false, "Vendor B", server.port());
    EXPECT_EQ(socket->serverName, "Vendor B");
    kx2test::processEventsFor(20);
    EXPECT_TRUE(server.isConnected(1));

    instance.AddNewServer("PRCDDS", "127.0.0.1", false, false, "Vendor B", other.port());
    EXPECT_EQ(socket->client()->port, other.port());
    ASSERT_TRUE(other.waitForClients(1));
    EXPECT_TRUE(server.waitForDisconnect(1));
    EXPECT_EQ(instance.GetSocketCount(), 1);

    instance.DeleteServer("PRCDDS");
    EXPECT_TRUE(other.waitForDisconnect(1));
    EXPECT_FALSE(socket->client()->autoReconnect);
}

TEST_F(ConnectionManagerTest, FreeAllSocketClosesNamedAndInstanceSocketsForGood) {
    TKx2ConnectionManager manager;
    TSocketInstance* ord = socketOn(manager.AddServerInstance("1"), "ORD", server);
    TSocketInstance its("", false, "ITS", server.port(), "127.0.0.1", "ITS");
    its.AssignedSocket(
        TKx2ConnectionManager::GetZubServiceClient("127.0.0.1", server.port(), false, false));
    manager.ITS = &its;
    int lines = 0;
    ord->client()->OnMessage = [&](QObject*, const QByteArray&) { ++lines; };
    ord->client()->Connect();
    its.client()->Connect();
    ASSERT_TRUE(server.waitForClients(2));

    manager.FreeAllSocket();
    EXPECT_TRUE(kx2test::waitUntil([&] { return server.clientCount() == 0; }));
    for (TSocketInstance* socket : {ord, &its}) {
        zubServiceClient* client = socket->client();
        EXPECT_FALSE(client->autoReconnect);
        EXPECT_FALSE(client->keepAlive);
        EXPECT_FALSE(client->OnConnect);
        EXPECT_FALSE(client->OnMessage);
        EXPECT_FALSE(client->reconnectTimer.isActive());
    }
    EXPECT_EQ(lines, 0);
    manager.ITS = nullptr;
}

TEST_F(ConnectionManagerTest, SocketNameAndHostReachTheClient) {
    TSocketInstance socket("1", false, "A", server.port(), "127.0.0.1", "PRCDDS");
    auto client =
        TKx2ConnectionManager::GetZubServiceClient("127.0.0.1", server.port(), false, false);
    socket.AssignedSocket(client.get());
    socket.SetSocketName("STOCKPRCDDS");
    EXPECT_EQ(client->serviceName, "STOCKPRCDDS");
    socket.ChangeHost("127.0.0.2", "B", 9);
    EXPECT_EQ(client->host, "127.0.0.2");
    EXPECT_EQ(client->port, 9);
    EXPECT_EQ(socket.serverName, "B");
    socket.SetIsNeedVerify(true);
    EXPECT_TRUE(qobject_cast<TWrappedZUBServiceClient*>(client.get())->GetNeedVerify());
    EXPECT_FALSE(client->GetActive());  // moving does not reconnect by itself
}

}  // namespace
