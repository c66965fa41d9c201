#include "LoopbackClient.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "FmsOrderModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "LogCapture.h"
#include "MsgSenderControl.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "orderITS.h"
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
    TOrderActionControl* actions = nullptr;
    void RejectOrder(TzubOrder* order, bool force) override {
        if (actions)
            actions->RejectOrder(nullptr, order, force);
    }
};

// The service of one mode against the simulated order server: the session's order list fed
// from the server, the service writing through the message sender, and the automation's
// forced rejects reaching the service. Each mode's fixture connects its links.
template <class Base>
class Loopback : public Base {
protected:
    explicit Loopback(int mode) : env(mode) {}
    // The part of the set-up every mode shares, before its links connect.
    void prepare(const QByteArray& fixture) {
        env.session->setShortSession("SHORT1");
        records.clientApp = {{"AutoCrossTrade", "Y"}, {"CALCULATE", "Y"}};
        records.preference = {{"ConfirmationPlaceOrd", "N"}};
        env.session->grant({"SEHKTrade"});
        server.checkStamps = true;
        ASSERT_TRUE(server.loadFixtureText(fixture));
        ASSERT_TRUE(server.loadChargesText("SEHK 402 0.0025 100\nSEHK 403 0.0013 1\n"));
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        instance = manager->AddServerInstance("ZUB01");
        for (const char* key : {"U1", "A1", "B9"}) {
            manager->AddZubId(key, false, "ZUB01");
            manager->AddZubId(key, true, "ZUB01");
        }
        list = std::make_unique<TZUBOrderList>();
        TZUBOrderList::setInstance(list.get());
        list->firstData = false;
        list->LoadUserTable("U1", "");
    }
    // The client of a service of the instance, owned by its socket.
    zubServiceClient* assignClient(const char* service, quint16 port) {
        return kx2test::loopbackClient(instance, service, port);
    }
    void makeService() {
        actions = std::make_unique<TOrderActionControl>();
        actions->OrderList = list.get();
        actions->OnSend = SendThroughMessageSender;
        records.actions = actions.get();
    }
    void TearDown() override {
        records.actions = nullptr;
        actions.reset();
        TZUBOrderList::setInstance(nullptr);
        list.reset();
    }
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
    // Places an order of the account and waits for its image; nullptr when none came.
    TzubOrder* placeAndWait(const QString& account) {
        auto o = order(account, 0);
        if (!actions->DoPlaceOrder(nullptr, o.get()))
            return nullptr;
        const QString ref = actions->LastOrderRef;
        kx2test::waitUntil([&] { return listed(ref) != nullptr; });
        return listed(ref);
    }
    TzubOrder* listed(const QString& ref) const {
        for (int i = 0; i < list->getOrderCount(); ++i)
            if (list->getOrderByIndex(i)->ExtraAttr("ORDERREF") == ref)
                return list->getOrderByIndex(i);
        return nullptr;
    }

