/*
 * Drives an order book form end to end against a simulated order server on loopback sockets and
 * checks rows, buttons, menus and dialogs. Commands leave through the message sender on the order
 * socket, the server's answers return through the subscription into the order list, and the form
 * redraws from that list. Since answers arrive asynchronously, a check on them first waits with
 * waitUntil for the order, then often again for its row. The order list, action control and modal
 * hook are process-wide pointers to objects a test owns, so they are set before use and cleared
 * before those objects die.
 */
#include "LoopbackClient.h"
#include "AmendmentHistory.h"
#include "DatabaseAccess.h"
#include "KX2Dialogs.h"
#include "Kx2ConnectionManager.h"
#include "Kx2OrderBookFrm.h"
#include "OrderActionControl.h"
#include "OrderBookContainer.h"
#include "LogCapture.h"
#include "LoopbackOrderServer.h"
#include "MsgSenderControl.h"
#include "OrderBookFlyTreeView.h"
#include "OrderHistory.h"
#include "TradeHistory.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "PriceClass.h"
#include "TestFixtures.h"
#include "WaitUntil.h"
#include "TestDatabase.h"
#include "rtDatabase.h"
#include "rtStringGrid.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"
#include "zubServiceClient.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An order book on the session's order list, which follows the simulated order server's
// distribution over loopback; order commands go out on the order socket.
class BookLoopback : public ::testing::Test {
protected:
    // Builds the chain from the server outwards: the server listens before its ports are read,
    // both clients are connected before the form exists, and the subscription comes last, when
    // there is a list and a form to receive the orders.
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        // Tests that need a resting order filled call matchRound themselves, so they can look at
        // the book between two rounds.
        server.setMatchInterval(0);
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        zubServiceClient* orddds = kx2test::loopbackClient(instance, "ORDDDS", server.orddds().port());
        zubServiceClient* ord = kx2test::loopbackClient(instance, "ORD", server.ord().port());
        // Both keys used in the commands are mapped to the server instance, each under both values
        // of the flag.
        for (const char* key : {"U1", "A1"}) {
            manager->AddZubId(key, false, "ZUB01");
            manager->AddZubId(key, true, "ZUB01");
        }
        subMgr = std::make_unique<TsubMgr>(orddds);
        // The sender control gets a raw pointer under the instance name joined to the service
        // name; the fixture keeps ownership.
        TMsgSenderControl::GetInstance()->AddSubMgr("ZUB01_ORDDDS", subMgr.get());
        orddds->Connect();
        ord->Connect();
        // Connecting finishes in the event loop, so the wait has to process events until both
        // clients report themselves active.
        ASSERT_TRUE(kx2test::waitUntil([&] { return orddds->GetActive() && ord->GetActive(); }));
        // The list becomes the process-wide instance before the form is built on it. It is a
        // fixture member, so TearDown has to clear the pointer.
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        list.LoadUserTable("U1", "");
        frame = std::make_unique<TKx2OrderBookFrm>(nullptr, &list);
        frame->resize(1100, 400);
        frame->show();
        list.subscribeUpdate("ZUB01");
    }
    // Takes things down in reverse order of use. The form goes first because it was built on the
    // address of the list, and the subscription manager goes last because price records still
    // listen on its items.
    void TearDown() override {
        frame.reset();
        TZUBOrderList::setInstance(nullptr);
        // The debit and credit cells' price records listen on this manager's items.
        TPriceClass::ClearRegistry();
        subMgr.reset();
    }
    // Sends one command as user A1 on the order connection and returns the sender's result. A
    // command is a verb followed by tag and value pairs separated by "|": in the orders below 4
    // carries the quantity, 3 the price and 6 an order number. True does not mean the server has
    // acted yet, so callers wait for the effect.
    bool send(const QString& command) {
        return TMsgSenderControl::GetInstance()->HandleSendMessage(command.toLatin1(), "A1", false,
                                                                   TMsgSenderControl::ORD);
    }
    // A resting order placed beside the fixture's own, listed and selected in the book.
    TzubOrder* selectNewOrder() {
        // EXPECT is used in these helpers because ASSERT needs a function that returns void.
        // Callers must check the result for null themselves.
        EXPECT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|100|3|60|20|HKEX|"));
        // The new order is recognised by position: the fixture's own order is at index 0, so the
        // count reaches 2 and the new one is at index 1. A test that has already added an order
        // would time out here.
        if (!kx2test::waitUntil([&] { return list.getOrderCount() == 2; }))
            return nullptr;
        TzubOrder* order = list.getOrderByIndex(1);
        TOrderBookFlyTreeView* view = frame->View();
        EXPECT_TRUE(order && kx2test::waitUntil([&] { return view->FindOrderNode(order->zubOrderNo) != nullptr; }));
        if (order && view->FindOrderNode(order->zubOrderNo))
            view->SelectNode(view->FindOrderNode(order->zubOrderNo));
        return order;
    }
    // A buy of 1,000 filled at the ask, beside the fixture's own order: a trade move's source.
    TzubOrder* filledOrder() {
        // Replaces the book's columns, so a test that calls this helper can read these four with
        // cell().
        frame->View()->SetColNames({"ORDER_NO", "SYMBOL", "FILL_QTY", "STATUS"});
        EXPECT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|1000|3|61.5|20|HKEX|"));
        if (!kx2test::waitUntil([&] { return list.getOrderCount() == 2; }))
            return nullptr;
        TzubOrder* filled = list.getOrderByIndex(1);
        server.matchRound();
        // Status 3 is a completely filled order: one round takes the whole 1,000. If the wait
        // fails, the order is still returned, which is why callers check the status again.
        EXPECT_TRUE(kx2test::waitUntil([&] { return filled->status == 3; }));
        return filled;
    }
    // Returns the raw cell text, in which markup ending in ">" can precede the figure. Callers
    // therefore compare the end of the text or cut it with section('>'). The "<no row>" text keeps
    // a missing row apart from an empty cell.
    QString cell(const QString& orderNo, const QString& column) {
        TOrderBookNode* n = frame->View()->FindOrderNode(orderNo);
        return n ? n->Cells.value(frame->View()->IndexOfColumn(column)) : QString("<no row>");
    }

    // Declared first, so it is built before the other members and destroyed after them.
    ordertest::OrderEnvironment env;
    kx2test::LogCapture log;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    std::unique_ptr<TsubMgr> subMgr;
    // Declared before the frame, which works on its address, so the list outlives the form even
    // without TearDown's reset.
    TZUBOrderList list;
    std::unique_ptr<TKx2OrderBookFrm> frame;
};

