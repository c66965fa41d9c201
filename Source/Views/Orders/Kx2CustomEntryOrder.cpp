// The customisable ticket while an order is entered, and the order it builds.
#include "Kx2CustomEntryView.h"

#include "Account.h"
#include "EntryRefusal.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "CPane.h"
#include "CRow.h"
#include "EntrySettings.h"
#include "ErrorStr.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "OpenCloseSelect.h"
#include "OrderActionControl.h"
#include "OrderCondition.h"
#include "OrderEntryShared.h"
#include "PortfolioList.h"
#include "Kx2ApplicationProfile.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "eButton.h"
#include "rtAction.h"
#include "rtClock.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubsymbolmap.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>

#include <cmath>

namespace {

// An entitlement counts as missing when there is no session model, so code that asks before login
// gets a plain false.
bool co_entitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

// The current day comes from rt::Clock and not from QDate directly, so all date rules in the
// ticket share one clock.
QDate co_today() {
    return rt::Clock::now().date();
}

// A null, disabled, hidden or Qt::NoFocus widget cannot take focus. Callers may therefore pass a
// pane's widget without checking first whether it is in use.
bool co_canFocus(const QWidget* w) {
    return w && w->isEnabled() && OrderEntryShared::Shown(w) && w->focusPolicy() != Qt::NoFocus;
}

void co_focusIf(QWidget* w) {
    if (co_canFocus(w))
        w->setFocus();
}

void co_showError(int code) {
    KX2ShowMessage(TErrorStr::getErrorString(code));
}

// Blanks around the text are ignored. Text that is no integer, the empty text included, gives the
// fallback: co_intOr(" 500 ", 1) is 500, co_intOr("", 1) is 1.
int co_intOr(const QString& text, int fallback) {
    int value = 0;
    return rt::TryStrToInt(text.trimmed(), value) ? value : fallback;
}

// Text that parses to infinity or NaN also gives the fallback, so such a value never reaches a
// price field through here.
double co_doubleOr(const QString& text, double fallback) {
    double value = 0;
    return rt::TryStrToFloat(text.trimmed(), value) && std::isfinite(value) ? value : fallback;
}

// Bits of TzubOrder::instruction. co_kOddLot (0x3) contains the co_kMarket bit (0x1), so testing
// co_kMarket with & would also match an odd lot order; CopyOrder compares the result of OrderKind
// for these two and tests the other bits directly.
enum : int {
    co_kMarket = 0x1, co_kOddLot = 0x3, co_kManual = 0x20, co_kFAK = 0x80, co_kFOK = 0x100, co_kAO = 0x200,
    co_kELO = 0x400, co_kStop = 0x800, co_kGoodTill = 0x100000
};
// This is a word of several bits in flags1, not a single flag. It counts as set only when (flags1
// & word) == word; a plain non-zero test would accept orders that carry just one of the bits.
constexpr int co_kMOCWord = 0x18000001;

}  // namespace

