/*
 * Lets the user change or cancel one working futures order through an embedded futures ticket.
 * MakeForOrder builds the dialog, loads the order and wires the callbacks; ShowForOrder also shows
 * it, either as a blocking modal run or as a modeless window registered under its order number. A
 * submit comes back from the ticket through OnPlaceOrder to DoChangeOrder, a cancel through
 * OnCancelOrder to DoCancelOrder, and both end the dialog when the handler reports success. The
 * submit shortcut action follows the activation of the window.
 */
#include "ChangeFutureOrderForm.h"

#include "EntryRefusal.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2FutureEntryView.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "zubOrder.h"

#include "rtAction.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Modeless dialogs by order number. A QPointer turns null when its dialog is destroyed, and a
// number that is not listed yields null too, so one null test in ShowForOrder covers both cases.
QHash<QString, QPointer<TChangeFutureOrderForm>>& openDialogs() {
    static QHash<QString, QPointer<TChangeFutureOrderForm>> dialogs;
    return dialogs;
}

}  // namespace

TChangeFutureOrderForm::TChangeFutureOrderForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ChangeFutureOrderForm"));
    setWindowTitle(MarketViewSupport::caption("Change Order"));
    setWindowFlags((windowFlags() | Qt::Dialog) & ~(Qt::WindowMinimizeButtonHint |
                                                   Qt::WindowMaximizeButtonHint));
    resize(370, 253);

    FMyChangeView = new TKx2FutureEntryFrm(this);
    FMyChangeView->setObjectName(QStringLiteral("FMyChangeView"));
    FMyChangeView->LoadSettings();
    FMyChangeView->LoadColors();
    FMyChangeView->LoadFonts();
    // The lambda reaches the dialog's OnCancelOrder through DoCancelOrder at the moment of the
    // cancel, so that handler may be assigned after construction.
    FMyChangeView->OnCancelOrder = [this](QObject* sender, TzubOrder* order) {
        return DoCancelOrder(sender, order);
    };
    FMyChangeView->ClearAfterSubmit = false;
    FMyChangeView->ClearOnSuccessOnly = false;
    FMyChangeView->InChangeDialog = true;

    // The bottom panel stays hidden: cancelling goes through the ticket's own button.
    pnlRemainQty = new QWidget(this);
    pnlRemainQty->setObjectName(QStringLiteral("pnlRemainQty"));
    pnlRemainQty->setFixedHeight(25);
    lbRemainQty = new QLabel(MarketViewSupport::caption("Remaining Qty"), pnlRemainQty);
    lbRemainQty->setObjectName(QStringLiteral("lbRemainQty"));
    edRemainQty = new QLineEdit(pnlRemainQty);
    edRemainQty->setObjectName(QStringLiteral("edRemainQty"));
    edRemainQty->setEnabled(false);
    bCancel = new QPushButton(MarketViewSupport::caption("Cancel Order"), pnlRemainQty);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    QObject::connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout(pnlRemainQty);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(lbRemainQty);
    bottom->addWidget(edRemainQty);
    bottom->addWidget(bCancel);
    lbRemainQty->hide();
    edRemainQty->hide();
    bCancel->hide();
    pnlRemainQty->hide();

    keySubmitChangeAction =
        OrderEntryShared::MakeSubmitChangeAction(this, [this] { HandleSubmitChangeOrder(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(FMyChangeView, 1);
    column->addWidget(pnlRemainQty);
}

// A dialog can be destroyed while it is still the active window, so the shortcut action is let go
// here as well as in changeEvent.
TChangeFutureOrderForm::~TChangeFutureOrderForm() {
    FormDeactivate();
}

// LoadOrder runs before OnPlaceOrder is set, so the ticket holds its order before it can submit
// one. The dialog is returned unshown and belongs to the parent, or to the caller when the parent
// is null. Each default handler looks the service up at the time of the call and returns false
// when there is none.
TChangeFutureOrderForm* TChangeFutureOrderForm::MakeForOrder(const TzubOrder& order,
                                                             int focusField, bool modal,
                                                             QWidget* parent, TOrderEvent change,
                                                             TOrderEvent cancel) {
    auto* form = new TChangeFutureOrderForm(parent);
    if (!modal)
        form->setWindowTitle(MarketViewSupport::caption("Change Order?"));
    form->LoadOrder(order, focusField);
    form->OnCancelOrder = cancel ? std::move(cancel) : [](QObject* sender, TzubOrder* o) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->ConfirmCancelOrder(sender, o);
    };
    form->SetModalMode(modal);
    form->FMyChangeView->OnPlaceOrder = [form](QObject* sender, TzubOrder* o) {
        return form->DoChangeOrder(sender, o);
    };
    // EntryRefusal is asked before the service, so a held entry stops the change here; the default
    // cancel above has no such test.
    form->OnChangeOrder = change ? std::move(change) : [](QObject* sender, TzubOrder* o) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && !EntryRefusal::StopIfHeld(sender) && service->ChangeOrder(sender, o);
    };
    return form;
}

