/*
 * Builds an order ticket whose rows can be chosen, ordered and saved. A prototype registered at
 * start-up has no rows; Clone makes the working ticket, which creates its rows up front, reads its
 * settings and then subscribes to application events. A row missing from the active item list is
 * kept alive but detached, so changing the layout means re-parenting rows rather than rebuilding
 * them. The active list and the mode ("GridMode" or "GenMode") are the shared state that drives
 * RefreshUI, and both travel with locked values in a name=value layout text. Rows must exist
 * before settings are applied, and the item list must be in place before field values are
 * restored.
 */
#include "Kx2CustomEntryView.h"

#include "rtLanguageModule.h"
#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "CPane.h"
#include "CRow.h"
#include "EntrySettings.h"
#include "ErrorStr.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2CustomizeOrderTicket.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "OpenCloseSelect.h"
#include "OrderActionControl.h"
#include "OrderCondition.h"
#include "OrderEntryShared.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "RiskManModel.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "eButton.h"
#include "iAccountModel.h"
#include "rtAction.h"
#include "rtClock.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubsymbolmap.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The constructor of the file-scope object below registers the factory during static
// initialisation, before main runs. It stores just a lambda, so no widget is created until the
// registry calls it; creating one here would come before QApplication exists.
struct RegisterCustomEntry {
    RegisterCustomEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2CustomEntry); });
    }
} registerCustomEntry;

QString ce_uiText(const char* text) {
    return MarketViewSupport::caption(text);
}

// Without a session the answer is no, so gated items and the frame itself stay hidden rather than
// appearing by default.
bool ce_entitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

// Reads a yes/no setting by its first letter: "Y", "yes" and "Yes" count as on, while "N", "1" and
// empty text count as off.
bool ce_startsY(const QString& text) {
    return text.startsWith(u'Y') || text.startsWith(u'y');
}

// The items, their display names and whether their entitlement gate holds.
struct ce_TItem {
    // The language-independent name. Layouts store it, FRows is indexed by it and the gates in
    // InitialItemList compare against it, so changing one breaks saved layouts.
    const char* key;
    // The caption before translation; it goes through ce_uiText whenever it is shown or compared.
    const char* display;
};
const ce_TItem ce_kItems[] = {
    {"Account", "Account"},       {"Symbol", "Symbol"},
    {"Price", "Price"},           {"Qty", "Quantity"},
    {"OrderType", "Order Type"},  {"Condition", "Condition"},
    {"Side", "Buy/Sell"},         {"Submit", "Submit"},
    {"MaxSell", "Max(Sell)"},     {"RefID", "Ref ID"},
    {"Amount", "Amount"},         {"Stop", "Valdrin Stop"},
    {"Clear", "Clear"},           {"Recall", "Recall"},
    {"ShortSell", "Short Sell"},  {"Manual", "Manual"},
    {"OpenClose", "Open/Close"},  {"Principal", "Principal"},
    {"AccountName", "Account Name"}, {"SymbolName", "Symbol Name"},
};

// A combo's entry by its text, -1 when it lists none.
// The lists name their choices by code (the data) and show them in the user's language; a
// stored layout names the code.
int ce_indexOfText(Fennick::TColorCombobox* combo, const QString& text) {
    if (!combo)
        return -1;
    // The code is tried first and the shown text second, so an entry added without data can still
    // be found by its caption.
    const int at = combo->findData(text);
    return at >= 0 ? at : combo->findText(text);
}

// The counterpart of ce_indexOfText. With nothing selected, or an entry that carries no data,
// currentData is invalid and the shown text is used instead.
QString ce_choiceCode(const Fennick::TColorCombobox* combo) {
    const QVariant code = combo->currentData();
    return code.isValid() ? code.toString() : combo->currentText();
}

// Text that does not parse gives 0, and so does a parsed infinity or NaN, so a damaged layout
// value cannot put a non-finite price into an edit.
double ce_readFloat(const QString& text) {
    double value = 0;
    return rt::TryStrToFloat(text.trimmed(), value) && std::isfinite(value) ? value : 0.0;
}

int ce_readInt(const QString& text, int fallback = 0) {
    int value = 0;
    return rt::TryStrToInt(text.trimmed(), value) ? value : fallback;
}

}  // namespace

