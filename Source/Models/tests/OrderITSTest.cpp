#include "orderITS.h"

#include "AttrObject.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "LogCapture.h"
#include "MdsSimulator.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "OrderConfirmations.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "TestFixtures.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "exchOrder.h"
#include "subItem.h"
#include "zubOrder.h"
#include "zubIni.h"
#include "zubOrderModel.h"
#include "zubSecureClient.h"
#include "zubServiceClient.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

namespace {

QString instruments() {
    return QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt");
}

// The order-server client of U1 against the simulated order server on loopback.
class OrderITS : public ::testing::Test {
protected:
    explicit OrderITS(int mode = 1) : env(mode) {}

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);  // rounds run when the test says
        server.bindPrices(mds);      // prices move only when the test says
        server.sessionValid = [](const QString& user, const QString& session) {
            return user == "U1" && session == "SID42";
        };
        its = std::make_unique<orderITS>();
        client =
            std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.its().port(), true);
        client->SetKeepAlive(false);
        its->attachClient(client.get(), TKx2ApplicationProfile::GetInstance().Mode == 2);
        its->OnStatus = [this](void*) { ++statusCount; };
    }
    void TearDown() override {
        client.reset();
        its.reset();
    }

    // The requests of the client, keep-alive left out.
    QList<QByteArray> sent() {
        QList<QByteArray> lines;
        for (const QByteArray& l : server.its().allLines())
            if (!l.startsWith("PING"))
                lines << l;
        return lines;
    }
    bool waitSent(const QByteArray& prefix) {
        return kx2test::waitUntil([&] {
            for (const QByteArray& l : sent())
                if (l.startsWith(prefix))
                    return true;
            return false;
        });
    }
    bool connectAndVerify() {
        client->Connect();
        return kx2test::waitUntil([&] { return its->Verified; });
    }

    // The user's order list asked and the client verified; the references of the order
    // records that come go into the set, which the check after a reconnect reads.
    bool followOrderRecords(QSet<QString>& recorded) {
        its->OnOrder = [&recorded](std::unique_ptr<TzubOrder> o) { recorded.insert(o->userRef); };
        TOrderConfirmations::GetInstance().RecordedRefs = [&recorded] { return recorded; };
        its->subscribeOrderByUser("U1");
        return connectAndVerify() && waitSent("DDS|list|ORD_U1|");
    }

    // Two new orders written as the link breaks, the server reading the first only: after the
    // reconnect the trader is told which order is in doubt and sent to the order book, and
    // no command goes out again.
    void expectTheUnconfirmedOrderNamed() {
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
        QSet<QString> recorded;
        ASSERT_TRUE(followOrderRecords(recorded));
        kx2test::FrozenClock clock;
        server.dropOrderLinkAfter(1);
        const struct {
            int side;
            double qty, price;
        } orders[] = {{0, 1000, 60.5}, {1, 2400, 61.25}};
        for (const auto& o : orders) {
            TzubOrder order;
            order.symbol = "00005";
            order.account = "A1";
            order.side = o.side;
            order.qty = o.qty;
            order.price = o.price;
            ASSERT_TRUE(its->addOrder(order));
        }
        ASSERT_TRUE(kx2test::waitUntil([&] { return !its->Connected; }));
        its->subscribeOrderByUser("U1");  // as the order list asks on every session
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified; }));
        ASSERT_TRUE(kx2test::waitUntil([&] { return recorded.contains("00000"); }));
        clock.advance(TOrderConfirmations::GetInstance().settleMs);
        ASSERT_EQ(dialogs.count(), 1);
        TzubOrder sell;
        sell.side = 1;
        const QString expected =
            "1 new order(s) sent before the connection was lost were not confirmed by the "
            "order server:\r\n" +
            sell.GetBuySellText() +
            " 2,400 00005 @ 61.25, account A1, reference 00001\r\n"
            "Check the order book for each of them before placing it again.";
        EXPECT_EQ(dialogs.lastText().toStdString(), expected.toStdString());
        kx2test::processEventsFor(50);
        EXPECT_EQ(server.commands().size(), 1);  // nothing sent twice
        EXPECT_EQ(dialogs.count(), 1);
        TOrderConfirmations::GetInstance().RecordedRefs = nullptr;
    }

    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    testpeer::MdsSimulator mds{instruments()};
    testpeer::OrderServerSimulator server{orderServerFixture()};
    std::unique_ptr<orderITS> its;
    std::unique_ptr<zubServiceClient> client;
    int statusCount = 0;
};

class OrderITSiMode : public OrderITS {};
class OrderITSAEMode : public OrderITS {
protected:
    OrderITSAEMode() : OrderITS(2) {}
};

}  // namespace

