#include "eButton.h"
#include "AccountTestSupport.h"
#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "BookOrders.h"
#include "eButton.h"
#include "Kx2OrderUtils.h"
#include "GroupRequests.h"
#include "UserProfile.h"
#include "FennickSet.h"
#include "eButton.h"
#include "FilterControl.h"
#include "FrozenClock.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderBookFrm.h"
#include "AcctEdit.h"
#include "MarketViewSupport.h"
#include "MultiFilter.h"
#include "OrderBookInfo.h"
#include "SymbolHistoryEdit.h"
#include "OrderBookFlyTreeView.h"
#include "OrderEnvironment.h"
#include "exchOrder.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"
#include "rtLanguageModule.h"
#include "MdsSimulator.h"
#include "PriceClass.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "subItem.h"
#include "rtStringList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QMenu>
#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The demo day in small: a parent work order with two children (the first child listed
// before its parent), an order with an exchange order and a fill, a cancelled order with a
// fill, an inactive order far from the market, a hidden order and a sell order.
struct BookFixture : ::testing::Test {
    BookFixture() {
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        store.StoreIniValue("Preference", "ORDERBOOKBUYPADSPACE", "3");
        store.StoreIniValue("Preference", "ORDERBOOKCOLUMN",
                            "ORDER_NO,ACCOUNT,SYMBOL,SIDE,QTY,PRICE,FILL_QTY,FILL_PRICE,STATUS,"
                            "REMARK(S)");
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        child("C1", "P1", 1);
        order("P1", 0, 1)->flags1 = 0x10000000;
        child("C2", "P1", 5);
        TzubOrder* filled = order("O1", 0, 2);
        filled->fillQty = 400;
        exch("E1", "O1", 2);
        trade("T1", "E1", 400);
        TzubOrder* pc = order("O2", 0, 4);
        pc->fillQty = 100;
        TzubOrder* inactive = order("O3", 1, 5);
        inactive->message = "Price is over market by 60%";
        order("O4", 0, 1)->flags3 = 0x400000;
        order("O5", 1, 1)->symbol = "00700";
        // The list links the work orders as the server announces them.
        TzubOrder* p1 = list.getOrderByOrderNum("P1");
        p1->AddChildWorkOrder(list.getOrderByOrderNum("C1"));
        p1->AddChildWorkOrder(list.getOrderByOrderNum("C2"));
        filled->fillQty = 400;
    }
    ~BookFixture() override { TZUBOrderList::setInstance(nullptr); }

    TzubOrder* order(const QString& no, int side, int status) {
        return list.AddOrder(kx2test::bookOrder(no, side, status));
    }
    TzubOrder* child(const QString& no, const QString& parent, int status) {
        TzubOrder* c = order(no, 0, status);
        c->flags1 = 0x20000000;
        c->setBasketId(parent);
        return c;
    }
    TexchOrder* exch(const QString& no, const QString& orderNo, int status) {
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = no;
        e->zubOrderNo = orderNo;
        e->symbol = "00005";
        e->status = status;
        e->qty = 1000;
        e->side = 0;
        return list.AddExchOrder(std::move(e));
    }
    TzubTrade* trade(const QString& no, const QString& exchNo, double qty) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = no;
        t->exchNo = exchNo;
        t->symbol = "00005";
        t->fillQty = qty;
        t->fillPrice = 10;
        t->status = 3;
        return list.AddTrade(std::move(t));
    }
    std::unique_ptr<TOrderBookFlyTreeView> makeView() {
        auto v = std::make_unique<TOrderBookFlyTreeView>();
        v->FStatusColors.insert("PC", "clFuchsia");
        v->FStatusColors.insert("Inac", "clGray");
        v->FStatusColors.insert("InacOver50", "clMaroon");
        v->resize(1000, 400);
        v->show();
        return v;
    }
    QString cell(TOrderBookFlyTreeView& v, const QString& orderNo, const QString& column) {
        TOrderBookNode* n = v.FindOrderNode(orderNo);
        return n ? n->Cells.value(v.IndexOfColumn(column)) : QString("<no row>");
    }
    // The text behind the row's colour tag.
    static QString plain(const QString& cell) {
        return cell.startsWith("<Color=") ? cell.mid(cell.indexOf('>') + 1) : cell;
    }
    bool shown(TOrderBookFlyTreeView& v, const QString& orderNo) {
        TOrderBookNode* n = v.FindOrderNode(orderNo);
        return n && !n->Hidden;
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
};

TEST_F(BookFixture, RowsChildrenColoursAndPads) {
    auto view = makeView();
    view->DisplayAll(&list);
    // The child listed before its parent sits under the parent all the same.
    TOrderBookNode* parent = view->FindOrderNode("P1");
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(view->FindOrderNode("C1"), nullptr);
    EXPECT_EQ(view->FindOrderNode("C1")->Parent, parent);
    EXPECT_EQ(view->FindOrderNode("C2")->Parent, parent);
    // The hidden order gets no row; the exchange order and trade are child rows.
    EXPECT_EQ(view->FindOrderNode("O4"), nullptr);
    TOrderBookNode* e1 = view->FindExchangeNode("E1");
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ(e1->Parent, view->FindOrderNode("O1"));
    EXPECT_EQ(e1->Caption, "EXCH - E1");
    ASSERT_NE(view->FindTradeNode("T1"), nullptr);
    EXPECT_EQ(view->FindTradeNode("T1")->Caption, "TRADE - T1");
    // Orders come folded: one grid row per order, details on expanding.
    const int folded = view->OrderGrid->RowCount();
    view->OrderGrid->Expand(view->FindOrderNode("O1"), true);
    EXPECT_EQ(view->OrderGrid->RowCount(), folded + 1);

    // Colours and cells.
    EXPECT_TRUE(cell(*view, "O2", "STATUS").startsWith("<Color=clFuchsia>"));
    EXPECT_TRUE(cell(*view, "O3", "STATUS").startsWith("<Color=clMaroon>"));
    // The parent takes the inactive colour of its inactive child.
    EXPECT_TRUE(cell(*view, "P1", "STATUS").startsWith("<Color=clGray>"));
    // Buy sides are padded with three blanks, sell sides not.
    EXPECT_EQ(plain(cell(*view, "O1", "SIDE")), "   " + list.getOrderByOrderNum("O1")->GetBuySellText());
    EXPECT_EQ(plain(cell(*view, "O5", "SIDE")), list.getOrderByOrderNum("O5")->GetBuySellText());
    EXPECT_EQ(cell(*view, "P1", "FILL_QTY"), "<Color=clGray>");  // no fill: the tag alone
    EXPECT_FALSE(cell(*view, "O1", "FILL_QTY").isEmpty());
    // A child shows no symbol or account of its own.
    EXPECT_EQ(plain(cell(*view, "C1", "SYMBOL")), "");
    // The column list follows ORDERBOOKCOLUMN, "REMARK(S)" admitting the remark column.
    EXPECT_EQ(view->GetColNames(),
              QStringList({"ORDER_NO", "ACCOUNT", "SYMBOL", "SIDE", "QTY", "PRICE", "FILL_QTY",
                           "FILL_PRICE", "STATUS", "REMARKS(S)"}));
    EXPECT_TRUE(view->FLoaded);
}

TEST_F(BookFixture, PrintScreensSavesTheShownRows) {
    auto view = makeView();
    view->DisplayAll(&list);
    const QString csv = env.dir.filePath("book.csv");
    ASSERT_TRUE(view->PrintScreens(csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("ORDER_NO,ACCOUNT,SYMBOL"));
    EXPECT_TRUE(text.contains("\"\tO1\",\"\tA1\",\"\t00005\""));
    EXPECT_FALSE(text.contains("<Color="));
    EXPECT_FALSE(view->PrintScreens(env.dir.filePath("no/such/folder/book.htm")));
}

TEST_F(BookFixture, ServerTextThatLooksLikeATagIsDrawnLiterally) {
    list.getOrderByOrderNum("O5")->message = "<Color=clRed>[A]abc";
    auto view = makeView();
    view->FStatusColors.clear();
    view->DisplayAll(&list);
    const QString remark = cell(*view, "O5", "REMARKS(S)");
    // The view's own tag comes first, so the grid takes that one and shows the rest.
    EXPECT_TRUE(remark.startsWith("<Color=clWindowText><Color=clRed>")) << remark.toStdString();
}

// A remark's own tags read in the user's language; what they carry (a master's or dealer's
// name, an amount) and the text the servers sent stay as they are.
TEST(OrderRemarkText, TagsReadInTheLanguageOfTheModuleAndValuesStay) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 3076));
    const struct {
        const char* remark;
        const char* shown;
    } cases[] = {
        {"Work;", "處理中;"},
        {"Manual;ManuTrd;", "手動;手動成交;"},
        {"SS;Fractional Trade;", "沽空;碎股交易;"},
        {"Added by master:MASTER;", "由主戶口加入:MASTER;"},
        {"Work;Dealer=DEMO;", "處理中;交易員=DEMO;"},
        {"Trailing Stop Limit:Amount=5,Offset=1;", "追蹤止蝕限價盤:金額=5,偏離=1;"},
        {"call back at 3pm", "call back at 3pm"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarketViewSupport::remarkText(QString::fromUtf8(c.remark)), QString::fromUtf8(c.shown))
            << c.remark;
    rt::resetResourceModule();
    EXPECT_EQ(MarketViewSupport::remarkText(QStringLiteral("Work;Dealer=DEMO;")),
              QStringLiteral("Work;Dealer=DEMO;"));
}

TEST_F(BookFixture, StatusBoxesPresetsAndQuickFilter) {
    auto view = makeView();
    view->DisplayAll(&list);
    int loads = 0;
    QObject::connect(view.get(), &TOrderBookFlyTreeView::RowsChanged, [&] { ++loads; });
    // A click on the label toggles the box, which filters once.
    QTest::mouseClick(view->StatusLabel("PCBox"), Qt::LeftButton);
    EXPECT_FALSE(view->StatusBox("PCBox")->isChecked());
    EXPECT_FALSE(shown(*view, "O2"));
    EXPECT_EQ(loads, 2);  // the reload and its repaint
    EXPECT_FALSE(view->cbAll->isChecked());

    view->FilterComp();
    EXPECT_TRUE(view->StatusBox("CompBox")->isChecked());
    EXPECT_TRUE(view->StatusBox("PCBox")->isChecked());
    EXPECT_FALSE(view->StatusBox("PendBox")->isChecked());
    EXPECT_TRUE(shown(*view, "O2"));
    EXPECT_FALSE(shown(*view, "O5"));
    view->FilterAll();
    EXPECT_TRUE(view->cbAll->isChecked());

    // "5" on SYMBOL finds 00005, not 00700.
    view->FilterFieldName->setCurrentIndex(0);
    view->FilterFieldValue->setText("5");
    QTest::keyClick(view->FilterFieldValue, Qt::Key_Return);
    EXPECT_TRUE(shown(*view, "O1"));
    EXPECT_FALSE(shown(*view, "O5"));
    EXPECT_EQ(view->Filter()->FValue, "00005");
    QTest::mouseClick(view->ClearAllFilterBtn, Qt::LeftButton);
    EXPECT_TRUE(shown(*view, "O5"));
}

