// A morning at the desk of each mode, as its user spends it: logged in by typed keys, a watch
// list of three typed codes, the full quote pointed at one of them by a click, a buy at the
// ask picked in the full quote, sent from the stock ticket by the keyboard and followed in
// the order book until it fills, the position row of its account against the fills, then a
// limit order away from the market amended and cancelled from the book with the order server
// receiving one command per action, through a drop of the order link and its return; the
// executive trades for a client picked in the account explorer, the dealer approves an order
// above the desk's approval limit from the book; closed from the File menu and started again
// on the saved desktop, then in Traditional Chinese and back. Figures are read from what the
// grids draw.

#include "Kx2StartUp.h"

#include "TradingDay.h"
#include "OpenedPositionView.h"
#include "ChangeOrderForms.h"
#include "FireChangeOrderForm.h"
#include "KX2CashView.h"
#include "Kx2OrderBookFrm.h"
#include "Kx2OrderEntryView.h"
#include "Kx2FutureEntryView.h"
#include "PriceEntryEditM.h"
#include "DemoTickets.h"
#include "rtClock.h"
#include "Kx2OrderTicket.h"
#include "Kx2AccountInfoView.h"
#include "Kx2AcctStatusFrame.h"
#include "Kx2PLCostView.h"
#include "Kx2ClearTradeInfo.h"
#include "FlyNodes.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2BaseSessionModel.h"
#include "RiskManModel.h"
#include "GlobalSelection.h"
#include "Kx2AccountOrderSummary.h"
#include "Kx2PositionFrm.h"
#include "Kx2PositionViewEx.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "Kx2multiQuote.h"
#include "Kx2AMSPriceView.h"
#include "AMSPriceFr.h"
#include "multiPriceFr.h"
#include "rtStringGrid.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "AcctEdit.h"
#include "AcctListView.h"
#include "Kx2AccountListViewFrm.h"
#include "Account.h"
#include "AccountModel.h"
#include "UserProfile.h"
#include "KX2Dialogs.h"
#include "eButton.h"
#include "DrawnText.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <functional>
#include <cmath>

#include <QApplication>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace {

using kx2day::TradingDayTest;

using kx2day::drawnNumber;
using kx2day::drawnText;

struct DayBook {
    TKx2OrderBookFrm* frame = nullptr;
    TOrderBookFlyTreeView* view() const { return frame ? frame->View() : nullptr; }
    // The text the order's row draws in a column; empty while the row is not shown.
    QString cell(const QString& orderNo, const char* column) const {
        TOrderBookFlyTreeView* v = view();
        TOrderBookNode* node = v ? v->FindOrderNode(orderNo) : nullptr;
        const int col = v ? v->IndexOfColumn(QLatin1String(column)) : -1;
        if (!node || col < 0 || v->OrderGrid->GetRow(node) < 0)
            return QString();
        return drawnText(node->NodeText(col));
    }
};

// The 00005 row of the position view as drawn.
struct Holding {
    double qty = 0, avg = 0, last = 0, value = 0, pnl = 0;
};

Holding holdingRow(rt::TStringGrid* grid) {
    Holding h;
    const auto column = [grid](const QString& title) {
        for (int c = 0; c < grid->ColCount(); ++c)
            if (drawnText(grid->Cells(c, 0)).startsWith(title))
                return c;
        return -1;
    };
    for (int r = 1; r < grid->RowCount(); ++r)
        if (drawnText(grid->Cells(0, r)) == QLatin1String("00005")) {
            const auto number = [&](const char* title) { return drawnNumber(grid->Cells(column(QLatin1String(title)), r)); };
            h = {number("Qty"), number("Avg Price"), number("Last Price"), number("Market Value"), number("P/L")};
        }
    return h;
}

// Opens the position view from the Account menu on the account (the one the desk selects) and
// reads its 00005 row once it shows the account with its start-of-day holding: an account
// first picked in the view has its start of day asked for then, and until the reply is in
// the row holds the day's fills alone.
// `settled`, where given, must also hold of the account's 00005 position in the same instant
// as the drawn row is read.
Holding holding(TFormMain* form, const QString& account,
                const std::function<bool(const TPositionDataClass&)>& settled = {}) {
    const TOpenedPositionView opened = openPositionView(form);
    TKx2PositionViewExFrm* view = opened.view;
    if (!view)
        return {};
    if (view->Account() != account)
        TGlobalSelection::GetInstance().setValue(10, account);
    Holding h;
    kx2test::waitUntil(
        [&] {
            h = holdingRow(view->FPositionGrid);
            const TPortfolioList* positions = TPortfolioList::GetInstance();
            const TPortfolioClass* portfolio = positions ? positions->GetPortfolio(account) : nullptr;
            const TPositionDataClass* row = portfolio ? portfolio->GetPosition(QStringLiteral("00005")) : nullptr;
            const bool startOfDay = portfolio && portfolio->GetBODPosition(QStringLiteral("00005"));
            return view->Account() == account && h.qty > 0 && !qIsNaN(h.pnl) && startOfDay && row &&
                   h.qty == row->GetNetQty() && (!settled || settled(*row));
        },
        10000);
    if (auto* host = qobject_cast<TFormChild*>(opened.frame->parentWidget()))
        host->close();
    return h;
}

// The charges of an order of the given filled value on SEHK, worked out from the demo's fee table
// (demo/charges.txt: rate times the value, at least the minimum, in cents, each charge).
double sehkChargesOn(double value) {
    QFile file(QStringLiteral(KX2_REPO_DIR "/demo/charges.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return qQNaN();
    double total = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() != 4 || w.at(0) != "SEHK" || w.at(1) == "fx")
            continue;
        const double rate = w.at(2).toDouble(), minimum = w.at(3).toDouble();
        // Stamp duty (403) is whole dollars, rounded up.
        total += w.at(1) == "403" ? std::max(std::ceil(value * rate - 1e-8), minimum)
                                  : std::round(std::max(value * rate, minimum) * 100) / 100;
    }
    return total;
}

// The cash balance Account Info draws for the account, opened from the Account menu (or the
// one the desktop has); NaN while it shows none. Closed again when it was opened here.
double drawnCash(TFormMain* form, const QString& account, const std::function<bool(double)>& until = nullptr) {
    TKx2AccountInfoFrm* view = nullptr;
    for (TFormChild* host : form->HostWindows())
        if (auto* info = qobject_cast<TKx2AccountInfoFrm*>(host->Frame()))
            view = info;
    const bool opened = view == nullptr;
    if (opened)
        view = kx2day::TradingDayTest::open<TKx2AccountInfoFrm>(form, "MenuAccount", QStringLiteral("Account Info"));
    if (!view)
        return qQNaN();
    if (view->AccountId() != account)
        TGlobalSelection::GetInstance().setValue(10, account);
    double cash = qQNaN();
    kx2test::waitUntil(
        [&] {
            cash = qQNaN();
            const int r = view->SummaryRowOf(QStringLiteral("ZUB_CASH_BALANCE"));
            if (view->AccountId() == account && r >= 0)
                cash = drawnNumber(view->FMyGridView->Cells(1, r));
            return !qIsNaN(cash) && (!until || until(cash));
        },
        10000);
    if (auto* host = opened ? qobject_cast<TFormChild*>(view->parentWidget()) : nullptr)
        host->close();
    return cash;
}

