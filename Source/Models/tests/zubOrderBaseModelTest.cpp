/*
 * Checks the base list that holds orders, exchange orders and trades and links them by number. A
 * trade names its exchange order, which names its order, and fills are summed up along that chain
 * whatever the order of arrival. The tests feed records through the Add and Delete calls and then
 * look at links, fill quantities and the identity of the listed objects. Further tests cover the
 * listener channels, the variants that pass the original record along, the cross reference items
 * that reject the survivor of a failed pair, and the options read from the profile.
 */
#include "FakeRecordServices.h"
#include "LogCapture.h"
#include "rtException.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <map>
#include <random>

namespace {

// The smallest concrete list: the operations that fetch data belong to the mode lists.
class TestOrderList : public TZUBOrderBaseList {
public:
    void SubscribeMultipleApproveUpdate() override {}
    void recoverFromDB() override {}
    void subscribeUpdate(const QString&) override {}
    void reloadExchTradeFromDB() override {}
    void reloadZubOrder(int) override {}
};

class OrderBaseList : public ::testing::Test {
protected:
    // The body runs once the members exist, so the list is complete when it becomes the instance.
    // The destructor body runs before they go, so the instance never points at a destroyed list.
    OrderBaseList() { TZUBOrderBaseList::SetInstance(&list); }
    ~OrderBaseList() override { TZUBOrderBaseList::SetInstance(nullptr); }

    // Files an order with its number under tag 6, side under 11 and status under 5. The result is
    // the listed record, which for a known number is the older object brought up to date.
    TzubOrder* order(const QString& no, int side = 0, int status = 1) {
        return list.AddOrder(TzubOrder::CreateFromCommand(
            QStringLiteral("o|6|%1|0|A|11|%2|5|%3|4|1000|").arg(no).arg(side).arg(status)));
    }
    // Tag 7 is the exchange order's own number and tag 6 the order it belongs to; the link is made
    // from these values alone.
    TexchOrder* exch(const QString& no, const QString& orderNo) {
        return list.AddExchOrder(TexchOrder::CreateFromCommand(
            QStringLiteral("s|7|%1|6|%2|0|A|11|0|5|2|4|1000|").arg(no, orderNo)));
    }
    // Tag 8 is the trade's own number and tag 7 its exchange order. Quantity goes under tag 4 and
    // price under tag 3.
    TzubTrade* trade(const QString& no, const QString& exchNo, double q, double p) {
        return list.AddTrade(TzubTrade::CreateFromCommand(
            QStringLiteral("t|8|%1|7|%2|0|A|11|0|5|3|4|%3|3|%4|").arg(no, exchNo).arg(q).arg(p)));
    }

