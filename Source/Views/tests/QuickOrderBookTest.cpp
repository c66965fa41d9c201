// The quick order and trade book of one account, over an order list the test fills itself.

#include "BookOrders.h"
#include "CurrencyProcessor.h"
#include "DialogAnswerer.h"
#include "FlyNodes.h"
#include "GlobalSelection.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2QuickOrderBook.h"
#include "OrderEnvironment.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "colList.h"
#include "exchOrder.h"
#include "MdsSimulator.h"
#include "PriceClass.h"
#include "SimulatedFeed.h"
#include "subItem.h"
#include "rtClock.h"
#include "rtTreeGrid.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts its own order list in place as the global instance, so that a book opened by open() shows
// what order() and trade() loaded. The book's two action callbacks write into single and lists as
// text, which lets a test compare a click with a string such as "O1:7".
struct QuickOrderBook : ::testing::Test {
    QuickOrderBook() {
        // The list stays a member of the fixture and only its address is handed over, so the
        // destructor has to take it back before the member dies.
        TZUBOrderList::setInstance(&list);
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
        env.session->grant({"ORDActive", "ORDInac", "ORDInacAll", "ORDChange", "ORDCancel",
                            "ORDCancelAll"});
    }
    ~QuickOrderBook() override {
        // The book goes first, while the list and the singletons it was opened over are still in
        // place.
        view.reset();
        TZUBOrderList::setInstance(nullptr);
        TCurrencyProcessor::ResetInstance();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
    }
    // Call this before making the view: the tests store a column list or interval first and then
    // read the result from a new book.
    static void setting(const char* key, const char* value) {
        // The desk's CLIENT APP lines live in the store's Preference section.
        TUserConfigMgr::GetInstance().StoreIniValue(
            QStringLiteral("Preference"), QString::fromLatin1(key), QString::fromLatin1(value));
    }
    // The list takes the order over. The returned pointer lets a test change flags on the loaded
    // order before the book opens.
    TzubOrder* order(const char* no, int status, const char* account = "A1", int side = 0) {
        auto o = kx2test::bookOrder(QString::fromLatin1(no), side, status);
        o->account = QString::fromLatin1(account);
        return list.loadOrder(std::move(o));
    }
    TzubTrade* trade(const char* no, int status, const char* symbol = "00005",
                     const char* account = "A1") {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = QString::fromLatin1(no);
        t->exchNo = QStringLiteral("E-") + t->tradeNo;
        t->account = QString::fromLatin1(account);
        t->user = "U1";
        t->symbol = QString::fromLatin1(symbol);
        t->side = 0;
        t->fillQty = 1000;
        t->fillPrice = 10;
        t->status = status;
        // Copied before the move, because t no longer holds the trade afterwards and the lookup
        // still needs its number.
        const QString number = t->tradeNo;
        list.loadTrade(std::move(t));
        return list.getTradeByTradeNum(number);
    }
    // Sets the account under selection key 10 before the view is constructed, so the book opens on
    // it; an empty string opens a book without an account. On a second call in one test the new
    // view is constructed while the old one still exists, and the assignment then destroys the old
    // one.
    TKx2QuickOrderBookView* open(const char* account = "A1") {
        TGlobalSelection::GetInstance().setValue(10, QString::fromLatin1(account));
        view = std::make_unique<TKx2QuickOrderBookView>();
        view->resize(800, 400);
        view->show();
        view->FOnOrderAction = [this](QObject*, const QString& no, int action) {
            single << QStringLiteral("%1:%2").arg(no).arg(action);
        };
        view->FOnOrdersAction = [this](QObject*, const QStringList& nos, int action) {
            // Numbers are joined with a plus sign and followed by the action code, as in
            // "O2+O1:17".
            lists << QStringLiteral("%1:%2").arg(nos.join(u'+')).arg(action);
        };
        return view.get();
    }
    static QStringList column(TKx2BaseFlyGridView* grid, int id) {
        // A column is looked up by its id written as text, so the result does not depend on where
        // a column setting puts it. The id must be among the current columns.
        const int col = grid->CurColList.indexOf(QString::number(id));
        QStringList texts;
        for (int i = 0; i < grid->Nodes()->GetCount(); ++i)
            texts << TFlyGridComparer::StripColorTag(grid->Nodes()->GetNode(i)->NodeText(col))
                         .trimmed();
        return texts;
    }
    static QStringList captions(const TcolList& list) {
        QStringList texts;
        for (int i = 0; i < list.getCount(); ++i)
            texts << QStringLiteral("%1/%2").arg(list.getColInfo(i)->showLabel).arg(list.getColInfo(i)->width);
        return texts;
    }

