/*
 * Runs the order list, action service, alerter and alert hub over real loopback sockets against a
 * simulated order server. An order leaves on the command socket; its acceptance or refusal returns
 * on the data feed, where the list picks up orders and the hub passes refusals to the alerter,
 * whose answer sends the order again. Two derived fixtures add trade allocation and two-person
 * basket approval on the same wiring. Replies arrive through the event loop, so the tests wait for
 * a condition before they read the list or the server's orders.
 */
#include "LoopbackClient.h"
#include "AlertControl.h"
#include "Alerter.h"
#include "BasketSigning.h"
#include "BulkOrderApprove.h"
#include "DialogAnswerer.h"
#include "ExchangeEnquiry.h"
#include "KX2OrderAllocateControl.h"
#include "Kx2ConnectionManager.h"
#include "LogCapture.h"
#include "MsgForm.h"
#include "MsgSenderControl.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "OrderDatabase.h"
#include "OrderServerSimulator.h"
#include "SsmSimulator.h"
#include "WaitUntil.h"
#include "exchOrder.h"
#include "subMgr.h"
#include "zubContainers.h"
#include "zubMsgClient.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubServiceClient.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The dealing desk against the simulated order server with its refusal checks: the order
// list and the server-alert hub fed from the order data feed, the order action service
// writing on the order socket, and the alerter between the hub and the service as the
// program binds them.
class RefusalLoopback : public ::testing::Test {
protected:
    // The order matters: records are loaded before the server listens, ports are read after it
    // listens, and both clients are active before the list and the hub subscribe. A failed ASSERT
    // leaves only this function, so derived fixtures check HasFatalFailure() before they build on
    // it.
    void SetUp() override {
        env.session->setShortSession("SHORT1");
        env.session->grant({"SEHKTrade"});
        env.services.preference = {{"ConfirmationPlaceOrd", "N"}};
        ASSERT_TRUE(
            server.loadFixtureText("user U1 R1,R2,R4,A1,C1,C2\n"
                                   "quote 00005 61.45 61.5 5000 5000\n" +
                                   extraFixture()));
        ASSERT_TRUE(server.loadFixture(
            QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/its_refusals.txt")));
        ASSERT_TRUE(server.listen());
        // No timed matching is wanted here: an order rests until a test calls matchRound(), so
        // acceptance and fill can be checked one after the other.
        server.setMatchInterval(0);
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        // Each user or account is mapped to the server under both values of the flag.
        for (const char* key : {"U1", "R1", "R2", "R4", "A1", "C1", "C2"}) {
            manager->AddZubId(key, false, "ZUB01");
            manager->AddZubId(key, true, "ZUB01");
        }
        zubServiceClient* dds = kx2test::loopbackClient(instance, "ORDDDS", server.orddds().port());
        ord = kx2test::loopbackClient(instance, "ORD", server.ord().port());
        // The subscriptions run on the data feed client, not the command client. The sender
        // control gets a raw pointer under the server's name plus "_ORDDDS"; ownership stays with
        // the fixture.
        subMgr = std::make_unique<TsubMgr>(dds);
        TMsgSenderControl::GetInstance()->AddSubMgr("ZUB01_ORDDDS", subMgr.get());
        dds->Connect();
        ord->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return dds->GetActive() && ord->GetActive(); }));
        list = std::make_unique<TZUBOrderList>();
        TZUBOrderList::setInstance(list.get());
        list->firstData = false;
        // The list is loaded for U1 and made the global instance before it subscribes, so updates
        // find it in place.
        list->LoadUserTable("U1", "");
        list->subscribeUpdate("ZUB01");
        actions = std::make_unique<TOrderActionControl>();
        actions->OrderList = list.get();
        actions->OnSend = SendThroughMessageSender;
        hub->Notifications = true;
        hub->SubscribeAll();
        alerter = std::make_unique<TAlerter>();
        alerter->OrderList = list.get();
        alerter->LoginUser = "U1";
        // The alerter works on the action service's own record of orders acted on, through a
        // pointer. The service must therefore outlive the alerter, as TearDown() sees to.
        alerter->ActedOnOrders = &actions->ActedOnOrders;
        alerter->OnOrderErrorReply = [this](TzubOrder* o, int choice) {
            actions->OnOrderErrorReply(o, choice);
        };
        // This closes the circle: the service tells the alerter when sending starts and stops,
        // while the alerter hands the user's choice on a refusal back to the service.
        actions->OnSending = [this](bool on) { alerter->activateErrorHandle(on); };
        // The refusals go out only to a live subscription of the error item.
        ASSERT_TRUE(kx2test::waitUntil([this] {
            for (const QByteArray& l : server.orddds().allLines())
                if (l.startsWith("open|") && l.contains("|ERRORD_U1|"))
                    return true;
            return false;
        }));
        // The alerter hears of refusals only through this registration, made last, when its list,
        // user and reply callback are all set.
        handle = hub->Listen(
            [this](TObjectRef e, TObjectRef) {
                alerter->receiveMessage(e, TAlerter::ServerAlertKind);
            },
            alerter.get());
    }
    // Users go before what they use: the listener before the hub and the alerter, the alerter
    // before the action service it points into, and the global list pointer before the list. The
    // subscription manager goes last because the list subscribed through it.
    void TearDown() override {
        handle.reset();
        hub.reset();
        alerter.reset();
        actions.reset();
        TZUBOrderList::setInstance(nullptr);
        list.reset();
        subMgr.reset();
    }
    // The order given to the service lives only for this call and is freed on return. Tests look
    // up the listed order with listedFor() instead of keeping this one.
    bool place(const QString& account, double price) {
        auto o = std::make_unique<TzubOrder>();
        o->symbol = "00005";
        o->account = account;
        o->exchange = "SEHK";
        o->side = 0;
        o->qty = 1000;
        o->price = price;
        return actions->DoPlaceOrder(nullptr, o.get());
    }
    // Gives the first order of the account, or null while the feed has not delivered one. The list
    // owns the result, so the tests look it up afresh each time.
    TzubOrder* listedFor(const QString& account) const {
        for (int i = 0; i < list->getOrderCount(); ++i)
            if (list->getOrderByIndex(i)->account == account)
                return list->getOrderByIndex(i);
        return nullptr;
    }

    // More records of the simulated order server.
    virtual QByteArray extraFixture() const { return {}; }

    // Declared first and therefore destroyed last, after the server, the clients' users and the
    // controls below have gone.
    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    testpeer::OrderServerSimulator server;
    std::unique_ptr<TsubMgr> subMgr;
    // A plain pointer without ownership: SetUp() obtains it for the server instance and TearDown()
    // does not delete it.
    zubServiceClient* ord = nullptr;  // the order commands and the exchange enquiries
    std::unique_ptr<TZUBOrderList> list;
    std::unique_ptr<TOrderActionControl> actions;
    std::unique_ptr<TAlertControl> hub = std::make_unique<TAlertControl>();
    std::unique_ptr<TAlerter> alerter;
    TNotifyHandle handle;
};

}  // namespace