    // Declared before the list so that it is built first and destroyed last: the list reads its
    // options from these services while it is being constructed.
    FakeRecordServices services;
    TestOrderList list;
};

TEST_F(OrderBaseList, LinksRecordsWhateverOrderTheyArriveIn) {
    // Trade first, then its exchange order, then the order.
    trade("T1", "E1", 400, 10);
    exch("E1", "O1");
    TzubOrder* o = order("O1");
    ASSERT_NE(o->exchOrderList(), nullptr);
    EXPECT_EQ(o->exchOrderList()->GetItem("E1"), list.getExchOrder("E1"));
    EXPECT_EQ(list.getExchOrder("E1")->tradeList()->GetItem("T1"), list.getTradeByTradeNum("T1"));
    // The 400 was filed before either parent existed and is counted as soon as the order arrives.
    EXPECT_EQ(o->fillQty, 400);

    trade("T2", "E1", 100, 11);
    EXPECT_EQ(o->fillQty, 500);
    // The average is weighted by quantity: (400 * 10 + 100 * 11) / 500 = 10.2, where a plain mean
    // of the prices would be 10.5.
    EXPECT_DOUBLE_EQ(o->getAveragePrice(), 10.2);
    EXPECT_EQ(list.ParentOrderOf(list.getExchOrder("E1")), o);
}

TEST_F(OrderBaseList, UpdatesKeepTheListedRecordAndItsLinks) {
    TzubOrder* o = order("O1");
    TexchOrder* e = exch("E1", "O1");
    trade("T1", "E1", 100, 10);
    bool isNew = true;
    // Status 2 arrives for a number already listed. The values go into the existing object, so
    // pointers held elsewhere stay valid, and isNew turns false.
    TzubOrder* again = list.AddOrder(
        TzubOrder::CreateFromCommand(QStringLiteral("o|6|O1|0|A|11|0|5|2|4|1000|")), &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again, o);
    EXPECT_EQ(o->status, 2);
    EXPECT_EQ(o->exchOrderList()->Count(), 1);  // links survive the update
    EXPECT_EQ(exch("E1", "O1"), e);
    EXPECT_EQ(e->tradeList()->Count(), 1);
    // Filed again with 150 in place of 100, the trade replaces its earlier share: the fill becomes
    // 150, not 250.
    trade("T1", "E1", 150, 10);
    EXPECT_EQ(list.getTradeCount(), 1);
    EXPECT_EQ(o->fillQty, 150);

    // An exchange order moved to another order leaves the first one's list.
    TzubOrder* other = order("O2");
    // The new order number takes E1 out of O1's list as well as putting it into O2's, so its fills
    // cannot count twice.
    exch("E1", "O2");
    EXPECT_EQ(o->exchOrderList()->Count(), 0);
    EXPECT_EQ(other->exchOrderList()->GetItem("E1"), e);
}

TEST_F(OrderBaseList, DeletesUnlinkBeforeFreeing) {
    TzubOrder* o = order("O1");
    exch("E1", "O1");
    trade("T1", "E1", 100, 10);
    trade("T2", "E1", 100, 10);
    // Removing a trade also takes its quantity back: two fills of 100 leave 100.
    EXPECT_TRUE(list.DeleteTrade("T1"));
    EXPECT_EQ(list.getExchOrder("E1")->tradeList()->Count(), 1);
    EXPECT_EQ(o->fillQty, 100);

    EXPECT_TRUE(list.DeleteExchOrder("E1"));
    EXPECT_EQ(o->exchOrderList()->Count(), 0);
    // Its trade waits for the exchange order to come back.
    TexchOrder* back = exch("E1", "O1");
    // T2 was not deleted with its exchange order. It stayed in the list of trades and is linked
    // again when E1 returns.
    EXPECT_EQ(back->tradeList()->GetItem("T2"), list.getTradeByTradeNum("T2"));
    EXPECT_EQ(o->exchOrderList()->GetItem("E1"), back);

    EXPECT_TRUE(list.DeleteOrder("O1"));
    EXPECT_EQ(list.getOrderByOrderNum("O1"), nullptr);
    TzubOrder* reborn = order("O1");
    // The exchange order likewise outlives its order, keeps its own address, and joins the new
    // order filed under the same number.
    EXPECT_EQ(reborn->exchOrderList()->GetItem("E1"), back);
    EXPECT_FALSE(list.DeleteOrder("nothing"));
}

// An exchange order keeps the order that lists it, so a trade's add does not look the order
// up again; whatever moves, deletes or lists the order again, the order its number names is
// the one that counts its fills, and only that one.
TEST_F(OrderBaseList, FillsCountForTheOrderTheExchangeOrderNames) {
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* parent;  // order number ParentOrderOf gives, "" for none
        // Fill expected on each order after the change. A negative fillO1 means that O1 is no
        // longer listed, so there is nothing to read.
        double fillO1, fillO2;
    };
    const Case cases[] = {
        {"left alone", [] {}, "O1", 100, 0},
        {"moved to another order", [this] { exch("E1", "O2"); }, "O2", 0, 100},
        {"moved and back",
         [this] {
             // Passes through O2 and returns, which leaves 100 on O1 and 0 on O2 only if each move
             // takes the fill away from the order it leaves.
             exch("E1", "O2");
             exch("E1", "O1");
         },
         "O1", 100, 0},
        {"its order deleted", [this] { list.DeleteOrder("O1"); }, "", -1, 0},
        {"its order deleted and listed again at another address",
         [this] {
             list.DeleteOrder("O1");
             order("O1");
         },
         "O1", 100, 0},
        {"its number changed outside the list",
         [this] { list.getExchOrder("E1")->zubOrderNo = "O2"; }, "O2", 100, 0},
        {"deleted", [this] { list.DeleteExchOrder("E1"); }, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same records.
        list.ClearRecords();
        order("O1");
        order("O2");
        exch("E1", "O1");
        trade("T1", "E1", 100, 10);
        c.change();
        TexchOrder* e = list.getExchOrder("E1");
        TzubOrder* parent = e ? list.ParentOrderOf(e) : nullptr;
        EXPECT_EQ(parent ? parent->zubOrderNo : QString(), QString(c.parent));
        // Compares the answer with a fresh lookup by number, which would expose a remembered
        // pointer to a deleted order.
        EXPECT_EQ(parent, e ? list.getOrderByOrderNum(e->zubOrderNo) : nullptr);
        if (c.fillO1 >= 0) {
            EXPECT_EQ(list.getOrderByOrderNum("O1")->fillQty, c.fillO1);
        }
        EXPECT_EQ(list.getOrderByOrderNum("O2")->fillQty, c.fillO2);
        // A further fill reaches the order that lists the exchange order.
        if (parent && parent->exchOrderList() && parent->exchOrderList()->GetItem("E1") == e) {
            const double before = parent->fillQty;
            trade("T2", "E1", 50, 10);
            EXPECT_EQ(parent->fillQty, before + 50);
        }
    }
}

// Trades that come before their exchange order wait for it, each once, under the number it
// last named; the exchange order takes the trades of its number alone, oldest first, and
// gives them back to wait again when it goes. Checked against a plain model of the waiting
// trades over random rounds of adds, refilings, deletes, arrivals and removals.
TEST_F(OrderBaseList, WaitingTradesJoinTheExchangeOrderTheyNameInTheirOrder) {
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 rng(85);
    // E1 is also the beginning of E10 and E11, so matching by prefix instead of the whole number
    // would give it trades that are not its own.
    const QStringList numbers = {"E1", "E2", "E3", "E4", "E5", "E10", "E11"};
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        list.ClearRecords();
        order("O1");
        // The model to compare with. A trade stands under one number at a time, and the position
        // in the list is its age.
        std::map<QString, QStringList> waiting;  // exchange order number: its trades, oldest first
        int made = 0;
        const auto waitingOf = [&](const QString& tradeNo) -> QString {
            for (const auto& [no, trades] : waiting)
                if (trades.contains(tradeNo))
                    return no;
            return {};
        };
        for (int step = 0; step < 60; ++step) {
            const QString no = numbers[pick(int(numbers.size()))];
            // Of ten values, 0 to 3 add a trade, 4 and 5 file one again, 6 deletes one, and 7 to 9
            // let an exchange order come and go.
            const int what = pick(10);
            QStringList all;
            for (const auto& [n, trades] : waiting)
                all += trades;
            // Adding is forced while nothing waits, because the other branches may pick from the
            // waiting trades and pick(0) would divide by zero.
            if (what < 4 || all.isEmpty()) {
                const QString t = QStringLiteral("T%1").arg(++made);
                trade(t, no, 10, 10);
                waiting[no].append(t);
            } else if (what < 6) {
                // Filed again under another number, it waits for that one, as the latest;
                // under the same number it keeps its place.
                const QString t = all[pick(int(all.size()))];
                trade(t, no, 10, 10);
                if (waitingOf(t) != no) {
                    // Taken out before it is appended: with the trade under two numbers at once,
                    // waitingOf could return the wrong one.
                    waiting[waitingOf(t)].removeOne(t);
                    waiting[no].append(t);
                }
            } else if (what < 7) {
                const QString t = all[pick(int(all.size()))];
                waiting[waitingOf(t)].removeOne(t);
                EXPECT_TRUE(list.DeleteTrade(t));
            } else {
                // The exchange order comes, lists its trades in the order they came, and goes
                // again; they wait for it once more in that order.
                TexchOrder* e = exch(no, "O1");
                QStringList listed;
                // The trade list may be null for an exchange order without trades; listed then
                // stays empty and matches the empty entry that waiting[no] creates.
                if (const TElHashList* trades = e->tradeList())
                    for (int i = 0; i < trades->Count(); ++i)
                        listed.append(static_cast<TzubTrade*>(trades->GetByIndex(i))->tradeNo);
                EXPECT_EQ(listed, waiting[no]) << no.toStdString();
                // The model is not changed here, so a later arrival of the same number must find
                // the same trades in the same order.
                EXPECT_TRUE(list.DeleteExchOrder(no));
            }
        }
        // Every number comes at last; nothing is listed twice or lost.
        for (const QString& no : numbers) {
            // These exchange orders stay listed, so one that took a trade belonging to another
            // number would show up in one of the two lists.
            TexchOrder* e = exch(no, "O1");
            const TElHashList* trades = e->tradeList();
            QStringList listed;
            for (int i = 0; trades && i < trades->Count(); ++i)
                listed.append(static_cast<TzubTrade*>(trades->GetByIndex(i))->tradeNo);
            EXPECT_EQ(listed, waiting[no]) << no.toStdString();
        }
    }
}

