// The dealing desk's manual trades: what the list keeps and passes on, what the entry sends
// for a manual trade, a cross trade and a booking, the monitor's alerts and filters, and the
// manual trade route.

#include "EntryRefusal.h"
#include "ErrorStr.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2ManualTradeRouteFrm.h"
#include "Kx2SEHKManualTradeFrm.h"
#include "ManuTradeMon.h"
#include "OrderEnvironment.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "RegisteredFrames.h"
#include "SEHKManuControl.h"
#include "SEHKManualTradeEntry.h"
#include "SEHKManuList.h"
#include "SymbolHistoryEdit.h"
#include "exchOrder.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a trade with enough filled in to be listed and booked. Unless exchNo is given, the
// exchange-order number is "M" plus the trade number, so "2" gets "M2" and a lookup by the wrong
// one of the two numbers shows up. The defaults, side 0 and status 3, are what the booking tests
// rely on for a buy that can be booked.
std::unique_ptr<TzubTrade> trade(const char* no, int type, int side = 0, int status = 3,
                                 const char* exchNo = nullptr) {
    auto t = std::make_unique<TzubTrade>();
    t->tradeNo = QString::fromLatin1(no);
    t->exchNo = exchNo ? QString::fromLatin1(exchNo) : QStringLiteral("M") + t->tradeNo;
    t->tradeType = type;
    t->side = side;
    t->status = status;
    t->symbol = QStringLiteral("00005");
    t->fillPrice = 50.25;
    t->fillQty = 400;
    t->setBrokerId(QStringLiteral("1234"));
    return t;
}

// Fixture that stands in for the surroundings of the desk: it installs its own order list, answers
// dialogs without showing them, and records alerts, actions and sent orders. The tests then
// compare whole logs, so an extra or repeated event fails as surely as a missing one.
class ManualTradeDesk : public ::testing::Test {
protected:
    ManualTradeDesk() {
        // The instance is a plain pointer to a member of this fixture, so the destructor has to
        // clear it before the member goes.
        TZUBOrderList::setInstance(&orders);
        env.session->grant({"ORDManuTr"});
        // Each dialog's text is logged and `answer` is returned at once, so a test can read what
        // was asked and choose the reply beforehand without a box waiting for input.
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return answer;
        });
        alerts = TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::MANUALTRADEALERT,
            [this](TObjectRef e, TObjectRef) {
                // Anything on the channel that is not a dispatch item is ignored. A zero value is
                // logged as raised and a non-zero one as cleared, so trade 30 gives "30+" and then
                // "30-".
                if (const TDispatchItem* item = e.as<TDispatchItem>())
                    alertLog << item->text + (item->value ? "-" : "+");
            },
            this);
    }
    // The order matters: the alert listener goes first, so closing the view adds nothing to the
    // log, and the dialog hook and order list go last, so they are still in place while the
    // working view is torn down.
    ~ManualTradeDesk() override {
        alerts.reset();
        TKx2SEHKManualTradeFrm::ResetWorking();
        rt::setDialogHook(previousHook);
        TZUBOrderList::setInstance(nullptr);
    }
    // The working view, with its sends caught.
    TKx2SEHKManualTradeFrm* open() {
        // The prototype is a temporary, and only the view that Clone returns is used. Tests never
        // delete that pointer; ResetWorking in the destructor deals with it.
        auto* view = static_cast<TKx2SEHKManualTradeFrm*>(TKx2SEHKManualTradeFrm().Clone());
        view->Entry()->OnPlaceOrder = [this](void*, TzubOrder* o) {
            // A copy is kept because the test reads the order after the call has returned. It is
            // recorded before placeResult is returned, so `placed` counts refused attempts as well
            // as accepted ones.
            auto copy = std::make_unique<TzubOrder>();
            copy->assign(*o);
            placed.push_back(std::move(copy));
            return placeResult;
        };
        view->Entry()->OnPlaceCrossOrders = [this](void*, TzubOrder* b, TzubOrder* s) {
            // The buy leg is stored first, so placed[0] is the buy and placed[1] the sell when a
            // cross trade is checked.
            for (TzubOrder* o : {b, s}) {
                auto copy = std::make_unique<TzubOrder>();
                copy->assign(*o);
                placed.push_back(std::move(copy));
            }
            return true;
        };
        view->Monitor()->OnManualTradeAction = [this](TzubTrade* t, int action) {
            // Logged as trade number and action code, so action 1 on trade 30 reads "30:1".
            actions << QStringLiteral("%1:%2").arg(t->tradeNo).arg(action);
        };
        return view;
    }
    // A trade as the order list announces it on ALLTRADE.
    void announce(TZUBSEHKManuList* list, TzubTrade* t) { list->ReceiveManuTrade(t, list); }
    // Sets the five typed fields only; trade type, side and the cross trade box stay as they were.
    // The text is set directly and not typed, so checks made on key presses do not run here.
    void fill(TKx2SEHKManualTradeEntryFrm* e, const char* account, const char* price,
              const char* qty, const char* broker) {
        e->eAccount->setText(QString::fromLatin1(account));
        e->eSymbol->setSymbol(QStringLiteral("00005"));
        e->ePrice->setText(QString::fromLatin1(price));
        e->eQuantity->setText(QString::fromLatin1(qty));
        e->eCounterBroker->setText(QString::fromLatin1(broker));
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList orders;
    QStringList messages, alertLog, actions;
    // Questions are answered Yes unless a test changes this.
    int answer = rt::mrYes;
    bool placeResult = true;
    std::vector<std::unique_ptr<TzubOrder>> placed;
    rt::DialogHook previousHook;
    TNotifyHandle alerts;
};

}  // namespace