    // Members are destroyed in reverse order, so the environment outlives the list and the view
    // that are used with it.
    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    std::unique_ptr<TKx2QuickOrderBookView> view;
    QStringList single, lists;
};

}  // namespace

TEST_F(QuickOrderBook, ShowsTheAccountsWorkingOrdersAndTradesOutsideCurrencyCodes) {
    // Four orders, two of which belong in the opening book: O2 is out by its status and O4 by its
    // account. Of the trades, T1 alone passes, since T2 is on a currency code, T3 has status 4 and
    // T4 is another account's.
    order("O1", 1);
    order("O2", 3);  // completed
    order("O3", 5);
    order("O4", 1, "A2");
    trade("T1", 3);
    trade("T2", 3, "USD");  // an FX conversion on a currency code
    trade("T3", 4);         // busted
    trade("T4", 3, "00005", "A2");
    TKx2QuickOrderBookView* v = open();
    EXPECT_EQ(column(v->OrderGrid(), 6), QStringList({"O3", "O1"})) << "newest on top";
    EXPECT_EQ(column(v->TradeGrid(), 6).size(), 1);
    EXPECT_NE(v->TradeRow("T1"), nullptr);

    // These clicks toggle. Both go on here, and the order one is clicked again below to return to
    // the shorter list.
    v->ShowAllordersClick();
    v->ShowAllTrades1Click();
    EXPECT_EQ(column(v->OrderGrid(), 6), QStringList({"O3", "O2", "O1"}));
    EXPECT_NE(v->TradeRow("T3"), nullptr) << "Show All Trades lists the cancelled one";
    EXPECT_EQ(v->TradeRow("T2"), nullptr) << "a currency-code trade is never listed";

    // Live: an order completed, cancelled or rejected leaves at its next update.
    v->ShowAllordersClick();
    for (int status : {3, 4, -1}) {
        TzubOrder* o = list.getOrderByOrderNum("O1");
        // Each round first brings O1 back with status 1, so the update must be able to add a row
        // as well as remove one; otherwise the second round would start without the row it wants
        // to see leave.
        o->status = 1;
        list.FireEvent(o);
        ASSERT_NE(v->OrderRow("O1"), nullptr);
        o->status = status;
        list.FireEvent(o);
        EXPECT_EQ(v->OrderRow("O1"), nullptr) << "status " << status;
    }
    // One in a status of the server's own is still working there: it stays.
    for (int status : {6, 99}) {
        TzubOrder* o = list.getOrderByOrderNum("O3");
        o->status = status;
        list.FireEvent(o);
        EXPECT_NE(v->OrderRow("O3"), nullptr) << "status " << status;
    }
    // The rows have already changed at this point; what is still outstanding is the repaint, which
    // the timer tick carries out.
    EXPECT_TRUE(v->RepaintPending()) << "gathered for the next repaint";
    v->RefreshTimerTick();
    EXPECT_FALSE(v->RepaintPending());

    QImage image(v->size(), QImage::Format_ARGB32);
    v->render(&image);
    image.save(QStringLiteral("/tmp/a93-quick-order-book.png"));
}

