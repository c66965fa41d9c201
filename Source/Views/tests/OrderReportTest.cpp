// The fill report of one order: its order row and one row per trade of its exchange orders,
// over an order list the test fills itself.

#include "BookOrders.h"
#include "FennickSet.h"
#include "FlyNodes.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderReport.h"
#include "OrderEnvironment.h"
#include "exchOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test fills the order list held by this fixture with orders, exchange orders and trades,
// opens the report view over it and compares the grid cells as text. The list is installed as the
// application's order list before a view exists, because the view is given no list of its own.
// Orders link to exchange orders by order number, and those to trades by exchange number, so a
// test has to use matching numbers in its loads. Rows are loaded first and the view opened
// afterwards, except where a late arrival is the point of the test.
struct OrderReport : ::testing::Test {
    OrderReport() {
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
    }
    // The view goes while the list is still installed. The instance pointer is then cleared, since
    // the list is a member and the pointer would outlive it.
    ~OrderReport() override {
        view.reset();
        TZUBOrderList::setInstance(nullptr);
    }
    // Loads an order of 4,000 and hands its ownership to the list. A fill above zero also changes
    // the last argument of bookOrder from 1 to 2. With 3,500 filled, 500 is left over, the figure
    // the order grid is expected to show.
    TzubOrder* order(const char* no, double fillQty = 0) {
        auto o = kx2test::bookOrder(QString::fromLatin1(no), 0, fillQty > 0 ? 2 : 1);
        o->fillQty = fillQty;
        o->qty = 4000;
        return list.loadOrder(std::move(o));
    }
    // Hangs an exchange order under the order numbered zubNo. Trades reach that order only through
    // the exchNo given here.
    void exch(const char* zubNo, const char* exchNo, double filled) {
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = QString::fromLatin1(exchNo);
        e->zubOrderNo = QString::fromLatin1(zubNo);
        e->account = "A1";
        e->user = "U1";
        e->symbol = "00005";
        e->qty = 2000;
        e->fillQty = filled;
        list.loadExchOrder(std::move(e));
    }
    // The trade names its exchange order and not the order itself, so the report has to go through
    // the exchange orders to find it. Status 3 is shown as "Comp" and 4 as "Canc".
    void trade(const char* exchNo, const char* tradeNo, double qty, double price, const char* time,
               int status = 3) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = QString::fromLatin1(tradeNo);
        t->exchNo = QString::fromLatin1(exchNo);
        t->account = "A1";
        t->user = "U1";
        t->symbol = "00005";
        t->side = 0;
        t->fillQty = qty;
        t->fillPrice = price;
        t->exeTime = QString::fromLatin1(time);
        t->status = status;
        list.loadTrade(std::move(t));
    }
    // Clones a prototype as the registry's views are cloned, and owns the clone. The parameter is
    // applied before the view is shown; without one SetupParam is not called at all and the grids
    // start empty.
    TKx2OrderReportView* open(const QString& param = {}) {
        view.reset(static_cast<TKx2OrderReportView*>(TKx2OrderReportView().Clone()));
        if (!param.isEmpty())
            view->SetupParam({param});
        view->resize(600, 400);
        view->show();
        return view.get();
    }
    // Collects one column from top to bottom. Padding around the cell text is trimmed, so the
    // expected values hold only the figures.
    static QStringList rows(TKx2BaseFlyGridView* grid, int col) {
        QStringList texts;
        for (int i = 0; i < grid->Nodes()->GetCount(); ++i)
            texts << grid->Nodes()->GetNode(i)->NodeText(col).trimmed();
        return texts;
    }

    // Declared first, so the environment is built before the list and the view and destroyed after
    // both.
    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    std::unique_ptr<TKx2OrderReportView> view;
};

}  // namespace

TEST_F(OrderReport, RegisteredByFrameIdButNeverOfferedInTheOrderMenu) {
    // Asks the registry by frame name, the way a saved or typed frame is found, and stops at null
    // because the next lines use the pointer.
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Order Report");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 5);
    EXPECT_EQ(function->GetMenuCaption(), QStringLiteral("Order Report"));
    EXPECT_LT(function->GetFunctionMenuItemIndex(), 0) << "no place in the Order menu";
    EXPECT_TRUE(function->GetIsVisible()) << "a hidden view would never open by frame ID";
    TKx2OrderReportView prototype;
    std::unique_ptr<TFrameKx2Base> first(prototype.Clone()), second(prototype.Clone());
    EXPECT_NE(first.get(), second.get()) << "each opening is a view of its own";
    EXPECT_EQ(first->GetDefaultSize().size(), QSize(600, 400));
}

