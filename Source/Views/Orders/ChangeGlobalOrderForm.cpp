/*
 * Runs two dialogs that change a live order, one around the global ticket and one around the group
 * ticket; the second can cancel the order as well. In both, MakeForOrder builds the dialog, opens
 * the ticket for the conditions an order may carry, loads the order and sets the handlers. The
 * ticket's OnPlaceOrder leads to SubmitChange, which works out the quantity to send, updates the
 * good-till list and calls OnChangeOrder; the dialog closes when that returns true. SubmitChange
 * calculates from FOrderCopy and the figures saved by LoadOrder, so loading must come first.
 */
#include "ChangeGlobalOrderForm.h"
#include "EntryRefusal.h"
#include "FennickSet.h"
#include "EntrySettings.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GroupEntryFrm.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "zubOrder.h"
#include "Formatter.h"
#include "FrameKx2Base.h"

#include "rtAction.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// True for a setting whose trimmed value begins with Y in either case, such as "Yes" or " y"; an
// empty value counts as no.
bool chYes(const char* key) {
    const QString v = TKx2ApplicationProfile::GetInstance()
                          .getValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key))
                          .trimmed();
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

// The pattern asks for at most seven decimals and no thousands separator. The result is put into a
// comma separated list, where a comma inside a number would split it into two fields.
QString chNumber(double value) {
    return rt::FormatFloat(QStringLiteral("0.#######"), value);
}

bool chHeld(const char* code) {
    return MarketViewSupport::entitled(QString::fromLatin1(code));
}

}  // namespace

TChangeGlobalOrderForm::TChangeGlobalOrderForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ChangeGlobalOrderEntry"));
    setWindowTitle(MarketViewSupport::caption("Change Order?"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGlobalOrderEntry = new TKx2GlobalOrderEntryFrm(this);
    FGlobalOrderEntry->LoadSettings();
    // The ticket wears the scheme as an open ticket does, in its active look.
    FGlobalOrderEntry->LoadColors();
    FGlobalOrderEntry->SetActiveLook(true);
    layout->addWidget(FGlobalOrderEntry);
    FGlobalOrderEntry->LoadMarketOptions();
    keySubmitChangeAction =
        OrderEntryShared::MakeSubmitChangeAction(this, [this] { HandleSubmitChangeOrder(); });
    FOrderCopy = std::make_unique<TzubOrder>();
    // These settings are read once per dialog. LoadOrder and SubmitChange must agree on
    // FUseOutQty, because the first shows the remaining quantity and the second converts it back.
    FUseOutQty = chYes("ChangeOrdUseOutQty");
    FShowRefID = chYes("ChangeOrdShowRefID");
    FReserveQty = chYes("ChangeOrderReserveQty");
    // The reference shows only where the desk wants it changed.
    if (!FShowRefID)
        for (QWidget* w : {static_cast<QWidget*>(FGlobalOrderEntry->lblRefID),
                           static_cast<QWidget*>(FGlobalOrderEntry->edtRefID),
                           static_cast<QWidget*>(FGlobalOrderEntry->cbRefID)})
            w->hide();
    FGlobalOrderEntry->ClearAfterSubmit = false;
    FGlobalOrderEntry->OnPlaceOrder = [this](QObject*, TzubOrder* order) {
        return SubmitChange(order);
    };
    // The ticket's Clear leaves the dialog.
    disconnect(FGlobalOrderEntry->btnClear, nullptr, FGlobalOrderEntry, nullptr);
    // With the button's connections to the ticket cut just above, a click rejects the dialog
    // without also running the ticket's own handling.
    connect(FGlobalOrderEntry->btnClear, &QPushButton::clicked, this, &QDialog::reject);
}

TChangeGlobalOrderForm::~TChangeGlobalOrderForm() {
    FormDeactivate();
}

// ApplyOrderOptions comes before LoadOrder, so the order's condition types are open when the
// ticket is filled. The handler is set last, and until then SubmitChange returns false. The
// default handler also returns false when there is no service or EntryRefusal stops the entry.
TChangeGlobalOrderForm* TChangeGlobalOrderForm::MakeForOrder(const TzubOrder& order,
                                                             int focusField, bool modal,
                                                             QWidget* parent, TOrderEvent change) {
    auto* form = new TChangeGlobalOrderForm(parent);
    form->FModal = modal;
    form->ApplyOrderOptions(order);
    form->LoadOrder(order, focusField);
    form->OnChangeOrder = change ? std::move(change) : [](QObject* sender, TzubOrder* o) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && !EntryRefusal::StopIfHeld(sender) && service->ChangeOrder(sender, o);
    };
    return form;
}