TEST_F(OrderITSiMode, RequestsWaitForTheSessionAndGoOutInOrder) {
    int accounts = 0, accountsLoaded = 0;
    its->OnLoadUserAccounts = [&](TAttrObject* a, const QByteArray&) {
        EXPECT_EQ(a->getValue(13), "U1");
        ++accounts;
    };
    its->OnUserAccountsLoaded = [&](TAttrObject*) { ++accountsLoaded; };
    its->CustomQueryUserAccounts("U1");
    its->subscribeOrderByUser("U2");
    its->subscribeOrderByUser("U1");
    its->subscribeOrderByUser("u1");  // once, whatever the case
    EXPECT_TRUE(log.contains("Pending>|ITS|customquery|457|LoadUserAccounts|13|U1|10||"));

    ASSERT_TRUE(connectAndVerify());
    ASSERT_TRUE(waitSent("ITS|querytrade|"));
    // The two broker lists share a query name but not a list: the routing list is third.
    const QList<QByteArray> lines = sent();
    const QList<QByteArray> expected = {
        "ITS|verify|13|U1|0|SID42|40|0|",
        "ITS|customquery|457|GetPgReflist|",
        "ITS|customquery|457|GetZubAttributesList|200|CLEARBRK|201|ORD|202|BROKERADMINMKTP|",
        "ITS|customquery|457|GetZubAttributesList|200|ORDROUTING|201|ORD|202|BROKERADMINMKTP|",
        "ITS|customquery|457|LoadUserAccounts|13|U1|10||",
        "ITS|customquery|457|LoadCurrencyInfo|",
        "DDS|list|ORD_U1|ORD_U1|mode|both|",
        "DDS|list|ORD_U2|ORD_U2|mode|both|",
        "ITS|queryaccount|",
        "ITS|querysuborder|",
        "ITS|querytrade|",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(its->SessionValue, "A1,A2");
    EXPECT_FALSE(log.contains("SID42"));  // the session id is logged masked, its length too
    EXPECT_TRUE(log.contains("|verify|13|U1|0|***|40|0|"));

    ASSERT_TRUE(kx2test::waitUntil([&] { return accountsLoaded == 1; }));
    EXPECT_EQ(accounts, 2);
    EXPECT_TRUE(
        kx2test::waitUntil([&] { return its->ZUBAttr().loaded && its->PGLISTAttr().loaded; }));
    EXPECT_EQ(its->PGLISTAttr().firstList, QStringList({"PG001"}));
    EXPECT_EQ(its->ZUBAttr().secondList, QStringList({"<NULL>", "CB1", "CB2"}));
    EXPECT_EQ(its->ZUBAttr().firstList, QStringList({"<NULL>", "BRK1"}));
    EXPECT_EQ(TUserConfigMgr::GetInstance().BaseCurrency, "HKD");
    EXPECT_TRUE(TUserConfigMgr::GetInstance().IsMultiCurrency());
    EXPECT_EQ(statusCount, 1);  // the connect
}

TEST_F(OrderITSiMode, ReconnectSendsWhatWasAskedMeanwhileAndEachItemOnce) {
    ASSERT_TRUE(connectAndVerify());
    its->subscribeExchange("HKEX");
    its->subscribeExchange("hkex");
    its->subscribeOrderByUser("U1");
    TsubItem* status = its->SubscribeSymbol("EXCH_STATUS");
    its->SubscribeList("CURRENCY");
    its->SubscribeAccountInfo("A1");
    its->SubscribeAccountInfo("A2");
    its->UnSubscribeAccountInfo("A2");
    ASSERT_TRUE(waitSent("DDS|close|ACCT_A2|"));
    EXPECT_TRUE(log.contains("Exchange:hkex has been subscribe."));

    kx2test::processEventsFor(50);
    const int beforeDrop = statusCount;  // the connect and the summary
    server.its().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !its->Connected; }));
    EXPECT_EQ(statusCount, beforeDrop + 2);  // a disconnect tells twice in i-Mode
    its->QueryFee("A1");
    // What the order list asks again on every session: the exchanges, whose list starts
    // empty on the new link, and its user's orders, asked twice here.
    its->subscribeExchange("HKEX");
    EXPECT_FALSE(log.contains("Exchange:HKEX has been subscribe."));
    its->subscribeOrderByUser("U1");
    its->subscribeOrderByUser("U1");
    EXPECT_EQ(its->SubscribeSymbol("EXCH_STATUS"), status);

    const int before = server.its().allLines().size();
    client->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified; }));
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadFee|10|A1|"));
    kx2test::processEventsFor(50);
    const QList<QByteArray> after = server.its().allLines().mid(before);
    EXPECT_EQ(after.value(0), "ITS|verify|13|U1|0|SID42|40|0|");
    // Asked again: once each, in the order of the data start.
    for (const char* line :
         {"DDS|open|SUMMARY_HKEX|SUMMARY_HKEX|mode|both|",
          "DDS|open|SUBORDER_HKEX|SUBORDER_HKEX|mode|both|",
          "DDS|open|TRADE_HKEX|TRADE_HKEX|mode|both|", "DDS|list|ORD_U1|ORD_U1|mode|both|"})
        EXPECT_EQ(after.count(QByteArray(line)), 1) << line;
    EXPECT_LT(after.indexOf("DDS|list|ORD_U1|ORD_U1|mode|both|"),
              after.indexOf("ITS|queryaccount|"));
    // The items and lists opened before are the session's: not opened again.
    for (const char* line :
         {"DDS|open|EXCH_STATUS|EXCH_STATUS|mode|both|", "DDS|list|CURRENCY|CURRENCY|mode|both|",
          "DDS|open|ACCT_A1|ACCT_A1|mode|both|", "DDS|open|ACCT_A2|ACCT_A2|mode|both|"})
        EXPECT_FALSE(after.contains(QByteArray(line))) << line;
}