TEST_F(BookFixture, MultiFilterApplyByEnterShowsTheExpressionAndClearEndsIt) {
    auto view = makeView();
    view->DisplayAll(&list);
    view->OnShowMultiFilter = [](TMultiFilterFrm* dialog) {
        dialog->edSymbol->setSymbol("00700");
        dialog->edAccount->setText("a1, b2");
        QTest::keyClick(dialog->edUser, Qt::Key_Return);
    };
    QTest::mouseClick(view->MoreBtn, Qt::LeftButton);
    EXPECT_TRUE(view->Filter()->FMultiFilterOn);
    // A value with a blank stays one condition; the account field takes upper case.
    EXPECT_EQ(view->Filter()->FConditions, QStringList({"RAccount=A1~ B2", "RSymbol=00700"}));
    EXPECT_TRUE(view->lbFilterText->isVisibleTo(view.get()));
    EXPECT_EQ(view->lbFilterText->text(), "[=]A1, B2,00700,");
    EXPECT_TRUE(shown(*view, "O5"));
    EXPECT_FALSE(shown(*view, "O1"));

    view->OnShowMultiFilter = [](TMultiFilterFrm* dialog) {
        QTest::mouseClick(dialog->bClear, Qt::LeftButton);
    };
    QTest::mouseClick(view->MoreBtn, Qt::LeftButton);
    EXPECT_FALSE(view->Filter()->FMultiFilterOn);
    EXPECT_FALSE(view->lbFilterText->isVisibleTo(view.get()));
    EXPECT_TRUE(shown(*view, "O1"));
}

TEST_F(BookFixture, SourceBoxesShowTheTickedSourcesAndComeBackWithTheFilterText) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // Six texts, one repeated: four boxes, each text once.
    store.StoreIniValue("Preference", "SourceOptionsBox", "W,I,W,B,S,X");
    list.getOrderByOrderNum("O1")->orderSource = "W";
    list.getOrderByOrderNum("O5")->orderSource = "I";
    list.getOrderByOrderNum("O2")->orderSource = "B";
    auto view = makeView();
    view->DisplayAll(&list);
    QStringList captions;
    for (QCheckBox* box : view->FSourceBoxes) {
        captions << box->text();
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_EQ(captions, QStringList({"W", "I", "B", "S"}));
    EXPECT_TRUE(shown(*view, "O2"));

    QTest::mouseClick(view->FSourceBoxes[0], Qt::LeftButton);
    EXPECT_EQ(view->SourceFilter(), "W");
    EXPECT_TRUE(shown(*view, "O1"));
    EXPECT_FALSE(shown(*view, "O5"));
    EXPECT_FALSE(shown(*view, "O2"));
    QTest::mouseClick(view->FSourceBoxes[1], Qt::LeftButton);
    EXPECT_EQ(view->SourceFilter(), "W,I");
    EXPECT_TRUE(shown(*view, "O5"));
    EXPECT_FALSE(shown(*view, "O2"));

    // The stored text ticks the same boxes of a fresh view.
    const QString text = view->Filter()->GetFilterText();
    EXPECT_TRUE(text.contains("\"FilterSource=W,I\"")) << text.toStdString();
    auto restored = makeView();
    restored->DisplayAll(&list);
    restored->SetFilterText(text);
    EXPECT_TRUE(restored->FSourceBoxes[0]->isChecked());
    EXPECT_TRUE(restored->FSourceBoxes[1]->isChecked());
    EXPECT_FALSE(restored->FSourceBoxes[2]->isChecked());
    EXPECT_EQ(restored->SourceFilter(), "W,I");
    EXPECT_FALSE(shown(*restored, "O2"));

    // Without source boxes a stored text's sources are not read back.
    store.StoreIniValue("Preference", "SourceOptionsBox", "");
    auto plainView = makeView();
    plainView->DisplayAll(&list);
    plainView->SetFilterText(text);
    EXPECT_TRUE(plainView->FSourceBoxes.isEmpty());
    EXPECT_EQ(plainView->SourceFilter(), "");
    EXPECT_TRUE(shown(*plainView, "O2"));
}

TEST_F(BookFixture, MultiFilterDialogFieldsReadAndWriteTheConditions) {
    auto view = makeView();
    view->DisplayAll(&list);
    TFilterControl* filter = view->Filter();
    filter->FMultiOperator = "<>";
    filter->SetMultiFilter("RAccount=A1~B2,RSymbol=00700,ROrder_Side=1,RUser=U1");
    TMultiFilterFrm dialog(view.get());
    dialog.SetFilterControl(filter);
    // The conditions fill the fields ("~" back to ","), the operator its box.
    EXPECT_EQ(dialog.cmbResult->currentText(), "<>");
    EXPECT_EQ(dialog.edAccount->text(), "A1,B2");
    EXPECT_EQ(dialog.edSymbol->currentText(), "00700");
    EXPECT_EQ(dialog.edUser->text(), "U1");
    EXPECT_EQ(dialog.cbBuySell->currentText(), "Sell");
    EXPECT_FALSE(dialog.cbBuySell->isEditable());
    EXPECT_FALSE(dialog.cmbResult->isEditable());

    // Typed keys: the symbol field takes upper case, Enter in it applies.
    dialog.show();
    dialog.edSymbol->setFocus();
    dialog.edSymbol->lineEdit()->selectAll();
    QTest::keyClicks(dialog.edSymbol->lineEdit(), "hsi");
    dialog.cbBuySell->setCurrentIndex(2);
    QTest::keyClick(dialog.edSymbol->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(filter->FMultiFilterOn);
    EXPECT_EQ(filter->FMultiOperator, "<>");
    EXPECT_EQ(filter->FConditions, QStringList({"RAccount=A1~B2", "RUser=U1", "RSymbol=HSI"}));
    // Closed, the dialog forgets the filter it edited.
    EXPECT_EQ(dialog.FilterControl(), nullptr);
}

TEST_F(BookFixture, BoardLotDebitAndCreditWaitForTheSymbolsStaticData) {
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ORDERBOOKCOLUMN",
                                                "ORDER_NO,SYMBOL,QTY,BOARD_LOT,DR,CR,PRICE");
    // The statistics' price entries stay off this feed: the process-wide price registry
    // outlives the test's manager.
    struct NoPriceSubscriptions {
        bool saved = TPriceClass::SubscribeEnabled;
        NoPriceSubscriptions() { TPriceClass::SubscribeEnabled = false; }
        ~NoPriceSubscriptions() { TPriceClass::SubscribeEnabled = saved; }
    } noPrices;
    testpeer::MdsSimulator mds{QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    kx2test::connectSimulatedFeed(mds, client, mgr);
    TzubOrder* bought = list.getOrderByOrderNum("O1");
    bought->avgPrice = 10;
    bought->currency = "HKD";
    TzubOrder* sold = list.getOrderByOrderNum("O3");
    sold->fillQty = 200;
    sold->avgPrice = 12;
    sold->currency = "HKD";
    TzubOrder* larger = list.getOrderByOrderNum("O2");  // 100 filled at 100
    larger->avgPrice = 100;
    larger->currency = "HKD";
    TsubItem* item = mgr->SymbolOfStatic("00005", true);
    ASSERT_EQ(item->state, 0);

    // O5 is priced in its symbol's own format: its view waits for that symbol's data too.
    list.getOrderByOrderNum("O5")->instruction = 1 << 11;
    // A view freed while it waits leaves nothing behind on the item.
    const int listeners = item->listenerCount();
    makeView()->DisplayAll(&list);
    EXPECT_EQ(item->listenerCount(), listeners);

    auto view = makeView();
    view->DisplayAll(&list);
    EXPECT_EQ(plain(cell(*view, "O1", "BOARD_LOT")), "");
    EXPECT_EQ(plain(cell(*view, "O1", "DR")), "");
    EXPECT_EQ(view->PendingSymbolCount(), 2);  // one wait a symbol (00005, 00700), not a row
    EXPECT_EQ(view->PendingPriceFormatCount(), 1);
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return view->PendingSymbolCount() == 0 && view->PendingPriceFormatCount() == 0; }));
    const struct {
        const char* order;
        const char* lot;
        const char* debit;
        const char* credit;
    } cases[] = {
        {"O1", "400", "4,000.00", "0.00"},  // a buy of 400 at 10 pays
        {"O3", "400", "0.00", "2,400.00"},  // a sell of 200 at 12 receives
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plain(cell(*view, c.order, "BOARD_LOT")), c.lot) << c.order;
        EXPECT_EQ(plain(cell(*view, c.order, "DR")), c.debit) << c.order;
        EXPECT_EQ(plain(cell(*view, c.order, "CR")), c.credit) << c.order;
    }
    EXPECT_DOUBLE_EQ(view->GetStatValue(bought, "RDebit"), 4000);

    // DR sorts by amount: 10,000.00 before 4,000.00 going down, where their texts would not.
    view->SortByColumn(view->IndexOfColumn("DR"));
    QStringList order;
    for (const auto& row : view->RootNode()->Children)
        if (row->Order() && (row->Order()->zubOrderNo == "O1" || row->Order()->zubOrderNo == "O2"))
            order << row->Order()->zubOrderNo;
    EXPECT_EQ(order, QStringList({"O2", "O1"}));
    // A new order goes where its debit puts it among them.
    view->SetRealTimeSort(true);
    view->FColumnSortedByClick = true;
    TzubOrder* middle = this->order("O6", 0, 2);
    middle->fillQty = 600;
    middle->avgPrice = 10;
    middle->currency = "HKD";
    view->OrderChanged(middle);
    order.clear();
    for (const auto& row : view->RootNode()->Children)
        if (const QString no = row->Order() ? row->Order()->zubOrderNo : QString(); no == "O1" || no == "O2" || no == "O6")
            order << no;
    EXPECT_EQ(order, QStringList({"O2", "O6", "O1"}));
    // A fee reply for an account redraws that account's DR and CR, not another's.
    bought->avgPrice = 11;
    TAttrObject other;
    other.setValue(10, "A2");
    view->StatDataChanged(&other);
    EXPECT_EQ(plain(cell(*view, "O1", "DR")), "4,000.00");
    TAttrObject mine;
    mine.setValue(10, "A1");
    view->StatDataChanged(&mine);
    EXPECT_EQ(plain(cell(*view, "O1", "DR")), "4,400.00");

    view.reset();
    TSpreadCollection::ResetInstance();
}

