#include "zubOrderModel.h"

#include "AttrObject.h"
#include "LogCapture.h"
#include "OrderEnvironment.h"
#include "exchOrder.h"
#include "rtCodePage.h"
#include "subItem.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

// The session's list of U1 (member U2), fed with the items the order distribution sends.
class OrderList : public ::testing::Test {
protected:
    OrderList() {
        TZUBOrderList::setInstance(&list);
        list.firstData = false;  // no order database here
        list.LoadUserTable("U1", "U2\n");
        list.RegisterUpdateNewOrder(
            this, [this](TObjectRef o, TObjectRef) { newOrders << o.as<TzubOrder>()->zubOrderNo; });
        list.RegisterTransferTrader(
            this, [this](TObjectRef o, TObjectRef) { transfers << o.as<TzubOrder>()->zubOrderNo; });
    }

    ~OrderList() override { TZUBOrderList::setInstance(nullptr); }

    static void feed(const QString& key, const QString& pairs,
                     const std::function<void(void*)>& callback) {
        TsubItem item;
        item.key = key;
        item.processCommand(rt::stringToAnsi("image|" + key + "|" + pairs));
        item.state = 1;
        callback(&item);
    }
    void order(const QString& no, int side = 0, int status = 1, const QString& user = "U1",
               const QString& extra = QString()) {
        feed("ORD_U1_1",
             QString("6|%1|0|00005|10|A1|11|%2|5|%3|4|1000|3|10|13|%4|20|HKEX|%5")
                 .arg(no)
                 .arg(side)
                 .arg(status)
                 .arg(user, extra),
             [this](void* i) { list.OnZUBOrderReceived(i); });
    }
    void exch(const QString& no, const QString& orderNo, const QString& user = "U1",
              const QString& account = "A1", int side = 0) {
        feed("SUBORDER_HKEX",
             QString("7|%1|6|%2|0|00005|10|%3|11|%4|5|2|4|1000|13|%5|20|HKEX|")
                 .arg(no, orderNo, account)
                 .arg(side)
                 .arg(user),
             [this](void* i) { list.OnEXCHOrderReceived(i); });
    }
    void trade(const QString& no, const QString& exchNo, double qty, double price, int side = 0,
               int status = 3) {
        feed("TRADE_HKEX",
             QString("8|%1|7|%2|0|00005|10|A1|11|%3|5|%4|4|%5|3|%6|13|U1|33|09:30:0%7|")
                 .arg(no, exchNo)
                 .arg(side)
                 .arg(status)
                 .arg(qty)
                 .arg(price)
                 .arg(list.getTradeCount()),
             [this](void* i) { list.OnZUBTradeReceived(i); });
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    QStringList newOrders, transfers;
};

}  // namespace

TEST_F(OrderList, MergesWhateverTheOrderOfArrival) {
    // Each permutation of an order, its exchange order and two trades ends in the same links
    // and the same traded value.
    QList<int> steps{0, 1, 2, 3};
    int permutations = 0;
    do {
        TZUBOrderList fresh;
        fresh.firstData = false;
        fresh.AddUser("U1");
        const std::function<void()> arrive[] = {
            [&] {
                feed("ORD_U1_1", "6|O1|0|00005|10|A1|11|0|5|1|4|1000|3|10|13|U1|",
                     [&](void* i) { fresh.OnZUBOrderReceived(i); });
            },
            [&] {
                feed("SUBORDER_HKEX", "7|E1|6|O1|0|00005|10|A1|11|0|5|2|4|1000|13|U1|",
                     [&](void* i) { fresh.OnEXCHOrderReceived(i); });
            },
            [&] {
                feed("TRADE_HKEX", "8|T1|7|E1|0|00005|10|A1|11|0|5|3|4|400|3|10|13|U1|",
                     [&](void* i) { fresh.OnZUBTradeReceived(i); });
            },
            [&] {
                feed("TRADE_HKEX", "8|T2|7|E1|0|00005|10|A1|11|1|5|3|4|100|3|12|13|U1|",
                     [&](void* i) { fresh.OnZUBTradeReceived(i); });
            },
        };
        for (int s : steps)
            arrive[s]();
        const std::string order = QString("%1%2%3%4")
                                      .arg(steps[0])
                                      .arg(steps[1])
                                      .arg(steps[2])
                                      .arg(steps[3])
                                      .toStdString();
        TzubOrder* o = fresh.getOrderByOrderNum("O1");
        ASSERT_NE(o, nullptr) << order;
        ASSERT_NE(o->exchOrderList(), nullptr) << order;
        EXPECT_EQ(o->exchOrderList()->GetItem("E1"), fresh.getExchOrder("E1")) << order;
        EXPECT_EQ(fresh.getExchOrder("E1")->tradeList()->Count(), 2) << order;
        // A sell fill of a buy order takes its value off.
        EXPECT_DOUBLE_EQ(o->turnover, 400 * 10 - 100 * 12) << order;
        EXPECT_EQ(fresh.getExchOrder("E1")->side, 0) << order;
        ++permutations;
    } while (std::next_permutation(steps.begin(), steps.end()));
    EXPECT_EQ(permutations, 24);
}