// One call to place() covers two sends: the first is refused, the form is answered, and the second
// goes out with the reason typed. Only the accepted order reaches the list.
TEST_F(RefusalLoopback, ARefusedOrderIsExplainedAndItsResendIsAcceptedAndFilled) {
    QStringList labels;
    // Stands in for running the dialog: it notes the message, types a reason and clicks approve,
    // so no window waits for a user.
    alerter->RunMsgForm = [&labels](TMsgForm& form) {
        labels << form.MsgLabel->text();
        form.edReason->setText("client called");
        form.ApproveBtn->click();
        return 0;
    };
    ASSERT_TRUE(place("R1", 61.5));
    ASSERT_TRUE(kx2test::waitUntil([&] { return listedFor("R1") != nullptr; }));
    // One label means the resend was not refused in its turn, which would have opened a second
    // form.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first(), "Error : Account R1\r\nCredit limit exceeded\r\nApproval needed");
    ASSERT_EQ(server.refusedOrders().size(), 1);
    // The resend is the latest command the server has received; the typed reason travels in it as
    // the value of field 188.
    const QByteArray resend = server.commands().last();
    EXPECT_TRUE(resend.startsWith("add|"));
    EXPECT_TRUE(resend.contains("|5|5|")) << resend.toStdString();
    EXPECT_TRUE(resend.contains("|188|client called|"));
    server.matchRound();
    // The order is complete when its status is 3; field 34 then holds the full 1000 placed.
    ASSERT_TRUE(kx2test::waitUntil([&] { return listedFor("R1")->status == 3; }));
    EXPECT_EQ(server.order(listedFor("R1")->zubOrderNo).value(34).toDouble(), 1000);
}

