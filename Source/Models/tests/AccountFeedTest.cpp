/*
 * Runs the account model against a simulated order server on loopback sockets and checks which
 * items it requests and what the replies do to accounts. The fixture connects three services and
 * puts a subscription manager on each of the two feeds, ORDDDS first and ACCTDDS second, an order
 * the tests rely on when they take the front or back manager. Some tests let the server answer,
 * while others hand a parsed item straight to AccountUpdate. What is followed is steered through
 * the shared selection, where key 10 has both a selected account and a list of accounts held by
 * views.
 */
#include "AccountTestSupport.h"
#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "DatabaseAccess.h"
#include "GlobalSelection.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "OrderServerSimulator.h"
#include "TestDatabase.h"
#include "TestFixtures.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

namespace {

// DB-Mode over loopback: account A1's item is followed on instance ZUB01's "ORDDDS" and
// "ACCTDDS" feeds, and the simulated order server moves it with every fill.
class AccountFeed : public ::testing::Test {
protected:
    // The server has to listen first because its ports are handed to AddNewServer. Services are
    // then registered before their sockets are looked up by name, each socket gets a client before
    // Connect, and the two feed managers are built on those clients. ORD gets a client but no
    // manager, since it is used for sending orders and not for following items.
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
            // The socket takes the client over here and the local pointer is empty after the move,
            // so the next line has to reach the client through the socket.
            socket->AssignedSocket(std::move(client));
            socket->client()->Connect();
        }
        for (const char* service : {"ORDDDS", "ACCTDDS"}) {
            managers.push_back(
                std::make_unique<TsubMgr>(instance->GetSocketInstance(service)->client()));
            // The key is the instance name, an underscore and the service, for example
            // ZUB01_ORDDDS. A plain pointer is passed, and the managers vector remains the owner.
            TMsgSenderControl::GetInstance()->AddSubMgr(QStringLiteral("ZUB01_") + service,
                                                        managers.back().get());
        }
        // Waits until all three clients report active, so that no test sends or subscribes on a
        // connection that is still coming up.
        ASSERT_TRUE(kx2test::waitUntil([&] {
            for (const char* service : {"ORDDDS", "ACCTDDS", "ORD"})
                if (!instance->GetSocketInstance(service)->client()->GetActive())
                    return false;
            return true;
        }));
    }
    // Subscriptions are dropped while the managers that carry them still exist, and the managers
    // go next. The database part runs just for tests that called database(): the TZubDM instance
    // is reset before the test database is destroyed, and the configuration path set there is
    // emptied.
    void TearDown() override {
        env.model->UnsubscribeAcctInfo(true);
        managers.clear();
        if (db) {
            TZubDM::ResetInstance();
            db.reset();
            rt::TSession::Default().setConfigFile(QString());
        }
    }
    // Accounts served by instance ZUB01.
    static void served(std::initializer_list<const char*> ids) {
        for (const char* id : ids)
            TKx2ConnectionManager::GetInstance()->AddZubId(id, true, "ZUB01");
    }
    // A request line ("open" or "list") for that name, as the server receives it.
    static bool isRequest(const QByteArray& line, const QByteArray& verbAndName) {
        const QList<QByteArray> f = line.split('|');
        return f.size() > 2 && f.at(0) + '|' + f.at(2) == verbAndName;
    }
    // Requests cross a socket, so their arrival is waited for, with a limit of 3000, instead of
    // being looked up once.
    static bool opened(testpeer::LineServer& feed, const QByteArray& verbAndName) {
        return feed.waitForLine(
            [&](int, const QByteArray& line) { return isRequest(line, verbAndName); }, 3000);
    }
    // Adds one bool per line, so a line counts as 1 when it begins with open or list and as 0
    // otherwise.
    static int requests(testpeer::LineServer& feed) {
        int n = 0;
        for (const QByteArray& line : feed.allLines())
            n += line.startsWith("open|") || line.startsWith("list|");
        return n;
    }
    // The order database "zubdata" of the accounts, on a SQLite file.
    testpeer::TestDatabase& database() {
        // Created on first use and reused afterwards, so a test can call this repeatedly and keep
        // the reference. The alias file is made the session's configuration file before the
        // database object is built, and the alias is then written into that same file. A non-null
        // db also tells TearDown that there is something to undo.
        if (!db) {
            const QString aliasFile = env.env.dir.filePath("dbalias.ini");
            rt::TSession::Default().setConfigFile(aliasFile);
            db = std::make_unique<testpeer::TestDatabase>(env.env.dir.filePath("zub.db"));
            db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        }
        return *db;
    }

    // Members are destroyed in reverse order of declaration, so env goes last; its directory holds
    // the database and alias files that db uses.
    accounttest::AccountEnvironment env;
    std::unique_ptr<testpeer::TestDatabase> db;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    std::vector<std::unique_ptr<TsubMgr>> managers;
};

}  // namespace