// Handles Tab, Return and Enter for the four main fields so that focus follows the order of
// FActiveItems and not Qt's tab chain. Returning true consumes the key; anything else goes on to
// the base class. The test of paneAccount keeps the filter idle until the panes exist.
bool TKx2CustomEntry::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && paneAccount) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool move = key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == paneSymbol->Edit || watched == paneSymbol->Edit->lineEdit()) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            // Printable characters that cannot occur in a symbol are swallowed before the edit
            // sees them. Tab and Return carry control characters, which are not printable, so they
            // get past this test to the move handling below.
            if (!typed.isEmpty() && typed.at(0).isPrint() &&
                !OrderEntryShared::IsSymbolChar(typed.at(0)))
                return true;
            // Enter takes the symbol over at once, before the focus moves; Tab only moves on. With
            // an empty symbol neither key jumps, and the event goes to the base class.
            if (enter)
                SymbolExit();
            if (move && !SymbolText().isEmpty()) {
                JumpFocus(QStringLiteral("Symbol"));
                return true;
            }
        } else if (watched == paneAccount->Edit && move) {
            // A lone "." is left to the base class. For any other text the edit's exit handling
            // runs first and the account is then validated. A failed validation still consumes the
            // key, so the cursor stays in the account field.
            if (AccountText() != QLatin1String(".")) {
                paneAccount->Edit->DoExit();
                if (paneAccount->Edit->ValidateAccountId())
                    JumpFocus(QStringLiteral("Account"));
                return true;
            }
        } else if (watched == panePrice->Edit && move) {
            JumpFocus(QStringLiteral("Price"));
            return true;
        } else if (watched == paneQty->Edit && move) {
            JumpFocus(QStringLiteral("Qty"));
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// ---- locks, side -------------------------------------------------------------------------

void TKx2CustomEntry::AcctLockClick() {
    // The account is editable only while it is unlocked and the ticket is not in internet mode.
    paneAccount->Edit->setEnabled(!Locked(lockAccount) && !FInternetMode);
}

// Ticking the box starts the stop price from the limit price, along with the symbol that its price
// rules use; unticking sets it to 0. With a limit of 50.5 the stop field opens at 50.5. Code that
// has its own stop price must therefore set it after this call, as CopyOrder does.
void TKx2CustomEntry::StopPriceLockClick() {
    const bool on = checkStop->CheckBox->isChecked();
    paneStopPrice->Edit->setEnabled(on);
    if (on) {
        paneStopPrice->Edit->Rules().Symbol = panePrice->Edit->Rules().Symbol;
        paneStopPrice->Edit->SetValue(panePrice->Edit->GetValueWithoutWarn());
    } else {
        paneStopPrice->Edit->SetValue(0);
    }
}

// The two buttons are kept exclusive by hand here and in SellBtnClick. Both may be up, which
// GetOrder reads as no side (-1).
void TKx2CustomEntry::BuyBtnClick() {
    paneBuy->Button->setChecked(true);
    paneSell->Button->setChecked(false);
    SetBackgroundColor(FBuyColor);
}

void TKx2CustomEntry::SellBtnClick() {
    paneSell->Button->setChecked(true);
    paneBuy->Button->setChecked(false);
    SetBackgroundColor(FSellColor);
}

// The combo's index is the side code itself: 0 is buy, 1 is sell and -1 is no choice, which shows
// the normal colour. GetOrder copies the same index into the order.
void TKx2CustomEntry::BuySellSideChange() {
    if (!SidePresent()) {
        SetBackgroundColor(FNormalColor);
        return;
    }
    const int i = paneSide->Combo->currentIndex();
    SetBackgroundColor(i == 0 ? FBuyColor : i == 1 ? FSellColor : FNormalColor);
}

// ---- account -----------------------------------------------------------------------------

void TKx2CustomEntry::AccountExit() {
    // While a desktop layout loads, the fields change without the user, so the account is neither
    // checked nor published.
    if (TKx2ApplicationProfile::GetInstance().LoadingDesktopLayout)
        return;
    SetAccount(AccountText());
}

void TKx2CustomEntry::SetAccount(const QString& account) {
    if (Locked(lockAccount) || OrderEntryShared::HoldsFieldSeparator(account))
        return;
    // An account from elsewhere (the current account, a copied order, a layout) is checked
    // before it is shown: one the user may not trade never takes the ticket's field. What the
    // user typed stays as typed, but is published and registered only when it is usable.
    const QString before = paneAccount->Edit->text();
    // The text has to be in the edit before the check, because ValidateAccountId takes no
    // argument. That is why the earlier text is kept in "before" and put back on refusal.
    paneAccount->Edit->setText(account);
    const bool valid = !account.isEmpty() && paneAccount->Edit->ValidateAccountId();
    // Only an account that differs from what the field already held is rolled back. If the field
    // shows "A1" and "B2" comes in and fails, "A1" returns and nothing below runs. If the user
    // typed "B2" himself, the field already holds it, so it stays, but the publishing below is
    // skipped.
    if (!valid && !account.isEmpty() && account != before.trimmed()) {
        paneAccount->Edit->setText(before);
        return;
    }
    if (valid) {
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        selection.setValue(10, account);
        // The ticket holds one entry in the selection's account list. On a change the old entry is
        // removed before the new one is added; setting the same account again leaves the list
        // alone, so no second entry is made.
        if (account != FRegisteredAccount) {
            FPrevAccount = FRegisteredAccount;
            FRegisteredAccount = account;
            if (!FPrevAccount.isEmpty())
                selection.RemoveListValue(10, FPrevAccount);
            selection.AddListValue(10, account);
        }
    }
    // This filter value is also sent for an empty account or a typed one that failed the check,
    // unlike the published account above.
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        TGlobalSelection::GetInstance().setValue(4001, account);
    // These three depend on the account text, so they run last, when the field holds its final
    // value.
    ShowAccountName();
    ShowMaxSellQty();
    SetPrincipalType();
}

void TKx2CustomEntry::ShowAccountName() {
    if (!IsActiveItem(QStringLiteral("AccountName")))
        return;
    const QString name = OrderEntryShared::AccountDisplayName(AccountText());
    paneAccountName->Label->setText(name);
    paneAccountName->Label->setToolTip(name);
}

// Follows the account published elsewhere, unless this ticket's account is locked or the user
// keeps tickets independent. An account equal to the shown one is ignored, so the value this
// ticket published itself does not start another round.
void TKx2CustomEntry::UpdateAccount(TObjectRef event) {
    if (Locked(lockAccount))
        return;
    const TAttrObject* values = event.as<TAttrObject>();
    if (!values)
        return;
    const QString account = values->getValue(10);
    if (account != AccountText() && !EntrySettings::preferenceOn(QStringLiteral("AcctIndependent"))) {
        paneAccount->Edit->setText(account);
        AccountExit();
    }
}

// ---- symbol ------------------------------------------------------------------------------

QString TKx2CustomEntry::GetValidSymbol(const QString& text) {
    return OrderEntryShared::PadSymbol(text);
}

// The item pointer is used only while the manager it came from is alive; after that it is just
// forgotten. The spread handle is dropped as well, so nothing from the former symbol keeps feeding
// the price fields.
void TKx2CustomEntry::RemoveSymbolListener() {
    if (FListening && TsubMgr::alive(FListeningOwner))
        FListening->DeleteOnData("CustomEntry", this);
    FListening = nullptr;
    FSpreadHandle.reset();
}

// Takes over the symbol in the field. An empty or unusable text only clears what depends on the
// symbol. Otherwise the text is padded, converted and looked up, and its data is used at once
// through ReceiveSymbol or awaited with a listener. The result is then published to the other
// views.
void TKx2CustomEntry::SymbolExit() {
    if (!paneSymbol)
        return;
    QString symbol = SymbolText();
    if (symbol.isEmpty() || OrderEntryShared::HoldsFieldSeparator(symbol)) {
        if (IsActiveItem("SymbolName"))
            paneSymbolName->Label->clear();
        panePrice->Edit->Rules().Symbol.clear();
        paneStopPrice->Edit->Rules().Symbol.clear();
        if (IsActiveItem("OpenClose"))
            paneOpenClose->Select->SetExchange({});
        if (IsActiveItem("Principal"))
            SetPrincipalType();
    } else {
        // The old listener goes before FSymbolItem changes, otherwise late data of the former
        // symbol would still call ReceiveSymbol and fill this ticket.
        RemoveSymbolListener();
        // The previous symbol's name goes until the new one's data arrives.
        if (IsActiveItem("SymbolName"))
            paneSymbolName->Label->clear();
        // Padding comes before the conversion, so the converter is given the padded form. The
        // field is rewritten only if the outcome differs from what it shows.
        symbol = GetValidSymbol(symbol);
        if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
            symbol = converter->GetSymbol(symbol);
        if (symbol != paneSymbol->Edit->currentText())
            paneSymbol->Edit->setSymbol(symbol);
        TsubMgr* manager = TsubMgr::last();
        FSymbolItem = manager ? manager->symbolOf(symbol) : nullptr;
        if (FSymbolItem) {
            // A state other than 0 means the item already has data, so it can be taken without
            // waiting.
            if (FSymbolItem->state != 0) {
                ReceiveSymbol(FSymbolItem);
            } else {
                // FListening is set before the callback is added, because ReceiveSymbol compares
                // the arriving item with it to decide whether to remove the listener.
                FListening = FSymbolItem;
                FListeningOwner = manager->lifetime();
                FSymbolItem->AddOnData("CustomEntry", this, [this](void* item) {
                    ReceiveSymbol(static_cast<TsubItem*>(item));
                });
            }
        }
        // The static image can supply the lot size while the item's data is still awaited. If its
        // text is not a number, the lot size stays as it is, and ReceiveSymbol sets it later.
        if (TsubItem* image = manager ? manager->SymbolOfStatic(symbol, true) : nullptr) {
            int lot = 0;
            if (rt::TryStrToInt(image->getValue(24).trimmed(), lot))
                paneQty->Edit->SetLotSize(lot);
        }
        TGlobalSelection::GetInstance().setValue(0, symbol);
        OrderEntryShared::AnnounceEntrySymbol(symbol);
        panePrice->Edit->Rules().Symbol = symbol;
        paneStopPrice->Edit->Rules().Symbol = symbol;
    }
    ShowMaxSellQty();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        TGlobalSelection::GetInstance().setValue(4002, SymbolText());
}

QString TKx2CustomEntry::GetSymbolName(TsubItem* item) const {
    return item ? OrderEntryShared::SymbolName(item, FSymbolNameLanguage) : QString();
}

// Fills in everything that comes from the symbol's data: name, lot size, quantity limit, spread
// table, exchange and principal. It runs either straight from SymbolExit or as the listener's
// callback.
void TKx2CustomEntry::ReceiveSymbol(TsubItem* item) {
    if (!FSymbolItem || !item)
        return;
    // The former spread subscription ends before TakeSpreadTable fills the handle again for this
    // symbol.
    FSpreadHandle.reset();
    if (IsActiveItem("SymbolName"))
        paneSymbolName->Label->setText(GetSymbolName(item));
    // A missing or unreadable lot size counts as 1, so any whole quantity fits the lot.
    paneQty->Edit->SetLotSize(co_intOr(item->getValue(24), 1));
    if (FAutoRoundDownMaxQty)
        paneQty->Edit->SetMaxValue(OrderEntryShared::MaxOrderQuantity(item));
    OrderEntryShared::TakeSpreadTable(item->getValue(73), panePrice->Edit, paneStopPrice->Edit,
                                      this, FSpreadHandle);
    if (IsActiveItem("OpenClose"))
        paneOpenClose->Select->SetExchange(item->getValue(20));
    if (IsActiveItem("Principal"))
        SetPrincipalType();
    // The good-till rules do nothing while the item's state is 0. A condition chosen before the
    // data came is therefore applied again here.
    if (FGoodTillFilter && IsActiveItem("Condition"))
        ConditionChange();
    // The ticket takes the symbol's data once per entered symbol.
    if (FListening == item) {
        if (TsubMgr::alive(FListeningOwner))
            FListening->DeleteOnData("CustomEntry", this);
        FListening = nullptr;
    }
}

// ---- price, quantity, amount ---------------------------------------------------------------

void TKx2CustomEntry::PriceChange() {
    ShowAmount();
}

// An empty text or a zero is left as typed, so the user can clear the field or begin a number
// without the text being rewritten under the cursor.
void TKx2CustomEntry::QuantityChange() {
    const QString text = paneQty->Edit->text();
    if (!text.isEmpty() && paneQty->Edit->Value() != 0)
        OrderEntryShared::FormatQuantityText(paneQty->Edit, text);
    ShowAmount();
}

// Shows quantity times price with grouping and FAmountPrecision decimals. A quantity of 2000 at
// 10.5 with a precision of 2 gives "21,000.00"; with a precision of 0 it gives "21,000".
void TKx2CustomEntry::ShowAmount() {
    if (!IsActiveItem("Amount") || !paneAmount)
        return;
    const double amount = double(paneQty->Edit->Value()) * panePrice->Edit->GetValueWithoutWarn();
    paneAmount->Edit->setText(
        rt::FormatFloat(FAmountPrecision > 0
                            ? QStringLiteral("#,##0.") + QString(FAmountPrecision, u'0')
                            : QStringLiteral("#,##0"),
                        amount)
            .trimmed());
}

// ---- order type, condition, dates ------------------------------------------------------------

void TKx2CustomEntry::OrderTypeChange() {
    const QString type = OrderTypeText();
    if (type == QLatin1String("AO") || type == QLatin1String("MO")) {
        // AO and MO carry no limit price. The lock is unticked as well as disabled, so a kept
        // price cannot survive in a field the user can no longer edit.
        lockPrice->CheckBox->setChecked(false);
        lockPrice->CheckBox->setEnabled(false);
        panePrice->Edit->SetValue(0);
        panePrice->Edit->setEnabled(false);
    } else if (ConditionText() != QLatin1String("MOC")) {
        // The price opens again only if the condition is not MOC, since MOC closes it too.
        // Whichever of type and condition changes, the other one's hold on the price is respected.
        lockPrice->CheckBox->setEnabled(true);
        panePrice->Edit->setEnabled(!Locked(lockPrice));
    }
}

void TKx2CustomEntry::ConditionChange() {
    const QString condition = ConditionText();
    const QString type = OrderTypeText();
    TCRow* dateRow = Row(QStringLiteral("TicketDateTime"));
    // Gives the price back to the user after a condition that had closed it, except where the
    // order type is AO or MO, which keep it closed themselves.
    auto release = [&] {
        if (type == QLatin1String("AO") || type == QLatin1String("MO"))
            return;
        lockPrice->CheckBox->setEnabled(true);
        panePrice->Edit->setEnabled(!Locked(lockPrice));
    };
    bool goodTill = false;
    if (condition == QLatin1String("GTW")) {
        dateRow->show();
        // GTW has a fixed end, so the date is shown but cannot be edited. GetOrder works the
        // Friday out again and does not read the picker.
        paneDate->Picker->setEnabled(false);
        paneDate->Picker->setDate(OrderEntryShared::ComingFriday(co_today()));
        release();
        goodTill = true;
    } else if (condition == QLatin1String("GTD")) {
        dateRow->show();
        paneDate->Picker->setEnabled(true);
        // A date left over from an earlier day is moved up to today; a later one that the user
        // chose is kept.
        if (paneDate->Picker->date() < co_today())
            paneDate->Picker->setDate(co_today());
        release();
        goodTill = true;
    } else if (condition == QLatin1String("GTC")) {
        goodTill = true;
    } else if (condition == QLatin1String("MOC")) {
        dateRow->hide();
        // MOC has no limit price either, so it closes the price the same way as OrderTypeChange
        // does for AO and MO. GetOrder also sets the order's price to 0.
        lockPrice->CheckBox->setChecked(false);
        lockPrice->CheckBox->setEnabled(false);
        panePrice->Edit->SetValue(0);
        panePrice->Edit->setEnabled(false);
    } else {
        dateRow->hide();
        release();
    }
    // These come last because they may reopen the price and replace the order type that release()
    // looked at above.
    ResetOrderTypeEnabled(goodTill);
    ResetOptionsEnabled(goodTill);
}

// Takes the order type out of the user's hands while a good-till condition is chosen. Without the
// filter setting, or before the symbol's data is there, it changes nothing; ReceiveSymbol runs
// ConditionChange again once the data has come.
void TKx2CustomEntry::ResetOrderTypeEnabled(bool goodTill) {
    if (!FGoodTillFilter || !FSymbolItem || FSymbolItem->state == 0)
        return;
    if (goodTill) {
        // With AO or MO chosen, release() has left the price closed. The type goes back to the
        // first entry below, so the price has to be opened here, subject to its own lock.
        lockPrice->CheckBox->setEnabled(true);
        panePrice->Edit->setEnabled(!Locked(lockPrice));
    }
    if (!IsActiveItem("OrderType"))
        return;
    if (goodTill) {
        paneOrderType->Combo->setCurrentIndex(0);
        paneOrderType->Combo->setEnabled(false);
        lockOrderType->CheckBox->setEnabled(false);
    } else {
        lockOrderType->CheckBox->setEnabled(true);
        // The combo returns to the state its lock box asks for, not simply to enabled.
        paneOrderType->Combo->setEnabled(!Locked(lockOrderType));
    }
}

void TKx2CustomEntry::ResetOptionsEnabled(bool goodTill) {
    if (!FGoodTillFilter || !FSymbolItem || FSymbolItem->state == 0)
        return;
    for (TCheckBoxPane* box : {checkShortSell, checkManual}) {
        const QString key = box == checkShortSell ? QStringLiteral("ShortSell") : QStringLiteral("Manual");
        if (!IsActiveItem(key))
            continue;
        // Disabling the box is not enough: GetOrder looks only at whether it is ticked, so a
        // ticked but grey box would still mark the order.
        if (goodTill)
            OrderEntryShared::Untick(box->CheckBox);
        box->CheckBox->setEnabled(!goodTill);
    }
    if (IsActiveItem("Stop")) {
        const QString exchange = SymbolText().isEmpty() ? QString() : FSymbolItem->getValue(20);
        const bool hk = exchange == QLatin1String("SEHK") || exchange == QLatin1String("HKFE");
        // For SEHK and HKFE a stop may be combined with a good-till condition; on other exchanges,
        // or with no symbol in the field, the stop is unticked and closed.
        if (!goodTill || hk) {
            checkStop->CheckBox->setEnabled(true);
            // The pane is enabled and not the edit inside it. In Qt a child that was disabled
            // itself stays disabled, so the edit still follows the stop box.
            paneStopPrice->setEnabled(true);
        } else {
            checkStop->CheckBox->setEnabled(false);
            OrderEntryShared::Untick(checkStop->CheckBox);
            paneStopPrice->setEnabled(false);
        }
    }
}

// The picked date is fitted to the range allowed from today by the GTDDateAmountLimit preference,
// which counts as 0 when it is not set. Leaving the field runs the same step, so typed dates are
// covered too.
void TKx2CustomEntry::DateTimePickerCloseUp() {
    const int limit = OrderEntryShared::PreferenceInt("GTDDateAmountLimit", 0);
    paneDate->Picker->setDate(
        OrderEntryShared::ClampGoodTillDate(paneDate->Picker->date(), co_today(), limit));
}

void TKx2CustomEntry::DateTimePickerExit() {
    DateTimePickerCloseUp();
}

// ---- principal, maximum quantities ----------------------------------------------------------

void TKx2CustomEntry::SetPrincipalType() {
    if (!IsActiveItem("Principal") || !panePrincipal)
        return;
    // An earlier account may have fixed the choice and disabled the control, so it is opened first
    // and closed again below only if this account fixes it too.
    panePrincipal->GetPrincipalSelect()->setEnabled(true);
    const QString exchange = FSymbolItem && !SymbolText().isEmpty() ? FSymbolItem->getValue(20) : QString();
    // Without a symbol, or on an exchange outside FPrincipalMarkets, the pane is switched to its
    // other form and the account is not looked at.
    if (exchange.isEmpty() || !FPrincipalMarkets.contains(exchange)) {
        panePrincipal->SetPrincipalType(false);
        return;
    }
    panePrincipal->SetPrincipalType(true);
    OrderEntryShared::TPrincipalMarkets markets = OrderEntryShared::TPrincipalMarkets::Load();
    // The loaded list is replaced by the ticket's own, so the lookup below uses the same exchanges
    // as the test above.
    markets.cffeExchanges = FPrincipalMarkets;
    // An account that is not visible to the user gives code 0, the same as an account without a
    // fixed code, and the choice stays with the user.
    const int code = OrderEntryShared::AccountVisible(AccountText())
                         ? OrderEntryShared::AccountPrincipalCode(markets, AccountText(), exchange)
                         : 0;
    if (code != 0) {
        panePrincipal->SetValue(code);
        panePrincipal->GetPrincipalSelect()->setEnabled(false);
    }
}

void TKx2CustomEntry::ShowMaxSellQty() {
    if (!IsActiveItem("MaxSell") || !paneMaxSell)
        return;
    // Without both an account and a symbol there is no position to ask for, so the field shows 0
    // and not the figure of an earlier pair.
    if (AccountText().isEmpty() || SymbolText().isEmpty()) {
        paneMaxSell->Edit->setText(QStringLiteral("0"));
        return;
    }
    paneMaxSell->Edit->setText(
        rt::FormatFloat(QStringLiteral("#,##0"), QueryPosition(AccountText(), SymbolText())));
}

double TKx2CustomEntry::QueryPosition(const QString& account, const QString& symbol) {
    return OrderEntryShared::SellablePositionQty(account, symbol, FCustomerTypeG, FT1Markets,
                                                 FIncludeSI);
}

// Works out how much the account can buy: the price for the current side, converted by the
// currency rate, is set against the account's buying power and the lot size. The result is 0 if
// the symbol has no data or the account is unknown.
double TKx2CustomEntry::QueryMaxBuyQty(const QString& account, const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(symbol, true) : nullptr;
    if (!item || item->state == 0)
        return 0;
    // -1 stands for no side chosen, 0 for buy and 1 for sell. MaxBuyPrice receives it together
    // with the entered price.
    int sideDown = -1;
    if (SidePresent()) {
        if (FMode == QLatin1String("GridMode"))
            sideDown = paneSide->Combo->currentIndex();
        else
            sideDown = paneBuy->Button->isChecked() ? 0 : paneSell->Button->isChecked() ? 1 : -1;
    }
    double price = OrderEntryShared::MaxBuyPrice(panePrice->Edit->GetValueWithoutWarn(), item, sideDown);
    const int lot = co_intOr(item->getValue(24), 0);
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TAccount* record = accounts ? accounts->GetAccountInfo(account) : nullptr;
    if (!record)
        return 0;
    const QString currency = item->getValue(23);
    const double rate = OrderEntryShared::CurrencyRate(currency);
    // The price has to be converted before the division. A price of 10 at a rate of 7.8 enters
    // MaxBuyQuantity as 78.
    price *= rate;
    const double limit = OrderEntryShared::BuyingPower(*record, currency, rate);
    const double result = OrderEntryShared::MaxBuyQuantity(limit, price, lot);
    // Negative results and rounding remnants below 1e-8 become a clean 0.
    return result < 1e-8 ? 0 : result;
}

// Orders and trades of other accounts are ignored, so the position is worked out again only when
// the shown account is concerned. The replay comes before the figure is read.
void TKx2CustomEntry::UpdateMaxSellQty(TObjectRef object) {
    if (!IsActiveItem("MaxSell") || AccountText().isEmpty())
        return;
    if (OrderEntryShared::AccountOfOrderOrTrade(object) != AccountText())
        return;
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        portfolios->ReplayOtherAccount(AccountText());
    ShowMaxSellQty();
}

// ---- clearing, recall, copy ------------------------------------------------------------------

void TKx2CustomEntry::ClearBtnClick() {
    // The remembered choices are dropped even when fields are locked, so a cleared ticket does not
    // bring back an earlier side, open/close or principal.
    FSavedSide = -1;
    FSavedOpenClose = 0;
    FSavedPrincipal = 0;
    if (!Locked(lockAccount) && !FInternetMode) {
        paneAccount->Edit->clear();
        paneAccountName->Label->clear();
        paneAccountName->Label->setToolTip({});
    }
    // SymbolExit sees the empty text and clears what hangs on the symbol: its name, the price
    // rules and the exchange of the open/close choice.
    if (!Locked(lockSymbol)) {
        paneSymbol->Edit->setSymbol({});
        SymbolExit();
    }
    if (!Locked(lockQty))
        paneQty->Edit->SetValue(0);
    if (!Locked(lockPrice))
        panePrice->Edit->SetValue(0);
    if (IsActiveItem("RefID") && !Locked(lockRefID))
        paneRefID->Edit->clear();
    if (IsActiveItem("Amount"))
        ShowAmount();
    // The order type is reset before the condition. ConditionChange reads the type and frees the
    // price only if it is not AO or MO, so the other order could leave the price closed.
    if (IsActiveItem("OrderType") && !Locked(lockOrderType)) {
        paneOrderType->Combo->setCurrentIndex(0);
        OrderTypeChange();
    }
    if (IsActiveItem("Condition") && !Locked(lockCondition)) {
        paneCondition->Combo->setCurrentIndex(0);
        ConditionChange();
        // With the picker disabled the date belongs to the condition (the Friday of GTW), so it is
        // not touched.
        if (paneDate->Picker->isEnabled())
            paneDate->Picker->setDate(co_today());
    }
    if (SidePresent()) {
        if (FMode == QLatin1String("GridMode")) {
            // A locked side keeps its value, and the call after it brings the background colour in
            // line with whatever is left.
            if (!Locked(lockSide))
                paneSide->Combo->setCurrentIndex(-1);
            BuySellSideChange();
        } else {
            paneBuy->Button->setChecked(false);
            paneSell->Button->setChecked(false);
            SetBackgroundColor(FNormalColor);
        }
    }
    if (IsActiveItem("Stop")) {
        // The box is unticked first, because StopPriceLockClick reads it and then zeroes and
        // disables the stop price.
        checkStop->CheckBox->setChecked(false);
        paneStopPrice->Edit->SetValue(0);
        StopPriceLockClick();
    }
    if (IsActiveItem("Manual"))
        checkManual->CheckBox->setChecked(false);
    if (IsActiveItem("ShortSell"))
        checkShortSell->CheckBox->setChecked(false);
    if (IsActiveItem("OpenClose"))
        paneOpenClose->Select->setCurrentIndex(0);
    // Account and symbol have been cleared by now, so the principal choice and the sellable
    // quantity are worked out from what the locks left in place.
    if (IsActiveItem("Principal"))
        SetPrincipalType();
    if (IsActiveItem("MaxSell"))
        ShowMaxSellQty();
}

// Unlike ClearBtnClick this ignores the locks: it unticks them and empties every field, whether or
// not the item is active in the current layout.
void TKx2CustomEntry::ResetComponent() {
    for (TCheckBoxPane* box : {lockAccount, lockSymbol, lockPrice, lockQty, lockOrderType,
                               lockCondition, lockSide, lockRefID}) {
        box->CheckBox->setChecked(false);
        box->CheckBox->setEnabled(true);
    }
    paneAccount->Edit->clear();
    paneAccount->Edit->setEnabled(!FInternetMode);
    paneSymbol->Edit->setSymbol({});
    paneSymbol->Edit->setEnabled(true);
    panePrice->Edit->SetValue(0);
    panePrice->Edit->setEnabled(true);
    paneQty->Edit->clear();
    paneQty->Edit->setEnabled(true);
    // An empty combo gets index -1, since index 0 exists only when there is at least one entry.
    paneOrderType->Combo->setCurrentIndex(paneOrderType->Combo->count() ? 0 : -1);
    paneOrderType->Combo->setEnabled(true);
    paneCondition->Combo->setCurrentIndex(paneCondition->Combo->count() ? 0 : -1);
    paneCondition->Combo->setEnabled(true);
    paneSide->Combo->setCurrentIndex(-1);
    paneSide->Combo->setEnabled(true);
    paneMaxSell->Edit->clear();
    paneRefID->Edit->clear();
    paneRefID->Edit->setEnabled(true);
    paneAmount->Edit->clear();
    paneStopPrice->Edit->SetValue(0);
    paneStopPrice->Edit->setEnabled(false);
    checkStop->CheckBox->setChecked(false);
    checkStop->CheckBox->setEnabled(true);
    checkShortSell->CheckBox->setChecked(false);
    checkManual->CheckBox->setChecked(false);
    paneOpenClose->Select->SetValue(0);
    panePrincipal->ResetValue();
    paneAccountName->Label->clear();
    paneAccountName->Label->setToolTip({});
    paneSymbolName->Label->clear();
    if (paneDate->Picker->date() < co_today())
        paneDate->Picker->setDate(co_today());
    paneBuy->Button->setChecked(false);
    paneSell->Button->setChecked(false);
    // In internet mode only a master login may change the account, so both the field and its lock
    // follow that.
    if (FInternetMode) {
        const bool master = TKx2ApplicationProfile::GetInstance().GetIsMasterLogin();
        paneAccount->Edit->setEnabled(master);
        lockAccount->CheckBox->setEnabled(master);
    }
    // The ticket ends with the account currently published to the program. The lock had to be
    // unticked first, because SetAccount does nothing on a locked account.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
}

void TKx2CustomEntry::RecallBtnClick() {
    TzubOrder* last = TGlobalSelection::GetInstance().GetPointerValue(12000).as<TzubOrder>();
    if (!last)
        return;
    // Clearing first keeps choices of the present ticket from mixing with the recalled order,
    // since CopyOrder leaves a field alone when the order has no value for it.
    ClearBtnClick();
    CopyOrder(last);
}

// Fills the ticket from an order. The sequence matters: type and condition decide whether the
// price is open, the symbol brings lot size and spread rules, and only then do price and quantity
// go in. Locked fields and choices the user is not entitled to are passed over.
void TKx2CustomEntry::CopyOrder(TzubOrder* order) {
    if (!order || !paneAccount)
        return;
    // With this preference on, only the ticket registered as the last one used takes the copy; the
    // others leave it.
    if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
        !(TGlobalSelection::GetInstance().GetPointerValue(10000) == TObjectRef(this)))
        return;
    // If the locked symbol differs from the order's, the whole copy is refused, because a price
    // and quantity meant for one symbol make no sense for another.
    if (Locked(lockSymbol) && !order->symbol.isEmpty() && order->symbol != SymbolText())
        return;
    if (order->ExtraAttr(QStringLiteral("CopySource")) == QLatin1String("OrderBook"))
        ClearBtnClick();
    const int kind = OrderKind(order->instruction);
    if (IsActiveItem("OrderType") && !Locked(lockOrderType)) {
        QString type;
        // The AO and ELO bits are tested before the order kind, so the more specific type wins. If
        // nothing matches or the entitlement is missing, the type stays as it is.
        if ((order->instruction & co_kAO) && co_entitled("OEAO"))
            type = QStringLiteral("AO");
        else if ((order->instruction & co_kELO) && co_entitled("OEEnhanced"))
            type = QStringLiteral("ELO");
        else if (kind == 1 && co_entitled("OEMarketOrder"))
            type = QStringLiteral("MO");
        else if (kind == 3 && co_entitled("OEOddLot"))
            type = QStringLiteral("OddLot");
        const int i = type.isEmpty() ? -1 : paneOrderType->Combo->findData(type);
        if (i >= 0 && i != paneOrderType->Combo->currentIndex()) {
            paneOrderType->Combo->setCurrentIndex(i);
            OrderTypeChange();
        }
    }
    if (IsActiveItem("Condition") && !Locked(lockCondition)) {
        QString condition;
        // The expiry date tells the two good-till forms apart: with a date it is GTD, without one
        // GTC. An order entered as GTW has the Friday as its expiry and therefore comes back as
        // GTD with that date.
        const bool goodTill = order->instruction & co_kGoodTill;
        if ((order->instruction & co_kFAK) && co_entitled("OEFAK"))
            condition = QStringLiteral("FAK");
        else if ((order->instruction & co_kFOK) && co_entitled("OEFOK"))
            condition = QStringLiteral("FOK");
        else if (goodTill && !order->expiryDate().isEmpty() && co_entitled("OEGoodtillDate"))
            condition = QStringLiteral("GTD");
        else if (goodTill && order->expiryDate().isEmpty() && co_entitled("OEGoodtillCancel"))
            condition = QStringLiteral("GTC");
        else if ((order->flags1 & co_kMOCWord) == co_kMOCWord && co_entitled("OEMarketOnClose"))
            condition = QStringLiteral("MOC");
        const int i = condition.isEmpty() ? -1 : paneCondition->Combo->findData(condition);
        if (i >= 0) {
            paneCondition->Combo->setCurrentIndex(i);
            ConditionChange();
            if (condition == QLatin1String("GTD"))
                paneDate->Picker->setDate(OrderEntryShared::ReadGoodTillDate(order->expiryDate()));
        }
    }
    if (!order->symbol.isEmpty() && !Locked(lockSymbol)) {
        paneSymbol->Edit->setSymbol(order->symbol);
        SymbolExit();
    }
    // The price is skipped when it is practically 0 or when the type or condition applied above
    // has closed the field, so a copied AO, MO or MOC order keeps its 0.
    if (std::abs(order->price) > 1e-6 && !Locked(lockPrice) && panePrice->Edit->isEnabled())
        panePrice->Edit->SetValue(order->price);
    // Fractions are cut off, not rounded, and the value is brought into the edit's range before
    // the conversion to int, which would be undefined for a number too large. 1500.7 becomes 1500.
    if (order->qty != 0 && !Locked(lockQty))
        paneQty->Edit->SetValue(int(OrderEntryShared::ClampEditQuantity(std::trunc(order->qty))));
    if (!order->account.isEmpty() && order->account != AccountText())
        SetAccount(order->account);
    if ((order->instruction & co_kStop) && co_entitled("OEStopL") && IsActiveItem("Stop")) {
        checkStop->CheckBox->setChecked(true);
        StopPriceLockClick();
        // StopPriceLockClick has just copied the limit price into the stop field, so the order's
        // own stop price must be set after it.
        paneStopPrice->Edit->SetValue(order->price1);
    }
    // Short selling has one code per side: 1 on a sell and 3 on a buy. GetOrder writes the same
    // pairs; any other combination leaves the box unticked.
    if (IsActiveItem("ShortSell"))
        checkShortSell->CheckBox->setChecked((order->side == 1 && order->shortSell == 1) ||
                                             (order->side == 0 && order->shortSell == 3));
    if (IsActiveItem("Manual"))
        checkManual->CheckBox->setChecked(order->instruction & co_kManual);
    OrderEntryShared::TakeKeysAfterCopy(this, paneQty->Edit);
    if (order->openClose > 0 && IsActiveItem("OpenClose"))
        paneOpenClose->Select->SetValue(order->openClose);
    if (order->origin != 0 && IsActiveItem("Principal"))
        panePrincipal->SetValue(order->origin);
    // A side other than 0 or 1 changes nothing here. The background colour is set by the same
    // handlers as for a user's click.
    if (SidePresent()) {
        const bool grid = FMode == QLatin1String("GridMode");
        if (order->side == 1) {
            if (grid) {
                paneSide->Combo->setCurrentIndex(1);
                BuySellSideChange();
            } else {
                SellBtnClick();
            }
        } else if (order->side == 0) {
            if (grid) {
                paneSide->Combo->setCurrentIndex(0);
                BuySellSideChange();
            } else {
                BuyBtnClick();
            }
        }
    }
}

