/*
 * Runs a generic order ticket, from its fields and their locking rules to the order it hands on.
 * CreateView builds the controls, reads settings and entitlements, and then attaches listeners. A
 * button or key sets ActionKind, SubmitOrder checks the fields, BuildOrder turns them into a
 * TzubOrder, and OnPlaceOrder or OnStoreOrder takes it before afterSubmit clears the ticket or
 * sets the focus. The current symbol's data item, m_item, is shared by the name, lot size,
 * identity rows and maximum quantities, and changes only through takeSymbolItem and
 * releaseSymbolItem. Leaving a field, copying an order, restoring a layout and outside events meet
 * in the same refresh methods, which therefore have to bear being called repeatedly.
 */
#include "Kx2OrderTicket.h"
#include "EntryRefusal.h"

#include "rtLanguageModule.h"
#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "Alerter.h"
#include "CurrencyProcessor.h"
#include "EntrySettings.h"
#include "ErrorStr.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderEntryControl.h"
#include "OrderActionControl.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "OpenCloseSelect.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "RiskManModel.h"
#include "SpreadCollection.h"
#include "StoreBookControl.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include "rtAction.h"
#include "rtClock.h"
#include "rtDialogs.h"
#include "rtSysUtils.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Registers a bare object made by the plain constructor: InitTicket has not run on it, so its
// control pointers are null. This is why the destructor, getFormSizeRect and AdjustFrameRect test
// eSymbol before they touch a control.
struct RegisterOrderTicket {
    RegisterOrderTicket() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderTicketFrm); });
    }
} registerOrderTicket;

// The quantity edit holds a 32-bit value.
constexpr double kTicketMaxQuantity = 2100000000.0;

QString setting(const char* key) {
    return EntrySettings::clientApp(QString::fromLatin1(key));
}
bool settingOn(const char* key) {
    return EntrySettings::clientAppOn(QString::fromLatin1(key));
}
bool ticketEntitled(const char* code) {
    return MarketViewSupport::entitled(QString::fromLatin1(code));
}
// The profile's mode as the code here uses it: 0 is the desk, which gets the store button and the
// order-request option; 1 is the internet client, whose account is locked unless it is a master
// login and who gets no Hong Kong identity or aggregate rows.
int mode() {
    return TKx2ApplicationProfile::GetInstance().Mode;
}
// A comma list as the settings write it; unlike comma text, a blank belongs to its item.
QStringList commaList(const QString& text) {
    // Empty items are dropped and the others trimmed: "A B, ,C" gives "A B" and "C".
    QStringList items;
    for (const QString& item : text.split(u','))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}
QString caption(const char* text) {
    return MarketViewSupport::caption(text);
}
// A flag preference with the default it has when the user never set it.
bool preferenceFlag(const char* key, bool fallback) {
    return OrderEntryShared::PreferenceFlag(key, fallback);
}
int preferenceInt(const char* key, int fallback) {
    return OrderEntryShared::PreferenceInt(key, fallback);
}
// Text that is empty or no number counts as 0, so callers cannot tell a missing figure from a zero
// one. A thousands separator also makes the text unreadable: "1,000" gives 0.
double number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}
QDate ticketToday() {
    return rt::Clock::now().date();
}
// Days to the coming Friday (today on a Friday).
int daysToFriday(const QDate& day) {
    // Qt counts Monday as 1 and Sunday as 7. Wednesday gives (5 - 3 + 7) % 7 = 2 and Saturday (5 -
    // 6 + 7) % 7 = 6. The added 7 keeps the left side from going negative on a weekend.
    return (5 - day.dayOfWeek() + 7) % 7;
}
// Asks whether the widget itself was hidden, not whether it is on the screen. A row that belongs
// to the ticket thus counts as shown while the whole ticket is still closed or in the back, which
// isVisible would deny.
bool ticketShown(const QWidget* w) {
    return w && !w->isHidden();
}
// The price in its shortest exact form, as the good-till original values carry it.
QString shortestNumber(double value) {
    QString text = QString::number(value, 'g', 15);
    return text;
}

}  // namespace

TKx2OrderTicketFrm::TKx2OrderTicketFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderTicketFrm"));
}

TKx2OrderTicketFrm::~TKx2OrderTicketFrm() {
    // The children go after this body; the edit that loses the focus as they go must not
    // call back into a ticket whose members are already gone.
    // The registry's prototype is never set up and may go at the process's end, after the
    // program-wide objects: it has nothing to release.
    if (!eSymbol)
        return;
    eAccount->OnExit = nullptr;
    eSymbol->OnSymbolExit = nullptr;
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    // Ends the subscriptions before the rest is taken down, so no event can reach the ticket from
    // here on.
    m_handles.clear();
    // The list is compared with the present instance, so the stored pointer is not followed when
    // the program has dropped or replaced that list in the meantime.
    if (m_clearOrderList && TZUBOrderBaseList::GetInstance() == m_clearOrderList)
        m_clearOrderList->RemoveClearOrderCallback(this);
    releaseSymbolItem();
    if (!m_inUseAccount.isEmpty())
        TGlobalSelection::GetInstance().RemoveListValue(10, m_inUseAccount);
    // Pointer 10000 names the ticket that was active last. It is removed only when it names this
    // ticket; another ticket may have taken the place since.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (selection.GetPointerValue(10000) == TObjectRef(this))
        selection.RemovePointerValue(10000);
}


int TKx2OrderTicketFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 3;
}

QString TKx2OrderTicketFrm::GetMenuCaption() const {
    return caption(MarketViewSupport::newCategoryStyle() ? "Advanced Order Types"
                                                          : "Enter Generic Order");
}

bool TKx2OrderTicketFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

QRect TKx2OrderTicketFrm::GetDefaultSize() const {
    QRect rect;
    getFormSizeRect(rect);
    return rect;
}

// The steps depend on each other. InitTicket creates the controls and reads the settings; the
// listeners are chosen by ShowMaxQty and EnableCCOG, and BindPlaceOrder looks at Calculate, all
// set there. Listening starts late so that no event meets a half-built ticket.
TKx2OrderTicketFrm* TKx2OrderTicketFrm::CreateView() {
    auto* view = new TKx2OrderTicketFrm();
    view->InitTicket();
    view->ApplyTicketColors();
    view->UpdateLotSizeAndMaxQty();
    view->registerListeners();
    view->BindPlaceOrder(preferenceFlag("ConfirmationPlaceOrd", true));
    if (mode() == 0)
        view->OnStoreOrder = [](TzubOrder* order, int kind) {
            // Looked up at each call, so a store that comes into being after the ticket is still
            // found. Without one the order is not taken and the answer is false.
            TStoreBookControl* store = TStoreBookControl::GetInstance();
            return store && store->OnActionTaken(order, kind);
        };
    // The SEHK table starts loading before the first symbol needs it.
    TSpreadCollection::GetInstance().GetSpreadTable(QStringLiteral("SPREAD_SEHK_1"));
    return view;
}

// --- construction ---

void TKx2OrderTicketFrm::buildControls() {
    using namespace Fennick;
    auto label = [](QWidget* parent, const QString& text, const char* name) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto box = [](QWidget* parent, const char* name) {
        auto* b = new TColorCheckBox(parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto combo = [](QWidget* parent, const char* name) {
        auto* c = new TColorCombobox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        return c;
    };
    auto button = [](QWidget* parent, const char* text, const char* name) {
        auto* b = new TeButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption(text));
        return b;
    };
    auto toggle = [](QWidget* parent, const char* text, const char* name, const char* hint) {
        auto* b = new TColorButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption(text));
        b->setToolTip(caption(hint));
        b->setCheckable(true);
        return b;
    };
    auto panel = [this](const char* name, QWidget* parent) {
        auto* p = new QWidget(parent);
        p->setObjectName(QString::fromLatin1(name));
        p->setAutoFillBackground(true);
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(3, 2, 3, 2);
        l->setSpacing(3);
        return p;
    };
    // Works only on a widget whose layout is a QVBoxLayout, as the panel helper makes it, because
    // the layout is cast without a check. Labels and check boxes get stretch 0 and the rest share
    // the spare width equally.
    auto row = [](QWidget* p, std::initializer_list<QWidget*> widgets) {
        auto* r = new QHBoxLayout;
        r->setSpacing(4);
        // Edits and lists take the width; labels and boxes keep their own.
        for (QWidget* w : widgets)
            r->addWidget(w, qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ? 0 : 1);
        static_cast<QVBoxLayout*>(p->layout())->addLayout(r);
    };

    plAccount = panel("plAccount", this);
    lbAccount = label(plAccount, caption("Account"), "lbAccount");
    eAccount = new TAccountEdit(plAccount);
    eAccount->setObjectName(QStringLiteral("eAccount"));
    cFixedAcct = box(plAccount, "cFixedAcct");
    lAccountName = label(plAccount, QString(), "lAccountName");
    row(plAccount, {lbAccount, eAccount, cFixedAcct});
    row(plAccount, {lAccountName});

    FBuySellPlan = panel("FBuySellPlan", this);
    sbtnBuy = toggle(FBuySellPlan, "B", "sbtnBuy", "");
    sbtnSell = toggle(FBuySellPlan, "S", "sbtnSell", "");
    pnl3Btns = new QWidget(FBuySellPlan);
    pnl3Btns->setObjectName(QStringLiteral("pnl3Btns"));
    auto* threeRow = new QHBoxLayout(pnl3Btns);
    threeRow->setContentsMargins(0, 0, 0, 0);
    sbtnAcctStatus = toggle(pnl3Btns, "I", "sbtnAcctStatus", "Account Status");
    btnDisplayOrdBok = button(pnl3Btns, "O", "btnDisplayOrdBok");
    btnDisplayOrdBok->setToolTip(caption("Order Book"));
    btnWebStatement = button(pnl3Btns, "W", "btnWebStatement");
    btnWebStatement->setToolTip(caption("Web Statement"));
    for (QWidget* w : {static_cast<QWidget*>(sbtnAcctStatus), static_cast<QWidget*>(btnDisplayOrdBok),
                       static_cast<QWidget*>(btnWebStatement)}) {
        threeRow->addWidget(w);
        w->hide();
    }
    row(FBuySellPlan, {sbtnBuy, sbtnSell, pnl3Btns});

    plOrddetail = panel("plOrddetail", this);
    pnlOrdBaseInfo = panel("pnlOrdBaseInfo", plOrddetail);
    static_cast<QVBoxLayout*>(plOrddetail->layout())->addWidget(pnlOrdBaseInfo);
    lSymbol = label(pnlOrdBaseInfo, caption("Symbol"), "lSymbol");
    eSymbol = new TSymbolHistoryEdit(pnlOrdBaseInfo);
    eSymbol->setObjectName(QStringLiteral("eSymbol"));
    cFixedSymbol = box(pnlOrdBaseInfo, "cFixedSymbol");
    lSymbolName = label(pnlOrdBaseInfo, QString(), "lSymbolName");
    lPrice = label(pnlOrdBaseInfo, caption("Price"), "lPrice");
    ePrice = new TPriceEntryEdit(pnlOrdBaseInfo);
    ePrice->setObjectName(QStringLiteral("ePrice"));
    cFixedPrice = box(pnlOrdBaseInfo, "cFixedPrice");
    lQuanty = label(pnlOrdBaseInfo, caption("Quantity"), "lQuanty");
    eQuanty = new TQuantityEdit(pnlOrdBaseInfo);
    eQuanty->setObjectName(QStringLiteral("eQuanty"));
    eQuanty->setMaxLength(11);
    eQuanty->SetMinValue(0);
    eQuanty->SetMaxValue(2000000000);
    eQuanty->SetLotSize(1000);
    cFixedQuanty = box(pnlOrdBaseInfo, "cFixedQuanty");
    sbtnShowMaxQty = toggle(pnlOrdBaseInfo, "M", "sbtnShowMaxQty", "Max Qty");
    sbtnShowMaxQty->setFixedSize(15, 15);
    sbtnShowMaxQty->hide();
    row(pnlOrdBaseInfo, {lSymbol, eSymbol, cFixedSymbol});
    row(pnlOrdBaseInfo, {lSymbolName});
    row(pnlOrdBaseInfo, {lPrice, ePrice, cFixedPrice});
    row(pnlOrdBaseInfo, {lQuanty, eQuanty, sbtnShowMaxQty, cFixedQuanty});
    pnlMaxQtyInfo = panel("pnlMaxQtyInfo", pnlOrdBaseInfo);
    pnlMaxQtyInfo->setFixedHeight(22);
    lblMaxBuyQty = label(pnlMaxQtyInfo, caption("Max(B)"), "lblMaxBuyQty");
    lblMaxBuyQtyValue = label(pnlMaxQtyInfo, QStringLiteral("N/A"), "lblMaxBuyQtyValue");
    lblMaxSellQty = label(pnlMaxQtyInfo, caption("Max(S)"), "lblMaxSellQty");
    lblMaxSellQtyValue = label(pnlMaxQtyInfo, QStringLiteral("N/A"), "lblMaxSellQtyValue");
    pnlMaxQtyInfo->layout()->setContentsMargins(0, 0, 0, 0);
    row(pnlMaxQtyInfo, {lblMaxBuyQty, lblMaxBuyQtyValue, lblMaxSellQty, lblMaxSellQtyValue});
    static_cast<QVBoxLayout*>(pnlOrdBaseInfo->layout())->addWidget(pnlMaxQtyInfo);
    pnlMaxQtyInfo->hide();

    pnlOrdTypeInfo = panel("pnlOrdTypeInfo", plOrddetail);
    static_cast<QVBoxLayout*>(plOrddetail->layout())->addWidget(pnlOrdTypeInfo);
    QWidget* t = pnlOrdTypeInfo;
    lOrdType = label(t, caption("Order Type"), "lOrdType");
    cbOrdType = combo(t, "cbOrdType");
    cFixedOrdType = box(t, "cFixedOrdType");
    lCondition = label(t, caption("Condition"), "lCondition");
    cbCondition = combo(t, "cbCondition");
    cFixedConn = box(t, "cFixedConn");
    lbShortSell = label(t, caption("SS"), "lbShortSell");
    cShortSell = box(t, "cShortSell");
    lbExpireDate = label(t, caption("Date"), "lbExpireDate");
    DatePicker = new QDateEdit(t);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DatePicker->setCalendarPopup(true);
    cmbIOWSLevel = combo(t, "cmbIOWSLevel");
    lbDealer = label(t, caption("Dealer"), "lbDealer");
    cbDealer = combo(t, "cbDealer");
    cFixDealer = box(t, "cFixDealer");
    lbStopPrice = label(t, caption("Valdrin Stop"), "lbStopPrice");
    cFixedStopPrice = box(t, "cFixedStopPrice");
    eStopPrice = new TPriceEntryEdit(t);
    eStopPrice->setObjectName(QStringLiteral("eStopPrice"));
    eStopPrice->setEnabled(false);
    cbAggregated = box(t, "cbAggregated");
    lblAggregated = label(t, caption("Aggregated"), "lblAggregated");
    lRefID = label(t, caption("Ref ID"), "lRefID");
    eRefID = new TColorEdit(t);
    eRefID->setObjectName(QStringLiteral("eRefID"));
    cFixedRefID = box(t, "cFixedRefID");
    lblCCOGInvestorID = label(t, caption("CCOG Investor ID"), "lblCCOGInvestorID");
    cmbCCOGInvestorID = combo(t, "cmbCCOGInvestorID");
    cbCCOGInvestorID = box(t, "cbCCOGInvestorID");
    lblBCAN = label(t, caption("BCAN"), "lblBCAN");
    cmbBCAN = combo(t, "cmbBCAN");
    lblHKBCAN = label(t, QStringLiteral("BCAN: "), "lblHKBCAN");
    lblBCANUpdate = label(t, caption("BCAN Update"), "lblBCANUpdate");
    eBCANUpdate = new TColorEdit(t);
    eBCANUpdate->setObjectName(QStringLiteral("eBCANUpdate"));
    cFixedBCANUpdate = box(t, "cFixedBCANUpdate");
    cbTradingSession = box(t, "cbTradingSession");
    lblTradingSession = label(t, caption("Pre/Post Market"), "lblTradingSession");
    cmbTradingSession = combo(t, "cmbTradingSession");
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    cmbTradingSession->setFont(bold);
    cmbTradingSession->setEnabled(false);
    row(t, {lOrdType, cbOrdType, cFixedOrdType});
    row(t, {lCondition, cbCondition, cFixedConn, lbShortSell, cShortSell});
    row(t, {lbExpireDate, DatePicker, cmbIOWSLevel});
    row(t, {lbDealer, cbDealer, cFixDealer});
    // The box and its label take no stretch, so an empty widget fills the rest of the row and
    // keeps them together at the left.
    row(t, {cbAggregated, lblAggregated, new QWidget(t)});
    row(t, {lbStopPrice, cFixedStopPrice, eStopPrice});
    row(t, {lRefID, eRefID, cFixedRefID});
    buildPrincipalRow(t, static_cast<QVBoxLayout*>(t->layout())->count());
    row(t, {lblCCOGInvestorID, cmbCCOGInvestorID, cbCCOGInvestorID});
    row(t, {lblBCAN, cmbBCAN});
    row(t, {lblHKBCAN});
    row(t, {lblBCANUpdate, eBCANUpdate, cFixedBCANUpdate});
    row(t, {cbTradingSession, lblTradingSession, cmbTradingSession});
    // These rows start hidden and are shown by the code that learns they apply: the date and level
    // by the condition, the dealer by the entitlements, the identity and aggregate rows by account
    // and symbol, the sessions by the exchange. Several later tests read the hidden state as "does
    // not apply".
    for (QWidget* w : std::initializer_list<QWidget*>{
             lbExpireDate, DatePicker, cmbIOWSLevel, lbDealer, cbDealer, cFixDealer, cbAggregated,
             lblAggregated, lblCCOGInvestorID, cmbCCOGInvestorID, cbCCOGInvestorID, lblBCAN,
             cmbBCAN, lblHKBCAN, lblBCANUpdate, eBCANUpdate, cFixedBCANUpdate, cbTradingSession,
             lblTradingSession, cmbTradingSession})
        w->hide();

    plMicroAction = panel("plMicroAction", this);
    bWork = button(plMicroAction, "Work", "bWork");
    bOpenEnd = button(plMicroAction, "Open End", "bOpenEnd");
    bAway = button(plMicroAction, "Away", "bAway");
    bSubmit = button(plMicroAction, "Submit", "bSubmit");
    bStore = button(plMicroAction, "Store", "bStore");
    bClear = button(plMicroAction, "Clear", "bClear");
    MseqLabel = label(plMicroAction, caption("mSEQ"), "MseqLabel");
    MSEQedit = new TColorEdit(plMicroAction);
    MSEQedit->setObjectName(QStringLiteral("MSEQedit"));
    cbAwayexch = combo(plMicroAction, "cbAwayexch");
    btnAwayOK = button(plMicroAction, "OK", "btnAwayOK");
    btnAwayCanc = button(plMicroAction, "Cancel", "btnAwayCanc");
    row(plMicroAction, {bWork, bOpenEnd, bAway});
    row(plMicroAction, {bSubmit, bStore, bClear});
    row(plMicroAction, {MseqLabel, MSEQedit, cbAwayexch});
    row(plMicroAction, {btnAwayOK, btnAwayCanc});
    for (QWidget* w : std::initializer_list<QWidget*>{bAway, MseqLabel, MSEQedit, cbAwayexch,
                                                      btnAwayOK, btnAwayCanc})
        w->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* p : {plAccount, FBuySellPlan, plOrddetail, plMicroAction})
        column->addWidget(p);
    column->addStretch(1);

    // Handlers.
    auto click = [this](QAbstractButton* b, void (TKx2OrderTicketFrm::*handler)()) {
        QObject::connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(sbtnBuy, &TKx2OrderTicketFrm::sbtnBuyClick);
    click(sbtnSell, &TKx2OrderTicketFrm::sbtnSellClick);
    click(bSubmit, &TKx2OrderTicketFrm::bSubmitClick);
    click(bWork, &TKx2OrderTicketFrm::bWorkClick);
    click(bOpenEnd, &TKx2OrderTicketFrm::bOpenEndClick);
    click(bAway, &TKx2OrderTicketFrm::bAwayClick);
    click(btnAwayOK, &TKx2OrderTicketFrm::btnAwayOKClick);
    click(btnAwayCanc, &TKx2OrderTicketFrm::btnAwayCancClick);
    click(bStore, &TKx2OrderTicketFrm::bStoreClick);
    click(bClear, &TKx2OrderTicketFrm::bClearClick);
    click(sbtnShowMaxQty, &TKx2OrderTicketFrm::sbtnShowMaxQtyClick);
    click(sbtnAcctStatus, &TKx2OrderTicketFrm::sbtnAcctStatusClick);
    click(btnDisplayOrdBok, &TKx2OrderTicketFrm::btnDisplayOrdBokClick);
    click(btnWebStatement, &TKx2OrderTicketFrm::btnWebStatementClick);
    click(cFixedStopPrice, &TKx2OrderTicketFrm::cFixedStopPriceClick);
    // These two are plain callbacks and not signals. Blocking signals does not stop them, so the
    // destructor resets them separately.
    eSymbol->OnSymbolExit = [this](QObject*, const QString&) { eSymbolExit(); };
    eAccount->OnExit = [this](QObject*) { eAccountExit(); };
    // This signal also comes when code changes the index, but not when the index stays the same or
    // signals are blocked. Code that must have the rules applied therefore calls cbOrdTypeChange
    // or cbConditionChange itself after setting the index; running them twice gives the same
    // result.
    QObject::connect(cbOrdType, &QComboBox::currentIndexChanged, this,
                     [this] { cbOrdTypeChange(); });
    QObject::connect(cbCondition, &QComboBox::currentIndexChanged, this,
                     [this] { cbConditionChange(); });
    QObject::connect(DatePicker, &QDateEdit::dateChanged, this, [this] { DatePickerChange(); });
    QObject::connect(eQuanty, &QLineEdit::textEdited, this, [this](const QString& text) {
        OrderEntryShared::FormatQuantityText(eQuanty, text);
    });
    QObject::connect(cbCCOGInvestorID, &QCheckBox::toggled, cmbCCOGInvestorID,
                     &QWidget::setDisabled);
    // The maximum sell figure depends on whether a certain investor is chosen, so a new choice
    // redraws it.
    QObject::connect(cmbCCOGInvestorID, &QComboBox::currentIndexChanged, this,
                     [this] { RefreshMaxQty(true, true); });
    QObject::connect(cFixedBCANUpdate, &QCheckBox::toggled, eBCANUpdate, &QWidget::setDisabled);
    // Without the tick the list goes back to its first session, or to no selection when the user
    // is entitled to none, so no earlier choice lingers behind a disabled list.
    QObject::connect(cbTradingSession, &QCheckBox::toggled, this, [this](bool on) {
        cmbTradingSession->setEnabled(on);
        if (!on)
            cmbTradingSession->setCurrentIndex(cmbTradingSession->count() ? 0 : -1);
    });
    // Fix boxes: a fixed field is disabled and keeps its value.
    const std::pair<QCheckBox*, QWidget*> fixes[] = {
        {cFixedAcct, eAccount},   {cFixedSymbol, eSymbol},  {cFixedPrice, ePrice},
        {cFixedQuanty, eQuanty},  {cFixedOrdType, cbOrdType}, {cFixedConn, cbCondition},
        {cFixedRefID, eRefID},    {cFixDealer, cbDealer}};
    // The stop price box is missing from this table on purpose of its meaning: ticking it asks for
    // a stop and enables the edit, where the boxes here disable theirs. Because a fixed field is a
    // disabled one, code that re-enables a field has to look at its fix box first, as
    // reenablePrice does.
    for (const auto& [fix, field] : fixes)
        QObject::connect(fix, &QCheckBox::toggled, field, &QWidget::setDisabled);
    QObject::connect(ePrice, &QLineEdit::editingFinished, this,
                     [this] { RefreshMaxQty(false, true); });
    for (QObject* field : std::initializer_list<QObject*>{
             eAccount, eSymbol, eSymbol->lineEdit(), ePrice, eQuanty, cbOrdType, cbCondition, eRefID,
             cmbCCOGInvestorID, cmbBCAN})
        field->installEventFilter(this);
}