TChangeFutureOrderForm* TChangeFutureOrderForm::ShowForOrder(const TzubOrder& order, bool modal,
                                                             int focusField, TOrderEvent change,
                                                             TOrderEvent cancel) {
    if (!modal) {
        // An open dialog is raised as it stands: the focus field and the events of this second
        // call are not applied to it.
        if (TChangeFutureOrderForm* open = openDialogs().value(order.zubOrderNo)) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* form = MakeForOrder(order, focusField, modal, nullptr, std::move(change),
                              std::move(cancel));
    // exec() blocks until the dialog ends and the dialog is then deleted at once, so the caller
    // gets null rather than a pointer to a freed object.
    if (modal) {
        form->exec();
        delete form;
        return nullptr;
    }
    form->setWindowTitle(QStringLiteral("%1 - %2").arg(form->windowTitle(), order.zubOrderNo));
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The number is copied because the caller's order may be gone by the time the dialog is
    // destroyed and its entry is removed.
    const QString number = order.zubOrderNo;
    openDialogs().insert(number, form);
    QObject::connect(form, &QObject::destroyed, [number] { openDialogs().remove(number); });
    form->show();
    return form;
}

void TChangeFutureOrderForm::LoadOrder(const TzubOrder& order, int focusField) {
    // The good-till figures are taken from the order as loaded; DoChangeOrder combines them with
    // the new quantity.
    if ((quint32(order.instruction) & OrderFlags::GoodTill) && !order.gtcOriginal.isEmpty()) {
        const auto info = OrderEntryShared::TGoodTillInfo::Read(order.gtcOriginal, order.qty);
        FGTCDate = info.date;
        FGTCPrice = info.price;
        FGTCTotalQty = info.total;
        FGTCDoneQty = info.done;
        FGTCValue5 = info.last;
    }
    FFocusField = focusField;
    FMyChangeView->LoadOrder(order);
    const QRect bounds = FMyChangeView->GetDefaultBounds();
    // The larger height wins, so the ticket's layout is not squeezed: bounds of 253 against a hint
    // of 270 give 270.
    resize(bounds.width(), std::max(bounds.height(), FMyChangeView->sizeHint().height()));
}

void TChangeFutureOrderForm::SetModalMode(bool modal) {
    FModalMode = modal;
    if (!modal) {
        lbRemainQty->hide();
        edRemainQty->hide();
    }
}

// The order stays owned by the ticket, so callers must not delete it; the pointer is null while
// the ticket holds none.
TzubOrder* TChangeFutureOrderForm::GetChangeOrder() const {
    return FMyChangeView->HeldOrder.get();
}

// Both arguments are ignored, as the order sent is the one the ticket builds. CalcPriceByStop runs
// before GetChangedOrder, so that a price it works out can be part of that order.
bool TChangeFutureOrderForm::DoChangeOrder(QObject* sender, TzubOrder* order) {
    Q_UNUSED(sender);
    Q_UNUSED(order);
    FMyChangeView->CalcPriceByStop();
    TzubOrder* changed = FMyChangeView->GetChangedOrder();
    if (!OnChangeOrder || !changed)
        return false;
    if ((quint32(changed->instruction) & OrderFlags::GoodTill) && !changed->gtcOriginal.isEmpty())
        changed->gtcOriginal = OrderEntryShared::TGoodTillInfo{FGTCDate, FGTCPrice, FGTCTotalQty,
                                                               FGTCDoneQty, FGTCValue5}
                                   .Rewritten(changed->qty);
    // A change the service did not send (a declined confirmation, a failed check) keeps the
    // dialog and the user's input, modal or not.
    const bool sent = OnChangeOrder(this, changed);
    // accept() ends the exec() loop. close() lets a dialog with WA_DeleteOnClose free itself,
    // which Qt defers to the event loop, so the return below still runs on a live object.
    if (sent) {
        if (FModalMode)
            accept();
        else
            close();
    }
    return sent;
}

bool TChangeFutureOrderForm::DoCancelOrder(QObject* sender, TzubOrder* order) {
    Q_UNUSED(sender);
    const bool sent = OnCancelOrder && OnCancelOrder(this, order);
    if (sent) {
        if (FModalMode)
            reject();
        else
            close();
    }
    return sent;
}

// Index 0 is the price and 1 the quantity; another value leaves the focus alone. A field that is
// not visible yet is skipped, which is why LoadOrder just stores the index and showEvent applies
// it.
void TChangeFutureOrderForm::FocusField(int index) {
    QWidget* target = nullptr;
    if (index == 0)
        target = FMyChangeView->editPrice;
    else if (index == 1)
        target = FMyChangeView->editQty;
    if (!target || !target->isEnabled() || !target->isVisible())
        return;
    target->setFocus();
    if (index == 0 && FMyChangeView->editPrice->Edit())
        FMyChangeView->editPrice->Edit()->selectAll();
    if (index == 1 && FMyChangeView->editQty->Edit())
        FMyChangeView->editQty->Edit()->selectAll();
}

void TChangeFutureOrderForm::HandleSubmitChangeOrder() {
    FMyChangeView->SubmitShownSide();
    if (FModalMode && isVisible())
        done(QDialog::Accepted);
}

void TChangeFutureOrderForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FocusField(FFocusField);
}

// ActivationChange arrives on gaining and on losing activation alike, so isActiveWindow() decides
// which of the two it was.
void TChangeFutureOrderForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}

void TChangeFutureOrderForm::FormActivate() {
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, true);
}

void TChangeFutureOrderForm::FormDeactivate() {
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, false);
}