TEST_F(OrderITSiMode, InvalidSessionAndServerDisconnectReachTheModels) {
    int invalid = 0;
    QString disconnectText;
    its->OnSessionInvalid = [&](void*) { ++invalid; };
    its->OnSessionDisconnect = [&](const TResponceObject& r) { disconnectText = r.Text; };
    env.session->setSession("WRONG", "U1", "TOKEN");
    client->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return invalid == 1; }));
    EXPECT_FALSE(its->Verified);
    server.sendDisconnect("Logged in elsewhere", 7);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !disconnectText.isEmpty(); }));
    EXPECT_EQ(disconnectText, "Logged in elsewhere");
}

TEST_F(OrderITSiMode, OrdersFillAndAmendOverTheOrderServer) {
    QList<int> statuses;
    QStringList trades;
    its->OnOrder = [&](std::unique_ptr<TzubOrder> o) {
        if (o->zubOrderNo != "O1" && o->zubOrderNo != "O2")
            statuses << o->status;
    };
    its->OnTrade = [&](std::unique_ptr<TzubTrade> t) {
        if (t->tradeNo != "T1")  // the day's trade in the image
            trades << t->tradeNo;
    };
    its->subscribeOrderByUser("U1");
    ASSERT_TRUE(connectAndVerify());
    its->subscribeExchange("HKEX");
    ASSERT_TRUE(waitSent("DDS|open|TRADE_HKEX|"));

    // Below the market-data ask: it waits; the amend to the ask fills up to the ask's size,
    // the next round fills the rest.
    TzubOrder order;
    order.symbol = "00005";
    order.account = "A1";
    order.side = 0;
    order.qty = 20000;
    order.price = 61.40;
    TzubOrder unknown;
    unknown.symbol = "99999";
    unknown.qty = 100;
    ASSERT_TRUE(its->addOrder(unknown));
    EXPECT_EQ(unknown.userRef, "00000");
    ASSERT_TRUE(kx2test::waitUntil([&] { return statuses.contains(-1); }));
    EXPECT_EQ(server.orders().last().value(25), "Invalid symbol");

    ASSERT_TRUE(its->addOrder(order));
    EXPECT_EQ(order.userRef, "00001");
    ASSERT_TRUE(kx2test::waitUntil([&] { return statuses.size() >= 2; }));
    server.matchRound();
    kx2test::processEventsFor(50);
    EXPECT_TRUE(trades.isEmpty());

    const QString orderNo = server.orders().last().value(6);
    client->SendMessage(("ORD|change|6|" + orderNo + "|3|61.5|").toLatin1());
    ASSERT_TRUE(kx2test::waitUntil([&] { return trades.size() == 1; }));
    EXPECT_EQ(server.trades().last().value(4), "18000");
    server.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return trades.size() == 2; }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return statuses.last() == 3; }));
    EXPECT_TRUE(statuses.contains(2));

    // A sell at 61.50 waits above the bid until the market moves up to it.
    TzubOrder sell;
    sell.symbol = "00005";
    sell.account = "A1";
    sell.side = 1;
    sell.qty = 100;
    sell.price = 61.50;
    ASSERT_TRUE(its->addOrder(sell));
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.orders().size() >= 5; }));
    server.matchRound();
    kx2test::processEventsFor(50);
    EXPECT_EQ(trades.size(), 2);
    mds.sendUpdates();  // bid 61.50
    server.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return trades.size() == 3; }));
    EXPECT_EQ(server.trades().last().value(3), "61.5");

    // One far from the market is cancelled before it fills.
    sell.price = 70;
    ASSERT_TRUE(its->addOrder(sell));
    QString farNo;
    ASSERT_TRUE(kx2test::waitUntil([&] {
        for (const auto& o : server.orders())
            if (o.value(3).toDouble() == 70)
                farNo = o.value(6);
        return !farNo.isEmpty();
    }));
    client->SendMessage(("ORD|cancel|6|" + farNo + "|").toLatin1());
    ASSERT_TRUE(kx2test::waitUntil([&] { return statuses.last() == 4; }));
    EXPECT_EQ(server.order(farNo).value(34), "0");
}

