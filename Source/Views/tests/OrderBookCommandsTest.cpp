#include "DrawnText.h"
#include "SearchOrderBook.h"
#include "zubsymbolmap.h"
#include "zubInputBox.h"
#include "CurrencyProcessor.h"
#include "AmendmentHistory.h"
#include "GroupRequests.h"
#include "AccountSummary.h"
#include "AccountTestSupport.h"
#include "BookOrders.h"
#include "Commission.h"
#include "CustomColumnForm.h"
#include "FilledShareForm.h"
#include "KX2Dialogs.h"
#include "LogCapture.h"
#include "MarketStatusControl.h"
#include "MultiSortForm.h"
#include "FennickSet.h"
#include "eButton.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView.h"
#include "OrderEnvironment.h"
#include "ReqOrderBaseList.h"
#include "exchOrder.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "TempDir.h"
#include "TradeMove.h"
#include "UserProfile.h"
#include "TransfertotraderForm.h"
#include "ZUBGridBox.h"
#include "rtStringGrid.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"
#include "WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
inline void PrintTo(const QStringList& s, std::ostream* os) { *os << s.join(" ; ").toStdString(); }

namespace {

// A flat book: a price-sorted parent work order P1 with two children, a filled order O1
// with its exchange order 12345 and a fill, a working sell S1 and a deposit instruction D1.
// Every code the view raises is kept as "number:code".
struct CommandFixture : ::testing::Test {
    CommandFixture() {
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        TzubOrder* p1 = order("P1", 0, 1);
        p1->flags1 = 0x10000001;
        child("C1", "P1", 2);
        child("C2", "P1", 3);
        p1->AddChildWorkOrder(list.getOrderByOrderNum("C1"));
        p1->AddChildWorkOrder(list.getOrderByOrderNum("C2"));
        TzubOrder* o1 = order("O1", 0, 3);
        o1->fillQty = 1000;
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = "12345";
        e->zubOrderNo = "O1";
        e->symbol = "00005";
        e->status = 3;
        e->qty = 1000;
        e->fillQty = 1000;
        list.AddExchOrder(std::move(e));
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = "T1";
        t->exchNo = "12345";
        t->symbol = "00005";
        t->fillQty = 1000;
        t->fillPrice = 10;
        t->status = 3;
        list.AddTrade(std::move(t));
        o1->fillQty = 1000;  // the list sums the fills as they arrive; the test sets it
        order("S1", 1, 1)->qty = 300;
        order("D1", 0, 1)->flags2 = 0x1;
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages.append(r.text);
            return 1;
        });
        view.resize(1000, 400);
        view.show();
        view.DisplayAll(&list);
        view.OnOrderAction = [this](TOrderBookBaseView*, const QString& no, int code) {
            sent.append(no + ":" + QString::number(code));
        };
        view.OnListOrderAction = [this](TOrderBookBaseView*, const QStringList& nos, const QString& key,
                                        int code) {
            sent.append(nos.join(',') + ">" + key + ":" + QString::number(code));
        };
        view.OnBulkOrderAction = [this](TOrderBookBaseView*, const QStringList& nos, int code) {
            sent.append(nos.join(',') + ":" + QString::number(code));
        };
    }
    ~CommandFixture() override {
        rt::setDialogHook(previousHook);
        KX2SetModalHook(nullptr);
        TZUBOrderList::setInstance(nullptr);
    }
    TzubOrder* order(const QString& no, int side, int status) {
        return list.AddOrder(kx2test::bookOrder(no, side, status));
    }
    // The book's shown orders, top to bottom.
    QStringList topRows() {
        QStringList numbers;
        for (const auto& n : view.RootNode()->Children)
            if (n->Order() && !n->Hidden)
                numbers.append(n->Order()->zubOrderNo);
        return numbers;
    }
    TzubOrder* child(const QString& no, const QString& parent, int status) {
        TzubOrder* c = order(no, 0, status);
        c->flags1 = 0x20000000;
        c->setBasketId(parent);
        return c;
    }
    // A click on the row, as the user makes it (ctrl adds to the selection); clicks land
    // in alternate columns, so that two in a row are never taken for a double click.
    void click(TOrderBookNode* node, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_NE(node, nullptr);
        const int row = view.OrderGrid->GetRow(node);
        ASSERT_GE(row, 0) << node->Caption.toStdString();
        clicks ^= 1;
        QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, mods,
                          view.OrderGrid->CellRect(1 + clicks, row).center());
    }
    int clicks = 0;
    void clickOrder(const QString& no, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        click(view.FindOrderNode(no), mods);
    }
    void trigger(const char* item) {
        QAction* a = view.MenuItem(item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    TOrderBookFlyTreeView view;
    rt::DialogHook previousHook;
    QStringList messages;
    QStringList sent;
};

TEST_F(CommandFixture, ButtonCommandsPickTheCodeForTheRow) {
    // The exchange-order row under O1: cancel goes to the exchange order, not the order.
    QTest::mouseClick(view.ShowExchBtn, Qt::LeftButton);
    click(view.FindExchangeNode("12345"));
    view.CancelOrder();
    EXPECT_EQ(sent, QStringList{"12345:21"});
    sent.clear();
    view.FChangeNCancel = false;
    view.CancelOrder();
    EXPECT_TRUE(sent.isEmpty());

    // The price-sorted parent with a working child takes the cancel with its children;
    // in order-request mode the plain cancel goes instead.
    clickOrder("P1");
    view.CancelOrder();
    EXPECT_EQ(sent, QStringList{"P1:25"});
    sent.clear();
    view.FOrderRequestMode = true;
    view.CancelOrder();
    EXPECT_EQ(sent, QStringList{"P1:7"});
    sent.clear();

    // Confirm of the parent: each child, then the parent.
    view.ConfirmOrder();
    EXPECT_EQ(sent, (QStringList{"C1:9", "C2:9", "P1:9"}));
    sent.clear();

    // A deposit instruction answers approve, cancel and reject with its own codes.
    clickOrder("D1");
    view.ApproveOrder();
    view.CancelBtnClick();
    view.RejectOrder();
    clickOrder("S1");
    view.ApproveOrder();
    EXPECT_EQ(sent, (QStringList{"D1:81", "D1:83", "D1:82", "S1:10"}));
    sent.clear();

    // The pre-allocation takes an order of its own, not a child of a work order.
    QTest::mouseClick(view.ShowOrderBtn, Qt::LeftButton);
    clickOrder("C1");
    view.AllocateSelected();
    clickOrder("S1");
    view.AllocateSelected();
    EXPECT_EQ(sent, QStringList{"S1:67"});
    sent.clear();

    // A fractional order is not changed without the amendment dialogs.
    list.getOrderByOrderNum("S1")->flags3 = 1 << 25;
    view.FAmendmentDialogs = false;
    env.session->grant({"OEFractionalOrder"});
    view.ChangePrice();
    view.ChangePricePlus1S();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(messages.count("You can not change fractional trade"), 2);

    // Two rows: a warning and nothing sent; no row: the plain message.
    clickOrder("D1", Qt::ControlModifier);
    messages.clear();
    view.CancelOrder();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(messages, QStringList{"Multiple orders are selected. Please correct your selection."});
    view.OrderGrid->ClearSelection();
    messages.clear();
    view.ApproveOrder();
    EXPECT_EQ(messages, QStringList{"Please note that a row is not selected."});
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(CommandFixture, MenuCommandsOnRowsAndSelections) {
    // Working an exchange-order row sends its number from the caption.
    QTest::mouseClick(view.ShowExchBtn, Qt::LeftButton);
    click(view.FindExchangeNode("12345"));
    trigger("OrderWork");
    EXPECT_EQ(sent, QStringList{"12345:64"});
    sent.clear();

    // Bulk cancel: a child whose parent is selected goes with the parent. (New rows come
    // first, so the book lists D1, S1, O1, P1 and, under P1, C2 before C1.)
    QTest::mouseClick(view.ShowOrderBtn, Qt::LeftButton);
    clickOrder("P1");
    clickOrder("C1", Qt::ControlModifier);
    clickOrder("C2", Qt::ControlModifier);
    trigger("BulkCancelforMutiselected1");
    clickOrder("C1");
    clickOrder("C2", Qt::ControlModifier);
    trigger("BulkCancelforMutiselected1");
    EXPECT_EQ(sent, (QStringList{"P1>P1:60", "C2,C1>C2:60"}));
    sent.clear();

    // Activate and Inactivate of two rows follow what each order allows.
    QHash<QString, QList<int>> allowed{{"S1", {1, 8}}, {"D1", {1}}};
    view.OnCheckOrderAction = [&](TOrderBookBaseView*, TzubOrder* o, int code) {
        return allowed.value(o->zubOrderNo).contains(code);
    };
    clickOrder("S1");
    clickOrder("D1", Qt::ControlModifier);
    EXPECT_FALSE(view.MenuItem("ActiveOrd")->isVisible());
    EXPECT_TRUE(view.MenuItem("InacOrd")->isVisible());
    trigger("InacOrd");
    EXPECT_EQ(sent, QStringList{"D1,S1:18"});
    allowed["D1"] = {1, 8};
    view.UpdatePopupMenu();
    EXPECT_TRUE(view.MenuItem("ActiveOrd")->isVisible());
    EXPECT_FALSE(view.MenuItem("InacOrd")->isVisible());
    sent.clear();

    // Two rows offer none of the one-order items; no row offers those that need no order.
    view.EnableAmendmentHistory(true);
    view.SetOnCalculateWork([](QObject*, TzubOrder*) {});
    view.FShowCommission = true;
    view.UpdatePopupMenu();
    for (const char* item : {"AmendmentHistory", "CalWork", "ShowCommission", "AcctSum", "CopyOrder"})
        EXPECT_FALSE(view.MenuItem(item)->isVisible()) << item;
    view.OrderGrid->ClearSelection();
    view.UpdatePopupMenu();
    for (const char* item : {"AmendmentHistory", "CalWork", "ShowCommission", "AcctSum", "CopyOrder"})
        EXPECT_TRUE(view.MenuItem(item)->isVisible()) << item;
    // The menu keeps its items in the order the user knows.
    QStringList order;
    for (QAction* a : view.PopupMenu1->actions())
        order.append(a->objectName());
    const QStringList tail = order.mid(order.indexOf("ShowCommission"));
    EXPECT_EQ(tail.mid(0, 4), (QStringList{"ShowCommission", "AmendmentHistory", "BulkEditCustomInfo", "TradeMove"}));
    EXPECT_EQ(tail.mid(tail.size() - 3),
              (QStringList{"TransferToTrader", "mNonFinalStatusOB", "ApproveHistory"}));

    // The PTA pair is never offered, whatever is selected; its commands still check their rows.
    for (const char* item : {"ToPTA", "ToPTAHist"})
        EXPECT_FALSE(view.MenuItem(item)->isVisible()) << item;
    // To PTA names the first unfilled order and sends nothing.
    clickOrder("O1");
    clickOrder("S1", Qt::ControlModifier);
    trigger("ToPTA");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(messages.last(), "Can not do To PTA Action,Order[S1] status is not filled!");
    clickOrder("O1");
    trigger("ToPTA");
    EXPECT_EQ(sent, QStringList{"O1>O1:73"});
}

// "Font" sets the grid font through the font dialog; the row height and the column titles
// follow its size unless CLIENT APP CustomFont keeps them.
TEST_F(CommandFixture, FontItemAndCalculateWorkOrder) {
    ASSERT_NE(view.MenuItem("Font1"), nullptr);
    EXPECT_TRUE(view.MenuItem("Font1")->isVisible());
    QFont answer(QStringLiteral("Arial"), 9);
    answer.setItalic(true);
    bool confirm = true;
    KX2SetFontDialogHook([&](QFont& font) {
        if (confirm)
            font = answer;
        return confirm;
    });
    trigger("Font1");
    EXPECT_EQ(view.GetOBFont().family(), "Arial");
    EXPECT_EQ(view.GetOBFont().pointSize(), 9);
    EXPECT_TRUE(view.GetOBFont().italic());
    EXPECT_EQ(view.OrderGrid->DefaultRowHeight(), 17);
    for (int i = 0; i < view.OrderGrid->ColCount(); ++i) {
        const QFont title = view.OrderGrid->Column(i).TitleFont.value_or(QFont());
        EXPECT_EQ(title.pointSize(), 8) << i;
        // Drawn as they are: an italic grid does not make italic (wider, clipped) titles.
        EXPECT_FALSE(title.resolve(view.OrderGrid->font()).italic()) << i;
    }
    confirm = false;
    answer = QFont(QStringLiteral("Courier"), 20);
    trigger("Font1");
    EXPECT_EQ(view.GetOBFont().family(), "Arial");
    view.FCustomFont = true;
    view.SetOBFont(QFont(QStringLiteral("Courier"), 14));
    EXPECT_EQ(view.GetOBFont().pointSize(), 14);
    EXPECT_EQ(view.OrderGrid->DefaultRowHeight(), 17);
    EXPECT_EQ(view.OrderGrid->Column(0).TitleFont.value_or(QFont()).pointSize(), 8);
    KX2SetFontDialogHook(nullptr);

    // "Calculate Work Order" is offered once someone takes it; an empty handler changes
    // nothing. "Cancel for checkbox" is never offered here.
    EXPECT_FALSE(view.MenuItem("CalWork")->isVisible());
    EXPECT_FALSE(view.MenuItem("CancelCheckbox")->isVisible());
    view.SetOnCalculateWork(nullptr);
    EXPECT_FALSE(view.MenuItem("CalWork")->isVisible());
    QStringList worked;
    view.SetOnCalculateWork([&](QObject*, TzubOrder* o) { worked << o->zubOrderNo; });
    view.SetOnCalculateWork(nullptr);
    EXPECT_TRUE(view.MenuItem("CalWork")->isVisible());
    clickOrder("S1");
    trigger("CalWork");
    clickOrder("O1");
    clickOrder("S1", Qt::ControlModifier);
    trigger("CalWork");  // one order only
    EXPECT_EQ(worked, QStringList{"S1"});

    // Titles made again for new columns are drawn as they are too.
    view.SetColNames({"ORDER_NO", "QTY"});
    EXPECT_FALSE(view.OrderGrid->Column(1).TitleFont->resolve(view.OrderGrid->font()).italic());
}

TEST_F(CommandFixture, BookOffersFollowTheSelectedOrder) {
    QStringList captions;
    view.FBookUnBookEnabled = true;
    view.OnBookCaption = [&](TOrderBookBaseView*, const QString& caption) { captions.append(caption); };
    clickOrder("O1");
    view.BookUnBook();
    list.getOrderByOrderNum("O1")->statusFlags = 0x1;
    view.UpdatePopupMenu();
    view.BookUnBook();
    clickOrder("S1");
    view.BookUnBook();
    // A child order is never booked, even when filled with nothing queued.
    list.getOrderByOrderNum("C2")->fillQty = 1000;
    QTest::mouseClick(view.ShowOrderBtn, Qt::LeftButton);
    clickOrder("C2");
    EXPECT_EQ(captions, (QStringList{"BOOK", "UNBOOK", "", ""}));
    EXPECT_EQ(sent, (QStringList{"O1:71", "O1:72"}));
    EXPECT_EQ(view.FBookUnBookMode, 0);
}

TEST_F(CommandFixture, EditMessageEscapesTheTextAndInvestorIdsAreChecked) {
    QStringList lines;
    view.OnSendCommand = [&](TOrderBookBaseView*, const QByteArray& line) { lines.append(line); };
    list.getOrderByOrderNum("S1")->setAppReason("old");
    clickOrder("S1");
    // The box opens with the order's message; the user types one holding "|".
    KX2SetModalHook([](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("Edit");
        EXPECT_EQ(edit->text(), "old");
        edit->clear();
        QTest::keyClicks(edit, "a|b");
        QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        return d.result();
    });
    view.EdtMsgClick();
    // An investor id of nine characters is refused and the box stays open; ten pass, and
    // the filter drops what is not a letter or digit.
    KX2SetModalHook([this](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>("ChoiceBox");
        combo->setCurrentIndex(1);
        auto* edit = d.findChild<QLineEdit*>("Edit");
        QTest::keyClicks(edit, "AB1234567");
        QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(messages.last(), "Investor ID only allow 10 characters.");
        QTest::keyClicks(edit, "-8");
        EXPECT_EQ(edit->text(), "AB12345678");
        QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        return d.result();
    });
    view.EdtMsgClick();
    EXPECT_EQ(lines, (QStringList{"schange|6|S1|188|a&#124;b|",
                                  "schange|6|S1|485|InvestorID|486|AB12345678|"}));
    // An order without an investor id of its own offers the one its account keeps for the
    // order's market; with an id of its own, that one.
    accounttest::TestAccountModel accounts;
    TAccount* a1 = accounts.add("A1");
    a1->SettingsLoaded = true;
    a1->InvestorIDs["INVESTOR"] = QStringList{"SZSE=CN0001", "HKEX=HK0002"};
    TAccountModel::SetInstance(&accounts);
    QStringList offered;
    KX2SetModalHook([&](QDialog& d) {
        d.findChild<QComboBox*>("ChoiceBox")->setCurrentIndex(1);
        offered.append(d.findChild<QLineEdit*>("Edit")->text());
        return 0;
    });
    view.EdtMsgClick();
    list.getOrderByOrderNum("S1")->extraAttrs << "InvestorID=OWN0000003";
    view.EdtMsgClick();
    TAccountModel::SetInstance(nullptr);
    EXPECT_EQ(offered, (QStringList{"HK0002", "OWN0000003"}));
    // A line break would end the command early: nothing goes out.
    EXPECT_FALSE(view.SendUserMessage(list.getOrderByOrderNum("S1"), "x\r\nadd|"));
    EXPECT_EQ(lines.size(), 2);
}

TEST_F(CommandFixture, OrderEventHistoryAddressIsEncoded) {
    QStringList addresses;
    view.OnOrderEventHistory = [&](TOrderBookBaseView*, const QString& a) { addresses.append(a); };
    view.FOrderHistoryURL = "http://127.0.0.1:8080/oeh";
    order("A&B=1", 0, 1);
    view.DisplayAll(&list);
    clickOrder("A&B=1");
    trigger("OrderEventHist");
    EXPECT_EQ(addresses, QStringList{"http://127.0.0.1:8080/oeh?OrderNum=A%26B%3D1&LangID=1"});
}

TEST_F(CommandFixture, TitleClicksSortAndTheLayoutRestores) {
    kx2test::LogCapture log;
    view.SetColNames({"ORDER_NO", "SYMBOL", "QTY", "PRICE"});
    view.DisplayAll(&list);
    const int qty = view.FColumnOrder.indexOf("QTY");
    list.getOrderByOrderNum("D1")->qty = 50;
    list.getOrderByOrderNum("S1")->symbol = "00700";
    // A first click on QTY keeps the direction (descending), a second flips it; equal
    // quantities keep their order (the book lists D1, S1, O1, P1).
    QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, {},
                      view.OrderGrid->CellRect(qty, 0).center());
    EXPECT_EQ(topRows(), (QStringList{"O1", "P1", "S1", "D1"}));
    QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, {},
                      view.OrderGrid->CellRect(qty, 0).center());
    EXPECT_EQ(topRows(), (QStringList{"D1", "S1", "O1", "P1"}));
    EXPECT_TRUE(log.contains("Sort Order Book(Grid View) by RQty Ascend")) << log.texts().join("\n").toStdString();
    // The current row goes with its order: after a sort no other row is drawn selected.
    clickOrder("S1");
    QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, {},
                      view.OrderGrid->CellRect(qty, 0).center());
    EXPECT_EQ(topRows(), (QStringList{"O1", "P1", "S1", "D1"}));
    EXPECT_EQ(view.OrderGrid->Selected(), view.FindOrderNode("S1"));
    ASSERT_EQ(view.CollectSelection().size(), 1);
    EXPECT_EQ(view.CollectSelection().first()->zubOrderNo, "S1");
    QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, {},
                      view.OrderGrid->CellRect(qty, 0).center());
    EXPECT_EQ(view.GetSortOrder(), QStringList{"RQty;ASC"});

    // A saved direction other than "ASC" is descending; a saved multi-sort without
    // "MultiSortAsc" keeps the direction it had.
    view.SetSortOrder({"RPrice;xyz"});
    EXPECT_EQ(view.FSortColumn, "RPrice");
    EXPECT_FALSE(view.FSortAscending);
    view.FMultiSortAscending = false;
    view.SetSortOrder({"MultiSortCase=1", "MultiSortNameList=SYMBOL,QTY"});
    EXPECT_TRUE(view.FMultiSort);
    EXPECT_FALSE(view.FMultiSortAscending);
    EXPECT_EQ(view.FMultiSortList, (QStringList{"RSymbol", "RQty"}));
    // Descending: the larger symbol first, then among equal symbols the larger quantity.
    EXPECT_EQ(topRows(), (QStringList{"S1", "O1", "P1", "D1"}));
    // A title click does nothing while the multi-sort holds.
    QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, {},
                      view.OrderGrid->CellRect(qty, 0).center());
    EXPECT_EQ(topRows(), (QStringList{"S1", "O1", "P1", "D1"}));
}

