// The i-Mode and AE-Mode models against the simulated order server on loopback: accounts,
// order lists, portfolio lists, simulated accounts and fee tables, each as the conversation
// the model holds with the server.
#include "AEAccountModel.h"
#include "AEPortfolioList.h"
#include "AEZubCharge.h"
#include "AlertServices.h"
#include "Alerter.h"
#include "AttrObject.h"
#include "ClientPortfolioClass.h"
#include "CurrencyProcessor.h"
#include "DialogAnswerer.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "LogCapture.h"
#include "OrderConfirmations.h"
#include "OrderReconcile.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "PriceClass.h"
#include "QuotedIdList.h"
#include "RiskManModel.h"
#include "TestDatabase.h"
#include "TestFixtures.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "ZUBCustomTables.h"
#include "comfeeCalculator.h"
#include "dbZubCharge.h"
#include "exchOrder.h"
#include "iAccountModel.h"
#include "iPortfolioList.h"
#include "iSimAccountModel.h"
#include "iZUBOrderList.h"
#include "orderITS.h"
#include "rtDatabase.h"
#include "subItem.h"
#include "zubOrder.h"
#include "zubServiceClient.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace {

// Rows the simulator answers beyond its shared fixture.
const QByteArray kServerModelRows =
    "query LoadCommissionNFee 10|U1|400|D|200|0.0025|201|100|202|0|205|0.001|206|0.000027|"
    "207|0.00002|208|2|209|100|\n"
    "query GetMoreAcctInfo 10|U1|13|U1|201|Chan Tai Man|11|1|12|F|202|21234567|203|91234567|"
    "206|0|\n"
    "query LoadCurrencyBal 10|U1|23|HKD|186|1000|156|1200|185|5000|203|800|205|1100|206|0|"
    "207|0|208|0|\n"
    "query LoadCurrencyBal 10|U1|23|USD|186|10|156|12|185|0|203|0|205|12|206|0|207|0|208|0|\n"
    "query LoadBODPosition 10|U1|0|00005|4|1000|39|0|470|0|115|60|326|0|\n"
    "query LoadBODPosition 10|U1|0|00700|4|200|39|0|470|0|115|300|326|0|\n"
    "query LoadBODPosition 10|U1|0|00011|4|300|39|0|470|0|115|120|326|0|\n"
    "query LoadUserAccounts 13|U2|10|B2|220|1|202|Chan|203|Peter Chan|204|1|210|5000|218|0|\n"
    "query LoadUserAccounts 13|U9|10|Z9|220|1|203|Not Mine|\n"
    "query LoadUserAccounts 13|ZZ|10|GONE|220|0|\n"
    "query LoadUserMembers 13|U1|201|U1,U2,U3|202|One,Two,Three|200|One|\n"
    "query LoadAcctShortCut 13|u1|10|A1|200|CTM|\n"
    "query LoadAcctShortCut 13|***|10|B2|200|WM|\n";

// User U1 with member users U2 and U3 against the simulated order server.
class ServerModels : public ::testing::Test {
protected:
    explicit ServerModels(int mode) : env(mode) {}

    void SetUp() override {
        ASSERT_TRUE(server.loadFixtureText(kServerModelRows));
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        server.sessionValid = [](const QString& user, const QString&) { return user == "U1"; };
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        profile->SetMemberList("U2\nU3");
        TUserProfile::setInstance(std::move(profile));
        TCurrencyProcessor::ResetInstance();
        // Selections and in-use counts of earlier tests do not carry over.
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        its = std::make_unique<orderITS>();
        orderITS::SetInstance(its.get());
        client =
            std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.its().port(), true);
        client->SetKeepAlive(false);
        its->attachClient(client.get(), TKx2ApplicationProfile::GetInstance().Mode == 2);
    }
    void TearDown() override {
        // The price items hold feed items of the order-server client and the feed.
        TPriceClass::ClearRegistry();
        TAccountModel::SetInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        zubCharge::SetInstance(nullptr);
        client.reset();
        orderITS::SetInstance(nullptr);
        its.reset();
        TUserProfile::setInstance(nullptr);
        TCurrencyProcessor::ResetInstance();
    }

    QList<QByteArray> sent(const QByteArray& prefix) {
        QList<QByteArray> lines;
        for (const QByteArray& l : server.its().allLines())
            if (l.startsWith(prefix))
                lines << l;
        return lines;
    }
    bool waitSent(const QByteArray& prefix) {
        return kx2test::waitUntil([&] { return !sent(prefix).isEmpty(); });
    }
    bool connectAndVerify() {
        client->Connect();
        return kx2test::waitUntil([&] { return its->Verified; });
    }

    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    // Static images of the symbols; the price items hold them until TearDown.
    OfflineMarketFeed feed;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    std::unique_ptr<orderITS> its;
    std::unique_ptr<zubServiceClient> client;
};

class IModeModels : public ServerModels {
protected:
    IModeModels() : ServerModels(1) {}
};
class AEModeModels : public ServerModels {
protected:
    AEModeModels() : ServerModels(2) {}
};

// An attribute row as the order server sends it.
std::unique_ptr<TAttrObject> serverRow(const QByteArray& pairs) {
    auto attrs = std::make_unique<TAttrObject>();
    attrs->processCommand("image|1|" + pairs);
    return attrs;
}

}  // namespace

// --- fees ---

TEST_F(IModeModels, FeesLoadForTheOwnAccountAndPriceSampleOrders) {
    feed.staticImage("00005", "22|1|23|HKD|");
    AEZubCharge charge;
    charge.UseOperatorFlag = true;
    zubCharge::SetInstance(&charge);
    ASSERT_TRUE(connectAndVerify());
    charge.LoadAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return charge.CommissionCount() == 1; }));
    EXPECT_EQ(sent("ITS|customquery|457|LoadCommissionNFee|"),
              QList<QByteArray>{"ITS|customquery|457|LoadCommissionNFee|13||10|U1|"});

    // Hand-worked: 0.25% commission with a 100 minimum, 0.1% stamp duty rounded up to the
    // dollar, 0.0027% levy to the cent, 0.002% CCASS within 2 and 100.
    struct Case {
        double value, commission, stamp, levy, ccass, netFee;
    } cases[] = {
        {10000, 100, 10, 0.27, 2, 12.27},
        {100000, 250, 100, 2.70, 2, 104.70},
        {1234567, 3086.42, 1235, 33.33, 24.69, 1293.02},
        {20000000, 50000, 20000, 540, 100, 20640},
    };
    TcomfeeCalculator calculator;
    for (const Case& c : cases) {
        TzubOrder order;
        order.symbol = "00005";
        order.account = "U1";
        order.orderSource = "D";
        order.exchange = "SEHK";
        order.status = 3;
        zubFee fee;
        calculator.CalcOrderFee(order, fee, c.value, -1, -1, true);
        EXPECT_NEAR(fee.Commission, c.commission, 0.005) << c.value;
        EXPECT_DOUBLE_EQ(fee.StampDuty, c.stamp) << c.value;
        EXPECT_NEAR(fee.Levy, c.levy, 1e-9) << c.value;
        EXPECT_NEAR(fee.CCASS, c.ccass, 1e-9) << c.value;
        EXPECT_NEAR(fee.NetFee, c.netFee, 1e-9) << c.value;
    }
}

TEST_F(AEModeModels, FeesAskOnceForEveryMemberUserAndMergeReplies) {
    AEZubCharge charge;
    zubCharge::SetInstance(&charge);
    ASSERT_TRUE(connectAndVerify());
    charge.LoadAll();
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadCommissionNFee|"));
    EXPECT_EQ(sent("ITS|customquery|457|LoadCommissionNFee|"),
              QList<QByteArray>{"ITS|customquery|457|LoadCommissionNFee|13|U1,U2,U3|10||"});

    ASSERT_TRUE(kx2test::waitUntil([&] { return charge.CommissionCount() == 1; }));
    int fired = 0;
    TNotifyHandle handle = charge.RegisterFeeCallback(this, [&](TAttrObject*) { ++fired; });
    charge.OnFee(serverRow("10|NEW|200|0.5|").get());  // no row for the account: nothing made
    EXPECT_EQ(charge.CommissionCount(), 1);
    EXPECT_DOUBLE_EQ(charge.GetAcctFee("OTHER")->StampDuty.Rate, 0);
    charge.OnCommissionNFee(serverRow("10|A7|400|I|200|0.002|201|50|202|x|205|0.001|208|3|").get());
    ASSERT_NE(charge.FindCommission("A7", "I"), nullptr);
    EXPECT_DOUBLE_EQ(charge.FindCommission("A7", "I")->Maximum, 0);  // "x" reads as 0
    EXPECT_DOUBLE_EQ(charge.GetAcctFee("A7")->CCASS.Minimum, 3);
    charge.OnCommission(serverRow("10|A7|400|I|200|0.003|201|60|").get());
    EXPECT_DOUBLE_EQ(charge.FindCommission("A7", "I")->Rate, 0.003);
    EXPECT_EQ(fired, 3);
}

