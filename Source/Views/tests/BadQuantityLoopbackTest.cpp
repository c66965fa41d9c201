// Quantities a user may type or paste into each ticket the Order menu opens and each change
// dialog of the book (stock, futures, global, group), with the order
// going out through the message sender to the simulated order server over loopback: no line
// the server receives carries a quantity of 0 or below, or one the field did not show, and a
// quantity the ticket refuses reaches the server not at all and is named in a message.
#include "AccountTestSupport.h"
#include "BadQuantities.h"
#include "DialogAnswerer.h"
#include "EntryRefusal.h"
#include "ChangeFutureOrderForm.h"
#include "ChangeGlobalOrderForm.h"
#include "FireChangeOrderForm.h"
#include "Kx2ConnectionManager.h"
#include "Kx2FloatEntryView.h"
#include "Kx2FutureEntryView.h"
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GroupEntryFrm.h"
#include "Kx2OrderEntryView.h"
#include "Kx2OrderTicket.h"
#include "LoopbackClient.h"
#include "MsgSenderControl.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "RegisteredFrames.h"
#include "SymbolHistoryEdit.h"
#include "TicketFields.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "FrameKx2Base.h"
#include "UserProfile.h"
#include "eButton.h"
#include "AcctEdit.h"
#include "rtSysUtils.h"

#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "OrderServerSimulator.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "TestFixtures.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <functional>
#include <iostream>

namespace {

// The order a change dialog opens on: 10,000 of the symbol, resting at the order server.
std::unique_ptr<TzubOrder> restingOrder(const char* symbol, double price) {
    auto o = std::make_unique<TzubOrder>();
    o->zubOrderNo = QStringLiteral("R") + QString::fromLatin1(symbol);
    o->symbol = QString::fromLatin1(symbol);
    o->account = QStringLiteral("A1");
    o->price = price;
    o->qty = 10000;
    o->status = 1;
    o->side = 0;
    return o;
}

class BadQuantityLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"))->DisplayAcctName = QStringLiteral("Chan Tai Man");
        accounts.env.session->grant({"SEHKTrade", "HKFETrade", "OrderEntry", "FutureOrderEntry",
                                     "GO", "GlobalOrderEntry", "GroupOrderEntry"});
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        ord = kx2test::loopbackClient(instance, "ORD", server.ord().port());
        for (const char* key : {"U1", "A1"}) {
            manager->AddZubId(key, false, "ZUB01");
            manager->AddZubId(key, true, "ZUB01");
        }
        ord->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return ord->GetActive(); }));
        // The program's own road: the service writes to the message sender, which picks the
        // account's order-server connection.
        service.OnSend = SendThroughMessageSender;
        // The orders the change dialogs open on are the list's, as the book's are.
        for (auto [symbol, price] : {std::pair{"00005", 61.5}, std::pair{"HSIZ4", 19700.0}})
            orders.AddOrder(restingOrder(symbol, price));
        service.OrderList = &orders;
        TOrderActionControl::SetInstance(&service);
        kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    void TearDown() override {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TSpreadCollection::ResetInstance();
    }
    ~BadQuantityLoopback() override {
        mgr.reset();
        client.reset();
    }
    // The order lines the server has read since the given count.
    QStringList ordersSince(qsizetype from) const {
        QStringList lines;
        const QList<QByteArray> all = server.commands();
        for (qsizetype i = from; i < all.size(); ++i)
            if (all.at(i).contains("add|") || all.at(i).contains("change|"))
                lines << QString::fromLatin1(all.at(i));
        return lines;
    }
    // Whether the server has read every line the program wrote until now: the work the submit
    // queued runs first, then a ping goes after those lines on the same connection and the
    // server reads the lines in order.
    bool everyLineRead() {
        QCoreApplication::processEvents();
        const QByteArray ping = "PING|" + QByteArray::number(++m_pings) + '|';
        ord->SendMessage(ping);
        return server.ord().waitForLine(ping);
    }
    // The table of what a trader types into every registered ticket, typed and clicked
    // through the X server or, offscreen, as the test library's events.
    void typedIntoEveryTicket(bool throughX);
    void live(const char* symbol) {
        TsubItem* item = mgr->findItem(QString::fromLatin1(symbol));
        ASSERT_NE(item, nullptr) << symbol;
        ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; })) << symbol;
    }

    accounttest::AccountEnvironment accounts;
    kx2test::FrozenClock clock;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    zubServiceClient* ord = nullptr;
    int m_pings = 0;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TZUBOrderList orders;
    TOrderActionControl service;
};

void typeInto(QWidget* edit, const QString& text) {
    kx2test::typeKeys(edit, text);
}

void enterSymbolOf(TSymbolHistoryEdit* box, const QString& symbol) {
    typeInto(box->lineEdit(), symbol);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

// Set while the table is typed through the X server: the keys and clicks go there as a
// keyboard's and a mouse's do, with xdotool, and come back to the program as X events.
bool g_throughX = false;

// The key and button releases the program has taken from the window system: each key or
// click xdotool sends arrives as one of them on the window it went to.
class TReleaseCounter : public QObject {
public:
    TReleaseCounter() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWindowType() &&
            (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease))
            ++count;
        return false;
    }
};

