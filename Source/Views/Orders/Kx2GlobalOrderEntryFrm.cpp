/*
 * Implements an order ticket whose controls are created in code and shown according to a market's
 * flag words and the user's entitlements. Clone makes a working ticket: LoadSettings builds the
 * controls first, then colours, account, event listeners and markets follow, each needing those
 * controls. Choosing a market or receiving symbol data leads to ShowMarketOptions, which restacks
 * the option rows, while the click handlers keep options that exclude each other apart. A submit
 * checks the fields, writes them into the shared FOrder through BuildOrder, and hands that order
 * to the bound placing function. LoadOrderOptions is the way back, from an order's flags to the
 * controls, for copies and changes. The flags m_applyingMarket, FMarketChanging, FChangeMode and
 * FCopying tell the handlers why a control changed.
 */
#include "Kx2GlobalOrderEntryFrm.h"

#include "rtLanguageModule.h"
#include "Account.h"
#include "EntryRefusal.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "CustomInfoReference.h"
#include "EntrySettings.h"
#include "ErrorStr.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "zubOrderBaseModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "MarketStatusControl.h"
#include "MarketViewSupport.h"
#include "MktOptionList.h"
#include "OrderActionControl.h"
#include "OrderCondition.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SpreadTable.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubsymbolmap.h"

#include "rtLanguageModule.h"
#include "rtAction.h"
#include "rtClock.h"
#include "rtFolders.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The constructor of the object declared with this type runs during static initialisation, so the
// registry must already be usable through GetInstance at that time. The registered function
// returns a bare ticket without controls; Clone makes the working one.
struct RegisterGlobalEntry {
    RegisterGlobalEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2GlobalOrderEntryFrm); });
    }
} registerGlobalEntry;

bool gtEntitled(const char* code) {
    return MarketViewSupport::entitled(QString::fromLatin1(code));
}

// The text comes back as the profile holds it, so callers trim it or change its case where they
// compare. Nothing is kept here: handlers that ask during a click ask the profile again each time.
QString gtClientApp(const char* key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                         QString::fromLatin1(key));
}

// Only the first letter after trimming counts: "Yes", "y" and " YES" are true, while an empty
// text, "1" and "true" are false. A setting that is absent and read as empty is therefore off.
bool gtYes(const QString& text) {
    const QString v = text.trimmed();
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

// The key is the identity of a condition type: it fills FOrderTypeKeys, is compared in the
// handlers and is written to the saved layout as GTCType, so changing one orphans saved layouts.
// The caption is only shown, after translation. The entitlement is the code the user must hold, or
// be granted through FWidenedEntitlements.
struct GlobalConditionType {
    const char* key;
    const char* caption;
    const char* entitlement;
};

// The condition types in the order the list shows them.
const GlobalConditionType kGlobalConditionTypes[] = {
    {"GTC", "GTC", "OEGoodtillCancel"},
    {"GTW", "GTW", "OEGoodtillWeek"},
    {"GTD", "GTD", "OEGoodtillDate"},
    {"MOO", "MOO", "OEMarketOnOpen"},
    {"MOC", "MOC", "OEMarketOnClose"},
    {"LOC", "LOC", "OELOC"},
    {"IOWS", "IOWS", "OEIOWS"},
    {"Bull & Bear", "Bull & Bear", "OEBullAndBearOrder"},
    {"MOSpread", "Market Order(Spread)", "OEMOSpread"},
    {"MOAggressive", "Market Order(Aggressive)", "OEMOAggressive"},
    {"Trailing stop limit", "Trailing Stop Limit", "OETrailingStopLimit"},
};

// Whether a market's flag words allow a condition type.
bool gtMarketAllows(const QString& key, quint32 f40, quint32 f489, quint32 f490) {
    // The three validity types share a single market flag, so a market offers all of them or none;
    // the entitlements can still separate them.
    if (key == QLatin1String("GTC") || key == QLatin1String("GTW") || key == QLatin1String("GTD"))
        return f40 & OrderFlags::GoodTill;
    if (key == QLatin1String("MOO"))
        return f490 & OrderFlags::MarketOnOpen;
    if (key == QLatin1String("MOC"))
        return f490 & OrderFlags::MarketOnClose;
    if (key == QLatin1String("LOC"))
        return f490 & OrderFlags::LimitOnClose;
    // Both market algorithm types need two words at once: the market must take FAK and must take
    // condition text, because BuildOrder sends these types with both flags set.
    if (key == QLatin1String("MOSpread") || key == QLatin1String("MOAggressive"))
        return (f40 & OrderFlags::FAK) && (f489 & OrderFlags::ConditionText);
    if (key == QLatin1String("Trailing stop limit"))
        return f489 & OrderFlags::ConditionText;
    // IOWS and bull and bear belong to no market of the list: a market's own list never
    // offers them.
    return false;
}

// Tag 491's trading sessions.
constexpr quint32 kGtPreMarket = 0x100000u, kGtPostMarket = 0x200000u, kGtFullSession = 0x800000u,
                  kGtAggregated = 0x1000000u;
// Tag 489's stop limit of the MOStopLimit servers.
constexpr quint32 kGtServerStop = 0x100001u, kGtServerLimit = 0x80001u, kGtAuctionAlgo = 0x18000001u;
// A symbol's attribute 3605 marks fractional trading.
constexpr int kGtFractionalSymbol = 0x40000;

// Moving also shows the widget, so this is called only for rows that are to be seen. A row that
// stays away must be hidden by its caller.
void gtPlaceRow(QWidget* w, int left, int top) {
    w->move(left, top);
    w->show();
}

}  // namespace

// Only the object name is set here. The controls and FOrder come with LoadSettings, so a ticket
// made by the registry has none until Clone has built its copy.
TKx2GlobalOrderEntryFrm::TKx2GlobalOrderEntryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2GlobalOrderEntryFrm"));
}

// Teardown has to work for a ticket that was never built as well, which is why the field pointers
// are tested before use. The order counts: handlers are cut first, then the data callbacks, then
// the entries in shared objects.
TKx2GlobalOrderEntryFrm::~TKx2GlobalOrderEntryFrm() {
    // The fields leave focus as they go; their handlers must not reach the members already
    // gone.
    for (QObject* field : {static_cast<QObject*>(edtAcct), static_cast<QObject*>(edtSymbol ? edtSymbol->lineEdit() : nullptr),
                           static_cast<QObject*>(FBCANEdit), static_cast<QObject*>(edtTrgPercentB),
                           static_cast<QObject*>(edtTrgPercentS)})
        if (field)
            QObject::disconnect(field, nullptr, this, nullptr);
    m_filtering = false;
    // Both calls take this ticket's callbacks off symbol records that live on in the symbol
    // manager. A record left with such a callback would call into a destroyed ticket at its next
    // data.
    stopWaitingForSymbol();
    releaseSymbol();
    if (m_clearOrderList && TZUBOrderBaseList::GetInstance() == m_clearOrderList)
        m_clearOrderList->RemoveClearOrderCallback(this);
    // Only a ticket that was active names itself there; the prototypes, freed at exit after
    // the selection, never do.
    if (m_namedActive) {
        // Another ticket may have become active since, so the entry is removed only while it still
        // points to this one. Removing it blindly would make the other ticket lose the copies that
        // go to the last entry used.
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        if (selection.GetPointerValue(10000) == TObjectRef(this))
            selection.RemovePointerValue(10000);
    }
    // The same two conditions under which LoadMarketOptions could have added the listener: the
    // ticket was built and runs with the market list.
    if (m_inited && FGlobalMarketMode)
        if (TMktOptionList* list = TMktOptionList::GetInstance())
            list->RemoveOptionListener(this);
}

// The menu position and the caption in GetMenuCaption switch on the same style test, so both have
// to be changed together.
int TKx2GlobalOrderEntryFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 18;
}

QString TKx2GlobalOrderEntryFrm::GetMenuCaption() const {
    return MarketViewSupport::caption(MarketViewSupport::newCategoryStyle() ? "Power Orders"
                                                                           : "Enter Global Order");
}

bool TKx2GlobalOrderEntryFrm::GetIsVisible() const {
    return gtEntitled("GlobalOrderEntry");
}

// Day calculations for good-till dates and times to send take their day from rt::Clock through
// this method, so that the pickers, the clamping and the built order agree on what today is.
QDate TKx2GlobalOrderEntryFrm::today() const {
    return rt::Clock::now().date();
}

// --- construction ---

TFrameKx2Base* TKx2GlobalOrderEntryFrm::Clone() {
    // The copy is built from the settings, not from this object's state: nothing typed into the
    // source ticket is carried over. The sequence matters, since LoadSettings creates the controls
    // that colours, preferences and the account then write to.
    auto* view = new TKx2GlobalOrderEntryFrm();
    view->LoadSettings();
    view->LoadColors();
    view->paintTicket(view->FEntryColor);
    view->QtySizeUpdated();
    view->LoadPreferences();
    view->SetAccount(TGlobalSelection::GetInstance().getValue(10));
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // The returned handles are kept in m_handles, the ticket's own list. The preference is asked
    // inside the handler, at each event, so switching AcctIndependent takes effect without
    // subscribing again.
    view->m_handles.push_back(selection.ListenChannel(
        QStringLiteral("10"),
        [view](TObjectRef, TObjectRef) {
            // A ticket with an independent account ignores the shared one from here on. It has
            // still taken the shared account once, when it was cloned above.
            if (!EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")))
                view->SetAccount(TGlobalSelection::GetInstance().getValue(10));
        },
        view));
    // A symbol picked elsewhere (a quote, a list) or sent to the entries comes here, unless
    // the copies go only to the last ticket in use and that is another one.
    const auto takeSymbol = [view](const QString& symbol) {
        // Value 10000 names the ticket activated last, as set by ProcessActivateEvent. With
        // CopyToLastEntry on, a symbol goes only to that ticket; with it off, each listening
        // ticket takes it.
        if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
            !(TGlobalSelection::GetInstance().GetPointerValue(10000) == TObjectRef(view)))
            return;
        view->LoadSymbol(symbol.trimmed());
    };
    view->m_handles.push_back(selection.ListenChannel(
        QStringLiteral("0"),
        [takeSymbol](TObjectRef, TObjectRef) {
            takeSymbol(TGlobalSelection::GetInstance().getValue(0));
        },
        view));
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // The helper captures the locals of Clone by reference and so may be used only before Clone
    // returns. The lambda given to the hub holds its own copy of the handler and lives on with the
    // subscription.
    auto on = [&](const QString& channel, std::function<void(TObjectRef)> handler) {
        view->m_handles.push_back(hub->ListenChannel(
            channel, [handler](TObjectRef event, TObjectRef) { handler(event); }, view));
    };
    on(kx2cid::UPDATESYMBOL, [takeSymbol, view](TObjectRef e) {
        if (const TDispatchItem* item = e.as<TDispatchItem>())
            takeSymbol(item->text);
        // Taking a symbol can switch the market box, and its handler raises FMarketChanging. The
        // flag is lowered here whatever happened, so that the next clearing does not treat itself
        // as part of a market change.
        view->FMarketChanging = false;
    });
    // The event carries a plain object; a payload of another type gives null from the cast and is
    // ignored. The same holds for the other order events below.
    on(kx2cid::COPYORDER, [view](TObjectRef e) {
        if (const TzubOrder* order = e.as<TzubOrder>())
            view->CopyOrder(*order);
    });
    on(kx2cid::COLORUPDATE, [view](TObjectRef) { view->LoadColors(); });
    on(kx2cid::OBAUTOFILTERPREF, [view](TObjectRef e) { view->AutoFilterPrefChanged(e); });
    on(kx2cid::ORDERENTRYPREF, [view](TObjectRef) { view->LoadPreferences(); });
    // The placing function is bound again only when the confirmation preference really changed, as
    // other message preferences arrive on the same channel.
    on(kx2cid::MESSAGEPOPUPPREF, [view](TObjectRef) {
        const bool confirm = EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd"));
        if (confirm != view->FConfirmPlaceOrder)
            view->BindPlaceOrder(confirm);
    });
    on(kx2cid::REVERSEOREPLACE, [view](TObjectRef e) {
        if (const TzubOrder* order = e.as<TzubOrder>())
            view->ReverseOrReplace(*order);
    });
    on(kx2cid::ACCTENCODINGUPDATE, [view](TObjectRef) { view->ShowAccountName(); });
    // The result of a calculated order comes back to whichever tickets listen, so the text must
    // equal the IdentifyID that BuildOrder put on the order. Only a non-zero value clears the
    // ticket, and a ticket changing a live order is left alone.
    on(kx2cid::ADDORDAFTERCALCRESULT, [view](TObjectRef e) {
        const TDispatchItem* item = e.as<TDispatchItem>();
        if (item && item->value != 0 && item->text == view->IdentifyID && !view->FChangeMode &&
            view->ClearAfterSubmit)
            view->btnClearClick();
    });
    if (TAccountModel* accounts = TAccountModel::GetInstance()) {
        view->m_handles.push_back(accounts->ListenChannel(
            QStringLiteral(CID_ACCOUNT_BCAN_UPDATE),
            [view](TObjectRef, TObjectRef) { view->RefreshAccountExtras(); }, view));
        // An account's details (its name, its CCOG investor ids) may arrive after it was
        // typed: the internet and AE servers answer the ids' query later.
        auto shown = [view](TObjectRef e) {
            // The arriving account matters only if it is the one in the field at that moment. The
            // comparison is exact apart from spaces around the typed text, so "ab1" does not match
            // "AB1".
            const TAccount* account = e.as<TAccount>();
            return account && account->AccountID == view->edtAcct->text().trimmed();
        };
        view->m_handles.push_back(accounts->ListenChannel(
            QStringLiteral("CID_CUSTOMQUERYEND"),
            [view, shown](TObjectRef e, TObjectRef) {
                if (!shown(e))
                    return;
                view->ShowAccountName();
                view->RefreshAccountExtras();
            },
            view));
        // Without the investor id setting RefreshCCOGInvestorIDs returns at once, so the
        // subscription is made only with it.
        if (view->EnableCCOGInvestorID)
            view->m_handles.push_back(accounts->ListenChannel(
                QStringLiteral(CID_ACCOUNT_InvestorID_UPDATE),
                [view, shown](TObjectRef e, TObjectRef) {
                    if (shown(e))
                        view->RefreshAccountExtras();
                },
                view));
    }
    // The markets come last because adding a default or a first market applies it straight away,
    // which restacks the options and touches nearly all the controls made above.
    view->ListenQtyData();
    view->LoadMarketOptions();
    return view;
}