void TChangeGlobalOrderForm::SetMOStopLimit(bool on) {
    FGlobalOrderEntry->MOStopLimit = on;
}

// A condition type is opened when the order carries it or the user is entitled to it, and the
// matching codes go to the ticket as widened entitlements. A good-till order, for example, adds
// the three good-till codes even for a user who holds none of them, and one such type is enough to
// enable the condition types.
void TChangeGlobalOrderForm::ApplyOrderOptions(const TzubOrder& order) {
    // The order keeps the condition types it was placed with, even where the user could not
    // choose them today; the market's own flags still decide what the list offers.
    const quint32 f40 = quint32(order.instruction), f489 = quint32(order.flags1),
                  f490 = quint32(order.flags2);
    QStringList widened;
    const bool goodTill = (f40 & OrderFlags::GoodTill) || chHeld("OEGoodtillWeek") ||
                          chHeld("OEGoodtillDate") || chHeld("OEGoodtillCancel");
    if (goodTill)
        widened << QStringLiteral("OEGoodtillWeek") << QStringLiteral("OEGoodtillDate")
                << QStringLiteral("OEGoodtillCancel");
    // The flag alone does not qualify: the algo command must also contain both "MO:" and "Level",
    // compared with case.
    const bool iows = ((f489 & OrderFlags::ConditionText) &&
                       order.algoCommand().contains(QLatin1String("MO:")) &&
                       order.algoCommand().contains(QLatin1String("Level"))) ||
                      chHeld("OEIOWS");
    if (iows)
        widened << QStringLiteral("OEIOWS");
    const bool moc = (f490 & OrderFlags::MarketOnClose) || chHeld("OEMarketOnClose");
    if (moc)
        widened << QStringLiteral("OEMarketOnClose");
    const bool moo = (f490 & OrderFlags::MarketOnOpen) || chHeld("OEMarketOnOpen");
    if (moo)
        widened << QStringLiteral("OEMarketOnOpen");
    FGlobalOrderEntry->FWidenedEntitlements = widened;
    FGlobalOrderEntry->SetConditionTypesEnabled(moo || goodTill || iows || moc);
}