// ---- keys and focus -----------------------------------------------------------------------

void TKx2CustomEntry::ExecuteShortCutAction(rt::TAction* action) {
    if (!action || !paneAccount)
        return;
    const QString name = action->objectName();
    const bool grid = FMode == QLatin1String("GridMode");
    // Puts one of the symbol's data values into the price, replacing what was there. Nothing
    // happens without a symbol, before its data has come, or when the price is hidden or closed. A
    // value that is not a number becomes 0.
    auto copyPrice = [&](int attr) {
        TsubMgr* manager = TsubMgr::last();
        TsubItem* item = !SymbolText().isEmpty() && manager ? manager->symbolOf(SymbolText(), true) : nullptr;
        if (!item || item->state == 0 || !panePrice->Edit->isVisible() || !panePrice->Edit->isEnabled())
            return;
        panePrice->Edit->ClearView();
        panePrice->Edit->SetValue(co_doubleOr(item->getValue(attr), 0));
    };
    if (name == QLatin1String("keyBuy") || name == QLatin1String("keySell")) {
        const bool buy = name == QLatin1String("keyBuy");
        if (!SidePresent())
            return;
        if (grid) {
            // In grid mode the key respects the side's lock, as the combo does.
            if (!Locked(lockSide)) {
                paneSide->Combo->setCurrentIndex(buy ? 0 : 1);
                BuySellSideChange();
            }
        } else if (buy) {
            BuyBtnClick();
        } else {
            SellBtnClick();
        }
    } else if (name == QLatin1String("keySubmit")) {
        SubmitBtnClick(action);
    } else if (name == QLatin1String("KeyClearOrder")) {
        ClearBtnClick();
    } else if (name == QLatin1String("KeyAcEntry")) {
        co_focusIf(paneAccount->Edit);
    } else if (name == QLatin1String("KeyBuyTran") || name == QLatin1String("KeySellBestAsk")) {
        copyPrice(2);
        co_focusIf(paneQty->Edit);
    } else if (name == QLatin1String("KeySellTran") || name == QLatin1String("KeyBuyBestBid")) {
        copyPrice(1);
        co_focusIf(paneQty->Edit);
    } else if (name == QLatin1String("KeyBuyQueue") || name == QLatin1String("KeySellQueue")) {
        TsubMgr* manager = TsubMgr::last();
        TsubItem* item = !SymbolText().isEmpty() && manager ? manager->symbolOf(SymbolText(), true) : nullptr;
        // Unlike the keys above, the queue keys fill the price only while it is 0; a price the
        // user has entered is kept. The focus goes to the quantity in either case.
        if (item && item->state != 0 && panePrice->Edit->isVisible() && panePrice->Edit->isEnabled() &&
            std::abs(panePrice->Edit->GetValueWithoutWarn()) < 1e-6)
            panePrice->Edit->SetValue(co_doubleOr(item->getValue(name == QLatin1String("KeyBuyQueue") ? 1 : 2), 0));
        co_focusIf(paneQty->Edit);
    } else if (name == QLatin1String("KeyMaxQty")) {
        // A missing account or symbol sets the quantity to 0. Otherwise the maximum is cut to a
        // whole number and brought into the edit's range before the conversion to int.
        if (paneQty->Edit->isVisible() && paneQty->Edit->isEnabled())
            paneQty->Edit->SetValue(int(OrderEntryShared::ClampEditQuantity(std::trunc(
                AccountText().isEmpty() || SymbolText().isEmpty()
                    ? 0.0
                    : QueryMaxBuyQty(AccountText(), SymbolText())))));
    } else if (name == QLatin1String("KeyOrderEntry")) {
        co_focusIf(paneSymbol->Edit);
    }
}

