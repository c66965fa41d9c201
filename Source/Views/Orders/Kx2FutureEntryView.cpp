/*
 * Runs a futures order ticket, from building its controls to handing finished orders to the
 * placing callbacks. Clone makes a working ticket: LoadSettings must come first, as it creates the
 * controls the other methods use, and RelayoutRows then derives which rows are shown from the
 * chosen condition, type and validity. A symbol takes effect in cmbSymbolExit, which subscribes to
 * its market data, and symbolData adapts the ticket when that data comes. A buy or sell button
 * sets Side, SubmitOrder checks the fields, and BuildOrder reads the controls into one order or a
 * bull and bear set. The same ticket also changes an order (ChangeMode) or closes a position
 * (ClosePositionMode), and both flags alter what many methods show and do.
 */
#include "Kx2FutureEntryView.h"
#include "EntryRefusal.h"

#include "rtLanguageModule.h"
#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "BtnGroupBox.h"
#include "EntrySettings.h"
#include "ErrorStr.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2ComboBox.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EntryPriceDepthFrm.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "MarketStatusControl.h"
#include "MarketViewSupport.h"
#include "OpenCloseSelect.h"
#include "OrderActionControl.h"
#include "OrderCondition.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "PriceEntryEditM.h"
#include "PosMarginMethodMaster.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "RiskManModel.h"
#include "SpreadTable.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ZubBtnFactory.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"

#include "rtAction.h"
#include "rtClock.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The constructor of the static object below runs at program start and registers the factory. The
// frame it makes is bare, since the constructor builds no controls; a ticket to work with comes
// from Clone.
struct RegisterFutureEntry {
    RegisterFutureEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2FutureEntryFrm); });
    }
} registerFutureEntry;

// The 32-bit quantity edits take no more.
constexpr double kMaxQuantity = 2100000000.0;

int clampQuantity(double qty) {
    // Written as a negated test so that a NaN, for which each comparison is false, also ends up as
    // 0.
    if (!(qty > 0))
        return 0;
    return int(std::min(std::trunc(qty), kMaxQuantity));
}

bool entitled(const char* code) {
    return MarketViewSupport::entitled(QString::fromLatin1(code));
}

// The code is the ticket's own key for an order type, while the caption is only what the user
// reads after translation. The tif field sends a row to the validity list instead of the type
// list, and the entitlement is what ApplyOrderTypeEntitlements asks for before it keeps the row.
struct TypeRow {
    const char* code;
    const char* caption;
    bool tif;
    const char* entitlement;
};

// The order types in the order the lists show them; an empty entitlement is always kept.
const TypeRow kTypes[] = {
    {"DayOrder", "TIF Day", true, ""},  // "Day" alone is the day/night theme's text
    {"LMT", "Limit", false, ""},
    {"AO", "Auction", false, "OEAO"},
    {"ALO", "Auction Limit", false, "OEALO"},
    {"ELO", "Enhanced Limit", false, "OEEnhanced"},
    {"FAK", "FAK", true, "OEFAK"},
    {"FOK", "FOK", true, "OEFOK"},
    {"STOP", "Stop Limit", false, "OEStopL"},
    {"STOPMKT", "Stop Market", false, "OEStopM"},
    {"TRAILING", "Trailing Stop", false, "OEEnhancedStop"},
    {"MO", "Market", false, "OEMarketOrder"},
    {"IOWS", "IOWS", false, "OEIOWS"},
    {"MOO", "MOO", false, "OEMarketOnOpen"},
    {"MOC", "MOC", false, "OEMarketOnClose"},
    {"LOC", "LOC", false, "OELOC"},
};
// Kept apart from kTypes because these rows enter the validity list only through
// SetGoodTillSupport. That method pairs them by index with its allowed flags, so the order GTW,
// GTD, GTC must match there.
const TypeRow kGoodTill[] = {
    {"GTW", "GTW", true, "OEGoodtillWeek"},
    {"GTD", "GTD", true, "OEGoodtillDate"},
    {"GTC", "GTC", true, "OEGoodtillCancel"},
};

// Whether the logged-in user may see the account (a stored layout may name any).
bool accountAvailable(const QString& account) {
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!accounts || !profile || account.isEmpty() ||
        OrderEntryShared::HoldsFieldSeparator(account))
        return false;
    // An account the model does not know is refused too, as there is no owner to check the profile
    // against.
    const TAccount* known = accounts->GetAccountInfo(account);
    return known && profile->isAccessableUser(known->UserID);
}

QString uiText(const char* text) {
    return MarketViewSupport::caption(text);
}

// A blank setting gives the default, and any other text is on only when it begins with Y or y. So
// " yes" is on, while "1" is off even where the default is on.
bool onText(const QString& value, bool byDefault) {
    const QString v = value.trimmed();
    if (v.isEmpty())
        return byDefault;
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

// The good-till field: the placement date, the price, the quantity and two zero fields.
QString goodTillInfo(const QDate& day, double price, double qty) {
    // The three values are filled in by one call, so a percent sign in one of them would not be
    // taken for a placeholder. The caller splits the text at its commas into five fields, hence
    // none of the values may hold a comma.
    return QStringLiteral("%1,%2,%3,0,0")
        .arg(day.toString(QStringLiteral("yyyy/MM/dd")), OrderCondition::NumberText(price),
             rt::FormatFloat(QStringLiteral("0.#######"), qty));
}

}  // namespace

// No controls are made here. Code that can run on a frame without LoadSettings must check m_inited
// or the control's pointer, as GetDefaultBounds does.
TKx2FutureEntryFrm::TKx2FutureEntryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2FutureEntryFrm"));
}

TKx2FutureEntryFrm::~TKx2FutureEntryFrm() {
    // Comes before the early return because the market-data item would otherwise keep a callback
    // into a destroyed ticket.
    releaseSymbol();
    // Only a shown ticket (a clone) takes the selection; the registered prototype may go
    // after the selection itself at program end.
    if (!m_inited)
        return;
    // Key 10000 holds the ticket that was activated last. It is removed only while it still points
    // here, so closing this ticket does not take the mark from another one.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (selection.GetPointerValue(10000) == TObjectRef(this))
        selection.RemovePointerValue(10000);
}

// --- registry answers ---

int TKx2FutureEntryFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 1 : 0;
}

int TKx2FutureEntryFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 6 : 2;
}

QString TKx2FutureEntryFrm::GetMenuCaption() const {
    if (entitled("OE.Entry"))
        return uiText("Order Entry");
    return uiText(MarketViewSupport::newCategoryStyle() ? "Futures Order Entry" : "Enter Futures");
}

bool TKx2FutureEntryFrm::GetIsVisible() const {
    return entitled("FutureOrderEntry") || entitled("OE.Entry");
}

QRect TKx2FutureEntryFrm::GetDefaultBounds() const {
    // isHidden tells whether a control was hidden on purpose, and it answers correctly before the
    // window is on screen, when isVisible is still false. The ticket relies on this difference in
    // many places: isHidden asks whether a row is in use, isVisible whether it can take the focus.
    const int width = (cbFL && !cbFL->isHidden()) ? 394 : 382;
    // Before the controls exist there is no size hint to go by, hence the fixed 420. Afterwards
    // the hint counts, but at least 200, plus 6: a hint of 150 gives 206.
    return {0, 0, width, m_inited ? std::max(sizeHint().height(), 200) + 6 : 420};
}

// Makes a fresh ticket from the user's settings and wires it up; the fields of this one are not
// copied. LoadSettings has to run before SetConfirmationMode, which needs the CalculateFirst flag
// read there to choose the placing callback.
TFrameKx2Base* TKx2FutureEntryFrm::Clone() {
    auto* view = new TKx2FutureEntryFrm();
    view->LoadSettings();
    view->LoadColors();
    view->LoadFonts();
    if (view->StopPriceWarning)
        view->StopPriceCheck = [](QObject* sender, TzubOrder* order) {
            // With no order service there is nothing to check against, so the check passes.
            TOrderActionControl* service = TOrderActionControl::GetInstance();
            return !service || service->CheckStopPrice(sender, order);
        };
    view->SetConfirmationMode(EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd")));
    view->OnPlaceOrderList = OrderEntryShared::PlaceOrderListBinding();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // Listens on a channel for the new ticket and keeps the handle in its m_handles, so that the
    // subscription can end with the ticket. The handlers get only the event, as the second
    // argument is dropped.
    auto on = [&](const QString& channel, std::function<void(TObjectRef)> handler) {
        view->m_handles.push_back(hub->ListenChannel(
            channel, [handler](TObjectRef event, TObjectRef) { handler(event); }, view));
    };
    on(kx2cid::COPYORDER, [view](TObjectRef e) {
        const TzubOrder* order = e.as<TzubOrder>();
        if (!order)
            return;
        // Each cloned ticket hears a copy request. With CopyToLastEntry on, only the one under key
        // 10000, the ticket activated last, takes the order.
        if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
            TGlobalSelection::GetInstance().GetPointerValue(10000) != TObjectRef(view))
            return;
        view->CopyOrder(*order);
    });
    on(kx2cid::FONTUPDATE, [view](TObjectRef) { view->LoadFonts(); });
    on(kx2cid::COLORUPDATE, [view](TObjectRef) { view->LoadColors(); });
    on(kx2cid::ACCTENCODINGUPDATE, [view](TObjectRef) {
        view->lAccountName->setText(
            OrderEntryShared::AccountDisplayName(view->editAccount->text().trimmed()));
    });
    on(kx2cid::ORDERENTRYPREF, [view](TObjectRef) {
        view->LoadQtyButtonCaptions();
        view->ClearAfterSubmit = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
        view->ClearOnSuccessOnly = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    });
    on(kx2cid::MESSAGEPOPUPPREF, [view](TObjectRef) {
        // SetConfirmationMode replaces OnPlaceOrder, so it is called only when the setting really
        // differs.
        const bool confirm = EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd"));
        if (confirm != view->ConfirmBeforePlace)
            view->SetConfirmationMode(confirm);
    });
    on(kx2cid::ADDORDAFTERCALCRESULT, [view](TObjectRef e) {
        // In calculate-first mode the outcome arrives here and not as the result of OnPlaceOrder.
        // The ticket's IdentifyID comes back in the text, and comparing it keeps other open
        // tickets from being cleared by an order that was not theirs.
        const TDispatchItem* item = e.as<TDispatchItem>();
        if (item && item->value != 0 && item->text == view->IdentifyID && !view->InChangeDialog &&
            view->ClearAfterSubmit)
            view->btnClearClick();
    });
    // The user's routes may arrive after the ticket opened (the order server's attributes).
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        view->m_handles.push_back(
            risk->RegisterAttributeCallback(view, [view](const TRiskManRecord* record) {
                if (record && record->Attribute == QLatin1String("DESTLIST")) {
                    view->fillRoutes();
                    view->RelayoutRows(false);
                }
            }));
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // The global entry symbol, followed when the user asked for it.
    view->m_handles.push_back(selection.ListenChannel(
        QStringLiteral("4006"),
        [view](TObjectRef, TObjectRef) {
            const QString symbol = TGlobalSelection::GetInstance().getValue(4006).trimmed();
            // The preference is read at each change, so switching it works on open tickets. A
            // fixed symbol is left alone.
            if (EntrySettings::preferenceOn(QStringLiteral("SyncSymbol")) && !symbol.isEmpty() &&
                !view->cbSymbolFixed->isChecked())
                view->SetSymbol(symbol);
        },
        view));
    view->m_handles.push_back(selection.ListenChannel(
        QStringLiteral("10"),
        [view](TObjectRef, TObjectRef) {
            // SetAccount itself drops an empty account and respects the Fixed box, so neither is
            // tested here. It does not write key 10 back, which keeps this handler from calling
            // itself in a loop.
            if (!EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")))
                view->SetAccount(TGlobalSelection::GetInstance().getValue(10));
        },
        view));
    view->RelayoutRows(true);
    return view;
}

// Fills the ticket from the first parameter, a comma text of name=value pairs whose names match in
// any letter case. "Symbol=ABC,Qty=2,Price=105.5,IsNormalShow=0" enters ABC with quantity 2 and
// price 105.5 and then locks the symbol.
void TKx2FutureEntryFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    QString symbol, qty, price, normal;
    for (const QString& pair : rt::splitCommaText(params.first())) {
        const int eq = pair.indexOf(u'=');
        const QString name = pair.left(eq).trimmed(), value = pair.mid(eq + 1).trimmed();
        if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            symbol = value;
        else if (name.compare(QLatin1String("IsNormalShow"), Qt::CaseInsensitive) == 0)
            normal = value;
        else if (name.compare(QLatin1String("Qty"), Qt::CaseInsensitive) == 0)
            qty = value;
        else if (name.compare(QLatin1String("Price"), Qt::CaseInsensitive) == 0)
            price = value;
    }
    // Quantity and price count only together with a symbol, and they follow it because a change of
    // symbol sets the price to 0. Text that is no number leaves its field as it is.
    if (!symbol.isEmpty()) {
        SetSymbol(symbol);
        double v = 0;
        if (rt::TryStrToFloat(qty, v))
            SetQty(v);
        if (rt::TryStrToFloat(price, v))
            SetPrice(v);
    }
    // The ticked box does more than grey the field: the followed global symbol, the Clear button
    // and copied orders for another symbol all respect it.
    if (normal == QLatin1String("0")) {
        cbSymbolFixed->setChecked(true);
        cmbSymbol->setEnabled(false);
    }
}

// --- settings and controls ---

void TKx2FutureEntryFrm::LoadSettings() {
    // The controls are built once; a second run would put another full set into the ticket.
    if (m_inited)
        return;
    // Raised before the work is done because RelayoutRows, called further down, does nothing while
    // the flag is false.
    m_inited = true;
    buildControls();
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // An internet client trades its own account; a master login may choose.
    const bool locked = profile.Mode == 1 && !profile.GetIsMasterLogin();
    editAccount->setEnabled(!locked);
    cbAccountFixed->setEnabled(!locked);

    ClearAfterSubmit = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
    ClearOnSuccessOnly = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    QtyThousandPeriod = EntrySettings::preferenceOn(QStringLiteral("QtyThousandPeriod"));
    // FocusAfterOrder reads this: 1 to 5 stand for account, symbol, price, quantity and the side's
    // button, and 0 takes the first field that is free. A number outside that range becomes 0.
    FocusTarget = rt::StrToIntDef(EntrySettings::preference(QStringLiteral("OrderEntryFocus")), 0);
    if (FocusTarget < 0 || FocusTarget > 5)
        FocusTarget = 0;
    // With "A" the profit and loss of a bull and bear order are entered as prices, otherwise as
    // distances from the entry price. buildBullBear converts accordingly.
    BBOAbsolute = EntrySettings::preference(QStringLiteral("BBOPLType")).trimmed() ==
                  QLatin1String("A");
    ConfirmBeforePlace = onText(EntrySettings::preference(QStringLiteral("ConfirmationPlaceOrd")), true);
    PerSizeChecked = onText(EntrySettings::preference(QStringLiteral("PerSizeChecked")), true);
    GTDDateAmountLimit =
        rt::StrToIntDef(EntrySettings::preference(QStringLiteral("GTDDateAmountLimit")), 30);
    // On unless the setting begins with N or n, so a missing setting leaves the stop price check
    // on.
    const QString warning = EntrySettings::clientApp(QStringLiteral("StopPriceWarning")).trimmed();
    StopPriceWarning = !(warning.startsWith(u'N') || warning.startsWith(u'n'));
    CalculateFirst = EntrySettings::clientAppOn(QStringLiteral("CALCULATE"));
    ManualMarket = EntrySettings::clientAppOn(QStringLiteral("ManualMarket"));
    TimeOrderNoDate = EntrySettings::clientAppOn(QStringLiteral("TimeOrderNoDate"));
    ChangeOrdUseOutQty = EntrySettings::clientAppOn(QStringLiteral("ChangeOrdUseOutQty"));
    MOAllowed = EntrySettings::clientAppOn(QStringLiteral("OrderTypeOnSubmission")) &&
                entitled("OEMarketOrder");

    // Dates never before today; a GTD date no further than the limit.
    QObject::connect(dtTTSDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // Setting the date raises dateChanged again; the second pass finds today's date, which is
        // in range, and ends there.
        if (d < today())
            dtTTSDate->setDate(today());
    });
    QObject::connect(dtNormalDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // Dates set by code pass through here too, not only the user's picks. With a limit of 30,
        // a date 45 days ahead is pulled back to 30 days ahead.
        if (d < today())
            dtNormalDate->setDate(today());
        else if (d > today().addDays(GTDDateAmountLimit))
            dtNormalDate->setDate(today().addDays(GTDDateAmountLimit));
    });
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
    // Fills the type, validity and condition lists completely. ApplyOrderTypeEntitlements below
    // then removes what the user may not use, so it has to run after this.
    InitControls();
    loadPrincipalSettings();
    T1Allowed = entitled("OEAHFT");
    // Stored in upper case because symbolData compares the item's exchange in upper case. The T+1
    // box stays hidden until a symbol on one of these exchanges has its data.
    T1Exchanges.clear();
    for (const QString& e : EntrySettings::clientApp(QStringLiteral("T1ExchList")).split(','))
        if (!e.trimmed().isEmpty())
            T1Exchanges << e.trimmed().toUpper();
    cbAHFT->setVisible(false);
    const bool fl = entitled("OEForceLiquidation");
    cbFL->setVisible(fl);
    cbFL->setEnabled(fl);
    ApplyOrderTypeEntitlements();
    SetPrincipalExchange(DefaultPrincipalExchange);
    fillRoutes();
    RelayoutRows(false);
    InitializeColor();
}

