// The messages an order makes appear, in every ticket the function registry offers the mode's
// user, read in the language the user logged in with: each ticket's quantity, price and symbol
// fields refuse what they cannot take, and its buy button is pressed for a plain order, one
// priced far from the market, one over the balance and one of a quantity no order can have;
// then an order the day holds is amended and cancelled from the order book, a futures order
// is placed in the after-hours session and one while the futures exchange reports its market
// closed, and the order book and the event view are read with the replies. The click-and-trade
// ladders send by a click on a price of their bid lane, as the trader sends there; a ticket
// none of whose orders makes a message appear fails the walk. Every message box, confirmation
// and refusal tip is read with the check the walk of the menus uses: in Chinese no English the
// program writes may be left, in English no raw id, empty caption or doubled "&".

#include "DemoTickets.h"
#include "LanguageWalkChecks.h"
#include "TicketFields.h"
#include "TradingDay.h"

#include "AcctEdit.h"
#include "FrameKx2Base.h"
#include "Kx2BatchOrderEntry.h"
#include "Kx2AllInOneTicketView.h"
#include "Kx2AllInOneView.h"
#include "LadderDepthModel.h"
#include "KX2Dialogs.h"
#include "Kx2FunctionRegistry.h"
#include "LoginDialog.h"
#include "MarketStatusControl.h"
#include "MarketViewSupport.h"
#include "QuantityEdit.h"
#include "RapidTradeFrame.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ZUBDlgbox.h"
#include "rtClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include <iostream>