// Runs once per ticket, guarded by m_inited. The settings are read before buildControls because
// the build already depends on some of them: the market panel on FGlobalMarketMode, the level list
// on MOSRange and the investor id row on EnableCCOGInvestorID.
void TKx2GlobalOrderEntryFrm::LoadSettings() {
    if (m_inited)
        return;
    m_inited = true;
    FOrder = std::make_unique<TzubOrder>();
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    FGlobalMarketMode = profile.GlobalMarket;
    MOStopLimit = gtYes(gtClientApp("MOStopLimit"));
    ManualMarket = gtYes(gtClientApp("ManualMarket"));
    TimeOrderNoDate = gtYes(gtClientApp("TimeOrderNoDate"));
    EnableCCOGInvestorID = gtYes(gtClientApp("EnableCCOGInvestorID"));
    FDisableEntryInacColor = gtYes(gtClientApp("DisableEntryInacColor"));
    FShowMaxBSQty = gtYes(gtClientApp("ShowMaxBSQtyInEntry"));
    // The two displays exclude each other: either the maximum for buying and selling is shown, or
    // the one for selling only.
    FShowMaxSellQty = !FShowMaxBSQty;
    FShowLotSize = gtYes(gtClientApp("ShowLotSizeInEntry"));
    FEntrySymbolName = gtYes(gtClientApp("EntrySymbolName"));
    SetOddLot = gtClientApp("SetOddLot").trimmed();
    // Kept in upper case because RefreshCCOGInvestorIDs compares the symbol's exchange after
    // turning it to upper case too.
    FAShareExchanges = rt::splitCommaText(gtClientApp("AShareExchList").toUpper());
    MOSRange = rt::splitCommaText(gtClientApp("MOSRange"));
    // Without a setting the aggressive market order offers three steps, which buildControls shows
    // as "Level 1", "Level 5" and "Level 10".
    if (MOSRange.isEmpty())
        MOSRange = {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10")};
    EntryFontSize = EntrySettings::preference(QStringLiteral("EntryFontSize")).trimmed();
    // A text that is no number gives 30, and the test below turns zero or a negative number into
    // 30 as well. The limit is thus at least one day wherever ClampGoodTillDate uses it.
    GTDDateAmountLimit =
        rt::StrToIntDef(EntrySettings::preference(QStringLiteral("GTDDateAmountLimit")), 30);
    if (GTDDateAmountLimit <= 0)
        GTDDateAmountLimit = 30;
    ClearAfterSubmit = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
    ClearOnSuccessOnly = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    FAutoRoundDownMaxQty = OrderEntryShared::PreferenceFlag("AutoRoundDownMaxQty", true);
    FAccountLabelOpt = gtClientApp("AccountLabelOpt").trimmed().toUpper();
    FBondPriceDenominator = OrderEntryShared::PreferenceInt("BondPriceDenominator", -1);
    FStaffAccountWarning = gtYes(gtClientApp("isStaffAccountWarning"));
    FFirstValueAsDefCCOGInvestorID = gtYes(gtClientApp("FirstValueAsDefCCOGInvestorID"));
    // Only the filter kinds the order book knows turn the filter on.
    int filterKind = -1;
    FAutoFilterOrder = rt::TryStrToInt(gtClientApp("AutoFilterOrder").trimmed(), filterKind) &&
                       filterKind >= 0 && filterKind <= 3;
    loadKeySettings();
    buildControls();
    wireControls();
    buildActions();
    buildExtras();
    // The custom information key comes from a file named by the settings: a bare name,
    // looked up beside the program or in the user's folder, never wherever the program
    // happened to start.
    const QString customIni = rt::ExtractFileName(gtClientApp("CUSTOMINFOINI").trimmed());
    btnCustomInfo->setVisible(!customIni.isEmpty() && gtEntitled("OECustomInfo"));
    // The reader is asked for its key only when a file is configured. Without one FCustomInfoKey
    // keeps its initial state and the button stays hidden, so BuildOrder skips the custom fields.
    if (!customIni.isEmpty()) {
        TCustomInfoReference reader;
        FCustomInfoKey = reader.CustomKey;
    }
    // The same text is put back after placing and after clearing, so an order without custom input
    // starts from this value each time.
    FCustomInfoValue = QStringLiteral(";;;C;0");
    IdentifyID = OrderEntryShared::NextIdentifyID();
    BindPlaceOrder(EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd")));
    OnPlaceOrderList = OrderEntryShared::PlaceOrderListBinding();
    // An internet client trades his own account only.
    const TKx2ApplicationProfile& mode = TKx2ApplicationProfile::GetInstance();
    // For such a user the account field and its lock box are disabled, and btnClearClick keeps the
    // account instead of emptying it.
    SetAccountLocked(mode.Mode == 1 && !mode.GetIsMasterLogin());
    // A desk supervisor loading accounts on demand has no account to hold.
    m_accountLockHidden = mode.Mode == 0 && mode.LoadOnDemand && gtEntitled("SupervisorMode");
    cbAcct->setVisible(!m_accountLockHidden);
    // Without the market list every option of the start-up matrix shows.
    // The rows settle once, when the build is done.
    m_holdArrange = true;
    ShowMarketOptions(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF4u, 0xFFFFFFFFu, 0xFFFFFFFFu, 1);
    ApplyEntryFontSize(EntryFontSize);
    RefreshAccountExtras();
    m_holdArrange = false;
    ArrangeControls(false);
}

// Called at the build and again when the confirmation preference changes. FConfirmPlaceOrder
// remembers the last choice so that the listener in Clone can tell a real change from other
// message settings.
void TKx2GlobalOrderEntryFrm::BindPlaceOrder(bool confirm) {
    FConfirmPlaceOrder = confirm;
    // The charges are worked out first only where they are shown for confirmation.
    OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(confirm && gtYes(gtClientApp("CALCULATE")));
}

// Passing false only records the state; the field and its box keep whatever enabled state they
// have. btnClearClick reads FAccountLocked to decide whether the account survives a clear.
void TKx2GlobalOrderEntryFrm::SetAccountLocked(bool locked) {
    FAccountLocked = locked;
    if (locked) {
        cbAcct->setEnabled(false);
        edtAcct->setEnabled(false);
    }
}

// Creates the widgets and their fixed lists but connects nothing; wireControls does that
// afterwards, so values filled in here raise no handlers of the ticket. The option rows end up
// hidden and are brought out one by one by ShowMarketOptions.
void TKx2GlobalOrderEntryFrm::buildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(3, 3, 3, 3);
    root->setSpacing(2);
    // The panels stack; inside them ArrangeControls places every control by the pixel.
    pnlBtn = new QWidget(this);
    pnlBtn->setObjectName(QStringLiteral("pnlBtn"));
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), pnlBtn);
        b->setObjectName(QString::fromLatin1(name));
    };
    button(btnBuy, "btnBuy", "Buy");
    button(btnSell, "btnSell", "Sell");
    button(btnSubmit, "btnSubmit", "Submit");
    button(btnClear, "btnClear", "Clear");
    button(btnRecall, "btnRecall", "Recall");
    btnBuy->setCheckable(true);
    btnSell->setCheckable(true);
    btnBuy->resize(75, 65);
    btnSell->resize(75, 65);
    // Recall is the narrow button beside Clear: it shows the recall glyph, its name as hint.
    btnRecall->setText(QString());
    btnRecall->setToolTip(QStringLiteral("Recall"));
    btnRecall->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnRecall->resize(25, 28);
    root->addWidget(pnlBtn);

    pnlGlobalMkt = new QWidget(this);
    pnlGlobalMkt->setObjectName(QStringLiteral("pnlGlobalMkt"));
    lblMkt = new QLabel(QStringLiteral("Market"), pnlGlobalMkt);
    lblMkt->setObjectName(QStringLiteral("lblMkt"));
    cmbMkt = new QComboBox(pnlGlobalMkt);
    cmbMkt->setObjectName(QStringLiteral("cmbMkt"));
    // With this policy the size hint follows the widest market name, and FitMarketBox reads that
    // hint whenever a market is added.
    cmbMkt->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbMkt = new QCheckBox(pnlGlobalMkt);
    cbMkt->setObjectName(QStringLiteral("cbMkt"));
    pnlGlobalMkt->setVisible(FGlobalMarketMode);
    root->addWidget(pnlGlobalMkt);

    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("pnlOrderInfo"));
    pnlOrderInfo = info;
    // Each lock is a small box without text beside its field. What it does is decided by the
    // connection in wireControls: most disable the field, while the one at Res Qty enables it.
    auto lock = [&](QCheckBox*& box, const char* name) {
        box = new QCheckBox(info);
        box->setObjectName(QString::fromLatin1(name));
        box->resize(15, 15);
    };
    auto label = [&](QLabel*& l, const char* name, const char* caption) {
        l = new QLabel(QString::fromLatin1(caption), info);
        l->setObjectName(QString::fromLatin1(name));
    };
    label(lblAcct, "lblAcct", "Account");
    edtAcct = new TAccountEdit(info);
    edtAcct->setObjectName(QStringLiteral("edtAcct"));
    lock(cbAcct, "cbAcct");
    lblAcctName = new QLabel(info);
    lblAcctName->setObjectName(QStringLiteral("lblAcctName"));
    // The hint is worked out as the mouse passes, from the account as it is then.
    lblAcctName->setMouseTracking(true);
    // The event filter receives the mouse events of the label. Without mouse tracking Qt sends
    // move events only while a button is held down, and the hint would not be worked out in
    // passing.
    lblAcctName->installEventFilter(this);
    label(lblSymbol, "lblSymbol", "Symbol");
    edtSymbol = new TSymbolHistoryEdit(info);
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    lock(cbSymbol, "cbSymbol");
    lblSymbolName = new QLabel(info);
    lblSymbolName->setObjectName(QStringLiteral("lblSymbolName"));
    label(lblPrice, "lblPrice", "Price");
    edtPrice = new TPriceEntryEdit(info);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    lock(cbPrice, "cbPrice");
    label(lblQty, "lblQty", "Quantity");
    edtQty = new TQuantityEdit(info);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    // A lot of 1 stands until SymbolInfoLoaded reads the symbol's own lot size; btnClearClick
    // returns to it when the symbol is dropped.
    edtQty->SetLotSize(1);
    lock(cbQty, "cbQty");
    label(lblResQty, "lblResQty", "Res Qty");
    edtResQty = new TQuantityEdit(info);
    edtResQty->setObjectName(QStringLiteral("edtResQty"));
    edtResQty->SetLotSize(1);
    // Starts disabled and opens only while cbResQty is ticked, the reverse of the other lock
    // boxes.
    edtResQty->setEnabled(false);
    lock(cbResQty, "cbResQty");
    label(lblRefID, "lblRefID", "Ref ID");
    edtRefID = new QLineEdit(info);
    edtRefID->setObjectName(QStringLiteral("edtRefID"));
    lock(cbRefID, "cbRefID");
    label(lblRoute, "lblRoute", "Route");
    cmbRoute = new QComboBox(info);
    cmbRoute->setObjectName(QStringLiteral("cmbRoute"));
    lock(cbRoute, "cbRoute");
    label(lblMaxSellQty, "lblMaxSellQty", "Max(Sell)");
    edtMaxSellQty = new QLineEdit(QStringLiteral("0"), info);
    edtMaxSellQty->setObjectName(QStringLiteral("edtMaxSellQty"));
    edtMaxSellQty->setReadOnly(true);
    pnlMAXQty = new QWidget(info);
    pnlMAXQty->setObjectName(QStringLiteral("pnlMAXQty"));
    lblLotSize = new QLabel(QStringLiteral("Lot Size:"), pnlMAXQty);
    lblLotSize->setObjectName(QStringLiteral("lblLotSize"));
    lblOrderAmt = new QLabel(QStringLiteral("Amount:"), pnlMAXQty);
    lblOrderAmt->setObjectName(QStringLiteral("lblOrderAmt"));
    lblMaxBuy = new QLabel(pnlMAXQty);
    lblMaxBuy->setObjectName(QStringLiteral("lblMaxBuy"));
    lblMaxSell = new QLabel(pnlMAXQty);
    lblMaxSell->setObjectName(QStringLiteral("lblMaxSell"));
    label(lblCCOGInvestorID, "lblCCOGInvestorID", "CCOG Investor ID");
    lblCCOGInvestorID->setWordWrap(true);
    cmbCCOGInvestorID = new QComboBox(info);
    cmbCCOGInvestorID->setObjectName(QStringLiteral("cmbCCOGInvestorID"));
    lock(cbCCOGInvestorID, "cbCCOGInvestorID");
    label(lblBCAN, "lblBCAN", "BCAN");
    cmbBCAN = new QComboBox(info);
    cmbBCAN->setObjectName(QStringLiteral("cmbBCAN"));
    lock(FBCANUpdateCheck, "FBCANUpdateCheck");
    FBCANEdit = new QLineEdit(info);
    FBCANEdit->setObjectName(QStringLiteral("FBCANEdit"));
    // The text can be typed only after its update box is ticked; unticking empties it again, so no
    // old text stays behind for BuildOrder.
    FBCANEdit->setEnabled(false);
    m_bcanUpdateLabel = new QLabel(QStringLiteral("BCAN Update"), info);
    m_bcanUpdateLabel->setObjectName(QStringLiteral("FBCANUpdateLabel"));
    btnCustomInfo = new QPushButton(QStringLiteral(">"), info);
    btnCustomInfo->setObjectName(QStringLiteral("btnCustomInfo"));
    btnCustomInfo->resize(21, 21);
    root->addWidget(info);
    for (QWidget* w : {static_cast<QWidget*>(lblCCOGInvestorID),
                       static_cast<QWidget*>(cmbCCOGInvestorID),
                       static_cast<QWidget*>(cbCCOGInvestorID)})
        w->setVisible(EnableCCOGInvestorID);

    gpOptions = new QGroupBox(QStringLiteral("Options"), this);
    gpOptions->setObjectName(QStringLiteral("gpOptions"));
    gpOptions->setMinimumHeight(260);
    auto box = [&](QCheckBox*& b, const char* name, const char* caption) {
        b = new QCheckBox(QString::fromLatin1(caption), gpOptions);
        b->setObjectName(QString::fromLatin1(name));
        b->resize(110, 17);
    };
    box(cbManual, "cbManual", "Manual");
    box(cbFAK, "cbFAK", "FAK");
    box(cbFOK, "cbFOK", "FOK");
    box(cbShortSell, "cbShortSell", "Short Sell");
    box(cbOddLot, "cbOddLot", "Odd Lot");
    box(cbMarketOrder, "cbMarketOrder", "Market Order");
    box(cbTimeToSent, "cbTimeToSent", "Time To Send");
    box(cbAON, "cbAON", "AON");
    box(FTradingSessionCheck, "FTradingSessionCheck", "");
    FTradingSessionCheck->resize(17, 17);
    FTradingSessionCombo = new QComboBox(gpOptions);
    FTradingSessionCombo->setObjectName(QStringLiteral("FTradingSessionCombo"));
    FTradingSessionCombo->resize(90, 21);
    box(cbAO, "cbAO", "AO");
    box(cbALO, "cbALO", "ALO");
    box(cbAHFT, "cbAHFT", "T+1");
    box(cbStop, "cbStop", "");
    cbStop->resize(17, 17);
    cmbStopOrdType = new QComboBox(gpOptions);
    cmbStopOrdType->setObjectName(QStringLiteral("cmbStopOrdType"));
    // These two entries serve only until the first stacking: ShowMarketOptions empties the list
    // and fills it, together with FStopTypeKeys, with the types that are allowed.
    cmbStopOrdType->addItems({rt::moduleText(QStringLiteral("Stop Limit")), rt::moduleText(QStringLiteral("Stop Market"))});
    cmbStopOrdType->resize(100, 21);
    lblValdrinStop = new QLabel(QStringLiteral("Valdrin Stop"), gpOptions);
    // The captions of the stop rows draw from their top, as the rows beside them expect.
    auto optionLabel = [&](QLabel*& l, const char* name, const char* caption) {
        l = new QLabel(QString::fromLatin1(caption), gpOptions);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The labels of the stop rows get a small fixed size here because PlaceStopRows later
        // reads the height of lblStopPrice to lay out the row.
        l->resize(60, 13);
        l->hide();
    };
    optionLabel(lblStopPrice, "lblStopPrice", "Stop Price");
    edtStopPrice = new TPriceEntryEdit(gpOptions);
    edtStopPrice->setObjectName(QStringLiteral("edtStopPrice"));
    edtStopPrice->resize(72, 21);
    optionLabel(lblTrgPercentB, "lblTrgPercentB", "B%");
    edtTrgPercentB = new QLineEdit(gpOptions);
    edtTrgPercentB->setObjectName(QStringLiteral("edtTrgPercentB"));
    edtTrgPercentB->resize(38, 21);
    optionLabel(lblTrgPercentS, "lblTrgPercentS", "S%");
    edtTrgPercentS = new QLineEdit(gpOptions);
    edtTrgPercentS->setObjectName(QStringLiteral("edtTrgPercentS"));
    edtTrgPercentS->resize(38, 21);
    box(cbEnhanced, "cbEnhanced", "Enhanced");
    box(cbGTC, "cbGTC", "");
    cbGTC->resize(17, 17);
    cmbGTC = new QComboBox(gpOptions);
    cmbGTC->setObjectName(QStringLiteral("cmbGTC"));
    cmbGTC->resize(110, 21);
    // Opened by cbGTCClick when the box beside it is ticked. The list has no meaning while the box
    // is off: conditionKey then returns an empty key.
    cmbGTC->setEnabled(false);
    DateTimePicker = new QDateEdit(gpOptions);
    DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
    DateTimePicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DateTimePicker->resize(100, 21);
    cmbIOWSLevel = new QComboBox(gpOptions);
    cmbIOWSLevel->setObjectName(QStringLiteral("cmbIOWSLevel"));
    // The text is translated with its placeholder and the number is put in afterwards, so one
    // translation serves all nine levels. The entry's index plus 1 is the level that BuildOrder
    // sends.
    for (int level = 1; level <= 9; ++level)
        cmbIOWSLevel->addItem(
            MarketViewSupport::caption("Level %s").replace(QLatin1String("%s"), QString::number(level)));
    cmbIOWSLevel->resize(60, 21);
    FMOLevelCombo = new QComboBox(gpOptions);
    FMOLevelCombo->setObjectName(QStringLiteral("FMOLevelCombo"));
    // The wording is part of the data path: BuildOrder cuts the first six characters off the
    // entry, so "Level 5" gives "5", and LoadOrderOptions finds an entry by the same text. A
    // translated or reworded prefix would break both.
    for (const QString& level : MOSRange)
        FMOLevelCombo->addItem(QStringLiteral("Level %1").arg(level.trimmed()));
    FMOLevelCombo->resize(110, 21);
    auto price = [&](TPriceEntryEdit*& e, const char* name) {
        e = new TPriceEntryEdit(gpOptions);
        e->setObjectName(QString::fromLatin1(name));
        e->resize(70, 21);
    };
    // Each edit of the trailing and the bull-and-bear rows has its caption over it.
    auto caption = [&](QLabel*& l, const char* name, const char* text) {
        l = new QLabel(QString::fromLatin1(text), gpOptions);
        l->setObjectName(QString::fromLatin1(name));
    };
    price(FTrailAmountEdit, "FTrailAmountEdit");
    price(FTrailOffsetEdit, "FTrailOffsetEdit");
    caption(FTrailAmountLabel, "FTrailAmountLabel", "Amount");
    caption(FTrailOffsetLabel, "FTrailOffsetLabel", "Offset");
    box(cbMarkToler, "cbMarkToler", "Mark Toler");
    price(edtMarkToler, "edtMarkToler");
    price(edtProfit, "edtProfit");
    price(edtLoss, "edtLoss");
    price(edtLossToler, "edtLossToler");
    caption(lblProfit, "lblProfit", "Profit");
    caption(lblLoss, "lblLoss", "Loss");
    caption(lblLossToler, "lblLossToler", "Delta");
    dtpTimeToSentDate = new QDateEdit(gpOptions);
    dtpTimeToSentDate->setObjectName(QStringLiteral("dtpTimeToSentDate"));
    dtpTimeToSentDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dtpTimeToSentDate->resize(100, 21);
    dtpTimeToSendTime = new QTimeEdit(gpOptions);
    dtpTimeToSendTime->setObjectName(QStringLiteral("dtpTimeToSendTime"));
    dtpTimeToSendTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dtpTimeToSendTime->resize(100, 21);
    // The box is only created here. ShowMarketOptions gives it a place in the left column if it is
    // not hidden, but does not decide itself whether the account offers it.
    box(FAggregatedCheck, "FAggregatedCheck", "Aggregated");
    box(FFractionalCheck, "FFractionalCheck", "");
    FFractionalCheck->resize(17, 17);
    FFractionalModeCombo = new QComboBox(gpOptions);
    FFractionalModeCombo->setObjectName(QStringLiteral("FFractionalModeCombo"));
    FFractionalModeCombo->addItems({QStringLiteral("Fractional Trade - Value"),
                                    QStringLiteral("Fractional Trade - Quantity")});
    FFractionalModeCombo->resize(180, 19);
    FFractionalModeCombo->setEnabled(false);
    FFractionalAmountEdit = new TQuantityEdit(gpOptions);
    FFractionalAmountEdit->setObjectName(QStringLiteral("FFractionalAmountEdit"));
    FFractionalAmountEdit->SetLotSize(1);
    // The step of the amount field comes from the settings. A text that is missing, unreadable,
    // zero or negative gives steps of 0.01.
    double step = 0;
    FFractionalAmountEdit->SetFractionIncrement(
        rt::TryStrToFloat(gtClientApp("FractionalTradeAmountInc").trimmed(), step) && step > 0
            ? step
            : 0.01);
    // Zero, which an absent setting also gives, switches off the minimum value check in
    // btnSubmitClick.
    FFractionalTradeMinValue =
        rt::StrToFloatDef(gtClientApp("FractionalTradeMinValue").trimmed(), 0);
    FFractionalAmountEdit->resize(100, 21);
    box(cOption, "cOption", "");
    cOption->resize(17, 17);
    // Only the direct children are hidden. The inner parts of the combos and date edits must not
    // be hidden on their own, since a child hidden explicitly stays hidden when its owner is shown
    // again.
    for (QWidget* w : gpOptions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->hide();
    root->addWidget(gpOptions, 1);
}

// Listens to toggled, which also fires when code sets the box, so a lock restored from a layout or
// set by UpdatePriceLock disables its field just as a click does.
void TKx2GlobalOrderEntryFrm::lockEdit(QCheckBox* box, QWidget* edit) {
    connect(box, &QCheckBox::toggled, this, [edit](bool on) { edit->setEnabled(!on); });
}

// The choice of signal matters here. Buttons and option boxes mostly use clicked, which setChecked
// does not raise, so code that ticks such a box must call its handler itself. The toggled,
// currentIndexChanged and textChanged handlers also run for changes made by code and have to cope
// with that.
void TKx2GlobalOrderEntryFrm::wireControls() {
    connect(btnBuy, &QPushButton::clicked, this, [this] {
        // Set only for the length of this handler, so that submitOnSide can tell a press on the
        // button from the keyboard action, which calls btnBuyClick directly.
        m_sideFromButton = true;
        btnBuyClick();
        m_sideFromButton = false;
    });
    connect(btnSell, &QPushButton::clicked, this, [this] {
        m_sideFromButton = true;
        btnSellClick();
        m_sideFromButton = false;
    });
    connect(btnSubmit, &QPushButton::clicked, this, &TKx2GlobalOrderEntryFrm::btnSubmitClick);
    connect(btnClear, &QPushButton::clicked, this, &TKx2GlobalOrderEntryFrm::btnClearClick);
    connect(btnRecall, &QPushButton::clicked, this, [this] {
        // Value 12000 of the selection holds the order to recall. If it is empty or holds another
        // type, the press does nothing.
        if (const auto* order = TGlobalSelection::GetInstance().GetPointerValue(12000).as<TzubOrder>())
            CopyOrder(*order);
    });
    connect(btnCustomInfo, &QPushButton::clicked, this, [this] {
        // The dialog starts from the ticket's present value. Both texts are checked before either
        // is stored, so a refusal leaves the earlier pair as it was; cancelling changes nothing
        // either.
        TCustomInfoReference dialog(this);
        dialog.ResetValue(FCustomInfoValue);
        if (TKx2OrderEntryControl::GetInstance().ShowModalDialog(dialog) == QDialog::Accepted) {
            // The texts travel inside the order's fields and name=value lists.
            const QString value = dialog.CustomInfoValue, ref = dialog.CustomInfoText;
            if (OrderEntryShared::HoldsFreeTextSeparator(value) ||
                OrderEntryShared::HoldsFreeTextSeparator(ref))
                return showMessage(QStringLiteral("Custom information invalid."));
            FCustomInfoValue = value;
            FCustomInfoRef = ref;
        }
    });
    lockEdit(cbAcct, edtAcct);
    lockEdit(cbSymbol, edtSymbol);
    lockEdit(cbPrice, edtPrice);
    // A fractional order by value works its quantity out from the amount.
    connect(cbQty, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking the quantity lock must not open a quantity that SyncFractional works out from
        // the amount. In change mode the quantity is the order's own and this rule does not apply.
        const bool byValue = !FChangeMode && FFractionalCheck->isChecked() &&
                             !FFractionalCheck->isHidden() &&
                             FFractionalModeCombo->currentIndex() == 0;
        edtQty->setEnabled(!on && !byValue);
    });
    lockEdit(cbRefID, edtRefID);
    lockEdit(cbRoute, cmbRoute);
    lockEdit(cbMkt, cmbMkt);
    lockEdit(cbCCOGInvestorID, cmbCCOGInvestorID);
    // Reserving a part keeps the order's own quantity in the field it cannot be typed into.
    connect(cbResQty, &QCheckBox::toggled, this, [this](bool on) {
        // The enabled states are set first because the lines below ask the fields for them.
        // Ticking shows the quantity of FOrder again, so text typed but not yet built into the
        // order is replaced; unticking sets the reserved part to zero.
        edtResQty->setEnabled(on);
        edtQty->setEnabled(!on);
        if (!edtQty->isEnabled() && FOrder)
            showQuantity(FOrder->qty);
        if (!edtResQty->isEnabled())
            edtResQty->SetValue(0);
    });
    connect(FBCANUpdateCheck, &QCheckBox::toggled, this, [this](bool on) {
        FBCANEdit->setEnabled(on);
        if (!on)
            FBCANEdit->clear();
    });
    connect(cmbMkt, &QComboBox::currentIndexChanged, this, [this] {
        // Code that moves the list quietly sets m_applyingMarket around it and returns here. What
        // passes is the user's choice, or a change LoadSymbol makes on purpose; FMarketChanging
        // then makes ApplySelectedMarket clear the ticket for the new market.
        if (m_applyingMarket)
            return;
        FMarketChanging = true;
        cmbMktChange();
    });
    // Exclusive pairs and triples: checking one clears the others that the user can see.
    auto exclusive = [this](QCheckBox* box, QList<QCheckBox*> others) {
        // Runs on clicks only, so code can tick one of these boxes without clearing its partners.
        // A partner that is disabled keeps its tick.
        connect(box, &QCheckBox::clicked, this, [this, others](bool on) {
            if (on)
                for (QCheckBox* other : others)
                    if (!other->isHidden() && other->isEnabled())
                        other->setChecked(false);
            // Unticking the partners with setChecked does not run their own click handlers, so the
            // price lock and the session are worked out again here, once all the ticks are final.
            UpdatePriceLock();
            UpdateSessionEnabled();
        });
    };
    exclusive(cbAO, {cbALO});
    exclusive(cbALO, {cbAO});
    exclusive(cbFAK, {cbFOK, cbAON});
    exclusive(cbFOK, {cbFAK, cbAON});
    exclusive(cbAON, {cbFAK, cbFOK});
    for (QCheckBox* b : {cbMarketOrder, cbEnhanced})
        connect(b, &QCheckBox::clicked, this, [this] {
            UpdatePriceLock();
            UpdateSessionEnabled();
        });
    connect(cbStop, &QCheckBox::clicked, this, &TKx2GlobalOrderEntryFrm::cbStopClick);
    connect(cmbStopOrdType, &QComboBox::currentIndexChanged, this,
            &TKx2GlobalOrderEntryFrm::UpdatePriceLock);
    connect(cbGTC, &QCheckBox::clicked, this, &TKx2GlobalOrderEntryFrm::cbGTCClick);
    connect(cmbGTC, &QComboBox::currentIndexChanged, this,
            &TKx2GlobalOrderEntryFrm::cmbGTCSelectOnChange);
    connect(cbTimeToSent, &QCheckBox::clicked, this, &TKx2GlobalOrderEntryFrm::cbTimeToSentClick);
    connect(cbMarkToler, &QCheckBox::clicked, this, [this](bool on) {
        // With a tolerance the price is worked out from the market when the orders are built, see
        // BuildBullBearOrders, so the typed price is set to zero and locked.
        if (on) {
            edtPrice->SetValue(0);
            cbPrice->setChecked(true);
        } else {
            // A ticked market order needs the price lock for itself, so the lock then stays in
            // place when the tolerance is switched off.
            if (!cbMarketOrder->isChecked())
                cbPrice->setChecked(false);
            edtMarkToler->SetValue(0);
        }
        // The lock box disables the price only when its tick changes. These lines set the final
        // states outright, also when the box was already ticked before.
        edtPrice->setEnabled(!on && !cbPrice->isChecked());
        cbPrice->setEnabled(!on && !cbMarketOrder->isChecked());
        edtMarkToler->setEnabled(on);
        UpdateSessionEnabled();
    });
    connect(FTradingSessionCheck, &QCheckBox::clicked, this, [this](bool on) {
        FTradingSessionCombo->setEnabled(on && !cOption->isChecked());
        // Unticked, the ticket must not keep a session id from before, since BuildOrder turns
        // FSessionID into an order flag. A ticked box takes the key at the list's present index.
        if (!on) {
            FSessionID.clear();
            FTradingSessionCombo->setCurrentIndex(FTradingSessionCombo->count() ? 0 : -1);
        } else if (FTradingSessionCombo->currentIndex() >= 0) {
            FSessionID = FSessionKeys.value(FTradingSessionCombo->currentIndex());
        }
    });
    connect(FTradingSessionCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Moving the list while the box is off leaves FSessionID alone. An index outside the keys,
        // such as -1 of an emptied list, gives an empty text.
        if (FTradingSessionCheck->isChecked())
            FSessionID = FSessionKeys.value(index);
    });
    connect(FFractionalCheck, &QCheckBox::clicked, this,
            &TKx2GlobalOrderEntryFrm::cbFractionalClick);
    connect(FFractionalModeCombo, &QComboBox::currentIndexChanged, this,
            &TKx2GlobalOrderEntryFrm::FractionalModeChange);
    connect(FFractionalAmountEdit, &QLineEdit::textEdited, this,
            &TKx2GlobalOrderEntryFrm::SyncFractional);
    connect(edtQty, &QLineEdit::textChanged, this, [this](const QString& text) {
        UpdateQtyLabels();
        // In quantity mode a new quantity changes the amount. In value mode SyncFractional itself
        // writes the quantity, and reacting to that would go round in a circle. The amount field
        // listens to textEdited for the same reason: only typing counts there.
        if (FFractionalModeCombo->currentIndex() == 1)
            SyncFractional();
        // Decimals of a fractional quantity are left as typed; only whole quantities are put into
        // the common format.
        if (!edtQty->Rules().SupportFraction)
            OrderEntryShared::FormatQuantityText(edtQty, text);
    });
    connect(edtResQty, &QLineEdit::textChanged, this, [this](const QString& text) {
        OrderEntryShared::FormatQuantityText(edtResQty, text);
    });
    connect(edtPrice, &QLineEdit::textChanged, this, [this] {
        // The stop-limit servers stop at the limit price itself.
        if (MOStopLimit && !edtStopPrice->isHidden())
            edtStopPrice->SetValue(edtPrice->GetValueWithoutWarn());
        UpdateQtyLabels();
        // Any change of the price text cancels a copied bid or ask that still waits for the
        // symbol's data, so SymbolInfoLoaded does not write over a newer price.
        FPriceCopied = 0;
        UpdateProfitLossBase();
        SyncFractional();
    });
    // Typing marks the symbol as the user's own. Only then does CheckMarketSymbolMismatch warn;
    // SymbolInfoLoaded takes the mark away again once the data has been handled.
    connect(edtSymbol->lineEdit(), &QLineEdit::textEdited, this, [this] { m_symbolTyped = true; });
    connect(edtSymbol->lineEdit(), &QLineEdit::editingFinished, this,
            &TKx2GlobalOrderEntryFrm::edtSymbolExit);
    connect(edtAcct, &QLineEdit::editingFinished, this, &TKx2GlobalOrderEntryFrm::edtAcctExit);
    // A good-till date lies between today and the furthest day allowed; a time to send is
    // not sent for a day gone.
    connect(DateTimePicker, &QDateEdit::editingFinished, this, [this] {
        // Corrected when the field is left, not at each key, so a date can be typed through values
        // that lie outside the range for a moment. BuildOrder clamps once more, as the day may
        // have turned meanwhile.
        DateTimePicker->setDate(
            OrderEntryShared::ClampGoodTillDate(DateTimePicker->date(), today(), GTDDateAmountLimit));
    });
    connect(dtpTimeToSentDate, &QDateEdit::editingFinished, this, [this] {
        if (dtpTimeToSentDate->date() < today())
            dtpTimeToSentDate->setDate(today());
    });
    // A symbol picked from the history is taken as a typed one.
    connect(edtSymbol, &QComboBox::textActivated, this, [this](const QString& text) {
        SetSymbol(text.trimmed());
    });
    // A new stop price moves the limit by the pressed side's trigger percentage: once the
    // stop is entered, so that typing it neither asks nor takes the focus away.
    connect(edtStopPrice, &QLineEdit::editingFinished, this, [this] {
        // Without a pressed side there is no percentage to choose. A stop price smaller than 1e-12
        // counts as zero, so leaving an empty stop field does not bring up the question for a stop
        // price.
        if (FSide != 0 && std::fabs(edtStopPrice->GetValueWithoutWarn()) >= 1e-12)
            ApplyTriggerPercent(FSide);
    });
    // Shares held under another investor id are not the position's to sell.
    connect(cmbCCOGInvestorID, &QComboBox::currentIndexChanged, this,
            &TKx2GlobalOrderEntryFrm::UpdateQtyLabels);
    // The percentage edits take whole numbers only.
    for (QLineEdit* e : {edtTrgPercentB, edtTrgPercentS})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), e));
    // The side is marked through the buttons and FSide alone. btnBuyClick is not called, so
    // leaving this field cannot place an order even where the side buttons submit at once.
    connect(edtTrgPercentB, &QLineEdit::editingFinished, this, [this] {
        if (!edtTrgPercentB->text().trimmed().isEmpty() && ApplyTriggerPercent(1))
            btnBuy->setChecked(true), btnSell->setChecked(false), FSide = 1;
    });
    connect(edtTrgPercentS, &QLineEdit::editingFinished, this, [this] {
        if (!edtTrgPercentS->text().trimmed().isEmpty() && ApplyTriggerPercent(2))
            btnSell->setChecked(true), btnBuy->setChecked(false), FSide = 2;
    });
    connect(cOption, &QCheckBox::clicked, this, &TKx2GlobalOrderEntryFrm::cOptionClick);
}

