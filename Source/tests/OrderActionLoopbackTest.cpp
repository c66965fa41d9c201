/*
 * Drives the order action service against an order server simulated in the same process, over real
 * sockets on the loopback interface. The fixture starts the server, connects an order socket and
 * an order data feed to it, and only then makes the session's order list and the service, since
 * each later part uses the earlier ones. A test hands an order to the service, its line goes out
 * through the message sender, and the server's image of it arrives on the feed. Sending returns
 * before that image exists, so tests wait for it by its ORDERREF.
 */
#include "DialogAnswerer.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "LogCapture.h"
#include "MsgSenderControl.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "WaitUntil.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

namespace {

// The records' services of the running program as far as the order automation goes: its
// forced rejects reach the order action service.
class LoopbackRecordServices : public FakeRecordServices {
public:
    // Null until the end of SetUp and again from the start of TearDown; a forced reject asked for
    // in between tests' services is then simply dropped.
    TOrderActionControl* actions = nullptr;
    void RejectOrder(TzubOrder* order, bool force) override {
        if (actions)
            actions->RejectOrder(nullptr, order, force);
    }
};

// DB-Mode against the simulated order server: instance ZUB01's order socket and order data
// feed, the session's order list, and the service writing through the message sender.
class OrderActionLoopback : public ::testing::Test {
protected:
    // The steps depend on each other: the server listens before its ports are read, the clients
    // are active before the list subscribes, and the service comes last because it needs the list.
    void SetUp() override {
        env.session->setShortSession("SHORT1");
        records.clientApp = {{"AutoCrossTrade", "Y"}, {"CALCULATE", "Y"}};
        records.preference = {{"ConfirmationPlaceOrd", "N"}};
        env.session->grant({"SEHKTrade"});
        // With this on the server refuses a line that lacks the stamps, which
        // PlacedOrdersComeBackAsImages relies on for its second line.
        server.checkStamps = true;
        // The quote decides what becomes of the test orders: a buy at 61.0 lies below both 61.45
        // and 61.5, so it rests at status 1. The line for B9 makes the second leg of the cross
        // fail.
        ASSERT_TRUE(server.loadFixtureText("user U1 A1,B9\nquote 00005 61.45 61.5 1000 1000\n"
                                           "refuse B9\n"));
        ASSERT_TRUE(server.loadChargesText("SEHK 402 0.0025 100\nSEHK 403 0.0013 1\n"));
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        instance->AddNewServer("ORDDDS", "127.0.0.1", false, true, "ORDDDS", server.orddds().port());
        instance->AddNewServer("ORD", "127.0.0.1", false, true, "ORD", server.ord().port());
        // The user and both accounts are registered under both flag values, so that whichever of
        // these keys a line is sent with leads to ZUB01.
        for (const char* key : {"U1", "A1", "B9"}) {
            manager->AddZubId(key, false, "ZUB01");
            manager->AddZubId(key, true, "ZUB01");
        }
        // The socket instance takes the client over by the move, so the raw pointers used below
        // are fetched back from it.
        for (const char* service : {"ORDDDS", "ORD"}) {
            TSocketInstance* socket = instance->GetSocketInstance(service);
            auto client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", socket->port, true);
            client->SetKeepAlive(false);
            socket->AssignedSocket(std::move(client));
        }
        zubServiceClient* dds = instance->GetSocketInstance("ORDDDS")->client();
        zubServiceClient* ord = instance->GetSocketInstance("ORD")->client();
        // Registered before Connect, so the feed already has its subscription manager when data
        // starts to arrive.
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
        records.actions = actions.get();
    }
    // Takes things down in the reverse order of building: the pointers to the service and the list
    // are cleared before the objects they point to are destroyed.
    void TearDown() override {
        records.actions = nullptr;
        actions.reset();
        TZUBOrderList::setInstance(nullptr);
        list.reset();
        subMgr.reset();
    }
    // Side 0 is the buy and 1 the sell. The caller owns the order; what the server sends back is a
    // separate object in the list.
    std::unique_ptr<TzubOrder> order(const QString& account, int side) const {
        auto o = std::make_unique<TzubOrder>();
        o->symbol = "00005";
        o->account = account;
        o->exchange = "SEHK";
        o->side = side;
        o->qty = 1000;
        o->price = 61.0;
        return o;
    }
    // Returns an order the list owns, or null while no image with this reference has come, which
    // makes it usable as a wait condition.
    TzubOrder* listed(const QString& ref) const {
        for (int i = 0; i < list->getOrderCount(); ++i)
            if (list->getOrderByIndex(i)->ExtraAttr("ORDERREF") == ref)
                return list->getOrderByIndex(i);
        return nullptr;
    }

