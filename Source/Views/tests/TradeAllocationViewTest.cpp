// The trade allocation view over an order list: a combined order that filled at two prices,
// its client orders, the proposal shown and what "Allocation" sends.

#include "FlyNodes.h"
#include "FmsOrderModel.h"
#include "GlobalSelection.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2TradeAllocationView.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "rtDialogs.h"
#include "rtTreeGrid.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TradeAllocationView : public ::testing::Test {
protected:
    TradeAllocationView() {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        list.LoadUserTable("U1", "");
        list.loaded = true;
        TZUBOrderList::setInstance(&list);
        fms = std::make_unique<TFmsOrderModel>(&list);
        TFmsOrderModel::SetInstance(fms.get());
        service.OrderList = &list;
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data).remove(QRegularExpression("\\|33\\|[0-9:]{8}(?=\\|)"));
            return true;
        };
        service.OnConfirm = [](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int, bool) {
            return int(rt::mrYes);
        };
        TOrderActionControl::SetInstance(&service);
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            shown << r.text;
            return int(rt::mrYes);
        });
        env.session->grant({"SEHKTrade", "ORDCancel", "ORDChange", "ORDWorking", "ORVOWork",
                            "CombineOrder", "AllocateOrder"});
    }
    ~TradeAllocationView() override {
        delete view;
        rt::setDialogHook(previousHook);
        TOrderActionControl::SetInstance(nullptr);
        TFmsOrderModel::SetInstance(nullptr);
        fms.reset();
        TZUBOrderList::setInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    TzubOrder* order(const QString& no, int status, double qty, int f491,
                     const QStringList& attrs = {}, const QString& workOf = {}) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = no;
        o->account = "A1";
        o->user = "U1";
        o->symbol = "00005";
        o->side = 0;
        o->status = status;
        o->qty = qty;
        o->price = 61.3;
        o->exchange = "SEHK";
        o->orderSource = "D";
        o->flags3 = f491;
        o->extraAttrs = attrs;
        o->setBasketId(workOf);
        TzubOrder* added = list.loadOrder(std::move(o));
        auto update = std::make_unique<TzubOrder>();
        update->assign(*added);
        list.ProcessZUBOrderReceived(std::move(update));
        return list.getOrderByOrderNum(no);
    }
    void fill(const QString& work, const QString& tradeNo, double qty, double price) {
        if (!list.getExchOrder("E" + work)) {
            auto e = std::make_unique<TexchOrder>();
            e->orderNo = "E" + work;
            e->zubOrderNo = work;
            e->symbol = "00005";
            list.loadExchOrder(std::move(e));
        }
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = tradeNo;
        t->exchNo = "E" + work;
        t->orderNo = work;
        t->symbol = "00005";
        t->account = "A1";
        t->side = 0;
        t->status = 3;
        t->fillQty = qty;
        t->fillPrice = price;
        list.loadTrade(std::move(t));
    }
    // The combined order P of 1,200 (filled 900: 600 at 61.2, 300 at 61.3 through its work
    // order W) and its clients C1 and C2 of 600 each and C3 of 200, already cancelled.
    void combined(int parentStatus = 4, int c2Status = 1) {
        order("P", parentStatus, 1200, 0x210, {"combineKey=K1"})->fillQty = 900;
        order("W", 3, 900, 0, {}, "P");
        fill("W", "T1", 600, 61.2);
        fill("W", "T2", 300, 61.3);
        order("C1", 1, 600, 0x220, {"combineRef=K1"});
        order("C2", c2Status, 600, 0x220, {"combineRef=K1"});
        order("C3", 4, 200, 0x220, {"combineRef=K1"});
    }
    void open(const QString& params = "OrderNum=P") {
        view = TKx2TradeAllocationFrm::CreateView();
        view->SetParams({params});
    }
    // The Allocate_Qty texts of the proposal rows under a client.
    QStringList shares(const QString& client) {
        QStringList texts;
        TFlyNodes* row = view->ClientRow(client);
        for (int i = 0; row && i < row->GetCount(); ++i)
            if (view->ShareOf(row->GetNode(i)))
                texts << view->CellText(view->AllocateGrid, row->GetNode(i), 6001);
        return texts;
    }
    QStringList verbs() const {
        QStringList v;
        for (const QString& l : sent)
            v << l.section('|', 0, 0) + ' ' + l.section('|', 2, 2);
        return v;
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    std::unique_ptr<TFmsOrderModel> fms;
    TOrderActionControl service;
    TKx2TradeAllocationFrm* view = nullptr;
    rt::DialogHook previousHook;
    QStringList sent, shown;
};

}  // namespace