TEST_F(AccountFeed, AccountsMoveAsTheServerFillsOrders) {
    env.multiCurrency(QStringLiteral("HKD,USD"));
    TCurrencyProcessor::GetInstance().AddCurrency(QStringLiteral("HKD"));
    TCurrencyProcessor::GetInstance().CurrencyList << QStringLiteral("HKD");
    TAccount* a = env.model->add(QStringLiteral("A1"));
    // A marker value. It is still 1 after the first images, and after the buy the balance is -6150
    // and not -6149, so the feed's figure replaces it and is not added to it.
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
    // The buy is known to have arrived when cash turns negative, which the starting 1 cannot
    // satisfy. Both sides are then compared: the model's numbers, and the server's own record,
    // where tag 156, the cash balance, is the text -6150.00.
    ASSERT_TRUE(kx2test::waitUntil([&] { return a->CashBalance < 0; }));
    EXPECT_DOUBLE_EQ(a->CashBalance, -6150);
    EXPECT_DOUBLE_EQ(a->MarketValue, 6150);
    EXPECT_DOUBLE_EQ(a->TradeLimit, -6150);
    EXPECT_DOUBLE_EQ(a->CurrencyList.Get("TOTAL")->CashBalance, -6150);
    EXPECT_EQ(server.account("A1").value(156), "-6150.00");

    // A sell brings it back.
    ASSERT_TRUE(TMsgSenderControl::GetInstance()->HandleSendMessage(
        "add|13|U1|0|00005|10|A1|11|1|4|100|3|0|20|HKEX|", "A1", false, TMsgSenderControl::ORD));
    // The second message differs from the buy only in the value after 11, now 1 instead of 0. The
    // sale returns 6145 against the 6150 paid, so the cash ends at -5.
    ASSERT_TRUE(kx2test::waitUntil([&] { return a->CashBalance > -6150; }));
    EXPECT_DOUBLE_EQ(a->CashBalance, -6150 + 6145);
}

TEST_F(AccountFeed, EachAccountIsFollowedOnItsInstancesFeeds) {
    env.multiCurrency(QStringLiteral("HKD,USD"));
    TCurrencyProcessor::GetInstance().AddCurrency(QStringLiteral("USD"));
    TCurrencyProcessor::GetInstance().CurrencyList << QStringLiteral("USD");
    // Set before subscribing, so that the cutloss_A1 item is part of the requests checked below.
    env.model->SubscribeCutLoss = true;
    env.model->add(QStringLiteral("A1"));
    env.model->SubscribeAcctInfo(QString());
    EXPECT_TRUE(env.model->IsSubscribed("A1"));
    const auto opened = [](testpeer::LineServer& feed, const QByteArray& name) {
        // The separator after the name matters: without it ACCT_A1 would also match a request for
        // ACCT_A1_USD.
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
    // Looked at only after both currency items have been waited for, so there are received lines
    // to examine. The account's own item belongs on the order distribution alone.
    for (const QByteArray& line : server.acctdds().allLines())
        EXPECT_FALSE(line.startsWith("open|ACCT_A1|")) << line.constData();
}

TEST_F(AccountFeed, NetEquityFallsBackToProfitAndCash) {
    TAccount* a = env.model->add(QStringLiteral("A1"));
    // The rows build on each other. The last one has no 607 or 156, so its 150 comes from the 100
    // and 50 that the account kept from the rows before, and it also shows that an unreadable 1503
    // does not leave the 70 in place.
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
        // AccountUpdate is called directly, without the server, so the result can be read as soon
        // as it returns.
        env.model->AccountUpdate(&item);
        EXPECT_DOUBLE_EQ(a->NetEquity, c.netEquity) << c.pairs;
    }
}