TEST(DBFees, TheProcedureFillsRowsAndAFailureIsLogged) {
    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    const QString aliasFile = env.dir.filePath("dbalias.ini");
    rt::TSession::Default().setConfigFile(aliasFile);
    {
        testpeer::TestDatabase db(env.dir.filePath("zub.db"));
        db.writeAlias(aliasFile, QStringLiteral("zubdata"));
        for (const char* flag : {"D", "I"})
            db.addRow("zub_CommissionNFee",
                      {{"account", "A1"},
                       {"user_no", "U1"},
                       {"operatorflag", flag},
                       {"commRate", 0.0025},
                       {"MinComm", 100},
                       {"MaxCommision", 0},
                       {"stampRate", flag == QLatin1String("D") ? 0.001 : 0.0013},
                       {"levyRate", 0.000027},
                       {"ccassRate", 0.00002},
                       {"ccassMin", 2},
                       {"ccassMax", 100}});
        db.addRow(
            "zub_CommissionNFee",
            {{"account", "B1"}, {"user_no", "U2"}, {"operatorflag", "D"}, {"commRate", 0.003}});
        dbZubCharge byAccount;
        byAccount.LoadAccountFees("A1");
        EXPECT_EQ(byAccount.CommissionCount(), 2);
        // One fee row per account, holding the last row read.
        EXPECT_DOUBLE_EQ(byAccount.GetAcctFee("A1")->StampDuty.Rate, 0.0013);
        dbZubCharge byUsers;
        byUsers.LoadUserFees("U1,U2");
        EXPECT_EQ(byUsers.CommissionCount(), 3);
        EXPECT_DOUBLE_EQ(byUsers.FindCommission("B1", "D")->Rate, 0.003);
    }
    TZubDM::ResetInstance();
    rt::TSession::Default().setConfigFile(env.dir.filePath("none.ini"));
    dbZubCharge unreachable;
    unreachable.LoadUserFees("U1");
    EXPECT_EQ(unreachable.CommissionCount(), 0);
    EXPECT_EQ(log.count("Cannot get Commission: "), 1);
    TZubDM::ResetInstance();
    rt::TSession::Default().setConfigFile(QString());
}

// --- i-Mode accounts ---

TEST_F(IModeModels, TheOwnAccountLoadsDetailsBalancesAndFollowsQueryAccount) {
    env.services.clientApp.insert("JustSubscribeCurrentAcct", "N");
    ASSERT_TRUE(connectAndVerify());
    TiAccountModel model;
    TAccountModel::SetInstance(&model);
    TAccount* own = model.Accounts.Get("U1");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->LoadFlags & lfDetailsLoaded);
    ASSERT_TRUE(kx2test::waitUntil([&] { return own->DisplayAcctName == "Chan Tai Man"; }));
    EXPECT_EQ(own->ClientClass, "F");
    EXPECT_EQ(own->MarginType, 1);

    // The currency balances follow the currency information.
    model.OnCurrencyInfoReceived();
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), "U1");
    // A "queryaccount" reply without an account id is the own account's.
    model.ApplyAccountInfo(serverRow("156|4321.5|").get());
    EXPECT_DOUBLE_EQ(own->CashBalance, 4321.5);

    struct Case {
        const char* pairs;
        int ratio;
    } ratios[] = {{"10|U1|4|3|", 3}, {"10|U1|4|x|", -1}, {"10|U1|4|-5|", -1}};
    for (const Case& c : ratios) {
        model.OnAccountMarginRatioRow(serverRow(c.pairs).get(), true);
        EXPECT_EQ(own->MarginRatio, c.ratio) << c.pairs;
    }
    // The own account never opens its ACCT_ item; its figures come with "queryaccount".
    model.SubscribeAccountData("U1");
    EXPECT_TRUE(sent("DDS|open|ACCT_U1|").isEmpty());
}

TEST_F(IModeModels, CustomBalanceRowsGiveTheCurrencyRecordsTheirLimit05) {
    TZUBCustomTableMgr::ResetInstance();
    TiAccountModel model;
    TAccountModel::SetInstance(&model);
    TAccount* own = model.Accounts.Get("U1");
    // Before the currency row: kept in the table and copied when the record is made.
    its->OnLoadCustomAccountBalance(serverRow("10|U1|23|HKD|200|1|204|55|").get());
    its->OnLoadCurrencyBal(serverRow("10|U1|23|HKD|186|7|156|8|").get(), true);
    ASSERT_NE(own->CurrencyList.Get("HKD"), nullptr);
    EXPECT_DOUBLE_EQ(own->CurrencyList.Get("HKD")->CustomBalance, 55);
    // After it: the held record takes the new figure at once.
    its->OnLoadCustomAccountBalance(serverRow("10|u1|23|hkd|204|66|").get());
    EXPECT_DOUBLE_EQ(own->CurrencyList.Get("HKD")->CustomBalance, 55);
    its->OnLoadCustomAccountBalance(serverRow("10|U1|23|HKD|204|66|").get());
    EXPECT_DOUBLE_EQ(own->CurrencyList.Get("HKD")->CustomBalance, 66);
    EXPECT_DOUBLE_EQ(TZUBCustomTableMgr::GetInstance().AccountBalance->GetItem("U1_HKD")->Limit05(),
                     66);
    TZUBCustomTableMgr::ResetInstance();
}

TEST_F(IModeModels, AMasterAggregateTakesTheCombinedItemsWhileAggregatedViewsShow) {
    ASSERT_TRUE(connectAndVerify());
    TiAccountModel model;
    TAccountModel::SetInstance(&model);
    model.PVAllowAggregatedSubAcct = true;
    TAccount* own = model.Accounts.Get("U1");
    // The details reply sets the role; the master's is set after it.
    ASSERT_TRUE(kx2test::waitUntil([&] { return own->DisplayAcctName == "Chan Tai Man"; }));
    own->RoleType = 10;
    own->ClientClass = "F";
    auto other = std::make_unique<TAccount>();
    other->AccountID = "M2";
    other->RoleType = 10;
    other->ClientClass = "X";
    model.Accounts.Add("M2", std::move(other));

    // The account views showing the master open its combined item once.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.AddListValue(4004, "U1");
    selection.AddListValue(4004, "U1");
    model.SubscribeMasterAccount("U1", true);
    selection.AddListValue(4004, "M2");
    TAccount* aggregate = model.Accounts.Get("Master_U1");
    ASSERT_NE(aggregate, nullptr);
    EXPECT_EQ(aggregate->ClientClass, "F");
    ASSERT_TRUE(waitSent("DDS|open|ACCT_M*_U1|"));
    EXPECT_EQ(sent("DDS|open|ACCT_M*_U1|").size(), 1);
    // A master of another class gets no aggregate and no combined item.
    EXPECT_EQ(model.Accounts.Get("Master_M2"), nullptr);
    EXPECT_TRUE(sent("DDS|open|ACCT_M*_M2|").isEmpty());

    // Combined figures are dropped until a view aggregates sub-accounts, then they fill the
    // aggregate and never the master's own record.
    auto combined = serverRow("10|U1|156|777|");
    combined->key = "ACCT_M*_U1";
    const double ownCash = own->CashBalance;
    model.ApplyAccountInfo(combined.get());
    EXPECT_DOUBLE_EQ(aggregate->CashBalance, 0);
    model.SetNeedAggregated(true);
    model.ApplyAccountInfo(combined.get());
    EXPECT_DOUBLE_EQ(aggregate->CashBalance, 777);
    EXPECT_DOUBLE_EQ(own->CashBalance, ownCash);

    selection.RemoveListValue(4004, "U1");
    EXPECT_TRUE(sent("DDS|close|ACCT_M*_U1|").isEmpty());  // still shown once
    selection.RemoveListValue(4004, "U1");
    ASSERT_TRUE(waitSent("DDS|close|ACCT_M*_U1|"));
}

TEST_F(AEModeModels, FollowingEveryAccountAViewShowingAMasterCombinedOpensItsCombinedItem) {
    // The margin monitor follows every account; its aggregated view marks the master.
    env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\nJustSubscribeCurrentAcct=N\n");
    zubIniReset();
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
    ASSERT_TRUE(connectAndVerify());
    TAEAccountModel model;
    TAccountModel::SetInstance(&model);
    ASSERT_FALSE(model.SelectionMode);
    auto master = std::make_unique<TAccount>();
    master->AccountID = "M1";
    master->UserID = "U1";
    master->RoleType = 10;
    master->ClientClass = "F";
    model.Accounts.Add("M1", std::move(master));
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.AddListValue(4004, "M1");
    ASSERT_NE(model.Accounts.Get("Master_M1"), nullptr);
    ASSERT_TRUE(waitSent("DDS|open|ACCT_M*_M1|"));
    selection.RemoveListValue(4004, "M1");
    ASSERT_TRUE(waitSent("DDS|close|ACCT_M*_M1|"));
}

