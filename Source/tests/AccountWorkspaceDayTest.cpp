// The demo day in each mode: the Account menu's "3 in 1 Account Info" on A1 shows the
// account's working orders and fills from the order server, a cancel from its Order tab
// reaches the server, and "Trade Summary Advance" lists A1's fills under their BCANs.

#include "Kx2StartUp.h"
#include "DemoTickets.h"
#include "TradingDay.h"

#include "FlyNodes.h"
#include "GlobalSelection.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2ClearTrade.h"
#include "KX2CashView.h"
#include "Kx2AccountInfoView.h"
#include "Kx2PackAccountInfo.h"
#include "Kx2PackCashView.h"
#include "OrderActionControl.h"
#include "PriceClass.h"
#include "zubTrade.h"
#include "Kx2PositionMon.h"
#include "Kx2QuickOrderBook.h"
#include "Kx2TradeSummaryAdvance.h"
#include "rtStringGrid.h"
#include "rtTreeGrid.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using AccountWorkspaceDayTest = kx2day::TradingDayTest;

// Goes through the form's host windows in order and returns the first frame that casts to T, or
// nullptr when none does. A null is normal while a menu action is still opening its view, so
// callers poll this inside waitUntil or assert on the result.
template <class T>
T* openedView(TFormMain* form) {
    for (TFormChild* host : form->HostWindows())
        if (auto* view = qobject_cast<T*>(host->Frame()))
            return view;
    return nullptr;
}