// Runs xdotool, then the event loop until the releases it sent have reached the program.
bool xdotool(const QStringList& args, int releases) {
    TReleaseCounter seen;
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForStarted(5000) ||
        !kx2test::waitUntil([&] { return tool.state() == QProcess::NotRunning; }, 30000) ||
        tool.exitCode() != 0)
        return false;
    return kx2test::waitUntil([&] { return seen.count >= releases; }, 5000);
}

bool xClick(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")},
                   1);
}

// Keys 40 ms apart, as a quick typist's; full-width characters go as their own key symbols.
bool xType(const QString& keys) {
    // "--" ends the options: "-5" is keys, not one.
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                    QStringLiteral("--"), keys},
                   int(keys.size()));
}

void press(QAbstractButton* button) {
    if (g_throughX)
        EXPECT_TRUE(xClick(button)) << button->objectName().toStdString();
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// One ticket or change dialog: how it opens, the rest of the entry, its quantity edit and
// its button.
struct QuantityTicket {
    const char* name;
    const char* symbol;
    const char* good;  // a quantity the ticket takes for its symbol
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<void(QWidget*)> fill;
    std::function<QLineEdit*(QWidget*)> quantity;
    std::function<void(QWidget*)> submit;
    // Its limit price field, where the ticket takes one typed (not a delta or ticks off the
    // market).
    std::function<QLineEdit*(QWidget*)> price = {};
};

template <class Frame>
std::function<std::unique_ptr<QWidget>()> registered(const char* frame) {
    return [frame] {
        return std::unique_ptr<QWidget>(kx2test::openRegistered<Frame>(frame, 460, 700).release());
    };
}

template <class T>
T* frameAs(QWidget* f) {
    return dynamic_cast<T*>(f);
}

// Every ticket and change dialog with its way to fill and submit; each registered view that
// takes an order's quantity is here or in leftOutTickets().
std::vector<QuantityTicket> quantityTickets() {
    return {
        {"Order Entry", "00005", "2000", registered<TKx2OrderEntryFrm>("Order Entry"),
         [](QWidget* f) {
             auto* t = frameAs<TKx2OrderEntryFrm>(f);
             typeInto(t->eAccount, "A1");
             enterSymbolOf(t->eSymbol, "00005");
             typeInto(t->ePrice, "61.5");
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2OrderEntryFrm>(f)->eQty; },
         [](QWidget* f) { press(frameAs<TKx2OrderEntryFrm>(f)->bBuy); },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2OrderEntryFrm>(f)->ePrice; }},
        {"OrderTicket", "00005", "2000", registered<TKx2OrderTicketFrm>("OrderTicket"),
         [](QWidget* f) {
             auto* t = frameAs<TKx2OrderTicketFrm>(f);
             typeInto(t->eAccount, "A1");
             enterSymbolOf(t->eSymbol, "00005");
             typeInto(t->ePrice, "61.5");
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2OrderTicketFrm>(f)->eQuanty; },
         [](QWidget* f) {
             // The dealer's ticket takes its side first, then submits.
             press(frameAs<TKx2OrderTicketFrm>(f)->sbtnBuy);
             press(frameAs<TKx2OrderTicketFrm>(f)->bSubmit);
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2OrderTicketFrm>(f)->ePrice; }},
        {"FloatingEntry", "00005", "2000", registered<TKx2FloatingEntryFrm>("FloatingEntry"),
         [](QWidget* f) {
             auto* t = frameAs<TKx2FloatingEntryFrm>(f);
             typeInto(t->eAccount, "A1");
             enterSymbolOf(t->eBSymbol, "00005");
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2FloatingEntryFrm>(f)->eBQty; },
         [](QWidget* f) { press(frameAs<TKx2FloatingEntryFrm>(f)->bBuy); }},
        {"FutureEntry", "HSIZ4", "1", registered<TKx2FutureEntryFrm>("FutureEntry"),
         [](QWidget* f) {
             auto* t = frameAs<TKx2FutureEntryFrm>(f);
             typeInto(t->editAccount, "A1");
             enterSymbolOf(t->cmbSymbol, "HSIZ4");
             typeInto(t->editPrice->Edit(), "19700");
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2FutureEntryFrm>(f)->editQty->Edit(); },
         [](QWidget* f) { press(frameAs<TKx2FutureEntryFrm>(f)->btnBuy); },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2FutureEntryFrm>(f)->editPrice->Edit(); }},
        {"Global Order Entry", "00005", "2000",
         registered<TKx2GlobalOrderEntryFrm>("Global Order Entry"),
         [](QWidget* f) {
             auto* t = frameAs<TKx2GlobalOrderEntryFrm>(f);
             typeInto(t->edtAcct, "A1");
             enterSymbolOf(t->edtSymbol, "00005");
             typeInto(t->edtPrice, "61.5");
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2GlobalOrderEntryFrm>(f)->edtQty; },
         [](QWidget* f) {
             press(frameAs<TKx2GlobalOrderEntryFrm>(f)->btnBuy);
             press(frameAs<TKx2GlobalOrderEntryFrm>(f)->btnSubmit);
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2GlobalOrderEntryFrm>(f)->edtPrice; }},
        {"GroupEntry", "00005", "2000", registered<TKx2GroupEntryFrm>("GroupEntry"),
         [](QWidget* f) {
             auto* t = frameAs<TKx2GroupEntryFrm>(f);
             typeInto(t->AccountEdit, "A1");
             enterSymbolOf(t->SymComboBox, "00005");
             typeInto(t->PriceEntryEditM, "61.5");
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2GroupEntryFrm>(f)->QuantityEditM; },
         [](QWidget* f) {
             press(frameAs<TKx2GroupEntryFrm>(f)->sbtnBuy);
             press(frameAs<TKx2GroupEntryFrm>(f)->SubmitBtn);
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2GroupEntryFrm>(f)->PriceEntryEditM; }},
        {"Change Order", "00005", "5000",
         [] {
             return std::unique_ptr<QWidget>(TFireChangeOrderForm::MakeForOrder(
                 *restingOrder("00005", 61.5), 0, false, nullptr));
         },
         [](QWidget* f) {
             auto* d = frameAs<TFireChangeOrderForm>(f);
             d->LoadOrder(*restingOrder("00005", 61.5), 0);
             d->show();
         },
         [](QWidget* f) -> QLineEdit* {
             return frameAs<TFireChangeOrderForm>(f)->FMyChangeView->eQty;
         },
         [](QWidget* f) { press(frameAs<TFireChangeOrderForm>(f)->FMyChangeView->bBuy); }},
        {"Change Futures Order", "HSIZ4", "5",
         [] {
             return std::unique_ptr<QWidget>(TChangeFutureOrderForm::MakeForOrder(
                 *restingOrder("HSIZ4", 19700), 0, false, nullptr, nullptr, nullptr));
         },
         [](QWidget* f) {
             auto* d = frameAs<TChangeFutureOrderForm>(f);
             d->LoadOrder(*restingOrder("HSIZ4", 19700), 0);
             d->show();
         },
         [](QWidget* f) -> QLineEdit* {
             return frameAs<TChangeFutureOrderForm>(f)->FMyChangeView->editQty->Edit();
         },
         [](QWidget* f) { press(frameAs<TChangeFutureOrderForm>(f)->FMyChangeView->btnBuy); }},
        {"Change Global Order", "00005", "5000",
         [] {
             return std::unique_ptr<QWidget>(TChangeGlobalOrderForm::MakeForOrder(
                 *restingOrder("00005", 61.5), 1, false, nullptr));
         },
         [](QWidget* f) {
             auto* d = frameAs<TChangeGlobalOrderForm>(f);
             d->LoadOrder(*restingOrder("00005", 61.5), 1);
             d->show();
         },
         [](QWidget* f) -> QLineEdit* {
             return frameAs<TChangeGlobalOrderForm>(f)->FGlobalOrderEntry->edtQty;
         },
         [](QWidget* f) {
             press(frameAs<TChangeGlobalOrderForm>(f)->FGlobalOrderEntry->btnSubmit);
         }},
        {"Change Group Order", "00005", "5000",
         [] {
             return std::unique_ptr<QWidget>(TChangeGroupOrderForm::MakeForOrder(
                 *restingOrder("00005", 61.5), 1, false, nullptr));
         },
         [](QWidget* f) {
             auto* d = frameAs<TChangeGroupOrderForm>(f);
             d->LoadOrder(*restingOrder("00005", 61.5), 1);
             d->show();
         },
         [](QWidget* f) -> QLineEdit* {
             return frameAs<TChangeGroupOrderForm>(f)->FGroupEntry->QuantityEditM;
         },
         [](QWidget* f) { press(frameAs<TChangeGroupOrderForm>(f)->FGroupEntry->SubmitBtn); }},
    };
}