TEST_F(IModeModels, ASelectionReleasesTheLastAccountUnlessItsShownMasterKeepsIt) {
    TiAccountModel model;
    TAccountModel::SetInstance(&model);
    const auto add = [&](const char* id, int role, const char* cls, const char* master) {
        auto account = std::make_unique<TAccount>();
        account->AccountID = id;
        account->RoleType = role;
        account->ClientClass = cls;
        account->MasterAccount = master;
        model.Accounts.Add(id, std::move(account));
    };
    add("M", 9, "F", "");
    add("S", 1, "F", "M");
    add("T", 1, "F", "NONE");
    add("P", 0, "", "");
    add("Q", 0, "F", "");
    model.SetNeedAggregated(true);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    struct Case {
        const char* first;
        bool masterInUse;
        bool kept;
    } cases[] = {
        {"S", false, false},  // its role-9 master is neither shown nor selected
        {"S", true, true},    // its master is in use
        {"T", false, false},  // its master is unknown
        {"Q", false, true},   // class "F" without a master stays
        {"P", false, false},  // any other class goes
    };
    for (const Case& c : cases) {
        if (c.masterInUse)
            selection.AddListValue(10, "M");
        selection.setValue(10, c.first);
        EXPECT_TRUE(model.Subscribed.contains(c.first)) << c.first;
        selection.setValue(10, "U1");
        EXPECT_EQ(model.Subscribed.contains(c.first), c.kept) << c.first << c.masterInUse;
        if (c.masterInUse)
            selection.RemoveListValue(10, "M");
        model.Subscribed.remove(c.first);
    }
    // A view's last reference to an account releases it.
    selection.AddListValue(10, "P");
    EXPECT_TRUE(model.Subscribed.contains("P"));
    selection.RemoveListValue(10, "P");
    EXPECT_FALSE(model.Subscribed.contains("P"));
}

TEST(RawNames, ANameHoldingABarSurvivesFromTheRawLine) {
    struct Case {
        const char* raw;
        const char* value;
        const char* name;
    } cases[] = {
        {"customquery|1/1|457|GetMoreAcctInfo|10|A1|201|Chan | Co|11|1|", "Chan ", "Chan | Co"},
        {"customquery|1/1|457|GetMoreAcctInfo|10|A1|201|Plain  |12|F|", "Plain  ", "Plain"},
    };
    for (const Case& c : cases) {
        TAttrObject attrs;
        attrs.setValue(201, c.value);
        EXPECT_EQ(TiAccountModel::RawAccountName(&attrs, c.raw), QByteArray(c.name)) << c.raw;
    }
}

// --- AE-Mode accounts ---

TEST_F(AEModeModels, AccountsLoadPerUserAndOneByOne) {
    ASSERT_TRUE(connectAndVerify());
    TAEAccountModel model;
    TAccountModel::SetInstance(&model);
    // Shortcuts of the user and the shared ones are asked once.
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadAcctShortCut|13|***|"));
    model.setCurrentUserID("U1");
    EXPECT_EQ(sent("ITS|customquery|457|LoadAcctShortCut|").size(), 2);

    int newAccounts = 0;
    TNotifyHandle handle = model.ListenChannel(
        CID_NEWACCOUNTLOADED, [&](TObjectRef, TObjectRef) { ++newAccounts; }, this);
    model.LoadAllUserAccounts(false, false, nullptr);
    model.LoadAllUserAccounts(false, false, nullptr);
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadUserAccounts|13|"));
    EXPECT_EQ(sent("ITS|customquery|457|LoadUserAccounts|13|"),
              QList<QByteArray>{"ITS|customquery|457|LoadUserAccounts|13|U1,U2,U3|10||"});
    ASSERT_TRUE(kx2test::waitUntil([&] { return model.Accounts.Contains("B2"); }));
    TAccount* b2 = model.Accounts.Get("B2");
    EXPECT_EQ(b2->UserID, "U2");
    EXPECT_EQ(b2->DisplayAcctName, "Peter Chan");
    EXPECT_DOUBLE_EQ(b2->CashBalance, 5000);
    EXPECT_EQ(newAccounts, 3);  // A1, A2 and B2

    // One by one: an unknown id is asked once; "ALLTOTAL" never.
    int missing = 0;
    TNotifyHandle hub = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::NOEXISTACCT, [&](TObjectRef, TObjectRef) { ++missing; }, this);
    EXPECT_EQ(model.GetAccountInfo("GONE"), nullptr);
    EXPECT_EQ(model.GetAccountInfo("GONE"), nullptr);
    EXPECT_EQ(model.GetAccountInfo("ALLTOTAL"), nullptr);
    ASSERT_TRUE(kx2test::waitUntil([&] { return missing == 1; }));
    EXPECT_EQ(sent("ITS|customquery|457|LoadUserAccounts|10|GONE|").size(), 1);
    EXPECT_TRUE(sent("ITS|customquery|457|LoadUserAccounts|10|ALLTOTAL|").isEmpty());
    EXPECT_FALSE(model.Accounts.Contains("GONE"));
}

TEST_F(AEModeModels, OnlyListedAccountsOfMemberUsersAreAccessible) {
    TAEAccountModel model;
    model.SetAccountIdList("B2, C3");
    // An account of a user who is not a member is closed and never filled.
    model.OnUserAccountsRow(serverRow("10|Z9|13|U9|203|Not Mine|").get(),
                            "customquery|1/1|457|LoadUserAccounts|10|Z9|13|U9|203|Not Mine|");
    EXPECT_TRUE(model.Accounts.Get("Z9")->DisplayAcctName.isEmpty());
    EXPECT_FALSE(model.UserAccounts.Contains("U9"));
    struct Case {
        const char* account;
        bool accessible;
    } cases[] = {{"B2", true}, {"C3", true}, {"Z9", false}, {"", false}, {"b2x", false}, {"D4", false}};
    for (const Case& c : cases)
        EXPECT_EQ(model.CanAccessAccount(c.account), c.accessible) << c.account;
    // An account a member user's rows loaded is reachable though the session did not list it.
    model.OnUserAccountsRow(serverRow("10|D4|13|U2|203|Member Client|").get(),
                            "customquery|1/1|457|LoadUserAccounts|10|D4|13|U2|203|Member Client|");
    EXPECT_TRUE(model.CanAccessAccount("D4"));
    // The account id list query takes only ids that cannot change its text.
    EXPECT_EQ(QuotedIdList({"U1", "U'2", "U,3", "U|4", " U5 "}), "'U1','U5'");
    EXPECT_EQ(QuotedIdList({}, "''"), "''");
}

// The session spells the login "U1" and the order server lists it as "u1": the explorer asks
// for the login's accounts and finds the ones the server filed under its spelling.
TEST_F(AEModeModels, AUsersAccountsAreFoundUnderEitherSpellingOfTheUser) {
    static_cast<TiUserProfile*>(TUserProfile::GetInstance())->SetMemberList("u1\nU2\nU3");
    TAEAccountModel model;
    model.OnUserAccountsRow(serverRow("10|A7|13|u1|203|Own Account|").get(), QByteArray());
    model.OnUserAccountsRow(serverRow("10|B2|13|U2|").get(), QByteArray());
    for (const char* user : {"U1", "u1"}) {
        const TRefList<TAccount>* own = model.GetUserAcctList(user);
        ASSERT_NE(own, nullptr) << user;
        ASSERT_EQ(own->Count(), 1) << user;
        EXPECT_EQ(own->At(0)->AccountID, "A7");
    }
    EXPECT_EQ(model.GetUserAcctList("u2")->At(0)->AccountID, "B2");
}

TEST_F(AEModeModels, ShortcutsOfTheServerReachTheModelAfterLogin) {
    ASSERT_TRUE(connectAndVerify());
    TAEAccountModel model;
    TAccountModel::SetInstance(&model);
    model.LoadAllUserAccounts(false, false, nullptr);
    // The server keeps user ids in any case; the login's own shortcut and the shared one.
    ASSERT_TRUE(kx2test::waitUntil([&] { return !model.GetShortcutAccount("U1", "WM", true).isEmpty(); }));
    EXPECT_EQ(model.GetShortcutAccount("U1", "WM", true), "B2");
    EXPECT_EQ(model.GetShortcutAccount("U1", "CTM", false), "A1");
    QString account;
    model.GetAccountIdByShortcut("U1", "CTM", account);
    EXPECT_EQ(account, "A1");
    TAccountModel::SetInstance(nullptr);
}

TEST_F(AEModeModels, SharedShortcutsChangeOnlyForAnAdministrator) {
    ASSERT_TRUE(connectAndVerify());
    TAEAccountModel model;
    model.OnAcctShortCutRow(serverRow("10|B2|13|***|200|PC|").get(), false);
    model.OnAcctShortCutRow(serverRow("10|C3|13|U1|200|CC|").get(), true);
    model.OnUserAccountsRow(serverRow("10|B2|13|U2|220|1|").get(), QByteArray());
    EXPECT_EQ(model.GetShortcutAccount("U1", "PC", true), "B2");
    EXPECT_EQ(model.GetShortcutAccount("U1", "PC", false), "");
    // Mapped to another account for this user: refused without a query.
    EXPECT_FALSE(model.UpdateAccountShortcut("U1", "B2", "CC"));

    model.RemoveAccountShortcut("U1", "B2");
    TUserProfile::GetInstance()->AdminUser = 1;
    model.OnAcctShortCutRow(serverRow("10|B2|13|***|200|PC|").get(), true);
    model.Accounts.Get("B2")->ShortCut = "PC";
    model.RemoveAccountShortcut("U1", "B2");
    ASSERT_TRUE(waitSent("ITS|customquery|457|UpdateAccountShortcut|"));
    EXPECT_EQ(sent("ITS|customquery|457|UpdateAccountShortcut|"),
              QList<QByteArray>{"ITS|customquery|457|UpdateAccountShortcut|13|***|10|B2|200||"});
}