TEST_P(AccountWorkspaceDayTest, TheWorkspaceAndTheTradeSummaryShowA1sDay) {
    prepareDay();
    // Answers Yes where a dialog offers it and OK otherwise, so a question raised while the desk
    // runs cannot hold the test up. It is declared before runDay and therefore stays in force for
    // the whole callback.
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    QStringList tabs;
    // Filled inside the callback and checked after runDay returns. An ASSERT in the lambda leaves
    // only the lambda, so the checks at the end still run and find these starting values for
    // whatever was not reached.
    int orders = 0, trades = 0, clearTrades = 0, positionRows = 0;
    bool positionGridShown = false, fillInOrderTab = false, fillInClearTrade = false,
         positionMoved = false, cashMoved = false;
    QString filledOrder;
    QSet<QString> newTrades;
    QString cancelled, bcans;
    // The internet client trades its own account; the desk and the AE see A1.
    const QString account = mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
    runDay([&](TFormMain* form) {
        TGlobalSelection::GetInstance().setValue(10, account);
        QAction* item = menuItem(form, "MenuAccount", QStringLiteral("3 in 1 Account Info"));
        ASSERT_NE(item, nullptr) << "not in the Account menu";
        item->trigger();
        TKx2PackAccountInfoView* workspace = nullptr;
        // The condition assigns as it tests, so workspace already holds the view when the wait
        // succeeds and stays null after a timeout, which the next assertion reports.
        kx2test::waitUntil([&] { return (workspace = openedView<TKx2PackAccountInfoView>(form)); },
                           5000);
        ASSERT_NE(workspace, nullptr);
        workspace->AccountSelected(account);
        auto* book = qobject_cast<TKx2QuickOrderBookView*>(workspace->FQuickOrderBook.Frame);
        ASSERT_NE(book, nullptr);
        // The book's timer tick is called by hand on each poll, so new rows do not depend on when
        // its own timer fires. Both grids must have rows before the wait ends early; after a
        // timeout the order count is asserted just below and the trade count once the day is over.
        kx2test::waitUntil(
            [&] {
                book->RefreshTimerTick();
                return book->OrderGrid()->Nodes()->GetCount() > 0 &&
                       book->TradeGrid()->Nodes()->GetCount() > 0;
            },
            10000);
        // Gathered only for the failure message: the accounts in the order list tell an empty list
        // apart from one whose orders belong to another account than the book's.
        TZUBOrderBaseList* listed = TZUBOrderBaseList::GetInstance();
        QSet<QString> seen;
        for (int i = 0; listed && i < listed->getOrderCount(); ++i)
            seen << listed->getOrderByIndex(i)->account;
        ASSERT_GT(book->OrderGrid()->Nodes()->GetCount(), 0)
            << "book account "
            << book->Account().toStdString() << " listed accounts "
            << QStringList(seen.values()).join(',').toStdString();
        for (int i = 0; i < workspace->pcOthers->count(); ++i)
            tabs << workspace->TabCaption(i);
        // Counted before the cancel and the buy below, so these figures describe the demo day's
        // own orders and trades and not the ones this test causes.
        orders = book->OrderGrid()->Nodes()->GetCount();
        trades = book->TradeGrid()->Nodes()->GetCount();
        // When the frame is missing or of another type the block is skipped, clearTrades stays 0
        // and the check after the day fails.
        if (auto* clear = qobject_cast<TKx2ClearTradeView*>(workspace->FClearTrade.Frame)) {
            clear->RepaintGrid();
            clearTrades = clear->Grid()->Nodes()->GetCount();
        }

        // The Position tab: the account's positions in a grid the trader sees.
        workspace->pcOthers->setCurrentWidget(workspace->PageArea(workspace->tabPos));
        const rt::TStringGrid* positions = workspace->FPositionMon->FPositionGrid;
        kx2test::waitUntil([&] { return positions->RowCount() > 2; }, 10000);
        // One grid row is left out of the count. The wait above asks for more than 2 rows, so a
        // grid of 3 rows gives 2 here, which meets the later check for more than 1.
        positionRows = positions->RowCount() - 1;
        // Must be read while the Position tab is in front, because a widget on a page that is not
        // current reports itself as not visible. The height check rejects a grid that is shown but
        // squeezed to a strip.
        positionGridShown = positions->isVisible() && positions->height() > 100;
        workspace->pcOthers->setCurrentIndex(0);

        // CXL on the first working order: the server takes it and the row leaves.
        TFlyNodes* first = book->OrderGrid()->Nodes()->GetNode(0);
        // The column is looked up by its id in the current column list, so the test does not
        // depend on where the layout places it.
        const int noCol = book->OrderGrid()->CurColList.indexOf(QStringLiteral("6"));
        // A cell's text may carry a colour tag. It is stripped and the rest trimmed so that the
        // value can serve as the key for getOrderByOrderNum and OrderRow below.
        cancelled = TFlyGridComparer::StripColorTag(first->NodeText(noCol)).trimmed();
        // bCancelClick takes no order as an argument, so the row has to be selected before it is
        // called.
        book->OrderGrid()->DataGrid->SetNodeSelected(first, true);
        book->bCancelClick();
        TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
        kx2test::waitUntil(
            [&] {
                book->RefreshTimerTick();
                TzubOrder* order = list ? list->getOrderByOrderNum(cancelled) : nullptr;
                // Both sides must agree: the order is still found in the list, now with status 4,
                // while the book has dropped its row. A null list leaves order null, and the wait
                // then runs to its timeout.
                return order && order->status == 4 && !book->OrderRow(cancelled);
            },
            10000);
        EXPECT_EQ(book->OrderRow(cancelled), nullptr) << "cancelled " << cancelled.toStdString();

        // A fill followed through the tabs: 400 of 00005 bought above the ask reach the
        // order tab's trades, Clear Trade, the position grid and the cash of the Cash tab.
        const auto cellsOf = [](const rt::TStringGrid* grid) {
            // Flattens the grid row by row into one list, so that two snapshots can be compared
            // with a single !=. A changed cell or an added row makes them differ.
            QStringList cells;
            for (int r = 0; r < grid->RowCount(); ++r)
                for (int c = 0; c < grid->ColCount(); ++c)
                    cells << grid->Cells(c, r);
            return cells;
        };
        const auto cashOf = [&] {
            QStringList cells;
            const rt::TTreeGrid* grid = workspace->FPackCash ? workspace->FPackCash->CashInfoGrid : nullptr;
            // Starts at row 1, leaving out row 0. Without a cash pane or its grid the loop does
            // not run and the list is empty, so before and after compare equal and cashMoved stays
            // false.
            for (int r = 1; grid && r < grid->RowCount(); ++r)
                for (int c = 0; c < grid->ColCount(); ++c)
                    cells << grid->CellText(grid->GetNodeAtRow(r), c);
            return cells;
        };
        // Both snapshots are taken after the cancel has been waited for and before the buy is
        // sent, as the starting point for positionMoved and cashMoved.
        const QStringList positionsBefore = cellsOf(positions);
        const QStringList cashBefore = cashOf();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        ASSERT_NE(service, nullptr);
        // The order and trade numbers known before the buy. The demo day already has trades, so
        // the new fill can only be told apart as a number missing from these sets.
        const QSet<QString> before = kx2startup::orderNumbers(list);
        QSet<QString> tradesBefore;
        for (int i = 0; i < list->getTradeCount(); ++i)
            tradesBefore << list->getTradeByIndex(i)->tradeNo;
        TzubOrder buy;
        buy.symbol = QStringLiteral("00005");
        buy.account = account;
        buy.exchange = QStringLiteral("SEHK");
        buy.currency = QStringLiteral("HKD");
        buy.side = 0;
        buy.qty = 400;
        // Above the ask in force: the demo's market moves with the clock, so a slow run can find
        // the ask past a fixed price.
        const TPriceClass* quote = TPriceClass::GetPrice(buy.symbol);
        // At least 1.0 above the ask, rounded up to a multiple of 0.05. An ask of 61.32 gives
        // 62.32 * 20 = 1246.4, raised to 1247, and so a price of 62.35. Without a quote, or with
        // an ask that is not positive, the price is 62.
        buy.price = quote && quote->Ask > 0 ? std::ceil((quote->Ask + 1.0) * 20) / 20 : 62;
        ASSERT_TRUE(service->SendAddOrder(nullptr, &buy)) << service->LastActionRefusal.toStdString();
        TzubOrder* filled = kx2startup::newFilledOrder(list, before, buy.symbol, 400, account, 15000);
        ASSERT_NE(filled, nullptr) << "the buy never filled";
        filledOrder = filled->orderNo;
        auto* clear = qobject_cast<TKx2ClearTradeView*>(workspace->FClearTrade.Frame);
        kx2test::waitUntil(
            [&] {
                book->RefreshTimerTick();
                if (clear)
                    clear->RepaintGrid();
                // The whole trade list is searched on each poll, because a trade may reach the
                // list before the grids show it. A trade counts as the buy's when its number is
                // new and its symbol and account match, the account without regard to case.
                for (int i = 0; i < list->getTradeCount(); ++i)
                    if (TzubTrade* t = list->getTradeByIndex(i);
                        t && !tradesBefore.contains(t->tradeNo) && t->symbol == buy.symbol &&
                        t->account.compare(account, Qt::CaseInsensitive) == 0) {
                        // Kept for the failure message as trade number, slash, order number. Being
                        // a set, it holds each pair once however often the poll meets it.
                        newTrades << t->tradeNo + u'/' + t->orderNo;
                        // This flag and the next one latch: once a grid has shown one of the new
                        // trades the flag stays true, so the two grids need not show it in the
                        // same poll.
                        fillInOrderTab = fillInOrderTab || book->TradeRow(t->tradeNo);
                        fillInClearTrade = fillInClearTrade || (clear && clear->RowOf(t->tradeNo));
                    }
                if (workspace->FPackCash)
                    workspace->FPackCash->grab();  // the cash view repaints on its own clock
                // Computed afresh on each poll, after grab() has made the pane paint, so it always
                // compares the latest cells with the snapshot.
                cashMoved = cashOf() != cashBefore;
                // The position grid is not part of this condition, since it is read only after its
                // tab has been brought to the front below.
                return fillInOrderTab && fillInClearTrade && cashMoved;
            },
            15000);
        // The Position tab, behind the Order tab while the fill came, shows it once brought
        // to the front.
        workspace->pcOthers->setCurrentWidget(workspace->PageArea(workspace->tabPos));
        // Lets the events queued by the tab switch run before the cells are read; otherwise the
        // grid could still hold what it showed while hidden.
        QCoreApplication::processEvents();
        positionMoved = cellsOf(positions) != positionsBefore;
        QImage positionImage(workspace->size(), QImage::Format_ARGB32);
        workspace->render(&positionImage);
        // The pictures are for a person to look at and no check depends on them. The mode in the
        // name keeps one mode's run from overwriting another's.
        positionImage.save(QDir::temp().filePath("w93-workspace-position-" + modeName() + ".png"));
        workspace->pcOthers->setCurrentIndex(0);
        QImage image(workspace->size(), QImage::Format_ARGB32);
        workspace->render(&image);
        image.save(QDir::temp().filePath("a93-workspace-" + modeName() + ".png"));

        QAction* summaryItem =
            menuItem(form, "MenuAccount", QStringLiteral("Trade Summary Advance"));
        ASSERT_NE(summaryItem, nullptr);
        summaryItem->trigger();
        TTradeSummaryAdvanceFrm* summary = nullptr;
        kx2test::waitUntil(
            [&] {
                // The view is looked up again on each poll, and once found it is switched to the
                // account and repainted every time, so trades that arrive after it opened can
                // still fill the tree.
                summary = openedView<TTradeSummaryAdvanceFrm>(form);
                if (summary) {
                    summary->SwitchAccount(account);
                    summary->RepaintSummary();
                }
                return summary && summary->Tree().Count() > 0;
            },
            10000);
        ASSERT_NE(summary, nullptr);
        // The tree has two levels: each total's key leads to its BCANs. They are joined with
        // spaces into one string, which the checks at the end search.
        for (TTradeSummaryTotalData* total : summary->Tree().Totals())
            for (TTradeSummaryData* bcan : summary->Tree().BCANsOf(total->Key))
                bcans += bcan->BCAN + QLatin1Char(' ');
        QImage summaryImage(summary->size(), QImage::Format_ARGB32);
        summary->render(&summaryImage);
        summaryImage.save(QDir::temp().filePath("a93-tradesummary-" + modeName() + ".png"));
    });
    // The whole list is compared, so a missing, extra, renamed or moved tab fails.
    EXPECT_EQ(tabs, QStringList({"Order", "Position", "Clear Trade", "Cash", "Forward Position",
                                 "Order Book"}));
    EXPECT_GT(orders, 0);
    EXPECT_GT(trades, 0);
    EXPECT_GT(clearTrades, 0);
    EXPECT_TRUE(positionGridShown);
    EXPECT_GT(positionRows, 1);
    EXPECT_TRUE(fillInOrderTab) << filledOrder.toStdString() << " trades "
                                << QStringList(newTrades.values()).join(u',').toStdString();
    EXPECT_TRUE(fillInClearTrade) << filledOrder.toStdString();
    EXPECT_TRUE(positionMoved) << filledOrder.toStdString();
    EXPECT_TRUE(cashMoved) << filledOrder.toStdString();
    EXPECT_FALSE(cancelled.isEmpty());
    // Skipped for the internet client, which runs this day on DEMO instead of A1.
    if (account == QLatin1String("A1")) {
        // A1's SEHK orders of the day under its two BCANs.
        EXPECT_TRUE(bcans.contains("778899")) << bcans.toStdString();
        EXPECT_TRUE(bcans.contains("101")) << bcans.toStdString();
    }
}