// The views that take an order's quantity, as the function registry lists them, by their
// view's name.
QStringList registeredTickets() {
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    QStringList names;
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        TKx2FunctionBase* function = registry.GetFunctionByIndex(i);
        TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
        if (!prototype || !kx2test::takesOrders(function->GetFunctionCategory()))
            continue;
        std::unique_ptr<TFrameKx2Base> frame;
        try {
            frame.reset(prototype->Clone());
        } catch (const std::exception&) {
            // A view that needs the servers' configuration to open takes no order here.
        }
        QStringList plain;
        const QList<kx2test::EntryField> fields =
            frame ? kx2test::entryFieldsOf(frame.get(), plain) : QList<kx2test::EntryField>();
        if (std::any_of(fields.cbegin(), fields.cend(),
                        [](const auto& f) { return f.kind == kx2test::FieldKind::Quantity; }))
            names << prototype->GetFrameName();
    }
    return names;
}

// The first field of a kind the user can type into (and whose name holds the word, where one
// is given).
QLineEdit* typableField(QWidget* ticket, kx2test::FieldKind kind, const char* named = "") {
    QStringList plain;
    for (const kx2test::EntryField& f : kx2test::entryFieldsOf(ticket, plain))
        if (f.kind == kind && f.edit->isEnabled() && !f.edit->isReadOnly() && f.edit->isVisible() &&
            f.name.contains(QLatin1String(named), Qt::CaseInsensitive))
            return f.edit;
    return nullptr;
}