// Does three jobs in turn: colours the field that gains or loses the focus, filters keys in the
// symbol and quantity fields, and moves the focus on Tab or Enter. The focus part lets the event
// go on; returning true in the other parts swallows the key.
bool TKx2OrderTicketFrm::eventFilter(QObject* watched, QEvent* event) {
    // The lists and the reference show whether they hold the focus, in the scheme's colours
    // of the moment.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        (watched == cbOrdType || watched == cbCondition || watched == eRefID ||
         watched == cmbCCOGInvestorID || watched == cmbBCAN)) {
        const QString scheme = EntrySettings::preference(QStringLiteral("Color")).trimmed();
        if (!scheme.isEmpty()) {
            const rt::TColor colour = rt::TColor(TUserConfigMgr::GetInstance().GetColorValue(
                scheme, event->type() == QEvent::FocusIn ? QStringLiteral("coEntryActiveBground")
                                                         : QStringLiteral("coEntryInactiveBground")));
            if (auto* list = qobject_cast<Fennick::TColorCombobox*>(watched))
                list->SetColor(colour);
            else
                eRefID->SetColor(colour);
        }
    }
    if (event->type() != QEvent::KeyPress)
        return TFrameKx2Base::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The symbol combo holds the focus and hands typed keys to its edit without the edit's
    // filters; a key sent to the edit itself is seen there.
    const bool symbolKey = watched == eSymbol || watched == eSymbol->lineEdit();
    // Tab, Enter and Backspace pass, as do keys without text such as the arrows. A character that
    // cannot be part of a symbol is swallowed before it reaches the edit.
    if (symbolKey && !key->text().isEmpty() && key->key() != Qt::Key_Tab &&
        key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
        key->key() != Qt::Key_Backspace) {
        return !OrderEntryShared::IsSymbolChar(key->text().at(0));
    }
    if (watched == eQuanty && key->key() == Qt::Key_Period &&
        (key->modifiers() & Qt::KeypadModifier) &&
        EntrySettings::preferenceOn(QStringLiteral("QtyThousandPeriod"))) {
        // The period on the number pad multiplies the quantity by a thousand: 5 becomes 5000.
        const int value = eQuanty->Value();
        const int maximum = eQuanty->Rules().MaxValue;
        // Tested before multiplying, so the product can pass neither the field's maximum nor the
        // 32-bit range. With a maximum of 50000000 values up to 50000 are taken; without one the
        // bound is 2147483, as 2147483000 still fits. A larger value stays as it is, and the key
        // is swallowed all the same.
        if ((maximum != 0 && maximum / 1000 >= value) || (maximum == 0 && value <= 2147483))
            eQuanty->SetValue(value * 1000);
        eQuanty->end(false);
        return true;
    }
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return TFrameKx2Base::eventFilter(watched, event);
    // Holds the fields that may follow the present one, in order of preference. An empty symbol or
    // quantity keeps its field from handing the focus on; the key is then left to its usual
    // handling.
    QList<QWidget*> next;
    if (watched == eAccount) {
        if (eAccount->text() == QLatin1String("."))
            return false;  // the account edit's own search
        ShowAccountName();
        next = {eSymbol, ePrice, eQuanty, cbOrdType, cbCondition};
    } else if (symbolKey) {
        if (eSymbol->currentText().isEmpty())
            return false;
        next = {ePrice, eQuanty, cbOrdType, cbCondition};
    } else if (watched == ePrice) {
        next = {eQuanty, cbOrdType, cbCondition};
    } else if (watched == eQuanty) {
        if (eQuanty->text().isEmpty())
            return false;
        next = {cbOrdType, cbCondition, eRefID, cmbCCOGInvestorID, cmbBCAN, eBCANUpdate};
    } else if (watched == cbOrdType) {
        next = {cbCondition, eRefID, cmbCCOGInvestorID, cmbBCAN, eBCANUpdate};
    } else if (watched == cbCondition) {
        next = {eRefID, cmbCCOGInvestorID, cmbBCAN, eBCANUpdate, eOpenCloseSelect};
    } else if (watched == eRefID) {
        next = {cmbCCOGInvestorID, cmbBCAN, eBCANUpdate, eOpenCloseSelect};
    } else if (watched == cmbCCOGInvestorID) {
        next = {eOpenCloseSelect};
    } else {
        return TFrameKx2Base::eventFilter(watched, event);
    }
    // Takes the first candidate that can hold the focus. Fixed fields are disabled and rows that
    // do not apply are hidden, so both are passed over: with price and quantity fixed, Enter in
    // the symbol goes to the order type. If none qualifies, the key is not consumed.
    for (QWidget* w : next)
        if (w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    return false;
}

// The tags are the shortcut numbers that ExecuteShortCutAction and ProcessExecuteShortcut compare
// with, so they must agree with the cases there.
void TKx2OrderTicketFrm::buildActions() {
    const struct {
        const char* name;
        int tag;
        const char* caption;
        const char* hint;
    } keys[] = {
        {"keyBuy", 101, "Generic Buy", "Submit a generic buy order"},
        {"keySell", 102, "keyGenericSell", "Submit a generic sell order"},
        {"keyWork", 103, "keyGenericWork", "Work a generic order"},
        {"keySubmit", 104, "keyGenericSubmit", "Submit a generic order"},
        {"keyStore", 105, "keyGenericStore", "Store a generic order"},
        {"KeyAcEntry", 106, "KeyGenericAcEntry", "Focus Account Entry"},
        {"KeyClearOrder", 107, "KeyGenericClearOrderEntry", "Clear Generic Order Entry"},
        {"KeyBuyTran", 108, "KeyBuyTran", "Copy offer price and focus Quantity"},
        {"KeySellTran", 109, "KeySellTran", "Copy Bid Price and focus Quantity"},
        {"KeyBuyQueue", 110, "KeyBuyQueue", "Copy Bid Price and focus Quantity"},
        {"KeySellQueue", 111, "KeySellQueue", "Copy offer price and focus Quantity"},
        {"KeyBuyBestBid", 112, "KeyBuyBestBid", "Copy bid price and focus Quantity"},
        {"KeySellBestAsk", 113, "KeySellBestAsk", "Copy offer price and focus Quantity"},
        {"KeyMaxQty", 114, "KeyMaxQty", "most lots user can buy"},
        {"KeyOrderEntry", 115, "KeyOrderEntry", "Focus symbol entry"},
        {"KeyOpenEnd", 116, "KeyOpenEnd", "Open End Click"},
        {"KeyNext", 812, "KeyNext", ""},
        {"KeyPrev", 813, "KeyPrev", ""},
    };
    for (const auto& k : keys) {
        auto* action = new rt::TAction(this, QString::fromLatin1(k.name));
        action->Tag = k.tag;
        action->Category = caption("Enter Generic Order");
        action->SetCaption(caption(k.caption));
        action->setToolTip(caption(k.hint));
        // The last two entries, 812 and 813, get no handler and are hidden from the action list;
        // the entries below them all run through ExecuteShortCutAction.
        if (k.tag < 812)
            action->OnExecute = [this](rt::TAction* sender) { ExecuteShortCutAction(sender); };
        else
            action->Visible = false;
        actionListKeyboard << action;
    }
}

QList<rt::TAction*> TKx2OrderTicketFrm::GetActionList() {
    return actionListKeyboard;
}