// The server sends an account's item again while nothing of it moves: only an item that moves
// a figure, a text or the account's first item from the feed tells the account's listeners.
TEST_F(AccountFeed, AnItemTellsTheAccountOnlyWhenItMovesSomething) {
    TAccount* a = env.model->add(QStringLiteral("A1"));
    int told = 0;
    TNotifyHandle h =
        env.model->Listen([&](TObjectRef e, TObjectRef) { told += e.as<TAccount>() == a; }, this);
    // Order matters, since each row is judged against what the rows before left in the account.
    // The second and third rows tell nothing because cash is already 50 and profit already 0; the
    // same text in tag 200 tells once and then falls silent.
    const struct {
        const char* pairs;
        bool tells;
        double cash;
    } cases[] = {
        {"update|ACCT_A1|10|A1|156|50|", true, 50},  // the first from the feed
        {"update|ACCT_A1|10|A1|156|50|", false, 50},
        {"update|ACCT_A1|10|A1|156|50|607|0|", false, 50},   // a figure given as it stands
        {"update|ACCT_A1|10|A1|156|50.004|", true, 50.004},  // below a cent still moves it
        {"update|ACCT_A1|10|A1|156|50.004|200|SSL=00005|", true, 50.004},
        {"update|ACCT_A1|10|A1|156|50.004|200|SSL=00005|", false, 50.004},
        {"update|ACCT_A1|10|A1|607|100|", true, 50.004},  // the fallback net equity moves too
        {"update|ACCT_A1|10|A1|156|x|", false, 50.004},   // unreadable: nothing written
    };
    for (const auto& c : cases) {
        const int before = told;
        TAttrObject item;
        item.processCommand(c.pairs);
        env.model->AccountUpdate(&item);
        // One item gives at most one notification. The 607 row moves both PL and the fallback net
        // equity, from 50.004 to 150.004, and still counts 1.
        EXPECT_EQ(told - before, c.tells ? 1 : 0) << c.pairs;
        EXPECT_DOUBLE_EQ(a->CashBalance, c.cash) << c.pairs;
    }
    EXPECT_DOUBLE_EQ(a->NetEquity, 150.004);
}

// An account is followed while it is selected or held in the key 10 list, and let go once neither
// applies. The steps change one of the two at a time, so each expectation shows which reason keeps
// the account subscribed.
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
    // The selection object is shared through GetInstance, so the choice made here is cleared
    // before the test ends.
    selection.setValue(10, QString());
}