// A registered ticket the table above does not name, filled as a trader fills any ticket: the
// account, the symbol (a future's where the view is a futures ticket), a price, then its buy
// button and, where it takes the side first, its submit button.
QuantityTicket anyTicket(const QString& frameName) {
    // The table names its tickets by literals; a name made here lives as long as they do.
    static QList<QByteArray> names;
    names << frameName.toLatin1();
    const bool future = frameName.contains(QLatin1String("Future"));
    const char* symbol = future ? "HSIZ4" : "00005";
    const QString price = QString::fromLatin1(future ? "19700" : "61.5");
    const auto buttons = [](QWidget* f, const char* word) {
        QList<QAbstractButton*> found;
        for (QAbstractButton* b : f->findChildren<QAbstractButton*>()) {
            const QString name = b->objectName().toLower();
            if (b->isVisible() && b->isEnabled() && name.contains(QLatin1String(word)) &&
                !name.endsWith(QLatin1String("mo")))
                found << b;
        }
        return found;
    };
    return {names.last().constData(), symbol, future ? "1" : "2000",
            [frameName] {
                TKx2FunctionBase* function =
                    TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(frameName);
                QWidget* frame = function->GetFunctionFrame()->Clone();
                frame->resize(600, 700);
                frame->show();
                QApplication::setActiveWindow(frame);
                return std::unique_ptr<QWidget>(frame);
            },
            [symbol, price](QWidget* f) {
                if (auto* account = f->findChild<TAccountEdit*>(); account && account->isEnabled())
                    typeInto(account, "A1");
                if (auto* box = f->findChild<TSymbolHistoryEdit*>())
                    enterSymbolOf(box, QString::fromLatin1(symbol));
                if (QLineEdit* edit = typableField(f, kx2test::FieldKind::Price, "price"))
                    typeInto(edit, price);
            },
            [](QWidget* f) { return typableField(f, kx2test::FieldKind::Quantity); },
            [buttons](QWidget* f) {
                const QList<QAbstractButton*> buy = buttons(f, "buy");
                if (!buy.isEmpty())
                    press(buy.first());
                for (QAbstractButton* submit : buttons(f, "submit"))
                    press(submit);
            },
            [](QWidget* f) { return typableField(f, kx2test::FieldKind::Price, "price"); }};
}

// Every registered ticket: the table's own, then the rest filled as any ticket is.
std::vector<QuantityTicket> everyTicket() {
    std::vector<QuantityTicket> tickets = quantityTickets();
    QSet<QString> named;
    for (const QuantityTicket& t : tickets)
        named << QString::fromLatin1(t.name);
    for (const QString& name : registeredTickets())
        if (!named.contains(name))
            tickets.push_back(anyTicket(name));
    return tickets;
}

// Registered tickets whose orders leave another way than a filled ticket's button; each
// is walked with typed quantities by the tests of its own view.
QHash<QString, QString> leftOutTickets() {
    return {
        {QStringLiteral("CustomEntry"), QStringLiteral("its buttons are the user's own design")},
        {QStringLiteral("REPO Entry"), QStringLiteral("a custom ticket's design, as CustomEntry")},
        {QStringLiteral("Bulk Order Entry"),
         QStringLiteral("orders gathered in its grid, sent together")},
        {QStringLiteral("Batch Order Entry"),
         QStringLiteral("orders gathered in its grid, sent together")},
        {QStringLiteral("StrategyEntry"), QStringLiteral("quantities by leg, in its grid")},
        {QStringLiteral("all in one"),
         QStringLiteral("the ticket of a position row, sent from the ladder")},
        {QStringLiteral("all in one vertical"),
         QStringLiteral("the ticket of a position row, sent from the ladder")},
        {QStringLiteral("PopUpEntry"),
         QStringLiteral("opened by a price view with its side and price")},
        {QStringLiteral("BookTradeEntry"),
         QStringLiteral("a booked trade, under the dealer's booking right")},
        {QStringLiteral("SimpleFutureEntry"),
         QStringLiteral("its contract picked from its month list")},
        {QStringLiteral("ManualTrade"), QStringLiteral("a dealer's trade with its counter broker")},
        {QStringLiteral("Manual Trade Route"),
         QStringLiteral("a dealer's trade with its counter broker")},
    };
}

}  // namespace