    ordertest::OrderEnvironment env;
    LoopbackRecordServices records;
    kx2test::LogCapture log;
    testpeer::OrderServerSimulator server;
    std::unique_ptr<TsubMgr> subMgr;
    std::unique_ptr<TZUBOrderList> list;
    std::unique_ptr<TOrderActionControl> actions;
};

}  // namespace

TEST_F(OrderActionLoopback, PlacedOrdersComeBackAsImages) {
    auto o = order("A1", 0);
    ASSERT_TRUE(actions->DoPlaceOrder(nullptr, o.get()));
    const QString ref = actions->LastOrderRef;
    ASSERT_TRUE(kx2test::waitUntil([&] { return listed(ref) != nullptr; }));
    TzubOrder* back = listed(ref);
    EXPECT_EQ(back->status, 1) << back->message.toStdString();
    EXPECT_EQ(back->ExtraAttr("opflag"), "D");
    EXPECT_EQ(back->ExtraAttr("pCode"), "2001");

    // A line without the stamps the server wants is refused by it.
    TMsgSenderControl::GetInstance()->HandleSendMessage("add|13|U1|0|00005|10|A1|11|0|4|1|3|61|",
                                                        "A1", false, TMsgSenderControl::ORD);
    // The refused line is kept by the server too, so its count goes from 1 to 2 and the reason can
    // be read from the last order.
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.orders().size() == 2; }));
    EXPECT_EQ(server.orders().last().value(25), "Missing session (191)");
}

// The answer travels from the calculation subscription through OnAddAfterCalcResult to the event
// channel, where the callback below notes its value; the single 1 shows that it came once.
TEST_F(OrderActionLoopback, CalculatedOrderIsPlacedWhenItsAnswerArrives) {
    QList<int> results;
    // Only its address matters: it identifies the callback, so the removal must be given the same
    // variable.
    const int key = 0;
    TKx2EventMgr::GetInstance()->RegisterChannelizedCallback(
        kx2cid::ADDORDAFTERCALCRESULT,
        [&](TObjectRef event, TObjectRef) {
            if (const TDispatchItem* item = event.as<TDispatchItem>())
                results << item->value;
        },
        &key);
    actions->SubscribeCalcResult();
    actions->OnAddAfterCalcResult = [](TDispatchItem* item) {
        TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(item);
    };
    auto o = order("A1", 0);
    ASSERT_TRUE(actions->CalculateAndPlaceOrder(nullptr, o.get()));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !results.isEmpty(); }));
    // The callback writes to a local list by reference, so it is taken off the channel before the
    // list goes out of scope.
    TKx2EventMgr::GetInstance()->RemoveChannelizedCallback(kx2cid::ADDORDAFTERCALCRESULT, &key);
    EXPECT_EQ(results, QList<int>({1}));
    EXPECT_TRUE(actions->PendingCalculateIDs().isEmpty());
    ASSERT_TRUE(server.commands().first().startsWith("calculate|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return listed(actions->LastOrderRef) != nullptr; }));
    EXPECT_EQ(listed(actions->LastOrderRef)->status, 1);
    EXPECT_TRUE(listed(actions->LastOrderRef)->ExtraAttr("CalculateID").isEmpty());
}

// The server takes the buy for A1 and refuses the sell for B9. The forced reject of the buy then
// passes through LoopbackRecordServices into the service, which is why status -1 is awaited on the
// buy.
TEST_F(OrderActionLoopback, RefusedCrossLegRejectsItsCounterpart) {
    kx2test::DialogAnswerer dialogs({rt::mrYes});
    auto buy = order("A1", 0);
    auto sell = order("B9", 1);
    ASSERT_TRUE(actions->PlaceCrossOrders(nullptr, buy.get(), sell.get()));
    // Read from the buy itself, because two orders went out and LastOrderRef holds a single
    // reference.
    const QString buyRef = buy->ExtraAttr("ORDERREF");
    ASSERT_TRUE(kx2test::waitUntil([&] {
        TzubOrder* b = listed(buyRef);
        return b && b->status == -1;
    }));
    TzubOrder* b = listed(buyRef);
    EXPECT_EQ(b->message, "Auto reject the failed cross order");
    EXPECT_TRUE(server.commands().last().startsWith("reject|6|" + b->zubOrderNo.toLatin1()));
    EXPECT_TRUE(server.commands().last().contains("|187|force|"));
    EXPECT_FALSE(b->ExtraAttr("CrossRef").isEmpty());
}