// The counterpart of the refusal test: with A1 neither a form nor a refused order may appear. The
// check comes after the order is listed, when the server has already decided.
TEST_F(RefusalLoopback, OrdersOfOtherAccountsPassTheChecks) {
    int forms = 0;
    alerter->RunMsgForm = [&forms](TMsgForm&) { return ++forms; };
    ASSERT_TRUE(place("A1", 61.5));
    ASSERT_TRUE(kx2test::waitUntil([&] { return listedFor("A1") != nullptr; }));
    EXPECT_EQ(forms, 0);
    EXPECT_TRUE(server.refusedOrders().isEmpty());
}

// --- trade allocation ---

namespace {

// A filled manual order of U1 on C1 with two trades; the allocation moves it to another
// account, the legs and the booked trades going through the order server.
class AllocationLoopback : public RefusalLoopback {
protected:
    // The base SetUp() asks for these records before the server listens, so the order is there at
    // the first subscription. M1 holds exchange order ME1, which holds trades MT1 and MT2; their
    // 150 and 250 add up to the 400 filled.
    QByteArray extraFixture() const override {
        return "order 6|M1|0|00005|10|C1|11|0|5|3|4|400|3|61|13|U1|20|MANU|34|400|\n"
               "suborder 7|ME1|6|M1|0|00005|10|C1|11|0|5|3|4|400|3|61|13|U1|20|MANU|34|400|\n"
               "trade 8|MT1|7|ME1|6|M1|0|00005|10|C1|11|0|5|3|4|150|3|61|13|U1|20|MANU|\n"
               "trade 8|MT2|7|ME1|6|M1|0|00005|10|C1|11|0|5|3|4|250|3|61|13|U1|20|MANU|\n";
    }
    void SetUp() override {
        RefusalLoopback::SetUp();
        if (HasFatalFailure())
            return;
        // The addtrade requests go out on the enquiry service, which the program makes on the
        // order-command socket.
        TExchangeEnquiry::SetInstance(std::make_unique<TExchangeEnquiry>(ord));
        // Allocation books the source's trades one by one, so both must have arrived. They hang
        // two levels down, under the first exchange order, and each level can still be missing
        // while the feed is loading.
        ASSERT_TRUE(kx2test::waitUntil([this] {
            TzubOrder* source = list->getOrderByOrderNum("M1");
            TElHashList* exch = source ? source->exchOrderList() : nullptr;
            TElHashList* trades = exch && exch->Count() > 0
                                      ? static_cast<TexchOrder*>(exch->GetByIndex(0))->tradeList()
                                      : nullptr;
            return trades && trades->Count() == 2;
        }));
        allocation = std::make_unique<TKX2OrderAllocateControl>();
        // New legs go through the action service without its checks, and other actions on orders
        // take the same service, so everything leaves on the one command socket.
        allocation->OnPlaceOrder = [this](TKX2OrderAllocateControl*, TzubOrder* o) {
            return actions->AddOrderNoCheck(o);
        };
        allocation->OnAction = [this](TKX2OrderAllocateControl* c, TzubOrder* o, int action) {
            return actions->ExecuteOrderAction(static_cast<void*>(c), o, action);
        };
        // A second listener on the hub beside the alerter's: the allocation has to learn of a
        // refused leg itself to give up the move.
        errors = hub->Listen([this](TObjectRef e, TObjectRef) { allocation->receiveError(e); },
                             allocation.get());
    }
    // The allocation's callbacks use the action service and its listener sits on the hub, so both
    // are dropped before the base fixture tears those down. The enquiry service is cleared while
    // its command client is still in place.
    void TearDown() override {
        errors.reset();
        allocation.reset();
        TExchangeEnquiry::SetInstance(nullptr);
        RefusalLoopback::TearDown();
    }
    // The target names the source order by its number and carries only the new account. It lives
    // on the stack for the length of the call.
    void allocateTo(const QString& account) {
        TzubOrder target;
        target.zubOrderNo = "M1";
        target.account = account;
        allocation->AllocateOrder(nullptr, &target);
    }
    QList<QByteArray> addTrades() const {
        QList<QByteArray> lines;
        for (const QByteArray& l : server.commands())
            if (l.startsWith("direct|MANU|addtrade|"))
                lines << l;
        return lines;
    }
    // A leg is known by the mark in its user reference: "SPT:1" reverses the source, "SPT:2"
    // receives the position. The result is empty while no such leg is listed.
    QString legNumber(const char* mark) const {
        for (int i = 0; i < list->getOrderCount(); ++i)
            if (list->getOrderByIndex(i)->userRef == QLatin1String(mark))
                return list->getOrderByIndex(i)->zubOrderNo;
        return QString();
    }