TEST_F(ManualTradeDesk, KeepsManualTradesOnceAndPassesEveryRecordOn) {
    TZUBSEHKManuList list;
    QStringList heard;
    // The callback is registered under `this` as its key, and the same key removes it at the end.
    // It refers to `heard`, which is declared after the list and so destroyed before it.
    list.RegisterCallback(
        [&](TObjectRef e, TObjectRef) {
            if (TzubTrade* t = AsAnyTrade(e))
                heard << QStringLiteral("T") + t->tradeNo;
            else if (TexchOrder* x = AsExchOnly(e))
                heard << QStringLiteral("E") + x->orderNo;
        },
        this);
    auto plain = trade("1", 0);
    auto manual = trade("2", 2);
    // Emptied so that the later check for "SEHK" proves the list fills in the exchange itself.
    manual->exchange.clear();
    announce(&list, plain.get());
    announce(&list, manual.get());
    manual->fillQty = 900;
    announce(&list, manual.get());
    // The type 0 trade is passed on but not kept, and the repeated trade 2 is passed on twice
    // while still counting as one entry.
    EXPECT_EQ(heard, QStringList({"T1", "T2", "T2"}));
    ASSERT_EQ(list.getTradeCount(), 1);
    EXPECT_EQ(list.getTradeByTradeNum("2")->fillQty, 900) << "the second arrival's fields win";
    EXPECT_EQ(list.getTradeByTradeNum("2")->exchange, "SEHK");
    EXPECT_EQ(list.getTradeByTradeNum("1"), nullptr);
    // With one trade kept only index 0 is valid; an index past the end gives null.
    EXPECT_EQ(list.getTradeByIndex(1), nullptr);

    // Exchange orders: kept when manual, or when a kept manual trade names them by their
    // exchange-order number; an order on the channel is neither kept nor passed on.
    struct Case {
        const char* exchNo;
        int type;
        bool kept;
    } cases[] = {{"M2", 0, true}, {"X9", 0, false}, {"2", 0, false}, {"X8", 4, true}};
    // "M2" is kept through trade 2, whose exchange-order number it is. "2" matches only that
    // trade's own number, which does not count, and "X9" matches nothing. "X8" is kept for its own
    // type 4, with no trade behind it.
    for (const Case& c : cases) {
        TexchOrder e;
        e.orderNo = QString::fromLatin1(c.exchNo);
        e.tradeType = c.type;
        list.ReceiveManuTrade(&e, &list);
        EXPECT_EQ(list.getExchByTradeNum(e.orderNo) != nullptr, c.kept) << c.exchNo;
    }
    TzubOrder order;
    order.orderNo = QStringLiteral("Z1");
    // A manual type would be enough to keep an exchange order, so the refusal below must come from
    // what the object is. The cast hands it over as a TexchOrder pointer, so the list cannot go by
    // the pointer's type.
    order.tradeType = 2;
    heard.clear();
    list.ReceiveManuTrade(static_cast<TexchOrder*>(&order), &list);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(list.getExchByTradeNum("Z1"), nullptr);
    list.RemoveCallback(this);
}

TEST_F(ManualTradeDesk, AeRowsMergeAndOnlyRecordsOfTheirKindAreTaken) {
    TAEZUBSEHKManuList list;
    auto row = std::make_unique<TzubSEHKManuTrade>();
    row->tradeNo = QStringLiteral("7");
    row->tradeType = 1;
    // The list takes ownership of the row, so `row` is null from here on and the second arrival
    // needs an object of its own.
    list.OnManualTrade(std::move(row));
    auto again = std::make_unique<TzubSEHKManuTrade>();
    again->tradeNo = QStringLiteral("7");
    again->tradeType = 1;
    again->fillQty = 33;
    list.OnManualTrade(std::move(again));
    // This order must be dropped: the count of one at the end comes from the exchange order that
    // follows.
    list.OnManualSubOrder(std::make_unique<TzubOrder>());
    auto exch = std::make_unique<TexchOrder>();
    exch->orderNo = QStringLiteral("M7");
    list.OnManualSubOrder(std::move(exch));
    EXPECT_EQ(list.getTradeCount(), 1);
    EXPECT_EQ(list.getTradeByTradeNum("7")->fillQty, 33);
    EXPECT_EQ(list.getExchCount(), 1);
}

