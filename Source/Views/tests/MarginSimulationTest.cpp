// The margin simulation: the pad's orders applied to copies of the account's positions, the
// simulated balances over the live ones, and the view that holds the account and the pad.
#include "AccountViewsTest.h"

#include "AcctEdit.h"
#include "eButton.h"
#include "Kx2MarginSimulationInfoView.h"
#include "Kx2MarginSimulationView.h"
#include "Kx2MargniSimFrame.h"
#include "MarginActionControl.h"
#include "MarginSimulation.h"
#include "PositionDataClass.h"
#include "SimAccountModel.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "subItem.h"
#include "zubOrder.h"

#include "rtStringGrid.h"

#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The caller owns the order. With `openClose` left at 0 it carries none of the codes 1, 2 and 4
// that the figures test ties to a bucket.
std::unique_ptr<TzubOrder> orderOf(const char* symbol, int side, double qty, double price, int openClose = 0) {
    auto o = std::make_unique<TzubOrder>();
    o->symbol = QString::fromLatin1(symbol);
    o->side = side;
    o->qty = qty;
    o->price = price;
    o->openClose = openClose;
    return o;
}

// The position starts at 300 in each case and takes an order of 100 at 50, so the traded amount is
// 100 * 50 = 5000. Side 1 leaves 300 - 100 = 200 and side 0 leaves 300 + 100 = 400. The open/close
// code then picks one bucket of that side: 1 open, 2 close, 4 close today.
TEST(MarginSimulationFigures, AnOrderMovesTheCopiedPositionByItsSideAndOpenClose) {
    // The rows are filled by position, so the order of these fields must match the columns of the
    // table: the two inputs first, then the expected figures.
    struct Case {
        int side, openClose;
        double qty, sellQty, sellAmount, buyQty, buyAmount;
        double sellOpen, sellClose, sellCloseToday, buyOpen, buyClose, buyCloseToday;
    } cases[] = {
        // a sale of 100 at 50 on a long position of 300
        {1, 2, 200, 100, 5000, 0, 0, 0, 100, 0, 0, 0, 0},
        {1, 1, 200, 100, 5000, 0, 0, 100, 0, 0, 0, 0, 0},
        {1, 4, 200, 100, 5000, 0, 0, 0, 0, 100, 0, 0, 0},
        {0, 1, 400, 0, 0, 100, 5000, 0, 0, 0, 100, 0, 0},
        {0, 2, 400, 0, 0, 100, 5000, 0, 0, 0, 0, 100, 0},
        {0, 4, 400, 0, 0, 100, 5000, 0, 0, 0, 0, 0, 100},
        {0, 3, 400, 0, 0, 100, 5000, 0, 0, 0, 0, 0, 0},  // no bucket for another code
        {5, 2, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       // nor any change for another side
    };
    for (const Case& c : cases) {
        TPositionDataClass p;
        p.SetSymbol("00005");
        p.Qty = 300;
        // A pending quantity that no order here may change; the last check in the loop expects the
        // same 40 back.
        p.PendingSellQty = 40;
        ApplySimulatedOrder(p, *orderOf("00005", c.side, 100, 50, c.openClose));
        // Names the failing row by its inputs, so "1/2" is the sale with the close code.
        const std::string what = std::to_string(c.side) + "/" + std::to_string(c.openClose);
        EXPECT_DOUBLE_EQ(p.Qty, c.qty) << what;
        EXPECT_DOUBLE_EQ(p.SellQty, c.sellQty) << what;
        EXPECT_DOUBLE_EQ(p.SellAmount, c.sellAmount) << what;
        EXPECT_DOUBLE_EQ(p.BuyQty, c.buyQty) << what;
        EXPECT_DOUBLE_EQ(p.BuyAmount, c.buyAmount) << what;
        EXPECT_DOUBLE_EQ(p.SellOpenQty, c.sellOpen) << what;
        EXPECT_DOUBLE_EQ(p.SellCloseQty, c.sellClose) << what;
        EXPECT_DOUBLE_EQ(p.SellCloseTodayQty, c.sellCloseToday) << what;
        EXPECT_DOUBLE_EQ(p.BuyOpenQty, c.buyOpen) << what;
        EXPECT_DOUBLE_EQ(p.BuyCloseQty, c.buyClose) << what;
        EXPECT_DOUBLE_EQ(p.BuyCloseTodayQty, c.buyCloseToday) << what;
        EXPECT_DOUBLE_EQ(p.PendingSellQty, 40) << what;
    }
    // The closing amount has no column in the table and is checked once, on an empty position: 100
    // * 50 = 5000 even though nothing was held.
    TPositionDataClass p;
    ApplySimulatedOrder(p, *orderOf("00005", 1, 100, 50, 2));
    EXPECT_DOUBLE_EQ(p.SellCloseAmount, 5000);
}

// Each order has side 0 and quantity 3. A ratio multiplies the quantity and its sign decides the
// side: 1 gives side 0 with 3 of A, -2 gives side 1 with 3 * 2 = 6 of B. When the ratios can't be
// used, a symbol with "/" is split by its text: ABCZ4/F5 becomes ABCZ4 on the opposite side and
// ABCF5 on the order's own, the second leg borrowing the root ABC from the first.
TEST(MarginSimulationFigures, SpreadOrdersSplitIntoTheirLegs) {
    struct Case {
        const char* symbol;
        bool arrived;
        const char* count;
        const char* ratios;
        const char* legs;
        bool multi;
        const char* expected;  // "side symbol qty;..." or "" when no legs are found
    } cases[] = {
        {"SPRD1", true, "2", "1:-2", "A:B", true, "0 A 3;1 B 6"},
        {"SPRD1", true, "2", "1:x", "A:B", true, ""},  // a bad ratio and no "/": no legs
        {"ABCZ4/F5", true, "", "1:x", "A:B", true, "1 ABCZ4 3;0 ABCF5 3"},
        {"ABCZ4/F5", false, "", "", "", true, "1 ABCZ4 3;0 ABCF5 3"},
        {"SPRD1", true, "2", "1::-2", "A:B", true, "0 A 3;1 B 6"},  // empty ratios skipped
        {"SPRD1", true, "2", "1", "A:B", true, ""},                 // one ratio for two legs
        {"00005", true, "1", "", "", false, ""},
        {"HSIZ4/F5", true, "1", "", "", false, ""},  // the static data says one leg
    };
    for (const Case& c : cases) {
        // Filled by position as well: arrived, count, ratios, legs. When the data has not arrived
        // or its count is blank, the "/" in the symbol decides whether it is a spread; a count of
        // "1" overrules the "/".
        const TLegStatic data{c.arrived, c.count, c.ratios, c.legs};
        const std::unique_ptr<TzubOrder> owned = orderOf(c.symbol, 0, 3, 10);
        const TzubOrder& order = *owned;
        EXPECT_EQ(IsMultiLegSymbol(order.symbol, data), c.multi) << c.symbol << c.ratios;
        std::vector<std::unique_ptr<TzubOrder>> legs;
        // The legs come back as new orders owned by the vector, and the result tells whether any
        // were found.
        const bool found = SplitSimulatedLegs(order, data, legs);
        QStringList got;
        for (const auto& l : legs)
            got << QStringLiteral("%1 %2 %3").arg(l->side).arg(l->symbol).arg(l->qty);
        // For the two single-leg rows only the multi-leg answer above is checked. For the others
        // the result must be true exactly when legs are expected, and the legs must come in the
        // listed order.
        if (c.multi) {
            EXPECT_EQ(found, !QString::fromLatin1(c.expected).isEmpty()) << c.symbol << c.ratios;
            EXPECT_EQ(got.join(u';'), QString::fromLatin1(c.expected)) << c.symbol << c.ratios;
        }
    }
}

class MarginSimulation : public AccountViewsTest {
protected:
    // The base set-up comes first because the session, accounts and portfolio used here belong to
    // it. The control and the model are registered before a test opens a view, so the view finds
    // this fixture's own instances.
    void SetUp() override {
        AccountViewsTest::SetUp();
        // The category style is remembered statically, so a value read in an earlier test would
        // otherwise carry over into this one.
        TKx2MarginSimulationView::ForgetCategoryStyle();
        env.session->grant({QStringLiteral("MarginSim")});
        accounts->setCurrentUserID(QStringLiteral("DEALER"));
        TMarginActionControl::SetInstance(&control);
        sim = std::make_unique<TSimAccountModel>();
        TSimAccountModel::SetInstance(sim.get());
        price("00005", 61.2, 58.5);
        // This is the holding of 300 that the tests start from; selling 100 of it gives the 200
        // they expect.
        bod("00005", 300, 58.5);
    }
    // The order matters: the view goes first, while the model and the control are still
    // registered, and each instance pointer is cleared before its object goes away, so no static
    // pointer outlives its target.
    void TearDown() override {
        view.reset();
        TSimAccountModel::SetInstance(nullptr);
        sim.reset();
        TMarginActionControl::SetInstance(nullptr);
        TKx2MarginSimulationView::ForgetCategoryStyle();
        AccountViewsTest::TearDown();
    }
    // Selects the account before the view is made, so the view starts on it. The view is cloned
    // from a temporary prototype and belongs to the fixture; the returned pointer is valid until
    // the next call or TearDown.
    TKx2MarginSimulationView* open(const QString& account = QStringLiteral("A1")) {
        TGlobalSelection::GetInstance().setValue(10, account);
        view.reset(static_cast<TKx2MarginSimulationView*>(TKx2MarginSimulationView().Clone()));
        view->resize(1100, 550);
        view->show();
        return view.get();
    }
    // Row 0 is the heading, so orders start at row 1. Missing rows are added through the pad's own
    // button, and the loop relies on each click adding one. An existing row is overwritten in all
    // six cells, which lets a test turn a pending order into a completed one.
    void padRow(int row, const char* symbol, const char* side, const char* qty, const char* price,
                const char* oc, const char* status) {
        rt::TStringGrid* g = view->Pad->OrderGrid;
        while (g->RowCount() <= row)
            QTest::mouseClick(view->Pad->btnAddRow, Qt::LeftButton);
        const char* cells[] = {symbol, side, qty, price, oc, status};
        for (int c = 0; c < 6; ++c)
            g->setCells(c, row, QString::fromLatin1(cells[c]));
    }
    // Looks the symbol up afresh on each call, because rows appear and vanish as a simulation
    // starts and ends. It gives -1 when the symbol has no row.
    int positionRow(const QString& symbol) const {
        for (int r = 1; r < view->AccountView->PositionGrid->RowCount(); ++r)
            if (view->AccountView->PositionGrid->Cells(0, r) == symbol)
                return r;
        return -1;
    }
    // The index in the list of shown rows is also the row in the summary grid, with no heading to
    // add. It is -1 when that figure is not on display, so callers check it before reading cells.
    int summaryRow(int id) const {
        const QList<TSummaryColumn>& rows = view->AccountView->FCurrentRows;
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].id == id)
                return r;
        return -1;
    }

    // Registered by address, so it has to live as long as the fixture; a simulation leaves its run
    // ID here.
    TMarginActionControl control;
    std::unique_ptr<TSimAccountModel> sim;
    std::unique_ptr<TKx2MarginSimulationView> view;
};