// The base class handles the action first. The numbered actions below need the panes, so they are
// skipped until those are built.
void TKx2CustomEntry::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    if (!paneCondition)
        return;
    if (actionId == 814) {
        Fennick::TColorCombobox* combo = paneCondition->Combo;
        if (combo->currentIndex() < 0)
            return;
        // The action works as a switch: any other condition becomes FAK, and FAK returns to the
        // first entry. If the list has no FAK entry, nothing changes. ConditionChange is called
        // each time so that price and date follow.
        if (combo->currentText() != QLatin1String("FAK")) {
            const int fak = combo->findText(QStringLiteral("FAK"));
            if (fak >= 0) {
                combo->setCurrentIndex(fak);
                ConditionChange();
            }
        } else {
            combo->setCurrentIndex(0);
            ConditionChange();
        }
    } else if (actionId == 816) {
        co_focusIf(panePrice->Edit);
    } else if (actionId == 817) {
        co_focusIf(paneQty->Edit);
    }
}

// Moves the focus to the next item of the active list, wrapping at its end and passing over items
// that are not meant to be stopped at. With Account, Symbol, SymbolName, Price, a jump from Symbol
// (index 1) skips SymbolName and lands on Price; from Price, (3 + 1) % 4 = 0 leads back to
// Account.
void TKx2CustomEntry::JumpFocus(const QString& item) {
    const int at = FActiveItems.indexOf(item);
    if (at < 0)
        return;
    static const QStringList passed = {"AccountName", "SymbolName", "MaxSell", "ShortSell", "Manual"};
    const int n = FActiveItems.size();
    for (int step = 1; step < n; ++step) {
        const QString next = FActiveItems.at((at + step) % n);
        if (passed.contains(next))
            continue;
        QWidget* target = nullptr;
        if (next == QLatin1String("Account")) target = paneAccount->Edit;
        else if (next == QLatin1String("Symbol")) target = paneSymbol->Edit;
        else if (next == QLatin1String("Price")) target = panePrice->Edit;
        else if (next == QLatin1String("Qty")) target = paneQty->Edit;
        else if (next == QLatin1String("Side")) target = paneSide->Combo;
        else if (next == QLatin1String("Submit")) target = paneSubmit->Button;
        else if (next == QLatin1String("Amount")) target = paneAmount->Edit;
        else if (next == QLatin1String("RefID")) target = paneRefID->Edit;
        else if (next == QLatin1String("OrderType")) target = paneOrderType->Combo;
        else if (next == QLatin1String("Condition")) target = paneCondition->Combo;
        else if (next == QLatin1String("OpenClose")) target = paneOpenClose->Select;
        else if (next == QLatin1String("Principal")) target = panePrincipal->GetPrincipalSelect();
        else if (next == QLatin1String("Clear")) target = paneClear->Button;
        else if (next == QLatin1String("Recall")) target = paneRecall->Button;
        else if (next == QLatin1String("Stop")) target = paneStopPrice->Edit;
        co_focusIf(target);
        return;
    }
}