TEST_F(QuickOrderBook, WithoutAnAccountStaysEmptyAndDeafAndACaseOnlyChangeReloadsNothing) {
    order("O1", 1);
    // Same letters in lower case, but a different account to the list: this order must not turn up
    // under A1, nor after the switch to a1 below.
    order("O2", 1, "a1");
    TKx2QuickOrderBookView* v = open("");
    EXPECT_EQ(v->OrderGrid()->Nodes()->GetCount(), 0);
    // The order is loaded into the list and announced, yet no row appears. It shows up once the
    // account is selected, because the book then loads from the list.
    list.FireEvent(order("O3", 1));
    EXPECT_EQ(v->OrderGrid()->Nodes()->GetCount(), 0) << "live updates ignored without an account";
    v->OnAccountSelection(QStringLiteral("A1"));
    EXPECT_EQ(column(v->OrderGrid(), 6), QStringList({"O3", "O1"}));
    // A selection that differs in case alone counts as the account already shown. The book keeps
    // the spelling A1 and its rows, so O2 stays out.
    v->OnAccountSelection(QStringLiteral("a1"));
    EXPECT_EQ(v->Account(), QStringLiteral("A1"));
    EXPECT_EQ(column(v->OrderGrid(), 6), QStringList({"O3", "O1"}));
}

TEST_F(QuickOrderBook, SingleAndListActionsByTheSelectedRows) {
    order("O1", 1);
    TzubOrder* deposit = order("O2", 1);
    // This flag changes the code a cancel sends: 83 for O2 below, where the unflagged O1 sends 7.
    deposit->flags2 = 0x1;
    TzubOrder* child = order("O3", 1);
    // Marks O3 as a child work order, which Cancel All must skip at the end of the test.
    child->flags1 = 0x20000000;
    TKx2QuickOrderBookView* v = open();
    rt::TTreeGrid* grid = v->OrderGrid()->DataGrid;
    kx2test::DialogAnswerer dialogs;
    dialogs.setAnswer([](const rt::DialogRequest&) { return 1; });

    // Nothing is selected yet, so the button asks for a single node. With two rows it asks again,
    // which brings the dialog count to 2 and still sends nothing.
    v->bActClick();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Please select a single node."));
    grid->SetNodeSelected(v->OrderRow("O1"), true);
    grid->SetNodeSelected(v->OrderRow("O2"), true);
    v->bActClick();
    EXPECT_EQ(dialogs.count(), 2) << "two rows are not one";
    EXPECT_TRUE(single.isEmpty());
    // The menu's version accepts several rows and sends them as one list action. The numbers come
    // in display order, newest first, hence O2 before O1.
    v->pmActivateClick();
    EXPECT_EQ(lists, QStringList({"O2+O1:17"})) << "two rows from the menu: one list action";

    struct Case {
        const char* row;
        // A pointer to member function, so that buttons and menu items run through the same loop.
        void (TKx2QuickOrderBookView::*click)();
        const char* sent;
    };
    const Case cases[] = {
        {"O1", &TKx2QuickOrderBookView::bCancelClick, "O1:7"},
        {"O2", &TKx2QuickOrderBookView::bCancelClick, "O2:83"},  // a deposit instruction
        {"O2", &TKx2QuickOrderBookView::pmCancelClick, "O2:83"},
        {"O1", &TKx2QuickOrderBookView::bInacClick, "O1:1"},
        {"O1", &TKx2QuickOrderBookView::pmChangeClick, "O1:6"},
    };
    for (const Case& c : cases) {
        // The previous row must be deselected first. Two selected rows would make a button refuse
        // and turn a menu click into a list action, and single would stay empty.
        grid->ClearSelection();
        grid->SetNodeSelected(v->OrderRow(QString::fromLatin1(c.row)), true);
        single.clear();
        (v->*c.click)();
        EXPECT_EQ(single, QStringList({QString::fromLatin1(c.sent)})) << c.sent;
    }
    lists.clear();
    v->bCancelAllClick();
    // Checked before first() is used, which must not be called on an empty list.
    ASSERT_EQ(lists.size(), 1);
    EXPECT_FALSE(lists.first().contains("O3")) << "child work orders go with their parent";
    EXPECT_TRUE(lists.first().endsWith(":19"));
}

