// The dealing desk's bookings: what the book-trade ticket sends for each booking, the manual
// booking of waiting trades onto an order, and the request book's accept, reject and assign.

#include "AccountTestSupport.h"
#include "Kx2BookTradeEntryFrm.h"
#include "Kx2ManualBookFrame.h"
#include "Kx2RequestBookView.h"
#include "OrderGridBaseView.h"
#include "QuantityEdit.h"
#include "PriceEntryEditM.h"
#include "SymbolHistoryEdit.h"
#include "AcctEdit.h"
#include "UserProfile.h"
#include "ZUBReqOrderList.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the real ticket, booking and request views against fixture-owned lists and checks what
// they would send. The base fixture installs a user, the account C100, an order list and a dialog
// hook; the derived fixtures add the settings, lists and builders of one view. A view is cloned
// from a temporary, its outgoing callbacks are replaced by lambdas that record their arguments,
// and its handlers are then called directly. The process-wide instances point into the fixture, so
// they are withdrawn in the destructors, after the test body has destroyed its views.
class BookingDesk : public ::testing::Test {
protected:
    // The settings text goes to the account environment in the initialiser list, so it is in place
    // before a test can open a view. Derived fixtures pass lines such as MaxManualBookCount=3
    // through here.
    explicit BookingDesk(const QByteArray& clientApp = {}) : accounts(clientApp) {
        auto profile = std::make_unique<TUserProfile>("U1", "pw");
        TUserProfile::MemberListToHashList(profile->MemberList, "", "U1");
        profile->UserGroup = QStringLiteral("[DESK]");
        // The profile is completed first because the move leaves the local pointer empty.
        TUserProfile::setInstance(std::move(profile));
        accounts.model->add(QStringLiteral("C100"));
        // The global instance is given the address of a fixture member, so it must be cleared
        // before that member dies.
        TZUBOrderList::setInstance(&orders);
        // Answering mrOk at once keeps a warning from waiting for a user, and its text stays in
        // messages for the test to check.
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return rt::mrOk;
        });
    }
    // The body runs before the members are destroyed, so the hook that writes to messages and the
    // pointer to orders are withdrawn while both still exist.
    ~BookingDesk() override {
        rt::setDialogHook(previousHook);
        TZUBOrderList::setInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    void grant(std::initializer_list<const char*> codes) {
        QStringList list;
        for (const char* c : codes)
            list << QString::fromLatin1(c);
        accounts.env.session->grant(list);
    }

    accounttest::AccountEnvironment accounts;
    TZUBOrderList orders;
    QStringList messages;
    rt::DialogHook previousHook;
};

// --- the book-trade ticket ---

class BookTradeTicket : public BookingDesk {
protected:
    explicit BookTradeTicket(const QByteArray& clientApp = {}) : BookingDesk(clientApp) {}
    // The right is granted before the ticket is made. Clone's result is cast to the ticket type
    // and owned by the caller, while the temporary it came from dies at the end of the statement.
    std::unique_ptr<TKx2BookTradeEntryFrm> open() {
        grant({"BookTradeEntry"});
        std::unique_ptr<TKx2BookTradeEntryFrm> ticket(
            static_cast<TKx2BookTradeEntryFrm*>(TKx2BookTradeEntryFrm().Clone()));
        // The order is copied, so tests can inspect it whatever the ticket later does with its own
        // object. The answer is true, so these tests cover the path where placing succeeds.
        ticket->OnPlaceOrder = [this](QObject*, TzubOrder* o) {
            auto copy = std::make_unique<TzubOrder>();
            copy->assign(*o);
            placed.push_back(std::move(copy));
            return true;
        };
        return ticket;
    }
    // Fills a complete booking that passes with the known account C100. The quantity 400 is what
    // expectBookings and the refusal test look for. Type, brokers and reference are left alone, so
    // they can be set before or after this call.
    void fill(TKx2BookTradeEntryFrm& t, const char* account = "C100") {
        t.edtAccount->setText(QString::fromLatin1(account));
        t.edtSymbol->setSymbol(QStringLiteral("00005"));
        t.edtPrice->SetValue(50.25);
        t.edtQty->SetValue(400);
    }
    void expectBookings(bool ignoreCheck);
    // Orders in the order they were sent, newest last.
    std::vector<std::unique_ptr<TzubOrder>> placed;
};