TEST_F(BadQuantityLoopback, NoTicketSendsAQuantityTheUserDidNotSee) {
    const std::vector<QuantityTicket> tickets = quantityTickets();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    for (const QuantityTicket& t : tickets) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<QWidget> ticket = t.open();
        ASSERT_TRUE(ticket);
        t.fill(ticket.get());
        live(t.symbol);
        QLineEdit* edit = t.quantity(ticket.get());
        ASSERT_NE(edit, nullptr);
        for (const kx2test::BadQuantity& c : kx2test::kBadQuantities) {
            SCOPED_TRACE(std::string(c.entered) + (c.pasted ? " pasted" : " typed"));
            const qsizetype from = server.commands().size();
            const int asked = dialogs.count();
            t.fill(ticket.get());
            kx2test::enterQuantity(edit, c);
            const QString held = EntryRefusal::HeldBecause(edit);
            EXPECT_EQ(!held.isEmpty(), c.refusedInField)
                << "field shows \"" << edit->text().toStdString() << "\"";
            edit->clearFocus();
            const QString shown = edit->text().remove(u',');
            t.submit(ticket.get());
            // The service writes at once: a line on its way is in the server once it has read
            // what came before the ping.
            ASSERT_TRUE(everyLineRead());
            const QStringList lines = ordersSince(from);
            for (const QString& line : lines) {
                EXPECT_GT(kx2test::commandQuantity(line), 0) << line.toStdString();
                EXPECT_EQ(kx2test::commandQuantity(line), shown.toDouble())
                    << line.toStdString() << " field " << shown.toStdString();
            }
            // A ticket whose maximum clamps the field (the dealer's) sends what it then shows;
            // any other refuses the quantity with its reason.
            const bool clampedInView =
                !lines.isEmpty() && shown != QString::fromLatin1(c.entered).remove(u',');
            // A held field sends nothing, and the ticket says why in the field's words.
            if (c.refusedInField) {
                EXPECT_TRUE(lines.isEmpty()) << lines.join(" / ").toStdString();
                const QString said = dialogs.texts().mid(asked).join(QLatin1String(" / "));
                EXPECT_TRUE(kx2test::saysWhyHeld(held)) << held.toStdString();
                EXPECT_TRUE(said.contains(held)) << said.toStdString();
            }
            if (*c.message && !clampedInView) {
                EXPECT_TRUE(lines.isEmpty()) << lines.join(" / ").toStdString();
                const QString said = dialogs.texts().mid(asked).join(QLatin1String(" / "));
                EXPECT_TRUE(said.contains(QLatin1String(c.message))) << said.toStdString();
            }
        }
        // A quantity that fits still reaches the server as typed.
        const qsizetype from = server.commands().size();
        t.fill(ticket.get());
        kx2test::enterQuantity(edit, {t.good, false, ""});
        t.submit(ticket.get());
        EXPECT_TRUE(kx2test::waitUntil([&] { return !ordersSince(from).isEmpty(); }, 5000))
            << dialogs.texts().mid(dialogs.count() - 3).join(" / ").toStdString();
        for (const QString& line : ordersSince(from))
            EXPECT_EQ(kx2test::commandQuantity(line), QString::fromLatin1(t.good).toDouble())
                << line.toStdString();
    }
}

