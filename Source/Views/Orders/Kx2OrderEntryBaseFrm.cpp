/*
 * Turns the entry fields of a concrete ticket into an order and keeps the ticket in step with its
 * symbol, the preferences and application events. Submitting pulls values through the Do... hooks,
 * checks them, passes the order to the bound handler and then clears the entry if the preferences
 * say so. Market data takes the opposite path: a subscribed symbol item calls back, and its values
 * are pushed out through the DoUpdate... hooks. InitializeFrame has to run once the derived ticket
 * is constructed, because it reaches hooks that are pure virtual here.
 */
#include "Kx2OrderEntryBaseFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "EntrySettings.h"
#include "EntryRefusal.h"
#include "ErrorStr.h"
#include "GlobalSelection.h"
#include "GlobeProfile.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "SpreadCollection.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "iAccountModel.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubOrder.h"
#include "zubsymbolmap.h"

#include "rtSysUtils.h"

#include <memory>

namespace {

// The fallback covers only text that fails to parse: with a fallback of 1, " 100 " gives 100 and
// "abc" gives 1, but "0" stays 0.
int intOr(const QString& text, int fallback) {
    int value = 0;
    return rt::TryStrToInt(text.trimmed(), value) ? value : fallback;
}

// Texts that go into "|" fields of the order command.
bool holdsSeparator(const QString& text) {
    return OrderEntryShared::HoldsFieldSeparator(text);
}

}  // namespace

TKx2OrderEntryBaseFrm::TKx2OrderEntryBaseFrm(QWidget* owner) : TFrameKx2Base(owner) {}

TKx2OrderEntryBaseFrm::~TKx2OrderEntryBaseFrm() {
    // The derived ticket is already destroyed at this point, so this runs the base version even if
    // the ticket overrides it.
    UnRegistserCallBack();
}

void TKx2OrderEntryBaseFrm::showError(int code) {
    KX2ShowMessage(TErrorStr::getErrorString(code));
}

bool TKx2OrderEntryBaseFrm::DoSubmitOrder() {
    bool placed = false;
    // This form runs the ticket's DoValidOrderChecking before sending; the overload that reports
    // placed skips it.
    return submit(true, placed);
}

bool TKx2OrderEntryBaseFrm::DoSubmitOrder(bool& placed) {
    return submit(false, placed);
}

// The return value and placed answer different questions. For a calculate-first order that the
// handler accepts, placed is true while the return value is false, because the order itself is not
// yet in. Each failed check returns before an order is built, with placed still false.
bool TKx2OrderEntryBaseFrm::submit(bool withLastCheck, bool& placed) {
    placed = false;
    if (EntryRefusal::StopIfHeld(this))
        return false;
    QString account, symbol;
    DoGetAccount(account);
    if (account.trimmed().isEmpty()) {
        showError(11);
        return false;
    }
    if (holdsSeparator(account)) {
        KX2ShowMessage(QStringLiteral("Account Invalid."));
        return false;
    }
    DoGetSymbol(symbol);
    if (symbol.trimmed().isEmpty()) {
        showError(9);
        return false;
    }
    if (holdsSeparator(symbol)) {
        showError(5);
        return false;
    }
    const int qty = DoGetQty();
    if (qty <= 0) {
        showError(8);
        return false;
    }
    if (!DoOtherChecking())
        return false;

    // The ticket owns the order and frees it before submit returns, so a handler must finish with
    // the pointer, or copy what it needs, during the call.
    auto order = std::make_unique<TzubOrder>();
    order->account = account;
    order->symbol = symbol;
    order->qty = double(qty);
    order->price = DoGetPrice();
    GetExch(order->exchange);
    order->side = DoGetBuySellSide();
    order->instruction = DoGetOrderInstruct();
    // The order source (tag 400) is the session's: the service stamps it on every order it
    // places, so it is not repeated here.
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        session && session->CheckEntitlement(QStringLiteral("AddOrderSmartQtyChg")))
        order->flags4 |= 0x100;
    // The identifier travels with the order so that the later calculation result can be matched to
    // this ticket in HandleAddOrderAfterCalc.
    if (FNeedCalc && FConfirmationPlaceOrd && FEnhanceClear)
        order->extraAttrs << QStringLiteral("IdentifyID=") + FIdentifyID;
    DoGetOtherInfo(*order);
    if (withLastCheck && !DoValidOrderChecking(*order))
        return false;

    bool result = false;
    if (OnPlaceOrder) {
        placed = OnPlaceOrder(this, order.get());
        result = placed;
        // A calculate-first order has only gone out for its charges.
        if (FNeedCalc && FConfirmationPlaceOrd)
            result = false;
    }
    // Runs whether or not the order was placed, and also when no handler is bound.
    DoSaveAccountAfterSubmit();
    order.reset();
    // With FClearOrd on and FEnhanceClear off, the entry is cleared after any attempt that got
    // this far, even a refused one. With both on, only a true result clears it, so a
    // calculate-first order keeps its entry until HandleAddOrderAfterCalc runs.
    if (FClearOrd && (!FEnhanceClear || result))
        DoClearOrder();
    return result;
}

