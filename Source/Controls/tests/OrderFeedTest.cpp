#include "LoopbackClient.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "Kx2ConnectionManager.h"
#include "LogCapture.h"
#include "MsgSenderControl.h"
#include "OrderActionControl.h"
#include "OrderConfirmations.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "TestFixtures.h"
#include "WaitUntil.h"
#include "exchOrder.h"
#include "subMgr.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubServiceClient.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// DB-Mode: the session's order list follows the order distribution of instance ZUB01 through
// its subscription manager, and order commands go out on the instance's order socket.
class OrderFeed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        ordddsClient = kx2test::loopbackClient(instance, "ORDDDS", server.orddds().port());
        ordClient = kx2test::loopbackClient(instance, "ORD", server.ord().port());
        // In DB-Mode every key is looked up as the session's user.
        manager->AddZubId("U1", false, "ZUB01");
        manager->AddZubId("U1", true, "ZUB01");
        manager->AddZubId("A1", true, "ZUB01");
        subMgr = std::make_unique<TsubMgr>(ordddsClient);
        TMsgSenderControl::GetInstance()->AddSubMgr("ZUB01_ORDDDS", subMgr.get());
        ordddsClient->Connect();
        ordClient->Connect();
        ASSERT_TRUE(kx2test::waitUntil(
            [&] { return ordddsClient->GetActive() && ordClient->GetActive(); }));

        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        list.LoadUserTable("U1", "");
        list.subscribeUpdate("ZUB01");
    }
    void TearDown() override {
        TZUBOrderList::setInstance(nullptr);
        subMgr.reset();
    }
    bool send(const QString& command) {
        return TMsgSenderControl::GetInstance()->HandleSendMessage(command.toLatin1(), "A1", false,
                                                                   TMsgSenderControl::ORD);
    }
    TzubOrder* newest() const {
        for (int i = list.getOrderCount() - 1; i >= 0; --i) {
            if (list.getOrderByIndex(i)->zubOrderNo.size() > 0)
                return list.getOrderByIndex(i);
        }
        return nullptr;
    }

    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    zubServiceClient* ordddsClient = nullptr;
    zubServiceClient* ordClient = nullptr;
    std::unique_ptr<TsubMgr> subMgr;
    TZUBOrderList list;
};

}  // namespace

TEST_F(OrderFeed, TheDayArrivesAndNewOrdersFillAndCancel) {
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getTradeByTradeNum("T1") != nullptr; }));
    TzubOrder* o1 = list.getOrderByOrderNum("O1");
    ASSERT_NE(o1, nullptr);
    EXPECT_EQ(list.getOrderByOrderNum("O2"), nullptr);  // U2's
    EXPECT_DOUBLE_EQ(o1->turnover, 61000);
    // The approval records of the user's orders come on their own list.
    list.SubscribeMultipleApproveUpdate();
    ASSERT_TRUE(kx2test::waitUntil([&] {
        const TElHashList* approvals = list.GetMultipleApproveOrderList("O1");
        return approvals && approvals->Count() == 1;
    }));

    // A limit at the ask fills up to the quote's size, then the rest next round.
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|1500|3|61.5|20|HKEX|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 2; }));
    TzubOrder* order = list.getOrderByIndex(1);
    server.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return order->status == 2; }));
    EXPECT_DOUBLE_EQ(order->fillQty, 1000);
    server.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return order->status == 3; }));
    EXPECT_DOUBLE_EQ(order->turnover, 1500 * 61.5);

    // Below the bid it waits, and a cancel ends it.
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|100|3|60|20|HKEX|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 3; }));
    TzubOrder* waiting = list.getOrderByIndex(2);
    server.matchRound();
    ASSERT_TRUE(send("cancel|6|" + waiting->zubOrderNo + "|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return waiting->status == 4; }));
    EXPECT_DOUBLE_EQ(waiting->fillQty, 0);
    EXPECT_TRUE(log.contains("->ORD|add|13|U1|", zubLogInfo));
}

TEST_F(OrderFeed, NoOrderCommandCrossesALostLink) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(send(QString("add|13|U1|0|00005|10|A1|11|0|4|%1|3|60|").arg(i)));
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.commands().size() == 3; }));

    server.ord().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !ordClient->GetActive(); }));
    for (int i = 4; i <= 6; ++i)
        EXPECT_FALSE(send(QString("add|13|U1|0|00005|10|A1|11|0|4|%1|3|60|").arg(i)));
    EXPECT_EQ(dialogs.count(), 3);  // each refused command is reported

    ordClient->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return ordClient->GetActive(); }));
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|7|3|60|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.commands().size() == 4; }));
    kx2test::processEventsFor(50);
    QStringList quantities;
    for (const QByteArray& c : server.commands())
        quantities << QString::fromLatin1(c).section('|', 10, 10);
    EXPECT_EQ(quantities, QStringList({"1", "2", "3", "7"}));
}