// A sub-order seen on another user's feed under a new order, naming its former order
// (fOrd), counts for the new order only, whichever order it names as former; deleted
// later, no order keeps it.
TEST_F(OrderList, AMovedSubOrderCountsForItsNewOrderOnly) {
    for (const QString former : {"O1", "O7"}) {
        SCOPED_TRACE(former.toStdString());
        list.clearOrders();
        order("O1");
        order("O2");
        exch("E1", "O1");
        trade("T1", "E1", 100, 10);
        TzubOrder* o1 = list.getOrderByOrderNum("O1");
        TzubOrder* o2 = list.getOrderByOrderNum("O2");
        ASSERT_EQ(o1->fillQty, 100);
        feed("SUBORDER_HKEX",
             "7|E1|6|O2|0|00005|10|A9|11|0|5|2|4|1000|13|U9|20|HKEX|487|fOrd=" + former + "|",
             [this](void* i) { list.OnEXCHOrderReceived(i); });
        EXPECT_EQ(o1->exchOrderList()->Count(), 0);
        EXPECT_EQ(o1->fillQty, 0);
        ASSERT_NE(o2->exchOrderList(), nullptr);
        EXPECT_EQ(o2->exchOrderList()->GetItem("E1"), list.getExchOrder("E1"));
        EXPECT_EQ(o2->fillQty, 100);
        EXPECT_EQ(list.ParentOrderOf(list.getExchOrder("E1")), o2);
        EXPECT_TRUE(list.DeleteExchOrder(QStringLiteral("E1")));
        EXPECT_EQ(o1->exchOrderList()->Count(), 0);
        EXPECT_EQ(o2->exchOrderList()->Count(), 0);
        EXPECT_EQ(o2->fillQty, 0);
        // Neither walks a freed record.
        o1->calAveragePrice();
        o2->calAveragePrice();
    }
}

// A sub-order waiting for its order that is renumbered outside the list's links (through
// another user's feed naming it as a former order, or by hand) and then deleted is no longer
// waiting: the order it waited for comes and lists nothing freed.
TEST_F(OrderList, ASubOrderThatLeavesWhileWaitingIsNotListedWhenItsOrderComes) {
    const std::function<void()> leaves[] = {
        [this] {
            feed("SUBORDER_HKEX",
                 "7|E5|6|O8|0|00005|10|A9|11|0|5|2|4|1000|13|U9|20|HKEX|487|fOrd=O5|",
                 [this](void* i) { list.OnEXCHOrderReceived(i); });
            EXPECT_EQ(list.getExchOrder("E5")->zubOrderNo, "O8");
            EXPECT_TRUE(list.DeleteExchOrder(QStringLiteral("E5")));
        },
        [this] {
            list.getExchOrder("E5")->zubOrderNo = "O2";
            EXPECT_TRUE(list.DeleteExchOrder(QStringLiteral("E5")));
        },
    };
    for (size_t k = 0; k < std::size(leaves); ++k) {
        SCOPED_TRACE(k);
        list.clearOrders();
        order("O2");
        exch("E5", "O5");
        trade("T5", "E5", 100, 10);
        ASSERT_NE(list.getExchOrder("E5"), nullptr);
        leaves[k]();
        ASSERT_EQ(list.getExchOrder("E5"), nullptr);
        order("O5");
        TzubOrder* o5 = list.getOrderByOrderNum("O5");
        ASSERT_NE(o5, nullptr);
        EXPECT_TRUE(!o5->exchOrderList() || o5->exchOrderList()->Count() == 0);
        EXPECT_EQ(o5->fillQty, 0);
        // Its trade waits for an exchange order of that number again, and joins it.
        exch("E5", "O5");
        ASSERT_NE(o5->exchOrderList(), nullptr);
        EXPECT_EQ(o5->exchOrderList()->Count(), 1);
        EXPECT_EQ(o5->fillQty, 100);
    }
}