// ---- the order -----------------------------------------------------------------------------

int TKx2CustomEntry::GetAutoTrigger(TzubOrder& order) {
    // An order without the stop flag needs no direction bits.
    if (!(order.instruction & co_kStop))
        return 0;
    TsubMgr* manager = TsubMgr::last();
    // FSymbolItem is moved to the order's symbol when the manager knows it, so the stop price is
    // compared with the reference of the same symbol. Otherwise the item already held is used.
    if (manager)
        if (TsubItem* item = manager->symbolOf(order.symbol, true))
            FSymbolItem = item;
    return OrderEntryShared::StopDirectionFlags(order.price1,
                                                OrderEntryShared::StopReferenceText(FSymbolItem));
}

// Builds a new order from the fields, which the caller then owns. Nothing is validated here;
// SubmitBtnClick checks the fields first. Optional items count only while active in the layout, so
// a leftover value in an unused pane has no effect.
std::unique_ptr<TzubOrder> TKx2CustomEntry::GetOrder() {
    auto order = std::make_unique<TzubOrder>();
    order->account = AccountText();
    order->symbol = SymbolText();
    order->qty = paneQty->Edit->Value();
    if (SidePresent()) {
        if (FMode == QLatin1String("GridMode"))
            order->side = paneSide->Combo->currentIndex();
        else
            order->side = paneBuy->Button->isChecked() ? 0 : paneSell->Button->isChecked() ? 1 : -1;
    }
    order->price = panePrice->Edit->GetValueWithoutWarn();
    if (TsubMgr* manager = TsubMgr::last())
        if (TsubItem* image = manager->SymbolOfStatic(order->symbol, true))
            order->exchange = image->getValue(20);
    if (IsActiveItem("ShortSell") && checkShortSell->CheckBox->isChecked() &&
        (order->side == 0 || order->side == 1))
        order->shortSell = order->side == 0 ? 3 : 1;
    if (IsActiveItem("Manual") && checkManual->CheckBox->isChecked())
        order->instruction |= co_kManual;
    if (IsActiveItem("Stop") && checkStop->CheckBox->isChecked()) {
        order->instruction |= co_kStop;
        // The stop price must be in the order before GetAutoTrigger, which derives the direction
        // bits from it.
        order->price1 = paneStopPrice->Edit->GetValueWithoutWarn();
        order->instruction |= GetAutoTrigger(*order);
    }
    if (IsActiveItem("OrderType")) {
        const QString type = OrderTypeText();
        if (type == QLatin1String("AO"))
            order->instruction |= co_kAO;
        else if (type == QLatin1String("ELO"))
            order->instruction |= co_kELO;
        else if (type == QLatin1String("OddLot"))
            order->instruction |= co_kOddLot;
        else if (type == QLatin1String("MO"))
            order->instruction |= FManualMarket ? (co_kMarket | co_kManual) : co_kMarket;
    }
    if (IsActiveItem("Condition")) {
        const QString condition = ConditionText();
        const QDate now = co_today();
        // Shared by GTC, GTW and GTD. It uses the order's price and quantity, so it may run only
        // after both have been set above.
        auto goodTill = [&] {
            order->instruction |= co_kGoodTill;
            order->gtcOriginal =
                OrderEntryShared::GoodTillList(now, order->price, order->qty).split(u',');
        };
        if (condition == QLatin1String("FAK")) {
            order->instruction |= co_kFAK;
        } else if (condition == QLatin1String("FOK")) {
            order->instruction |= co_kFOK;
        } else if (condition == QLatin1String("GTC")) {
            goodTill();
        } else if (condition == QLatin1String("GTW")) {
            goodTill();
            // The Friday is computed from the present day, so a ticket left open over a weekend
            // does not send the one shown earlier.
            order->setExpiryDate(OrderEntryShared::GoodTillDateText(OrderEntryShared::ComingFriday(now)));
        } else if (condition == QLatin1String("GTD")) {
            goodTill();
            order->setExpiryDate(OrderEntryShared::GoodTillDateText(paneDate->Picker->date()));
        } else if (condition == QLatin1String("MOC")) {
            order->flags1 |= co_kMOCWord;
            order->setAlgoCommand(QStringLiteral("MOC:"));
            // This overrides the price read from the field above.
            order->price = 0;
        }
    }
    if (IsActiveItem("OpenClose"))
        order->openClose = paneOpenClose->Select->Value();
    if (IsActiveItem("Principal"))
        order->origin = panePrincipal->Getvalue();
    if (IsActiveItem("RefID") && !paneRefID->Edit->text().isEmpty())
        // The order's writer escapes "|" (and its own "&") in the reference field.
        order->userRef = paneRefID->Edit->text();
    // The ID lets the ticket recognise its own order later: HandleAddOrderAfterCalc clears the
    // ticket only when the same ID comes back.
    if (FCalculateMode && FConfirmPlacing && FEnhanceClear)
        order->extraAttrs << QStringLiteral("IdentifyID=") + FIdentifyID;
    return order;
}