TEST_F(QuickOrderBook, SettingsColumnsAndRefreshInterval) {
    struct Interval {
        const char* text;
        int ms;
    };
    // Zero, a negative number and text that is no number fall back to 200 ms, while 350 is taken
    // as it is. The setting is stored before the view is made, so each case needs a new view.
    for (const Interval& c : {Interval{"0", 200}, Interval{"-5", 200}, Interval{"abc", 200},
                              Interval{"350", 350}}) {
        setting("OBRefreshInterval", c.text);
        view = std::make_unique<TKx2QuickOrderBookView>();
        EXPECT_EQ(view->RefreshInterval(), c.ms) << c.text;
    }
    // Four kinds of entry in one line: "symbol" matches despite its case, the blank and the
    // unknown NOPE are dropped, and QTY is kept. ORDER_NO was not asked for and is added at the
    // end; the trade list gains SYMBOL in the same way.
    setting("ORDERBOOKCOLUMN", "symbol, ,NOPE,QTY");
    setting("TRADEBOOKCOLUMN", "Trade_No,BQty");
    TKx2QuickOrderBookView* v = open();
    EXPECT_EQ(captions(v->OrderVisibleColumns()), QStringList({"SYMBOL/70", "QTY/75", "ORDER_NO/100"}));
    EXPECT_EQ(captions(v->TradeVisibleColumns()), QStringList({"TRADE_NO/100", "BQTY/75", "SYMBOL/70"}));

    // An empty column line brings back the default set rather than an empty grid.
    setting("ORDERBOOKCOLUMN", "");
    setting("ChangeUIA", "Y");
    v = open();
    EXPECT_EQ(v->OrderVisibleColumns().getCount(), 16);
    EXPECT_EQ(v->OrderColumns().getCount(), 17) << "CHANGE waits in the catalogue";
    EXPECT_GE(v->OrderColumns().indexOf(QStringLiteral("5001")), 0);
    // Column 5001 is in the catalogue but not among the visible ones, which accounts for 17
    // against 16.
    EXPECT_LT(v->OrderVisibleColumns().indexOf(QStringLiteral("5001")), 0);
    EXPECT_EQ(v->OrderVisibleColumns().getColInfo(1)->showLabel, QStringLiteral("CONTRACT"));
}

TEST_F(QuickOrderBook, LayoutTextRestoresFlagsAndLeavesMissingCheckBoxesAlone) {
    // Status 3 is listed only while Show All Orders is on, so the presence of this row shows
    // whether a restored flag took effect on the grid and not just on the menu item.
    order("O1", 3);
    TKx2QuickOrderBookView* v = open();
    v->ShowAllordersClick();
    v->cbComp->setChecked(true);
    const QString saved = v->GetLayoutText();
    EXPECT_TRUE(saved.contains("ShowAllOrders=1")) << saved.toStdString();
    // Both flags are turned off again, so that the restore has something to change.
    v->ShowAllordersClick();
    v->cbComp->setChecked(false);
    v->SetLayoutText(saved);
    EXPECT_TRUE(v->ShowAllOrders1->isChecked());
    EXPECT_TRUE(v->cbComp->isChecked());
    EXPECT_NE(v->OrderRow("O1"), nullptr);
    // The two kinds of missing entry follow different rules: an absent ShowAllOrders counts as
    // off, while an absent check box entry leaves the box alone.
    v->SetLayoutText(QStringLiteral("Pend=0"));
    EXPECT_FALSE(v->ShowAllOrders1->isChecked()) << "no ShowAllOrders: off";
    EXPECT_EQ(v->OrderRow("O1"), nullptr);
    EXPECT_TRUE(v->cbComp->isChecked()) << "no Comp: left as it was";
    EXPECT_FALSE(v->cbPend->isChecked());
}