    // Actions by code on a listed order: each line goes out and the order's new state comes
    // back in the list.
    void expectActionsMoveTheOrder() {
        env.session->grant({"SEHKTrade", "ORDInac", "ORDAppr", "ORDCancel"});
        makeService();
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrYes; });
        TzubOrder* placed = placeAndWait("A1");
        ASSERT_NE(placed, nullptr);
        const QString ref = actions->LastOrderRef;
        // Inactivated, the order waits in status 5 and is taken back by its approval.
        for (const auto& [code, status] : {std::pair{1, 5}, {10, 1}, {7, 4}}) {
            SCOPED_TRACE(code);
            EXPECT_TRUE(actions->ExecuteOrderAction(nullptr, listed(ref), code));
            EXPECT_EQ(actions->LastActionRefusal, "");
            EXPECT_TRUE(kx2test::waitUntil([&] { return listed(ref)->status == status; }))
                << listed(ref)->status;
        }
    }

    // An order the server already holds, its image brought to the list.
    TzubOrder* held(const QString& number, const QByteArray& pairs) {
        if (!server.loadFixtureText("order 6|" + number.toLatin1() + "|" + pairs + "\n"))
            return nullptr;
        actions->SendRawCommand(nullptr, "schange|6|" + number + "|13|U1|");
        kx2test::waitUntil([&] { return list->getOrderByOrderNum(number) != nullptr; });
        return list->getOrderByOrderNum(number);
    }
    TzubOrder* childOf(const QString& parent) const {
        for (int i = 0; i < list->getOrderCount(); ++i)
            if (list->getOrderByIndex(i)->basketId() == parent)
                return list->getOrderByIndex(i);
        return nullptr;
    }

    // The desk's actions on many orders, reverse, work and combined orders, each through the
    // server and back.
    void expectDeskActionsComeBack() {
        env.session->grant({"SEHKTrade", "ORDCancel", "ORDWorking", "ORDActive", "ORDInac"});
        makeService();
        int questions = 0;
        kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest&) {
            ++questions;
            return rt::mrYes;
        });
        // Cancel all after one question.
        TzubOrder* first = placeAndWait("A1");
        TzubOrder* second = placeAndWait("A1");
        ASSERT_TRUE(first && second);
        questions = 0;
        EXPECT_TRUE(actions->ExecuteOrderAction(
            nullptr, QStringList{first->zubOrderNo, second->zubOrderNo}, 19));
        EXPECT_EQ(questions, 1);
        EXPECT_TRUE(kx2test::waitUntil([&] { return first->status == 4 && second->status == 4; }));

        // A filled order is reversed at once: a sell of what filled.
        const QString base = "0|00005|10|A1|13|U1|20|SEHK|400|D|3|61|";
        TzubOrder* filled = held("O80", base.toLatin1() + "11|0|5|3|4|1000|34|1000|");
        ASSERT_NE(filled, nullptr);
        const int before = list->getOrderCount();
        filled->fillQty = 1000;  // as its trades would give it
        EXPECT_TRUE(actions->ReverseOrder(nullptr, filled));
        ASSERT_TRUE(kx2test::waitUntil([&] { return list->getOrderCount() > before; }));
        TzubOrder* reversed = list->getOrderByIndex(list->getOrderCount() - 1);
        EXPECT_EQ(reversed->side, 1);
        EXPECT_EQ(reversed->qty, 1000);

        // Working part of a parent: the child comes back with its parent and flags.
        TzubOrder* parent = held("O81", base.toLatin1() + "11|0|5|1|4|2000|34|0|489|268435457|");
        ASSERT_NE(parent, nullptr);
        TzubOrder work;
        work.assign(*parent);
        work.qty = 500;
        EXPECT_TRUE(actions->WorkOrder(nullptr, &work));
        ASSERT_TRUE(kx2test::waitUntil([&] { return childOf("O81") != nullptr; }));
        EXPECT_TRUE(quint32(childOf("O81")->flags1) & 0x20000000u);
        EXPECT_TRUE(kx2test::waitUntil([&] { return (parent->flags1 & 0x40000) != 0; }));

        // A combined parent cancelled with nothing filled takes its linked child with it.
        TFmsOrderModel fms(list.get());
        fms.OnSend = SendThroughMessageSender;
        fms.OnCancelOrder = [&](TzubOrder* o) { return actions->CancelOrder(&fms, o); };
        fms.OnCanCancel = [&](TzubOrder* o) { return actions->GetOrderActions(&fms, o).contains(7); };
        TzubOrder* child =
            held("O83", base.toLatin1() + "11|0|5|1|4|600|34|0|455|O82|491|544|487|combineRef=K1|");
        ASSERT_NE(child, nullptr);
        TzubOrder* fmsParent =
            held("O82", base.toLatin1() + "11|0|5|4|4|600|34|0|491|528|487|combineKey=K1|");
        ASSERT_NE(fmsParent, nullptr);
        EXPECT_TRUE(kx2test::waitUntil([&] { return child->status == 4; })) << child->status;
    }

    // Calculate first: the answer raises CID_ADDORDAFTERCALCRESULT and the order is placed.
    void expectCalculatedOrderPlaced() {
        QList<int> results;
        const int key = 0;
        TKx2EventMgr::GetInstance()->RegisterChannelizedCallback(
            kx2cid::ADDORDAFTERCALCRESULT,
            [&](TObjectRef event, TObjectRef) {
                if (const TDispatchItem* item = event.as<TDispatchItem>())
                    results << item->value;
            },
            &key);
        actions->OnAddAfterCalcResult = [](TDispatchItem* item) {
            TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(item);
        };
        auto o = order("A1", 0);
        ASSERT_TRUE(actions->CalculateAndPlaceOrder(nullptr, o.get()));
        ASSERT_TRUE(kx2test::waitUntil([&] { return !results.isEmpty(); }));
        TKx2EventMgr::GetInstance()->RemoveChannelizedCallback(kx2cid::ADDORDAFTERCALCRESULT, &key);
        EXPECT_EQ(results, QList<int>({1}));
        EXPECT_TRUE(actions->PendingCalculateIDs().isEmpty());
        ASSERT_TRUE(server.commands().first().startsWith("calculate|"));
        ASSERT_TRUE(kx2test::waitUntil([&] { return listed(actions->LastOrderRef) != nullptr; }));
        EXPECT_EQ(listed(actions->LastOrderRef)->status, 1);
        EXPECT_TRUE(listed(actions->LastOrderRef)->ExtraAttr("CalculateID").isEmpty());
    }

    // The server refuses the sell leg (account B9): the automation rejects the buy leg.
    void expectRefusedCrossLegRejectsItsCounterpart() {
        kx2test::DialogAnswerer dialogs({rt::mrYes});
        auto buy = order("A1", 0);
        auto sell = order("B9", 1);
        ASSERT_TRUE(actions->PlaceCrossOrders(nullptr, buy.get(), sell.get()));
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

    // Dealer orders: work, open-end and away orders rest unfilled on the desk, a market order
    // fills at once, and the dealer's fields come back with the order's image.
    void expectDealerOrdersRestOrFill() {
        env.session->grant({"SEHKTrade", "XYZTrade"});
        ASSERT_TRUE(server.loadFixtureText("away XYZ\n"));
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrYes; });
        const struct {
            const char* name;
            std::function<void(TzubOrder&)> shape;
            int status;
            double filled;
        } cases[] = {
            {"work", [](TzubOrder& o) { o.flags1 |= 0x40001; }, 1, 0},
            {"open end", [](TzubOrder& o) { o.flags1 |= 0x800001; }, 1, 0},
            {"away", [](TzubOrder& o) { o.exchange = "XYZ"; }, 1, 0},
            {"market", [](TzubOrder& o) { o.instruction |= 0x1; }, 3, 1000},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto o = order("A1", 0);
            o->price = 61.5;  // at the ask: a plain limit order would fill
            o->setSysRefName("DLR");
            o->setSysRefValue("D01");
            o->extraAttrs << "BCAN=778899";
            o->flags3 |= 0x1000000;
            c.shape(*o);
            ASSERT_TRUE(actions->DoPlaceOrder(nullptr, o.get()))
                << dialogs.texts().join(" / ").toStdString();
            const QString ref = actions->LastOrderRef;
            ASSERT_TRUE(kx2test::waitUntil([&] {
                TzubOrder* back = listed(ref);
                return back && back->status == c.status;
            })) << (listed(ref) ? listed(ref)->status : -9);
            server.matchRound();
            TzubOrder* back = listed(ref);
            EXPECT_EQ(server.orders().last().value(34).toDouble(), c.filled);
            EXPECT_EQ(back->sysRefName(), "DLR");
            EXPECT_EQ(back->sysRefValue(), "D01");
            EXPECT_EQ(back->GetBCAN(), "778899");
            EXPECT_TRUE(back->flags3 & 0x1000000);
        }
    }

    ordertest::OrderEnvironment env;
    LoopbackRecordServices records;
    kx2test::LogCapture log;
    testpeer::OrderServerSimulator server;
    TServerInstance* instance = nullptr;
    std::unique_ptr<TZUBOrderList> list;
    std::unique_ptr<TOrderActionControl> actions;
};