// Differs from its base by one setting. The constructor takes no arguments because TEST_F builds
// the fixture by default construction.
class CarryIgnoringTicket : public BookTradeTicket {
protected:
    CarryIgnoringTicket() : BookTradeTicket("CarryTradeIgnoreCheck=Y\n") {}
};

// One row per entry of the type box: type is the index selected, key the "BookType" value expected
// in the order, and carryFlag the expected state of bit 0x20000 in flags2.
struct BookingCase {
    int type;
    const char* key;  // empty: no "BookType" sent
    bool carryFlag;
};

// Sends the four booking types through one ticket, refilled before each press of Sell. The
// argument changes the expectation of the Carry row alone: with true, type 2 must have 0x20000
// set, while types 0, 1 and 3 must still have it clear.
void BookTradeTicket::expectBookings(bool ignoreCheck) {
    BookTradeTicket& fixture = *this;
    const BookingCase cases[] = {
        {0, "", false},
        {1, "ManualBook", false},
        {2, "Carry", ignoreCheck},
        {3, "Adjustment", false},
    };
    auto ticket = fixture.open();
    for (const BookingCase& c : cases) {
        fixture.fill(*ticket);
        ticket->cmbType->setCurrentIndex(c.type);
        ticket->btnSellClick();
        // Guards back(), which is undefined on an empty vector. The list grows across the cases,
        // but the four keys differ, so a leftover order from the previous case would fail the
        // BookType comparison.
        ASSERT_FALSE(fixture.placed.empty()) << c.type;
        const TzubOrder& o = *fixture.placed.back();
        EXPECT_EQ(o.ExtraAttr(QStringLiteral("BookType")), QString::fromLatin1(c.key));
        // The mask is compared with zero to give a plain bool that can be matched with carryFlag.
        EXPECT_EQ((o.flags2 & 0x20000) != 0, c.carryFlag) << c.key;
        // Whatever the symbol's own market, a booking goes to the booking system.
        EXPECT_EQ(o.exchange, "ORVO");
        EXPECT_EQ(o.gateway(), "ORVO");
        EXPECT_TRUE(o.flags2 & 0x40000000);
        // Side 1 is what the Sell button gives; the price rule of manual booking below rests on
        // the same value.
        EXPECT_EQ(o.side, 1);
        EXPECT_EQ(o.qty, 400);
        EXPECT_EQ(o.instruction, 0);
    }
}

TEST_F(BookTradeTicket, EachBookingTypeSendsItsKeyAndCarryNeedsTheSetting) {
    expectBookings(false);
}

TEST_F(CarryIgnoringTicket, CarryBookingSkipsTheChecksWhenSet) {
    expectBookings(true);
}

// The fixture registers C100, so NOSUCH cannot be found. The quantity must still be 400 and not
// the 0 that ClearEntry leaves, so a refusal must not run the clearing that may follow a sent
// order.
TEST_F(BookTradeTicket, AnUnknownAccountIsRefusedAndTheTicketKeepsItsFields) {
    auto ticket = open();
    fill(*ticket, "NOSUCH");
    ticket->btnBuyClick();
    EXPECT_TRUE(placed.empty());
    EXPECT_TRUE(messages.contains("Account Invalid.")) << messages.join('|').toStdString();
    EXPECT_EQ(ticket->edtQty->Value(), 400);
    EXPECT_EQ(ticket->edtAccount->text(), "NOSUCH");
}

// Index 0 is the "<NULL>" entry and must give an empty attribute, not the text itself. The second
// booking takes index 2 and index 1, giving B2 and C9, which shows that the two boxes fill
// separate attributes, BRK and CBRK.
TEST_F(BookTradeTicket, BrokerChoiceLeadsWithNullThatSendsNothing) {
    auto ticket = open();
    ticket->cmbDestBroker->addItems({"<NULL>", "B1", "B2"});
    ticket->cmbClearBRK->addItems({"<NULL>", "C9"});
    for (QWidget* w : std::initializer_list<QWidget*>{ticket->cmbDestBroker, ticket->cmbClearBRK})
        w->setVisible(true);
    ticket->cmbDestBroker->setCurrentIndex(0);
    ticket->cmbClearBRK->setCurrentIndex(0);
    fill(*ticket);
    ticket->btnBuyClick();
    ticket->cmbDestBroker->setCurrentIndex(2);
    ticket->cmbClearBRK->setCurrentIndex(1);
    fill(*ticket);
    ticket->btnBuyClick();
    // Stops the test before placed[1] could read past the end.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]->ExtraAttr("BRK"), "");
    EXPECT_EQ(placed[0]->ExtraAttr("CBRK"), "");
    EXPECT_EQ(placed[1]->ExtraAttr("BRK"), "B2");
    EXPECT_EQ(placed[1]->ExtraAttr("CBRK"), "C9");
}