TEST_F(OrderList, UpdatesKeepTheHeldRecordAndItsTurnover) {
    order("O1");
    exch("E1", "O1");
    trade("T1", "E1", 400, 10);
    TzubOrder* o = list.getOrderByOrderNum("O1");
    EXPECT_DOUBLE_EQ(o->turnover, 4000);
    EXPECT_EQ(newOrders, QStringList({"O1"}));

    // A trade update that is no longer complete takes its value out and puts nothing back.
    trade("T1", "E1", 400, 10, 0, 4);
    EXPECT_EQ(list.getTradeByTradeNum("T1")->status, 4);
    EXPECT_DOUBLE_EQ(o->turnover, 0);

    // The same order again with only a new remark: marked changed, no second new-order
    // signal and no dealer change.
    o->changed = false;
    order("O1", 0, 1, "U1", "25|amended|");
    EXPECT_EQ(list.getOrderByOrderNum("O1"), o);
    EXPECT_TRUE(o->changed);
    EXPECT_EQ(o->message, "amended");
    EXPECT_EQ(newOrders, QStringList({"O1"}));
    EXPECT_TRUE(transfers.isEmpty());
    EXPECT_EQ(list.getOrderByIndex(list.getOrderCount()), nullptr);
}

TEST_F(OrderList, KeepsOnlyRecordsTheSessionMaySee) {
    order("O9", 0, 1, "U9");
    EXPECT_EQ(list.getOrderByOrderNum("O9"), nullptr);
    order("O2", 0, 1, "U2");  // a member user's order
    EXPECT_NE(list.getOrderByOrderNum("O2"), nullptr);

    // An exchange order of another user is kept only for automatic crossing, and only on
    // the buy side of a "B" account of that user.
    exch("E9", "", "B77", "B77");
    EXPECT_EQ(list.getExchOrder("E9"), nullptr);
    list.autoCross = true;
    exch("E9", "", "B77", "B77");
    EXPECT_NE(list.getExchOrder("E9"), nullptr);
    exch("E8", "", "B77", "B77", 1);
    EXPECT_EQ(list.getExchOrder("E8"), nullptr);

    // Extra exchange orders of an account of the user's, with ReceiveOrderMode 1.
    TZUBOrderList::AccountUserOf = [](const QString& a) { return a == "C1" ? "U1" : ""; };
    list.ReceiveOrderMode = 1;
    exch("E7", "O7", "U9", "C1");
    EXPECT_NE(list.getExchOrder("E7"), nullptr);
    EXPECT_FALSE(list.isMyAccount(""));
    EXPECT_FALSE(list.isMyAccount("C2"));
    TZUBOrderList::AccountUserOf = nullptr;
}

TEST_F(OrderList, AutoCrossRejectsTheSurvivorAndActivatesTheSellSide) {
    list.autoCross = true;
    const QString owner = "487|CrossOwner=U1,CrossRef=R1|";
    // Sell: bit 0x80000 and 0x20 (held cross); buy: bit 0x40000.
    order("S1", 1, 1, "U1", owner + "40|" + QString::number(0x80000 | 0x20) + "|");
    order("B1", 0, 1, "U1", owner + "40|" + QString::number(0x40000) + "|");
    // Both pending: the sell side is given its counterpart and activated.
    EXPECT_EQ(env.services.actions,
              QStringList({"ChangeOrdSysRefNInstructEx:S1", "ActivateOrderNoConfirm:S1"}));
    TzubOrder* sell = list.getOrderByOrderNum("S1");
    EXPECT_EQ(sell->sysRefValue(), "B1");
    EXPECT_EQ(sell->ExtraAttr("CrossTo"), "B1");
    EXPECT_TRUE(sell->flags2 & 0x400000);

    // The buy order cancelled while the sell is pending: the sell is rejected by force.
    order("B1", 0, 4, "U1", owner);
    ASSERT_EQ(env.services.rejected.size(), 1);
    EXPECT_EQ(env.services.rejected[0], sell);
    EXPECT_TRUE(env.services.rejectForced[0]);
    EXPECT_EQ(sell->message, "Auto reject the failed cross order");

    // Not the cross owner's session: nothing happens.
    env.session->setLogin("U2", "pw");
    order("B1", 0, 4, "U1", owner);
    EXPECT_EQ(env.services.rejected.size(), 1);
}