TEST_F(BookLoopback, RowsFollowTheServersFillsAndCancels) {
    TOrderBookFlyTreeView* view = frame->View();
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->FindOrderNode("O1") != nullptr; }));

    // A limit at the ask fills in two rounds: the row's fill and colour follow.
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|1500|3|61.5|20|HKEX|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 2; }));
    TzubOrder* order = list.getOrderByIndex(1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->FindOrderNode(order->zubOrderNo) != nullptr; }));
    // Kept from before the first fill, to show later that the cell's markup has changed with the
    // status.
    const QString pending = cell(order->zubOrderNo, "STATUS");
    // Everything after the first ">" is the visible figure; it is empty while nothing has filled.
    EXPECT_EQ(cell(order->zubOrderNo, "FILL_QTY").section('>', 1), "");
    server.matchRound();
    // A round fills at most 1,000 here, so the order of 1,500 goes to 1,000 with status 2, partly
    // filled, and the second round adds the remaining 500.
    ASSERT_TRUE(kx2test::waitUntil([&] { return order->status == 2; }));
    // The row is waited for separately, because the order object can change before the view has
    // redrawn.
    ASSERT_TRUE(kx2test::waitUntil([&] { return cell(order->zubOrderNo, "FILL_QTY").endsWith("1,000"); }))
        << cell(order->zubOrderNo, "FILL_QTY").toStdString();
    EXPECT_NE(cell(order->zubOrderNo, "STATUS").section('>', 0, 0), pending.section('>', 0, 0));
    server.matchRound();
    ASSERT_TRUE(kx2test::waitUntil([&] { return cell(order->zubOrderNo, "FILL_QTY").endsWith("1,500"); }));
    // The latest orders and trades of the book name the order and its fills first.
    EXPECT_EQ(frame->Container()->OrderHistory->OrderNumbers().value(0), order->zubOrderNo);
    TTradeHistory* trades = frame->Container()->TradeHistory;
    // The history box is compared with the list's own trade count, so its first entry is read
    // after both fills have arrived.
    ASSERT_TRUE(kx2test::waitUntil([&] { return trades->TradeNumbers().size() == list.getTradeCount(); }));
    EXPECT_TRUE(trades->TradeHistCombo->itemText(0).startsWith("B 00005"));

    // Below the bid it waits; cancelled, it goes once Canc is unticked.
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|100|3|60|20|HKEX|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 3; }));
    TzubOrder* waiting = list.getOrderByIndex(2);
    ASSERT_TRUE(send("cancel|6|" + waiting->zubOrderNo + "|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return waiting->status == 4; }));
    // While its box is ticked, a cancelled order keeps a visible row. This makes sure the row was
    // there before the click that should hide it.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        TOrderBookNode* n = view->FindOrderNode(waiting->zubOrderNo);
        return n && !n->Hidden;
    }));
    // A click without a position goes to the widget's centre, which can miss the box and its label
    // when the widget is wide. A point near the top left corner hits the box.
    QTest::mouseClick(view->StatusBox("CancBox"), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(view->StatusBox("CancBox")->isChecked());
    TOrderBookNode* n = view->FindOrderNode(waiting->zubOrderNo);
    // The view may either drop the node or keep it hidden; both count as gone.
    EXPECT_TRUE(!n || n->Hidden);
    EXPECT_NE(view->FindOrderNode(order->zubOrderNo), nullptr);
}