// The symbol edit doubles as the mark that the ticket is built, so a second call changes nothing.
// Settings are read here once; a few preferences are read again later when the hub reports a
// change.
void TKx2OrderTicketFrm::InitTicket() {
    if (eSymbol)
        return;
    buildControls();
    buildActions();
    m_lastAccount.clear();
    m_lastSymbol.clear();
    m_currentCCOG.clear();
    m_currentBCAN.clear();
    m_currentBCANUpdate.clear();
    // Slot 0 is the week, 1 the date and 2 the cancel form. SetGoodTillEnabled pairs the same
    // slots with its names, and CopyOrder tests slots 1 and 2.
    m_goodTill[0] = ticketEntitled("OEGoodtillWeek");
    m_goodTill[1] = ticketEntitled("OEGoodtillDate");
    m_goodTill[2] = ticketEntitled("OEGoodtillCancel");
    SetGoodTillEnabled(m_goodTill[0] || m_goodTill[1] || m_goodTill[2]);
    bOpenEnd->setVisible(ticketEntitled("OpenEndWork"));
    ReceiveOrdReq = mode() == 0 && settingOn("ReceiveOrdReq");
    DealerMode = ticketEntitled("Sales");
    // A sales user cannot submit, store or send away, but only works orders through a dealer. The
    // dealer row is left out when orders go as requests, since BuildOrder then names no dealer.
    if (DealerMode) {
        bSubmit->setEnabled(false);
        bStore->setEnabled(false);
        bAway->setEnabled(false);
        for (QWidget* w : {static_cast<QWidget*>(lbDealer), static_cast<QWidget*>(cbDealer),
                           static_cast<QWidget*>(cFixDealer)})
            w->setVisible(!ReceiveOrdReq);
    }
    EnableCCOG = settingOn("EnableCCOGInvestorID");
    FirstValueAsDefCCOG = settingOn("FirstValueAsDefCCOGInvestorID");
    AShareExchanges = commaList(setting("AShareExchList"));
    bWork->setEnabled(!settingOn("disableWorkButton"));
    if (const QString dealers = setting("Dealer"); !dealers.isEmpty())
        LoadDealers(dealers);
    AddWorkOrderELO = settingOn("AddWorkOrderELO");
    NewWorkOrderMode = settingOn("NewWorkOrderMode");
    ClearOrd = preferenceFlag("ClearOrd", mode() == 0);
    EnhanceClear = preferenceFlag("EnhanceClear", false);
    // Combined with the present state, so the setting can take the button away but cannot give it
    // back to a sales user.
    bSubmit->setEnabled(bSubmit->isEnabled() && !settingOn("DisableSubmit"));
    Calculate = settingOn("CALCULATE");
    m_disableInactiveColor = settingOn("DisableEntryInacColor");
    const QStringList away = commaList(setting("AWAYEXCHANGE"));
    if (!away.isEmpty()) {
        // The Away button exists for the user only when the settings list at least one exchange to
        // send to.
        bAway->show();
        for (const QString& code : away)
            if (!code.trimmed().isEmpty())
                cbAwayexch->addItem(code.trimmed());
        cbAwayexch->setCurrentIndex(0);
    }
    sbtnAcctStatus->setVisible(settingOn("OrderTicketAcctStat"));
    btnDisplayOrdBok->setVisible(settingOn("OrderTicketOrdBook"));
    btnWebStatement->setVisible(!setting("WebStatement").isEmpty());
    ShowMaxQty = settingOn("ShowMaxQty");
    sbtnShowMaxQty->setVisible(ShowMaxQty);
    m_gCustomer = setting("CustomerType").startsWith(u'G', Qt::CaseInsensitive);
    m_t1Markets = commaList(setting("T1Market"));
    m_includeStockSI = settingOn("IncludeStockSIMaxSell");
    ManualMarket = settingOn("ManualMarket");
    GTDDateAmountLimit = preferenceInt("GTDDateAmountLimit", 30);
    lSymbolName->setVisible(settingOn("EntrySymbolName"));
    // An internet client trades its own account only; a master login may choose.
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    AccountLocked = profile.Mode == 1 && !profile.GetIsMasterLogin();
    eAccount->setEnabled(!AccountLocked);
    cFixedAcct->setEnabled(!AccountLocked);
    // Store: the desk's own book, or the overnight store for users who hold ORDStore.
    bStore->setVisible(profile.Mode == 0 && !settingOn("DisableManualOrder"));
    OverNightStore = profile.Mode == 0 && ticketEntitled("ORDStore");
    // The overnight entitlement wins over the setting that hides the button. bStoreClick then
    // sends the order by the overnight route.
    if (OverNightStore)
        bStore->show();
    if (profile.Mode == 0 && profile.SupervisorMode && settingOn("LoadOnDemand"))
        cFixedAcct->hide();
    ActionKind.clear();
    cbCondition->setCurrentIndex(0);
    eStopPrice->setEnabled(false);
    // Has to follow SetGoodTillEnabled, which empties the condition list; this call appends the
    // entitled conditions to the same list.
    InitEntitledControls();
    // Until a symbol names its market, the selectors are those of the default market.
    PrincipalMarkets = OrderEntryShared::TPrincipalMarkets::Load();
    PrincipalExchange = PrincipalMarkets.defaultExchange;
    UpdatePrincipalSelector(PrincipalExchange);
    UpdateOpenCloseSelector(PrincipalExchange);
    // Comes last because it refreshes the principal choice, the investor ids and the maximums,
    // which rest on the settings and selectors prepared above.
    SetAccountUnlessFixed(TGlobalSelection::GetInstance().getValue(10));
}

void TKx2OrderTicketFrm::SetGoodTillEnabled(bool on) {
    // The list is rebuilt from nothing. The shown text is translated, while the item data keeps
    // the fixed name that condition() returns and that the comparisons use.
    cbCondition->clear();
    if (!on) {
        cbCondition->addItem(QString());  // a day order
        return;
    }
    cbCondition->addItem(caption("Day Order"), QStringLiteral("Day Order"));
    const char* names[] = {"Good Till Week", "Good Till Date", "Good Till Cancel"};
    for (int i = 0; i < 3; ++i)
        if (m_goodTill[i])
            cbCondition->addItem(caption(names[i]), QString::fromLatin1(names[i]));
}

void TKx2OrderTicketFrm::LoadDealers(const QString& list) {
    const QStringList parts = list.split(u',');
    cbDealer->clear();
    Dealers.clear();
    // The setting lists an id and a name in turn: "A1,Day,A2,Night" gives "A1(Day)" and
    // "A2(Night)". A last item without a partner is left out. BuildOrder cuts the id back out at
    // the bracket, so the form of this text matters there.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        Dealers << parts.at(i).trimmed() + u'(' + parts.at(i + 1).trimmed() + u')';
    cbDealer->addItems(Dealers);
    cbDealer->setCurrentIndex(Dealers.isEmpty() ? -1 : 0);
}

// Fills the type and condition lists by entitlement. The limit order comes first and needs no
// entitlement, so the type list is never left empty here and index 0 is the limit order, which
// ApplyGoodTillFilter relies on.
void TKx2OrderTicketFrm::InitEntitledControls() {
    cbOrdType->clear();
    // Each type is known by its code; the list shows it in the user's language.
    cbOrdType->addItem(QStringLiteral("LO"), QStringLiteral("LO"));
    const std::pair<const char*, const char*> types[] = {
        {"OEAO", "AO"}, {"OEEnhanced", "ELO"}, {"OEMarketOrder", "MO"}, {"OEOddLot", "OddLot"}};
    for (const auto& [code, type] : types)
        if (ticketEntitled(code))
            cbOrdType->addItem(rt::moduleText(QString::fromLatin1(type)), QString::fromLatin1(type));
    cbOrdType->setCurrentIndex(0);
    // Called by hand because the first item added to an empty list is already the current one, so
    // setting index 0 sends no signal.
    cbOrdTypeChange();
    const std::pair<const char*, const char*> conditions[] = {
        {"OEFAK", "FAK"}, {"OEFOK", "FOK"}, {"OEMarketOnClose", "MOC"}, {"OEIOWS", "IOWS"}};
    for (const auto& [code, name] : conditions)
        if (ticketEntitled(code))
            cbCondition->addItem(QString::fromLatin1(name), QString::fromLatin1(name));
    if (ticketEntitled("OEIOWS")) {
        // Level 1 sits at index 0, so BuildOrder adds one to the index and CopyOrder takes one
        // away.
        for (int level = 1; level <= 9; ++level)
            cmbIOWSLevel->addItem(caption("Level %s").replace(QLatin1String("%s"),
                                                               QString::number(level)));
        cmbIOWSLevel->setCurrentIndex(0);
    }
    if (!ticketEntitled("OEShortS")) {
        lbShortSell->hide();
        cShortSell->hide();
    }
    // Hidden as well as disabled: SubmitOrder and BuildOrder use a stop only when its box is
    // ticked and not hidden.
    if (!ticketEntitled("OEStopL")) {
        for (QWidget* w : {static_cast<QWidget*>(lbStopPrice), static_cast<QWidget*>(eStopPrice),
                           static_cast<QWidget*>(cFixedStopPrice)}) {
            w->hide();
            w->setEnabled(false);
        }
    }
    LoadTradingSessions();
}

// Chooses how an order leaves the ticket. The calculation step comes in only when the setting asks
// for it and confirmation is on. The id is made once and then kept, because results that arrive
// later are matched against it.
void TKx2OrderTicketFrm::BindPlaceOrder(bool confirm) {
    ConfirmationPlaceOrd = confirm;
    const bool calculateFirst = Calculate && confirm;
    if (calculateFirst && IdentifyID.isEmpty())
        IdentifyID = OrderEntryShared::NextIdentifyID();
    OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(calculateFirst);
}

// The handles are kept in m_handles, so the destructor can end the subscriptions together. Each
// handler filters for this ticket's account, symbol or id, since the channels speak to every open
// view.
void TKx2OrderTicketFrm::registerListeners() {
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    auto on = [this, hub](const QString& channel, std::function<void(TObjectRef)> handler) {
        m_handles.push_back(hub->ListenChannel(
            channel, [handler](TObjectRef event, TObjectRef) { handler(event); }, this));
    };
    on(kx2cid::COLORUPDATE, [this](TObjectRef) { ApplyTicketColors(); });
    on(kx2cid::COPYORDER, [this](TObjectRef e) {
        if (const TzubOrder* order = e.as<TzubOrder>())
            CopyOrder(*order);
    });
    on(kx2cid::QTYSIZEUPDATE, [this](TObjectRef) { UpdateLotSizeAndMaxQty(); });
    on(kx2cid::ORDERENTRYPREF, [this](TObjectRef) {
        // The fallback repeats that of InitTicket: a desk user who never set the preference gets
        // the ticket cleared after an order, other users do not.
        ClearOrd = preferenceFlag("ClearOrd", mode() == 0);
        EnhanceClear = preferenceFlag("EnhanceClear", false);
    });
    // Shared by two channels that announce account data. An account typed before its data arrived
    // gets its name and investor ids here.
    auto accountName = [this](TObjectRef e) {
        const TAccount* account = e.as<TAccount>();
        if (account && account->AccountID == eAccount->text().trimmed()) {
            ShowAccountName();
            LoadCCOGInvestorIDs();
        }
    };
    on(kx2cid::ACCTENCODINGUPDATE, accountName);
    on(kx2cid::ADDORDAFTERCALCRESULT, [this](TObjectRef e) {
        // With the calculation step SubmitOrder cannot count the order as placed, so the clearing
        // waits for this result. Results with value 0 or with the id of another ticket are
        // ignored.
        const TDispatchItem* item = e.as<TDispatchItem>();
        if (!item || item->value == 0 || item->text != IdentifyID || !ClearOrd)
            return;
        bClearClick();
        if (!cFixedAcct->isChecked() && !AccountLocked && !eAccount->text().isEmpty()) {
            eAccount->clear();
            lAccountName->clear();
            RefreshMaxQty(true, true);
        }
    });
    on(kx2cid::MESSAGEPOPUPPREF, [this](TObjectRef) {
        // The binding is remade only when the flag really changed; the channel carries other
        // message preferences too.
        const bool confirm = preferenceFlag("ConfirmationPlaceOrd", true);
        if (confirm != ConfirmationPlaceOrd)
            BindPlaceOrder(confirm);
    });
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    m_handles.push_back(selection.ListenChannel(
        QStringLiteral("10"),
        [this](TObjectRef e, TObjectRef) {
            // The same channel tells of accounts taken into use: only a new selection counts.
            if (!e.as<TListObject>())
                OnGlobalAccountSelected();
        },
        this));
    if (TAccountModel* accounts = TAccountModel::GetInstance()) {
        m_handles.push_back(accounts->ListenChannel(
            QStringLiteral("CID_CUSTOMQUERYEND"),
            [accountName](TObjectRef e, TObjectRef) { accountName(e); }, this));
        if (EnableCCOG)
            m_handles.push_back(accounts->ListenChannel(
                QStringLiteral(CID_ACCOUNT_InvestorID_UPDATE),
                [this](TObjectRef e, TObjectRef) {
                    // An event without an account in it reloads the list as well, since it may
                    // concern the account shown.
                    const TAccount* a = e.as<TAccount>();
                    if (!a || a->AccountID == eAccount->text().trimmed())
                        LoadCCOGInvestorIDs();
                },
                this));
        m_handles.push_back(accounts->ListenChannel(
            QStringLiteral(CID_ACCOUNT_BCAN_UPDATE),
            [this](TObjectRef e, TObjectRef) {
                const TBCANInfo* info = e.as<TBCANInfo>();
                if (!info || info->AccountID == eAccount->text().trimmed())
                    LoadCCOGInvestorIDs();
            },
            this));
        if (ShowMaxQty)
            m_handles.push_back(accounts->Listen(
                [this](TObjectRef e, TObjectRef) { OnAccountOrTradeUpdate(e); }, this));
    }
    // The figures are kept current only for users who can open the maximum pane. The others get
    // none of these listeners.
    if (ShowMaxQty) {
        if (TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance()) {
            m_handles.push_back(
                orders->Listen([this](TObjectRef e, TObjectRef) { OnAccountOrTradeUpdate(e); },
                               this));
            orders->RegisterClearOrder(
                this, [this](TObjectRef, TObjectRef) { RefreshMaxQty(true, true); });
            // The clear-order list has no handle of its own: the destructor takes it off.
            m_clearOrderList = orders;
        }
        m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(
            this, [this](TCurrencyData*) {
                // A new rate changes the buying power and the price in base currency. The item can
                // lag behind what is typed, so it must still match the text in the symbol field.
                if (m_item && m_item->key == eSymbol->getSymbolText().trimmed())
                    RefreshMaxQty(true, true);
            }));
    }
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        m_handles.push_back(risk->RegisterAttributeCallback(this, [this](const TRiskManRecord* r) {
            // This risk attribute bears on what can be sold, so the buy figure is left alone.
            if (r && r->Status == 1 && r->ReceiverID == eAccount->text().trimmed() &&
                r->TargetSystem == QLatin1String("ORD") && r->ReceiverType == QLatin1String("10") &&
                r->Attribute == QLatin1String("AutoConvertSym"))
                RefreshMaxQty(true, false);
        }));
}

// --- buttons and the submit road ---

int TKx2OrderTicketFrm::side() const {
    // 0 is buy and 1 is sell, the values the order's own side field takes. With neither button
    // down the result is -1, which the button handlers and SubmitOrder refuse.
    if (sbtnBuy->isChecked())
        return 0;
    if (sbtnSell->isChecked())
        return 1;
    return -1;
}

// The buttons are checkable, so a second click would release them. Setting the state by hand keeps
// the side chosen, and lets shortcuts, CopyOrder and a colour change use the same method.
void TKx2OrderTicketFrm::sbtnBuyClick() {
    sbtnBuy->setChecked(true);
    sbtnSell->setChecked(false);
    paintSide();
}

void TKx2OrderTicketFrm::sbtnSellClick() {
    sbtnSell->setChecked(true);
    sbtnBuy->setChecked(false);
    paintSide();
}

void TKx2OrderTicketFrm::showError(int code) {
    KX2ShowMessage(TErrorStr::getErrorString(code));
}

void TKx2OrderTicketFrm::bSubmitClick() {
    if (side() < 0) {
        KX2ShowMessage(caption("Please click buy/sell button first!!"));
        return;
    }
    // ActionKind has to be set before SubmitOrder, because BuildOrder chooses the flags by it. The
    // kinds are Normal, Work, OPENEND, Away, Store and OverNight.
    ActionKind = QStringLiteral("Normal");
    SubmitOrder();
}

void TKx2OrderTicketFrm::bWorkClick() {
    if (side() < 0) {
        KX2ShowMessage(caption("Please click buy/sell button first!!"));
        return;
    }
    ActionKind = QStringLiteral("Work");
    SubmitOrder();
}

void TKx2OrderTicketFrm::bOpenEndClick() {
    if (side() < 0) {
        KX2ShowMessage(caption("Please click buy/sell button first!!"));
        return;
    }
    ActionKind = QStringLiteral("OPENEND");
    SubmitOrder();
}

void TKx2OrderTicketFrm::bAwayClick() {
    // Submit gives way to the Away fields, so that while they are open the order goes out through
    // their own OK button.
    bSubmit->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{cbAwayexch, btnAwayOK, btnAwayCanc,
                                                      MseqLabel, MSEQedit})
        w->show();
}

void TKx2OrderTicketFrm::closeAwayPanel() {
    bSubmit->show();
    for (QWidget* w : std::initializer_list<QWidget*>{cbAwayexch, btnAwayOK, btnAwayCanc,
                                                      MseqLabel, MSEQedit})
        w->hide();
    // The sequence text belongs to one order and must not travel with the next. The chosen
    // exchange is kept.
    MSEQedit->clear();
}

void TKx2OrderTicketFrm::btnAwayOKClick() {
    if (side() < 0) {
        KX2ShowMessage(caption("Please click buy/sell button first!!"));
    } else {
        ActionKind = QStringLiteral("Away");
        SubmitOrder();
    }
    // Closed whether or not the order went out, and only after SubmitOrder, which reads the
    // sequence and the exchange from these fields.
    closeAwayPanel();
}

void TKx2OrderTicketFrm::btnAwayCancClick() {
    closeAwayPanel();
}

void TKx2OrderTicketFrm::bStoreClick() {
    // Tested here too because the store shortcut calls this method directly, without the button's
    // own state.
    if (mode() != 0 || DealerMode)
        return;
    if (side() < 0) {
        KX2ShowMessage(caption("Please click buy/sell button first!!"));
        return;
    }
    // The two kinds part in SubmitOrder: OverNight goes to OnStoreOrder, while Store goes the
    // normal way as an order with instruction bit 0x20.
    ActionKind = OverNightStore ? QStringLiteral("OverNight") : QStringLiteral("Store");
    SubmitOrder();
    FocusFirstField();
}