// The Sort dialog: Cancel puts the choice back and reports nothing; OK with two chosen
// columns sorts by both and the layout keeps the choice.
TEST_F(CommandFixture, TheSortDialogSortsByTheChosenColumns) {
    kx2test::LogCapture log;
    view.SetColNames({"ORDER_NO", "SYMBOL", "QTY", "PRICE"});
    view.DisplayAll(&list);
    list.getOrderByOrderNum("D1")->qty = 50;
    list.getOrderByOrderNum("S1")->symbol = "00700";
    const QStringList before = topRows();
    const auto caption = [&](const char* id) { return view.ColumnIdsToCaptions({id}).value(0); };
    const auto entries = [](QListWidget* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->item(i)->text();
        return out;
    };
    bool quickAfterCancel = false;
    KX2SetModalHook([&](QDialog& d) {
        auto& sort = dynamic_cast<TMultiSortView&>(d);
        d.show();
        QTest::mouseClick(sort.RBtnMultiSort, Qt::LeftButton);
        EXPECT_TRUE(sort.SortListBox->isVisible());
        QTest::mouseClick(sort.CancBtn, Qt::LeftButton);
        quickAfterCancel = sort.RBtnQuickSort->isChecked() && !sort.OkPressed();
        return d.result();
    });
    view.ShowMultiSort();
    EXPECT_TRUE(quickAfterCancel);
    EXPECT_FALSE(view.FMultiSort);
    EXPECT_EQ(topRows(), before);

    KX2SetModalHook([&](QDialog& d) {
        auto& sort = dynamic_cast<TMultiSortView&>(d);
        d.show();
        QTest::mouseClick(sort.RBtnMultiSort, Qt::LeftButton);
        EXPECT_EQ(entries(sort.HeadListBox),
                  (QStringList{caption("ORDER_NO"), caption("SYMBOL"), caption("QTY"), caption("PRICE")}));
        QTest::mouseClick(sort.Left2RightBtn, Qt::LeftButton);  // nothing selected: nothing moves
        EXPECT_EQ(sort.SortListBox->count(), 0);
        sort.HeadListBox->item(2)->setSelected(true);
        sort.HeadListBox->item(1)->setSelected(true);
        QTest::mouseClick(sort.Left2RightBtn, Qt::LeftButton);
        EXPECT_EQ(entries(sort.SortListBox), (QStringList{caption("SYMBOL"), caption("QTY")}));
        sort.SortListBox->clearSelection();
        sort.SortListBox->item(0)->setSelected(true);
        QTest::mouseClick(sort.UpBtn, Qt::LeftButton);  // the first stays first
        EXPECT_EQ(entries(sort.SortListBox).value(0), caption("SYMBOL"));
        sort.cbAscDsc->setCurrentIndex(1);
        QTest::mouseClick(sort.OkBtn, Qt::LeftButton);
        return d.result();
    });
    view.ShowMultiSort();
    KX2SetModalHook(nullptr);
    EXPECT_TRUE(view.FMultiSort);
    // Descending: the larger symbol first, then among equal symbols the larger quantity.
    EXPECT_EQ(topRows(), (QStringList{"S1", "O1", "P1", "D1"}));
    EXPECT_EQ(view.GetSortOrder(), (QStringList{"MultiSortCase=1", "MultiShowNameList=ORDER_NO,PRICE",
                                                "MultiSortNameList=SYMBOL,QTY"}));
    EXPECT_TRUE(log.contains("Multi-Sort Order Book(Grid View) by SYMBOL,QTY Descend"))
        << log.texts().join("\n").toStdString();
}