void TKx2OrderEntryBaseFrm::SetNeedCalcMode(bool confirm) {
    // Recorded even when the binding is held, so the flag keeps following the preference and
    // updateMessagePopupPref compares against the current value.
    FConfirmationPlaceOrd = confirm;
    if (HoldPlaceBinding)
        return;
    if (FNeedCalc && confirm) {
        m_binding = 2;
        // Made once and kept when the mode is switched off and on again, so a result still on its
        // way continues to match this ticket.
        if (FIdentifyID.isEmpty())
            FIdentifyID = OrderEntryShared::NextIdentifyID();
        OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(true);
    } else {
        m_binding = 1;
        OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(false);
    }
}

void TKx2OrderEntryBaseFrm::HandleAddOrderAfterCalc(TObjectRef event) {
    const TDispatchItem* item = event.as<TDispatchItem>();
    // Every registered ticket hears this channel, so results with another identifier are ignored,
    // as are those whose value is 0.
    if (!item || item->value == 0 || item->text != FIdentifyID)
        return;
    if (FClearOrd)
        DoClearOrder();
}

// --- symbol ---

void TKx2OrderEntryBaseFrm::SubscribeSymbol(const QString& symbol) {
    // A rejected symbol returns before the unsubscribe, leaving the present subscription
    // untouched.
    if (symbol.isEmpty() || holdsSeparator(symbol))
        return;
    UnSubscribeSymbol();
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return;
    FSymbolItem = manager->symbolOf(symbol);
    if (!FSymbolItem)
        return;
    m_listening = FSymbolItem;
    // A weak reference to the manager's lifetime goes with the raw item pointer; it is tested
    // before the pointer is used to unsubscribe.
    m_listeningOwner = manager->lifetime();
    FSymbolItem->AddOnData(this, &TKx2OrderEntryBaseFrm::UpdateSymbolItem);
    // An item with a non-zero state is applied at once instead of waiting for its next update;
    // with state 0 the ticket waits for the callback.
    if (FSymbolItem->state != 0)
        UpdateSymbolItem(FSymbolItem);
}

void TKx2OrderEntryBaseFrm::UnSubscribeSymbol() {
    // The items belong to their manager: a ticket that outlives it has nothing to leave.
    if (m_listening && TsubMgr::alive(m_listeningOwner))
        m_listening->DeleteOnData(this, &TKx2OrderEntryBaseFrm::UpdateSymbolItem);
    m_listening = nullptr;
    m_spreadHandle.reset();
    // Called even when nothing was being listened to, so a ticket's hook must tolerate repeated
    // calls.
    DoAfterUnSubscribeSymbol();
}

void TKx2OrderEntryBaseFrm::GetExch(QString& exchange) const {
    exchange = FSymbolItem ? FSymbolItem->getValue(20) : QString();
}

void TKx2OrderEntryBaseFrm::UpdateSymbolItem(void* sender) {
    // The pointer arrives untyped, so whoever calls this must pass a TsubItem and nothing else.
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    FSymbolItem = item;
    UpdateSymbolName(item);
    UpdateQtySize(item);
    SubscribeSpread(item->getValue(73));
    DoUpdatePrice(item);
    UpdateOpenCloseSel(item);
    UpdatePrincipalSel(item);
    DoUpdateOther(item);
}

void TKx2OrderEntryBaseFrm::UpdateSymbolName(TsubItem* item) {
    if (!item)
        return;
    DoUpdateSymbolName(OrderEntryShared::SymbolName(item, FSymbolNameLanguage));
}

void TKx2OrderEntryBaseFrm::UpdateQtySize(TsubItem* item) {
    if (!item)
        return;
    // A missing or unreadable lot size counts as 1.
    DoUpdateLotSize(intOr(item->getValue(24), 1));
    if (FAutoRoundDownMaxQty)
        DoUpdateMaxQty(OrderEntryShared::MaxOrderQuantity(item));
}

void TKx2OrderEntryBaseFrm::UpdateQtySize() {
    QString symbol;
    DoGetSymbol(symbol);
    symbol = symbol.trimmed();
    if (symbol.isEmpty()) {
        DoUpdateLotSize(1);
        if (FAutoRoundDownMaxQty)
            DoUpdateMaxQty(OrderEntryShared::MaxOrderQuantity(nullptr));
        return;
    }
    // Sizes are not computed here: subscribing again leads through UpdateSymbolItem to the
    // overload that takes the item, which refreshes the other symbol data as well.
    SubscribeSymbol(symbol);
}