// The currency column of the workspace's Cash tab, row by row ("HKD", "Total(HKD)", ...).
QStringList cashCaptions(const TKx2PackAccountInfoView* workspace) {
    // Reads column 0 from row 1 down, passing each cell through drawnText so that plain captions
    // can be compared. The list is empty when the workspace has no cash pane or grid.
    QStringList captions;
    const rt::TTreeGrid* grid = workspace->FPackCash ? workspace->FPackCash->CashInfoGrid : nullptr;
    for (int r = 1; grid && r < grid->RowCount(); ++r)
        captions << kx2day::drawnText(grid->CellText(grid->GetNodeAtRow(r), 0));
    return captions;
}

// The workspace the mode's default desktop brings back, as the program restores it at
// start-up: no selection is made, no order is sent, and every tab holds the account's rows.
// An account typed into the workspace then moves every tab.
TEST_P(AccountWorkspaceDayTest, TheRestoredWorkspaceShowsItsAccountOnEveryTabBeforeAnyFill) {
    prepareDay();
    const QString desktop = QStringLiteral(KX2_REPO_DIR "/demo/") +
                            (mode() == "i" ? QStringLiteral("DockLayout_i.dmlt")
                                           : QStringLiteral("DockLayout_Default.dmlt"));
    // QFile::copy does not overwrite, so an existing layout has to go first. Whichever desktop the
    // mode uses, it is copied under the default name.
    QFile::remove(day.dir.filePath("DockLayout_Default.dmlt"));
    ASSERT_TRUE(QFile::copy(desktop, day.dir.filePath("DockLayout_Default.dmlt")));
    // The internet client trades its own account; the desk and AE desktops open A1.
    const QString account = mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
    // One reading of the workspace: the account each tab reports and how many rows it holds. The
    // zero and empty defaults fail the checks at the end if no reading was made.
    struct Tabs {
        QString book, position, clear, cash;
        int orders = 0, positionRows = 0, clearTrades = 0;
        QStringList cashRows;
    };
    Tabs restored, typed;
    // Refreshes of the Cash tab a fill of its account brought: the rows must come without.
    int refreshesByFills = -1;
    runDay([&](TFormMain* form) {
        // Looked up once without waiting: the restored desktop must already hold the workspace
        // when the callback starts.
        TKx2PackAccountInfoView* workspace = openedView<TKx2PackAccountInfoView>(form);
        ASSERT_NE(workspace, nullptr) << "the default desktop holds no workspace";
        auto* book = qobject_cast<TKx2QuickOrderBookView*>(workspace->FQuickOrderBook.Frame);
        auto* clear = qobject_cast<TKx2ClearTradeView*>(workspace->FClearTrade.Frame);
        ASSERT_NE(book, nullptr);
        ASSERT_NE(clear, nullptr);
        ASSERT_NE(workspace->FPackCash, nullptr);
        // Brings the panes up to date first and copies their state afterwards; in the other order
        // the reading would lag one refresh behind.
        const auto read = [&](Tabs& tabs) {
            book->RefreshTimerTick();
            clear->RepaintGrid();
            workspace->FPackCash->grab();  // the cash view repaints on its own clock
            tabs.book = book->Account();
            tabs.orders = book->OrderGrid()->Nodes()->GetCount();
            tabs.clear = clear->Account();
            tabs.clearTrades = clear->Grid()->Nodes()->GetCount();
            tabs.position = workspace->FPositionMon->Account();
            tabs.positionRows = workspace->FPositionMon->FPositionGrid->RowCount() - 1;
            tabs.cash = workspace->FPackCash->ShownAccountId();
            tabs.cashRows = cashCaptions(workspace);
        };
        // Each tab brought to the front in turn, as the trader looks at them.
        const auto walk = [&](Tabs& tabs, const QString& expected) {
            // Repeats the round of tabs until one reading meets every condition or 15 seconds
            // pass. It reports nothing itself: the last reading stays in tabs and expectTabs
            // judges it after the day, naming the part that is wrong.
            kx2test::waitUntil(
                [&] {
                    for (int i = 0; i < workspace->pcOthers->count(); ++i) {
                        workspace->pcOthers->setCurrentIndex(i);
                        QCoreApplication::processEvents();
                    }
                    workspace->pcOthers->setCurrentIndex(0);
                    read(tabs);
                    // Any row starting with "Total(" ends the wait, while expectTabs later also
                    // requires it to be the last row.
                    const bool total = std::any_of(tabs.cashRows.begin(), tabs.cashRows.end(),
                                                   [](const QString& c) { return c.startsWith("Total("); });
                    return tabs.book == expected && tabs.orders > 0 && tabs.clear == expected &&
                           tabs.position == expected && tabs.positionRows > 1 &&
                           tabs.cash == expected && total && tabs.cashRows.contains("HKD");
                },
                15000);
        };
        walk(restored, account);
        // Read before another account is typed, so it covers the restored state alone. A count of
        // 0 shows that the rows came without a fill prompting them.
        refreshesByFills = workspace->FPackCashTab->RefreshCount;
        QImage image(workspace->size(), QImage::Format_ARGB32);
        workspace->pcOthers->setCurrentWidget(workspace->PageArea(workspace->tabCash));
        workspace->render(&image);
        image.save(QDir::temp().filePath("w93c-restored-cash-" + modeName() + ".png"));
        workspace->pcOthers->setCurrentIndex(0);

        // Another account typed into the workspace's account box (the internet client has
        // only its own, typed again).
        const QString other = mode() == "i" ? account : QStringLiteral("A2");
        auto* box = workspace->FAccountInfo->findChild<QLineEdit*>(QStringLiteral("FMyAccountEdit"));
        ASSERT_NE(box, nullptr);
        // The keys only put the text into the box; the Return that follows submits the account.
        kx2day::typeKeys(box, other);
        QTest::keyClick(box, Qt::Key_Return);
        walk(typed, other);
    });
    EXPECT_EQ(refreshesByFills, 0);
    const auto expectTabs = [](const Tabs& tabs, const QString& expected, const char* when) {
        // Adds "restored" or "typed" to each failure below, since both readings go through the
        // same checks.
        SCOPED_TRACE(when);
        EXPECT_EQ(tabs.book, expected);
        EXPECT_GT(tabs.orders, 0);
        EXPECT_EQ(tabs.clear, expected);
        EXPECT_EQ(tabs.position, expected);
        EXPECT_GT(tabs.positionRows, 1);
        EXPECT_EQ(tabs.cash, expected);
        EXPECT_TRUE(tabs.cashRows.contains("HKD")) << tabs.cashRows.join(u'|').toStdString();
        EXPECT_TRUE(!tabs.cashRows.isEmpty() && tabs.cashRows.last().startsWith("Total("))
            << tabs.cashRows.join(u'|').toStdString();
    };
    expectTabs(restored, account, "restored");
    expectTabs(typed, mode() == "i" ? account : QStringLiteral("A2"), "typed");
}

// Runs both tests in each of the three modes. A test name part may not be empty, so the empty
// mode, whose first character is the terminating zero, is named "desk".
INSTANTIATE_TEST_SUITE_P(Modes, AccountWorkspaceDayTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