// What a trader types, in the forms traders use, into every ticket the registry holds: each
// order line the server receives carries the quantity and price as typed, or the ticket
// refuses with a word (beside the field, as a key it cannot take, or in a message) and
// sends nothing it did not show. Nothing is changed silently: a quantity rounded to the lot,
// a price moved to the tick.
TEST_F(BadQuantityLoopback, EveryTicketSendsWhatWasTypedOrSaysWhy) {
    struct Form {
        const char* what;
        // The quantity keys typed and the quantity meant, from a quantity the ticket takes.
        std::function<QString(int good)> keys;
        std::function<int(int good)> meant;
        const char* price = nullptr;  // a price typed in place of the ticket's own (stock, future)
        const char* futurePrice = nullptr;
    };
    const Form forms[] = {
        {"a multiple of the lot", [](int g) { return QString::number(3 * g); },
         [](int g) { return 3 * g; }},
        {"not a multiple of the lot", [](int g) { return QString::number(g + 1); },
         [](int g) { return g + 1; }},
        {"thousands separators", [](int g) { return rt::FormatFloat(QStringLiteral("#,##0"), 5 * g); },
         [](int g) { return 5 * g; }},
        {"leading zeros", [](int g) { return QStringLiteral("00") + QString::number(g); },
         [](int g) { return g; }},
        {"a K suffix", [](int g) { return g >= 1000 ? QString::number(g / 1000) + u'k' : QString::number(g); },
         [](int g) { return g; }},
        {"a price past the tick", [](int g) { return QString::number(g); }, [](int g) { return g; },
         "61.53", "19700.5"},
    };
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    const QHash<QString, QString> leftOut = leftOutTickets();
    QStringList faults, silent;
    for (const QuantityTicket& t : everyTicket()) {
        SCOPED_TRACE(t.name);
        if (leftOut.contains(QString::fromLatin1(t.name))) {
            std::cout << "[ tickets ] " << t.name << " left out: "
                      << leftOut.value(QString::fromLatin1(t.name)).toStdString() << std::endl;
            continue;
        }
        std::unique_ptr<QWidget> ticket = t.open();
        ASSERT_TRUE(ticket);
        t.fill(ticket.get());
        live(t.symbol);
        QLineEdit* edit = t.quantity(ticket.get());
        if (!edit) {
            faults << QStringLiteral("%1: no quantity field to type into").arg(t.name);
            continue;
        }
        const bool future = QByteArray(t.symbol) == "HSIZ4";
        const int good = QByteArray(t.good).toInt();
        bool sentAny = false;
        QString lastSaid;
        for (const Form& form : forms) {
            const qsizetype from = server.commands().size();
            const int asked = dialogs.count();
            t.fill(ticket.get());
            QLineEdit* priceEdit = t.price ? t.price(ticket.get()) : nullptr;
            const char* price = future ? form.futurePrice : form.price;
            if (price && !priceEdit)
                continue;  // a ticket that takes no price of its own
            if (price) {
                EntryRefusal::Clear(priceEdit);
                typeInto(priceEdit, QString::fromLatin1(price));
            }
            const QString keys = form.keys(good);
            kx2test::enterQuantity(edit, {qPrintable(keys), false, ""});
            edit->clearFocus();
            const QString fieldSaid =
                EntryRefusal::HeldBecause(edit) +
                (priceEdit ? EntryRefusal::HeldBecause(priceEdit) : QString());
            t.submit(ticket.get());
            ASSERT_TRUE(everyLineRead());
            const QStringList lines = ordersSince(from);
            const QString said = dialogs.texts().mid(asked).join(QLatin1String(" / ")) + fieldSaid;
            const QString where = QStringLiteral("%1, %2 (\"%3\"%4)")
                                      .arg(t.name, form.what, keys,
                                           price ? QStringLiteral(" at ") + price : QString());
            if (lines.isEmpty() && said.isEmpty())
                faults << where + QStringLiteral(": nothing sent and nothing said");
            sentAny |= !lines.isEmpty();
            lastSaid = said;
            for (const QString& line : lines) {
                const double qty = kx2test::commandQuantity(line);
                // A field that refused a key or a paste is held: it sends nothing.
                if (!fieldSaid.isEmpty())
                    silent << QStringLiteral("%1: sent %2 from a held field").arg(where).arg(qty);
                if (qty != form.meant(good))
                    silent << QStringLiteral("%1: sent quantity %2").arg(where).arg(qty);
                if (price && kx2test::commandPrice(line) != QByteArray(price).toDouble())
                    silent << QStringLiteral("%1: sent price %2").arg(where).arg(kx2test::commandPrice(line));
            }
        }
        // A ticket that refused every form was never filled as a trader fills it.
        if (!sentAny)
            faults << QStringLiteral("%1: no form typed sent an order (\"%2\")").arg(t.name, lastSaid);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(silent.isEmpty()) << silent.join(u'\n').toStdString();
}

// The futures ticket against the user's limits and with its market order, as the order
// server receives them: the warning quantity asks first, a quantity over the maximum is
// refused, a limit off the market by more than the rule's rate is refused, and Buy MO goes
// at price 0, which no price band judges.
TEST_F(BadQuantityLoopback, TheFuturesTicketsLimitsAndMarketOrderAsTheServerReceivesThem) {
    accounts.env.session->grant({"OEMarketOrder"});
    // The order service reads the contract as the record services hold it.
    TAttrObject& contract = accounts.env.services.item("HSIZ4");
    contract.setValue(3, "19810");
    contract.setValue(20, "HKFE");
    contract.setValue(22, "2");
    contract.setValue(504, "50");
    auto ticket = kx2test::openRegistered<TKx2FutureEntryFrm>("FutureEntry", 460, 700);
    ASSERT_TRUE(ticket);
    const auto fill = [&] {
        typeInto(ticket->editAccount, "A1");
        enterSymbolOf(ticket->cmbSymbol, "HSIZ4");
    };
    fill();
    live("HSIZ4");
    struct Case {
        const char* qty;
        const char* price;  // empty: Buy MO
        const char* rule;   // the preference's lot-size and price rule for HSI
        int answer;         // to the first question
        const char* asked;  // the first question or refusal
        bool sent;
    };
    const Case cases[] = {
        {"6", "19810", "", rt::mrOk, "Order size for [HSIZ4] is more than 5,Press OK to confirm.",
         true},
        {"6", "19810", "", rt::mrCancel, "Order size for [HSIZ4] is more than 5", false},
        {"11", "19810", "", rt::mrOk,
         "Order size for [HSIZ4] is over the max quantity 10, order is rejected.", false},
        {"1", "21000", "HSI,2,5,0,20", rt::mrOk,
         "Order price deviation rate for [HSIZ4] is more than 5 %. Order is rejected.", false},
        {"1", "", "HSI,2,5,0,20", rt::mrOk, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " @ " + (*c.price ? c.price : "MO"));
        accounts.env.services.preference["LotSizePrice_Warning"] = QString::fromLatin1(c.rule);
        int questions = 0;
        kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& request) {
            if (questions++ == 0)
                return c.answer;
            return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
        });
        const qsizetype from = server.commands().size();
        fill();
        if (*c.price)
            typeInto(ticket->editPrice->Edit(), QString::fromLatin1(c.price));
        kx2test::enterQuantity(ticket->editQty->Edit(), {c.qty, false, ""});
        ticket->editQty->Edit()->clearFocus();
        EXPECT_EQ(ticket->editQty->Text(), QString::fromLatin1(c.qty)) << "what the field shows";
        press(*c.price ? ticket->btnBuy : ticket->btnBuyMO);
        if (c.sent)
            kx2test::waitUntil([&] { return !ordersSince(from).isEmpty(); }, 5000);
        else
            ASSERT_TRUE(everyLineRead());
        const QStringList lines = ordersSince(from);
        if (*c.asked) {
            ASSERT_GE(dialogs.count(), 1);
            EXPECT_TRUE(dialogs.texts().first().startsWith(QLatin1String(c.asked)))
                << dialogs.texts().join(" / ").toStdString();
        }
        ASSERT_EQ(lines.size(), c.sent ? 1 : 0) << lines.join(" / ").toStdString() << " asked "
                                                << dialogs.texts().join(" / ").toStdString();
        if (!c.sent)
            continue;
        const QStringList f = lines.first().split(u'|');
        const auto tag = [&](const char* t) {
            const qsizetype at = f.indexOf(QLatin1String(t));
            return at >= 0 && at + 1 < f.size() ? f.at(at + 1) : QString();
        };
        EXPECT_EQ(tag("4"), QString::fromLatin1(c.qty)) << lines.first().toStdString();
        EXPECT_EQ(tag("0"), "HSIZ4") << lines.first().toStdString();
        if (!*c.price)
            EXPECT_DOUBLE_EQ(tag("3").toDouble(), 0) << lines.first().toStdString();
    }
}