// The reference field is locked while chkRef is ticked, as it is on a new ticket, and unticking it
// opens the field.
TEST_F(BookTradeTicket, ReferenceStartsLockedAndTravelsEscaped) {
    auto ticket = open();
    EXPECT_FALSE(ticket->edtRef->isEnabled());
    ticket->chkRef->setChecked(false);
    EXPECT_TRUE(ticket->edtRef->isEnabled());
    ticket->edtRef->setText(QStringLiteral("a|b"));
    fill(*ticket);
    ticket->btnBuyClick();
    ASSERT_EQ(placed.size(), 1u);
    // The form of the escape is left open: the checks ask that no bare bar remains and that the
    // reference was not simply dropped.
    EXPECT_FALSE(placed[0]->userRef.contains(u'|')) << placed[0]->userRef.toStdString();
    EXPECT_FALSE(placed[0]->userRef.isEmpty());
}

// The product must fit both a 32-bit int and the field's maximum, otherwise the quantity stays as
// typed. 2147483 becomes 2147483000, below 2147483647, but 2147484 would give 2147484000 and is
// left. With a maximum of 4000, 4 may reach exactly 4000 while 5 stays 5. A maximum of 0 sets no
// limit, as the first row shows.
TEST_F(BookTradeTicket, ThousandKeyMultipliesOnlyWhatStillFits) {
    auto ticket = open();
    ticket->FQtyThousandPeriod = true;
    const struct {
        int qty, max, expected;
    } cases[] = {{2147483, 0, 2147483000}, {2147484, 0, 2147484}, {5, 4000, 5}, {4, 4000, 4000}};
    for (const auto& c : cases) {
        // The maximum is written both to the edit and to its rules before the value, so the new
        // quantity is not judged by the limit of the previous case.
        ticket->edtQty->SetMaxValue(c.max);
        ticket->edtQty->Rules().MaxValue = c.max;
        ticket->edtQty->SetValue(c.qty);
        ticket->QtyThousand();
        EXPECT_EQ(ticket->edtQty->Value(), c.expected) << c.qty << " max " << c.max;
    }
}

// With the type fixed, ClearEntry resets the quantity to 0 but leaves type index 2. The layout
// carries the index and the tick to a second ticket, where the type box is then disabled. A ticket
// without a fixed type has nothing to store, so its layout is empty.
TEST_F(BookTradeTicket, FixedTypeSurvivesClearAndTheLayout) {
    auto ticket = open();
    ticket->cmbType->setCurrentIndex(2);
    ticket->cbTypeFixed->setChecked(true);
    fill(*ticket);
    ticket->ClearEntry();
    EXPECT_EQ(ticket->cmbType->currentIndex(), 2);
    EXPECT_EQ(ticket->edtQty->Value(), 0);
    const QByteArray layout = ticket->GetLayoutData();
    auto other = open();
    other->SetLayoutData(layout);
    EXPECT_EQ(other->cmbType->currentIndex(), 2);
    EXPECT_TRUE(other->cbTypeFixed->isChecked());
    EXPECT_FALSE(other->cmbType->isEnabled());
    EXPECT_TRUE(open()->GetLayoutData().isEmpty());
}

// --- manual booking ---