TEST_F(BookFixture, ChildRowsTakeTheirOwnOrders) {
    // Two sell children under a second parent, two exchange orders and two trades out of
    // time order under O1.
    order("P2", 1, 1)->flags1 = 0x10000000;
    child("S1", "P2", 1)->side = 1;
    child("S2", "P2", 1)->side = 1;
    TzubOrder* p2 = list.getOrderByOrderNum("P2");
    p2->AddChildWorkOrder(list.getOrderByOrderNum("S1"));
    p2->AddChildWorkOrder(list.getOrderByOrderNum("S2"));
    const auto price = [&](const char* no, double p) { list.getOrderByOrderNum(no)->price = p; };
    price("C1", 10);
    price("C2", 11);
    price("S1", 11);
    price("S2", 10);
    const auto placed = [&](const char* no, const char* time) { list.getOrderByOrderNum(no)->createTime = time; };
    placed("C1", "09:30:00");
    placed("C2", "09:31:00");
    placed("S1", "09:31:00");
    placed("S2", "09:30:00");
    list.getExchOrder("E1")->orderTime = "09:40:00";
    exch("E0", "O1", 2)->orderTime = "09:35:00";
    list.getTradeByTradeNum("T1")->exeTime = "09:41:00";
    trade("T0", "E1", 100)->exeTime = "09:40:30";
    const auto children = [](TOrderBookNode* node) {
        QStringList names;
        for (const auto& c : node->Children)
            names << c->Caption;
        return names;
    };

    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const struct {
        const char* byPrice;
        const char* bySide;
        QStringList buys, sells;
    } cases[] = {
        // By the book's sort: its starting key ties, so the order time decides, in the
        // book's direction (descending at start).
        {"N", "N", {"C2", "C1"}, {"S1", "S2"}},
        // By price, following the book's direction.
        {"Y", "N", {"C2", "C1"}, {"S1", "S2"}},
        // By price and side: bids from the highest down, offers from the lowest up.
        {"Y", "Y", {"C2", "C1"}, {"S2", "S1"}},
    };
    for (const auto& c : cases) {
        store.StoreIniValue("Preference", "ChildOrderSortByPrice", c.byPrice);
        store.StoreIniValue("Preference", "SortChildOrderByBS", c.bySide);
        auto view = makeView();
        view->DisplayAll(&list);
        EXPECT_EQ(children(view->FindOrderNode("P1")), c.buys) << c.byPrice << c.bySide;
        EXPECT_EQ(children(view->FindOrderNode("P2")), c.sells) << c.byPrice << c.bySide;
        // Exchange orders by time, their trades by time once the child rows are sorted.
        EXPECT_EQ(children(view->FindOrderNode("O1")), QStringList({"EXCH - E0", "EXCH - E1"}));
        view->SortChildRows();
        EXPECT_EQ(children(view->FindExchangeNode("E1")), QStringList({"TRADE - T0", "TRADE - T1"}));
    }
    store.StoreIniValue("Preference", "ChildOrderSortByPrice", "");
    store.StoreIniValue("Preference", "SortChildOrderByBS", "");
}

// Child orders of one price and one order time: their time (attribute 33) decides, the other
// way round from the order time, except between two buys sorted by price and side.
TEST_F(BookFixture, TiedChildOrdersGoByTheirTimeTheOtherWayRound) {
    for (const char* no : {"C1", "C2"}) {
        TzubOrder* c = list.getOrderByOrderNum(no);
        c->price = 10;
        c->createTime = "09:30:00";
        c->status = 1;
    }
    list.getOrderByOrderNum("C1")->orderTime = "09:32:00";
    list.getOrderByOrderNum("C2")->orderTime = "09:33:00";
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const struct {
        const char* bySide;
        QStringList children;
    } cases[] = {
        // The book's direction is descending at start: the earlier time first.
        {"N", {"C1", "C2"}},
        // Buys by price and side: the later time first.
        {"Y", {"C2", "C1"}},
    };
    for (const auto& c : cases) {
        store.StoreIniValue("Preference", "ChildOrderSortByPrice", "Y");
        store.StoreIniValue("Preference", "SortChildOrderByBS", c.bySide);
        auto view = makeView();
        view->DisplayAll(&list);
        QStringList names;
        for (const auto& child : view->FindOrderNode("P1")->Children)
            names << child->Caption;
        EXPECT_EQ(names, c.children) << c.bySide;
    }
    store.StoreIniValue("Preference", "ChildOrderSortByPrice", "");
    store.StoreIniValue("Preference", "SortChildOrderByBS", "");
}

TEST_F(BookFixture, ReferenceCellsShowTheMarkedPartAndTheLimitPrice) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "ORDERBOOKCOLUMN", "ORDER_NO,REF_ID,USER_REF");
    store.StoreIniValue("Preference", "Show_USER_REF", "U:");
    const struct {
        const char* order;
        const char* source;
        const char* reference;
        const char* limit;
        const char* refId;
        const char* userRef;
    } cases[] = {
        {"O1", "B", "X1,U:AB12,Z", "61.5", "AB12", "X1,U:AB12,Z,Limit-Price=61.5"},
        {"O2", "B", "NOMARK", "", "", "NOMARK"},     // a basket order without the marker
        {"O5", "W", "U:CD34", "", "U:CD34", "U:CD34"},  // only basket orders are cut
        {"O3", "B", "", "62", "", "Limit-Price=62"},
    };
    for (const auto& c : cases) {
        TzubOrder* o = list.getOrderByOrderNum(c.order);
        o->orderSource = c.source;
        o->userRef = c.reference;
        if (*c.limit)
            o->extraAttrs = QStringList{QStringLiteral("Limit-Price=") + c.limit};
    }
    auto view = makeView();
    view->DisplayAll(&list);
    for (const auto& c : cases) {
        EXPECT_EQ(plain(cell(*view, c.order, "REF_ID")), c.refId) << c.order;
        EXPECT_EQ(plain(cell(*view, c.order, "USER_REF")), c.userRef) << c.order;
    }
    store.StoreIniValue("Preference", "Show_USER_REF", "");
}

TEST_F(BookFixture, ChildOrdersAnswerForThemselvesAndKeepAFailingParent) {
    // P1 is pending, its child C1 pending and C2 inactive.
    const struct {
        bool pend, inac;
        bool parent, c1, c2;
    } cases[] = {
        {true, true, true, true, true},
        {true, false, true, true, false},   // the inactive child goes
        {false, true, true, false, true},   // the pending parent stays for its inactive child
        {false, false, false, false, false},
    };
    auto view = makeView();
    view->DisplayAll(&list);
    for (const auto& c : cases) {
        view->StatusBox("PendBox")->setChecked(c.pend);
        view->StatusBox("InacBox")->setChecked(c.inac);
        EXPECT_EQ(shown(*view, "P1"), c.parent) << c.pend << c.inac;
        EXPECT_EQ(shown(*view, "C1"), c.c1) << c.pend << c.inac;
        EXPECT_EQ(shown(*view, "C2"), c.c2) << c.pend << c.inac;
    }
}

TEST_F(BookFixture, WithShowChildByParentChildrenFollowTheirParent) {
    // P1 pending with C1 pending and C2 inactive; O1 partly filled.
    const struct {
        const char* what;
        bool byParent;
        const char* listed;   // ShowChildByStatus
        bool pend, inac;
        const char* orderNo;  // an ORDER_NO filter
        bool parent, c1, c2;
    } cases[] = {
        {"a child that fails follows its passing parent", true, "", true, false, "", true, true, true},
        {"a passing child of a failing parent stays out", true, "", false, true, "", false, false, false},
        {"unless its status is listed", true, "5", false, true, "", true, false, true},
        {"a listed status that fails the filter lists nothing", true, "5", true, false, "", true, true, true},
        {"an order-number filter shows the child", true, "", true, true, "C2", true, false, true},
        {"without the flag each child answers for itself", false, "5", false, true, "", true, false, true},
        {"and an order number finds the child alone", false, "", true, true, "C2", true, false, true},
    };
    for (const auto& c : cases) {
        auto view = makeView();
        view->FShowChildByParent = c.byParent;
        view->FShowChildByStatus = QString(c.listed).split(',', Qt::SkipEmptyParts);
        view->StatusBox("PendBox")->setChecked(c.pend);
        view->StatusBox("InacBox")->setChecked(c.inac);
        if (*c.orderNo) {
            view->FilterFieldName->setCurrentIndex(view->FilterFieldName->findText("ORDER_NO"));
            view->FilterFieldValue->setText(c.orderNo);
            view->GoFilterBtnClick();
        }
        view->DisplayAll(&list);
        EXPECT_EQ(shown(*view, "P1"), c.parent) << c.what;
        EXPECT_EQ(shown(*view, "C1"), c.c1) << c.what;
        EXPECT_EQ(shown(*view, "C2"), c.c2) << c.what;
    }
}

TEST_F(BookFixture, RowsLeftOutByDealerHiddenParentAndFixedAccount) {
    // The group [DESK] lists the user.
    kx2test::GroupRequests requests("[DESK]", "U1", true);
    TZUBReqOrderBaseList::SetInstance(&requests);
    TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
    TzubOrder* p1 = list.getOrderByOrderNum("P1");
    const struct {
        const char* what;
        const char* rights;  // entitlements of the user
        bool requestMode;
        const char* dealer;  // the parent's DLR
        int parentFlags3;
        bool fixed;
        const char* account;
        bool parent, child, plain;
    } cases[] = {
        {"a trader-only user sees his own work", "Trader", true, "U1", 0, false, "", true, true, true},
        {"and a group that lists him", "Trader", true, "[DESK]", 0, false, "", true, true, true},
        {"not another dealer's", "Trader", true, "U2", 0, false, "", false, false, true},
        {"nor a group without him", "Trader", true, "[FLOOR]", 0, false, "", false, false, true},
        {"a sales trader sees every dealer's", "Trader,Sales", true, "U2", 0, false, "", true, true, true},
        {"outside request mode too", "Trader", false, "U2", 0, false, "", true, true, true},
        {"bit 5 of 491 hides a parent and its children", "", false, "", 0x20, false, "", false, false, true},
        {"a view fixed to A1", "", false, "", 0, true, "A1", true, true, true},
        {"a view fixed to no account shows nothing", "", false, "", 0, true, "", false, false, false},
        {"a view fixed to A2", "", false, "", 0, true, "A2", false, false, false},
    };
    for (const auto& c : cases) {
        env.session->grant(QString(c.rights).split(',', Qt::SkipEmptyParts));
        p1->extraAttrs = *c.dealer ? QStringList{QStringLiteral("DLR=") + c.dealer} : QStringList{};
        p1->flags3 = c.parentFlags3;
        auto view = makeView();
        view->FOrderRequestMode = c.requestMode;
        view->FFixedAccountOn = c.fixed;
        view->FFixedAccount = c.account;
        view->DisplayAll(&list);
        EXPECT_EQ(shown(*view, "P1"), c.parent) << c.what;
        EXPECT_EQ(shown(*view, "C1"), c.child) << c.what;
        EXPECT_EQ(shown(*view, "O1"), c.plain) << c.what;
        env.session->grant({});
    }
    TUserProfile::setInstance(nullptr);
    TZUBReqOrderBaseList::SetInstance(nullptr);
}

TEST_F(BookFixture, AcknowledgeAlertsFollowTheDealerAndTheRequestMode) {
    kx2test::GroupRequests requests("[DESK]", "U1", true);
    TZUBReqOrderBaseList::SetInstance(&requests);
    TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
    TzubOrder* o1 = list.getOrderByOrderNum("O1");
    const struct {
        bool requestMode, acknowledged, ackColumns;
        const char* dealer;
        const char* alert;  // what the row asks for; empty: nothing
    } cases[] = {
        {false, false, true, "", "FixAlertOrder:on"},
        {true, false, true, "", ""},  // the requests alert a desk that receives them
        {true, false, true, "U2", "SalesAlertOrder:on"},
        {false, true, true, "", "FixAlertOrder:off"},
        {false, true, false, "", ""},  // only a user who may acknowledge ends the alert
        {true, true, true, "", ""},
        {false, true, true, "U1", "SalesAlertOrder:off"},
        {false, true, true, "U2", ""},
        {true, true, true, "[DESK]", "SalesAlertOrder:off"},
        {true, true, true, "[FLOOR]", ""},
    };
    for (const auto& c : cases) {
        o1->flags1 = c.acknowledged ? 1 << 18 : 0;
        o1->extraAttrs = *c.dealer ? QStringList{QStringLiteral("DLR=") + c.dealer} : QStringList{};
        auto view = makeView();
        view->FOrderRequestMode = c.requestMode;
        view->FAckColumns = c.ackColumns;
        QStringList alerts;
        view->OnOrderAlert = [&](TzubOrder* order, const QString& alert, bool on) {
            if (order == o1)
                alerts << alert + (on ? ":on" : ":off");
        };
        view->DisplayAll(&list);
        EXPECT_EQ(alerts, *c.alert ? QStringList{c.alert} : QStringList{})
            << c.requestMode << c.acknowledged << c.ackColumns << c.dealer;
    }
    TUserProfile::setInstance(nullptr);
    TZUBReqOrderBaseList::SetInstance(nullptr);
}