bool TKx2OrderTicketFrm::refuseText(const QString& text, bool inList, const QString& message) {
    // A text placed inside the name=value list is tested for a different set of separators than
    // one that fills a field of its own. True means the text was refused and the user told, which
    // lets SubmitOrder chain the tests and stop at the first bad one.
    const bool bad = inList ? OrderEntryShared::HoldsFreeTextSeparator(text)
                            : OrderEntryShared::HoldsFieldSeparator(text);
    if (bad)
        KX2ShowMessage(message);
    return bad;
}

// Checks run from the fields to the finished order, and the first failure shows one message and
// leaves the ticket as it is. Buttons and shortcuts both end here, so these tests cannot lean on
// what a button checked before.
void TKx2OrderTicketFrm::SubmitOrder() {
    if (EntryRefusal::StopIfHeld(this))
        return;
    // A typed account is checked as the other tickets check it: the key action can submit
    // while the focus is still in the account edit, before its exit handling wiped it.
    if (eAccount->text().trimmed().isEmpty() || !eAccount->ValidateAccountId()) {
        showError(11);
        return;
    }
    if (side() < 0) {
        showError(10);
        return;
    }
    if (eSymbol->currentText().trimmed().isEmpty()) {
        showError(9);
        return;
    }
    // A text that is no quantity (digits past the 32-bit range) is refused as such.
    const int qty = eQuanty->Value();
    // A negative value marks a text that could not be read as a quantity and gets its own message;
    // zero stands for an empty field.
    if (qty <= 0) {
        showError(qty < 0 ? 6 : 8);
        return;
    }
    // Typed texts travel inside the command's fields and the name=value list of tag 487;
    // a separator would cut them or forge a field.
    if (refuseText(eAccount->text(), false, caption("Account Invalid.")) ||
        refuseText(eSymbol->currentText(), false, TErrorStr::getErrorString(5)) ||
        // A "|" in the reference travels escaped; a line break cannot.
        ((eRefID->text().contains(u'\r') || eRefID->text().contains(u'\n')) &&
         refuseText(QStringLiteral("\n"), false, caption("Ref. Invalid."))) ||
        (ActionKind == QLatin1String("Away") &&
         refuseText(MSEQedit->text(), false, caption("mSEQ Invalid."))) ||
        (ticketShown(eBCANUpdate) && refuseText(eBCANUpdate->text(), true, caption("BCAN Invalid."))) ||
        (DealerMode && !ReceiveOrdReq &&
         refuseText(cbDealer->currentText(), false, caption("Dealer Invalid."))))
        return;
    // The ticket owns the order, and it is destroyed when this method returns. The handlers get a
    // bare pointer, so one that needs the order later has to keep a copy. A null result means
    // BuildOrder has already told the user why.
    std::unique_ptr<TzubOrder> order = BuildOrder();
    if (!order)
        return;
    if (cFixedStopPrice->isChecked() && !cFixedStopPrice->isHidden()) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        if (service && !service->CheckStopLimitDistance(this, order.get()))
            return;
    }
    // A market-on-close order must be in whole lots: with a lot of 400, a quantity of 1000 leaves
    // 200 over and is refused, 1200 passes. A lot size of 0 skips the test and so avoids a
    // division by zero.
    if (condition() == QLatin1String("MOC") && eQuanty->LotSize() > 0 &&
        qint64(order->qty) % eQuanty->LotSize() != 0) {
        showError(18);
        return;
    }
    bool placed = false;
    if (OverNightStore && ActionKind == QLatin1String("OverNight")) {
        if (OnStoreOrder) {
            OnStoreOrder(order.get(), 2);
            placed = true;
        }
    } else if (OnPlaceOrder) {
        // With the calculation step in between, a true result does not yet mean a placed order.
        // The ticket then treats it as open, and the result listener clears the fields later.
        placed = OnPlaceOrder(this, order.get()) && !(Calculate && ConfirmationPlaceOrd);
    }
    eAccount->SaveAccountId();
    afterSubmit(placed);
}

void TKx2OrderTicketFrm::afterSubmit(bool placed) {
    // With ClearOrd alone the fields go after every attempt that got this far. EnhanceClear holds
    // them until the order was placed, so a rejected one can be corrected without typing it again.
    // Otherwise the fields stay and just the focus moves.
    if (ClearOrd && (!EnhanceClear || placed))
        bClearClick();
    else
        FocusFirstField();
}

QString TKx2OrderTicketFrm::orderType() const {
    // Returns the code in the item data and not the translated text. After a clear nothing is
    // selected and the result is empty; BuildOrder then sets no type bit, which is also how it
    // writes a limit order.
    return cbOrdType->currentIndex() < 0 ? QString() : cbOrdType->currentData().toString();
}

QString TKx2OrderTicketFrm::condition() const {
    return cbCondition->currentIndex() < 0 ? QString()
                                           : cbCondition->currentData().toString();
}

// Turns the fields into an order. It returns null in one case, a sales user without a usable
// dealer, after showing the reason. CopyOrder reads many of the same bits back, so a change to one
// side needs the other.
std::unique_ptr<TzubOrder> TKx2OrderTicketFrm::BuildOrder() {
    auto order = std::make_unique<TzubOrder>();
    const QString symbol = eSymbol->getSymbolText().trimmed();
    TsubMgr* manager = TsubMgr::last();
    // The exchange is set in layers: first the one the symbol data names, if the symbol is known,
    // then a configured one for odd lots, and for an Away order at last the one chosen in its
    // list.
    if (TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr)
        order->exchange = item->getValue(20);
    const QString type = orderType();
    if (type == QLatin1String("OddLot") && !setting("SetOddLot").isEmpty())
        order->exchange = setting("SetOddLot");
    order->side = side();
    order->account = eAccount->text();
    order->symbol = symbol;
    order->price = ePrice->GetValueWithoutWarn();
    order->qty = eQuanty->Value();
    // The order's image writer encodes the reference's "|" (and "&") itself.
    if (!eRefID->text().isEmpty())
        order->userRef = eRefID->text();
    auto extra = [&](const QString& name, const QString& value) {
        order->extraAttrs << name + u'=' + value;
    };
    // Index 0 is the "None" entry that LoadCCOGInvestorIDs puts in front, so only a higher index
    // names an investor.
    if (ticketShown(cmbCCOGInvestorID) && cmbCCOGInvestorID->currentIndex() > 0 &&
        !cmbCCOGInvestorID->currentText().isEmpty())
        extra(QStringLiteral("CCOGInvestorID"), cmbCCOGInvestorID->currentText());
    QString bcan;
    if (cmbBCAN->currentIndex() >= 0 && !cmbBCAN->currentText().isEmpty())
        bcan = cmbBCAN->currentText();
    // A typed update replaces the value from the list, but only while its row is shown; text left
    // in a hidden row is not sent.
    if (ticketShown(eBCANUpdate) && !eBCANUpdate->text().trimmed().isEmpty())
        bcan = eBCANUpdate->text().trimmed();
    if (!bcan.isEmpty())
        extra(QStringLiteral("BCAN"), bcan);
    // The type sits in the instruction bits. A manual market order is 0x21, the market bit 0x1
    // with 0x20 added. CopyOrder masks with 0x1F, so 0x21 still reads back as 1, a market order,
    // and 0x3 as an odd lot.
    if (type == QLatin1String("AO"))
        order->instruction |= 0x200;
    else if (type == QLatin1String("ELO"))
        order->instruction |= 0x400;
    else if (type == QLatin1String("MO"))
        order->instruction |= ManualMarket ? 0x21 : 0x1;
    else if (type == QLatin1String("OddLot"))
        order->instruction |= 0x3;
    if (cFixedStopPrice->isChecked() && !cFixedStopPrice->isHidden()) {
        order->instruction |= 0x800;
        order->price1 = eStopPrice->GetValueWithoutWarn();
        TsubItem* item = manager ? manager->findItem(symbol) : nullptr;
        bool ok = false;
        // The stop is compared with field 3 of the symbol data. When that is zero and field 17 is
        // zero or unreadable as well, field 31 stands in for it.
        double reference = item ? item->getValue(3).toDouble(&ok) : 0;
        if (item && ok && reference == 0 && number(item->getValue(17)) == 0)
            reference = item->getValue(31).toDouble(&ok);
        // The bit tells on which side of the reference the stop lies: with a reference of 100 a
        // stop of 105 sets 0x800000 and one of 95 sets 0x1000000. An equal price, an unknown
        // symbol or an unreadable figure sets neither.
        if (item && ok) {
            if (order->price1 > reference)
                order->instruction |= 0x800000;
            else if (order->price1 < reference)
                order->instruction |= 0x1000000;
        }
    }
    const QString cond = condition();
    if (cond == QLatin1String("FAK"))
        order->instruction |= 0x80;
    else if (cond == QLatin1String("FOK"))
        order->instruction |= 0x100;
    // The code depends on the side, 3 for a buy and 1 for a sell. CopyOrder accepts just these two
    // pairs as a marked order.
    if (cShortSell->isChecked() && order->side >= 0)
        order->shortSell = order->side == 0 ? 3 : 1;
    const QDate day = ticketToday();
    const QString todayText = day.toString(QStringLiteral("yyyy/MM/dd"));
    // Five entries go with a good-till order: today, price, quantity and two zeros. The quantity
    // is written with seven decimals and then stripped: "1000.0000000" becomes "1000" and
    // "2.5000000" becomes "2.5". As there is always a decimal point, the zeros of a whole number
    // are not touched.
    const QStringList original = {todayText, shortestNumber(order->price),
                                  QString::number(order->qty, 'f', 7).remove(QRegularExpression(
                                      QStringLiteral("\\.?0+$"))),
                                  QStringLiteral("0"), QStringLiteral("0")};
    // The three forms share bit 0x100000 and differ in the expiry. Week and date carry one, cancel
    // carries none, and CopyOrder tells them apart by that alone. A week order therefore comes
    // back as a date order with that Friday.
    if (cond == QLatin1String("Good Till Week")) {
        order->instruction |= 0x100000;
        order->setExpiryDate(day.addDays(daysToFriday(day)).toString(QStringLiteral("yyyy/MM/dd")));
        order->gtcOriginal = original;
    } else if (cond == QLatin1String("Good Till Date")) {
        order->instruction |= 0x100000;
        order->setExpiryDate(DatePicker->date().toString(QStringLiteral("yyyy/MM/dd")));
        order->gtcOriginal = original;
    } else if (cond == QLatin1String("Good Till Cancel")) {
        order->instruction |= 0x100000;
        order->gtcOriginal = original;
    } else if (cond == QLatin1String("MOC")) {
        // Joins 0x10000000, 0x8000000 and 0x1, the three bits CopyOrder asks for together before
        // it reads an order as MOC. The price is dropped, as the price field is locked for this
        // condition.
        order->flags1 |= 0x18000001;
        order->setAlgoCommand(QStringLiteral("MOC:"));
        order->price = 0;
    } else if (cond == QLatin1String("IOWS")) {
        order->flags1 |= 0x8000000;
        // The third entry has index 2 and gives "MO:Level=3". A list without a selection has index
        // -1 and counts as the first level.
        order->setAlgoCommand(
            QStringLiteral("MO:Level=%1").arg(std::max(0, cmbIOWSLevel->currentIndex()) + 1));
    }
    if (ticketShown(cbAggregated) && cbAggregated->isChecked())
        order->flags3 |= 0x1000000;
    if (DealerMode) {
        if (ReceiveOrdReq) {
            order->flags1 |= 0x40000;
        } else {
            // The entries have the form id(name), and the part before the bracket is the id that
            // travels. A text without a bracket holds no id, and the order is given up.
            const QString dealer = cbDealer->currentText();
            const int open = dealer.indexOf(u'(');
            if (open < 0) {
                KX2ShowMessage(caption("No Dealer ID! Can not place order."));
                return nullptr;
            }
            order->flags1 |= 0x40000;
            order->setSysRefName(QStringLiteral("DLR"));
            order->setSysRefValue(dealer.left(open));
        }
    }
    if (ActionKind == QLatin1String("Work") || ActionKind == QLatin1String("OPENEND")) {
        // An open-end order is a worked one with a further bit: 0x800001 holds 0x1 as well, so
        // tests for the work bit match both.
        order->flags1 |= ActionKind == QLatin1String("Work") ? 0x1 : 0x800001;
        if (AddWorkOrderELO)
            order->instruction |= 0x400;
        if (NewWorkOrderMode)
            order->flags1 |= 0x10000000;
    } else if (ActionKind == QLatin1String("Store")) {
        order->instruction |= 0x20;
    } else if (ActionKind == QLatin1String("Away")) {
        if (!MSEQedit->text().isEmpty()) {
            order->setSysRefName(QStringLiteral("MSEQ"));
            order->setSysRefValue(MSEQedit->text());
        }
        order->exchange = cbAwayexch->currentText();
    } else if (ActionKind == QLatin1String("Normal") && ticketEntitled("AddOrderSmartQtyChg")) {
        order->flags4 |= 0x100;
    }
    order->orderSource = TAlerter::SessionOrderSource();
    // A hidden selector means its market has no such choice, so nothing is written and the order
    // keeps its own default.
    if (!eOpenCloseSelect->isHidden())
        order->openClose = eOpenCloseSelect->Value();
    if (!ePrincipalSelect->isHidden() || !ePrincipalSelectCFFE->isHidden())
        order->origin = GetPrincipalValue();
    // The id goes along when clearing waits for the outcome; the result listener compares the id
    // it gets with this one to find its own order.
    if (Calculate && ConfirmationPlaceOrd && EnhanceClear)
        extra(QStringLiteral("IdentifyID"), IdentifyID);
    if (ticketShown(cbTradingSession) && cbTradingSession->isChecked()) {
        // The list index is turned into a code through m_sessionCodes, which LoadTradingSessions
        // fills in the same order. An index outside the list yields an empty code.
        order->flags3 |= OrderEntryShared::TradingSessionFlag(
            m_sessionCodes.value(cmbTradingSession->currentIndex()));
    }
    return order;
}

// Empties what is not fixed and then brings the dependent rows in line with what remains. It also
// runs after an order, so the order of steps matters: the type and condition rules can unlock the
// price, and the identity rows need the final symbol and account.
void TKx2OrderTicketFrm::bClearClick() {
    ActionKind.clear();
    if (!cFixedAcct->isChecked() && !AccountLocked) {
        eAccount->clear();
        lAccountName->clear();
        UpdatePrincipalFromAccount();
    }
    sbtnBuy->setChecked(false);
    sbtnSell->setChecked(false);
    sbtnBuy->setEnabled(true);
    sbtnSell->setEnabled(true);
    paintSide();
    if (!cFixedQuanty->isChecked())
        eQuanty->clear();
    if (!cFixedSymbol->isChecked()) {
        eSymbol->setEditText(QString());
        lSymbolName->clear();
        eQuanty->SetLotSize(1);
    }
    if (!cFixedOrdType->isChecked()) {
        // Clearing leaves no type selected. The handler is called by hand because an index that
        // was already -1 sends no signal.
        cbOrdType->setCurrentIndex(-1);
        cbOrdTypeChange();
    }
    // A locked price is left alone; lockPrice has already set it to zero.
    if (!cFixedPrice->isChecked() && ePrice->isEnabled())
        ePrice->clear();
    if (!cFixedConn->isChecked()) {
        cbCondition->setCurrentIndex(0);
        cbConditionChange();
    }
    // This box asks for a stop and does not protect a value, so it is cleared with the order.
    // Unticking by code sends no click, which is why the edit is disabled here as well.
    if (cFixedStopPrice->isChecked()) {
        eStopPrice->clear();
        cFixedStopPrice->setChecked(false);
        eStopPrice->setEnabled(false);
    }
    if (!cFixedRefID->isChecked())
        eRefID->clear();
    // A fixed symbol runs through its exit handling again, so lot size, name and rows fit the
    // cleared ticket. Without a symbol its data item is let go first, and the rows that depend on
    // a market are hidden.
    if (eSymbol->currentText().isEmpty()) {
        releaseSymbolItem();
        UpdateInvestorIdentityRows();
        // Without a symbol there is no market to choose a session of.
        cbTradingSession->hide();
        lblTradingSession->hide();
        cmbTradingSession->hide();
    } else {
        eSymbolExit();
    }
    LoadCCOGInvestorIDs();
    // Forgetting the last values makes the same account or symbol count as new when it is typed
    // again, so its lists are loaded afresh.
    if (eAccount->text().isEmpty())
        m_lastAccount.clear();
    if (eSymbol->currentText().isEmpty())
        m_lastSymbol.clear();
    if (cmbCCOGInvestorID->currentText().isEmpty())
        m_currentCCOG.clear();
    if (cmbBCAN->currentText().isEmpty())
        m_currentBCAN.clear();
    RefreshMaxQty(true, true);
    cShortSell->setChecked(false);
    if (!eOpenCloseSelect->isHidden())
        eOpenCloseSelect->setCurrentIndex(0);
    // At one time a single principal selector is meant to serve the market; the one for CFFE is
    // taken when shown, else the other. A fixed choice is kept.
    if (!cFixedPrincipalSelect->isHidden() && !cFixedPrincipalSelect->isChecked())
        (!ePrincipalSelectCFFE->isHidden() ? static_cast<TPrincipalSelect*>(ePrincipalSelectCFFE)
                                           : ePrincipalSelect)
            ->setCurrentIndex(0);
    cbTradingSession->setChecked(false);
    cmbTradingSession->setEnabled(false);
    cmbTradingSession->setCurrentIndex(cmbTradingSession->count() ? 0 : -1);
    cbAggregated->setChecked(false);
    if (eSymbol->currentText().isEmpty()) {
        cbAggregated->hide();
        lblAggregated->hide();
        cFixedBCANUpdate->setChecked(false);
    }
    // The fixed BCAN update belongs to one account and symbol. When either is gone the box is
    // unticked, and the text then goes with it below.
    if (eAccount->text().isEmpty())
        cFixedBCANUpdate->setChecked(false);
    if (!cFixedBCANUpdate->isChecked()) {
        m_currentBCANUpdate.clear();
        eBCANUpdate->clear();
    }
    paintSide();
    FocusFirstField();
}