// With the "P" double-click setting an order with fills opens its trade details, the fills
// by time; an order without a completed fill opens nothing.
TEST_F(CommandFixture, DoubleClickShowsTheTradeDetailsOfAFilledOrder) {
    auto later = std::make_unique<TzubTrade>();
    later->tradeNo = "T0";
    later->exchNo = "12345";
    later->symbol = "00005";
    later->fillQty = 200;
    later->fillPrice = 10.05;
    later->status = 3;
    later->exeTime = "09:45:10";
    later->setBrokerId("6999");
    list.AddTrade(std::move(later));
    list.getTradeByTradeNum("T1")->exeTime = "09:30:02";
    view.BindGridDblClick("P");
    QStringList rows;
    int shown = 0;
    KX2SetModalHook([&](QDialog& d) {
        auto& details = dynamic_cast<TZUBGridDlgBox&>(d);
        ++shown;
        for (int r = 1; r < details.Grid->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << details.Grid->Cells(c, r);
            rows << cells.join('|');
        }
        return int(QDialog::Accepted);
    });
    const auto doubleClick = [&](const QString& no) {
        TOrderBookNode* node = view.FindOrderNode(no);
        const QPoint at = view.OrderGrid->CellRect(1, view.OrderGrid->GetRow(node)).center();
        QTest::mouseDClick(view.OrderGrid->viewport(), Qt::LeftButton, {}, at);
    };
    clickOrder("O1");
    doubleClick("O1");
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(rows.size(), 2) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith("09:30:02|")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("09:45:10|")) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith("|6999")) << rows[1].toStdString();
    clickOrder("S1");
    doubleClick("S1");
    EXPECT_EQ(shown, 1);
    KX2SetModalHook(nullptr);
}

