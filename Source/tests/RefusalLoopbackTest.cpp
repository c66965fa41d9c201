/*
 * Sends orders through the order action service to a simulated server on local sockets and checks
 * what comes back when an account is refused and when it is not. A refusal travels over the order
 * data feed to the alert hub, then to the alerter, which shows a form; the answer goes back to the
 * action service, which resends the order. The fixture builds this ring in dependency order and
 * takes it apart with the listeners first. Tests replace the form with a function and wait on the
 * order list, which fills only from the feed.
 */
#include "AlertControl.h"
#include "Alerter.h"
#include "DialogAnswerer.h"
#include "Kx2ConnectionManager.h"
#include "LogCapture.h"
#include "MsgForm.h"
#include "MsgSenderControl.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "WaitUntil.h"
#include "subMgr.h"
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
    void SetUp() override {
        env.session->setShortSession("SHORT1");
        env.session->grant({"SEHKTrade"});
        env.services.preference = {{"ConfirmationPlaceOrd", "N"}};
        ASSERT_TRUE(server.loadFixtureText("user U1 R1,R2,A1\nquote 00005 61.45 61.5 5000 5000\n"));
        ASSERT_TRUE(server.loadFixture(
            QStringLiteral(KX2_TEST_DATA_DIR "/../../testpeer/fixtures/its_refusals.txt")));
        ASSERT_TRUE(server.listen());
        // With no timed matching, an accepted order stays unfilled until a test calls
        // matchRound(), so the states before and after the fill can be checked apart.
        server.setMatchInterval(0);
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        // The user and each account are registered under both values of the flag, all leading to
        // the one server instance.
        for (const char* key : {"U1", "R1", "R2", "A1"}) {
            manager->AddZubId(key, false, "ZUB01");
            manager->AddZubId(key, true, "ZUB01");
        }
        // Registers a service and gives its socket a client on the port the instance holds. The
        // socket takes ownership, so the returned pointer is only borrowed and must not be
        // deleted.
        const auto client = [instance](const char* service, quint16 port) {
            instance->AddNewServer(service, "127.0.0.1", false, true, service, port);
            TSocketInstance* socket = instance->GetSocketInstance(service);
            auto owned =
                std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", socket->port, true);
            owned->SetKeepAlive(false);
            zubServiceClient* c = owned.get();
            socket->AssignedSocket(std::move(owned));
            return c;
        };
        zubServiceClient* dds = client("ORDDDS", server.orddds().port());
        zubServiceClient* ord = client("ORD", server.ord().port());
        // The subscription manager is registered under the server and service name before the
        // sockets connect, so it is in place when the order list and the hub subscribe.
        subMgr = std::make_unique<TsubMgr>(dds);
        TMsgSenderControl::GetInstance()->AddSubMgr("ZUB01_ORDDDS", subMgr.get());
        dds->Connect();
        ord->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return dds->GetActive() && ord->GetActive(); }));
        list = std::make_unique<TZUBOrderList>();
        TZUBOrderList::setInstance(list.get());
        list->firstData = false;
        list->LoadUserTable("U1", "");
        list->subscribeUpdate("ZUB01");
        actions = std::make_unique<TOrderActionControl>();
        actions->OrderList = list.get();
        actions->OnSend = SendThroughMessageSender;
        hub->Notifications = true;
        hub->SubscribeUpdate();
        alerter = std::make_unique<TAlerter>();
        alerter->OrderList = list.get();
        alerter->LoginUser = "U1";
        // The alerter holds a pointer into the action service, and the two callbacks link them
        // both ways: the user's choice goes to the service, and the service tells the alerter when
        // it is sending. TearDown therefore has to destroy the alerter first.
        alerter->ActedOnOrders = &actions->ActedOnOrders;
        alerter->OnOrderErrorReply = [this](TzubOrder* o, int choice) {
            actions->OnOrderErrorReply(o, choice);
        };
        actions->OnSending = [this](bool on) { alerter->activateErrorHandle(on); };
        // The refusals go out only to a live subscription of the error item.
        ASSERT_TRUE(kx2test::waitUntil([this] {
            for (const QByteArray& l : server.orddds().allLines())
                if (l.startsWith("open|") && l.contains("|ERRORD_U1|"))
                    return true;
            return false;
        }));
        // From here the hub's events reach the alerter. The handle holds the registration, and the
        // lambda uses the alerter, so the handle must be released before it.
        handle = hub->Listen(
            [this](TObjectRef e, TObjectRef) {
                alerter->receiveMessage(e, TAlerter::ServerAlertKind);
            },
            alerter.get());
    }
    // Users go before what they point to: the listener, the hub, the alerter, the action service,
    // then the list once the global instance no longer names it. The subscription manager outlasts
    // them all.
    void TearDown() override {
        handle.reset();
        hub.reset();
        alerter.reset();
        actions.reset();
        TZUBOrderList::setInstance(nullptr);
        list.reset();
        subMgr.reset();
    }
    // Only account and price vary; the rest is a fixed order for 1000 of 00005. The order object
    // is freed on return, so callers find the result through the list and not through this object.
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
    // Gives the first order of the account, or null while the feed has not delivered one. A test
    // that places two orders for one account would see only the first.
    TzubOrder* listedFor(const QString& account) const {
        for (int i = 0; i < list->getOrderCount(); ++i)
            if (list->getOrderByIndex(i)->account == account)
                return list->getOrderByIndex(i);
        return nullptr;
    }

    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    testpeer::OrderServerSimulator server;
    std::unique_ptr<TsubMgr> subMgr;
    std::unique_ptr<TZUBOrderList> list;
    std::unique_ptr<TOrderActionControl> actions;
    // Created with the fixture because SetUp uses the hub without making it.
    std::unique_ptr<TAlertControl> hub = std::make_unique<TAlertControl>();
    std::unique_ptr<TAlerter> alerter;
    TNotifyHandle handle;
};

}  // namespace