TEST_F(OrderFeed, SenderRoutesByServiceAndMasksPasswords) {
    TMsgSenderControl* sender = TMsgSenderControl::GetInstance();
    EXPECT_FALSE(sender->HandleSendMessage("", "A1", false, TMsgSenderControl::ORD));
    for (int kind : {int(TMsgSenderControl::PriceDDS), int(TMsgSenderControl::OrdDepthDDS),
                     int(TMsgSenderControl::MarginM), 9})
        EXPECT_FALSE(sender->HandleSendMessage("x|", "A1", false, kind));
    EXPECT_FALSE(sender->HandleSendMessage("x|", "A1", false, TMsgSenderControl::ITS));
    EXPECT_TRUE(log.contains("Account A1 can not get the ITS socket!", zubLogError));

    ASSERT_TRUE(send("add|13|U1|510|secret|0|00005|4|1|3|1|"));
    EXPECT_TRUE(log.contains("->ORD|add|13|U1|510|***|", zubLogInfo));
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_EQ(TMsgSenderControl::maskedCommand("ITS", "ORD|add|13|U1|510|pw|"),
              "ORD|add|13|U1|510|***|");

    TsubMgr other(nullptr);
    sender->AddSubMgr("ZUB01_ORDDDS", &other);
    EXPECT_EQ(sender->GetSubMgr("ZUB01_ORDDDS"), subMgr.get());
}

TEST_F(OrderFeed, AutomationCommandsGoOutOnTheOrderSocket) {
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|100|3|60|20|HKEX|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 2; }));
    TzubOrder* order = list.getOrderByIndex(1);
    TOrderActionControl actions;
    actions.OrderList = &list;
    actions.OnSend = SendThroughMessageSender;
    order->userRef = "BK:E9.";
    ASSERT_TRUE(actions.ChangeOrdUserRef(nullptr, order));
    order->message = "Auto reject the failed cross order";
    ASSERT_TRUE(actions.RejectOrder(nullptr, order, true));
    ASSERT_TRUE(kx2test::waitUntil([&] { return order->status == -1; }));
    EXPECT_EQ(server.order(order->zubOrderNo).value(74), "BK:E9.");
    EXPECT_EQ(QString::fromLatin1(server.commands().last())
                  .remove(QRegularExpression("33\\|[0-9:]{8}\\|")),
              "reject|6|" + order->zubOrderNo +
                  "|13|U1|25|Auto reject the failed cross order|400|D|487|ActOrg=KX2TEST,opflag=D|"
                  "187|force|");
}

TEST_F(OrderFeed, CommandsLeftInTheWriterAreDroppedWhenTheLinkGoes) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|1|3|60|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.commands().size() == 1; }));
    // Two commands still in the writer when the link breaks.
    ordClient->writer()->Push("add|13|U1|0|00005|10|A1|11|0|4|2|3|60|\r\n");
    ordClient->writer()->Push("add|13|U1|510|pw|0|00005|4|3|\r\n");
    server.ord().dropAll();
    ASSERT_TRUE(kx2test::waitUntil([&] { return !ordClient->GetActive(); }));
    EXPECT_EQ(ordClient->writer()->Count(), 0);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(log.contains("Order command not sent, link lost|add|13|U1|0|00005|10|A1|11|0|4|2|",
                             zubLogError));
    EXPECT_TRUE(log.contains("510|***|", zubLogError));

    ordClient->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return ordClient->GetActive(); }));
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|4|3|60|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.commands().size() == 2; }));
    kx2test::processEventsFor(50);
    EXPECT_EQ(server.commands().size(), 2);
}