TEST_F(BookFixture, ExchangeRemarkTagsGiveTheCustomInformation) {
    TexchOrder* e1 = list.getExchOrder("E1");
    // P1's child C1 has an exchange order of its own.
    exch("E2", "C1", 1)->message = "[A]xyz";
    const struct {
        const char* tags;   // UpdateExchRemark
        const char* remark;  // E1's
        const char* o1, *p1;
    } cases[] = {
        {"A", "[A]abc", "abc", "xyz"},
        {"B", "[A]abc", "", ""},
        {"0", "[A]abc", "abc", "xyz"},
        {"-1", "[A]abc", "", ""},
        {"B,A", " [A]abc ", "abc", "xyz"},  // the remark is trimmed first
        {"0", "[A", "[A", "xyz"},           // no "]": the remark as it stands
        {"A", "abc", "", "xyz"},            // no tag at all
    };
    for (const auto& c : cases) {
        e1->message = c.remark;
        auto view = makeView();
        view->SetCustomInfoTags(c.tags);
        EXPECT_EQ(view->GetCustomInfoText(list.getOrderByOrderNum("O1")), c.o1) << c.tags << c.remark;
        EXPECT_EQ(view->GetCustomInfoText(list.getOrderByOrderNum("P1")), c.p1) << c.tags << c.remark;
    }
    // The remark cell carries the information as one more item behind the order's own.
    e1->message = "[A]abc";
    list.getOrderByOrderNum("O1")->message = "desk";
    auto view = makeView();
    view->SetCustomInfoTags("A");
    view->DisplayAll(&list);
    EXPECT_EQ(plain(cell(*view, "O1", "REMARKS(S)")), "desk;abc;");
    EXPECT_EQ(plain(cell(*view, "P1", "REMARKS(S)")), "xyz;");
}

TEST_F(BookFixture, MarkedOrdersShowTheirCompletedTrades) {
    ASSERT_TRUE(CollectMarkedOrders(&list).isEmpty());  // 400 filled, 400 traded
    trade("T2", "E1", 300)->fillPrice = 12;
    trade("T3", "E1", 100)->status = 4;  // not completed: not counted
    const QList<TMarkedOrder> marked = CollectMarkedOrders(&list);
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].order->zubOrderNo, "O1");
    EXPECT_DOUBLE_EQ(marked[0].qty, 700);
    EXPECT_NEAR(marked[0].avgPrice, (400 * 10 + 300 * 12) / 700.0, 1e-9);
    EXPECT_EQ(marked[0].status, 2);
    auto view = makeView();
    view->DisplayAll(&list);
    EXPECT_FALSE(cell(*view, "O1", "FILL_QTY").startsWith("** "));
    view->ShowAllMarkedStatus();
    EXPECT_EQ(cell(*view, "O1", "FILL_QTY"), "** 700");
    EXPECT_TRUE(cell(*view, "O1", "STATUS").startsWith("** "));
    EXPECT_TRUE(cell(*view, "O1", "FILL_PRICE").startsWith("** 10.857142"));
    // Trades that fill the order make it complete; a change of one order marks that one.
    trade("T4", "E1", 300);
    view->DisplayAll(&list);
    view->OrderMarked(list.getOrderByOrderNum("O1"));
    EXPECT_EQ(cell(*view, "O1", "FILL_QTY"), "** 1000");
    view->OrderMarked(list.getOrderByOrderNum("O2"));  // nothing traded: left alone
    EXPECT_FALSE(cell(*view, "O2", "FILL_QTY").startsWith("** "));
}

TEST_F(BookFixture, AChildsStateRedrawsItsParentsRow) {
    TzubOrder* c2 = list.getOrderByOrderNum("C2");
    auto view = makeView();
    view->DisplayAll(&list);
    // The inactive child gives its parent the inactive colour; activated, the parent's row
    // loses it with no change of the parent itself.
    EXPECT_TRUE(cell(*view, "P1", "STATUS").startsWith("<Color=clGray>"));
    c2->status = 1;
    view->OrderChanged(c2);
    EXPECT_FALSE(cell(*view, "P1", "STATUS").startsWith("<Color=clGray>"));
    // So does a child that turns unmanaged.
    view->FStatusColors.insert("UnManage", "clOlive");
    c2->statusFlags = 4;
    view->OrderChanged(c2);
    EXPECT_TRUE(cell(*view, "P1", "STATUS").startsWith("<Color=clOlive>"));
    // The parent's own report of a changed child refills it too.
    c2->statusFlags = 0;
    view->FStatusColors.insert("UnManage", "clTeal");
    view->ParentOrderChanged(c2);
    EXPECT_FALSE(cell(*view, "P1", "STATUS").startsWith("<Color=clOlive>"));
}

TEST_F(BookFixture, GroupsExpandAndAccountNamesArriveLate) {
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ORDERBOOKCOLUMN", "ORDER_NO,ACCOUNT_NAME,QTY");
    accounttest::TestAccountModel accounts;
    TAccountModel::SetInstance(&accounts);
    TOrderBookFlyTreeView view(nullptr, {"RUser", "RAccount"});
    view.resize(800, 400);
    view.show();
    view.DisplayAll(&list);
    TOrderBookNode* group = view.RootNode()->Children.front()->Children.front().get();
    EXPECT_EQ(group->Caption, "#A1- No Account Info Available");
    EXPECT_EQ(plain(cell(view, "O1", "ACCOUNT_NAME")), "");
    accounts.add("A1")->DisplayAcctName = "CHAN TAI MAN";
    view.RefreshAccountNames();
    EXPECT_EQ(group->Caption, "#A1 CHAN TAI MAN");
    EXPECT_EQ(plain(cell(view, "O1", "ACCOUNT_NAME")), "CHAN TAI MAN");
    EXPECT_EQ(plain(cell(view, "C1", "ACCOUNT_NAME")), "");  // a child leaves it to its parent
    // Folded groups open again.
    view.RootNode()->Children.front()->Expanded = false;
    group->Expanded = false;
    view.ExpandGroups();
    EXPECT_TRUE(view.RootNode()->Children.front()->Expanded);
    EXPECT_TRUE(group->Expanded);

    // AE-Mode: the rows name the accounts when the account server says they have loaded.
    TKx2ApplicationProfile::GetInstance().Mode = 2;
    order("O7", 0, 1)->account = "A7";
    TOrderBookFlyTreeView ae(nullptr, {"RUser", "RAccount"});
    ae.show();
    ae.DisplayAll(&list);
    EXPECT_TRUE(ae.FSeenAccounts.contains("A7"));
    TOrderBookNode* a7 = ae.FindOrderNode("O7")->Parent;
    EXPECT_EQ(a7->Caption, "#A7- No Account Info Available");
    TAccount* loaded = accounts.add("A7");
    loaded->DisplayAcctName = "LEE SIU LUNG";
    loaded->DayPhone = "21234567";
    accounts.FireChannelizedEvent("CID_CUSTOMQUERYEND", loaded);
    EXPECT_EQ(a7->Caption, "#A7 LEE SIU LUNG Tel=21234567     ");
    EXPECT_EQ(plain(cell(ae, "O7", "ACCOUNT_NAME")), "LEE SIU LUNG");
    EXPECT_FALSE(ae.FSeenAccounts.contains("A7"));
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    TAccountModel::SetInstance(nullptr);
}

TEST_F(BookFixture, PricesInTheSymbolsOwnFormatRedrawWhenItArrives) {
    TzubOrder* o5 = list.getOrderByOrderNum("O5");
    o5->instruction = 1 << 11;  // priced in the symbol's own format
    auto view = makeView();
    view->DisplayAll(&list);
    QList<TzubOrder*> refreshed;
    view->OnPriceCellsRefreshed = [&](TzubOrder* record, TzubTrade*) { refreshed.append(record); };
    const QString price = cell(*view, "O5", "PRICE");
    const int col = view->IndexOfColumn("PRICE");
    view->FindOrderNode("O5")->Cells[col] = "stale";
    view->FindOrderNode("O1")->Cells[col] = "stale";
    TsubItem item;
    // A symbol without a denominator or factor of its own changes nothing.
    view->SymbolItemArrived(&item, "00700");
    EXPECT_EQ(cell(*view, "O5", "PRICE"), "stale");
    item.setValue(1504, "100");
    view->SymbolItemArrived(&item, "00700");
    EXPECT_EQ(cell(*view, "O5", "PRICE"), price);
    EXPECT_EQ(cell(*view, "O1", "PRICE"), "stale");  // another symbol's row
    EXPECT_EQ(refreshed, QList<TzubOrder*>{o5});
}

// An account model whose only alias of the user is c2, for A2.
struct AliasAccounts : accounttest::TestAccountModel {
    void GetAccountIdByShortcut(const QString&, const QString& shortcut, QString& account) override {
        account = shortcut == "c2" ? "A2" : QString();
    }
};

TEST_F(BookFixture, FilterEditorsResolveAliasesAndFilterWhenLeft) {
    AliasAccounts accounts;
    TAccountModel::SetInstance(&accounts);
    TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
    list.getOrderByOrderNum("O5")->account = "A2";
    auto view = makeView();
    view->DisplayAll(&list);
    const struct {
        const char* typed;
        const char* resolved;
    } aliases[] = {
        {"c1, c2", "A2"},  // entries that are no alias go when another is one
        {"c1", "c1"},      // none is: the value stays as typed
        {"c2,c2", "A2,A2"},
        {"", ""},
    };
    for (const auto& a : aliases)
        EXPECT_EQ(view->ResolveAccountFilter(a.typed), a.resolved) << a.typed;
    // Leaving the A/C value filters on what it resolved to, once.
    view->FilterFieldName->setCurrentIndex(1);
    view->FilterFieldValue->setText("c1, c2");
    view->FilterFieldValueExit();
    EXPECT_EQ(view->FilterFieldValue->text(), "A2");
    EXPECT_TRUE(shown(*view, "O5"));
    EXPECT_FALSE(shown(*view, "O1"));
    const int repaints = view->RepaintCount();
    view->FilterFieldValueExit();
    view->SetAccountFilter("A2");  // already shown: no second run
    EXPECT_EQ(view->RepaintCount(), repaints);
    view->SetSymbolFilter("00005");
    EXPECT_EQ(view->FilterFieldName->currentText(), "SYMBOL");
    EXPECT_TRUE(shown(*view, "O1"));
    EXPECT_FALSE(shown(*view, "O5"));

    // SYMBOL in capitals while typing, with capslock_amsprice.
    view->FCapsLockAmsPrice = true;
    view->FilterFieldValue->clear();
    QTest::keyClicks(view->FilterFieldValue, "hsi");
    EXPECT_EQ(view->FilterFieldValue->text(), "HSI");
    view->FilterFieldName->setCurrentIndex(4);  // USER keeps the case typed
    view->FilterFieldValue->clear();
    QTest::keyClicks(view->FilterFieldValue, "u1");
    EXPECT_EQ(view->FilterFieldValue->text(), "u1");
    TUserProfile::setInstance(nullptr);
    TAccountModel::SetInstance(nullptr);
}