// Checks the fields one after another; the first failure shows its message and leaves the ticket
// as it is. Then the order is built, checked as a whole, and handed to FPlaceOrder.
void TKx2CustomEntry::SubmitBtnClick(QObject*) {
    if (EntryRefusal::StopIfHeld(this))
        return;
    if (!paneAccount)
        return;
    if (AccountText().isEmpty()) {
        co_showError(11);
        return;
    }
    // The side is demanded only when the layout shows one; otherwise the order goes on without
    // this check.
    if (SidePresent()) {
        const bool none = FMode == QLatin1String("GridMode")
                              ? paneSide->Combo->currentIndex() < 0
                              : !paneBuy->Button->isChecked() && !paneSell->Button->isChecked();
        if (none) {
            co_showError(10);
            return;
        }
    }
    if (SymbolText().isEmpty()) {
        co_showError(9);
        return;
    }
    if (paneQty->Edit->Value() <= 0) {
        co_showError(8);
        return;
    }
    // Texts that would end a field of the order command.
    if (OrderEntryShared::HoldsFieldSeparator(AccountText()) ||
        OrderEntryShared::HoldsFieldSeparator(SymbolText())) {
        co_showError(5);
        return;
    }
    // The open/close choice is checked only if the user can actually make it, meaning it is shown,
    // enabled and active.
    if (OrderEntryShared::Shown(paneOpenClose) && paneOpenClose->isEnabled() &&
        paneOpenClose->Select->isEnabled() && IsActiveItem("OpenClose") &&
        !paneOpenClose->Select->IsValidSelection()) {
        co_showError(20);
        return;
    }
    std::unique_ptr<TzubOrder> order = GetOrder();
    // A stop too far from its limit is refused by the order actions' own warning.
    if (order->instruction & 0x800) {
        // If there is no action service the check is skipped and the order goes on.
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        if (service && !service->CheckStopLimitDistance(this, order.get()))
            return;
    }
    if (IsActiveItem("Condition") && ConditionText() == QLatin1String("MOC")) {
        // MOC orders must be whole lots. With a lot size of 500, a quantity of 1200 leaves 200 and
        // is refused, while 1500 passes. The lower bound of 1 prevents a division by zero when no
        // lot size is set.
        const qint64 lot = std::max(1, paneQty->Edit->LotSize());
        if (qint64(std::trunc(order->qty)) % lot != 0) {
            co_showError(18);
            return;
        }
    }
    // In calculation mode with confirmation on, a successful call does not count as placed yet.
    // With FEnhanceClear the ticket then stays filled until HandleAddOrderAfterCalc reports the
    // order; without it, the ticket is cleared right away whatever the outcome.
    const bool placed = FPlaceOrder && FPlaceOrder(this, order.get()) &&
                        !(FCalculateMode && FConfirmPlacing);
    paneAccount->Edit->SaveAccountId();
    // A refused order keeps the ticket filled, so the user can mend what was refused.
    if (FClearOrd && (!FEnhanceClear || placed))
        ClearBtnClick();
}