TEST_F(ManualTradeDesk, SelectingATradeLoadsABookingOnlyForAnUnbookedCompletedBuy) {
    TKx2SEHKManualTradeFrm* view = open();
    TZUBSEHKManuList* list = view->List();
    auto sell = trade("5020", 2, 1);
    auto buy = trade("5021", 2, 0);
    // The exchange-order number "E19" is the link: the exchange order added below carries the same
    // number.
    auto booked = trade("5019", 2, 0, 3, "E19");
    // The booked one: its exchange order belongs to an order of the list.
    auto bookedExch = std::make_unique<TexchOrder>();
    bookedExch->orderNo = QStringLiteral("E19");
    // Only the exchange order is added, not an order O1. Its order number is what makes trade 5019
    // count as booked.
    bookedExch->zubOrderNo = QStringLiteral("O1");
    // Added before the trades are announced, so the booking is already known when 5019 arrives.
    // The alert log at the end shows that 5019 never raised an alert.
    orders.AddExchOrder(std::move(bookedExch));
    for (TzubTrade* t : {sell.get(), buy.get(), booked.get()})
        announce(list, t);

    TManuTradeMon* mon = view->Monitor();
    TKx2SEHKManualTradeEntryFrm* entry = view->Entry();
    // Rows are looked up by trade number because new trades go on top and shift the earlier ones
    // down.
    mon->NodeSelected(mon->RowOf("5021"));
    // The reference is "BK:", the trade number and a full stop, so 5021 gives "BK:5021.". The
    // trade number box, in contrast, shows the exchange-order number "M5021".
    EXPECT_EQ(entry->BookingReference(), "BK:5021.");
    EXPECT_EQ(entry->bSubmit->text(), "Booking");
    EXPECT_EQ(entry->eTradeNum->text(), "M5021");
    // In a booking the price is fixed by the trade, while the account is still for the dealer to
    // fill in.
    EXPECT_FALSE(entry->ePrice->isEnabled());
    EXPECT_TRUE(entry->eAccount->isEnabled());
    EXPECT_EQ(entry->lBuySellSide->text(), "BUY");

    mon->NodeSelected(mon->RowOf("5019"));
    EXPECT_EQ(mon->StatusText(), "This trade has been booked");
    EXPECT_TRUE(entry->BookingReference().isEmpty());
    // Moving on to a sell has to remove what the earlier rows left: the status text of 5019 and
    // the booking state of 5021, including the button's caption.
    mon->NodeSelected(mon->RowOf("5020"));
    EXPECT_TRUE(mon->StatusText().isEmpty());
    EXPECT_TRUE(entry->BookingReference().isEmpty());
    EXPECT_EQ(entry->bSubmit->text(), "Submit");

    // Booking it sends the BUY with the trade's reference, and clears the trade's alert.
    mon->NodeSelected(mon->RowOf("5021"));
    entry->eAccount->setText(QStringLiteral("C100"));
    // Checked before the press, so that the later check shows the booking cleared the alert and
    // not that there was none.
    ASSERT_TRUE(mon->IsPending("5021"));
    entry->bSubmitClick();
    ASSERT_EQ(placed.size(), 1u);
    const TzubOrder& o = *placed[0];
    EXPECT_EQ(o.userRef, "BK:5021.");
    EXPECT_EQ(o.side, 0);
    EXPECT_EQ(o.account, "C100");
    // Masking and comparing with the full mask requires both bits, 0x40000 and 0x20000, and allows
    // others. Testing the masked value for non-zero would pass with one bit alone.
    EXPECT_EQ(quint32(o.instruction) & 0x60000u, 0x60000u);
    EXPECT_TRUE(o.flags2 & 0x20000);
    EXPECT_FALSE(mon->IsPending("5021"));
    // The whole log is compared: neither the sell nor the booked trade alerted, and selecting 5021
    // twice did not raise its alert again.
    EXPECT_EQ(alertLog, QStringList({"5021+", "5021-"}));
}