TEST_F(OrderFeed, LinkDroppedMidBurstLeavesEachCommandProcessedOnceOrReported) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderByOrderNum("O1") != nullptr; }));
    kx2test::FrozenClock clock;
    // The server reads three commands of the burst, then the link breaks: the rest was
    // written but never read.
    server.dropOrderLinkAfter(3);
    const int burst = 30;
    for (int i = 1; i <= burst; ++i)
        ASSERT_TRUE(send(QString("add|13|U1|0|00005|10|A1|11|0|4|100|3|60|74|R%1|").arg(i)));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !ordClient->GetActive(); }));
    ordClient->Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return ordClient->GetActive(); }));
    // The records of what the server read arrive on the order feed; then the check runs.
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 1 + 3; }));
    EXPECT_GE(TOrderConfirmations::GetInstance().inDoubtCount(), burst - 3);
    clock.advance(TOrderConfirmations::GetInstance().settleMs);
    EXPECT_EQ(TOrderConfirmations::GetInstance().inDoubtCount(), 0);
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|100|3|60|74|AFTER|"));
    ASSERT_TRUE(kx2test::waitUntil([&] {
        return !server.commands().isEmpty() && server.commands().last().endsWith("|74|AFTER|");
    }));
    kx2test::processEventsFor(50);

    const ordertest::BurstOutcome outcome = ordertest::burstOutcome(server.commands(), log);
    for (int i = 1; i <= burst; ++i) {
        const QString ref = QString("R%1").arg(i);
        EXPECT_EQ(outcome.processed.value(ref) + (outcome.reported.contains(ref) ? 1 : 0), 1)
            << ref.toStdString();
    }
    EXPECT_EQ(outcome.processed.size(), 4);  // three of the burst and the one after the reconnect
    EXPECT_EQ(server.commands().size(), 4);
    EXPECT_EQ(outcome.reported.size(), burst - 3);
    EXPECT_TRUE(dialogs.lastText().contains("not confirmed"));
}

