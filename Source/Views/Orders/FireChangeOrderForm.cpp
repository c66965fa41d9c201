/*
 * Runs the dialog that changes a placed stock order through an embedded entry ticket. LoadOrder
 * keeps a private copy of the order and fills the ticket from it. A submit goes from the ticket's
 * side button through OnPlaceOrder to TicketPlaceOrder, which merges the entered fields into that
 * copy and hands it to OnChangeOrder; a cancel passes the same copy to OnCancelOrder. Quantities
 * and the parent's price noted while loading drive the later arithmetic and price bounds, so
 * SetShowRemainQty and OnFindOrder have to be in place before LoadOrder runs.
 */
#include "FireChangeOrderForm.h"

#include "EntryRefusal.h"
#include "AcctEdit.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "Kx2Utils.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2OrderEntryView.h"
#include "MarketViewSupport.h"
#include "OpenCloseSelect.h"
#include "PrincipalSelect.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include "rtAction.h"
#include "rtColor.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Gives the dialog its own order to write into, so entries that are abandoned leave the caller's
// order as it was.
std::unique_ptr<TzubOrder> copyOf(const TzubOrder& order) {
    auto copy = std::make_unique<TzubOrder>();
    copy->assign(order);
    return copy;
}

// The clamp comes before the cast because converting a double outside int's range is undefined in
// C++. Fractions are cut toward zero, not rounded.
int editQuantity(double quantity) {
    return int(std::trunc(OrderEntryShared::ClampEditQuantity(quantity)));
}

// Use the value only when this returns true; loadValidity otherwise keeps the figure it had.
bool readNumber(const QString& text, double& value) {
    return rt::TryStrToFloat(text.trimmed(), value);
}

}  // namespace

// The copy starts as an empty order, so submit and cancel have an object to work on even before
// LoadOrder.
TFireChangeOrderForm::TFireChangeOrderForm(QWidget* owner)
    : QDialog(owner), m_orderCopy(std::make_unique<TzubOrder>()) {
    setWindowTitle(MarketViewSupport::caption("Change Order?"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    resize(370, 276);
    // Where the user last left a change dialog; centred when that is off screen.
    ResetPopupFrmPosition(this, 0);
    FMyChangeView = new TKx2OrderEntryFrm(this);
    FMyChangeView->InitView();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FMyChangeView);
    TKx2OrderEntryFrm* t = FMyChangeView;
    t->eAccount->hide();
    // These fields show the order's terms, and GetChangedOrder does not read them back. The stop
    // price is the exception: LoadOrder enables it again for a stop order whose kind is not 1.
    for (QWidget* w : std::initializer_list<QWidget*>{
             t->eSymbol, t->eStopPrice, t->cFixedSymbol, t->cFixedPrice, t->cFixedQty,
             t->cFixedStopPrice, t->cInActive, t->cAO, t->cALO, t->cFAK, t->cFOK,
             t->cbStopOption, t->cStoreOrder, t->cODDLOT, t->cBestPrice, t->cShortSell,
             t->cOption, t->cAHFT, t->cbFL, t->cFixedRefID})
        w->setEnabled(false);
    t->cFixedPrice->hide();
    // Both side buttons start hidden and LoadOrder shows the one for the order's side. Their
    // hidden state later tells HandleSubmitChangeOrder and ClampPriceToParent which side applies.
    for (QWidget* w : std::initializer_list<QWidget*>{t->bBuy, t->bSell, t->bQutoe, t->bDepth,
                                                      t->bClear, t->pnl3Btns})
        w->hide();
    t->eAccount->parentWidget()->hide();
    t->ChangeMode = true;
    t->OnPlaceOrder = [this](QObject*, TzubOrder* order) { return TicketPlaceOrder(order); };
    t->cbPrice->show();
    t->OnPriceCheckClick = [this](QObject*) { FollowParentPriceClick(); };
    // A filter sees Tab and Enter before the price field does, which lets eventFilter correct the
    // price first.
    t->ePrice->installEventFilter(this);
    UseOutQty = EntrySettings::clientAppOn(QStringLiteral("ChangeOrdUseOutQty"));
    // The remaining quantity is shown only where the broker asks for it.
    const bool remaining = EntrySettings::clientAppOn(QStringLiteral("showRemainingQty"));
    t->lbRemainQty->setVisible(remaining);
    t->edRemainQty->setVisible(remaining);
    QObject::connect(t->bCancel, &QPushButton::clicked, this, [this] { CancelOrderClick(); });
    t->ShowCancelPanel();
    keySubmitChangeAction =
        OrderEntryShared::MakeSubmitChangeAction(this, [this] { HandleSubmitChangeOrder(); });
    setFocusProxy(t);
}

// The shortcut is fetched here and not in the constructor, where ModalMode is still false.
// ShortCutOfTag may be unset, hence the test before the call.
void TFireChangeOrderForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (ModalMode && TQuantityRules::ShortCutOfTag)
        keySubmitChangeAction->SetShortCut(
            TQuantityRules::ShortCutOfTag(QString::number(keySubmitChangeAction->Tag)));
    // The factories load the order before the dialog is shown, so the focus and selection are
    // applied again now.
    FocusField();
}