// Fills the ticket and keeps what SubmitChange needs later. With FUseOutQty the copy is lowered to
// the remainder and the ticket loads the copy, so 1000 placed with 600 remaining shows 600. The
// good-till figures further down still start from the full quantity, as they read the order passed
// in and not the copy.
void TChangeGlobalOrderForm::LoadOrder(const TzubOrder& order, int focusField) {
    // Where the reserve quantity setting is on, that field takes the focus whatever the caller
    // asked for; showEvent maps 2 to it.
    FFocusField = FReserveQty ? 2 : focusField;
    FOrderCopy->assign(order);
    if (FUseOutQty) {
        FOrigQty = FOrderCopy->qty;
        FOrderCopy->qty = order.GetRemainingQty();
        FGlobalOrderEntry->LoadOrderForChange(*FOrderCopy, focusField);
    } else {
        FGlobalOrderEntry->LoadOrderForChange(order, focusField);
    }
    if (FReserveQty) {
        FGlobalOrderEntry->ArrangeControls(true);
        FGlobalOrderEntry->cbResQty->setChecked(true);
    }
    TKx2GlobalOrderEntryFrm* t = FGlobalOrderEntry;
    // A spread market order is changed by its price.
    if ((quint32(order.instruction) & 0x1Fu) == 1u &&
        order.ExtraAttr(QStringLiteral("SMO")) == QLatin1String("1") && t->cbPrice->isChecked()) {
        // The test above reads the low five bits of the instruction as one number, so 0x21 matches
        // and 0x03 does not. The field is enabled explicitly, as the price is what the user is to
        // edit.
        t->cbPrice->setChecked(false);
        t->edtPrice->setEnabled(true);
    }
    // Cleared first, so that figures of an earlier load do not stay behind for an order without a
    // good-till list.
    FGTCText.clear();
    FGTCValue = FGTCTotalQty = FGTCDoneQty = FGTCValue5 = 0;
    if ((quint32(order.instruction) & OrderFlags::GoodTill) && !order.gtcOriginal.isEmpty()) {
        const QStringList f = order.gtcOriginal;
        FGTCText = f.value(0).trimmed();
        rt::TryStrToFloat(f.value(1), FGTCValue);
        int total = 0;
        // A total that is missing or not a whole number falls back to the order's quantity.
        FGTCTotalQty = f.size() >= 3 && rt::TryStrToInt(f.value(2), total) ? total : order.qty;
        double done = 0;
        // A done quantity that is missing or unreadable is derived: 5000 in total with 1000 in
        // this order gives 4000. A readable one is cut to a whole number, so 250.7 becomes 250.
        FGTCDoneQty = f.size() >= 4 && rt::TryStrToFloat(f.value(3), done) ? std::trunc(done)
                                                                           : FGTCTotalQty - order.qty;
        rt::TryStrToFloat(f.value(4), FGTCValue5);
    }
    // Worked out while the order is at hand and applied in showEvent.
    FQueued = order.status == 1 && order.CalculateQueuQty() > 0;
    // The order's investor id stays chosen, listed for the account or not.
    const QString ccog = order.GetCCOGInvestorID();
    QComboBox* ids = t->cmbCCOGInvestorID;
    // Without an id the first entry is chosen, or -1 in an empty list. An id that is not listed is
    // inserted at the top, since otherwise the box would show another investor for this order.
    if (ccog.isEmpty()) {
        ids->setCurrentIndex(ids->count() ? 0 : -1);
    } else if (const int at = ids->findText(ccog); at >= 0) {
        ids->setCurrentIndex(at);
    } else {
        ids->insertItem(0, ccog);
        ids->setCurrentIndex(0);
    }
    // Sessions and fractional trade stay as placed.
    t->FTradingSessionCheck->setEnabled(false);
    t->FTradingSessionCombo->setEnabled(false);
    t->FFractionalCheck->setEnabled(false);
    t->FFractionalModeCombo->setEnabled(false);
    t->FFractionalAmountEdit->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(t->FFractionalAmountEdit),
                       static_cast<QWidget*>(t->FFractionalAmountLabel),
                       static_cast<QWidget*>(t->Image1)})
        if (w)
            w->hide();
    if (!t->cbGTC->isChecked())
        t->ApplyConditionLocks(false, false, QString());
    // isHidden() is asked rather than isVisible(), because MakeForOrder loads the order before the
    // dialog is shown, and until then isVisible() is false for the child widgets.
    if (!t->cmbStopOrdType->isHidden())
        t->cmbStopOrdType->setEnabled(false);
}

// Adjusts the ticket's order in place and hands it on. The quantity is converted first, because
// the good-till total below is calculated from the result.
bool TChangeGlobalOrderForm::SubmitChange(TzubOrder* order) {
    if (!order || !OnChangeOrder)
        return false;
    if (FUseOutQty) {
        // LoadOrder lowered the copy's quantity, so it is restored before GetRemainingQty is
        // asked. The full quantity then moves by as much as the user changed the remainder: 1000
        // placed, 600 remaining and 500 entered gives 500 - 600 + 1000 = 900.
        FOrderCopy->qty = FOrigQty;
        order->qty = order->qty - FOrderCopy->GetRemainingQty() + FOrigQty;
    }
    // The new total is the done quantity plus the new order quantity, so 4000 done and 900 now
    // gives 4900. The other four fields go back with the values read at load.
    if ((quint32(order->instruction) & OrderFlags::GoodTill) && !order->gtcOriginal.isEmpty())
        order->gtcOriginal = rt::splitCommaText(
            QStringLiteral("%1,%2,%3,%4,%5")
                .arg(FGTCText, chNumber(FGTCValue), chNumber(FGTCDoneQty + order->qty),
                     chNumber(FGTCDoneQty), chNumber(FGTCValue5)));
    // The order keeps its "Original": changed again, it comes back to this dialog.
    const bool sent = OnChangeOrder(this, order);
    // Nothing sent (a declined confirmation, a refused check): the user keeps the dialog.
    if (sent)
        accept();
    return sent;
}