namespace CustomTicketItems {

// Keys match in any letter case. An unknown key comes back untranslated, so the caller still has
// something to show.
QString DisplayName(const QString& key) {
    for (const ce_TItem& item : ce_kItems)
        if (key.compare(QLatin1String(item.key), Qt::CaseInsensitive) == 0)
            return ce_uiText(item.display);
    return key;
}

// The reverse of DisplayName. It compares against captions in the current language, so a caption
// saved under another language is not recognised and is returned as given.
QString KeyOf(const QString& displayName) {
    for (const ce_TItem& item : ce_kItems)
        if (displayName.compare(ce_uiText(item.display), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(item.key);
    return displayName;
}

// Unlike KeyOf, this returns empty text for an unknown name, which lets InitialItemList drop it.
// It also restores the table's letter case: "ordertype" becomes "OrderType", which matters because
// later list lookups are case-sensitive.
QString KeyForm(const QString& text) {
    for (const ce_TItem& item : ce_kItems)
        if (text.compare(QLatin1String(item.key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(item.key);
    return {};
}

}  // namespace CustomTicketItems

// Sets up just the empty container. The rows come from InitialComponent, so on a prototype the
// pane pointers cannot be used, and methods that may run on one test for that first.
TKx2CustomEntry::TKx2CustomEntry(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CustomEntry"));
    container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(4);
    // Rows keep their own size at the top left. The 4 pixel spacing set above is also added per
    // row in RefreshUI's height sum, so the two must change together.
    containerLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(container, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addStretch(1);
    container->setMinimumWidth(200);
}

// Withdraws the account this ticket registered, then releases the subscriptions before the rows,
// so that no callback arrives when the panes it would touch are gone.
TKx2CustomEntry::~TKx2CustomEntry() {
    if (!FRegisteredAccount.isEmpty())
        TGlobalSelection::GetInstance().RemoveListValue(10, FRegisteredAccount);
    RemoveSymbolListener();
    FSpreadHandle.reset();
    FHandles.clear();
    FSelectionHandle.reset();
    FOrderListHandle.reset();
    FRiskHandle.reset();
    FAccountHandle.reset();
    // The click handlers capture this ticket. Clearing them stops a button that is still alive
    // from calling into a destroyed object.
    for (TZubButton* b : {FShowExtraBtn, FSaveTemplateBtn})
        if (b)
            b->OnClick = nullptr;
    // The rows go before the container they may sit in.
    for (auto& [key, row] : FRows)
        if (row)
            row->setParent(nullptr);
    for (auto& row : FRetiredRows)
        if (row)
            row->setParent(nullptr);
    FRows.clear();
    FRetiredRows.clear();
}

// ---- view operations ------------------------------------------------------------------

QList<TZubButton*> TKx2CustomEntry::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    // A prototype offers just the base buttons, since it has no ticket to customise or save.
    if (FPrototype)
        return buttons;
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    // Each button is fetched once and cached, so repeated calls return the same objects. The
    // assignment inside the condition means a null from the factory is skipped now and tried again
    // on the next call.
    if (!FShowExtraBtn && (FShowExtraBtn = factory.GetButton(21))) {
        // OnZubButtonClick accepts this ID alone, so the two places must agree.
        FShowExtraBtn->ButtonID = 19;
        FShowExtraBtn->Hint = ce_uiText("Customize Ticket Items");
        FShowExtraBtn->FixedHint = FShowExtraBtn->Hint;
        FShowExtraBtn->Status = 0;
        FShowExtraBtn->OnClick = [this](TZubButton* b) { OnZubButtonClick(b); };
    }
    if (!FSaveTemplateBtn && (FSaveTemplateBtn = factory.GetButton(22))) {
        FSaveTemplateBtn->ButtonID = 20;
        FSaveTemplateBtn->Hint = ce_uiText("Save Runtime Template");
        FSaveTemplateBtn->FixedHint = FSaveTemplateBtn->Hint;
        FSaveTemplateBtn->Status = 1;
        FSaveTemplateBtn->OnClick = [this](TZubButton* b) { handleSaveRunTimeLayoutBtnClick(b); };
    }
    for (TZubButton* b : {FShowExtraBtn, FSaveTemplateBtn})
        if (b)
            buttons << b;
    return buttons;
}

// This group and the index from GetFrameMenuItemIndex form a pair and depend on the same test:
// group 1 with item 11, or group 0 with item 29.
int TKx2CustomEntry::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 1 : 0;
}

int TKx2CustomEntry::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 11 : 29;
}

QString TKx2CustomEntry::GetMenuCaption() const {
    return ce_uiText("Customized Order Entry");
}

QString TKx2CustomEntry::GetTitleCaption() const {
    return ce_uiText("Customized Order Entry");
}

QRect TKx2CustomEntry::GetDefaultSize() const {
    // The height RefreshUI last measured is used; 300 stands in until a layout has been made, as
    // on a prototype.
    return {0, 0, 220, FLayoutHeight > 0 ? FLayoutHeight : 300};
}

bool TKx2CustomEntry::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

// Makes a working ticket in a fixed order. InitialComponent creates the rows, InitialFrame then
// reads the settings and lays those rows out, and the listeners come last, so that an event cannot
// reach a ticket without panes.
TFrameKx2Base* TKx2CustomEntry::Clone() {
    TKx2CustomEntry* ticket = NewTicket();
    ticket->FPrototype = false;
    // A starting value; InitialFrame replaces it with the configured mode.
    ticket->FMode = QStringLiteral("GridMode");
    ticket->InitialComponent();
    ticket->InitialFrame();
    TKx2CustomEntry* t = ticket;
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // Keeps each subscription handle in the ticket, so its lifetime ends with the ticket's. The
    // inner lambda copies the handler because it is called long after this local helper has gone.
    auto on = [&](const QString& channel, std::function<void(TObjectRef)> handler) {
        t->FHandles.push_back(hub->ListenChannel(
            channel, [handler](TObjectRef e, TObjectRef) { handler(e); }, t));
    };
    on(kx2cid::COLORUPDATE, [t](TObjectRef) { t->UpdateColor(); });
    on(kx2cid::MESSAGEPOPUPPREF, [t](TObjectRef) { t->updateMessagePopupPref(); });
    on(kx2cid::ORDERENTRYPREF, [t](TObjectRef) { t->updateEntryPreference(); });
    on(kx2cid::COPYORDER, [t](TObjectRef e) {
        if (TzubOrder* order = e.as<TzubOrder>())
            t->CopyOrder(order);
    });
    on(kx2cid::ADDORDAFTERCALCRESULT, [t](TObjectRef e) { t->HandleAddOrderAfterCalc(e); });
    // Shared by the encoding event and the end of an account query. The name is redrawn only when
    // the row is active and the event concerns the account now in the field, so news of other
    // accounts does not overwrite it.
    auto acctEncoding = [t](TObjectRef e) {
        const TAccount* account = e.as<TAccount>();
        if (account && t->IsActiveItem(QStringLiteral("AccountName")) &&
            account->AccountID == t->AccountText()) {
            const QString name = OrderEntryShared::AccountDisplayName(account->AccountID);
            t->paneAccountName->Label->setText(name);
            t->paneAccountName->Label->setToolTip(name);
        }
    };
    on(kx2cid::ACCTENCODINGUPDATE, acctEncoding);
    on(kx2cid::DATAPRECISION, [t](TObjectRef) {
        const int precision = OrderEntryShared::PreferenceInt("AmountPrecision", 2);
        // The amount is redrawn only when the precision really differs, and the new value is
        // stored first because ShowAmount is what presents it.
        if (precision != t->FAmountPrecision) {
            t->FAmountPrecision = precision;
            t->ShowAmount();
        }
    });
    // Channel 10 carries the globally selected account: ProcessDeactivateEvent writes to it and
    // this listener receives it, which is how tickets follow each other's account.
    t->FSelectionHandle = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [t](TObjectRef e, TObjectRef) { t->UpdateAccount(e); }, t);
    if (TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance())
        t->FOrderListHandle =
            orders->Listen([t](TObjectRef e, TObjectRef) { t->UpdateMaxSellQty(e); }, t);
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        t->FAccountHandle = accounts->ListenChannel(
            QStringLiteral(CID_CUSTOMQUERYEND),
            [acctEncoding](TObjectRef e, TObjectRef) { acctEncoding(e); }, t);
    // An account's symbol conversion set at the risk desk changes what it may sell.
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        t->FRiskHandle = risk->RegisterAttributeCallback(t, [t](const TRiskManRecord* r) {
            // The ticket refreshes its sellable quantity only for an active AutoConvertSym record
            // aimed at its own account, so changes for other accounts cost nothing.
            if (r && r->Status == 1 && r->ReceiverID == t->AccountText() &&
                r->TargetSystem == QLatin1String("ORD") && r->ReceiverType == QLatin1String("10") &&
                r->Attribute == QLatin1String("AutoConvertSym"))
                t->ShowMaxSellQty();
        });
    // In this mode the account and its lock are open to a master login only. SetLayoutData
    // respects that by not restoring the account and by not touching the field's enabled state.
    if (t->FInternetMode) {
        const bool master = TKx2ApplicationProfile::GetInstance().GetIsMasterLogin();
        t->paneAccount->Edit->setEnabled(master);
        t->lockAccount->CheckBox->setEnabled(master);
    }
    // The account selected before this ticket existed is read directly, so the new ticket opens on
    // it without waiting for the next selection.
    const QString current = TGlobalSelection::GetInstance().getValue(10);
    if (!current.isEmpty())
        t->SetAccount(current);
    t->UpdateColor();
    return t;
}

// Publishes this ticket as the current one under 10000 and, when the preference is on, its account
// under 4001 so that views can filter by it. The colour changes first, before the base class
// handles the event.
void TKx2CustomEntry::ProcessActivateEvent(QObject* sender) {
    SetIsActive(true);
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        TGlobalSelection::GetInstance().setValue(4001, AccountText());
    TGlobalSelection::GetInstance().SetPointerValue(10000, this);
    TFrameKx2Base::ProcessActivateEvent(sender);
}

void TKx2CustomEntry::ProcessDeactivateEvent(QObject* sender) {
    SetIsActive(false);
    // The account is shared only if it validates and is not locked. A locked ticket therefore
    // keeps its account to itself, and half-typed text does not reach other views.
    if (paneAccount && paneAccount->Edit->ValidateAccountId() && !Locked(lockAccount))
        TGlobalSelection::GetInstance().setValue(10, AccountText());
    TFrameKx2Base::ProcessDeactivateEvent(sender);
}

// ---- building ---------------------------------------------------------------------------

TCRow* TKx2CustomEntry::AddRow(const QString& key, TCPane* left, TCPane* middle, TCPane* right) {
    // Unused columns are passed as null. FRows takes ownership, so the returned pointer stays
    // valid until the map is cleared or the same key is added again, which destroys the earlier
    // row.
    auto row = std::make_unique<TCRow>();
    row->setObjectName(QStringLiteral("row") + key);
    row->SetupPanes(left, middle, right);
    TCRow* raw = row.get();
    FRows[key] = std::move(row);
    return raw;
}

// Returns null for an unknown key; the find avoids the empty entry that operator[] would insert.
TCRow* TKx2CustomEntry::Row(const QString& key) const {
    auto it = FRows.find(key);
    return it == FRows.end() ? nullptr : it->second.get();
}

// Creates each possible row, shown or not, and connects the handlers. Running it again discards
// the old rows first, so a pane pointer taken earlier must not be kept across the call.
void TKx2CustomEntry::InitialComponent() {
    for (auto& [key, row] : FRows)
        row->setParent(nullptr);
    FRows.clear();
    auto label = [](const char* caption) { return new TLabelPane(nullptr, ce_uiText(caption)); };
    auto lock = [](const char* hint) { return new TCheckBoxPane(nullptr, ce_uiText(hint)); };

    paneAccount = new TAccountInputPane(nullptr);
    paneAccount->Edit->SupportDefaultAccount = true;
    lockAccount = lock("Account Lock");
    AddRow("Account", label("Account"), paneAccount, lockAccount);
    paneSymbol = new TSymbolInputPane(nullptr);
    lockSymbol = lock("Symbol Lock");
    AddRow("Symbol", label("Symbol"), paneSymbol, lockSymbol);
    panePrice = new TPriceInputPane(nullptr);
    panePrice->Edit->Rules().Negative = true;
    lockPrice = lock("Price Lock");
    AddRow("Price", label("Price"), panePrice, lockPrice);
    paneQty = new TQuantityInputPane(nullptr);
    lockQty = lock("Quantity Lock");
    AddRow("Qty", label("Quantity"), paneQty, lockQty);
    paneOrderType = new TComboboxPane(nullptr);
    lockOrderType = lock("Order Type Lock");
    AddRow("OrderType", label("Order Type"), paneOrderType, lockOrderType);
    paneCondition = new TComboboxPane(nullptr);
    lockCondition = lock("Condition Lock");
    AddRow("Condition", label("Condition"), paneCondition, lockCondition);
    paneSide = new TComboboxPane(nullptr);
    OrderEntryShared::KeepListOpenOnQuickSecondClick(paneSide->Combo);
    lockSide = lock("Buy/Sell Lock");
    AddRow("Side", label("Buy/Sell"), paneSide, lockSide);
    paneSubmit = new TeButtonPane(nullptr, ce_uiText("Submit"));
    paneSubmit->SetPaneSize(94, paneSubmit->height());
    paneSubmit->SetBtnWidth(80);
    AddRow("Submit", label("Send Order"), paneSubmit, nullptr);
    paneMaxSell = new TEditPane(nullptr);
    paneMaxSell->Edit->setAlignment(Qt::AlignRight);
    // Read-only because the ticket calculates it; the Amount field below is treated the same way.
    paneMaxSell->Edit->setReadOnly(true);
    AddRow("MaxSell", label("Max(Sell)"), paneMaxSell, nullptr);
    paneRefID = new TEditPane(nullptr);
    lockRefID = lock("Ref ID Lock");
    AddRow("RefID", label("Ref ID"), paneRefID, lockRefID);
    paneAmount = new TEditPane(nullptr);
    paneAmount->Edit->setAlignment(Qt::AlignRight);
    paneAmount->Edit->setReadOnly(true);
    AddRow("Amount", label("Amount"), paneAmount, nullptr);
    checkStop = new TCheckBoxPane(nullptr, {});
    checkStop->SetPaneSize(20, 20);
    TLabelPane* stopLabel = label("Valdrin Stop");
    stopLabel->SetPaneSize(80, stopLabel->height());
    paneStopPrice = new TPriceInputPane(nullptr);
    paneStopPrice->SetPaneSize(74, paneStopPrice->height());
    paneStopPrice->Edit->setEnabled(false);
    // Here the tick box takes the label's column and the price takes the lock's. The price starts
    // disabled to match the unticked box, and StopPriceLockClick handles the change.
    AddRow("Stop", checkStop, stopLabel, paneStopPrice);
    paneClear = new TeButtonPane(nullptr, ce_uiText("Clear"));
    paneClear->SetPaneSize(94, paneClear->height());
    paneClear->SetBtnWidth(80);
    AddRow("Clear", label("Clear Order"), paneClear, nullptr);
    paneRecall = new TeButtonPane(nullptr, ce_uiText("Recall"));
    paneRecall->SetPaneSize(94, paneRecall->height());
    paneRecall->SetBtnWidth(80);
    AddRow("Recall", label("Recall Order"), paneRecall, nullptr);
    checkShortSell = new TCheckBoxPane(nullptr, {});
    AddRow("ShortSell", label("Short Sell"), checkShortSell, nullptr);
    checkManual = new TCheckBoxPane(nullptr, {});
    AddRow("Manual", label("Manual"), checkManual, nullptr);
    paneOpenClose = new TOpenClosePane(nullptr);
    AddRow("OpenClose", label("Open/Close"), paneOpenClose, nullptr);
    panePrincipal = new TPrincipalPane(nullptr);
    AddRow("Principal", label("Principal"), panePrincipal, nullptr);
    paneBuy = new TColorButtonPane(nullptr, ce_uiText("Buy"));
    paneSell = new TColorButtonPane(nullptr, ce_uiText("Sell"));
    for (TColorButtonPane* p : {paneBuy, paneSell}) {
        p->SetPaneSize(100, 60);
        p->SetBtnWidth(80);
        p->SetBtnHeight(60);
        p->Button->setCheckable(true);
        QFont big(QStringLiteral("Arial Black"));
        big.setPixelSize(24);
        big.setBold(true);
        p->Button->setFont(big);
    }
    // The GenMode form of the Side row, with two large buttons in place of the list. RefreshUI
    // swaps it in when the active list says "Side", so item lists never contain this key
    // themselves.
    AddRow("Side_Gen", paneBuy, nullptr, paneSell);
    paneAccountName = label("");
    paneAccountName->SetPaneSize(200, 21);
    paneAccountName->Label->setFixedWidth(195);
    AddRow("AccountName", paneAccountName, nullptr, nullptr);
    paneSymbolName = label("");
    paneSymbolName->SetPaneSize(200, 21);
    paneSymbolName->Label->setFixedWidth(195);
    AddRow("SymbolName", paneSymbolName, nullptr, nullptr);
    paneDate = new TDateTimePickerPanePane(nullptr);
    AddRow("TicketDateTime", label("Date"), paneDate, nullptr);

    // The handlers.
    auto onClick = [this](TCheckBoxPane* box, std::function<void()> handler) {
        connect(box->CheckBox, &QAbstractButton::clicked, this, [handler] { handler(); });
    };
    // A locked field is disabled, so its value stays until the box is cleared. The inner lambda
    // copies both pointers because it outlives this function.
    auto lockEnables = [&](TCheckBoxPane* box, QWidget* field) {
        onClick(box, [box, field] { field->setEnabled(!box->CheckBox->isChecked()); });
    };
    onClick(lockAccount, [this] { AcctLockClick(); });
    lockEnables(lockSymbol, paneSymbol->Edit);
    lockEnables(lockPrice, panePrice->Edit);
    lockEnables(lockQty, paneQty->Edit);
    lockEnables(lockOrderType, paneOrderType->Combo);
    lockEnables(lockCondition, paneCondition->Combo);
    lockEnables(lockSide, paneSide->Combo);
    lockEnables(lockRefID, paneRefID->Edit);
    onClick(checkStop, [this] { StopPriceLockClick(); });
    paneAccount->Edit->OnExit = [this](QObject*) { AccountExit(); };
    paneSymbol->Edit->OnExit = [this](QObject*) { SymbolExit(); };
    // textChanged also fires when code sets the text, so price and quantity need no explicit call
    // after SetValue changes the text.
    connect(panePrice->Edit, &QLineEdit::textChanged, this, [this] { PriceChange(); });
    connect(paneQty->Edit, &QLineEdit::textChanged, this, [this] { QuantityChange(); });
    // activated fires for a user's choice only. After setCurrentIndex the change handler has to be
    // called by hand, which explains the direct calls to OrderTypeChange, ConditionChange and
    // BuySellSideChange elsewhere.
    connect(paneOrderType->Combo, qOverload<int>(&QComboBox::activated), this,
            [this] { OrderTypeChange(); });
    connect(paneCondition->Combo, qOverload<int>(&QComboBox::activated), this,
            [this] { ConditionChange(); });
    connect(paneSide->Combo, qOverload<int>(&QComboBox::activated), this,
            [this] { BuySellSideChange(); });
    connect(paneSubmit->Button, &QAbstractButton::clicked, this,
            [this] { SubmitBtnClick(paneSubmit->Button); });
    connect(paneClear->Button, &QAbstractButton::clicked, this, [this] { ClearBtnClick(); });
    connect(paneRecall->Button, &QAbstractButton::clicked, this, [this] { RecallBtnClick(); });
    connect(paneBuy->Button, &QAbstractButton::clicked, this, [this] { BuyBtnClick(); });
    connect(paneSell->Button, &QAbstractButton::clicked, this, [this] { SellBtnClick(); });
    connect(paneDate->Picker, &QDateEdit::editingFinished, this, [this] { DateTimePickerExit(); });
    // The symbol box and its inner line edit are both watched, since the keyboard focus of an
    // editable combo box can be in the line edit. A combo box that is not editable has none, hence
    // the null test.
    for (QObject* field : std::initializer_list<QObject*>{
             paneAccount->Edit, paneSymbol->Edit, paneSymbol->Edit->lineEdit(), panePrice->Edit,
             paneQty->Edit})
        if (field)
            field->installEventFilter(this);
    MakeActions(QStringLiteral("Customized Order Entry"), 1601, false);
}

// Replaces the ticket's keyboard actions. Tags run on from firstTag, so 1601 gives keyBuy 1601 and
// KeyOrderEntry 1613, while KeyNext and KeyPrev have the fixed tags 812 and 813. A caller with its
// own range must leave 13 consecutive tags free.
void TKx2CustomEntry::MakeActions(const QString& category, int firstTag, bool repo) {
    // The old actions are deleted before the list is overwritten; otherwise they would stay alive
    // beside the new ones.
    for (rt::TAction* a : actionListKeyboard)
        delete a;
    const int t = firstTag;
    actionListKeyboard = OrderEntryShared::MakeKeyActions(
        this, category,
        {{"keyBuy", t, "Buy", "Set a buy order"},
         {"keySell", t + 1, "Sell", "Set a sell order"},
         {"keySubmit", t + 2, "keyGenericSubmit", "Submit a order"},
         {"KeyAcEntry", t + 3, "KeyAcEntry", "Focus Account Entry"},
         {"KeyClearOrder", t + 4, "KeyClearOrderEntry", "Clear Customized Order Entry"},
         {"KeyBuyTran", t + 5, "KeyBuyTran", "Copy offer price and focus Quantity"},
         {"KeySellTran", t + 6, "KeySellTran", "Copy Bid Price and focus Quantity"},
         {"KeyBuyQueue", t + 7, "KeyBuyQueue", "Copy Bid Price and focus Quantity"},
         {"KeySellQueue", t + 8, "KeySellQueue", "Copy offer price and focus Quantity"},
         {"KeyBuyBestBid", t + 9, "KeyBuyBestBid", "Copy bid price and focus Quantity"},
         {"KeySellBestAsk", t + 10, "KeySellBestAsk", "Copy offer price and focus Quantity"},
         {"KeyMaxQty", t + 11, "KeyMaxQty", "most lots user can buy"},
         {"KeyOrderEntry", t + 12, "KeyOrderEntry", "Focus symbol entry"},
         {"KeyNext", 812, "KeyNext", ""},
         {"KeyPrev", 813, "KeyPrev", ""}},
        [this](rt::TAction* a) { ExecuteShortCutAction(a); });
    // A repo ticket hides these five actions but keeps them in the list, so code that walks the
    // list still meets them.
    if (repo)
        for (rt::TAction* a : actionListKeyboard) {
            const QString name = a->objectName();
            if (name == QLatin1String("keyBuy") || name == QLatin1String("keySell") ||
                name == QLatin1String("KeyBuyTran") || name == QLatin1String("KeyBuyQueue") ||
                name == QLatin1String("KeyBuyBestBid"))
                a->setVisible(false);
        }
}

// Reads the settings into members and then builds the layout from them. FManualDisabled has to be
// read before InitialItemList, whose gate uses it, and the rows must already exist because
// RefreshUI places them.
void TKx2CustomEntry::InitialFrame() {
    FGoodTillFilter = ce_startsY(EntrySettings::clientApp(QStringLiteral("GTDOrderFilterOption")));
    FAutoRoundDownMaxQty = EntrySettings::preferenceOn(QStringLiteral("AutoRoundDownMaxQty"));
    FAmountPrecision = OrderEntryShared::PreferenceInt("AmountPrecision", 2);
    FKeepColorInactive = ce_startsY(EntrySettings::clientApp(QStringLiteral("DisableEntryInacColor")));
    FPrincipalMarkets = rt::splitCommaText(EntrySettings::clientApp(QStringLiteral("APrincipalMarketList")));
    // CFFE is added when the setting omits it, so it belongs to the list whatever the
    // configuration says.
    if (!FPrincipalMarkets.contains(QStringLiteral("CFFE")))
        FPrincipalMarkets << QStringLiteral("CFFE");
    const QString t1 = EntrySettings::clientApp(QStringLiteral("T1Market"));
    // A blank setting leaves FT1Markets as it was instead of emptying it.
    if (!t1.isEmpty())
        FT1Markets = rt::splitCommaText(t1);
    FIncludeSI = EntrySettings::clientAppOn(QStringLiteral("IncludeStockSIMaxSell"));
    FCustomerTypeG = EntrySettings::clientApp(QStringLiteral("CustomerType"))
                         .startsWith(u'G', Qt::CaseInsensitive);
    FInternetMode = TKx2ApplicationProfile::GetInstance().Mode == 1;
    FCalculateMode = ce_startsY(EntrySettings::clientApp(QStringLiteral("CALCULATE")));
    FManualDisabled = ce_startsY(EntrySettings::clientApp(QStringLiteral("DisableManualOrder")));
    FManualMarket = ce_startsY(EntrySettings::clientApp(QStringLiteral("ManualMarket")));
    SetNeedCalcMode(EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd")));
    updateEntryPreference();
    // Anything other than "GenMode", including a blank setting, ends up as "GridMode", so later
    // code can compare against just two values.
    FMode = EntrySettings::clientApp(QStringLiteral("CustomTicketMode"))
                    .compare(QLatin1String("GenMode"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("GenMode")
                : QStringLiteral("GridMode");
    InitialItemList(EntrySettings::clientApp(QStringLiteral("CustomTicketItem")));
    RefreshUI();
    if (paneOpenClose && OrderEntryShared::Shown(paneOpenClose))
        paneOpenClose->Select->setCurrentIndex(0);
}

// Fills two lists: the configured items are what the user may choose from, and the active items
// are what is shown. They start out equal; the customise form and a restored layout then change
// the active list.
void TKx2CustomEntry::InitialItemList(const QString& itemText) {
    FConfiguredItems.clear();
    FActiveItems.clear();
    FMandatoryItems = {"Account", "Symbol", "Price", "Qty", "Side", "Submit"};
    // Decides whether an item may be offered at all. Items without a rule pass, so a new item that
    // needs an entitlement has to be added here.
    auto gate = [this](const QString& key) {
        if (key == QLatin1String("OpenClose"))
            return ce_entitled("OEOpenC");
        if (key == QLatin1String("Principal"))
            return ce_entitled("OEPrin");
        if (key == QLatin1String("ShortSell"))
            return ce_entitled("OEShortS");
        if (key == QLatin1String("Manual"))
            return !FManualDisabled;
        if (key == QLatin1String("Stop"))
            return ce_entitled("OEStopL");
        return true;
    };
    // A blank setting offers the full set in this fixed order, less the items the gate refuses.
    if (itemText.trimmed().isEmpty()) {
        for (const char* key : {"Account", "AccountName", "Symbol", "SymbolName", "Price", "Qty",
                                "Side", "Amount", "MaxSell", "RefID", "OrderType", "Condition",
                                "Manual", "ShortSell", "Stop", "OpenClose", "Principal", "Submit",
                                "Clear", "Recall"})
            if (gate(QString::fromLatin1(key)))
                FConfiguredItems << QString::fromLatin1(key);
    } else {
        // Unknown names and items refused by the gate are dropped silently; the rest keep the
        // order of the setting.
        for (const QString& entry : rt::splitCommaText(itemText)) {
            const QString key = CustomTicketItems::KeyForm(entry.trimmed());
            if (!key.isEmpty() && gate(key))
                FConfiguredItems << key;
        }
        // Required items that are missing go to the front one at a time, so the loop runs
        // backwards to leave Account first. With "Price,Clear" configured, Side, Qty, Symbol and
        // Account are prepended in turn and Submit is appended: Account, Symbol, Qty, Side, Price,
        // Clear, Submit.
        for (const char* key : {"Side", "Qty", "Price", "Symbol", "Account"})
            if (!FConfiguredItems.contains(QLatin1String(key)))
                FConfiguredItems.prepend(QString::fromLatin1(key));
        if (!FConfiguredItems.contains(QLatin1String("Submit")))
            FConfiguredItems << QStringLiteral("Submit");
    }
    FActiveItems = FConfiguredItems;
}

// Lays the rows out again from FActiveItems and FMode. Everything is detached first, so that rows
// no longer listed disappear and the others follow the new order; the field contents live in the
// panes and survive.
void TKx2CustomEntry::RefreshUI() {
    for (auto& [key, row] : FRows) {
        containerLayout->removeWidget(row.get());
        row->setParent(nullptr);
    }
    int height = 0;
    const bool gen = FMode == QLatin1String("GenMode");
    for (const QString& entry : FActiveItems) {
        if (entry.isEmpty())
            continue;
        QString key = entry;
        // Only the row differs between modes. The item stays "Side" in the active list, so
        // switching mode does not alter the list.
        if (key == QLatin1String("Side") && gen)
            key = QStringLiteral("Side_Gen");
        TCRow* row = Row(key);
        if (!row)
            continue;
        row->setParent(container);
        containerLayout->addWidget(row);
        // Qt hides a widget when its parent changes, so each row has to be shown again.
        row->show();
        // Adds the layout's spacing of 4 to each row: three rows of 24 give 3 × 28 = 84. The sum
        // becomes the container's fixed height and the size asked of the host.
        height += row->height() + 4;
        if (key == QLatin1String("Side")) {
            Fennick::TColorCombobox* combo = paneSide->Combo;
            // Clearing the list loses the selection, so the index is remembered and put back.
            // Position 0 is Buy and 1 is Sell, and GetLayoutData stores that number, so the order
            // must not change.
            const int previous = combo->currentIndex();
            combo->clear();
            combo->addItems({ce_uiText("Buy"), ce_uiText("Sell")});
            combo->setCurrentIndex(-1);
            if (previous >= 0) {
                combo->setCurrentIndex(previous);
                BuySellSideChange();
            }
        }
        if (key == QLatin1String("Condition")) {
            // The date row sits directly below Condition but starts hidden, and its height is not
            // part of the sum.
            TCRow* date = Row(QStringLiteral("TicketDateTime"));
            date->setParent(container);
            containerLayout->addWidget(date);
            date->hide();
        }
    }
    FLayoutHeight = height;
    // Keeps the container at least one pixel high when no row was placed.
    container->setFixedHeight(std::max(height, 1));
    if (OnResizeRequest)
        OnResizeRequest(this, QRect(0, 0, 220, FLayoutHeight));
    // The lists are refilled after the rows are in place, and colours come last so that newly
    // shown rows are painted too.
    SetItems();
    UpdateColor();
}

// Offers the order types and conditions the session is entitled to. "LO" and "Day Order" need no
// entitlement, so neither list is empty.
void TKx2CustomEntry::SetItems() {
    // Adds each entry with its translation as text and its code as data, which is what
    // ce_choiceCode reads back. The selection is kept by position and clamped: with two entries,
    // an earlier index of 3 becomes 1 and -1 becomes 0.
    auto refill = [](Fennick::TColorCombobox* combo, const QStringList& items) {
        const int previous = combo->currentIndex();
        combo->clear();
        for (const QString& item : items)
            combo->addItem(rt::moduleText(item), item);
        combo->setCurrentIndex(std::min(std::max(previous, 0), int(items.size()) - 1));
    };
    if (IsActiveItem(QStringLiteral("OrderType"))) {
        QStringList types = {QStringLiteral("LO")};
        if (ce_entitled("OEAO"))
            types << QStringLiteral("AO");
        if (ce_entitled("OEEnhanced"))
            types << QStringLiteral("ELO");
        if (ce_entitled("OEMarketOrder"))
            types << QStringLiteral("MO");
        if (ce_entitled("OEOddLot"))
            types << QStringLiteral("OddLot");
        refill(paneOrderType->Combo, types);
    }
    if (IsActiveItem(QStringLiteral("Condition"))) {
        QStringList conditions = {QStringLiteral("Day Order")};
        const std::pair<const char*, const char*> gated[] = {
            {"FAK", "OEFAK"}, {"FOK", "OEFOK"}, {"MOC", "OEMarketOnClose"},
            {"GTC", "OEGoodtillCancel"}, {"GTW", "OEGoodtillWeek"}, {"GTD", "OEGoodtillDate"}};
        for (const auto& [text, code] : gated)
            if (ce_entitled(code))
                conditions << QString::fromLatin1(text);
        refill(paneCondition->Combo, conditions);
    }
}

// An item counts only if its row exists, is placed in a parent and is listed as active. In GenMode
// the "Side" row itself is detached in favour of "Side_Gen", so "Side" is not valid there although
// it is listed.
bool TKx2CustomEntry::IsValidItem(const QString& key) const {
    const TCRow* row = Row(key);
    return !FRows.empty() && row && row->parent() && FActiveItems.contains(key);
}

// ---- layout data ------------------------------------------------------------------------

QByteArray TKx2CustomEntry::GetLayoutData() {
    // A prototype has no fields to read, so it hands back the bytes it was given.
    if (FPrototype)
        return LayoutData;
    // Collects name=value pairs, such as "Symbol=..." followed by "SymbolLock=1". Field values are
    // written only while their lock is ticked, so an unlocked entry is not carried into the next
    // session.
    QStringList pairs;
    auto add = [&](const QString& name, const QString& value) { pairs << name + u'=' + value; };
    auto lockPair = [&](const char* name) { add(QString::fromLatin1(name) + "Lock", "1"); };
    if (Locked(lockAccount)) {
        add("Account", AccountText());
        lockPair("Account");
    }
    if (Locked(lockSymbol)) {
        add("Symbol", SymbolText());
        lockPair("Symbol");
    }
    // The shortest text that reads back to the same price: a fixed two decimals would turn
    // a locked 0.001 into nought.
    if (Locked(lockPrice)) {
        add("Price", OrderCondition::NumberText(panePrice->Edit->GetValueWithoutWarn()));
        lockPair("Price");
    }
    if (Locked(lockQty)) {
        add("Qty", QString::number(paneQty->Edit->Value()));
        lockPair("Qty");
    }
    if (Locked(lockRefID)) {
        // Free text may contain the characters that separate the pairs, so it is encoded here and
        // decoded in SetLayoutData.
        add("RefID", ZUBHttpEncode(paneRefID->Edit->text()));
        lockPair("RefID");
    }
    if (Locked(lockOrderType)) {
        // Stores the code rather than the caption, so the layout still matches after a change of
        // language.
        add("OrderType", OrderTypeText());
        lockPair("OrderType");
    }
    if (Locked(lockCondition)) {
        add("Condition", ConditionText());
        lockPair("Condition");
    }
    if (checkManual->CheckBox->isChecked())
        add("Manual", "1");
    if (checkShortSell->CheckBox->isChecked())
        add("ShortSell", "1");
    if (checkStop->CheckBox->isChecked()) {
        add("StopPrice", OrderCondition::NumberText(paneStopPrice->Edit->GetValueWithoutWarn()));
        add("StopPriceLock", "1");
    }
    // A comma list nested inside the outer comma list: it must pass through the outer join and
    // split as a single value, or the items after the first are lost.
    add("ItemList", rt::joinCommaText(FActiveItems));
    add("Mode", FMode);
    // The side is stored as its list position, so a locked Buy gives "Side=0" and "SideLock=1".
    // The GenMode buttons have no lock, and their state is not saved.
    if (SidePresent() && FMode == QLatin1String("GridMode") && Locked(lockSide)) {
        add("Side", QString::number(paneSide->Combo->currentIndex()));
        add("SideLock", "1");
    }
    LayoutData = GetBytes(rt::joinCommaText(pairs));
    return LayoutData;
}

// Restores a layout in dependency order: mode and items first, since RefreshUI refills the lists,
// then the values, and each lock after its value. The base class gets the data first; a prototype
// or a ticket without rows stops there.
void TKx2CustomEntry::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (FPrototype || FRows.empty())
        return;
    const QMap<QString, QString> v = OrderEntryShared::LayoutValues(data);
    // A box that is disabled or not shown stays unticked, so a layout cannot switch on something
    // the user could not reach to switch off.
    auto checkIfUsable = [](TCheckBoxPane* box) {
        if (box->CheckBox->isEnabled() && OrderEntryShared::Shown(box->CheckBox))
            box->CheckBox->setChecked(true);
    };
    // The field follows the box's real state, not the stored flag. If the box could not be ticked,
    // the field stays enabled. A missing flag changes nothing, so this does not release a lock
    // already set.
    auto applyLock = [&](const char* name, TCheckBoxPane* box, QWidget* field) {
        if (v.value(QString::fromLatin1(name)) == QLatin1String("1")) {
            checkIfUsable(box);
            if (field)
                field->setEnabled(!box->CheckBox->isChecked());
        }
    };
    FMode = v.value("Mode").compare(QLatin1String("GenMode"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("GenMode")
                : QStringLiteral("GridMode");
    const QString itemList = v.value("ItemList");
    if (!itemList.isEmpty()) {
        QStringList items;
        // Saved items that are no longer configured, for example after an entitlement was
        // withdrawn, are left out while the saved order is kept. If none remain, the configured
        // list is used, so the ticket does not come up empty.
        for (const QString& entry : rt::splitCommaText(itemList))
            if (FConfiguredItems.contains(entry))
                items << entry;
        FActiveItems = items.isEmpty() ? FConfiguredItems : items;
        ResetComponent();
        RefreshUI();
        UpdateColor();
    }
    const QString account = v.value("Account");
    TAccountModel* accounts = TAccountModel::GetInstance();
    // An account is taken over only if the account model confirms it; otherwise the field keeps
    // the account it has. AccountExit is called because setting the text does not run the field's
    // exit handler.
    if (OrderEntryShared::LayoutFieldUsable(account) && !FInternetMode && accounts &&
        accounts->isValidateAcctID(account)) {
        paneAccount->Edit->setText(account);
        AccountExit();
    }
    // With a null field only the box is ticked, so the enabled state Clone chose for a master
    // login is not overridden.
    applyLock("AccountLock", lockAccount, FInternetMode ? nullptr : paneAccount->Edit);
    if (OrderEntryShared::LayoutFieldUsable(v.value("Symbol"))) {
        paneSymbol->Edit->setSymbol(v.value("Symbol"));
        SymbolExit();
    }
    applyLock("SymbolLock", lockSymbol, paneSymbol->Edit);
    // An absent price leaves the field alone, while one that cannot be read becomes 0.
    if (!v.value("Price").isEmpty())
        panePrice->Edit->SetValue(ce_readFloat(v.value("Price")));
    applyLock("PriceLock", lockPrice, panePrice->Edit);
    // Text that is not a number counts as 0 before clamping, and the clamp comes before the cast
    // to int, so the edit receives a quantity in its own range.
    if (!v.value("Qty").isEmpty())
        paneQty->Edit->SetValue(int(OrderEntryShared::ClampEditQuantity(ce_readInt(v.value("Qty")))));
    applyLock("QtyLock", lockQty, paneQty->Edit);
    if (IsActiveItem("RefID")) {
        const QString ref = ZUBHttpDecode(v.value("RefID"));
        // The reference travels encoded, so a "|" of it is kept.
        if (OrderEntryShared::LayoutFieldUsable(ref, true))
            paneRefID->Edit->setText(ref);
        applyLock("RefIDLock", lockRefID, paneRefID->Edit);
    }
    if (IsActiveItem("OrderType")) {
        const int i = ce_indexOfText(paneOrderType->Combo, v.value("OrderType"));
        // The lock is applied only when the stored choice is still offered. Otherwise the ticket
        // would be locked on whatever entry happened to be selected.
        if (i >= 0) {
            paneOrderType->Combo->setCurrentIndex(i);
            OrderTypeChange();
            applyLock("OrderTypeLock", lockOrderType, paneOrderType->Combo);
        }
    }
    if (IsActiveItem("Condition")) {
        const int i = ce_indexOfText(paneCondition->Combo, v.value("Condition"));
        if (i >= 0) {
            paneCondition->Combo->setCurrentIndex(i);
            ConditionChange();
            applyLock("ConditionLock", lockCondition, paneCondition->Combo);
        }
    }
    if (IsActiveItem("Manual") && v.value("Manual") == QLatin1String("1"))
        checkIfUsable(checkManual);
    if (IsActiveItem("ShortSell") && v.value("ShortSell") == QLatin1String("1"))
        checkIfUsable(checkShortSell);
    if (IsActiveItem("Stop") && !v.value("StopPrice").isEmpty()) {
        // Ticking the box in code emits no click, so the handler is called directly. The price is
        // written afterwards, so the stored value stands whatever the handler did to the field.
        if (v.value("StopPriceLock") == QLatin1String("1")) {
            checkIfUsable(checkStop);
            StopPriceLockClick();
        }
        paneStopPrice->Edit->SetValue(ce_readFloat(v.value("StopPrice")));
    }
    if (SidePresent() && FMode == QLatin1String("GridMode")) {
        const QString side = v.value("Side");
        // Anything but "0" or "1" clears the selection, so a layout without a locked side opens
        // with neither Buy nor Sell chosen.
        paneSide->Combo->setCurrentIndex(side == QLatin1String("0")   ? 0
                                         : side == QLatin1String("1") ? 1
                                                                      : -1);
        if (v.value("SideLock") == QLatin1String("1")) {
            lockSide->CheckBox->setChecked(true);
            paneSide->Combo->setEnabled(false);
        }
        BuySellSideChange();
    }
    // These displays depend on several fields, so they are refreshed once at the end, when the
    // restored values are in place.
    ShowAccountName();
    ShowMaxSellQty();
    SetPrincipalType();
}

void TKx2CustomEntry::handleSaveRunTimeLayoutBtnClick(TZubButton*) {
    SaveRuntimeTemplate(GetFrameName());
}

void TKx2CustomEntry::OnZubButtonClick(TZubButton* button) {
    if (!button || button->ButtonID != 19)
        return;
    // The status marks the button as pressed while the form is open; DoZubButtonClick sets it back
    // to 0 when the form closes.
    button->Status = button->Status == 1 ? 0 : 1;
    DoZubButtonClick();
}

// Records side, open/close and principal before opening the form, because applying it rebuilds the
// layout and processCustomizeTicket needs the earlier choices to put them back.
void TKx2CustomEntry::DoZubButtonClick() {
    FSavedSide = -1;
    FSavedOpenClose = 0;
    FSavedPrincipal = 0;
    if (SidePresent()) {
        if (FMode == QLatin1String("GridMode"))
            FSavedSide = paneSide->Combo->currentIndex();
        else
            FSavedSide = paneBuy->Button->isChecked() ? 0 : paneSell->Button->isChecked() ? 1 : -1;
    }
    if (IsActiveItem("OpenClose"))
        FSavedOpenClose = paneOpenClose->Select->currentIndex();
    if (IsActiveItem("Principal"))
        FSavedPrincipal = panePrincipal->GetPrincipalSelect()->currentIndex();
    TCustomizeOrderTicketForm form(nullptr, FMandatoryItems, FActiveItems, FConfiguredItems);
    // Runs while the modal form is open, possibly more than once. The form lives on this stack
    // frame, so neither it nor this handler outlasts the call.
    form.OnApply = [this](QObject* sender, const QString& mode, const QStringList& items) {
        processCustomizeTicket(sender, mode, items);
    };
    form.SetMode(FMode);
    TCustomizeOrderTicketForm::ShowModal(form);
    if (FShowExtraBtn && FShowExtraBtn->Status == 1)
        FShowExtraBtn->Status = 0;
}

void TKx2CustomEntry::processCustomizeTicket(QObject*, const QString& mode,
                                             const QStringList& items) {
    // Mode and items are set before RefreshUI, which reads both to choose the rows. With Sell
    // pressed in GenMode, a switch to GridMode finds FSavedSide at 1 and selects entry 1 in the
    // list.
    FMode = mode;
    FActiveItems = items;
    RefreshUI();
    if (FMode == QLatin1String("GridMode")) {
        if ((FSavedSide == 0 || FSavedSide == 1) && SidePresent() &&
            paneSide->Combo->currentIndex() != FSavedSide) {
            paneSide->Combo->setCurrentIndex(FSavedSide);
            BuySellSideChange();
        }
    } else if (SidePresent()) {
        // The click handler runs only when the button is not already checked, so a side that
        // survived the rebuild is not handled twice.
        if (FSavedSide == 0 && !paneBuy->Button->isChecked())
            BuyBtnClick();
        else if (FSavedSide == 1 && !paneSell->Button->isChecked())
            SellBtnClick();
    }
    // A failure while restoring is logged and the new layout stays; choices after the failing step
    // are then not put back.
    try {
        if (IsActiveItem("AccountName")) {
            paneAccountName->Label->clear();
            ShowAccountName();
        }
        // RefreshUI may have moved the selection without emitting activated, so the handlers are
        // run to bring dependent fields into line with the current choice.
        if (IsActiveItem("OrderType"))
            OrderTypeChange();
        if (IsActiveItem("Condition"))
            ConditionChange();
        if (IsActiveItem("OpenClose") &&
            paneOpenClose->Select->currentIndex() != FSavedOpenClose)
            paneOpenClose->Select->setCurrentIndex(FSavedOpenClose);
        if (IsActiveItem("Principal") &&
            panePrincipal->GetPrincipalSelect()->currentIndex() != FSavedPrincipal)
            panePrincipal->GetPrincipalSelect()->setCurrentIndex(FSavedPrincipal);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found when custom ticket: ") + QString::fromUtf8(e.what()),
                  zubLogError);
    }
}

// ---- colours and activation --------------------------------------------------------------

void TKx2CustomEntry::UpdateColor() {
    // Reads the scheme's colours again and repaints. The background set here is provisional:
    // SetIsActive at the end paints the one that fits the ticket's state and side, so it has to
    // come last.
    InitializeColor();
    SetBackgroundColor(BackColor);
    const QString scheme = OrderEntryShared::SchemeName();
    auto colour = [&](const char* key, rt::TColor fallback) {
        return OrderEntryShared::SchemeColour(scheme, key, fallback);
    };
    FBuyColor = colour("coBuyColorBground", rt::TColor(0xFFC0C0));
    FSellColor = colour("coSellColorBground", rt::TColor(0xC0C0FF));
    // A BackColor of 0 counts as not set and falls back to the button face colour, which then also
    // serves where the scheme gives no normal or inactive colour.
    const rt::TColor plain = BackColor ? BackColor : rt::clBtnFace;
    FNormalColor = colour("FEColor", plain);
    FInactiveColor = colour("coFormInactive", plain);
    if (FMode == QLatin1String("GenMode") && paneBuy) {
        paneBuy->Button->SetBGColor(colour("coBuyColorFground", rt::clBlue));
        paneSell->Button->SetBGColor(colour("coSellColorFground", rt::clRed));
        paneBuy->Button->SetFontColor(rt::clWhite);
        paneSell->Button->SetFontColor(rt::clWhite);
    }
    // A prototype has no panes, so it gets the colours but no control is painted.
    if (paneAccount) {
        // A scheme without entry colours keeps the system's, never black on black.
        OrderEntryShared::KeepControlsReadable(*this, scheme);
        const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
        OrderEntryShared::PaintEntries({paneAccount->Edit, paneSymbol->Edit, panePrice->Edit,
                                        paneQty->Edit, paneStopPrice->Edit, paneRefID->Edit,
                                        paneMaxSell->Edit, paneAmount->Edit, paneOrderType->Combo,
                                        paneCondition->Combo, paneSide->Combo,
                                        paneOpenClose->Select, panePrincipal->Select,
                                        panePrincipal->SelectCFFE},
                                       c, c.entryBack);
        OrderEntryShared::PaintCheckBoxes({lockAccount->CheckBox, lockSymbol->CheckBox,
                                           lockPrice->CheckBox, lockQty->CheckBox,
                                           lockOrderType->CheckBox, lockCondition->CheckBox,
                                           lockSide->CheckBox, lockRefID->CheckBox,
                                           checkStop->CheckBox, checkShortSell->CheckBox,
                                           checkManual->CheckBox},
                                          c);
        OrderEntryShared::PaintButtons({paneSubmit->Button, paneClear->Button, paneRecall->Button},
                                       c.buttonFont, c.buttonBack);
    }
    if (FActive)
        SetIsActive(true);
    else
        SetIsActive(false);
}

// Walks the rows in FRows including detached ones, so a row brought in later already has the right
// colour. Columns a row does not use are null and skipped.
void TKx2CustomEntry::SetBackgroundColor(rt::TColor colour) {
    applyWindowColor(this, colour);
    applyWindowColor(container, colour);
    for (auto& [key, row] : FRows) {
        applyWindowColor(row.get(), colour);
        for (TCPane* pane : {row->Left, row->Middle, row->Right})
            if (pane)
                applyWindowColor(pane, colour);
    }
}

// An inactive ticket takes the inactive colour and stops, unless FKeepColorInactive asks for it to
// look active. Otherwise the normal colour goes on first and the side's colour over it; with
// neither button pressed the normal colour remains.
void TKx2CustomEntry::SetIsActive(bool active) {
    FActive = active;
    if (!active && !FKeepColorInactive) {
        SetBackgroundColor(FInactiveColor);
        return;
    }
    SetBackgroundColor(FNormalColor);
    // Without rows there is no side to read, and paneBuy below could not be used.
    if (!paneSymbol)
        return;
    if (FMode == QLatin1String("GridMode")) {
        BuySellSideChange();
    } else if (paneBuy->Button->isChecked()) {
        SetBackgroundColor(FBuyColor);
    } else if (paneSell->Button->isChecked()) {
        SetBackgroundColor(FSellColor);
    }
}

// Called at start-up and again on the order entry preference event, so a changed preference
// reaches tickets that are already open.
void TKx2CustomEntry::updateEntryPreference() {
    FClearOrd = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
    FEnhanceClear = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    FSymbolNameLanguage = EntrySettings::preference(QStringLiteral("SymbolNameLanguage"));
}

// ---- small readers -------------------------------------------------------------------------

bool TKx2CustomEntry::Locked(TCheckBoxPane* box) const {
    // A missing box counts as unlocked, so callers may ask before the rows are built.
    return box && box->CheckBox->isChecked();
}

// This and the readers below return empty text when the pane does not exist. Spaces are trimmed so
// that the result can be compared with account IDs directly.
QString TKx2CustomEntry::AccountText() const {
    return paneAccount ? paneAccount->Edit->text().trimmed() : QString();
}

QString TKx2CustomEntry::SymbolText() const {
    return paneSymbol ? paneSymbol->Edit->currentText().trimmed() : QString();
}

QString TKx2CustomEntry::ConditionText() const {
    // Returns the code and not the translated caption, so callers can compare it with names like
    // "GTD" in any language.
    return paneCondition ? ce_choiceCode(paneCondition->Combo) : QString();
}

QString TKx2CustomEntry::OrderTypeText() const {
    return paneOrderType ? ce_choiceCode(paneOrderType->Combo) : QString();
}