void TFireChangeOrderForm::FocusField() {
    TKx2OrderEntryFrm* t = FMyChangeView;
    QLineEdit* field = m_focus == 1 ? static_cast<QLineEdit*>(t->eQty) : t->ePrice;
    // isHidden() reports a widget's own hidden state, so the test also works before the dialog is
    // shown, when isVisible() would be false. A locked price, as on an AO order, leaves the focus
    // where it was.
    if (field->isHidden() || !field->isEnabled())
        return;
    field->setFocus();
    field->selectAll();
}

// Releases the submit action too, without relying on a last activation change to do it.
TFireChangeOrderForm::~TFireChangeOrderForm() {
    SavePopupFrmPosition(this, 0);
    FormDeactivate();
}

void TFireChangeOrderForm::HandleSubmitChangeOrder() {
    TKx2OrderEntryFrm* t = FMyChangeView;
    if (!t->bBuy->isHidden())
        t->bBuyClick();
    else if (!t->bSell->isHidden())
        t->bSellClick();
    if (ModalMode && isVisible())
        done(QDialog::Accepted);
}

void TFireChangeOrderForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // More than one change dialog can be open, so the hold on the submit action follows whichever
    // window is active.
    if (event->type() == QEvent::ActivationChange)
        OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, isActiveWindow());
}

void TFireChangeOrderForm::FormActivate() {
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, true);
}

void TFireChangeOrderForm::FormDeactivate() {
    OrderEntryShared::HoldSubmitChangeAction(keySubmitChangeAction, false);
}

// Call this before LoadOrder, which fills the remaining quantity only if its field is not hidden.
// A modal dialog keeps the visibility the constructor took from the settings.
void TFireChangeOrderForm::SetShowRemainQty(bool modal) {
    ModalMode = modal;
    if (!modal) {
        FMyChangeView->lbRemainQty->hide();
        FMyChangeView->edRemainQty->hide();
    }
}

void TFireChangeOrderForm::UnlockFields() {
    TKx2OrderEntryFrm* t = FMyChangeView;
    t->eGoodTillCacelSelect->clear();
    // The list and the box must stay in the same order: loadValidity looks up a key's position
    // here and uses it as the box index.
    t->ValidityKeys = {QStringLiteral("DayOrder"), QStringLiteral("GTWeek"),
                       QStringLiteral("GTDate"),   QStringLiteral("GTCancel"),
                       QStringLiteral("MOC"),      QStringLiteral("IOWS")};
    for (const QString& key : t->ValidityKeys)
        t->eGoodTillCacelSelect->addItem(key == QLatin1String("DayOrder") ? QStringLiteral("Day Order")
                                                                          : key);
    t->cmbIOWSLevel->clear();
    // Level n sits at index n - 1, which loadValidity relies on.
    for (int level = 1; level <= 9; ++level)
        t->cmbIOWSLevel->addItem(QStringLiteral("Level %1").arg(level));
    t->eGoodTillCacelSelect->setEnabled(true);
    t->eGoodTillCacelSelect->show();
    t->eGoodTillCacelSelect->setCurrentIndex(0);
    t->DatePicker->setEnabled(true);
}

void TFireChangeOrderForm::ApplySideColour(int side) {
    // The dialog and its ticket wear the colour of the order's side.
    const rt::TColor colour = TUserConfigMgr::GetInstance().GetColorValueDef(
        OrderEntryShared::SchemeName(),
        side == 1 ? QStringLiteral("coSellColorBground") : QStringLiteral("coBuyColorBground"),
        rt::clNone);
    // A scheme without a colour for this side leaves the dialog as it is.
    if (colour == rt::clNone)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, rt::toQColor(colour));
    setPalette(p);
    setAutoFillBackground(true);
    FMyChangeView->SetOEColor(quint32(colour));
    FMyChangeView->PaintFace(quint32(colour));
}