TEST_F(AEModeModels, EachReplyEventHoldsTheLastModelMade) {
    TiAccountModel first;
    TAEAccountModel second;
    TAEPortfolioList portfolios;
    second.OnUserAccountsRow(serverRow("10|B2|13|U2|220|1|").get(), QByteArray());
    // The AE model made last receives the currency, account-end and group replies.
    its->OnLoadCurrencyBal(serverRow("10|B2|23|HKD|186|7|156|8|").get(), true);
    EXPECT_TRUE(second.CurrencyLoaded.contains("B2"));
    EXPECT_FALSE(first.CurrencyLoaded.contains("B2"));
    its->OnLoadZUBGroupMembers(serverRow("10|B2|13|GOLD|").get(), true);
    EXPECT_EQ(second.GroupNames, QStringList{"GOLD"});
    EXPECT_TRUE(first.GroupNames.isEmpty());
    int ended = 0;
    TNotifyHandle handle = second.ListenChannel(
        CID_CUSTOMQUERYEND, [&](TObjectRef, TObjectRef) { ++ended; }, this);
    its->OnUserAccountsLoaded(serverRow("10|B2|").get());
    EXPECT_EQ(ended, 1);
}

TEST_F(AEModeModels, RiskValueRowsSetTheirAccounts) {
    TAEAccountModel model;
    model.OnUserAccountsRow(serverRow("10|B2|13|U2|220|1|").get(), QByteArray());
    TAccount* b2 = model.Accounts.Get("B2");
    model.OnMarginFreezeRow(serverRow("10|B2|").get());
    model.OnMarginFreezeRow(serverRow("10|NONE|").get());
    EXPECT_TRUE(b2->GetIsMarginFreezeAcct());
    struct Case {
        const char* pairs;
        double credit, maxMargin;
        bool cutLoss;
    } cases[] = {
        {"201|10|202|B2|203|CreditLimit|204|5000|", 5000, 0, false},
        {"201|13|202|B2|203|CreditLimit|204|9|", 5000, 0, false},  // not an account value
        {"201|10|202|B2|203|CreditLimit|204|x|", 5000, 0, false},  // not a number
        {"201|10|202|B2|203|MaxMargin|204|70|", 5000, 70, false},
        {"201|10|202|B2|203|Other|204|1|", 5000, 70, false},
        {"201|10|202|B2|203|CutLossTrigger|", 5000, 70, true},
    };
    for (const Case& c : cases) {
        model.OnRiskManAttrValueRow(serverRow(c.pairs).get());
        EXPECT_DOUBLE_EQ(b2->CreditLimit2, c.credit) << c.pairs;
        EXPECT_DOUBLE_EQ(b2->MaxMargin, c.maxMargin) << c.pairs;
        EXPECT_EQ(b2->GetIsCutLossTrigger(), c.cutLoss) << c.pairs;
    }
}

TEST_F(AEModeModels, OpeningBalancesAskTheirRecordsOnceAndTakeThePlan) {
    ASSERT_TRUE(connectAndVerify());
    TAEAccountModel model;
    TAccountModel::SetInstance(&model);
    model.OnUserAccountsRow(serverRow("10|B2|13|U2|220|1|214|3|").get(), QByteArray());
    TAccount* b2 = model.Accounts.Get("B2");
    model.LoadCustomerOpenMultiplyBalanceList("B2");
    model.LoadCustomerOpenMultiplyBalanceList("B2");
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadCustomerOpenMultiplyBalance|"));
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadCustomerInvesID|"));
    for (const char* query :
         {"LoadCustomerOpenMultiplyBalance", "LoadCustomerPSL", "LoadCustomerInvesID"})
        EXPECT_EQ(sent(QByteArray("ITS|customquery|457|") + query + "|").size(), 1) << query;
    // Without a PSL record the plan is "A"; with one, the account's service plan.
    model.OnCustomerOpenMultiplyBalanceRow(serverRow("10|B2|23|HKD|200|100|201|x|").get(), true);
    EXPECT_EQ(b2->CustomerOpenMultiplyBalanceList.at("HKD")->Plan, "A");
    model.OnCustomerPSLRow(serverRow("10|B2|203|P2|").get());
    model.OnCustomerOpenMultiplyBalanceRow(serverRow("10|B2|23|USD|200|5|201|6|").get(), true);
    const auto& list = b2->CustomerOpenMultiplyBalanceList;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at("HKD")->Plan, "P2");  // the PSL row fills the held entries too
    EXPECT_EQ(list.at("USD")->Plan, "P2");
    EXPECT_EQ(list.at("USD")->MarginType, 3);
    EXPECT_DOUBLE_EQ(list.at("HKD")->Limit06, 100);
    EXPECT_DOUBLE_EQ(list.at("HKD")->Limit07, 0);
}

TEST_F(AEModeModels, BankRowsAndBindingChangesTakeTheirBankCodes) {
    TAEAccountModel model;
    model.OnUserAccountsRow(serverRow("10|B2|13|U2|220|1|").get(), QByteArray());
    model.OnBankAccountRow(
        serverRow("10|B2|5|1|200|HSBC|201|004|454|999|23|HKD|452|123-456|21|Chan|").get(), true);
    TsubItem binding;
    binding.processCommand("image|bindstat|10|B2|5|x|200|BOC|201|999|454|012|23|USD|");
    model.OnBindStatusData(&binding);
    const TAccount* b2 = model.Accounts.Get("B2");
    ASSERT_NE(b2->BankAccounts.Get("HSBC_004_HKD"), nullptr);
    EXPECT_EQ(b2->BankAccounts.Get("HSBC_004_HKD")->BankAC, "123-456");
    ASSERT_NE(b2->BankAccounts.Get("BOC_012_USD"), nullptr);
    EXPECT_EQ(b2->BankAccounts.Get("BOC_012_USD")->Status, 0);
}

TEST_F(AEModeModels, OverlappingFullSubscriptionsEndWithTheLastView) {
    ASSERT_TRUE(connectAndVerify());
    TAEAccountModel model;
    TAccountModel::SetInstance(&model);
    model.OnlineAppIDs = QStringList{"kx2"};
    model.SetAccountIdList("B2,C3,D4");
    for (const char* row : {"10|B2|13|U2|220|1|", "10|C3|13|U3|220|1|", "10|D4|13|U3|220|1|"})
        model.OnUserAccountsRow(serverRow(row).get(), QByteArray());
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.setValue(10, "B2");
    ASSERT_TRUE(model.SelectionMode);
    model.MarginFreezeRequest.Requested = true;
    model.CreditLimitRequest.Requested = true;

    model.BeginMonitorAllAccounts(true, true);
    model.BeginMonitorAllAccounts(false, false);
    EXPECT_FALSE(model.SelectionMode);
    EXPECT_EQ(model.Subscribed, (QSet<QString>{"B2", "C3", "D4"}));
    ASSERT_TRUE(waitSent("DDS|list|sessionmon_KX2_U3|"));
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadAllAcctRiskManAttrValueByUser|"));
    // Each requested load runs once, once per member user.
    EXPECT_EQ(sent("ITS|customquery|457|LoadMarginFreezeAcctByUser|").size(), 3);
    EXPECT_EQ(sent("ITS|customquery|457|LoadAllAcctRiskManAttrValueByUser|").size(), 3);
    EXPECT_TRUE(sent("ITS|customquery|457|LoadAllAcctRiskManAttrValueByUser|13|U1|200|MAM|"
                     "201|10|203|CreditLimit|")
                    .size() == 1);

    model.EndMonitorAllAccounts(true, false, false);
    EXPECT_FALSE(model.SelectionMode);
    EXPECT_EQ(model.Subscribed.size(), 3);
    model.EndMonitorAllAccounts(true, true, true);
    model.EndMonitorAllAccounts(true, true, true);  // no matching begin: nothing
    EXPECT_TRUE(model.SelectionMode);
    // Only the selected account stays open.
    EXPECT_EQ(model.Subscribed, QSet<QString>{"B2"});
    EXPECT_FALSE(model.CutLossSubscription);
    EXPECT_FALSE(selection.IsInDataList(4005, "U3"));
}

TEST_F(AEModeModels, SessionMonitorsAreCountedPerMemberUser) {
    TAEAccountModel model;
    model.OnlineAppIDs = QStringList{"KX2"};
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    model.SubscribeSessionMonitors();
    model.SubscribeSessionMonitors();
    model.UnsubscribeSessionMonitors();
    EXPECT_TRUE(selection.IsInDataList(4005, "U2"));
    model.UnsubscribeSessionMonitors();
    EXPECT_FALSE(selection.IsInDataList(4005, "U2"));

    // An account message of a user who is not a member closes the account's items.
    model.OnUserAccountsRow(serverRow("10|Z9|13|U9|220|1|").get(), QByteArray());
    model.Subscribed.insert("Z9");
    model.ApplyAccountInfo(serverRow("10|Z9|156|5|").get());
    EXPECT_FALSE(model.Subscribed.contains("Z9"));
    EXPECT_DOUBLE_EQ(model.Accounts.Get("Z9")->CashBalance, 0);
}