TEST_F(ManualTradeDesk, OneAlertPerUnbookedBuyHoweverOftenItChanges) {
    TKx2SEHKManualTradeFrm* view = open();
    TZUBSEHKManuList* list = view->List();
    auto buy = trade("30", 2, 0);
    auto sell = trade("31", 2, 1);
    // Three rounds give six arrivals but a single alert, for the buy; the sell raises none.
    for (int i = 0; i < 3; ++i) {
        announce(list, buy.get());
        announce(list, sell.get());
    }
    EXPECT_EQ(alertLog, QStringList({"30+"}));
    // Rejecting asks first; a No keeps the alert and sends nothing.
    TManuTradeMon* mon = view->Monitor();
    mon->NodeSelected(mon->RowOf("30"));
    answer = rt::mrNo;
    mon->FRejectClick();
    EXPECT_TRUE(actions.isEmpty());
    answer = rt::mrYes;
    mon->FRejectClick();
    // The No sent nothing, so the only entry comes from the second press.
    EXPECT_EQ(actions, QStringList({"30:1"}));
    EXPECT_EQ(alertLog, QStringList({"30+", "30-"}));
    // The entitlement is asked again at the press.
    auto plain = std::make_unique<FakeSessionModel>();
    // This session replaces the one holding ORDManuTr, the entitlement the view requires, while
    // the view is already open.
    plain->grant({"SEHKTrade"});
    TKx2BaseSessionModel::SetInstance(std::move(plain));
    // The two earlier confirmations are dropped, so the single message counted below belongs to
    // the refused press.
    messages.clear();
    mon->FRejectClick();
    // `answer` is still Yes, so a mere confirmation question would have let a second action
    // through. The unchanged count shows the press stopped at the entitlement.
    EXPECT_EQ(actions.size(), 1);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ManualTradeDesk, OddLotFilterAndTheRowsButtonsComeBack) {
    TKx2SEHKManualTradeFrm* view = open();
    TZUBSEHKManuList* list = view->List();
    auto odd = trade("40", 1, 1);
    auto manual = trade("41", 2, 1);
    announce(list, odd.get());
    announce(list, manual.get());
    TManuTradeMon* mon = view->Monitor();
    // Row 0 holds the titles, so two trades make three rows.
    EXPECT_EQ(mon->TradeView->RowCount(), 3);
    mon->rbOddLot->click();
    ASSERT_EQ(mon->TradeView->RowCount(), 2);
    EXPECT_EQ(mon->TradeView->Cells(0, 1), "40");
    // New live trades add no rows while Odd Lot is shown.
    auto later = trade("42", 1, 1);
    announce(list, later.get());
    EXPECT_EQ(mon->TradeView->RowCount(), 2);
    mon->rbManual->click();
    // Title row plus trades 40, 41 and 42: the odd lots are listed in this view too, and the trade
    // that arrived meanwhile was kept and now appears.
    EXPECT_EQ(mon->TradeView->RowCount(), 4);
    // A row without a trade disables the actions; a trade's row enables them again.
    mon->NodeSelected(0);
    // Row 0 is the title row, so there is no trade to act on.
    EXPECT_FALSE(mon->FReject->isEnabled());
    mon->NodeSelected(1);
    EXPECT_TRUE(mon->FReject->isEnabled());
    // A new trade goes on top; the highlight stays on the chosen trade.
    ASSERT_TRUE(mon->TradeView->SelectCell(0, mon->RowOf("41")));
    // Trade 43 enters at row 1 and pushes 41 down by one. Had the highlight kept its row number,
    // it would now be on another trade and a reject would hit the wrong one.
    auto newest = trade("43", 2, 1);
    announce(list, newest.get());
    EXPECT_EQ(mon->RowOf("43"), 1);
    EXPECT_EQ(mon->TradeView->Row(), mon->RowOf("41"));
    ASSERT_NE(mon->GetSelectedTrade(), nullptr);
    EXPECT_EQ(mon->GetSelectedTrade()->tradeNo, "41");
}

TEST_F(ManualTradeDesk, LayoutKeepsColumnsAndAddsTheBcanColumnToAnOldOne) {
    TKx2SEHKManualTradeFrm* view = open();
    TManuTradeMon* mon = view->Monitor();
    // Each line is a key and a value. In TradeVw the columns are separated by "%&%" and each has a
    // field, a title and a width between backquotes, so the first is RSymbol, titled SYMBOL, 90
    // wide.
    mon->SetLayout(QStringLiteral(
        "rg_tradeType=Odd Lot\nTradeVw=RSymbol`SYMBOL`90%&%ROrder_No`TRADE_NUM`120%&%"));
    EXPECT_EQ(mon->Fields(), QStringList({"RSymbol", "ROrder_No", "RBCANReportStatus"}));
    EXPECT_EQ(mon->TradeView->ColWidths(0), 90);
    // The added column starts at its own width, widened only as far as its title needs in
    // the machine's font.
    const QFont titleFont = mon->TradeView->CellFont(2, 0);
    // Measured at run time because fonts differ between machines. If title and insets come to 120
    // the column stays at 150; if they come to 170 it must be 170.
    const int titleNeeds =
        mon->TradeView->TextWidth(QStringLiteral("BCAN_REPORT_STATUS"), &titleFont) +
        2 * rt::TStringGrid::kTextInset;
    EXPECT_EQ(mon->TradeView->ColWidths(2), qMax(150, titleNeeds));
    EXPECT_EQ(mon->TradeView->Cells(2, 0), "BCAN_REPORT_STATUS");
    EXPECT_TRUE(mon->rbOddLot->isChecked());
    // What the view saves comes back whole.
    const QByteArray saved = view->GetLayoutData();
    // Switches the filter away from Odd Lot first, so the checks below can pass only if the saved
    // data really restores it.
    mon->SetLayout(QStringLiteral("rg_tradeType=All\n"));
    view->SetLayoutData(saved);
    EXPECT_EQ(mon->Fields(), QStringList({"RSymbol", "ROrder_No", "RBCANReportStatus"}));
    EXPECT_TRUE(mon->rbOddLot->isChecked());
}