// --- fields ---

void TKx2OrderTicketFrm::releaseSymbolItem() {
    // The hook is taken off before the pointer is dropped, so data arriving later for the old
    // symbol does not call this ticket. The watch started in eSymbolExit ends with it.
    if (m_item)
        m_item->DeleteOnData(this, &TKx2OrderTicketFrm::ApplySymbolInfo);
    m_item = nullptr;
    m_symbolGate.Release();
}

void TKx2OrderTicketFrm::takeSymbolItem(TsubItem* item) {
    // The same item is left as it is, with its hook and its watch. A null item is allowed and
    // means that no symbol is known. The ticket borrows items from the symbol manager and does not
    // delete them.
    if (item == m_item)
        return;
    releaseSymbolItem();
    m_item = item;
}

// Runs when the field is left, and also after a clear, a copied symbol and an activation, so it
// must give the same outcome for an unchanged symbol. It settles the text, takes the data item and
// brings the dependent rows and figures up to date.
void TKx2OrderTicketFrm::eSymbolExit() {
    QString text = eSymbol->currentText().trimmed();
    if (!text.isEmpty() && !OrderEntryShared::HoldsFieldSeparator(text)) {
        bool digits = true;
        for (QChar c : text)
            digits = digits && c.isDigit();
        // A short numeric code is filled with leading zeros to five places: "5" becomes "00005"
        // and "700" becomes "00700". Codes with a letter stay as typed. The full symbol is read
        // after this, since it derives from the edited text.
        if (digits && text.size() < 5) {
            text = text.rightJustified(5, u'0');
            eSymbol->setEditText(text);
        }
        const QString full = eSymbol->getSymbolText().trimmed();
        TsubMgr* manager = TsubMgr::last();
        TsubItem* item = manager ? manager->symbolOf(full) : nullptr;
        takeSymbolItem(item);
        if (m_item) {
            // Data already there is applied at once; otherwise the hook waits for it.
            // ApplySymbolInfo then runs in both cases with the same item.
            if (m_item->state != 0)
                ApplySymbolInfo(m_item);
            else
                m_item->AddOnData(this, &TKx2OrderTicketFrm::ApplySymbolInfo);
        }
        // The views that follow the current symbol take it once the market knows it; an
        // unknown one is said at the field.
        m_symbolGate.Watch(
            m_item, [full] { TGlobalSelection::GetInstance().setValue(0, full); },
            [this] { lSymbolName->setText(TEntrySymbolGate::UnknownSymbolText()); });
    } else {
        // An empty text, or one holding a separator, stands for no symbol: the data item, name,
        // lot size and market rows go back to their neutral state.
        releaseSymbolItem();
        lSymbolName->clear();
        eQuanty->SetLotSize(1);
        UpdateInvestorIdentityRows();
        // The fixed investor loses its tick when a symbol has just been removed, but not when
        // there was none before.
        if (cbCCOGInvestorID->isChecked() && !m_lastSymbol.isEmpty())
            cbCCOGInvestorID->setChecked(false);
        m_lastSymbol.clear();
        cbTradingSession->hide();
        lblTradingSession->hide();
        cmbTradingSession->hide();
    }
    RefreshMaxQty(true, true);
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        TGlobalSelection::GetInstance().setValue(4002, text);
}

void TKx2OrderTicketFrm::ApplySymbolInfo(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Data for a symbol the user has left may still arrive; it is dropped because the item no
    // longer matches m_item. State 0 means the item holds no data yet.
    if (!item || item != m_item || item->state == 0)
        return;
    QString name = item->getValue(10);
    if (name.isEmpty())
        name = item->getValue(21);
    lSymbolName->setText(name);
    // A missing, unreadable, zero or negative lot counts as 1, so later steps that divide by the
    // lot get a usable number.
    int lot = 1;
    if (!rt::TryStrToInt(item->getValue(24).trimmed(), lot) || lot <= 0)
        lot = 1;
    eQuanty->SetLotSize(lot);
    if (preferenceFlag("AutoRoundDownMaxQty", true))
        eQuanty->SetMaxValue(preferenceInt("StockMaxLotSize", 50000000));
    const QString symbol = eSymbol->currentText().trimmed();
    // The investor list is reloaded for a new symbol only, as a reload can replace the present
    // choice.
    if (symbol != m_lastSymbol) {
        m_lastSymbol = symbol;
        LoadCCOGInvestorIDs();
    }
    if (TSpreadTable* table = TSpreadCollection::GetInstance().GetSpreadTable(item->getValue(73))) {
        ePrice->SetSpread(table);
        eStopPrice->SetSpread(table);
    }
    const QString exchange = item->getValue(20);
    // Comes first of the market steps because it settles which selectors the exchange shows; the
    // following lines act on what is visible.
    SwitchPrincipalExchange(exchange);
    UpdatePrincipalFromAccount();
    if (!eOpenCloseSelect->isHidden())
        eOpenCloseSelect->SetExchange(exchange);
    // The session row shows for every exchange but "US".
    const bool sessions = exchange != QLatin1String("US") &&
                          (ticketEntitled("OEPreMarket") || ticketEntitled("OEPostMarket"));
    cbTradingSession->setVisible(sessions);
    lblTradingSession->setVisible(sessions);
    cmbTradingSession->setVisible(sessions);
    cmbTradingSession->setEnabled(sessions && cbTradingSession->isChecked());
    UpdateInvestorIdentityRows();
    ApplyGoodTillFilter();
    RefreshMaxQty(true, true);
    // The descriptive data is needed once, so the hook comes off after the first delivery. Later
    // changes of the item do not run this again unless the symbol field is left once more.
    item->DeleteOnData(this, &TKx2OrderTicketFrm::ApplySymbolInfo);
    // Comes after the rows were shown or hidden, as the height is worked out from them.
    AdjustFrameRect();
}

void TKx2OrderTicketFrm::UpdateLotSizeAndMaxQty() {
    // Answers a change of the quantity preferences with the quantity part of ApplySymbolInfo
    // alone. It asks the manager for static data and leaves m_item and its hook untouched.
    const int maximum = preferenceInt("StockMaxLotSize", 50000000);
    if (eSymbol->currentText().trimmed().isEmpty()) {
        if (preferenceFlag("AutoRoundDownMaxQty", true))
            eQuanty->SetMaxValue(maximum);
        eQuanty->SetLotSize(1);
        return;
    }
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item =
        manager ? manager->SymbolOfStatic(eSymbol->getSymbolText().trimmed(), true) : nullptr;
    int lot = 1;
    if (!item || !rt::TryStrToInt(item->getValue(24).trimmed(), lot) || lot <= 0)
        lot = 1;
    eQuanty->SetLotSize(lot);
    if (preferenceFlag("AutoRoundDownMaxQty", true))
        eQuanty->SetMaxValue(maximum);
}

void TKx2OrderTicketFrm::ShowAccountName() {
    const QString account = eAccount->text().trimmed();
    if (account.isEmpty()) {
        lAccountName->clear();
        return;
    }
    TAccountModel* accounts = TAccountModel::GetInstance();
    TAccount* known = accounts ? accounts->GetAccountInfo(account) : nullptr;
    // An account whose data is not there yet changes nothing; the account listeners call this
    // method again when it arrives.
    if (!known)
        return;
    const TUserProfile* profile = TUserProfile::GetInstance();
    // An account the user may not see is wiped from the edit itself, not just its label. Callers
    // that read the text after this call can find it empty.
    if (!profile || !profile->isAccessableUser(known->UserID)) {
        eAccount->clear();
        lAccountName->clear();
        return;
    }
    // The setting turns the order round: "Name [User]" with accountfirst, otherwise "[User] Name".
    if (setting("AccountLabelOpt").compare(QLatin1String("accountfirst"), Qt::CaseInsensitive) == 0)
        lAccountName->setText(QStringLiteral("%1 [%2]").arg(known->DisplayAcctName, known->UserID));
    else
        lAccountName->setText(QStringLiteral("[%1] %2").arg(known->UserID, known->DisplayAcctName));
}

void TKx2OrderTicketFrm::swapInUseAccount(const QString& account) {
    if (!ShowMaxQty || account == m_inUseAccount)
        return;
    const QString old = m_inUseAccount;
    // The former account is kept as the last one, so the comparison in eAccountExit sees a change
    // and reloads the investor ids. Both members are set before the shared list is touched,
    // because that list notifies its channel.
    m_lastAccount = old;
    m_inUseAccount = account;
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.RemoveListValue(10, old);
    selection.AddListValue(10, account);
}

void TKx2OrderTicketFrm::eAccountExit() {
    // During a restore the fields are set one after another, and an exit in between must not
    // publish an account that is not settled.
    if (Restoring)
        return;
    ShowAccountName();
    const QString account = eAccount->text().trimmed();
    if (!account.isEmpty() && eAccount->ValidateAccountId()) {
        // This comes back to the ticket through its own listener on channel 10. There the account
        // equals the text, so OnGlobalAccountSelected does nothing and no loop arises.
        TGlobalSelection::GetInstance().setValue(10, account);
        swapInUseAccount(account);
    }
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        TGlobalSelection::GetInstance().setValue(4001, account);
    UpdatePrincipalFromAccount();
    RefreshMaxQty(true, true);
    // Reloaded only for a changed account, so walking through the field keeps the chosen investor.
    if (eAccount->text() != m_lastAccount) {
        LoadCCOGInvestorIDs();
        m_lastAccount = eAccount->text();
        AdjustFrameRect();
    }
}

void TKx2OrderTicketFrm::SetAccountUnlessFixed(const QString& account) {
    // Used for accounts that come from elsewhere: the shared selection, a copied order or the
    // start. It does not write back to the selection, so tickets cannot push an account to and fro
    // between them.
    if (cFixedAcct->isChecked())
        return;
    eAccount->setText(account);
    ShowAccountName();
    if (!account.isEmpty())
        swapInUseAccount(account);
    UpdatePrincipalFromAccount();
    RefreshMaxQty(true, true);
    LoadCCOGInvestorIDs();
}

void TKx2OrderTicketFrm::SetSymbolUnlessFixed(const QString& symbol) {
    if (cFixedSymbol->isChecked())
        return;
    eSymbol->setEditText(symbol);
    // The text was set by code, so the work of leaving the field is done by hand; lot size, price
    // steps and rows would otherwise belong to the former symbol.
    eSymbolExit();
}

void TKx2OrderTicketFrm::SetPriceUnlessFixed(double price) {
    if (cFixedPrice->isChecked() || !ePrice->isEnabled())
        return;
    ePrice->SetValue(price);
}

void TKx2OrderTicketFrm::SetQtyUnlessFixed(double qty) {
    if (cFixedQuanty->isChecked())
        return;
    // The quantity edit holds a 32-bit value; a larger copied quantity would wrap.
    eQuanty->SetValue(int(std::min(std::trunc(qty), kTicketMaxQuantity)));
}

void TKx2OrderTicketFrm::lockPrice() {
    // The box is unticked first, because that enables the price edit through its signal. Disabling
    // the edit has to come after it, or the field would end up open.
    cFixedPrice->setChecked(false);
    cFixedPrice->setEnabled(false);
    ePrice->SetValue(0);
    ePrice->setEnabled(false);
}

void TKx2OrderTicketFrm::reenablePrice() {
    cFixedPrice->setEnabled(true);
    // Unlocking does not override the user: a price that is fixed stays disabled.
    ePrice->setEnabled(!cFixedPrice->isChecked());
}

void TKx2OrderTicketFrm::cbOrdTypeChange() {
    UpdateTradingSessionOption();
    const QString type = orderType();
    // Both the type and the condition can lock the price. A market or auction type locks it at
    // once; any other type frees it only if the condition does not hold it. Going from MO to a
    // limit order under MOC therefore leaves the price locked.
    if (type == QLatin1String("AO") || type == QLatin1String("MO")) {
        lockPrice();
        return;
    }
    const QString cond = condition();
    if (cond == QLatin1String("MOC") || cond == QLatin1String("IOWS"))
        return;
    reenablePrice();
}

void TKx2OrderTicketFrm::cbConditionChange() {
    UpdateTradingSessionOption();
    const QString cond = condition();
    const QString type = orderType();
    const bool marketType = type == QLatin1String("AO") || type == QLatin1String("MO");
    const bool week = cond == QLatin1String("Good Till Week");
    const bool date = cond == QLatin1String("Good Till Date");
    lbExpireDate->setVisible(week || date || (cond == QLatin1String("IOWS") && ticketShown(lbExpireDate)));
    DatePicker->setVisible(week || date);
    cmbIOWSLevel->setVisible(cond == QLatin1String("IOWS"));
    // The week form shows its Friday in a picker that cannot be changed. BuildOrder works the date
    // out again from the current day and does not read it from here.
    if (week) {
        DatePicker->setEnabled(false);
        DatePicker->setDate(ticketToday().addDays(daysToFriday(ticketToday())));
    } else if (date) {
        DatePicker->setEnabled(true);
        DatePicker->setDate(ticketToday());
    }
    // The mirror of the rule in cbOrdTypeChange: the price is freed only if the order type does
    // not lock it as well.
    if (cond == QLatin1String("MOC") || cond == QLatin1String("IOWS"))
        lockPrice();
    else if (!marketType)
        reenablePrice();
    ApplyGoodTillFilter();
}

void TKx2OrderTicketFrm::ApplyGoodTillFilter() {
    // Does nothing until the symbol's data is there, since the rule depends on the exchange.
    // ApplySymbolInfo and cbConditionChange both call it, so it takes effect whichever of symbol
    // and condition comes last.
    if (!settingOn("GTDOrderFilterOption") || cbCondition->isHidden() || !m_item ||
        m_item->state == 0)
        return;
    const QString cond = condition();
    const bool goodTill = cond == QLatin1String("Good Till Week") ||
                          cond == QLatin1String("Good Till Date") ||
                          cond == QLatin1String("Good Till Cancel");
    if (goodTill) {
        // Good-till orders stay plain limit orders; a stop only where the Hong Kong
        // exchanges take it.
        const QString exchange = m_item->getValue(20);
        const bool hongKong = exchange == QLatin1String("SEHK") || exchange == QLatin1String("HKFE");
        cShortSell->setChecked(false);
        cShortSell->setEnabled(false);
        if (!hongKong)
            cFixedStopPrice->setChecked(false);
        cFixedStopPrice->setEnabled(hongKong);
        cbAggregated->setChecked(false);
        cbAggregated->setEnabled(false);
        // Index 0 is the limit order. Its handler is called by hand in case the index did not
        // change, and the list is disabled only after the choice is made.
        cbOrdType->setCurrentIndex(0);
        cbOrdTypeChange();
        cbOrdType->setEnabled(false);
        cFixedOrdType->setEnabled(false);
    } else {
        cShortSell->setEnabled(true);
        cFixedStopPrice->setEnabled(true);
        cbAggregated->setEnabled(true);
        cFixedOrdType->setEnabled(true);
        // Leaves a type the user has fixed disabled; the other controls have no such box to
        // respect.
        cbOrdType->setEnabled(!cFixedOrdType->isChecked());
    }
}

void TKx2OrderTicketFrm::DatePickerChange() {
    const QDate first = ticketToday();
    const QDate last = first.addDays(GTDDateAmountLimit);
    const QDate picked = DatePicker->date();
    // With a limit of 30 the picker accepts today up to 30 days on. Setting the date brings the
    // signal back here once more, and the second pass finds it within the bounds and ends.
    if (picked < first)
        DatePicker->setDate(first);
    else if (picked > last)
        DatePicker->setDate(last);
}