// The orders of the list not in before: what the script's last action placed. A 00005 order
// at that price, of that quantity when one is given: the day's market places orders of its
// own, 100 shares at a time, at the same prices.
TzubOrder* newOrder(TZUBOrderBaseList* list, const QSet<QString>& before, double price, double quantity = 0) {
    for (int i = 0; list && i < list->getOrderCount(); ++i) {
        TzubOrder* o = list->getOrderByIndex(i);
        if (!before.contains(o->zubOrderNo) && o->symbol == QLatin1String("00005") &&
            qAbs(o->price - price) < 1e-6 && (quantity <= 0 || qAbs(double(o->qty) - quantity) < 1e-6))
            return o;
    }
    return nullptr;
}

QSet<QString> orderNumbers(TZUBOrderBaseList* list) {
    QSet<QString> numbers;
    for (int i = 0; list && i < list->getOrderCount(); ++i)
        numbers << list->getOrderByIndex(i)->zubOrderNo;
    return numbers;
}

// The order commands among the server's lines from index from on: their words.
QStringList orderCommandsSince(const QList<QByteArray>& lines, qsizetype from) {
    static const QSet<QByteArray> words{"add", "change", "cancel", "schange", "reject", "activate"};
    QStringList seen;
    for (qsizetype i = from; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.startsWith("ORD|"))
            line = line.mid(4);
        const QByteArray word = line.left(line.indexOf('|'));
        if (words.contains(word))
            seen << QString::fromLatin1(word);
    }
    return seen;
}

// Answers the change dialog of an order as it shows: the new price and quantity typed, then
// the change sent from the keyboard.
void answerChange(const QString& price, const QString& qty, std::shared_ptr<bool> answered) {
    kx2startup::every(20, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* fire = qobject_cast<TFireChangeOrderForm*>(w); fire && fire->FMyChangeView) {
                TKx2OrderEntryFrm* t = fire->FMyChangeView;
                kx2day::typeKeys(t->ePrice, price);
                kx2day::typeKeys(t->eQty, qty);
                // Enter in the quantity moves to the dialog's send button; space presses it.
                QTest::keyClick(t->eQty, Qt::Key_Return);
                QWidget* focused = QApplication::focusWidget();
                if (focused == t->bBuy || focused == t->bSell)
                    QTest::keyClick(focused, Qt::Key_Space);
                *answered = true;
                return true;
            }
            if (auto* simple = qobject_cast<TChangeOrderFormBase*>(w)) {
                kx2day::typeKeys(simple->ePrice, price);
                kx2day::typeKeys(simple->eQuantity, qty);
                simple->btnChange->setFocus();
                QTest::keyClick(simple->btnChange, Qt::Key_Space);
                *answered = true;
                return true;
            }
        }
        return false;
    });
}