TEST_F(CommandFixture, NewOrdersTakeTheirPlaceInTheSortedBook) {
    view.SetColNames({"ORDER_NO", "SYMBOL", "QTY", "PRICE"});
    view.DisplayAll(&list);
    const int qty = view.FColumnOrder.indexOf("QTY");
    list.getOrderByOrderNum("D1")->qty = 50;
    list.getOrderByOrderNum("P1")->qty = 2000;
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, {},
                          view.OrderGrid->CellRect(qty, 0).center());
    ASSERT_EQ(topRows(), (QStringList{"D1", "S1", "O1", "P1"}));
    // Each new order goes between the smaller and the larger. One equal to the row the
    // search probes goes before it (N2 before S1, N4 before O1); one equal to the last
    // row left in the search goes after it (N3 after P1).
    struct Case {
        const char* number;
        double qty;
        QStringList rows;
    };
    const Case cases[] = {
        {"N1", 100, {"D1", "N1", "S1", "O1", "P1"}},
        {"N2", 300, {"D1", "N1", "N2", "S1", "O1", "P1"}},
        {"N3", 2000, {"D1", "N1", "N2", "S1", "O1", "P1", "N3"}},
        {"N4", 1000, {"D1", "N1", "N2", "S1", "N4", "O1", "P1", "N3"}},
    };
    for (const Case& c : cases) {
        order(c.number, 0, 1)->qty = c.qty;
        view.OrderChanged(list.getOrderByOrderNum(c.number));
        view.RefreshAll();
        EXPECT_EQ(topRows(), c.rows) << c.number;
    }
}

// Trade Movement in the user's scheme: labels in the label colour, the list of targets on
// the grid's back colour, and the side label in the scheme's colour of its side, in either
// form a scheme writes colours in. A scheme without a colour for the side, or one that does
// not read as a colour, leaves the side in the label colour rather than black.
TEST_F(CommandFixture, TradeMovementTakesTheSchemesColoursAndKeepsTheSideColour) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "Night");
    store.StoreIniValue("Night", "LabelFontColor", "$0000FF00");
    store.StoreIniValue("Night", "GridBackColor", "$00204080");
    const auto drawnIn = kx2test::drawsColour;
    const QColor green(0, 0xFF, 0), red(0xFF, 0, 0), blue(0, 0, 0xFF), black(0, 0, 0);
    struct Case {
        int side;
        const char* buyColour;
        const char* sellColour;
        QColor side_;
    };
    const Case cases[] = {
        {0, "$000000FF", "$00FF0000", red},  // buy
        {1, "$000000FF", "$00FF0000", blue},  // sell
        {0, "clRed", "clBlue", red},           // colours by name
        {1, "", "", green},                    // the scheme names none
        {0, "reddish", "", green},             // not a colour
        {2, "$000000FF", "$00FF0000", green},  // neither side
    };
    for (const Case& c : cases) {
        store.StoreIniValue("Night", "coBuyColorFground", c.buyColour);
        store.StoreIniValue("Night", "coSellColorFground", c.sellColour);
        TzubOrder* o1 = list.getOrderByOrderNum("O1");
        o1->side = c.side;
        TTradeMoveForm form;
        form.SetSourceOrder(o1);
        form.show();
        const std::string name = std::to_string(c.side) + " " + c.buyColour + "/" + c.sellColour;
        EXPECT_TRUE(drawnIn(form.findChild<QLabel*>("lbAcct"), green)) << name;
        auto* side = form.findChild<QLabel*>("lbSide");
        EXPECT_TRUE(drawnIn(side, c.side_)) << name;
        for (const QColor& other : {green, red, blue, black})
            if (other != c.side_)
                EXPECT_FALSE(drawnIn(side, other)) << name << " " << other.name().toStdString();
        const QImage box = form.OrdNumListBox->grab().toImage();
        EXPECT_EQ(box.pixelColor(box.width() / 2, box.height() / 2), QColor(0x80, 0x40, 0x20)) << name;
    }
    store.StoreIniValue("Night", "coBuyColorFground", "");
    store.StoreIniValue("Night", "coSellColorFground", "");
    store.StoreIniValue("Preference", "Color", "");
}

TEST_F(CommandFixture, TradeMovementOffersTheOrdersWithRoom) {
    TMarketStatusControl markets;
    TMarketStatusControl::SetInstance(&markets);
    auto market = std::make_unique<TMarketStatusObj>();
    market->Market = "HKEX";
    market->Status = 1;
    TMarketStatusObj* hkex = markets.Markets.Add("HKEX", std::move(market));
    TzubOrder* o1 = list.getOrderByOrderNum("O1");
    o1->orderSource = "B";
    auto target = [&](const QString& no, double queued, int shortSell) {
        TzubOrder* t = order(no, 0, 1);
        t->flags1 = 0x1;
        t->orderSource = "B";
        t->exchange = "HKEX";
        t->qty = 2000;
        t->shortSell = shortSell;
        if (queued > 0) {
            auto e = std::make_unique<TexchOrder>();
            e->orderNo = no + "E";
            e->zubOrderNo = no;
            e->status = 1;
            e->qty = queued;
            list.AddExchOrder(std::move(e));
        }
        return t;
    };
    target("W1", 1500, 0);   // room 500 while the market trades, 2000 once it is closed
    target("W2", 0, 1);      // a short sell: never mixed with a plain order here
    target("W3", 0, 0)->account = "OTHER";
    view.FTradeMoveEnabled = true;
    view.SetTradeMoveSources("B");
    view.SetTradeMoveTargets("B");
    view.DisplayAll(&list);

    struct Case {
        int marketStatus;
        QStringList offered;
    };
    for (const Case& c : {Case{1, {}}, Case{2, {"W1"}}}) {
        hkex->Status = c.marketStatus;
        TTradeMoveForm form;
        form.SetMoveInSources({"B"});
        form.SetSourceOrder(o1);
        QStringList offered;
        for (int i = 0; i < form.OrdNumListBox->count(); ++i)
            offered << form.OrdNumListBox->item(i)->text();
        EXPECT_EQ(offered, c.offered) << c.marketStatus;
        EXPECT_FALSE(form.TradeMoveBtn->isEnabled());
    }

    // From the menu: picking the order and confirming hands both numbers on.
    QStringList moves;
    view.OnTradeMove = [&](TOrderBookBaseView*, const QString& from, const QString& to) { moves << from + ">" + to; };
    clickOrder("O1");
    view.UpdatePopupMenu();
    EXPECT_TRUE(view.MenuItem("TradeMove")->isVisible());
    KX2SetModalHook([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("OrdNumListBox");
        list->setCurrentRow(0);
        QTest::mouseClick(d.findChild<QPushButton*>("TradeMoveBtn"), Qt::LeftButton);
        return d.result();
    });
    trigger("TradeMove");
    KX2SetModalHook(nullptr);
    EXPECT_EQ(moves, QStringList{"O1>W1"});
    // A working order is no source.
    clickOrder("W1");
    view.UpdatePopupMenu();
    EXPECT_FALSE(view.MenuItem("TradeMove")->isVisible());
    TMarketStatusControl::SetInstance(nullptr);
}

// A request list that only knows one user group.
struct DeskGroupRequests : kx2test::GroupRequests {
    DeskGroupRequests() : GroupRequests("[DESK]", "T1,T2") {}
};

TEST_F(CommandFixture, TransferToTraderMakesTheChosenTraderTheDealer) {
    DeskGroupRequests requests;
    TZUBReqOrderBaseList::SetInstance(&requests);
    env.session->grant({"Trader", "Sales"});
    view.FOrderRequestMode = true;
    TzubOrder* s1 = list.getOrderByOrderNum("S1");
    s1->extraAttrs = QStringList{"UG=[DESK]", "DLR=T1"};
    QStringList lines;
    view.OnSendCommand = [&](TOrderBookBaseView*, const QByteArray& line) { lines.append(line); };
    clickOrder("S1");
    view.UpdatePopupMenu();
    EXPECT_TRUE(view.MenuItem("TransferToTrader")->isVisible());
    QString pick;
    QStringList offered;
    KX2SetModalHook([&](QDialog& d) {
        auto* box = d.findChild<QComboBox*>("cmbTrader");
        offered.clear();
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        box->setCurrentText(pick);
        QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        return d.result();
    });
    // The order's own dealer changes nothing.
    pick = "T1";
    trigger("TransferToTrader");
    EXPECT_EQ(offered, (QStringList{"T1", "T2"}));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(sent.isEmpty());
    pick = "T2";
    clickOrder("S1");
    trigger("TransferToTrader");
    KX2SetModalHook(nullptr);
    EXPECT_EQ(lines, QStringList{"schange|6|S1|485|DLR|486|T2|"});
    EXPECT_EQ(sent, QStringList{"S1:30"});
    // Acknowledged, or without a bracketed group, it is not offered.
    s1->flags1 |= 1 << 18;
    clickOrder("S1");
    view.UpdatePopupMenu();
    EXPECT_FALSE(view.MenuItem("TransferToTrader")->isVisible());
    s1->flags1 &= ~(1 << 18);
    s1->extraAttrs = QStringList{"UG=DESK"};
    view.UpdatePopupMenu();
    EXPECT_FALSE(view.MenuItem("TransferToTrader")->isVisible());
    TZUBReqOrderBaseList::SetInstance(nullptr);
}