TEST_F(BookLoopback, ACancelClickedInTheBookReachesTheServer) {
    // The right is granted and the action control installed before ShowEntitledButtons runs, so
    // that the button is there to click.
    env.session->grant({"ORDCancel"});
    TOrderActionControl actions;
    actions.OrderList = &list;
    actions.OnSend = SendThroughMessageSender;
    TOrderActionControl::SetInstance(&actions);
    frame->Container()->ShowEntitledButtons(true);

    TzubOrder* waiting = selectNewOrder();
    ASSERT_NE(waiting, nullptr);
    TOrderBookFlyTreeView* view = frame->View();
    QPushButton* cancel = frame->Container()->Button("CXL");
    ASSERT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Status 4 comes back from the server, so this proves the round trip and not just a local
    // change by the click.
    EXPECT_TRUE(kx2test::waitUntil([&] { return waiting->status == 4; }));
    EXPECT_TRUE(kx2test::waitUntil([&] { return cell(waiting->zubOrderNo, "STATUS").contains("Canc"); }))
        << cell(waiting->zubOrderNo, "STATUS").toStdString();
    // The action control is a local variable, so the process-wide pointer to it is cleared before
    // it goes out of scope.
    TOrderActionControl::SetInstance(nullptr);
}

// An order server may keep an order in a state of its own (6, 99): the order is still live,
// so the book shows it with its code, under a box of its own, and a cancel of it goes out.
TEST_F(BookLoopback, AnOrderInAStatusOfTheServersOwnIsShownAndCancellable) {
    env.session->grant({"ORDCancel"});
    TOrderActionControl actions;
    actions.OrderList = &list;
    actions.OnSend = SendThroughMessageSender;
    TOrderActionControl::SetInstance(&actions);
    frame->Container()->ShowEntitledButtons(true);
    TOrderBookFlyTreeView* view = frame->View();
    view->SetColNames({"ORDER_NO", "SYMBOL", "QTY", "STATUS"});
    ASSERT_NE(view->StatusBox("OtherBox"), nullptr);
    EXPECT_TRUE(view->StatusBox("OtherBox")->isVisible());
    EXPECT_TRUE(view->StatusBox("OtherBox")->isChecked());

    // Waiting for the first order makes the counts below reliable: "before" is 1 on the first pass
    // and 2 on the second, and is also the index of the order being added.
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->FindOrderNode("O1") != nullptr; }));
    QStringList numbers;
    for (int status : {6, 99}) {
        SCOPED_TRACE(status);
        // Set before the add, so that the new order is reported in this status.
        server.unknownStatus = status;
        const int before = list.getOrderCount();
        ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|1200|3|60.4|20|HKEX|"));
        ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == before + 1; }));
        TzubOrder* order = list.getOrderByIndex(before);
        EXPECT_EQ(order->status, status);
        numbers << order->zubOrderNo;
        ASSERT_TRUE(kx2test::waitUntil([&] {
            TOrderBookNode* n = view->FindOrderNode(order->zubOrderNo);
            return n && !n->Hidden;
        }));
        // The text after the last ">" is what the user sees, here the bare code "6" or "99".
        EXPECT_EQ(cell(order->zubOrderNo, "STATUS").section('>', -1), QString::number(status));
        EXPECT_EQ(cell(order->zubOrderNo, "QTY").section('>', -1), "1,200");
    }
    // Put back to 0 before the cancels, which have to end in status 4.
    server.unknownStatus = 0;
    // Only its own box hides it.
    QTest::mouseClick(view->StatusBox("OtherBox"), Qt::LeftButton, {}, QPoint(6, 6));
    for (const QString& no : numbers) {
        TOrderBookNode* n = view->FindOrderNode(no);
        EXPECT_TRUE(!n || n->Hidden) << no.toStdString();
    }
    // With one status box unticked, the box for all of them can no longer be ticked.
    EXPECT_FALSE(view->cbAll->isChecked());
    // Ticked again, because the rows must be back in the view before they can be selected for
    // cancelling.
    QTest::mouseClick(view->StatusBox("OtherBox"), Qt::LeftButton, {}, QPoint(6, 6));

    // The book's own Cancel button takes each off the market.
    QPushButton* button = frame->Container()->Button("CXL");
    for (const QString& no : numbers) {
        SCOPED_TRACE(no.toStdString());
        TzubOrder* live = list.getOrderByOrderNum(no);
        ASSERT_TRUE(kx2test::waitUntil([&] { return view->FindOrderNode(no) != nullptr; }));
        view->SelectNode(view->FindOrderNode(no));
        // The button is ready some time after the selection, and a click on a hidden or disabled
        // button would do nothing.
        ASSERT_TRUE(kx2test::waitUntil([&] { return button->isVisible() && button->isEnabled(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        const QByteArray cancel = "cancel|6|" + no.toLatin1() + "|";
        // Only the start of the command is compared, so further fields after the order number are
        // allowed. The list of commands is not empty at this point, since the adds went through
        // it.
        EXPECT_TRUE(kx2test::waitUntil([&] { return server.commands().last().startsWith(cancel); }))
            << server.commands().last().toStdString();
        EXPECT_TRUE(kx2test::waitUntil([&] { return live->status == 4; })) << live->status;
    }
    TOrderActionControl::SetInstance(nullptr);
}

// The buttons shown by the selected order's state follow that state when the server
// changes it, without a new click on the row.
TEST_F(BookLoopback, TheSelectedOrdersButtonsFollowItsNewState) {
    env.session->grant({"ORDCancel", "ORDInac", "ORDActive"});
    TOrderActionControl actions;
    actions.OrderList = &list;
    actions.OnSend = SendThroughMessageSender;
    TOrderActionControl::SetInstance(&actions);
    TOrderBookContainerPro* book = frame->Container();
    // Switches the container to buttons chosen by order status, and is set before the buttons are
    // laid out.
    book->FActionBtnByStatus = true;
    book->ShowEntitledButtons(true);

    TzubOrder* waiting = selectNewOrder();
    ASSERT_NE(waiting, nullptr);
    TOrderBookFlyTreeView* view = frame->View();
    QPushButton* inactivate = book->Button("INAC");
    ASSERT_TRUE(inactivate->isVisible() && inactivate->isEnabled());
    ASSERT_TRUE(book->Button("CXL")->isEnabled());
    // Remembered so the test can tell a button disabled in place from one that was moved by a new
    // layout.
    const QRect place = inactivate->geometry();

    // Another desk inactivates the order: INAC stays where it was, disabled.
    ASSERT_TRUE(send("change|6|" + waiting->zubOrderNo + "|13|U1|40|32|"));
    // Status 5 is the inactive state. Such an order can still be cancelled, so CXL has to stay
    // enabled below.
    ASSERT_TRUE(kx2test::waitUntil([&] { return waiting->status == 5; }));
    EXPECT_TRUE(kx2test::waitUntil([&] { return !inactivate->isEnabled(); }));
    EXPECT_TRUE(inactivate->isVisible());
    EXPECT_EQ(inactivate->geometry(), place);
    EXPECT_TRUE(book->Button("CXL")->isEnabled());
    TOrderActionControl::SetInstance(nullptr);
}

TEST_F(BookLoopback, EditMessageComesBackAsTheOrdersUserMessage) {
    env.session->grant({"ChangeUserMsg"});
    TOrderActionControl actions;
    actions.OrderList = &list;
    actions.OnSend = SendThroughMessageSender;
    TOrderActionControl::SetInstance(&actions);
    frame->View()->FEditMessageEnabled = true;
    frame->View()->SetColNames({"ORDER_NO", "SYMBOL", "USER_MESSAGE", "STATUS"});

    TzubOrder* waiting = selectNewOrder();
    ASSERT_NE(waiting, nullptr);
    TOrderBookFlyTreeView* view = frame->View();
    // The hook stands in for the user: it receives the dialog, fills in the edit field and returns
    // the dialog's result. Without it the menu action would wait for input.
    KX2SetModalHook([](QDialog& d) {
        d.findChild<QLineEdit*>("Edit")->setText("call me | later");
        return int(QDialog::Accepted);
    });
    view->MenuItem("EdtMsg")->trigger();
    KX2SetModalHook(nullptr);
    // The "|" travels escaped and the server hands the message back with the order; the
    // box shows it as typed when opened again.
    EXPECT_TRUE(kx2test::waitUntil([&] { return waiting->appReason() == "call me &#124; later"; }))
        << waiting->appReason().toStdString();
    EXPECT_TRUE(kx2test::waitUntil([&] { return cell(waiting->zubOrderNo, "USER_MESSAGE").contains("call me"); }))
        << cell(waiting->zubOrderNo, "USER_MESSAGE").toStdString();
    QString shown;
    // The second opening just reads the field and is rejected, so no further change is sent. The
    // hook writes into a local by reference and is removed right after the trigger.
    KX2SetModalHook([&](QDialog& d) {
        shown = d.findChild<QLineEdit*>("Edit")->text();
        return int(QDialog::Rejected);
    });
    view->MenuItem("EdtMsg")->trigger();
    KX2SetModalHook(nullptr);
    EXPECT_EQ(shown, "call me | later");
    TOrderActionControl::SetInstance(nullptr);
}

TEST_F(BookLoopback, TradeMovedFillsMoveAndBothRowsUpdate) {
    TOrderBookFlyTreeView* view = frame->View();
    TzubOrder* filled = filledOrder();
    ASSERT_TRUE(filled && filled->status == 3);
    // The target rests at 60 and has no fills of its own, so any quantity it shows later comes
    // from the move.
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|2000|3|60|20|HKEX|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 3; }));
    TzubOrder* target = list.getOrderByIndex(2);
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->FindOrderNode(target->zubOrderNo) != nullptr; }));

    // Tag 15 names the order that gives up its fills and tag 6 the one that receives them.
    ASSERT_TRUE(send("trdMove|15|" + filled->zubOrderNo + "|6|" + target->zubOrderNo + "|13|U1|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return target->fillQty == 1000 && filled->fillQty == 0; }))
        << target->fillQty << " " << filled->fillQty;
    // 1,000 of 2,000 is a partial fill, hence status 2.
    EXPECT_EQ(target->status, 2);
    EXPECT_TRUE(kx2test::waitUntil([&] { return cell(target->zubOrderNo, "FILL_QTY").endsWith("1,000"); }))
        << cell(target->zubOrderNo, "FILL_QTY").toStdString();
    EXPECT_FALSE(cell(filled->zubOrderNo, "FILL_QTY").endsWith("1,000"));
    // Field 6 of a server trade is its order number; no trade may still carry the source order's.
    for (const auto& t : server.trades())
        EXPECT_EQ(t.value(6) == filled->zubOrderNo, false);
    // The trade rows follow their fills to the target's exchange order.
    QTest::mouseClick(view->ShowTradeBtn, Qt::LeftButton);
    const QList<TzubTrade*> moved = view->GetCompletedTrades(target);
    // An empty list would let the loop below pass without checking a single row.
    ASSERT_FALSE(moved.isEmpty());
    for (TzubTrade* t : moved) {
        TOrderBookNode* row = view->FindTradeNode(t->tradeNo);
        ASSERT_NE(row, nullptr) << t->tradeNo.toStdString();
        ASSERT_NE(row->Parent, nullptr);
        // Trade rows sit two levels below the order, with the exchange order's row in between.
        EXPECT_EQ(row->Parent->Parent, view->FindOrderNode(target->zubOrderNo)) << t->tradeNo.toStdString();
    }
}

TEST_F(BookLoopback, FillsMovedOntoAParentWorkOrderShowOnTheParent) {
    TOrderBookFlyTreeView* view = frame->View();
    TzubOrder* filled = filledOrder();
    ASSERT_TRUE(filled && filled->status == 3);
    // A parent work order with a working child that has filled nothing.
    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|5000|3|60|20|HKEX|489|268435457|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 3; }));
    TzubOrder* parent = list.getOrderByIndex(2);
    ASSERT_TRUE(parent->IsParentWorkOrder());
    ASSERT_TRUE(send("work|6|" + parent->zubOrderNo + "|4|100|3|50|13|U1|"));
    // The parent may have no child list until the child arrives, so the pointer is tested before
    // the count.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        return parent->GetChildWorkOrderList() && parent->GetChildWorkOrderList()->Count() == 1;
    }));
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->FindOrderNode(parent->zubOrderNo) != nullptr; }));

    ASSERT_TRUE(send("trdMove|15|" + filled->zubOrderNo + "|6|" + parent->zubOrderNo + "|13|U1|"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return parent->fillQty == 1000 && filled->fillQty == 0; }))
        << parent->fillQty << " " << filled->fillQty;
    EXPECT_TRUE(kx2test::waitUntil([&] { return cell(parent->zubOrderNo, "FILL_QTY").endsWith("1,000"); }))
        << cell(parent->zubOrderNo, "FILL_QTY").toStdString();
    // The trade details and the fill hint read the same trades as the filled quantity.
    double shown = 0;
    // The sum is taken over the trades the view returns for the parent: the moved 1,000 must
    // appear once, neither lost nor counted twice through the child.
    for (TzubTrade* t : view->GetCompletedTrades(parent))
        shown += t->fillQty;
    EXPECT_EQ(shown, 1000);
}