void TChangeGlobalOrderForm::HandleSubmitChangeOrder() {
    FGlobalOrderEntry->btnSubmitClick();
}

void TChangeGlobalOrderForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, isActiveWindow());
}

void TChangeGlobalOrderForm::FormActivate() {
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, true);
}

void TChangeGlobalOrderForm::FormDeactivate() {
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, false);
}

// Just the key code is compared, so Escape with a modifier held closes the dialog too. A key that
// a child widget handles itself does not arrive here.
void TChangeGlobalOrderForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TChangeGlobalOrderForm::showEvent(QShowEvent* event) {
    const QRect bounds = FGlobalOrderEntry->GetDefaultBounds();
    // Empty default bounds leave the dialog at the size it has.
    if (bounds.width() > 0 && bounds.height() > 0)
        resize(bounds.width() + 18, bounds.height());
    QDialog::showEvent(event);
    TKx2GlobalOrderEntryFrm* t = FGlobalOrderEntry;
    // ShortCutOfTag may be unset, so it is tested before the call. It is given the action's Tag
    // written as text.
    if (FModal && TQuantityRules::ShortCutOfTag)
        keySubmitChangeAction->SetShortCut(
            TQuantityRules::ShortCutOfTag(QString::number(keySubmitChangeAction->Tag)));
    // Focus code 2 is the reserve quantity, 1 the quantity, and another value the price. The casts
    // give the three edit types one common pointer type.
    QLineEdit* target = FFocusField == 2   ? static_cast<QLineEdit*>(t->edtResQty)
                        : FFocusField == 1 ? static_cast<QLineEdit*>(t->edtQty)
                                           : static_cast<QLineEdit*>(t->edtPrice);
    if (target->isEnabled() && !target->isHidden()) {
        target->setFocus();
        target->selectAll();
    }
    // A queued order's time to send may have passed already: it is changed as it stands.
    if (FQueued) {
        t->dtpTimeToSentDate->setEnabled(false);
        t->dtpTimeToSendTime->setEnabled(false);
        // With both fields locked the user could not correct a time that fails the check, so the
        // check goes off together with them.
        t->FCheckTimeToSend = false;
    }
}

// --- group ---