class ManualBooking : public BookingDesk {
protected:
    // The limit of 3 trades per order is what the limit test counts against.
    ManualBooking() : BookingDesk("MaxManualBookCount=3\n") {}
    // Adds a filled trade to the order list, which keeps ownership; the returned pointer lets a
    // test change the trade later. The default bookStatus "0" makes it wait for booking.
    TzubTrade* trade(const char* no, double price, int side = 1, const char* bookStatus = "0",
                     double qty = 100) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = QString::fromLatin1(no);
        t->symbol = QStringLiteral("00005");
        t->exchange = QStringLiteral("ORVO");
        t->status = 3;
        t->side = side;
        t->fillPrice = price;
        t->fillQty = qty;
        // The status is appended to the attributes the trade already has, not put in their place.
        t->setAttrList(t->attrList() + QStringList{QStringLiteral("BookStatus=") +
                                                  QString::fromLatin1(bookStatus)});
        return orders.AddTrade(std::move(t));
    }
    // Adds an order that can receive trades. BookType=ManualBook is the attribute the ticket sends
    // for type 1, and ref may name trades already booked, as in "BK.TN=X1;X2".
    TzubOrder* order(const char* no, double price, int side, const char* ref = "") {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QString::fromLatin1(no);
        o->symbol = QStringLiteral("00005");
        o->exchange = QStringLiteral("ORVO");
        o->status = 1;
        o->side = side;
        o->price = price;
        o->qty = 1000;
        o->userRef = QString::fromLatin1(ref);
        o->extraAttrs << QStringLiteral("BookType=ManualBook");
        return orders.AddOrder(std::move(o));
    }
    std::unique_ptr<TKx2ManualBookFrm> open() {
        std::unique_ptr<TKx2ManualBookFrm> view(
            static_cast<TKx2ManualBookFrm*>(TKx2ManualBookFrm().Clone()));
        // The three arguments are joined with bars, so a test takes the reference back with
        // section 1 and the flags with section 2. bookAnswer is read at the time of the call, so a
        // test can change the answer on an open view.
        view->OnBook = [this](const QString& no, const QString& ref, int flags) {
            books << QStringLiteral("%1|%2|%3").arg(no, ref).arg(flags);
            return bookAnswer;
        };
        return view;
    }
    // Typing the number does not stand in for a selection here, so SelectOrder is called
    // explicitly.
    void choose(TKx2ManualBookFrm& view, const char* orderNo) {
        view.cmbOrder->setEditText(QString::fromLatin1(orderNo));
        view.SelectOrder();
    }
    // This toggles: a second call for the same trade removes the tick. The trade must already be
    // listed, since its row is looked up by number.
    void tick(TKx2ManualBookFrm& view, const char* tradeNo) {
        view.ToggleTick(view.Grid->FindRow(QString::fromLatin1(tradeNo)));
    }
    QStringList books;
    bool bookAnswer = true;
};

// T1 starts with BookStatus 1 and is left out. Its attributes are changed directly, so the test
// announces each change through OrderListChanged. Once at 0 it is added after T2, and back at 1
// its row is removed.
TEST_F(ManualBooking, OnlyTradesWaitingForBookingAreListedAndAKnownRowStays) {
    TzubTrade* waiting = trade("T1", 10.0, 1, "1");
    trade("T2", 10.0);
    auto view = open();
    EXPECT_EQ(view->ShownTrades(), QStringList({"T2"}));
    waiting->setAttrList(QStringList{"BookStatus=0"});
    view->OrderListChanged(waiting);
    EXPECT_EQ(view->ShownTrades(), QStringList({"T2", "T1"}));
    // A second update of a listed trade leaves its row as drawn.
    waiting->fillQty = 999;
    view->OrderListChanged(waiting);
    EXPECT_FALSE(view->Grid->FindRow("T1")->CellTexts().join(' ').contains("999"));
    waiting->setAttrList(QStringList{"BookStatus=1"});
    view->OrderListChanged(waiting);
    EXPECT_EQ(view->ShownTrades(), QStringList({"T2"}));
}

// The order is a sell, side 1, at 10.00, so a higher trade price is better: 10.00 and 10.05 are
// accepted and 9.95 is refused. An equal price counts as good enough.
TEST_F(ManualBooking, PriceMustBeAtLeastAsGoodAsTheOrders) {
    order("O1", 10.00, 1);
    trade("T1", 10.00);
    trade("T2", 10.05);
    trade("T3", 9.95);
    auto view = open();
    EXPECT_EQ(view->OrderChoices(), QStringList({"O1"}));
    choose(*view, "O1");
    const struct {
        const char* trade;
        bool accepted;
    } cases[] = {{"T1", true}, {"T2", true}, {"T3", false}};
    for (const auto& c : cases) {
        // Ticks and messages of the previous case are cleared, or an earlier trade would be judged
        // together with this one.
        view->UntickAll();
        tick(*view, c.trade);
        messages.clear();
        // ValidateBooking returns something non-empty when the booking may go, and an empty result
        // when it is refused.
        EXPECT_EQ(!view->ValidateBooking().isEmpty(), c.accepted) << c.trade;
        EXPECT_EQ(messages.contains("The selected trade price should be better than the order price!"),
                  !c.accepted)
            << c.trade;
    }
}