// A ticked cOption freezes the options as they are: the controls are disabled but keep their
// ticks, and btnClearClick leaves them alone. Unticked, each control opens only as far as its own
// rule allows, since enable joins the two conditions.
void TKx2GlobalOrderEntryFrm::cOptionClick() {
    const bool free = !cOption->isChecked();
    const auto enable = [free](QWidget* w, bool rule) { w->setEnabled(free && rule); };
    // When freed, these eight boxes go back to what the user is entitled to, which plain enabling
    // would ignore. When frozen they are all disabled.
    if (free)
        enableOptionsByEntitlement();
    else
        for (QCheckBox* b : {cbManual, cbFAK, cbFOK, cbShortSell, cbOddLot, cbAO, cbALO, cbEnhanced})
            b->setEnabled(false);
    enable(cbMarketOrder, gtEntitled("OEMarketOrder"));
    enable(cbTimeToSent, gtEntitled("OETimeToSend"));
    enable(cbAON, gtEntitled("OEAON"));
    enable(cbStop, gtEntitled("OEStopL") || gtEntitled("OEStopM"));
    const bool stop = cbStop->isChecked();
    enable(cmbStopOrdType, stop);
    // The stop-limit servers outside the market list mode take the limit price as the stop, and
    // the price handler writes it into this field, so it stays closed to typing there.
    enable(edtStopPrice, stop && (FGlobalMarketMode || !MOStopLimit));
    enable(edtTrgPercentB, stop);
    enable(edtTrgPercentS, stop);
    enable(cbMarkToler, true);
    enable(edtMarkToler, cbMarkToler->isChecked());
    const bool gtc = cbGTC->isChecked(), session = FTradingSessionCheck->isChecked(),
               fractional = FFractionalCheck->isChecked();
    // Condition types, sessions and fractional trading exclude one another. Each of the three is
    // opened only while the others that would forbid it are off.
    enable(cbGTC, FConditionTypesEnabled && !fractional);
    enable(cmbGTC, gtc);
    enable(cbAHFT, !gtc);
    enable(FTradingSessionCheck, !gtc && !fractional);
    enable(FTradingSessionCombo, !gtc && session);
    enable(FAggregatedCheck, !gtc);
    enable(FFractionalCheck, !gtc && !session);
    enable(FFractionalModeCombo, !gtc && !session && fractional);
    enable(FFractionalAmountEdit,
           FFractionalModeCombo->isEnabled() && FFractionalModeCombo->currentIndex() == 0);
    for (QWidget* w : {static_cast<QWidget*>(edtProfit), static_cast<QWidget*>(edtLoss),
                       static_cast<QWidget*>(edtLossToler), static_cast<QWidget*>(cmbIOWSLevel),
                       static_cast<QWidget*>(FMOLevelCombo), static_cast<QWidget*>(FTrailAmountEdit),
                       static_cast<QWidget*>(FTrailOffsetEdit)})
        w->setEnabled(free);
    // Unlocked, the options that exclude a session take it away again.
    if (free)
        UpdateSessionEnabled();
}

// Manual depends on a setting, the other seven on entitlements. Neither cOption nor change mode is
// looked at here, so callers ask about those first.
void TKx2GlobalOrderEntryFrm::enableOptionsByEntitlement() {
    cbManual->setEnabled(!gtYes(gtClientApp("DisableManualOrder")));
    cbFAK->setEnabled(gtEntitled("OEFAK"));
    cbFOK->setEnabled(gtEntitled("OEFOK"));
    cbShortSell->setEnabled(gtEntitled("OEShortS"));
    cbOddLot->setEnabled(gtEntitled("OEOddLot"));
    cbAO->setEnabled(gtEntitled("OEAO"));
    cbALO->setEnabled(gtEntitled("OEALO"));
    cbEnhanced->setEnabled(gtEntitled("OEEnhanced"));
}

// --- keyboard actions ---

void TKx2GlobalOrderEntryFrm::buildActions() {
    // The key goes through click, so the same handlers run as for the mouse. An option the market
    // hides or a rule has disabled cannot be switched on by its shortcut.
    auto toggle = [](QCheckBox* box) {
        if (!box->isHidden() && box->isEnabled())
            box->click();
    };
    // Tested with isVisible, which is also false while a parent is hidden: focus sent to a ticket
    // that is not on screen would serve nothing.
    auto focus = [](QWidget* w) {
        if (w->isVisible() && w->isEnabled())
            w->setFocus();
    };
    auto shortcut = [this](const char* name) {
        return [this, name] { ExecuteShortCutAction(QString::fromLatin1(name)); };
    };
    // The name is the action's identity and its caption. A row whose function is null still gets
    // an action, which then has no OnExecute from here.
    struct Row {
        const char *name, *hint;
        std::function<void()> run;
    };
    // The buy and sell keys call the side handlers directly, leaving m_sideFromButton false, so
    // submitOnSide places an order for them only with the shortcut setting. The lock keys click
    // the boxes without asking whether they are shown.
    std::vector<Row> actions = {
        {"KeyAO", "set AO Order", [this, toggle] { toggle(cbAO); }},
        {"keyBuy", "Press buy button", [this] { btnBuyClick(); }},
        {"keySell", "Press sell button", [this] { btnSellClick(); }},
        {"KeyBuyBestBid", "Copy bid price and focus Quantity", shortcut("KeyBuyBestBid")},
        {"KeyBuyQueue", "Copy Bid Price and focus Quantity", shortcut("KeyBuyQueue")},
        {"KeyBuyTran", "Copy offer price and focus Quantity", shortcut("KeyBuyTran")},
        {"KeySellBestAsk", "Copy offer price and focus Quantity", shortcut("KeySellBestAsk")},
        {"KeySellQueue", "Copy offer price and focus Quantity", shortcut("KeySellQueue")},
        {"KeySellTran", "Copy Bid Price and focus Quantity", shortcut("KeySellTran")},
        {"KeyCallMaxQty", "most lots user can buy", shortcut("KeyCallMaxQty")},
        {"KeyClearOrderEntry", "Clear Order Entry", [this] { btnClearClick(); }},
        {"KeyCopyPosition", "Copy Position to Qty", shortcut("KeyCopyPosition")},
        {"KeyOddLot", "Set OddLot Order", [this, toggle] { toggle(cbOddLot); }},
        {"KeySellAllPosition", "Sell All Position", shortcut("KeySellAllPosition")},
        {"KeySubmit", "Submit Order", [this] { btnSubmitClick(); }},
        {"KeyAcEntry", "Focus Account Entry", [this, focus] { focus(edtAcct); }},
        {"KeyOrderEntry", "Focus symbol entry", [this, focus] { focus(edtSymbol); }},
        {"KeyLockAccount", "Lock Account", [this] { cbAcct->click(); }},
        {"KeyLockSymbol", "Lock Symbol", [this] { cbSymbol->click(); }},
        {"keyLockQty", "Lock Qty", [this] { cbQty->click(); }},
        {"KeySplitQtyByPerc", "Split Qty By Percentage", shortcut("KeySplitQtyByPerc")},
        {"keyAOBuy", "AO Buy", shortcut("keyAOBuy")},
        {"keyAOSell", "AO Sell", shortcut("keyAOSell")},
        {"KeyQuoteRequest", "Quote request(HKFE)", nullptr},
        {"KeyNext", "", nullptr},
        {"KeyPrev", "", nullptr},
    };
    // The shortcut lambdas keep only the pointer to the name. That holds because string literals
    // live as long as the program; a name built at run time could not be passed this way.
    static const char* const kQtyKeys[] = {"keyQty1", "keyQty2", "keyQty3", "keyQty4", "keyQty5",
                                           "keyQty6", "keyQty7", "keyQty8", "keyQty9", "keyQty10"};
    for (const char* name : kQtyKeys)
        actions.push_back({name, "", shortcut(name)});
    for (const auto& a : actions) {
        auto* action = new rt::TAction(this, QString::fromLatin1(a.name));
        action->SetCaption(QString::fromLatin1(a.name));
        action->setToolTip(QString::fromLatin1(a.hint));
        if (a.run)
            action->OnExecute = [this, run = a.run](rt::TAction*) {
                // A new key press drops a copied price still waiting for data before its own work
                // starts; a price shortcut can then set up a new wait in the same press.
                FPriceCopied = 0;
                run();
            };
        m_actions << action;
    }
}

// Finds by exact name, case included: "keyBuy" and "KeyBuy" differ, and the table above uses both
// styles. An unknown name gives null.
rt::TAction* TKx2GlobalOrderEntryFrm::Action(const QString& name) const {
    for (rt::TAction* a : m_actions)
        if (a->Name() == name)
            return a;
    return nullptr;
}

// --- markets and options ---

void TKx2GlobalOrderEntryFrm::LoadMarketOptions() {
    if (!FGlobalMarketMode)
        return;
    TMktOptionList* list = TMktOptionList::GetInstance();
    if (!list)
        return;
    // The markets already known are added first and later ones come through the listener.
    // AddMarketOption skips a name it has, so a market announced again makes no second entry.
    for (int i = 0; i < list->Count(); ++i)
        AddMarketOption(list->At(i));
    m_handles.push_back(list->AddOptionListener(
        [this](TObjectRef event, TObjectRef) {
            if (auto* option = event.as<TMktOption>())
                AddMarketOption(option);
        },
        this));
}

// Adds a market and decides whether to switch to it: a default market while the market is not
// locked, or the market a saved layout asked for, or simply the first one to arrive. A null
// option, an empty name and a known name are ignored.
void TKx2GlobalOrderEntryFrm::AddMarketOption(TMktOption* option) {
    if (!option || option->MarketName.isEmpty() || cmbMkt->findText(option->MarketName) >= 0)
        return;
    // Adding the first entry to an empty list selects it and raises the change signal. The flag
    // keeps that from being taken for a market change that would clear the ticket.
    m_applyingMarket = true;
    cmbMkt->addItem(option->MarketName);
    m_applyingMarket = false;
    FitMarketBox();
    if (option->IsDefault() && !cbMkt->isChecked()) {
        // Remembered for btnClearClick, which returns to this market. The index stays right
        // because this method only appends entries.
        m_defaultMarketIndex = cmbMkt->count() - 1;
        m_applyingMarket = true;
        cmbMkt->setCurrentIndex(m_defaultMarketIndex);
        m_applyingMarket = false;
        cmbMktChange();
    } else if (option->MarketName == m_layoutMarket && cbMkt->isChecked()) {
        // A layout may be restored before its market is known. The name was kept in m_layoutMarket
        // by SetLayoutData, and the locked box now moves to the market as it arrives.
        m_applyingMarket = true;
        cmbMkt->setCurrentIndex(cmbMkt->count() - 1);
        m_applyingMarket = false;
        cmbMktChange();
    } else if (cmbMkt->count() == 1) {
        // The first market is already selected by the list itself, so only its options need to be
        // applied, in place of the start-up set that shows without a market.
        cmbMktChange();
    }
}

// The box is as wide as its longest market name but not narrower than the other entries.
// Rearranging is left out when the width stays the same, since this runs for each market that
// arrives.
void TKx2GlobalOrderEntryFrm::FitMarketBox() {
    const int width = std::max(m_entryWidth, cmbMkt->sizeHint().width());
    if (width == cmbMkt->width())
        return;
    cmbMkt->setFixedWidth(width);
    ArrangeControls(m_showResQty);
}

// Null without the market list, without the mode, or when the shown name is not in the list, so
// callers have to test the result.
TMktOption* TKx2GlobalOrderEntryFrm::SelectedMarket() const {
    TMktOptionList* list = TMktOptionList::GetInstance();
    return list && FGlobalMarketMode ? list->FindByName(cmbMkt->currentText()) : nullptr;
}

// ApplySelectedMarket reads FMarketChanging to choose how much to clear, so the flag is lowered
// only after it has returned.
void TKx2GlobalOrderEntryFrm::cmbMktChange() {
    ApplySelectedMarket();
    FMarketChanging = false;
}

// Shows the options of the selected market and then clears as much as the cause of the change
// demands: hidden ticks only for a live order, the ticket after a chosen market, the options after
// a market that followed its symbol.
void TKx2GlobalOrderEntryFrm::ApplySelectedMarket() {
    TMktOption* option = SelectedMarket();
    if (!option)
        return;
    m_marketExchange = option->Exchange;
    FOrder->exchange = option->Exchange;
    // From now on the condition list is also filtered by the market's flags; until a market was
    // applied the entitlements alone decided.
    m_marketConditionTypes = true;
    ShowMarketOptions(option->Flags40, option->Flags489, option->Flags490, option->Flags491,
                      option->Flags492, option->ShortSell);
    if (FChangeMode) {
        // A live order keeps its data when the market is applied. Only boxes the market does not
        // show lose their ticks, and cOption is spared although it may be hidden.
        for (QCheckBox* b : gpOptions->findChildren<QCheckBox*>())
            if (b->isHidden() && b != cOption)
                b->setChecked(false);
    } else if (FMarketChanging) {
        // With FMarketChanging still set, the clear does not go back to the default market, which
        // would undo the choice just made. ClearOptions follows by itself because btnClearClick
        // leaves the options alone while cOption is ticked.
        btnClearClick();
        ClearOptions();
        // A BCAN typed for the market left behind does not outlive it.
        FBCANUpdateCheck->setChecked(false);
        FBCANEdit->clear();
        for (QWidget* w : {static_cast<QWidget*>(m_bcanUpdateLabel),
                           static_cast<QWidget*>(FBCANEdit),
                           static_cast<QWidget*>(FBCANUpdateCheck)})
            if (w)
                w->hide();
    } else if (m_marketAutoChanged) {
        // The symbol brought this market along, so symbol, account, price and quantity stay and
        // only the options of the former market go.
        ClearOptions();
        m_marketAutoChanged = false;
    }
    UpdateFractionalVisibility();
}

// Stacks the option rows in two columns, giving room only to those the flags and entitlements
// allow. Both columns start at 20 and a plain row takes 20: with Manual and FAK shown and FOK not,
// they stand at 20 and 40 and the next row at 60.
void TKx2GlobalOrderEntryFrm::ShowMarketOptions(quint32 f40, quint32 f489, quint32 f490,
                                                quint32 f491, quint32 f492, int shortSell) {
    const quint32 flags[5] = {f40, f489, f490, f491, f492};
    // The words are kept so that RestackOptions can lay the same market out again after a change
    // of font size, stop rows or condition types.
    std::copy(std::begin(flags), std::end(flags), m_optionFlags);
    m_optionShortSell = shortSell;
    m_optionsStacked = true;
    bool any = false;
    // Moves the running top only when the row is shown, so hidden options leave no gap. The note
    // in any decides at the end whether the option group is shown at all.
    auto show = [&](QCheckBox* b, bool on, int left, int& top) {
        b->setVisible(on);
        if (on) {
            gtPlaceRow(b, left, top);
            top += 20;
            any = true;
        }
    };
    int left = 20;
    show(cbManual, f40 & OrderFlags::Manual, 3, left);
    show(cbFAK, f40 & OrderFlags::FAK, 3, left);
    show(cbFOK, f40 & OrderFlags::FOK, 3, left);
    show(cbShortSell, shortSell == 1, 3, left);
    show(cbOddLot, f492 & 0x04u, 3, left);
    show(cbMarketOrder, (f492 & 0x01u) && gtEntitled("OEMarketOrder"), 3, left);
    show(cbTimeToSent, (f489 & OrderFlags::ConditionText) && gtEntitled("OETimeToSend"), 3, left);
    // The pickers belong to the box and must go with it. A ticked box that is still offered keeps
    // them below it.
    if (cbTimeToSent->isHidden()) {
        dtpTimeToSentDate->hide();
        dtpTimeToSendTime->hide();
    } else if (cbTimeToSent->isChecked()) {
        // A new market starts the time to send anew; a new font size only moves its pickers.
        m_restacking ? PlaceTimeToSendPickers() : cbTimeToSentClick();
        // Room for two picker rows of 23, the distance PlaceTimeToSendPickers uses between date
        // and time. It is taken also when the date picker is hidden.
        left += 46;
    }
    // The low five bits are compared as one number, not tested as single flags: the row shows only
    // when together they make 4.
    show(cbAON, (f490 & 0x1Fu) == 4u, 3, left);
    // Sessions in the order of the day.
    const bool pre = gtEntitled("OEPreMarket"), post = gtEntitled("OEPostMarket");
    // FSessionKeys runs parallel to the list, with the same index in both. Each key is appended
    // before its entry, because adding the first entry selects it and the index handler may read
    // the key at once.
    FSessionKeys.clear();
    m_applyingMarket = true;
    FTradingSessionCombo->clear();
    if ((f491 & kGtPreMarket) && pre)
        FSessionKeys << QStringLiteral("PreMarket"), FTradingSessionCombo->addItem(QStringLiteral("Pre-Market"));
    if ((f491 & kGtPostMarket) && post)
        FSessionKeys << QStringLiteral("PostMarket"), FTradingSessionCombo->addItem(QStringLiteral("Post-Market"));
    // The full session covers the early and the late one, so it asks for both entitlements as well
    // as the market's own flag.
    if ((f491 & kGtFullSession) && pre && post)
        FSessionKeys << QStringLiteral("FullSession"), FTradingSessionCombo->addItem(QStringLiteral("Full Session"));
    const int sessionIndex = FSessionKeys.indexOf(FSessionID);
    FTradingSessionCombo->setCurrentIndex(FSessionKeys.isEmpty() ? -1 : std::max<int>(0, int(sessionIndex)));
    m_applyingMarket = false;
    // With the market list the market's flags decide. Without it the start-up flags have all
    // sessions set, so m_usSessions must first confirm a US symbol.
    const bool sessions = !FSessionKeys.isEmpty() && (FGlobalMarketMode || m_usSessions);
    FTradingSessionCheck->setVisible(sessions);
    FTradingSessionCombo->setVisible(sessions);
    if (sessions) {
        gtPlaceRow(FTradingSessionCheck, 3, left + 2);
        gtPlaceRow(FTradingSessionCombo, 20, left);
        left += 24;
        any = true;
    }
    FTradingSessionCombo->setEnabled(FTradingSessionCheck->isChecked() && !cOption->isChecked());
    // The account's aggregated-order box, where the account offers it.
    if (!FAggregatedCheck->isHidden()) {
        gtPlaceRow(FAggregatedCheck, 3, left);
        left += 20;
    }

    // The second column counts its own top, so that its rows do not depend on how many the first
    // one shows.
    int right = 20;
    // The second column starts where the font size puts it.
    const int second = m_secondLeft;
    show(cbAO, f40 & OrderFlags::Auction, second, right);
    show(cbALO, (f40 & OrderFlags::Auction) && gtEntitled("OEALO"), second, right);
    const bool stopLimit = gtEntitled("OEStopL") && (f40 & OrderFlags::StopLimit);
    const bool stopMarket = gtEntitled("OEStopM") && (f40 & OrderFlags::KindStopMarket);
    m_stopLimitAllowed = stopLimit;
    m_stopMarketAllowed = stopMarket;
    {
        // The chosen stop type is noted as a key before the list is emptied, because its index may
        // change with what the new market allows. The type is chosen again if still offered,
        // otherwise the first one.
        const QString kept = StopTypeKey();
        // Refilling would raise an index change for each step, and each would run UpdatePriceLock
        // on a list that is only half filled.
        const QSignalBlocker block(cmbStopOrdType);
        cmbStopOrdType->clear();
        FStopTypeKeys.clear();
        if (stopLimit)
            FStopTypeKeys << QStringLiteral("STOPLIMIT"), cmbStopOrdType->addItem(rt::moduleText(QStringLiteral("Stop Limit")));
        if (stopMarket)
            FStopTypeKeys << QStringLiteral("STOPMKT"), cmbStopOrdType->addItem(rt::moduleText(QStringLiteral("Stop Market")));
        cmbStopOrdType->setCurrentIndex(FStopTypeKeys.isEmpty() ? -1 : std::max(0, int(FStopTypeKeys.indexOf(kept))));
    }
    cbStop->setVisible(stopLimit || stopMarket);
    cmbStopOrdType->setVisible(false);
    lblValdrinStop->setVisible(false);
    if (stopLimit || stopMarket) {
        // The stop box has no caption of its own: the type list or "Valdrin Stop" beside it
        // names it.
        gtPlaceRow(cbStop, second, right);
        // With stop market allowed the list names the type, even if it is the only one. With stop
        // limit alone the plain label stands in the list's place.
        if (stopMarket)
            gtPlaceRow(cmbStopOrdType, second + 17, right - 2);
        else
            gtPlaceRow(lblValdrinStop, second + 17, right);
        // PlaceStopRows returns where the column goes on below its rows.
        right = PlaceStopRows(right);
        any = true;
    } else {
        // Called without any stop type just to hide the price and percent rows; the place it
        // returns is not used, so the column keeps its top.
        PlaceStopRows(right);
    }
    show(cbEnhanced, f40 & OrderFlags::EnhancedLimit, second, right);

    fillConditionTypes(f40, f489, f490);
    // The condition list closes the second column, its box at the column's left.
    FitConditionDropDown();
    const bool conditions = cmbGTC->count() > 0;
    cbGTC->setVisible(conditions);
    cmbGTC->setVisible(conditions);
    if (conditions) {
        // The list is placed first and the box centred on it: a list 21 high and a box 17 high put
        // the box 2 lower than the list. The difference is kept from going negative for a very low
        // list.
        gtPlaceRow(cmbGTC, second + 17, right + 3);
        gtPlaceRow(cbGTC, second,
                   cmbGTC->y() + std::max(0, (cmbGTC->height() - cbGTC->height()) / 2));
        right = cmbGTC->y() + cmbGTC->height() + 3;
        any = true;
    }
    // The fractional row under both columns: these are its places while nothing of the
    // condition rows reaches down to it.
    m_fractionalHome = std::max(left, right);
    // Must come after m_fractionalHome is set, since placing the condition rows ends with placing
    // the fractional row from it.
    PlaceConditionRows();
    UpdateFractionalVisibility();
    if (!FFractionalCheck->isHidden())
        any = true;
    // Hidden rows give up their ticks, so that nothing unseen reaches the order.
    for (QCheckBox* b : {cbManual, cbFAK, cbFOK, cbShortSell, cbOddLot, cbMarketOrder, cbAON,
                         cbAO, cbALO, cbEnhanced})
        if (b->isHidden())
            b->setChecked(false);
    // Without a single option to offer, the whole group goes away, frame and title included.
    gpOptions->setVisible(any);
    ArrangeControls(m_showResQty);
}

// Refills the condition list and FOrderTypeKeys side by side, so an index means the same type in
// both. A type needs the user's entitlement or one granted for this order, and once a market has
// been applied, the market's flags too.
void TKx2GlobalOrderEntryFrm::fillConditionTypes(quint32 f40, quint32 f489, quint32 f490) {
    const QString kept = conditionKey();
    m_applyingMarket = true;
    cmbGTC->clear();
    FOrderTypeKeys.clear();
    for (const GlobalConditionType& type : kGlobalConditionTypes) {
        const QString key = QString::fromLatin1(type.key);
        const bool held = gtEntitled(type.entitlement) ||
                          FWidenedEntitlements.contains(QLatin1String(type.entitlement));
        // The market test is left out while m_marketConditionTypes is false, as at the start and
        // after SetConditionTypesEnabled. IOWS and the bull and bear type can appear only then.
        if (!FConditionTypesEnabled || !held ||
            (m_marketConditionTypes && !gtMarketAllows(key, f40, f489, f490)))
            continue;
        FOrderTypeKeys << key;
        cmbGTC->addItem(MarketViewSupport::caption(type.caption));
    }
    // The type chosen before is found by its key. If it is gone, or nothing was chosen, the search
    // gives -1 and the first entry is taken; an empty list goes to -1 below.
    cmbGTC->setCurrentIndex(std::max(0, int(FOrderTypeKeys.indexOf(kept))));
    if (FOrderTypeKeys.isEmpty())
        cmbGTC->setCurrentIndex(-1);
    m_applyingMarket = false;
    // A tick without any type to stand for is taken away, and the click handler is called by hand
    // to put away the rows of the former type.
    if (FOrderTypeKeys.isEmpty() && cbGTC->isChecked()) {
        cbGTC->setChecked(false);
        cbGTCClick();
    }
}