TEST_F(IModeModels, AnExchangeRefreshAsksItsRecordsAgainAndFilesTheRows) {
    ASSERT_TRUE(connectAndVerify());
    TiAccountModel accounts;
    TAccountModel::SetInstance(&accounts);
    TiZUBOrderList list;
    list.RefreshData({"HKEX"});
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadZUBTrades|"));
    EXPECT_EQ(sent("ITS|customquery|457|LoadOrders|"),
              QList<QByteArray>{"ITS|customquery|457|LoadOrders|10|U1|13||20|HKEX|"});
    its->OnLoadOrders(serverRow("6|O9|0|00005|10|U1|13|U1|11|0|5|1|4|100|3|60|20|HKEX|").get());
    EXPECT_NE(list.getOrderByOrderNum("O9"), nullptr);
}

// The order of a calculate-first placement carries the user the server's answer gave it; a
// server that gives none sends its record without tag 13. It is the logged-in user's.
TEST_F(IModeModels, AnOrderRecordWithoutItsUserIsTheLoggedInUsers) {
    TiZUBOrderList list;
    its->subscribeOrderByUser("U1");
    ASSERT_TRUE(connectAndVerify());
    ASSERT_TRUE(waitSent("DDS|list|ORD_U1|"));
    server.its().sendLineAll(
        "image|ORD_U1|6|O77|0|00005|10|U1|11|0|5|1|4|1200|3|60.4|20|HKEX|"
        "487|CalculateID=KX2_U1_0102003|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderByOrderNum("O77") != nullptr; }));
    EXPECT_EQ(list.getOrderByOrderNum("O77")->user, "U1");
    // One that names its user keeps it.
    server.its().sendLineAll("image|ORD_U1|6|O78|0|00005|10|U1|11|0|5|1|4|100|3|60|13|U2|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderByOrderNum("O78") != nullptr; }));
    EXPECT_EQ(list.getOrderByOrderNum("O78")->user, "U2");
}

// --- portfolio lists ---

TEST_F(IModeModels, BODRowsBuildThePortfolioAndReportOnce) {
    ASSERT_TRUE(connectAndVerify());
    TiAccountModel accounts;
    TAccountModel::SetInstance(&accounts);
    TiPortfolioList list;
    TPortfolioList::SetInstance(&list);
    int changes = 0, bod = 0;
    TNotifyHandle h1 =
        list.RegisterPortfolioCallback([&](TObjectRef, TObjectRef) { ++changes; }, this);
    TNotifyHandle h2 =
        list.RegisterBODPortfolioCallback([&](TObjectRef, TObjectRef) { ++bod; }, this);
    TPortfolioClass* portfolio = list.AddPortfolio("U1");
    ASSERT_NE(portfolio, nullptr);
    changes = 0;
    ASSERT_TRUE(kx2test::waitUntil([&] { return bod == 1; }));
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(list.BODReplyComplete);
    EXPECT_DOUBLE_EQ(portfolio->BODPositions.Get("00005")->Qty, 1000);

    // A second BOD row of a held symbol moves the combined row by the difference only.
    TPositionDataClass* combined = portfolio->Positions.Get("00005");
    ASSERT_NE(combined, nullptr);
    combined->Qty += 500;  // bought today
    list.OnBODPositionRow(serverRow("10|U1|0|00005|4|800|115|60|").get(), true);
    EXPECT_DOUBLE_EQ(combined->Qty, 1300);
    EXPECT_DOUBLE_EQ(combined->BODQty, 800);

    // Adding a held account keeps its portfolio and asks its BOD rows again; a list of two
    // ids changes nothing.
    const int asked = sent("ITS|customquery|457|LoadBODPosition|").size();
    EXPECT_EQ(list.AddPortfolio("U1"), portfolio);
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return sent("ITS|customquery|457|LoadBODPosition|").size() == asked + 1; }));
    list.AddPortfolios({"X1", "X2"});
    EXPECT_EQ(list.GetCount(), 1);
    list.AddPortfolios({"X1"});
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(AEModeModels, BODRowsOfOtherUsersAccountsAreIgnored) {
    TAEAccountModel accounts;
    TAccountModel::SetInstance(&accounts);
    accounts.OnUserAccountsRow(serverRow("10|B2|13|U2|220|1|").get(), QByteArray());
    accounts.OnUserAccountsRow(serverRow("10|Z9|13|U9|220|1|").get(), QByteArray());
    TAEPortfolioList list;
    list.OnBODPositionRow(serverRow("10|Z9|0|00005|4|100|").get(), false);
    list.OnBODPositionRow(serverRow("10|B2|0|00005|4|100|").get(), false);
    list.OnBODPositionRow(serverRow("10|NEW|0|00700|4|50|").get(), true);  // unknown: kept
    EXPECT_EQ(list.GetPortfolio("Z9"), nullptr);
    ASSERT_NE(list.GetPortfolio("B2"), nullptr);
    EXPECT_DOUBLE_EQ(list.GetPortfolio("B2")->BODPositions.Get("00005")->OwnEntryQty, 100);
    EXPECT_NE(list.GetPortfolio("NEW"), nullptr);

    // Loan contracts key on account, symbol and both flags; unreadable numbers are 0.
    list.OnLoanContractRow(serverRow("10|B2|0|00005|200| 1|201|2 |5|x|4|100|").get(), false);
    list.OnLoanContractRow(serverRow("10|B2|0|00005|200|1|201|2|5|3|4|150|").get(), true);
    ASSERT_EQ(list.GetPortfolio("B2")->LoanContracts->Count(), 1);
    const TLoanContractData* loan = list.GetPortfolio("B2")->LoanContracts->At(0);
    EXPECT_EQ(loan->Status, 3);
    EXPECT_DOUBLE_EQ(loan->LongQuantity, 150);
    EXPECT_EQ(loan->PFlag, 1);
}

// An executive's account picked after its fills came has its start of day asked for then: the
// reply, and any reply again, joins the day's rows once.
TEST_F(AEModeModels, ALateStartOfDayJoinsTheDaysFillsOnce) {
    TAEAccountModel accounts;
    TAccountModel::SetInstance(&accounts);
    TAEPortfolioList list;
    TPortfolioClass* portfolio = list.AddPortfolio("A1");
    ASSERT_NE(portfolio, nullptr);
    TPositionDataClass today;
    today.Key = "00005";
    today.Qty = 6000;
    portfolio->SetTradePosition(today);
    EXPECT_DOUBLE_EQ(portfolio->GetPosition("00005")->Qty, 6000);
    for (int reply = 0; reply < 2; ++reply) {
        list.ReloadAccountBOD("A1");
        list.OnBODPositionRow(serverRow("10|A1|0|00005|4|5000|115|57.8|").get(), true);
        EXPECT_DOUBLE_EQ(portfolio->GetPosition("00005")->Qty, 11000) << "reply " << reply;
    }
}

TEST_F(IModeModels, ClosingDatesListSymbolsPastTheirDate) {
    TRiskManModel risk;
    TRiskManModel::SetInstance(&risk);
    env.services.clientApp.insert("ClosingDateURL", "http://127.0.0.1:9/closing");
    QString opened;
    TiPortfolioList::OpenClosingDateView = [&](const QString& text) { opened = text; };
    struct Case {
        const char* symbol;
        const char* lastDay;  // attribute 134
        const char* closing;
        bool listed;
    } cases[] = {
        {"00005", "20260612", "2026-06-10", true},    // eight digits, two days after
        {"00700", "2026/06/10", "2026-06-10", true},  // the same day
        {"00011", "2026/06/09", "2026-06-10", false},
        {"00016", "bad", "2026-06-10", false},
    };
    {
        TiPortfolioList list;
        list.AddPortfolio("U1");
        for (const Case& c : cases) {
            feed.staticImage(c.symbol,
                             QByteArray("20|SEHK|29|") + c.symbol + "N|134|" + c.lastDay + "|");
            TRiskManRecord* record = risk.GetClosingDateRecord(c.symbol);
            record->Status = rmRecStatusTrue;
            record->Value = c.closing;
        }
        for (size_t i = 0; i < std::size(cases); ++i)
            list.OnBODPositionRow(
                serverRow(QByteArray("10|U1|0|") + cases[i].symbol + "|4|1|").get(),
                i + 1 == std::size(cases));
        EXPECT_FALSE(list.ClosingDateCheck);
    }
    // Each hit is the symbol and its short name (attribute 29).
    EXPECT_EQ(opened, "00005,00005N,00700,00700N");

    // Without a closing-date page nothing is checked or shown.
    env.services.clientApp.remove("ClosingDateURL");
    opened.clear();
    TiPortfolioList quiet;
    EXPECT_FALSE(quiet.ClosingDateCheck);
    TiPortfolioList::OpenClosingDateView = nullptr;
    TRiskManModel::SetInstance(nullptr);
}

// --- simulated accounts ---