TChangeGroupOrderForm::TChangeGroupOrderForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ChangeGroupOrderForm"));
    // The controller names a non-modal dialog after its order.
    setWindowTitle(MarketViewSupport::caption("Change Order"));
    setWindowFlags((windowFlags() | Qt::Dialog) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FGroupEntry = new TKx2GroupEntryFrm(this);
    FGroupEntry->setObjectName(QStringLiteral("FMyView"));
    FGroupEntry->LoadSettings();
    FGroupEntry->LoadColors();
    layout->addWidget(FGroupEntry, 1);
    pnlRemainQty = new QWidget(this);
    pnlRemainQty->setObjectName(QStringLiteral("pnlRemainQty"));
    pnlRemainQty->setFixedHeight(25);
    lbRemainQty = new QLabel(MarketViewSupport::caption("Remaining Qty"), pnlRemainQty);
    lbRemainQty->setObjectName(QStringLiteral("lbRemainQty"));
    lbRemainQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lbRemainQty->font();
    bold.setBold(true);
    lbRemainQty->setFont(bold);
    edRemainQty = new QLineEdit(pnlRemainQty);
    edRemainQty->setObjectName(QStringLiteral("edRemainQty"));
    edRemainQty->setEnabled(false);
    edRemainQty->setAlignment(Qt::AlignRight);
    bCancel = new QPushButton(MarketViewSupport::caption("Cancel Order"), pnlRemainQty);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setFont(bold);
    auto* row = new QHBoxLayout(pnlRemainQty);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(lbRemainQty, 1);
    row->addWidget(edRemainQty);
    row->addWidget(bCancel);
    layout->addWidget(pnlRemainQty);
    connect(bCancel, &QPushButton::clicked, this, &TChangeGroupOrderForm::btnCancelOrderClick);
    keySubmitChangeAction =
        OrderEntryShared::MakeSubmitChangeAction(this, [this] { HandleSubmitChangeOrder(); });
    FOrderCopy = std::make_unique<TzubOrder>();
    FGroupEntry->OnPlaceOrder = [this](QObject*, TzubOrder* order) { return SubmitChange(order); };
    // Both settings are read once here, so the quantity LoadOrder shows and the one SubmitChange
    // calculates follow the same rule.
    FUseOutQty = EntrySettings::clientAppOn(QStringLiteral("ChangeOrdUseOutQty"));
    FShowRemainQty = EntrySettings::clientAppOn(QStringLiteral("showRemainingQty"));
    lbRemainQty->setVisible(FShowRemainQty);
    edRemainQty->setVisible(FShowRemainQty);
    // The bottom row adds its fixed height of 25, giving 350 instead of 325; LoadOrder sets the
    // height anew.
    resize(435, 325 + (FShowRemainQty ? pnlRemainQty->height() : 0));
}

TChangeGroupOrderForm::~TChangeGroupOrderForm() {
    FormDeactivate();
}

// PrepareChangeMode must come before LoadOrder, which selects pages and fills controls that it
// enables. SetModalMode follows the load and hides the remaining quantity of a modeless dialog.
// The last resize changes the width and keeps the height LoadOrder chose.
TChangeGroupOrderForm* TChangeGroupOrderForm::MakeForOrder(const TzubOrder& order, int focusField,
                                                           bool modal, QWidget* parent,
                                                           TOrderEvent change, TOrderEvent cancel) {
    auto* form = new TChangeGroupOrderForm(parent);
    form->PrepareChangeMode();
    form->LoadOrder(order, focusField);
    form->OnCancelOrder = cancel ? std::move(cancel) : [](QObject* sender, TzubOrder* o) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->ConfirmCancelOrder(sender, o);
    };
    form->SetModalMode(modal);
    form->OnChangeOrder = change ? std::move(change) : [](QObject* sender, TzubOrder* o) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && !EntryRefusal::StopIfHeld(sender) && service->ChangeOrder(sender, o);
    };
    if (!modal)
        form->resize(441, form->height());
    return form;
}

// Opens the schedule page, the time to send and the good-till choices whatever the ticket's
// settings allowed, so that an order placed with them can be shown and changed.
void TChangeGroupOrderForm::PrepareChangeMode() {
    TKx2GroupEntryFrm* g = FGroupEntry;
    g->SelectionPageControl->setTabVisible(2, true);
    g->SelectionPageControl->setTabEnabled(2, true);
    g->ScheduleTabSheet->setEnabled(true);
    g->SetTimeToSendEnabled(true);
    g->AllowGTW = g->AllowGTD = g->AllowGTC = true;
    g->SetGoodTillEnabled(true);
}

void TChangeGroupOrderForm::SetModalMode(bool modal) {
    FModal = modal;
    if (!modal) {
        lbRemainQty->hide();
        edRemainQty->hide();
    }
}

