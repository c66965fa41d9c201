/*
 * Drives the controls for stored orders, allocation and basket approval, and a few small dialogs,
 * with the test playing the user and the servers. Every fixture builds on Environment, sets its
 * base up first and takes it down last. Stored orders go from ticket to list to database, then
 * through a second list back to the resubmit handler. An allocation places two legs through
 * callbacks, and the test feeds the answers back. A basket is signed against a simulated password
 * server. Message boxes are answered by a DialogAnswerer, which must exist before the step that
 * opens one.
 */
#include "BasketSigning.h"
#include "BulkOrderApprove.h"
#include "CustomInfoReference.h"
#include "Kx2OrderEntryControl.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "FrozenClock.h"
#include "KX2OrderAllocateControl.h"
#include "LogCapture.h"
#include "MsgForm.h"
#include "MultipleApprForm.h"
#include "OrderDatabase.h"
#include "OrderEnvironment.h"
#include "SsmSimulator.h"
#include "StoreBookControl.h"
#include "StoredOrderList.h"
#include "UserConfigMgr.h"
#include "ZUBDlgbox.h"
#include "exchOrder.h"
#include "zubContainers.h"
#include "zubLogMask.h"
#include "zubMsgClient.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A new order environment for each test. The log capture is a plain member, so it already runs
// when SetUp makes the environment and still runs when TearDown drops it.
class Environment : public ::testing::Test {
protected:
    void SetUp() override { env = std::make_unique<ordertest::OrderEnvironment>(0); }
    void TearDown() override { env.reset(); }
    std::unique_ptr<ordertest::OrderEnvironment> env;
    kx2test::LogCapture log;
};

// A buy of 400 at 61 with no order number, user or status; a test that needs those sets them
// itself.
std::unique_ptr<TzubOrder> ticketOrder() {
    auto o = std::make_unique<TzubOrder>();
    o->symbol = "00005";
    o->account = "A1";
    o->side = 0;
    o->qty = 400;
    o->price = 61;
    o->exchange = "SEHK";
    return o;
}

}  // namespace

// --- stored orders ---

class StoredOrders : public Environment {
protected:
    void SetUp() override {
        Environment::SetUp();
        // Needs the environment's directory, so the base SetUp has to come first.
        db = std::make_unique<ordertest::OrderDatabase>(env->dir.path());
    }
    void TearDown() override {
        // Closed before the environment that holds its directory goes.
        db.reset();
        Environment::TearDown();
    }
    std::unique_ptr<ordertest::OrderDatabase> db;
};

TEST_F(StoredOrders, StoreReloadAndResubmitThroughThePlaceOrderHandler) {
    TStoredOrderList list;
    int fired = 0;
    list.RegisterAllSTORE([&fired](TObjectRef, TObjectRef) { ++fired; }, &fired);
    TStoreBookControl control(&list);
    auto first = ticketOrder();
    auto second = ticketOrder();
    second->qty = 800;
    // Action 2 on a ticket's order stores it; further down, action 0 on a stored item sends it
    // again.
    ASSERT_TRUE(control.OnActionTaken(first.get(), 2));
    ASSERT_TRUE(control.OnActionTaken(second.get(), 2));
    EXPECT_EQ(fired, 2);
    ASSERT_EQ(list.getStoreCount(), 2);
    // Stored within one second, the two rows still keep apart.
    EXPECT_NE(list.getStoreByIndex(0)->Key, list.getStoreByIndex(1)->Key);
    // An index past the end gives null, not a failure: with two rows, 0 and 1 are valid.
    EXPECT_EQ(list.getStoreByIndex(2), nullptr);

    // A restart reads the rows back; their text ends with the storing time and still parses.
    TStoredOrderList reloaded;
    // A second list with nothing in memory, so whatever it holds came from the database.
    reloaded.recoverFromDB();
    ASSERT_EQ(reloaded.getStoreCount(), 2);
    // Rows come back in the order they were stored, so index 1 is the order of 800.
    const auto item = reloaded.getStoreByIndex(1);
    EXPECT_TRUE(item->Data.startsWith("add|"));
    EXPECT_NE(item->Data, list.getStoreByIndex(1)->Data);
    TStoreBookControl book(&reloaded);
    QList<double> sent;
    bool accept = false;
    // Stands for the place-order handler, and its answer decides whether the row is kept. The
    // tickets had no user, yet the rebuilt order carries U1.
    book.OnResubmit = [&](TStoreBookControl*, TzubOrder* order) {
        sent << order->qty;
        EXPECT_EQ(order->user, "U1");
        return accept;
    };
    // A refused order keeps its row, so it can go later.
    EXPECT_FALSE(book.OnActionTaken(item, 0));
    EXPECT_EQ(reloaded.getStoreCount(), 2);
    accept = true;
    EXPECT_TRUE(book.OnActionTaken(item, 0));
    // Both attempts reached the handler with the same order, the refused one and the accepted one;
    // the order of 400 was never sent and is the row that remains.
    EXPECT_EQ(sent, (QList<double>{800, 800}));
    EXPECT_EQ(reloaded.getStoreCount(), 1);
    // Read afresh from the database, to show that the sent row is gone there and not just from the
    // list in memory.
    TStoredOrderList again;
    again.recoverFromDB();
    EXPECT_EQ(again.getStoreCount(), 1);
}

