// The Account menu's "Position View" on a demo day in each mode: the position view host opens
// from the menu, shows the demo account's securities positions on its stock page, and a
// futures account on the monitor's page.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DialogAnswerer.h"
#include "eButton.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2ModelSet.h"
#include "External/Kx2ExternalPortfolioView.h"
#include "External/Kx2ExternalPositionView.h"
#include "Position/Kx2PositionFrm.h"
#include "Position/Kx2PositionMon.h"
#include "Position/Kx2PositionViewEx.h"
#include "PortfolioList.h"
#include "RecordServices.h"
#include "AttrObject.h"
#include "WaitUntil.h"
#include "Orders/Kx2FutureEntryView.h"
#include "Kx2OrderEntryView.h"
#include "Kx2MainForm.h"
#include "AcctEdit.h"
#include "QuantityEdit.h"
#include "PriceEntryEdit.h"
#include "SymbolHistoryEdit.h"

#include "rtStringGrid.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// One tick of the wait for the desk and its position view host: once the desk is up, the
// host is opened from the Account menu. Gives the host when there is one; otherwise
// `finished` says whether the wait is over (the desk took too long, or offers no
// "Position View"), the desk then closed.
template <class Host = TKX2PositionFrm>
Host* positionHost(qint64 started, bool& opened, bool& finished) {
    finished = false;
    TFormMain* form = kx2startup::visibleMainForm();
    const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
    if (!late && (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built())))
        return nullptr;
    if (late) {
        if (form)
            form->close();
        finished = true;
        return nullptr;
    }
    for (TFormChild* h : form->HostWindows())
        if (auto* frame = qobject_cast<Host*>(h->Frame()))
            return frame;
    if (opened)
        return nullptr;
    for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
        if (item->isVisible() && item->text().remove(u'&') == QLatin1String("Position View")) {
            opened = true;
            item->trigger();
            return nullptr;
        }
    form->close();
    finished = true;
    return nullptr;
}