// DB-Mode: instance ZUB01's order socket and order data feed.
class OrderActionLoopback : public Loopback<::testing::Test> {
protected:
    OrderActionLoopback() : Loopback(0) {}
    void SetUp() override {
        prepare("user U1 A1,B9\nquote 00005 61.45 61.5 1000 1000\nrefuse B9\n");
        zubServiceClient* dds = assignClient("ORDDDS", server.orddds().port());
        zubServiceClient* ord = assignClient("ORD", server.ord().port());
        subMgr = std::make_unique<TsubMgr>(dds);
        TMsgSenderControl::GetInstance()->AddSubMgr("ZUB01_ORDDDS", subMgr.get());
        dds->Connect();
        ord->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return dds->GetActive() && ord->GetActive(); }));
        list->subscribeUpdate("ZUB01");
        makeService();
        actions->SubscribeCalcResult();
    }
    void TearDown() override {
        Loopback::TearDown();
        subMgr.reset();
    }

    std::unique_ptr<TsubMgr> subMgr;
};

// i-Mode and AE-Mode: the session's order-server socket carries the commands ("ORD|" with
// the password) and brings back the images of the user's order list.
class OrderActionServerLoopback : public Loopback<::testing::TestWithParam<int>> {
protected:
    OrderActionServerLoopback() : Loopback(GetParam()) {}
    void SetUp() override {
        const bool ae = GetParam() == 2;
        if (ae) {
            // The AE client starts its data once the member list has come.
            TUserProfile::setInstance(std::make_unique<TiUserProfile>("U1", "pw"));
        }
        // The session verifies the link; its short form stamps each command.
        server.sessionValid = [](const QString& user, const QString& session) {
            return user == "U1" && (session == "SID42" || session == "SHORT1");
        };
        prepare(
            "user U1 A1,B9 pw\nquote 00005 61.45 61.5 1000 1000\nrefuse B9\n"
            "query LoadUserMembers 13|U1|201|U1|\n");
        zubServiceClient* client = assignClient("ITS", server.its().port());
        its = std::make_unique<orderITS>();
        its->attachClient(client, ae);
        orderITS::SetInstance(its.get());
        its->OnOrder = [this](std::unique_ptr<TzubOrder> o) {
            list->ProcessZUBOrderReceived(std::move(o));
        };
        its->subscribeOrderByUser("U1");
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified && (!ae || its->DataReady); }));
        ASSERT_TRUE(kx2test::waitUntil([&] {
            for (const QByteArray& l : server.its().allLines())
                if (l.startsWith("DDS|list|ORD_U1|"))
                    return true;
            return false;
        }));
        makeService();
        // As the program binds it: the answer of a calculation comes on the session socket.
        actions->OnCalculateSent = [this](TzubOrder* o) { actions->BindCalcResultHandler(o); };
    }
    void TearDown() override {
        Loopback::TearDown();
        orderITS::SetInstance(nullptr);
        its.reset();
        TUserProfile::setInstance(nullptr);
    }

    std::unique_ptr<orderITS> its;
};

}  // namespace