TEST_F(StoredOrders, OnlyANewOrderOfTheLoginUserIsResubmitted) {
    TStoredOrderList list;
    TStoreBookControl book(&list);
    int calls = 0;
    // The handler would accept whatever it is given, so a false result below can only come from
    // the checks made before it is called.
    book.OnResubmit = [&calls](TStoreBookControl*, TzubOrder*) { return ++calls > 0; };
    struct Case {
        const char* user;
        const char* data;
    };
    // One thing is wrong in each case: a cancel instead of an add, a text whose user field 13
    // names U9, and a row that belongs to U9 although its text names U1. Both places must name the
    // login user.
    for (const Case& c : {Case{"U1", "cancel|6|O1|13|U1|"}, Case{"U1", "add|0|00005|13|U9|4|100|"},
                          Case{"U9", "add|0|00005|13|U1|4|100|"}}) {
        SCOPED_TRACE(c.data);
        auto item = list.createStore();
        item->User = c.user;
        item->Data = c.data;
        EXPECT_FALSE(book.submitStoreOrder(item));
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(StoredOrders, WithoutTheTableTheStoreIsEmptyAndInsertsFailLogged) {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase("ZUBDATA");
    ASSERT_NE(database, nullptr);
    // Dropping the table makes the read and the insert below fail as they would on a database
    // without it.
    rt::TQuery drop(database);
    drop.setSQL("drop table store_file");
    drop.ExecSQL();
    TStoredOrderList list;
    list.recoverFromDB();
    EXPECT_EQ(list.getStoreCount(), 0);
    EXPECT_FALSE(list.insertStoreData("U1", "add|0|00005|"));
    EXPECT_TRUE(log.contains("Cannot insert Store data: "));
    // The failed insert leaves no row in memory either, so the list does not show an order the
    // database lacks.
    EXPECT_EQ(list.getStoreCount(), 0);
}

// --- allocation ---

class TradeAllocation : public Environment {
protected:
    void SetUp() override {
        Environment::SetUp();
        // The test's own list becomes the program's shared one before the control is made, and
        // TearDown takes it away again, since the list ends with the fixture.
        TZUBOrderList::setInstance(&orders);
        auto source = ticketOrder();
        // M1 is a manual order of U1, filled in full. Its exchange order ME1 names it by number,
        // and both trades name ME1 and M1.
        source->zubOrderNo = "M1";
        source->exchange = "MANU";
        source->user = "U1";
        source->status = 3;
        source->fillQty = 400;
        orders.loadOrder(std::move(source));
        auto exch = std::make_unique<TexchOrder>();
        exch->zubOrderNo = "M1";
        exch->orderNo = "ME1";
        orders.loadExchOrder(std::move(exch));
        // Two trades of 200 make up the 400 filled, so each leg has two trades to book.
        for (const char* number : {"T1", "T2"}) {
            auto trade = std::make_unique<TzubTrade>();
            trade->tradeNo = number;
            trade->exchNo = "ME1";
            trade->orderNo = "M1";
            trade->fillQty = 200;
            trade->fillPrice = 61;
            trade->status = 3;
            trade->side = 0;
            orders.loadTrade(std::move(trade));
        }
        control = std::make_unique<TKX2OrderAllocateControl>();
        control->OnPlaceOrder = [this](TKX2OrderAllocateControl*, TzubOrder* o) {
            // A copy is kept because the tests read the legs long after this callback has
            // returned.
            auto copy = std::make_unique<TzubOrder>();
            copy->assign(*o);
            placed.push_back(std::move(copy));
            return true;
        };
        control->OnAction = [this](TKX2OrderAllocateControl*, TzubOrder* o, int action) {
            // Noted as number and action, so action 50 on M1 reads "M1:50".
            actions << QString("%1:%2").arg(o->zubOrderNo).arg(action);
            return true;
        };
        control->SendEnquiry = [this](const QString& line) {
            enquiries << line;
            return true;
        };
    }
    void TearDown() override {
        // The control goes while the shared list is still set, and only then is the list
        // withdrawn.
        control.reset();
        TZUBOrderList::setInstance(nullptr);
        Environment::TearDown();
    }
    // The order server's answer to a leg: its number and, when accepted, an exchange order.
    TzubOrder* accept(int index, const QString& number, int status,
                      const QString& text = QString()) {
        // The answer starts from the leg as it was placed and adds what the server decides. The
        // listed order is returned so that a test can fill it later.
        auto leg = std::make_unique<TzubOrder>();
        leg->assign(*placed.at(index));
        leg->zubOrderNo = number;
        leg->status = status;
        leg->message = text;
        leg->user = "U1";
        TzubOrder* listed = orders.loadOrder(std::move(leg));
        // Status -1 is a refusal and gets no exchange order. An accepted leg L1 gets L1E, the
        // number its trades are then booked under.
        if (status != -1) {
            auto exch = std::make_unique<TexchOrder>();
            exch->zubOrderNo = number;
            exch->orderNo = number + "E";
            orders.loadExchOrder(std::move(exch));
        }
        // Told last, when the leg and its exchange order can both be found in the list; booking
        // the trades needs the exchange order's number.
        control->receiveOrder(listed);
        return listed;
    }
    void allocate() {
        TzubOrder target;
        target.zubOrderNo = "M1";
        target.account = "B7";
        // False even though both legs went out: the outcome is known only after the server has
        // answered them.
        EXPECT_FALSE(control->AllocateOrder(nullptr, &target));
        ASSERT_EQ(placed.size(), 2u);
    }

    TZUBOrderList orders;
    std::unique_ptr<TKX2OrderAllocateControl> control;
    std::vector<std::unique_ptr<TzubOrder>> placed;
    QStringList actions, enquiries;
};

TEST_F(TradeAllocation, AllocateIsOfferedOnlyForOwnFilledManualOrders) {
    struct Case {
        const char* user;
        const char* exchange;
        int status;
        double filled;
        const char* ref;
        bool offered;
    };
    // What counts is the filled quantity, not the status: a status 4 order with 50 filled is
    // offered, one with nothing filled is not. Another user's order, another exchange, or a
    // reference marking the order as a leg each rule it out.
    for (const Case& c :
         {Case{"U1", "MANU", 3, 100, "", true}, Case{"U2", "MANU", 3, 100, "", false},
          Case{"U1", "MANU", 4, 0, "", false}, Case{"U1", "MANU", 4, 50, "", true},
          Case{"U1", "SEHK", 3, 100, "", false}, Case{"U1", "MANU", 3, 100, "SPT:1", false},
          Case{"U1", "MANU", 3, 100, "SPT:2", false}}) {
        SCOPED_TRACE(QString("%1 %2 %3 %4 %5")
                         .arg(c.user, c.exchange)
                         .arg(c.status)
                         .arg(c.filled)
                         .arg(c.ref)
                         .toStdString());
        TzubOrder o;
        o.zubOrderNo = "Q1";
        o.user = c.user;
        o.exchange = c.exchange;
        o.status = c.status;
        o.fillQty = c.filled;
        o.userRef = c.ref;
        TOrderActionSet set;
        control->getOrderActions(nullptr, &o, set);
        // The whole set is compared, so an extra action would fail as well as a missing one.
        EXPECT_EQ(set, c.offered ? TOrderActionSet{4} : TOrderActionSet{});
    }
}

TEST_F(TradeAllocation, BothLegsBookTheTradesAndSucceedOnlyOnceTheLegsShowThem) {
    allocate();
    // The first leg, SPT:2, takes the 400 into the target account B7 on the source's side. The
    // second, SPT:1, reverses them out of A1 on the opposite side and has the 0x1000 instruction
    // bit set.
    EXPECT_EQ(placed[0]->userRef, "SPT:2");
    EXPECT_EQ(placed[0]->account, "B7");
    EXPECT_EQ(placed[0]->side, 0);
    EXPECT_EQ(placed[1]->userRef, "SPT:1");
    EXPECT_EQ(placed[1]->account, "A1");
    EXPECT_EQ(placed[1]->side, 1);
    EXPECT_EQ(placed[1]->instruction & 0x1000, 0x1000);
    EXPECT_EQ(placed[0]->qty, 400);
    EXPECT_EQ(placed[0]->refNo(), "M1");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // The numbers follow the references, not the order of placing: L2 answers SPT:2 and L1 answers
    // SPT:1.
    TzubOrder* receive = accept(0, "L2", 1);
    TzubOrder* reverse = accept(1, "L1", 1);
    // Two trades on each of two legs give four booking lines; the first two go to L1E and L2E.
    ASSERT_EQ(enquiries.size(), 4);
    EXPECT_TRUE(enquiries[0].startsWith("direct|MANU|addtrade|"));
    EXPECT_TRUE(enquiries[0].contains("|7|L1E|"));
    EXPECT_TRUE(enquiries[1].contains("|7|L2E|"));
    EXPECT_EQ(dialogs.count(), 0) << "nothing is reported before the legs show the trades";
    EXPECT_TRUE(control->IsInProgress("M1"));
    // Accepting a booking line is not yet success; the legs have to show the quantity. Both are
    // filled here but only one is announced, so the control must look at the other by itself.
    receive->fillQty = 400;
    reverse->fillQty = 400;
    control->receiveOrder(reverse);
    EXPECT_EQ(dialogs.texts(), QStringList{"Allocate Success!"});
    EXPECT_TRUE(control->IsDone("M1"));
    // The source order is marked SPT:0 and action 50 is raised for it once, both only after
    // success.
    EXPECT_EQ(orders.getOrderByOrderNum("M1")->userRef, "SPT:0");
    EXPECT_EQ(actions, QStringList{"M1:50"});
}

TEST_F(TradeAllocation, UnbookedLegsFailAfterTheLimitNamingWhatIsMissing) {
    // Made before the allocation, so that the control's waiting time is measured on the frozen
    // clock.
    kx2test::FrozenClock clock;
    allocate();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // Only L2 gets its 400, so the message has to name L1's side alone, SPT:1 on A1.
    accept(0, "L2", 1)->fillQty = 400;
    accept(1, "L1", 1);
    // Exactly the limit and no more: the wait is over when the limit is reached, not after it.
    clock.advance(TKX2OrderAllocateControl::BookingLimitMs);
    control->checkBookingTimeouts();
    EXPECT_EQ(dialogs.texts(), QStringList{"Allocate Failed!\r\nSPT:1 A1: trades not booked"});
    EXPECT_FALSE(control->IsDone("M1"));
    EXPECT_NE(orders.getOrderByOrderNum("M1")->userRef, "SPT:0");
}

TEST_F(TradeAllocation, ARefusedLegCancelsTheOther) {
    allocate();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    accept(0, "L2", 1);
    accept(1, "L1", -1, "Account suspended");
    // Action 49 is raised for the refused leg as well as for the accepted one, while the message
    // names only the account that was refused and its reason.
    EXPECT_EQ(actions, (QStringList{"L1:49", "L2:49"}));
    EXPECT_EQ(dialogs.texts(), QStringList{"Allocate Failed!\r\nA1:Account suspended\r\n"});
    // L2 alone was accepted for a while, yet nothing was booked: booking waits for both legs.
    EXPECT_TRUE(enquiries.isEmpty());
    EXPECT_FALSE(control->IsInProgress("M1"));
}

// --- basket approval ---

class BasketApproval : public Environment {
protected:
    void SetUp() override {
        Environment::SetUp();
        // Level L1 calls for the entitlement RULE_A and L2 for RULE_B, which the users written
        // below hold in different mixes.
        db = std::make_unique<ordertest::OrderDatabase>(env->dir.path());
        (*db)->addRiskAttribute("UIM", "20", "***", "L1", "RULE_A");
        (*db)->addRiskAttribute("UIM", "20", "***", "L2", "RULE_B");
        env->dir.write("users.ini",
                       "[APR1]\npassword=p1\nentitlements=RULE_A,OTHER\n"
                       "[APR2]\npassword=p2\nentitlements=RULE_B\n"
                       "[APR3]\npassword=p3\nentitlements=RULE_A\nexpired=error\n"
                       "[APR39]\npassword=p3\nentitlements=RULE_A\nexpired=error\n"
                       "[U1]\npassword=pw\nentitlements=RULE_B\n");
        // The user file must be written before this, and the server must listen before its port is
        // read for the client.
        ssm = std::make_unique<testpeer::SsmSimulator>(env->dir.filePath("users.ini"));
        ASSERT_TRUE(ssm->listen());
        client = std::make_unique<zubSSMClient>(nullptr, "127.0.0.1", ssm->port());
        control.SSMClient = client.get();
        control.OnResult = [this](TBulkOrderApproveControl*, TzubOrder* o) {
            results << o->status;
            return true;
        };
    }
    void TearDown() override {
        // The client goes before the server it is connected to.
        client.reset();
        ssm.reset();
        db.reset();
        Environment::TearDown();
    }
    // Runs the form with the steps: level, user, password, for each approver in turn.
    void run(const QList<kx2test::BasketStep>& steps) {
        // Takes the place of showing the form. The state of level 2 is read before signing and the
        // OK button after it, since the form is only at hand inside this call. isHidden tells
        // whether the box was hidden on purpose, even if the form itself is not on screen.
        control.RunForm = [this, steps](TBulkOrderApproveFm& form) {
            level2InitiallyEnabled = form.btnLevel2OK->isEnabled();
            level2Shown = !form.GroupBox2->isHidden();
            kx2test::signBasket(form, steps);
            okEnabledAfter = form.btnLevel1OK->isEnabled();
        };
        auto order = ticketOrder();
        order->user = "U1";
        order->setRiskCtrlLevel(levels);
        control.OnReceiveNeedApproveOrder(order.get());
    }

    std::unique_ptr<ordertest::OrderDatabase> db;
    std::unique_ptr<testpeer::SsmSimulator> ssm;
    std::unique_ptr<zubSSMClient> client;
    TBulkOrderApproveControl control;
    QList<int> results;
    QString levels = "L1;L2";
    // Each flag starts at the value the tests do not expect, so a form that never ran would fail
    // them.
    bool level2InitiallyEnabled = true, level2Shown = false, okEnabledAfter = false;
};

TEST_F(BasketApproval, TwoApproversEachWithTheirLevelsRight) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // APR1 signs level 1 but is refused at level 2, having no RULE_B. U1 has RULE_B and is still
    // refused, being the order's own user. APR2 then signs, which makes two messages and one
    // result.
    run({{1, "APR1", "p1"}, {2, "APR1", "p1"}, {2, "U1", "pw"}, {2, "APR2", "p2"}});
    EXPECT_TRUE(level2Shown);
    EXPECT_FALSE(level2InitiallyEnabled);
    EXPECT_EQ(dialogs.count(), 2) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(results, QList<int>{5});
    EXPECT_TRUE(ssm->requests().value(0).startsWith("checkpwd|11|0|13|APR1|21|p1|"));
    // The password goes to the server in the request above but must not appear in the log.
    EXPECT_FALSE(log.contains("p1|"));
}

TEST_F(BasketApproval, RefusalsShowTheirReasonAndLetTheApproverRetry) {
    levels = "L1";
    struct Case {
        const char* user;
        const char* password;
        const char* message;
    };
    for (const Case& c :
         {Case{"APR3", "p3", "Password expired."}, Case{"APR39", "p3", "Password expired."},
          Case{"APR2", "p2", "You have not entitlement to approve the basket."},
          Case{"APR1", "bad", "Invalid password"}}) {
        SCOPED_TRACE(c.user);
        // All cases share one fixture, so an earlier result must not count for a later case.
        results.clear();
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        run({{1, c.user, c.password}});
        EXPECT_TRUE(results.isEmpty());
        // The button can still be pressed after a refusal, so the approver may try again in the
        // same form.
        EXPECT_TRUE(okEnabledAfter);
        EXPECT_EQ(dialogs.lastText(), c.message);
    }
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // A retry within one form: APR2 lacks RULE_A and is refused, then APR1 signs. With one level
    // asked for, the second box stays hidden.
    run({{1, "APR2", "p2"}, {1, "APR1", "p1"}});
    EXPECT_FALSE(level2Shown);
    EXPECT_EQ(results, QList<int>{5});
}

// --- the small forms ---

TEST_F(Environment, MultipleApprovalTakesTickedEnabledRowsOnly) {
    TZUBOrderList orders;
    TZUBOrderList::setInstance(&orders);
    TElHashList* table = orders.ApprovalTable("O1", true);
    std::vector<std::unique_ptr<TzubOrder>> requests;
    for (auto [id, status] :
         {std::pair{"A1", 5}, std::pair{"A2", 5}, std::pair{"A3", 5}, std::pair{"A4", 3}}) {
        auto r = std::make_unique<TzubOrder>();
        r->zubOrderNo = "O1";
        r->orderNo = QString(id) + "x";
        r->setApprovalId(id);
        r->status = status;
        // The table takes a plain address while the vector owns the request, which is why the
        // entries are removed at the end before the vector goes.
        table->AddItem(r->orderNo, r.get());
        requests.push_back(std::move(r));
    }
    TzubOrder order;
    order.zubOrderNo = "O1";
    EXPECT_TRUE(TMultipleApprForm::HasPendingRequest(&order));
    TMultipleApprForm form;
    form.SetApproveOrder(&order);
    // A4 has status 3 and is not pending, so three of the four requests get a row.
    ASSERT_EQ(form.Rows.size(), 3);
    EXPECT_FALSE(form.btnOK->isEnabled());
    form.Rows[0]->cbSelect->setChecked(true);
    form.Rows[0]->cbReason->setEditText(" ok|fine ");
    form.Rows[2]->cbSelect->setChecked(true);
    form.Rows[2]->cbReason->setEditText("second");
    EXPECT_TRUE(form.btnOK->isEnabled());
    form.btnOK->click();
    EXPECT_EQ(form.ApprovalIDList, "A1:A3");
    // The reason is trimmed, and its "|" is written as an entity because "|" separates the fields.
    // Tags count the ticked rows from 200, so the third row gets 201, not 202.
    EXPECT_EQ(form.ReasonList, "200|ok&#124;fine|201|second|");
    for (auto& r : requests)
        table->DeleteItem(r->orderNo);
    TZUBOrderList::setInstance(nullptr);
}

TEST_F(Environment, ConfirmBoxAndOrderMessageBox) {
    TKX2MsgBox box;
    box.btn_YES->click();
    EXPECT_EQ(box.result(), 0) << "Yes is out of reach until the tick";
    box.cbx_Confirm->setChecked(true);
    box.btn_YES->click();
    EXPECT_EQ(box.result(), int(rt::mrYes));

    TZUBDlgbox dlg;
    dlg.SetPasswordShown(true);
    dlg.TPwd_Edit->setText(" pw ");
    // Field 510 with the blanks around the password removed.
    EXPECT_EQ(dlg.getDDSMessage(), "510|pw|");
    dlg.TPwd_Edit->setText("p|w");
    // A password holding the separator would break the line into wrong fields, so no message is
    // made at all.
    EXPECT_EQ(dlg.getDDSMessage(), "");
    EXPECT_FALSE(zubMaskLine(QStringLiteral("ORD|add|0|00005|510|pw|")).contains("|pw|"));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    dlg.TPwd_Edit->setText("wrong");
    EXPECT_FALSE(dlg.CheckPassword());
    dlg.TPwd_Edit->setText("pw");
    EXPECT_TRUE(dlg.CheckPassword());
    // One message from two checks: the right password passes without a word.
    EXPECT_EQ(dialogs.texts(), QStringList{"The password is not correct"});

    TZUBDlgbox popup;
    popup.SetPopupMode(true);
    popup.SetPopupKey("CompPopup");
    popup.cbNoPopup->setChecked(true);
    // The preference is written as soon as the box is ticked, without closing the dialog, and "n"
    // means no popup.
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "CompPopup"), "n");
    popup.cbNoPopup->setChecked(false);
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "CompPopup"), "y");
}