// The reference already names X1 and X2, so of the limit of 3 one place is left. Two ticks are
// refused before OnBook is called, and the message gives the remaining 1, not the limit. TickAll
// respects the same remainder and stops after T1.
TEST_F(ManualBooking, TheLimitCountsTradesAlreadyBooked) {
    order("O1", 10.00, 1, "BK.TN=X1;X2");
    trade("T1", 10.00);
    trade("T2", 10.00);
    auto view = open();
    choose(*view, "O1");
    tick(*view, "T1");
    tick(*view, "T2");
    view->BookClick();
    EXPECT_TRUE(books.isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(),
              "Too many selected trade(s) for the selected order!\nYou can only select 1 trade(s)!");
    view->UntickAll();
    view->TickAll();
    EXPECT_TRUE(view->IsTicked("T1"));
    EXPECT_FALSE(view->IsTicked("T2"));
}

// The order's reference SRC=web must survive next to the new BK.TN entry. Instruction 0x21 goes
// out as 1, with bit 0x20 removed.
TEST_F(ManualBooking, BookingAddsTheTradesToTheReferenceAndReportsOnlyASentLine) {
    TzubOrder* o = order("O1", 10.00, 1, "SRC=web");
    o->instruction = 0x21;
    trade("T1", 10.00);
    auto view = open();
    choose(*view, "O1");
    tick(*view, "T1");
    // The first attempt is refused by the callback: no success message may appear and the tick
    // stays, so the same booking can be sent again.
    bookAnswer = false;
    view->BookClick();
    EXPECT_FALSE(messages.contains("Trade(s) booked successfully!"));
    EXPECT_TRUE(view->IsTicked("T1")) << "a booking not sent keeps the ticks";
    bookAnswer = true;
    view->BookClick();
    // Two entries, because the callback records the refused attempt as well.
    ASSERT_EQ(books.size(), 2);
    rt::TStringList ref;
    // The reference is comma text of name=value pairs, so it is parsed instead of compared whole;
    // the order of the pairs does not matter.
    ref.SetCommaText(books.last().section('|', 1, 1));
    EXPECT_EQ(ref.Values("SRC"), "web");
    EXPECT_EQ(ref.Values("BK.TN"), "T1");
    EXPECT_EQ(books.last().section('|', 2, 2), "1") << "the manual bit is cleared";
    EXPECT_TRUE(messages.contains("Trade(s) booked successfully!"));
    EXPECT_FALSE(view->IsTicked("T1"));
}

// --- the request book ---

