// A supervisor's order lists against the simulated order distribution over loopback: the
// accounts followed on demand with their server lists, and the lines the server receives.
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "OrderDepthManager.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "TestFixtures.h"
#include "WaitUntil.h"
#include "kxSubMgr.h"
#include "sZUBOrderList.h"
#include "subItem.h"
#include "zubIni.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString account(int n) {
    return QStringLiteral("S%1").arg(n, 2, 10, QLatin1Char('0'));
}

class SupervisorLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        // A supervisor's accounts are looked up one by one.
        env.session->grant({QStringLiteral("SupervisorMode")});
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        instance = manager->AddServerInstance("ZUB01");
        instance->AddNewServer("ORDDDS", "127.0.0.1", false, true, "ORDDDS",
                               server.orddds().port());
        manager->AddZubId("U1", false, "ZUB01");
        for (int i = 1; i <= 12; ++i)
            manager->AddZubId(account(i), true, "ZUB01");
        manager->AddZubId("A1", true, "ZUB01");
        subMgr = kx2test::attachOrderDepthManager(instance);
    }
    void TearDown() override {
        TZUBOrderList::setInstance(nullptr);
        list.reset();
        subMgr.reset();
        TGlobalSelection::SetInstance(nullptr);
    }
    void connect() {
        TSocketInstance* socket = instance->GetSocketInstance("ORDDDS");
        socket->client()->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return socket->connected; }));
    }
    void makeList(const QByteArray& clientApp) {
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\n" + clientApp);
        zubIniReset();
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        list = std::make_unique<TsZUBOrderList>();
        TZUBOrderList::setInstance(list.get());
        list->LoadUserTable("U1", "");
    }
    bool received(const QByteArray& text) {
        return server.orddds().waitForLine(
            [&](int, const QByteArray& line) { return line.contains(text); }, 3000);
    }
    bool receivedNow(const QByteArray& text) {
        for (const QByteArray& line : server.orddds().allLines())
            if (line.contains(text))
                return true;
        return false;
    }

    ordertest::OrderEnvironment env;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    TServerInstance* instance = nullptr;
    std::unique_ptr<TkxSubMgr> subMgr;
    std::unique_ptr<TsZUBOrderList> list;
};

}  // namespace

TEST_F(SupervisorLists, AccountsWaitForTheConnectionAndTheExchanges) {
    makeList("RecentListCount=abc\n");
    EXPECT_EQ(list->RecentLimit(), 10);
    list->ORDN = false;
    // Selected while the connection is down: it waits.
    TGlobalSelection::GetInstance().setValue(10, account(1));
    EXPECT_EQ(list->WaitingAccounts(), QStringList{account(1)});
    EXPECT_TRUE(list->RecentAccounts().isEmpty());

    // The connection comes up: the user lists go out under the chosen name, and the waiting
    // account is followed once the exchange list has come.
    connect();
    list->subscribeUpdate("ZUB01");
    ASSERT_TRUE(received("ORD_U1"));
    EXPECT_FALSE(receivedNow("ORDN_U1"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !list->RecentAccounts().isEmpty(); }));
    EXPECT_EQ(list->RecentAccounts(), QStringList{account(1)});
    EXPECT_TRUE(list->WaitingAccounts().isEmpty());
    EXPECT_TRUE(received("ORDA_" + account(1).toLatin1()));
    EXPECT_TRUE(received("SUBORDER_HKEX"));
    EXPECT_TRUE(received("TRADE_HKEX"));

    // Selecting it again does nothing, not even a reload.
    const int lines = server.orddds().allLines().size();
    TGlobalSelection::GetInstance().setValue(10, QString());
    TGlobalSelection::GetInstance().setValue(10, account(1));
    EXPECT_EQ(list->RecentAccounts().size(), 1);
    EXPECT_EQ(server.orddds().allLines().size(), lines);
}

TEST_F(SupervisorLists, TheEleventhAccountClosesTheFirstsList) {
    makeList("");
    EXPECT_TRUE(list->ORDN);
    connect();
    list->subscribeUpdate("ZUB01");
    ASSERT_TRUE(received("ORDN_U1"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !list->KnownExchanges().isEmpty(); }));
    for (int i = 1; i <= 11; ++i)
        list->AddAccount(account(i));
    QStringList expected;
    for (int i = 2; i <= 11; ++i)
        expected << account(i);
    EXPECT_EQ(list->RecentAccounts(), expected);
    EXPECT_TRUE(received("close|#ORDA_S01|"));
    // The instance still serves followed accounts: its exchange items stay.
    EXPECT_TRUE(subMgr->findItem("SUBORDER_HKEX")->listenerCount() > 0);
    // Closing by name touches lists only: an item of that name sends nothing.
    const auto closesIn = [](const QList<QByteArray>& lines) {
        return std::count_if(lines.begin(), lines.end(),
                             [](const QByteArray& line) { return line.startsWith("close|"); });
    };
    const auto closes = closesIn(server.orddds().allLines());
    subMgr->CloseListByName("SUBORDER_HKEX");
    subMgr->CloseListByName("ORDA_NOBODY");
    // A later request on the same link marks where those two would have arrived.
    subMgr->listDataOf("ORDA_MARK", true);
    ASSERT_TRUE(received("ORDA_MARK"));
    EXPECT_EQ(closesIn(server.orddds().allLines()), closes);
}

TEST_F(SupervisorLists, RowsOfAccountsNobodyFollows) {
    makeList("");
    connect();
    list->subscribeUpdate("ZUB01");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !list->KnownExchanges().isEmpty(); }));
    list->firstData = false;
    list->AddAccount(QStringLiteral("A1"));
    struct Case {
        const char* account;
        const char* attr43;  // nullptr: not in the row
        bool taken;
    } cases[] = {
        {"A1", "0", true},      // followed
        {"B9", "0", false},     // a plain row of an account nobody follows
        {"B9", "2", true},      // not a plain row
        {"B9", nullptr, true},  // a missing attribute counts as not plain
    };
    int n = 0;
    for (const Case& c : cases) {
        TsubItem row;
        const QString number = QStringLiteral("X%1").arg(++n);
        row.setValue(7, number);
        row.setValue(6, QStringLiteral("O1"));
        row.setValue(10, QLatin1String(c.account));
        row.setValue(13, QStringLiteral("U9"));
        row.setValue(20, QStringLiteral("HKEX"));
        if (c.attr43)
            row.setValue(43, QLatin1String(c.attr43));
        list->OnSubOrderData(&row);
        EXPECT_EQ(list->getExchOrder(number) != nullptr, c.taken) << c.account << " " << n;
    }
}