TEST_P(TradingDayTest, AMorningOfTheMode) {
    prepareDay();
    QStringList asked;
    kx2test::DialogAnswerer dialogs([&asked](const rt::DialogRequest& request) {
        asked << request.text;
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    // The book asks for its caption when it opens.
    KX2SetInputQueryHook([](QDialog&, QLineEdit& edit) {
        QTest::keyClicks(&edit, QStringLiteral("Day Book"));
        return int(QDialog::Accepted);
    });
    const bool internet = mode() == "i";
    QStringList desktop;
    QString boughtNo;
    runDay([&](TFormMain* form) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        TZUBOrderBaseList* list = service->OrderList;

        // A watch list from the Market menu, three codes typed into its rows: each row
        // draws its name and prices, and they move with the market.
        auto* watch = open<TKx2multiQuoteFrm>(form, "MenuMarket", QStringLiteral("Multi Quote"));
        ASSERT_NE(watch, nullptr) << "Market > Multi Quote opened no watch list";
        TmultiPriceFr* quotes = watch->multiPrice();
        rt::TStringGrid* grid = quotes->MultiPricing;
        const QStringList codes{"00005", "00700", "00939"};
        // The keys go where the focus is: the watch list's window is made the active one and
        // the grid holds the focus (a busy machine may not have activated it yet).
        const auto inGrid = [grid] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == grid || grid->isAncestorOf(f));
        };
        for (int row = 1; row <= codes.size(); ++row) {
            if (!inGrid()) {
                grid->window()->raise();
                grid->window()->activateWindow();
                QApplication::setActiveWindow(grid->window());
                grid->setFocus(Qt::MouseFocusReason);
                ASSERT_TRUE(kx2test::waitUntil(inGrid, 5000))
                    << "the watch list took no focus; it is with "
                    << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
                    << ", modal: "
                    << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none")
                    << ", popup: "
                    << (QApplication::activePopupWidget() ? QApplication::activePopupWidget()->metaObject()->className() : "none")
                    << ", window: " << grid->window()->metaObject()->className()
                    << (grid->isVisible() ? " shown" : " hidden");
            }
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(0, row).center());
            for (QChar ch : codes.at(row - 1)) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
                QTest::keyClick(target, ch.toLatin1());
            }
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
            QTest::keyClick(target, Qt::Key_Return);
        }
        const auto rowText = [grid](int row) {
            QStringList cells;
            for (int c = 0; c < grid->ColCount(); ++c)
                cells << drawnText(grid->Cells(c, row)).trimmed();
            return cells;
        };
        // Every column of a listed row drawn: code, name and the prices.
        const auto filled = [&](int row) {
            const QStringList cells = rowText(row);
            return cells.value(0).contains(codes.at(row - 1)) && cells.count(QString()) == 0;
        };
        for (int row = 1; row <= codes.size(); ++row)
            EXPECT_TRUE(kx2test::waitUntil([&] { return filled(row); }, 10000))
                << rowText(row).join(u'|').toStdString();
        const QStringList first = rowText(1) + rowText(2) + rowText(3);
        EXPECT_TRUE(kx2test::waitUntil([&] { return rowText(1) + rowText(2) + rowText(3) != first; }, 10000))
            << "the watch list never moved: " << first.join(u'|').toStdString();

        // The full quote from the Market menu, pointed at the first row's code by a click on
        // it in the watch list: every field of it drawn, and moving with the market.
        auto* quote = open<TKx2AMSPriceFrm>(form, "MenuMarket", QStringLiteral("AMS Price"));
        ASSERT_NE(quote, nullptr) << "Market > AMS Price opened no full quote";
        // Where the user's preference copies prices on a double click (an internet client's
        // and an executive's do), a pick is a double click.
        const auto pick = [](QWidget* at, QPoint where, bool onDouble) {
            // The platform reports a double click as a click followed by the double click.
            QTest::mouseClick(at, Qt::LeftButton, {}, where);
            if (onDouble)
                QTest::mouseDClick(at, Qt::LeftButton, {}, where);
        };
        // A new full quote follows the next code picked; the one an internet client's desk
        // opens with already shows the first row's, so the second row is picked first.
        for (int row : {2, 1}) {
            pick(grid, grid->CellRect(0, row).center(), quotes->GetDoubleClickCopy());
            EXPECT_TRUE(kx2test::waitUntil([&] { return quote->symbol() == codes.at(row - 1); }, 5000))
                << "the full quote shows " << quote->symbol().toStdString() << " after a pick of "
                << codes.at(row - 1).toStdString();
        }
        TAMSPriceFr* full = quote->QuoteFrame();
        const auto quoteText = [full] {
            QStringList cells;
            for (rt::TStringGrid* g : {full->LeftPriceGrid, full->RightPriceGrid})
                for (int r = 0; r < g->RowCount(); ++r)
                    for (int c = 0; c < g->ColCount(); ++c)
                        cells << drawnText(g->Cells(c, r)).trimmed();
            return cells;
        };
        // A labelled row of the left grid draws its value; the best row its bid and ask.
        const auto quoteFilled = [&] {
            rt::TStringGrid* left = full->LeftPriceGrid;
            for (int r = 0; r < left->RowCount(); ++r)
                if (!drawnText(left->Cells(0, r)).trimmed().isEmpty() &&
                    drawnText(left->Cells(1, r)).trimmed().isEmpty())
                    return false;
            const int best = full->bestRow();
            return quote->symbol() == codes.first() &&
                   !qIsNaN(drawnNumber(full->RightPriceGrid->Cells(1, best))) &&
                   !qIsNaN(drawnNumber(full->RightPriceGrid->Cells(3, best)));
        };
        EXPECT_TRUE(kx2test::waitUntil(quoteFilled, 10000))
            << "the full quote of " << quote->symbol().toStdString() << " shows "
            << quoteText().join(u'|').toStdString();
        const QStringList quoted = quoteText();
        EXPECT_TRUE(kx2test::waitUntil([&] { return quoteText() != quoted; }, 10000))
            << "the full quote never moved: " << quoted.join(u'|').toStdString();

        // The stock ticket from the Order menu: account, symbol, price and quantity typed,
        // the buy sent from the keyboard.
        auto* ticket = open<TKx2OrderEntryFrm>(form, "MenuOrder", QStringLiteral("Enter Order"));
        ASSERT_NE(ticket, nullptr) << "Order > Enter Order opened no ticket";
        // The desk's accounts arrive on their own feed after the model set is made.
        if (!internet)
            ASSERT_TRUE(kx2test::waitUntil(
                [] {
                    TAccountModel* accounts = TAccountModel::GetInstance();
                    TAccount* a1 = accounts ? accounts->GetAccountInfo("A1") : nullptr;
                    const TUserProfile* profile = TUserProfile::GetInstance();
                    return a1 && profile && profile->isAccessableUser(a1->UserID);
                },
                10000))
                << "account A1 never arrived";
        const auto place = [&](const QString& price, const QString& qty, bool typedAccount = true) {
            if (!internet && typedAccount)
                kx2day::typeKeys(ticket->eAccount, QStringLiteral("A1"));
            // The symbol's combo holds the focus itself: its keys go to it.
            kx2day::typeKeys(ticket->eSymbol, QStringLiteral("00005"));
            QTest::keyClick(ticket->eSymbol, Qt::Key_Return);
            kx2day::typeKeys(ticket->ePrice, price);
            kx2day::typeKeys(ticket->eQty, qty);
            ticket->bBuy->setFocus();
            QTest::keyClick(ticket->bBuy, Qt::Key_Space);
        };
        // The holding of the account the order is for, before the buy, read when the program
        // has every 00005 fill of the account the server has made so far (the demo's working
        // orders go on filling; one still on its way would count neither in the start nor in
        // the fills after it). The server's trade count is taken in the same instant.
        const QString startAccount = internet ? QStringLiteral("DEMO") : QStringLiteral("A1");
        qsizetype tradesBefore = 0;
        const Holding start = holding(form, startAccount, [&](const TPositionDataClass& row) {
            const QList<testpeer::OrderServerSimulator::Record> trades = day.orders->trades();
            double bought = 0, sold = 0;
            for (const auto& t : trades)
                if (t.value(0) == QLatin1String("00005") && t.value(10) == startAccount)
                    (t.value(11) == QLatin1String("0") ? bought : sold) += t.value(4).toDouble();
            tradesBefore = trades.size();
            return row.BuyQty == bought && row.SellQty == sold;
        });
        // The internet client's own cash, which its order server reports after each fill.
        const double cashBefore = internet ? drawnCash(form, QStringLiteral("DEMO")) : 0;
        if (internet)
            ASSERT_FALSE(qIsNaN(cashBefore)) << "Account Info drew no cash balance of DEMO";
        QSet<QString> before = orderNumbers(list);
        // A click into a window makes it the active one, as the desktop does (offscreen, the
        // test does it for the click).
        const auto activate = [](QWidget* w) {
            w->raise();
            w->activateWindow();
            QApplication::setActiveWindow(w);
            kx2test::waitUntil([w] { return w->isActiveWindow(); }, 2000);
        };
        // The buy at the ask: the account typed, then the full quote's ask clicked, which
        // fills the ticket's symbol and price; the quantity typed and the buy sent by keys.
        // The user works in the ticket: the program brings it forward as the active view.
        if (TFormChild* host = TFormChild::HostOf(ticket))
            host->ActivateForm();
        activate(ticket->window());
        if (!internet)
            kx2day::typeKeys(ticket->eAccount, QStringLiteral("A1"));
        // The click lands on the quote's grid: its window comes forward with the grid focused.
        full->RightPriceGrid->setFocus(Qt::MouseFocusReason);
        activate(full->window());
        const int best = full->bestRow();
        const QString askText = drawnText(full->RightPriceGrid->Cells(3, best)).trimmed();
        const double ask = drawnNumber(askText);
        const double bid = drawnNumber(full->RightPriceGrid->Cells(1, best));
        pick(full->RightPriceGrid, full->RightPriceGrid->CellRect(3, best).center(), full->doubleClickCopy());
        EXPECT_TRUE(kx2test::waitUntil(
            [&] { return ticket->eSymbol->currentText() == codes.first() && drawnNumber(ticket->ePrice->text()) == ask; }, 5000))
            << "the ask clicked at " << askText.toStdString() << " left the ticket at "
            << ticket->eSymbol->currentText().toStdString() << " " << ticket->ePrice->text().toStdString();
        // The order server matches against the quote the market showed when the ask was
        // picked, 1,000 shares a round.
        day.orders->setQuote(codes.first(), {bid, ask, 24000, 1000});
        // The pick gave the ticket the focus, its quantity first: the quantity is typed where
        // the keys go, as a user types it, and lands in the ticket, not in the quote's code.
        // (The ticket's window comes forward as the platform reports its activation.)
        EXPECT_TRUE(
            kx2test::waitUntil([&] { return QApplication::focusWidget() == ticket->eQty; }, 3000))
            << "the keys go to "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing")
            << " "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : std::string())
            << ", active window "
            << (QApplication::activeWindow()
                    ? QApplication::activeWindow()->metaObject()->className()
                    : "none")
            << ", ticket's window " << ticket->window()->metaObject()->className()
            << (ticket->window()->isActiveWindow() ? " active" : " inactive") << ", last ticket "
            << TGlobalSelection::GetInstance().GetPointerValue(10000).className().toStdString()
            << (TGlobalSelection::GetInstance().GetPointerValue(10000) == TObjectRef(ticket)
                    ? " (this one)"
                    : " (another)");
        {
            QWidget* keys =
                QApplication::focusWidget() ? QApplication::focusWidget() : ticket->eQty;
            if (auto* line = qobject_cast<QLineEdit*>(keys))
                line->selectAll();
            QTest::keyClicks(keys, QStringLiteral("2000"));
        }
        ticket->bBuy->setFocus();
        QTest::keyClick(ticket->bBuy, Qt::Key_Space);
        TzubOrder* bought = nullptr;
        ASSERT_TRUE(kx2test::waitUntil([&] { return (bought = newOrder(list, before, ask, 2000)) != nullptr; },
                                       15000))
            << "the buy never came back; asked: " << asked.join(QLatin1String(" / ")).toStdString();
        boughtNo = bought->zubOrderNo;
        EXPECT_EQ(bought->account, internet ? QStringLiteral("DEMO") : QStringLiteral("A1"));
        // Every mode asked before the buy left, and was answered with Yes.
        EXPECT_FALSE(asked.filter(QStringLiteral("Place this order?"))
                         .filter(QStringLiteral("Symbol : 00005"))
                         .isEmpty())
            << asked.join(QLatin1String(" / ")).toStdString();
        // A quantity past the field's range is refused with its reason, and nothing leaves.
        {
            const qsizetype from = day.orders->commands().size();
            const qsizetype said = asked.size();
            place(askText, QStringLiteral("999999999999"));
            EXPECT_TRUE(asked.mid(said)
                            .join(QLatin1String(" / "))
                            .contains(QLatin1String("Invalid Quantity")))
                << asked.mid(said).join(QLatin1String(" / ")).toStdString();
            // The ticket refused it before any line was written: the server has none to read.
            QCoreApplication::processEvents();
            EXPECT_TRUE(orderCommandsSince(day.orders->commands(), from).isEmpty());
        }
        // A futures order in the day session: the desk's clock is the market's, 09:33 here,
        // whatever the machine's zone, and the order goes with no T+1 refusal.
        {
            rt::Clock::setExchangeTime(QTime(9, 33));
            QString failure;
            auto* futures = kx2startup::openFromOrderMenu<TKx2FutureEntryFrm>(
                form, QStringLiteral("FutureEntry"), failure);
            ASSERT_NE(futures, nullptr) << failure.toStdString();
            const qint64 from = day.orders->commands().size();
            const qsizetype said = asked.size();
            if (!internet)
                kx2day::typeKeys(futures->editAccount, QStringLiteral("A1"));
            kx2day::typeKeys(futures->cmbSymbol, QStringLiteral("HSIZ4"));
            futures->SetSymbol(QStringLiteral("HSIZ4"));
            kx2day::typeKeys(futures->editPrice->Edit(), QStringLiteral("19700"));
            kx2day::typeKeys(futures->editQty->Edit(), QStringLiteral("1"));
            QTest::mouseClick(futures->btnBuy, Qt::LeftButton);
            EXPECT_TRUE(kx2test::waitUntil(
                [&] {
                    for (qsizetype i = from; i < day.orders->commands().size(); ++i)
                        if (day.orders->commands().at(i).contains("add|") &&
                            day.orders->commands().at(i).contains("|0|HSIZ4|"))
                            return true;
                    return false;
                },
                10000))
                << asked.mid(said).join(QLatin1String(" / ")).toStdString();
            EXPECT_FALSE(asked.mid(said).join(QLatin1String(" / ")).contains(QLatin1String("T+1")));
            rt::Clock::setExchangeTime(QTime(10, 30));
        }

        // The order book from the menu: the order's row follows it to filled, through a part
        // fill (the demo's ask of 00005 offers 1,000 a round).
        DayBook book{open<TKx2OrderBookFrm>(form, "MenuOrder", QStringLiteral("Order Book"))};
        ASSERT_NE(book.frame, nullptr) << "Order > Order Book opened no book";
        book.view()->ShowOrderLevel();
        QStringList fills, states;
        kx2test::waitUntil(
            [&] {
                const QString fill = book.cell(boughtNo, "FILL_QTY");
                const QString status = book.cell(boughtNo, "STATUS");
                if (!fill.isEmpty() && (fills.isEmpty() || fills.last() != fill))
                    fills << fill;
                if (!status.isEmpty() && (states.isEmpty() || states.last() != status))
                    states << status;
                return drawnNumber(fill) == 2000;
            },
            15000);
        ASSERT_FALSE(fills.isEmpty()) << "the book never showed order " << boughtNo.toStdString();
        EXPECT_EQ(drawnNumber(fills.last()), 2000) << fills.join(u'|').toStdString();
        EXPECT_TRUE(fills.contains(QStringLiteral("1,000")))
            << "no part fill shown: " << fills.join(u'|').toStdString();
        EXPECT_GE(states.size(), 2) << states.join(u'|').toStdString();
        EXPECT_EQ(drawnNumber(book.cell(boughtNo, "FILL_PRICE")), ask);
        // The trade rows under the order.
        book.view()->ShowTradeLevel();
        int tradeRows = 0;
        kx2test::waitUntil(
            [&] {
                tradeRows = 0;
                rt::TTreeGridNode* order = book.view()->FindOrderNode(boughtNo);
                rt::TTreeGrid* grid = book.view()->OrderGrid;
                for (int row = 1; order && row < grid->RowCount(); ++row)
                    for (rt::TTreeGridNode* p = grid->GetNodeAtRow(row)->NodeParent(); p; p = p->NodeParent())
                        if (p == order) {
                            ++tradeRows;
                            break;
                        }
                return tradeRows >= 2;
            },
            5000);
        EXPECT_GE(tradeRows, 2) << "the fills' trade rows under the order";
        book.view()->ShowOrderLevel();

        // The position view after the fills: the holding moved by the account's fills of
        // 00005 since it was first read (the buy's and any of the demo's working orders), its
        // average is the cost of what was bought, and its market value and P/L are what its
        // quantity, average and last price give. A1 of the desk and the executive short sold
        // 00005 earlier in the day: its average spreads the cost over the holding with the
        // short-sold shares in it, which the drawn quantity leaves out, so that average is not
        // one worked out from the drawn row and the fills.
        {
            const Holding after = holding(form, bought->account);
            double bought00005 = 0, cost = 0, sold = 0;
            const QList<testpeer::OrderServerSimulator::Record> trades = day.orders->trades();
            for (qsizetype i = tradesBefore; i < trades.size(); ++i) {
                const auto& t = trades.at(i);
                if (t.value(0) != QLatin1String("00005") || t.value(10) != bought->account)
                    continue;
                const double q = t.value(4).toDouble();
                if (t.value(11) == QLatin1String("0")) {
                    bought00005 += q;
                    cost += q * t.value(3).toDouble();
                } else {
                    sold += q;
                }
            }
            ASSERT_GT(after.qty, 0) << "no 00005 row in the position view of " << bought->account.toStdString();
            EXPECT_EQ(after.qty, start.qty + bought00005 - sold);
            if (sold == 0 && internet)
                EXPECT_NEAR(after.avg, (start.qty * start.avg + cost) / (start.qty + bought00005), 0.005);
            EXPECT_NEAR(after.value, after.qty * after.last, 0.5);
            // The average is drawn to the cent: the P/L may differ by that much a share.
            EXPECT_NEAR(after.pnl, after.value - after.qty * after.avg, after.qty * 0.005 + 0.5);
            // The internet client's cash paid for what was bought, less what was sold, and the
            // charges on each order.
            if (internet) {
                // An order is charged once on what it filled, however many fills it took.
                double paid = 0;
                QMap<QString, double> orderValue;
                for (qsizetype i = tradesBefore; i < trades.size(); ++i)
                    if (trades.at(i).value(10) == bought->account) {
                        const double value = trades.at(i).value(4).toDouble() * trades.at(i).value(3).toDouble();
                        paid += value * (trades.at(i).value(11) == QLatin1String("1") ? -1 : 1);
                        orderValue[trades.at(i).value(6)] += value;
                    }
                for (const double value : std::as_const(orderValue))
                    paid += sehkChargesOn(value);
                ASSERT_FALSE(qIsNaN(paid)) << "the demo's fee table cannot be read";
                const double expected = cashBefore - paid;
                const double cashAfter =
                    drawnCash(form, bought->account, [&](double cash) { return qAbs(cash - expected) < 0.005; });
                EXPECT_NEAR(cashAfter, expected, 0.005) << "before " << cashBefore << ", paid " << paid;
            }
        }
        // A limit order away from the market, amended and cancelled from the book: each
        // state drawn, one command reaching the server per action.
        // An order placed from the ticket, once the book shows it; null when it never does.
        const auto placeShown = [&](const QString& price, const QString& qty, bool typedAccount,
                                    const char* what) -> TzubOrder* {
            before = orderNumbers(list);
            place(price, qty, typedAccount);
            TzubOrder* placed = nullptr;
            if (!kx2test::waitUntil(
                    [&] {
                        return (placed = newOrder(list, before, price.toDouble())) != nullptr &&
                               !book.cell(placed->zubOrderNo, "STATUS").isEmpty();
                    },
                    10000))
                ADD_FAILURE() << what << " never showed in the book; asked: "
                              << asked.join(QLatin1String(" / ")).toStdString();
            return placed;
        };
        const qsizetype commandsBefore = day.orders->commands().size();
        TzubOrder* resting = placeShown(QStringLiteral("55"), QStringLiteral("2000"), true, "the limit order");
        ASSERT_NE(resting, nullptr);
        const QString restingNo = resting->zubOrderNo;
        const QString working = book.cell(restingNo, "STATUS");
        book.view()->OrderGrid->ClearSelection();
        book.view()->SelectNode(book.view()->FindOrderNode(restingNo));
        auto changed = std::make_shared<bool>(false);
        // The stock change dialog takes the quantity down, not up.
        answerChange(QStringLiteral("55.5"), QStringLiteral("1000"), changed);
        QPushButton* change = book.frame->Container()->Button(QStringLiteral("CHANGE"));
        ASSERT_TRUE(change && change->isVisible()) << "the book offers no CHANGE";
        QTest::mouseClick(change, Qt::LeftButton);
        EXPECT_TRUE(kx2test::waitUntil([&] { return *changed; }, 5000)) << "no change dialog showed";
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                return drawnNumber(book.cell(restingNo, "PRICE")) == 55.5 &&
                       drawnNumber(book.cell(restingNo, "QTY")) == 1000;
            },
            10000))
            << "the book shows " << book.cell(restingNo, "PRICE").toStdString() << " x "
            << book.cell(restingNo, "QTY").toStdString();
        // The internet client's and the executive's order link dropped and back between the
        // change and the cancel: while it is down nothing may trade and the status bar says
        // so; once the session is verified again the cancel goes on the new link.
        if (!desk()) {
            TSocketInstance* link = TKx2ConnectionManager::GetInstance()->ITS;
            ASSERT_TRUE(link && link->client());
            orderITS* its = orderITS::GetInstance();
            day.orders->its().dropAll();
            EXPECT_TRUE(kx2test::waitUntil(
                [&] { return !service->Connected && form->PanelText(4) == QLatin1String("ITS - Disconnected"); },
                10000))
                << "the order service still trades; the status bar shows "
                << form->PanelText(4).toStdString();
            link->client()->Connect();
            EXPECT_TRUE(kx2test::waitUntil(
                [&] { return service->Connected && its && its->Verified && its->DataReady; }, 10000))
                << "the order session never came back";
        } else {
            // The desk's trading socket to the order server lost: the dealer is told in a box
            // and answers it, nothing may trade and the status bar says so; the reconnect
            // timer's connect brings the link back and the cancel goes on it.
            zubServiceClient* ord = tradingSocket(QStringLiteral("ORD"));
            ASSERT_TRUE(ord && ord->GetIsConnected());
            kx2day::ShownDialogs shown([](const QString&) { return QStringLiteral("OK"); });
            day.orders->ord().dropAll();
            const QString lost = QStringLiteral("ORD is disconnected! Please restart the application.");
            EXPECT_TRUE(kx2test::waitUntil(
                [&] {
                    return !service->Connected && shown.texts.contains(lost) && !QApplication::activeModalWidget() &&
                           form->PanelText(6) == QLatin1String("ORD - Disconnected");
                },
                10000))
                << "the order service " << (service->Connected ? "still trades" : "holds orders")
                << "; boxes: " << shown.texts.join(QLatin1String(" / ")).toStdString()
                << "; the status bar shows " << form->PanelText(6).toStdString();
            ord->Connect();
            EXPECT_TRUE(kx2test::waitUntil([&] { return ord->GetIsConnected() && service->Connected; }, 10000))
                << "the order link never came back";
            EXPECT_EQ(shown.texts, QStringList{lost});
        }
        book.view()->OrderGrid->ClearSelection();
        book.view()->SelectNode(book.view()->FindOrderNode(restingNo));
        QPushButton* cancel = book.frame->Container()->Button(QStringLiteral("CXL"));
        ASSERT_TRUE(cancel && cancel->isVisible()) << "the book offers no CXL";
        QTest::mouseClick(cancel, Qt::LeftButton);
        QString cancelled;
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                cancelled = book.cell(restingNo, "STATUS");
                return cancelled != working && drawnNumber(book.cell(restingNo, "REMAIN_QTY")) == 0;
            },
            10000))
            << "the book shows " << cancelled.toStdString() << " after the cancel";
        // The program writes its commands in order: a repeated add or change would have
        // reached the server before the cancel the book now shows. The book matches the
        // server's record of the order.
        const testpeer::OrderServerSimulator::Record held = day.orders->order(restingNo);
        EXPECT_EQ(drawnNumber(book.cell(restingNo, "PRICE")), held.value(3).toDouble());
        EXPECT_EQ(drawnNumber(book.cell(restingNo, "QTY")), held.value(4).toDouble());
        EXPECT_EQ(held.value(5), QStringLiteral("4"));
        EXPECT_EQ(orderCommandsSince(day.orders->commands(), commandsBefore),
                  (QStringList{"add", "change", "cancel"}));
        // The executive picks a client's account in the account explorer that the ticket's
        // account field opens, and trades for it: the order goes for that account.
        if (mode() == "ae") {
            const QString client = QStringLiteral("A2");
            auto picked = std::make_shared<bool>(false);
            auto listed = std::make_shared<QStringList>();
            const qint64 opened = QDateTime::currentMSecsSinceEpoch();
            kx2startup::every(20, [picked, listed, client, opened] {
                auto* picker = qobject_cast<TAccountListView*>(QApplication::activeModalWidget());
                if (!picker || !picker->isVisible())
                    return QDateTime::currentMSecsSinceEpoch() - opened > 10000;
                rt::TStringGrid* grid = picker->Frame()->gridAccountList;
                if (QDateTime::currentMSecsSinceEpoch() - opened > 10000) {
                    for (int r = 0; r < grid->RowCount(); ++r)
                        *listed << drawnText(grid->Cells(0, r));
                    picker->reject();  // the day goes on and fails on the account
                    return true;
                }
                for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
                    for (int c = 0; c < grid->ColCount(); ++c)
                        if (drawnText(grid->Cells(c, r)).trimmed() == client) {
                            // Scrolled to, as the user scrolls down the executive's long list.
                            grid->setTopRow(r);
                            const QPoint at = grid->CellRect(c, r).center();
                            QTest::mouseClick(grid, Qt::LeftButton, {}, at);
                            QTest::mouseDClick(grid, Qt::LeftButton, {}, at);
                            *picked = true;
                            return true;
                        }
                return false;  // the explorer is still listing the accounts
            });
            ASSERT_NE(ticket->eAccount->BrowseButton(), nullptr);
            QTest::mouseClick(ticket->eAccount->BrowseButton(), Qt::LeftButton);
            ASSERT_TRUE(kx2test::waitUntil([&] { return *picked && !QApplication::activeModalWidget(); }, 10000))
                << "the account explorer showed no " << client.toStdString() << ": "
                << listed->join(u'|').toStdString();
            EXPECT_EQ(ticket->eAccount->text(), client);
            TzubOrder* forClient = placeShown(QStringLiteral("55"), QStringLiteral("1200"), false, "the client's order");
            ASSERT_NE(forClient, nullptr);
            EXPECT_EQ(forClient->account, client);
            EXPECT_EQ(day.orders->order(forClient->zubOrderNo).value(10), client);
        }
        // The dealer's second order, for another account through the dealer ticket, above
        // the approval limit the demo gives the desk's user: it waits for approval; the dealer
        // approves it from the book, the server receives the one approval and the order works.
        if (desk()) {
            const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
            const QString user = session ? session->GetLoginID() : QString();
            double limit = -1;
            ASSERT_TRUE(kx2test::waitUntil(
                [&] { return (limit = TUserRiskManModel::GetAggregateApprovalLimit(user)) > 0; }, 10000))
                << "the desk knows no approval limit of " << user.toStdString();
            // Whole lots of every board lot of the demo, just above the limit at 55.
            const int overLimit = (int(limit / 55 / 2000) + 1) * 2000;
            auto* dealer = open<TKx2OrderTicketFrm>(form, "MenuOrder", QStringLiteral("Enter Generic Order"));
            ASSERT_NE(dealer, nullptr) << "Order > Enter Generic Order opened no dealer ticket";
            before = orderNumbers(list);
            // Account, symbol, price and quantity typed, each left with Enter as the dealer does.
            kx2day::typeKeys(dealer->eAccount, QStringLiteral("A2"));
            QTest::keyClick(dealer->eAccount, Qt::Key_Return);
            kx2day::typeKeys(dealer->eSymbol, QStringLiteral("00005"));
            QTest::keyClick(dealer->eSymbol, Qt::Key_Return);
            kx2day::typeKeys(dealer->ePrice, QStringLiteral("55"));
            QTest::keyClick(dealer->ePrice, Qt::Key_Return);
            kx2day::typeKeys(dealer->eQuanty, QString::number(overLimit));
            QTest::mouseClick(dealer->sbtnBuy, Qt::LeftButton);
            QTest::mouseClick(dealer->bSubmit, Qt::LeftButton);
            TzubOrder* large = nullptr;
            ASSERT_TRUE(kx2test::waitUntil(
                [&] {
                    return (large = newOrder(list, before, 55)) != nullptr &&
                           !book.cell(large->zubOrderNo, "STATUS").isEmpty();
                },
                10000))
                << "the dealer's order never showed in the book; asked: "
                << asked.join(QLatin1String(" / ")).toStdString();
            const QString largeNo = large->zubOrderNo;
            EXPECT_EQ(large->account, QStringLiteral("A2"));
            EXPECT_EQ(day.orders->order(largeNo).value(4).toDouble(), overLimit);
            EXPECT_EQ(day.orders->order(largeNo).value(5), QStringLiteral("8"));
            const QString waiting = book.cell(largeNo, "STATUS");
            const qsizetype approvalsFrom = day.orders->commands().size();
            book.view()->OrderGrid->ClearSelection();
            book.view()->SelectNode(book.view()->FindOrderNode(largeNo));
            QPushButton* approve = book.frame->Container()->Button(QStringLiteral("APPROVE"));
            ASSERT_TRUE(approve && approve->isVisible()) << "the book offers no APPROVE";
            QTest::mouseClick(approve, Qt::LeftButton);
            QString approved;
            EXPECT_TRUE(kx2test::waitUntil(
                [&] { return (approved = book.cell(largeNo, "STATUS")) != waiting && day.orders->order(largeNo).value(5) == QLatin1String("1"); },
                10000))
                << "the book shows " << approved.toStdString() << " after the approval; asked: "
                << asked.join(QLatin1String(" / ")).toStdString();
            EXPECT_EQ(orderCommandsSince(day.orders->commands(), approvalsFrom), QStringList{"activate"});
        }
        desktop = desktopOf(form);
    });
    KX2SetInputQueryHook(nullptr);
    ASSERT_FALSE(HasFailure());

    // Closed from the File menu and started again: the same windows at the same places, the
    // book showing the morning's fill from the server.
    restart();
    QStringList reopened;
    runDay([&](TFormMain* form) {
        EXPECT_TRUE(kx2test::waitUntil([&] { return (reopened = desktopOf(form)) == desktop; }, 10000))
            << "before:\n" << desktop.join(u'\n').toStdString() << "\nafter:\n"
            << reopened.join(u'\n').toStdString();
        DayBook book;
        for (TFormChild* host : form->HostWindows())
            if (auto* frame = qobject_cast<TKx2OrderBookFrm*>(host->Frame());
                frame && frame->GetFrameName() == QLatin1String("Order Book"))
                book.frame = frame;
        ASSERT_NE(book.frame, nullptr) << "the book did not come back";
        EXPECT_TRUE(kx2test::waitUntil([&] { return drawnNumber(book.cell(boughtNo, "FILL_QTY")) == 2000; }, 10000))
            << "the reopened book shows " << book.cell(boughtNo, "FILL_QTY").toStdString();
    });
    ASSERT_FALSE(HasFailure());

    // Traditional Chinese, chosen in the login dialog as a user does: the menu bar and the
    // titles of the desktop's windows show no English, the watch list draws its names in
    // Chinese, every character on them has a glyph in the font it is drawn with, and no
    // window's caption is cut by its control.
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    const QRegularExpression word(QStringLiteral("[A-Za-z][a-z]+"));
    restart();
    beforeLogin = [](TLoginSession* dialog) { QTest::mouseClick(dialog->rbCht, Qt::LeftButton); };
    runDay([&](TFormMain* form) {
        QStringList left, boxes;
        const auto look = [&](const QString& where, const QString& text, const QFont& font, bool translated) {
            if (translated && english.match(text).hasMatch())
                left << where + QStringLiteral(" \"") + text + u'"';
            if (!kx2test::everyGlyphDrawn(text, font))
                boxes << where + QStringLiteral(" \"") + text + u'"';
        };
        for (QAction* item : form->menuBar()->actions())
            if (item->isVisible() && !item->text().isEmpty())
                look(QStringLiteral("menu"), item->text(), form->menuBar()->font(), true);
        bool chineseName = false;
        for (TFormChild* host : form->HostWindows()) {
            // The book's caption is the one the user typed.
            const bool typed = qobject_cast<TKx2OrderBookFrm*>(host->Frame()) != nullptr;
            // The cash view names its account after its own words: the account's id and
            // name are the client's, not words to translate.
            QString title = host->windowTitle();
            if (qobject_cast<TKX2CashViewFrm*>(host->Frame()))
                title = title.section(QRegularExpression(QStringLiteral(" [A-Z0-9]+\\(")), 0, 0);
            look(QStringLiteral("title"), title, host->font(), !typed);
            // The stock and the dealer ticket's fixed captions: words, not the exchange's
            // order-type codes (AO, FAK), which stay as they are, nor the names of the account
            // and the symbol.
            QWidget* ticketFrame = nullptr;
            QSet<const QWidget*> names;
            if (auto* stockTicket = qobject_cast<TKx2OrderEntryFrm*>(host->Frame())) {
                ticketFrame = stockTicket;
                names = {stockTicket->lbAccount, stockTicket->lSymbolName};
            } else if (auto* dealerTicket = qobject_cast<TKx2OrderTicketFrm*>(host->Frame())) {
                ticketFrame = dealerTicket;
                names = {dealerTicket->lAccountName, dealerTicket->lSymbolName};
            }
            for (QWidget* w : ticketFrame ? ticketFrame->findChildren<QWidget*>() : QList<QWidget*>())
                    if (w->isVisible() && !names.contains(w) &&
                        (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w))) {
                        const QString text = kx2test::shownText(w);
                        if (word.match(text).hasMatch())
                            left << QStringLiteral("ticket \"") + text + u'"';
                        look(QStringLiteral("ticket"), text, w->font(), false);
                    }
            if (auto* watchList = qobject_cast<TKx2multiQuoteFrm*>(host->Frame())) {
                rt::TStringGrid* cells = watchList->multiPrice()->MultiPricing;
                kx2test::waitUntil([&] { return !drawnText(cells->Cells(1, 1)).trimmed().isEmpty(); }, 10000);
                for (int r = 0; r < cells->RowCount(); ++r)
                    for (int c = 0; c < cells->ColCount(); ++c) {
                        const QString text = drawnText(cells->Cells(c, r)).trimmed();
                        look(QStringLiteral("watch list"), text, cells->font(), false);
                        for (QChar ch : text)
                            chineseName = chineseName || (ch.unicode() >= 0x4e00 && ch.unicode() <= 0x9fff);
                    }
            }
        }
        // Every caption of every window drawn whole in the room its control gives it.
        QStringList clipped;
        for (TFormChild* host : form->HostWindows())
            for (const QString& fault : kx2test::captionFaults(host->Frame(), true))
                if (fault.startsWith(QLatin1String("clipped")))
                    clipped << host->Frame()->GetFrameName() + QStringLiteral(": ") + fault;
        EXPECT_TRUE(clipped.isEmpty()) << "cut in Chinese: " << clipped.join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(left.isEmpty()) << "English in Chinese: " << left.join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(boxes.isEmpty()) << "no glyph for: " << boxes.join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(chineseName) << "the watch list draws no Chinese name";
    });
    ASSERT_FALSE(HasFailure());

    // And back to English the same way.
    restart();
    beforeLogin = [](TLoginSession* dialog) { QTest::mouseClick(dialog->rbEng, Qt::LeftButton); };
    runDay([&](TFormMain* form) {
        QStringList menus, titles;
        for (QAction* item : form->menuBar()->actions())
            if (item->isVisible())
                menus << item->text().remove(u'&');
        for (TFormChild* host : form->HostWindows())
            titles << host->windowTitle();
        EXPECT_EQ(menus.value(0), QStringLiteral("File")) << menus.join(u'|').toStdString();
        EXPECT_TRUE(titles.contains(QStringLiteral("Multi Quote"))) << titles.join(u'|').toStdString();
    });
    beforeLogin = nullptr;
}