// A trade the server files again under another exchange order leaves the old one's list and
// joins the new one's, so the refresh that frees it leaves no list holding it.
TEST_F(OrderFeed, ATradeFiledAgainMovesToItsNewExchangeOrderAndARefreshFreesItEverywhere) {
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getTradeByTradeNum("T1") != nullptr; }));
    TexchOrder* e1 = list.getExchOrder("E1");
    ASSERT_NE(e1, nullptr);
    ASSERT_EQ(e1->tradeList()->GetItem("T1"), list.getTradeByTradeNum("T1"));

    server.pushItem("SUBORDER_HKEX",
                    "7|E2|6|O1|0|00005|10|A1|11|0|5|2|4|500|3|61.0|13|U1|20|HKEX|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getExchOrder("E2") != nullptr; }));
    TexchOrder* e2 = list.getExchOrder("E2");
    server.pushItem("TRADE_HKEX", "8|T1|7|E2|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getTradeByTradeNum("T1")->exchNo == "E2"; }));
    TzubTrade* t1 = list.getTradeByTradeNum("T1");
    EXPECT_EQ(e1->tradeList()->GetItem("T1"), nullptr);
    ASSERT_NE(e2->tradeList(), nullptr);
    EXPECT_EQ(e2->tradeList()->GetItem("T1"), t1);

    // A trade whose exchange order has not come yet is filed again the same way: it waits
    // under its new number only.
    server.pushItem("TRADE_HKEX", "8|T2|7|E3|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getTradeByTradeNum("T2") != nullptr; }));
    server.pushItem("TRADE_HKEX", "8|T2|7|E2|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getTradeByTradeNum("T2")->exchNo == "E2"; }));
    EXPECT_EQ(e2->tradeList()->GetItem("T2"), list.getTradeByTradeNum("T2"));
    server.pushItem("SUBORDER_HKEX", "7|E3|6|O1|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getExchOrder("E3") != nullptr; }));
    EXPECT_EQ(list.getExchOrder("E3")->tradeList(), nullptr);

    // The exchange orders of another market stay; no list of theirs names a freed trade.
    server.pushItem("SUBORDER_HKEX", "7|E4|6|O1|20|HKFE|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getExchOrder("E4") != nullptr; }));
    server.pushItem("TRADE_HKEX", "8|T1|7|E4|20|HKEX|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getTradeByTradeNum("T1")->exchNo == "E4"; }));
    list.RefreshData({"HKEX"});
    TexchOrder* e4 = list.getExchOrder("E4");
    ASSERT_NE(e4, nullptr);
    EXPECT_TRUE(!e4->tradeList() || e4->tradeList()->Count() == 0);
}

// Company trades belong to the list alone: a refresh that frees one takes it out of the
// exchange order that listed it, whatever that order's market; one without a number is
// refused.
TEST_F(OrderFeed, ARefreshFreesACompanyTradeFromEveryExchangeOrderThatListsIt) {
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getTradeByTradeNum("T1") != nullptr; }));
    server.pushItem("SUBORDER_HKEX",
                    "7|E5|6|O1|0|00005|10|A1|11|0|5|2|4|500|3|61.0|13|U1|20|HKFE|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getExchOrder("E5") != nullptr; }));
    TexchOrder* e5 = list.getExchOrder("E5");
    list.SubscribeCompanyTradeByExchange("HKEX");
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getCMPTradeCount() > 0; }));
    server.pushItem("CMPTRD_HKEX_U1", "8|C1|7|E5|6|O1|4|100|3|61.0|20|HKEX|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return e5->cmpTradeList().size() == 1; }));

    list.RefreshData({"HKEX"});
    ASSERT_EQ(list.getExchOrder("E5"), e5);
    EXPECT_TRUE(e5->cmpTradeList().isEmpty());
    // The next company trade of that exchange order counts only what is listed.
    server.pushItem("CMPTRD_HKEX_U1", "8|C2|7|E5|4|200|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return e5->cmpTradeList().size() == 1; }));
    EXPECT_DOUBLE_EQ(e5->cmpTradeList().first()->fillQty, 200);

    const int held = list.getCMPTradeCount();
    server.pushItem("CMPTRD_HKEX_U1", "8||7|E5|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.contains("without a number"); }));
    EXPECT_EQ(list.getCMPTradeCount(), held);
    EXPECT_EQ(e5->cmpTradeList().size(), 1);
}

// The approval rows of the feed belong to the list that filed them and go with it.
TEST_F(OrderFeed, ApprovalRowsGoWithTheirList) {
    auto other = std::make_unique<TZUBOrderList>();
    TZUBOrderList::setInstance(other.get());
    other->firstData = false;
    other->LoadUserTable("U1", "");
    other->SubscribeMultipleApproveUpdate();
    ASSERT_TRUE(kx2test::waitUntil([&] {
        const TElHashList* approvals = other->GetMultipleApproveOrderList("O1");
        return approvals && approvals->Count() == 1;
    }));
    auto* approval =
        static_cast<TzubOrder*>(other->GetMultipleApproveOrderList("O1")->GetByIndex(0));
    TNotifyHandle alive = approval->Listen([](TObjectRef, TObjectRef) {}, this);
    ASSERT_TRUE(alive.isActive());
    TZUBOrderList::setInstance(&list);
    other.reset();
    EXPECT_FALSE(alive.isActive());
}

namespace {

// The order server's answers to actions on an order it holds, as the order list sees them.
TEST_F(OrderFeed, ServerAnswersActionsOnItsOrders) {
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|100|3|60|20|SEHK|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return newest() && newest()->status == 1; }));
    TzubOrder* order = newest();
    const QString no = order->zubOrderNo;
    const auto status = [&](int s) {
        return kx2test::waitUntil([&] { return order->status == s; });
    };
    // 40 gaining the manual bit inactivates; the activation mark with it clear activates.
    ASSERT_TRUE(send("change|6|" + no + "|13|U1|40|32|"));
    EXPECT_TRUE(status(5));
    ASSERT_TRUE(send("change|6|" + no + "|13|U1|40|-2147483648|"));
    EXPECT_TRUE(status(1));
    EXPECT_EQ(server.order(no).value(40), "0");
    // An activation (an approval of the inactive order) clears the manual bit as well.
    ASSERT_TRUE(send("change|6|" + no + "|13|U1|40|32|"));
    EXPECT_TRUE(status(5));
    ASSERT_TRUE(send("activate|6|" + no + "|13|U1|"));
    EXPECT_TRUE(status(1));
    EXPECT_EQ(server.order(no).value(40), "0");
    EXPECT_TRUE(kx2test::waitUntil([&] { return (order->instruction & 0x20) == 0; }));
    // Repeated words are applied in order: the last stop price stands.
    ASSERT_TRUE(send("change|6|" + no + "|13|U1|3|60|4|100|40|2048|41|59|40|2052|41|58.5|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return order->price1 == 58.5; }));
    EXPECT_EQ(server.order(no).value(40), "2052");
    // A flag word of 0 travels as the top bit alone.
    ASSERT_TRUE(send("schange|6|" + no + "|13|U1|489|8|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return order->flags1 == 8; }));
    ASSERT_TRUE(send("schange|6|" + no + "|13|U1|489|-2147483648|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return order->flags1 == 0; }));
    // A pass readied on the order-data socket moves the order to the receiver.
    ASSERT_TRUE(TMsgSenderControl::GetInstance()->HandleSendMessage(
        ("listsetup|ORD_U1|ORD_" + no + "|").toLatin1(), "A1", false, TMsgSenderControl::OrdDDS));
    ASSERT_TRUE(kx2test::waitUntil([&] {
        for (const QByteArray& l : server.orddds().allLines())
            if (l.startsWith("listsetup|ORD_U1|"))
                return true;
        return false;
    }));
    ASSERT_TRUE(send("schange|6|" + no + "|13|U1|485|PASS|486|U2|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return server.order(no).value(13) == "U2"; }));
    // Cancel ends it; a confirm then books it.
    ASSERT_TRUE(send("cancel|6|" + no + "|13|U1|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return server.order(no).value(5) == "4"; }));
    ASSERT_TRUE(send("confirm|6|" + no + "|13|U1|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return server.order(no).value(5) == "7"; }));
}

}  // namespace

namespace {

// The order server's answers to the dealing desk's commands.
TEST_F(OrderFeed, ServerAnswersTheDesksCommands) {
    const auto placed = [&](int side) -> QString {
        const int before = list.getOrderCount();
        if (!send(QString("add|13|U1|0|00005|10|A1|11|%1|4|100|3|60|20|SEHK|").arg(side)))
            return {};
        kx2test::waitUntil([&] { return list.getOrderCount() > before && newest()->status == 1; });
        return newest()->zubOrderNo;
    };
    const QString buy = placed(0), sell = placed(1);
    ASSERT_FALSE(buy.isEmpty() || sell.isEmpty());
    const auto field = [&](const QString& no, int tag) { return server.order(no).value(tag); };
    const auto becomes = [&](const QString& no, int tag, const QString& value) {
        return kx2test::waitUntil([&] { return field(no, tag) == value; });
    };
    // A bulk cancel takes the working orders of its account, symbol and side only.
    ASSERT_TRUE(send("bulkcxl|13|U1|0|00005|10|A1|11|0|"));
    EXPECT_TRUE(becomes(buy, 5, "4"));
    EXPECT_EQ(field(sell, 5), "1");
    // An approved change request is carried out; a refused one only marks the order.
    ASSERT_TRUE(send("REQupdate|6|" + sell + "|13|U1|4|50|187|change|489|2048|"));
    EXPECT_TRUE(becomes(sell, 4, "50"));
    ASSERT_TRUE(send("REQupdate|6|" + sell + "|13|U1|4|10|187|change|489|4096|25|no|"));
    EXPECT_TRUE(becomes(sell, 489, "4096"));
    EXPECT_EQ(field(sell, 4), "50");
    ASSERT_TRUE(send("done|6|" + sell + "|13|U1|"));
    EXPECT_TRUE(becomes(sell, 442, "8"));
    ASSERT_TRUE(send("completeopenwork|6|" + sell + "|"));
    EXPECT_TRUE(becomes(sell, 5, "3"));
    ASSERT_TRUE(send("confirm|6|" + sell + "|13|U1|"));
    EXPECT_TRUE(becomes(sell, 442, "9"));

    // Approval by ids: the named records settle; the order works once none is pending.
    const QString waiting = placed(0);
    ASSERT_TRUE(send("change|6|" + waiting + "|13|U1|40|32|"));
    ASSERT_TRUE(becomes(waiting, 5, "5"));
    ASSERT_TRUE(server.loadFixtureText(
        ("approval 6|" + waiting + "|7|AP8|13|U1|5|5|\napproval 6|" + waiting + "|7|AP9|13|U1|5|5|\n")
            .toLatin1()));
    ASSERT_TRUE(send("activate|6|" + waiting + "|13|U1|487|APPRID=AP8|200|ok|"));
    ASSERT_TRUE(send("activate|6|" + waiting + "|13|U1|487|APPRID=AP9|200|fine|"));
    EXPECT_TRUE(becomes(waiting, 5, "1"));

    // A work order makes a child of the parent and marks the parent worked.
    const QString parent = placed(1);
    ASSERT_TRUE(send("work|6|" + parent + "|13|U1|3|60|40|0|4|40|400|D|489|536870912|"));
    EXPECT_TRUE(becomes(parent, 489, QString::number(0x40000)));
    bool child = false;
    for (const auto& o : server.orders())
        child = child || (o.value(455) == parent && (o.value(489).toLongLong() & 0x20000000));
    EXPECT_TRUE(child);
}

}  // namespace