    std::unique_ptr<TKX2OrderAllocateControl> allocation;
    TNotifyHandle errors;
};

}  // namespace

TEST_F(AllocationLoopback, BothLegsGetTheTradesAndTheSourceIsMarkedDone) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    allocateTo("C2");
    ASSERT_TRUE(kx2test::waitUntil([&] { return dialogs.count() > 0; }));
    EXPECT_EQ(dialogs.texts(), QStringList{"Allocate Success!"});
    // Each trade of the source is booked on the reversing leg, then on the receiving one.
    const QList<QByteArray> booked = addTrades();
    // Two trades on two legs make four bookings.
    ASSERT_EQ(booked.size(), 4);
    for (const char* mark : {"SPT:1", "SPT:2"}) {
        SCOPED_TRACE(mark);
        const auto leg = server.order(legNumber(mark));
        // The reversing leg stays on the source's account C1 with the side turned from 0 to 1; the
        // receiving leg is on C2 with side 0. Both name M1 as their source and end with the full
        // 400.
        EXPECT_EQ(leg.value(10), QString(mark) == "SPT:1" ? "C1" : "C2");
        EXPECT_EQ(leg.value(11), QString(mark) == "SPT:1" ? "1" : "0");
        EXPECT_EQ(leg.value(15), "M1");
        EXPECT_EQ(leg.value(34).toDouble(), 400);
        EXPECT_EQ(leg.value(5), "3");
    }
    // The source gets its own mark "SPT:0" by a separate command after the legs, so it may reach
    // the server later than the success message.
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.order("M1").value(74) == "SPT:0"; }));
    EXPECT_TRUE(allocation->IsDone("M1"));
    EXPECT_FALSE(allocation->IsInProgress("M1"));
}

// Three ways to move a fill twice are tried: during the move, after it, and from one of its legs.
// Each must end in the message and send no further leg.
TEST_F(AllocationLoopback, AFillIsMovedOnceNotWhileMovingNorAfter) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    const auto legsSent = [&] {
        int n = 0;
        for (const QByteArray& l : server.commands())
            n += l.startsWith("add|") && l.contains("SPT:");
        return n;
    };
    allocateTo("C2");
    // No events run between the two calls, so the first move cannot have finished and the second
    // is turned down at once.
    allocateTo("C3");  // while the first is under way
    EXPECT_EQ(dialogs.texts(), QStringList{"Order M1 is already allocated."});
    ASSERT_TRUE(kx2test::waitUntil([&] { return allocation->IsDone("M1"); }));
    allocateTo("C3");
    EXPECT_EQ(dialogs.lastText(), "Order M1 is already allocated.");
    // A leg is no source of its own.
    TzubOrder leg;
    leg.zubOrderNo = legNumber("SPT:2");
    leg.account = "C3";
    allocation->AllocateOrder(nullptr, &leg);
    EXPECT_EQ(dialogs.lastText(), "Order " + leg.zubOrderNo + " is already allocated.");
    EXPECT_FALSE(allocation->IsInProgress(leg.zubOrderNo));
    // Lets a leg sent by mistake reach the server before the count; two is the pair from the first
    // allocation.
    QCoreApplication::processEvents();
    EXPECT_EQ(legsSent(), 2);
}