void TKx2FutureEntryFrm::LoadColors() {
    InitializeColor();
    // The option boxes paint their own ground: the ticket's, with the caption in the label
    // colour, never the system's face under a dark scheme's light captions.
    const rt::TColor ground = rt::fromQColor(palette().color(QPalette::Window));
    for (Fennick::TColorCheckBox* b : {cbAHFT, cbAON, cbManual, cbFL})
        if (b) {
            b->SetColor(ground);
            b->SetFontColor(LabelFontColor);
        }
}

void TKx2FutureEntryFrm::LoadFonts() {
    InitializeFont();
}

QDate TKx2FutureEntryFrm::today() const {
    return rt::Clock::now().date();
}

// Creates the controls as children of the ticket, so Qt deletes them with it, connects them and
// gives each field a grid row. Rows for all conditions are made at once; UpdateConditionControls
// later hides those that do not apply, and a row with only hidden widgets takes no height.
void TKx2FutureEntryFrm::buildControls() {
    using namespace Fennick;
    auto label = [this](const char* caption, const char* name) {
        auto* l = new QLabel(caption ? uiText(caption) : QString(), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto box = [this](const char* name, const char* caption = nullptr) {
        auto* b = new TColorCheckBox(this);
        b->setObjectName(QString::fromLatin1(name));
        if (caption)
            b->setText(uiText(caption));
        return b;
    };
    auto combo = [this](const char* name) {
        auto* c = new TKX2ComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        return c;
    };
    auto price = [this](const char* name) {
        auto* e = new TPriceEntryEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto button = [this](const char* caption, const char* name) {
        auto* b = new TeButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(uiText(caption));
        return b;
    };

    lblAccount = label("Account", "lblAccount");
    editAccount = new TAccountEdit(this);
    editAccount->setObjectName(QStringLiteral("editAccount"));
    cbAccountFixed = box("cbAccountFixed");
    lAccountName = label(nullptr, "lAccountName");
    editAccount->OnExit = [this](QObject*) {
        lAccountName->setText(OrderEntryShared::AccountDisplayName(editAccount->text().trimmed()));
    };
    eOpenCloseSelect = new TOpenCloseSelect(this);
    eOpenCloseSelect->setObjectName(QStringLiteral("eOpenCloseSelect"));
    ePrincipalSelect = new TPrincipalSelect(this);
    ePrincipalSelect->setObjectName(QStringLiteral("ePrincipalSelect"));
    ePrincipalSelectCFFE = new TPrincipalSelectCFFE(this);
    ePrincipalSelectCFFE->setObjectName(QStringLiteral("ePrincipalSelectCFFE"));
    // The two principal lists exclude each other and share one grid cell further down. symbolData
    // and ShowPrincipalListFor decide by the exchange which of them is shown.
    ePrincipalSelectCFFE->setVisible(false);
    cFixedPrincipalSelect = box("cFixedPrincipalSelect");

    lSymbol = label("Symbol", "lSymbol");
    cmbSymbol = new TSymbolHistoryEdit(this);
    cmbSymbol->setObjectName(QStringLiteral("cmbSymbol"));
    cmbSymbol->OnSymbolExit = [this](QObject*, const QString&) { cmbSymbolExit(); };
    cmbSymbol->EnterCommits = true;
    cbSymbolFixed = box("cbSymbolFixed");
    lSymbolName = label(nullptr, "lSymbolName");
    // Names are shown in the room the ticket has: an option's long name would otherwise
    // widen the ticket until the labels beside its fields scroll out of view.
    for (QLabel* name : {lSymbolName, lAccountName})
        name->setSizePolicy(QSizePolicy::Ignored, name->sizePolicy().verticalPolicy());
    lPrice = label("Price", "lPrice");
    editPrice = new TPriceEntryEditM(this);
    editPrice->setObjectName(QStringLiteral("editPrice"));
    cbPriceFixed = box("cbPriceFixed");
    lQty = label("Qty", "lQty");
    lRemainQty = label("Remain", "lRemainQty");
    lRemainQty->setVisible(false);
    editQty = new TQuantityEditM(this);
    editQty->setObjectName(QStringLiteral("editQty"));
    cbQtyFixed = box("cbQtyFixed");
    // The composite edits give the grid no height of their own.
    editPrice->setMinimumHeight(24);
    editQty->setMinimumHeight(24);
    editQty->OnKeyDown = [this](QObject*, int key, Qt::KeyboardModifiers shift) {
        // The keypad "." turns the figure into thousands when the user asked for it.
        if (key == Qt::Key_Period && (shift & Qt::KeypadModifier) && QtyThousandPeriod) {
            // Multiplied in 64 bits so that a large figure cannot overflow. 5 becomes 5000;
            // 3000000 would pass the limit and stays as it is, and so does 0.
            const qint64 next = qint64(editQty->Value()) * 1000;
            if (next > 0 && next <= qint64(kMaxQuantity))
                editQty->SetValue(int(next));
        }
    };

    lCondition = label("Mode", "lCondition");
    cmbCondition = combo("cmbCondition");
    lConditionNormalType = label("Type", "lConditionNormalType");
    cmbConditionNormalType = combo("cmbConditionNormalType");
    lblTIF = label("TIF", "lblTIF");
    cmbTIF = combo("cmbTIF");
    lNormalDate = label("Date", "lNormalDate");
    dtNormalDate = new QDateEdit(this);
    dtNormalDate->setObjectName(QStringLiteral("dtNormalDate"));
    dtNormalDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dtNormalDate->setCalendarPopup(true);
    lblStopType = label("Stop Type", "lblStopType");
    cmbNormalStopOption = combo("cmbNormalStopOption");
    // The position in this list carries meaning: applyStop, setTypeFromFlags and CopyOrder use the
    // index, with 1 for up, 2 for down and 3 for automatic. New entries can only go at the end.
    for (const char* item : {"Stop Loss", "Up Trigger", "Down Trigger", "Auto Trigger"})
        cmbNormalStopOption->addItem(uiText(item));
    lblNormalStop = label("Stop Price", "lblNormalStop");
    editNormalStopPrice = price("editNormalStopPrice");
    lblLevel = label("Level", "lblLevel");
    cmbIOWSLevel = combo("cmbIOWSLevel");
    lConditionESStop = label("Trailing", "lConditionESStop");
    editESStopPrice = price("editESStopPrice");
    lConditionESToler = label("Toler", "lConditionESToler");
    editESToler = new TQuantityEdit(this);
    editESToler->setObjectName(QStringLiteral("editESToler"));
    lConditionESStep = label("Step", "lConditionESStep");
    editESStep = price("editESStep");
    cbConditionESTTrail = box("cbConditionESTTrail", "Trailing Stop");
    rbConditionESBuy = new QRadioButton(uiText("Buy"), this);
    rbConditionESBuy->setObjectName(QStringLiteral("rbConditionESBuy"));
    rbConditionESSell = new QRadioButton(uiText("Sell"), this);
    rbConditionESSell->setObjectName(QStringLiteral("rbConditionESSell"));
    lTTSDate = label("Date", "lTTSDate");
    dtTTSDate = new QDateEdit(this);
    dtTTSDate->setObjectName(QStringLiteral("dtTTSDate"));
    dtTTSDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    lTTSTime = label("Time", "lTTSTime");
    dtTTSTime = new QTimeEdit(this);
    dtTTSTime->setObjectName(QStringLiteral("dtTTSTime"));
    dtTTSTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    lBBOProfit = label("Profit", "lBBOProfit");
    editBBOProfit = price("editBBOProfit");
    lBBOLoss = label("Loss", "lBBOLoss");
    editBBOLoss = price("editBBOLoss");
    lBBOLossToler = label("Toler", "lBBOLossToler");
    editBBOLossToler = price("editBBOLossToler");
    lMarkFixed = label("Mark", "lMarkFixed");
    editMarkToler = price("editMarkToler");
    cbMarkFixed = box("cbMarkFixed");
    lblRoute = label("Route", "lblRoute");
    cmbRoute = combo("cmbRoute");
    cbRouteFixed = box("cbRouteFixed");
    lblRefID = label("Ref ID", "lblRefID");
    edtRefID = new TColorEdit(this);
    edtRefID->setObjectName(QStringLiteral("edtRefID"));
    cbFixedRefID = box("cbFixedRefID");

    pnlOrderOptions = new QWidget(this);
    pnlOrderOptions->setObjectName(QStringLiteral("pnlOrderOptions"));
    auto* options = new QHBoxLayout(pnlOrderOptions);
    options->setContentsMargins(0, 0, 0, 0);
    cbAHFT = box("cbAHFT", "T+1");
    cbAON = box("cbAON", "AON");
    cbManual = box("cbManual", "Inactive");
    cbFL = box("cbFL", "FL");
    for (QWidget* w : {static_cast<QWidget*>(cbAHFT), static_cast<QWidget*>(cbAON),
                       static_cast<QWidget*>(cbManual), static_cast<QWidget*>(cbFL)}) {
        w->setParent(pnlOrderOptions);
        options->addWidget(w);
    }
    options->addStretch(1);
    // The row keeps its height while its boxes come and go (T+1 shows for some exchanges
    // only), so the buttons below stay where the trader's mouse is.
    options->addStrut(cbAHFT->sizeHint().height());

    btnBuy = button("Buy", "btnBuy");
    btnSell = button("Sell", "btnSell");
    btnBuyMO = button("Buy MO", "btnBuyMO");
    btnSellMO = button("Sell MO", "btnSellMO");
    btnClear = button("Clear", "btnClear");
    btnBuy->setMinimumHeight(48);
    btnSell->setMinimumHeight(48);
    QObject::connect(btnBuy, &QPushButton::clicked, this, [this] { BtnBuyClick(); });
    QObject::connect(btnSell, &QPushButton::clicked, this, [this] { BtnSellClick(); });
    QObject::connect(btnBuyMO, &QPushButton::clicked, this, [this] { BtnBuyMOClick(); });
    QObject::connect(btnSellMO, &QPushButton::clicked, this, [this] { BtnSellMOClick(); });
    QObject::connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });

    pQtyButton = new QWidget(this);
    pQtyButton->setObjectName(QStringLiteral("pQtyButton"));
    QtyButtons = new TBtnGroupBox(pQtyButton);
    QtyButtons->OnQuantityClick = [this](QObject*, int quantity) { QtyButtonClick(quantity); };
    LoadQtyButtonCaptions();
    auto* qtyLayout = new QVBoxLayout(pQtyButton);
    qtyLayout->setContentsMargins(0, 0, 0, 0);
    qtyLayout->addWidget(QtyButtons);
    DepthPanel = new TKx2EntryPriceDepthFrm(this);
    DepthPanel->setObjectName(QStringLiteral("DepthPanel"));
    DepthPanel->setFixedHeight(192);
    DepthPanel->setVisible(false);
    DepthPanel->OnSelectPrice = [this](TsubItem* item, int attr, int, bool) {
        // A click in the depth panel copies the quote behind it into the price, unless there is no
        // item, the quote is no number or the price is fixed.
        if (!item)
            return;
        double value = 0;
        if (rt::TryStrToFloat(item->getValue(attr), value) && !cbPriceFixed->isChecked())
            SetPrice(value);
    };

    // Fixed boxes hold their field.
    QObject::connect(cbSymbolFixed, &QCheckBox::toggled, cmbSymbol, &QWidget::setDisabled);
    QObject::connect(cbAccountFixed, &QCheckBox::toggled, editAccount, &QWidget::setDisabled);
    // The OnExit handler above only refreshes the shown name. This one also passes the account on
    // to the rest of the program through editAccountExit.
    QObject::connect(editAccount, &QLineEdit::editingFinished, this,
                     [this] { editAccountExit(); });
    QObject::connect(cbQtyFixed, &QCheckBox::toggled, editQty, &QWidget::setDisabled);
    QObject::connect(cbRouteFixed, &QCheckBox::toggled, cmbRoute, &QWidget::setDisabled);
    QObject::connect(cbFixedRefID, &QCheckBox::toggled, edtRefID, &QWidget::setDisabled);
    // The inner test matters when the box itself is disabled, as it is for types without a price
    // or with a mark tolerance. The field is then kept off by other code, and unticking the box
    // must not switch it on again.
    QObject::connect(cbPriceFixed, &QCheckBox::toggled, this, [this](bool on) {
        if (cbPriceFixed->isEnabled()) {
            editPrice->setEnabled(!on);
            lPrice->setEnabled(!on);
        }
    });
    QObject::connect(cbMarkFixed, &QCheckBox::clicked, this, [this] { cbMarkFixedClick(); });
    QObject::connect(cbConditionESTTrail, &QCheckBox::toggled, this, [this](bool on) {
        // The step counts only while trailing is ticked: BuildOrder sends 0 for a disabled step
        // field.
        editESStep->setEnabled(on);
        if (on && editESStep->isVisible())
            editESStep->setFocus();
    });
    // Connected to clicked and not to toggled, so that code which resets the buttons does not
    // recalculate the price. Only a choice by the user does.
    QObject::connect(rbConditionESBuy, &QRadioButton::clicked, this, [this] {
        Side = 0;
        CalcPriceByStop();
    });
    QObject::connect(rbConditionESSell, &QRadioButton::clicked, this, [this] {
        Side = 1;
        CalcPriceByStop();
    });

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(6, 6, 6, 4);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(2);
    int row = 0;
    // Adds one row: label, field, Fixed box and extra widget go to columns 0 to 3, and a null
    // leaves its column empty. The row counter moves on in either case.
    auto line = [&](QWidget* l, QWidget* edit, QWidget* fixed = nullptr, QWidget* extra = nullptr) {
        if (l)
            m_grid->addWidget(l, row, 0);
        if (edit)
            m_grid->addWidget(edit, row, 1);
        if (fixed)
            m_grid->addWidget(fixed, row, 2);
        if (extra)
            m_grid->addWidget(extra, row, 3);
        ++row;
    };
    line(lblAccount, editAccount, cbAccountFixed, lAccountName);
    line(nullptr, eOpenCloseSelect, cFixedPrincipalSelect, ePrincipalSelect);
    // line has already advanced the counter, so row - 1 is the row just added. This puts the
    // second principal list into the same cell as the first.
    m_grid->addWidget(ePrincipalSelectCFFE, row - 1, 3);
    line(lSymbol, cmbSymbol, cbSymbolFixed, lSymbolName);
    line(lPrice, editPrice, cbPriceFixed);
    line(lQty, editQty, cbQtyFixed, lRemainQty);
    line(lCondition, cmbCondition);
    line(lConditionNormalType, cmbConditionNormalType);
    line(lblTIF, cmbTIF);
    line(lNormalDate, dtNormalDate);
    line(lblStopType, cmbNormalStopOption);
    line(lblNormalStop, editNormalStopPrice);
    line(lblLevel, cmbIOWSLevel);
    line(lConditionESStop, editESStopPrice);
    line(lConditionESToler, editESToler);
    line(lConditionESStep, editESStep, cbConditionESTTrail);
    line(rbConditionESBuy, rbConditionESSell);
    line(lTTSDate, dtTTSDate);
    line(lTTSTime, dtTTSTime);
    line(lBBOProfit, editBBOProfit);
    line(lBBOLoss, editBBOLoss);
    line(lBBOLossToler, editBBOLossToler);
    line(lMarkFixed, editMarkToler, cbMarkFixed);
    line(lblRoute, cmbRoute, cbRouteFixed);
    line(lblRefID, edtRefID, cbFixedRefID);
    // The option boxes span all four columns, as they belong to no single field.
    m_grid->addWidget(pnlOrderOptions, row++, 0, 1, 4);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnMinimumWidth(3, 100);

    auto* buttons = new QGridLayout;
    buttons->addWidget(btnBuy, 0, 0);
    buttons->addWidget(btnSell, 0, 1);
    buttons->addWidget(btnClear, 1, 0, 1, 1);
    buttons->addWidget(btnBuyMO, 1, 1);
    buttons->addWidget(btnSellMO, 1, 2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_grid);
    column->addLayout(buttons);
    column->addWidget(pQtyButton);
    column->addWidget(DepthPanel);
    column->addStretch(1);

    // activated comes only from a choice by the user. Code that sets the index of one of these
    // three lists must therefore call cmbConditionChange or RelayoutRows itself, as
    // SelectConditionByCode and SelectOrderType do.
    QObject::connect(cmbCondition, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int) { cmbConditionChange(); });
    QObject::connect(cmbConditionNormalType, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int) { RelayoutRows(false); });
    QObject::connect(cmbTIF, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int) { RelayoutRows(false); });
    setTabOrder(editAccount, cmbSymbol);
    setTabOrder(cmbSymbol, editPrice);
    setTabOrder(editPrice, editQty);
    setTabOrder(editQty, btnBuy);
    buildActions();
}