TEST_F(OrderReport, ShowsTheOrderAndEveryTradeOfItsExchangeOrdersLastVisitedFirst) {
    // O2 is loaded first and has no fills, yet the combo is expected to list O1 before it: the
    // entries do not follow the order of loading.
    order("O2");
    order("O1", 3500);
    exch("O1", "E1", 2000);
    exch("O1", "E2", 1500);
    // The three completed trades give 1,000 x 10.00 + 1,000 x 10.10 + 1,500 x 10.20 = 35,400 over
    // 3,500. The cancelled T4 would change both sums if it were counted.
    trade("E1", "T1", 1000, 10.00, "10:00:01");
    trade("E1", "T2", 1000, 10.10, "10:00:02");
    trade("E2", "T3", 1500, 10.20, "10:05:00");
    trade("E2", "T4", 500, 10.30, "10:06:00", 4);
    open(QStringLiteral("ORDER_NO=O1"));
    EXPECT_EQ(view->cmbOrderNO->currentText(), QStringLiteral("O1"));
    QStringList listed;
    for (int i = 0; i < view->cmbOrderNO->count(); ++i)
        listed << view->cmbOrderNO->itemText(i);
    EXPECT_EQ(listed, QStringList({"O1", "O2"}));
    // Checked with ASSERT, since the average below is read from row 0 and needs that row to exist.
    ASSERT_EQ(view->OrderGrid->Nodes()->GetCount(), 1);
    EXPECT_EQ(rows(view->OrderGrid, 0), QStringList({"O1"}));
    EXPECT_EQ(rows(view->OrderGrid, 1), QStringList({"00005"}));
    EXPECT_EQ(rows(view->OrderGrid, 5), QStringList({"3,500"}));
    EXPECT_EQ(rows(view->OrderGrid, 3), QStringList({"500"}));
    // The average of the completed fills, worked out here: 35,400 / 3,500.
    EXPECT_NEAR(rows(view->OrderGrid, 6).at(0).toDouble(), 35400.0 / 3500, 1e-4)
        << rows(view->OrderGrid, 6).at(0).toStdString();
    // Two exchange orders of two trades each: four rows, the last trade visited on top.
    EXPECT_EQ(rows(view->TradeGrid, 0),
              QStringList({"10:06:00", "10:05:00", "10:00:02", "10:00:01"}));
    EXPECT_EQ(rows(view->TradeGrid, 1), QStringList({"Canc", "Comp", "Comp", "Comp"}));
    EXPECT_EQ(rows(view->TradeGrid, 2), QStringList({"500", "1,500", "1,000", "1,000"}));
    // Row 3 is the bottom one, T1 at 10.00. Only the start of the text is compared, which leaves
    // the number of decimals open.
    EXPECT_TRUE(rows(view->TradeGrid, 3).at(3).startsWith(QStringLiteral("10")))
        << rows(view->TradeGrid, 3).join(QLatin1Char('|')).toStdString();

    QImage image(view->size(), QImage::Format_ARGB32);
    // Renders the filled view, so its painting runs too; the result of saving the picture does not
    // decide the test.
    view->render(&image);
    image.save(QStringLiteral("/tmp/d93/order_report.png"));
}

TEST_F(OrderReport, NumbersOutsideTheComboAndOrdersWithoutFills) {
    order("O1");
    // Opened without a parameter: O1 is in the list and in the combo, but no order is chosen and
    // no row appears.
    open();
    EXPECT_EQ(view->OrderGrid->Nodes()->GetCount(), 0);
    // An order that arrives after the view opened is not listed but still shown by number.
    order("O9", 0);
    view->SetupParam({QStringLiteral("ORDER_NO=O9")});
    // The number is missing from the entries and still stands in the edit field, so the combo must
    // stay editable for late orders.
    EXPECT_EQ(view->cmbOrderNO->findText("O9"), -1);
    EXPECT_EQ(view->cmbOrderNO->currentText(), QStringLiteral("O9"));
    EXPECT_EQ(rows(view->OrderGrid, 0), QStringList({"O9"}));
    EXPECT_EQ(view->TradeGrid->Nodes()->GetCount(), 0) << "no exchange orders: no trade rows";
    // An unknown or empty number leaves the grids as they were.
    for (const char* typed : {"NOPE", ""}) {
        view->cmbOrderNO->setEditText(QString::fromLatin1(typed));
        // The key goes to the combo's line edit, which is where Enter arrives from a keyboard;
        // setting the text alone is not the request.
        QTest::keyClick(view->cmbOrderNO->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(rows(view->OrderGrid, 0), QStringList({"O9"})) << typed;
    }
    // Typing a listed number and pressing Enter shows it.
    view->cmbOrderNO->setEditText(QStringLiteral("O1"));
    QTest::keyClick(view->cmbOrderNO->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(rows(view->OrderGrid, 0), QStringList({"O1"}));
}
