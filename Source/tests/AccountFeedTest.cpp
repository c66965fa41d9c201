#include "AccountTestSupport.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "OrderServerSimulator.h"
#include "TestFixtures.h"
#include "WaitUntil.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

namespace {

// DB-Mode over loopback: account A1's item is followed on instance ZUB01's "ORDDDS" and
// "ACCTDDS" feeds, and the simulated order server moves it with every fill.
class AccountFeed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        instance->AddNewServer("ORDDDS", "127.0.0.1", false, true, "ORDDDS",
                               server.orddds().port());
        instance->AddNewServer("ACCTDDS", "127.0.0.1", false, true, "ACCTDDS",
                               server.acctdds().port());
        instance->AddNewServer("ORD", "127.0.0.1", false, true, "ORD", server.ord().port());
        for (const char* key : {"U1", "A1"}) {
            manager->AddZubId(key, false, "ZUB01");
            manager->AddZubId(key, true, "ZUB01");
        }
        for (const char* service : {"ORDDDS", "ACCTDDS", "ORD"}) {
            TSocketInstance* socket = instance->GetSocketInstance(service);
            auto client =
                std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", socket->port, true);
            client->SetKeepAlive(false);
            socket->AssignedSocket(std::move(client));
            socket->client()->Connect();
        }
        for (const char* service : {"ORDDDS", "ACCTDDS"}) {
            managers.push_back(
                std::make_unique<TsubMgr>(instance->GetSocketInstance(service)->client()));
            TMsgSenderControl::GetInstance()->AddSubMgr(QStringLiteral("ZUB01_") + service,
                                                        managers.back().get());
        }
        ASSERT_TRUE(kx2test::waitUntil([&] {
            for (const char* service : {"ORDDDS", "ACCTDDS", "ORD"})
                if (!instance->GetSocketInstance(service)->client()->GetActive())
                    return false;
            return true;
        }));
    }
    void TearDown() override {
        env.model->UnsubscribeAcctInfo(true);
        managers.clear();
    }

    accounttest::AccountEnvironment env;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    std::vector<std::unique_ptr<TsubMgr>> managers;
};

}  // namespace

TEST_F(AccountFeed, AccountsMoveAsTheServerFillsOrders) {
    env.multiCurrency(QStringLiteral("HKD,USD"));
    TAccount* a = env.model->add(QStringLiteral("A1"));
    a->SetCashBalance(1);
    int changes = 0;
    TNotifyHandle h = env.model->Listen(
        [&](TObjectRef e, TObjectRef) { changes += e.as<TAccount>() == a; }, this);
    env.model->SubscribeAcctInfo(env.model->ItemPrefix);
    ASSERT_EQ(env.model->AccountManagers().size(), 2);
    // Each feed's first image arrives; from then on the items own the balances.
    ASSERT_TRUE(kx2test::waitUntil([&] { return changes >= 2; }));
    EXPECT_DOUBLE_EQ(a->CashBalance, 1);
    EXPECT_TRUE(a->LoadFlags & lfFromSubscription);

    // A market order fills at once: the cash pays for it on both feeds.
    ASSERT_TRUE(TMsgSenderControl::GetInstance()->HandleSendMessage(
        "add|13|U1|0|00005|10|A1|11|0|4|100|3|0|20|HKEX|", "A1", false, TMsgSenderControl::ORD));
    ASSERT_TRUE(kx2test::waitUntil([&] { return a->CashBalance < 0; }));
    EXPECT_DOUBLE_EQ(a->CashBalance, -6150);
    EXPECT_DOUBLE_EQ(a->MarketValue, 6150);
    EXPECT_DOUBLE_EQ(a->TradeLimit, -6150);
    EXPECT_DOUBLE_EQ(a->CurrencyList.Get("TOTAL")->CashBalance, -6150);
    EXPECT_EQ(server.account("A1").value(156), "-6150.00");

    // A sell brings it back.
    ASSERT_TRUE(TMsgSenderControl::GetInstance()->HandleSendMessage(
        "add|13|U1|0|00005|10|A1|11|1|4|100|3|0|20|HKEX|", "A1", false, TMsgSenderControl::ORD));
    ASSERT_TRUE(kx2test::waitUntil([&] { return a->CashBalance > -6150; }));
    EXPECT_DOUBLE_EQ(a->CashBalance, -6150 + 6145);
}