void TFireChangeOrderForm::LoadOrder(const TzubOrder& order, int focus) {
    TKx2OrderEntryFrm* t = FMyChangeView;
    // Must come before limitWorkChild, whose price bounds read the side from this copy.
    m_orderCopy = copyOf(order);
    double shown = order.qty;
    m_remainingQty = order.GetRemainingQty();
    // Here the user edits what is still open: an order of 1000 with 400 remaining shows 400.
    // m_originalQty keeps the 1000 so that GetChangedOrder can work back to a full quantity.
    if (UseOutQty) {
        m_originalQty = order.qty;
        shown = m_remainingQty;
        m_orderCopy->qty = shown;
    }
    if (!t->edRemainQty->isHidden())
        t->edRemainQty->setText(rt::FormatFloat(QStringLiteral("#,##0"), m_remainingQty));
    // Bounds go in before the values, so limits left from an order loaded earlier do not meet the
    // new price and quantity.
    limitWorkChild(order);
    t->SetSymbol(order.symbol);
    t->eAccount->setText(order.account);
    t->ePrice->SetValue(order.price);
    t->eQty->SetValue(editQuantity(shown));
    if (order.instruction & OrderEntryShared::StopEqualFlag) {
        t->cFixedStopPrice->setChecked(true);
        t->eStopPrice->setEnabled(OrderKind(order.instruction) != 1);
        t->eStopPrice->SetValue(order.price1);
        t->cbStopOption->setCurrentIndex(order.instruction & OrderEntryShared::StopUpFlag     ? 1
                                         : order.instruction & OrderEntryShared::StopDownFlag ? 2
                                                                                               : 0);
    }
    t->cbStopOption->setEnabled(false);
    t->cFixedStopPrice->setEnabled(false);
    if (order.instruction & 0x200) {
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        // The flag alone does not tell AO from ALO. With the entitlement and a price of 10.5 the
        // order shows as ALO and its price stays editable; without the entitlement, or at price
        // zero, it shows as AO and the price is locked.
        const bool alo = session && session->CheckEntitlement(QStringLiteral("OEALO"));
        const bool ao = !alo || order.price <= 1e-7;
        (ao ? t->cAO : t->cALO)->setChecked(true);
        t->ePrice->setEnabled(!ao);
    }
    t->cFAK->setChecked(order.instruction & 0x80);
    t->cFOK->setChecked(order.instruction & 0x100);
    t->cBestPrice->setChecked((order.instruction & 0x80) && (order.instruction & 0x4000000));
    t->cODDLOT->setChecked(OrderKind(order.instruction) == 3);
    // The value that ticks the box depends on the side: 3 on a buy, 1 on a sell.
    t->cShortSell->setChecked((order.side == 0 && order.shortSell == 3) ||
                              (order.side == 1 && order.shortSell == 1));
    t->cAHFT->setChecked(order.flags2 & 0x200);
    if (!t->cbFL->isHidden())
        t->cbFL->setChecked(order.ExtraAttr(QStringLiteral("FL")) == QLatin1String("1"));
    t->eRefID->setText(order.userRef);
    loadValidity(order);
    // The session and the aggregation belong to the order as placed: shown, not changed.
    t->LoadOrderTradingSession(order);
    t->LoadOrderAggregated(order);
    // An order of this kind has no price to edit unless it is a work order's child, which keeps
    // its price field.
    if (OrderKind(order.instruction) == 1 && !(order.flags1 & 0x20000000)) {
        t->ePrice->SetValue(0);
        t->ePrice->setEnabled(false);
    }
    t->Side = order.side;
    t->bBuy->setVisible(order.side == 0);
    t->bSell->setVisible(order.side == 1);
    ApplySideColour(order.side);
    m_focus = focus;
    // Comes last because the steps above decide whether the price field is enabled.
    FocusField();
}