TEST_F(Environment, TheCustomInformationActionOpensTheDialogFilledWithTheOrder) {
    TKx2OrderEntryControl& control = TKx2OrderEntryControl::GetInstance();
    ASSERT_TRUE(control.OnMakeCustomInfoForm);
    TzubOrder order;
    order.zubOrderNo = "O7";
    order.qty = 1500;
    TzubOrder* confirmed = nullptr;
    QString reference2, qty;
    control.AutoFillCustomInfo = true;
    // The control is shared by the whole program, so the handler is saved here and put back below,
    // along with RunModal and AutoFillCustomInfo; otherwise later tests would run with callbacks
    // into this test's ended locals.
    const auto savedConfirm = control.OnConfirmFilledCustomInfo;
    control.OnConfirmFilledCustomInfo = [&](void*, TzubOrder* o) {
        confirmed = o;
        return true;
    };
    // Acts as the user would: reads what was filled in, then presses OK. The texts are copied out
    // because the dialog need not outlive the call.
    control.RunModal = [&](QDialog& d) {
        auto& form = static_cast<TCustomInfoReference&>(d);
        reference2 = form.edtReference2->text();
        qty = form.edtQty->text();
        form.btnOK->click();
        return d.result();
    };
    EXPECT_TRUE(control.ShowCustomInfoDialogFilled(nullptr, &order));
    control.RunModal = nullptr;
    control.AutoFillCustomInfo = false;
    control.OnConfirmFilledCustomInfo = savedConfirm;
    EXPECT_EQ(reference2, "O7");
    EXPECT_EQ(qty, "1500");
    EXPECT_NE(confirmed, nullptr);
}