TEST_F(OrderList, QueryRowsNeverOverwriteLiveRecords) {
    order("O1");
    TAttrObject row;
    row.processCommand("image|1|6|O1|4|9999|");
    list.HandleQueryOrder(&row);
    EXPECT_EQ(list.getOrderByOrderNum("O1")->qty, 1000);

    TAttrObject fresh;
    fresh.processCommand(
        "image|1|457|LoadOrders|6|O5|10|A1|11|0|0|00005|4|300|3|5.5|13|U1|"
        "33|2024-01-02 09:15|1119||5|Pend|200|REF1|");
    list.HandleQueryOrder(&fresh);
    TzubOrder* o = list.getOrderByOrderNum("O5");
    ASSERT_NE(o, nullptr);
    TAttrObject badSide;
    badSide.processCommand("image|1|6|O6|11|x|13|U1|33|noon|");
    list.HandleQueryOrder(&badSide);
    ASSERT_NE(list.getOrderByOrderNum("O6"), nullptr);
    EXPECT_EQ(list.getOrderByOrderNum("O6")->side, -1);  // not a number
    EXPECT_TRUE(list.getOrderByOrderNum("O6")->createTime.isEmpty());
    EXPECT_EQ(o->status, 1);
    EXPECT_EQ(o->userRef, "REF1");
    EXPECT_EQ(o->orderDate(), "2024-01-02");
    EXPECT_EQ(o->createTime, "09:15:00");
    EXPECT_EQ(o->orderTime, "09:15:00");  // no change time: the creation time
    EXPECT_TRUE(o->systemRef().isEmpty());  // the query name is no field of the order

    TAttrObject exchRow;
    exchRow.processCommand(
        "image|1|7|E5|6|O5|10|A1|11|0|0|00005|4|300|3|5.5|13|U1|"
        "501|2024-01-02 09:15:01|5|Pend|");
    list.HandleQueryExchOrder(&exchRow);
    TAttrObject tradeRow;
    tradeRow.processCommand("image|1|8|T5|7|E5|10|A1|11|0|0|00005|4|100|3|5.5|13|U1|5|Comp|");
    list.HandleQueryTrade(&tradeRow, true);
    EXPECT_EQ(list.getExchOrder("E5")->orderTime, "09:15:01");
    EXPECT_DOUBLE_EQ(o->turnover, 550);
}

TEST_F(OrderList, RefreshOfOneMarketKeepsTheOthersAndAnnouncesThem) {
    order("O1");
    exch("E1", "O1");
    trade("T1", "E1", 100, 10);
    feed("ORD_U1_2", "6|O2|0|HSIF4|10|A1|11|0|5|1|4|1|3|16000|13|U1|20|HKFE|",
         [this](void* i) { list.OnZUBOrderReceived(i); });
    int announced = 0;
    list.RegisterCallback([&](TObjectRef, TObjectRef) { ++announced; }, this);
    int cleared = 0;
    list.RegisterClearOrder(this, [&](TObjectRef, TObjectRef) { ++cleared; });

    // The market of a record is that of its symbol.
    env.services.item("00005").setValue(20, "HKEX");
    env.services.item("HSIF4").setValue(20, "HKFE");
    kx2test::LogCapture log;
    list.RefreshData({"HKEX"});
    EXPECT_EQ(list.getOrderByOrderNum("O1"), nullptr);
    EXPECT_EQ(list.getExchOrder("E1"), nullptr);
    EXPECT_EQ(list.getTradeByTradeNum("T1"), nullptr);
    EXPECT_NE(list.getOrderByOrderNum("O2"), nullptr);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(announced, 1);  // the one record left
}

TEST_F(OrderList, QueueQuantitiesOfLoadedOrders) {
    env.services.clientApp["CalcORDQueQtyByUI"] = "N";
    list.loadOrder(TzubOrder::CreateFromCommand(QString("o|6|O1|5|1|4|1000|13|U1|")));
    list.loadOrder(TzubOrder::CreateFromCommand(QString("o|6|O2|5|1|4|1000|13|U1|")));
    list.loadExchOrder(TexchOrder::CreateFromCommand(QString("s|7|E1|6|O1|5|1|4|600|13|U1|")));
    int fired = 0;
    list.RegisterCallback([&](TObjectRef, TObjectRef) { ++fired; }, this);
    list.RecalculateQueueQty();
    EXPECT_DOUBLE_EQ(list.getOrderByOrderNum("O1")->serverQueueQty, 600);
    EXPECT_DOUBLE_EQ(list.getOrderByOrderNum("O2")->serverQueueQty, 0);
    EXPECT_EQ(fired, 1);  // the order with nothing queued is not announced
}

TEST_F(OrderList, EveryCompanyTradeCountsTheFirstToo) {
    order("O1");
    exch("E1", "O1");
    int announced = 0;
    list.RegisterCMPTrade(this, [&](TObjectRef, TObjectRef) { ++announced; });
    const auto company = [this](const QString& no, double qty) {
        feed("CMPTRD_HKEX_U1",
             QString("8|%1|7|E1|0|00005|10|A1|11|0|5|3|4|%2|3|10|13|U1|").arg(no).arg(qty),
             [this](void* i) { list.OnZUBTradeReceived(i); });
    };
    company("C1", 300);
    company("C1", 300);  // a repeat is ignored
    company("C2", 200);
    TzubOrder* o = list.getOrderByOrderNum("O1");
    EXPECT_EQ(list.getCMPTradeCount(), 2);
    EXPECT_DOUBLE_EQ(o->cmpTradedQty(), 500);
    EXPECT_EQ(o->cmpFillState(), 2);
    EXPECT_EQ(announced, 2);
}