// A table already held with at least one band is used immediately. Otherwise the ticket is given a
// null table, the id is requested, and a callback waits for it to load.
void TKx2OrderEntryBaseFrm::SubscribeSpread(const QString& spreadId) {
    TSpreadCollection& spreads = TSpreadCollection::GetInstance();
    TSpreadTable* table = spreadId.isEmpty() ? nullptr : spreads.GetSpreadTable(spreadId);
    if (table && table->BandCount > 0) {
        UpdateSpreadTable(table);
        return;
    }
    // Clears the previous table first, so the ticket does not go on using another symbol's price
    // steps while the new one loads.
    UpdateSpreadTable(nullptr);
    if (spreadId.isEmpty())
        return;
    spreads.RequestSpreadTable(spreadId);
    // The id is captured by value because the callback outlives the argument. It is compared on
    // each call, since tables loaded for other ids may be announced too.
    m_spreadHandle = spreads.RegisterTableCallback(this, [this, spreadId](TSpreadTable* loaded) {
        if (loaded && loaded->TableId == spreadId)
            UpdateSpreadTable(loaded);
    });
}

void TKx2OrderEntryBaseFrm::UpdateSpreadTable(TSpreadTable* table) {
    DoUpdateSpreadTable(table);
    // Only a real table ends the wait; the null passed while loading must not cancel it.
    if (table)
        m_spreadHandle.reset();
}

void TKx2OrderEntryBaseFrm::DoUpdatePrice(TsubItem* item) {
    int denominator = 0;
    // Only whether the field parses as an integer matters here; the parsed number is dropped, and
    // the denominator comes from BondDenominator, which also receives the user's preference.
    FIsBondPrice = item && rt::TryStrToInt(item->getValue(1500).trimmed(), denominator);
    FBondDenominator = OrderEntryShared::BondDenominator(item, FBondPriceDenominator);
}

void TKx2OrderEntryBaseFrm::UpdateOpenCloseSel(TsubItem* item) {
    DoUpdateOpenCloseSel(item ? item->getValue(20) : QString());
}

void TKx2OrderEntryBaseFrm::UpdatePrincipalSel(TsubItem* item) {
    DoUpdatePrincipalSel(item ? item->getValue(20) : QString());
}

// --- settings and listeners ---