// Turns a table of names, captions and hints into keyboard actions. The quote keys differ only in
// what they pass to copyQuote: 1 takes the bid and 2 the offer, and the Queue keys fill the price
// only while it is 0.
void TKx2FutureEntryFrm::buildActions() {
    const struct {
        const char *name, *caption, *hint;
        std::function<void()> run;
    } actions[] = {
        {"KeyBuy", "KeyFutureBuy", "Submit a Buy Order", [this] { BtnBuyClick(); }},
        {"KeySell", "KeyFutureSell", "Submit a Sell Order", [this] { BtnSellClick(); }},
        {"KeyClearOrder", "KeyFutureClear", "Clear Future Entry", [this] { btnClearClick(); }},
        {"KeyAcEntry", "KeyFutureAcEntry", "Focus Account Entry",
         [this] {
             if (editAccount->isVisible() && editAccount->isEnabled())
                 editAccount->setFocus();
         }},
        {"KeyBuyTran", "KeyBuyTran", "Copy offer price and focus Quantity",
         [this] { copyQuote(2, false, true); }},
        {"KeySellTran", "KeySellTran", "Copy Bid Price and focus Quantity",
         [this] { copyQuote(1, false, true); }},
        {"KeyBuyQueue", "KeyBuyQueue", "Copy Bid Price and focus Quantity",
         [this] { copyQuote(1, true, true); }},
        {"KeySellQueue", "KeySellQueue", "Copy offer price and focus Quantity",
         [this] { copyQuote(2, true, true); }},
        {"KeyBuyBestBid", "KeyBuyBestBid", "Copy bid price and focus Quantity",
         [this] { copyQuote(1, false, true); }},
        {"KeySellBestAsk", "KeySellBestAsk", "Copy offer price and focus Quantity",
         [this] { copyQuote(2, false, true); }},
        {"KeyMaxQty", "KeyMaxQty", "most lots user can buy", [this] { SetMaxQty(); }},
        {"KeyOrderEntry", "KeyOrderEntry", "Focus symbol entry", [this] { cmbSymbol->setFocus(); }},
        {"KeyBuyMO", "KeyBuyMO", "Buy MO",
         [this] {
             // The key goes by the button: where RelayoutRows hides it, because market orders are
             // not allowed or the ticket is in another mode, the key does nothing either.
             if (!btnBuyMO->isHidden())
                 BtnBuyMOClick();
         }},
        {"KeySellMO", "KeySellMO", "Sell MO",
         [this] {
             if (!btnSellMO->isHidden())
                 BtnSellMOClick();
         }},
        {"KeyNext", "KeyNext", "", nullptr},
        {"KeyPrev", "KeyPrev", "", nullptr},
    };
    for (const auto& a : actions) {
        auto* action = new rt::TAction(this, QString::fromLatin1(a.name));
        action->SetCaption(QString::fromLatin1(a.caption));
        action->setToolTip(QString::fromLatin1(a.hint));
        // The callback is copied into the lambda because the table is local and gone once this
        // method returns. An entry with no callback still becomes an action, only with nothing to
        // run from here.
        if (a.run)
            action->OnExecute = [run = a.run](rt::TAction*) { run(); };
        m_actions << action;
    }
}

// Adds the buttons that open the depth panel and the quantity panel to those of the base frame.
// Each is fetched once and kept, so repeated calls return the same buttons and do not pile up new
// ones.
QList<TZubButton*> TKx2FutureEntryFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    if (!m_depthButton && (m_depthButton = factory.GetButton(7)))
        m_depthButton->OnClick = [this](TZubButton* b) {
            // Switches the panel over, and the Status of the button then follows what the panel
            // shows: 1 while open, 0 while hidden. The rows are laid out again so that a hosting
            // dialog can fit its size.
            DepthPanel->setVisible(DepthPanel->isHidden());
            b->Status = DepthPanel->isHidden() ? 0 : 1;
            RelayoutRows(false);
        };
    if (m_depthButton)
        buttons << m_depthButton;
    if (!EntrySettings::clientAppOn(QStringLiteral("QtyButtonOff"))) {
        if (!m_extraButton && (m_extraButton = factory.GetButton(19)))
            m_extraButton->OnClick = [this](TZubButton* b) {
                pQtyButton->setVisible(pQtyButton->isHidden());
                b->Status = pQtyButton->isHidden() ? 0 : 1;
                RelayoutRows(false);
            };
        if (m_extraButton)
            buttons << m_extraButton;
    }
    CaptionButtons = buttons;
    return buttons;
}

// Finds an action by its internal name, not its caption; a name that is not there gives null.
rt::TAction* TKx2FutureEntryFrm::Action(const QString& name) const {
    for (rt::TAction* a : m_actions)
        if (a->Name() == name)
            return a;
    return nullptr;
}

// Copies a quote into the price and moves on to the quantity. It needs a symbol whose data has
// arrived. With onlyWhenZero a price already entered stays: with 105.5 in the field, KeyBuyQueue
// only moves the focus.
void TKx2FutureEntryFrm::copyQuote(int attr, bool onlyWhenZero, bool focusQty) {
    if (Symbol().isEmpty() || !m_item || m_item->state == 0)
        return;
    if (editPrice->isVisible() && editPrice->isEnabled()) {
        double quote = 0;
        rt::TryStrToFloat(m_item->getValue(attr).trimmed(), quote);
        const bool zero = std::fabs(editPrice->GetValueWithoutWarn()) < 1e-6;
        if (!onlyWhenZero || zero)
            editPrice->SetValue(quote);
    }
    if (focusQty && editQty->isVisible() && editQty->isEnabled())
        editQty->setFocus();
}

// Works out how many units the account's limit pays for at the current price, in whole lots. If
// the account, the symbol's data, the limit, the price or the lot size is missing, the quantity
// becomes 0 instead of keeping an old figure.
void TKx2FutureEntryFrm::SetMaxQty() {
    if (!editQty->isVisible() || !editQty->isEnabled())
        return;
    int qty = 0;
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TAccount* account =
        accounts ? accounts->GetAccountInfo(editAccount->text().trimmed()) : nullptr;
    if (m_item && m_item->state != 0 && account) {
        // An empty price falls back to attribute 3, the last price.
        double price = editPrice->GetValueWithoutWarn();
        if (std::fabs(price) < 1e-6)
            price = itemNumber(3);
        const double lot = itemNumber(24);
        const double amount = EntrySettings::preferenceOn(QStringLiteral("ShowWebTLForIMode"))
                                  ? account->WebTradeLimit
                                  : account->TradeLimit;
        // With a limit of 100000, a price of 9.5 and a lot of 500 the division gives 21.05, so 21
        // lots or 10500 units. The small addition keeps a quotient such as 20.9999999 from losing
        // a lot to rounding. A negative price gives a negative count, which clampQuantity turns
        // into 0.
        if (amount >= 1e-6 && std::fabs(price) >= 1e-6 && lot != 0)
            qty = clampQuantity(std::trunc(amount / price / lot + 1e-6) * lot);
    }
    editQty->SetValue(qty);
}

// Fits the type list and the option boxes to a good-till validity. The list is rebuilt in full and
// then cut down, so types removed for one validity return when the user picks another. m_filtering
// keeps a nested call from working on a half-built list.
void TKx2FutureEntryFrm::ApplyGoodTillRestrictions() {
    if (m_filtering || !EntrySettings::clientAppOn(QStringLiteral("GTDOrderFilterOption")) ||
        !m_item || m_item->state == 0)
        return;
    m_filtering = true;
    // Remembered by code because the rebuild shifts the positions.
    const QString kept = TypeCode();
    m_typeCodes.clear();
    cmbConditionNormalType->clear();
    for (const char* code :
         {"LMT", "AO", "ALO", "ELO", "STOP", "STOPMKT", "TRAILING", "MO", "IOWS", "MOO", "MOC", "LOC"})
        for (const TypeRow& t : kTypes)
            if (qstrcmp(t.code, code) == 0)
                AddOrderType(QString::fromLatin1(t.code), uiText(t.caption), false);
    const QString tif = TIFCode();
    const bool goodTill =
        tif == QLatin1String("GTD") || tif == QLatin1String("GTW") || tif == QLatin1String("GTC");
    QWidget* options[] = {cbManual, cbAHFT, cbFL, cbAON, btnBuyMO, btnSellMO};
    if (goodTill) {
        // On SEHK and HKFE a good-till order may be a limit or a stop limit order; elsewhere only
        // the limit type stays, and the list is then disabled as there is nothing to choose.
        const QString exchange = m_item->getValue(20);
        const bool hk = exchange == QLatin1String("SEHK") || exchange == QLatin1String("HKFE");
        // Walks over a copy, since RemoveOrderType takes entries out of m_typeCodes while the loop
        // runs.
        for (const QString& code : QStringList(m_typeCodes))
            if (code != QLatin1String("LMT") && (code != QLatin1String("STOP") || !hk))
                RemoveOrderType(code);
        cmbConditionNormalType->setEnabled(hk);
        lConditionNormalType->setEnabled(hk);
        cmbCondition->setEnabled(false);
        lCondition->setEnabled(false);
        for (QWidget* w : options)
            w->setEnabled(false);
        // Greying the boxes would not be enough: BuildOrder asks whether a box is hidden or
        // ticked, not whether it is enabled.
        for (QCheckBox* b : {static_cast<QCheckBox*>(cbManual), static_cast<QCheckBox*>(cbAHFT),
                             static_cast<QCheckBox*>(cbFL), static_cast<QCheckBox*>(cbAON)})
            b->setChecked(false);
    } else {
        // The rebuilt list holds types the user may not use, so the entitlements have to be
        // applied again.
        ApplyOrderTypeEntitlements();
        cmbCondition->setEnabled(!ChangeMode);
        lCondition->setEnabled(!ChangeMode);
        cmbConditionNormalType->setEnabled(!ChangeMode);
        lConditionNormalType->setEnabled(!ChangeMode);
        for (QWidget* w : options)
            w->setEnabled(true);
    }
    // If the former type did not survive, indexOf gives -1 and the first entry is chosen instead.
    cmbConditionNormalType->setCurrentIndex(std::max<qsizetype>(0, m_typeCodes.indexOf(kept)));
    m_filtering = false;
}

void TKx2FutureEntryFrm::InitControls() {
    for (const TypeRow& t : kTypes)
        AddOrderType(QString::fromLatin1(t.code), uiText(t.caption), t.tif);
    // Level n sits at index n - 1, which is why applyTypeFlags adds 1 to the index and
    // loadConditionText subtracts 1.
    for (int level = 1; level <= 9; ++level)
        cmbIOWSLevel->addItem(uiText("Level %s").replace(QLatin1String("%s"), QString::number(level)));
    cmbIOWSLevel->setCurrentIndex(0);
    const struct {
        const char* code;
        const char* caption;
    } conditions[] = {{"NORMAL", "Normal"},
                      {"ENHANCESTOP", "Enhanced Stop"},
                      {"TIMSTOSEND", "Time to Send"},
                      {"BULL & BEAR", "Bull & Bear"}};
    // The code list and the combo box grow together, since ConditionCode finds the code by the
    // position of the chosen caption. Anything removed later must leave both.
    for (const auto& c : conditions) {
        m_conditionCodes << QString::fromLatin1(c.code);
        cmbCondition->addItem(uiText(c.caption));
    }
    cmbCondition->setCurrentIndex(0);
    cmbTIF->setCurrentIndex(0);
    cmbConditionNormalType->setCurrentIndex(0);
    cmbNormalStopOption->setCurrentIndex(0);
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    const bool manual =
        !EntrySettings::clientAppOn(QStringLiteral("DisableManualOrder")) && profile.Mode != 1;
    cbManual->setVisible(manual);
    cbManual->setEnabled(manual);
    pQtyButton->setVisible(!EntrySettings::clientAppOn(QStringLiteral("QtyButtonOff")));
    // This date and the next are limited by the handlers connected in LoadSettings, which take the
    // same today() as their lower bound.
    dtNormalDate->setDate(today());
    dtTTSDate->setDate(today());
    dtTTSTime->setTime(rt::Clock::exchangeNow().time());
}

// Reads the user's routes anew and drops the route chosen before. With no routes the list stays
// empty, and RelayoutRows then hides the whole row. Otherwise index 0 means no route, so
// BuildOrder treats only an index above 0 as a choice.
void TKx2FutureEntryFrm::fillRoutes() {
    cmbRoute->clear();
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString list =
        session ? TUserRiskManModel::GetDestinationList(session->GetLoginID()) : QString();
    const QStringList routes = rt::splitCommaText(list);
    if (routes.isEmpty())
        return;
    // No route: shown in the user's language, stored by its own name.
    cmbRoute->addItem(rt::moduleText(QStringLiteral("<NULL>")), QStringLiteral("<NULL>"));
    for (const QString& r : routes)
        if (!r.trimmed().isEmpty())
            cmbRoute->addItem(r.trimmed());
    cmbRoute->setCurrentIndex(0);
}

// --- the type and condition lists ---

void TKx2FutureEntryFrm::AddOrderType(const QString& code, const QString& caption, bool isTIF) {
    // A code and its caption must go in together, because the index links the two lists. Validity
    // codes are checked for repeats, as SetGoodTillSupport can run many times; the type list is
    // cleared before it is filled again and needs no such check.
    if (isTIF) {
        if (m_tifCodes.contains(code))
            return;
        m_tifCodes << code;
        cmbTIF->addItem(caption);
    } else {
        m_typeCodes << code;
        cmbConditionNormalType->addItem(caption);
    }
}

// Packs both lists into one number. A type gives its index, a validity gives 2000 plus 1000 times
// its index, and -1 means unknown. If FAK is the second validity, it gives 3000, and 3000 / 1000 -
// 2 leads back to index 1.
int TKx2FutureEntryFrm::FindOrderType(const QString& code) const {
    if (code.isEmpty())
        return -1;
    if (const int i = m_typeCodes.indexOf(code); i >= 0)
        return i;
    if (const int i = m_tifCodes.indexOf(code); i >= 0)
        return 2000 + 1000 * i;
    return -1;
}

// Takes the code and its caption out together so that the positions keep matching. Later entries
// move up by one, so an index read before the call no longer holds.
void TKx2FutureEntryFrm::RemoveOrderType(const QString& code) {
    const int n = FindOrderType(code);
    if (n < 0)
        return;
    if (n >= 1000) {
        const int i = n / 1000 - 2;
        m_tifCodes.removeAt(i);
        cmbTIF->removeItem(i);
    } else {
        m_typeCodes.removeAt(n);
        cmbConditionNormalType->removeItem(n);
    }
}

// A code that is not in either list, for instance one removed for lack of an entitlement, leaves
// the choice as it was. Callers that depend on the type must check with FindOrderType first.
void TKx2FutureEntryFrm::SelectOrderType(const QString& code) {
    const int n = FindOrderType(code);
    if (n < 0)
        return;
    if (n >= 1000)
        cmbTIF->setCurrentIndex(n / 1000 - 2);
    else
        cmbConditionNormalType->setCurrentIndex(n);
    RelayoutRows(false);
}

bool TKx2FutureEntryFrm::IsOrderTypeSelected(QStringView code) const {
    // As FindOrderType places it (a type code first, then a validity code), but each list
    // searched only when its chosen entry bears the code: an order asks a dozen codes a
    // click, and most are not chosen.
    return orderTypeChosenAt(code, cmbConditionNormalType->currentIndex(), cmbTIF->currentIndex());
}

bool TKx2FutureEntryFrm::orderTypeChosenAt(QStringView code, int type, int tif) const {
    if (code.isEmpty())
        return false;
    // Only the first place of a code counts, so the chosen row must also be the one indexOf finds.
    if (type >= 0 && type < m_typeCodes.size() && m_typeCodes.at(type) == code)
        return m_typeCodes.indexOf(code) == type;
    if (tif >= 0 && tif < m_tifCodes.size() && m_tifCodes.at(tif) == code)
        return !m_typeCodes.contains(code) && m_tifCodes.indexOf(code) == tif;
    return false;
}

// value returns an empty string when nothing is chosen and the index is -1, so this and the next
// two methods need no range check. An empty code matches none of the types.
QString TKx2FutureEntryFrm::TypeCode() const {
    return m_typeCodes.value(cmbConditionNormalType->currentIndex());
}

QString TKx2FutureEntryFrm::TIFCode() const {
    return m_tifCodes.value(cmbTIF->currentIndex());
}

QString TKx2FutureEntryFrm::ConditionCode() const {
    return m_conditionCodes.value(cmbCondition->currentIndex());
}

// Setting the index does not raise activated, so the follow-up work is called by hand. A condition
// that was removed leaves everything as it was.
void TKx2FutureEntryFrm::SelectConditionByCode(const QString& code) {
    const int i = m_conditionCodes.indexOf(code);
    if (code.isEmpty() || i < 0)
        return;
    cmbCondition->setCurrentIndex(i);
    cmbConditionChange();
}