// A half-done move would leave the position wrong, so the accepted reversing leg is cancelled and
// no trade is booked. M1 ends neither in progress nor done.
TEST_F(AllocationLoopback, ARefusedLegCancelsTheOtherAndIsNamed) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // R1's orders are refused by the server's checks: the receiving leg fails.
    allocateTo("R1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return dialogs.count() > 0; }));
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Allocate Failed!\r\nR1:Credit limit exceeded. Approval needed\r\n"});
    const QString reverse = legNumber("SPT:1");
    ASSERT_FALSE(reverse.isEmpty());
    // The cancel travels to the server on its own, so its status 4 is waited for even though the
    // failure message is already up.
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.order(reverse).value(5) == "4"; }));
    EXPECT_TRUE(addTrades().isEmpty());
    EXPECT_FALSE(allocation->IsInProgress("M1"));
    EXPECT_FALSE(allocation->IsDone("M1"));
}

// --- basket approval ---

namespace {

// A basket for R4 is refused with the risk levels L1;L2; two approvers sign on the spot
// against the session-manager simulator, with the rules from the order database.
class BasketLoopback : public RefusalLoopback {
protected:
    void SetUp() override {
        RefusalLoopback::SetUp();
        if (HasFatalFailure())
            return;
        (*db)->addRiskAttribute("UIM", "20", "***", "L1", "BASKET1");
        (*db)->addRiskAttribute("UIM", "20", "***", "L2", "BASKET2");
        // The client needs the simulator's port, which is read only once it listens.
        ASSERT_TRUE(ssm.listen());
        ssmClient = std::make_unique<zubSSMClient>(nullptr, "127.0.0.1", ssm.port());
        approvals.SSMClient = ssmClient.get();
        // The order approved by both goes back through the action service without its checks, as a
        // resend on the command socket.
        approvals.OnResult = [this](TBulkOrderApproveControl*, TzubOrder* o) {
            return actions->AddOrderNoCheck(o);
        };
        alerter->OnNeedApproveOrder = [this](TzubOrder* o) {
            approvals.OnReceiveNeedApproveOrder(o);
        };
    }
    void TearDown() override {
        ssmClient.reset();
        RefusalLoopback::TearDown();
    }
    // The approvers type into the form: level, user, password, in turn.
    void sign(const QList<kx2test::BasketStep>& steps) {
        // The steps are captured by value because the form runs later, during place(), when the
        // caller's list is gone.
        approvals.RunForm = [steps](TBulkOrderApproveFm& form) {
            kx2test::signBasket(form, steps);
        };
    }

    std::unique_ptr<ordertest::OrderDatabase> db =
        std::make_unique<ordertest::OrderDatabase>(env.dir.path());
    testpeer::SsmSimulator ssm{
        QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/ssm_users.ini")};
    std::unique_ptr<zubSSMClient> ssmClient;
    TBulkOrderApproveControl approvals;
};

}  // namespace

// Four attempts give two signatures: APR3 is turned away, APR1 signs level 1, is turned away at
// level 2, and APR2 signs there. Then the basket is sent again, listed and filled.
TEST_F(BasketLoopback, TwoApproversPlaceTheRefusedBasketAgainAndItFills) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // APR3's password has expired; APR1 signs level 1 and may not sign level 2 as well.
    sign({{1, "APR3", "apr3pw"},
          {1, "APR1", "apr1pw"},
          {2, "APR1", "apr1pw"},
          {2, "APR2", "apr2pw"}});
    ASSERT_TRUE(place("R4", 61.5));
    ASSERT_TRUE(kx2test::waitUntil([&] { return listedFor("R4") != nullptr; }));
    ASSERT_EQ(server.refusedOrders().size(), 1);
    EXPECT_EQ(server.refusedOrders().first().value(2020), "L1;L2");
    EXPECT_EQ(dialogs.texts(), (QStringList{"Password expired.",
                                            "The second approver must be another user than "
                                            "the first approver and the dealer."}));
    QStringList checked;
    // Section 4, counted from zero, is the user name. Three requests for four attempts show that
    // APR1's second try is stopped before any password goes to the session manager.
    for (const QByteArray& l : ssm.requests())
        if (l.startsWith("checkpwd|"))
            checked << QString::fromLatin1(l).section('|', 4, 4);
    EXPECT_EQ(checked, (QStringList{"APR3", "APR1", "APR2"}));
    EXPECT_FALSE(log.contains("apr2pw"));
    const QByteArray resend = server.commands().last();
    EXPECT_TRUE(resend.startsWith("add|"));
    EXPECT_TRUE(resend.contains("|5|5|")) << resend.toStdString();
    server.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return listedFor("R4")->status == 3; }));
}