TEST_F(ManualTradeDesk, EntryChecksInOrderAndKeepsARefusedTrade) {
    TKx2SEHKManualTradeFrm* view = open();
    TKx2SEHKManualTradeEntryFrm* e = view->Entry();
    struct Case {
        const char *price, *qty, *broker, *message;
    } cases[] = {
        {"0", "100", "", "Price missing"},
        {"abc", "100", "1234", "Price missing"},
        {"10", "0", "", "Quantity missing"},
        {"10", "100", "", "Broker ID missing"},
        // Digits past what a quantity holds: refused, never capped to the largest one.
        {"10", "999999999999", "1234", "Invalid Quantity"},
    };
    // Several cases have more than one field wrong, which fixes the order: price, then quantity,
    // then broker. With price "0" and no broker only the price is reported, and exactly one
    // message shows that checking stops at the first fault.
    for (const Case& c : cases) {
        messages.clear();
        fill(e, "C1", c.price, c.qty, c.broker);
        e->bSubmitClick();
        ASSERT_EQ(messages.size(), 1) << c.price << c.qty;
        // Only the end of the text is compared, so the dialog may put something in front of it.
        EXPECT_TRUE(messages.first().endsWith(QLatin1String(c.message)))
            << c.price << c.qty << " " << messages.first().toStdString();
        EXPECT_TRUE(placed.empty());
    }
    // A refused order keeps what was typed.
    placeResult = false;
    fill(e, "C1", "10.5", "100", "1234");
    e->bSubmitClick();
    // The hook records the order before refusing it, so this one is the refused attempt.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(e->ePrice->text(), "10.5");
    placeResult = true;
    // Pressed again without refilling: the second order can go only because the refused entry kept
    // its fields. Once accepted, the entry is emptied.
    e->bSubmitClick();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_TRUE(e->ePrice->text().isEmpty());
    const TzubOrder& o = *placed[1];
    // No side was chosen, so a plain manual trade goes out as a sell.
    EXPECT_EQ(o.side, 1);
    // An exact comparison, unlike the mask used for a booking: the value must be 0xa0040, that is
    // 0x80000, 0x20000 and 0x40, with no other bit set.
    EXPECT_EQ(quint32(o.instruction), 0xa0000u | 0x40u);
    EXPECT_EQ(o.counterParty(), "1234");
    EXPECT_EQ(o.tradeType, 2);
    EXPECT_EQ(o.exchange, "SEHK");
    // A leading zero of a broker number goes at once.
    e->eCounterBroker->setText(QStringLiteral("0"));
    EXPECT_TRUE(e->eCounterBroker->text().isEmpty());
    // The rule also holds for text set by code, not only for typed keys.
    e->eCounterBroker->setText(QStringLiteral("0123"));
    EXPECT_EQ(e->eCounterBroker->text(), "123");
}

TEST_F(ManualTradeDesk, OverseaNeedsASideAndLateTradeLocksTheBypass) {
    TKx2SEHKManualTradeFrm* view = open();
    TKx2SEHKManualTradeEntryFrm* e = view->Entry();
    fill(e, "C1", "10", "100", "");
    e->eType->setCurrentIndex(4);
    // The handler is called directly after the index is set, so the fields that depend on the type
    // are brought up to date before the press.
    e->TradeTypeChanged();
    e->bSubmitClick();
    // The broker was left empty and yet the missing side is the only complaint; once a side is
    // chosen the same entry goes through, so this type does not ask for a broker.
    EXPECT_EQ(messages, QStringList({TErrorStr::getErrorString(10)}));
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(e->ePrice->text(), "10") << "the entry stays as it was";
    e->cmbOrderSide->setCurrentIndex(0);
    e->bSubmitClick();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->side, 0);
    EXPECT_EQ(placed[0]->tradeType, 4);

    // The accepted order emptied the entry, so the fields are filled again.
    fill(e, "C1", "10", "100", "1234");
    e->eType->setCurrentIndex(3);  // Late Trade
    e->TradeTypeChanged();
    EXPECT_TRUE(e->cbChecking->isChecked());
    EXPECT_FALSE(e->cbChecking->isEnabled());
    e->bSubmitClick();
    ASSERT_EQ(placed.size(), 2u);
    // Late Trade is sent as type 3 with this flag set; the locked box alone would not show that
    // the flag went out.
    EXPECT_TRUE(placed[1]->flags2 & 0x40000);
    EXPECT_EQ(placed[1]->tradeType, 3);
    EXPECT_TRUE(placed[1]->instruction & 0x40);
}

