// The click-and-trade ladder of the demo day in each mode: opened from the Order menu on
// 00005, a click on the ask lane sends the order through the order service, and its quantity
// comes back onto the ladder at its price from the order list.

#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "FormChild.h"
#include "Kx2AllInOneTicketView.h"
#include "Kx2AllInOneView.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2MainForm.h"
#include "LadderDepthModel.h"
#include "LogCapture.h"
#include "AcctEdit.h"
#include "QuantityEdit.h"
#include "RapidTradeFrame.h"
#include "SymbolHistoryEdit.h"
#include "WaitUntil.h"
#include "rtStringGrid.h"

#include <QLineEdit>
#include <QTest>

namespace {

// The parameter is the mode text handed to prepare(): "" for the desk, "i" or "ae" for the others.
class ClickAndTradeDemoTest : public kx2startup::DemoStartUpTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(ClickAndTradeDemoTest, AnAskLaneClickSendsTheOrderAndShowsItsQuantity) {
    prepare(GetParam());
    // Only the empty mode adds the desk database; a failure here ends the test before the program
    // is started.
    if (!*GetParam())
        ASSERT_TRUE(addDeskDatabase());
    kx2startup::AnsweredLogin login;
    kx2test::LogCapture log;
    const bool internet = QByteArray(GetParam()) == "i";
    // A callable rather than a string, because the internet client's login ID is read from the
    // session model when it is called. Every other mode, "ae" included, trades on A1.
    const auto account = [internet] {
        return internet ? TKx2BaseSessionModel::GetInstance()->GetLoginID() : QStringLiteral("A1");
    };
    QString failure, added, cell;
    double askPrice = 0, ownAtAsk = 0;
    // Registered before Kx2StartUp() and run once trading is possible. It leaves its findings in
    // the locals above, which are checked after the program has ended, so an early return must set
    // failure to be reported by its own text.
    kx2startup::onceReadyToTrade(GetParam(), account, [&](TFormMain* form) {
        auto* view = kx2startup::openFromOrderMenu<TKx2AllInOneFrame>(
            form, QStringLiteral("all in one vertical"), failure);
        if (!view)
            return;
        if (TFormChild* host = TFormChild::HostOf(view))
            host->ActivateForm();
        TKx2AllInOneTicketView* pane = view->Ticket;
        if (!internet) {
            pane->editAccount->setText(account());
            pane->editAccountExit();
        }
        pane->eBSymbol->lineEdit()->setFocus();
        pane->eBSymbol->lineEdit()->clear();
        // Only "5" is typed, while the log is searched for 00005 further down, so the test also
        // relies on the symbol box completing the code.
        QTest::keyClicks(pane->eBSymbol->lineEdit(), QStringLiteral("5"));
        QTest::keyClick(pane->eBSymbol->lineEdit(), Qt::Key_Return);
        pane->editQty->SetValue(400);
        pane->editQtyExit();
        TFrRapidTrade* grid = view->Grid;
        if (!kx2test::waitUntil([&] { return grid->AskCount() > 0 && grid->BidCount() > 0; }, 10000)) {
            failure = QStringLiteral("the ladder of 00005 never filled");
            return;
        }
        // The best ask's slot on the ladder.
        askPrice = view->Model()->BestAsk;
        const int slot = kx2startup::ladderSlotOf(grid, askPrice);
        if (slot < 0) {
            failure = QStringLiteral("the best ask is not on the ladder");
            return;
        }
        // The demo's own working orders may stand at that price already: only ours counts.
        const TPriceObject* level = view->Model()->Find(askPrice);
        // The baseline for both waits below. With 1000 already standing at the price, our 400
        // makes 1400: ownAtAsk becomes 400 and the cell is searched for the text of 1400. A price
        // without a level counts as 0.
        const double ownBefore = level ? level->OwnSellQueued + level->OwnSellUnqueued : 0;
        const QPoint c = grid->SellCell(slot);
        kx2startup::clickLadderCell(grid, c);
        kx2test::waitUntil(
            [&] {
                // The level is looked up afresh on each poll, since it may be missing at first.
                // The price stays the one clicked, even if the best ask moves meanwhile.
                const TPriceObject* l = view->Model()->Find(askPrice);
                ownAtAsk = (l ? l->OwnSellQueued + l->OwnSellUnqueued : 0) - ownBefore;
                return ownAtAsk > 0;
            },
            15000);
        kx2test::waitUntil(
            [&] {
                cell = grid->GridPriceDepth->Cells(c.x(), c.y());
                return cell.contains(TFrRapidTrade::myFormatInteger(ownBefore + 400));
            },
            3000);
        // Keeps the first matching add line and ignores later ones.
        for (const QString& line : log.texts())
            if (added.isEmpty() && line.contains(QLatin1String("add|")) &&
                line.contains(QLatin1String("|0|00005|")))
                added = line;
        if (TFormChild* host = TFormChild::HostOf(view))
            kx2startup::renderIfAsked(host, QStringLiteral("click-and-trade-") +
                                                (*GetParam() ? GetParam() : "desk"));
    }, failure);
    Kx2StartUp();
    // Checked first, so a run that stopped early reports its reason and not a row of default
    // values.
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GT(askPrice, 0);
    EXPECT_FALSE(added.isEmpty()) << log.texts().filter("00005").join('\n').toStdString();
    EXPECT_TRUE(added.contains(QLatin1String("|11|1|"))) << added.toStdString();
    EXPECT_TRUE(added.contains(QLatin1String("|4|400|"))) << added.toStdString();
    // The wait ends at any increase; the exact quantity is demanded here.
    EXPECT_EQ(ownAtAsk, 400);
    EXPECT_FALSE(cell.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ClickAndTradeDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             // Test names may not be empty, so the desk's empty mode needs a word
                             // of its own.
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