void TKx2OrderTicketFrm::cFixedStopPriceClick() {
    // First, because a ticked stop closes the trading sessions. This handler hangs on the click,
    // so code that ticks the box itself and wants the edit prepared has to call it, as CopyOrder
    // does.
    UpdateTradingSessionOption();
    if (!ticketEntitled("OEStopL")) {
        KX2ShowMessage(caption("Warning : Valdrin Stop price denied!!"));
        return;
    }
    const bool on = cFixedStopPrice->isChecked();
    eStopPrice->setEnabled(on);
    if (on) {
        // The stop starts from the order's own price as a base for editing. A caller with a stop
        // of its own has to set it after this call.
        eStopPrice->SetValue(ePrice->GetValueWithoutWarn());
        if (isVisible())
            eStopPrice->setFocus();
    } else {
        eStopPrice->SetValue(0);
    }
}

void TKx2OrderTicketFrm::FocusFirstField() {
    // 0 goes to the first usable field of account, symbol, price and quantity; 1 to 4 name one of
    // them; 5 means the submit button. Other values count as 0. With account and symbol fixed, 0
    // ends on the price.
    int choice = preferenceInt("OrderEntryFocus", 0);
    if (choice < 0 || choice > 5)
        choice = 0;
    auto can = [](QWidget* w, QCheckBox* fix) {
        return w->isEnabled() && !w->isHidden() && !(fix && fix->isChecked());
    };
    const std::pair<QWidget*, QCheckBox*> fields[] = {
        {eAccount, cFixedAcct}, {eSymbol, cFixedSymbol}, {ePrice, cFixedPrice},
        {eQuanty, cFixedQuanty}};
    // A named field that is fixed, disabled or hidden leaves the focus where it is; no other field
    // is tried.
    if (choice >= 1 && choice <= 4) {
        if (can(fields[choice - 1].first, fields[choice - 1].second))
            fields[choice - 1].first->setFocus();
        return;
    }
    if (choice == 0)
        for (const auto& [w, fix] : fields)
            if (can(w, fix)) {
                w->setFocus();
                return;
            }
    // Reached for choice 5, and for choice 0 when none of the four fields can take the focus.
    if (!bSubmit->isHidden() && bSubmit->isEnabled())
        bSubmit->setFocus();
}

// --- investor identity and trading sessions ---

void TKx2OrderTicketFrm::LoadCCOGInvestorIDs() {
    const QString account = eAccount->text().trimmed();
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!account.isEmpty() && EnableCCOG && accounts) {
        TAccount* known = accounts->GetAccountInfo(account);
        // The account data has not arrived yet. The listeners on the account model call this
        // method again when it does.
        if (!known)
            return;
        // The choice to restore: one put aside by a copy or a layout comes first, else the one
        // shown now, so a reload does not lose what the user picked.
        const QString target = !m_preferredCCOG.isEmpty() ? m_preferredCCOG
                               : cmbCCOGInvestorID->count() ? cmbCCOGInvestorID->currentText()
                                                            : QString();
        QStringList list = commaList(known->GetCCOGInvestorID());
        // "None" takes index 0 in front of real ids, so an index above 0 means a chosen investor.
        // BuildOrder and ShowMaxSellQty count on that.
        if (!list.isEmpty())
            list.prepend(QStringLiteral("None"));
        // Emptying and refilling the list would send a change each time and redraw the maximums.
        // They are refreshed once at the end.
        const QSignalBlocker block(cmbCCOGInvestorID);
        cmbCCOGInvestorID->clear();
        cmbCCOGInvestorID->addItems(list);
        const int at = target.isEmpty() ? -1 : int(list.indexOf(target));
        if (at >= 0) {
            cmbCCOGInvestorID->setCurrentIndex(at);
        } else {
            // The wanted id is not among those of this account, so it cannot stay fixed. For ids
            // X1 and X2 the list is None, X1, X2, and the setting decides between X1 at index 1
            // and None at index 0.
            cbCCOGInvestorID->setChecked(false);
            cmbCCOGInvestorID->setCurrentIndex(
                list.isEmpty() ? -1 : (FirstValueAsDefCCOG && list.size() > 1 ? 1 : 0));
            m_currentCCOG = cmbCCOGInvestorID->currentText();
        }
        m_preferredCCOG.clear();
    }
    UpdateInvestorIdentityRows();
    if (EnableCCOG)
        RefreshMaxQty(true, true);
}

void TKx2OrderTicketFrm::UpdateInvestorIdentityRows() {
    // Everything is hidden first and then shown by the rules below, so no row can survive from the
    // former symbol or account. The frame is resized at the end in either case.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblCCOGInvestorID, cmbCCOGInvestorID, cbCCOGInvestorID, lblBCAN, cmbBCAN, lblHKBCAN,
             lblBCANUpdate, eBCANUpdate, cFixedBCANUpdate, cbAggregated, lblAggregated})
        w->hide();
    // The list is emptied along with its row, because BuildOrder reads its selection without
    // asking whether the row is shown.
    cmbBCAN->clear();
    if (!m_item) {
        AdjustFrameRect();
        return;
    }
    const QString exchange = m_item->getValue(20);
    const QString account = eAccount->text().trimmed();
    const bool haveSymbol = !eSymbol->currentText().trimmed().isEmpty();
    TAccountModel* accounts = TAccountModel::GetInstance();
    const bool deskOrAE = mode() != 1;
    if (haveSymbol && !account.isEmpty() && AShareExchanges.contains(exchange) && accounts) {
        // The row appears only when the list already holds ids, so LoadCCOGInvestorIDs fills it
        // before it calls this method.
        const bool ccog = EnableCCOG && cmbCCOGInvestorID->count() > 0;
        lblCCOGInvestorID->setVisible(ccog);
        cmbCCOGInvestorID->setVisible(ccog);
        cbCCOGInvestorID->setVisible(ccog);
        QString text;
        accounts->GetBCAN(account, text);
        QStringList list = commaList(text);
        if (!list.isEmpty()) {
            cmbBCAN->addItems(list);
            // Keeps the BCAN chosen before if this account has it too; otherwise the first one is
            // taken.
            const int at = list.indexOf(m_currentBCAN);
            cmbBCAN->setCurrentIndex(at >= 0 ? at : 0);
            m_currentBCAN = cmbBCAN->currentText();
        }
        // With one value there is nothing to choose and the row stays hidden. The value is
        // selected all the same, and BuildOrder sends it.
        lblBCAN->setVisible(list.size() > 1);
        cmbBCAN->setVisible(list.size() > 1);
    }
    if (haveSymbol && exchange == QLatin1String("SEHK")) {
        if (!account.isEmpty() && accounts) {
            if (deskOrAE && ticketEntitled("OEDispHKIDR")) {
                const QString caption = OrderEntryShared::HKBCANCaption(account);
                if (!caption.isEmpty()) {
                    lblHKBCAN->setText(caption);
                    lblHKBCAN->show();
                }
            }
            TAccount* known = accounts->GetAccountInfo(account);
            // Either entitlement opens the update row. The second does so only for accounts whose
            // ClientNature is 128, so the account's data must be known.
            const bool update = deskOrAE && (ticketEntitled("OEHKIDR") ||
                                             (ticketEntitled("OERRIHKIDR") && known &&
                                              known->ClientNature == 128));
            if (update) {
                lblBCANUpdate->show();
                eBCANUpdate->show();
                cFixedBCANUpdate->show();
            }
        }
        // Depends on the exchange and the entitlement but not on an account, and so stands outside
        // the block above.
        if (deskOrAE && ticketEntitled("OEAggr")) {
            cbAggregated->show();
            lblAggregated->show();
        }
    }
    AdjustFrameRect();
}

void TKx2OrderTicketFrm::LoadTradingSessions() {
    cmbTradingSession->clear();
    m_sessionCodes.clear();
    // The codes and the list entries share their positions. The index in the list is the way back
    // to the code, so both must be filled together.
    m_sessionCodes = OrderEntryShared::TradingSessionKeys(ticketEntitled("OEPreMarket"),
                                                          ticketEntitled("OEPostMarket"));
    for (const QString& key : m_sessionCodes)
        cmbTradingSession->addItem(OrderEntryShared::TradingSessionCaption(key));
    cmbTradingSession->setCurrentIndex(m_sessionCodes.isEmpty() ? -1 : 0);
}

void TKx2OrderTicketFrm::UpdateTradingSessionOption() {
    if (!cbTradingSession || !cbOrdType || !cbCondition || !cFixedStopPrice)
        return;
    const QString type = orderType();
    // Sessions are open only to a day order without a stop whose type is not AO, MO or ELO. When a
    // change of type, condition or stop breaks this, a session already chosen is taken back, so it
    // cannot be sent with an order that does not allow it.
    const bool open = type != QLatin1String("AO") && type != QLatin1String("MO") &&
                      type != QLatin1String("ELO") && condition() == QLatin1String("Day Order") &&
                      !cFixedStopPrice->isChecked();
    cbTradingSession->setEnabled(open);
    if (!open) {
        cbTradingSession->setChecked(false);
        cmbTradingSession->setEnabled(false);
        cmbTradingSession->setCurrentIndex(cmbTradingSession->count() ? 0 : -1);
    }
}

// --- order copy, keys and activation ---

bool TKx2OrderTicketFrm::selectText(Fennick::TColorCombobox* box, const QString& text) {
    // Searches by the shown text and then by the code in the item data, as the shown text may be
    // translated. Without a match the selection is emptied. The result tells a caller that blocks
    // the signals whether it has to run the handler itself.
    int at = box->findText(text);
    if (at < 0)
        at = box->findData(text);
    const bool changed = at != box->currentIndex();
    box->setCurrentIndex(at);
    return changed;
}

// Fills the ticket from an order, leaving fixed fields as they are and skipping choices the user
// is not entitled to. Type and condition come first, since they lock or free the price, and the
// symbol comes before the price and quantity it governs.
void TKx2OrderTicketFrm::CopyOrder(const TzubOrder& order) {
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // With this preference several open tickets hear the same event, and only the one that was
    // active last, named by pointer 10000, takes the order.
    if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
        !(selection.GetPointerValue(10000) == TObjectRef(this)))
        return;
    // A ticket fixed on another symbol takes nothing at all; the price and quantity of a different
    // symbol would be misleading there.
    if (cFixedSymbol->isChecked() && !order.symbol.isEmpty() &&
        order.symbol != eSymbol->currentText().trimmed())
        return;
    // Setting the symbol and the account below rebuilds the investor list, so a fixed choice is
    // put aside for LoadCCOGInvestorIDs to find again.
    if (cbCCOGInvestorID->isChecked())
        m_preferredCCOG = cmbCCOGInvestorID->currentText();
    const int flags = order.instruction;
    if (!cFixedOrdType->isChecked()) {
        // What is not recognised, or not allowed to this user, becomes a limit order. Market and
        // odd lot are compared over the low five bits, as 0x3 also contains the market bit 0x1.
        QString type = QStringLiteral("LO");
        if ((flags & 0x200) && ticketEntitled("OEAO"))
            type = QStringLiteral("AO");
        else if ((flags & 0x400) && ticketEntitled("OEEnhanced"))
            type = QStringLiteral("ELO");
        else if ((flags & 0x1F) == 1 && ticketEntitled("OEMarketOrder"))
            type = QStringLiteral("MO");
        else if ((flags & 0x1F) == 3 && ticketEntitled("OEOddLot"))
            type = QStringLiteral("OddLot");
        // The signals are blocked and the handler is called once by hand, and only when the type
        // changed.
        const QSignalBlocker block(cbOrdType);
        if (selectText(cbOrdType, type))
            cbOrdTypeChange();
    }
    const std::pair<int, const char*> sessions[] = {
        {0x100000, "PreMarket"}, {0x200000, "PostMarket"}, {0x800000, "FullSession"}};
    for (const auto& [bit, code] : sessions)
        if ((order.flags3 & bit) && m_sessionCodes.contains(QString::fromLatin1(code))) {
            cbTradingSession->show();
            lblTradingSession->show();
            cmbTradingSession->show();
            cbTradingSession->setChecked(true);
            cmbTradingSession->setCurrentIndex(m_sessionCodes.indexOf(QString::fromLatin1(code)));
            cmbTradingSession->setEnabled(true);
        }
    if (!cFixedConn->isChecked()) {
        const bool shortSell = (order.side == 0 && order.shortSell == 3) ||
                               (order.side == 1 && order.shortSell == 1);
        auto choose = [this](const QString& name) {
            selectText(cbCondition, name);
            cbConditionChange();
        };
        const bool goodTill = m_goodTill[0] || m_goodTill[1] || m_goodTill[2];
        // The first match wins, so an order with several marks gets one condition. MOC stands
        // before IOWS because both carry 0x8000000; the other way round would need a further test.
        if ((flags & 0x80) && ticketEntitled("OEFAK")) {
            choose(QStringLiteral("FAK"));
        } else if ((flags & 0x100) && ticketEntitled("OEFOK")) {
            choose(QStringLiteral("FOK"));
        } else if ((flags & 0x100000) && goodTill) {
            if (!order.expiryDate().isEmpty() && m_goodTill[1]) {
                choose(QStringLiteral("Good Till Date"));
                // An explicit pattern: the process-wide date format stays as the user has it.
                const QDate expiry =
                    QDate::fromString(order.expiryDate().trimmed(), QStringLiteral("yyyy/MM/dd"));
                if (expiry.isValid()) {
                    // The order's own expiry is shown as it is. With signals on, DatePickerChange
                    // would move a date outside the allowed days.
                    const QSignalBlocker block(DatePicker);
                    DatePicker->setDate(expiry);
                }
            } else if (order.expiryDate().isEmpty() && m_goodTill[2]) {
                choose(QStringLiteral("Good Till Cancel"));
            }
        } else if ((order.flags1 & 0x8000000) && (order.flags1 & 0x10000000) &&
                   (order.flags1 & 0x1) && ticketEntitled("OEMarketOnClose")) {
            choose(QStringLiteral("MOC"));
        } else if (shortSell && ticketEntitled("OEShortS")) {
            cShortSell->setChecked(true);
        } else if ((order.flags1 & 0x8000000) && order.algoCommand().contains(QLatin1String("MO:"))) {
            QString text = order.algoCommand();
            // The separators are made alike and the command is split: "MO:Level=3" gives "MO" and
            // "Level=3", and the text after the sixth character is the level. A level that is no
            // number, or not within 1 to 9, becomes 1.
            text.replace(u';', u',').replace(u':', u',');
            int level = 1;
            for (const QString& item : rt::splitCommaText(text))
                if (item.startsWith(QLatin1String("Level="))) {
                    if (!rt::TryStrToInt(item.mid(6), level) || level > 9 || level < 1)
                        level = 1;
                }
            choose(QStringLiteral("IOWS"));
            cmbIOWSLevel->setCurrentIndex(level - 1);
        }
    }
    if (!order.symbol.isEmpty())
        SetSymbolUnlessFixed(order.symbol);
    if (order.price != 0)
        SetPriceUnlessFixed(order.price);
    if (order.qty != 0)
        SetQtyUnlessFixed(order.qty);
    if (!order.account.isEmpty()) {
        selection.setValue(10, order.account);
        // Publishing the account may already have set it here through the listener, so the second
        // step is done only when the field still differs.
        if (order.account != eAccount->text())
            SetAccountUnlessFixed(order.account);
    }
    if ((flags & 0x800) && ticketEntitled("OEStopL")) {
        cFixedStopPrice->setChecked(true);
        // The handler enables the edit and puts the order price into it. The copied stop is
        // written after it for that reason.
        cFixedStopPriceClick();
        eStopPrice->SetValue(order.price1);
    }
    OrderEntryShared::TakeKeysAfterCopy(this, eQuanty);
    // The reference travels in an escaped form and is turned back into what the user typed; the
    // order writer escapes it again when the order goes out.
    if (!cFixedRefID->isChecked())
        eRefID->setText(UnescapeFieldText(order.userRef));
    if (!eOpenCloseSelect->isHidden() && order.openClose != 0)
        eOpenCloseSelect->SetValue(order.openClose);
    if (!cFixedPrincipalSelect->isChecked() && order.origin != 0) {
        if (!ePrincipalSelectCFFE->isHidden())
            ePrincipalSelectCFFE->SetValue(order.origin);
        else if (!ePrincipalSelect->isHidden())
            ePrincipalSelect->SetValue(order.origin);
    }
    if (!cbCCOGInvestorID->isChecked()) {
        LoadCCOGInvestorIDs();
        const int at = cmbCCOGInvestorID->findText(order.GetCCOGInvestorID());
        if (!order.GetCCOGInvestorID().isEmpty() && at >= 0)
            cmbCCOGInvestorID->setCurrentIndex(at);
        if (ticketShown(pnlMaxQtyInfo))
            ShowMaxSellQty();
    }
    // Kept even when the list is not shown or lacks the value: UpdateInvestorIdentityRows looks
    // for it when the symbol data arrives and builds the list.
    m_currentBCAN = order.GetBCAN();
    if (ticketShown(cmbBCAN) && cmbBCAN->findText(m_currentBCAN) >= 0)
        cmbBCAN->setCurrentIndex(cmbBCAN->findText(m_currentBCAN));
    m_currentBCANUpdate = order.GetBCAN();
    if (!cFixedBCANUpdate->isChecked() && !m_currentBCANUpdate.isEmpty() && ticketShown(eBCANUpdate))
        eBCANUpdate->setText(m_currentBCANUpdate);
    if ((order.flags3 & 0x1000000) && ticketEntitled("OEAggr")) {
        cbAggregated->show();
        lblAggregated->show();
        cbAggregated->setChecked(true);
    }
    if (!EntrySettings::preferenceOn(QStringLiteral("DockMode")) &&
        !EntrySettings::preference(QStringLiteral("DockMode")).isEmpty() && window())
        window()->raise();
    // A copied order brings its side too. An order with another side value leaves the buttons as
    // they were.
    if (order.side == 1)
        sbtnSellClick();
    else if (order.side == 0)
        sbtnBuyClick();
}