TEST_F(MarginSimulation, RegisteredUnderAccountOrTheNewAnalyticsMenu) {
    TKx2MarginSimulationView frame;
    EXPECT_EQ(frame.GetFrameName(), "Margin Simulation");
    EXPECT_EQ(frame.GetFrameCategory(), 7);
    EXPECT_EQ(frame.GetFrameMenuItemIndex(), 11);
    EXPECT_EQ(frame.GetMenuCaption(), "Margin Simulation");
    EXPECT_TRUE(frame.GetIsVisible());
    setting("NewCategoryStyle", "y");
    // Without this the frame would go on answering with the style it read for the checks above,
    // and the new setting would not show.
    TKx2MarginSimulationView::ForgetCategoryStyle();
    EXPECT_EQ(frame.GetFrameCategory(), 13);
    EXPECT_EQ(frame.GetFrameMenuItemIndex(), 0);
    EXPECT_EQ(frame.GetMenuCaption(), "Margin Simulator");
}

// The same sale is simulated twice, first as "Pend" and then as "Comp", so the status alone makes
// the difference between 300 and 200.
TEST_F(MarginSimulation, OnlyCompletedPadOrdersMoveTheSimulatedPositions) {
    open();
    ASSERT_EQ(view->AccountView->GetAccountText(), "A1");
    ASSERT_TRUE(view->Pad->panelAccount->isHidden());
    padRow(1, "00005", "S", "100", "50", "C", "Pend");
    QTest::mouseClick(view->Pad->btnSimulate, Qt::LeftButton);
    // A simulation is running even when no order counts, so the state can't be judged from the
    // number of orders.
    EXPECT_TRUE(view->AccountView->Simulating());
    EXPECT_EQ(view->AccountView->SimulatedOrderCount(), 0);
    int row = positionRow("00005");
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->AccountView->PositionGrid->Cells(5, row), "300");

    // The symbol's cash row, as a trade settled in another currency leaves it, ahead of
    // nothing: the sale still moves the holding.
    TPositionDataClass* cash = portfolio->Positions.Add(QStringLiteral("00005="), std::make_unique<TPositionDataClass>());
    // The key ends in "=" but the symbol is the plain 00005, so a search by symbol alone could
    // meet this row instead of the holding. The currency flag tells the two apart.
    cash->Key = QStringLiteral("00005=");
    cash->SetSymbol(QStringLiteral("00005"));
    cash->IsCurrency = true;
    padRow(1, "00005", "S", "100", "50", "C", "Comp");
    padRow(2, "00011", "B", "1000", "12", "", "Comp");
    QTest::mouseClick(view->Pad->btnSimulate, Qt::LeftButton);
    // The pad's list is gone; the view kept copies.
    ASSERT_EQ(view->AccountView->SimulatedOrderCount(), 2);
    EXPECT_EQ(view->AccountView->SimulatedOrder(0)->qty, 100);
    TPositionDataClass* p = view->AccountView->SimulatedPosition("00005");
    ASSERT_TRUE(p);
    // 300 - 100 = 200 is left. The "C" in the pad's row puts the 100 in the closing bucket, and
    // 100 * 50 gives the amount of 5000.
    EXPECT_DOUBLE_EQ(p->Qty, 200);
    EXPECT_DOUBLE_EQ(p->SellCloseQty, 100);
    EXPECT_DOUBLE_EQ(p->SellAmount, 5000);
    row = positionRow("00005");
    EXPECT_EQ(view->AccountView->PositionGrid->Cells(5, row), "200");
    EXPECT_EQ(view->AccountView->PositionGrid->CellColor(0, row), view->AccountView->SimulationColor());
    // A symbol only the orders hold gets a row of its own.
    const int added = positionRow("00011");
    ASSERT_GT(added, 0);
    EXPECT_EQ(view->AccountView->PositionGrid->Cells(5, added), "1,000");
    // The live portfolio is untouched.
    EXPECT_DOUBLE_EQ(portfolio->GetPosition("00005")->Qty, 300);

    // Clear ends the simulation: the live positions again.
    QTest::mouseClick(view->Pad->btnClear, Qt::LeftButton);
    EXPECT_FALSE(view->AccountView->Simulating());
    EXPECT_EQ(view->AccountView->PositionGrid->Cells(5, positionRow("00005")), "300");
    EXPECT_EQ(positionRow("00011"), -1);
}