TEST_F(OrderITSiMode, OrderCommandsNeverWaitForTheSession) {
    kx2test::DialogAnswerer dialogs{rt::mrOk};
    TzubOrder order;
    order.symbol = "00005";
    order.qty = 100;
    EXPECT_FALSE(its->addOrder(order));
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith("Connection failure, place/amend/cancel"));
    for (const QString& pending : its->pendingList())
        EXPECT_FALSE(pending.startsWith("ORD|"));
    EXPECT_TRUE(log.contains("Order command refused", zubLogError));

    ASSERT_TRUE(connectAndVerify());
    kx2test::processEventsFor(50);
    EXPECT_TRUE(server.commands().isEmpty());
}

// A server that answers an order command with an error line only ("error|0|39|1001|25|
// <text>|9|add|") is heard: the user reads the text with the order's symbol and side, once,
// and the command waits no more.
TEST_F(OrderITSiMode, AnErrorLineAnsweringAnOrderCommandIsShownOnceAndEndsItsWait) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    server.errorReplies = {"add", "change", "cancel"};
    // Changes and cancels go out as the message sender sends them, on this client's socket.
    TServerInstance* instance = TKx2ConnectionManager::GetInstance()->AddServerInstance("ZUB01");
    instance->AddNewServer("ITS", "127.0.0.1", false, true, "ITS", server.its().port());
    instance->GetSocketInstance("ITS")->AssignedSocket(client.get());
    its->attachClient(client.get(), false);  // as the main window binds it, after the socket
    TKx2ConnectionManager::GetInstance()->AddZubId("U1", false, "ZUB01");
    int generalErrors = 0;
    its->OnGeneralErr = [&](TAttrObject* a) {
        ++generalErrors;
        EXPECT_EQ(a->getValue(39), "1001");
        EXPECT_EQ(a->getValue(9), a->getValue(9).toLower());
    };
    ASSERT_TRUE(connectAndVerify());
    TOrderConfirmations& confirmations = TOrderConfirmations::GetInstance();

    TzubOrder order;
    order.symbol = "00005";
    order.account = "A1";
    order.side = 0;
    order.qty = 1200;
    order.price = 60.4;
    ASSERT_TRUE(its->addOrder(order));
    ASSERT_TRUE(kx2test::waitUntil([&] { return dialogs.count() == 1; }));
    EXPECT_EQ(dialogs.lastText(), "Order server busy, add not done\r\nSymbol : 00005\r\nSide : " +
                                      order.GetBuySellText());
    EXPECT_EQ(dialogs.requests().last().type, rt::mtError);

    // The fixture's O1 (a buy of 00005) and O2 (a sell of 00700), as the book knows them.
    TZUBOrderList list;
    TZUBOrderList::setInstance(&list);
    for (const char* line : {"add|6|O1|0|00005|11|0|4|2000|3|61|13|U1|10|A1|5|2|",
                             "add|6|O2|0|00700|11|1|4|100|3|320|13|U1|10|A1|5|1|"})
        list.AddOrder(TzubOrder::CreateFromCommand(QString::fromLatin1(line)));
    for (const QString& command :
         {QString("change|6|O1|13|U1|3|61.5|4|2000|"), QString("cancel|6|O2|13|U1|")})
        ASSERT_TRUE(TMsgSenderControl::GetInstance()->HandleSendMessage(
            ("ORD|" + command).toLatin1(), "U1", true, TMsgSenderControl::ITS));
    ASSERT_TRUE(kx2test::waitUntil([&] { return dialogs.count() == 3; }));
    EXPECT_EQ(dialogs.texts().mid(1),
              QStringList({"Order server busy, change not done\r\nOrder : O1\r\nSymbol : "
                           "00005\r\nSide : " +
                               list.getOrderByOrderNum("O1")->GetBuySellText(),
                           "Order server busy, cancel not done\r\nOrder : O2\r\nSymbol : "
                           "00700\r\nSide : " +
                               list.getOrderByOrderNum("O2")->GetBuySellText()}));
    kx2test::processEventsFor(50);
    EXPECT_EQ(dialogs.count(), 3);  // each once
    EXPECT_EQ(generalErrors, 3);
    EXPECT_EQ(confirmations.awaitedCount(), 0);
    EXPECT_EQ(confirmations.trackedCount(), 0);  // the add was answered: no doubt after a drop
    EXPECT_TRUE(log.contains("Order command add refused (1001)", zubLogError));
    TZUBOrderList::setInstance(nullptr);
}