// Who may acknowledge an order in order-request mode: a trader who is its dealer, or a
// member of the group its dealer names, as the request list knows the group.
TEST_F(CommandFixture, AcknowledgeRightsFollowTheDealerAndItsGroup) {
    struct Case {
        bool requestMode, trader, listsUser;
        const char* dealer;
        bool may;
    };
    // Rights are only ever added: the cases without the Trader right come first.
    const Case cases[] = {
        {false, false, false, "T9", true},    // outside order-request mode anybody
        {true, false, true, "[DESK]", false},  // not a trader
        {true, true, true, "[DESK]", true},   // the group lists the user
        {true, true, false, "[DESK]", false},
        {true, true, true, "[U1,T2]", false},  // a group name, not a list of users
        {true, true, false, "U1", true},      // the user is the dealer
        {true, true, false, "T9", false},
    };
    TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
    TzubOrder* s1 = list.getOrderByOrderNum("S1");
    for (const Case& c : cases) {
        kx2test::GroupRequests requests("[DESK]", "U1,T2", c.listsUser);
        TZUBReqOrderBaseList::SetInstance(&requests);
        if (c.trader)
            env.session->grant({"Trader"});
        view.FOrderRequestMode = c.requestMode;
        s1->extraAttrs = QStringList{QStringLiteral("DLR=") + c.dealer};
        EXPECT_EQ(view.CanAcknowledge(s1), c.may) << c.dealer << " " << c.listsUser;
        TZUBReqOrderBaseList::SetInstance(nullptr);
    }
    TUserProfile::setInstance(nullptr);
}

TEST_F(CommandFixture, RowBackgroundsBySideAndStatus) {
    view.FCancelRejectBackground = rt::TColor(0x0000FF);
    view.FBuyBackground = rt::TColor(0x00FF00);
    view.FSellBackground = rt::TColor(0xFF0000);
    view.FShortSellBackground = rt::TColor(0x00FFFF);
    list.getOrderByOrderNum("S1")->status = -1;
    list.getOrderByOrderNum("S1")->shortSell = 1;
    list.getOrderByOrderNum("D1")->status = -1;
    list.getOrderByOrderNum("C1")->side = 1;
    struct Case {
        const char* order;
        rt::TColor back;
    };
    const rt::TColor none = rt::TColor(0x123456);
    const Case cases[] = {
        {"D1", rt::TColor(0x0000FF)},  // a rejected buy: the rejected colour
        {"S1", rt::TColor(0x00FFFF)},  // a rejected short sell: the short-sell colour
        {"O1", rt::TColor(0x00FF00)},
        {"C1", none},  // child orders keep the grid's colour unless asked
    };
    view.FChildOrderBackground = false;
    for (const Case& c : cases) {
        rt::TColor back = none;
        view.OrderGridGetNodeAttributes(view.FindOrderNode(c.order), back);
        EXPECT_EQ(back, c.back) << c.order;
    }
    view.FChildOrderBackground = true;
    rt::TColor back = none;
    view.OrderGridGetNodeAttributes(view.FindOrderNode("C1"), back);
    EXPECT_EQ(back, rt::TColor(0xFF0000));
}

TEST_F(CommandFixture, TickAcknowledgeAndActionCells) {
    // A book whose host lets it show the tick and acknowledge columns.
    TOrderBookFlyTreeView view;
    view.FActionColumns = true;
    view.FAckColumns = true;
    view.OnOrderAction = [this](TOrderBookBaseView*, const QString& no, int code) {
        sent.append(no + ":" + QString::number(code));
    };
    view.resize(1000, 400);
    view.show();
    view.SetColNames({"ORDER_NO", "XCXL", "ACKNOWLEDGE", "CHANGE", "QTY"});
    list.getOrderByOrderNum("S1")->orderSource = "B";
    list.getOrderByOrderNum("O1")->flags1 = 1 << 18;
    view.DisplayAll(&list);
    QTest::mouseClick(view.ShowOrderBtn, Qt::LeftButton);
    int clicks = 0;
    auto press = [&](const QString& no, const char* column) {
        const int row = view.OrderGrid->GetRow(view.FindOrderNode(no));
        // Now and then a step aside, so that two presses are never one double click.
        QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, {},
                          view.OrderGrid->CellRect(view.FColumnOrder.indexOf(column), row).center() +
                              QPoint((clicks++ % 2) * 8 - 4, 0));
    };
    // Ticking a parent and its child: the bulk cancel takes the parent alone.
    press("P1", "XCXL");
    press("C1", "XCXL");
    press("S1", "XCXL");
    EXPECT_EQ(view.FindOrderNode("P1")->Cells.value(1), "1");
    auto numbers = [](const QList<TzubOrder*>& orders) {
        QStringList n;
        for (TzubOrder* o : orders)
            n.append(o->zubOrderNo);
        return n;
    };
    EXPECT_EQ(numbers(view.CollectTickedOrders("CXL", true)), (QStringList{"P1", "S1"}));
    EXPECT_EQ(numbers(view.CollectTickedOrders("CXL", false)), (QStringList{"P1", "C1", "S1"}));
    // A ticked row under a folded parent is not collected; clearing unticks the rows.
    QTest::mouseClick(view.ShowParentOrderBtn, Qt::LeftButton);
    EXPECT_EQ(numbers(view.CollectTickedOrders("CXL", false)), (QStringList{"P1", "S1"}));
    view.ClearTicks("CXL");
    EXPECT_EQ(view.FindOrderNode("P1")->Cells.value(1), "0");
    EXPECT_TRUE(view.CollectTickedOrders("CXL", false).isEmpty());

    // ACKNOWLEDGE: an acknowledge-source row reading "0" flips; one reading "1" stays.
    EXPECT_EQ(view.FindOrderNode("O1")->Cells.value(2), "1");
    press("S1", "ACKNOWLEDGE");
    press("O1", "ACKNOWLEDGE");
    EXPECT_EQ(sent, QStringList{"S1:31"});
    sent.clear();

    // An action cell: CHANGE on a fractional order without the amendment dialogs.
    list.getOrderByOrderNum("S1")->flags3 = 1 << 25;
    view.FAmendmentDialogs = false;
    press("S1", "CHANGE");
    press("D1", "CHANGE");
    EXPECT_EQ(sent, QStringList{"D1:6"});
    EXPECT_EQ(messages.count("You can not change fractional trade"), 1);

    // The titles of action columns take the scheme's button colours, those of tick and
    // ACKNOWLEDGE columns its check colour; a ticked box is drawn in the tick colour.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "Night");
    store.StoreIniValue("Night", "ButtonBackColor", "$00404040");
    store.StoreIniValue("Night", "DataColor", "$0000FFFF");
    store.StoreIniValue("Night", "coCheckBackColor", "$00800000");
    store.StoreIniValue("Night", "coCheckTickColor", "$000000FF");
    view.ApplyColorScheme();
    const rt::TTreeGridColumn& tick = view.OrderGrid->Column(view.FColumnOrder.indexOf("XCXL"));
    const rt::TTreeGridColumn& ack = view.OrderGrid->Column(view.FColumnOrder.indexOf("ACKNOWLEDGE"));
    const rt::TTreeGridColumn& change = view.OrderGrid->Column(view.FColumnOrder.indexOf("CHANGE"));
    EXPECT_EQ(tick.TitleColor, rt::TColor(0x800000));
    EXPECT_EQ(ack.TitleColor, rt::TColor(0x800000));
    EXPECT_EQ(change.TitleColor, rt::TColor(0x404040));
    EXPECT_EQ(change.TitleFontColor, rt::TColor(0x00FFFF));
    EXPECT_EQ(view.OrderGrid->Column(view.FColumnOrder.indexOf("QTY")).TitleColor, rt::clNone);
    press("S1", "XCXL");
    view.OrderGrid->SetSelection(nullptr);
    view.OrderGrid->ClearSelection();
    const QImage shown = view.OrderGrid->viewport()->grab().toImage();
    auto cellHas = [&](const QString& no, const char* column, const QColor& colour) {
        const QRect r = view.OrderGrid->CellRect(view.FColumnOrder.indexOf(column),
                                                 view.OrderGrid->GetRow(view.FindOrderNode(no)));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shown.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    const QColor red(0xFF, 0, 0);
    EXPECT_TRUE(cellHas("S1", "XCXL", red));
    EXPECT_FALSE(cellHas("O1", "XCXL", red));
    EXPECT_TRUE(cellHas("O1", "ACKNOWLEDGE", red));  // acknowledged
    store.StoreIniValue("Preference", "Color", "");
}

// A press while changes wait for the refresh meets the rows the refresh would show.
TEST_F(CommandFixture, APressDuringAWaitingUpdateMeetsTheRowsAsTheyAre) {
    TzubOrder* x1 = order("X1", 1, 1);
    view.OrderChanged(x1);
    ASSERT_GT(view.OrderGrid->UpdateCount(), 0);
    // New rows come first: the first row is X1 once the update is closed.
    QTest::mouseClick(view.OrderGrid->viewport(), Qt::LeftButton, {},
                      view.OrderGrid->CellRect(1, view.OrderGrid->FixedRows()).center());
    EXPECT_EQ(view.OrderGrid->UpdateCount(), 0);
    ASSERT_EQ(view.CollectSelection().size(), 1);
    EXPECT_EQ(view.CollectSelection().first()->zubOrderNo, "X1");
    // The refresh that follows has nothing left to close.
    view.RefreshTick();
    EXPECT_EQ(view.OrderGrid->UpdateCount(), 0);
}

