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
#include "UserProfile.h"
#include "eButton.h"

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
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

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

void press(QAbstractButton* button) {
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

}  // namespace

TEST_F(BadQuantityLoopback, NoTicketSendsAQuantityTheUserDidNotSee) {
    const QuantityTicket tickets[] = {
        {"Order Entry", "00005", "2000", registered<TKx2OrderEntryFrm>("Order Entry"),
         [](QWidget* f) {
             auto* t = frameAs<TKx2OrderEntryFrm>(f);
             typeInto(t->eAccount, "A1");
             enterSymbolOf(t->eSymbol, "00005");
             typeInto(t->ePrice, "61.5");
         },
         [](QWidget* f) -> QLineEdit* { return frameAs<TKx2OrderEntryFrm>(f)->eQty; },
         [](QWidget* f) { press(frameAs<TKx2OrderEntryFrm>(f)->bBuy); }},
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
         }},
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
         [](QWidget* f) { press(frameAs<TKx2FutureEntryFrm>(f)->btnBuy); }},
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
         }},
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
         }},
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
            EXPECT_EQ(!EntryRefusal::LastRefusal(edit).isEmpty(), c.refusedInField)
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