// A server that cancels the encryption of the link (frame 112) is served in plain text; where
// the configuration demands encryption the link stays closed and the user is told once. The
// client is the program's own (its factory, reconnecting and kept alive as the main window
// has it), and the clock runs three reconnect intervals (60 s): no retry loop follows, and the
// session line goes out once, in plain text or not at all.
TEST_F(OrderITSiMode, AServerThatCancelsEncryptionIsServedInClearUnlessEncryptionIsDemanded) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    server.its().setSecure(true);
    server.setCase("refuse-encryption", QString());
    client.reset();
    for (const bool demanded : {false, true}) {
        SCOPED_TRACE(demanded);
        env.dir.write("zub.ini", QByteArray("[CLIENT APP]\nApplicationID=KX2TEST\n") +
                                     (demanded ? "RequireEncryption=Y\n" : ""));
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TKx2ApplicationProfile::GetInstance().Mode = 1;
        kx2test::FrozenClock clock;
        auto link = std::make_unique<orderITS>();
        std::unique_ptr<zubServiceClient> made = TKx2ConnectionManager::GetZubServiceClient(
            "127.0.0.1", server.its().port(), true, true);
        auto* secure = qobject_cast<zubSecureClient*>(made.get());
        ASSERT_NE(secure, nullptr);
        EXPECT_EQ(secure->allowPlainFallback, !demanded);
        link->attachClient(secure, false);
        secure->autoReconnect = true;
        secure->SetKeepAlive(true);
        const int accepted = server.its().acceptedCount();
        const int lines = int(server.its().allLines().size());
        const int dialogsBefore = dialogs.count();
        const auto verifies = [&] {
            int n = 0;
            for (const QByteArray& l : server.its().allLines().mid(lines))
                n += l.startsWith("ITS|verify|") ? 1 : 0;
            return n;
        };
        secure->Connect();
        if (demanded)
            ASSERT_TRUE(kx2test::waitUntil([&] { return secure->refused; }));
        else
            ASSERT_TRUE(kx2test::waitUntil([&] { return link->Verified; }));
        for (int minute = 1; minute <= 3; ++minute) {
            SCOPED_TRACE(minute);
            clock.advance(60000);
            kx2test::processEventsFor(100);
            EXPECT_EQ(server.its().acceptedCount(), accepted + 1);
            EXPECT_EQ(verifies(), demanded ? 0 : 1);
            EXPECT_EQ(dialogs.count(), dialogsBefore + (demanded ? 1 : 0));
        }
        if (demanded) {
            EXPECT_TRUE(dialogs.lastText().contains("refused the encrypted connection"));
            EXPECT_FALSE(link->Verified);
            EXPECT_TRUE(server.its().allLines().mid(lines).isEmpty());  // nothing in clear text
        } else {
            EXPECT_EQ(server.its().allLines().value(lines), "ITS|verify|13|U1|0|SID42|40|0|");
            EXPECT_TRUE(secure->GetIsConnected());
            EXPECT_TRUE(log.contains("refused encryption; lines go on in clear text"));
        }
        link.reset();
        made.reset();
    }
}