TEST_F(CommandFixture, FillHintFollowsTheMouseAndWidthsRestore) {
    view.SetColNames({"ORDER_NO", "QTY", "PRICE"});
    view.DisplayAll(&list);
    int lines = 0;
    EXPECT_EQ(view.BuildFillSummary(list.getOrderByOrderNum("O1"), lines),
              "A1\r\n00005\r\n10 @ 1,000    \r\n\r\n");
    EXPECT_EQ(lines, 4);
    EXPECT_TRUE(view.BuildFillSummary(list.getOrderByOrderNum("S1"), lines).isEmpty());

    const int row = view.OrderGrid->GetRow(view.FindOrderNode("O1"));
    auto hover = [&](int column) {
        QTest::mouseMove(view.OrderGrid->viewport(), view.OrderGrid->CellRect(column, row).center());
        view.HintTimerTick();  // the timer's second, without waiting for it
    };
    view.FHintColumn = "PRICE";
    hover(1);
    EXPECT_FALSE(view.FHintWindow->isVisible());
    hover(2);
    EXPECT_TRUE(view.FHintWindow->isVisible());
    EXPECT_TRUE(view.FHintWindow->text().contains("10 @ 1,000"));
    view.StopHint();
    EXPECT_FALSE(view.FHintWindow->isVisible());

    // Saved widths beyond the columns are cut; a bad entry stops with a message.
    view.SetColWidth({"90", "80", "70", "60", "50"});
    EXPECT_EQ(view.GetColWidth(), (QStringList{"90", "80", "70"}));
    view.SetColWidth({"55", "x", "65"});
    EXPECT_EQ(view.GetColWidth(), (QStringList{"55", "80", "70"}));
    EXPECT_EQ(messages.last(),
              "setColWidth in OrderBookFlyTreeView.pas: setColwidth Error, string cannot convert to integer");
}

// The dialog wears the user's scheme: the form's back colour, the boxes' inactive entry
// colour behind their text, as drawn.
TEST(CommissionDialog, TheBoxesAndTheFormTakeTheSchemesColours) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "Night");
    store.StoreIniValue("Night", "BackColor", "$00402010");
    store.StoreIniValue("Night", "coEntryInactiveBground", "$00204080");
    store.StoreIniValue("Night", "DataColor", "$0000FFFF");
    TCommissionFrm form;
    form.show();
    const QImage whole = form.grab().toImage();
    EXPECT_EQ(whole.pixelColor(3, 3), QColor(0x10, 0x20, 0x40));
    for (QLineEdit* box : {form.eAccount, form.mcomm, form.mtfee}) {
        const QImage drawn = box->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(4, drawn.height() / 2), QColor(0x80, 0x40, 0x20)) << box->objectName().toStdString();
    }
    store.StoreIniValue("Preference", "Color", "");
}

// Amendment History in the user's scheme: header and cells drawn in their colours; the dark
// and day schemes draw their own grid lines, any other keeps the standard ones.
TEST(AmendmentHistoryDialog, TheGridTakesTheSchemesColoursAndLines) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (const char* scheme : {"BlackStyleColor", "Night"}) {
        SCOPED_TRACE(scheme);
        store.StoreIniValue("Preference", "Color", scheme);
        store.StoreIniValue(scheme, "TitleBackColor", "$00402010");
        store.StoreIniValue(scheme, "GridBackColor", "$00204080");
        store.StoreIniValue(scheme, "coHorzLineColor", "$0000FF00");
        TAmendmentHistoryFrm form;
        form.show();
        const QImage drawn = form.StringAlignGrid1->grab().toImage();
        const QRect header = form.StringAlignGrid1->CellRect(4, 0);
        const QRect data = form.StringAlignGrid1->CellRect(4, 1);
        EXPECT_EQ(drawn.pixelColor(header.right() - 3, header.center().y()), QColor(0x10, 0x20, 0x40));
        EXPECT_EQ(drawn.pixelColor(data.right() - 3, data.center().y()), QColor(0x80, 0x40, 0x20));
        const bool own = std::string(scheme) == "BlackStyleColor";
        EXPECT_EQ(form.StringAlignGrid1->HorzLineColor() == rt::TColor(0x0000FF00), own);
    }
    store.StoreIniValue("Preference", "Color", "");
    // Captions and figures whole, a long price with its stop price too.
    TAmendmentList list;
    auto row = std::make_unique<TAmendmentData>();
    row->UserNo = "DEMO";
    row->Action = "CHANGE";
    row->LimitPrice = 1234567.5;
    row->Price1 = 1234567.25;
    row->Quantity = 1234567;
    row->TimeStamp = "2024-01-02 10:46:00";
    list.Add(std::move(row));
    TAmendmentHistoryFrm form;
    form.ShowAmendments(list);
    for (int c = 0; c < 5; ++c)
        EXPECT_GE(form.StringAlignGrid1->ColWidths(c), form.StringAlignGrid1->ContentWidth(c)) << c;
}

// The totals count an order in a currency at that currency's rate and follow the rate when
// it moves; an order without a currency counts as it is. The window wears the scheme.
TEST(FilledShareWindow, AmountsInACurrencyFollowItsRate) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "Night");
    store.StoreIniValue("Night", "GridBackColor", "$00204080");
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    TzubOrder buy, sell;
    buy.side = 0;
    buy.fillQty = 1000;
    buy.avgPrice = 10;
    sell.side = 1;
    sell.fillQty = 100;
    sell.avgPrice = 10;
    sell.currency = "USD";
    auto totals = std::make_unique<TTFilledShare>();
    totals->FAmountPrecision = 0;
    totals->OnCollectOrders = [&](bool) { return QList<TzubOrder*>{&buy, &sell}; };
    const auto amounts = [&] {
        QStringList cells;
        for (int c = 4; c < 8; ++c)
            cells << totals->FilledShareGrid->Cells(c, 1);
        return cells;
    };
    totals->RefreshTotals();
    EXPECT_EQ(amounts(), (QStringList{"-10,000", "7,800", "-2,200", "17,800"}));
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.7);
    EXPECT_EQ(amounts(), (QStringList{"-10,000", "7,700", "-2,300", "17,700"}));
    EXPECT_EQ(totals->FilledShareGrid->Color(), rt::TColor(0x00204080));
    totals.reset();
    TCurrencyProcessor::GetInstance().SetRate("USD", 1);
    store.StoreIniValue("Preference", "Color", "");
}

// The message box and the quick search wear the user's scheme: the back colour and the
// edit's inactive entry colour, as drawn.
TEST(InputBoxDialog, TheBoxTakesTheSchemesColours) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "Night");
    store.StoreIniValue("Night", "BackColor", "$00402010");
    store.StoreIniValue("Night", "coEntryInactiveBground", "$00204080");
    QColor form, edit;
    KX2SetModalHook([&](QDialog& d) {
        d.show();
        form = d.grab().toImage().pixelColor(2, d.height() - 3);
        auto* e = d.findChild<QLineEdit*>("Edit");
        const QImage drawn = e->grab().toImage();
        edit = drawn.pixelColor(drawn.width() - 4, drawn.height() / 2);
        return int(QDialog::Rejected);
    });
    QString value;
    int choice = 0;
    EXPECT_FALSE(TZUBInputBox::Create("User Message", "", "hello|", {"Edit Message", "Investor ID"}, value, choice));
    KX2SetModalHook(nullptr);
    EXPECT_EQ(form, QColor(0x10, 0x20, 0x40));
    EXPECT_EQ(edit, QColor(0x80, 0x40, 0x20));
    EXPECT_EQ(value, "hello");
    TQuickSearch search;
    search.show();
    EXPECT_EQ(search.grab().toImage().pixelColor(2, 2), QColor(0x10, 0x20, 0x40));
    const QImage drawn = search.Edit1->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 4, drawn.height() / 2), QColor(0x80, 0x40, 0x20));
    store.StoreIniValue("Preference", "Color", "");
}