TEST_F(AccountFeed, ACombinedMasterFollowsItsItemOnlyWhileShownCombined) {
    TKx2ConnectionManager::GetInstance()->AddZubId("F1", true, "ZUB01");
    TAccount* master = env.model->add(QStringLiteral("F1"));
    // Class F, role 10 and PVAllowAggregatedSubAcct are set before the account enters the 4004
    // list, because entering it is what brings up the Master_F1 copy and opens its item.
    master->ClientClass = QStringLiteral("F");
    master->RoleType = 10;
    env.model->PVAllowAggregatedSubAcct = true;
    // A view shows F1 combined: its combined item is opened into the "Master_" copy.
    TGlobalSelection::GetInstance().AddListValue(4004, QStringLiteral("F1"));
    TAccount* combined = env.model->Accounts.Get("Master_F1");
    ASSERT_TRUE(combined);
    EXPECT_TRUE(server.orddds().waitForLine(
        [](int, const QByteArray& line) { return line.startsWith("open|ACCT_M*_F1|"); }, 3000));
    // The item is the same in both rows. With NeedAggregated off its 70 is dropped and the copy
    // stays at 0; with it on the copy takes 70. F1 itself stays at 0 each time, although the item
    // names F1 under tag 10.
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

TEST_F(AccountFeed, SessionMonitorsAreCountedPerUserAndOneUserAloneTakesNoReference) {
    accounttest::TestAccountModel& m = *env.model;
    ASSERT_EQ(m.OnlineAppIDs, QStringList{"ACCOUNTSYSTEM"});
    TAccount* a1 = m.add(QStringLiteral("A1"));
    // The list name is built from the application id and the user, so the single entry in
    // OnlineAppIDs and the single user give one list to watch.
    const QString name = QStringLiteral("sessionmon_ACCOUNTSYSTEM_U1");
    // Reads the order feed's manager, the first one SetUp added. The listener count tells a second
    // subscription that was merely counted from one that attached again.
    const auto listeners = [&] {
        return managers.front()->listDataOf(name, false)->rowListenerCount();
    };
    // Two views follow the monitors: one list request, the rows mark A1 on line.
    m.SubscribeAcctOnlineInfo();
    m.SubscribeAcctOnlineInfo();
    ASSERT_TRUE(opened(server.orddds(), "list|" + name.toLatin1()));
    ASSERT_TRUE(kx2test::waitUntil([&] { return a1->Online; }));
    EXPECT_EQ(listeners(), 1);
    // The server changes A1's row to 0 under tag 5, and the account goes off line.
    server.pushItem(name, "13|A1|5|0|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !a1->Online; }));
    // The first view leaves: the second still follows; a single-user call changes nothing
    // while the counted monitors hold the user.
    m.UnsubscribeSessionMonitors();
    m.UnsubscribeSessionMonitor(QStringLiteral("U1"));
    EXPECT_EQ(listeners(), 1);
    // This release matches the second SubscribeAcctOnlineInfo, so the count reaches zero and the
    // row listener goes.
    m.UnsubscribeSessionMonitors();
    EXPECT_EQ(listeners(), 0);
    // One user on his own, then let go.
    m.SubscribeSessionMonitor(QStringLiteral("U1"));
    EXPECT_EQ(listeners(), 1);
    // One release is enough here, since the single-user call left no count behind.
    m.UnsubscribeSessionMonitor(QStringLiteral("U1"));
    EXPECT_EQ(listeners(), 0);
    // Without application ids nothing is followed.
    m.OnlineAppIDs.clear();
    m.SubscribeSessionMonitor(QStringLiteral("U1"));
    m.SubscribeAcctOnlineInfo();
    EXPECT_EQ(listeners(), 0);
}

TEST_F(AccountFeed, UnsubscribingAListKeepsTheSelectedAndHeldAccounts) {
    served({"A3"});
    accounttest::TestAccountModel& m = *env.model;
    for (const char* id : {"A1", "A2", "A3"})
        m.add(QLatin1String(id));
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // The exceptSelected flag protects A1, which is selected, and A2, which a view holds, so the
    // first row drops A3 alone. Without the flag the second row drops A1 although it is selected,
    // and A2 is not in that list. With LiveSubscription off the call drops nothing.
    const struct {
        bool live, exceptSelected;
        const char* list;
        bool a1, a2, a3;
    } cases[] = {
        {true, true, "A1, A2,A3,ZZ", true, true, false},
        {true, false, "A1,A3", false, true, false},
        {false, false, "A1,A2,A3", true, true, true},
    };
    for (const auto& c : cases) {
        m.LiveSubscription = c.live;
        selection.setValue(10, QStringLiteral("A1"));      // selected
        selection.AddListValue(10, QStringLiteral("A2"));  // held by a view
        // Follows the accounts again, so a row does not inherit what the row before dropped.
        m.SubscribeAcctInfo(m.ItemPrefix);
        m.UnsubscribeAccounts(QLatin1String(c.list), c.exceptSelected);
        EXPECT_EQ(m.IsSubscribed("A1"), c.a1) << c.list;
        EXPECT_EQ(m.IsSubscribed("A2"), c.a2) << c.list;
        EXPECT_EQ(m.IsSubscribed("A3"), c.a3) << c.list;
        selection.RemoveListValue(10, QStringLiteral("A2"));
        selection.setValue(10, QString());
    }
}

TEST_F(AccountFeed, FSubAccountsStayFollowedWhileTheirCombinedMasterIsOnScreen) {
    served({"S1", "M9", "X1"});
    accounttest::TestAccountModel& m = *env.model;
    m.LiveSubscription = true;
    TAccount* master = m.add(QStringLiteral("M9"));
    master->ClientClass = QStringLiteral("F");
    TAccount* sub = m.add(QStringLiteral("S1"));
    sub->ClientClass = QStringLiteral("F");
    sub->RoleType = 1;
    m.add(QStringLiteral("X1"));
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // Kept: after another account is selected, after a view lets it go, and when all but
    // the selected and held accounts are let go.
    const struct {
        const char* what;
        bool aggregated;
        int masterRole;
        const char* master;
        bool masterHeld;
        bool keptOnSelect, keptOnRelease, keptOnReleaseAll;
    } cases[] = {
        {"not shown combined", false, 9, "M9", true, false, false, false},
        {"held 9 master", true, 9, "M9", true, true, true, true},
        {"9 master not on screen", true, 9, "M9", false, false, false, false},
        {"10 master", true, 10, "M9", true, false, false, false},
        {"master not loaded", true, 9, "ZZ", true, false, false, false},
        {"no master", true, 9, "", false, true, true, false},
    };
    // In this table S1 survives all three steps only when accounts are shown combined and its
    // master has role 9, is loaded and is on screen. Without a master it survives the first two
    // steps but not UnsubscribeAllAccounts.
    for (const auto& c : cases) {
        m.NeedAggregated = c.aggregated;
        master->RoleType = c.masterRole;
        // ZZ names a master that was never added, so that row finds none even though M9 is held.
        sub->MasterAccount = QLatin1String(c.master);
        if (c.masterHeld)
            selection.AddListValue(10, QStringLiteral("M9"));
        // S1 is selected and then replaced by X1, so at the second check its own selection no
        // longer protects it.
        selection.setValue(10, QStringLiteral("S1"));
        ASSERT_TRUE(m.IsSubscribed("S1")) << c.what;
        selection.setValue(10, QStringLiteral("X1"));
        EXPECT_EQ(m.IsSubscribed("S1"), c.keptOnSelect) << c.what;

        selection.AddListValue(10, QStringLiteral("S1"));
        ASSERT_TRUE(m.IsSubscribed("S1")) << c.what;
        selection.RemoveListValue(10, QStringLiteral("S1"));
        EXPECT_EQ(m.IsSubscribed("S1"), c.keptOnRelease) << c.what;

        // Subscribes S1 explicitly, as the earlier steps may have dropped it and the release of
        // all accounts needs something to drop.
        m.SubscribeAccount(sub);
        m.UnsubscribeAllAccounts(true);
        EXPECT_EQ(m.IsSubscribed("S1"), c.keptOnReleaseAll) << c.what;
        EXPECT_TRUE(m.IsSubscribed("X1")) << c.what;  // selected

        if (c.masterHeld)
            selection.RemoveListValue(10, QStringLiteral("M9"));
        selection.setValue(10, QString());
        // Clears what is still followed, so the next row starts without subscriptions.
        m.UnsubscribeAcctInfo(true);
    }
}

TEST_F(AccountFeed, CurrencyItemsWaitForTheCurrencyListCombinedMastersInTheirOwnList) {
    served({"F1"});
    env.multiCurrency(QStringLiteral("HKD,USD"));
    accounttest::TestAccountModel& m = *env.model;
    m.PVAllowAggregatedSubAcct = true;
    TAccount* master = m.add(QStringLiteral("F1"));
    master->ClientClass = QStringLiteral("F");
    master->RoleType = 10;
    m.add(QStringLiteral("A1"));
    m.SubscribeAcctInfo(m.ItemPrefix);
    TGlobalSelection::GetInstance().AddListValue(4004, QStringLiteral("F1"));
    // F1 waits twice: in the general list for its own currency items and in the masters' list for
    // the combined ones. Nothing has gone to the account feed yet, as the item names need a
    // currency code, for example ACCT_A1_USD.
    EXPECT_EQ(m.WaitingForCurrencies(), (QStringList{"F1", "A1"}));
    EXPECT_EQ(m.MastersWaitingForCurrencies(), QStringList{"F1"});
    EXPECT_EQ(requests(server.acctdds()), 0);

    // The server's currency list arrives: the waiting accounts and masters take every
    // currency.
    TsubList list;
    list.Add(QStringLiteral("USD"));
    list.Add(QStringLiteral("HKD"));
    // Takes the place of the server's reply by calling the completion handler with a hand-made
    // list. Both waiting lists are empty once the call returns, and the requests are then awaited
    // on the feed.
    TCurrencyProcessor::GetInstance().OnCurrencyListComplete(&list);
    EXPECT_TRUE(m.WaitingForCurrencies().isEmpty());
    EXPECT_TRUE(m.MastersWaitingForCurrencies().isEmpty());
    for (const char* name : {"ACCT_A1_USD", "ACCTX_A1_USD", "ACCT_A1_HKD", "ACCTX_A1_HKD",
                             "ACCT_F1_USD", "ACCT_M*_F1_USD", "ACCT_M*_F1_HKD"})
        EXPECT_TRUE(opened(server.acctdds(), QByteArray("open|") + name)) << name;
    // Once the list is known a master shown again is followed at once.
    TGlobalSelection::GetInstance().RemoveListValue(4004, QStringLiteral("F1"));
    TGlobalSelection::GetInstance().AddListValue(4004, QStringLiteral("F1"));
    EXPECT_TRUE(m.MastersWaitingForCurrencies().isEmpty());

    // The view closes: the combined currency items lose their listener.
    TGlobalSelection::GetInstance().RemoveListValue(4004, QStringLiteral("F1"));
    for (const char* name : {"ACCT_M*_F1_USD", "ACCT_M*_F1_HKD"})
        EXPECT_EQ(managers.back()->findItem(QLatin1String(name))->listenerCount(), 0) << name;
    // F1's own HKD item is still followed by the general subscription, so closing the combined
    // view must not take its listener away.
    EXPECT_GT(managers.back()->findItem(QStringLiteral("ACCT_F1_HKD"))->listenerCount(), 0);
}

TEST_F(AccountFeed, AccountsOnScreenAreFollowedAsTheyLoadTheirCNYTwinWithThem) {
    served({"A1_CNY", "B1", "B1_CNY"});
    // Both preferences are in place before an account is loaded. The suffix gives the twin's id:
    // A1 with _CNY is A1_CNY.
    env.env.services.preference["CNYAcctMapExchList"] = "SHSE";
    env.env.services.preference["CNYAcctSuffix"] = "_CNY";
    testpeer::TestDatabase& data = database();
    data.addCustomer("A1", "U1");
    data.addCustomer("B1", "U2");
    data.addCustomer("B1_CNY", "U2");
    accounttest::TestAccountModel& m = *env.model;
    m.SetMemberUsers({QStringLiteral("U2")});
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // Selected before it is loaded: the load follows it.
    selection.setValue(10, QStringLiteral("A1"));
    // Selecting alone cannot subscribe an account the model has not loaded; LoadUserAccounts does
    // it when the account appears.
    EXPECT_FALSE(m.IsSubscribed("A1"));
    m.LoadUserAccounts(QStringLiteral("U1"), false, false);
    EXPECT_TRUE(m.IsSubscribed("A1"));
    EXPECT_TRUE(opened(server.orddds(), "open|ACCT_A1"));
    // Its twin opens later and joins it.
    data.addCustomer("A1_CNY", "U1");
    // The row was added to the database after U1 had been loaded, so this lookup brings the twin
    // into the model. A1_CNY is neither selected nor held; it is followed because A1 is.
    ASSERT_TRUE(m.GetAccountInfo(QStringLiteral("A1_CNY")));
    EXPECT_TRUE(m.IsSubscribed("A1_CNY"));
    EXPECT_TRUE(opened(server.orddds(), "open|ACCT_A1_CNY"));
    // A held account of a batch load is followed with its twin as its row is applied.
    selection.AddListValue(10, QStringLiteral("B1"));
    // With the second argument true the rows wait, so B1 stays unsubscribed until
    // ProcessAccountBatch applies them. B1_CNY is then followed too, without being held itself.
    m.LoadUserAccounts(QStringLiteral("U2"), true, false);
    EXPECT_FALSE(m.IsSubscribed("B1"));
    m.ProcessAccountBatch();
    EXPECT_TRUE(m.IsSubscribed("B1"));
    EXPECT_TRUE(m.IsSubscribed("B1_CNY"));
    EXPECT_TRUE(opened(server.orddds(), "open|ACCT_B1_CNY"));
    selection.RemoveListValue(10, QStringLiteral("B1"));
    selection.setValue(10, QString());
}

TEST_F(AccountFeed, MonitoringEveryAccountFollowsAllThenReturnsToTheSelectedOne) {
    testpeer::TestDatabase& data = database();
    data.addCustomer("A1", "U1");
    data.addCustomer("A2", "U1");
    // Both risk attributes belong to A2, the account that is not selected, so finding them later
    // shows that they were applied beyond the current account.
    data.addRiskAttribute("ORD", "10", "A2", "MarginFreeze", "Y");
    data.addRiskAttribute("MAM", "10", "A2", "CreditLimit", "500");
    accounttest::TestAccountModel& m = *env.model;
    m.LiveSubscription = true;
    m.LoadUserAccounts(QStringLiteral("U1"), false, false);
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    ASSERT_TRUE(m.IsSubscribed("A1"));
    ASSERT_FALSE(m.IsSubscribed("A2"));
    // The list is marked as requested before monitoring begins. BeginMonitorAllAccounts then picks
    // it up, and A2's MarginFreeze entry in the database becomes its flag.
    m.RiskLists.MarginFreeze.requested = true;

    // A margin monitor: every account with its cut-loss item and the session monitors,
    // and the risk list it asked for.
    m.BeginMonitorAllAccounts(true, true);
    EXPECT_TRUE(m.IsSubscribed("A2"));
    EXPECT_TRUE(opened(server.orddds(), "open|cutloss_A2"));
    EXPECT_TRUE(opened(server.orddds(), "list|sessionmon_ACCOUNTSYSTEM_U1"));
    EXPECT_TRUE(m.Accounts.Get("A2")->IsMarginFreezeAcct);
    // A second view asks for another list: it runs at once, nothing else changes.
    m.RiskLists.CreditLimit.requested = true;
    // Begin calls are counted. The second one finds monitoring already on, so its visible effect
    // is the newly requested credit list, which is done before the call returns.
    m.BeginMonitorAllAccounts(false, true);
    EXPECT_EQ(m.MonitorAllCount(), 2);
    EXPECT_TRUE(m.RiskLists.CreditLimit.done);
    EXPECT_DOUBLE_EQ(m.Accounts.Get("A2")->CreditLimit2, 500);

    // Takes the count from 2 to 1, so A2 and the cut-loss setting remain.
    m.EndMonitorAllAccounts(true, false, true);
    EXPECT_TRUE(m.IsSubscribed("A2"));
    EXPECT_TRUE(m.SubscribeCutLoss);
    // The last release goes back to following the current account only: the selected A1 stays, A2
    // goes, and the cut-loss and session listeners drop to zero.
    m.EndMonitorAllAccounts(true, true, true);
    EXPECT_EQ(m.MonitorAllCount(), 0);
    EXPECT_TRUE(m.SubscribeCurrentOnly);
    EXPECT_TRUE(m.IsSubscribed("A1"));
    EXPECT_FALSE(m.IsSubscribed("A2"));
    EXPECT_FALSE(m.SubscribeCutLoss);
    EXPECT_EQ(managers.front()->findItem(QStringLiteral("cutloss_A2"))->listenerCount(), 0);
    EXPECT_EQ(managers.front()
                  ->listDataOf(QStringLiteral("sessionmon_ACCOUNTSYSTEM_U1"), false)
                  ->rowListenerCount(),
              0);
    m.EndMonitorAllAccounts(true, true, true);  // unpaired: nothing
    // The count must stop at 0: from -1 the next Begin would only bring it back to 0.
    EXPECT_EQ(m.MonitorAllCount(), 0);
    TGlobalSelection::GetInstance().setValue(10, QString());
}