TEST_F(BookFixture, AnOriginFilterComesBackAfterASelectionElsewhere) {
    list.getOrderByOrderNum("O5")->account = "A2";
    auto view = makeView();
    view->DisplayAll(&list);
    // The user's own multi-filter on A1; a symbol picked elsewhere narrows it.
    view->ApplyFilterExpression(rt::joinCommaText({"RAccount=A1"}), "=");
    view->SaveOriginFilter();
    view->ApplyOriginFilter({"RSymbol=00700", "RAccount=A2"}, 2);
    EXPECT_EQ(view->Filter()->FConditions, (QStringList{"RAccount=A1", "RSymbol=00700"}));
    view->ReapplyOriginFilter();
    EXPECT_EQ(view->Filter()->FConditions, QStringList{"RAccount=A1"});
    // A simple origin: one picked condition sets the quick filter, none clears it.
    view->ClearAllFilterBtnClick();
    view->ApplyOriginFilter({"RAccount=A2"}, 1);
    EXPECT_FALSE(view->Filter()->FMultiFilterOn);
    EXPECT_EQ(view->FilterFieldValue->text(), "A2");
    EXPECT_FALSE(shown(*view, "O1"));
    view->ApplyOriginFilter({}, 0);
    EXPECT_EQ(view->FilterFieldValue->text(), "");
    EXPECT_TRUE(shown(*view, "O1"));
}

TEST_F(BookFixture, TheAllMenuTheApprovalBoxAndTheEditorColours) {
    auto view = makeView();
    view->DisplayAll(&list);
    view->Un1Click();
    for (const char* box : {"CompBox", "PendBox", "InacBox"})
        EXPECT_FALSE(view->StatusBox(box)->isChecked()) << box;
    EXPECT_FALSE(shown(*view, "O1"));
    view->Selectall1Click();
    EXPECT_TRUE(view->StatusBox("PendBox")->isChecked());
    EXPECT_TRUE(shown(*view, "O1"));
    EXPECT_NE(view->PopupMenu2->findChild<QAction*>("Selectall1"), nullptr);
    // Fields for the columns the book may show; Group ID only with BulkOrderEntry.
    for (const char* field : {"DEST_BRK", "CLEAR_BRK", "BCAN"})
        EXPECT_GE(view->FilterFieldName->findText(field), 0) << field;
    EXPECT_LT(view->FilterFieldName->findText("Group ID"), 0);
    // CLIENT APP ApprFilter: the Appr box and the approval category of the filter.
    view->SetApprovalBoxVisible(false);
    EXPECT_FALSE(view->StatusBox("ApprBox")->isVisible());
    EXPECT_FALSE(view->Filter()->FApprovalCategory);
    view->SetApprovalBoxVisible(true);
    EXPECT_TRUE(view->StatusBox("ApprBox")->isVisible());
    EXPECT_TRUE(view->Filter()->FApprovalCategory);
    // The Date field is offered once however often it is asked for.
    const int fields = view->FilterFieldName->count();
    view->SetDateFilter(true);
    view->SetDateFilter(true);
    EXPECT_EQ(view->FilterFieldName->count(), fields + 1);
    EXPECT_EQ(view->FilterFieldName->itemText(fields), "Date");

    // The value editor takes the scheme's active colours while focused; a scheme without
    // them leaves it as it was, never black on black.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QColor plainBase = view->FilterFieldValue->palette().color(QPalette::Base);
    store.StoreIniValue("Preference", "Color", "BookScheme");
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(view->FilterFieldValue, &in);
    EXPECT_EQ(view->FilterFieldValue->palette().color(QPalette::Base), plainBase);
    store.StoreIniValue("BookScheme", "coEntryActiveBground", "$0000FFFF");
    store.StoreIniValue("BookScheme", "coEntryActiveFground", "$00000000");
    QApplication::sendEvent(view->FilterFieldValue, &in);
    EXPECT_EQ(view->FilterFieldValue->palette().color(QPalette::Base), QColor(255, 255, 0));
    store.StoreIniValue("Preference", "Color", "");
}

TEST_F(BookFixture, LiveChangesRepaintAtMostOnceASecond) {
    kx2test::FrozenClock clock;
    auto view = makeView();
    view->DisplayAll(&list);
    clock.advance(2000);
    const int before = view->RepaintCount();
    TzubOrder* o1 = list.getOrderByOrderNum("O1");
    // The first change repaints at once; the next ones within the second wait for the
    // refresh timer, which repaints them together.
    for (int i = 0; i < 10; ++i) {
        o1->fillQty = 400 + i;
        view->OrderChanged(o1);
        EXPECT_EQ(view->RepaintCount(), before + 1) << i;
        EXPECT_EQ(view->RefreshPending(), i > 0);
    }
    clock.advance(view->RefreshInterval());
    EXPECT_EQ(view->RepaintCount(), before + 2);
    EXPECT_FALSE(view->RefreshPending());
    EXPECT_TRUE(cell(*view, "O1", "FILL_QTY").endsWith("409"));
    // Another change inside the second again waits for the timer.
    view->OrderChanged(o1);
    EXPECT_EQ(view->RepaintCount(), before + 2);
    clock.advance(view->RefreshInterval());
    EXPECT_EQ(view->RepaintCount(), before + 3);
    // With nothing waiting the timer goes quiet after one more turn, and the next change
    // inside the second starts it again.
    clock.advance(view->RefreshInterval());
    EXPECT_FALSE(view->RefreshTimerRunning());
    clock.advance(view->RefreshInterval());
    EXPECT_EQ(view->RepaintCount(), before + 3);
    view->OrderChanged(o1);
    EXPECT_TRUE(view->RefreshTimerRunning());
    clock.advance(view->RefreshInterval());
    EXPECT_EQ(view->RepaintCount(), before + 4);

    // Changes parked while the view is not ready: the later one replaces the earlier.
    view->FViewReady = false;
    o1->fillQty = 500;
    view->OrderChanged(o1);
    view->OrderChanged(o1);
    EXPECT_TRUE(cell(*view, "O1", "FILL_QTY").endsWith("409"));
    view->FViewReady = true;
    view->RefreshAll();
    EXPECT_TRUE(cell(*view, "O1", "FILL_QTY").endsWith("500"));
}

TEST_F(BookFixture, ANewOrderOfTheUserIsSelectedAndCentred) {
    TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
    for (int i = 0; i < 60; ++i)
        order(QString("L%1").arg(i, 2, 10, QChar('0')), 0, 1);
    const struct {
        const char* mode;
        const char* user;
        const char* mws;
        bool focused;
    } cases[] = {
        {"NEWORDER", "U2", "", true},
        {"NEWORDER", "U2", "1", false},  // an order of the market-watch system: never
        {"SelfOrder", "U1", "", true},
        {"SELFORDER", "U2", "", false},
        {"None", "U1", "", false},
    };
    kx2test::FrozenClock clock;
    int n = 0;
    for (const auto& c : cases) {
        auto view = makeView();
        view->FAppendNewRows = true;  // new rows at the end of the list
        view->FFocusOnNewOrder = c.mode;
        view->DisplayAll(&list);
        clock.advance(2000);
        TzubOrder* fresh = order(QString("N%1").arg(n++), 0, 1);
        fresh->user = c.user;
        if (*c.mws)
            fresh->extraAttrs = QStringList{"MWS=1"};
        view->OrderChanged(fresh);  // the first change repaints at once
        TOrderBookNode* node = view->FindOrderNode(fresh->zubOrderNo);
        ASSERT_NE(node, nullptr) << c.mode;
        EXPECT_EQ(view->OrderGrid->IsNodeSelected(node), c.focused) << c.mode << c.user;
        EXPECT_EQ(view->FocusNode(), nullptr) << "the refresh consumes it";
        if (c.focused) {
            // The last row sits at the bottom edge: the grid is scrolled as far as it goes.
            const int visible = view->OrderGrid->VisibleRowCount();
            EXPECT_EQ(view->OrderGrid->TopRow(), view->OrderGrid->RowCount() - 1 - visible) << c.mode;
            EXPECT_EQ(view->OrderGrid->GetRow(node), view->OrderGrid->RowCount() - 1);
        }
    }
    TUserProfile::setInstance(nullptr);
}

TEST_F(BookFixture, TheSelectedOrdersMenuFollowsItsChanges) {
    kx2test::FrozenClock clock;
    auto view = makeView();
    view->FCompleteOpenEndEnabled = true;
    view->DisplayAll(&list);
    TzubOrder* o1 = list.getOrderByOrderNum("O1");
    view->SelectNode(view->FindOrderNode("O1"));
    view->UpdatePopupMenu();
    EXPECT_FALSE(view->MenuItem("CompOpenEnd")->isVisible());
    // An open-ended order filled in full may be completed: the menu says so at once.
    o1->flags1 |= 1 << 23;
    o1->fillQty = o1->qty;
    view->OrderChanged(o1);
    EXPECT_TRUE(view->MenuItem("CompOpenEnd")->isVisible());
}

TEST_F(BookFixture, AFilterChangeKeepsTheSortAndTheShownSelection) {
    const QList<QPair<const char*, double>> quantities = {{"O1", 300}, {"O2", 100}, {"O3", 200}, {"O5", 400}};
    for (const auto& [no, qty] : quantities)
        list.getOrderByOrderNum(no)->qty = qty;
    auto rowOrder = [](TOrderBookFlyTreeView& v) {
        QStringList names;
        for (const auto& row : v.RootNode()->Children)
            if (TzubOrder* o = row->Order(); o && !row->Hidden && QStringList({"O1", "O2", "O3", "O5"}).contains(o->zubOrderNo))
                names << o->zubOrderNo;
        return names;
    };
    auto view = makeView();
    view->DisplayAll(&list);
    view->OrderGridTitleClick(view->IndexOfColumn("QTY"));
    const QStringList sorted = rowOrder(*view);
    ASSERT_TRUE(sorted == QStringList({"O2", "O3", "O1", "O5"}) || sorted == QStringList({"O5", "O1", "O3", "O2"}))
        << sorted.join(",").toStdString();
    view->StatusBox("RejeBox")->setChecked(false);  // a reload that hides none of them
    EXPECT_EQ(rowOrder(*view), sorted);

    // Showing and hiding rows in place: the selected rows still shown stay selected.
    auto all = makeView();
    all->FDrawAllNodes = true;
    all->DisplayAll(&list);
    all->SelectNode(all->FindOrderNode("O1"));
    all->OrderGrid->SetNodeSelected(all->FindOrderNode("O3"), true);
    all->StatusBox("InacBox")->setChecked(false);
    EXPECT_TRUE(all->FindOrderNode("O3")->Hidden);
    EXPECT_TRUE(all->OrderGrid->IsNodeSelected(all->FindOrderNode("O1")));
    EXPECT_FALSE(all->OrderGrid->IsNodeSelected(all->FindOrderNode("O3")));
}

TEST_F(BookFixture, LargeBooksRaiseTheRefreshInterval) {
    kx2test::FrozenClock clock;
    for (int i = 0; i < 25000; ++i)
        order(QString("B%1").arg(i), i % 2, 1);
    auto view = makeView();
    view->DisplayAll(&list);
    EXPECT_EQ(view->RefreshInterval(), 20);
    clock.advance(2000);
    view->OrderChanged(list.getOrderByOrderNum("B7"));
    EXPECT_EQ(view->RefreshInterval(), 100);
}