class DeskPositionViewTest : public kx2startup::DemoStartUpTest,
                             public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(DeskPositionViewTest, TheAccountMenuOpensTheHostOnTheAccountsPositions) {
    const auto [mode, account] = GetParam();
    prepare(mode);
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QStringList symbols;
    QString caption;
    bool opened = false;
    QString state;
    kx2startup::every(20, [&] {
        bool finished = false;
        TKX2PositionFrm* host = positionHost(started, opened, finished);
        TPortfolioClass* portfolio = TPortfolioList::GetInstance() ? TPortfolioList::GetInstance()->GetPortfolio(QLatin1String(account)) : nullptr;
        state = host ? QStringLiteral("host %1 page %2 rows %3 portfolio %4 visible %5 draws %6 edit %7")
                           .arg(host->Account())
                           .arg(host->ActivePage())
                           .arg(host->StockView->ShownPositions().size())
                           .arg(portfolio ? portfolio->Positions.Count() : -1)
                           .arg(host->StockView->isVisible())
                           .arg(host->StockView->DrawCount())
                           .arg(host->StockView->Account())
                     : QStringLiteral("no host");
        if (!host)
            return finished;
        if (host->Account() != QLatin1String(account)) {
            TGlobalSelection::GetInstance().setValue(10, QLatin1String(account));
            return false;
        }
        if (host->StockView->ShownPositions().isEmpty())
            return false;
        for (TPositionDataClass* p : host->StockView->ShownPositions())
            symbols << p->Symbol;
        caption = host->GetCaption();
        *done = true;
        kx2startup::visibleMainForm()->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(symbols.contains(QStringLiteral("00005"))) << state.toStdString();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Position View - ") + QLatin1String(account))) << caption.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskPositionViewTest,
                         // The desk's accounts come from its database tables, which the test's
                         // demo day does not load.
                         ::testing::Values(std::make_pair("ae", "A1")),
                         [](const auto& info) {
                             return std::string(info.param.first);
                         });

// The internet client keeps holdings outside the broker: its "Position View" is the external
// portfolio frame; in Mixed mode DEMO's 00005, held at the broker and 500 outside, is one
// row, and 00939 carries the 2,000 held outside.
class ExternalPositionDemoTest : public kx2startup::DemoStartUpTest {};

TEST_F(ExternalPositionDemoTest, TheInternetClientsPositionViewMixesItsOutsideHoldings) {
    prepare("i");
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false, mixed = false, columns = false;
    QString state;
    kx2startup::every(20, [&] {
        bool finished = false;
        auto* host = positionHost<TKx2ExternalPortfolioFrm>(started, opened, finished);
        if (!host)
            return finished;
        TKx2ExternalPositionViewFrm* view = host->ExternalView;
        state = QStringLiteral("the frame hosts the plain position view");
        if (!view)
            return true;
        if (view->Account() != QLatin1String("DEMO")) {
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("DEMO"));
            return false;
        }
        if (view->PositionMode() != 2)
            view->SetPositionMode(2);
        QStringList symbols;
        for (TPositionDataClass* p : view->ShownPositions())
            symbols << QStringLiteral("%1:%2").arg(p->Symbol).arg(p->ExtQty);
        state = symbols.join(u' ');
        if (!symbols.contains(QStringLiteral("00939:2000")) || !symbols.contains(QStringLiteral("00005:500")))
            return false;
        mixed = view->IsHeld(QStringLiteral("00005")) && view->IsExternal(QStringLiteral("00005")) &&
                view->IsExternal(QStringLiteral("00939"));
        host->grab().save(QDir::temp().filePath(QStringLiteral("kx2-external-mixed.png")));
        // The demo's column list offers the outside holding's columns in Mixed mode.
        columns = view->ColumnIndex(16002) >= 0 && view->ColumnIndex(16005) >= 0;
        *done = true;
        kx2startup::visibleMainForm()->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(mixed) << state.toStdString();
    EXPECT_TRUE(columns) << "External QTY and Total QTY in Mixed mode";
}

// The executive's demo: with the accounts split by type, the futures account F1 opens on the
// monitor's page, which the executive holds, and the monitor lists F1's futures (its start of
// day holds one HSIZ4); A1 shows on the stock page, where 02888 stands beside its RMB counter
// 82888.
class AEPositionViewTest : public kx2startup::DemoStartUpTest {};

TEST_F(AEPositionViewTest, TheMonitorListsF1sFuturesAndTheStockPagePairsA1sCounters) {
    prepare("ae");
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false;
    int futuresPage = -1, stockPage = -1;
    QStringList futures, stocks;
    QString state;
    kx2startup::every(20, [&] {
        bool finished = false;
        TKX2PositionFrm* host = positionHost(started, opened, finished);
        if (!host)
            return finished;
        state = QStringLiteral("host %1 page %2").arg(host->Account()).arg(host->ActivePage());
        if (futuresPage < 0) {
            if (host->Account() != QLatin1String("F1")) {
                TGlobalSelection::GetInstance().setValue(10, QStringLiteral("F1"));
                return false;
            }
            // Once F1's futures have arrived the monitor lists them.
            TPortfolioClass* portfolio = TPortfolioList::GetInstance() ? TPortfolioList::GetInstance()->GetPortfolio(QStringLiteral("F1")) : nullptr;
            if (!portfolio || portfolio->Positions.Count() == 0)
                return false;
            host->SetAccount(QStringLiteral("F1"));
            // The day's trades come before the start of day's holding: the monitor has F1's
            // futures once it lists that too.
            futures.clear();
            for (const TKx2PositionMonFrm::Row& r : host->FutureView->Rows())
                futures << r.position->Symbol;
            if (!futures.contains(QStringLiteral("HSIZ4")))
                return false;
            futuresPage = host->ActivePage();
            return false;
        }
        if (host->Account() != QLatin1String("A1")) {
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
            return false;
        }
        QStringList shown;
        for (TPositionDataClass* p : host->StockView->ShownPositions())
            shown << p->Symbol;
        if (!shown.contains(QStringLiteral("02888")) || !shown.contains(QStringLiteral("82888")))
            return false;
        stockPage = host->ActivePage();
        stocks = shown;
        // The pair stands together once the counter's static image (its linked symbol) and
        // the account's conversion attribute have arrived; A1's 09988 sorts between the two
        // until then.
        if (shown.value(shown.indexOf(QStringLiteral("02888")) + 1) != QLatin1String("82888"))
            return false;
        *done = true;
        kx2startup::visibleMainForm()->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(futuresPage, 1) << state.toStdString();
    EXPECT_TRUE(futures.contains(QStringLiteral("HSIZ4"))) << futures.join(u',').toStdString();
    EXPECT_EQ(stockPage, 0) << state.toStdString();
    const qsizetype counter = stocks.indexOf(QStringLiteral("02888"));
    ASSERT_GE(counter, 0) << stocks.join(u',').toStdString();
    EXPECT_EQ(stocks.value(counter + 1), QStringLiteral("82888")) << stocks.join(u',').toStdString();
}

// A position closed from the monitor's page of the desk and the executive's program: the
// login holding the monitor right opens F1, the row's close button opens the closing ticket,
// its order fills in the demo's living market, and the row's quantity comes down by the
// quantity closed.
struct CloseCase {
    const char* name;
    const char* mode;
    const char* login;
    const char* account;
    const char* symbol;
    int page;  // 0 the stock page, 1 the monitor
    int kind;  // the monitor's row closed: long, short or net
};

class PositionCloseDemoTest : public kx2startup::DemoStartUpTest,
                              public ::testing::WithParamInterface<CloseCase> {};

// The row of the symbol on the host's page and the quantity it shows; -1 for none.
std::pair<int, double> shownQty(TKX2PositionFrm* host, const CloseCase& c) {
    auto number = [](rt::TStringGrid* grid, int col, int row) {
        return col < 0 ? -1.0 : grid->Cells(col, row).remove(u',').trimmed().toDouble();
    };
    if (c.page == 1) {
        TKx2PositionMonFrm* monitor = host->FutureView;
        for (int r = 0; r < monitor->Rows().size(); ++r) {
            const TKx2PositionMonFrm::Row& row = monitor->Rows()[r];
            if (row.position->Symbol == QLatin1String(c.symbol) && row.kind == c.kind)
                return {r + 1, number(monitor->FPositionGrid, monitor->ColumnIndex(1608), r + 1)};
        }
        return {-1, -1};
    }
    TKx2PositionViewExFrm* view = host->StockView;
    const int symbolCol = view->ColumnIndex(0);
    for (int r = 1; symbolCol >= 0 && r < view->FPositionGrid->RowCount(); ++r)
        if (view->FPositionGrid->Cells(symbolCol, r).trimmed() == QLatin1String(c.symbol))
            return {r, number(view->FPositionGrid, view->ColumnIndex(4), r)};
    return {-1, -1};
}

// With the living market stopped: true once the program's live image of the symbol shows the
// book's best price on the side the close meets, and that level can take `qty`; a level too
// thin is moved on by one round of the flow. `price` is that best price.
bool closeMeetsTheBook(testpeer::DemoMarket& market, const CloseCase& c, double qty, double* price) {
    const QString symbol = QLatin1String(c.symbol);
    const testpeer::OrderBook* book = market.model().book(symbol);
    const testpeer::TickLadder* ladder = market.model().ladder(symbol);
    if (!book || !ladder)
        return true;
    // A long or net holding closes by selling into the bids, a short one by buying the asks.
    const bool sell = c.kind != TKx2PositionMonFrm::rkShort;
    const testpeer::OrderBook::Level best = book->level(sell, 0);
    if (best.step < 0 || double(best.qty) < qty) {
        market.round();
        return false;
    }
    const TRecordServices::SymbolItem live = TRecordServices::Instance().symbolOf(symbol);
    if (!live.item || live.state != 1)
        return false;
    *price = ladder->priceAt(best.step);
    return qFuzzyCompare(live.item->getValue(sell ? 1 : 2).toDouble(), *price);
}

TEST_P(PositionCloseDemoTest, ARowsCloseFillsAndTheRowFollows) {
    const CloseCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode)
        ASSERT_TRUE(addDeskDatabase());
    testpeer::DemoMarket market;
    QString error;
    ASSERT_TRUE(loadDemoMarket(market, &error)) << error.toStdString();
    day.orders->bindPrices(*day.prices);
    market.bindOrders(*day.orders);
    market.start();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    kx2startup::answerLogin({}, QString::fromLatin1(c.login));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false, clicked = false, submitted = false, frozen = false;
    double before = -1, after = -1, closeAt = -1;
    QString state, orderNo;
    QSet<QString> earlier;
    kx2startup::every(20, [&] {
        bool finished = false;
        TKX2PositionFrm* host = positionHost(started, opened, finished);
        if (!host)
            return finished;
        if (QDateTime::currentMSecsSinceEpoch() - started > 90000) {
            kx2startup::visibleMainForm()->close();
            return true;
        }
        if (host->Account() != QLatin1String(c.account)) {
            TGlobalSelection::GetInstance().setValue(10, QLatin1String(c.account));
            return false;
        }
        auto [row, qty] = shownQty(host, c);
        // What the monitor lists and what the model holds, for a failure to tell.
        QStringList rows;
        for (const TKx2PositionMonFrm::Row& r : host->FutureView->Rows())
            rows << r.position->Symbol + u':' + QString::number(r.kind);
        TPortfolioClass* portfolio = TPortfolioList::GetInstance()->GetPortfolio(QLatin1String(c.account));
        TPositionDataClass* held = portfolio ? portfolio->GetPosition(QLatin1String(c.symbol)) : nullptr;
        rows << QStringLiteral("held %1").arg(held ? held->Qty : -1);
        state = QStringLiteral("page %1 row %2 qty %3 order %4 status %5 monitor %6")
                    .arg(host->ActivePage())
                    .arg(row)
                    .arg(qty)
                    .arg(orderNo, orderNo.isEmpty() ? QString() : day.orders->order(orderNo).value(5))
                    .arg(rows.join(u','));
        if (host->ActivePage() != c.page)
            return false;
        if (!clicked) {
            if (row < 0 || qty <= 0)
                return false;
            // The close goes at the best price of the other side as the program shows it. A
            // market moving on while the click and the order travel (ten times as fast, and
            // slower still on a busy machine) can leave that price behind, and the close
            // rests. So the flow stops here, and the click waits until the program shows the
            // standing book's best price and that level holds the whole row.
            if (!frozen) {
                market.stop();
                frozen = true;
                return false;
            }
            if (!closeMeetsTheBook(market, c, qty, &closeAt))
                return false;
            before = qty;
            for (const auto& o : day.orders->orders())
                earlier << o.value(6);
            rt::TStringGrid* grid = c.page == 1 ? host->FutureView->FPositionGrid : host->StockView->FPositionGrid;
            grid->clearSelection();
            grid->SelectCell(0, row);
            QTest::mouseClick(c.page == 1 ? host->FutureView->FCloseBtn : host->StockView->btnClosePos, Qt::LeftButton);
            clicked = true;
            return false;
        }
        if (!submitted) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("ClosePositionForm") && w->isVisible())
                    if (auto* ticket = w->findChild<TKx2FutureEntryFrm*>()) {
                        QTest::mouseClick(ticket->btnSell->isHidden() ? ticket->btnBuy : ticket->btnSell, Qt::LeftButton);
                        submitted = true;
                    }
            return false;
        }
        if (orderNo.isEmpty()) {
            for (const auto& o : day.orders->orders())
                if (!earlier.contains(o.value(6)) && o.value(0) == QLatin1String(c.symbol))
                    orderNo = o.value(6);
            return false;
        }
        // A row closed whole may leave the grid.
        if (row < 0)
            qty = 0;
        // The fills may come in parts: the row has followed once it shows them all.
        const auto order = day.orders->order(orderNo);
        after = qty;
        if (order.value(5) != QLatin1String("3") || qty > before - order.value(4).toDouble())
            return false;
        *done = true;
        kx2startup::visibleMainForm()->close();
        return true;
    });
    Kx2StartUp();
    market.stop();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(clicked) << state.toStdString();
    EXPECT_TRUE(submitted) << state.toStdString() << " / " << dialogs.texts().join(" / ").toStdString();
    ASSERT_FALSE(orderNo.isEmpty()) << state.toStdString() << " / " << dialogs.texts().join(" / ").toStdString();
    const auto order = day.orders->order(orderNo);
    EXPECT_EQ(order.value(10), QLatin1String(c.account));
    EXPECT_EQ(order.value(11), "1");
    // The demo closes at the other side's best price, so the order meets the book at once.
    EXPECT_EQ(order.value(3).toDouble(), closeAt) << state.toStdString();
    EXPECT_EQ(order.value(5), "3") << state.toStdString();
    QStringList fills;
    for (const auto& t : day.orders->trades())
        if (t.value(6) == orderNo)
            fills << t.value(8) + u':' + t.value(4) + u'@' + t.value(3);
    EXPECT_EQ(after, before - order.value(4).toDouble())
        << state.toStdString() << ", closed " << order.value(4).toStdString() << " from " << before
        << " in " << fills.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PositionCloseDemoTest,
    ::testing::Values(CloseCase{"desk_monitor", "", "futures", "F1", "CU2501", 1, TKx2PositionMonFrm::rkLong},
                      CloseCase{"ae_monitor", "ae", "futures", "F1", "HSIZ4", 1, TKx2PositionMonFrm::rkNet}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The internet client's master login holds the monitor right: its own account, of the futures
// class, opens on the monitor's page with its positions.
class IModeMonitorDemoTest : public kx2startup::DemoStartUpTest {};

TEST_F(IModeMonitorDemoTest, TheMasterLoginsOwnAccountOpensOnTheMonitor) {
    prepare("i");
    kx2startup::answerLogin({}, QStringLiteral("master"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false;
    QString state;
    QStringList symbols;
    int page = -1;
    kx2startup::every(20, [&] {
        bool finished = false;
        TKX2PositionFrm* host = positionHost(started, opened, finished);
        if (!host)
            return finished;
        state = QStringLiteral("host %1 page %2 rows %3").arg(host->Account()).arg(host->ActivePage()).arg(host->FutureView->Rows().size());
        if (QDateTime::currentMSecsSinceEpoch() - started > 30000) {
            kx2startup::visibleMainForm()->close();
            return true;
        }
        if (host->Account().isEmpty() || host->FutureView->Rows().isEmpty())
            return false;
        page = host->ActivePage();
        for (const TKx2PositionMonFrm::Row& r : host->FutureView->Rows())
            symbols << r.position->Symbol;
        *done = true;
        kx2startup::visibleMainForm()->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(page, 1) << state.toStdString();
    EXPECT_TRUE(symbols.contains(QStringLiteral("00005"))) << state.toStdString() << symbols.join(u',').toStdString();
}

}  // namespace

namespace {

// The executive's futures login looks after the demo user's accounts, whose records carry the
// user as the demo's session spells it ("DEMO") while the member list names it "demo": the
// trades of F1's copper still reach its portfolio, 5 bought and 2 sold leaving 3.
class AEFuturesLoginTest : public kx2startup::DemoStartUpTest {};

TEST_F(AEFuturesLoginTest, TheMemberUsersTradesReachTheirPortfolios) {
    prepare("ae");
    kx2startup::answerLogin({}, QStringLiteral("futures"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false;
    double buy = -1, sell = -1, qty = -1;
    kx2startup::every(20, [&] {
        bool finished = false;
        TKX2PositionFrm* host = positionHost(started, opened, finished);
        if (!host)
            return finished;
        if (QDateTime::currentMSecsSinceEpoch() - started > 30000) {
            kx2startup::visibleMainForm()->close();
            return true;
        }
        if (host->Account() != QLatin1String("F1")) {
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("F1"));
            return false;
        }
        TPortfolioClass* portfolio = TPortfolioList::GetInstance()->GetPortfolio(QStringLiteral("F1"));
        TPositionDataClass* copper = portfolio ? portfolio->GetPosition(QStringLiteral("CU2501")) : nullptr;
        if (!copper)
            return false;
        buy = copper->BuyQty;
        sell = copper->SellQty;
        qty = copper->Qty;
        if (buy < 5 || sell < 2)
            return false;
        *done = true;
        kx2startup::visibleMainForm()->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(buy, 5);
    EXPECT_EQ(sell, 2);
    EXPECT_EQ(qty, 3);
}

}  // namespace

namespace {

// A double-click on a position of the extended view copies it into the desk's stock ticket:
// the account, the symbol, the price and, for a holding, what is available to sell.
class PositionCopyDemoTest : public kx2startup::DemoStartUpTest {};

TEST_F(PositionCopyDemoTest, ADoubleClickedPositionFillsTheStockTicket) {
    prepare("");
    ASSERT_TRUE(addDeskDatabase());
    kx2startup::answerLogin({}, QStringLiteral("futures"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false, clicked = false;
    QString account, symbol, state;
    double qty = -1, available = -1, price = -1;
    kx2startup::every(20, [&] {
        bool finished = false;
        TKX2PositionFrm* host = positionHost(started, opened, finished);
        if (!host)
            return finished;
        TFormMain* form = kx2startup::visibleMainForm();
        if (QDateTime::currentMSecsSinceEpoch() - started > 60000) {
            form->close();
            return true;
        }
        if (host->Account() != QLatin1String("A1")) {
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
            return false;
        }
        TKx2OrderEntryFrm* ticket = nullptr;
        for (TFormChild* h : form->HostWindows())
            if (auto* frame = qobject_cast<TKx2OrderEntryFrm*>(h->Frame()))
                ticket = frame;
        TKx2PositionViewExFrm* view = host->StockView;
        const int symbolCol = view->ColumnIndex(0), availableCol = view->ColumnIndex(1105);
        int row = -1;
        for (int r = 1; symbolCol >= 0 && r < view->FPositionGrid->RowCount(); ++r)
            if (view->FPositionGrid->Cells(symbolCol, r).trimmed() == QLatin1String("02888"))
                row = r;
        state = QStringLiteral("ticket %1 row %2").arg(ticket != nullptr).arg(row);
        if (!ticket || row < 0 || availableCol < 0)
            return false;
        if (!clicked) {
            available = view->FPositionGrid->Cells(availableCol, row).remove(u',').trimmed().toDouble();
            const QRect cell = view->FPositionGrid->CellRect(symbolCol, row);
            QTest::mouseClick(view->FPositionGrid, Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(view->FPositionGrid, Qt::LeftButton, Qt::NoModifier, cell.center());
            clicked = true;
            return false;
        }
        account = ticket->eAccount->text().trimmed();
        symbol = ticket->eSymbol->lineEdit()->text().trimmed();
        qty = ticket->eQty->text().remove(u',').trimmed().toDouble();
        price = ticket->ePrice->text().remove(u',').trimmed().toDouble();
        *done = true;
        form->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    ASSERT_TRUE(clicked) << state.toStdString();
    EXPECT_EQ(account, QStringLiteral("A1"));
    EXPECT_EQ(symbol, QStringLiteral("02888"));
    EXPECT_GT(available, 0);
    EXPECT_EQ(qty, available);
    EXPECT_GT(price, 0);
}

}  // namespace