TEST_F(OrderITSiMode, LinkDroppedMidBurstLeavesEachOrderProcessedOnceOrReported) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    QSet<QString> recorded;
    ASSERT_TRUE(followOrderRecords(recorded));
    kx2test::FrozenClock clock;
    // The server reads three orders of the burst, then the link breaks.
    server.dropOrderLinkAfter(3);
    const int burst = 20;
    for (int i = 0; i < burst; ++i) {
        TzubOrder order;
        order.symbol = "00005";
        order.account = "A1";
        order.side = 0;
        order.qty = 100;
        order.price = 60;
        ASSERT_TRUE(its->addOrder(order));
    }
    ASSERT_TRUE(kx2test::waitUntil([&] { return !its->Connected; }));
    its->subscribeOrderByUser("U1");  // as the order list asks on every session
    client->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified; }));
    // The order list asked again brings the records of what the server read; then the check.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        return recorded.contains("00000") && recorded.contains("00001") &&
               recorded.contains("00002");
    }));
    clock.advance(TOrderConfirmations::GetInstance().settleMs);
    EXPECT_EQ(TOrderConfirmations::GetInstance().inDoubtCount(), 0);
    kx2test::processEventsFor(50);

    const ordertest::BurstOutcome outcome = ordertest::burstOutcome(server.commands(), log);
    for (int i = 0; i < burst; ++i) {
        const QString ref = QString("%1").arg(i, 5, 10, QLatin1Char('0'));
        EXPECT_EQ(outcome.processed.value(ref) + (outcome.reported.contains(ref) ? 1 : 0), 1)
            << ref.toStdString();
    }
    EXPECT_EQ(server.commands().size(), 3);  // none of the burst after the reconnect
}

TEST_F(OrderITSiMode, AnOrderInDoubtAfterAReconnectIsNamedAndNotSentAgain) {
    expectTheUnconfirmedOrderNamed();
}

TEST_F(OrderITSAEMode, AnOrderInDoubtAfterAReconnectIsNamedAndNotSentAgain) {
    TUserProfile::setInstance(std::make_unique<TiUserProfile>("U1", "pw"));
    expectTheUnconfirmedOrderNamed();
    TUserProfile::setInstance(nullptr);
}

TEST_F(OrderITSiMode, SameNameQueriesWaitForTheFirstToFinish) {
    kx2test::FrozenClock clock;
    ASSERT_TRUE(connectAndVerify());
    kx2test::processEventsFor(50);
    // Two models ask for user accounts, each with its own receiver assigned just before it
    // asks; the first reply is held until both have asked.
    QStringList first, second;
    int firstLoaded = 0, secondLoaded = 0;
    server.holdReplies(true);
    its->OnLoadUserAccounts = [&](TAttrObject* a, const QByteArray&) { first << a->getValue(10); };
    its->OnUserAccountsLoaded = [&](TAttrObject*) { ++firstLoaded; };
    its->CustomQueryUserAccounts("U1");
    its->OnLoadUserAccounts = [&](TAttrObject* a, const QByteArray&) { second << a->getValue(10); };
    its->OnUserAccountsLoaded = [&](TAttrObject*) { ++secondLoaded; };
    its->CustomQueryUserAccounts("U2");
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadUserAccounts|13|U1|"));
    kx2test::processEventsFor(50);
    EXPECT_FALSE(sent().contains("ITS|customquery|457|LoadUserAccounts|13|U2|10||"));
    EXPECT_EQ(its->waitingQueryCount(), 1);

    server.holdReplies(false);
    ASSERT_TRUE(kx2test::waitUntil([&] { return secondLoaded == 1; }));
    EXPECT_EQ(first, QStringList({"A1", "A2"}));
    EXPECT_EQ(firstLoaded, 1);
    EXPECT_EQ(second, QStringList({"B2"}));

    // An unknown query's error line ends its wait too; so does its time limit, without a
    // further request of the name.
    its->LoadAcGrpFile();
    its->LoadAcGrpFile();
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return sent().count("ITS|customquery|457|LoadAcGrpFile|") == 2; }));
    server.holdReplies(true);
    its->QueryFee("A1");
    its->QueryFee("A2");
    its->QueryFee("A3");
    ASSERT_TRUE(waitSent("ITS|customquery|457|LoadFee|10|A1|"));
    clock.advance(orderITS::QueryTimeLimitMs - 1);
    kx2test::processEventsFor(20);
    EXPECT_FALSE(sent().contains("ITS|customquery|457|LoadFee|10|A2|"));
    clock.advance(1);
    EXPECT_TRUE(waitSent("ITS|customquery|457|LoadFee|10|A2|"));
    EXPECT_EQ(its->waitingQueryCount(), 1);
    EXPECT_TRUE(log.contains("Query LoadFee unanswered", zubLogWarning));

    // The link goes with A2 on its way: A3 takes its place after the next session.
    server.its().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !its->Connected; }));
    EXPECT_EQ(its->waitingQueryCount(), 0);
    EXPECT_TRUE(its->pendingList().contains("ITS|customquery|457|LoadFee|10|A3|"));
}