TEST_F(IModeModels, SimulationItemsOpenThroughTheOrderServer) {
    ASSERT_TRUE(connectAndVerify());
    TiAccountModel live;
    TAccountModel::SetInstance(&live);
    live.OnMasterAccountsRow(serverRow("0|U1|10|S1|").get(), QByteArray());
    TiSimAccountModel sim;
    ASSERT_NE(sim.GetAccountInfo("S1"), nullptr);  // just-current: S1 is subscribed
    ASSERT_TRUE(waitSent("DDS|open|ACCTSIM_S1|"));
    ASSERT_NE(sim.GetAccountInfo("U1"), nullptr);  // U1 replaces S1
    ASSERT_TRUE(waitSent("DDS|close|ACCTSIM_S1|"));
    sim.UnsubscribeAcctInfo(true);
    ASSERT_TRUE(waitSent("DDS|close|ACCTSIM_U1|"));
    EXPECT_EQ(sent("DDS|close|ACCTSIM_S1|").size(), 1);  // never twice

    // Figures arrive on the order server's channel; an unknown account changes nothing.
    its->FireChannelizedEvent("CID_ACCOUNTSIMUPDATE", serverRow("10|U1|156|99|").get());
    EXPECT_DOUBLE_EQ(sim.Accounts.Get("U1")->CashBalance, 99);
    its->FireChannelizedEvent("CID_ACCOUNTCURRENCYSIMUPDATE", serverRow("10|NOPE|23|HKD|").get());
    EXPECT_FALSE(sim.Accounts.Contains("NOPE"));
}

// --- settlement instructions ---

TEST_F(IModeModels, ASettlementInstructionsReplyShowsItsReference) {
    ASSERT_TRUE(connectAndVerify());
    TiAlerter alerter;
    BindSettlementReplies(*its, alerter);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    its->SendPhysicalStockDeposit("U1", "00005", "1000");
    ASSERT_TRUE(kx2test::waitUntil([&] { return dialogs.count() > 0; }));
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Your Settlement has been received, and your Reference ID is: SI1"});
    ASSERT_EQ(server.settlements().size(), 1);
    EXPECT_EQ(server.settlements().first().value(158), "SD");
}

TEST(SimulationWithoutServer, SubscribingDoesNothing) {
    ordertest::OrderEnvironment env(1);
    TiSimAccountModel sim;
    sim.SubscribeAcctInfo(QString());
    sim.UnsubscribeAcctInfo(true);
    EXPECT_TRUE(sim.PendingAccounts().isEmpty());
}

// --- order lists ---

TEST_F(IModeModels, OrderListKeepsTheOwnRecordsAndDropsOtherAccounts) {
    struct Case {
        const char* customerType;
        const char* wave;
        bool kept;
    } cases[] = {{"G1", "TeMpLaTe", false}, {"G1", "WAVE", true}, {"R", "TEMPLATE", true}};
    for (const Case& c : cases) {
        env.services.clientApp.insert("CustomerType", c.customerType);
        TiZUBOrderList list;
        int newOrders = 0;
        list.RegisterUpdateNewOrder(this, [&](TObjectRef, TObjectRef) { ++newOrders; });
        for (int i = 0; i < 2; ++i) {
            auto order = std::make_unique<TzubOrder>();
            order->zubOrderNo = "O1";
            order->user = "U1";
            order->account = "U1";
            order->setWaveId(c.wave);
            list.OnOrderData(std::move(order));
        }
        EXPECT_EQ(list.getOrderCount(), c.kept ? 1 : 0) << c.customerType << " " << c.wave;
        EXPECT_EQ(newOrders, c.kept ? 1 : 0) << c.customerType << " " << c.wave;
        list.RemoveUpdateNewOrderCallback(this);
    }

    TiZUBOrderList list;
    QList<TzubTrade*> announced;
    TNotifyHandle all = list.ListenChannel(
        "ALLTRADE", [&](TObjectRef e, TObjectRef) { announced << e.as<TzubTrade>(); }, this);
    auto sub = std::make_unique<TexchOrder>();
    sub->orderNo = "E1";
    sub->zubOrderNo = "O9";
    sub->account = "OTHER";
    list.OnSubOrderData(std::move(sub));
    EXPECT_EQ(list.getExchOrderCount(), 0);
    auto trade = std::make_unique<TzubTrade>();
    trade->tradeNo = "T1";
    trade->account = "OTHER";
    trade->symbol = "00005";
    list.OnTradeData(std::move(trade));
    // Another account's fill is neither filed nor passed on, nor kept.
    EXPECT_EQ(list.getTradeCount(), 0);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(list.AnnouncedCount(), 0);
    // Nor is another account's order.
    auto foreign = std::make_unique<TzubOrder>();
    foreign->zubOrderNo = "O8";
    foreign->user = "U1";
    foreign->account = "P07";
    list.OnOrderData(std::move(foreign));
    EXPECT_EQ(list.getOrderByOrderNum("O8"), nullptr);
}

TEST_F(AEModeModels, TheFirstSubOrderLoadsTheMembersDayOnce) {
    ASSERT_TRUE(connectAndVerify());
    TAEZUBOrderList list;
    for (const char* user : {"U2", "U9"}) {
        auto sub = std::make_unique<TexchOrder>();
        sub->orderNo = QStringLiteral("E-") + user;
        sub->zubOrderNo = "O1";
        sub->user = user;
        list.OnSubOrderData(std::move(sub));
    }
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadUserTrades|"));
    EXPECT_EQ(sent("ITS|customquery|457|LoadUserSubOrders|"),
              QList<QByteArray>{
                  "ITS|customquery|457|LoadUserSubOrders|200|'U1','U2','U3'|201|'U1','U2','U3'|"});
    EXPECT_EQ(sent("ITS|customquery|457|LoadUserTrades|").size(), 1);
    EXPECT_NE(list.getExchOrder("E-U2"), nullptr);
    EXPECT_EQ(list.getExchOrder("E-U9"), nullptr);
}

// --- a trade of an order the client does not hold ---

namespace {

// The order list and the portfolios fed from the order server as the model set binds them; a
// trade for an order number the client holds no order for arrives, then, later, its order.
// The trade list, the book and the position agree at each step: the start of day's 1,000
// with the 300 bought, counted once.
template <class OrderList, class PortfolioList>
void expectATradeOfAnUnknownOrderMovesThePosition(testpeer::OrderServerSimulator& server,
                                                  const QString& account) {
    TiAccountModel accounts;
    TAccountModel::SetInstance(&accounts);
    OrderList list;
    PortfolioList portfolios;
    TPortfolioList::SetInstance(&portfolios);
    portfolios.CopyTrades = true;
    portfolios.SuppressExchOrderCallbacks = true;
    TNotifyHandle fed = list.Listen(
        [&](TObjectRef event, TObjectRef) {
            portfolios.OnOrder(event);
            portfolios.OnExchOrder(event);
            portfolios.OnTrade(event);
        },
        &portfolios);
    TPortfolioClass* portfolio = portfolios.AddPortfolio(account);
    ASSERT_NE(portfolio, nullptr);
    portfolios.OnBODPositionRow(
        serverRow(("10|" + account + "|0|00005|4|1000|115|60|").toLatin1()).get(), true);
    const auto position = [&] {
        const TPositionDataClass* row = portfolio->GetPosition("00005");
        return row ? row->Qty : 0.0;
    };
    ASSERT_DOUBLE_EQ(position(), 1000);

    const QByteArray pairs = "0|00005|10|" + account.toLatin1() + "|11|0|13|U1|20|HKEX|";
    server.its().sendLineAll("image|TRADE_HKEX|8|T79999|7|E79999|6|79999|5|3|4|300|3|60.45|33|"
                             "10:15:00|" +
                             pairs);
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getTradeByTradeNum("T79999") != nullptr; }));
    EXPECT_EQ(list.getOrderByOrderNum("79999"), nullptr);  // the book has no such order
    EXPECT_DOUBLE_EQ(list.getTradeByTradeNum("T79999")->fillQty, 300);
    EXPECT_DOUBLE_EQ(position(), 1300);

    // Its exchange order and its order come: the trade is counted with them, still once.
    server.its().sendLineAll("image|SUBORDER_HKEX|7|E79999|6|79999|5|3|4|300|3|60.45|34|300|" +
                             pairs);
    server.its().sendLineAll("image|ORD_U1|6|79999|5|3|4|300|3|60.45|34|300|" + pairs);
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderByOrderNum("79999") != nullptr; }));
    EXPECT_DOUBLE_EQ(list.getOrderByOrderNum("79999")->fillQty, 300);
    EXPECT_DOUBLE_EQ(position(), 1300);

    // A second trade that waits for its order and is then cancelled moves nothing.
    server.its().sendLineAll("image|TRADE_HKEX|8|T80000|7|E80000|6|80000|5|3|4|200|3|60.5|" +
                             pairs);
    ASSERT_TRUE(kx2test::waitUntil([&] { return position() == 1500; }));
    server.its().sendLineAll("image|TRADE_HKEX|8|T80000|7|E80000|6|80000|5|4|4|200|3|60.5|" +
                             pairs);
    ASSERT_TRUE(kx2test::waitUntil([&] { return position() == 1300; }));
    TPortfolioList::SetInstance(nullptr);
    TAccountModel::SetInstance(nullptr);
}

}  // namespace

TEST_F(IModeModels, ATradeOfAnOrderTheClientDoesNotHoldMovesThePositionOnce) {
    ASSERT_TRUE(connectAndVerify());
    expectATradeOfAnUnknownOrderMovesThePosition<TiZUBOrderList, TiPortfolioList>(server,
                                                                                  "U1");
}