// Switching off only locks the date; validities already in the list stay there. Switching on adds
// those allowed, and when changing an order all three, whatever the entitlements say.
void TKx2FutureEntryFrm::SetGoodTillSupport(bool on) {
    GoodTillOn = on;
    if (!on) {
        dtNormalDate->setEnabled(false);
        return;
    }
    // Same order as kGoodTill, since the loop below uses one index for both.
    const bool allowed[] = {GTWAllowed || ChangeMode, GTDAllowed || ChangeMode,
                            GTCAllowed || ChangeMode};
    for (int i = 0; i < 3; ++i)
        if (allowed[i])
            AddOrderType(QString::fromLatin1(kGoodTill[i].code), uiText(kGoodTill[i].caption), true);
}

// Cuts the lists down to what the user may use and notes the rights that other methods ask for
// later. In change mode the good-till validities are all added instead, so that an order already
// holding one can be shown. It can run repeatedly: what is gone already is simply not found.
void TKx2FutureEntryFrm::ApplyOrderTypeEntitlements() {
    if (ChangeMode) {
        GTCAllowed = GTWAllowed = GTDAllowed = true;
        SetGoodTillSupport(true);
    } else {
        // The first character is tested to skip rows with an empty entitlement, which stay for all
        // users.
        for (const TypeRow& t : kTypes)
            if (*t.entitlement && !entitled(t.entitlement))
                RemoveOrderType(QString::fromLatin1(t.code));
        GTWAllowed = entitled("OEGoodtillWeek");
        GTDAllowed = entitled("OEGoodtillDate");
        GTCAllowed = entitled("OEGoodtillCancel");
        if (GTWAllowed || GTDAllowed || GTCAllowed)
            SetGoodTillSupport(true);
    }
    if (!entitled("OEIOWS")) {
        cmbIOWSLevel->setVisible(false);
        lblLevel->setVisible(false);
    }
    OpenCloseAllowed = entitled("OEOpenC");
    eOpenCloseSelect->setVisible(OpenCloseAllowed);
    eOpenCloseSelect->setEnabled(OpenCloseAllowed);
    PrincipalAllowed = entitled("OEPrin");
    // This only takes the principal controls away. With the right present they are left as they
    // are, since the exchange decides which list is to be shown.
    for (QWidget* w : {static_cast<QWidget*>(ePrincipalSelect),
                       static_cast<QWidget*>(ePrincipalSelectCFFE),
                       static_cast<QWidget*>(cFixedPrincipalSelect)})
        if (!PrincipalAllowed) {
            w->setVisible(false);
            w->setEnabled(false);
        }
    auto removeCondition = [this](const char* code) {
        const int i = m_conditionCodes.indexOf(QString::fromLatin1(code));
        if (i >= 0) {
            m_conditionCodes.removeAt(i);
            cmbCondition->removeItem(i);
        }
    };
    // Removed for everybody, entitled or not. The TRAILING type under the NORMAL condition
    // remains, and BuildOrder handles the two alike.
    removeCondition("ENHANCESTOP");
    if (!entitled("OEEnhancedStop"))
        RemoveOrderType(QStringLiteral("TRAILING"));
    if (!entitled("OETimeToSend"))
        removeCondition("TIMSTOSEND");
    BullBearAllowed = entitled("OEBullAndBearOrder");
    if (!BullBearAllowed)
        removeCondition("BULL & BEAR");
}

// Conditions other than NORMAL work with a limit type valid for the day. Both are selected before
// the lists are locked, so that no earlier market type or FAK stays behind in a list the user can
// no longer reach.
void TKx2FutureEntryFrm::cmbConditionChange() {
    const QString code = ConditionCode();
    const bool normal = code == QLatin1String("NORMAL");
    if (!normal) {
        SelectOrderType(QStringLiteral("LMT"));
        SelectOrderType(QStringLiteral("DayOrder"));
    }
    EnableRow(lConditionNormalType, cmbConditionNormalType, normal);
    EnableRow(lblTIF, cmbTIF, normal);
    RelayoutRows(false);
}

// Not symmetrical: switching on also shows the row, while switching off only greys it and leaves
// it in place.
void TKx2FutureEntryFrm::EnableRow(QWidget* label, QWidget* control, bool on) {
    label->setEnabled(on);
    control->setEnabled(on);
    if (on) {
        label->setVisible(true);
        control->setVisible(true);
    }
}

void TKx2FutureEntryFrm::ShowConditionControls(bool on) {
    QWidget* all[] = {lNormalDate,     dtNormalDate,      lblStopType,      cmbNormalStopOption,
                      lblNormalStop,   editNormalStopPrice, lblLevel,       cmbIOWSLevel,
                      lConditionESStop, editESStopPrice,   lConditionESToler, editESToler,
                      lConditionESStep, editESStep,        cbConditionESTTrail, rbConditionESBuy,
                      rbConditionESSell, lTTSTime,         dtTTSTime,        lBBOProfit,
                      editBBOProfit,   lBBOLoss,          editBBOLoss,      lBBOLossToler,
                      editBBOLossToler, lMarkFixed,       editMarkToler,    cbMarkFixed};
    for (QWidget* w : all)
        w->setVisible(on);
    // When an order is changed, the date pair keeps its state. loadConditionText hides it for an
    // order without a date, and BuildOrder reads a hidden date as no date.
    if (!ChangeMode) {
        lTTSDate->setVisible(on);
        dtTTSDate->setVisible(on);
    }
}

// Brings the rows in line with the chosen condition, type and validity. It hides all special rows
// first and then shows what the choice needs, so nothing is left over from the choice before. Call
// it through RelayoutRows, which also handles the rows that do not depend on the condition.
void TKx2FutureEntryFrm::UpdateConditionControls() {
    ShowConditionControls(false);
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    cbManual->setVisible(!EntrySettings::clientAppOn(QStringLiteral("DisableManualOrder")) &&
                         profile.Mode != 1);
    cbAON->setVisible(CanShowAON());
    lblRefID->setVisible(!ChangeMode);
    edtRefID->setVisible(!ChangeMode);
    cbFixedRefID->setVisible(!ChangeMode);
    if (ChangeMode)
        cmbCondition->setEnabled(false);
    const QString condition = ConditionCode();
    auto show = [](std::initializer_list<QWidget*> widgets, bool visible, bool enabled) {
        for (QWidget* w : widgets) {
            w->setVisible(visible);
            w->setEnabled(enabled);
        }
    };
    if (condition == QLatin1String("BULL & BEAR")) {
        show({lBBOProfit, editBBOProfit, lBBOLoss, editBBOLoss, lBBOLossToler, editBBOLossToler},
             true, true);
        show({lMarkFixed, editMarkToler}, true, cbMarkFixed->isChecked());
        show({cbMarkFixed}, true, true);
        cbManual->setVisible(false);
        // With the mark ticked the entry price comes from the quote, so the price field and its
        // Fixed box are both off. The box is unticked after it was disabled, so its handler does
        // not switch the field on.
        cbPriceFixed->setEnabled(!cbMarkFixed->isChecked());
        if (!cbPriceFixed->isEnabled())
            cbPriceFixed->setChecked(false);
        const bool priceOn = cbPriceFixed->isEnabled() && !cbPriceFixed->isChecked();
        editPrice->setEnabled(priceOn);
        lPrice->setEnabled(priceOn);
    } else if (condition == QLatin1String("TIMSTOSEND")) {
        cbPriceFixed->setEnabled(true);
        editPrice->setEnabled(!cbPriceFixed->isChecked());
        lPrice->setEnabled(!cbPriceFixed->isChecked());
        show({lConditionNormalType, cmbConditionNormalType, lblTIF, cmbTIF}, true, false);
        if (!ChangeMode) {
            // If Day were missing from the list, indexOf would give -1 and max would turn that
            // into the first entry.
            cmbTIF->setCurrentIndex(std::max<qsizetype>(0, m_tifCodes.indexOf(QStringLiteral("DayOrder"))));
            const bool dated = !TimeOrderNoDate;
            // With TimeOrderNoDate the date stays hidden, and BuildOrder then sends the time
            // without a date.
            show({lTTSDate, dtTTSDate}, dated, dated);
            dtTTSDate->setDate(today());
            dtTTSTime->setTime(rt::Clock::exchangeNow().time());
        }
        show({lTTSTime, dtTTSTime}, true, true);
    } else {
        const QString type = TypeCode();
        const QString tif = TIFCode();
        const bool trailing = type == QLatin1String("TRAILING");
        const bool stop = type == QLatin1String("STOP") || type == QLatin1String("STOPMKT");
        show({lConditionNormalType, cmbConditionNormalType}, true, !ChangeMode);
        // Only LMT and LOC leave the validity open. For the other types it goes back to Day, so
        // that a FAK picked for a limit order does not go out with a market order.
        const bool tifOn =
            !ChangeMode && (type == QLatin1String("LMT") || type == QLatin1String("LOC"));
        show({lblTIF, cmbTIF}, !trailing, tifOn || ChangeMode);
        if (!tifOn && !ChangeMode)
            cmbTIF->setCurrentIndex(std::max<qsizetype>(0, m_tifCodes.indexOf(QStringLiteral("DayOrder"))));
        show({lConditionESStop, editESStopPrice, lConditionESToler, editESToler,
              lConditionESStep, editESStep, cbConditionESTTrail},
             trailing, trailing);
        if (trailing)
            editESStep->setEnabled(cbConditionESTTrail->isChecked());
        // Read again because the lines above may just have set the validity back to Day; the
        // earlier value would be out of date.
        const QString tifNow = TIFCode();
        // The date is shown for all types but trailing, stop and IOWS, yet it can be edited only
        // for GTD. For the others it merely tells the date that applies.
        show({lNormalDate, dtNormalDate},
             !(trailing || stop || type == QLatin1String("IOWS")),
             tifNow == QLatin1String("GTD"));
        show({lblStopType, cmbNormalStopOption}, stop, stop && !ChangeMode);
        const bool iows = type == QLatin1String("IOWS") && entitled("OEIOWS");
        show({lblLevel, cmbIOWSLevel}, iows, iows);
        show({lblNormalStop, editNormalStopPrice}, !trailing, stop);
        pnlOrderOptions->setVisible(!ChangeMode);
        if (!ChangeMode) {
            if (!stop)
                editNormalStopPrice->SetValue(0);
            // Outside change mode each layout pass sets the date afresh, to today or for GTW to
            // the coming Friday. Code that wants another date has to set it after the last
            // SelectOrderType, as CopyOrder does.
            QDate day = today();
            if (tifNow == QLatin1String("GTW"))
                day = OrderEntryShared::ComingFriday(day);
            dtNormalDate->setDate(day);
        }
        Q_UNUSED(tif);
        static const QStringList noPrice = {"AO", "MO", "IOWS", "MOO", "MOC", "STOPMKT"};
        // These types carry no price. The box is unticked while still enabled, which makes its
        // handler switch the price field on, so the field has to be disabled after that and not
        // before.
        if (noPrice.contains(type)) {
            editPrice->SetValue(0);
            cbPriceFixed->setChecked(false);
            cbPriceFixed->setEnabled(false);
            editPrice->setEnabled(false);
            lPrice->setEnabled(false);
        } else if (!cbPriceFixed->isEnabled()) {
            // A disabled box at this point shows that the price was locked by an earlier choice.
            // The field now returns to what the Fixed box says.
            cbPriceFixed->setEnabled(true);
            editPrice->setEnabled(!cbPriceFixed->isChecked());
            lPrice->setEnabled(!cbPriceFixed->isChecked());
        }
        ApplyGoodTillRestrictions();
    }
    // Comes last because the branches above enable some of these controls again. Symbol, condition
    // and type of an existing order cannot be changed here.
    if (ChangeMode) {
        for (QWidget* w : {static_cast<QWidget*>(lSymbol), static_cast<QWidget*>(cmbSymbol),
                           static_cast<QWidget*>(cbSymbolFixed), static_cast<QWidget*>(lCondition),
                           static_cast<QWidget*>(cmbCondition),
                           static_cast<QWidget*>(lConditionNormalType),
                           static_cast<QWidget*>(cmbConditionNormalType)})
            w->setEnabled(false);
    }
}

// The one place that brings the ticket's rows up to date, to be called after any change of type,
// validity, condition or mode. Without controls it does nothing.
void TKx2FutureEntryFrm::RelayoutRows(bool shift) {
    Q_UNUSED(shift);
    if (!m_inited)
        return;
    UpdateConditionControls();
    // When changing an order the route row was hidden by LoadOrder and must stay so. Otherwise it
    // shows only if the user has routes.
    if (!ChangeMode) {
        const bool routes = cmbRoute->count() > 0;
        lblRoute->setVisible(routes);
        cmbRoute->setVisible(routes);
        cbRouteFixed->setVisible(routes);
    }
    const bool accountRow = !ChangeMode;
    for (QWidget* w : {static_cast<QWidget*>(lblAccount), static_cast<QWidget*>(editAccount),
                       static_cast<QWidget*>(cbAccountFixed), static_cast<QWidget*>(lAccountName)})
        w->setVisible(accountRow);
    btnBuyMO->setVisible(MOAllowed && !ChangeMode && !ClosePositionMode);
    btnSellMO->setVisible(MOAllowed && !ChangeMode && !ClosePositionMode);
    // A hosting dialog follows the rows; a docked ticket's window is the main window.
    if (auto* host = qobject_cast<QDialog*>(window()))
        host->adjustSize();
}

// All-or-none depends on both the symbol and the type, so it is asked again when market data
// arrives and when the rows are laid out. Without a symbol the answer is no. BuildOrder ignores
// the box while it is hidden.
bool TKx2FutureEntryFrm::CanShowAON() const {
    if (!entitled("OEAON") || !m_item)
        return false;
    const int product = rt::StrToIntDef(m_item->getValue(22).trimmed(), 0);
    static const QStringList types = {"LMT", "MO", "STOPMKT", "STOP", "LOC", "MOO", "MOC"};
    return (product == 1 || product == 4) && m_item->getValue(20) == QLatin1String("US") &&
           types.contains(TypeCode());
}

void TKx2FutureEntryFrm::cbMarkFixedClick() {
    // Price and mark tolerance exclude each other, so ticking one way or the other sets the field
    // that loses its meaning to 0. With the mark on, buildBullBear takes the entry price from the
    // quote and this tolerance.
    if (cbMarkFixed->isChecked()) {
        editPrice->SetValue(0);
        cbPriceFixed->setChecked(false);
    } else {
        editMarkToler->SetValue(0);
    }
    const bool priceOn = !cbMarkFixed->isChecked() && !cbPriceFixed->isChecked();
    editPrice->setEnabled(priceOn);
    lPrice->setEnabled(priceOn);
    cbPriceFixed->setEnabled(!cbMarkFixed->isChecked());
    editMarkToler->setEnabled(cbMarkFixed->isChecked());
    lMarkFixed->setEnabled(cbMarkFixed->isChecked());
}

// --- fields ---

QString TKx2FutureEntryFrm::Symbol() const {
    return cmbSymbol->currentText().trimmed();
}

// The callback has to be removed while m_item still points to the item. Clearing m_itemSymbol
// means the next symbol does not count as a change that zeroes the price, and clearing
// m_principalSymbol makes its first data count as new.
void TKx2FutureEntryFrm::releaseSymbol() {
    if (m_item)
        m_item->DeleteOnData(this, &TKx2FutureEntryFrm::symbolData);
    m_item = nullptr;
    m_symbolGate.Release();
    m_itemSymbol.clear();
    m_principalSymbol.clear();
}

void TKx2FutureEntryFrm::SetSymbol(const QString& symbol) {
    cmbSymbol->setSymbol(symbol);
    cmbSymbolExit();
}

// The way by which a symbol takes effect, whether typed, copied, followed or restored. Called
// again with the same symbol it keeps the subscription and only applies the present data once
// more, so repeated calls are fine. An empty symbol or one with a field separator drops the
// subscription.
void TKx2FutureEntryFrm::cmbSymbolExit() {
    const QString symbol = Symbol();
    if (symbol.isEmpty() || OrderEntryShared::HoldsFieldSeparator(symbol)) {
        releaseSymbol();
        lSymbolName->clear();
        cbAHFT->setChecked(false);
        cbAHFT->setVisible(false);
        return;
    }
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(symbol) : nullptr;
    // A price belongs to the symbol it was entered for: another symbol (a future after a
    // stock) starts without it, unless the user fixed the price.
    if (!m_itemSymbol.isEmpty() && symbol != m_itemSymbol && editPrice->isEnabled() &&
        !cbPriceFixed->isChecked())
        editPrice->SetValue(0);
    // Compared by item, so leaving the field without a change does not end and restart the
    // subscription.
    if (item != m_item) {
        releaseSymbol();
        m_item = item;
        m_itemSymbol = symbol;
        if (m_item)
            m_item->AddOnData(this, &TKx2FutureEntryFrm::symbolData);
    }
    if (DepthPanel)
        DepthPanel->SetSymbol(symbol);
    // The data may be there already, for instance when another view watches the symbol. It is used
    // at once and not only at the next update; a state of 0 means that nothing has arrived yet.
    if (m_item && m_item->state != 0)
        symbolData(m_item);
    // An unknown symbol is said at the field.
    m_symbolGate.Watch(m_item, nullptr, [this] {
        lSymbolName->setText(TEntrySymbolGate::UnknownSymbolText());
    });
}