TEST_F(OrderActionLoopback, PlacedOrdersComeBackAsImages) {
    TzubOrder* back = placeAndWait("A1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->status, 1) << back->message.toStdString();
    EXPECT_EQ(back->ExtraAttr("opflag"), "D");
    EXPECT_EQ(back->ExtraAttr("pCode"), "2001");

    // A line without the stamps the server wants is refused by it.
    TMsgSenderControl::GetInstance()->HandleSendMessage("add|13|U1|0|00005|10|A1|11|0|4|1|3|61|",
                                                        "A1", false, TMsgSenderControl::ORD);
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.orders().size() == 2; }));
    EXPECT_EQ(server.orders().last().value(25), "Missing session (191)");
}

TEST_F(OrderActionLoopback, ActionsMoveTheOrder) {
    expectActionsMoveTheOrder();
}

TEST_P(OrderActionServerLoopback, ActionsMoveTheOrder) {
    expectActionsMoveTheOrder();
}

TEST_F(OrderActionLoopback, DeskActionsComeBack) {
    expectDeskActionsComeBack();
}

TEST_P(OrderActionServerLoopback, DeskActionsComeBack) {
    expectDeskActionsComeBack();
}

TEST_F(OrderActionLoopback, CalculatedOrderIsPlacedWhenItsAnswerArrives) {
    expectCalculatedOrderPlaced();
}

TEST_F(OrderActionLoopback, RefusedCrossLegRejectsItsCounterpart) {
    expectRefusedCrossLegRejectsItsCounterpart();
}