TEST_F(BookFixture, TheFrameFollowsTheListAndIsRegistered) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByName("Order Book");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 5);
    auto frame = std::make_unique<TKx2OrderBookFrm>(nullptr, &list);
    TOrderBookFlyTreeView* view = frame->View();
    EXPECT_NE(view->FindOrderNode("O1"), nullptr);
    TzubOrder* added = order("N1", 0, 1);
    list.FireEvent(added);
    EXPECT_NE(view->FindOrderNode("N1"), nullptr);
    // A reload of the list loads the view again.
    order("N2", 0, 1);
    list.FireReload();
    EXPECT_NE(view->FindOrderNode("N2"), nullptr);
    frame.reset();
    // A closed book is never called.
    list.FireEvent(list.getOrderByOrderNum("N1"));
}

TEST(OrderBookCatalogueTest, AllowedAndDefaultListsEntitlementsAndActionColumns) {
    ordertest::OrderEnvironment env;
    struct Case {
        const char* allowed;
        const char* defaults;
        QStringList entitlements;
        bool actionColumns;
        QStringList present, absent;
    };
    const Case cases[] = {
        {"", "", {}, false, {"ORDER_NO", "REMARKS(S)", "AMOUNT", "+1S"}, {"CHANGE", "CXL", "XCXL"}},
        {"ORDER_NO,REMARK(S)", "", {}, false, {"ORDER_NO", "REMARKS(S)"}, {"ACCOUNT"}},
        {"", "", {}, true, {"XCXL", "CXL", "X+1S"}, {"XREVS", "CHANGE"}},
        // A default column the allowed list does not admit is in neither list.
        {"ORDER_NO,SYMBOL", "ORDER_NO,QTY", {}, false, {"ORDER_NO", "SYMBOL"}, {"QTY"}},
        // Last: the fake session keeps what it was granted.
        {"", "", {"ORDChange", "ORDCancel"}, false, {"CHANGE", "CXL"}, {"XCXL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allowed) + " | " + c.defaults);
        env.session->grant(c.entitlements);
        TOrderBookFlyTreeView view;
        view.FActionColumns = c.actionColumns;
        view.SetAllowedColumns(c.allowed);
        view.SetDefaultColumnNames(c.defaults);
        const QStringList catalogue = view.GetColumnCatalog();
        for (const QString& k : c.present)
            EXPECT_TRUE(catalogue.contains(k)) << k.toStdString();
        for (const QString& k : c.absent)
            EXPECT_FALSE(catalogue.contains(k)) << k.toStdString();
        EXPECT_FALSE(view.GetDefaultColumns().contains("QTY") && !catalogue.contains("QTY"));
        if (QString(c.allowed).isEmpty() && QString(c.defaults).isEmpty()) {
            // The defaults hold AMOUNT right after PRICE, the catalogue after PENDING_STATUS.
            const QStringList& defaults = view.GetDefaultColumns();
            EXPECT_EQ(defaults.indexOf("AMOUNT"), defaults.indexOf("PRICE") + 1);
            EXPECT_EQ(catalogue.indexOf("AMOUNT"), catalogue.indexOf("PENDING_STATUS") + 1);
        }
        if (c.actionColumns) {
            // Reverse columns are defined but neither listed nor given a width.
            EXPECT_EQ(view.GetColumnCaption("XREVS"), "XREVS");
            EXPECT_EQ(view.GetDefaultWidth("XREVS"), 0);
            EXPECT_EQ(view.GetDefaultWidth("CXL"), 4);
        }
        if (c.entitlements.contains("ORDCancel")) {
            EXPECT_EQ(catalogue.indexOf("CXL"), catalogue.indexOf("CHANGE") + 1);
        }
    }
    TOrderBookFlyTreeView view;
    view.SetSecondarySortField("s");
    EXPECT_EQ(view.FSecondarySortField, "SYMBOL");
    view.SetSecondarySortField("X");
    EXPECT_EQ(view.FSecondarySortField, "");
    view.FDrawAllNodesAllowed = true;
    EXPECT_FALSE(view.SetRealTimeSort(true));
    EXPECT_TRUE(view.SetRealTimeSort(false));
    EXPECT_EQ(view.FindColumnByCaption("REMARK(S)"), "REMARKS(S)");
}

}  // namespace

namespace {

// A selected row reads in the selection's text colour whatever its status colour: an
// inactive order's grey is not drawn on the selection's blue.
TEST_F(BookFixture, ASelectedRowReadsInTheSelectionsTextColour) {
    list.getOrderByOrderNum("O3")->message.clear();  // plain inactive: grey
    auto view = makeView();
    view->DisplayAll(&list);
    TOrderBookNode* o3 = view->FindOrderNode("O3");
    ASSERT_NE(o3, nullptr);
    ASSERT_TRUE(o3->Cells.value(0).startsWith("<Color=clGray>"));
    auto greyPixels = [&] {
        rt::TTreeGrid* grid = view->OrderGrid;
        const QImage image = grid->renderToImage();
        const int row = grid->GetRow(o3);
        const QRect first = grid->CellRect(0, row);
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = first.top(); y < first.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - 128) < 8 && std::abs(c.green() - 128) < 8 && std::abs(c.blue() - 128) < 8)
                    ++count;
            }
        return count;
    };
    view->SelectNode(view->FindOrderNode("O1"));
    EXPECT_GT(greyPixels(), 0);
    view->SelectNode(o3);
    EXPECT_EQ(greyPixels(), 0);
}

// The selected row's text reads on its background whatever part of the selection colours
// the scheme names.
TEST_F(BookFixture, TheSelectionsTextReadsOnWhatTheSchemeNames) {
    struct Case {
        const char* back;
        const char* text;
        rt::TColor wantBack, wantText;
    };
    const Case cases[] = {
        {"", "", rt::clHighlight, rt::clHighlightText},           // the system's pair
        {"$00FFE0C0", "", rt::TColor(0xFFE0C0), rt::clBlack},       // light: dark text
        {"$00400000", "", rt::TColor(0x400000), rt::clWhite},       // dark: white text
        {"$00FFE0C0", "clRed", rt::TColor(0xFFE0C0), rt::TColor(0x0000FF)},  // both named
    };
    auto view = makeView();
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "Pale");
    for (const Case& c : cases) {
        store.StoreIniValue("Pale", "coSelectedBground", c.back);
        store.StoreIniValue("Pale", "coOrdSelectedFground", c.text);
        view->ApplyColorScheme();
        EXPECT_EQ(view->OrderGrid->SelectionColor(), c.wantBack) << c.back << "/" << c.text;
        EXPECT_EQ(view->OrderGrid->SelectionTextColor(), c.wantText) << c.back << "/" << c.text;
    }
    store.StoreIniValue("Preference", "Color", "");
}

// A title dragged to another place takes its cells, its width and the sort with it; a saved
// view brings the places back (ORDER_NO's too, which the columns' set-up puts first), and the
// saved rows follow what is shown.
TEST_F(BookFixture, MovedColumnsKeepTheirCellsSortWidthsAndSavedPlaces) {
    auto view = makeView();
    view->resize(2400, 400);
    view->DisplayAll(&list);
    rt::TTreeGrid* grid = view->OrderGrid;
    QWidget* port = grid->viewport();
    const auto title = [&](int col) { return grid->CellRect(col, 0).center(); };
    const auto drag = [&](int from, int to) {
        QTest::mousePress(port, Qt::LeftButton, {}, title(from));
        QTest::mouseRelease(port, Qt::LeftButton, {}, title(to));
    };
    const int qty = view->GetColNames().indexOf("QTY");
    ASSERT_GT(qty, 1);
    QTest::mouseClick(port, Qt::LeftButton, {}, title(qty));
    const QString sorted = view->GetSortOrder().value(0);
    grid->SetColWidths(qty, 123);

    drag(qty, 1);
    EXPECT_EQ(view->GetColNames().mid(0, 3), QStringList({"ORDER_NO", "QTY", "ACCOUNT"}));
    TOrderBookNode* o1 = view->FindOrderNode("O1");
    EXPECT_EQ(grid->CellText(o1, 1), cell(*view, "O1", "QTY"));
    EXPECT_EQ(grid->CellText(o1, 2), cell(*view, "O1", "ACCOUNT"));
    EXPECT_EQ(grid->GetColWidths(1), 123);
    EXPECT_EQ(view->FSortColumnIndex, 1);
    EXPECT_EQ(view->GetSortOrder().value(0), sorted);
    // The moved title sorts by its own column, the other way round now.
    QTest::mouseClick(port, Qt::LeftButton, {}, title(1));
    EXPECT_EQ(view->GetSortOrder().value(0).section(';', 0, 0), sorted.section(';', 0, 0));
    EXPECT_NE(view->GetSortOrder().value(0), sorted);

    drag(0, 2);  // ORDER_NO third, with the tree drawn in it
    const QStringList shown = view->GetColNames();
    ASSERT_EQ(shown.mid(0, 3), QStringList({"QTY", "ACCOUNT", "ORDER_NO"}));
    EXPECT_EQ(grid->StructureCol(), 2);
    TOrderBookInfo info(nullptr, view.get());
    auto restored = makeView();
    restored->resize(2400, 400);
    info.ApplyToView(restored.get());
    restored->DisplayAll(&list);
    EXPECT_EQ(restored->GetColNames(), shown);
    EXPECT_EQ(restored->GetColWidth(), view->GetColWidth());
    EXPECT_EQ(restored->OrderGrid->StructureCol(), 2);
    EXPECT_EQ(restored->FSortColumnIndex, 0);
    TOrderBookNode* r1 = restored->FindOrderNode("O1");
    EXPECT_EQ(restored->OrderGrid->CellText(r1, 0), cell(*restored, "O1", "QTY"));
    EXPECT_EQ(restored->OrderGrid->CellText(r1, 2), cell(*restored, "O1", "ORDER_NO"));

    const QString csv = env.dir.filePath("moved.csv");
    ASSERT_TRUE(restored->PrintScreens(csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("QTY,ACCOUNT,ORDER_NO,SYMBOL")) << text.left(60).toStdString();
    EXPECT_TRUE(text.contains("\"\t" + plain(cell(*restored, "O1", "QTY")) + "\",\"\tA1\",\"\tO1\",\"\t00005\""))
        << text.toStdString();
}

// A saved order puts the named columns in their places; names the view does not have leave
// their places as they are.
TEST_F(BookFixture, ArrangeColumnsSwapsTheNamedColumnsIntoPlace) {
    const struct {
        QStringList names;
        QStringList first;  // the first four columns afterwards
        int tree;           // where ORDER_NO, with the tree, ends
    } cases[] = {
        {{"SYMBOL", "XYZ", "ORDER_NO"}, {"SYMBOL", "ACCOUNT", "ORDER_NO", "SIDE"}, 2},
        {{"ORDER_NO", "ACCOUNT"}, {"ORDER_NO", "ACCOUNT", "SYMBOL", "SIDE"}, 0},
        {{"NOPE", "SIDE"}, {"ORDER_NO", "SIDE", "SYMBOL", "ACCOUNT"}, 0},
        {{}, {"ORDER_NO", "ACCOUNT", "SYMBOL", "SIDE"}, 0},
    };
    for (const auto& c : cases) {
        auto view = makeView();
        view->DisplayAll(&list);
        view->ArrangeColumns(c.names);
        EXPECT_EQ(view->GetColNames().mid(0, 4), c.first) << c.names.join(",").toStdString();
        EXPECT_EQ(view->OrderGrid->StructureCol(), c.tree);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(view->OrderGrid->CellText(view->FindOrderNode("O1"), col), cell(*view, "O1", c.first[col]));
    }
}

// A frame painted while a refresh waits for the timer shows the rows at once.
TEST_F(BookFixture, APaintedFrameTakesTheWaitingRefresh) {
    kx2test::FrozenClock clock;
    auto view = makeView();
    view->DisplayAll(&list);
    clock.advance(2000);
    TzubOrder* o1 = list.getOrderByOrderNum("O1");
    view->OrderChanged(o1);
    const int before = view->RepaintCount();
    view->OrderGrid->grab();
    EXPECT_EQ(view->RepaintCount(), before);  // nothing waited
    o1->fillQty = 450;
    view->OrderChanged(o1);
    ASSERT_TRUE(view->RefreshPending());
    view->OrderGrid->grab();
    EXPECT_FALSE(view->RefreshPending());
    EXPECT_EQ(view->RepaintCount(), before + 1);
    EXPECT_TRUE(cell(*view, "O1", "FILL_QTY").endsWith("450"));
}

// A title click moves the rows among themselves; the grid must show what a grid made afresh
// on the same rows shows, and the orders must stand as a stable sort of the clicked keys
// puts them, in a flat and in a grouped view, with and without the secondary column.
TEST_F(BookFixture, ASortedGridShowsWhatAFreshGridShows) {
    // Symbols that order by their code units, whatever their case, length or script: one the
    // start of another, upper before lower case, a letter past the Latin ones.
    const QStringList symbols = {"00007", "0000",    "000070",       "a0007",
                                 "A0007", "\u00e97", "\u4e2d\u56fd", "\uff217"};
    for (int i = 0; i < 40; ++i) {
        TzubOrder* o = order(QString("Q%1").arg(i, 2, 10, QChar('0')), i % 2, 1 + i % 3);
        o->qty = 100 * (1 + i % 4);
        o->symbol = symbols[(i * 3) % symbols.size()];
        o->account = i % 3 ? "A1" : "A2";
        if (i % 6 == 0) {
            exch(QString("QE%1").arg(i), o->zubOrderNo, 2);
            trade(QString("QT%1").arg(i), QString("QE%1").arg(i), 50);
        }
    }
    const auto rowsOf = [](rt::TTreeGrid& g) {
        QStringList rows;
        for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
            rt::TTreeGridNode* n = g.GetNodeAtRow(r);
            QString line = QString::number(g.NodeLevel(n)) + ":" + QString::number(g.GetRow(n));
            for (int c = 0; c < g.ColCount(); ++c)
                line += "|" + g.CellText(n, c);
            rows << line;
        }
        return rows;
    };
    const struct {
        bool tree;
        bool secondary;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        const std::string what = std::string(c.tree ? "tree" : "grid") + (c.secondary ? " by QTY, SYMBOL" : " by QTY");
        auto view = std::make_unique<TOrderBookFlyTreeView>(
            nullptr, c.tree ? QStringList{"RUser", "RAccount"} : QStringList{});
        view->resize(1000, 400);
        view->show();
        view->FSecondarySort = c.secondary;
        view->FSecondarySortField = "SYMBOL";
        view->DisplayAll(&list);
        view->ShowTradeLevel();
        const int qty = view->GetColNames().indexOf("QTY");
        for (int click = 0; click < 2; ++click) {
            // The orders' places before the click, under each parent row.
            QHash<TOrderBookNode*, QList<TzubOrder*>> before;
            std::function<void(TOrderBookNode*)> collect = [&](TOrderBookNode* n) {
                for (const auto& child : n->Children) {
                    if (child->Order() && n->NodeKind != TOrderBookNode::nkOrder)
                        before[n] << child->Order();
                    collect(child.get());
                }
            };
            collect(view->RootNode());
            view->OrderGridTitleClick(qty);
            const bool ascending = view->GetSortOrder().value(0).endsWith(";ASC");
            for (auto it = before.begin(); it != before.end(); ++it) {
                QList<TzubOrder*> expected = it.value();
                std::stable_sort(expected.begin(), expected.end(), [&](TzubOrder* a, TzubOrder* b) {
                    const auto key = [&](TzubOrder* o) { return std::make_pair(o->qty, c.secondary ? o->symbol : QString()); };
                    return ascending ? key(a) < key(b) : key(b) < key(a);
                });
                QList<TzubOrder*> now;
                for (const auto& child : it.key()->Children)
                    if (child->Order())
                        now << child->Order();
                EXPECT_EQ(now, expected) << what << " click " << click;
            }
            rt::TTreeGrid fresh;
            fresh.SetColumns([&] {
                QVector<rt::TTreeGridColumn> columns;
                for (int i = 0; i < view->OrderGrid->ColCount(); ++i)
                    columns << view->OrderGrid->Column(i);
                return columns;
            }());
            fresh.SetRootNode(view->RootNode());
            EXPECT_EQ(rowsOf(*view->OrderGrid), rowsOf(fresh)) << what << " click " << click;
        }
    }
}

}  // namespace