double TKx2OrderTicketFrm::priceFromItem(int attribute) const {
    return m_item ? number(m_item->getValue(attribute)) : 0;
}

void TKx2OrderTicketFrm::ExecuteShortCutAction(rt::TAction* sender) {
    if (!sender)
        return;
    // Copies a price of the symbol into the ticket and moves on to the quantity. Attribute 1 is
    // the bid and 2 the offer. With onlyWhenZero a price already entered is kept. Without data for
    // the symbol nothing happens, not even the change of focus.
    auto copyPrice = [this](int attribute, bool onlyWhenZero) {
        const QString symbol = eSymbol->currentText().trimmed();
        TsubMgr* manager = TsubMgr::last();
        TsubItem* item = symbol.isEmpty() || !manager ? nullptr : manager->findItem(
                                                                      eSymbol->getSymbolText());
        if (!item || item->state == 0)
            return;
        if (ePrice->isVisible() && ePrice->isEnabled() &&
            (!onlyWhenZero || ePrice->GetValueWithoutWarn() == 0)) {
            ePrice->clear();
            ePrice->SetValue(number(item->getValue(attribute)));
        }
        if (eSymbol->isVisible() && eSymbol->isEnabled())
            eSymbol->setEditText(item->key);
        if (eQuanty->isVisible() && eQuanty->isEnabled())
            eQuanty->setFocus();
    };
    // The tags of buildActions. Where a button does the same work its handler is called, so the
    // checks for side and fields apply to the key as well.
    switch (sender->Tag) {
        case 101: sbtnBuyClick(); break;
        case 102: sbtnSellClick(); break;
        case 103: bWorkClick(); break;
        case 104: bSubmitClick(); break;
        case 105: bStoreClick(); break;
        case 106:
            if (eAccount->isEnabled() && eAccount->isVisible())
                eAccount->setFocus();
            break;
        case 107: bClearClick(); break;
        case 108:
        case 113: copyPrice(2, false); break;
        case 109:
        case 112: copyPrice(1, false); break;
        case 110: copyPrice(1, true); break;
        case 111: copyPrice(2, true); break;
        case 114:
            // Puts the largest affordable quantity into the field. A missing symbol or account
            // gives 0, and the result is cut to what the 32-bit edit can hold.
            if (eQuanty->isVisible() && eQuanty->isEnabled()) {
                double v = 0;
                const QString symbol = eSymbol->currentText().trimmed();
                const QString account = eAccount->text().trimmed();
                if (!symbol.isEmpty() && !account.isEmpty())
                    v = CalcMaxBuyQty(account, eSymbol->getSymbolText().trimmed());
                eQuanty->SetValue(int(std::min(std::trunc(v), kTicketMaxQuantity)));
            }
            break;
        case 115:
            if (eSymbol->isEnabled() && eSymbol->isVisible())
                eSymbol->setFocus();
            break;
        case 116: bOpenEndClick(); break;
        default: break;
    }
}

void TKx2OrderTicketFrm::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    // This number switches FAK on and off: from FAK it returns to the first condition, from any
    // other it goes to FAK. A user without that condition in the list sees no effect.
    if (actionId == 814) {
        const int fak = cbCondition->findData(QStringLiteral("FAK"));
        if (fak < 0)
            return;
        cbCondition->setCurrentIndex(cbCondition->currentIndex() == fak ? 0 : fak);
        cbConditionChange();
    } else if (actionId == 816 && ePrice->isVisible() && ePrice->isEnabled()) {
        ePrice->setFocus();
    } else if (actionId == 817 && eQuanty->isVisible() && eQuanty->isEnabled()) {
        eQuanty->setFocus();
    } else {
        // Numbers not handled above are matched against the tags. 816 and 817 also come here when
        // their field cannot take the focus, and find no action.
        for (rt::TAction* action : actionListKeyboard)
            if (action->Tag == actionId)
                ExecuteShortCutAction(action);
    }
}

void TKx2OrderTicketFrm::ApplyEntitlements() {
    // Repeats for the shortcuts what InitTicket settled for the buttons, so that the list offers
    // no key for a function the user lacks.
    for (rt::TAction* action : actionListKeyboard) {
        if (action->Tag == 103)
            action->Visible = !settingOn("disableWorkButton");
        else if (action->Tag == 104)
            action->Visible = !DealerMode;
        else if (action->Tag == 105)
            action->Visible = !DealerMode && mode() == 0;
        else if (action->Tag == 116)
            action->Visible = ticketEntitled("OpenEndWork");
    }
}

void TKx2OrderTicketFrm::OnGlobalAccountSelected() {
    const QString account = TGlobalSelection::GetInstance().getValue(10);
    // The comparison also stops the echo of an account this ticket published itself. Tickets kept
    // independent by preference ignore the shared selection.
    if (account != eAccount->text().trimmed() &&
        !EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")))
        SetAccountUnlessFixed(account);
}

void TKx2OrderTicketFrm::ProcessActivateEvent(QObject* sender) {
    SetActiveColors(true);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, eAccount->text().trimmed());
    // Marks this ticket as the last active one. CopyOrder reads the mark, and it stays after the
    // ticket loses activation until another one replaces it.
    selection.SetPointerValue(10000, this);
    TFrameKx2Base::ProcessActivateEvent(sender);
}

void TKx2OrderTicketFrm::ProcessDeactivateEvent(QObject* sender) {
    SetActiveColors(false);
    // An account typed but not yet left is published here, so the view the user turns to gets it.
    // Only a valid account goes out, and a fixed one is kept to the ticket.
    if (!cFixedAcct->isChecked() && !eAccount->text().trimmed().isEmpty() &&
        eAccount->ValidateAccountId())
        TGlobalSelection::GetInstance().setValue(10, eAccount->text().trimmed());
    TFrameKx2Base::ProcessDeactivateEvent(sender);
}

void TKx2OrderTicketFrm::sbtnAcctStatusClick() {
    TKx2OrderEntryControl& control = TKx2OrderEntryControl::GetInstance();
    // No opener is attached, so the button is released again; it would otherwise stay down without
    // a window behind it.
    if (!control.OnOpenAccountStatus) {
        sbtnAcctStatus->setChecked(false);
        return;
    }
    const QString account = eAccount->text().trimmed();
    TAccountModel* accounts = TAccountModel::GetInstance();
    TAccount* known = accounts && !account.isEmpty() ? accounts->GetAccountInfo(account) : nullptr;
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (known && profile && profile->isAccessableUser(known->UserID)) {
        // The controller opens the window; closing it stays with the window itself.
        if (sbtnAcctStatus->isChecked())
            control.ShowAccountStatusOfAccount(account);
    } else if (sbtnAcctStatus->isChecked()) {
        rt::DialogRequest request;
        request.caption = caption("System Alert");
        request.text = caption("Account Invalid");
        request.buttons = rt::mbOK;
        rt::ShowDialog(request);
    }
}

void TKx2OrderTicketFrm::btnDisplayOrdBokClick() {
    TKx2OrderEntryControl::GetInstance().ShowOrderBookOfAccount(eAccount->text().trimmed());
}

void TKx2OrderTicketFrm::btnWebStatementClick() {
    const QString format = setting("WebStatement");
    if (format.isEmpty())
        return;
    // The first "%s" stays for the user id, which the opener fills; the account is encoded
    // so that it cannot add parameters of its own.
    const QString account =
        QString::fromLatin1(QUrl::toPercentEncoding(eAccount->text().trimmed()));
    QString url = format;
    // The second search starts behind the first placeholder, two characters on. "u=%s&a=%s" thus
    // keeps the first and gets the account in the second; a format with a single placeholder goes
    // on unchanged.
    const int first = url.indexOf(QLatin1String("%s"));
    const int second = first < 0 ? -1 : url.indexOf(QLatin1String("%s"), first + 2);
    if (second >= 0)
        url.replace(second, 2, account);
    TKx2OrderEntryControl::GetInstance().OpenStatementUrl(this, url);
}

// --- maximum quantities ---

void TKx2OrderTicketFrm::sbtnShowMaxQtyClick() {
    // The pane is shown or hidden before the refresh, because RefreshMaxQty does no work while it
    // is hidden.
    pnlMaxQtyInfo->setVisible(sbtnShowMaxQty->isChecked());
    const QString account = eAccount->text().trimmed();
    if (ticketShown(pnlMaxQtyInfo) && !account.isEmpty())
        if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
            portfolios->ReplayOtherAccount(account);
    RefreshMaxQty(true, true);
    AdjustFrameRect();
}

void TKx2OrderTicketFrm::RefreshMaxQty(bool sell, bool buy) {
    // The many callers need not ask whether the figures are wanted: with the pane closed this
    // returns at once. Opening the pane brings both figures up to date.
    if (!pnlMaxQtyInfo || !ticketShown(pnlMaxQtyInfo))
        return;
    if (sell)
        ShowMaxSellQty();
    if (buy)
        ShowMaxBuyQty();
}

QString TKx2OrderTicketFrm::FormatMaxQty(double value) {
    // Cuts and does not round up, so the label does not promise more than the limit: 2900000 reads
    // "2M" and 1234.9 reads "1,234". Exactly 1000000 is not above the bound and is written out in
    // full.
    const QLocale english(QLocale::English);
    if (value > 1000000)
        return english.toString(qint64(std::trunc(value / 1000000))) + u'M';
    return english.toString(qint64(std::trunc(value)));
}

void TKx2OrderTicketFrm::ShowMaxBuyQty() {
    lblMaxBuyQtyValue->setText(QStringLiteral("N/A"));
    const QString account = eAccount->text().trimmed();
    const QString symbol = eSymbol->getSymbolText().trimmed();
    // The type -1 stands for a symbol whose data is not there. GetProductType then hooks itself to
    // the data, and ApplySymbolInfo redraws the figure when it comes.
    int type = GetProductType(symbol);
    if (type != 2 && type != 3 && !account.isEmpty() && !symbol.isEmpty())
        lblMaxBuyQtyValue->setText(FormatMaxQty(CalcMaxBuyQty(account, symbol)));
    // An unknown type is asked for once more, and the figure stays only if the type is positive
    // and neither 2 nor 3.
    if (type <= 0)
        type = GetProductType(symbol);
    if (type <= 0 || type == 2 || type == 3)
        lblMaxBuyQtyValue->setText(QStringLiteral("N/A"));
}

void TKx2OrderTicketFrm::ShowMaxSellQty() {
    lblMaxSellQtyValue->setText(QStringLiteral("N/A"));
    const QString account = eAccount->text().trimmed();
    const QString symbol = eSymbol->getSymbolText().trimmed();
    int type = GetProductType(symbol);
    const QString investor =
        ticketShown(cmbCCOGInvestorID) ? cmbCCOGInvestorID->currentText().trimmed() : QString();
    if (!account.isEmpty() && !symbol.isEmpty() && type != 2 && type != 3)
        lblMaxSellQtyValue->setText(FormatMaxQty(CalcMaxSellQty(account, symbol)));
    if (type <= 0)
        type = GetProductType(symbol);
    if (type <= 0 || type == 2 || type == 3)
        lblMaxSellQtyValue->setText(QStringLiteral("N/A"));
    else if (!investor.isEmpty() && cmbCCOGInvestorID->findText(investor) > 0)
        lblMaxSellQtyValue->setText(QStringLiteral("N/A"));
}

int TKx2OrderTicketFrm::GetProductType(const QString& symbol) {
    // More than a lookup: it makes the item of the given symbol the ticket's current one and,
    // while that has no data, asks to be told of it. The result is -1 for an empty, unknown or not
    // yet loaded symbol, or an unreadable type.
    TsubMgr* manager = TsubMgr::last();
    if (symbol.isEmpty() || !manager)
        return -1;
    TsubItem* item = manager->symbolOf(symbol);
    takeSymbolItem(item);
    if (!m_item)
        return -1;
    if (m_item->state != 0) {
        int type = -1;
        return rt::TryStrToInt(m_item->getValue(22).trimmed(), type) ? type : -1;
    }
    m_item->AddOnData(this, &TKx2OrderTicketFrm::ApplySymbolInfo);
    return -1;
}

// Gives how many shares the account's buying power covers, in whole lots. A power of 100000, a
// price of 12.3 and a lot of 500 make 16.26 lots, cut to 16, so 8000. A missing account, price or
// lot gives 0.
double TKx2OrderTicketFrm::CalcMaxBuyQty(const QString& account, const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    if (account.isEmpty() || symbol.isEmpty() || !manager)
        return 0;
    TsubItem* item = manager->symbolOf(symbol);
    if (!item || item->state == 0)
        return 0;
    double price = ePrice->GetValueWithoutWarn();
    // No price entered, so one comes from the symbol data: field 2 when buying, field 1 when
    // selling, field 3 while no side is chosen.
    if (std::fabs(price) < 1e-8) {
        price = number(item->getValue(3));
        if (sbtnBuy->isChecked())
            price = number(item->getValue(2));
        if (sbtnSell->isChecked())
            price = number(item->getValue(1));
    }
    int lot = 0;
    rt::TryStrToInt(item->getValue(24).trimmed(), lot);
    TAccountModel* accounts = TAccountModel::GetInstance();
    TAccount* acc = accounts ? accounts->GetAccountInfo(account) : nullptr;
    const QString currency = item->getValue(23).trimmed();
    double rate = 1.0;
    if (!currency.isEmpty() && currency != TCurrencyProcessor::BaseCurrency()) {
        const TCurrencyData& data = TCurrencyProcessor::GetInstance().GetCurrencyData(currency);
        if (data.Status == 1) {
            // A rate of practically zero counts as 1, which keeps the price from vanishing. Price
            // and rate are handed on together, so both sides of the division below are in the same
            // currency terms.
            rate = std::fabs(data.Rate) < 1e-10 ? 1.0 : data.Rate;
            price *= rate;
        }
    }
    double result = 0;
    if (acc) {
        const double power = OrderEntryShared::BuyingPower(*acc, currency, rate);
        // The small amount added before cutting makes up for binary rounding: a division that
        // comes to 15.999999999 counts as 16 lots. The tests before it keep the division away from
        // a zero price and a zero lot.
        if (power >= 1e-8 && std::fabs(price) >= 1e-8 && lot != 0)
            result = std::trunc(power / price / lot + 1e-8) * lot;
    }
    return result < 1e-8 ? 0 : result;
}

double TKx2OrderTicketFrm::CalcMaxSellQty(const QString& account, const QString& symbol) {
    return OrderEntryShared::SellablePositionQty(account, symbol, m_gCustomer, m_t1Markets,
                                                 m_includeStockSI);
}