void TKx2FutureEntryFrm::symbolData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // An update from an item that has been replaced in the meantime must not alter the ticket.
    if (!item || item != m_item)
        return;
    // The lot size drives the quantity field and the quantity buttons. If the attribute is no
    // number, the field keeps the lot size it has.
    int lot = 1;
    if (rt::TryStrToInt(item->getValue(24).trimmed(), lot))
        editQty->SetLotSize(lot);
    const QString name = item->getValue(10);
    lSymbolName->setText(name.isEmpty() ? item->getValue(21) : name);
    lSymbolName->setToolTip(lSymbolName->text());
    cbAON->setVisible(CanShowAON());
    // The principal follows a symbol once, when its data first arrives.
    const QString exchange = item->getValue(20).trimmed();
    // Market data arrives again and again. Without this test each update would reset the principal
    // list and undo what the user picked. m_principalSymbol is set at once, so the second update
    // already counts as old.
    const bool newSymbol = m_principalSymbol != m_itemSymbol;
    m_principalSymbol = m_itemSymbol;
    if (newSymbol && PrincipalAllowed && !ChangeMode && !exchange.isEmpty()) {
        const bool cffe = CFFEPrincipalExchanges.contains(exchange, Qt::CaseInsensitive);
        ePrincipalSelectCFFE->setVisible(cffe);
        ePrincipalSelect->setVisible(!cffe);
        cFixedPrincipalSelect->setVisible(true);
    }
    if (newSymbol && !cFixedPrincipalSelect->isHidden()) {
        SetPrincipalExchange(exchange);
        UpdatePrincipal();
    }
    if (newSymbol && UpdateOpenCloseForAccount(editAccount->text().trimmed()))
        RelayoutRows(false);
    // T+1 only for the exchanges that take it; a box that goes away is unticked.
    const bool t1 = T1Allowed && T1Exchanges.contains(item->getValue(20).trimmed().toUpper());
    cbAHFT->setVisible(t1);
    if (!t1)
        cbAHFT->setChecked(false);
    ApplyGoodTillRestrictions();
}

// Puts an account into the ticket unless the controls are not built, the box is fixed or the
// account is empty. It does not publish the account; only editAccountExit, CopyOrder and the
// deactivation do that.
void TKx2FutureEntryFrm::SetAccount(const QString& account) {
    if (!editAccount || cbAccountFixed->isChecked() || account.isEmpty())
        return;
    editAccount->setText(account);
    lAccountName->setText(OrderEntryShared::AccountDisplayName(account));
    UpdatePrincipal();
    // Whether open or close can be chosen depends on account and symbol together. The rows are
    // laid out again only when the list really came or went.
    if (m_item && m_item->state != 0 && UpdateOpenCloseForAccount(account))
        RelayoutRows(false);
}

void TKx2FutureEntryFrm::editAccountExit() {
    const QString account = editAccount->text().trimmed();
    if (account.isEmpty())
        lAccountName->clear();
    else
        SetAccount(account);
    // Only an account that passes the check is published under key 10, where other tickets follow
    // it. Key 4001 gets the text as it stands, even when it is empty.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (!account.isEmpty() && editAccount->ValidateAccountId())
        selection.setValue(10, account);
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, account);
}

// Decides whether the open/close list is shown and returns whether that changed. Product type 1
// has no such list, and types 2 and 3 need an account whose margin method keeps positions for this
// underlying. Any other type, also the 0 passed when nothing is known, goes by the entitlement.
bool TKx2FutureEntryFrm::UpdateOpenCloseVisibility(int productType, const QString& account,
                                                   const QString& underlying) {
    bool visible = OpenCloseAllowed && !ChangeMode;
    if (productType == 1) {
        visible = false;
    } else if (productType == 2 || productType == 3) {
        const TPosMarginMethodMaster* master = TPosMarginMethodMaster::GetInstance();
        if (master && !master->IsPositionMarginMethodApplied(account, underlying))
            visible = false;
    }
    // Noted before the setting below hides the list. BuildOrder then still knows that a closing
    // value has to be sent although the user cannot see or choose one.
    ForceClose = visible && ClosePositionMode;
    if (ClosePositionMode &&
        EntrySettings::clientAppOn(QStringLiteral("ClosePositionForceCloseFlag")))
        visible = false;
    // True when the present state differs from the wanted one: the list is hidden and should be
    // shown, or it is shown and should be hidden.
    const bool changed = eOpenCloseSelect->isHidden() == visible;
    eOpenCloseSelect->setVisible(visible);
    return changed;
}

bool TKx2FutureEntryFrm::UpdateOpenCloseForAccount(const QString& account) {
    if (!m_item || m_item->state == 0)
        return false;
    // Without an underlying in the data the first three characters of the symbol stand in, so
    // ABCZ4 is looked up as ABC.
    QString underlying = m_item->getValue(141).trimmed();
    if (underlying.isEmpty())
        underlying = m_itemSymbol.left(3);
    return UpdateOpenCloseVisibility(rt::StrToIntDef(m_item->getValue(22).trimmed(), 0), account,
                                     underlying);
}

// Prepares the exchange lists in upper case and without blanks. It must run before
// SetPrincipalExchange, which falls back on the default found here.
void TKx2FutureEntryFrm::loadPrincipalSettings() {
    QStringList exchanges;
    for (const QString& e : EntrySettings::clientApp(QStringLiteral("exchangelist")).split(','))
        if (!e.trimmed().isEmpty())
            exchanges << e.trimmed().toUpper();
    DefaultPrincipalExchange =
        EntrySettings::clientApp(QStringLiteral("defaultPrincipalMarket")).trimmed().toUpper();
    // With no default set, the first listed exchange is taken, and with no list either, HKFE. The
    // default is then added in front if the list lacks it, so it is a valid answer for
    // SetPrincipalExchange.
    if (DefaultPrincipalExchange.isEmpty())
        DefaultPrincipalExchange = exchanges.isEmpty() ? QStringLiteral("HKFE") : exchanges.first();
    if (!exchanges.contains(DefaultPrincipalExchange))
        exchanges.prepend(DefaultPrincipalExchange);
    PrincipalExchanges = exchanges.join(u',');
    CFFEPrincipalExchanges.clear();
    for (const QString& e :
         EntrySettings::clientApp(QStringLiteral("APrincipalMarketList")).split(','))
        if (!e.trimmed().isEmpty())
            CFFEPrincipalExchanges << e.trimmed().toUpper();
    if (!CFFEPrincipalExchanges.contains(QLatin1String("CFFE")))
        CFFEPrincipalExchanges << QStringLiteral("CFFE");
    PrincipalByAccountType = EntrySettings::clientApp(QStringLiteral("CustomerType"))
                                 .startsWith(u'G', Qt::CaseInsensitive);
    // Cleared so that the next SetPrincipalExchange is not mistaken for a repeat and skipped.
    PrincipalExchange.clear();
}

// Swaps the two principal lists according to the exchange and unticks the Fixed box, since a value
// fixed for one list has no meaning in the other. An exchange that is not listed changes nothing.
void TKx2FutureEntryFrm::ShowPrincipalListFor(const QString& exchange) {
    if (!PrincipalAllowed || exchange.isEmpty() ||
        !PrincipalExchanges.contains(exchange, Qt::CaseInsensitive))
        return;
    cFixedPrincipalSelect->setEnabled(true);
    cFixedPrincipalSelect->setChecked(false);
    const bool cffe = CFFEPrincipalExchanges.contains(exchange, Qt::CaseInsensitive);
    ePrincipalSelectCFFE->setVisible(cffe);
    ePrincipalSelectCFFE->setEnabled(cffe);
    if (cffe)
        ePrincipalSelectCFFE->setCurrentIndex(0);
    ePrincipalSelect->setVisible(!cffe);
    ePrincipalSelect->setEnabled(!cffe);
}

// A repeat of the present exchange is ignored, which keeps the user's choice and Fixed box. An
// exchange without principal settings is treated as the default one.
void TKx2FutureEntryFrm::SetPrincipalExchange(const QString& exchange) {
    if (exchange.isEmpty() || exchange.compare(PrincipalExchange, Qt::CaseInsensitive) == 0)
        return;
    PrincipalExchange = PrincipalExchanges.contains(exchange, Qt::CaseInsensitive)
                            ? exchange.toUpper()
                            : DefaultPrincipalExchange;
    ShowPrincipalListFor(PrincipalExchange);
}

void TKx2FutureEntryFrm::UpdatePrincipal() {
    if (!PrincipalByAccountType || !PrincipalAllowed)
        return;
    // Before the symbol's data is there its exchange is unknown, so the default exchange is used.
    const QString exchange =
        m_item && m_item->state != 0 ? m_item->getValue(20).trimmed() : DefaultPrincipalExchange;
    if (exchange.compare(PrincipalExchange, Qt::CaseInsensitive) != 0)
        SetPrincipalExchange(exchange);
    // A type above 0 comes from the account and is binding: the value is set and the list and its
    // box are locked. With 0 the user may choose. GetLayoutData does not store a box that is
    // locked in this way.
    const int type = GetAccountPrincipalType(editAccount->text().trimmed(), exchange);
    ePrincipalSelectCFFE->setEnabled(type <= 0);
    ePrincipalSelectCFFE->SetValue(type > 0 ? type : 0);
    cFixedPrincipalSelect->setEnabled(type <= 0);
    cFixedPrincipalSelect->setChecked(type > 0);
}

// Gives 0 when the account sets no principal: for an empty or unknown account, an exchange outside
// the CFFE list, or a customer type other than S, A and G.
int TKx2FutureEntryFrm::GetAccountPrincipalType(const QString& account,
                                                const QString& exchange) const {
    if (account.isEmpty() || exchange.isEmpty() ||
        !CFFEPrincipalExchanges.contains(exchange, Qt::CaseInsensitive))
        return 0;
    TAccountModel* model = TAccountModel::GetInstance();
    const auto* info = model ? model->GetAccountInfo(account) : nullptr;
    if (!info)
        return 0;
    const QString code = info->CustomerType.trimmed().toUpper();
    return code == QLatin1String("S") ? 1 : code == QLatin1String("A") ? 2
                                         : code == QLatin1String("G") ? 3 : 0;
}

void TKx2FutureEntryFrm::SetPrice(double price) {
    editPrice->SetValue(price);
}

void TKx2FutureEntryFrm::SetQty(double qty) {
    editQty->SetValue(clampQuantity(qty));
}

// Replaces the quantity, it does not add to it. With PerSizeChecked the button counts lots: 5 at a
// lot size of 400 gives 2000, otherwise 5. The product is formed in 64 bits and then limited.
void TKx2FutureEntryFrm::QtyButtonClick(int quantity) {
    if (cbQtyFixed->isChecked())
        return;
    const qint64 lots = PerSizeChecked ? qint64(quantity) * editQty->LotSize() : quantity;
    editQty->SetValue(clampQuantity(double(lots)));
}

// Gives 0 both for a missing value and for a real zero. Code that must tell the two apart, such as
// applyStop, reads the attribute itself.
double TKx2FutureEntryFrm::itemNumber(int attr) const {
    double v = 0;
    if (m_item && rt::TryStrToFloat(m_item->getValue(attr).trimmed(), v))
        return v;
    return 0;
}

// Derives the limit price of a trailing stop from the stop price and the tolerance in ticks,
// upwards for a buy and downwards for a sell. Until one of the two side buttons is chosen the
// price stays as it is.
void TKx2FutureEntryFrm::CalcPriceByStop() {
    const bool buy = rbConditionESBuy->isChecked(), sell = rbConditionESSell->isChecked();
    if (!buy && !sell)
        return;
    double factor = 1;
    if (m_item)
        factor = rt::StrToIntDef(m_item->getValue(1504).trimmed(), 1);
    // Keeps the division below from running into a zero.
    if (std::fabs(factor) < 1e-6)
        factor = 1;
    const double stop = editESStopPrice->GetValueWithoutWarn();
    const int ticks = editESToler->Value();
    double price = stop;
    // A spread table knows the tick size at each price level and steps through it; if it finds no
    // next price, the stop price itself is used. Without a table a tick is 1 / factor: stop 100, 5
    // ticks and factor 10 give 100.5 for a buy and 99.5 for a sell.
    if (TSpreadTable* table = editESStopPrice->Spread()) {
        price = table->CalcNextPrice(buy ? ticks : -ticks, stop).value_or(stop);
    } else {
        price = buy ? stop + ticks / factor : stop - ticks / factor;
    }
    editPrice->SetValue(price);
}

// --- placing ---

void TKx2FutureEntryFrm::showError(int code) {
    // With ShowErrors off the order is refused all the same, only without a message.
    if (ShowErrors)
        KX2ShowMessage(TErrorStr::getErrorString(code));
}

void TKx2FutureEntryFrm::showMessage(const QString& text) {
    if (ShowErrors)
        KX2ShowMessage(text);
}

// Chooses the callback that places orders. Calculating first makes sense only with a confirmation,
// so it needs both flags. The IdentifyID is made once and kept, as the answer that clears the
// ticket is matched by it.
void TKx2FutureEntryFrm::SetConfirmationMode(bool on) {
    ConfirmBeforePlace = on;
    const bool calculateFirst = CalculateFirst && on;
    if (calculateFirst && IdentifyID.isEmpty())
        IdentifyID = OrderEntryShared::NextIdentifyID();
    OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(calculateFirst);
}

// Side has to be set first, because BuildOrder reads it. The focus moves on whether or not the
// order was sent.
void TKx2FutureEntryFrm::BtnBuyClick() {
    Side = 0;
    SubmitOrder();
    FocusAfterOrder(0);
}

void TKx2FutureEntryFrm::BtnSellClick() {
    Side = 1;
    SubmitOrder();
    FocusAfterOrder(1);
}

// Checks the list first: without MO, SelectOrderType would change nothing and an order of the type
// chosen before would go out. NORMAL is selected because BuildOrder looks at the type only under
// that condition, apart from ENHANCESTOP.
void TKx2FutureEntryFrm::BtnBuyMOClick() {
    if (FindOrderType(QStringLiteral("MO")) < 0)
        return;
    SelectConditionByCode(QStringLiteral("NORMAL"));
    SelectOrderType(QStringLiteral("MO"));
    BtnBuyClick();
}

void TKx2FutureEntryFrm::BtnSellMOClick() {
    if (FindOrderType(QStringLiteral("MO")) < 0)
        return;
    SelectConditionByCode(QStringLiteral("NORMAL"));
    SelectOrderType(QStringLiteral("MO"));
    BtnSellClick();
}

// Meant for a ticket that shows one side only, as when changing an order or closing a position. If
// both buttons are there the buy side is used, and false tells that neither is.
bool TKx2FutureEntryFrm::SubmitShownSide() {
    if (!btnBuy->isHidden()) {
        BtnBuyClick();
        return true;
    }
    if (!btnSell->isHidden()) {
        BtnSellClick();
        return true;
    }
    return false;
}

// Checks the fields, asks about a closed market, builds the order and hands it to the callback
// that fits. Each refusal returns before the ticket is cleared, so the user can correct the entry
// and try again.
void TKx2FutureEntryFrm::SubmitOrder() {
    if (EntryRefusal::StopIfHeld(this))
        return;
    editAccount->SaveAccountId();
    if (!editAccount->ValidateAccountId())
        return showError(11);
    if (Symbol().isEmpty())
        return showError(9);
    if (const int qty = editQty->Value(); qty <= 0)
        return showError(qty < 0 ? 6 : 8);
    // The choice is checked only while the list is shown; a hidden list has no say in the order
    // either.
    if (!eOpenCloseSelect->isHidden() && !eOpenCloseSelect->IsValidSelection())
        return showError(20);
    // Typed texts travel inside the command's fields: a separator would cut the line.
    if (OrderEntryShared::HoldsFieldSeparator(editAccount->text()))
        return showMessage(QStringLiteral("Account Invalid."));
    if (OrderEntryShared::HoldsFieldSeparator(Symbol()))
        return showError(5);
    if (cmbRoute->currentIndex() > 0 &&
        OrderEntryShared::HoldsFieldSeparator(cmbRoute->currentText()))
        return showMessage(QStringLiteral("Route Invalid."));
    // A timed order is released later, so the present market state does not matter for it, and an
    // existing order is changed without this question. Where the symbol has a sub-market its own
    // state counts. Any answer but Yes stops the order.
    if (!ChangeMode && m_item && ConditionCode() != QLatin1String("TIMSTOSEND")) {
        const QString exchange = m_item->getValue(20), sub = m_item->getValue(75);
        const TMarketStatusControl& status = TMarketStatusControl::GetInstance();
        const int state = sub.isEmpty() ? status.GetMarketStatus(exchange)
                                        : status.GetSubMarketStatus(exchange, sub);
        if (state == 2 && KX2MessageDlg(uiText("Market is closed, continue?"), rt::mtConfirmation,
                                        rt::mbYesNo, 0) != rt::mrYes)
            return;
    }
    std::vector<std::unique_ptr<TzubOrder>> built = BuildOrder();
    bool success = false;
    bool stopped = false;
    // Several orders mean a bull and bear set, which has to go out together as its members refer
    // to each other. An empty result means that BuildOrder refused, and nothing is sent.
    if (built.size() > 1) {
        success = OnPlaceOrderList && OnPlaceOrderList(built);
    } else if (built.size() == 1) {
        TzubOrder* order = built.front().get();
        // Changing an order uses the check of stop against limit price from the service; a new
        // order uses the StopPriceCheck set in Clone. Where neither applies the order goes on
        // unchecked.
        if (InChangeDialog) {
            TOrderActionControl* service = TOrderActionControl::GetInstance();
            stopped = service && !service->CheckStopLimitDistance(this, order);
        } else if (StopPriceWarning && StopPriceCheck) {
            stopped = !StopPriceCheck(this, order);
        }
        if (stopped)
            return;
        // In calculate-first mode a true result does not yet mean that the order was placed, so it
        // does not count as success. The ticket is then cleared when the answer arrives on its
        // channel.
        success = OnPlaceOrder && OnPlaceOrder(this, order) && !(CalculateFirst && ConfirmBeforePlace);
    }
    editAccount->SaveAccountId();
    // Outside the change dialog: with ClearAfterSubmit alone the ticket is cleared even if placing
    // failed, while together with ClearOnSuccessOnly it is cleared only after success.
    if ((!InChangeDialog && ClearAfterSubmit && !ClearOnSuccessOnly) ||
        (ClearAfterSubmit && ClearOnSuccessOnly && success))
        btnClearClick();
}