TEST_F(OrderITSAEMode, MembersStartTheDataAndNoConnectStatus) {
    auto profile = std::make_unique<TiUserProfile>("U1", "pw");
    TiUserProfile* own = profile.get();
    TUserProfile::setInstance(std::move(profile));
    // Asked for before the member list: they go out once it has come.
    its->subscribeOrderByUser("U1");
    its->subscribeOrderByAccount("A1");
    its->subscribeExchange("HKEX");
    ASSERT_TRUE(connectAndVerify());
    ASSERT_TRUE(kx2test::waitUntil([&] { return its->DataReady; }));
    EXPECT_TRUE(sent().contains("ITS|customquery|457|LoadUserMembers|13|U1|"));
    EXPECT_FALSE(sent().contains("ITS|querysuborder|"));
    for (const char* line :
         {"DDS|list|ORD_U1|ORD_U1|mode|both|", "DDS|list|ORDA_A1|ORDA_A1|mode|both|",
          "DDS|open|SUBORDER_HKEX|SUBORDER_HKEX|mode|both|"})
        EXPECT_TRUE(waitSent(line)) << line;
    EXPECT_TRUE(its->queuedOrderKeys().isEmpty());
    EXPECT_EQ(own->MemberText.trimmed(), "U1");
    // The member list and the exchange's summary, not the connect.
    EXPECT_TRUE(kx2test::waitUntil([&] { return statusCount >= 2; }));
    kx2test::processEventsFor(50);
    EXPECT_EQ(statusCount, 2);
    TUserProfile::setInstance(nullptr);
}

TEST(OrderITSDispatch, ItemNamesAndLinesReachTheirRoutes) {
    ordertest::OrderEnvironment env(1);
    kx2test::LogCapture log;
    orderITS its;
    QStringList seen;
    its.OnOrder = [&](std::unique_ptr<TzubOrder> o) { seen << "order:" + o->zubOrderNo; };
    its.OnAcctOrder = [&](std::unique_ptr<TzubOrder> o) { seen << "acct:" + o->zubOrderNo; };
    its.OnExchOrder = [&](std::unique_ptr<TexchOrder> e) { seen << "exch:" + e->orderNo; };
    its.OnTrade = [&](std::unique_ptr<TzubTrade> t) { seen << "trade:" + t->tradeNo; };
    its.OnGeneralErr = [&](TAttrObject* a) { seen << "error:" + a->getValue(39); };
    its.OnSessionInvalid = [&](void*) { seen << "invalid"; };
    its.OnQueryCurrencyInfo = [&](void*) { seen << "currency"; };
    its.OnGetMarginRatio = [&](TAttrObject*) { seen << "margin"; };
    TsubListData* currency = its.SubscribeList("CURRENCY");
    EXPECT_EQ(its.SubscribeList("CURRENCY"), currency);
    TsubItem* status = its.SubscribeSymbol("EXCH_STATUS");

    const struct {
        const char* line;
        const char* expect;
    } cases[] = {
        {"image|ORDA_C1|6|A7|13|U1|", "acct:A7"},
        {"image|ORS_ORD_U1|6|O7|13|U1|", "order:O7"},
        {"DDS|image|#SUBORDER_HKEX#|7|E7|13|U1|", "exch:E7"},
        {"image|SUBORDER_HKEX|7|E8|13|U9|", ""},  // another user's
        {"querytrade|3|8|T7|13|U1|", "trade:T7"},
        {"error|0|S1|39|20|", "invalid"},
        {"error|CUSTOMQUERY|9|CUSTOMQUERY|457|LoadCurrencyInfo|39|5|", "error:5,currency"},
        // The record of a sub-order error starts at the fourth field.
        {"error|SUBORDER_X|x|7|E9|13|U1|", "error:,exch:E9"},
        {"customquery|1/1|457|getmarginratio|", ""},  // exact case only
        {"nothing", ""},
        {"word|only", ""},
    };
    for (const auto& c : cases) {
        seen.clear();
        its.processITSMessage(nullptr, c.line);
        EXPECT_EQ(seen.join(','), QString::fromLatin1(c.expect)) << c.line;
    }

    // The order connection's session id comes back in the order and exchange-order images;
    // the log shows it as masked as in the lines the program sends.
    log.clear();
    seen.clear();
    its.processITSMessage(nullptr, "image|ORS_ORD_U1|6|O8|13|U1|191|SID4242|");
    its.processITSMessage(nullptr, "DDS|image|#SUBORDER_HKEX#|7|E10|13|U1|191|SID4242|");
    its.processITSMessage(nullptr, "image|TRADE_U1|8|T8|13|U1|191|SID4242|");
    EXPECT_EQ(seen.join(','), "order:O8,exch:E10,trade:T8");
    EXPECT_EQ(log.texts(zubLogInfo).filter("191|***|").size(), 3)
        << qPrintable(log.texts().join('\n'));
    EXPECT_FALSE(log.contains("SID4242"));

    its.processITSMessage(nullptr, "image|CURRENCY|0|HKD|3|1|");
    its.processITSMessage(nullptr, "image|CURRENCY|0|USD|3|7.8|");
    its.processITSMessage(nullptr, "update|CURRENCY|0|HKD|3|1.0|");
    EXPECT_EQ(currency->getDataCount(), 2);
    EXPECT_EQ(currency->getDataByKey("0")->getValue(3), "1.0");
    its.processITSMessage(nullptr, "image|EXCH_STATUS|20|HKEX|5|OPEN|");
    EXPECT_EQ(status->getValue(5), "OPEN");

    // A summary reaches its item when either summary list names any id: the status bar's
    // panels live on the item.
    TsubItem* summary = its.SubscribeSymbol("SUMMARY_HKEX");
    for (const auto& [key, reaches] : {std::pair{"SummaryIDList", true},
                                       {"StatusbarSummaryIDList", true},
                                       {"OtherKey", false}}) {
        orderITS::ClientAppValue = [key = QString::fromLatin1(key)](const QString& asked) {
            return asked == key ? QStringLiteral("HKEX") : QString();
        };
        summary->clear();
        its.processITSMessage(nullptr, "image|SUMMARY_HKEX|20|HKEX|5|Connected|");
        EXPECT_EQ(summary->getValue(5), reaches ? "Connected" : "") << key;
    }
    orderITS::ClientAppValue = nullptr;

    // Masking of what is logged.
    EXPECT_EQ(orderITS::GenLogMsg("error|21|abc|25|text|"), "error|21|***|25|text|");
    EXPECT_EQ(orderITS::GenLogMsg("password|S1|U1|21|abc|25|xy|"), "password|S1|U1|21|***|25|***|");
    EXPECT_EQ(orderITS::GenLogMsg("session|21|abc|"), "session|21|abc|");
    EXPECT_EQ(orderITS::GenLogMsg("plain"), "plain");

    for (const auto& [counter, last] : {std::pair{"3/3", true},
                                        {"a/A", true},
                                        {"1/3", false},
                                        {"5", false},
                                        {"/3", false},
                                        {"", true}})
        EXPECT_EQ(orderITS::IsLastMessage(counter), last) << counter;
}