TEST_F(Environment, CustomReferenceRoundTrips) {
    env->dir.write(
        "user/custom.ini",
        "[CUSTOMFIELD]\nf1=\"Client Code\",x\nf2=Ref Two\n[CUSTOMKEY]\nk1=OLD\nk2=CINFO\n");
    // Names the file written above, and must be set before a dialog is made, since the labels and
    // the key are there right after construction.
    env->services.clientApp.insert("CUSTOMINFOINI", "custom.ini");
    struct Case {
        QString value;
        QString f1, f2;
        int flag, capacity;
        QString qty, stored, shown;
    };
    // The stored form keeps codes and blanks, the shown form spells them out: H is principal, C is
    // agent, and an empty field reads N/A. So "A B;;;C;0" is shown as "A B;N/A;N/A;agent;0".
    for (const Case& c :
         {Case{"X1;R2;Y;H;500", "X1", "R2", 1, 1, "500", "X1;R2;Y;H;500", "X1;R2;Y;principal;500"},
          Case{"A B;;;C;0", "A B", "", 0, 0, "0", "A B;;;C;0", "A B;N/A;N/A;agent;0"}}) {
        SCOPED_TRACE(c.value.toStdString());
        TzubOrder order;
        order.zubOrderNo = "O1";
        order.extraAttrs << "CINFO=" + c.value;
        TCustomInfoReference dialog;
        EXPECT_EQ(dialog.CustomKey, "CINFO");
        EXPECT_EQ(dialog.lblReference[0]->text(), "Client Code");
        // An unquoted label ends at its first blank, so "Ref Two" gives "Ref", while the quoted
        // "Client Code" is kept whole.
        EXPECT_EQ(dialog.lblReference[1]->text(), "Ref");
        TzubOrder* changed = nullptr;
        dialog.OnOrderRefChange = [&changed](QObject*, TzubOrder* o) { changed = o; };
        dialog.ChangeOrderRef(order);
        EXPECT_EQ(dialog.edtReference1->text(), c.f1);
        EXPECT_EQ(dialog.edtReference2->text(), c.f2);
        EXPECT_EQ(dialog.cmbReference3->currentIndex(), c.flag);
        EXPECT_EQ(dialog.cmbReference4->currentIndex(), c.capacity);
        EXPECT_EQ(dialog.edtQty->text(), c.qty);
        dialog.btnOK->click();
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->sysRefValue(), c.stored);
        EXPECT_EQ(changed->userRef, c.shown);
        EXPECT_EQ(changed->sysRefName(), "CINFO");
    }
    // A ticket's reference: empty fields, a refused separator, and Cancel.
    TCustomInfoReference dialog;
    dialog.btnOK->click();
    // Untouched fields still give a full value: C and 0 are the defaults.
    EXPECT_EQ(dialog.CustomInfoValue, ";;;C;0");
    EXPECT_EQ(dialog.CustomInfoText, "N/A;N/A;N/A;agent;0");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    TCustomInfoReference typed;
    // A semicolon separates the parts of the value, so it is refused within a field, and the value
    // stays as it was before OK.
    typed.edtReference1->setText("A;B");
    typed.btnOK->click();
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(typed.CustomInfoValue, ";;;;");
    typed.btnCancel->click();
    EXPECT_EQ(typed.CustomInfoText, "");
    // Cancel clears the text but leaves the value of an empty form, not the refused entry.
    EXPECT_EQ(typed.CustomInfoValue, ";;;C;0");
}