// With new rows going first (AddChildMode off), a full load shows the list the other way
// round under every parent: the latest order at the top of its group, the later of two
// tied child orders first. Grouped and flat, children arriving before and after their parent.
TEST_F(BookFixture, AFullLoadPutsEachNewRowFirstUnderItsParent) {
    for (const char* no : {"C1", "C2"}) {
        TzubOrder* c = list.getOrderByOrderNum(no);
        c->price = 10;
        c->createTime = "09:30:00";
        c->orderTime = "09:32:00";
        c->status = 1;
    }
    order("B1", 0, 1)->account = "A2";
    order("B2", 1, 1)->account = "A2";
    exch("E2", "B1", 1);
    const auto tree = [](TOrderBookNode* root) {
        QStringList lines;
        std::function<void(TOrderBookNode*, int)> walk = [&](TOrderBookNode* n, int depth) {
            for (const auto& c : n->Children) {
                lines << QString(depth, '.') + c->Caption;
                walk(c.get(), depth + 1);
            }
        };
        walk(root, 0);
        return lines;
    };
    const struct {
        bool grouped;
        QStringList rows;
    } cases[] = {
        {false, {"B2", "B1", ".EXCH - E2", "O5", "O3", "O2", "O1", ".EXCH - E1", "..TRADE - T1", "P1", ".C1", ".C2"}},
        {true,
         {QString(), ".#A1- No Account Info Available", "..O5", "..O3", "..O2", "..O1", "...EXCH - E1",
          "....TRADE - T1", "..P1", "...C1", "...C2", ".#A2- No Account Info Available", "..B2", "..B1",
          "...EXCH - E2"}},
    };
    for (const auto& c : cases) {
        TOrderBookFlyTreeView view(nullptr, c.grouped ? QStringList{"RUser", "RAccount"} : QStringList{});
        view.resize(1000, 400);
        view.show();
        view.FAppendNewRows = false;
        for (int load = 0; load < 2; ++load) {  // the first load and a reload of a loaded view
            view.DisplayAll(&list);
            QStringList rows = tree(view.RootNode());
            if (c.grouped && !rows.isEmpty())
                rows[0] = QString();  // the user's group: its caption is not the point here
            EXPECT_EQ(rows.join(" ").toStdString(), c.rows.join(" ").toStdString()) << c.grouped << " load " << load;
        }
    }
}