// Selects the order's validity and locks the choice. For a good-till order it also notes the
// quantities from which GetChangedOrder rebuilds the overall total.
void TFireChangeOrderForm::loadValidity(const TzubOrder& order) {
    TKx2OrderEntryFrm* t = FMyChangeView;
    if (order.instruction & 0x100000) {
        m_gtcOrderQty = order.qty;
        const QStringList& info = order.gtcOriginal;
        double number = 0;
        // With four or more entries the total and the done quantity are both read. With three, the
        // done part is derived: a total of 1000 and an order quantity of 400 give 600 done. With
        // fewer, the order's own quantity is the total.
        if (info.size() >= 4) {
            if (readNumber(info.at(2), number))
                m_gtcDoneQty = std::trunc(number);
            if (readNumber(info.at(1), number))
                m_gtcTotalQty = number;
        } else if (info.size() == 3) {
            int whole = 0;
            if (rt::TryStrToInt(info.at(1).trimmed(), whole)) {
                m_gtcTotalQty = whole;
                m_gtcDoneQty = m_gtcTotalQty - order.qty;
            }
        } else {
            m_gtcTotalQty = order.qty;
        }
        // Undoes the remaining-quantity display set up in LoadOrder: a good-till order is edited
        // by its full quantity whatever UseOutQty says, and GetChangedOrder tests for good-till
        // first to match.
        m_orderCopy->qty = m_gtcOrderQty;
        t->eQty->SetValue(editQuantity(m_gtcOrderQty));
        resize(width(), height() + 20);
        // A good-till order stays one: no day order to switch to.
        t->RemoveValidityItem(QStringLiteral("DayOrder"));
        const bool dated = !order.expiryDate().trimmed().isEmpty();
        // Looked up after DayOrder is removed, so the index counts in the shortened list.
        const int at = t->ValidityKeys.indexOf(dated ? QStringLiteral("GTDate")
                                                      : QStringLiteral("GTCancel"));
        t->eGoodTillCacelSelect->setCurrentIndex(at);
        if (dated) {
            t->DatePicker->show();
            t->SetExpiryDate(OrderEntryShared::ReadGoodTillDate(order.expiryDate()));
        }
        t->eGoodTillCacelSelect->setEnabled(false);
        return;
    }
    const auto select = [t](const char* key) {
        t->eGoodTillCacelSelect->setCurrentIndex(t->ValidityKeys.indexOf(QString::fromLatin1(key)));
        t->eGoodTillCacelSelectOnChange();
        t->eGoodTillCacelSelect->setEnabled(false);
    };
    // All three bits of the mask must be set. This test comes first because the next one needs
    // just one of those bits and would also accept such an order if its command contained "MO:".
    if ((order.flags1 & 0x18000001) == 0x18000001) {
        select("MOC");
    } else if ((order.flags1 & 0x8000000) && order.algoCommand().contains(QLatin1String("MO:"))) {
        select("IOWS");
        // Level 3 selects index 2, since the list starts at level 1.
        t->cmbIOWSLevel->setCurrentIndex(OrderEntryShared::ReadAuctionLevel(order.algoCommand()) - 1);
    } else {
        t->eGoodTillCacelSelect->hide();
    }
}

// Resets the parent link for each load, then sets the quantity ceiling and, for a work order's
// child, the price bounds. Without a work parent the ceiling is the order's own quantity.
void TFireChangeOrderForm::limitWorkChild(const TzubOrder& order) {
    double limit = order.qty;
    TKx2OrderEntryFrm* t = FMyChangeView;
    m_workChild = order.flags1 & 0x20000000;
    m_parentIsWork = false;
    m_parentPrice = 0;
    // The price as loaded, not as typed, so the limits do not drift while the user edits.
    m_childPrice = order.price;
    t->cbPrice->setChecked(false);
    t->cbPrice->setEnabled(m_workChild);
    t->ePrice->Rules().MinValue = -2000000000.0;
    t->ePrice->Rules().MaxValue = 2000000000.0;
    if (m_workChild) {
        // An unset finder or an unknown parent leaves m_parentIsWork false, and the child is then
        // bounded by its own figures.
        TzubOrder* parent = OnFindOrder ? OnFindOrder(order.basketId()) : nullptr;
        if (parent && (parent->flags1 & 0x10000000)) {
            m_parentIsWork = true;
            // Taken once at load: a later change of the parent's price does not move the bounds of
            // an open dialog.
            m_parentPrice = parent->price;
            const double available = parent->getAvailableQty();
            // The child's own quantity is added to what the parent has free. A child of 300 under
            // a parent with 500 available may grow to 800; with nothing available it stays capped
            // at 300.
            limit = available > 0 ? available + order.qty : order.qty;
        }
    }
    t->eQty->SetMaxValue(editQuantity(limit));
    if (m_parentIsWork && m_parentPrice > 1e-6) {
        t->cbPrice->setChecked(true);
        // A ticked box bounds the price from the start, as ticking it does.
        FollowParentPriceClick();
    }
}