void TChangeGroupOrderForm::LoadOrder(const TzubOrder& order, int focusField) {
    FOrderCopy->assign(order);
    FGroupEntry->LoadOrderForChange(order, focusField);
    TKx2GroupEntryFrm* g = FGroupEntry;
    // The full quantity is saved before the copy is lowered, as SubmitChange needs both. With 1000
    // loaded and 600 remaining the field shows 600, and an entry of 500 is sent as 1000 - (600 -
    // 500) = 900.
    if (FUseOutQty) {
        FLoadedQty = order.qty;
        FOrderCopy->qty = order.GetRemainingQty();
        // The quantity is clamped before it is narrowed to int for the edit field.
        g->QuantityEditM->SetValue(int(OrderEntryShared::ClampEditQuantity(FOrderCopy->qty)));
    } else {
        g->QuantityEditM->SetValue(int(OrderEntryShared::ClampEditQuantity(order.qty)));
    }
    if (!edRemainQty->isHidden())
        edRemainQty->setText(TFormatter::FormatFloatAligned(order.GetRemainingQty()));
    ApplyAlgoEntries(order);
    // Reset for each load, so that an order that is not good-till does not keep the figures of an
    // earlier one.
    FGTC = {};
    FGTCOrderQty = 0;
    // SubmitChange takes a good-till quantity as entered, without adding a filled part. The field
    // must therefore show the full quantity even with FUseOutQty, which replaces the remainder set
    // above. FGTCOrderQty keeps the starting quantity for the new total.
    if (quint32(order.instruction) & OrderFlags::GoodTill) {
        FGTCOrderQty = order.qty;
        FGTC = OrderEntryShared::TGoodTillInfo::Read(order.gtcOriginal, order.qty);
        // A good-till order shows its own quantity, also where the remainder is changed.
        g->QuantityEditM->SetValue(int(OrderEntryShared::ClampEditQuantity(order.qty)));
    }
    // The dialog wears the side of the order, as its ticket does.
    const QString scheme = OrderEntryShared::SchemeName();
    // Side 1 is a sell, and another value is treated as a buy.
    const bool sell = order.side == 1;
    const rt::TColor side =
        OrderEntryShared::SchemeColour(scheme, sell ? "coSellColorBground" : "coBuyColorBground",
                                       sell ? g->SellColor : g->BuyColor);
    if (sell)
        g->SetSellColor(side);
    else
        g->SetBuyColor(side);
    // The neutral colour gets the side's colour too, so the ticket looks the same when it is in
    // neither the buy nor the sell state.
    g->SetNeutralColor(side);
    TFrameKx2Base::applyBackColor(this, side);
    // The cancel button always shows, so its row does too.
    pnlRemainQty->setVisible(!edRemainQty->isHidden() || !bCancel->isHidden());
    resize(width(), pnlRemainQty->isHidden() ? 335 : 355);
    FFocusField = focusField;
}