// Balances are accepted only when both the user and the run ID match the current simulation. The
// two rejected messages carry 1 and 2, so a wrongly accepted one would show at once in the cash
// cell.
TEST_F(MarginSimulation, SimulatedBalancesOfThisRunAreShownOverTheLiveOnes) {
    TAccount* a1 = accounts->GetAccount("A1");
    a1->CashBalance = 500000;
    open();
    padRow(1, "00005", "S", "100", "50", "C", "Comp");
    QTest::mouseClick(view->Pad->btnSimulate, Qt::LeftButton);
    // The click on Simulate creates the run ID, and the messages below must quote it to be
    // accepted.
    ASSERT_FALSE(control.CurrentSimulationID.isEmpty());
    const int cash = summaryRow(156);
    ASSERT_GE(cash, 0);
    rt::TStringGrid* grid = view->AccountView->FMyGridView;
    // Builds the message as field and value pairs and hands it straight to the model. The user
    // follows 13, the run ID 455 and the cash figure 156, the same number that finds the summary
    // row.
    auto deliver = [&](const QString& user, const QString& run, const char* cashText) {
        TsubItem item;
        item.state = 1;
        item.processCommand(QStringLiteral("image|ACCTSIM_A1|10|A1|13|%1|455|%2|156|%3|")
                                .arg(user, run, QString::fromLatin1(cashText))
                                .toLatin1());
        sim->OnAccountData(&item);
    };
    // Another user's run, and an earlier run of this user, change nothing.
    deliver("OTHER", control.CurrentSimulationID, "1");
    // The right user with another run ID: a late answer to an earlier simulation must not
    // overwrite the current one.
    deliver("DEALER", "DEALER=1=0=0", "2");
    EXPECT_EQ(grid->Cells(1, cash), "500,000.00");
    EXPECT_TRUE(grid->CellHint(1, cash).isEmpty());
    deliver("DEALER", control.CurrentSimulationID, "505000");
    EXPECT_EQ(grid->Cells(1, cash), "505,000.00");
    // The live figure stays readable in the hint while the simulated one takes its cell.
    EXPECT_EQ(grid->CellHint(1, cash), "Before Simulation:500,000.00");
    EXPECT_EQ(grid->CellColor(1, cash), view->AccountView->SimulationColor());
}

