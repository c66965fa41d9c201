#include "AccountTestSupport.h"
#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "GlobalSelection.h"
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
    TCurrencyProcessor::GetInstance().AddCurrency(QStringLiteral("HKD"));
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

TEST_F(AccountFeed, EachAccountIsFollowedOnItsInstancesFeeds) {
    env.multiCurrency(QStringLiteral("HKD,USD"));
    TCurrencyProcessor::GetInstance().AddCurrency(QStringLiteral("USD"));
    env.model->SubscribeCutLoss = true;
    env.model->add(QStringLiteral("A1"));
    env.model->SubscribeAcctInfo(QString());
    EXPECT_TRUE(env.model->IsSubscribed("A1"));
    const auto opened = [](testpeer::LineServer& feed, const QByteArray& name) {
        return feed.waitForLine(
            [&](int, const QByteArray& line) { return line.startsWith("open|" + name + "|"); },
            3000);
    };
    // The account and cut-loss items on the order distribution, the account's currency
    // items on the account distribution.
    EXPECT_TRUE(opened(server.orddds(), "ACCT_A1"));
    EXPECT_TRUE(opened(server.orddds(), "cutloss_A1"));
    EXPECT_TRUE(opened(server.acctdds(), "ACCT_A1_USD"));
    EXPECT_TRUE(opened(server.acctdds(), "ACCTX_A1_USD"));
    for (const QByteArray& line : server.acctdds().allLines())
        EXPECT_FALSE(line.startsWith("open|ACCT_A1|")) << line.constData();
}

TEST_F(AccountFeed, NetEquityFallsBackToProfitAndCash) {
    TAccount* a = env.model->add(QStringLiteral("A1"));
    const struct {
        const char* pairs;
        double netEquity;
    } cases[] = {
        {"update|ACCT_A1|10|A1|607|100|156|50|", 150},         // no 1503: P/L plus cash
        {"update|ACCT_A1|10|A1|607|100|156|50|1503|70|", 70},  // given
        {"update|ACCT_A1|10|A1|1503|x|", 150},                 // not a number: P/L plus cash again
    };
    for (const auto& c : cases) {
        TAttrObject item;
        item.processCommand(c.pairs);
        env.model->AccountUpdate(&item);
        EXPECT_DOUBLE_EQ(a->NetEquity, c.netEquity) << c.pairs;
    }
}

TEST_F(AccountFeed, OnlyTheSelectedAndViewedAccountsAreFollowed) {
    TKx2ConnectionManager::GetInstance()->AddZubId("A2", true, "ZUB01");
    ASSERT_TRUE(env.model->SubscribeCurrentOnly);  // the default
    env.model->add(QStringLiteral("A1"));
    env.model->add(QStringLiteral("A2"));
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.setValue(10, QStringLiteral("A1"));
    EXPECT_TRUE(env.model->IsSubscribed("A1"));
    EXPECT_FALSE(env.model->IsSubscribed("A2"));
    // A view holds A1: selecting A2 keeps it.
    selection.AddListValue(10, QStringLiteral("A1"));
    selection.setValue(10, QStringLiteral("A2"));
    EXPECT_TRUE(env.model->IsSubscribed("A1"));
    EXPECT_TRUE(env.model->IsSubscribed("A2"));
    // Nobody holds A2: selecting A1 again lets it go.
    selection.setValue(10, QStringLiteral("A1"));
    EXPECT_FALSE(env.model->IsSubscribed("A2"));
    // The view lets A1 go, but it is the selected account.
    selection.RemoveListValue(10, QStringLiteral("A1"));
    EXPECT_TRUE(env.model->IsSubscribed("A1"));
    selection.setValue(10, QString());
}

TEST_F(AccountFeed, ACombinedMasterFollowsItsItemOnlyWhileShownCombined) {
    TKx2ConnectionManager::GetInstance()->AddZubId("F1", true, "ZUB01");
    TAccount* master = env.model->add(QStringLiteral("F1"));
    master->ClientClass = QStringLiteral("F");
    master->RoleType = 10;
    env.model->PVAllowAggregatedSubAcct = true;
    // A view shows F1 combined: its combined item is opened into the "Master_" copy.
    TGlobalSelection::GetInstance().AddListValue(4004, QStringLiteral("F1"));
    TAccount* combined = env.model->Accounts.Get("Master_F1");
    ASSERT_TRUE(combined);
    EXPECT_TRUE(server.orddds().waitForLine(
        [](int, const QByteArray& line) { return line.startsWith("open|ACCT_M*_F1|"); }, 3000));
    const struct {
        bool aggregated;
        double combinedCash, masterCash;
    } cases[] = {{false, 0, 0}, {true, 70, 0}};
    for (const auto& c : cases) {
        env.model->NeedAggregated = c.aggregated;
        TAttrObject item;
        item.key = QStringLiteral("ACCT_M*_F1");
        item.processCommand("update|ACCT_M*_F1|10|F1|156|70|");
        env.model->AccountUpdate(&item);
        EXPECT_DOUBLE_EQ(combined->CashBalance, c.combinedCash) << c.aggregated;
        EXPECT_DOUBLE_EQ(master->CashBalance, c.masterCash) << c.aggregated;
    }
    TGlobalSelection::GetInstance().RemoveListValue(4004, QStringLiteral("F1"));
    EXPECT_FALSE(env.model->IsSubscribed("Master_F1"));
}