// Registers one listener on each of twelve channels and fires them in another order. The names
// heard must follow the order of firing, so a channel wired to the wrong listener shows at once.
TEST_F(OrderBaseList, NamedChannelsFireTheirListeners) {
    QStringList heard;
    // Its address alone identifies the listener; the value is never read.
    int key = 0;
    auto note = [&](const char* name) {
        return [&heard, name](TObjectRef, TObjectRef) { heard << name; };
    };
    list.RegisterAllTrade(&key, note("ALLTRADE"));
    list.RegisterAllExch(&key, note("ALLEXCH"));
    list.RegisterClearOrder(&key, note("CLEAR"));
    list.RegisterCMPTrade(&key, note("CMP"));
    list.RegisterTakenOwnership(&key, note("TAKE"));
    list.RegisterTransferTrader(&key, note("TRANSFER"));
    list.RegisterUpdateNewOrder(&key, note("NEW"));
    list.RegisterUpdateParentOrder(&key, note("PARENT"));
    list.RegisterManualTrade(&key, note("MANUAL"));
    list.RegisterMultipleApproveOrderUpdate(&key, note("APPROVE"));
    list.RegisterReload(&key, note("RELOAD"));
    list.RegisterAccountOrderCallBack(&key, note("ACCOUNT"));
    TzubOrder o;
    TexchOrder e;
    TzubTrade t;
    list.FireAllTrade(&t);
    list.FireAllExch(&e);
    list.FireClearOrder();
    list.FireCMPTradeForOrder(&o);
    list.FireTakeOwnership(&o);
    list.FireTransferTrader(&o);
    list.FireUpdateNewOrder(&o);
    list.FireUpdateParentOrder(&o);
    list.FireManualTrade(&t);
    list.FireMultipleApproveOrderUpdate(&o);
    list.FireReload();
    list.FireAccountOrder();
    EXPECT_EQ(heard, QStringList({"ALLTRADE", "ALLEXCH", "CLEAR", "CMP", "TAKE", "TRANSFER", "NEW",
                                  "PARENT", "MANUAL", "APPROVE", "RELOAD", "ACCOUNT"}));
    // Removal goes by the key's address and by channel: the same key is still registered on the
    // other ten.
    list.RemoveAllTradeCallback(&key);
    list.RemoveReloadCallBack(&key);
    heard.clear();
    list.FireAllTrade(&t);
    list.FireReload();
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(OrderBaseList, LastListenersGetTheOriginalAndMayRemoveThemselves) {
    QStringList heard;
    int self = 0, other = 0;
    TzubTrade now, before;
    list.RegisterLastCallback(&self, [&](TObjectRef obj, TObjectRef orig, TObjectRef key) {
        heard << QStringLiteral("self:%1").arg(obj.as<TzubTrade>() == &now &&
                                               orig.as<TzubTrade>() == &before);
        // Removes itself while the list is calling its listeners. The next listener must still be
        // reached in this round, and this one must be absent from the second.
        list.RemoveLastCallback(key);
    });
    list.RegisterLastCallback(&other,
                              [&](TObjectRef, TObjectRef, TObjectRef) { heard << "other"; });
    list.FireWithOriginal(&now, &before);
    list.FireWithOriginal(&now, nullptr);
    // "self:1" shows that both the record and its original arrived as the objects passed in;
    // "other" is heard in both rounds.
    EXPECT_EQ(heard, QStringList({"self:1", "other", "other"}));

    heard.clear();
    list.RegisterLastChannelizedCallback("ALLTRADE", &self,
                                         [&](TObjectRef, TObjectRef orig, TObjectRef) {
                                             // A null original stands for a record that is new, a
                                             // given one for a change.
                                             heard << (orig.isNull() ? "new" : "changed");
                                         });
    list.FireAllTradeWithOriginal(&now, nullptr);
    // The channel name is matched without regard to case, and firing a channel nobody listens on
    // does nothing.
    list.FireWithOriginalChannelized("alltrade", &now, &before);
    list.FireWithOriginalChannelized("nobody", &now, nullptr);
    EXPECT_EQ(heard, QStringList({"new", "changed"}));
}

TEST_F(OrderBaseList, ThrowingLastListenerIsLoggedAndOthersRun) {
    kx2test::LogCapture log;
    int ran = 0;
    // Registered first, so its exception is thrown before the counting listener has run. The null
    // key is what the log reports as destination NULL.
    list.RegisterLastCallback(nullptr, [](TObjectRef, TObjectRef, TObjectRef) {
        throw rt::Exception(QStringLiteral("boom"));
    });
    list.RegisterLastCallback(&ran, [&](TObjectRef, TObjectRef, TObjectRef) { ++ran; });
    list.FireWithOriginal(nullptr, nullptr);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Exception when FireWithOriginal, destination: NULL"),
                             zubLogError));
}