bool TKx2OrderTicketFrm::IsT1Market(const QString& exchange) const {
    for (const QString& e : m_t1Markets)
        if (e.trimmed().compare(exchange, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TKx2OrderTicketFrm::OnAccountOrTradeUpdate(TObjectRef object) {
    const QString account = eAccount->text().trimmed();
    if (!ticketShown(pnlMaxQtyInfo) || account.isEmpty())
        return;
    // One handler serves the account model and the order list. An account event touches the buying
    // power, so only the buy figure is redrawn; an order or trade touches the position, so the
    // sell figure is redrawn after the portfolio was replayed.
    if (const TAccount* a = object.as<TAccount>()) {
        if (a->AccountID == account)
            RefreshMaxQty(false, true);
        return;
    }
    const QString owner = OrderEntryShared::AccountOfOrderOrTrade(object);
    if (owner.isEmpty() || owner != account)
        return;
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        portfolios->ReplayOtherAccount(account);
    RefreshMaxQty(true, false);
}

// --- layout, colours and sizing ---

void TKx2OrderTicketFrm::getFormSizeRect(QRect& rect) const {
    // The registered object without controls answers too, from the setting alone, since EnableCCOG
    // is not yet read there. Otherwise each optional row adds its height: 450 with the BCAN list
    // and the aggregate box shown gives 450 + 24 + 12 = 486.
    int h = EnableCCOG || settingOn("EnableCCOGInvestorID") ? 474 : 450;
    if (!eSymbol) {
        rect = QRect(0, 0, 260, h);
        return;
    }
    if (ticketShown(cmbBCAN))
        h += 24;
    if (ticketShown(cmbTradingSession) && ticketShown(cbTradingSession))
        h += cmbTradingSession->sizeHint().height();
    if (ticketShown(cbAggregated))
        h += 12;
    if (ticketShown(lblHKBCAN))
        h += 13;
    if (ticketShown(eBCANUpdate))
        h += eBCANUpdate->sizeHint().height();
    // The selectors' row and the open maximum pane share the room the standard height keeps
    // for one of them: only both together need more.
    const bool selector = ticketShown(eOpenCloseSelect) || ticketShown(ePrincipalSelectCFFE) ||
                          ticketShown(ePrincipalSelect);
    if (selector && sbtnShowMaxQty->isChecked())
        h += pnlMaxQtyInfo->height();
    rect = QRect(0, 0, 260, h);
}

void TKx2OrderTicketFrm::AdjustFrameRect() {
    if (!eSymbol)
        return;
    QRect rect;
    getFormSizeRect(rect);
    // The ticket does not resize itself but asks its host, and only for a new height. Without this
    // test every refresh would send a request.
    if (rect.height() != height() && OnResizeRequest)
        OnResizeRequest(this, rect);
}

void TKx2OrderTicketFrm::SetPanelColors(unsigned colour) {
    // The panels fill their own background, so colouring the ticket alone would not show through
    // them.
    for (QWidget* p : {static_cast<QWidget*>(this), plAccount, FBuySellPlan, plOrddetail,
                       pnlOrdBaseInfo, pnlMaxQtyInfo, pnlOrdTypeInfo, plMicroAction, pnl3Btns}) {
        if (!p)
            continue;
        p->setAutoFillBackground(true);
        EntrySettings::setBackground(p, rt::TColor(colour));
    }
}

void TKx2OrderTicketFrm::paintSide() {
    SetPanelColors(sbtnBuy->isChecked()    ? m_buyColor
                   : sbtnSell->isChecked() ? m_sellColor
                                           : m_activeNoSideColor);
}

void TKx2OrderTicketFrm::SetActiveColors(bool active) {
    // A ticket in the back loses its side colour unless the setting keeps it. This path returns
    // before the symbol is refreshed; that work is left for the next activation.
    if (!active && !m_disableInactiveColor) {
        SetPanelColors(m_inactiveColor);
        return;
    }
    paintSide();
    // The symbol's rows, name and maximums may have moved on while the ticket was in the
    // back. A restore leaves that to the symbol's data.
    if (!Restoring)
        eSymbolExit();
}

void TKx2OrderTicketFrm::SetBuyColor(unsigned colour) {
    if (colour == m_buyColor)
        return;
    m_buyColor = colour;
    // A ticket on the buy side takes the new colour at once.
    if (sbtnBuy && sbtnBuy->isChecked())
        sbtnBuyClick();
}

void TKx2OrderTicketFrm::SetSellColor(unsigned colour) {
    if (colour == m_sellColor)
        return;
    m_sellColor = colour;
    if (sbtnSell && sbtnSell->isChecked())
        sbtnSellClick();
}

void TKx2OrderTicketFrm::SetNeutralColor(unsigned colour) {
    m_neutralColor = colour;
    if (sbtnBuy && sbtnSell && !sbtnBuy->isChecked() && !sbtnSell->isChecked())
        SetPanelColors(colour);
}

void TKx2OrderTicketFrm::PaintNeutral() {
    SetPanelColors(m_neutralColor);
}

void TKx2OrderTicketFrm::ApplyTicketColors() {
    InitializeColor();
    QString scheme = EntrySettings::preference(QStringLiteral("Color"));
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // A missing scheme, or a colour stored as 0, keeps the fallback. For most keys that is the
    // present value, so calling this method again without a scheme changes nothing.
    auto colour = [&](const char* key, unsigned fallback) {
        if (scheme.isEmpty())
            return fallback;
        const unsigned v = unsigned(config.GetColorValue(scheme, QString::fromLatin1(key)));
        return v ? v : fallback;
    };
    // The side colours are set first and may repaint a ticket with a chosen side. The last call
    // below decides the final look by side and activation, so the neutral painting in between does
    // not remain.
    SetBuyColor(colour("coBuyColorBground", m_buyColor));
    SetSellColor(colour("coSellColorBground", m_sellColor));
    const unsigned neutral = colour("OTColor", m_neutralColor);
    SetNeutralColor(neutral);
    m_activeNoSideColor = neutral;
    m_inactiveColor = colour("coFormInactive", m_inactiveColor);
    PaintNeutral();
    const unsigned buyFont = colour("coBuyColorFground", ButtonFontColor);
    const unsigned sellFont = colour("coSellColorFground", ButtonFontColor);
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    OrderEntryShared::PaintButtons({bSubmit, bWork, bAway, bStore, bClear, btnAwayOK, btnAwayCanc,
                                    bOpenEnd, btnDisplayOrdBok, btnWebStatement, sbtnAcctStatus,
                                    sbtnShowMaxQty},
                                   ButtonFontColor, ButtonBackColor);
    OrderEntryShared::PaintLabels(
        {lbAccount, lAccountName, lSymbol, lPrice, lQuanty, lOrdType, lCondition, lbStopPrice,
         lRefID, MseqLabel, lbExpireDate, lbDealer, lbShortSell, lblMaxBuyQty, lblMaxBuyQtyValue,
         lblMaxSellQty, lblMaxSellQtyValue, lSymbolName, lblCCOGInvestorID, lblBCAN,
         lblTradingSession, lblHKBCAN, lblBCANUpdate, lblAggregated},
        c);
    OrderEntryShared::PaintEntries(
        {eAccount, eQuanty, ePrice, cbOrdType, cbCondition, eStopPrice, eSymbol, eRefID, cbAwayexch,
         MSEQedit, DatePicker, cbDealer, eOpenCloseSelect, ePrincipalSelectCFFE, ePrincipalSelect,
         cmbCCOGInvestorID, cmbBCAN, cmbTradingSession, eBCANUpdate},
        c, coEntryInactiveBground);
    OrderEntryShared::PaintEntries({cmbIOWSLevel}, c, NormalInputBackColor);
    OrderEntryShared::PaintCheckBoxes(
        {cFixedAcct, cFixedSymbol, cFixedPrice, cFixedQuanty, cFixedOrdType, cFixedConn,
         cFixedStopPrice, cFixedRefID, cFixDealer, cShortSell, cFixedPrincipalSelect,
         cbCCOGInvestorID, cbTradingSession, cbAggregated, cFixedBCANUpdate},
        c);
    OrderEntryShared::PaintSideButtons(sbtnBuy, sbtnSell, scheme, buyFont, sellFont, c, DatePicker);
    // A ticket that is not yet visible counts as active, so it opens in its side or neutral
    // colours and not in the inactive one.
    SetActiveColors(isActiveWindow() || !isVisible());
}

QString TKx2OrderTicketFrm::GetColorsText() const {
    const auto font = [](Fennick::TColorButton* b) { return qint64(b->FontColor()); };
    QStringList list;
    const std::pair<const char*, qint64> colours[] = {
        {"BidColor", m_buyColor},         {"AskColor", m_sellColor},
        {"BidFontColor", font(sbtnBuy)},  {"AskFontColor", font(sbtnSell)},
        {"OTColor", m_neutralColor},      {"EntryInactiveColor", qint64(eSymbol->Color())},
        {"InactiveColor", m_inactiveColor}};
    for (const auto& [key, value] : colours)
        list << QString::fromLatin1(key) + u'=' + QString::number(value);
    return rt::joinCommaText(list);
}

QByteArray TKx2OrderTicketFrm::GetLayoutData() {
    // Stores mainly the fixed fields, as a pair of flag and value such as FixedQty=1 and Qty=500;
    // the value of a field that is not fixed belongs to one order and is left out.
    QStringList list;
    auto put = [&](const char* key, const QString& value) {
        list << QString::fromLatin1(key) + u'=' + value;
    };
    const QString one = QStringLiteral("1");
    if (cFixedSymbol->isChecked()) {
        put("FixedSymbol", one);
        put("Symbol", eSymbol->currentText());
    }
    if (cFixedPrice->isChecked()) {
        put("FixedPrice", one);
        // The shortest exact form: a price of three decimals comes back as it was fixed.
        put("Price", QString::number(ePrice->GetValueWithoutWarn(), 'g',
                                     QLocale::FloatingPointShortest));
    }
    if (cFixedQuanty->isChecked()) {
        put("FixedQty", one);
        put("Qty", QString::number(eQuanty->Value()));
    }
    if (sbtnShowMaxQty->isChecked())
        put("ExpandMaxQty", one);
    if (cFixedOrdType->isChecked()) {
        put("FixedOrdType", one);
        put("OrdType", orderType());
    }
    if (cFixedConn->isChecked()) {
        put("FixedConn", one);
        put("Condition", condition());
    }
    if (cFixedStopPrice->isChecked()) {
        put("FixedStopPrice", one);
        put("StopPrice", QString::number(eStopPrice->GetValueWithoutWarn(), 'g',
                                         QLocale::FloatingPointShortest));
    }
    if (cFixedRefID->isChecked()) {
        put("FixedRefID", one);
        // Escaped here and turned back in SetLayoutData, so line breaks or separators in the
        // reference do not disturb the list.
        put("RefID", EscapeFieldText(eRefID->text()));
    }
    if (cFixDealer->isChecked()) {
        put("FixedDealer", one);
        put("Dealer", cbDealer->currentText());
    }
    if (cFixedAcct->isChecked()) {
        put("FixedAcct", one);
        put("Acct", eAccount->text());
    }
    if (cShortSell->isChecked())
        put("ShortSell", one);
    if (cFixedPrincipalSelect->isChecked() && cFixedPrincipalSelect->isEnabled()) {
        if (!ePrincipalSelectCFFE->isHidden())
            put("PrincipalCFFE", QString::number(ePrincipalSelectCFFE->Value()));
        else
            put("PrincipalHKFE", QString::number(ePrincipalSelect->Value()));
        put("FixPrincipal", one);
    }
    if (ticketShown(cmbCCOGInvestorID) && cbCCOGInvestorID->isChecked()) {
        put("CmbCCOG", cmbCCOGInvestorID->currentText().trimmed());
        put("CbCCOG", one);
    }
    // The code is stored and not the position, because the session list depends on the user's
    // entitlements and may be shorter at the next start.
    if (cbTradingSession->isChecked() && ticketShown(cbTradingSession) &&
        cmbTradingSession->currentIndex() < m_sessionCodes.size() &&
        cmbTradingSession->currentIndex() >= 0) {
        put("CbTradingSession", one);
        put("TradingSessionID", m_sessionCodes.at(cmbTradingSession->currentIndex()));
    }
    put("Colors", GetColorsText());
    // Each value is quoted by the comma-text writer, so a reference with "," survives.
    LayoutData = GetBytes(rt::joinCommaText(list));
    return LayoutData;
}

void TKx2OrderTicketFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    // While this is set, leaving the account field does nothing and an activation does not run the
    // symbol's exit handling, so half-restored values are not published.
    Restoring = true;
    const QMap<QString, QString> values = OrderEntryShared::LayoutValues(data);
    // A key that is missing leaves its box as it is; a value other than "1" unticks it. The value
    // of a field is set before its flag, as the flag disables the field.
    auto flag = [&](const char* key, QCheckBox* box) {
        const QString v = values.value(QString::fromLatin1(key));
        if (v.isEmpty())
            return;
        box->setChecked(v == QLatin1String("1"));
    };
    auto value = [&](const char* key) { return values.value(QString::fromLatin1(key)); };
    if (!value("Symbol").isEmpty())
        eSymbol->setEditText(value("Symbol"));
    flag("FixedSymbol", cFixedSymbol);
    if (!value("Price").isEmpty())
        ePrice->SetValue(number(value("Price")));
    flag("FixedPrice", cFixedPrice);
    if (!value("Qty").isEmpty())
        eQuanty->SetValue(int(number(value("Qty"))));
    flag("FixedQty", cFixedQuanty);
    if (!value("OrdType").isEmpty()) {
        // Found by code without regard to case. The handler is then called even if the index
        // stayed the same, so that a type without a price locks the price field restored above.
        const int at = cbOrdType->findData(value("OrdType"), Qt::UserRole, Qt::MatchFixedString);
        if (at >= 0) {
            cbOrdType->setCurrentIndex(at);
            cbOrdTypeChange();
            const QString type = value("OrdType").toUpper();
            if (type == QLatin1String("AO") || type == QLatin1String("MO")) {
                ePrice->setEnabled(false);
                cFixedPrice->setEnabled(false);
            }
        }
    }
    flag("FixedOrdType", cFixedOrdType);
    if (!value("Condition").isEmpty()) {
        const QSignalBlocker block(cbCondition);
        selectText(cbCondition, value("Condition"));
    }
    flag("FixedConn", cFixedConn);
    if (!value("StopPrice").isEmpty())
        eStopPrice->SetValue(number(value("StopPrice")));
    flag("FixedStopPrice", cFixedStopPrice);
    if (!value("RefID").isEmpty())
        eRefID->setText(UnescapeFieldText(value("RefID")));
    flag("FixedRefID", cFixedRefID);
    if (!value("Dealer").isEmpty())
        selectText(cbDealer, value("Dealer"));
    flag("FixedDealer", cFixDealer);
    bool refused = false;
    const QString account = value("Acct");
    if (!account.isEmpty() && eAccount->isEnabled()) {
        TAccountModel* accounts = TAccountModel::GetInstance();
        // A stored account is taken only if this user may still use it. A refused one is not fixed
        // either, or the ticket would hold an account field that is empty and disabled.
        if (accounts && accounts->CanAccessAccount(account) &&
            !OrderEntryShared::HoldsFieldSeparator(account)) {
            eAccount->setText(account);
            ShowAccountName();
            swapInUseAccount(account);
        } else {
            refused = true;
        }
    }
    if (!refused && !cFixedAcct->isHidden() && cFixedAcct->isEnabled())
        flag("FixedAcct", cFixedAcct);
    if (cShortSell->isEnabled())
        flag("ShortSell", cShortSell);
    const std::pair<const char*, TPrincipalSelect*> principals[] = {
        {"PrincipalCFFE", ePrincipalSelectCFFE}, {"PrincipalHKFE", ePrincipalSelect}};
    for (const auto& [key, list] : principals) {
        if (value(key).isEmpty() || !list->isEnabled() || list->isHidden())
            continue;
        list->SetValue(int(number(value(key))));
        if (!value("FixPrincipal").isEmpty() && cFixedPrincipalSelect->isEnabled() &&
            !cFixedPrincipalSelect->isHidden()) {
            flag("FixPrincipal", cFixedPrincipalSelect);
            cFixedPrincipalSelectClick();
        }
    }
    if (!eAccount->text().trimmed().isEmpty())
        UpdatePrincipalFromAccount();
    if (value("ExpandMaxQty") == QLatin1String("1") && !sbtnShowMaxQty->isHidden()) {
        // Ticking by code sends no click, so the handler that opens the pane is called by hand.
        sbtnShowMaxQty->setChecked(true);
        sbtnShowMaxQtyClick();
    }
    // The investor and the session depend on the symbol, so they come back only together with a
    // fixed one.
    if (cFixedSymbol->isChecked()) {
        if (!value("CmbCCOG").isEmpty()) {
            const int at = cmbCCOGInvestorID->findText(value("CmbCCOG"));
            if (at >= 0)
                cmbCCOGInvestorID->setCurrentIndex(at);
            else
                m_preferredCCOG = value("CmbCCOG");
        }
        if (value("CbCCOG").trimmed() == QLatin1String("1"))
            cbCCOGInvestorID->setChecked(true);
        if (!value("CbTradingSession").isEmpty() &&
            value("CbTradingSession").trimmed() == QLatin1String("1")) {
            cbTradingSession->setChecked(true);
            const int at = m_sessionCodes.indexOf(value("TradingSessionID"));
            if (at >= 0)
                cmbTradingSession->setCurrentIndex(at);
        }
    }
    Restoring = false;
    // Loads the symbol's data as eSymbolExit does, at once or when it arrives, but without the
    // watch that makes the symbol the shared one. Restoring a layout therefore does not move the
    // other views to this ticket's symbol.
    if (!eSymbol->currentText().trimmed().isEmpty()) {
        TsubMgr* manager = TsubMgr::last();
        TsubItem* item = manager ? manager->symbolOf(eSymbol->getSymbolText().trimmed()) : nullptr;
        takeSymbolItem(item);
        if (m_item) {
            if (m_item->state != 0)
                ApplySymbolInfo(m_item);
            else
                m_item->AddOnData(this, &TKx2OrderTicketFrm::ApplySymbolInfo);
        }
    }
}