TEST_F(ManualTradeDesk, PreopenBookingOffersPreopenOrLateTrade) {
    TKx2SEHKManualTradeFrm* view = open();
    auto preopen = trade("60", 3, 0);
    announce(view->List(), preopen.get());
    TManuTradeMon* mon = view->Monitor();
    mon->NodeSelected(mon->RowOf("60"));
    TKx2SEHKManualTradeEntryFrm* e = view->Entry();
    // An assertion, because the item checks that follow read both entries by index.
    ASSERT_EQ(e->eType->count(), 2);
    EXPECT_EQ(e->eType->itemText(0), "Preopen");
    EXPECT_EQ(e->eType->itemText(1), "Late Trade");
    EXPECT_TRUE(e->eType->isEnabled());
    // A booking of this kind has a two-item list, so Late Trade is at index 1 here and not at 3 as
    // in the full list. Only the account is typed as well; the rest of the booking comes from the
    // trade.
    e->eType->setCurrentIndex(1);
    e->eAccount->setText(QStringLiteral("C100"));
    e->bSubmitClick();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->tradeType, 3);
    // The trade itself arrived as type 3 and Late Trade also sends 3, so the type cannot show that
    // the choice was taken. The flag does.
    EXPECT_TRUE(placed[0]->flags2 & 0x40000);
    EXPECT_EQ(placed[0]->userRef, "BK:60.");
}

TEST_F(ManualTradeDesk, CrossTradeSendsTwoLegsUnderOneReference) {
    TKx2SEHKManualTradeFrm* view = open();
    TKx2SEHKManualTradeEntryFrm* e = view->Entry();
    ASSERT_FALSE(e->AutoCrossTrade);
    // Without AutoCrossTrade the box only drops the broker: one SELL goes.
    fill(e, "S1", "10", "100", "1234");
    e->chkCrossTrade->click();
    EXPECT_TRUE(e->eCounterBroker->text().isEmpty());
    EXPECT_FALSE(e->eCounterBroker->isEnabled());
    // The broker check does not apply while the box is ticked: the order goes out with no
    // counterparty instead of being refused.
    e->bSubmitClick();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->side, 1);
    EXPECT_TRUE(placed[0]->counterParty().isEmpty());

    // Starts the record afresh so that the two legs are at 0 and 1.
    placed.clear();
    // Set before the box is clicked, because the click is what relabels the account field for two
    // accounts.
    e->AutoCrossTrade = true;
    fill(e, "S1", "10", "3000", "");
    e->chkCrossTrade->click();
    EXPECT_EQ(e->lAccount->text(), "Sell Account");
    e->bSubmitClick();
    // The press with no buy account sends neither leg: after the next one `placed` holds exactly
    // two orders.
    EXPECT_EQ(messages.last(), "Buy order account missing");
    e->eAccountBuy->setText(QStringLiteral("B1"));
    e->bSubmitClick();
    ASSERT_EQ(placed.size(), 2u);
    const TzubOrder& buy = *placed[0];
    const TzubOrder& sell = *placed[1];
    EXPECT_EQ(buy.account, "B1");
    EXPECT_EQ(sell.account, "S1");
    // Both values are exact: the buy has 0x40000 and 0x20000, the sell 0x80000 and 0x20. The sell
    // leg therefore differs from the plain manual sell, which carries 0x20000 and 0x40.
    EXPECT_EQ(quint32(buy.instruction), 0x60000u);
    EXPECT_EQ(quint32(sell.instruction), 0x80020u);
    // Checked first, because two empty references would also compare equal below.
    EXPECT_FALSE(buy.ExtraAttr("CrossRef").isEmpty());
    EXPECT_EQ(buy.ExtraAttr("CrossRef"), sell.ExtraAttr("CrossRef"));
    EXPECT_EQ(buy.ExtraAttr("CrossOwner"), "U1");
    // Each leg names the other side's account: the buy carries the seller's S1 and the sell
    // carries the buyer's B1.
    EXPECT_EQ(buy.ExtraAttr("SACCT"), "S1");
    EXPECT_EQ(sell.ExtraAttr("BACCT"), "B1");
    EXPECT_EQ(buy.qty, 3000.0);
}