// Reads the controls into new orders that belong to the caller: none if the input is refused, one
// as a rule, three for bull and bear. A control that is hidden does not count, even when it still
// holds a value or a tick from before. It sends nothing, so GetChangedOrder can use it too.
std::vector<std::unique_ptr<TzubOrder>> TKx2FutureEntryFrm::BuildOrder() {
    std::vector<std::unique_ptr<TzubOrder>> result;
    auto order = std::make_unique<TzubOrder>();
    order->symbol = Symbol();
    order->account = editAccount->text().trimmed();
    order->price = editPrice->GetValueWithoutWarn();
    order->exchange = m_item ? m_item->getValue(20) : QString();
    // The ticket may have no item, or one without an exchange yet; the manager is then asked for
    // the symbol.
    if (order->exchange.isEmpty())
        if (TsubMgr* manager = TsubMgr::last())
            if (TsubItem* item = manager->findItem(order->symbol))
                order->exchange = item->getValue(20);
    order->qty = editQty->Value();
    order->side = Side;
    order->setSysRefName(QStringLiteral("Original"));
    order->setSysRefValue(QStringLiteral("FutureForm"));
    // Sent only in the case where the answer is needed to clear the ticket; the handler in Clone
    // compares it.
    if (CalculateFirst && ConfirmBeforePlace && ClearOnSuccessOnly)
        order->extraAttrs << QStringLiteral("IdentifyID=") + IdentifyID;
    // The bits are gathered in unsigned variables and converted once when stored, since the order
    // keeps them as int.
    quint32 f40 = 0, f489 = 0, f490 = 0, f491 = 0, f492 = 0;
    if (!cbManual->isHidden() && cbManual->isChecked())
        f40 |= OrderFlags::Manual;
    if (!cbAHFT->isHidden() && cbAHFT->isChecked())
        f490 |= OrderFlags::TPlusOne;
    if (!cbFL->isHidden() && cbFL->isChecked())
        order->extraAttrs << QStringLiteral("FL=1");
    if (!cbAON->isHidden() && cbAON->isChecked())
        f490 |= OrderFlags::AllOrNone;
    // Stored at this point because applyTypeFlags starts from the order's present bits and adds to
    // them.
    order->instruction = int(f40);
    order->flags1 = int(f489);
    order->flags2 = int(f490);
    const QString condition = ConditionCode();
    const QString type = TypeCode();
    if (condition == QLatin1String("ENHANCESTOP") ||
        (condition == QLatin1String("NORMAL") && type == QLatin1String("TRAILING"))) {
        // The trigger's direction needs a reference: the last price, before the first trade
        // the previous close. Without either the order is refused, not sent as an up trigger.
        double reference = 0;
        bool known = false;
        // Tries the last price, then the previous close, and stops at the first that is readable
        // and not 0.
        for (int attr : {3, 31})
            if (!known && m_item && rt::TryStrToFloat(m_item->getValue(attr).trimmed(), reference) &&
                reference != 0)
                known = true;
        if (!known) {
            showMessage(QStringLiteral("No last price for the trailing stop, please check!"));
            return result;
        }
        order->flags1 |= int(OrderFlags::ConditionText);
        // The step field is enabled only while trailing is ticked, so a step left in a disabled
        // field is sent as 0.
        double step = editESStep->isEnabled() ? editESStep->GetValueWithoutWarn() : 0;
        order->setAlgoCommand(OrderCondition::StopText(editESStopPrice->GetValueWithoutWarn(),
                                                       reference, editESToler->Value(), step));
    } else if (condition == QLatin1String("TIMSTOSEND")) {
        order->flags1 |= int(OrderFlags::ConditionText);
        // A ticket can stay open over midnight, so a date that has passed by now is raised to
        // today.
        QDate day = dtTTSDate->date();
        if (day <= today())
            day = today();
        const bool dated = !dtTTSDate->isHidden();
        order->setAlgoCommand(OrderCondition::TimeToSendText(
            dated ? day.toString(QStringLiteral("yyyyMMdd")) : QString(),
            dtTTSTime->time().toString(QStringLiteral("HHmmss"))));
    } else if (condition == QLatin1String("NORMAL")) {
        applyTypeFlags(*order);
    }
    if (entitled("AddOrderSmartQtyChg"))
        f492 |= OrderFlags::SmartQtyChange;
    order->flags4 |= int(f492);
    if (!eOpenCloseSelect->isHidden())
        order->openClose = eOpenCloseSelect->Value();
    // Overrides the value from the list, because in this mode the list may be hidden although the
    // order must carry a closing value.
    if (ClosePositionMode && ForceClose)
        order->openClose = CloseOpenClose;
    if (!ePrincipalSelectCFFE->isHidden())
        order->origin = ePrincipalSelectCFFE->Value();
    else if (!ePrincipalSelect->isHidden())
        order->origin = ePrincipalSelect->Value();
    if (!cmbRoute->isHidden() && cmbRoute->currentIndex() > 0) {
        const QString route = cmbRoute->currentText().trimmed();
        // The full route name becomes the exchange, and the part before the first underscore the
        // destination: ABC_X gives ABC. Without an underscore the two are the same.
        if (!route.isEmpty()) {
            f491 |= OrderFlags::Routed;
            order->exchange = route;
            order->setDestination(
                route.left(route.indexOf(u'_') < 0 ? route.size() : route.indexOf(u'_')));
        }
    }
    order->flags3 |= int(f491);
    const QString ref = edtRefID->text().trimmed();
    // The reference is free text, so it is escaped before it travels in the order's fields.
    // LoadOrder and CopyOrder undo this.
    if (!ref.isEmpty())
        order->userRef = EscapeFieldText(ref);
    // Done last because the parent and both legs are copies of this order and must take over all
    // that was set above. If the prices are refused, the result stays empty.
    if (condition == QLatin1String("BULL & BEAR")) {
        buildBullBear(std::move(order), result);
        return result;
    }
    result.push_back(std::move(order));
    return result;
}

// Translates the chosen type and validity into the order's flag bits. It is called for the NORMAL
// condition only. setTypeFromFlags does the reverse, so a new type usually needs a line in both.
void TKx2FutureEntryFrm::applyTypeFlags(TzubOrder& order) {
    quint32 f40 = quint32(order.instruction), f489 = quint32(order.flags1),
            f490 = quint32(order.flags2);
    // The chosen type and validity read once for the dozen codes asked.
    const int type = cmbConditionNormalType->currentIndex(), tif = cmbTIF->currentIndex();
    auto chosen = [=, this](QStringView code) { return orderTypeChosenAt(code, type, tif); };
    // Both auction types share one flag. They are told apart by the price, which is 0 for AO, and
    // setTypeFromFlags relies on that.
    if (chosen(u"AO") || chosen(u"ALO"))
        f40 |= OrderFlags::Auction;
    if (chosen(u"ELO"))
        f40 |= OrderFlags::EnhancedLimit;
    if (chosen(u"FAK"))
        f40 |= OrderFlags::FAK;
    if (chosen(u"FOK"))
        f40 |= OrderFlags::FOK;
    if (chosen(u"MO"))
        f40 |= OrderFlags::KindMarket | (ManualMarket ? OrderFlags::Manual : 0u);
    if (chosen(u"MOO"))
        f490 |= OrderFlags::MarketOnOpen;
    if (chosen(u"MOC"))
        f490 |= OrderFlags::MarketOnClose;
    if (chosen(u"LOC"))
        f490 |= OrderFlags::LimitOnClose;
    // The level is carried in the condition text, so the flag that announces such a text has to be
    // set with it.
    if (chosen(u"IOWS")) {
        f489 |= OrderFlags::ConditionText;
        order.setAlgoCommand(OrderCondition::MarketLevelText(cmbIOWSLevel->currentIndex() + 1));
    }
    // GTW goes out as an order with an expiry date, the Friday that the layout has put into the
    // date field. When loaded again it therefore appears as GTD. GTC sends no date, and the empty
    // date is what marks it.
    const bool gtc = chosen(u"GTC"), gtd = chosen(u"GTD") || chosen(u"GTW");
    if (gtc || gtd) {
        f40 |= OrderFlags::GoodTill;
        if (gtd)
            order.setExpiryDate(dtNormalDate->date().toString(QStringLiteral("yyyy/MM/dd")));
        order.gtcOriginal = rt::splitCommaText(goodTillInfo(today(), order.price, order.qty));
    }
    // Written back before the stop types, since applyStop reads and extends the order's
    // instruction.
    order.instruction = int(f40);
    order.flags1 = int(f489);
    order.flags2 = int(f490);
    // A market stop replaces the order kind, so the old kind is masked out first and the price set
    // to 0. A stop limit only adds its bit and keeps the limit price.
    if (chosen(u"STOPMKT")) {
        order.instruction = int((f40 & ~OrderFlags::KindMask) | OrderFlags::KindStopMarket);
        order.price = 0;
        applyStop(order);
    } else if (chosen(u"STOP")) {
        order.instruction |= int(OrderFlags::StopLimit);
        applyStop(order);
    }
}

// Adds the trigger price and its direction. The first entry of the list sets no direction, the
// next two set it outright, and the last one works it out from the market.
void TKx2FutureEntryFrm::applyStop(TzubOrder& order) {
    order.price1 = editNormalStopPrice->GetValueWithoutWarn();
    quint32 f40 = quint32(order.instruction);
    switch (cmbNormalStopOption->currentIndex()) {
        case 1:
            f40 |= OrderFlags::StopUp;
            break;
        case 2:
            f40 |= OrderFlags::StopDown;
            break;
        case 3: {
            // Against the last price, or the previous close before the first trade.
            bool readable = false;
            double reference = 0;
            if (m_item) {
                double last = 0, high = 0;
                const bool hasLast = rt::TryStrToFloat(m_item->getValue(3).trimmed(), last);
                rt::TryStrToFloat(m_item->getValue(17).trimmed(), high);
                // A last price of 0 counts as no trade only if the high is 0 too. Otherwise the
                // last price is the reference, even if it is 0, since such a price can be real.
                if (last == 0 && high == 0)
                    readable = rt::TryStrToFloat(m_item->getValue(31).trimmed(), reference);
                else {
                    readable = hasLast;
                    reference = last;
                }
            }
            // With a reference of 100, a stop at 105 triggers upwards and one at 95 downwards. A
            // stop at exactly 100 or an unreadable reference leaves the direction unset.
            if (readable && order.price1 > reference)
                f40 |= OrderFlags::StopUp;
            else if (readable && order.price1 < reference)
                f40 |= OrderFlags::StopDown;
            break;
        }
        default:
            break;
    }
    order.instruction = int(f40);
}

// Makes three orders from one: the entry and two closing legs on the other side, one for the
// profit and loss watch each. They are tied together by a group id, and the legs also by a second
// id. On refused prices it returns false and leaves the list empty.
bool TKx2FutureEntryFrm::buildBullBear(std::unique_ptr<TzubOrder> built,
                                       std::vector<std::unique_ptr<TzubOrder>>& out) {
    const QString group = GetNextGUID();
    auto parent = std::make_unique<TzubOrder>();
    parent->assign(*built);
    parent->flags1 |= int(OrderFlags::ConditionText);
    // The entry follows the quote: a buy takes the offer plus the tolerance, a sell the bid minus
    // it. With bid 99, offer 100 and tolerance 2 the buy goes in at 102 and the sell at 97.
    if (cbMarkFixed->isChecked()) {
        const double toler = editMarkToler->GetValueWithoutWarn();
        parent->price = parent->side == 1 ? itemNumber(1) - toler : itemNumber(2) + toler;
    }
    parent->setAlgoCommand(OrderCondition::BullBearParentText(group));
    const double price = parent->price;
    const double profit = editBBOProfit->GetValueWithoutWarn();
    const double loss = editBBOLoss->GetValueWithoutWarn();
    // Only prices can contradict each other in this way; distances need no such check. Equal
    // values pass, although the message speaks of greater and less.
    if (BBOAbsolute) {
        const bool ok = parent->side == 1 ? (loss - price >= 0 && price - profit >= 0)
                                          : (profit - price >= 0 && price - loss >= 0);
        if (!ok) {
            showMessage(QStringLiteral("Profit/Loss Price Error(Buy:Profit>Price>Loss,"
                                       "Sell:Profit<Price<Loss),please check!"));
            return false;
        }
    }
    const QString oco = GetNextGUID();
    // The orders carry distances, so prices are converted: entry 100, profit 110 and loss 95 give
    // a gain of 10 and a stop of 5. Distances are passed on as entered.
    const double gain = BBOAbsolute ? std::fabs(profit - price) : profit;
    const double stop = BBOAbsolute ? std::fabs(price - loss) : loss;
    const double toler = editBBOLossToler->GetValueWithoutWarn();
    // Builds a leg from the parent, so it has the same symbol, account, quantity and flags, and
    // then turns the side and replaces the condition text. The two legs differ only in their
    // sequence number. The entry price goes along as BBOOrigPx, from which CopyOrder restores it.
    auto leg = [&](int sequence) {
        auto l = std::make_unique<TzubOrder>();
        l->assign(*parent);
        l->extraAttrs << QStringLiteral("BBOOrigPx=") +
                             rt::FormatFloat(QStringLiteral("0.########"), price);
        l->side = parent->side == 0 ? 1 : 0;
        if (parent->side == 0)
            l->flags2 |= int(OrderFlags::BullBearBuyLeg);
        l->setAlgoCommand(OrderCondition::BullBearLegText(group, gain, stop, toler, oco, sequence));
        return l;
    };
    std::unique_ptr<TzubOrder> first = leg(1), second = leg(2);
    // The legs must be ready before this line, because leg copies from parent and the pointer is
    // empty once it has been moved. The parent stands first in the list.
    out.push_back(std::move(parent));
    out.push_back(std::move(first));
    out.push_back(std::move(second));
    return true;
}

// Puts the focus where the next entry is likely to start. With a target from 1 to 5 only that
// place is tried, and if it is fixed, hidden or disabled the focus stays put. Target 0 goes
// through account, symbol, price and quantity and ends at a side button. In the change dialog
// nothing moves.
void TKx2FutureEntryFrm::FocusAfterOrder(int side) {
    if (InChangeDialog)
        return;
    auto take = [](QWidget* w, QCheckBox* fixed) {
        if ((fixed && fixed->isChecked()) || !w->isEnabled() || !w->isVisible())
            return false;
        w->setFocus();
        return true;
    };
    // Tries the button of the side just used and then the other. The -1 that btnClearClick passes
    // counts as the buy side.
    auto sideButton = [&] {
        QWidget* order[] = {side == 1 ? btnSell : btnBuy, side == 1 ? btnBuy : btnSell};
        for (QWidget* b : order)
            if (take(b, nullptr))
                return;
    };
    switch (FocusTarget) {
        case 1:
            take(editAccount, cbAccountFixed);
            return;
        case 2:
            take(cmbSymbol, cbSymbolFixed);
            return;
        case 3:
            take(editPrice, cbPriceFixed);
            return;
        case 4:
            take(editQty, cbQtyFixed);
            return;
        case 5:
            sideButton();
            return;
        default:
            if (take(editAccount, cbAccountFixed) || take(cmbSymbol, cbSymbolFixed) ||
                take(editPrice, cbPriceFixed) || take(editQty, cbQtyFixed))
                return;
            sideButton();
    }
}

// --- change, close position, copy, clear ---