TEST_F(QuickOrderBook, TradeCsvQuotesEveryCellAndGuardsFormulas) {
    trade("T1", 3, "A,\"B\"");
    // Loaded second, so it stands on top of the grid and becomes the first data line of the file.
    trade("T2", 3, "=SUM(A1)");
    TKx2QuickOrderBookView* v = open();
    kx2test::TempDir dir;
    const QString path = dir.filePath("TradeReport.csv");
    ASSERT_TRUE(v->WriteTradeCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // One header and two trades. Splitting at the line feed leaves the carriage return at the end
    // of each line, which the check on the header relies on.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("SYMBOL,NAME,BQTY,SQTY,PRICE")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("\r"));
    // A tab is put in front of the equals sign inside the quotes, so a spreadsheet reads the cell
    // as text and not as a formula.
    EXPECT_TRUE(lines[1].startsWith("\"\t=SUM(A1)\",")) << lines[1].toStdString();
    // Quotes inside a cell are doubled: A,"B" is written as "A,""B""", and its comma stays within
    // the cell.
    EXPECT_TRUE(lines[2].startsWith("\"A,\"\"B\"\"\",")) << lines[2].toStdString();
    // The buy quantity keeps its thousands separator and needs the quotes for it. The sell
    // quantity of a buy is an empty quoted cell, and the price follows as 10.
    EXPECT_TRUE(lines[2].contains(",\"1,000\",\"\",\"10\",")) << lines[2].toStdString();
}

TEST_F(QuickOrderBook, TitleRowFollowsATitleFontInPointsOrPixels) {
    TKx2QuickOrderBookView* v = open();
    TKx2BaseFlyGridView* grid = v->OrderGrid();
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSize(10);
    QFont pixels(QStringLiteral("DejaVu Sans"));
    // A font sized in pixels reports a pointSize of -1, so a height worked out from points alone
    // would be meaningless for it. The loop therefore asks of both fonts that the caption fits,
    // and checks the factor for the first alone: 10 points times 1.8 is 18.
    pixels.setPixelSize(30);
    for (const QFont& font : {points, pixels}) {
        grid->SetTitleFont(font);
        const int height = grid->DataGrid->TitleRowHeight();
        EXPECT_GE(height, QFontMetrics(font).height()) << "no caption cut";
        if (font.pointSize() > 0)
            EXPECT_EQ(height, 18) << "1.8 times the point size";
    }
}

TEST_F(QuickOrderBook, LiveChangesRepaintAtMostOncePerIntervalOnTheSettableClock) {
    // Frozen before the book opens, so that the time since its last repaint is exactly what the
    // steps add up to.
    rt::Clock::freeze();
    order("O1", 1);
    TKx2QuickOrderBookView* v = open();
    TzubOrder* o = list.getOrderByOrderNum("O1");
    struct Step {
        // Counted from the step before, not from the start.
        qint64 advanceMs;
        bool pending;
    };
    // 200 ms by default: a change within the interval waits, the next one after it repaints.
    for (const Step& s : {Step{201, false}, Step{50, true}, Step{100, true}, Step{60, false}}) {
        // Traced: 201 ms after opening the change repaints at once. Then 50 and 150 ms after that
        // repaint two changes wait, and at 210 ms the next one repaints again and takes the
        // waiting ones with it.
        rt::Clock::advance(s.advanceMs);
        o->qty += 100;
        list.FireEvent(o);
        EXPECT_EQ(v->RepaintPending(), s.pending) << s.advanceMs;
    }
    // No time has passed since the last repaint, so this change has to wait, and no later change
    // comes to carry it along: the timer must do so.
    list.FireEvent(o);
    EXPECT_TRUE(v->RepaintPending());
    v->RefreshTimerTick();
    EXPECT_FALSE(v->RepaintPending()) << "the timer closes what waited";
    // The clock is shared by the process; left frozen it would affect the tests that follow.
    rt::Clock::reset();
}

// An order that completes leaves the book at once, before the throttled repaint: a paint in
// between (a confirmation closing over the book) must find the remaining rows only, never
// the freed one.
TEST_F(QuickOrderBook, AnOrderLeavingBetweenRepaintsLeavesNoRowToPaint) {
    rt::Clock::freeze();
    order("O1", 1);
    order("O2", 1);
    TKx2QuickOrderBookView* v = open();
    rt::TTreeGrid* grid = v->OrderGrid()->DataGrid;
    // Two orders and the title row.
    ASSERT_EQ(grid->RowCount(), 3);
    // Well inside the 200 ms interval, so the removal and the repaint are kept apart in time.
    rt::Clock::advance(10);
    TzubOrder* o = list.getOrderByOrderNum("O1");
    o->status = 3;  // completed: leaves unless Show All Orders
    list.FireEvent(o);
    ASSERT_TRUE(v->RepaintPending()) << "within the interval: the repaint waits";
    EXPECT_EQ(v->OrderRow("O1"), nullptr);
    // The count must already be down before the repaint, since a paint walks the rows the grid
    // says it has.
    EXPECT_EQ(grid->RowCount(), 2) << "the grid still counts the freed row";
    // Forces a paint at the critical moment, between the removal of the row and the delayed
    // repaint.
    v->grab();
    v->RefreshTimerTick();
    EXPECT_EQ(grid->RowCount(), 2);
    rt::Clock::reset();
}

TEST_F(QuickOrderBook, ALateSymbolNameFillsEveryRowOfItsSymbolInBothGrids) {
    // Switches price subscriptions off for the test and puts the earlier value back at the end.
    // The member initializer reads the flag before the constructor body changes it.
    struct NoPriceSubscriptions {
        bool saved = TPriceClass::SubscribeEnabled;
        NoPriceSubscriptions() { TPriceClass::SubscribeEnabled = false; }
        ~NoPriceSubscriptions() { TPriceClass::SubscribeEnabled = saved; }
    } noPrices;
    testpeer::MdsSimulator mds{QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    kx2test::connectSimulatedFeed(mds, client, mgr);
    TsubItem* item = mgr->SymbolOfStatic("00005", true);
    // The item must still be without its data here, or the books below would have nothing to wait
    // for.
    ASSERT_EQ(item->state, 0);
    order("O1", 1);
    order("O2", 2);
    trade("T1", 3);
    // Taken before a book exists, as the figure both later counts must return to.
    const int listeners = item->listenerCount();
    {
        // A book closed while it waits leaves nothing behind on the item.
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
        TKx2QuickOrderBookView waiting;
        // The open book listens on the item while the name is missing; its destructor has to
        // remove that listener, as the check after the block shows.
        EXPECT_GT(item->listenerCount(), listeners);
    }
    EXPECT_EQ(item->listenerCount(), listeners);

    TKx2QuickOrderBookView* v = open();
    // Both orders have a row, but the name column, id 21, is still blank.
    EXPECT_EQ(column(v->OrderGrid(), 21), QStringList({"", ""}));
    ASSERT_TRUE(kx2test::waitUntil([&] {
        // The test ticks the refresh itself on each poll, so the wait does not depend on the
        // view's own timer. value(0) gives an empty string when there is no row, so the poll then
        // simply goes on.
        v->RefreshTimerTick();
        return !column(v->TradeGrid(), 21).value(0).isEmpty();
    }));
    const QString name = column(v->TradeGrid(), 21).value(0);
    // One arrival must fill both order rows as well as the trade row, since they share the symbol.
    EXPECT_EQ(column(v->OrderGrid(), 21), QStringList({name, name}));
    EXPECT_EQ(item->listenerCount(), listeners) << "it stops waiting once the data came";
}