void TKx2GlobalOrderEntryFrm::FitConditionDropDown() {
    // The list's items in the entry size's font, the list as wide as its widest item. Each
    // change restyles the list: only what differs is set.
    QAbstractItemView* list = cmbGTC->view();
    QFont font = list->font();
    // A size code outside these four leaves the list's own font as it is. The comparison ignores
    // case, so "xl" works like "XL".
    static const std::pair<const char*, int> sizes[] = {{"S", 7}, {"M", 10}, {"L", 13}, {"XL", 16}};
    for (const auto& [code, points] : sizes)
        if (EntryFontSize.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            font.setPointSize(points);
    if (font != list->font())
        list->setFont(font);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (int i = 0; i < cmbGTC->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(cmbGTC->itemText(i)));
    // The list's frame and scroll bar beside the text.
    widest += 2 * metrics.averageCharWidth() + cmbGTC->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // If the widest text fits into the box the minimum is zero, which also takes back a larger
    // width left by an earlier, longer list.
    const int minimum = widest > cmbGTC->width() ? widest : 0;
    if (minimum != list->minimumWidth())
        list->setMinimumWidth(minimum);
}

void TKx2GlobalOrderEntryFrm::SetConditionTypesEnabled(bool enable) {
    // The list by the entitlements alone, until a market is shown again.
    FConditionTypesEnabled = enable;
    // Dropping the market filter must come before the restacking, because fillConditionTypes reads
    // it there.
    m_marketConditionTypes = false;
    RestackOptions();
}

// The types that keep an order alive past the day. BuildOrder gives all three the good-till flag,
// and the option filter treats them alike.
bool TKx2GlobalOrderEntryFrm::IsValidityKey(const QString& key) {
    return key == QLatin1String("GTC") || key == QLatin1String("GTW") || key == QLatin1String("GTD");
}

bool TKx2GlobalOrderEntryFrm::IsMarketAlgorithmKey(const QString& key) {
    return key == QLatin1String("MOSpread") || key == QLatin1String("MOAggressive") ||
           key == QLatin1String("Trailing stop limit");
}

// Ticks and enabled states are changed together for a whole set of options, then the stop types
// are rebuilt for the same choice. An empty exchange means that the method finds the market
// itself.
void TKx2GlobalOrderEntryFrm::ApplyConditionLocks(bool validity, bool algorithm,
                                                  const QString& exchange) {
    // Servers filtering by validity take no other option with a good-till or market
    // algorithm order, and no stop market past the day outside the home markets.
    if (!gtYes(gtClientApp("GTDOrderFilterOption")))
        return;
    QString market = exchange;
    // Without the market list only the symbol can name the exchange, and without a symbol there is
    // nothing to decide yet, so nothing is locked.
    if (market.isEmpty() && !FGlobalMarketMode) {
        if (!m_item)
            return;
        market = m_item->getValue(20).trimmed();
    } else if (market.isEmpty()) {
        // With the market list the exchange noted in the order comes first, and the selected
        // market fills in when that is empty.
        market = FOrder ? FOrder->exchange : QString();
        if (market.isEmpty())
            if (TMktOption* option = SelectedMarket())
                market = option->Exchange;
    }
    const QList<QCheckBox*> boxes = {cbManual, cbFAK,         cbFOK,       cbAON,
                                     cbAO,     cbALO,         cbEnhanced,  cbMarketOrder,
                                     cbShortSell, cbOddLot,   cbTimeToSent, cbAHFT};
    if (validity || algorithm) {
        for (QCheckBox* b : boxes) {
            b->setChecked(false);
            b->setEnabled(false);
        }
        // setChecked does not raise clicked, so the handler is called here to hide the pickers of
        // the box that has just been unticked.
        cbTimeToSentClick();
        if (!FAggregatedCheck->isHidden()) {
            FAggregatedCheck->setChecked(false);
            FAggregatedCheck->setEnabled(false);
        }
    } else {
        // Frozen options and a live order keep everything disabled. Otherwise all the boxes are
        // opened first, and the entitlements then close those the user may not use.
        const bool locked = cOption->isChecked() || FChangeMode;
        for (QCheckBox* b : boxes)
            b->setEnabled(!locked);
        if (!locked)
            enableOptionsByEntitlement();
        if (!FAggregatedCheck->isHidden())
            FAggregatedCheck->setEnabled(!locked);
    }
    RebuildStopTypes(validity, algorithm, market);
}

// The key of the chosen condition type, or an empty text while the box is unticked or hidden. The
// null test lets GetDefaultBounds ask before the controls exist.
QString TKx2GlobalOrderEntryFrm::conditionKey() const {
    if (!cbGTC || !cbGTC->isChecked() || cbGTC->isHidden())
        return {};
    return FOrderTypeKeys.value(cmbGTC->currentIndex());
}

// Also called by code after it ticks or unticks the stop box. It resets the stop price and
// percentages, so callers that have values of their own must set them after this call.
void TKx2GlobalOrderEntryFrm::cbStopClick() {
    const bool on = cbStop->isChecked();
    // Shown, the edits take their final heights: the rows under them follow.
    PlaceStopRows(cbStop->y());
    // The whole group is laid out again because the condition and fractional rows stand below the
    // stop rows and must follow their height.
    RestackOptions();
    cmbStopOrdType->setEnabled(on && !cOption->isChecked());
    if (on) {
        // The stop price steps on the price's ticks; the stop-limit servers take the price
        // as the stop outside the global markets.
        edtStopPrice->setEnabled(FGlobalMarketMode || !MOStopLimit);
        edtStopPrice->SetSpread(edtPrice->Rules().Spread);
        // With the market list the user enters the stop from zero. Without it the present limit
        // price is offered as a start, and where the field is closed the price handler fills it
        // instead.
        if (edtStopPrice->isEnabled())
            edtStopPrice->SetValue(FGlobalMarketMode ? 0 : edtPrice->GetValueWithoutWarn());
    } else {
        cmbStopOrdType->setCurrentIndex(0);
        edtStopPrice->setText(QStringLiteral("0"));
    }
    // Percentages belong to one particular stop and are emptied at each change of the box, so an
    // old one cannot move the limit of the next stop.
    edtTrgPercentB->clear();
    edtTrgPercentS->clear();
    UpdatePriceLock();
    UpdateSessionEnabled();
}

// Lays out the rows below the stop box and returns the next free top, the same whether they show
// or not. For a top of 40 and edits 21 high, the caption is at 59 and the edit at 58, ending at
// 79. The column then goes on at 84, or at 111 in the global mode, where the percent row starts at
// 83.
int TKx2GlobalOrderEntryFrm::PlaceStopRows(int top) {
    // The stop price shows while its box is ticked; the trigger percents only for the markets
    // of the global mode, which alone price a stop from them.
    const bool on = !cbStop->isHidden() && cbStop->isChecked();
    const bool percents = on && FGlobalMarketMode;
    lblStopPrice->setVisible(on);
    edtStopPrice->setVisible(on);
    for (QWidget* w : {static_cast<QWidget*>(lblTrgPercentB), static_cast<QWidget*>(edtTrgPercentB),
                       static_cast<QWidget*>(lblTrgPercentS), static_cast<QWidget*>(edtTrgPercentS)})
        w->setVisible(percents);
    // The caption under the box at the column's left, the edit where the font size puts it,
    // 1 above the caption.
    // The edits are as high as their font asks.
    lblStopPrice->setGeometry(m_secondLeft, top + 19, m_stopLeft - m_secondLeft - 1,
                              lblStopPrice->height());
    edtStopPrice->setGeometry(m_stopLeft, lblStopPrice->y() - 1, m_stopWidth,
                              edtStopPrice->sizeHint().height());
    const int below = edtStopPrice->y() + edtStopPrice->height();
    const int percentHeight = edtTrgPercentB->sizeHint().height();
    lblTrgPercentB->setGeometry(m_secondLeft, below + 6, m_percentLabelWidth, m_percentLabelHeight);
    edtTrgPercentB->setGeometry(lblTrgPercentB->x() + lblTrgPercentB->width(), below + 4,
                                m_percentEditWidth, percentHeight);
    lblTrgPercentS->setGeometry(edtTrgPercentB->x() + edtTrgPercentB->width() + 1, below + 6,
                                m_percentLabelWidth, m_percentLabelHeight);
    edtTrgPercentS->setGeometry(lblTrgPercentS->x() + lblTrgPercentS->width(), below + 4,
                                m_percentEditWidth, percentHeight);
    // The column goes on under the stop rows, the percent row counted in the global mode.
    return FGlobalMarketMode ? below + edtTrgPercentB->height() + 11 : below + 5;
}

// Follows the tick of the condition box: on, the rows of the selected type come out; off, the type
// goes back to the first entry and all the rows that belong to some type are hidden.
void TKx2GlobalOrderEntryFrm::cbGTCClick() {
    const bool on = cbGTC->isChecked();
    cmbGTC->setEnabled(on && !cOption->isChecked());
    if (on) {
        cmbGTCSelectOnChange();
    } else {
        // Moved quietly, because the type's handler would otherwise lay out rows that are being
        // put away here.
        m_applyingMarket = true;
        cmbGTC->setCurrentIndex(cmbGTC->count() ? 0 : -1);
        m_applyingMarket = false;
        for (QWidget* w : {static_cast<QWidget*>(DateTimePicker), static_cast<QWidget*>(cmbIOWSLevel),
                           static_cast<QWidget*>(FMOLevelCombo),
                           static_cast<QWidget*>(FTrailAmountEdit),
                           static_cast<QWidget*>(FTrailOffsetEdit), static_cast<QWidget*>(cbMarkToler),
                           static_cast<QWidget*>(edtMarkToler), static_cast<QWidget*>(edtProfit),
                           static_cast<QWidget*>(edtLoss), static_cast<QWidget*>(edtLossToler),
                           static_cast<QWidget*>(lblProfit), static_cast<QWidget*>(lblLoss),
                           static_cast<QWidget*>(lblLossToler),
                           static_cast<QWidget*>(FTrailAmountLabel),
                           static_cast<QWidget*>(FTrailOffsetLabel)})
            w->hide();
        // With the condition rows gone the fractional row can return to its home under both
        // columns.
        PlaceFractionalRow();
    }
    // T+1 and a condition type exclude each other; the session and the price lock are then worked
    // out again from the new tick.
    cbAHFT->setEnabled(!on);
    UpdatePriceLock();
    UpdateSessionEnabled();
}

void TKx2GlobalOrderEntryFrm::cmbGTCSelectOnChange() {
    // Lists being refilled or reset by code pass here with the flag set. That code calls the
    // handler itself once the final entry stands.
    if (m_applyingMarket)
        return;
    const QString key = conditionKey();
    DateTimePicker->setVisible(key == QLatin1String("GTW") || key == QLatin1String("GTD"));
    if (key == QLatin1String("GTW")) {
        // A week order always runs to the coming Friday, so the date is shown but cannot be
        // edited. BuildOrder works the same day out again and does not read it from the picker.
        DateTimePicker->setEnabled(false);
        DateTimePicker->setDate(OrderEntryShared::ComingFriday(today()));
    } else if (key == QLatin1String("GTD")) {
        // A date left over from the week type or an earlier day is brought into the allowed range
        // at once, before the user sees it as a valid choice.
        DateTimePicker->setEnabled(!cOption->isChecked());
        DateTimePicker->setDate(
            OrderEntryShared::ClampGoodTillDate(DateTimePicker->date(), today(), GTDDateAmountLimit));
    }
    // Where the servers filter by validity, the locks also rebuild the stop types. Elsewhere only
    // the stop types are rebuilt, without any restriction from the condition type.
    if (gtYes(gtClientApp("GTDOrderFilterOption")))
        ApplyConditionLocks(IsValidityKey(key), IsMarketAlgorithmKey(key), QString());
    else
        RebuildStopTypes(false, false, m_item ? m_item->getValue(20).trimmed() : m_marketExchange);
    cmbIOWSLevel->setVisible(key == QLatin1String("IOWS"));
    FMOLevelCombo->setVisible(key == QLatin1String("MOAggressive"));
    const bool trailing = key == QLatin1String("Trailing stop limit");
    for (QWidget* w : {static_cast<QWidget*>(FTrailAmountEdit), static_cast<QWidget*>(FTrailOffsetEdit),
                       static_cast<QWidget*>(FTrailAmountLabel),
                       static_cast<QWidget*>(FTrailOffsetLabel)})
        w->setVisible(trailing);
    const bool bull = key == QLatin1String("Bull & Bear");
    for (QWidget* w : {static_cast<QWidget*>(cbMarkToler), static_cast<QWidget*>(edtMarkToler),
                       static_cast<QWidget*>(edtProfit), static_cast<QWidget*>(edtLoss),
                       static_cast<QWidget*>(edtLossToler), static_cast<QWidget*>(lblProfit),
                       static_cast<QWidget*>(lblLoss), static_cast<QWidget*>(lblLossToler)})
        w->setVisible(bull);
    // The rows are placed after their visibility is settled, because PlaceFractionalRow goes below
    // the lowest one that shows.
    PlaceConditionRows();
    UpdatePriceLock();
    // The rows of the type take their room: a ticket grown taller asks its host for it.
    ArrangeControls(m_showResQty);
}

// The rows of the chosen condition type, under the condition list in the second column: the
// date, level and trailing rows, or Mark Toler with Profit, Loss and Delta, each caption at the
// column's left and its edit where the stop price stands.
void TKx2GlobalOrderEntryFrm::PlaceConditionRows() {
    // Rows of different types share the same place under the list. They may overlap because only
    // one type is shown at a time, and all are positioned whether visible or not.
    const int second = m_secondLeft, below = cmbGTC->y() + cmbGTC->height() + 5;
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker), static_cast<QWidget*>(cmbIOWSLevel),
                       static_cast<QWidget*>(FMOLevelCombo)})
        w->move(second + 17, below);
    // Places one edit with its caption centred beside it and returns the row's bottom, from which
    // the next row is counted. Some edits have no caption here, and the label is then null.
    const auto row = [&](QLabel* label, TPriceEntryEdit* edit, int left, int width, int top) {
        const int height = edit->sizeHint().height();
        edit->setGeometry(left, top, width, height);
        if (label)
            label->setGeometry(second, top + std::max(0, (height - label->sizeHint().height()) / 2),
                               std::max(0, m_stopLeft - second - 2), label->sizeHint().height());
        return top + height;
    };
    // The inner call places the amount row and its result places the offset row: with the list's
    // rows starting at 200 and edits 21 high, the amount ends at 221 and the offset starts at 226.
    row(FTrailOffsetLabel, FTrailOffsetEdit, m_stopLeft, m_stopWidth,
        row(FTrailAmountLabel, FTrailAmountEdit, m_stopLeft, m_stopWidth, below) + 5);
    cbMarkToler->move(second, below);
    // The tolerance edit stands 2 higher than its check box, and its bottom starts the chain of
    // the three rows below, each 3 apart.
    int top = row(nullptr, edtMarkToler, m_markTolerLeft, m_markTolerWidth, below - 2);
    for (const auto& [label, edit] : {std::pair{lblProfit, edtProfit}, std::pair{lblLoss, edtLoss},
                                      std::pair{lblLossToler, edtLossToler}})
        top = row(label, edit, m_stopLeft, m_stopWidth, top + 3);
    PlaceFractionalRow();
}

void TKx2GlobalOrderEntryFrm::PlaceFractionalRow() {
    // Under the lowest condition row that shows, else at its home under both columns.
    int bottom = -1;
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker), static_cast<QWidget*>(cmbIOWSLevel),
                       static_cast<QWidget*>(FMOLevelCombo), static_cast<QWidget*>(FTrailOffsetEdit),
                       static_cast<QWidget*>(edtLossToler)})
        if (!w->isHidden())
            bottom = std::max(bottom, w->y() + w->height());
    // For a lowest row ending at 200, a home of 180 gives way and the row stands at 204, while a
    // home of 210 is already below and is kept. With no row showing, bottom stays at -1 and the
    // home is used.
    const int top = bottom >= 0 && m_fractionalHome < bottom + 4 ? bottom + 4 : m_fractionalHome;
    FFractionalCheck->move(3, top + 2);
    FFractionalModeCombo->move(20, top);
    FFractionalAmountEdit->move(125, top + FFractionalModeCombo->height() + 5);
    // The label and the picture are tested because this also runs while the ticket is being built,
    // when they may not exist yet.
    if (FFractionalAmountLabel)
        FFractionalAmountLabel->move(38, FFractionalAmountEdit->y() + 2);
    if (Image1)
        Image1->move(20, FFractionalAmountEdit->y() + 2);
}

// Moves and shows the pickers without touching their values, so that a restacking keeps the time
// the user has entered.
void TKx2GlobalOrderEntryFrm::PlaceTimeToSendPickers() {
    const bool on = cbTimeToSent->isChecked();
    dtpTimeToSentDate->setVisible(on && !TimeOrderNoDate);
    dtpTimeToSendTime->setVisible(on);
    const int top = cbTimeToSent->y() + 20;
    dtpTimeToSentDate->move(20, top);
    // Without a date the time picker moves up into the date's place.
    dtpTimeToSendTime->move(20, TimeOrderNoDate ? top : top + 23);
}

// Lays the options out again from the words kept by the last ShowMarketOptions. While m_restacking
// is set, the pickers of the time to send are only moved and not started anew.
void TKx2GlobalOrderEntryFrm::RestackOptions() {
    if (!m_optionsStacked)
        return;  // the first stacking comes with the build
    m_restacking = true;
    ShowMarketOptions(m_optionFlags[0], m_optionFlags[1], m_optionFlags[2], m_optionFlags[3],
                      m_optionFlags[4], m_optionShortSell);
    m_restacking = false;
}

// Ticking starts both pickers at the present moment. LoadOrderOptions therefore calls this first
// and writes the order's own time afterwards.
void TKx2GlobalOrderEntryFrm::cbTimeToSentClick() {
    const bool on = cbTimeToSent->isChecked();
    PlaceTimeToSendPickers();
    if (on) {
        const QDateTime now = rt::Clock::now();
        dtpTimeToSentDate->setDate(now.date());
        dtpTimeToSendTime->setTime(now.time());
    }
    UpdateSessionEnabled();
}

// Decides from the whole state of the ticket whether the order has a price of its own. It is
// called after any option that matters here has changed, and the result does not depend on which
// one it was.
void TKx2GlobalOrderEntryFrm::UpdatePriceLock() {
    const QString key = conditionKey();
    const bool locked = key == QLatin1String("MOO") || key == QLatin1String("MOC") ||
                        key == QLatin1String("IOWS") ||
                        (key == QLatin1String("Bull & Bear") && cbMarkToler->isChecked()) ||
                        cbMarketOrder->isChecked() || cbAO->isChecked() ||
                        IsStopMarket() ||
                        key == QLatin1String("MOSpread") || key == QLatin1String("MOAggressive") ||
                        key == QLatin1String("Trailing stop limit");
    if (locked) {
        cbPrice->setChecked(true);
        cbPrice->setEnabled(false);
        edtPrice->setText(QStringLiteral("0"));
        // Needed for a price lock the user had ticked before: setChecked then changes nothing, and
        // the lock's own handler does not run.
        edtPrice->setEnabled(false);
    } else if (!cbPrice->isEnabled()) {
        // A disabled lock box is the mark of a lock imposed above, so only that one is released. A
        // lock the user ticked has an enabled box and stays as it is.
        cbPrice->setChecked(false);
        cbPrice->setEnabled(!FChangeMode);
        edtPrice->setEnabled(true);
    }
}

// A trading session goes only with a plain order. One of these ticks is enough to take the session
// away, and with none left the box can be used again.
void TKx2GlobalOrderEntryFrm::UpdateSessionEnabled() {
    bool any = false;
    for (QCheckBox* b : {cbAO, cbALO, cbAON, cbFAK, cbFOK, cbMarketOrder, cbStop, cbEnhanced,
                         cbGTC, cbMarkToler, FFractionalCheck})
        any = any || b->isChecked();
    if (!any) {
        FTradingSessionCheck->setEnabled(true);
        return;
    }
    // Unticking by code does not raise clicked, so the list and FSessionID are reset here too. A
    // remaining id would otherwise come back when the user next ticks the box.
    FTradingSessionCheck->setChecked(false);
    FTradingSessionCheck->setEnabled(false);
    FTradingSessionCombo->setEnabled(false);
    FTradingSessionCombo->setCurrentIndex(FTradingSessionCombo->count() ? 0 : -1);
    FSessionID.clear();
}

// The fractional row needs a symbol marked for it in attribute 3605 and the entitlement; with the
// market list, the market's flag as well. An unreadable attribute counts as 0, which means not
// offered.
void TKx2GlobalOrderEntryFrm::UpdateFractionalVisibility() {
    bool offered = false;
    if (m_item && !Symbol().isEmpty() &&
        (rt::StrToIntDef(m_item->getValue(3605).trimmed(), 0) & kGtFractionalSymbol)) {
        if (FGlobalMarketMode) {
            TMktOption* option = SelectedMarket();
            offered = option && (option->Flags491 & OrderFlags::Fractional) &&
                      gtEntitled("OEFractionalOrder");
        } else {
            offered = gtEntitled("OEFractionalOrder");
        }
    }
    FFractionalCheck->setVisible(offered);
    FFractionalModeCombo->setVisible(offered);
    if (offered) {
        FFractionalCheck->setEnabled(!cbGTC->isChecked() && !FTradingSessionCheck->isChecked());
        FFractionalModeCombo->setEnabled(FFractionalCheck->isChecked() && !cOption->isChecked());
        gpOptions->setVisible(true);
    } else {
        // A hidden row must not keep its tick: SyncFractional and FractionalModeChange would go on
        // treating the quantity as fractional.
        FFractionalCheck->setChecked(false);
    }
    FractionalModeChange();
}

// Switching off returns the mode to by value, so the next use starts from there. A condition type
// can be ticked again only if the market offers at least one.
void TKx2GlobalOrderEntryFrm::cbFractionalClick() {
    const bool on = FFractionalCheck->isChecked();
    FFractionalModeCombo->setEnabled(on && !cOption->isChecked());
    if (!on)
        FFractionalModeCombo->setCurrentIndex(0);
    cbGTC->setEnabled(!on && cmbGTC->count() > 0);
    UpdateSessionEnabled();
    FractionalModeChange();
}

// Settles who owns the quantity field. By value the amount is typed and the quantity follows; by
// quantity it is the other way round; without a fractional order the quantity is free unless a
// lock or a reserved part holds it.
void TKx2GlobalOrderEntryFrm::FractionalModeChange() {
    const bool on = FFractionalCheck->isChecked() && !FFractionalCheck->isHidden();
    // A fractional order's quantity takes decimals; any other a whole number.
    edtQty->SetSupportFraction(on);
    // The amount row takes its room: a ticket grown taller asks its host for it.
    struct Regrow {
        TKx2GlobalOrderEntryFrm* ticket;
        bool wasHidden;
        // The destructor runs on both ways out, the early return included, so the ticket is laid
        // out again after the amount row has its final state. Nothing is arranged when its
        // visibility did not change.
        ~Regrow() {
            if (ticket->FFractionalAmountEdit->isHidden() != wasHidden)
                ticket->ArrangeControls(ticket->m_showResQty);
        }
    } regrow{this, FFractionalAmountEdit->isHidden()};
    FFractionalAmountEdit->setVisible(on);
    if (FFractionalAmountLabel) {
        FFractionalAmountLabel->setVisible(on);
    }
    if (Image1) {
        Image1->setVisible(on);
        if (!on)
            HideFractionalHint();
    }
    if (!on) {
        // The quantity may have been closed for an order by value, so it is opened again here,
        // except where the quantity lock, a reserved part or a live order keeps it closed.
        if (!FChangeMode && !cbQty->isChecked() && !cbResQty->isChecked())
            edtQty->setEnabled(true);
        return;
    }
    const bool byValue = FFractionalModeCombo->currentIndex() == 0;
    FFractionalAmountEdit->setEnabled(byValue && !cOption->isChecked());
    if (byValue && !FChangeMode) {
        // The typed quantity goes, because from now on SyncFractional fills the field from amount
        // and price.
        edtQty->setEnabled(false);
        edtQty->SetValue(0);
    } else if (!FChangeMode && !cbQty->isChecked()) {
        edtQty->setEnabled(true);
    }
    SyncFractional();
}

// Works out the dependent one of amount and quantity. By quantity, a price of 2.5 and 1.333 units
// make 3.3325, rounded to 3.33. By value, an amount of 100 at a price of 8 gives 12.5. Without a
// price the quantity stays as it is, so nothing is divided by zero.
void TKx2GlobalOrderEntryFrm::SyncFractional() {
    if (FChangeMode || FFractionalCheck->isHidden() || !FFractionalCheck->isChecked())
        return;
    const double price = edtPrice->GetValueWithoutWarn();
    if (FFractionalModeCombo->currentIndex() == 1)
        FFractionalAmountEdit->SetValue(
            std::round(price * edtQty->doubleValue() * 100) / 100);
    else if (price > 0)
        edtQty->SetValue(FFractionalAmountEdit->doubleValue() / price);
}

// Unticking with setChecked does not raise clicked, so the handlers of the condition, stop and
// time boxes are called by hand to put away their rows. cOption goes first because those handlers
// read it when they enable fields.
void TKx2GlobalOrderEntryFrm::ClearOptions() {
    cOption->setChecked(false);
    for (QCheckBox* b : {cbManual, cbFAK, cbFOK, cbAON, cbAO, cbALO, cbEnhanced, cbMarketOrder,
                         cbShortSell, cbOddLot, cbAHFT, FAggregatedCheck})
        b->setChecked(false);
    cbGTC->setChecked(false);
    cbGTCClick();
    cbStop->setChecked(false);
    cbStopClick();
    cbTimeToSent->setChecked(false);
    cbTimeToSentClick();
    // During a market change the session and fractional choices are kept here; the layout of the
    // new market decides about them.
    if (!FMarketChanging) {
        FTradingSessionCheck->setChecked(false);
        FTradingSessionCombo->setEnabled(false);
        FTradingSessionCombo->setCurrentIndex(FTradingSessionCombo->count() ? 0 : -1);
        FFractionalCheck->setChecked(false);
        FFractionalModeCombo->setEnabled(false);
        FFractionalModeCombo->setCurrentIndex(0);
        FFractionalAmountEdit->SetValue(0);
    }
    UpdatePriceLock();
    UpdateSessionEnabled();
}

// Warns without stopping anything, and only if the symbol was put in by hand or copy while the
// market is locked. A symbol brought by other means is not questioned.
void TKx2GlobalOrderEntryFrm::CheckMarketSymbolMismatch() {
    if (!m_symbolTyped || !cbMkt->isChecked() || !m_item)
        return;
    if (m_item->getValue(20).trimmed() != m_marketExchange)
        KX2MessageDlg(QStringLiteral("Market and Symbol mismatch"), rt::mtWarning, rt::mbOK, 0);
}

// --- symbol and account ---

QString TKx2GlobalOrderEntryFrm::Symbol() const {
    return edtSymbol->currentText().trimmed();
}

// The callback is taken off before the pointer is dropped. Emptying m_extrasSymbol makes the next
// symbol's first data fetch the investor ids and BCANs again.
void TKx2GlobalOrderEntryFrm::releaseSymbol() {
    if (m_item)
        m_item->DeleteOnData(this, &TKx2GlobalOrderEntryFrm::symbolData);
    m_item = nullptr;
    m_symbolGate.Release();
    m_itemSymbol.clear();
    m_extrasSymbol.clear();
}