TEST_F(CommandFixture, CommissionSummaryAndTotalsDialogs) {
    // Charges as sent, whole numbers with separators from 1000 up; none is "N/A".
    TzubOrder* o1 = list.getOrderByOrderNum("O1");
    o1->setCommission("1234.5");
    o1->setLevy("-1500");
    o1->setTax("999.99");
    o1->setTransactionCost("7");
    clickOrder("O1");
    view.FShowCommission = true;
    view.UpdatePopupMenu();
    ASSERT_TRUE(view.MenuItem("ShowCommission")->isVisible());
    QStringList boxes;
    KX2SetModalHook([&](QDialog& d) {
        for (const char* name : {"mcomm", "mlevy", "mtax", "mstamp", "mtotal", "eqty", "eside"})
            boxes.append(d.findChild<QLineEdit*>(name)->text());
        return int(QDialog::Accepted);
    });
    trigger("ShowCommission");
    EXPECT_EQ(boxes, (QStringList{"1,235", "-1,500", "999.99", "N/A", "7", "1,000", "BUY"}));

    // The account summary: 100 at 10 and 300 at 10.2 are 400 at 10.15.
    auto trade = [this](const QString& no, double qty, double price, int side) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = no;
        t->exchNo = "12345";
        t->account = "A1";
        t->symbol = "00005";
        t->fillQty = qty;
        t->fillPrice = price;
        t->status = 3;
        t->side = side;
        list.AddTrade(std::move(t));
    };
    list.getTradeByTradeNum("T1")->status = 4;
    trade("T2", 100, 10, 0);
    trade("T3", 300, 10.2, 0);
    QStringList rows;
    KX2SetModalHook([&](QDialog& d) {
        auto* grid = d.findChild<rt::TStringGrid*>("AcctGrid");
        for (int r = 1; r < 3; ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells.append(grid->Cells(c, r).trimmed());
            rows.append(cells.join(','));
        }
        // Captions and figures whole, in a big font too; the form holds the columns.
        int width = 0;
        for (int c = 0; c < 5; ++c) {
            EXPECT_GE(grid->ColWidths(c), grid->ContentWidth(c)) << c;
            width += grid->ColWidths(c);
        }
        EXPECT_GE(d.width(), width);
        return int(QDialog::Accepted);
    });
    const QFont before = QApplication::font();
    QFont big = before;
    big.setPointSize(16);
    QApplication::setFont(big);
    trigger("AcctSum");
    QApplication::setFont(before);
    EXPECT_EQ(rows, (QStringList{"A1,00005,Buy,400,10.15", ",,,,"}));
    // Fills that cancel out show no average.
    TAccountSum sum;
    TSummaryData zero;
    zero.Account = "A1";
    sum.ShowSummaryRow(zero, 1);
    EXPECT_EQ(sum.AcctGrid->Cells(4, 1), "");

    // The totals of the shown orders, children left out.
    o1->fillQty = 1000;
    list.getOrderByOrderNum("S1")->fillQty = 600;
    list.getOrderByOrderNum("C2")->fillQty = 500;
    QPointer<TTFilledShare> totals = view.ShowFilledShare();
    QStringList cells;
    for (int c = 0; c < 4; ++c)
        cells.append(totals->FilledShareGrid->Cells(c, 1));
    EXPECT_EQ(cells, (QStringList{"+1,000", "-600", "400", "1,600"}));
    // It opens in the middle of the screen (its layout may add a few pixels when shown).
    const QPoint middle = totals->screen()->availableGeometry().center();
    EXPECT_LE((totals->geometry().center() - middle).manhattanLength(), 20);
    QTest::mouseClick(totals->btnClose, Qt::LeftButton);
    EXPECT_TRUE(kx2test::waitUntil([&] { return totals.isNull(); }));
}