// What a trader types into every registered ticket, key by key, and the exact line the order
// server then receives: a key the field refuses holds the field (it shows what it took, the
// ticket says why and sends nothing), full-width digits are the plain ones, "Place this
// order?" is asked exactly when its preference is on, 11 contracts over a maximum of 10 are
// refused, and an odd lot reaches the board-lot market only to come back refused as one.
TEST_F(BadQuantityLoopback, EveryTicketHoldsARefusedKeyAsksAsItsPreferenceSaysAndKeepsItsLimits) {
    typedIntoEveryTicket(false);
}

// The same table typed through an X server (the X platform under Xvfb, keys and clicks sent
// with xdotool): the X server's order of events and its keyboard mapping reach the fields.
// The entry kx2views_tickets_x runs it so (scripts/xtest.sh); offscreen it has no X server.
TEST_F(BadQuantityLoopback, EveryTicketTypedThroughTheXServer) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X platform; the entry kx2views_tickets_x runs it under Xvfb";
    g_throughX = true;
    typedIntoEveryTicket(true);
    g_throughX = false;
}

void BadQuantityLoopback::typedIntoEveryTicket(bool throughX) {
    // A book asks for its caption as it opens: the trader confirms the box as it stands.
    const KX2InputQueryHook before =
        KX2SetInputQueryHook([](QDialog&, QLineEdit&) { return int(QDialog::Accepted); });
    struct Typed {
        const char* what;
        std::function<QString(const QString& good)> keys;
        const char* shown;    // what the field shows; empty: not judged
        const char* said;     // in a message; empty: nothing is refused
        bool sent;            // the line reaches the server, with the field's quantity
        const char* confirm;  // the Preference ConfirmationPlaceOrd
        enum { Any, Stock, Future } tickets = Any;
        const char* unsaid = "";  // a text no message may hold
    };
    const auto fixed = [](const char* keys) {
        return [keys](const QString&) { return QString::fromUtf8(keys); };
    };
    const auto good = [](const QString& g) { return g; };
    const auto wide = [](const QString& g) {
        QString out = g;
        for (QChar& c : out)
            c = QChar(c.unicode() + 0xFEE0);
        return out;
    };
    const Typed cases[] = {
        {"1.5", fixed("1.5"), "15", "Quantity: '.' cannot be typed; type the quantity again", false,
         "y"},
        {"-5", fixed("-5"), "5", "Quantity: '-' cannot be typed; type the quantity again", false,
         "y"},
        {"1e9", fixed("1e9"), "19", "Quantity: 'e' cannot be typed; type the quantity again", false,
         "y"},
        {"a blank before 100", fixed(" 100"), "",
         "Quantity: ' ' cannot be typed; type the quantity again", false, "y"},
        {"full-width digits", wide, "", "", true, "y"},
        {"the confirmation on", good, "", "this order?", true, "y"},
        {"the confirmation off", good, "", "", true, "n", Typed::Any, "this order?"},
        {"11 over a maximum of 10", fixed("11"), "11",
         "Order size for [HSIZ4] is over the max quantity 10, order is rejected.", false, "y",
         Typed::Future},
        {"an odd lot", fixed("2001"), "2001", "", true, "y", Typed::Stock},
    };
    // The futures maximum and warning of User Preference, Order Entries, which the order
    // service judges by the contract's product type; the board-lot market's lot of 00005.
    TAttrObject& contract = accounts.env.services.item("HSIZ4");
    contract.setValue(3, "19700");
    contract.setValue(20, "HKFE");
    contract.setValue(22, "2");
    contract.setValue(504, "50");
    accounts.env.services.preference["MaxLotSize"] = QStringLiteral("10");
    accounts.env.services.preference["WarningLotSize"] = QStringLiteral("5");
    server.boardLotOf = [](const QString& symbol) -> qint64 {
        return symbol == QLatin1String("00005") ? 400 : 0;
    };
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    const QHash<QString, QString> leftOut = leftOutTickets();
    QStringList faults;
    int tickets = 0;
    for (const QuantityTicket& t : everyTicket()) {
        if (leftOut.contains(QString::fromLatin1(t.name)))
            continue;
        SCOPED_TRACE(t.name);
        std::unique_ptr<QWidget> ticket = t.open();
        ASSERT_TRUE(ticket);
        t.fill(ticket.get());
        if (throughX) {
            // On top and exposed where the X server puts it: the clicks go to its place.
            ticket->move(0, 0);
            ticket->raise();
            ticket->activateWindow();
            if (!QTest::qWaitForWindowExposed(ticket.get())) {
                faults << QStringLiteral("%1: never shown on the X server").arg(t.name);
                continue;
            }
        }
        live(t.symbol);
        QLineEdit* edit = t.quantity(ticket.get());
        if (!edit) {
            faults << QStringLiteral("%1: no quantity field to type into").arg(t.name);
            continue;
        }
        ++tickets;
        QElapsedTimer took;
        took.start();
        const bool future = QByteArray(t.symbol) == "HSIZ4";
        // A change dialog asks "Change this order?" under its own preference; the odd lot is
        // a new order's matter.
        const bool change = QByteArray(t.name).startsWith("Change");
        for (const Typed& c : cases) {
            if ((c.tickets == Typed::Stock && (future || change)) ||
                (c.tickets == Typed::Future && !future))
                continue;
            for (const char* key : {"ConfirmationPlaceOrd", "ConfirmationChangeOrd"})
                accounts.env.services.preference[key] = QString::fromLatin1(c.confirm);
            TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::MESSAGEPOPUPPREF, nullptr);
            const QString where = QStringLiteral("%1, %2").arg(t.name, c.what);
            const qsizetype from = server.commands().size();
            const qsizetype refusedBefore = server.refusedOrders().size();
            const int asked = dialogs.count();
            t.fill(ticket.get());
            EntryRefusal::Clear(edit);
            edit->clear();
            const QString keys = c.keys(QString::fromLatin1(t.good));
            if (throughX) {
                // A click into the field, then the keys, as the trader's.
                if (!xClick(edit) || !kx2test::waitUntil([&] { return edit->hasFocus(); }, 5000) ||
                    !xType(keys)) {
                    faults << where + QStringLiteral(": the X server did not take the keys");
                    continue;
                }
            } else {
                edit->setFocus();
                kx2test::typeText(edit, keys);
            }
            const QString shown = edit->text();
            t.submit(ticket.get());
            if (c.sent)
                kx2test::waitUntil([&] { return !ordersSince(from).isEmpty(); }, 5000);
            else
                ASSERT_TRUE(everyLineRead());
            const QStringList lines = ordersSince(from);
            const QString said = dialogs.texts().mid(asked).join(QLatin1String(" / "));
            const auto fault = [&](const QString& what) {
                faults << QStringLiteral("%1: %2 (field \"%3\", said \"%4\", sent \"%5\")")
                              .arg(where, what, shown, said, lines.join(QLatin1String(" / ")));
            };
            if (*c.shown && QString(shown).remove(u',') != QString::fromLatin1(c.shown))
                fault(QStringLiteral("the field shows other than \"%1\"").arg(c.shown));
            if (*c.said && !said.contains(QString::fromUtf8(c.said)) &&
                !(c.tickets == Typed::Future && said.contains(QLatin1String("Qty : 10"))))
                fault(QStringLiteral("no \"%1\"").arg(c.said));
            if (*c.unsaid && said.contains(QString::fromUtf8(c.unsaid)))
                fault(QStringLiteral("\"%1\" asked").arg(c.unsaid));
            if (!c.sent) {
                // A ticket that rounds a quantity down to the maximum (AutoRoundDownMaxQty)
                // shows it so as the trader leaves the field and asks with it: what goes is
                // what the question named, never more.
                const bool clampedInView = c.tickets == Typed::Future && lines.size() == 1 &&
                                           kx2test::commandQuantity(lines.first()) == 10 &&
                                           said.contains(QLatin1String("Qty : 10"));
                if (!lines.isEmpty() && !clampedInView)
                    fault(QStringLiteral("sent"));
                continue;
            }
            if (lines.size() != 1) {
                fault(QStringLiteral("not one line sent"));
                continue;
            }
            // The line carries the quantity typed, which the field showed.
            const bool oddLot = c.tickets == Typed::Stock;
            const double meant = oddLot ? 2001 : QString::fromLatin1(t.good).toDouble();
            if (kx2test::commandQuantity(lines.first()) != meant ||
                QString(shown).remove(u',').toDouble() != meant)
                fault(QStringLiteral("sent another quantity"));
            if (oddLot) {
                // The board-lot market refuses it as an odd lot; the trader's choice in the
                // refusal dialog resends it as one.
                const QList<testpeer::OrderServerSimulator::Record> refused =
                    server.refusedOrders().mid(refusedBefore);
                if (refused.size() != 1 || refused.first().value(39) != QLatin1String("1"))
                    fault(QStringLiteral("the board-lot market took the odd lot"));
            }
        }
        std::cout << "[ tickets ] " << t.name << " typed in " << took.elapsed() << " ms"
                  << std::endl;
    }
    server.boardLotOf = nullptr;
    KX2SetInputQueryHook(before);
    EXPECT_GE(tickets, 10);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