TEST_F(MarginSimulation, SplitterWidthIsRestoredAndAnotherAccountEndsTheSimulation) {
    open();
    // The width travels through the layout text as "Splitter=" and a number. A value that is not a
    // number leaves the current width of 400 alone.
    QByteArray saved = GetBytes(QStringLiteral("Splitter=400"));
    view->SetLayoutData(saved);
    EXPECT_EQ(view->pAcctInfo->width(), 400);
    view->SetLayoutData(GetBytes(QStringLiteral("Splitter=abc")));
    EXPECT_EQ(view->pAcctInfo->width(), 400);
    EXPECT_TRUE(GetString(view->GetLayoutData()).contains(QStringLiteral("Splitter=400")));

    padRow(1, "00005", "S", "100", "50", "C", "Comp");
    QTest::mouseClick(view->Pad->btnSimulate, Qt::LeftButton);
    ASSERT_TRUE(view->AccountView->Simulating());
    // The shown account selected again: the pad's rows reset, the simulation goes on.
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    // The rows are filled again because the selection above has just reset them. Otherwise the
    // later check for an empty first cell would pass without the account change having done
    // anything.
    padRow(1, "00005", "S", "100", "50", "C", "Comp");
    // Another account: the account view follows, then the pad, which ends the simulation.
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
    EXPECT_EQ(view->AccountView->GetAccountText(), "A2");
    EXPECT_EQ(view->Pad->Account(), "A2");
    EXPECT_FALSE(view->AccountView->Simulating());
    EXPECT_TRUE(view->Pad->OrderGrid->Cells(0, 1).isEmpty());
    // With AcctIndependent on, neither follows.
    setting("AcctIndependent", "Y");
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A3"));
    EXPECT_EQ(view->AccountView->GetAccountText(), "A2");
    EXPECT_EQ(view->Pad->Account(), "A2");
}