// The action columns draw a button on order rows, greyed where the order does not allow the
// action, and never the cell's marker text; other columns and rows draw as before.
TEST_F(BookFixture, ActionColumnsDrawButtonsAndGreyTheOnesAnOrderDoesNotAllow) {
    auto view = makeView();
    view->SetColNames({"ORDER_NO", "SYMBOL", "CXL", "+1S", "CHANGE"});
    view->DisplayAll(&list);
    view->OrderGrid->Expand(view->FindOrderNode("O1"), true);
    rt::TTreeGrid& grid = *view->OrderGrid;
    const int cxl = view->IndexOfColumn("CXL");
    ASSERT_GE(cxl, 0);
    for (const char* id : {"CXL", "+1S", "CHANGE"})
        EXPECT_NE(grid.Column(view->IndexOfColumn(id)).Handler, nullptr) << id;
    EXPECT_EQ(grid.Column(view->IndexOfColumn("SYMBOL")).Handler, nullptr);
    // The cancelled order's cancel is not allowed, the pending one's is.
    ASSERT_EQ(cell(*view, "O2", "CXL"), "_FLYBTNDISABLE");
    ASSERT_EQ(cell(*view, "O5", "CXL"), "");
    const auto drawn = [&](const QString& text, TOrderBookNode* node) {
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        rt::TTreeGridCell c;
        c.node = node;
        c.rect = image.rect();
        c.text = text;
        c.foreground = Qt::black;
        c.background = Qt::white;
        EXPECT_TRUE(grid.Column(cxl).Handler->PaintCell(painter, c));
        return image;
    };
    QImage blank(60, 20, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QImage allowed = drawn("", view->FindOrderNode("O5"));
    const QImage greyed = drawn("_FLYBTNDISABLE", view->FindOrderNode("O2"));
    EXPECT_NE(allowed, blank);
    EXPECT_NE(greyed, blank);
    EXPECT_NE(allowed, greyed);
    // The marker text drawn as text would not look like the greyed caption.
    QImage asText = blank;
    {
        QPainter painter(&asText);
        painter.drawText(asText.rect(), Qt::AlignCenter, "_FLYBTNDISABLE");
    }
    EXPECT_NE(greyed, asText);
    // An exchange order's row has no button.
    EXPECT_EQ(drawn("", view->FindExchangeNode("E1")), blank);
}

namespace {

// Two schemes a user may pick: a dark one and the light one of the demo desk.
const std::pair<const char*, const char*> kDarkScheme[] = {
    {"BackColor", "$00202020"},        {"TitleBackColor", "$00383838"},   {"TitleFontColor", "$00F0F0F0"},
    {"DataColor", "$00E0E0E0"},        {"GridBackColor", "$00181818"},    {"LabelFontColor", "$00C0FFC0"},
    {"ButtonBackColor", "$00505050"},  {"ButtonFontColor", "$00FFFFFF"},  {"coBorderColor", "$000080FF"},
    {"coArrowColor", "$00FF8000"},     {"coCheckBackColor", "$00303030"}, {"coCheckTickColor", "$0000FF00"},
    {"coBPanelFground", "$00282828"},  {"coFiltervwBground", "$00302818"}, {"coFiltervwFground", "$00D0D0D0"},
    {"coOrdBkBground", "$00000000"},   {"coOrdBkFground", "$00D8D8D8"},   {"coOrdLineColor", "$00404040"},
    {"coOrdSelectedFground", "$00000000"}, {"coSelectedBground", "$00FFE0C0"},
    {"coEntryInactiveBground", "$00101010"}, {"coEntryInactiveFground", "$00FFFFC0"},
    {"coOrdBkBuyRowBground", "$00401010"}, {"coStatusOrdPend", "clAqua"}, {"coStatusOrdComp", "clLime"},
    {"coStatusOrdInac", "clSilver"}, {"coStatusOrdPC", "clFuchsia"}, {"coStatusOrdCanc", "clYellow"},
};

rt::TColor schemeValue(const char* key) {
    for (const auto& [k, v] : kDarkScheme)
        if (QLatin1String(k) == QLatin1String(key))
            return rt::StringToColor(QString::fromLatin1(v));
    return rt::clNone;
}

int lightness(const QColor& c) {
    return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000;
}

}  // namespace

// Each key of the scheme reaches the control the book paints with it; the keys the book adds
// to the plain ones win over them.
TEST_F(BookFixture, EachKeyOfTheSchemeColoursItsControl) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (const auto& [key, value] : kDarkScheme)
        store.StoreIniValue("BookNight", key, value);
    store.StoreIniValue("Preference", "Color", "BookNight");
    auto view = makeView();
    view->DisplayAll(&list);
    view->SetColNames({"ORDER_NO", "ACCOUNT", "CXL", "XCXL", "SYMBOL", "QTY", "STATUS"});
    const QString before = view->FindOrderNode("O3")->Cells.value(0);
    view->ApplyColorScheme();

    const auto role = [](QWidget* w, QPalette::ColorRole r) { return rt::fromQColor(w->palette().color(r)); };
    auto* all = qobject_cast<Fennick::TColorCheckBox*>(view->cbAll);
    auto* comp = qobject_cast<Fennick::TColorCheckBox*>(view->StatusBox("CompBox"));
    auto* field = qobject_cast<Fennick::TColorCombobox*>(view->FilterFieldName);
    auto* state = qobject_cast<Fennick::TColorCombobox*>(view->FilterFieldState);
    auto* value = qobject_cast<Fennick::TColorEdit*>(view->FilterFieldValue);
    ASSERT_TRUE(all && comp && field && state && value);
    rt::TTreeGrid* grid = view->OrderGrid;
    const int cxl = view->GetColNames().indexOf("CXL"), xcxl = view->GetColNames().indexOf("XCXL");
    const struct {
        const char* what;
        rt::TColor seen;
        const char* key;
    } checks[] = {
        {"frame", role(view.get(), QPalette::Window), "BackColor"},
        {"Panel1", role(view->findChild<QWidget*>("Panel1"), QPalette::Window), "BackColor"},
        {"Panel4", role(view->findChild<QWidget*>("Panel4"), QPalette::Window), "coFiltervwBground"},
        {"Panel4 text", role(view->findChild<QWidget*>("Panel4"), QPalette::WindowText), "coFiltervwFground"},
        {"Panel5", role(view->findChild<QWidget*>("Panel5"), QPalette::Window), "coBPanelFground"},
        {"Panel3", role(view->findChild<QWidget*>("Panel3"), QPalette::Window), "coBPanelFground"},
        {"grid", grid->Color(), "coOrdBkBground"},
        {"grid text", grid->FontColor(), "coOrdBkFground"},
        {"title text", grid->Column(1).TitleFontColor, "TitleFontColor"},
        {"CXL title", grid->Column(cxl).TitleColor, "ButtonBackColor"},
        {"CXL title text", grid->Column(cxl).TitleFontColor, "DataColor"},
        {"XCXL title", grid->Column(xcxl).TitleColor, "coCheckBackColor"},
        {"XCXL ticks", grid->Column(xcxl).FontColor, "coCheckTickColor"},
        {"lbComp", role(view->StatusLabel("CompBox"), QPalette::WindowText), "LabelFontColor"},
        {"lbFilterText", role(view->lbFilterText, QPalette::WindowText), "LabelFontColor"},
        {"All caption", all->FontColor(), "LabelFontColor"},
        {"CompBox box", comp->BoxBackColor(), "coCheckBackColor"},
        {"CompBox tick", comp->TickColor(), "coCheckTickColor"},
        {"CompBox frame", comp->BorderColor(), "coBorderColor"},
        {"CompBox face", comp->Color(), "BackColor"},
        {"Go text", role(view->GoFilterBtn, QPalette::ButtonText), "ButtonFontColor"},
        {"STAT face", role(view->btnSTAT, QPalette::Button), "ButtonBackColor"},
        {"> text", role(view->bAll, QPalette::ButtonText), "ButtonFontColor"},
        {"value editor", role(view->FilterFieldValue, QPalette::Base), "coEntryInactiveBground"},
        {"value text", role(view->FilterFieldValue, QPalette::Text), "coEntryInactiveFground"},
        {"field list", field->Color(), "coEntryInactiveBground"},
        {"field list frame", field->BorderColor(), "coBorderColor"},
        {"field list arrow", field->ArrowColor(), "coArrowColor"},
        {"operator frame", state->BorderColor(), "coBorderColor"},
        {"operator arrow", state->ArrowColor(), "coArrowColor"},
        {"value frame", value->BorderColor(), "coBorderColor"},
        {"buy rows", view->FBuyBackground, "coOrdBkBuyRowBground"},
    };
    for (const auto& c : checks)
        EXPECT_EQ(c.seen, schemeValue(c.key)) << c.what << " should be " << c.key;
    EXPECT_EQ(view->FColorScheme, "BookNight");
    // The rows were drawn again in the scheme's status colours.
    // O3, inactive and far from the market, takes the inactive colour where the scheme names
    // no colour of its own for that.
    EXPECT_TRUE(before.startsWith("<Color=clMaroon>")) << before.toStdString();
    EXPECT_TRUE(view->FindOrderNode("O3")->Cells.value(0).startsWith("<Color=clSilver>"));

    // A scheme that leaves out the book's own keys keeps the plain ones: never black on black.
    store.StoreIniValue("Preference", "Color", "BookPlain");
    for (const char* key : {"BackColor", "GridBackColor", "DataColor", "LabelFontColor"})
        store.StoreIniValue("BookPlain", key, store.GetStrValue("BookNight", key));
    view->ApplyColorScheme();
    EXPECT_EQ(grid->Color(), schemeValue("GridBackColor"));
    EXPECT_EQ(grid->FontColor(), schemeValue("DataColor"));
    EXPECT_EQ(role(view->findChild<QWidget*>("Panel4"), QPalette::Window), schemeValue("BackColor"));
    EXPECT_EQ(role(view->findChild<QWidget*>("Panel4"), QPalette::WindowText), schemeValue("LabelFontColor"));
    EXPECT_EQ(view->FBuyBackground, 0);

    // A system colour for the titles gives way to coOrdFixedColor.
    store.StoreIniValue("BookPlain", "TitleBackColor", "clBtnFace");
    store.StoreIniValue("BookPlain", "coOrdFixedColor", "$00123456");
    view->LoadColors();
    EXPECT_EQ(view->TitleBackColor, rt::TColor(0x00123456));
    store.StoreIniValue("Preference", "Color", "");
}

// The dark and day styles draw every row in the data colour and the grid in their own line
// colours, in any letter case; another scheme colours rows by status.
TEST_F(BookFixture, TheDarkAndDayStylesDrawEveryRowInTheDataColour) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (const char* scheme : {"DayStyleColor", "BLACKSTYLECOLOR", "BookNight"}) {
        SCOPED_TRACE(scheme);
        store.StoreIniValue(scheme, "DataColor", "clWhite");
        store.StoreIniValue(scheme, "coStatusOrdPend", "clAqua");
        store.StoreIniValue(scheme, "coStatusOrdComp", "clLime");
        store.StoreIniValue(scheme, "coHorzLineColor", "$00112233");
        store.StoreIniValue(scheme, "coOrdLineColor", "$00445566");
        store.StoreIniValue("Preference", "Color", scheme);
        auto view = makeView();
        view->DisplayAll(&list);
        view->ApplyColorScheme();
        const bool own = QString(scheme) != "BookNight";
        for (const char* no : {"O1", "O5", "P1"})
            EXPECT_EQ(view->FindOrderNode(no)->Cells.value(0).startsWith("<Color=clWhite>"), own) << no;
        // Those styles draw the grid flat, the others raised.
        EXPECT_EQ(view->OrderGrid->Ctl3D(), !own);
        // The lines between the rows, in the style's own colour or in the book's line colour.
        const QImage image = view->OrderGrid->renderToImage();
        const QRect cell = view->OrderGrid->CellRect(1, view->OrderGrid->GetRow(view->FindOrderNode("O1")));
        const QColor line = own ? QColor(0x33, 0x22, 0x11) : QColor(0x66, 0x55, 0x44);
        bool found = false;
        for (int y = cell.top(); y <= cell.bottom() + 2 && y < image.height(); ++y)
            found = found || image.pixelColor(cell.center().x(), y) == line;
        EXPECT_TRUE(found);
    }
    store.StoreIniValue("Preference", "Color", "");
}

// The font style's fonts: the button font on the filter bar's buttons, the data font on the
// grid and the filter editors, the title font on every title with a title row that holds it.
TEST_F(BookFixture, TheFontStyleReachesButtonsGridTitlesAndEditors) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("BookFonts", "TitleFont", "Arial,1,10");
    store.StoreIniValue("BookFonts", "DataFont", "\"Courier New\",0,12");
    store.StoreIniValue("BookFonts", "ButtonFont", "\"DejaVu Sans\",0,8");
    store.StoreIniValue("Preference", "FontStyle", "BookFonts");
    auto view = makeView();
    view->DisplayAll(&list);
    view->ApplyControlFonts();
    for (QPushButton* b : {view->GoFilterBtn, view->ClearAllFilterBtn, view->MoreBtn, view->btnSTAT})
        EXPECT_EQ(b->font().family(), "DejaVu Sans") << b->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{view->OrderGrid, view->FilterFieldName,
                                                      view->FilterFieldValue, view->FilterFieldState}) {
        EXPECT_EQ(w->font().family(), "Courier New") << w->objectName().toStdString();
        EXPECT_EQ(w->font().pointSize(), 12) << w->objectName().toStdString();
    }
    rt::TTreeGrid* grid = view->OrderGrid;
    for (int i = 0; i < grid->ColCount(); ++i) {
        ASSERT_TRUE(grid->Column(i).TitleFont.has_value());
        EXPECT_EQ(grid->Column(i).TitleFont->family(), "Arial");
        EXPECT_TRUE(grid->Column(i).TitleFont->bold());
    }
    EXPECT_GE(grid->TitleRowHeight(), 18);
    EXPECT_GE(grid->TitleRowHeight(), QFontMetrics(*grid->Column(0).TitleFont).height());
    EXPECT_GE(grid->DefaultRowHeight(), QFontMetrics(grid->font()).height());
    store.StoreIniValue("Preference", "FontStyle", "");
}

// The book with rows in the dark scheme and in the desk's light one: every text stands out
// from what it is drawn on (rendered for the eye with KX2_RENDER_DIR).
TEST_F(BookFixture, ADarkAndALightBookReadWell) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (const auto& [key, value] : kDarkScheme)
        store.StoreIniValue("BookNight", key, value);
    for (const char* scheme : {"BookNight", "DefaultColor"}) {
        SCOPED_TRACE(scheme);
        store.StoreIniValue("Preference", "Color", scheme);
        auto view = makeView();
        view->DisplayAll(&list);
        view->ApplyColorScheme();
        QApplication::processEvents();
        const auto contrast = [](QWidget* w, QPalette::ColorRole text, QPalette::ColorRole back) {
            return std::abs(lightness(w->palette().color(text)) - lightness(w->palette().color(back)));
        };
        for (const auto& name : {"CompBox", "PendBox", "CancBox"})
            EXPECT_GT(contrast(view->StatusLabel(name), QPalette::WindowText, QPalette::Window), 90) << name;
        for (QPushButton* b : {view->GoFilterBtn, view->btnSTAT, view->bAll})
            EXPECT_GT(contrast(b, QPalette::ButtonText, QPalette::Button), 90) << b->objectName().toStdString();
        EXPECT_GT(contrast(view->FilterFieldValue, QPalette::Text, QPalette::Base), 90);
        const QColor gridBack = rt::toQColor(view->OrderGrid->Color());
        const QColor gridText = rt::toQColor(view->OrderGrid->FontColor());
        EXPECT_GT(std::abs(lightness(gridBack) - lightness(gridText)), 90);
        if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
            view->grab().save(QDir(dirName).filePath(QStringLiteral("orderbook-view-%1.png").arg(scheme)));
    }
    store.StoreIniValue("Preference", "Color", "");
}