// The entry's symbol, price and quantity are the tickets' own entry controls: typed as a
// dealer types them, "5" is the stock 00005, "1,000" is 1000, and a key the field cannot
// take is refused where it is typed.
TEST_F(ManualTradeDesk, EntryFieldsReadWhatTheDealerTypesAsTheTicketsDo) {
    TKx2SEHKManualTradeFrm* view = open();
    TKx2SEHKManualTradeEntryFrm* e = view->Entry();
    view->show();
    fill(e, "C1", "10.5", "", "1234");
    // fill() has already put 00005 in, so it is emptied; otherwise the final symbol check would
    // pass without "5" ever being completed.
    e->eSymbol->setSymbol(QString());
    kx2test::typeKeys(e->eSymbol->lineEdit(), QStringLiteral("5"));
    QTest::keyClick(e->eSymbol->lineEdit(), Qt::Key_Tab);
    // Runs the leaving step outright, so the completion of "5" to 00005 does not depend on the Tab
    // key having moved the focus.
    e->eSymbol->DoExit();
    kx2test::typeKeys(e->eQuantity, QStringLiteral("1,000"));
    EXPECT_FALSE(EntryRefusal::LastRefusal(e->eQuantity).isEmpty()) << "the comma is refused";
    EXPECT_EQ(e->eQuantity->text(), "1000");
    // Setting the text skips the key check that refused the comma, so this time the submit itself
    // has to read "1,000" as 1000.
    e->eQuantity->setText(QStringLiteral("1,000"));
    e->bSubmitClick();
    ASSERT_EQ(placed.size(), 1u) << messages.join(" / ").toStdString();
    EXPECT_EQ(placed[0]->symbol, "00005");
    EXPECT_EQ(placed[0]->qty, 1000.0);
    EXPECT_EQ(placed[0]->price, 10.5);
    // With KX2_RENDER_DIR set, the entry as drawn, to be looked at.
    if (const QString dir = qEnvironmentVariable("KX2_RENDER_DIR"); !dir.isEmpty())
        view->grab().save(dir + QStringLiteral("/manual-trade-entry.png"));
    kx2test::typeKeys(e->ePrice, QStringLiteral("1x"));
    EXPECT_EQ(e->ePrice->text(), "1");
    EXPECT_TRUE(EntryRefusal::LastRefusal(e->ePrice).contains(QLatin1String("\"x\"")));
}

TEST_F(ManualTradeDesk, RouteLoadsACopyAndClosesOnlyWhenTheChangeWent) {
    // CreateView returns a raw pointer, and the test takes ownership of it.
    std::unique_ptr<TKx2ManualTradeRouteFrm> empty(TKx2ManualTradeRouteFrm::CreateView());
    empty->SetParams({});
    EXPECT_TRUE(empty->FEntry->eAccount->text().isEmpty());
    EXPECT_EQ(empty->FEntry->RoutedOrder(), nullptr);
    // In the route window the clear button asks for the window to close, even with no order
    // loaded.
    empty->FEntry->bClearClick();
    EXPECT_TRUE(empty->ClosePending);

    auto listed = std::make_unique<TzubOrder>();
    listed->zubOrderNo = QStringLiteral("O9");
    listed->account = QStringLiteral("C9");
    listed->symbol = QStringLiteral("00005");
    listed->price = 50;
    listed->qty = 4000;
    // Taken before the move, since `listed` is null afterwards. The assertion below confirms that
    // the list holds this very object, which gives the later pointer comparison its meaning.
    TzubOrder* record = listed.get();
    orders.AddOrder(std::move(listed));
    ASSERT_EQ(orders.getOrderByOrderNum("O9"), record);

    std::unique_ptr<TKx2ManualTradeRouteFrm> route(TKx2ManualTradeRouteFrm::CreateView());
    int changes = 0;
    bool result = false;
    route->OnChangeOrder = [&](void*, TzubOrder* o) {
        ++changes;
        // The entry must hand over an order of its own: writing the new price into the listed
        // record would show a change that might yet be refused.
        EXPECT_NE(o, record);
        EXPECT_EQ(o->price, 51.5);
        return result;
    };
    // An unknown number is reported, and the same window can still load a valid one afterwards.
    route->SetParams({QStringLiteral("OrderNum=NOPE")});
    EXPECT_EQ(messages.last(), "Order NOPE not found");
    route->SetParams({QStringLiteral("OrderNum=O9")});
    TKx2SEHKManualTradeEntryFrm* e = route->FEntry;
    EXPECT_EQ(e->eAccount->text(), "C9");
    // Account and quantity are locked for a routed order, while the price stays open to change.
    EXPECT_FALSE(e->eAccount->isEnabled());
    EXPECT_FALSE(e->eQuantity->isEnabled());
    EXPECT_TRUE(e->ePrice->isEnabled());
    // The window is never shown, so isVisible() would be false for any child. isVisibleTo asks
    // whether the box would appear if the entry were shown.
    EXPECT_FALSE(e->chkCrossTrade->isVisibleTo(e));
    e->ePrice->setText(QStringLiteral("51.5"));
    e->eCounterBroker->setText(QStringLiteral("2288"));
    e->bSubmitClick();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(route->ClosePending) << "a refused change leaves the window open";
    // 51.5 was sent and refused, so the record must still read 50.
    EXPECT_EQ(record->price, 50) << "the list's record is not written";
    result = true;
    e->bSubmitClick();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(route->ClosePending);
}