// The pad is offered what can still be sold: 300 held less 100 already pending is 200. A long
// position closes with a sale, hence "S".
TEST_F(MarginSimulation, DoubleClickedPositionBecomesAClosingOrderOnThePad) {
    portfolio->GetPosition("00005")->PendingSellQty = 100;
    open();
    const int row = positionRow("00005");
    ASSERT_GT(row, 0);
    rt::TStringGrid* grid = view->AccountView->PositionGrid;
    // The single click selects the row, and the assertion confirms it before the double click is
    // sent to the same cell.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(0, row).center());
    ASSERT_EQ(grid->Row(), row);
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->CellRect(0, row).center());
    rt::TStringGrid* pad = view->Pad->OrderGrid;
    EXPECT_EQ(pad->Cells(0, 1), "00005");
    EXPECT_EQ(pad->Cells(1, 1), "S");
    EXPECT_EQ(pad->Cells(2, 1), "200");
}

}  // namespace

namespace {

TEST_F(MarginSimulation, ATypedAccountIsSimulatedToo) {
    setting("PositionSymbolCompare", "Y");
    // A second holding that the order does not touch, so the sale has to find the right one of two
    // positions.
    price("00011", 12, 12);
    bod("00011", 500, 12);
    // No account comes from the global selection here, so the one typed below is the only source.
    open(QString());
    view->AccountView->FMyAccountEdit->setText("A1");
    // The handler is called directly, so the test does not depend on the edit control raising its
    // own change event.
    view->AccountView->FMyAccountEditChange();
    ASSERT_EQ(view->Pad->Account(), "A1");
    padRow(1, "00005", "S", "100", "50", "", "Comp");
    QTest::mouseClick(view->Pad->btnSimulate, Qt::LeftButton);
    ASSERT_EQ(view->AccountView->SimulatedOrderCount(), 1);
    EXPECT_EQ(view->AccountView->PositionGrid->Cells(4, positionRow("00005")), "100");
    // 300 held less the 100 sold. The pad's open/close cell is blank this time, and the quantity
    // moves all the same.
    EXPECT_EQ(view->AccountView->PositionGrid->Cells(5, positionRow("00005")), "200");
}

}  // namespace