// The higher of the two prices, so a child already above its parent keeps its own level. Parent 10
// and child 9.5 give 10; parent 9 and child 9.5 give 9.5.
double TFireChangeOrderForm::GetBuyPriceLimit() const {
    return m_parentIsWork && m_parentPrice - m_childPrice > 1e-6 ? m_parentPrice : m_childPrice;
}

// The mirror of the buy limit, the lower of the two: parent 9 and child 9.5 give 9, while parent
// 10 and child 9.5 give 9.5.
double TFireChangeOrderForm::GetSellPriceLimit() const {
    return m_parentIsWork && m_parentPrice - m_childPrice < 1e-6 ? m_parentPrice : m_childPrice;
}

void TFireChangeOrderForm::FollowParentPriceClick() {
    if (!m_workChild)
        return;
    TPriceEntryRules& rules = FMyChangeView->ePrice->Rules();
    // Both bounds are opened first, so unticking the box lifts the earlier limit and ticking it
    // narrows just the order's side.
    rules.MinValue = -2000000000.0;
    rules.MaxValue = 2000000000.0;
    if (!FMyChangeView->cbPrice->isChecked())
        return;
    if (m_orderCopy->side == 0)
        rules.MaxValue = GetBuyPriceLimit();
    else
        rules.MinValue = GetSellPriceLimit();
    ClampPriceToParent();
}

void TFireChangeOrderForm::ClampPriceToParent() {
    TKx2OrderEntryFrm* t = FMyChangeView;
    if (!t->cbPrice->isChecked())
        return;
    const TPriceEntryRules& rules = t->ePrice->Rules();
    const double price = t->ePrice->GetValueWithoutWarn();
    // The side is read from the buttons, not from the order. While a first load is still in
    // limitWorkChild neither button is shown, so the price is not moved then.
    const bool buyOnly = !t->bBuy->isHidden() && t->bSell->isHidden();
    const bool sellOnly = t->bBuy->isHidden() && !t->bSell->isHidden();
    if (buyOnly && price > rules.MaxValue)
        t->ePrice->SetValue(rules.MaxValue);
    else if (sellOnly && price < rules.MinValue)
        t->ePrice->SetValue(rules.MinValue);
}

bool TFireChangeOrderForm::eventFilter(QObject* watched, QEvent* event) {
    // Tab or Enter leaving a work child's price brings it back within the parent's first;
    // the key then goes on to the ticket.
    if (watched == FMyChangeView->ePrice && event->type() == QEvent::KeyPress && m_workChild) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter)
            ClampPriceToParent();
    }
    return QDialog::eventFilter(watched, event);
}

// Writes the entries into the owned copy; terms not assigned here stay as loaded. Quantities are
// worked out from figures stored at load, so a second submit after a refusal does not add up. With
// UseOutQty, an order of 1000 with 400 remaining and 300 entered becomes 1000 - (400 - 300) = 900.
TzubOrder* TFireChangeOrderForm::GetChangedOrder() {
    const std::unique_ptr<TzubOrder> built = FMyChangeView->BuildOrder();
    TzubOrder& copy = *m_orderCopy;
    copy.price = built->price;
    copy.price1 = built->price1;
    copy.account = built->account;
    if (copy.instruction & 0x100000) {
        copy.setExpiryDate(built->expiryDate());
        copy.qty = built->qty;
        if (copy.gtcOriginal.size() > 2) {
            // Carries the change over to the overall total. With 600 done and 300 entered it is
            // 900; in the three-entry form, 300 - 400 + 1000 gives the same 900. Shorter lists are
            // left untouched.
            const double total = copy.gtcOriginal.size() >= 4
                                     ? m_gtcDoneQty + built->qty
                                     : built->qty - m_gtcOrderQty + m_gtcTotalQty;
            copy.gtcOriginal[1] = rt::FormatFloat(QStringLiteral("0.#######"), total);
        }
    } else if (UseOutQty) {
        // The filled part stays; the entered quantity is what remains to trade.
        copy.qty = m_originalQty - (m_remainingQty - built->qty);
    } else {
        copy.qty = built->qty;
    }
    if (copy.flags1 & 0x8000000)
        copy.setAlgoCommand(built->algoCommand());
    copy.userRef = built->userRef;
    return m_orderCopy.get();
}