// Chooses where SubmitBtnClick sends its orders. The calculating binding needs both the ticket's
// calculation mode and confirmation. The ID is made on first need and then kept, so results that
// are still on their way go on matching this ticket.
void TKx2CustomEntry::SetNeedCalcMode(bool confirm) {
    FConfirmPlacing = confirm;
    if (FCalculateMode && confirm) {
        FBinding = 2;
        if (FIdentifyID.isEmpty())
            FIdentifyID = OrderEntryShared::NextIdentifyID();
        FPlaceOrder = OrderEntryShared::PlaceOrderBinding(true);
    } else {
        FBinding = 1;
        FPlaceOrder = OrderEntryShared::PlaceOrderBinding(false);
    }
}

void TKx2CustomEntry::updateMessagePopupPref() {
    const bool confirm = EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd"));
    // The binding is set again only when the preference has really changed.
    if (confirm != FConfirmPlacing)
        SetNeedCalcMode(confirm);
}

void TKx2CustomEntry::HandleAddOrderAfterCalc(TObjectRef event) {
    const TDispatchItem* item = event.as<TDispatchItem>();
    // Events with a value of 0 or with another ticket's ID are ignored. The test for an empty ID
    // matters because a ticket without one would otherwise match an event without text.
    if (!item || item->value == 0 || item->text != FIdentifyID || FIdentifyID.isEmpty())
        return;
    if (FClearOrd)
        ClearBtnClick();
}