TEST_F(AEModeModels, ATradeOfAnOrderTheClientDoesNotHoldMovesThePositionOnce) {
    ASSERT_TRUE(connectAndVerify());
    expectATradeOfAnUnknownOrderMovesThePosition<TAEZUBOrderList, TAEPortfolioList>(server,
                                                                                    "B2");
}

// --- figures that do not read ---

namespace {

// An order image whose quantity or price is not a number ("1O00", "60.4O"): a new order has
// no value for it, never 0; a held one keeps what it had; the order is marked until a line
// reads again.
template <class OrderList>
void expectAnUnreadableFigureKeepsItsValue(testpeer::OrderServerSimulator& server) {
    OrderList list;
    const QByteArray rest = "0|00005|10|U1|11|0|13|U1|20|HKEX|";
    server.its().sendLineAll("image|ORD_U1|6|O31|5|1|4|1O00|3|60.4|" + rest);
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderByOrderNum("O31") != nullptr; }));
    TzubOrder* fresh = list.getOrderByOrderNum("O31");
    EXPECT_TRUE(fresh->ShowsNoValue(4));
    EXPECT_FALSE(fresh->ShowsNoValue(3));
    EXPECT_DOUBLE_EQ(fresh->price, 60.4);
    EXPECT_EQ(fresh->UnreadableFiguresText(), "Qty [1O00]");

    server.its().sendLineAll("image|ORD_U1|6|O32|5|1|4|1000|3|60.4|" + rest);
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderByOrderNum("O32") != nullptr; }));
    server.its().sendLineAll("image|ORD_U1|6|O32|5|2|4|1O00|3|60.4O|" + rest);
    TzubOrder* held = list.getOrderByOrderNum("O32");
    ASSERT_TRUE(kx2test::waitUntil([&] { return held->status == 2; }));
    EXPECT_DOUBLE_EQ(held->qty, 1000);
    EXPECT_DOUBLE_EQ(held->price, 60.4);
    EXPECT_FALSE(held->ShowsNoValue(4));
    EXPECT_FALSE(held->ShowsNoValue(3));
    EXPECT_EQ(held->UnreadableFiguresText(), "Qty [1O00], Price [60.4O]");

    // The next line that reads clears the mark.
    server.its().sendLineAll("image|ORD_U1|6|O32|5|2|4|1200|3|60.5|" + rest);
    ASSERT_TRUE(kx2test::waitUntil([&] { return held->qty == 1200; }));
    EXPECT_TRUE(held->unreadableFigures().isEmpty());
    EXPECT_DOUBLE_EQ(held->price, 60.5);
}

}  // namespace

TEST_F(IModeModels, AnOrderFigureThatDoesNotReadKeepsItsValueAndIsMarked) {
    ASSERT_TRUE(connectAndVerify());
    expectAnUnreadableFigureKeepsItsValue<TiZUBOrderList>(server);
}

TEST_F(AEModeModels, AnOrderFigureThatDoesNotReadKeepsItsValueAndIsMarked) {
    ASSERT_TRUE(connectAndVerify());
    expectAnUnreadableFigureKeepsItsValue<TAEZUBOrderList>(server);
}

// --- what the order server sends that does not reconcile ---

namespace {

// The order list and the portfolios of one account, fed as the model set binds them; the
// account starts the day with 1,000 of 00005.
template <class OrderList, class PortfolioList>
struct FedBook {
    explicit FedBook(const QString& account) : account(account) {
        TAccountModel::SetInstance(&accounts);
        TPortfolioList::SetInstance(&portfolios);
        portfolios.CopyTrades = true;
        portfolios.SuppressExchOrderCallbacks = true;
        fed = list.Listen(
            [this](TObjectRef event, TObjectRef) {
                portfolios.OnOrder(event);
                portfolios.OnExchOrder(event);
                portfolios.OnTrade(event);
            },
            &portfolios);
        portfolio = portfolios.AddPortfolio(account);
        portfolios.OnBODPositionRow(
            serverRow(("10|" + account + "|0|00005|4|1000|115|60|").toLatin1()).get(), true);
    }
    ~FedBook() {
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
    }
    double position() const {
        const TPositionDataClass* row = portfolio ? portfolio->GetPosition("00005") : nullptr;
        return row ? row->Qty : 0.0;
    }
    // The account's filled trades in the list (those numbered, when given), worked from the
    // trades themselves.
    double tradedQty(const QStringList& numbers = {}) const {
        double sum = 0;
        for (int i = 0; i < list.getTradeCount(); ++i) {
            const TzubTrade* t = list.getTradeByIndex(i);
            if (t->account == account && t->status == 3 &&
                (numbers.isEmpty() || numbers.contains(t->tradeNo)))
                sum += t->side == 0 ? t->fillQty : -t->fillQty;
        }
        return sum;
    }