// Two runs of the program in one test process, as the tests that start it again have them: the
// second begins as a new program does, with nothing selected. The first run ends with A1 the
// current account; the second run's first choice of A1 reaches its views (Account Order
// Statistic then follows A1 and shows each of its orders as it comes). Left over from the first
// run, the choice would change nothing and tell no view.
class TwoRunsTest : public kx2day::TradingDayTest {};

TEST_P(TwoRunsTest, TheSecondRunsChoiceOfTheAccountTheFirstEndedOnReachesItsViews) {
    marketStandsStill = true;
    prepareDay();
    runDay([](TFormMain*) { TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1")); });
    ASSERT_FALSE(HasFailure());
    restart();
    runDay([&](TFormMain* form) {
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("AccountOrderSummary"), QString());
        auto* statistic = shown<TKx2AccountOrderSummaryFrm>(form, 2000);
        ASSERT_NE(statistic, nullptr) << "no Account Order Statistic opened";
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
        EXPECT_TRUE(kx2test::waitUntil([&] { return statistic->eAccount->text() == QLatin1String("A1"); }, 5000))
            << "Account Order Statistic shows " << statistic->eAccount->text().toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoRunsTest, ::testing::Values(""));

INSTANTIATE_TEST_SUITE_P(Modes, TradingDayTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

// The desk's start of day of A1's 00005, read from each of the demo's sources, and the demo's
// own fills of it: every source names one start, and the day's position is that start moved
// by the fills.
struct DemoDay00005 {
    QList<double> starts;      // bod_position_file, LoadBODPosition, LoadPosCall (day start)
    double current = qQNaN();  // position_file
    double fills = 0;          // the demo orders' trades, bought less sold
};

DemoDay00005 demoDay00005() {
    DemoDay00005 d;
    const auto lines = [](const char* file) {
        QFile f(QStringLiteral(KX2_REPO_DIR "/demo/") + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n')
                                           : QStringList();
    };
    for (const QString& line : lines("zubdata/bod_position_file.txt"))
        if (line.startsWith(QLatin1String("A1|00005|")))
            d.starts << line.section(u'|', 2, 2).toDouble();
    for (const QString& line : lines("zubdata/position_file.txt"))
        if (line.startsWith(QLatin1String("A1|00005|")))
            d.current = line.section(u'|', 2, 2).toDouble();
    for (const QString& line : lines("orders.txt")) {
        const QStringList w = line.simplified().split(u' ');
        if (w.size() < 2)
            continue;
        const QString pairs = w.last();
        QHash<QString, QString> a;
        const QStringList v = pairs.split(u'|');
        for (int i = 0; i + 1 < v.size(); i += 2)
            a.insert(v[i], v[i + 1]);
        if (a.value("10") != QLatin1String("A1") || a.value("0") != QLatin1String("00005"))
            continue;
        if (w[0] == QLatin1String("trade") && a.value("5") == QLatin1String("3"))
            d.fills += a.value("4").toDouble() * (a.value("11") == QLatin1String("1") ? -1 : 1);
        else if (w[0] == QLatin1String("query") && w[1] == QLatin1String("LoadBODPosition"))
            d.starts << a.value("4").toDouble();
        else if (w[0] == QLatin1String("query") && w[1] == QLatin1String("LoadPosCall"))
            d.starts << a.value("202").toDouble();
    }
    return d;
}

// The column of a grid whose drawn caption is one of the names.
int columnOf(rt::TStringGrid* grid, const QStringList& names) {
    for (int c = 0; grid && c < grid->ColCount(); ++c)
        if (names.contains(drawnText(grid->Cells(c, 0))))
            return c;
    return -1;
}

// The row of a grid whose first cell is the symbol.
int rowOf(rt::TStringGrid* grid, const QString& symbol) {
    for (int r = 1; grid && r < grid->RowCount(); ++r)
        if (drawnText(grid->Cells(0, r)) == symbol)
            return r;
    return -1;
}

using DeskFiguresTest = kx2day::TradingDayTest;

// A1's 00005 on the desk: the demo's sources agree on its start of day, and the position
// model, the P & L view and Account Status start from it and hold the start plus the day's fills.
TEST_P(DeskFiguresTest, A1s00005StartsFromOneFigure) {
    const DemoDay00005 demo = demoDay00005();
    ASSERT_EQ(demo.starts.size(), 3);
    EXPECT_EQ(demo.starts[1], demo.starts[0]) << "LoadBODPosition against bod_position_file";
    EXPECT_EQ(demo.starts[2], demo.starts[0]) << "LoadPosCall against bod_position_file";
    EXPECT_EQ(demo.current, demo.starts[0] + demo.fills) << "position_file against start + fills";
    const double start = demo.starts[0];

    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    runDay([&](TFormMain* form) {
        const QString account = QStringLiteral("A1");
        double bought = 0, sold = 0, modelQty = qQNaN();
        // Opened from the Account menu, the Position View has the account's start of day and
        // every fill the server has made of 00005 so far.
        const Holding drawn = holding(form, account, [&](const TPositionDataClass& row) {
            bought = sold = 0;
            for (const auto& t : day.orders->trades())
                if (t.value(0) == QLatin1String("00005") && t.value(10) == account)
                    (t.value(11) == QLatin1String("0") ? bought : sold) += t.value(4).toDouble();
            modelQty = row.GetNetQty();
            return row.BuyQty == bought && row.SellQty == sold;
        });
        ASSERT_GT(bought, 0);
        EXPECT_EQ(modelQty, start + bought - sold) << "the position model's quantity";
        EXPECT_EQ(drawn.qty, start + bought - sold) << "Position View Qty";

        TKx2PLCostFrm pl;
        pl.resize(1200, 400);
        pl.show();
        pl.InitialUI();
        pl.setCurrentAcct(account);
        rt::TStringGrid* plGrid = pl.PLCostGrid;
        int plRow = -1;
        kx2test::waitUntil([&] { return (plRow = rowOf(plGrid, QStringLiteral("00005"))) > 0; },
                           5000);
        ASSERT_GT(plRow, 0) << "no 00005 row in the P & L view";
        const auto plCell = [&](const QStringList& names) {
            const int c = columnOf(plGrid, names);
            return c < 0 ? qQNaN() : drawnNumber(plGrid->Cells(c, plRow));
        };
        EXPECT_EQ(plCell({"BOD Pos", "BOD Position"}), start) << "P & L BOD Pos";
        EXPECT_EQ(plCell({"Tot Pos", "Total Position"}), start + bought - sold) << "P & L Tot Pos";

        // The row's Trade Detail opens the detail window through the main window; it lists
        // the account's completed fills of the symbol, the day's bought and sold.
        double detailBought = 0, detailSold = 0;
        QString detailCaption;
        QTimer::singleShot(0, [&] {
            kx2test::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
            QWidget* modal = QApplication::activeModalWidget();
            auto* detail = modal ? modal->findChild<TKx2ClearTradeInfoFrm*>() : nullptr;
            if (detail) {
                detailCaption = detail->GetCaption();
                TFlyNodes* rows = detail->Grid()->Nodes();
                const TcolList& shown = detail->Grid()->CurColList;
                const int b = shown.indexOf(QStringLiteral("16")), s = shown.indexOf(QStringLiteral("19"));
                const auto add = [](double& sum, const QString& cell) {
                    const QString text = TFlyGridComparer::StripColorTag(cell).trimmed();
                    if (!text.isEmpty())
                        sum += drawnNumber(text);
                };
                for (int i = 0; i < rows->GetCount(); ++i) {
                    add(detailBought, rows->GetNode(i)->NodeText(b));
                    add(detailSold, rows->GetNode(i)->NodeText(s));
                }
            }
            if (modal)
                modal->close();
        });
        ASSERT_TRUE(plGrid->SelectCell(0, plRow));
        pl.TradeDetailItem->trigger();
        EXPECT_EQ(detailCaption, QStringLiteral("Trade Detail Info   A1(00005)"));
        EXPECT_EQ(detailBought, bought) << "Trade Detail BQTY";
        EXPECT_EQ(detailSold, sold) << "Trade Detail SQTY";

        TKx2AcctStatusFrm status;
        status.resize(1200, 600);
        status.show();
        status.setAccount(account);
        rt::TStringGrid* grid = status.sgPosition;
        int row = -1;
        kx2test::waitUntil([&] { return (row = rowOf(grid, QStringLiteral("00005"))) > 0; }, 5000);
        ASSERT_GT(row, 0) << "no 00005 row in Account Status";
        EXPECT_EQ(drawnNumber(grid->Cells(1, row)), start) << "Account Status Initial Position";
    });
}

INSTANTIATE_TEST_SUITE_P(Desk, DeskFiguresTest, ::testing::Values(""));

}  // namespace