namespace ordermessages {

using kx2day::TradingDayTest;
using kx2lang::ShownText;

class OrderMessagesTest : public TradingDayTest {
public:
    // The day's order server, which reports the markets' status to the program.
    testpeer::OrderServerSimulator& orderServer() { return *day.orders; }
};

using Language = kx2lang::LoginLanguage;

// A ticket's button that sends a buy order, by the names the tickets give it.
QAbstractButton* buyButton(QWidget* ticket) {
    static const QRegularExpression name(QStringLiteral("^(b|btn|sb|sbtn|bt|btnHit|F)?Buy(Btn|Button)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (QAbstractButton* button : ticket->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && name.match(button->objectName()).hasMatch())
            return button;
    return nullptr;
}

// A ticket's button that sends the order it holds, where a separate one does.
QAbstractButton* submitButton(QWidget* ticket) {
    for (QAbstractButton* button : ticket->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() &&
            (button->objectName() == QLatin1String("bSubmit") ||
             button->objectName() == QLatin1String("btnSubmit") ||
             button->objectName() == QLatin1String("SubmitBtn")))
            return button;
    return nullptr;
}

// The button that confirms an order dialog (a change form's send or OK).
QAbstractButton* confirmButton(QWidget* dialog) {
    static const QRegularExpression name(
        QStringLiteral("^(bOK|OKBtn|okbtn|But_OK|btnOK|bChange|btnChange|btnBuy|bBuy|bSubmit|btnSubmit)$"));
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && name.match(button->objectName()).hasMatch())
            return button;
    return nullptr;
}

// The view the registry's function opened as a new window of the desk; null when it opened
// none (a function that only brings a view forward, or runs).
TFrameKx2Base* openFunction(TFormMain* form, const QString& name) {
    QSet<TFrameKx2Base*> before;
    for (TFormChild* host : form->HostWindows())
        before << host->Frame();
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, name, QString());
    TFrameKx2Base* opened = nullptr;
    kx2test::waitUntil(
        [&] {
            for (TFormChild* host : form->HostWindows())
                if (!before.contains(host->Frame()))
                    opened = host->Frame();
            return opened != nullptr;
        },
        2000);
    return opened;
}

void closeView(TFormMain* form, TFrameKx2Base* frame) {
    for (TFormChild* host : form->HostWindows())
        if (host->Frame() == frame)
            host->close();
    QCoreApplication::processEvents();
}

// One order a ticket is given: what it shows the trader.
struct OrderCase {
    const char* what;
    const char* price;
    const char* qty;
};
const OrderCase kOrderCases[] = {
    {"order", "61.5", "2000"},
    {"price far from the market", "99", "2000"},
    {"order over the balance", "61.5", "9000000"},
    {"refused quantity", "61.5", "999999999999"},
};

// While it lives, the order server reports a market closed (status 2), as the exchange does out
// of its sessions; reopen() reports it trading again.
class TOrderServerStatus {
public:
    TOrderServerStatus(testpeer::OrderServerSimulator& server, const QString& exchange)
        : m_server(server), m_exchange(exchange) {
        report(2);
    }
    ~TOrderServerStatus() { reopen(); }
    bool reached() const { return m_reached; }
    void reopen() {
        if (m_closed)
            report(1);
    }

private:
    void report(int status) {
        m_closed = status == 2;
        const QTime now = rt::Clock::exchangeNow().time();
        m_server.pushItem(QStringLiteral("EXCH_STATUS"),
                          "20|" + m_exchange.toLatin1() + "|75||5|" + QByteArray::number(status) +
                              "|33|" + now.toString(QStringLiteral("HH:mm:ss")).toLatin1() + "|");
        m_reached = kx2test::waitUntil(
            [&] { return TMarketStatusControl::GetInstance().GetMarketStatus(m_exchange) == status; },
            3000);
    }
    testpeer::OrderServerSimulator& m_server;
    QString m_exchange;
    bool m_closed = false;
    bool m_reached = false;
};

// The orders a click-and-trade ladder is given: one it can take and one over the balance.
const OrderCase kLadderCases[] = {
    {"order", "", "400"},
    {"order over the balance", "", "9000000"},
};

// Sends a buy from a click-and-trade ladder as the trader does: the account, the symbol and the
// quantity in its ticket, then a click on the best bid's price of the ladder's bid lane. False
// when the ladder never showed the best bid.
bool clickLadderBuy(TKx2AllInOneFrame* view, const QString& account, bool internet,
                    const QString& qty) {
    TKx2AllInOneTicketView* pane = view->Ticket;
    if (!pane)
        return false;
    if (TFormChild* host = TFormChild::HostOf(view))
        host->ActivateForm();
    if (!internet) {
        pane->editAccount->setText(account);
        pane->editAccountExit();
    }
    pane->eBSymbol->lineEdit()->setFocus();
    pane->eBSymbol->lineEdit()->clear();
    QTest::keyClicks(pane->eBSymbol->lineEdit(), QStringLiteral("5"));
    QTest::keyClick(pane->eBSymbol->lineEdit(), Qt::Key_Return);
    pane->editQty->SetValue(qty.toDouble());
    pane->editQtyExit();
    TFrRapidTrade* grid = view->Grid;
    int slot = -1;
    kx2test::waitUntil(
        [&] {
            const double bid = view->Model() ? view->Model()->BestBid : -1;
            slot = bid > 0 ? kx2startup::ladderSlotOf(grid, bid) : -1;
            return slot >= 0;
        },
        10000);
    if (slot < 0)
        return false;
    kx2startup::clickLadderCell(grid, grid->BuyCell(slot));
    return true;
}

void readOrderMessages(OrderMessagesTest& test, const Language& language) {
    const QString module = QLatin1String(language.module);
    const QString account = test.mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
    QStringList faults, read;
    QString where = QStringLiteral("login");
    int shown = 0;
    QString lastMessage;  // the text of the last box shown
    const auto check = [&](const QList<ShownText>& texts) {
        for (const ShownText& t : texts)
            if (!t.text.trimmed().isEmpty())
                read << where + QStringLiteral(" | ") + t.where + QStringLiteral(": ") +
                            t.text.simplified();
        for (const QString& fault : kx2lang::languageFaults(texts, module))
            faults << where + QStringLiteral(": ") + fault;
    };
    // Every box is read as it would show, then answered as a trader who goes on: Yes or OK.
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& request) {
        ++shown;
        lastMessage = request.text;
        check(kx2lang::dialogTexts(request));
        // With KX2_RENDER_DIR set, each confirmation is drawn there as its box shows it.
        if (request.form && qEnvironmentVariableIsSet("KX2_RENDER_DIR")) {
            TZUBDlgbox box;
            box.setWindowTitle(request.caption);
            box.SetMessage(request.text);
            box.adjustSize();
            kx2startup::renderIfAsked(&box, QString(where).replace(u' ', u'_') + QLatin1String(language.module));
        }
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Accepted); });
    test.beforeLogin = language.choose;
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    // Waits for the message an action makes appear, for as long as a reply from the servers
    // takes once the action reached the order server; an action that sent it nothing and
    // showed nothing in a moment (a buy button that only chooses the side) makes none.
    const auto awaitMessage = [&](const std::function<void()>& act) {
        const int before = shown;
        int asked = 0;
        testpeer::OrderServerSimulator& server = test.orderServer();
        const auto count = [&asked](int, const QByteArray&) { ++asked; };
        const QMetaObject::Connection its =
            QObject::connect(&server.its(), &testpeer::LineServer::lineReceived, count);
        const QMetaObject::Connection ord =
            QObject::connect(&server.ord(), &testpeer::LineServer::lineReceived, count);
        QElapsedTimer clock;
        clock.start();
        act();
        kx2test::waitUntil(
            [&] { return shown > before || (asked == 0 && clock.elapsed() >= 300); }, 1500);
        QObject::disconnect(its);
        QObject::disconnect(ord);
    };
    // The batch ticket sends the rows of a template, the mode's own where the quick start puts
    // it: an internet client's names its own account.
    const QString templates = TUserConfigMgr::GetInstance().GetUserDocumentPath() +
                              QStringLiteral("/BulkOrders");
    QDir().mkpath(templates);
    QFile::copy(test.mode() == "i"
                    ? QStringLiteral(KX2_REPO_DIR "/demo/home_i/Documents/kx2/BulkOrders/Morning.backup")
                    : QStringLiteral(KX2_REPO_DIR "/demo/home/Documents/kx2/BulkOrders/Morning.backup"),
                templates + QStringLiteral("/Morning.backup"));
    // What the servers send and the user's profile holds is no text of the program.
    kx2lang::ServerWords serverWords;
    test.runDay([&](TFormMain* form) {
        if (TUserProfile* profile = TUserProfile::GetInstance())
            kx2lang::addSourceTexts(profile->GetExchageTradeList());
        TKx2OrderEntryControl& entry = TKx2OrderEntryControl::GetInstance();
        // An order dialog is read as it shows and sent with its own button.
        entry.RunModal = [&](QDialog& dialog) {
            dialog.show();
            QCoreApplication::processEvents();
            dialog.grab();
            check(kx2lang::shownTexts(&dialog));
            if (QAbstractButton* send = confirmButton(&dialog))
                QTest::mouseClick(send, Qt::LeftButton);
            return dialog.result();
        };
        const bool modalChange = entry.ModalChange;
        entry.ModalChange = true;
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        for (int i = 0; i < registry.GetFunctionCount(); ++i) {
            TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
            TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
            if (!prototype || !kx2test::takesOrders(function->GetFunctionCategory()) ||
                !function->GetIsVisible() || !prototype->GetIsMenuOffered())
                continue;
            const QString name = function->GetFunctionName();
            where = name;
            TFrameKx2Base* ticket = openFunction(form, name);
            if (!ticket)
                continue;
            QPointer<TFrameKx2Base> alive(ticket);
            QStringList plain;
            const QList<kx2test::EntryField> fields = kx2test::entryFieldsOf(ticket, plain);
            QLineEdit *symbol = nullptr, *price = nullptr, *qty = nullptr;
            // What each field says when it refuses a paste, beside itself.
            where = name + QStringLiteral(" refusal");
            for (const kx2test::EntryField& f : fields) {
                if (!f.edit->isVisible() || f.edit->isReadOnly() || !f.edit->isEnabled())
                    continue;
                QLineEdit*& first = f.kind == kx2test::FieldKind::Quantity ? qty
                                    : f.kind == kx2test::FieldKind::Price  ? price
                                                                           : symbol;
                if (!first)
                    first = f.edit;
                const QString before = f.edit->text();
                EntryRefusal::Clear(f.edit);
                kx2test::pasteInto(f.edit, f.kind == kx2test::FieldKind::Quantity ? QStringLiteral("1e9")
                                           : f.kind == kx2test::FieldKind::Price
                                               ? QStringLiteral("6l.5")
                                               : QStringLiteral("00005|4|9"));
                check({ShownText{EntryRefusal::LastRefusal(f.edit), f.name + QStringLiteral(" tip")}});
                f.edit->setText(before);
            }
            QAbstractButton* buy = buyButton(ticket);
            if (auto* ladder = dynamic_cast<TKx2AllInOneFrame*>(ticket)) {
                // A ladder has no buy button: its price lanes send.
                const int sent = shown;
                for (const OrderCase& c : kLadderCases) {
                    where = name + QStringLiteral(" ") + QLatin1String(c.what);
                    if (!alive)
                        break;
                    const int before = shown;
                    if (!clickLadderBuy(ladder, account, test.mode() == "i", QLatin1String(c.qty)))
                        faults << where + QStringLiteral(": the ladder of 00005 never showed its best bid");
                    else
                        kx2test::waitUntil([&] { return shown > before; }, 3000);
                }
                if (shown == sent)
                    faults << name + QStringLiteral(": no order of its ladder made a message appear");
                if (alive)
                    closeView(form, alive);
                continue;
            }
            if (!buy) {
                QStringList buttons;
                for (QAbstractButton* b : ticket->findChildren<QAbstractButton*>())
                    buttons << b->objectName() + u'=' + b->text();
                read << name + QStringLiteral(" | no buy button: ") + buttons.join(u',');
            }
            auto* batch = dynamic_cast<TBatchOrderEntryFrm*>(ticket);
            if (batch) {
                batch->orderFileComboBox->setEditText(QStringLiteral("Morning"));
                batch->orderFileComboBoxSelect();
                if (batch->RowCount() == 0)
                    faults << name + QStringLiteral(": the template \"Morning\" gave no rows");
            }
            if (symbol && price && qty && buy) {
                const int sent = shown;
                for (const OrderCase& c : kOrderCases) {
                    if (!alive)
                        break;
                    where = name + QStringLiteral(" ") + QLatin1String(c.what);
                    for (TAccountEdit* edit : ticket->findChildren<TAccountEdit*>())
                        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
                            kx2day::typeKeys(edit, account);
                    // The symbol is taken as the trader takes it, with Enter.
                    kx2day::typeKeys(symbol, QStringLiteral("00005"));
                    QTest::keyClick(symbol, Qt::Key_Return);
                    kx2day::typeKeys(price, QLatin1String(c.price));
                    kx2day::typeKeys(qty, QLatin1String(c.qty));
                    const int before = shown;
                    awaitMessage([&] { QTest::mouseClick(buy, Qt::LeftButton); });
                    // A ticket whose buy button only chooses the side sends with its own.
                    if (QAbstractButton* send = alive ? submitButton(alive) : nullptr;
                        send && shown == before)
                        awaitMessage([&] { QTest::mouseClick(send, Qt::LeftButton); });
                }
                if (shown == sent)
                    faults << name + QStringLiteral(": none of its orders made a message appear");
            }
            if (alive)
                closeView(form, alive);
        }
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        // A futures order of HSIZ4 from the futures ticket, as the trader types it.
        const auto sendFutures = [&] {
            TFrameKx2Base* futures = openFunction(form, QStringLiteral("FutureEntry"));
            if (!futures)
                return;
            QPointer<TFrameKx2Base> alive(futures);
            QStringList plain;
            QLineEdit *symbol = nullptr, *price = nullptr, *qty = nullptr;
            for (const kx2test::EntryField& f : kx2test::entryFieldsOf(futures, plain))
                if (f.edit->isVisible() && f.edit->isEnabled())
                    (f.kind == kx2test::FieldKind::Quantity ? qty
                     : f.kind == kx2test::FieldKind::Price  ? price
                                                            : symbol) = f.edit;
            for (TAccountEdit* edit : futures->findChildren<TAccountEdit*>())
                if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
                    kx2day::typeKeys(edit, account);
            if (QAbstractButton* buy = buyButton(futures); buy && symbol && price && qty) {
                kx2day::typeKeys(symbol, QStringLiteral("HSIZ4"));
                QTest::keyClick(symbol, Qt::Key_Return);
                kx2day::typeKeys(price, QStringLiteral("19700"));
                kx2day::typeKeys(qty, QStringLiteral("1"));
                awaitMessage([&] { QTest::mouseClick(buy, Qt::LeftButton); });
            }
            if (alive)
                closeView(form, alive);
        };
        // A futures order in the after-hours session without its T+1 choice ticked.
        where = QStringLiteral("after-hours futures order");
        rt::Clock::setExchangeTime(QTime(17, 30));
        sendFutures();
        rt::Clock::setExchangeTime(QTime(10, 30));
        // A futures order while the futures exchange reports its market closed: the ticket
        // asks whether to go on before it sends.
        where = QStringLiteral("futures order, market closed");
        TOrderServerStatus closed(test.orderServer(), QStringLiteral("HKFE"));
        if (!closed.reached()) {
            faults << where + QStringLiteral(": the closed status of HKFE never reached the program");
        } else {
            lastMessage.clear();
            sendFutures();
            if (lastMessage != MarketViewSupport::caption("Market is closed, continue?"))
                faults << where + QStringLiteral(": the ticket never asked whether to go on, last "
                                                 "message \"%1\"").arg(lastMessage);
        }
        closed.reopen();
        // The book's amend and cancel of a working order of the account.
        TFrameKx2Base* book = openFunction(form, QStringLiteral("Order Book"));
        QList<TzubOrder*> working;
        for (int i = 0; service && service->OrderList && i < service->OrderList->getOrderCount(); ++i)
            if (TzubOrder* o = service->OrderList->getOrderByIndex(i);
                o->account == account && (o->status == 1 || o->status == 2))
                working << o;
        if (working.size() >= 2) {
            where = QStringLiteral("amend ") + working.at(0)->zubOrderNo;
            awaitMessage([&] { entry.ChangeOrderAtPrice(book, working.at(0)); });
            where = QStringLiteral("cancel ") + working.at(1)->zubOrderNo;
            awaitMessage([&] { service->AskCancelOrder(book, working.at(1)); });
        } else {
            faults << QStringLiteral("no two working orders of %1 to amend and cancel").arg(account);
        }
        // The replies as the book's orders and the event view show them; the book's own
        // captions are read by the walk of the menus.
        for (const QString& view : {QStringLiteral("Order Book"), QStringLiteral("EventView")}) {
            where = view;
            const bool orderBook = view == QLatin1String("Order Book");
            TFrameKx2Base* frame = orderBook ? book : openFunction(form, view);
            if (!frame)
                continue;
            frame->grab();
            QCoreApplication::processEvents();
            QList<ShownText> texts = kx2lang::shownTexts(frame);
            // A cell that holds a button's mark is painted as the button, not written.
            if (orderBook)
                texts.removeIf([](const ShownText& t) {
                    return t.where != QLatin1String("OrderGrid") ||
                           t.text.startsWith(QLatin1String("_FLYBTN"));
                });
            check(texts);
        }
        entry.ModalChange = modalChange;
    });
    test.beforeLogin = nullptr;
    TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = false;
    KX2SetInputQueryHook(nullptr);
    faults.removeDuplicates();
    if (qEnvironmentVariableIsSet("KX2_ORDER_MESSAGES_TRACE"))
        std::cout << read.join(u'\n').toStdString() << std::endl;
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts left:\n"
                                  << faults.join(u'\n').toStdString();
}

TEST_P(OrderMessagesTest, ReadInEnglishWithoutRawIds) {
    prepareDay();
    readOrderMessages(*this, kx2lang::englishLogin());
}

TEST_P(OrderMessagesTest, ReadInTraditionalChinese) {
    prepareDay();
    readOrderMessages(*this, kx2lang::traditionalLogin());
}

TEST_P(OrderMessagesTest, ReadInSimplifiedChinese) {
    prepareDay();
    readOrderMessages(*this, kx2lang::simplifiedLogin());
}

INSTANTIATE_TEST_SUITE_P(OrderMessages, OrderMessagesTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) { return kx2lang::modeTestName(info.param); });

}  // namespace ordermessages