// The text goes into the field first, because SymbolSelected gives up when the field is empty. A
// symbol holding one of the separators of the order text is treated like no symbol at all.
void TKx2GlobalOrderEntryFrm::SetSymbol(const QString& symbol) {
    if (symbol != Symbol())
        edtSymbol->setSymbol(symbol);
    if (symbol.isEmpty() || OrderEntryShared::HoldsFreeTextSeparator(symbol))
        dropSymbol();
    else
        SymbolSelected(symbol);
}

// Attaches the ticket to the record of a symbol. The former record is left before the new one is
// joined, and what the ticket shows is filled at once if the data is there, otherwise by
// symbolData when it arrives.
void TKx2GlobalOrderEntryFrm::SymbolSelected(const QString& typed) {
    if (typed.isEmpty() || Symbol().isEmpty())
        return;
    QString symbol = typed;
    // A market's symbols may be traded under other codes: the converter knows them by the
    // symbol and the market (its exchange when the market names one).
    if (FGlobalMarketMode)
        if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl();
            converter && converter->HasConversion()) {
            // The converter is asked with symbol and market joined by a bar, for example "ABC|US".
            // The market's name stands in when it has no exchange, and a result that is empty or
            // holds a separator is ignored, leaving the typed symbol.
            const TMktOption* option = SelectedMarket();
            const QString market = option && !option->Exchange.isEmpty() ? option->Exchange
                                                                         : cmbMkt->currentText();
            const QString converted =
                converter->GetSymbol(QStringLiteral("%1|%2").arg(typed, market)).trimmed();
            if (!converted.isEmpty() && !OrderEntryShared::HoldsFreeTextSeparator(converted)) {
                symbol = converted;
                if (symbol != Symbol())
                    edtSymbol->setSymbol(symbol);
            }
        }
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(symbol) : nullptr;
    // The same record is kept with its callback, so choosing the symbol again does not subscribe
    // twice. Without a manager the record is null and the old one is still released.
    if (item != m_item) {
        releaseSymbol();
        m_item = item;
        m_itemSymbol = symbol;
        if (m_item)
            m_item->AddOnData(this, &TKx2GlobalOrderEntryFrm::symbolData);
    }
    edtSymbol->AddHistory(symbol);
    // The price fields know the symbol through their rules, the stop price included, as both move
    // on the same ticks.
    edtPrice->Rules().Symbol = symbol;
    edtStopPrice->Rules().Symbol = symbol;
    m_lastSymbol = symbol;
    UpdateQtyLabels();
    UpdateLotSizeLabel();
    ArrangeControls(m_showResQty);
    // A record another view has already loaded may send no new data for a while, so what it holds
    // is taken now.
    if (m_item && m_item->state != 0)
        SymbolInfoLoaded();
    // The views that follow the entry's symbol take it once the market knows it; an unknown
    // one is said at the field.
    m_symbolGate.Watch(
        m_item, [symbol] { OrderEntryShared::AnnounceEntrySymbol(symbol); },
        [this] { lblSymbolName->setText(TEntrySymbolGate::UnknownSymbolText()); });
}

// An emptied symbol: its record goes, and with it what only a symbol shows.
void TKx2GlobalOrderEntryFrm::dropSymbol() {
    // Asked before anything is emptied: the investor id lock is taken off only if there really was
    // a symbol to lose.
    const bool hadSymbol = !m_lastSymbol.isEmpty();
    releaseSymbol();
    lblSymbolName->clear();
    edtPrice->Rules().Symbol.clear();
    edtStopPrice->Rules().Symbol.clear();
    QtySizeUpdated();
    cbAHFT->setChecked(false);
    cbAHFT->hide();
    if (hadSymbol && cbCCOGInvestorID->isChecked())
        cbCCOGInvestorID->setChecked(false);
    if (!FGlobalMarketMode)
        for (QWidget* w : {static_cast<QWidget*>(FTradingSessionCheck),
                           static_cast<QWidget*>(FTradingSessionCombo),
                           static_cast<QWidget*>(FFractionalCheck),
                           static_cast<QWidget*>(FFractionalModeCombo),
                           static_cast<QWidget*>(Image1), static_cast<QWidget*>(FFractionalAmountLabel),
                           static_cast<QWidget*>(FFractionalAmountEdit)})
            w->hide();
    m_lastSymbol.clear();
    // Without a symbol record the extras hide, the BCAN update kept as ClearIgnoreBCAN says.
    RefreshAccountExtras();
    UpdateFractionalVisibility();
}

// Runs whenever the field is left, changed or not, and selects the text again. The labels that
// follow from the symbol are refreshed even when the symbol was dropped.
void TKx2GlobalOrderEntryFrm::edtSymbolExit() {
    SetSymbol(Symbol());
    UpdateQtyLabels();
    UpdateLotSizeLabel();
    ArrangeControls(m_showResQty);
    UpdateFractionalVisibility();
    const QString symbol = Symbol().trimmed();
    // The order books that filter by the entry's symbol follow it.
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        TGlobalSelection::GetInstance().setValue(4002, symbol);
    // Only noted here. ApplyAutoFilters is run when the ticket becomes active.
    if (FAutoFilterOrder)
        FFilterSymbol = symbol;
}

// Brings a symbol in together with its market. True means that the symbol was handed on or needs
// no change; false means that it was refused or waits for its data, and CopyOrder then ends.
bool TKx2GlobalOrderEntryFrm::LoadSymbol(const QString& symbol) {
    if (symbol.trimmed().isEmpty() || symbol == Symbol())
        return true;
    // Without the market list, or without symbols converted between markets, the symbol is
    // taken as it stands; its market follows when its data comes.
    if (!FGlobalMarketMode || !TConvertSymbolMgr::SymbolMapCtrl() || cmbMkt->isHidden() ||
        pnlGlobalMkt->isHidden()) {
        SetSymbolText(symbol);
        return true;
    }
    // Only one symbol can be waited for. A newer request replaces the older one, which would
    // otherwise come in later and push the newer symbol out.
    stopWaitingForSymbol();
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(symbol) : nullptr;
    if (!item)
        return false;
    // The rest happens in SymbolItemArrived, which calls this method again with the same symbol
    // once the record's state has left 0.
    if (item->state == 0) {
        // Its market is not known yet: the symbol comes in when its data does.
        m_waitingItem = item;
        m_waitingSymbol = symbol;
        item->AddOnData(this, &TKx2GlobalOrderEntryFrm::SymbolItemArrived);
        return false;
    }
    if (item->state != 1 && item->state != 3)
        return false;
    const QString exchange = item->getValue(20).trimmed();
    TMktOptionList* list = TMktOptionList::GetInstance();
    TMktOption* option = list ? list->FindByExchange(exchange) : nullptr;
    // A market the list does not know under this exchange is looked up by the exchange code
    // itself, and refused below if the box has no such entry.
    const QString market = option ? option->MarketName : exchange;
    // The market has to change before the symbol is set. The box is moved without
    // m_applyingMarket, so its handler clears the ticket for the new market, and a symbol set
    // earlier would be lost.
    if (market != cmbMkt->currentText()) {
        const int index = cmbMkt->findText(market);
        // A locked or disabled market is not moved for a symbol, except for a live order, where
        // the box is disabled on purpose.
        if (!(cmbMkt->isEnabled() || FChangeMode) || index < 0)
            return false;
        // The market's options come with it.
        cmbMkt->setCurrentIndex(index);
    }
    SetSymbolText(symbol);
    return true;
}

// A locked symbol is kept and the new one is dropped without a word. Callers that need to know
// compare Symbol() afterwards, as CopyOrder does.
void TKx2GlobalOrderEntryFrm::SetSymbolText(const QString& symbol) {
    // A symbol put in while the market is fixed is checked against it.
    if (!cmbMkt->isEnabled() || cbMkt->isChecked())
        m_symbolTyped = true;
    if ((edtSymbol->isEnabled() || FChangeMode) && !cbSymbol->isChecked())
        SetSymbol(symbol);
}

void TKx2GlobalOrderEntryFrm::SymbolItemArrived(void* sender) {
    // Data may come for a record no longer waited for, or without the state having changed. In the
    // second case the wait goes on.
    if (sender != m_waitingItem || m_waitingItem->state == 0)
        return;
    // Copied because stopWaitingForSymbol empties the member, and LoadSymbol below still needs the
    // text.
    const QString symbol = m_waitingSymbol;
    stopWaitingForSymbol();
    LoadSymbol(symbol);
}

void TKx2GlobalOrderEntryFrm::stopWaitingForSymbol() {
    if (m_waitingItem)
        m_waitingItem->DeleteOnData(this, &TKx2GlobalOrderEntryFrm::SymbolItemArrived);
    m_waitingItem = nullptr;
    m_waitingSymbol.clear();
}

void TKx2GlobalOrderEntryFrm::symbolData(void* sender) {
    // Data of a record that has been left is ignored, so a late call cannot fill the ticket with
    // another symbol's details.
    if (sender == m_item)
        SymbolInfoLoaded();
}

// Runs at each data event of the symbol, so the costly steps are guarded: sessions are restacked
// only on a change, the account extras fetched once per symbol and the tick table once per table
// id. The market is handled after the lot size and prices, because switching it restacks the
// ticket.
void TKx2GlobalOrderEntryFrm::SymbolInfoLoaded() {
    if (!m_item)
        return;
    lblSymbolName->setText(GetSymbolName(m_item));
    const QString exchange = m_item->getValue(20).trimmed();
    const bool t1 = gtEntitled("OEAHFT") &&
                    rt::splitCommaText(gtClientApp("T1ExchList").toUpper()).contains(exchange.toUpper());
    cbAHFT->setVisible(t1);
    if (t1) {
        // Beside AO when AO or ALO is listed, else in AO's place. Asked of the boxes
        // themselves: a ticket not shown yet (a change dialog being built) has no visible child.
        const bool beside = OrderEntryShared::Shown(cbAO) || OrderEntryShared::Shown(cbALO);
        const QString size = EntryFontSize.trimmed().toUpper();
        // The space between AO and this box follows the font size; any size other than S, L and
        // XL, the empty one included, uses 30.
        const int gap = size == QLatin1String("S")    ? 10
                        : size == QLatin1String("L")  ? 35
                        : size == QLatin1String("XL") ? 45
                                                      : 30;
        gtPlaceRow(cbAHFT, beside ? cbAO->x() + cbAO->sizeHint().width() + gap : m_secondLeft,
                   beside ? cbAO->y() : 20);
    } else
        cbAHFT->setChecked(false);
    // Without the market list the sessions belong to the US symbols alone; the fractional
    // row is decided again below.
    if (!FGlobalMarketMode) {
        const bool us = exchange == QLatin1String("US") &&
                        (gtEntitled("OEPreMarket") || gtEntitled("OEPostMarket"));
        // The sessions are part of the stacked rows, so the rows are laid out again only when the
        // answer has changed, not at each price.
        if (us != m_usSessions) {
            m_usSessions = us;
            RestackOptions();
        }
        if (!us) {
            FTradingSessionCombo->setEnabled(false);
            for (QWidget* w : {static_cast<QWidget*>(FFractionalCheck),
                               static_cast<QWidget*>(FFractionalModeCombo),
                               static_cast<QWidget*>(Image1),
                               static_cast<QWidget*>(FFractionalAmountLabel),
                               static_cast<QWidget*>(FFractionalAmountEdit)})
                if (w)
                    w->hide();
        }
    }
    UpdateFractionalVisibility();
    // The investor ids and the BCANs follow the symbol's exchange: once per symbol, not at
    // every price.
    if (Symbol() != m_extrasSymbol) {
        m_extrasSymbol = Symbol();
        RefreshAccountExtras();
    }
    // A lot size that is empty, unreadable, zero or negative becomes 1, as the submit checks
    // divide by it.
    const int lot = std::max(1, rt::StrToIntDef(m_item->getValue(24).trimmed(), 1));
    edtQty->SetLotSize(lot);
    edtResQty->SetLotSize(lot);
    SetMaxLotSize(OrderEntryShared::MaxOrderQuantity(m_item));
    // Bonds are priced in fractions of their denominator.
    OrderEntryShared::SetBondPricing({edtPrice, edtStopPrice},
                                     OrderEntryShared::BondDenominator(m_item, FBondPriceDenominator));
    UpdateLotSizeLabel();
    UpdateQtyLabels();
    // The symbol's tick table for every price of the ticket; one not loaded yet is waited for.
    const QString tableId = m_item->getValue(73).trimmed();
    if (tableId != m_spreadTableId) {
        // Noted before the table is asked for, so further data events with the same id do not ask
        // again while the table is still on its way.
        m_spreadTableId = tableId;
        OrderEntryShared::TakeSpreadTable(tableId, edtPrice, edtStopPrice, this, m_spreadWait,
                                          [this](TSpreadTable* table) {
                                              // The tables of the bull and bear and trailing edits
                                              // are set from the callback, as the shared helper is
                                              // given only the two prices of the ticket.
                                              SetBullBearSpread(table);
                                              SetTrailingSpread(table);
                                          });
    }
    if (FGlobalMarketMode && !exchange.isEmpty()) {
        // A market that is locked or disabled stays and the user is only warned. Otherwise the
        // ticket follows the symbol to its own market.
        if ((!cmbMkt->isEnabled() || cbMkt->isChecked()) && !FChangeMode) {
            CheckMarketSymbolMismatch();
        } else {
            TMktOptionList* list = TMktOptionList::GetInstance();
            TMktOption* option = list ? list->FindByExchange(exchange) : nullptr;
            const int index = option ? cmbMkt->findText(option->MarketName) : -1;
            if (index >= 0 && index != cmbMkt->currentIndex()) {
                // Tells ApplySelectedMarket that the symbol caused the change, so only the options
                // are cleared. The box is moved quietly and the handler called once; otherwise the
                // ticket would be cleared together with the symbol that has just arrived.
                m_marketAutoChanged = true;
                m_applyingMarket = true;
                cmbMkt->setCurrentIndex(index);
                m_applyingMarket = false;
                cmbMktChange();
            }
        }
    }
    // One typed symbol is checked against the market once; later data of the same symbol raises no
    // further warning.
    m_symbolTyped = false;
    // The symbol's market decides what a chosen validity or algorithm type still allows.
    if (gtYes(gtClientApp("GTDOrderFilterOption")) && !cmbGTC->isHidden()) {
        // An unticked box gives an empty key, which releases the locks, so this also opens options
        // a former choice had closed.
        const QString key = cbGTC->isChecked() && cmbGTC->count() ? conditionKey() : QString();
        ApplyConditionLocks(IsValidityKey(key), IsMarketAlgorithmKey(key), exchange);
        cmbStopOrdType->setEnabled(cbStop->isChecked());
    }
    // A bid or ask copied before the symbol's prices were known.
    if (FPriceCopied != 0 && edtPrice->isEnabled()) {
        // A mark of 1 reads attribute 1, the other value attribute 2. If the text is no number the
        // price field is left alone.
        double price = 0;
        if (rt::TryStrToFloat(m_item->getValue(FPriceCopied == 1 ? 1 : 2).trimmed(), price))
            edtPrice->SetValue(price);
        // Setting the price already clears the mark through the text handler. This line covers a
        // price that could not be read or did not change the text, so that the copy is tried only
        // once.
        FPriceCopied = 0;
        FocusAfterCopyPrice();
    }
}

void TKx2GlobalOrderEntryFrm::SetBullBearSpread(TSpreadTable* table) {
    if (gtEntitled("OEBullAndBearOrder"))
        for (TPriceEntryEdit* edit : {edtMarkToler, edtProfit, edtLoss, edtLossToler})
            edit->SetSpread(table);
}

void TKx2GlobalOrderEntryFrm::SetTrailingSpread(TSpreadTable* table) {
    if (gtEntitled("OETrailingStopLimit"))
        for (TPriceEntryEdit* edit : {FTrailAmountEdit, FTrailOffsetEdit})
            edit->SetSpread(table);
}

// The way in for accounts set by code. An empty account or a locked field changes nothing.
// m_lastAccount is moved along, so leaving the field afterwards does not count as a change by the
// user.
void TKx2GlobalOrderEntryFrm::SetAccount(const QString& account) {
    if (account.isEmpty() || cbAcct->isChecked())
        return;
    edtAcct->setText(account);
    ShowAccountName();
    m_lastAccount = account.trimmed();
    RefreshAccountExtras();
}

// An account whose details are unknown leaves the label as it was, one that counts as foreign is
// removed from the field, and in the other cases the label is replaced.
void TKx2GlobalOrderEntryFrm::ShowAccountName() {
    QString text;
    switch (OrderEntryShared::AccountLabel(edtAcct->text().trimmed(),
                                           FAccountLabelOpt == QLatin1String("ACCOUNTFIRST"), text)) {
    case OrderEntryShared::AccountLabelState::Unknown:
        return;
    case OrderEntryShared::AccountLabelState::Foreign:
        edtAcct->clear();
        break;
    default:
        break;
    }
    SetAccountNameText(text);
}

// The hint joins the full name and the label's own text, the name first with a semicolon and a
// line break between. If one of them is empty the other stands alone.
void TKx2GlobalOrderEntryFrm::FAccountNameMouseMove() {
    QString name;
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (accounts && edtAcct->ValidateAccountId())
        name = accounts->GetAccountFullName(edtAcct->text().trimmed());
    // The label may be cut or broken over two lines; its hint keeps the whole text.
    const QString label = m_accountName;
    if (name.isEmpty())
        lblAcctName->setToolTip(label);
    else if (label.isEmpty())
        lblAcctName->setToolTip(name);
    else
        lblAcctName->setToolTip(name + u';' + u'\n' + label);
}

// Needs the setting and an account the model knows; an unknown one is passed without a warning.
// The nature is compared after trimming and in upper case.
void TKx2GlobalOrderEntryFrm::WarnStaffAccount() {
    const QString account = edtAcct->text().trimmed();
    if (!FStaffAccountWarning || account.isEmpty())
        return;
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TAccount* known = accounts ? accounts->GetAccountInfo(account) : nullptr;
    if (known && known->AcctNature.trimmed().toUpper() == QLatin1String("S"))
        showMessage(QStringLiteral("This account is Staff Account!"));
}

void TKx2GlobalOrderEntryFrm::edtAcctExit() {
    // A desktop being restored sets the account through the layout, without questions.
    if (TKx2ApplicationProfile::GetInstance().LayoutRestoring)
        return;
    ShowAccountName();
    const QString account = edtAcct->text().trimmed();
    // Leaving the field without a change asks nothing again and keeps the investor id the
    // user chose. (The selection below hands the account back to this ticket too.)
    const bool changed = account != m_lastAccount;
    // The comparison above has to be made before this point: publishing the account reaches this
    // ticket through channel 10, and SetAccount then moves m_lastAccount.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // A locked account is private to this ticket and is not published. An empty or invalid one is
    // not passed on to other views either.
    if (!cbAcct->isChecked() && !account.isEmpty() && edtAcct->ValidateAccountId())
        selection.setValue(10, account);
    if (changed && FStaffAccountWarning)
        WarnStaffAccount();
    UpdateQtyLabels();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, account);
    if (FAutoFilterOrder)
        FFilterAccount = account;
    // The investor ids and BCANs depend on the account, so they are fetched again only for a
    // different one. Doing it each time would reset the user's choice.
    if (changed) {
        m_lastAccount = account;
        RefreshAccountExtras();
    }
}

// Refills the list for the present account and symbol while trying to keep the chosen id. The list
// is empty unless the account is known and the exchange is among those set for A shares.
void TKx2GlobalOrderEntryFrm::RefreshCCOGInvestorIDs() {
    if (!EnableCCOGInvestorID)
        return;
    TAccountModel* accounts = TAccountModel::GetInstance();
    const QString account = edtAcct->text().trimmed();
    TAccount* known = accounts && !account.isEmpty() ? accounts->GetAccountInfo(account) : nullptr;
    // An account the model does not know (yet) leaves the list as it was.
    if (!account.isEmpty() && accounts && !known)
        return;
    // The choice is remembered only from a list that has entries, so an empty list in between, as
    // for a symbol of another exchange, does not lose it.
    if (cmbCCOGInvestorID->count())
        m_lastCCOGInvestorID = cmbCCOGInvestorID->currentText();
    const QString exchange = m_item ? m_item->getValue(20).trimmed().toUpper() : m_marketExchange;
    QStringList ids;
    if (known && FAShareExchanges.contains(exchange))
        for (const QString& id : rt::splitCommaText(known->GetCCOGInvestorID()))
            if (!id.trimmed().isEmpty())
                ids << id.trimmed();
    // "None" is the first choice of a list that has ids, and is never sent.
    if (!ids.isEmpty())
        ids.prepend(QStringLiteral("None"));
    cmbCCOGInvestorID->clear();
    cmbCCOGInvestorID->addItems(ids);
    // The remembered id is searched in the new list. When it is gone, the lock is taken off too,
    // because it would hold a value the user did not choose.
    const int at = m_lastCCOGInvestorID.isEmpty() ? -1 : int(ids.indexOf(m_lastCCOGInvestorID));
    if (at >= 0) {
        cmbCCOGInvestorID->setCurrentIndex(at);
    } else {
        cbCCOGInvestorID->setChecked(false);
        // For ids "A1,B2" the list is None, A1, B2: the setting picks A1 at index 1, otherwise
        // None at index 0 is taken. BuildOrder sends an id only for an index above 0.
        cmbCCOGInvestorID->setCurrentIndex(
            ids.isEmpty() ? -1 : FFirstValueAsDefCCOGInvestorID ? 1 : 0);
        m_lastCCOGInvestorID = cmbCCOGInvestorID->currentText();
    }
}

QString TKx2GlobalOrderEntryFrm::GetSymbolName(TsubItem* item) const {
    return OrderEntryShared::SymbolName(item, FSymbolNameLanguage);
}

// Without a symbol the result is 0, which callers cannot tell from a real 0.
double TKx2GlobalOrderEntryFrm::itemNumber(int attr) const {
    double value = 0;
    if (m_item)
        rt::TryStrToFloat(m_item->getValue(attr).trimmed(), value);
    return value;
}

// --- placing ---

void TKx2GlobalOrderEntryFrm::showError(int code) {
    KX2ShowMessage(TErrorStr::getErrorString(code));
}

void TKx2GlobalOrderEntryFrm::showMessage(const QString& text) {
    KX2ShowMessage(text);
}

void TKx2GlobalOrderEntryFrm::btnBuyClick() {
    // The odd lots of the Qux desks go to an outside booking system that only sells.
    if (FPositionView == QLatin1String("QUX") && !cbOddLot->isHidden() && cbOddLot->isChecked()) {
        // The button is checkable and has already toggled by the time its click arrives, so its
        // look is set back to the side that was chosen before.
        btnBuy->setChecked(FSide == 1);
        KX2MessageDlg(QStringLiteral("Odd lot can be sold order only!"), rt::mtError, rt::mbOK, 0);
        return;
    }
    btnBuy->setChecked(true);
    btnSell->setChecked(false);
    FSide = 1;
    paintTicket(FBuyColor);
    // A refused percentage stops here with the side still pressed and coloured. The user can
    // correct the entry, and nothing has been submitted.
    if (!ApplyTriggerPercent(1))
        return;
    submitOnSide();
}

void TKx2GlobalOrderEntryFrm::btnSellClick() {
    btnSell->setChecked(true);
    btnBuy->setChecked(false);
    FSide = 2;
    paintTicket(FSellColor);
    if (!ApplyTriggerPercent(2))
        return;
    submitOnSide();
}

// With NOSUBMITCLICK a side button places the order at once; a shortcut does so only with
// BSShortcutNoSubmitClick, and a copy into the ticket never does.
void TKx2GlobalOrderEntryFrm::submitOnSide() {
    // Three things hold back an immediate order: a copy in progress, a live order being changed,
    // and a shortcut without its own setting. A press on the button needs only the NOSUBMITCLICK
    // mode.
    if (FNoSubmitClick && !FCopying && (m_sideFromButton || FBSShortcutNoSubmitClick) &&
        !FChangeMode) {
        btnSubmitClick();
        // Placed at once, the side is over, so the ticket goes back to its neutral colour unless
        // the changing colours are switched off.
        if (!FDisableEntryInacColor)
            paintTicket(FEntryColor);
    }
}

// In the global market a stop order's limit can be set as a percentage beyond its trigger:
// B% above it for a buy, S% below it for a sell, kept on the symbol's tick grid on the side
// that does not pay more. False when the entry is refused, and the caller stops.
bool TKx2GlobalOrderEntryFrm::ApplyTriggerPercent(int side) {
    // Nothing to do is not a refusal: without the market list, a ticked stop or an open price
    // field, the caller may go on. A locked price is therefore never moved.
    if (!FGlobalMarketMode || cbStop->isHidden() || !cbStop->isChecked() || !edtPrice->isEnabled())
        return true;
    // The percentage of the side that is not pressed is ignored. With no side pressed either field
    // may work, and its handler then marks the side.
    if ((FSide == 1 && side != 1) || (FSide == 2 && side != 2))
        return true;
    QLineEdit* edit = side == 1 ? edtTrgPercentB : edtTrgPercentS;
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return true;
    double percent = 0;
    // A text that is no number is treated as 0 and so refused by the range test that follows.
    if (!rt::TryStrToFloat(text, percent))
        percent = 0;
    if (percent < 0.000001 || percent > 100) {
        KX2MessageDlg(QStringLiteral("Percent should be 1 ~ 100!"), rt::mtWarning, rt::mbOK, 0);
        edit->clear();
        return false;
    }
    const double stop = edtStopPrice->GetValueWithoutWarn();
    if (std::fabs(stop) < 1e-12) {
        KX2MessageDlg(QStringLiteral("Please enter Stop Price!"), rt::mtWarning, rt::mbOK, 0);
        edtStopPrice->selectAll();
        return false;
    }
    // With a stop at 50, a buy of 2 percent gives a limit of 51 and a sell of 2 percent one of 49.
    const double price = side == 1 ? stop * (1 + percent / 100) : stop * (1 - percent / 100);
    const TSpreadTable* table = edtPrice->Spread();
    // The tick can differ above and below a price, so a buy asks for the step downwards and a sell
    // for the one upwards. Without a table it is 0 and the price stays unrounded.
    const double tick = table ? (side == 1 ? table->GetDownSpread(price) : table->GetUpSpread(price)) : 0;
    edtPrice->SetValue(price);
    if (tick > 0) {
        // A limit of 51.03 with ticks of 0.05 makes 1020.6 steps. That is not a whole number, so a
        // buy is stepped down and a sell up. The small margin allows for the inexactness of
        // floating point.
        const double steps = price / tick;
        if (std::fabs(steps - std::trunc(steps)) >= 0.0000001)
            side == 1 ? edtPrice->DownClick() : edtPrice->UpClick();
        edtPrice->setFocus();
    }
    return true;
}