// Reads the entries of the algo command back into the ticket's controls. Later steps override the
// page picked by earlier ones: an activation moves from the stop page to the schedule, the
// stop-limit flag moves back to the stop page, and a VWAP or TWAP entry at last leaves one page
// visible.
void TChangeGroupOrderForm::ApplyAlgoEntries(const TzubOrder& order) {
    using OrderEntryShared::TGroupAlgoEntries;
    const TGroupAlgoEntries e = TGroupAlgoEntries::Read(order.algoCommand());
    TKx2GroupEntryFrm* g = FGroupEntry;
    QTabWidget* pages = g->SelectionPageControl;
    pages->setCurrentIndex(0);
    double number = 0;
    int whole = 0;
    // EXEDOWN is read when EXEUP is empty. The stop page opens for a trigger text that is not a
    // number as well, but the price field is then left as it is.
    QString trigger = e.Value(QStringLiteral("EXEUP"));
    if (trigger.isEmpty())
        trigger = e.Value(QStringLiteral("EXEDOWN"));
    if (!trigger.isEmpty()) {
        pages->setCurrentWidget(g->StopTabSheet);
        g->StopCheckBox->setChecked(true);
        g->TrailStopCheckBox->setEnabled(false);
        g->TypeComboBox->setEnabled(false);
        if (rt::TryStrToFloat(trigger, number))
            g->StopPriceEdit->SetValue(number);
    }
    // A missing or unreadable entry does not convert, so the field keeps its value; the same holds
    // for STEP below, which also ticks the trailing stop.
    if (rt::TryStrToInt(e.Value(QStringLiteral("TOLER")), whole))
        g->TolerQtyEdit->SetValue(whole);
    if (rt::TryStrToFloat(e.Value(QStringLiteral("STEP")), number)) {
        g->TrailStopCheckBox->setChecked(true);
        g->StepPriceEdit->SetValue(number);
    }
    const QString date = e.Value(QStringLiteral("ACTDATE")),
                  time = e.Value(QStringLiteral("ACTTIME"));
    const bool algo = e.Has(QStringLiteral("VWAP")) || e.Has(QStringLiteral("TWAP"));
    // An algorithm's ACTTIME is its start, not an activation.
    if (!algo && (!date.isEmpty() || !time.isEmpty())) {
        pages->setCurrentWidget(g->ScheduleTabSheet);
        g->ActOrderCheckBox->setChecked(true);
        const QTime at = OrderEntryShared::ReadActivationTime(time);
        if (at.isValid())
            g->ActTimePicker->setTime(at);
        // The presence of a date, readable or not, picks the layout. With an unreadable one the
        // picker keeps its day but is still enabled, so the user can choose another.
        if (!date.isEmpty()) {
            const QDate day = OrderEntryShared::ReadActivationDate(date);
            if (day.isValid())
                g->ActYearPicker->setDate(day);
            g->PlaceActivationTime(true);
            g->ActYearPicker->setEnabled(true);
        } else {
            g->PlaceActivationTime(false);
        }
    }
    // A good-till order shows its schedule, a stop-limit order its stop (the ticket has set
    // their controls from the flag word).
    const quint32 f40 = quint32(order.instruction);
    // The two flags are tested in this order, so an order that has both ends on the stop page.
    if (f40 & OrderFlags::GoodTill)
        pages->setCurrentWidget(g->ScheduleTabSheet);
    if (f40 & OrderFlags::StopLimit)
        pages->setCurrentWidget(g->StopTabSheet);
    const auto timeOf = [&e](const char* key) {
        return OrderEntryShared::ReadActivationTime(e.Value(QString::fromLatin1(key)));
    };
    // The order's own page shows, whether or not the user may place such orders today.
    const auto onlyPage = [pages, g](int shown) {
        // The page is made visible and current before the others are hidden, because QTabWidget
        // picks another page when the current one is hidden. The price is disabled at the end, so
        // showEvent does not put the focus there.
        pages->setTabVisible(shown, true);
        pages->setTabEnabled(shown, true);
        pages->widget(shown)->setEnabled(true);
        pages->setCurrentIndex(shown);
        for (int i = 0; i < pages->count(); ++i)
            if (i != shown)
                pages->setTabVisible(i, false);
        g->PriceEntryEditM->setEnabled(false);
    };
    if (!e.Has(QStringLiteral("VWAP"))) {
        pages->setTabVisible(3, false);
    } else {
        g->cbstragegy->setCurrentIndex(0);
        // AGGR counts from 1 and the list from 0, so "3" selects index 2. Texts such as "0" or
        // "10" leave the selection alone.
        const QString level = e.Value(QStringLiteral("AGGR"));
        if (level.size() == 1 && level[0] >= u'1' && level[0] <= u'5')
            g->cbglv->setCurrentIndex(level[0].unicode() - u'1');
        if (const QTime t = timeOf("ACTTIME"); t.isValid())
            g->StartTimePicker->setTime(t);
        if (const QTime t = timeOf("ENDTIME"); t.isValid())
            g->EndTimePicker->setTime(t);
        onlyPage(3);
    }
    if (!e.Has(QStringLiteral("TWAP"))) {
        pages->setTabVisible(4, false);
    } else {
        if (const QTime t = timeOf("ACTTIME"); t.isValid())
            g->StartTimePickerTWAP->setTime(t);
        if (const QTime t = timeOf("ENDTIME"); t.isValid())
            g->EndTimePickerTWAP->setTime(t);
        // A missing or unreadable TYPE counts as 0, which reads INTERVAL; 1 reads COUNTER. Both
        // numbers default to 1. Another kind leaves the radio buttons and numbers as they are, but
        // the page is still shown.
        const int kind = rt::StrToIntDef(e.Value(QStringLiteral("TYPE")), 0);
        if (kind == 0) {
            g->rbTimeInteval->setChecked(true);
            g->seTimeInteval->setValue(rt::StrToIntDef(e.Value(QStringLiteral("INTERVAL")), 1));
        } else if (kind == 1) {
            g->rbSlices->setChecked(true);
            g->seSlices->setValue(rt::StrToIntDef(e.Value(QStringLiteral("COUNTER")), 1));
        }
        onlyPage(4);
    }
}