class RequestBook : public BookingDesk {
protected:
    // The base constructor has already installed the user and the order list. The request list is
    // a member of this fixture, so the destructor below withdraws it before the member dies.
    RequestBook() {
        TZUBReqOrderBaseList::SetInstance(&requests);
        requests.Traders.Add(QStringLiteral("T7"), std::make_unique<QString>("T7"));
    }
    ~RequestBook() override { TZUBReqOrderBaseList::SetInstance(nullptr); }
    // Builds a request and hands it to the request list. An empty stage leaves the REQF attribute
    // out altogether, which differs from sending it with an empty value. orderNo ties a change or
    // cancel to the order whose dealer decides who may answer.
    TzubOrder* request(const char* no, const char* kind, int flags, const char* stage,
                       const char* orderNo = "") {
        auto r = std::make_unique<TzubOrder>();
        r->setReqNum(QString::fromLatin1(no));
        r->setRequestCommand(QString::fromLatin1(kind));
        r->flags1 = flags;
        r->zubOrderNo = QString::fromLatin1(orderNo);
        r->account = QStringLiteral("C100");
        r->symbol = QStringLiteral("00005");
        if (*stage)
            r->extraAttrs << QStringLiteral("REQF=") + QString::fromLatin1(stage);
        return requests.AddRequest(std::move(r));
    }
    // An empty dealer leaves DLR out, which makes the order count as unassigned.
    TzubOrder* order(const char* no, const char* dealer) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QString::fromLatin1(no);
        o->symbol = QStringLiteral("00005");
        if (*dealer)
            o->extraAttrs << QStringLiteral("DLR=") + QString::fromLatin1(dealer);
        return orders.AddOrder(std::move(o));
    }
    std::unique_ptr<TKx2RequestBookView> open() {
        std::unique_ptr<TKx2RequestBookView> view(
            static_cast<TKx2RequestBookView*>(TKx2RequestBookView().Clone()));
        // The stage is read while the action is being sent, so a line such as R1:27:6 also proves
        // that the new stage was set before the callback ran.
        view->FGrid->FOnRequestAction = [this](TzubOrder* r, int action) {
            actions << QStringLiteral("%1:%2:%3")
                           .arg(r->reqNum())
                           .arg(action)
                           .arg(TRequestBookGridView::Stage(r));
        };
        view->FGrid->OnChangeOrderAttr = [this](TzubOrder* o) {
            attrs << o->sysRefName() + u'=' + o->sysRefValue();
            return true;
        };
        return view;
    }
    // Keys from the first row to the last, so comparisons check the order as well as the content.
    QStringList rows(TKx2RequestBookView& view) {
        QStringList keys;
        for (int i = 0; i < view.FGrid->RowCount(); ++i)
            keys << view.FGrid->RowAt(i)->Key;
        return keys;
    }
    TZUBReqOrderList requests;
    QStringList actions, attrs;
};

