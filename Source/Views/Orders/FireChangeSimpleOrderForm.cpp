/*
 * Changes an order through the simple entry ticket, embedded in a dialog and locked for changes.
 * LoadOrder copies the order into FOrder and fills the ticket; the submit key or side button leads
 * to SubmitChange, which writes the entered quantity and prices into FOrder and passes it to
 * OnChangeOrder. MakeForOrder puts the steps in the order they need: good-till allowed first, then
 * the load, then the mode and the handler. The dialog closes after a submit whatever the answer.
 */
#include "FireChangeSimpleOrderForm.h"

#include "EntryRefusal.h"
#include "EntrySettings.h"
#include "KX2ComboBox.h"
#include "KX2SimpleEntryView.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "OrderFlagBits.h"
#include "SymbolHistoryEdit.h"
#include "rtAction.h"
#include "subMgr.h"
#include "zubOrder.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

TChangeSimpleOrderForm::TChangeSimpleOrderForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ChangeSimpleOrderForm"));
    setWindowTitle(QStringLiteral("ChangeSimpleOrderForm"));
    FormCreate();
}

// Lets go of the submit action even if the dialog is destroyed while it is still active.
TChangeSimpleOrderForm::~TChangeSimpleOrderForm() {
    SavePopupFrmPosition(this, 0);
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, false);
}

void TChangeSimpleOrderForm::FormCreate() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlEntryFrm = new QFrame(this);
    pnlEntryFrm->setObjectName(QStringLiteral("pnlEntryFrm"));
    outer->addWidget(pnlEntryFrm);
    auto* inner = new QVBoxLayout(pnlEntryFrm);
    inner->setContentsMargins(0, 0, 0, 0);
    FTicket = new TKx2SimpleEntryFrm(pnlEntryFrm);
    inner->addWidget(FTicket);
    resize(320, 285);
    ResetPopupFrmPosition(this, 0);
    FTicket->BuildLayout(FTicket->pnlLayout);
    FTicket->InitEntry();
    FLoadedQty = 0;
    // An empty order stands in until LoadOrder, so the submit handler can read its side.
    FOrder = std::make_unique<TzubOrder>();
    FUseOutQty = EntrySettings::clientAppOn(QStringLiteral("ChangeOrdUseOutQty"));
    FTicket->LockForChange();
    FTicket->OnPlaceOrder = [this](QObject*, TzubOrder* built) { return SubmitChange(built); };
    FTicket->HoldPlaceBinding = true;
    // Its key presses the ticket's side button, so the change runs through its checks.
    keySubmitChangeAction =
        OrderEntryShared::MakeSubmitChangeAction(this, [this] { HandleSubmitChangeOrder(); });
}

TChangeSimpleOrderForm* TChangeSimpleOrderForm::MakeForOrder(const TzubOrder& order, int focusField,
                                                             bool modal, QWidget* parent,
                                                             TOrderEvent change) {
    auto* form = new TChangeSimpleOrderForm(parent);
    form->resize(320, 285);
    // Comes before the load, so the ticket already accepts good-till when the order's validity is
    // filled in.
    form->AllowGTCForOrder(order);
    form->LoadOrder(order, focusField);
    form->SetModalMode(modal);
    // A handler given by the caller replaces the order service altogether, including the held
    // check.
    form->OnChangeOrder = change ? std::move(change) : [](QObject* sender, TzubOrder* o) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && !EntryRefusal::StopIfHeld(sender) && service->ChangeOrder(sender, o);
    };
    return form;
}

void TChangeSimpleOrderForm::AllowGTCForOrder(const TzubOrder& order) {
    if (quint32(order.instruction) & OrderFlags::GoodTill)
        FTicket->SetAllowGTC(true);
}

void TChangeSimpleOrderForm::LoadOrder(const TzubOrder& order, int focusField) {
    FFocusField = focusField;
    FOrder->assign(order);
    // FOrder is filled first because the ticket is loaded from that copy, not from the caller's
    // order.
    FTicket->FixedAccount = order.account;
    FTicket->CopyOrder(FOrder.get(), true);
    // Without the contract's static data the copy leaves the ticket empty: the order's own
    // symbol, prices, type and validity still go in, so the change can be made.
    if (FTicket->edSymbol->currentText().trimmed() != order.symbol) {
        FTicket->LoadOrderFields(order);
        // The locked exchange box still names the order's market.
        FTicket->cbExchange->setEditText(order.exchange);
    }
    if (FUseOutQty) {
        // The full quantity is kept aside because FOrder and the ticket now carry just the
        // remaining part.
        FLoadedQty = order.qty;
        FOrder->qty = order.GetRemainingQty();
        FTicket->SetQuantity(FOrder->qty);
    } else {
        FTicket->SetQuantity(order.qty);
    }
    // Cleared first, so good-till figures from an order loaded earlier cannot reach this one.
    FGTC = {};
    if ((quint32(order.instruction) & OrderFlags::GoodTill) && !order.gtcOriginal.isEmpty())
        FGTC = OrderEntryShared::TGoodTillInfo::Read(order.gtcOriginal, order.qty);
    FTicket->ShowSideButton(order.side);
}

// Hides the dialog before the handler runs. Without a built order or a handler it answers false
// and still closes.
bool TChangeSimpleOrderForm::SubmitChange(TzubOrder* built) {
    hide();
    bool answer = false;
    if (built && OnChangeOrder) {
        double quantity = built->qty;
        if (FUseOutQty) {
            // The filled part stays: what the user entered is what remains outstanding.
            FOrder->qty = FLoadedQty;
            // FOrder is back at its full quantity before its remainder is asked for. Loaded 1000,
            // remaining 400 and entered 300 give 300 - 400 + 1000 = 900.
            quantity = built->qty - FOrder->GetRemainingQty() + FLoadedQty;
        }
        // The good-till entries are rewritten from the full quantity worked out above, not from
        // the figure typed in.
        if ((quint32(built->instruction) & OrderFlags::GoodTill) && !built->gtcOriginal.isEmpty())
            built->gtcOriginal = FGTC.Rewritten(quantity);
        FOrder->qty = quantity;
        FOrder->price = built->price;
        FOrder->price1 = built->price1;
        FOrder->gtcOriginal = built->gtcOriginal;
        answer = OnChangeOrder(this, FOrder.get());
    }
    close();
    return answer;
}

// Side 1 submits as a sell; other values submit as a buy.
void TChangeSimpleOrderForm::HandleSubmitChangeOrder() {
    FTicket->SubmitMode(FOrder->side == 1 ? 1 : 0);
}

void TChangeSimpleOrderForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The field was noted by LoadOrder, which runs before the dialog is shown.
    FTicket->FocusField(FFocusField);
}

void TChangeSimpleOrderForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Ties the submit key to the active window, so an inactive change dialog does not keep it.
    if (event->type() == QEvent::ActivationChange)
        OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, isActiveWindow());
}