// Goes from cheap to costly: the fields are checked, the stop percentage is applied, the order is
// built, the built order is checked, and only then is it placed. Each return before the placing
// leaves the entries in the ticket for correction.
void TKx2GlobalOrderEntryFrm::btnSubmitClick() {
    if (EntryRefusal::StopIfHeld(this))
        return;
    if (!edtAcct->ValidateAccountId())
        return showError(11);
    if (FSide == 0)
        return showError(10);
    if (Symbol().isEmpty())
        return showError(9);
    // By value, the quantity is worked out in BuildOrder from the amount, so the checks of the
    // typed quantity do not apply.
    const bool fractionalByValue = !FFractionalCheck->isHidden() && FFractionalCheck->isChecked() &&
                                   FFractionalModeCombo->currentIndex() == 0;
    // A text that reads as no quantity (letters, digits past the edit's range) is refused as
    // it stands: its digits alone are not what the user meant to send.
    if (!fractionalByValue && !edtQty->text().trimmed().isEmpty() && !edtQty->Rules().Readable())
        return showError(6);
    // Written as not greater than zero, so a value that is not a number is refused as well.
    if (!(edtQty->doubleValue() > 0) && !fractionalByValue)
        return showError(8);
    // Texts that would cut the command line or its name=value lists.
    if (OrderEntryShared::HoldsFreeTextSeparator(Symbol()))
        return showError(5);
    if (!FBCANEdit->isHidden() && OrderEntryShared::HoldsFreeTextSeparator(FBCANEdit->text()))
        return showMessage(QStringLiteral("BCAN invalid."));
    // One second of grace is given, because the picker holds whole seconds while the clock has
    // moved on. Without a date the time is taken as today's.
    if (FCheckTimeToSend && cbTimeToSent->isChecked() && !cbTimeToSent->isHidden()) {
        const QDate day = TimeOrderNoDate ? today() : dtpTimeToSentDate->date();
        if (QDateTime(day, dtpTimeToSendTime->time()) < rt::Clock::now().addSecs(-1)) {
            KX2MessageDlg(QStringLiteral("Time to send order: time is expired!"), rt::mtError,
                          rt::mbOK, 0);
            return;
        }
        // An order held for later may still be meant for a market that is closed now.
        if (!FChangeMode && m_item) {
            // The sub market's own state is asked when the symbol names one, otherwise that of the
            // whole exchange. Answering no ends the submit with the ticket unchanged.
            const QString exchange = m_item->getValue(20), sub = m_item->getValue(75);
            const TMarketStatusControl& status = TMarketStatusControl::GetInstance();
            const int state = sub.isEmpty() ? status.GetMarketStatus(exchange)
                                            : status.GetSubMarketStatus(exchange, sub);
            if (state == 2 && KX2MessageDlg(MarketViewSupport::caption("Market is closed, continue?"),
                                            rt::mtConfirmation, rt::mbYesNo, 0) != rt::mrYes)
                return;
        }
    }
    // Applied again here because the percentage may have been typed after the side was pressed,
    // and the order must carry the limit that follows from it.
    if (!ApplyTriggerPercent(FSide))
        return;
    // Must come directly before the build: it empties the record of a new order, and BuildOrder
    // adds its flags to what it finds there.
    PrepareOrder();
    if (!BuildOrder())
        return;
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // Asked after the build, since it needs the finished stop and limit prices. Without the
    // service the distance is not checked.
    if (cbStop->isChecked() && service && !service->CheckStopLimitDistance(this, FOrder.get()))
        return;
    // Without a price no quantity can be worked out from the amount, so the order would go out
    // with a quantity of 0.
    if (fractionalByValue && !FChangeMode && !(FOrder->price > 0))
        return showMessage(QStringLiteral("Fractional trade price must input"));
    // For a minimum of 10, a price of 2 and a quantity of 4.9 give 9.8 and the order is refused.
    // The 1e-7 lets through an order that misses the minimum only by rounding, and a minimum of 0
    // switches the check off.
    if (!FFractionalCheck->isHidden() && FFractionalCheck->isChecked() &&
        FFractionalTradeMinValue > 0 &&
        FFractionalTradeMinValue - FOrder->price * FOrder->qty > 1e-7) {
        const QString mask = QStringLiteral("#,##0.#####");
        return showMessage(
            QStringLiteral("The minimum order value of fractional trade is %1, your order actual "
                           "value is %2")
                .arg(rt::FormatFloat(mask, FFractionalTradeMinValue),
                     rt::FormatFloat(mask, FOrder->price * FOrder->qty)));
    }
    const QString key = conditionKey();
    // Orders for the open or the close must be whole lots: 250 with a lot of 100 leaves 50 and is
    // refused. Decimals of the quantity are cut off before the division.
    if ((key == QLatin1String("MOO") || key == QLatin1String("MOC")) &&
        qint64(std::trunc(FOrder->qty)) % std::max(1, edtQty->LotSize()) != 0)
        return showError(18);
    // The reserved part may not exceed what is still open: of 1000 with 300 filled, at most 700.
    // Reserving 200 then sends 800.
    if (!cbResQty->isHidden() && cbResQty->isChecked()) {
        const double reserved = edtResQty->doubleValue();
        if (reserved > FOrder->qty - FOrder->fillQty)
            return showError(19);
        FOrder->qty -= reserved;
    }
    // With a lot of 100, a quantity of 99 passes as an odd lot and 100 is refused. The flag is
    // lowered before either way out, as it belongs to this build only.
    if (FOddLotToOrvo && edtQty->LotSize() <= FOrder->qty) {
        FOddLotToOrvo = false;
        return showMessage(QStringLiteral("Odd Lot order quantity should be fewer than one board lot size of ") +
                           QString::number(edtQty->LotSize()));
    }
    FOddLotToOrvo = false;
    bool accepted = false;
    // The split mode hands the order to the service, which divides it up. A bull and bear group is
    // not split, as its three orders belong together.
    if (FSplitSubmit && key != QLatin1String("Bull & Bear")) {
        TOrderActionControl* splitter = TOrderActionControl::GetInstance();
        accepted = splitter && splitter->PlaceSplitQtyOrder(this, FOrder.get(), false);
    } else if (key == QLatin1String("Bull & Bear")) {
        // An empty list means that the prices were refused and the user has already been told, so
        // the ticket stays as it is.
        std::vector<std::unique_ptr<TzubOrder>> list = BuildBullBearOrders(*FOrder);
        if (list.empty())
            return;
        accepted = OnPlaceOrderList && OnPlaceOrderList(list);
    } else if (OnPlaceOrder) {
        // Calculated first, the order is accepted only when its result comes back.
        accepted = OnPlaceOrder(this, FOrder.get()) &&
                   !(gtYes(gtClientApp("CALCULATE")) &&
                     EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd")));
    }
    // The account is saved for the field's own use whether or not the order was accepted.
    edtAcct->SaveAccountId();
    // The Qux desks clear only a quantity of whole lots: an odd lot stays to be sold.
    const bool wholeLots = FPositionView != QLatin1String("QUX") ||
                           qint64(std::trunc(edtQty->doubleValue())) %
                                   std::max(1, edtQty->LotSize()) == 0;
    // A new order clears at once when only ClearAfterSubmit is set, accepted or not. With
    // ClearOnSuccessOnly it must have been accepted; an order that is calculated first counts as
    // not accepted yet and is cleared later by the result event.
    if (wholeLots && ((!FChangeMode && ClearAfterSubmit && !ClearOnSuccessOnly) ||
                      (ClearAfterSubmit && ClearOnSuccessOnly && accepted)))
        btnClearClick();
    if (!FChangeMode) {
        // The exchange outlives the reset because it comes from the selected market and is set
        // again only when a market is applied. A live order keeps its whole record.
        const QString exchange = FOrder->exchange;
        FOrder->reset();
        FOrder->exchange = exchange;
    }
    FCustomInfoRef.clear();
    FCustomInfoValue = QStringLiteral(";;;C;0");
}

// btnSubmitClick calls this right before BuildOrder. An order that already has a number is a live
// one and is left as it is.
void TKx2GlobalOrderEntryFrm::PrepareOrder() {
    // A fresh record per build: bits of a refused build never ride on the next one. A live
    // order (change mode) keeps its number and flags.
    if (FOrder->zubOrderNo.isEmpty()) {
        const QString exchange = FOrder->exchange;
        FOrder->reset();
        FOrder->exchange = exchange;
    }
}

// Writes the controls into FOrder. Later steps overrule earlier ones on purpose: the exchange
// comes from the symbol, then from the route, then from the odd lot rules, and the condition types
// may still set the price to zero at the end.
bool TKx2GlobalOrderEntryFrm::BuildOrder() {
    TzubOrder& o = *FOrder;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* statics = manager ? manager->SymbolOfStatic(Symbol(), true) : nullptr;
    o.account = edtAcct->text().trimmed();
    o.symbol = Symbol();
    o.price = edtPrice->GetValueWithoutWarn();
    o.qty = OrderEntryShared::ClampEditQuantity(edtQty->doubleValue());
    // The ticket counts sides as 1 for buy and 2 for sell with 0 for none; the order wants 0, 1
    // and -1.
    o.side = FSide == 1 ? 0 : FSide == 2 ? 1 : -1;
    // The static record is preferred because it belongs to the symbol in the field. The attached
    // record is the second source, and with neither the market's exchange stays in the order.
    if (statics && !statics->getValue(20).trimmed().isEmpty())
        o.exchange = statics->getValue(20).trimmed();
    else if (m_item && !m_item->getValue(20).trimmed().isEmpty())
        o.exchange = m_item->getValue(20).trimmed();
    const QString ref = edtRefID->text().trimmed();
    // Escaped because the text is free and travels among other fields of the order.
    if (!edtRefID->isHidden() && !ref.isEmpty())
        o.userRef = EscapeFieldText(ref);
    if (!cmbRoute->isHidden() && !cmbRoute->currentText().trimmed().isEmpty() &&
        !OrderEntryShared::HoldsFreeTextSeparator(cmbRoute->currentText()))
        o.exchange = cmbRoute->currentText().trimmed();
    // Replaces an entry of the same name, since a live order already carries its own attributes
    // and must not end up with two. The loop runs backwards so that removing an entry does not
    // skip its neighbour.
    auto setExtra = [&o](const QString& name, const QString& value) {
        for (int i = o.extraAttrs.size() - 1; i >= 0; --i)
            if (o.extraAttrs[i].startsWith(name + u'='))
                o.extraAttrs.removeAt(i);
        o.extraAttrs << name + u'=' + value;
    };
    if (!cmbCCOGInvestorID->isHidden() && cmbCCOGInvestorID->currentIndex() > 0 &&
        !cmbCCOGInvestorID->currentText().isEmpty())
        setExtra(QStringLiteral("CCOGInvestorID"), cmbCCOGInvestorID->currentText());
    if (cmbBCAN->currentIndex() >= 0 && !cmbBCAN->currentText().isEmpty())
        setExtra(QStringLiteral("BCAN"), cmbBCAN->currentText());
    // Comes after the listed BCAN and uses the same name, so a typed one takes its place.
    if (!FBCANEdit->isHidden() && !FBCANEdit->text().trimmed().isEmpty())
        setExtra(QStringLiteral("BCAN"), FBCANEdit->text().trimmed());
    FOddLotToOrvo = false;
    if (!cbOddLot->isHidden() && cbOddLot->isChecked()) {
        if (FPositionView == QLatin1String("QUX")) {
            o.exchange = QStringLiteral("ORVO");
            FOddLotToOrvo = true;
        } else if (!SetOddLot.isEmpty()) {
            o.exchange = SetOddLot;
        }
    }
    // Where custom information is offered, its reference replaces the one typed in the reference
    // field above.
    if (!btnCustomInfo->isHidden()) {
        o.userRef = EscapeFieldText(FCustomInfoRef);
        o.setSysRefName(FCustomInfoKey);
        o.setSysRefValue(FCustomInfoValue);
    }
    // The first word is built from nothing at each submit. The other three start from the bits the
    // order has, so a live order keeps those the ticket does not know, and options can only add to
    // them.
    quint32 f40 = 0, f489 = quint32(o.flags1), f490 = quint32(o.flags2), f491 = quint32(o.flags3);
    // A tick counts only if its row is not hidden. isHidden looks at the row itself, while
    // isVisible would also fail for a ticket whose window is not on screen.
    auto on = [](QCheckBox* b) { return !b->isHidden() && b->isChecked(); };
    if (on(cbManual))
        f40 |= OrderFlags::Manual;
    if (on(cbFAK))
        f40 |= OrderFlags::FAK;
    if (on(cbFOK))
        f40 |= OrderFlags::FOK;
    // AO and ALO share one flag. The price tells them apart: AO has it locked at zero, and
    // LoadOrderOptions reads them back by the same rule.
    if (on(cbAO) || on(cbALO))
        f40 |= OrderFlags::Auction;
    if (on(cbEnhanced))
        f40 |= OrderFlags::EnhancedLimit;
    if (on(cbMarketOrder))
        f40 |= ManualMarket ? 0x21u : 0x01u;
    if (on(cbOddLot))
        f40 |= 0x03u;
    // A short sale is marked by a value that depends on the side, 3 with a buy and 1 with a sell.
    // LoadOrderOptions accepts only these pairs.
    if (on(cbShortSell))
        o.shortSell = o.side == 0 ? 3 : 1;
    // The stop price is sent either way. The stop-limit servers are told by the second word, the
    // others by the kind of stop in the first.
    if (on(cbStop)) {
        o.price1 = edtStopPrice->GetValueWithoutWarn();
        if (MOStopLimit) {
            f489 |= kGtServerStop;
        } else {
            f40 |= IsStopMarket() ? OrderFlags::KindStopMarket : OrderFlags::StopLimit;
        }
    }
    if (on(cbAHFT))
        f490 |= OrderFlags::TPlusOne;
    // For the stop-limit servers an order without any kind of its own is sent as a limit with its
    // price repeated as the stop value, while a real stop order sends its price as 0. The test
    // comes after the option boxes because it looks at what they have set.
    if (MOStopLimit && (f40 & 0x1FFFFFFu) == 0 && !(f489 & 0x100000u)) {
        f489 |= kGtServerLimit;
        o.price1 = o.price;
    } else if (MOStopLimit && (f489 & 0x100000u)) {
        o.price = 0;
    }
    // Stored already here because GetStopDirectionFlags reads the stop limit flag from the order.
    // Both direction bits are removed first, so that an earlier direction cannot stay beside the
    // new one.
    o.instruction = int(f40);
    if (f40 & OrderFlags::StopLimit) {
        o.instruction = int(f40 & ~(OrderFlags::StopUp | OrderFlags::StopDown));
        o.instruction |= GetStopDirectionFlags(o);
    }
    f40 = quint32(o.instruction);
    // The command text is built anew, otherwise the conditions of a live order would be joined by
    // those ticked now.
    o.setAlgoCommand(QString());
    const QDate day = today();
    const QString key = conditionKey();
    if (!key.isEmpty()) {
        const QString gtcList = OrderEntryShared::GoodTillList(day, o.price, o.qty);
        if (key == QLatin1String("GTW") || key == QLatin1String("GTD") ||
            key == QLatin1String("GTC")) {
            f40 |= OrderFlags::GoodTill;
            o.gtcOriginal = rt::splitCommaText(gtcList);
            // The expiry is worked out again from today instead of being taken from the picker as
            // it stands, so a ticket left open over midnight does not send a day that has passed.
            // GTC carries no expiry.
            if (key == QLatin1String("GTW"))
                o.setExpiryDate(OrderEntryShared::GoodTillDateText(OrderEntryShared::ComingFriday(day)));
            else if (key == QLatin1String("GTD"))
                o.setExpiryDate(OrderEntryShared::GoodTillDateText(OrderEntryShared::ClampGoodTillDate(
                    DateTimePicker->date(), day, GTDDateAmountLimit)));
        } else if (key == QLatin1String("MOO") || key == QLatin1String("MOC")) {
            const bool open = key == QLatin1String("MOO");
            // Without the market list the type also travels as a command text; with it, the market
            // flag set below says it alone. IsMOOOrder and IsMOCOrder recognise both forms.
            if (!FGlobalMarketMode) {
                f489 |= kGtAuctionAlgo;
                o.setAlgoCommand(open ? QStringLiteral("MOO:") : QStringLiteral("MOC:"));
            }
            f490 |= open ? OrderFlags::MarketOnOpen : OrderFlags::MarketOnClose;
            o.price = 0;
        } else if (key == QLatin1String("IOWS")) {
            f489 |= OrderFlags::ConditionText;
            o.setAlgoCommand(OrderCondition::MarketLevelText(cmbIOWSLevel->currentIndex() + 1));
        } else if (key == QLatin1String("LOC")) {
            f490 |= OrderFlags::LimitOnClose;
        } else if (key == QLatin1String("MOSpread") || key == QLatin1String("MOAggressive")) {
            // Both market algorithm types are sent as FAK. The plain one is the text "MOS:", the
            // aggressive one adds its level, so "Level 5" gives "MOS:Spread=5".
            f40 |= OrderFlags::FAK;
            f489 |= OrderFlags::ConditionText;
            o.setAlgoCommand(QStringLiteral("MOS:"));
            if (key == QLatin1String("MOAggressive"))
                o.setAlgoCommand(o.algoCommand() + QStringLiteral("Spread=") +
                                 FMOLevelCombo->currentText().mid(6).trimmed());
            o.price = 0;
        } else if (key == QLatin1String("Trailing stop limit")) {
            f489 |= OrderFlags::ConditionText;
            // An amount of 2 and an offset of 0.5 give "TRAILING:Amount=2,Offset=0.5".
            // LoadOrderOptions reads the same two names back.
            o.setAlgoCommand(QStringLiteral("TRAILING:Amount=%1,Offset=%2")
                                .arg(OrderCondition::NumberText(FTrailAmountEdit->GetValueWithoutWarn()),
                                     OrderCondition::NumberText(FTrailOffsetEdit->GetValueWithoutWarn())));
            o.price = 0;
        }
    }
    // Has to follow the condition types, because it appends its text behind theirs with a
    // semicolon; done earlier, their setAlgoCommand would overwrite it.
    if (on(cbTimeToSent)) {
        f489 |= OrderFlags::ConditionText;
        QDate when = dtpTimeToSentDate->date();
        // A day already gone becomes today. A hidden date picker means that the order names no
        // date at all.
        if (when <= day)
            when = day;
        const QString tts = OrderCondition::TimeToSendText(
            dtpTimeToSentDate->isHidden() ? QString() : when.toString(QStringLiteral("yyyyMMdd")),
            dtpTimeToSendTime->time().toString(QStringLiteral("HHmmss")));
        o.setAlgoCommand(o.algoCommand().isEmpty() ? tts : o.algoCommand() + u';' + tts);
    }
    if (on(cbAON))
        f490 |= OrderFlags::AllOrNone;
    setExtra(QStringLiteral("Original"), QStringLiteral("GlobalOrderEntryForm"));
    // The id is needed only when the order is calculated first and the ticket clears on success.
    // The result event then carries it back and finds this ticket.
    if (gtYes(gtClientApp("CALCULATE")) &&
        EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd")) && ClearOnSuccessOnly)
        setExtra(QStringLiteral("IdentifyID"), IdentifyID);
    if (on(FTradingSessionCheck)) {
        if (FSessionID == QLatin1String("PreMarket"))
            f491 |= kGtPreMarket;
        else if (FSessionID == QLatin1String("PostMarket"))
            f491 |= kGtPostMarket;
        else if (FSessionID == QLatin1String("FullSession"))
            f491 |= kGtFullSession;
    }
    if (on(FFractionalCheck)) {
        f491 |= OrderFlags::Fractional;
        // An amount of 100 at a price of 3 gives 33.33333: the quantity is cut, not rounded, to
        // five decimals so that it does not cost more than the amount. The tiny addition keeps a
        // result just below a whole step from losing that step. A live order keeps its quantity.
        if (FFractionalModeCombo->currentIndex() == 0 && !FChangeMode) {
            const double amount = FFractionalAmountEdit->doubleValue();
            o.qty = 0;
            setExtra(QStringLiteral("NOTIONALAMT"), rt::FormatFloat(QStringLiteral("##0.##"), amount));
            if (o.price > 0)
                o.qty = std::trunc(amount / o.price * 100000 + 1e-9) / 100000;
        }
    }
    if (on(FAggregatedCheck))
        f491 |= kGtAggregated;
    // The four words are stored together at the end. The local copies are the ones that count
    // until here, so a bit written straight into the order earlier would be lost.
    o.instruction = int(f40);
    o.flags1 = int(f489);
    o.flags2 = int(f490);
    o.flags3 = int(f491);
    return true;
}

// Works from the order passed in, so its instruction must already hold the stop limit flag. Other
// orders give 0, which adds no direction.
int TKx2GlobalOrderEntryFrm::GetStopDirectionFlags(const TzubOrder& order) const {
    if (!(quint32(order.instruction) & OrderFlags::StopLimit))
        return 0;
    return OrderEntryShared::StopDirectionFlags(order.price1,
                                                OrderEntryShared::StopReferenceText(m_item));
}

// Makes three orders from one: the entry order and two closing orders on the opposite side, joined
// by a common group id. An empty result means that the prices were refused and a message was
// shown.
std::vector<std::unique_ptr<TzubOrder>> TKx2GlobalOrderEntryFrm::BuildBullBearOrders(
    const TzubOrder& built) {
    std::vector<std::unique_ptr<TzubOrder>> result;
    auto main = std::make_unique<TzubOrder>();
    main->assign(built);
    const QString group = GetNextGUID();
    main->flags1 |= int(OrderFlags::ConditionText);
    if (gtEntitled("AddOrderSmartQtyChg"))
        main->flags4 |= int(OrderFlags::SmartQtyChange);
    // With a tolerance the price follows the market at this moment: a buy takes attribute 2 plus
    // the tolerance, so 10.2 and 0.1 give 10.3, and a sell takes attribute 1 minus it.
    if (cbMarkToler->isChecked()) {
        const double toler = edtMarkToler->GetValueWithoutWarn();
        main->price = main->side == 0 ? itemNumber(2) + toler : itemNumber(1) - toler;
    }
    main->setAlgoCommand(OrderCondition::BullBearParentText(group));
    const double price = main->price, profit = edtProfit->GetValueWithoutWarn(),
                 loss = edtLoss->GetValueWithoutWarn();
    // In the absolute mode profit and loss are prices, otherwise they are distances from the entry
    // price. Only prices can stand in a wrong order, so only they are checked.
    const bool absolute = BBOPLType == QLatin1String("A");
    if (absolute) {
        const bool ok = main->side == 0 ? (profit - price >= 0 && price - loss >= 0)
                                        : (loss - price >= 0 && price - profit >= 0);
        if (!ok) {
            showMessage(QStringLiteral("Profit/Loss Price Error(Buy:Profit>Price>Loss,"
                                       "Sell:Profit<Price<Loss),please check!"));
            return result;
        }
    }
    const QString oco = GetNextGUID();
    // The closing orders want distances. A buy at 50 with a profit price of 55 and a loss price of
    // 48 passes the check and gives a gain of 5 and a stop of 2.
    const double gain = absolute ? std::fabs(profit - price) : profit;
    const double stop = absolute ? std::fabs(price - loss) : loss;
    // Each leg copies the finished entry order and then turns the side round, so group text, flags
    // and price must be set on the entry order before. The original price goes along, and
    // CopyOrder reads it back from there.
    auto leg = [&](int sequence) {
        auto l = std::make_unique<TzubOrder>();
        l->assign(*main);
        l->extraAttrs << QStringLiteral("BBOOrigPx=") +
                             rt::FormatFloat(QStringLiteral("0.########"), price);
        l->side = main->side == 0 ? 1 : 0;
        if (main->side == 0)
            l->flags2 |= int(OrderFlags::BullBearBuyLeg);
        l->setAlgoCommand(OrderCondition::BullBearLegText(
            group, gain, stop, edtLossToler->GetValueWithoutWarn(), oco, sequence));
        return l;
    };
    // Both legs carry the same second id and differ by their sequence number. They are made before
    // the entry order is moved into the list, because the lambda still reads it.
    auto first = leg(1), second = leg(2);
    result.push_back(std::move(main));
    result.push_back(std::move(first));
    result.push_back(std::move(second));
    return result;
}

// Empties the ticket except for what is locked. Locks, cOption, a market change and change mode
// each spare their own part, so the guards below are to be read one by one.
void TKx2GlobalOrderEntryFrm::btnClearClick() {
    // Taking the focus makes the field that was being edited finish first, so its leaving handler
    // runs on the old text and not on the emptied field.
    if (btnClear->isVisible())
        btnClear->setFocus();
    if (!cOption->isChecked())
        ClearOptions();
    const QString exchange = FOrder->exchange;
    // A live order's record must survive the clear, since it holds the number and flags the change
    // is sent with.
    if (!FChangeMode) {
        FOrder->reset();
        FOrder->exchange = exchange;
    }
    if (!FMarketChanging && !cOption->isChecked()) {
        FSessionID.clear();
        FTradingSessionCheck->setChecked(false);
        FFractionalCheck->setChecked(false);
        FFractionalAmountEdit->SetValue(0);
        FMOLevelCombo->setCurrentIndex(FMOLevelCombo->count() ? 0 : -1);
        FTrailAmountEdit->SetValue(0);
        FTrailOffsetEdit->SetValue(0);
    }
    // Goes back to the default market only for a clear that is not itself part of a market change.
    // FMarketChanging is false here, so the handler called below does not start another clear.
    if (!FMarketChanging && cmbMkt->isVisible() && cmbMkt->isEnabled() && cmbMkt->count() > 0 &&
        m_defaultMarketIndex >= 0 && !gtYes(gtClientApp("ClearIgnoreBCAN")) &&
        cmbMkt->currentIndex() != m_defaultMarketIndex) {
        m_applyingMarket = true;
        cmbMkt->setCurrentIndex(m_defaultMarketIndex);
        m_applyingMarket = false;
        cmbMktChange();
    }
    // Kept if either the user locked it or the login allows no other account.
    if (!cbAcct->isChecked() && !FAccountLocked) {
        edtAcct->clear();
        SetAccountNameText(QString());
    }
    if (!cbSymbol->isChecked()) {
        edtSymbol->setSymbol(QString());
        lblSymbolName->clear();
        // Without releasing the record its next data would fill the emptied ticket again. The lot
        // size of the former symbol goes with it.
        releaseSymbol();
        edtQty->SetLotSize(1);
    }
    if (!cbPrice->isChecked())
        edtPrice->clear();
    if (!cbQty->isChecked())
        edtQty->clear();
    if (!cbRefID->isChecked())
        edtRefID->clear();
    if (!cbRoute->isChecked())
        cmbRoute->setCurrentIndex(-1);
    RefreshCCOGInvestorIDs();
    FAggregatedCheck->setChecked(false);
    // A typed BCAN is tied to account and symbol; when either is now empty, the update box is
    // unticked and the text goes. With both locked it stays.
    if (edtAcct->text().trimmed().isEmpty() || Symbol().isEmpty())
        FBCANUpdateCheck->setChecked(false);
    if (!FBCANUpdateCheck->isChecked())
        FBCANEdit->clear();
    btnBuy->setChecked(false);
    btnSell->setChecked(false);
    // No side is chosen after a clear, so a submit is refused until a side button is pressed
    // again.
    FSide = 0;
    paintTicket(FEntryColor);
    FCustomInfoRef.clear();
    FCustomInfoValue = QStringLiteral(";;;C;0");
    // Last, when symbol and options are final, because the fractional row depends on both and
    // decides whether the quantity field is open.
    UpdateFractionalVisibility();
    FocusEntryField();
}

// --- copy and change ---

void TKx2GlobalOrderEntryFrm::SetPriceIfFree(double price) {
    // Both tests are needed: options can disable the field without a lock by the user, and a lock
    // can be ticked while the field is enabled.
    if (edtPrice->isEnabled() && !cbPrice->isChecked())
        edtPrice->SetValue(price);
}

void TKx2GlobalOrderEntryFrm::SetQtyIfFree(double quantity) {
    if (edtQty->isEnabled() && !cbQty->isChecked())
        showQuantity(quantity);
}

// The quantity edit holds at most 2,100,000,000; it shows the decimals of a fractional order.
void TKx2GlobalOrderEntryFrm::showQuantity(double quantity) {
    edtQty->SetValue(OrderEntryShared::ClampEditQuantity(quantity));
}

// Fills the ticket from an order or a price row of another view. The sequence is symbol, quantity,
// account, options, price, reference, quantity again and at last the side; each step builds on the
// ones before. Locked fields keep their values.
void TKx2GlobalOrderEntryFrm::CopyOrder(const TzubOrder& order) {
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // Every ticket the copy reaches counts itself; the account-lock warning shows once.
    selection.setValue(10002, selection.getValue(10002) + u'0');
    if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
        !(selection.GetPointerValue(10000) == TObjectRef(this)))
        return;
    // A ticket locked to one symbol takes no orders for another. An order without a symbol is
    // still taken.
    if (cbSymbol->isChecked() && !order.symbol.isEmpty() && order.symbol != Symbol())
        return;
    // A copy from the depth view brings price and quantity but no options, so the session and
    // fractional choices of the ticket are left alone for it.
    const bool fromDepth = order.copyFlags & 1;
    if (!fromDepth && !cOption->isChecked()) {
        FSessionID.clear();
        OrderEntryShared::Untick(FTradingSessionCheck);
        OrderEntryShared::Untick(FFractionalCheck);
    }
    // Side buttons pressed by the copy never submit, on every way out.
    struct Copying {
        TKx2GlobalOrderEntryFrm* ticket;
        // Set and taken back by construction and destruction, so the early returns below cannot
        // leave the ticket unable to submit.
        Copying(TKx2GlobalOrderEntryFrm* t) : ticket(t) { ticket->FCopying = true; }
        ~Copying() { ticket->FCopying = false; }
    } copying{this};
    m_symbolTyped = true;
    if (!order.symbol.isEmpty()) {
        // A symbol the ticket cannot take now (refused, or waiting for its market) ends the copy.
        if (OrderEntryShared::HoldsFreeTextSeparator(order.symbol) || !LoadSymbol(order.symbol) ||
            Symbol() != order.symbol)
            return;
    }
    // The flags may name a side: 2 gives buy and 4 gives sell, counted as 0 and 1 like in an
    // order. Otherwise no side is pressed unless copyQty finds one.
    int side = (order.copyFlags & 2) ? 0 : (order.copyFlags & 4) ? 1 : -1;
    // Used twice. The second call comes when account and options are in place, on which both the
    // summed quantity and the state of the field depend. A side already pressed in the ticket
    // overrules the one in the copy, and a quantity of 0 changes nothing.
    const auto copyQty = [&] {
        if (order.qty == 0)
            return;
        if (btnBuy->isChecked())
            side = 0;
        else if (btnSell->isChecked())
            side = 1;
        SetQtyIfFree(fromDepth ? GetSumUpQuantity(edtAcct->text().trimmed(), Symbol(), 8, side,
                                                  order.qty)
                               : order.qty);
    };
    copyQty();
    if (!order.account.isEmpty()) {
        const auto& note = TKx2FunctionRegistry::NoteCopyTarget;
        // A locked account stays. The registry's note decides whether this ticket is the one to
        // report it, so that one copy reaching several tickets gives one message.
        if (cbAcct->isChecked() && order.account != edtAcct->text().trimmed()) {
            if (note && note(this, true, GetFrameName()) &&
                selection.getValue(10003) == QLatin1String("1"))
                KX2MessageDlg(QStringLiteral("Order entry's Account is locked!"),
                              rt::mtInformation, rt::mbOK, 0);
        } else {
            edtAcct->setText(order.account);
            if (note)
                note(this, false, GetFrameName());
            // Called by hand, because setting the text does not raise editingFinished. The account
            // is then published and its extras are fetched as if it had been typed.
            edtAcctExit();
        }
    }
    if (!cOption->isChecked())
        LoadOrderOptions(order);
    // A copy without a price leaves the typed one standing.
    if (order.price != 0)
        SetPriceIfFree(order.price);
    // A closing order of a bull and bear group carries the entry price of the group in BBOOrigPx.
    // It replaces the order's own price set just above.
    if (order.algoCommand().contains(QLatin1String("BBOGroup")) &&
        (gtEntitled("OEBullAndBearOrder") || FChangeMode)) {
        double origin = 0;
        if (rt::TryStrToFloat(order.ExtraAttr(QStringLiteral("BBOOrigPx")), origin))
            SetPriceIfFree(origin);
    }
    if (!cOption->isChecked() && !cbAHFT->isHidden())
        cbAHFT->setChecked(order.flags2 & int(OrderFlags::TPlusOne));
    if (!cbRefID->isChecked())
        edtRefID->setText(order.userRef);
    copyQty();
    FocusAfterCopyPrice();
    // The list is filled for the new account and symbol before the id is looked up in it. With the
    // lock ticked neither the id nor the BCANs are touched.
    if (!cbCCOGInvestorID->isChecked()) {
        RefreshCCOGInvestorIDs();
        const int at = cmbCCOGInvestorID->findText(order.GetCCOGInvestorID());
        if (!order.GetCCOGInvestorID().isEmpty() && at >= 0)
            cmbCCOGInvestorID->setCurrentIndex(at);
        UpdateQtyLabels();
        const QString bcan = order.GetBCAN();
        m_selectedBCAN = bcan;
        const int listed = cmbBCAN->findText(bcan);
        if (!cmbBCAN->isHidden() && !bcan.isEmpty() && listed >= 0)
            cmbBCAN->setCurrentIndex(listed);
        if (!bcan.isEmpty() && !FBCANEdit->isHidden() && !FBCANUpdateCheck->isChecked())
            FBCANEdit->setText(bcan);
    }
    // Undocked, the window of the ticket that took the order comes to the front.
    if (!OrderEntryShared::PreferenceFlag("DockMode", true) && window() != this)
        window()->raise();
    // Done last, so that colour and trigger percentage follow from the copied values. FCopying is
    // still set, so the handler places no order.
    if (side == 1)
        btnSellClick();
    else if (side == 0)
        btnBuyClick();
    m_symbolTyped = false;
}

// The order may say it by its command text or by the market flag, as BuildOrder uses one form more
// without the market list. The text counts only when the flag for condition text is set.
bool TKx2GlobalOrderEntryFrm::IsMOOOrder(const TzubOrder& order) {
    return ((quint32(order.flags1) & OrderFlags::ConditionText) &&
            order.algoCommand().contains(QLatin1String("MOO:"))) ||
           (quint32(order.flags2) & OrderFlags::MarketOnOpen);
}

bool TKx2GlobalOrderEntryFrm::IsMOCOrder(const TzubOrder& order) {
    return ((quint32(order.flags1) & OrderFlags::ConditionText) &&
            order.algoCommand().contains(QLatin1String("MOC:"))) ||
           (quint32(order.flags2) & OrderFlags::MarketOnClose);
}

// The way back from BuildOrder: reads the flag words, the command text and the attributes and sets
// the matching boxes. Options with rows of their own have their handler called first and their
// values written after, since the handlers reset them.
void TKx2GlobalOrderEntryFrm::LoadOrderOptions(const TzubOrder& order) {
    const quint32 f40 = quint32(order.instruction), f490 = quint32(order.flags2),
                  f491 = quint32(order.flags3);
    // What the user may choose, what the change dialog grants for this order, and in change
    // mode whatever the order carries.
    const auto allowed = [this](const char* code) {
        // A live order must show what it carries, even if the user could not choose it for a new
        // order, so change mode allows each code.
        return FChangeMode || gtEntitled(code) ||
               FWidenedEntitlements.contains(QLatin1String(code));
    };
    // An option the market does not offer is left out silently, as BuildOrder would ignore its
    // tick anyway.
    auto tick = [](QCheckBox* b, bool on) {
        if (!b->isHidden())
            b->setChecked(on);
    };
    // An order with options of its own, or a live one, replaces whatever was ticked.
    if (f40 || f490 || f491 || order.shortSell || !order.zubOrderNo.isEmpty())
        ClearOptions();
    // Low bits equal to 1 mean a market order, which is ticked further below; such an order is not
    // shown as Manual even if it carries that flag.
    tick(cbManual, (f40 & OrderFlags::Manual) && (f40 & 0x1Fu) != 1u &&
                       (FChangeMode || !gtYes(gtClientApp("DisableManualOrder"))));
    tick(cbFAK, (f40 & OrderFlags::FAK) && allowed("OEFAK"));
    tick(cbFOK, (f40 & OrderFlags::FOK) && allowed("OEFOK"));
    // An auction order without a price is AO, with one ALO.
    tick(cbAO, (f40 & OrderFlags::Auction) && order.price < 0.0000001 && allowed("OEAO"));
    tick(cbALO, (f40 & OrderFlags::Auction) && !(order.price < 0.0000001) && allowed("OEALO"));
    tick(cbEnhanced, (f40 & OrderFlags::EnhancedLimit) && allowed("OEEnhanced"));
    // Condition types: each one the order carries is chosen in turn, the last one kept.
    const auto choose = [this](const QString& key) {
        // Returns false when the list does not offer the type, so callers set no fields for a type
        // that is not shown. The index is moved quietly and cbGTCClick runs once for box and list
        // together.
        const int index = int(FOrderTypeKeys.indexOf(key));
        if (index < 0 || cbGTC->isHidden())
            return false;
        cbGTC->setChecked(true);
        m_applyingMarket = true;
        cmbGTC->setCurrentIndex(index);
        m_applyingMarket = false;
        cbGTCClick();
        return true;
    };
    if ((f40 & OrderFlags::GoodTill) && FConditionTypesEnabled) {
        // Without an expiry the order is GTC. With one it is shown as GTD, also when it was placed
        // as a week order, since the order keeps only the date.
        if (order.expiryDate().isEmpty())
            choose(QStringLiteral("GTC"));
        else if (choose(QStringLiteral("GTD")))
            DateTimePicker->setDate(OrderEntryShared::ReadGoodTillDate(order.expiryDate()));
    }
    if ((f490 & OrderFlags::LimitOnClose) && allowed("OELOC"))
        choose(QStringLiteral("LOC"));
    if (IsMOOOrder(order) && allowed("OEMarketOnOpen"))
        choose(QStringLiteral("MOO"));
    if (IsMOCOrder(order) && allowed("OEMarketOnClose"))
        choose(QStringLiteral("MOC"));
    const QString algo = (quint32(order.flags1) & OrderFlags::ConditionText) ? order.algoCommand()
                                                                             : QString();
    if (algo.contains(QLatin1String("MO:")) && allowed("OEIOWS") && choose(QStringLiteral("IOWS")))
        cmbIOWSLevel->setCurrentIndex(
            std::clamp(OrderEntryShared::ReadAuctionLevel(algo), 1, cmbIOWSLevel->count()) - 1);
    // The bare text is the spread type; anything following it makes the order the aggressive one
    // with its level.
    if (algo.compare(QLatin1String("MOS:"), Qt::CaseInsensitive) == 0) {
        if (allowed("OEMOSpread"))
            choose(QStringLiteral("MOSpread"));
    } else if (algo.contains(QLatin1String("MOS:")) && allowed("OEMOAggressive") &&
               choose(QStringLiteral("MOAggressive"))) {
        bool ok = false;
        int level = OrderCondition::ValueOf(algo, QStringLiteral("MOS:"), QStringLiteral("Spread"))
                        .trimmed()
                        .toInt(&ok);
        // An unreadable level or one above 10 is taken as 1. A level missing from the configured
        // list falls back to the first entry.
        if (!ok || level > 10)
            level = 1;
        FMOLevelCombo->setCurrentIndex(
            std::max(0, FMOLevelCombo->findText(QStringLiteral("Level %1").arg(level))));
    }
    if (algo.contains(QLatin1String("TRAILING:")) && allowed("OETrailingStopLimit") &&
        choose(QStringLiteral("Trailing stop limit"))) {
        double v = 0;
        if (rt::TryStrToFloat(OrderCondition::ValueOf(algo, QStringLiteral("TRAILING:"), QStringLiteral("Amount")), v))
            FTrailAmountEdit->SetValue(v);
        if (rt::TryStrToFloat(OrderCondition::ValueOf(algo, QStringLiteral("TRAILING:"), QStringLiteral("Offset")), v))
            FTrailOffsetEdit->SetValue(v);
    }
    if (algo.contains(QLatin1String("TTS:")) && allowed("OETimeToSend") && !cbTimeToSent->isHidden()) {
        // The handler starts the pickers at the present moment, and the order's own time then
        // replaces it. A time that is not six digits long leaves the present one.
        cbTimeToSent->setChecked(true);
        cbTimeToSentClick();
        const QString actTime = OrderCondition::ValueOf(algo, QStringLiteral("TTS:"), QStringLiteral("ACTTIME"));
        if (actTime.size() == 6)
            dtpTimeToSendTime->setTime(QTime::fromString(actTime, QStringLiteral("HHmmss")));
        const QString actDate = OrderCondition::ValueOf(algo, QStringLiteral("TTS:"), QStringLiteral("ACTDATE"));
        const QDate date = QDate::fromString(actDate, QStringLiteral("yyyyMMdd"));
        // An order without a valid date hides the picker, and BuildOrder reads the hidden picker
        // as no date, so a change does not give the order one.
        if (actDate.size() == 8 && date.isValid()) {
            dtpTimeToSentDate->setDate(date);
            dtpTimeToSentDate->setVisible(true);
            dtpTimeToSentDate->setEnabled(true);
        } else {
            dtpTimeToSentDate->setVisible(false);
        }
    }
    // A bull and bear order: its closing orders carry the group's profit, loss and tolerance.
    if (algo.contains(QLatin1String("BBOGroup")) && allowed("OEBullAndBearOrder") &&
        FOrderTypeKeys.indexOf(QStringLiteral("Bull & Bear")) > 0 &&
        choose(QStringLiteral("Bull & Bear"))) {
        // Emptied first, because an order whose texts lack one of the values would otherwise keep
        // what was typed before.
        for (TPriceEntryEdit* e : {edtProfit, edtLoss, edtLossToler})
            e->SetValue(0.0);
        const QString bbo = QStringLiteral("BBO:");
        if (OrderCondition::ValueOf(algo, bbo, QStringLiteral("TRIGGER")) == QLatin1String("0")) {
            double v = 0;
            if (rt::TryStrToFloat(OrderCondition::ValueOf(algo, bbo, QStringLiteral("STOPGAIN")), v))
                edtProfit->SetValue(v);
            if (rt::TryStrToFloat(OrderCondition::ValueOf(algo, bbo, QStringLiteral("STOPLOSS")), v))
                edtLoss->SetValue(v);
            if (rt::TryStrToFloat(OrderCondition::ValueOf(algo, bbo, QStringLiteral("TOLER")), v))
                edtLossToler->SetValue(v);
        }
    }
    tick(cbMarketOrder, (f40 & 0x1Fu) == 1u && allowed("OEMarketOrder"));
    // Short sell is told by the side and tag 101 together.
    tick(cbShortSell, ((order.side == 0 && order.shortSell == 3) ||
                       (order.side == 1 && order.shortSell == 1)) &&
                          allowed("OEShortS"));
    // A stop limit is a flag of its own, while stop market is one of the kinds counted in the low
    // five bits and must match as a number.
    const bool stopLimit = (f40 & OrderFlags::StopLimit) && allowed("OEStopL");
    const bool stopMarket = (f40 & 0x1Fu) == OrderFlags::KindStopMarket && allowed("OEStopM");
    if (!cbStop->isHidden() && (stopLimit || stopMarket)) {
        // The handler may rebuild the list and resets price and percentages, so type and stop
        // price are written after it.
        cbStop->setChecked(true);
        cbStopClick();
        const int at = int(FStopTypeKeys.indexOf(stopMarket ? QStringLiteral("STOPMKT")
                                                            : QStringLiteral("STOPLIMIT")));
        if (at >= 0)
            cmbStopOrdType->setCurrentIndex(at);
        edtStopPrice->SetValue(order.price1);
        // A changed stop is priced from the percentage of its own side only.
        if (FChangeMode) {
            lblTrgPercentB->setEnabled(order.side == 0);
            edtTrgPercentB->setEnabled(order.side == 0);
            lblTrgPercentS->setEnabled(order.side == 1);
            edtTrgPercentS->setEnabled(order.side == 1);
        }
    }
    tick(cbOddLot, (f40 & 0x1Fu) == 3u && allowed("OEOddLot"));
    if ((f490 & 0x1Fu) == OrderFlags::AllOrNone && allowed("OEAON")) {
        // Shown even where the market's own flags would hide it, so that an order carrying the
        // option does not lose it from view.
        cbAON->setVisible(true);
        cbAON->setChecked(true);
    }
    tick(cbAHFT, f490 & OrderFlags::TPlusOne);
    if ((f491 & quint32(OrderEntryShared::AggregatedFlag)) && allowed("OEAggr") &&
        !FAggregatedCheck->isHidden()) {
        FAggregatedCheck->setChecked(true);
        if (FChangeMode)
            FAggregatedCheck->setEnabled(false);
    }
    // A session the user may not choose is never shown, not even for a change.
    const QString session = OrderEntryShared::TradingSessionOfFlags(int(f491));
    const bool pre = gtEntitled("OEPreMarket"), post = gtEntitled("OEPostMarket");
    const bool sessionAllowed = (session == QLatin1String("PreMarket") && pre) ||
                                (session == QLatin1String("PostMarket") && post) ||
                                (session == QLatin1String("FullSession") && pre && post);
    if (sessionAllowed) {
        FTradingSessionCheck->setVisible(true);
        FTradingSessionCombo->setVisible(true);
        FTradingSessionCheck->setChecked(true);
        // The id is kept even if the list has no such entry, so BuildOrder still sends the order's
        // session.
        if (const int at = int(FSessionKeys.indexOf(session)); at >= 0)
            FTradingSessionCombo->setCurrentIndex(at);
        FSessionID = session;
    }
    // Brought out by the order itself, since the symbol's data may not have come yet. The tick
    // must precede the handler, which opens the mode list from it.
    if ((f491 & OrderFlags::Fractional) && gtEntitled("OEFractionalOrder")) {
        FFractionalCheck->setVisible(true);
        FFractionalModeCombo->setVisible(true);
        FFractionalCheck->setChecked(true);
        cbFractionalClick();
        // An order by value carries its amount; one by quantity none.
        const QString amount = order.ExtraAttr(QStringLiteral("NOTIONALAMT"));
        // The mode is set after the handler. The amount comes next and the last call settles which
        // of the two fields is open.
        FFractionalModeCombo->setCurrentIndex(amount.isEmpty() ? 1 : 0);
        if (!amount.isEmpty())
            FFractionalAmountEdit->SetValue(rt::StrToFloatDef(amount.trimmed(), 0));
        FractionalModeChange();
    }
    // Called once at the end, after all boxes are set, since the lock depends on their
    // combination.
    UpdatePriceLock();
}

// Turns the ticket into one that changes a live order. Change mode is switched on first, so the
// handlers run on the way neither clear nor submit. Market, symbol and prices come before the
// options, because the market decides which option rows exist.
void TKx2GlobalOrderEntryFrm::LoadOrderForChange(const TzubOrder& order, int focus) {
    // The order's own flag words and short-sell value outlast the market's option rules
    // that the symbol and the side handlers apply on the way.
    const int saved[] = {order.instruction, order.flags1, order.flags2, order.flags3,
                         order.flags4, order.shortSell};
    FChangeMode = true;
    FBSShortcutNoSubmitClick = false;
    // The record takes over the order with its number, by which PrepareOrder later recognises it
    // as live.
    FOrder->assign(order);
    const quint32 f40 = quint32(order.instruction);
    if (FPositionView == QLatin1String("QUX") && (f40 & 0x1Fu) == 3u && !(f40 & 0x20000u))
        FOrder->exchange = QStringLiteral("SEHK");
    cbQty->setEnabled(false);
    cmbMkt->setEnabled(false);
    edtAcct->setEnabled(false);
    edtAcct->setText(order.account);
    m_lastAccount = order.account.trimmed();
    SetAccountNameText(QString());
    // A change keeps how the order was sized: both modes read the same.
    for (int i = 0; i < FFractionalModeCombo->count(); ++i)
        FFractionalModeCombo->setItemText(i, QStringLiteral("Fractional Trade"));
    // The market of the order's exchange first, so that its options are there to be loaded.
    if (FGlobalMarketMode) {
        TMktOptionList* list = TMktOptionList::GetInstance();
        if (TMktOption* option = list ? list->FindByExchange(order.exchange) : nullptr) {
            // The market is set quietly and applied directly. In change mode that clears no
            // entries, and only hidden boxes lose their ticks.
            m_applyingMarket = true;
            cmbMkt->setCurrentIndex(cmbMkt->findText(option->MarketName));
            m_applyingMarket = false;
            ApplySelectedMarket();
        }
    }
    edtSymbol->setSymbol(order.symbol);
    // SetSymbol is used instead of LoadSymbol because the market has already been chosen from the
    // order and must not be moved by the symbol.
    SetSymbol(order.symbol);
    edtPrice->SetValue(order.price);
    showQuantity(order.qty);
    edtRefID->setText(UnescapeFieldText(order.userRef));
    OrderEntryShared::Untick(cbRefID);
    if (!FCustomInfoKey.isEmpty())
        FCustomInfoValue = order.ExtraAttr(FCustomInfoKey);
    FCustomInfoRef = order.userRef;
    cbStopClick();
    btnBuy->setChecked(order.side == 0);
    btnSell->setChecked(order.side == 1);
    // The steps above may have written into the record, so the order's own words are put back
    // before the side handlers run. BuildOrder starts three of its words from them.
    FOrder->instruction = saved[0];
    FOrder->flags1 = saved[1];
    FOrder->flags2 = saved[2];
    FOrder->flags3 = saved[3];
    FOrder->flags4 = saved[4];
    FOrder->shortSell = saved[5];
    // In change mode the side handler colours the ticket and never submits.
    if (order.side == 0)
        btnBuyClick();
    else if (order.side == 1)
        btnSellClick();
    btnBuy->setEnabled(false);
    btnSell->setEnabled(false);
    btnSubmit->setEnabled(true);
    btnClear->setEnabled(true);
    lblBCAN->hide();
    cmbBCAN->hide();
    // An empty list has no current entry, so BuildOrder adds no BCAN from it and the order keeps
    // the one it has.
    cmbBCAN->clear();
    if (!order.extraAttrs.isEmpty()) {
        const bool ccog = !order.GetCCOGInvestorID().isEmpty();
        if (ccog) {
            RefreshCCOGInvestorIDs();
            // An index of 0 would be None, so only a real id is selected. The row shows only when
            // the order has one.
            const int at = cmbCCOGInvestorID->findText(order.GetCCOGInvestorID());
            if (at > 0)
                cmbCCOGInvestorID->setCurrentIndex(at);
        }
        for (QWidget* w : {static_cast<QWidget*>(lblCCOGInvestorID),
                           static_cast<QWidget*>(cmbCCOGInvestorID),
                           static_cast<QWidget*>(cbCCOGInvestorID)})
            w->setVisible(ccog);
        UpdateQtyLabels();
    }
    // The label names the order being changed by account and number, in place of the account's
    // name.
    SetAccountNameText(QStringLiteral("%1 [%2]").arg(order.account, order.zubOrderNo));
    for (QWidget* w : {static_cast<QWidget*>(FBCANLabel), static_cast<QWidget*>(m_bcanUpdateLabel),
                       static_cast<QWidget*>(FBCANEdit), static_cast<QWidget*>(FBCANUpdateCheck),
                       static_cast<QWidget*>(FAggregatedCheck),
                       static_cast<QWidget*>(FAggregatedLabel)})
        if (w)
            w->hide();
    if (quint32(order.flags3) & kGtAggregated)
        for (QWidget* w : {static_cast<QWidget*>(FAggregatedCheck),
                           static_cast<QWidget*>(FAggregatedLabel)})
            if (w)
                w->show();
    // Comes after the market, symbol and side, whose handlers reset options on their way.
    LoadOrderOptions(order);
    // The fractional row the options bring back must not leave its own quantity behind.
    showQuantity(order.qty);
    // What a change cannot alter is shown but not editable: the market, account, symbol and
    // side, the locks and every option box with the stop and condition lists. The prices and
    // dates of the options stay open; Submit and Clear (which leaves the dialog) too.
    for (QWidget* w : {static_cast<QWidget*>(edtAcct), static_cast<QWidget*>(edtSymbol),
                       static_cast<QWidget*>(cbAcct), static_cast<QWidget*>(cbSymbol),
                       static_cast<QWidget*>(cbMkt), static_cast<QWidget*>(cbPrice),
                       static_cast<QWidget*>(cbQty), static_cast<QWidget*>(cbRefID),
                       static_cast<QWidget*>(cbRoute), static_cast<QWidget*>(btnBuy),
                       static_cast<QWidget*>(btnSell), static_cast<QWidget*>(cmbMkt),
                       static_cast<QWidget*>(btnRecall), static_cast<QWidget*>(cmbStopOrdType),
                       static_cast<QWidget*>(cmbGTC), static_cast<QWidget*>(cmbCCOGInvestorID)})
        w->setEnabled(false);
    OrderEntryShared::Untick(cbCCOGInvestorID);
    cbCCOGInvestorID->setEnabled(false);
    for (QCheckBox* box : gpOptions->findChildren<QCheckBox*>())
        box->setEnabled(false);
    btnSubmit->setEnabled(true);
    btnClear->setEnabled(true);
    ArrangeControls(m_showResQty);
    // The caller chooses where typing starts: 0 for the price, 1 for the quantity, any other value
    // leaves the focus alone. The text is selected so that typing replaces it.
    if (focus == 0) {
        edtPrice->setFocus();
        edtPrice->selectAll();
    } else if (focus == 1) {
        edtQty->setFocus();
        edtQty->selectAll();
    }
}

// --- sizes, colours, layout data ---

QRect TKx2GlobalOrderEntryFrm::GetDefaultBounds() const {
    // The size is looked up by font size, then by whether the investor id row and the bull and
    // bear rows need room. Size M with investor ids and no bull and bear gives 265 by 547, and a
    // visible fractional amount raises the height to 567. The market panel comes on top in the
    // global mode.
    const QString code = EntryFontSize.toUpper();
    const bool bull = conditionKey() == QLatin1String("Bull & Bear");
    const bool ccog = EnableCCOGInvestorID;
    struct Row {
        const char* code;
        int width, plain, bullBear, ccogOnly, both;
    };
    static const Row rows[] = {{"S", 215, 467, 508, 498, 539},
                               {"M", 265, 515, 557, 547, 589},
                               {"L", 330, 580, 635, 622, 677},
                               {"XL", 382, 628, 691, 681, 744}};
    int width = 262, height = 515;
    // No size set has its own measures. An unknown code keeps the 262 by 515 above, as no row
    // matches.
    if (code.isEmpty()) {
        width = 258;
        height = 470;
    }
    for (const Row& r : rows)
        if (code == QLatin1String(r.code)) {
            width = r.width;
            height = ccog ? (bull ? r.both : r.ccogOnly) : (bull ? r.bullBear : r.plain);
        }
    if (FFractionalAmountEdit && !FFractionalAmountEdit->isHidden())
        height += 20;
    if (FGlobalMarketMode && pnlGlobalMkt)
        height += pnlGlobalMkt->sizeHint().height();
    return {0, 0, width, height};
}

QString TKx2GlobalOrderEntryFrm::GetColorsText() const {
    // Packs a colour with red in the lowest byte: red 255, green 128 and blue 0 give 255 plus
    // 32768, which is 33023.
    const auto font = [](const QWidget* w) {
        const QColor c = w->palette().color(QPalette::ButtonText);
        return qint64(c.red() | (c.green() << 8) | (c.blue() << 16));
    };
    const std::pair<const char*, qint64> colours[] = {
        {"BidColor", FBuyColor},        {"AskColor", FSellColor},
        {"BidFontColor", font(btnBuy)}, {"AskFontColor", font(btnSell)},
        {"OEColor", FEntryColor},       {"InactiveColor", FInactiveColor}};
    QStringList list;
    for (const auto& [key, value] : colours)
        list << QString::fromLatin1(key) + u'=' + QString::number(value);
    return list.join(u',');
}

void TKx2GlobalOrderEntryFrm::LoadColors() {
    // Sets the base colours before the scheme is read; the scheme then replaces those it names.
    // SetActiveLook comes last and paints the ticket with the result.
    InitializeColor();
    const QString scheme = OrderEntryShared::SchemeName();
    // A key the scheme leaves out keeps the colour the ticket has.
    const auto colour = [&](const char* key, rt::TColor fallback) {
        return OrderEntryShared::SchemeColour(scheme, key, fallback);
    };
    FBuyColor = colour("coBuyColorBground", FBuyColor);
    FSellColor = colour("coSellColorBground", FSellColor);
    // Goes through the setter because the ticket may be showing the old entry colour at this
    // moment and must then be repainted.
    SetEntryColor(colour("GLBEColor", FEntryColor));
    FInactiveColor = colour("coFormInactive", FInactiveColor);
    m_activeEntryBack = colour("coEntryActiveBground", rt::clWindow);
    OrderEntryShared::KeepEntriesReadable(*this, scheme);
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    // Labels and captions, the option group's title among them, take the label colour from the
    // ticket itself: one palette change reaches them all.
    {
        QPalette own = palette();
        own.setColor(QPalette::WindowText, rt::toQColor(LabelFontColor));
        // Comparing palettes looks at the colours, not at which of them were set on this widget,
        // so the mask is compared as well. Setting an unchanged palette is avoided, as it restyles
        // the children.
        if (own != palette() || own.resolveMask() != palette().resolveMask())
            setPalette(own);
    }
    for (QCheckBox* box : findChildren<QCheckBox*>())
        OrderEntryShared::PaintCheckBoxes({box}, c);
    OrderEntryShared::PaintEntries(
        {cmbMkt, edtAcct, edtSymbol, edtPrice, edtQty, edtResQty, edtRefID, cmbRoute,
         edtMaxSellQty, cmbCCOGInvestorID, cmbBCAN, FBCANEdit, cmbStopOrdType, edtStopPrice,
         edtTrgPercentB, edtTrgPercentS, cmbGTC, edtMarkToler, edtProfit, edtLoss, edtLossToler,
         FTrailAmountEdit, FTrailOffsetEdit, FMOLevelCombo, FTradingSessionCombo,
         FFractionalModeCombo, FFractionalAmountEdit},
        c, coEntryInactiveBground);
    OrderEntryShared::PaintEntries({cmbIOWSLevel, DateTimePicker, dtpTimeToSentDate,
                                    dtpTimeToSendTime},
                                   c, NormalInputBackColor);
    OrderEntryShared::PaintButtons({btnSubmit, btnClear, btnRecall, btnCustomInfo},
                                   ButtonFontColor, ButtonBackColor);
    OrderEntryShared::PaintSideButtons(btnBuy, btnSell, scheme,
                                       colour("coBuyColorFground", ButtonFontColor),
                                       colour("coSellColorFground", ButtonFontColor), c, nullptr);
    // The black scheme greys all three date pickers.
    if (scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0)
        OrderEntryShared::PaintEntries({DateTimePicker, dtpTimeToSentDate, dtpTimeToSendTime}, c,
                                       rt::TColor(0x00808080));
    SetActiveLook(FActive);
}

// The face is repainted only if it shows the old entry colour. With a side pressed or the ticket
// inactive another colour is on it, and that one stays.
void TKx2GlobalOrderEntryFrm::SetEntryColor(rt::TColor colour) {
    if (colour == FEntryColor)
        return;
    const bool shown = m_background == FEntryColor;
    FEntryColor = colour;
    if (shown)
        paintTicket(colour);
}

// Inactive, the ticket takes the inactive colour unless that is switched off or not defined. In
// all other cases the pressed side decides, and without one the entry colour is used.
void TKx2GlobalOrderEntryFrm::SetActiveLook(bool active) {
    FActive = active;
    if (!active && !FDisableEntryInacColor && FInactiveColor != rt::clNone) {
        paintTicket(FInactiveColor);
        return;
    }
    paintTicket(btnBuy->isChecked() ? FBuyColor : btnSell->isChecked() ? FSellColor : FEntryColor);
    // The symbol's name and rows may have moved on while the ticket was in the back.
    if (active && !Symbol().isEmpty())
        SetSymbol(Symbol());
}

void TKx2GlobalOrderEntryFrm::paintTicket(rt::TColor colour) {
    // No colour and the present colour change nothing. This runs at each side press and
    // activation, so needless repaints are saved.
    if (colour == rt::clNone || colour == m_background)
        return;
    // The ticket fills its own face (paintEvent); its panels and labels are transparent.
    m_background = colour;
    update();
}

void TKx2GlobalOrderEntryFrm::paintEvent(QPaintEvent* event) {
    if (m_background != rt::clNone) {
        // Only the part Qt asks for is filled, before the base class paints, so that whatever it
        // draws lies above the colour.
        QPainter painter(this);
        painter.fillRect(event->rect(), rt::toQColor(m_background));
    }
    TFrameKx2Base::paintEvent(event);
}

// The focused field gets the active background and goes back to the inactive one when it is left.
void TKx2GlobalOrderEntryFrm::colourOnFocus(QWidget* w, bool focused) {
    OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    OrderEntryShared::PaintEntries({w}, c, focused ? m_activeEntryBack : coEntryInactiveBground);
}

void TKx2GlobalOrderEntryFrm::ProcessActivateEvent(QObject* sender) {
    SetActiveLook(true);
    // The copies that go to the last ticket in use (CopyToLastEntry) come here now.
    TGlobalSelection::GetInstance().SetPointerValue(10000, this);
    // Tells the destructor that the selection may hold this ticket. Without it the pointer to a
    // closed ticket would stay there and copies would go to it.
    m_namedActive = true;
    ApplyAutoFilters();
    TFrameKx2Base::ProcessActivateEvent(sender);
}

void TKx2GlobalOrderEntryFrm::ProcessDeactivateEvent(QObject* sender) {
    SetActiveLook(false);
    // The account goes on to other views when the ticket is left; the lock state is passed along
    // with it.
    OrderEntryShared::HandOnAccount(edtAcct, cbAcct->isChecked());
    TFrameKx2Base::ProcessDeactivateEvent(sender);
}

// The locks and the options chosen, as the comma text of name=value pairs stored as UTF-16
// bytes. A locked price is written in its shortest exact text so that it reads back to the
// same number.
QByteArray TKx2GlobalOrderEntryFrm::GetLayoutData() {
    QStringList list;
    // Empty values are not written at all, so SetLayoutData has to tell an absent key from one
    // that is set.
    const auto put = [&list](const char* key, const QString& value) {
        if (!value.isEmpty())
            list << QString::fromLatin1(key) + u'=' + value;
    };
    const QString one = QStringLiteral("1");
    const auto on = [](const QCheckBox* box) { return box && box->isChecked(); };
    // A field is saved only together with its lock: what is not locked counts as passing input and
    // is not stored. The same pattern follows for the other fields.
    if (FGlobalMarketMode && on(cbMkt)) {
        put("Mkt", cmbMkt->currentText().trimmed());
        put("CbMkt", one);
    }
    if (on(cbAcct)) {
        put("Acct", edtAcct->text().trimmed());
        put("CbAcct", one);
    }
    if (on(cbSymbol)) {
        put("Symbol", Symbol());
        put("CbSymbol", one);
    }
    if (on(cbPrice)) {
        put("Price", OrderCondition::NumberText(edtPrice->GetValueWithoutWarn()));
        put("CbPrice", one);
    }
    if (on(cbQty)) {
        // A fractional quantity is written with its decimals and any other as a whole number.
        // SetLayoutData recognises the first by its decimal point.
        put("Qty", edtQty->Rules().SupportFraction
                       ? OrderCondition::NumberText(edtQty->Rules().GetDoubleValue())
                       : QString::number(edtQty->Value()));
        put("CbQty", one);
    }
    if (on(cbRefID)) {
        // The reference is free text and is escaped, as it stands among names, equal signs and
        // commas here.
        put("RefID", EscapeFieldText(edtRefID->text().trimmed()));
        put("CbRefID", one);
    }
    if (OrderEntryShared::Shown(cmbRoute) && on(cbRoute)) {
        put("CmbRoute", cmbRoute->currentText().trimmed());
        put("CbRoute", one);
    }
    if (OrderEntryShared::Shown(cmbCCOGInvestorID) && on(cbCCOGInvestorID)) {
        put("CmbCCOG", cmbCCOGInvestorID->currentText().trimmed());
        put("CbCCOG", one);
    }
    if (OrderEntryShared::Shown(cbAHFT) && on(cbAHFT))
        put("cbT1", one);
    const std::pair<const char*, QCheckBox*> flags[] = {
        {"COptions", cOption},   {"CbManual", cbManual}, {"CbFAK", cbFAK},
        {"CbFOK", cbFOK},        {"ShortSell", cbShortSell}, {"OddLot", cbOddLot},
        {"CbMarketOrder", cbMarketOrder}, {"AO", cbAO}, {"ALO", cbALO}};
    for (const auto& [key, box] : flags)
        if (on(box))
            put(key, one);
    if (on(cbStop)) {
        put("CbStopPrice", one);
        put("STOPMKT", IsStopMarket() ? QStringLiteral("STOPMKT") : QStringLiteral("STOPLIMIT"));
        put("StopPrice", edtStopPrice->text().trimmed());
        put("StopBPercent", edtTrgPercentB->text().trimmed());
        put("StopSPercent", edtTrgPercentS->text().trimmed());
    }
    if (on(cbEnhanced))
        put("CbEnhanced", one);
    // The type is stored by its key and not by its index, because the list may offer other types
    // when the layout is read.
    const int type = cmbGTC->currentIndex();
    if (on(cbGTC) && type >= 0 && type < FOrderTypeKeys.size()) {
        put("CbGTC", one);
        put("GTCType", FOrderTypeKeys.at(type));
    }
    if (on(cbTimeToSent))
        put("CbTimeToSend", one);
    if (on(cbAON))
        put("CbAON", one);
    const int session = FTradingSessionCombo->currentIndex();
    if (on(FTradingSessionCheck) && OrderEntryShared::Shown(FTradingSessionCheck) && session >= 0 &&
        session < FSessionKeys.size()) {
        put("CbTradingSession", one);
        put("TradingSessionID", FSessionKeys.at(session));
    }
    if (on(FFractionalCheck) && OrderEntryShared::Shown(FFractionalCheck)) {
        put("CbFractionalTrade", one);
        put("FractionalTrade", QString::number(FFractionalModeCombo->currentIndex()));
        // Rounded to two decimals before writing, so 12.346 is stored as 12.35, and written in the
        // shortest form without an exponent.
        put("FractionalTradeValue",
            QString::number(std::round(FFractionalAmountEdit->Rules().GetDoubleValue() * 100) / 100,
                            'f', -1));
    }
    put("Colors", GetColorsText());
    // The bytes are kept in LayoutData as well as returned.
    LayoutData = GetBytes(rt::joinCommaText(list));
    return LayoutData;
}

// Restores the ticket in a fixed order: fields before their locks, the symbol before the investor
// id that depends on it, the options before cOption freezes them, and the market before the rows
// it offers.
void TKx2GlobalOrderEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    const QMap<QString, QString> values = OrderEntryShared::LayoutValues(data);
    const auto value = [&values](const char* key) { return values.value(QString::fromLatin1(key)); };
    const auto has = [&values](const char* key) { return values.contains(QString::fromLatin1(key)); };
    const auto isOne = [&](const char* key) { return value(key).trimmed() == QLatin1String("1"); };
    const auto number = [&](const char* key) {
        double v = 0;
        return rt::TryStrToFloat(value(key), v) ? v : 0.0;
    };
    const auto usable = [](const QCheckBox* box) { return box->isEnabled() && !box->isHidden(); };
    // An account the user may not use restores neither the account nor its lock.
    bool accountValid = true;
    // The account must be set before its lock, since SetAccount does nothing once the lock is
    // ticked.
    if (has("Acct") && edtAcct->isEnabled()) {
        const QString account = value("Acct").trimmed();
        accountValid = OrderEntryShared::AccountVisible(account);
        if (accountValid)
            SetAccount(account);
    }
    if (isOne("CbAcct") && usable(cbAcct) && accountValid)
        cbAcct->setChecked(true);
    const bool symbolLocked = isOne("CbSymbol");
    // The symbol is attached at once, but its data may come later and then still adjusts lot size,
    // market and investor ids.
    if (!value("Symbol").isEmpty())
        SetSymbol(value("Symbol").trimmed());
    if (symbolLocked)
        cbSymbol->setChecked(true);
    if (has("Price"))
        edtPrice->SetValue(number("Price"));
    if (isOne("CbPrice"))
        cbPrice->setChecked(true);
    if (has("Qty")) {
        // A decimal point marks a fractional quantity and is set through the rules. A whole number
        // that cannot be read becomes 0.
        if (value("Qty").contains(u'.'))
            edtQty->Rules().SetDoubleValue(number("Qty"));
        else
            edtQty->SetValue(rt::StrToIntDef(value("Qty").trimmed(), 0));
    }
    if (isOne("CbQty"))
        cbQty->setChecked(true);
    // Set also when the layout holds no reference, which empties the field. An absent lock key
    // leaves the lock as it is.
    edtRefID->setText(UnescapeFieldText(value("RefID")));
    if (has("CbRefID")) {
        cbRefID->setChecked(isOne("CbRefID"));
        edtRefID->setEnabled(!cbRefID->isChecked());
    }
    if (has("CmbRoute") && OrderEntryShared::Shown(cmbRoute)) {
        const int at = cmbRoute->findText(value("CmbRoute"));
        if (at >= 0)
            cmbRoute->setCurrentIndex(at);
        else if (cmbRoute->isEditable())
            cmbRoute->setEditText(value("CmbRoute"));
    }
    if (isOne("CbRoute") && OrderEntryShared::Shown(cbRoute))
        cbRoute->setChecked(true);
    // The investor id is restored only for a locked symbol, because its list depends on the
    // symbol's exchange and stays empty without one.
    if (symbolLocked) {
        const int at = cmbCCOGInvestorID->findText(value("CmbCCOG"));
        if (has("CmbCCOG") && at >= 0)
            cmbCCOGInvestorID->setCurrentIndex(at);
        if (isOne("CbCCOG"))
            cbCCOGInvestorID->setChecked(true);
    }
    if (isOne("cbT1"))
        cbAHFT->setChecked(true);
    const std::pair<const char*, QCheckBox*> flags[] = {
        {"CbManual", cbManual}, {"AO", cbAO},   {"ALO", cbALO},          {"CbFAK", cbFAK},
        {"CbFOK", cbFOK},       {"ShortSell", cbShortSell}, {"OddLot", cbOddLot},
        {"CbMarketOrder", cbMarketOrder}};
    // unused
    for (const auto& [key, box] : flags)
        if (isOne(key) && box->isEnabled() && !box->isChecked())
            box->click();
    if (has("CbStopPrice") && cbStop->isEnabled()) {
        // Clicked, not just ticked, so that the rows come out and the handlers run. The price and
        // percentages are written afterwards, since the click resets them.
        if (!cbStop->isChecked())
            cbStop->click();
        const int at = FStopTypeKeys.indexOf(value("STOPMKT"));
        if (at >= 0 && OrderEntryShared::Shown(cmbStopOrdType))
            cmbStopOrdType->setCurrentIndex(at);
        edtStopPrice->SetValue(number("StopPrice"));
        double percent = 0;
        if (rt::TryStrToFloat(value("StopBPercent"), percent))
            edtTrgPercentB->setText(OrderCondition::NumberText(percent));
        if (rt::TryStrToFloat(value("StopSPercent"), percent))
            edtTrgPercentS->setText(OrderCondition::NumberText(percent));
    }
    if (isOne("CbEnhanced") && cbEnhanced->isEnabled() && !cbEnhanced->isChecked())
        cbEnhanced->click();
    if (has("CbGTC") && cbGTC->isEnabled()) {
        // Clicking brings out the rows of the first type, and the saved type is selected after it,
        // which runs its handler. A type no longer offered leaves the first one.
        if (value("CbGTC").trimmed() == QLatin1String("1") && !cbGTC->isChecked())
            cbGTC->click();
        // The first type is the default anyway.
        const int at = FOrderTypeKeys.indexOf(value("GTCType"));
        if (at > 0 && cbGTC->isChecked())
            cmbGTC->setCurrentIndex(at);
    }
    // After the options above, because ticking it disables their boxes and the tests for enabled
    // boxes would then skip them.
    if (isOne("COptions") && !cOption->isHidden() && !cOption->isChecked())
        cOption->click();
    if (isOne("CbTimeToSend") && !cbTimeToSent->isHidden() && !cbTimeToSent->isChecked())
        cbTimeToSent->click();
    if (FGlobalMarketMode) {
        // Kept even if the market is not in the list yet: AddMarketOption selects it when it
        // arrives and the market is locked.
        m_layoutMarket = value("Mkt").trimmed();
        const int index = cmbMkt->findText(m_layoutMarket);
        if (!m_layoutMarket.isEmpty() && cmbMkt->isEnabled() && index >= 0) {
            // Set quietly and applied by hand, so that FMarketChanging stays false and the fields
            // restored above are not cleared.
            m_applyingMarket = true;
            cmbMkt->setCurrentIndex(index);
            m_applyingMarket = false;
            cmbMktChange();
        }
        if (isOne("CbMkt") && usable(cbMkt))
            cbMkt->setChecked(true);
    }
    // Placed after the market, because ShowMarketOptions unticks the boxes a market hides and
    // would undo an earlier restore.
    if (isOne("CbAON") && !cbAON->isChecked())
        cbAON->click();
    // Sessions and fractional trading depend on a symbol or a market, so without a locked symbol
    // or a list of markets they are not restored.
    const bool sessionsApply = cbSymbol->isChecked() || (FGlobalMarketMode && cmbMkt->count() > 0);
    if (has("CbTradingSession") && sessionsApply) {
        if (isOne("CbTradingSession") && !FTradingSessionCheck->isChecked())
            FTradingSessionCheck->click();
        const int at = FSessionKeys.indexOf(value("TradingSessionID"));
        if (at >= 0)
            FTradingSessionCombo->setCurrentIndex(at);
    }
    if (has("CbFractionalTrade") && sessionsApply) {
        if (isOne("CbFractionalTrade") && !FFractionalCheck->isChecked())
            FFractionalCheck->click();
        // An unreadable mode becomes 0 and one out of range is brought to the nearest, so a stored
        // 7 gives 1. The amount follows last, since changing the mode may work it out anew.
        FFractionalModeCombo->setCurrentIndex(
            std::clamp(rt::StrToIntDef(value("FractionalTrade").trimmed(), 0), 0,
                       FFractionalModeCombo->count() - 1));
        FFractionalAmountEdit->Rules().SetDoubleValue(number("FractionalTradeValue"));
    }
}