// The flag picks the group of texts and the stage the text within it: stage 1 reads "Accepted by
// Sales" under 0x800 but "Aborted" under 0x1000. Flag 0x400 without a stage is "Pending", and no
// flag at all gives an empty text.
TEST_F(RequestBook, StatusTextFollowsFlagsKindAndStage) {
    const struct {
        const char* kind;
        int flags;
        const char* stage;
        const char* status;
    } cases[] = {
        {"add", 0x800, "3", "Pending Assign"},   {"add", 0x800, "2", "Assigned"},
        {"change", 0x800, "6", "Accepted by Trader"}, {"cancel", 0x800, "1", "Accepted by Sales"},
        {"change", 0x1000, "1", "Aborted"},       {"change", 0x1000, "7", "Rejected by Trader"},
        {"cancel", 0x400, "2", "Accepted by Sales"}, {"add", 0x400, "", "Pending"},
        {"add", 0, "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The temporary byte array lives until the end of the whole statement, so its pointer
        // stays valid during the call.
        TzubOrder* r = request(QByteArray::number(++n).constData(), c.kind, c.flags, c.stage);
        EXPECT_EQ(TRequestBookGridView::StatusText(r), QString::fromLatin1(c.status))
            << c.kind << " " << c.flags << " " << c.stage;
    }
}

// The user U1 holds the trader right alone. R1 is an addition, R3 belongs to an order dealt by T7
// and R4 is still at stage 1, so R2 remains: a change at stage 2 whose dealer "u1" matches U1.
TEST_F(RequestBook, ATraderSeesOnlyChangesOfOrdersTheyDeal) {
    grant({"Trader"});
    order("O1", "u1");
    order("O2", "T7");
    request("R1", "add", 0x400, "");
    request("R2", "change", 0x400, "2", "O1");
    request("R3", "cancel", 0x400, "2", "O2");
    request("R4", "change", 0x400, "1", "O1");
    auto view = open();
    // The view is not shown, so isVisible would be false for every child; isVisibleTo tells
    // whether the part would appear with its view.
    EXPECT_FALSE(view->cbxAdd->isVisibleTo(view.get()));
    // The dealer is compared without case, in the list and for the trader's answer.
    EXPECT_EQ(rows(*view), QStringList({"R2"}));
    view->RequestSelected(requests.FindRequest("R2"));
    EXPECT_TRUE(view->pnlAcceptNReject->isVisibleTo(view.get()));
}

// A trader's acceptance at stage 2 sends action 27 with stage 6, and a rejection sends 28 with
// stage 7. Accepting a change still at stage 1 passes it to the order's dealer with action 29 and
// stage 2. R5 is at the same stage, but O2 has no dealer, so it ends in a message.
TEST_F(RequestBook, AcceptRejectAndAssignSetTheStageAndSendTheAnswer) {
    grant({"Sales", "Trader"});
    order("O1", "U1");
    order("O2", "");
    TzubOrder* change = request("R1", "change", 0x400, "2", "O1");
    TzubOrder* cancel = request("R2", "cancel", 0x400, "3", "O1");
    TzubOrder* fresh = request("R3", "change", 0x400, "1", "O1");
    TzubOrder* added = request("R4", "add", 0x800, "3", "O2");
    TzubOrder* unassigned = request("R5", "change", 0x400, "1", "O2");
    auto view = open();
    view->FGrid->AcceptRequest(change);
    view->FGrid->RejectRequest(cancel);
    view->FGrid->AcceptRequest(fresh);
    EXPECT_EQ(actions, QStringList({"R1:27:6", "R2:28:7", "R3:29:2"}));
    view->FGrid->AcceptRequest(unassigned);
    EXPECT_EQ(actions.size(), 3) << "an order without a trader sends nothing";
    EXPECT_TRUE(messages.contains("Order[O2] not assigned."));

    // R4 is pending assignment, flag 0x800 with stage 3, so selecting it brings up the assign
    // panel.
    view->RequestSelected(added);
    EXPECT_TRUE(view->pnlAssign->isVisibleTo(view.get()));
    view->cmbGroup->clear();
    view->cmbGroup->addItem(QStringLiteral("[DESK]"));
    view->cmbGroup->setCurrentIndex(0);
    // The handler is called by hand after the group is set; it fills the trader box, whose first
    // choice is "ALL".
    view->cmbGroupChange();
    EXPECT_EQ(view->cmbTrader->currentText(), "ALL");
    view->btnAssignClick();
    // With "ALL" no single trader is named, so the group itself is written as the dealer and as
    // UG. Both attributes go out besides the assign action.
    EXPECT_EQ(attrs, QStringList({"DLR=[DESK]", "UG=[DESK]"}));
    EXPECT_EQ(actions.last(), "R4:29:2");
}

// The handlers are called directly to show that the right is checked in them too, not just by
// hiding the panels.
TEST_F(RequestBook, ActionsAskForTheRightWhenPressed) {
    grant({"Trader"});
    TzubOrder* r = request("R1", "add", 0x400, "");
    auto view = open();
    view->RequestSelected(r);
    EXPECT_FALSE(view->pnlAcceptNReject->isVisibleTo(view.get()));
    // A press that reaches the button anyway sends nothing without the sales right.
    view->btnAcceptClick();
    view->btnRejectClick();
    view->btnAssignClick();
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_TRUE(attrs.isEmpty());
    grant({"Sales"});
    // The request is selected again because the panels are decided on selection, and the rights
    // have changed since the last one.
    view->RequestSelected(r);
    EXPECT_TRUE(view->pnlAcceptNReject->isVisibleTo(view.get()));
    view->btnAcceptClick();
    // Sales accepting an addition moves it from no stage to stage 3, the stage in which it waits
    // for a trader.
    EXPECT_EQ(actions, QStringList({"R1:27:3"}));
    view->RequestSelected(nullptr);
    EXPECT_FALSE(view->pnlAcceptNReject->isVisibleTo(view.get()));
    EXPECT_FALSE(view->pnlAssign->isVisibleTo(view.get()));
}

// The message say "hi" must appear as "say ""hi"";" with the field's closing semicolon inside the
// quotes. The grid's <Color= markup must not reach the file.
TEST_F(RequestBook, ExportWritesTheRowsWithQuotesDoubled) {
    grant({"Sales"});
    TzubOrder* r = request("R1", "add", 0x400, "");
    r->message = QStringLiteral("say \"hi\"");
    auto view = open();
    const QString path = accounts.env.dir.filePath("book.csv");
    // The hook answers with a path in the environment's directory, so no dialog opens. It refers
    // to a local of this test, so the earlier hook is put back right after the export.
    const rt::SaveDialogHook before =
        rt::setSaveDialogHook([&](const rt::SaveDialogRequest& req) {
            EXPECT_TRUE(req.fileName.startsWith("REQUEST BOOK-"));
            return path;
        });
    view->btnExportClick();
    rt::setSaveDialogHook(before);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("\"say \"\"hi\"\";\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("<Color=")) << text.toStdString();
}

}  // namespace