// The order the ticket passes in is ignored, because it lacks the merge with the loaded order that
// GetChangedOrder makes. Without an OnChangeOrder handler the answer is false.
bool TFireChangeOrderForm::TicketPlaceOrder(TzubOrder*) {
    // The dialog closes only on a change the service took, modal or not: a refused change
    // keeps it open with what was entered.
    const bool changed = OnChangeOrder && OnChangeOrder(this, GetChangedOrder());
    if (changed) {
        if (ModalMode)
            accept();
        else
            close();
    }
    return changed;
}

// Hands over the copy without reading the fields first. If no handler is set or the cancel is
// declined, the dialog stays open.
void TFireChangeOrderForm::CancelOrderClick() {
    if (!OnCancelOrder || !OnCancelOrder(this, m_orderCopy.get()))
        return;
    if (ModalMode)
        reject();
    else
        close();
}

void TFireChangeOrderForm::keyPressEvent(QKeyEvent* event) {
    TKx2OrderEntryFrm* t = FMyChangeView;
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter in the quantity moves on to the side button instead of submitting, and returns before
    // QDialog can press its default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && t->eQty->hasFocus()) {
        for (QWidget* b : {static_cast<QWidget*>(t->bBuy), static_cast<QWidget*>(t->bSell)})
            if (b->isVisible() && b->isEnabled()) {
                b->setFocus();
                return;
            }
    }
    QDialog::keyPressEvent(event);
}

TFireChangeOrderForm* TFireChangeOrderForm::MakeForBooking(const TzubOrder& order,
                                                           const QString& caption,
                                                           const QString& account,
                                                           std::function<bool(TzubOrder*)> place,
                                                           QWidget* parent) {
    auto* form = new TFireChangeOrderForm(parent);
    form->SetShowRemainQty(true);
    form->FMyChangeView->ShowErrors = true;
    form->OnChangeOrder = [place = std::move(place)](QObject*, TzubOrder* changed) {
        return place && place(changed);
    };
    // The next two calls must follow this one: loading writes the order's own account into the
    // field and may enable the price, which would undo the preset account and the lock.
    form->LoadOrder(order, 0);
    form->FMyChangeView->SetAccount(account);
    form->SetAccountChangeMode(caption);
    return form;
}

void TFireChangeOrderForm::SetAccountChangeMode(const QString& caption) {
    if (!caption.isEmpty())
        setWindowTitle(caption);
    TKx2OrderEntryFrm* t = FMyChangeView;
    // The constructor hid both the account field and its container, so both have to be shown
    // again.
    t->eAccount->parentWidget()->show();
    t->eAccount->show();
    t->eAccount->setEnabled(true);
    t->ePrice->setEnabled(false);
    t->eQty->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{t->ePrincipalSelect, t->cFixedPrincipalSelect,
                                                      t->eOpenCloseSelect, t->bCancel})
        if (w)
            w->hide();
}

// The caller gets the dialog unshown, with its handlers bound to the shared order service and
// order list. If the service is missing, change and cancel answer false and the dialog stays open.
TFireChangeOrderForm* TFireChangeOrderForm::MakeForOrder(const TzubOrder& order, int focus,
                                                         bool modal, QWidget* parent) {
    auto* form = new TFireChangeOrderForm(parent);
    form->SetShowRemainQty(modal);
    form->OnChangeOrder = [](QObject* sender, TzubOrder* changed) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        // The held check runs before the service is asked, so a held entry does not reach
        // ChangeOrder.
        return service && !EntryRefusal::StopIfHeld(sender) &&
               service->ChangeOrder(sender, changed);
    };
    form->OnCancelOrder = [](QObject* sender, TzubOrder* cancelled) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->ConfirmCancelOrder(sender, cancelled);
    };
    form->OnFindOrder = [](const QString& orderNo) -> TzubOrder* {
        TZUBOrderList* list = TZUBOrderList::getInstance();
        return list ? list->getOrderByOrderNum(orderNo) : nullptr;
    };
    // Needs OnFindOrder set already, since loading a work order's child looks up its parent.
    form->LoadOrder(order, focus);
    return form;
}