void TKx2FutureEntryFrm::setTypeFromFlags(const TzubOrder& order) {
    // The tests run from weak to strong: a later match replaces an earlier one, so their order
    // decides when several bits are set. Type and validity are collected apart and selected at the
    // end.
    const quint32 f40 = quint32(order.instruction), f490 = quint32(order.flags2);
    QString type, tif;
    if (f40 & OrderFlags::EnhancedLimit)
        type = QStringLiteral("ELO");
    if (f40 & OrderFlags::StopLimit) {
        type = QStringLiteral("STOP");
        editNormalStopPrice->SetValue(order.price1);
    }
    if (OrderFlags::OrderKind(f40) == OrderFlags::KindStopMarket) {
        type = QStringLiteral("STOPMKT");
        editNormalStopPrice->SetValue(order.price1);
    }
    if (f40 & OrderFlags::StopUp)
        cmbNormalStopOption->setCurrentIndex(1);
    else if (f40 & OrderFlags::StopDown)
        cmbNormalStopOption->setCurrentIndex(2);
    if (OrderFlags::OrderKind(f40) == OrderFlags::KindMarket)
        type = QStringLiteral("MO");
    // AO and ALO share the auction bit, and only a missing price marks the first.
    if (f40 & OrderFlags::Auction)
        type = order.price < 1e-6 ? QStringLiteral("AO") : QStringLiteral("ALO");
    if (f40 & OrderFlags::FAK)
        tif = QStringLiteral("FAK");
    if (f40 & OrderFlags::FOK)
        tif = QStringLiteral("FOK");
    if (f40 & OrderFlags::GoodTill) {
        // No expiry date means good till cancelled. Any date gives GTD, also for an order that was
        // entered as GTW. A date that cannot be read leaves the field alone.
        if (order.expiryDate().trimmed().isEmpty()) {
            tif = QStringLiteral("GTC");
        } else {
            tif = QStringLiteral("GTD");
            const QDate d = QDate::fromString(order.expiryDate().trimmed(), QStringLiteral("yyyy/MM/dd"));
            if (d.isValid())
                dtNormalDate->setDate(d);
        }
    }
    if (f490 & OrderFlags::LimitOnClose)
        type = QStringLiteral("LOC");
    if (f490 & OrderFlags::MarketOnOpen)
        type = QStringLiteral("MOO");
    if (f490 & OrderFlags::MarketOnClose)
        type = QStringLiteral("MOC");
    if (!type.isEmpty())
        SelectOrderType(type);
    if (!tif.isEmpty()) {
        // Outside change mode the layout pass behind SelectOrderType sets this date anew, so the
        // order's own date is put back after it.
        const QDate kept = dtNormalDate->date();
        SelectOrderType(tif);
        dtNormalDate->setDate(kept);
    }
}

// Fills the controls from an order's condition text. copy is true for a new ticket filled by
// CopyOrder and false when LoadOrder opens an order for change. The first section found is used,
// in the order MO, TTS, STOP, BBO, and the last of these only when copying.
void TKx2FutureEntryFrm::loadConditionText(const QString& text, bool copy) {
    const QList<OrderCondition::TSection> sections = OrderCondition::Parse(text);
    // A level that is missing, no number or outside 1 to 9 becomes 1, so the index set from it
    // fits the list.
    auto level = [](const QString& v) {
        const int n = rt::StrToIntDef(v.trimmed(), 1);
        return (n < 1 || n > 9) ? 1 : n;
    };
    // Date and time are taken only at their full length of 8 and 6 digits. hideUndated hides the
    // date pair for an order without a date, which later makes BuildOrder write the text without
    // one again.
    auto readTTS = [this](const OrderCondition::TSection& s, bool hideUndated) {
        const QString date = s.value(QStringLiteral("ACTDATE"));
        if (date.size() == 8) {
            const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
            if (d.isValid())
                dtTTSDate->setDate(d);
            lTTSDate->setVisible(true);
            dtTTSDate->setVisible(true);
        } else if (hideUndated) {
            lTTSDate->setVisible(false);
            dtTTSDate->setVisible(false);
        }
        const QString time = s.value(QStringLiteral("ACTTIME"));
        if (time.size() == 6) {
            const QTime t = QTime::fromString(time, QStringLiteral("HHmmss"));
            if (t.isValid())
                dtTTSTime->setTime(t);
        }
    };
    if (const auto* mo = OrderCondition::Find(sections, QStringLiteral("MO:"))) {
        if (copy)
            SelectConditionByCode(QStringLiteral("NORMAL"));
        SelectOrderType(QStringLiteral("IOWS"));
        cmbIOWSLevel->setCurrentIndex(level(mo->value(QStringLiteral("Level"))) - 1);
    } else if (const auto* tts = OrderCondition::Find(sections, QStringLiteral("TTS:"))) {
        SelectConditionByCode(QStringLiteral("TIMSTOSEND"));
        readTTS(*tts, !copy);
    } else if (const auto* stop = OrderCondition::Find(sections, QStringLiteral("STOP:"))) {
        // The upward trigger is looked for first and the downward one only if that is empty. The
        // keys differ by purpose: ACTUP and ACTDOWN are read for a copy, EXEUP and EXEDOWN for a
        // change.
        QString trigger = stop->value(copy ? QStringLiteral("ACTUP") : QStringLiteral("EXEUP"));
        if (trigger.isEmpty())
            trigger = stop->value(copy ? QStringLiteral("ACTDOWN") : QStringLiteral("EXEDOWN"));
        double v = 0;
        if (!trigger.isEmpty()) {
            if (!copy)
                SelectOrderType(QStringLiteral("TRAILING"));
            if (rt::TryStrToFloat(trigger, v))
                editESStopPrice->SetValue(v);
        }
        editESToler->SetValue(rt::StrToIntDef(stop->value(QStringLiteral("TOLER")), 0));
        const bool trail = stop->value(QStringLiteral("TRAIL")).compare(QLatin1String("TRUE"),
                                                                        Qt::CaseInsensitive) == 0;
        if (copy)
            cbConditionESTTrail->setChecked(trail);
        if (rt::TryStrToFloat(stop->value(QStringLiteral("STEP")), v))
            editESStep->SetValue(v);
        if (copy && (stop->has(QStringLiteral("ACTDATE")) || stop->has(QStringLiteral("ACTTIME"))))
            readTTS(*stop, false);
    } else if (const auto* bbo = OrderCondition::Find(sections, QStringLiteral("BBO:"));
               bbo && copy && !bbo->value(QStringLiteral("BBOGroup")).isEmpty()) {
        SelectConditionByCode(QStringLiteral("BULL & BEAR"));
        // Emptied first, because the values below are filled in only when TRIGGER is 0. Otherwise
        // figures of an earlier order would stay in the fields.
        editBBOProfit->SetValue(0);
        editBBOLoss->SetValue(0);
        editBBOLossToler->SetValue(0);
        if (bbo->value(QStringLiteral("TRIGGER")) == QLatin1String("0")) {
            double v = 0;
            if (rt::TryStrToFloat(bbo->value(QStringLiteral("STOPGAIN")), v))
                editBBOProfit->SetValue(v);
            if (rt::TryStrToFloat(bbo->value(QStringLiteral("STOPLOSS")), v))
                editBBOLoss->SetValue(v);
            if (rt::TryStrToFloat(bbo->value(QStringLiteral("TOLER")), v))
                editBBOLossToler->SetValue(v);
        }
    }
}

void TKx2FutureEntryFrm::LoadOrder(const TzubOrder& order) {
    // Set before anything else, because the entitlements and the layout below behave differently
    // in change mode.
    ChangeMode = true;
    ApplyOrderTypeEntitlements();
    for (QWidget* w :
         {static_cast<QWidget*>(lblAccount), static_cast<QWidget*>(editAccount),
          static_cast<QWidget*>(lAccountName), static_cast<QWidget*>(cbAccountFixed),
          static_cast<QWidget*>(eOpenCloseSelect), static_cast<QWidget*>(ePrincipalSelect),
          static_cast<QWidget*>(ePrincipalSelectCFFE),
          static_cast<QWidget*>(cFixedPrincipalSelect), static_cast<QWidget*>(lblRoute),
          static_cast<QWidget*>(cmbRoute), static_cast<QWidget*>(cbRouteFixed),
          static_cast<QWidget*>(lblRefID), static_cast<QWidget*>(edtRefID),
          static_cast<QWidget*>(cbFixedRefID), static_cast<QWidget*>(pnlOrderOptions)})
        w->setVisible(false);
    btnClear->setVisible(true);
    btnClear->setText(uiText("Cancel Order"));
    if (EntrySettings::clientAppOn(QStringLiteral("showRemainingQty"))) {
        lRemainQty->setVisible(true);
        lRemainQty->setText(uiText("Remain") + u' ' + rt::FormatFloat(QStringLiteral("#,##0"),
                                                                   order.GetRemainingQty()));
    }
    btnBuyMO->setVisible(false);
    btnSellMO->setVisible(false);
    // Only the button of the order's own side remains, so the side cannot be switched.
    btnBuy->setVisible(order.side != 1);
    btnSell->setVisible(order.side == 1);
    SelectConditionByCode(IsTTSOrder(&order) ? QStringLiteral("TIMSTOSEND")
                                             : QStringLiteral("NORMAL"));
    // A copy of its own, so later edits do not touch the caller's order. GetChangedOrder writes
    // the ticket's values into it, and the Cancel button passes it on.
    HeldOrder = std::make_unique<TzubOrder>();
    HeldOrder->assign(order);
    SetQty(ChangeOrdUseOutQty ? order.GetRemainingQty() : order.qty);
    // The symbol goes in before the price, since a change of symbol sets the price to 0.
    SetSymbol(order.symbol);
    editAccount->setText(order.account);
    editPrice->SetValue(order.price);
    edtRefID->setText(UnescapeFieldText(order.userRef));
    setTypeFromFlags(order);
    if (IsAlgoOrder(&order) && !order.algoCommand().isEmpty())
        loadConditionText(order.algoCommand(), false);
    // The date's visibility tells BuildOrder whether a timed order has a date. It is noted here
    // and set again after the layout pass.
    const bool dateShown = !dtTTSDate->isHidden();
    RelayoutRows(false);
    if (IsTTSOrder(&order)) {
        lTTSDate->setVisible(dateShown);
        dtTTSDate->setVisible(dateShown);
    }
    Side = order.side;
}

// Writes the ticket's values into the held order and returns it; the ticket keeps ownership. Null
// means that no order was loaded or that BuildOrder refused. Only prices, reference, condition
// text, expiry and quantity are taken over, while side, type flags and the rest stay as they were.
TzubOrder* TKx2FutureEntryFrm::GetChangedOrder() {
    if (!HeldOrder)
        return nullptr;
    std::vector<std::unique_ptr<TzubOrder>> built = BuildOrder();
    if (built.size() != 1)
        return nullptr;
    const TzubOrder& b = *built.front();
    HeldOrder->price = b.price;
    HeldOrder->price1 = b.price1;
    // An empty reference in the ticket leaves the held one in place.
    if (!b.userRef.isEmpty())
        HeldOrder->userRef = b.userRef;
    // The held condition stays unless the ticket rebuilt one: a bull and bear parent or leg
    // keeps its group link, which the ticket cannot write back.
    if (!b.algoCommand().isEmpty())
        HeldOrder->setAlgoCommand(b.algoCommand());
    // A good-till order takes the quantity as entered, even when the ticket works with the
    // outstanding quantity.
    if (HeldOrder->instruction & int(OrderFlags::GoodTill)) {
        HeldOrder->setExpiryDate(b.expiryDate());
        HeldOrder->qty = b.qty;
    } else if (ChangeOrdUseOutQty) {
        // The ticket shows what is still open, while the order needs its total. For an order of 10
        // with 6 open, entering 4 gives 10 - (6 - 4) = 8, so the 4 units already done stay
        // included.
        HeldOrder->qty = HeldOrder->qty - (HeldOrder->GetRemainingQty() - b.qty);
    } else {
        HeldOrder->qty = b.qty;
    }
    return HeldOrder.get();
}

void TKx2FutureEntryFrm::SetupClosePosition(const TzubOrder& order) {
    // Set first, because SetSymbol, SetAccount and the layout below decide by it about the
    // open/close list and the market order buttons.
    ClosePositionMode = true;
    btnBuyMO->setVisible(false);
    btnSellMO->setVisible(false);
    btnClear->setVisible(false);
    btnBuy->setVisible(order.side != 1);
    btnSell->setVisible(order.side == 1);
    SetSymbol(order.symbol);
    // SetAccount refuses to change a fixed account, so the box has to be cleared before.
    cbAccountFixed->setChecked(false);
    SetAccount(order.account);
    SetPrice(order.price);
    SetQty(order.qty);
    for (QWidget* w : {static_cast<QWidget*>(lSymbol), static_cast<QWidget*>(cmbSymbol),
                       static_cast<QWidget*>(cbSymbolFixed), static_cast<QWidget*>(lblAccount),
                       static_cast<QWidget*>(editAccount), static_cast<QWidget*>(cbAccountFixed),
                       static_cast<QWidget*>(lCondition), static_cast<QWidget*>(cmbCondition)})
        w->setEnabled(false);
    // SubmitOrder still makes its checks, but the order then goes through the closing path, which
    // also shuts the dialog. The lambda lives in the ticket itself, so the captured pointer cannot
    // outlast it.
    OnPlaceOrder = [this](QObject* sender, TzubOrder* o) { return ClosePositionPlaceOrder(sender, o); };
    RelayoutRows(false);
    // Without the symbol's data yet the list goes by the entitlement alone.
    if (!m_item || m_item->state == 0)
        UpdateOpenCloseVisibility(0, order.account, QString());
    // Value 4 is kept for the closing order; any other value becomes 2.
    CloseOpenClose = order.openClose == 4 ? 4 : 2;
    if (!eOpenCloseSelect->isHidden()) {
        eOpenCloseSelect->SetValue(2);
        eOpenCloseSelect->SetValue(CloseOpenClose);  // close today only where it is listed
    }
    Side = order.side;
}