TEST_F(ManualTradeDesk, RegisteredForTheDeskAndAeButNeverInIMode) {
    TKx2SEHKManualTradeFrm proto;
    EXPECT_EQ(proto.GetFrameName(), "ManualTrade");
    EXPECT_EQ(proto.GetFrameCategory(), 8);
    EXPECT_EQ(proto.GetRequireEntitlement(), "ORDManuTr");
    struct Case {
        int mode;
        bool offered;
    } cases[] = {{0, true}, {2, true}, {1, false}};
    // Mode 1 comes last and the profile is shared by the whole process, so the mode is set back to
    // 0 after the loop; otherwise later checks and tests would run in mode 1.
    for (const Case& c : cases) {
        TKx2ApplicationProfile::GetInstance().Mode = c.mode;
        EXPECT_EQ(proto.GetIsVisible(), c.offered) << c.mode;
    }
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    TKx2ManualTradeRouteFrm route;
    EXPECT_FALSE(route.GetIsMenuOffered());
    EXPECT_FALSE(route.GetFrameLayout());
    EXPECT_TRUE(route.GetIsDialog());
    EXPECT_EQ(route.GetFrameName(), "Manual Trade Route");
    // The order menu's route and the Dealing menu find both by these names.
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // The two names are spelled differently, one with spaces and one without, and the lookups use
    // them exactly as the frames report them.
    EXPECT_NE(registry.GetFunctionByFrameName(QStringLiteral("Manual Trade Route")), nullptr);
    EXPECT_NE(registry.GetFunctionByFrameName(QStringLiteral("ManualTrade")), nullptr);
}

TEST_F(ManualTradeDesk, EveryCellTextFitsItsColumn) {
    TKx2SEHKManualTradeFrm* view = open();
    auto big = trade("5021", 3, 0);
    big->fillPrice = 12345.678;
    // Close to the largest 32-bit signed value, 2147483647, so the quantity column is tried with
    // ten digits.
    big->fillQty = 2100000000;
    big->exeTime = QStringLiteral("09:30:15");
    big->principal = 11;
    big->shortSell = 3;
    announce(view->List(), big.get());
    view->resize(951, 580);
    view->show();
    const QImage image = view->grab().toImage();
    if (qEnvironmentVariableIsSet("KX2_SAVE_RENDER"))
        image.save(qEnvironmentVariable("KX2_SAVE_RENDER"));
    rt::TStringGrid* grid = view->Monitor()->TradeView;
    // Row 0 is measured in this bold font because bold text is wider; with the ordinary font a
    // title that is cut off could still pass.
    QFont title(QStringLiteral("Arial"), 9);
    title.setBold(true);
    for (int col = 0; col < grid->ColCount(); ++col)
        for (int row = 0; row < grid->RowCount(); ++row) {
            const QFont* font = row == 0 ? &title : nullptr;
            // The inset counts on both sides, so a text of 80 needs 80 plus two insets. A
            // non-fatal check is used so that one run names each cell that does not fit.
            EXPECT_LE(
                grid->TextWidth(grid->Cells(col, row), font) + 2 * rt::TStringGrid::kTextInset,
                grid->ColWidths(col))
                << grid->Cells(col, 0).toStdString() << " row " << row << ": "
                << grid->Cells(col, row).toStdString();
        }
}

// In Chinese the entry's choices read Chinese and still send their codes; a layout saved
// there names the English choice, so it comes back whichever language reads it.
TEST_F(ManualTradeDesk, ChoicesReadChineseAndTheLayoutKeepsTheirEnglishNames) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    // Loaded before the view is opened, so the entry is built with the Chinese texts.
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 3076));
    TKx2SEHKManualTradeFrm* view = open();
    TKx2SEHKManualTradeEntryFrm* e = view->Entry();
    const struct {
        TManualValueSelect* box;
        int value;
        const char* shown;
        const char* stored;
    } cases[] = {{e->eShortSell, 3, "Cover Short Sell", "eShortSell=Cover Short Sell"},
                 {e->eSettlement, 11, "Buy In", "eSettlement=Buy In"},
                 {e->ePrincipal, 12, "House", "ePrincipal=House"},
                 {e->eType, 4, "Oversea", "eType=Oversea"}};
    // All four values are set before the layout is taken, so one saved layout serves the checks
    // here and the reload below.
    for (const auto& c : cases)
        c.box->SetValue(c.value);
    const QString layout = e->GetLayout();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.box->Value(), c.value);
        // Needed beside the next check: if the module gave the English text back unchanged,
        // comparing with moduleText alone would still pass.
        EXPECT_NE(c.box->currentText(), QLatin1String(c.shown));
        EXPECT_EQ(c.box->currentText(), rt::moduleText(QLatin1String(c.shown)));
        // Compares whole lines, so a stored value that merely begins with the expected text does
        // not count.
        EXPECT_TRUE(layout.split(u'\n').contains(QLatin1String(c.stored))) << layout.toStdString();
    }
    // The entry below must be built in English, and the loaded module would otherwise carry over
    // into later tests.
    rt::resetResourceModule();
    TKx2SEHKManualTradeEntryFrm english;
    english.SetLayout(layout);
    EXPECT_EQ(english.eShortSell->Value(), 3);
    EXPECT_EQ(english.eSettlement->Value(), 11);
    EXPECT_EQ(english.ePrincipal->Value(), 12);
    EXPECT_EQ(english.eType->currentText(), "Oversea");
}