    QString account;
    TiAccountModel accounts;
    OrderList list;
    PortfolioList portfolios;
    TNotifyHandle fed;
    TPortfolioClass* portfolio = nullptr;
};

// Images that would take an order back, fill it past its quantity or give a held trade
// number other figures: the book keeps the exchange's most advanced state, never shows a
// quantity below zero, and the trader is told each case once, in one message.
template <class OrderList, class PortfolioList>
void expectTheMostAdvancedStateKept(testpeer::OrderServerSimulator& server,
                                    const QString& account) {
    TOrderReconcile::ResetInstance();
    // The trader is told by a notice, never by a box that stops the program: no dialog.
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    FedBook<OrderList, PortfolioList> book(account);
    ASSERT_NE(book.portfolio, nullptr);
    const QByteArray rest = "0|00005|10|" + account.toLatin1() + "|11|0|13|U1|20|HKEX|";
    const auto send = [&](const char* item, const QByteArray& pairs) {
        server.its().sendLineAll(QByteArray("image|") + item + "|" + pairs + rest);
    };
    // A fill of 1,500 for an order of 1,000.
    send("ORD_U1", "6|O41|5|1|4|1000|3|60.5|33|10:00:00|");
    send("SUBORDER_HKEX", "7|E41|6|O41|5|1|4|1000|3|60.5|33|10:00:00|");
    send("TRADE_HKEX", "8|T41|7|E41|6|O41|5|3|4|1500|3|60.5|33|10:00:01|");
    send("ORD_U1", "6|O41|5|2|4|1000|3|60.5|34|1500|33|10:00:01|");
    // Filled, then an image of the order queued again with the same time.
    send("ORD_U1", "6|O42|5|3|4|800|3|60.5|34|800|33|10:00:02|");
    send("SUBORDER_HKEX", "7|E42|6|O42|5|3|4|800|3|60.5|33|10:00:02|");
    send("TRADE_HKEX", "8|T42|7|E42|6|O42|5|3|4|800|3|60.5|33|10:00:02|");
    send("ORD_U1", "6|O42|5|1|4|800|3|60.5|34|800|33|10:00:02|");
    // Cancelled, then the answer of an amend sent before the cancel (its earlier time).
    send("ORD_U1", "6|O43|5|1|4|500|3|60.0|33|10:00:03|");
    send("SUBORDER_HKEX", "7|E43|6|O43|5|4|4|500|3|60.0|33|10:00:05|");
    send("ORD_U1", "6|O43|5|4|4|500|3|60.0|33|10:00:05|");
    send("ORD_U1", "6|O43|5|1|4|500|3|60.2|33|10:00:04|");
    send("SUBORDER_HKEX", "7|E43|6|O43|5|1|4|500|3|60.2|33|10:00:04|");
    // One trade number twice with other figures; the server's order says 1,000 filled. The
    // order stays filled, with nothing remaining; its fill is its trades', as the position's.
    send("ORD_U1", "6|O44|5|1|4|1000|3|60.5|33|10:00:06|");
    send("SUBORDER_HKEX", "7|E44|6|O44|5|3|4|1000|3|60.5|33|10:00:06|");
    send("TRADE_HKEX", "8|T44|7|E44|6|O44|5|3|4|500|3|60.5|33|10:00:06|");
    send("TRADE_HKEX", "8|T44|7|E44|6|O44|5|3|4|500|3|60.6|33|10:00:07|");
    send("ORD_U1", "6|O44|5|3|4|1000|3|60.5|34|1000|33|10:00:07|");
    ASSERT_TRUE(kx2test::waitUntil([&] {
        const TzubOrder* o = book.list.getOrderByOrderNum("O44");
        return o && o->status == 3 && TOrderReconcile::GetInstance().told().size() >= 4;
    }));
    // Told while the login loads the day, before the desk shows a notice: the lines wait for
    // it and come in one notice when it is there.
    QList<QStringList> notices;
    const auto unbind = qScopeGuard([] { TOrderReconcile::GetInstance().SetOnNotice({}); });
    kx2test::processEventsFor(20);
    TOrderReconcile::GetInstance().SetOnNotice(
        [&notices](const QStringList& lines) { notices << lines; });
    ASSERT_TRUE(kx2test::waitUntil([&] { return !notices.isEmpty(); }));

    const struct {
        const char* orderNo;
        int status;
        double fill, price;
    } expected[] = {
        {"O41", 3, 1500, 60.5}, {"O42", 3, 800, 60.5}, {"O43", 4, 0, 60.0}, {"O44", 3, 500, 60.5}};
    for (const auto& e : expected) {
        const TzubOrder* o = book.list.getOrderByOrderNum(e.orderNo);
        ASSERT_NE(o, nullptr) << e.orderNo;
        EXPECT_EQ(o->status, e.status) << e.orderNo;
        EXPECT_DOUBLE_EQ(o->fillQty, e.fill) << e.orderNo;
        EXPECT_DOUBLE_EQ(double(o->price), e.price) << e.orderNo;
        EXPECT_GE(o->CalculateQueuQty(), 0) << e.orderNo;
        EXPECT_DOUBLE_EQ(o->GetRemainingQty(), 0) << e.orderNo;
    }
    EXPECT_EQ(book.list.getExchOrder("E43")->status, 4);
    EXPECT_DOUBLE_EQ(book.list.getExchOrder("E41")->CalculateQueuQty(), 0);
    // The trade list holds the fills the server sent, the last figures of T44 (and, for an
    // executive, the fills of the server's own book its first datum asked for); the position
    // moved by the listed fills and nothing else.
    EXPECT_DOUBLE_EQ(book.tradedQty({"T41", "T42", "T44"}), 1500 + 800 + 500);
    EXPECT_DOUBLE_EQ(book.position(), 1000 + book.tradedQty());
    // Each case told once, with its order and symbol; nothing told twice by a repeat.
    const QStringList told = TOrderReconcile::GetInstance().told();
    ASSERT_EQ(told.size(), 4) << told.join(u'\n').toStdString();
    for (const char* orderNo : {"O41", "O42", "O43", "O44"})
        EXPECT_EQ(told.filter(QStringLiteral("Order %1 00005: ").arg(orderNo)).size(), 1)
            << orderNo;
    EXPECT_EQ(notices.first(), told);
    EXPECT_TRUE(notices.first().join(u'\n').contains("filled 1,500 of an order of 1,000"));
    send("ORD_U1", "6|O42|5|1|4|800|3|60.5|34|800|33|10:00:02|");
    kx2test::processEventsFor(50);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(dialogs.count(), 0);

    // An amend or a cancel written and not yet answered shows on the order until its answer.
    send("ORD_U1", "6|O45|5|1|4|500|3|60.0|33|10:00:08|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return book.list.getOrderByOrderNum("O45"); }));
    const TzubOrder* working = book.list.getOrderByOrderNum("O45");
    const QString pending = working->GetDisplayStatusMessage(false);
    const void* link = &server;
    TOrderConfirmations::GetInstance().noteSent(link, "change|6|O45|3|60.2|");
    EXPECT_EQ(working->GetDisplayStatusMessage(false), pending + " (amending)");
    send("ORD_U1", "6|O45|5|1|4|500|3|60.2|33|10:00:09|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return working->price == 60.2; }));
    EXPECT_EQ(working->GetDisplayStatusMessage(false), pending);
    TOrderConfirmations::GetInstance().noteSent(link, "cancel|6|O45|");
    EXPECT_EQ(working->GetDisplayStatusMessage(false), pending + " (cancelling)");
    send("ORD_U1", "6|O45|5|4|4|500|3|60.2|33|10:00:10|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return working->status == 4; }));
    EXPECT_EQ(TOrderConfirmations::GetInstance().awaitedAction("O45"), "");
}

}  // namespace

TEST_F(IModeModels, TheBookKeepsTheExchangesMostAdvancedStateAndSaysWhatDidNotReconcile) {
    ASSERT_TRUE(connectAndVerify());
    expectTheMostAdvancedStateKept<TiZUBOrderList, TiPortfolioList>(server, "U1");
}

TEST_F(AEModeModels, TheBookKeepsTheExchangesMostAdvancedStateAndSaysWhatDidNotReconcile) {
    ASSERT_TRUE(connectAndVerify());
    expectTheMostAdvancedStateKept<TAEZUBOrderList, TAEPortfolioList>(server, "A1");
}

namespace {

// The server fills an order while the link goes down: the trade's frame is cut half way and
// the link closes. After the reconnect the book, the trade list and the position agree with
// the server's own book.
template <class OrderList, class PortfolioList>
void expectAFillLostWithTheLinkLearntAtTheReconnect(testpeer::OrderServerSimulator& server,
                                                    orderITS& its, zubServiceClient& client,
                                                    const QString& account) {
    // A server that sends nothing again of the exchange items the session had opened.
    server.setCase("session-keeps-items", QString());
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    FedBook<OrderList, PortfolioList> book(account);
    ASSERT_NE(book.portfolio, nullptr);
    // What the model set does once the order server's data is ready, on every link.
    const auto subscribe = [&] {
        EXPECT_TRUE(kx2test::waitUntil([&] { return its.DataReady; }));
        book.list.SubscribeAll();
    };
    subscribe();
    TzubOrder order;
    order.symbol = "00005";
    order.account = account;
    order.user = "U1";
    order.side = 0;
    order.qty = 1000;
    order.price = 61.5;
    order.exchange = "HKEX";
    ASSERT_TRUE(its.addOrder(order));
    ASSERT_TRUE(kx2test::waitUntil([&] {
        for (int i = 0; i < book.list.getOrderCount(); ++i)
            if (book.list.getOrderByIndex(i)->symbol == "00005" &&
                book.list.getOrderByIndex(i)->qty == 1000 && book.list.getExchOrderCount() > 0)
                return true;
        return false;
    }));
    QString orderNo;
    for (const auto& o : server.orders())
        if (o.value(10) == account && o.value(4) == "1000" && o.value(3).toDouble() == 61.5)
            orderNo = o.value(6);
    ASSERT_FALSE(orderNo.isEmpty());
    // The fills of the order in the list, worked from its trades.
    const auto filledInList = [&] {
        double sum = 0;
        for (int i = 0; i < book.list.getTradeCount(); ++i) {
            const TzubTrade* t = book.list.getTradeByIndex(i);
            const TexchOrder* e = book.list.getExchOrder(t->exchNo);
            if (e && e->zubOrderNo == orderNo && t->status == 3)
                sum += t->fillQty;
        }
        return sum;
    };
    const double positionBefore = book.position();
    const int link = server.its().lastClientId();
    server.holdReplies(true);
    server.matchRound();
    server.its().send(link, "image|TRADE_HKEX|8|T");
    server.its().dropClient(link);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !its.Connected; }));
    server.releaseReplies();
    server.holdReplies(false);
    EXPECT_DOUBLE_EQ(filledInList(), 0);

    client.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its.Verified; }));
    subscribe();
    double serverFilled = 0;
    for (const auto& t : server.trades())
        if (t.value(6) == orderNo)
            serverFilled += t.value(4).toDouble();
    ASSERT_DOUBLE_EQ(serverFilled, 1000);
    ASSERT_TRUE(kx2test::waitUntil([&] { return filledInList() == serverFilled; }))
        << filledInList();
    const TzubOrder* held = book.list.getOrderByOrderNum(orderNo);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(kx2test::waitUntil([&] { return held->status == 3; }));
    EXPECT_DOUBLE_EQ(held->fillQty, serverFilled);
    EXPECT_DOUBLE_EQ(book.position(), positionBefore + serverFilled);
}

}  // namespace

TEST_F(IModeModels, AFillLostWithTheLinkIsLearntAtTheReconnect) {
    ASSERT_TRUE(connectAndVerify());
    expectAFillLostWithTheLinkLearntAtTheReconnect<TiZUBOrderList, TiPortfolioList>(server, *its,
                                                                                    *client, "U1");
}

TEST_F(AEModeModels, AFillLostWithTheLinkIsLearntAtTheReconnect) {
    ASSERT_TRUE(connectAndVerify());
    expectAFillLostWithTheLinkLearntAtTheReconnect<TAEZUBOrderList, TAEPortfolioList>(
        server, *its, *client, "A1");
}

// The order server of internet clients sends a session the fills of its own accounts only;
// an executive's session hears every fill (its devices list other users').
TEST_F(IModeModels, TheOrderServerSendsEachSessionOnlyItsOwnFills) {
    ASSERT_TRUE(server.loadFixtureText(
        "trade 8|T9|7|E9|6|O2|0|00700|10|B2|11|1|5|3|4|100|3|320|13|U2|20|HKEX|33|09:31:05|\n"
        "trade "
        "8|T10|7|E10|6|O10|0|00700|10|P07|11|1|5|3|4|100|3|320|13|U7|20|HKEX|33|09:31:06|\n"));
    const struct {
        const char* connectionMode;
        QStringList accounts;
    } cases[] = {{"I", {"A1"}}, {"A", {"A1", "B2", "P07"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connectionMode);
        server.setConnectionMode(c.connectionMode);
        QStringList heard;
        its->OnTrade = [&](std::unique_ptr<TzubTrade> t) { heard << t->account; };
        if (!its->Verified)
            ASSERT_TRUE(connectAndVerify());
        its->sendITSMessage("ITS|querytrade|");
        its->sendITSMessage("DDS|open|TRADE_HKEX|");
        ASSERT_TRUE(kx2test::waitUntil([&] { return heard.count("A1") >= 2; }));
        kx2test::processEventsFor(50);
        heard.removeDuplicates();
        heard.sort();
        EXPECT_EQ(heard, c.accounts);
    }
}