TEST_F(TradeAllocationView, ProposesSharesByQuantityAndSendsWorkCancelAndAllocatedTotal) {
    combined();
    open();
    ASSERT_NE(view->OrderRow("P"), nullptr);
    EXPECT_EQ(view->OrderRow("P")->GetCount(), 2);  // the two fills of its work order
    ASSERT_TRUE(view->btnAllocation->isEnabled());
    // Each client takes its part of the combined quantity at every price: 600/1200 of 600
    // and of 300. The cancelled client gets no proposal.
    const double part = 600.0 / 1200.0;
    const QStringList expected = {QString::number(600 * part), QString::number(300 * part)};
    EXPECT_EQ(shares("C1"), expected);
    EXPECT_EQ(shares("C2"), expected);
    EXPECT_TRUE(shares("C3").isEmpty());

    view->btnAllocationClick();
    ASSERT_EQ(shown, QStringList{"Are you sure want to allocate trade?"});
    // In priority order (quantity, then number): C1, C2, C3.
    EXPECT_EQ(verbs(), QStringList({"work C1", "work C1", "schange C1", "work C2", "work C2",
                                    "schange C2", "cancel C3"}));
    ASSERT_EQ(sent.size(), 7);
    EXPECT_TRUE(sent[0].contains("|4|300|")) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains("|3|61.2|")) << sent[0].toStdString();
    EXPECT_TRUE(sent[0].contains("|20|ORVO|")) << sent[0].toStdString();
    EXPECT_TRUE(sent[1].contains("|4|150|") && sent[1].contains("|3|61.3|"))
        << sent[1].toStdString();
    // 450 of 600 given: the rest of the client is cancelled once that much has filled.
    EXPECT_TRUE(sent[2].contains("AllocationQty") && sent[2].contains("450"))
        << sent[2].toStdString();
    EXPECT_TRUE(shares("C1").isEmpty());  // the proposal went with the send
}

TEST_F(TradeAllocationView, EditedQuantitiesAreCheckedBeforeAnythingIsSent) {
    combined();
    open();
    TFlyNodes* first = view->ClientRow("C1")->GetNode(0);
    ASSERT_TRUE(view->ShareOf(first));
    view->btnAdjustQty->setChecked(true);
    view->btnAdjustQtyClick();
    EXPECT_EQ(view->btnAdjustQty->text(), "Comp Adjust");
    view->btnAllocationClick();
    EXPECT_EQ(shown.value(0), "You must complete the adjustment of the order quantity first!");

    struct Case {
        const char* text;
        const char* cell;
        const char* warning;
    } cases[] = {{"1500", "1,500", ""},
                 {"1,5a", "0", "The trade quantity should be integer!"},
                 {"", "0", ""},
                 {"250", "250", ""}};
    for (const Case& c : cases) {
        shown.clear();
        view->OnAllocateQtyEdited(first, 6001, QString::fromLatin1(c.text));
        EXPECT_EQ(view->CellText(view->AllocateGrid, first, 6001), c.cell) << c.text;
        EXPECT_EQ(shown.value(0), c.warning) << c.text;
    }
    view->btnAdjustQty->setChecked(false);
    view->btnAdjustQtyClick();
    shown.clear();
    view->btnAllocationClick();
    // 250 of the 300 the proposal gave at 61.2: the fills at that price are not all given.
    EXPECT_EQ(shown, QStringList{"The allocated quantity is less than parent's quantity!"});
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(shares("C1").value(0), "250");  // the edit is kept
}

TEST_F(TradeAllocationView, NothingToAllocateWhileTheOrderWorksOrAClientHasFills) {
    for (int c : {0, 1}) {
        SCOPED_TRACE(c);
        sent.clear();
        delete view;
        view = nullptr;
        // A fresh order list and combined-order model for each case.
        TFmsOrderModel::SetInstance(nullptr);
        fms.reset();
        list.clearOrders();
        fms = std::make_unique<TFmsOrderModel>(&list);
        TFmsOrderModel::SetInstance(fms.get());
        // A combined order still working, or a client already partly filled.
        combined(c == 0 ? 2 : 4);
        if (c == 1)
            list.getOrderByOrderNum("C2")->fillQty = 100;
        open();
        ASSERT_NE(view->OrderRow("P"), nullptr);
        EXPECT_FALSE(view->btnAllocation->isEnabled());
        EXPECT_FALSE(view->btnAdjustQty->isEnabled());
        EXPECT_TRUE(shares("C1").isEmpty());
    }
}

TEST_F(TradeAllocationView, OrderNumTurnsShowAllOnAndAnAccountFilters) {
    combined();
    TGlobalSelection::GetInstance().setValue(10, "B9");
    open("OrderNum=NOPE");
    EXPECT_TRUE(view->cbShowAll->isChecked());
    EXPECT_NE(view->OrderRow("P"), nullptr);
    EXPECT_EQ(view->ClientRow("C1"), nullptr);
    delete view;
    view = TKx2TradeAllocationFrm::CreateView();
    EXPECT_EQ(view->OrderRow("P"), nullptr);  // another account's combined order
    TGlobalSelection::GetInstance().setValue(10, "A1");
    EXPECT_NE(view->OrderRow("P"), nullptr);
    TGlobalSelection::GetInstance().setValue(10, "");
}

TEST_F(TradeAllocationView, MovingToACombinedOrderRowProposesItsShares) {
    combined();
    view = TKx2TradeAllocationFrm::CreateView();
    view->cbShowAll->setChecked(true);
    view->cbShowAllClick();
    ASSERT_TRUE(shares("C1").isEmpty());
    // A click on the row (or an arrow key onto it) moves the grid's current row.
    rt::TTreeGrid* grid = view->OrderGrid->DataGrid;
    grid->SetRow(grid->GetRow(view->OrderRow("P")));
    EXPECT_EQ(shares("C1").size(), 2);
    EXPECT_TRUE(view->btnAllocation->isEnabled());
}