TEST_F(RefusalLoopback, ARefusedOrderIsExplainedAndItsResendIsAcceptedAndFilled) {
    QStringList labels;
    // Stands in for the user: the reason is entered before the button is clicked, so that the
    // click finds it. The label is copied because the form is not kept.
    alerter->RunMsgForm = [&labels](TMsgForm& form) {
        labels << form.MsgLabel->text();
        form.edReason->setText("client called");
        form.ApproveBtn->click();
        return 0;
    };
    ASSERT_TRUE(place("R1", 61.5));
    // The order enters the list only after the resend is accepted, so by then the refusal has been
    // shown and answered. One label and one refused order prove that the resend was not refused
    // again.
    ASSERT_TRUE(kx2test::waitUntil([&] { return listedFor("R1") != nullptr; }));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first(), "Error : Account R1\r\nCredit limit exceeded\r\nApproval needed");
    ASSERT_EQ(server.refusedOrders().size(), 1);
    // The resend is the last command the server received. It is again an "add|", now carrying the
    // reason typed into the form after 188.
    const QByteArray resend = server.commands().last();
    EXPECT_TRUE(resend.startsWith("add|"));
    EXPECT_TRUE(resend.contains("|5|5|")) << resend.toStdString();
    EXPECT_TRUE(resend.contains("|188|client called|"));
    server.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return listedFor("R1")->status == 3; }));
    // The server's record must show 1000, the whole quantity that place() asked for.
    EXPECT_EQ(server.order(listedFor("R1")->zubOrderNo).value(34).toDouble(), 1000);
}

// The order is the same as in the refusal test except for the account, so the account alone
// decides the outcome. Waiting for the listing first matters: a count of zero forms would prove
// nothing before the server had answered.
TEST_F(RefusalLoopback, OrdersOfOtherAccountsPassTheChecks) {
    int forms = 0;
    alerter->RunMsgForm = [&forms](TMsgForm&) { return ++forms; };
    ASSERT_TRUE(place("A1", 61.5));
    ASSERT_TRUE(kx2test::waitUntil([&] { return listedFor("A1") != nullptr; }));
    EXPECT_EQ(forms, 0);
    EXPECT_TRUE(server.refusedOrders().isEmpty());
}