TEST_F(OrderBaseList, CrossReferencesAndFailedSides) {
    // An empty cross number creates no item, and looking up an unknown number does not create one
    // either.
    EXPECT_EQ(list.UpdateCrossRef("", "B", "S"), nullptr);
    EXPECT_EQ(list.getCrossRefItem("X"), nullptr);
    TCrossRefItem* item = list.UpdateCrossRef("X", "", "");
    EXPECT_EQ(item->buyState, 0);
    EXPECT_EQ(item->sellState, 0);
    // An empty order number leaves that side as it was. Naming B1 sets the buy side to 1 although
    // no such order is listed yet.
    list.UpdateCrossRef("X", "B1", "");
    EXPECT_EQ(item->buyState, 1);
    EXPECT_EQ(item->sellState, 0);
    EXPECT_EQ(list.getCrossRefItem("X"), item);

    order("B1", 0, 1);
    TzubOrder* sell = order("S1", 1, 1);
    list.UpdateCrossRef("X", "", "S1");
    EXPECT_TRUE(item->ReadyCross());
    // The failed buy side leaves S1 alone in the pair, so the list rejects it through the record
    // services, forced and with its own message.
    item->SetBuyState(-1);
    ASSERT_EQ(services.rejected.size(), 1);
    EXPECT_EQ(services.rejected.first(), sell);
    EXPECT_TRUE(services.rejectForced.first());
    EXPECT_EQ(sell->message, "Auto reject the failed cross order");
    item->SetBuyState(-1);  // unchanged: no second check
    EXPECT_EQ(services.rejected.size(), 1);

    // A filled survivor is left alone.
    TCrossRefItem* filled = list.UpdateCrossRef("Y", "B2", "S2");
    // S2 is filed after the item names it and has status 3, so when the buy side fails the count
    // of rejections stays at 1.
    order("S2", 1, 3);
    filled->SetBuyState(-1);
    EXPECT_EQ(services.rejected.size(), 1);
}

// The options are read while a list is constructed, so the changed entries are tried on a second
// list.
TEST(OrderBaseListOptions, ReadFromTheProfileByFirstLetter) {
    FakeRecordServices services;
    services.clientApp["SubscribeCMPTrade"] = "yes";
    services.clientApp["CustomerType"] = "g";
    services.clientApp["ReceiveOrderMode"] = "3";
    services.clientApp["AutoCrossTrade"] = "Y";
    TestOrderList list;
    // "yes" counts as Y by its first letter, and a lower-case "g" is enough for CustomerType,
    // which "Y" does not turn on. SafeOrderMode has no entry and stays false.
    EXPECT_TRUE(list.SubscribeCMPTrade);
    EXPECT_TRUE(list.CustomerType);
    EXPECT_FALSE(list.SafeOrderMode);
    EXPECT_EQ(list.ReceiveOrderMode, 3);
    EXPECT_TRUE(list.autoCross);
    services.clientApp["CustomerType"] = "Y";
    services.clientApp["ReceiveOrderMode"] = "x";
    TestOrderList second;
    EXPECT_FALSE(second.CustomerType);
    // A value that is not a number falls back to 0.
    EXPECT_EQ(second.ReceiveOrderMode, 0);
}

}  // namespace