TEST_F(BookLoopback, AmendmentHistoryListsTheAmendedOrdersRows) {
    const QString aliasFile = env.dir.filePath("dbalias.ini");
    // The default database session is shared by the whole process. It is pointed at an alias file
    // in this test's directory and put back at the end.
    rt::TSession::Default().setConfigFile(aliasFile);
    testpeer::TestDatabase db(env.dir.filePath("zub.db"));
    db.writeAlias(aliasFile, QStringLiteral("zubdata"));
    // Attached before the first add, so that the add itself is in the history and not just the
    // later changes.
    server.attachDatabase(&db);
    TOrderBookFlyTreeView* view = frame->View();
    view->EnableAmendmentHistory(true);

    ASSERT_TRUE(send("add|13|U1|0|00005|10|A1|11|0|4|2000|3|60|20|HKEX|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return list.getOrderCount() == 2; }));
    TzubOrder* order = list.getOrderByIndex(1);
    // Changes the quantity and the stop price in one command; the price stays 60, as the second
    // expected row shows.
    ASSERT_TRUE(send("change|6|" + order->zubOrderNo + "|4|1234.6|41|59.5|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return order->qty == 1234.6; }));
    ASSERT_TRUE(send("change|6|" + order->zubOrderNo + "|3|61.5|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return order->fillQty > 0; }));  // the change fills it
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->FindOrderNode(order->zubOrderNo) != nullptr; }));
    view->SelectNode(view->FindOrderNode(order->zubOrderNo));
    // The menu is brought up to date after the row is selected, since the entry belongs to the
    // selected order.
    view->UpdatePopupMenu();
    EXPECT_TRUE(view->MenuItem("AmendmentHistory")->isVisible());
    QStringList rows;
    KX2SetModalHook([&](QDialog& d) {
        auto* grid = d.findChild<rt::TStringGrid*>("StringAlignGrid1");
        // Row 0 is the heading. simplified() reduces the padding inside the price text to single
        // blanks, which leaves the blank before the comma in "60 , Stop Price".
        for (int r = 1; r < grid->RowCount(); ++r)
            rows << QStringList{grid->Cells(1, r), grid->Cells(2, r).simplified(), grid->Cells(3, r)}.join(';');
        return int(QDialog::Rejected);
    });
    view->MenuItem("AmendmentHistory")->trigger();
    KX2SetModalHook(nullptr);
    // The add and both changes in time order; the trade row stays out. The prices are
    // blank-padded to line up their decimal points.
    EXPECT_EQ(rows, (QStringList{"ADD;60;2,000", "CHG;60 , Stop Price = 59.5;1,235",
                                 "CHG;61.5 , Stop Price = 59.5;1,235"}));
    // The database is a local variable, so the server and the data module let go of it before it
    // is destroyed.
    server.attachDatabase(nullptr);
    TZubDM::ResetInstance();
    rt::TSession::Default().setConfigFile(QString());
}

}  // namespace

// The order server sends an order whose quantity or price is not a number ("1O00", "60.4O"):
// the book shows no figure for a new order and what a held one had, never 0, and the row's
// remark says which figure did not read; in both order-server modes.
TEST(OrderServerBook, AFigureThatDoesNotReadShowsNoZeroAndMarksTheRow) {
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ordertest::OrderEnvironment env(mode);
        kx2test::LoopbackOrderServer loopback("user U1 U1\n", mode == 2);
        ASSERT_TRUE(loopback.ready());
        // The list is owned outside the inner block, so the form built on it is destroyed first.
        const std::unique_ptr<TOrderServerOrderList> list = loopback.installOrderList(mode == 2);
        {
            TKx2OrderBookFrm frame(nullptr, list.get());
            frame.resize(1100, 400);
            frame.show();
            TOrderBookFlyTreeView* view = frame.View();
            view->SetColNames({"ORDER_NO", "QTY", "PRICE", "AMOUNT", "STATUS", "REMARKS(S)"});
            // Unlike the fixture's helper, this one strips the markup and the blanks, so whole
            // cell texts can be compared.
            const auto cell = [&](const char* no, const char* column) {
                TOrderBookNode* n = view->FindOrderNode(QString::fromLatin1(no));
                return n ? n->Cells.value(view->IndexOfColumn(QString::fromLatin1(column)))
                               .section(u'>', -1)
                               .trimmed()
                         : QString("<no row>");
            };
            const QByteArray rest = "0|00005|10|U1|11|0|13|U1|20|HKEX|";
            // The quantity contains the letter O in place of a zero, which makes it unreadable as
            // a number.
            loopback.server->its().sendLineAll("image|ORD_U1|6|O31|5|1|4|1O00|3|60.4|" + rest);
            loopback.server->its().sendLineAll("image|ORD_U1|6|O32|5|1|4|1000|3|60.4|" + rest);
            // O32 was sent after O31 on the same connection, so once it is in the list O31 has
            // been handled too. The short pause then lets the view build its rows.
            ASSERT_TRUE(kx2test::waitUntil([&] { return list->getOrderByOrderNum("O32"); }));
            kx2test::processEventsFor(50);
            ASSERT_NE(view->FindOrderNode("O32"), nullptr) << list->getOrderCount();
            EXPECT_EQ(cell("O31", "QTY"), "");
            // The amount needs the quantity, so it stays empty as well, while the readable price
            // is shown as usual.
            EXPECT_EQ(cell("O31", "AMOUNT"), "");
            EXPECT_EQ(cell("O31", "PRICE"), "60.4");
            EXPECT_EQ(cell("O31", "STATUS"), "Pend");
            EXPECT_TRUE(cell("O31", "REMARKS(S)").startsWith("Unreadable: Qty [1O00]"))
                << cell("O31", "REMARKS(S)").toStdString();
            EXPECT_EQ(cell("O32", "QTY"), "1,000");
            EXPECT_EQ(cell("O32", "REMARKS(S)"), "");

            // The same order number again, so this updates the order already held, now with an
            // unreadable price.
            loopback.server->its().sendLineAll("image|ORD_U1|6|O32|5|1|4|1000|3|60.4O|25|x|" + rest);
            ASSERT_TRUE(kx2test::waitUntil(
                [&] { return cell("O32", "REMARKS(S)").startsWith("Unreadable: Price [60.4O]"); }))
                << cell("O32", "REMARKS(S)").toStdString();
            EXPECT_EQ(cell("O32", "PRICE"), "60.4");
            EXPECT_EQ(cell("O32", "QTY"), "1,000");
            // Worked out from the figures held before: 1,000 times 60.4 is 60,400.00.
            EXPECT_EQ(cell("O32", "AMOUNT"), "60,400.00");
            // The picture is saved for a person to look at; nothing is compared with it.
            if (mode == 1) {
                QImage image(frame.size(), QImage::Format_ARGB32);
                frame.render(&image);
                image.save(QStringLiteral("/tmp/h136-unreadable-figures.png"));
            }
        }
        // The list is freed at the end of each pass, so the process-wide pointer is cleared before
        // the next mode installs its own.
        TZUBOrderList::setInstance(nullptr);
    }
}