// Starts from the loaded copy, so that what the ticket does not return keeps the order's own
// values. The result is a local object: the handler's pointer to it is good just for the length of
// the call.
bool TChangeGroupOrderForm::SubmitChange(TzubOrder* built) {
    if (!built || !OnChangeOrder)
        return false;
    // The live order with what the ticket lets the user change.
    TzubOrder changed;
    changed.assign(*FOrderCopy);
    changed.price = built->price;
    changed.price1 = built->price1;
    // An empty command from the ticket keeps the loaded one instead of erasing it.
    if (!built->algoCommand().isEmpty())
        changed.setAlgoCommand(built->algoCommand());
    // Bits are added, never taken away.
    changed.instruction = int(quint32(changed.instruction) | quint32(built->instruction));
    if (quint32(changed.instruction) & OrderFlags::GoodTill) {
        changed.setExpiryDate(built->expiryDate());
        changed.qty = built->qty;
        // The total is element 2, so a shorter list is left alone. With three elements there is no
        // done field and the total moves by the edit: 1200 entered, 1000 loaded and 5000 in total
        // gives 1200 - 1000 + 5000 = 5200. With four or more it is done plus entered, 4000 + 1200
        // = 5200.
        if (changed.gtcOriginal.size() > 2) {
            const double total = changed.gtcOriginal.size() < 4
                                     ? built->qty - FGTCOrderQty + FGTC.total
                                     : FGTC.done + built->qty;
            changed.gtcOriginal[2] = rt::FormatFloat(QStringLiteral("0.#######"), total);
        }
    } else if (FUseOutQty) {
        // The filled part stays: what the user entered is what remains outstanding.
        changed.qty = FLoadedQty - (FOrderCopy->qty - built->qty);
    } else {
        changed.qty = built->qty;
    }
    const bool sent = OnChangeOrder(this, &changed);
    if (sent)
        accept();
    return sent;
}

// The handler gets the dialog's own copy and must not delete it. A sent cancel ends the dialog
// with accept(), the same result as a sent change; otherwise the dialog stays open.
void TChangeGroupOrderForm::btnCancelOrderClick() {
    if (OnCancelOrder && OnCancelOrder(this, FOrderCopy.get()))
        accept();
}

void TChangeGroupOrderForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The shortcut runs the ticket's own submit handler, so the ticket treats it like a press of its
// button.
void TChangeGroupOrderForm::HandleSubmitChangeOrder() {
    FGroupEntry->SubmitBtnClick();
}

void TChangeGroupOrderForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, isActiveWindow());
}

void TChangeGroupOrderForm::FormActivate() {
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, true);
}

void TChangeGroupOrderForm::FormDeactivate() {
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, false);
}

// isVisible() works here because Qt shows the child widgets before it sends the parent its show
// event. A disabled field gets no focus, as with the price of a VWAP or TWAP order.
void TChangeGroupOrderForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FModal && TQuantityRules::ShortCutOfTag)
        keySubmitChangeAction->SetShortCut(
            TQuantityRules::ShortCutOfTag(QString::number(keySubmitChangeAction->Tag)));
    QLineEdit* target = FFocusField == 1 ? static_cast<QLineEdit*>(FGroupEntry->QuantityEditM)
                                         : static_cast<QLineEdit*>(FGroupEntry->PriceEntryEditM);
    if (target->isEnabled() && target->isVisible()) {
        target->setFocus();
        target->selectAll();
    }
}