// Opens a ticket of its own in a dialog that does not block. The dialog owns the ticket and
// deletes itself when closed, so the returned pointer is valid only until then. The settings must
// be loaded before SetupClosePosition, which works on the controls.
QWidget* TKx2FutureEntryFrm::ShowClosePosition(const TzubOrder& order) {
    auto* dialog = new QDialog();
    dialog->setObjectName(QStringLiteral("ClosePositionForm"));
    dialog->setWindowTitle(uiText("Close Position"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* ticket = new TKx2FutureEntryFrm(dialog);
    ticket->LoadSettings();
    ticket->LoadColors();
    ticket->LoadFonts();
    ticket->SetupClosePosition(order);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ticket);
    dialog->show();
    return dialog;
}

// Builds the order once more from the ticket and ignores the one passed in. An attempt ends the
// dialog whether or not the order was placed.
bool TKx2FutureEntryFrm::ClosePositionPlaceOrder(QObject* sender, TzubOrder* order) {
    Q_UNUSED(order);
    std::vector<std::unique_ptr<TzubOrder>> built = BuildOrder();
    bool placed = false;
    if (built.size() == 1)
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            placed = service->ConfirmPlaceOrder(sender, built.front().get(), true);
    ClosePositionMode = false;
    // Closing a dialog with WA_DeleteOnClose deletes it later, from the event loop. The ticket is
    // therefore still there when SubmitOrder, which called this, goes on working with it.
    if (auto* host = qobject_cast<QDialog*>(window())) {
        host->hide();
        host->close();
    }
    return placed;
}

// Fills the ticket from another order while respecting the Fixed boxes. The symbol comes first,
// because it zeroes the price and decides which boxes and lists are shown. A ticket fixed to
// another symbol takes nothing at all.
void TKx2FutureEntryFrm::CopyOrder(const TzubOrder& order) {
    if (cbSymbolFixed->isChecked() && !order.symbol.isEmpty() && order.symbol != Symbol())
        return;
    if (!order.symbol.isEmpty())
        SetSymbol(order.symbol);
    if (order.qty != 0) {
        double qty = order.qty;
        // Bit 1 asks for a summed quantity in place of the order's own. The side for the sum comes
        // from the other bits: flags 3 give side 0, flags 5 give side 1, and flags 1 alone give
        // -1.
        if (order.copyFlags & 1) {
            const int side = (order.copyFlags & 2) ? 0 : ((order.copyFlags & 4) ? 1 : -1);
            qty = GetSumUpQuantity(editAccount->text(), order.symbol, 3, side, qty);
        }
        SetQty(qty);
    }
    if (!order.account.isEmpty()) {
        // Publishing the account lets the other views follow. The direct call below is needed
        // where this ticket does not listen to the shared account, as with AcctIndependent.
        TGlobalSelection::GetInstance().setValue(10, order.account);
        if (order.account != editAccount->text())
            SetAccount(order.account);
    }
    const quint32 f40 = quint32(order.instruction);
    cbManual->setChecked(f40 & (OrderFlags::Manual | OrderFlags::ManualCopied));
    if (!cbAHFT->isHidden())
        cbAHFT->setChecked(order.flags2 & int(OrderFlags::TPlusOne));
    if (!cbFL->isHidden() && cbFL->isEnabled())
        cbFL->setChecked(order.ExtraAttr(QStringLiteral("FL")) == QLatin1String("1"));
    if (!cbAON->isHidden() && cbAON->isEnabled())
        cbAON->setChecked((order.flags2 & 0x1F) == 4);
    editESStopPrice->SetValue(order.price);
    auto stopOption = [&] {
        cmbNormalStopOption->setCurrentIndex(
            (f40 & OrderFlags::StopUp) ? 1 : ((f40 & OrderFlags::StopDown) ? 2 : 0));
    };
    // Marks an order that must not hand its price to the ticket: the price field is then set to 0
    // at the end.
    bool priceZero = false;
    if (!IsAlgoOrder(&order)) {
        editNormalStopPrice->SetValue(order.price);
        // A plain order copied onto a ticket that stands on stop market keeps that type. Its price
        // has gone into the stop price above, so the limit price has to be empty.
        if (f40 == 0 && TypeCode() == QLatin1String("STOPMKT"))
            priceZero = true;
        if (OrderFlags::OrderKind(f40) == OrderFlags::KindStopMarket) {
            SelectConditionByCode(QStringLiteral("NORMAL"));
            SelectOrderType(QStringLiteral("STOPMKT"));
            editNormalStopPrice->SetValue(order.price1);
            priceZero = true;
            stopOption();
        } else if (f40 & OrderFlags::StopLimit) {
            SelectConditionByCode(QStringLiteral("NORMAL"));
            SelectOrderType(QStringLiteral("STOP"));
            editNormalStopPrice->SetValue(order.price1);
            stopOption();
        } else if (OrderFlags::OrderKind(f40) == OrderFlags::KindMarket) {
            SelectConditionByCode(QStringLiteral("NORMAL"));
            SelectOrderType(QStringLiteral("MO"));
        }
        const struct {
            quint32 bit;
            const char* code;
        } singles[] = {{OrderFlags::Auction, "AO"}, {OrderFlags::FAK, "FAK"}, {OrderFlags::FOK, "FOK"}};
        // Not a chain of alternatives, as an order can carry an auction type and a validity such
        // as FAK together, and these go into different lists.
        for (const auto& s : singles)
            if (f40 & s.bit) {
                SelectConditionByCode(QStringLiteral("NORMAL"));
                SelectOrderType(QString::fromLatin1(s.code));
            }
        if ((f40 & OrderFlags::GoodTill) && GoodTillOn) {
            SelectConditionByCode(QStringLiteral("NORMAL"));
            // The validity is selected before the date is set, because the layout pass it starts
            // puts today's date into the field.
            if (!order.expiryDate().trimmed().isEmpty() && GTDAllowed) {
                SelectOrderType(QStringLiteral("GTD"));
                const QDate d = QDate::fromString(order.expiryDate().trimmed(), QStringLiteral("yyyy/MM/dd"));
                if (d.isValid())
                    dtNormalDate->setDate(d);
            } else if (order.expiryDate().trimmed().isEmpty() && GTCAllowed) {
                SelectOrderType(QStringLiteral("GTC"));
            }
        }
    } else if (!order.algoCommand().isEmpty()) {
        loadConditionText(order.algoCommand(), true);
    }
    // A price of 0 does not overwrite what the ticket shows. The mark is unticked, as price and
    // mark exclude each other.
    if (order.price != 0 && !priceZero) {
        if (BullBearAllowed)
            cbMarkFixed->setChecked(false);
        SetPrice(order.price);
    }
    // The price to repeat for a member of a bull and bear set is the entry price, which
    // buildBullBear stored in BBOOrigPx. It replaces the price set just above.
    if (order.algoCommand().contains(QLatin1String("BBOGroup"))) {
        double orig = 0;
        if (rt::TryStrToFloat(order.ExtraAttr(QStringLiteral("BBOOrigPx")), orig))
            SetPrice(orig);
    }
    if (priceZero)
        editPrice->SetValue(0);
    if (!eOpenCloseSelect->isHidden() && order.openClose != 0)
        eOpenCloseSelect->SetValue(order.openClose);
    if (!cFixedPrincipalSelect->isChecked() && order.origin != 0) {
        if (!ePrincipalSelectCFFE->isHidden())
            ePrincipalSelectCFFE->SetValue(order.origin);
        else
            ePrincipalSelect->SetValue(order.origin);
    }
    if (!cmbRoute->isHidden() && !cbRouteFixed->isChecked()) {
        // BuildOrder writes the route into the exchange field, so the exchange is searched in the
        // route list. If it is not a route, the present choice stays.
        const int i = cmbRoute->findText(order.exchange);
        if (i >= 0)
            cmbRoute->setCurrentIndex(i);
    }
    if (!cbFixedRefID->isChecked())
        edtRefID->setText(UnescapeFieldText(order.userRef));
    OrderEntryShared::TakeKeysAfterCopy(this, editQty);
    // If a side is chosen for the trailing stop, the price just copied is replaced by the one
    // derived from the stop price. Without a side this does nothing.
    CalcPriceByStop();
}

void TKx2FutureEntryFrm::btnClearClick() {
    // In change mode this button reads Cancel Order and passes the held order on. The ticket is
    // not cleared.
    if (ChangeMode) {
        if (OnCancelOrder && HeldOrder)
            OnCancelOrder(this, HeldOrder.get());
        return;
    }
    // Fixed fields survive a clear, here and below. The subscription goes together with the
    // symbol, or its next update would fill in the name again.
    if (!cbSymbolFixed->isChecked()) {
        cmbSymbol->setEditText(QString());
        lSymbolName->clear();
        cbAHFT->setChecked(false);
        cbAHFT->setVisible(false);
        releaseSymbol();
        if (DepthPanel)
            DepthPanel->UnSubscribeSymbol();
    }
    if (!cbPriceFixed->isChecked())
        editPrice->SetValue(0);
    if (!cbQtyFixed->isChecked())
        editQty->SetValue(0);
    // Without a symbol there is no lot size to go by, so the last symbol's must not stay in force.
    if (Symbol().isEmpty())
        editQty->SetLotSize(1);
    if (!cbAccountFixed->isChecked() && editAccount->isEnabled()) {
        editAccount->clear();
        lAccountName->clear();
    }
    if (!eOpenCloseSelect->isHidden())
        eOpenCloseSelect->setCurrentIndex(0);
    if (!cFixedPrincipalSelect->isHidden() && !cFixedPrincipalSelect->isChecked()) {
        if (!ePrincipalSelectCFFE->isHidden())
            ePrincipalSelectCFFE->setCurrentIndex(0);
        else
            ePrincipalSelect->setCurrentIndex(0);
    }
    if (!cmbRoute->isHidden() && !cbRouteFixed->isChecked())
        cmbRoute->setCurrentIndex(0);
    for (QCheckBox* b : {static_cast<QCheckBox*>(cbManual), static_cast<QCheckBox*>(cbAHFT),
                         static_cast<QCheckBox*>(cbFL), static_cast<QCheckBox*>(cbAON)})
        b->setChecked(false);
    // No side is chosen any more; the next buy or sell click sets it before the order is built.
    Side = -1;
    dtNormalDate->setDate(today());
    editNormalStopPrice->SetValue(0);
    cmbNormalStopOption->setCurrentIndex(0);
    cmbConditionNormalType->setCurrentIndex(0);
    cmbTIF->setCurrentIndex(0);
    dtTTSDate->setDate(today());
    dtTTSTime->setTime(rt::Clock::exchangeNow().time());
    // Qt does not let the ticked button of an exclusive group be unticked. Taking the buy button
    // out of the group for a moment frees it, and the sell button, then alone in the group, can be
    // unticked as well.
    rbConditionESBuy->setAutoExclusive(false);
    rbConditionESBuy->setChecked(false);
    rbConditionESSell->setChecked(false);
    rbConditionESBuy->setAutoExclusive(true);
    editESStopPrice->SetValue(0);
    editESToler->SetValue(0);
    editESStep->SetValue(0);
    cbConditionESTTrail->setChecked(false);
    btnBuy->setVisible(true);
    btnSell->setVisible(true);
    editBBOProfit->SetValue(0);
    editBBOLoss->SetValue(0);
    editBBOLossToler->SetValue(0);
    cbMarkFixed->setChecked(false);
    // Setting the index alone would not update the rows, as the list reacts only to the user's
    // choice, so the handler is called here.
    cmbCondition->setCurrentIndex(0);
    cmbConditionChange();
    // A fixed symbol is still there but its T+1 box, principal and rows were just reset, so its
    // data is applied once more.
    if (!Symbol().isEmpty())
        cmbSymbolExit();
    if (!cbFixedRefID->isChecked())
        edtRefID->clear();
    FocusAfterOrder(-1);
}

// --- layout data and keys ---

QByteArray TKx2FutureEntryFrm::GetLayoutData() {
    // Stores the ticket as a comma text of name=value pairs. Apart from the two panels only fixed
    // fields are kept, so an ordinary entry is not brought back with the layout.
    QStringList pairs;
    auto pair = [&](const char* name, const QString& value) {
        pairs << QString::fromLatin1(name) + u'=' + value;
    };
    if (cbSymbolFixed->isChecked()) {
        pair("FixSymbol", QStringLiteral("1"));
        pair("Symbol", Symbol());
    }
    if (cbPriceFixed->isChecked()) {
        pair("FixPrice", QStringLiteral("1"));
        // The shortest exact text: two decimals would turn a fixed 0.0025 into 0.
        pair("Price", OrderCondition::NumberText(editPrice->GetValueWithoutWarn()));
    }
    if (cbQtyFixed->isChecked()) {
        pair("FixQty", QStringLiteral("1"));
        pair("Qty", QString::number(editQty->Value()));
    }
    if (cbAccountFixed->isChecked()) {
        pair("Account", editAccount->text().trimmed());
        pair("FixAccount", QStringLiteral("1"));
    }
    // A box that is disabled was ticked by the account's customer type and not by the user, so it
    // is not stored.
    if (cFixedPrincipalSelect->isChecked() && cFixedPrincipalSelect->isEnabled()) {
        if (!ePrincipalSelectCFFE->isHidden())
            pair("PrincipalCFFE", QString::number(ePrincipalSelectCFFE->Value()));
        else if (!ePrincipalSelect->isHidden())
            pair("PrincipalHKFE", QString::number(ePrincipalSelect->Value()));
        pair("FixPrincipal", QStringLiteral("1"));
    }
    if (!cmbRoute->isHidden() && cbRouteFixed->isChecked()) {
        pair("FixRoute", QStringLiteral("1"));
        // The first entry is shown in the user's language, so its neutral name is stored; a layout
        // then works in another language too.
        pair("Route", cmbRoute->currentIndex() == 0 ? QStringLiteral("<NULL>") : cmbRoute->currentText());
    }
    if (cbFixedRefID->isChecked()) {
        pair("FixedRefID", QStringLiteral("1"));
        pair("RefID", EscapeFieldText(edtRefID->text().trimmed()));
    }
    // The panels are stored without a Fixed box, so a layout restores whether they were open.
    pair("ShowHideBtn", DepthPanel->isHidden() ? QStringLiteral("0") : QStringLiteral("1"));
    pair("ShowHideExtraBtn", pQtyButton->isHidden() ? QStringLiteral("0") : QStringLiteral("1"));
    return GetBytes(rt::joinCommaText(pairs));
}

void TKx2FutureEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    QHash<QString, QString> values;
    // Pairs without a name or an equals sign are skipped. If nothing usable is left, the ticket
    // keeps its state.
    for (const QString& pair : rt::splitCommaText(GetString(data))) {
        const int eq = pair.indexOf(u'=');
        if (eq > 0)
            values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    if (values.isEmpty())
        return;
    auto number = [](const QString& text) {
        double v = 0;
        return rt::TryStrToFloat(text.trimmed(), v) ? v : 0.0;
    };
    if (values.contains("Symbol") && !OrderEntryShared::HoldsFieldSeparator(values["Symbol"]))
        cmbSymbol->setSymbol(values["Symbol"]);
    if (values.contains("FixSymbol"))
        cbSymbolFixed->setChecked(values["FixSymbol"] == QLatin1String("1"));
    // Lets the restored symbol take effect before the price is set, because a change of symbol can
    // zero the price. The principal lists shown for the symbol also decide which stored principal
    // is used further down.
    cmbSymbolExit();
    if (values.contains("Price"))
        SetPrice(number(values["Price"]));
    if (values.contains("FixPrice"))
        cbPriceFixed->setChecked(values["FixPrice"] == QLatin1String("1"));
    if (values.contains("Qty"))
        SetQty(number(values["Qty"]));
    if (values.contains("FixQty"))
        cbQtyFixed->setChecked(values["FixQty"] == QLatin1String("1"));
    // A stored account is taken only when the user may see it; its Fixed box with it.
    bool accountAccepted = !values.contains("Account") || !editAccount->isEnabled();
    if (values.contains("Account") && editAccount->isEnabled()) {
        const QString account = values["Account"].trimmed();
        if (accountAvailable(account)) {
            // Unticked first, as SetAccount leaves a fixed account alone. The stored box state
            // follows below.
            cbAccountFixed->setChecked(false);
            SetAccount(account);
            accountAccepted = true;
        }
    }
    if (values.contains("FixAccount") && accountAccepted && cbAccountFixed->isEnabled() &&
        !cbAccountFixed->isHidden())
        cbAccountFixed->setChecked(values["FixAccount"] == QLatin1String("1"));
    if (values.contains("PrincipalCFFE") && !ePrincipalSelectCFFE->isHidden())
        ePrincipalSelectCFFE->SetValue(int(number(values["PrincipalCFFE"])));
    if (values.contains("PrincipalHKFE") && !ePrincipalSelect->isHidden())
        ePrincipalSelect->SetValue(int(number(values["PrincipalHKFE"])));
    if (values.contains("FixPrincipal") && !cFixedPrincipalSelect->isHidden())
        cFixedPrincipalSelect->setChecked(values["FixPrincipal"] == QLatin1String("1"));
    if (values.contains("Route") && !cmbRoute->isHidden()) {
        // A route the user no longer has gives -1 and leaves the present choice, while the stored
        // name for no route leads to the first entry.
        const int i = values["Route"] == QLatin1String("<NULL>") ? 0 : cmbRoute->findText(values["Route"]);
        if (i >= 0)
            cmbRoute->setCurrentIndex(i);
        if (values.contains("FixRoute"))
            cbRouteFixed->setChecked(values["FixRoute"] == QLatin1String("1"));
    }
    const bool fixedRef = values.value("FixedRefID") == QLatin1String("1");
    if (fixedRef && !values.value("RefID").isEmpty())
        edtRefID->setText(UnescapeFieldText(values["RefID"]));
    cbFixedRefID->setChecked(fixedRef);
    if (values.contains("ShowHideBtn"))
        DepthPanel->setVisible(int(number(values["ShowHideBtn"])) != 0);
    if (values.contains("ShowHideExtraBtn") &&
        !EntrySettings::clientAppOn(QStringLiteral("QtyButtonOff")))
        pQtyButton->setVisible(int(number(values["ShowHideExtraBtn"])) != 0);
}

// Marks this ticket under key 10000 as the one used last, which copied orders can be limited to.
// The symbol is applied again so that the ticket shows the present data.
void TKx2FutureEntryFrm::ProcessActivateEvent(QObject* sender) {
    if (m_inited) {
        cmbSymbolExit();
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
            selection.setValue(4001, editAccount->text().trimmed());
        selection.SetPointerValue(10000, this);
    }
    TFrameKx2Base::ProcessActivateEvent(sender);
}

// Hands the account on to the other views when the user leaves. A fixed account belongs to this
// ticket alone and is not published, nor is one that fails the check.
void TKx2FutureEntryFrm::ProcessDeactivateEvent(QObject* sender) {
    if (m_inited && !cbAccountFixed->isChecked() && editAccount->ValidateAccountId())
        TGlobalSelection::GetInstance().setValue(10, editAccount->text().trimmed());
    TFrameKx2Base::ProcessDeactivateEvent(sender);
}

void TKx2FutureEntryFrm::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    auto focus = [](QWidget* w) {
        if (w->isVisible() && w->isEnabled())
            w->setFocus();
    };
    switch (actionId) {
        case 814:
            // FAK on, or back to Day when it is on.
            if (TIFCode() == QLatin1String("FAK")) {
                cmbTIF->setCurrentIndex(0);
                RelayoutRows(false);
            } else if (m_tifCodes.contains(QStringLiteral("FAK"))) {
                // The condition is switched to NORMAL first, since BuildOrder does not look at the
                // validity under the others. If the user is not entitled to FAK, the key does
                // nothing.
                if (ConditionCode() != QLatin1String("NORMAL"))
                    SelectConditionByCode(QStringLiteral("NORMAL"));
                SelectOrderType(QStringLiteral("FAK"));
            }
            break;
        case 816:
            focus(editPrice);
            break;
        case 817:
            focus(editQty);
            break;
        default:
            break;
    }
}

// The ticket's quantity buttons: the user's captions where set, the buttons' own otherwise.
void TKx2FutureEntryFrm::LoadQtyButtonCaptions() {
    if (!QtyButtons)
        return;
    // If all ten captions are blank the buttons are left alone. If only some are set, just those
    // change: with a caption for Btn3 only, the third button gets it and the rest keep their text.
    // Captions beyond the number of buttons are ignored.
    QStringList captions;
    for (int i = 1; i <= 10; ++i)
        captions << TUserConfigMgr::GetInstance()
                        .GetStrValue(QStringLiteral("OEBtnCaption"), QStringLiteral("Btn%1").arg(i))
                        .trimmed();
    if (!captions.filter(QRegularExpression(QStringLiteral("\\S"))).isEmpty())
        for (int i = 0; i < 10 && i < QtyButtons->Buttons().size(); ++i)
            if (!captions.at(i).isEmpty())
                QtyButtons->Buttons().at(i)->setText(captions.at(i));
}