TEST_F(CommandFixture, QuickSearchSelectsEveryShownRowHoldingTheText) {
    list.getOrderByOrderNum("S1")->symbol = "00700";
    view.DisplayAll(&list);
    QTest::mouseClick(view.ShowOrderBtn, Qt::LeftButton);
    QStringList missing;
    KX2SetModalHook([&](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("Edit1");
        QTest::keyClicks(edit, "0005");
        QTest::keyClick(edit, Qt::Key_Return);
        edit->clear();
        QTest::keyClicks(edit, "nothing here");
        QTest::mouseClick(d.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        missing = messages;
        edit->setText("0005");
        QTest::mouseClick(d.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(view.SearchBtn, Qt::LeftButton);
    EXPECT_EQ(missing, QStringList{"No Matching Record."});
    QStringList selected;
    for (TzubOrder* o : view.CollectSelection())
        selected.append(o->zubOrderNo);
    // Every row showing 00005; S1 is of 00700, and child rows leave the symbol to their parent.
    EXPECT_EQ(selected, (QStringList{"D1", "O1", "P1"}));
}

// In symbol mode the typed text becomes a symbol before the search: short numbers padded to
// five digits, then the desk's conversion where one is installed.
TEST(QuickSearchSymbols, TheTypedTextIsPaddedThenConverted) {
    struct Case {
        const char* typed;
        bool converter;
        const char* searched;
    };
    const Case cases[] = {
        {"5", false, "00005"},     {" 0700 ", false, "00700"}, {"12345", false, "12345"},
        {"hsi", false, "HSI"},     {"hsi", true, "HSIF4"},     {"5", true, "00005"},
        {"5a", true, "5A"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TConvertSymbolMgr> map;
        if (c.converter) {
            map = std::make_unique<TConvertSymbolMgr>(QStringLiteral("zubsymboltest.dll"));
            ASSERT_TRUE(map->HasConversion());
        }
        TQuickSearch search;
        search.FSymbolMode = true;
        search.FCallbackMode = true;
        QString searched;
        search.OnSearch = [&](const QString& text) {
            searched = text;
            return true;
        };
        search.show();
        QTest::keyClicks(search.Edit1, QString::fromLatin1(c.typed));
        QTest::keyClick(search.Edit1, Qt::Key_Return);
        EXPECT_EQ(searched, c.searched) << c.typed << " " << c.converter;
        EXPECT_EQ(search.Edit1->text(), c.searched) << c.typed;
    }
}

// The chooser opens in the user's scheme: the lists on the grid's back colour, a selected
// name on the selection colour; as drawn.
TEST(CustomColumnFormTest, TheListsTakeTheSchemesColours) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "Night");
    store.StoreIniValue("Night", "GridBackColor", "$00204080");
    store.StoreIniValue("Night", "coSelectedBground", "$00008000");
    TCustomColForm form("Order Book");
    QColor empty, selected;
    KX2SetModalHook([&](QDialog& d) {
        d.show();
        auto* box = d.findChild<QListWidget*>("CustomColumnListBox");
        box->item(0)->setSelected(true);
        const QImage drawn = box->grab().toImage();
        const QRect first = box->visualItemRect(box->item(0));
        selected = drawn.pixelColor(first.right() - 2, first.center().y());
        empty = drawn.pixelColor(box->width() / 2, box->height() - 6);
        return int(QDialog::Rejected);
    });
    form.Execute("SYMBOL", "ORDER_NO");
    KX2SetModalHook(nullptr);
    EXPECT_EQ(empty, QColor(0x80, 0x40, 0x20));
    EXPECT_EQ(selected, QColor(0, 0x80, 0));
    store.StoreIniValue("Preference", "Color", "");
}

TEST(CustomColumnFormTest, ReservedNamesStayChosenAndComeBackQuoted) {
    TCustomColForm form("Order Book");
    form.SetReservedColumn("ORDER_NO");
    QStringList results;
    form.onCustomColumnEvent = [&](TCustomColumnFormInfo& r) {
        results << r.ChosenColumns << r.AvailableColumns;
    };
    KX2SetModalHook([&](QDialog& d) {
        auto* chosen = form.CustomColumnListBox;
        EXPECT_EQ(chosen->item(0)->text(), "***ORDER_NO");
        EXPECT_EQ(chosen->item(1)->text(), "SYMBOL");
        chosen->item(0)->setSelected(true);
        chosen->item(1)->setSelected(true);
        QTest::mouseClick(form.RightToLeftBtn, Qt::LeftButton);  // only SYMBOL leaves
        EXPECT_EQ(chosen->count(), 1);
        form.DefaultColumnListBox->clearSelection();
        for (int i = 0; i < form.DefaultColumnListBox->count(); ++i)
            form.DefaultColumnListBox->item(i)->setSelected(form.DefaultColumnListBox->item(i)->text() == "QTY");
        QTest::mouseClick(form.LeftToRightBtn, Qt::LeftButton);
        QTest::mouseClick(form.UpBtn, Qt::LeftButton);  // QTY before ORDER_NO
        QTest::mouseClick(form.OKbtn, Qt::LeftButton);
        return d.result();
    });
    form.Execute("PRICE,QTY", "ORDER_NO,SYMBOL");
    KX2SetModalHook(nullptr);
    EXPECT_EQ(results, (QStringList{"\"QTY\",\"ORDER_NO\"", "PRICE,SYMBOL"}));
}

TEST_F(CommandFixture, ChosenColumnsBecomeTheViewsAndKeepTheOrderNumber) {
    view.SetColNames({"ORDER_NO", "SYMBOL", "QTY"});
    KX2SetModalHook([](QDialog& d) {
        auto* form = static_cast<TCustomColForm*>(&d);
        // Take everything away but the price.
        for (int i = 0; i < form->CustomColumnListBox->count(); ++i)
            form->CustomColumnListBox->item(i)->setSelected(true);
        QTest::mouseClick(form->RightToLeftBtn, Qt::LeftButton);
        for (int i = 0; i < form->DefaultColumnListBox->count(); ++i)
            form->DefaultColumnListBox->item(i)->setSelected(form->DefaultColumnListBox->item(i)->text() == "PRICE");
        QTest::mouseClick(form->LeftToRightBtn, Qt::LeftButton);
        QTest::mouseClick(form->OKbtn, Qt::LeftButton);
        return d.result();
    });
    clickOrder("O1");
    view.UpdatePopupMenu();
    ASSERT_TRUE(view.MenuItem("CustomCol")->isVisible());
    trigger("CustomCol");
    EXPECT_EQ(view.GetColNames(), (QStringList{"ORDER_NO", "PRICE"}));
    EXPECT_EQ(messages.last(), "Can not miss the ORDER_NO column!");
    EXPECT_EQ(view.OrderGrid->ColCount(), 2);
    EXPECT_TRUE(view.FindOrderNode("O1")->Cells.value(1).contains("10"));
}

TEST_F(CommandFixture, PostTradesWritesQuotedGuardedCellsAndSaysWhetherItDid) {
    kx2test::TempDir dir;
    int asked = 0;
    QString answer = dir.filePath("trades.csv");
    auto previous = rt::setSaveDialogHook([&](const rt::SaveDialogRequest& r) {
        ++asked;
        EXPECT_TRUE(r.fileName.startsWith("POSTTRADE-")) << r.fileName.toStdString();
        return answer;
    });
    // No trades: no dialog.
    clickOrder("S1");
    EXPECT_FALSE(view.PostTrades());
    EXPECT_EQ(asked, 0);
    // A remark that a spreadsheet would run, and a quote.
    list.getOrderByOrderNum("O1")->message = "=HYPERLINK(\"x\")";
    clickOrder("O1");
    EXPECT_TRUE(view.PostTrades());
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("\"Order No\",\"Account\""));
    EXPECT_TRUE(lines[1].startsWith("\"O1\",\"A1\",\"00005\""));
    EXPECT_TRUE(lines[1].endsWith(",\"T1\",\"\t=HYPERLINK(\"\"x\"\")\"")) << lines[1].toStdString();
    // Cancelled, or a file that cannot be written: false.
    answer.clear();
    EXPECT_FALSE(view.PostTrades());
    answer = dir.filePath("no/such/folder/t.csv");
    EXPECT_FALSE(view.PostTrades());
    EXPECT_EQ(messages.last(), "Can not open file!");
    rt::setSaveDialogHook(previous);
}

TEST_F(CommandFixture, ApprovalItemsFollowTheSelectedOrdersAllowedCodes) {
    view.FActionBtnByStatus = true;
    struct Case {
        const char* order;
        QSet<int> allowed;
        bool approve, customInfo;
    };
    const Case cases[] = {
        {"O1", {57, 58}, true, false},
        {"O1", {57}, false, false},  // both codes or neither item
        {"O1", {66}, false, true},
        {"ZZ", {57, 58, 66}, false, false},  // no such row: nothing allowed
    };
    for (const Case& c : cases) {
        view.ApplyActionMask(c.order, c.allowed);
        EXPECT_EQ(view.MenuItem("ApproveOrd")->isVisible(), c.approve) << c.order;
        EXPECT_EQ(view.MenuItem("RejectOrd")->isVisible(), c.approve) << c.order;
        EXPECT_EQ(view.MenuItem("Editcustominfo")->isVisible(), c.customInfo) << c.order;
        EXPECT_FALSE(view.MenuItem("OrderWork")->isVisible());
    }
    // A selection taken away leaves nothing to approve.
    env.session->grant({"OECustomInfo"});
    clickOrder("O1");
    view.ApplyActionMask("O1", {57, 58});
    ASSERT_TRUE(view.MenuItem("ApproveOrd")->isVisible());
    view.OrderGrid->ClearSelection();
    for (const char* item : {"ApproveOrd", "RejectOrd", "Editcustominfo"})
        EXPECT_FALSE(view.MenuItem(item)->isVisible()) << item;

    // The approval history is offered for an order that has one, the manual trade routing
    // for an order that asks for it when the user may route.
    auto offered = [&](const char* item) { return view.MenuItem(item)->isVisible(); };
    clickOrder("O1");
    EXPECT_FALSE(offered("ApproveHistory"));
    EXPECT_FALSE(offered("ManualTradeRouting1"));
    auto record = std::make_unique<TzubOrder>();
    record->zubOrderNo = "O1";
    record->orderNo = "AP1";
    list.ApprovalTable("O1", true)->AddItem("AP1", record.release());
    list.getOrderByOrderNum("O1")->instruction = 0xA0020;
    clickOrder("S1");
    clickOrder("O1");
    EXPECT_TRUE(offered("ApproveHistory"));
    EXPECT_FALSE(offered("ManualTradeRouting1"));  // without the right
    env.session->grant({"ORDMTRoute"});
    clickOrder("S1");
    EXPECT_FALSE(offered("ApproveHistory"));
    clickOrder("O1");
    EXPECT_TRUE(offered("ManualTradeRouting1"));
    QTest::mouseClick(view.ShowExchBtn, Qt::LeftButton);
    click(view.FindExchangeNode("12345"));
    EXPECT_FALSE(offered("ApproveHistory"));
    EXPECT_FALSE(offered("ManualTradeRouting1"));
}

}  // namespace

// Under the grid: the level buttons at the left, the filter bar, then the action buttons,
// which act on the selected order; Activate or Inactivate as the order allows, none of them
// on a template order, and none at all in a view whose book carries the buttons.
TEST_F(CommandFixture, TheViewsOwnButtonsSitUnderTheGridAndFollowTheSelection) {
    QWidget* panel1 = view.findChild<QWidget*>("Panel1");
    QWidget* panel3 = view.findChild<QWidget*>("Panel3");
    QWidget* panel4 = view.findChild<QWidget*>("Panel4");
    QWidget* panel5 = view.findChild<QWidget*>("Panel5");
    ASSERT_TRUE(panel1 && panel3 && panel4 && panel5);
    for (QWidget* panel : {panel3, panel4, panel5})
        EXPECT_EQ(panel->parentWidget(), panel1);
    EXPECT_LT(panel5->x(), panel4->x());
    EXPECT_LT(panel4->x(), panel3->x());
    for (QWidget* w : std::initializer_list<QWidget*>{view.SearchBtn, view.ShowParentOrderBtn, view.ShowOrderBtn,
                                                      view.ShowExchBtn, view.ShowTradeBtn})
        EXPECT_EQ(w->parentWidget(), panel5) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{view.FilterFieldName, view.FilterFieldState, view.FilterFieldValue,
                                                      view.GoFilterBtn, view.ClearAllFilterBtn, view.MoreBtn,
                                                      view.btnSTAT, view.lbFilterText, view.cbAll, view.bAll})
        EXPECT_EQ(w->parentWidget(), panel4) << w->objectName().toStdString();
    for (QPushButton* b : view.ActionButtons())
        EXPECT_EQ(b->parentWidget(), panel3) << b->objectName().toStdString();
    EXPECT_EQ(view.BookUnBookBtn->parentWidget(), panel3);
    // Split, Allocate and BOOK/UNBOOK wait until something shows them.
    for (QPushButton* b : {view.SplitBtn, view.AllocateBtn, view.BookUnBookBtn})
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();

    QSet<int> allowed;
    view.OnCheckOrderAction = [&](TOrderBookBaseView*, TzubOrder*, int code) { return allowed.contains(code); };
    struct Case {
        QSet<int> allowed;
        bool activate, inactivate;
    };
    const Case cases[] = {{{8, 1}, true, false}, {{1}, false, true}, {{}, false, false}};
    for (const Case& c : cases) {
        allowed = c.allowed;
        view.OrderGrid->ClearSelection();
        clickOrder("S1");
        EXPECT_EQ(view.ActiveBtn->isVisible(), c.activate);
        EXPECT_EQ(view.InacBtn->isVisible(), c.inactivate);
    }
    // Two rows: neither.
    allowed = {8, 1};
    clickOrder("O1", Qt::ControlModifier);
    EXPECT_FALSE(view.ActiveBtn->isVisible());
    EXPECT_FALSE(view.InacBtn->isVisible());

    // A click sends the order's code.
    view.OrderGrid->ClearSelection();
    clickOrder("S1");
    sent.clear();
    QTest::mouseClick(view.CancelBtn, Qt::LeftButton);
    QTest::mouseClick(view.ChangeBtn, Qt::LeftButton);
    EXPECT_EQ(sent, (QStringList{"S1:7", "S1:6"}));

    // A template order hides the buttons that would act on it.
    TzubOrder* pattern = order("TM1", 0, 1);
    pattern->setWaveId("template");
    view.DisplayAll(&list);
    clickOrder("TM1");
    for (QPushButton* b : view.ActionButtons())
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();

    // View-only: they stay hidden whatever the order allows.
    for (QPushButton* b : {view.CancelBtn, view.ChangeBtn})
        b->show();
    view.SetViewOnly(true);
    view.OrderGrid->ClearSelection();
    clickOrder("S1");
    for (QPushButton* b : view.ActionButtons())
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
}

// CLIENT APP "ChangeNCancel" turns the change and cancel of exchange-order rows off when it
// starts with N; the book and the quick pads read it in the one loader, never the other way
// round (a reading copied from elsewhere had N turn it on).
TEST(OrderBookChangeNCancel, OnlyAValueStartingWithNTurnsExchangeRowActionsOff) {
    ordertest::OrderEnvironment env;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString before = store.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ChangeNCancel"));
    for (const auto& [value, on] : std::initializer_list<std::pair<const char*, bool>>{
             {"N", false}, {"no", false}, {"Y", true}, {"", true}}) {
        store.StoreIniValue("Preference", "ChangeNCancel", value);
        TOrderBookFlyTreeView view;
        EXPECT_EQ(view.FChangeNCancel, on) << value;
    }
    store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("ChangeNCancel"), before);
}
