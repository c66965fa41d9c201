#include "SimAccountModel.h"

#include "Account.h"
#include "AccountTestSupport.h"
#include "MarketTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Simulation items come from an account-data feed the test fills.
class SimModelForTest : public TSimAccountModel {
public:
    explicit SimModelForTest(TsubMgr* feed) : m_feed(feed) {}
    TsubMgr* ManagerOf(const QString&) const override { return m_feed; }

private:
    TsubMgr* m_feed;
};

class SimAccounts : public ::testing::Test {
protected:
    explicit SimAccounts(const QByteArray& clientApp = {}) : accounts(clientApp) {
        for (const char* id : {"A", "B"}) {
            TAccount* a = accounts.model->add(id);
            a->SetCashBalance(100);
            a->PL = 5;
        }
    }
    bool listens(const QString& item) const {
        const TsubItem* found = feed.manager.findItem(item);
        return found && found->listenerCount() > 0;
    }
    accounttest::AccountEnvironment accounts;
    OfflineMarketFeed feed;
};

class SimAccountsAll : public SimAccounts {
protected:
    SimAccountsAll() : SimAccounts("JustSubscribeCurrentAcct=N\n") {}
};

TEST_F(SimAccountsAll, EveryAccountAskedForStaysSubscribed) {
    SimModelForTest sim(&feed.manager);
    EXPECT_FALSE(sim.JustCurrent());
    ASSERT_NE(sim.GetAccountInfo("A"), nullptr);
    ASSERT_NE(sim.GetAccountInfo("B"), nullptr);
    EXPECT_TRUE(listens("ACCTSIM_A"));
    EXPECT_TRUE(listens("ACCTSIM_B"));
}

TEST_F(SimAccounts, JustTheCurrentAccountIsSubscribed) {
    SimModelForTest sim(&feed.manager);
    sim.GetAccountInfo("A");
    EXPECT_TRUE(listens("ACCTSIM_A"));
    sim.GetAccountInfo("B");
    EXPECT_FALSE(listens("ACCTSIM_A"));
    EXPECT_TRUE(listens("ACCTSIM_B"));
    EXPECT_EQ(sim.CurrentAccount(), "B");
    sim.GetAccountInfo("B");
    EXPECT_EQ(feed.manager.findItem("ACCTSIM_B")->listenerCount(), 1);
    // Ids no account can have, and accounts the live model does not know.
    EXPECT_EQ(sim.GetAccountInfo("A%"), nullptr);
    EXPECT_EQ(sim.GetAccountInfo(""), nullptr);
    EXPECT_EQ(sim.GetAccountInfo("Z"), nullptr);
    EXPECT_EQ(sim.Accounts.Count(), 2);
}

TEST_F(SimAccounts, ItemDataStartsFromTheLiveAccount) {
    SimModelForTest sim(&feed.manager);
    int events = 0;
    sim.RegisterCallback([&](TObjectRef, TObjectRef) { ++events; }, this);
    TAccount* a = sim.GetAccountInfo("A");
    // Not live yet: nothing changes.
    feed.manager.findItem("ACCTSIM_A")->state = 3;
    sim.OnAccountData(feed.manager.findItem("ACCTSIM_A"));
    EXPECT_EQ(events, 0);
    feed.image("ACCTSIM_A", "10|A|13|U9|455|BK1|607|40|");
    EXPECT_EQ(events, 1);
    EXPECT_DOUBLE_EQ(a->PL, 40);
    // Without 1503 the net equity is the simulated P&L plus the cash balance.
    EXPECT_DOUBLE_EQ(a->NetEquity, 140);
    EXPECT_EQ(a->SimUserID, "U9");
    EXPECT_EQ(a->SimBasketID, "BK1");
    feed.deliver("update|ACCTSIM_A|1503|999|");
    EXPECT_DOUBLE_EQ(a->NetEquity, 999);
    // The live account is never touched.
    EXPECT_DOUBLE_EQ(accounts.model->GetAccountInfo("A")->PL, 5);
}

TEST_F(SimAccounts, CurrencyItemsWaitForTheCurrencyList) {
    // One tradable currency: no currency items at all.
    SimModelForTest single(&feed.manager);
    single.GetAccountInfo("A");
    EXPECT_FALSE(listens("ACCTSIM_A_USD"));
    EXPECT_TRUE(single.PendingAccounts().isEmpty());

    accounts.multiCurrency("HKD,USD");
    TCurrencyProcessor::ResetInstance();
    SimModelForTest sim(&feed.manager);
    TSimAccountModel::SetInstance(&sim);
    // The currency model knows the base currency from the start.
    sim.GetAccountInfo("B");
    EXPECT_TRUE(listens("ACCTSIM_B_HKD"));
    TCurrencyProcessor::GetInstance().AddCurrency("USD");
    sim.SubscribeAcctMultiCurrencyInfo(&feed.manager, "B");
    feed.image("ACCTSIM_B_USD", "10|B|23|USD|607|12|156|30|");
    TMultiCurrencyData* usd = sim.Accounts.Get("B")->CurrencyList.Get("USD");
    ASSERT_NE(usd, nullptr);
    EXPECT_DOUBLE_EQ(usd->PL, 12);
    TSimAccountModel::SetInstance(nullptr);
}

}  // namespace