TEST_P(OrderActionServerLoopback, PlacedOrdersComeBackAsImages) {
    TzubOrder* back = placeAndWait("A1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->status, 1) << back->message.toStdString();
    EXPECT_EQ(back->ExtraAttr("opflag"), "I");  // the internet and AE clients' source
    ASSERT_FALSE(server.commands().isEmpty());
    EXPECT_TRUE(server.commands().first().startsWith("add|"));
    // The password went with the command and never into the log.
    for (const QString& line : log.texts())
        EXPECT_FALSE(line.contains("510|pw|")) << line.toStdString();

    // A command with the wrong trading password is refused by the server.
    env.session->setLogin("U1", "wrong");
    TzubOrder* refused = placeAndWait("A1");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->status, -1);
    EXPECT_EQ(server.orders().last().value(25), "Invalid password");
}

TEST_P(OrderActionServerLoopback, CalculatedOrderIsPlacedWhenItsAnswerArrives) {
    expectCalculatedOrderPlaced();
}

// A calculation passes no connection guard: asked while the order-server link is down it
// waits for the next session, the newest alone (a ticket asked again and again keeps one
// request, not one per click). When no answer has come the user is told, with the order, that
// it was not placed, and so it stays: the request is taken back and never reaches the server.
TEST_P(OrderActionServerLoopback, ACalculationAskedWhileTheLinkIsDownWaitsAndIsToldOnce) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    kx2test::FrozenClock clock;
    zubServiceClient* client = its->serviceClient();
    client->autoReconnect = false;
    server.its().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !its->Connected; }));
    const int before = int(server.its().allLines().size());
    auto o = order("A1", 0);
    for (int click = 0; click < 5; ++click) {
        o->qty = 1000 + 100 * click;
        clock.advance(1);  // each its own calculate ID
        ASSERT_TRUE(actions->CalculateAndPlaceOrder(nullptr, o.get()));
    }
    EXPECT_EQ(dialogs.count(), 0);  // no "Connection failure" box
    ASSERT_EQ(its->pendingList().size(), 1);
    EXPECT_TRUE(its->pendingList().first().startsWith("ORD|calculate|"));
    EXPECT_TRUE(its->pendingList().first().contains("|4|1400|"));
    EXPECT_EQ(actions->PendingCalculateIDs().size(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("|510|pw|")));

    clock.advance(TOrderActionControl::CalculateAnswerLimitMs);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.lastText(),
              "The order server has not answered the calculation of the order. The order has not "
              "been placed.\r\nAccount : A1\r\nSymbol : 00005\r\nQty : 1,400\r\nPrice : "
              "61\r\nSide : " +
                  o->GetBuySellText());
    EXPECT_TRUE(actions->PendingCalculateIDs().isEmpty());
    EXPECT_TRUE(its->pendingList().isEmpty());
    clock.advance(TOrderActionControl::CalculateAnswerLimitMs);
    EXPECT_EQ(dialogs.count(), 1);  // once

    its->subscribeOrderByUser("U1");  // as the order list asks on every session
    client->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified; }));
    ASSERT_TRUE(kx2test::waitUntil([&] {
        for (const QByteArray& l : server.its().allLines().mid(before))
            if (l.startsWith("DDS|list|ORD_U1|"))
                return true;
        return false;
    }));
    kx2test::processEventsFor(50);
    const QList<QByteArray> after = server.its().allLines().mid(before);
    EXPECT_TRUE(after.value(0).startsWith("ITS|verify|"));
    for (const QByteArray& line : after) {
        EXPECT_FALSE(line.startsWith("ORD|calculate|")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("ORD|add|")) << line.toStdString();
    }
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_P(OrderActionServerLoopback, RefusedCrossLegRejectsItsCounterpart) {
    expectRefusedCrossLegRejectsItsCounterpart();
}

INSTANTIATE_TEST_SUITE_P(Modes, OrderActionServerLoopback, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "iMode" : "AEMode");
                         });

TEST_F(OrderActionLoopback, DealerOrdersRestOnTheDeskOrFill) {
    expectDealerOrdersRestOrFill();
}

TEST_P(OrderActionServerLoopback, DealerOrdersRestOnTheDeskOrFill) {
    expectDealerOrdersRestOrFill();
}