TEST(OrderITSRequests, SubscriptionAndSettlementLines) {
    ordertest::OrderEnvironment env(1);
    kx2test::LogCapture log;
    orderITS::ClientAppValue = [](const QString& key) {
        return key == "SupportADDS" || key == "ISErrSubOrder" ? QString("Y") : QString();
    };
    orderITS its;
    orderITS::ClientAppValue = nullptr;
    its.verifySuccess();
    its.DataReady = true;
    kx2test::LogCapture requests;
    QStringList lines;
    const auto capture = [&] {
        lines.clear();
        for (const QString& t : requests.texts())
            if (t.startsWith("Imm>|"))
                lines << t.mid(5);
    };
    its.SubcribeAccountCurrency("C1", "HKD");
    its.SubscribeAccountInfo("C1");
    its.SendSubscribeExchange("HKFE");
    its.SubscribeCMPTradeByUser("");
    its.SendCCASSStockDeposit("U1", "00005", "100", {"H1", "", "Mr A", "", ""}, "", "", "pay|now");
    capture();
    EXPECT_EQ(lines, QStringList({
                         "ADDS|open|ACCT_C1_HKD|ACCT_C1_HKD|mode|both|",
                         "ADDS|open|ACCTX_C1_HKD|ACCTX_C1_HKD|mode|both|",
                         "DDS|open|ACCT_C1|ACCT_C1|mode|both|",
                         "DDS|open|SUMMARY_HKFE|SUMMARY_HKFE|mode|both|",
                         "DDS|open|SUBORDER_HKFE|SUBORDER_HKFE|mode|both|",
                         "DDS|open|TRADE_HKFE|TRADE_HKFE|mode|both|",
                         "DDS|open|SUBERROR_HKFE|SUBERROR_HKFE|mode|both|",
                         "ITS|sendmessage|161|U1|158|SD|163|Settlement (STOCK DEPOSIT)|"
                         "200|Delivery through CCASS (Deposit)|201|Symbol: 00005|202|Amount: 100|"
                         "203|HKSCC ID of Counter Party: H1|204|Contact Person of Counter: Mr A|"
                         "205|Client Code: |206|Client Contact Number: |"
                         "207|Payment Instruction: pay&#124;now|",
                     }));

    // A value that would add fields is refused, not sent.
    its.QueryFee("A1|13|U9");
    capture();
    EXPECT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
}