void TKx2OrderEntryBaseFrm::InitConfig() {
    FAutoRoundDownMaxQty = EntrySettings::preferenceOn(QStringLiteral("AutoRoundDownMaxQty"));
    // Must be set before SetNeedCalcMode, which reads it to choose the binding. With CALCULATE
    // off, even a confirming user gets the direct binding, 1.
    FNeedCalc = EntrySettings::clientAppOn(QStringLiteral("CALCULATE"));
    SetNeedCalcMode(EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd")));
    FBondPriceDenominator =
        intOr(EntrySettings::preference(QStringLiteral("BondPriceDenominator")), -1);
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // The account is locked only in Mode 1 for a login that is not the master.
    FDisableAcctSel = profile.Mode == 1 && !profile.GetIsMasterLogin();
    DoSetDisableAcctSel(FDisableAcctSel);
    FQtyThousandPeriod = EntrySettings::preferenceOn(QStringLiteral("QtyThousandPeriod"));
}

void TKx2OrderEntryBaseFrm::UpdateEntryPreference() {
    FClearOrd = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
    FEnhanceClear = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    FSymbolNameLanguage = EntrySettings::preference(QStringLiteral("SymbolNameLanguage"));
    FQtyThousandPeriod = EntrySettings::preferenceOn(QStringLiteral("QtyThousandPeriod"));
    // The name language may have just changed, so the name on show is rebuilt now rather than at
    // the next market update.
    if (FSymbolItem)
        UpdateSymbolName(FSymbolItem);
}

void TKx2OrderEntryBaseFrm::updateMessagePopupPref() {
    const bool confirm = EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd"));
    // An unchanged preference leaves OnPlaceOrder alone, so a handler set by other code is not
    // replaced without cause.
    if (confirm != FConfirmationPlaceOrd)
        SetNeedCalcMode(confirm);
}

void TKx2OrderEntryBaseFrm::UpdateColor() {
    TFrameKx2Base::InitializeColor();
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = EntrySettings::preference(QStringLiteral("Color"));
    // Names or numbers: the scheme files carry both.
    auto colour = [&](const char* key) {
        return store.GetColorValue(scheme, QString::fromLatin1(key));
    };
    FBuyColorBground = colour("coBuyColorBground");
    FBuyColorFground = colour("coBuyColorFground");
    FSellColorBground = colour("coSellColorBground");
    FSellColorFground = colour("coSellColorFground");
    FFEColor = colour("FEColor");
    FFormInactive = colour("coFormInactive");
    // Comes after all the colours are stored, because the ticket's hook reads them from the
    // fields.
    DoUpdateColor();
}

void TKx2OrderEntryBaseFrm::RegisterCallBack() {
    // A second call would add a second set of listeners, and each event would then be handled
    // twice.
    if (m_registered)
        return;
    m_registered = true;
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    auto on = [&](const QString& channel, std::function<void(TObjectRef)> handler) {
        // The handler is copied into the stored listener, since the parameter is gone once this
        // helper returns.
        m_handles.push_back(hub->ListenChannel(
            channel, [handler](TObjectRef event, TObjectRef) { handler(event); }, this));
    };
    on(kx2cid::COPYORDER, [this](TObjectRef e) {
        if (TzubOrder* order = e.as<TzubOrder>())
            DoCopyOrder(order);
    });
    on(kx2cid::COLORUPDATE, [this](TObjectRef) { UpdateColor(); });
    on(kx2cid::QTYSIZEUPDATE, [this](TObjectRef) { UpdateQtySize(); });
    on(kx2cid::ORDERENTRYPREF, [this](TObjectRef) { UpdateEntryPreference(); });
    on(kx2cid::ADDORDAFTERCALCRESULT, [this](TObjectRef e) { HandleAddOrderAfterCalc(e); });
    on(kx2cid::UPDATESHORTCUTKEY, [this](TObjectRef e) {
        // An event that carries an item updates that one action's key; an event without one calls
        // the form that takes no arguments.
        if (const TDispatchItem* item = e.as<TDispatchItem>())
            DoUpdateShortcutKey(item->text, rt::TShortCut(item->value), item->shortValue != 0);
        else
            DoUpdateShortcutKey();
    });
    on(kx2cid::ACCTENCODINGUPDATE, [this](TObjectRef e) {
        if (TAccount* account = e.as<TAccount>())
            DoUpdateAcctEncoding(account);
    });
    on(kx2cid::MESSAGEPOPUPPREF, [this](TObjectRef) { updateMessagePopupPref(); });
    m_selectionHandle = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [this](TObjectRef e, TObjectRef) {
            // The event may bring the selected values with it; if not, the account is read from
            // the global selection.
            if (const TAttrObject* values = e.as<TAttrObject>())
                DoUpdateAccount(values->getValue(10));
            else
                DoUpdateAccount(TGlobalSelection::GetInstance().getValue(10));
        },
        this);
    // Without an account model there is no listener here, and the handle stays empty.
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        m_accountHandle = accounts->ListenChannel(
            QStringLiteral(CID_CUSTOMQUERYEND),
            [this](TObjectRef e, TObjectRef) {
                if (TAccount* account = e.as<TAccount>())
                    DoUpdateAcctEncoding(account);
            },
            this);
}

// Leaves the symbol item directly instead of calling UnSubscribeSymbol, whose
// DoAfterUnSubscribeSymbol hook is pure virtual and cannot be called from the base destructor.
// Clearing m_registered allows a later RegisterCallBack, but the symbol must then be subscribed
// again separately.
void TKx2OrderEntryBaseFrm::UnRegistserCallBack() {
    m_selectionHandle.reset();
    m_handles.clear();
    m_accountHandle.reset();
    m_registered = false;
    // The items belong to their manager: a ticket that outlives it has nothing to leave.
    if (m_listening && TsubMgr::alive(m_listeningOwner))
        m_listening->DeleteOnData(this, &TKx2OrderEntryBaseFrm::UpdateSymbolItem);
    m_listening = nullptr;
    m_spreadHandle.reset();
}

void TKx2OrderEntryBaseFrm::InitializeFrame() {
    // Settings come first because UpdateQtySize depends on FAutoRoundDownMaxQty, which is loaded
    // here.
    InitConfig();
    RegisterCallBack();
    UpdateColor();
    UpdateQtySize();
    UpdateEntryPreference();
}

bool TKx2OrderEntryBaseFrm::SymbolEditKeyPress(QChar key) {
    // Code 8 is backspace, let through so that the user can still delete.
    return key.unicode() == 8 || OrderEntryShared::IsSymbolChar(key);
}

void TKx2OrderEntryBaseFrm::GetValidSymbol(const QString& symbol, QString& valid) const {
    ::GetValidSymbol(symbol, valid);
    // Conversion works on the already cleaned symbol; without a converter that cleaned text is the
    // result.
    if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
        valid = converter->GetSymbol(valid);
}

void TKx2OrderEntryBaseFrm::GetAccountName(const QString& account, QString& name) const {
    name = OrderEntryShared::AccountDisplayName(account);
}
