/*
 * The simple futures ticket: the user narrows exchange, underlyer and symbol step by step, picks a
 * type and validity, and submits by a side button, a market button or a hot key. Each step of the
 * cascade clears what depends on it and asks TsubMgr for the next list, which may arrive at once
 * or later. Each submit stores a mode in FActionMode, and the DoGet methods build the order from
 * that mode and the fields. Tickets share the current symbol, account and active-ticket mark
 * through TGlobalSelection. The layout must be built before any other step, since the fields are
 * null until then.
 */
#include "KX2SimpleEntryView.h"
#include "MarketViewSupport.h"

#include "EntrySettings.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "KX2ComboBox.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "ResourceMan.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "derivativeSymbol.h"
#include "eButton.h"
#include "rtAction.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubOrder.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

using Fennick::TeButton;

namespace {

// CLIENT APP NewCategoryStyle, read once when first asked: units register long before the
// preferences are loaded.
bool simpleEntryCategoryStyle() {
    return MarketViewSupport::newCategoryStyle();
}

// The constructor of this static object registers the frame under 5 at program start. It hands
// over a factory, so no widget is created before the registry asks for one.
struct RegisterSimpleEntry {
    RegisterSimpleEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2SimpleEntryFrm); });
    }
} registerSimpleEntry;

QString simpleEntryText(const char* text) {
    // The resource strings first, else the program's texts.
    return MarketViewSupport::caption(text);
}

// Without a session nothing is entitled, which hides the ticket and the types that need a right.
bool simpleEntryEntitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

// The code is what the program compares and stores, while the caption is translated for display,
// so logic must go by the code.
struct TSimpleType {
    const char* code;
    const char* caption;
    const char* right;  // nullptr: always offered
};
// The order here is the order in the type box, and the first entry is the default. LO needs no
// right, so fillTypes offers at least one type.
constexpr TSimpleType kSimpleTypes[] = {
    {"LO", "LO", nullptr},
    {"MO", "MO", "OEMarketOrder"},
    {"STOPLIMIT", "Stop", "OEStopL"},
    {"STOPMKT", "Stop(Market)", "OEStopM"},
    {"FOK", "FOK", "OEFOK"},
    {"FAK", "FAK", "OEFAK"},
};

// The eight hot keys: buy 1 to 4 at the best ask, sell 1 to 4 at the best bid.
struct TSimpleHotKey {
    const char* name;
    int tag;
    const char* hint;
    const char* quantityKey;
};
// Position matters as much as content: index 0 to 3 buys and 4 to 7 sells, and ActionList1 and
// FHotKeyQty are filled in the same order. RunHotKey relies on this, so a new row cannot simply be
// put in the middle.
constexpr TSimpleHotKey kSimpleHotKeys[] = {
    {"KeyBuyTran1", 1701, "KeyBuy Tran 1", "BuyTrade1"},
    {"KeyBuyTran2", 1702, "KeyBuy Tran 2", "BuyTrade2"},
    {"KeyBuyTran3", 1703, "KeyBuy Tran 3", "BuyTrade3"},
    {"KeyBuyTran4", 1704, "KeyBuy Tran 4", "BuyTrade4"},
    {"KeySellTran1", 1705, "Key Sell Tran1", "SellTrade1"},
    {"KeySellTran2", 1706, "Key Sell Tran2", "SellTrade2"},
    {"KeySellTran3", 1707, "Key Sell Tran3", "SellTrade3"},
    {"KeySellTran4", 1708, "Key Sell Tran4", "SellTrade4"},
};

bool simpleEntryOn(const char* key) {
    return EntrySettings::clientAppOn(QString::fromLatin1(key));
}

bool simpleEntryFocusable(QWidget* w) {
    return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

QLabel* simpleEntryLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

// Makes just the empty panel and the hot key actions. The entry fields come from BuildLayout, so a
// ticket that was constructed but not laid out, such as the registered prototype, has null field
// pointers.
TKx2SimpleEntryFrm::TKx2SimpleEntryFrm(QWidget* owner) : TKx2OrderEntryBaseFrm(owner) {
    setObjectName(QStringLiteral("Kx2SimpleEntryFrm"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlLayout = new QFrame(this);
    pnlLayout->setObjectName(QStringLiteral("pnlLayout"));
    outer->addWidget(pnlLayout);
    const QString category = QStringLiteral("Futures Simplify Entry");
    for (const TSimpleHotKey& key : kSimpleHotKeys) {
        auto* action = new rt::TAction(this, QString::fromLatin1(key.name));
        action->Tag = key.tag;
        action->Category = category;
        action->SetCaption(QString::fromLatin1(key.name));
        action->setToolTip(simpleEntryText(key.hint));
        // The actions share one handler, which finds the key by its position in ActionList1 and
        // not by Tag.
        action->OnExecute = [this](rt::TAction* a) { ExecuteShortCutAction(a); };
        ActionList1 << action;
    }
}

TKx2SimpleEntryFrm::~TKx2SimpleEntryFrm() {
    // The fields lose the focus as the frame goes: their leaving steps must not run then.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // A ticket without a layout has no symbol field, hence the test. The filters go because
    // eventFilter must not be entered for a frame that is half destroyed.
    if (edSymbol) {
        edSymbol->OnExit = nullptr;
        edSymbol->removeEventFilter(this);
        if (edSymbol->lineEdit())
            edSymbol->lineEdit()->removeEventFilter(this);
    }
    // A list still on its way holds a callback to this frame; it has to be taken back before the
    // frame is gone.
    releaseList(m_exchangeList, &TKx2SimpleEntryFrm::ExchangeListLoaded);
    releaseList(m_underlyerList, &TKx2SimpleEntryFrm::UnderlyerListLoaded);
    // Only a ticket that became the active entry frame has a mark to take back; the
    // registry's prototype, freed at the program's end, never touches the selection.
    if (m_heldEntryTag) {
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        // The mark is removed only if it still points here: another ticket activated later owns it
        // by then.
        if (selection.GetPointerValue(10000) == TObjectRef(this))
            selection.RemovePointerValue(10000);
    }
}

// --- the view ---

int TKx2SimpleEntryFrm::GetFrameGroupIndex() const {
    // The menu place depends on the category style: group 1, item 26 with the new style, group 0,
    // item 31 without it. Both methods must use the same test.
    return simpleEntryCategoryStyle() ? 1 : 0;
}

int TKx2SimpleEntryFrm::GetFrameMenuItemIndex() const {
    return simpleEntryCategoryStyle() ? 26 : 31;
}

QString TKx2SimpleEntryFrm::GetMenuCaption() const {
    return simpleEntryText("Futures Simplify Entry");
}

// Two conditions must hold: the application profile is in mode 1 and the login has the ticket's
// own entitlement.
bool TKx2SimpleEntryFrm::GetIsVisible() const {
    return TKx2ApplicationProfile::GetInstance().Mode == 1 &&
           simpleEntryEntitled("FuturesSimplifyEntry");
}

QList<rt::TAction*> TKx2SimpleEntryFrm::GetActionList() {
    // Without hot keys the list is empty: the user's key map reaches none of them.
    return FHotKeysShown ? ActionList1 : QList<rt::TAction*>{};
}

// Makes a working ticket. The layout comes first because InitEntry writes into the fields, and the
// listener comes last so that a symbol change cannot reach a ticket that is not set up.
TFrameKx2Base* TKx2SimpleEntryFrm::Clone() {
    auto* view = new TKx2SimpleEntryFrm;
    view->BuildLayout(view->pnlLayout);
    view->InitEntry();
    view->m_symbolTag = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("4006"),
        [view](TObjectRef, TObjectRef) {
            const QString symbol = TGlobalSelection::GetInstance().getValue(4006);
            // SymbolStep itself writes channel 4006, so this listener also hears its own ticket.
            // The comparison ends that echo, as the field already shows the announced symbol.
            if (view->FSyncSymbol && symbol != view->edSymbol->currentText()) {
                view->edSymbol->setSymbol(symbol);
                view->SymbolStep();
            }
        },
        view);
    view->InitializeKeyActionVisible();
    return view;
}

void TKx2SimpleEntryFrm::InitializeKeyActionVisible() {
    LoadHotKeyConfig();
    for (rt::TAction* action : std::as_const(ActionList1))
        action->Visible = FHotKeysShown;
}

// Activation republishes the ticket's symbol and marks the ticket as the active entry frame under
// 10000, the mark CopyOrder looks for. The hot key settings are read before the shortcuts are set
// up, because GetActionList answers by FHotKeysShown.
void TKx2SimpleEntryFrm::ProcessActivateEvent(QObject* sender) {
    TKx2OrderEntryBaseFrm::ProcessActivateEvent(sender);
    applyWindowColor(this, activeBack());
    SymbolStep();
    TGlobalSelection::GetInstance().SetPointerValue(10000, this);
    m_heldEntryTag = true;
    LoadHotKeyConfig();
    InitializeShortcut();
}

// The 10000 mark stays in place on purpose of CopyOrder: the ticket used last remains the target
// of copied orders while another kind of window has the focus.
void TKx2SimpleEntryFrm::ProcessDeactivateEvent(QObject* sender) {
    TKx2OrderEntryBaseFrm::ProcessDeactivateEvent(sender);
    applyWindowColor(this, FDisableEntryInacColor ? activeBack() : inactiveBack());
    LoadHotKeyConfig();
    ReleaseShortCut();
}

void TKx2SimpleEntryFrm::ProcessExecuteShortcut(int actionId) {
    TKx2OrderEntryBaseFrm::ProcessExecuteShortcut(actionId);
    switch (actionId) {
        // Works as a toggle: from LO the key selects FAK, pressed again it returns to the first
        // type. Without the right to FAK the selection stays as it is.
        case 814: {
            // FAK on, or back to the first type when it already was.
            if (SelectedTypeCode() == QLatin1String("FAK"))
                cbOrderType->setCurrentIndex(FTypeCodes.isEmpty() ? -1 : 0);
            else if (FTypeCodes.contains(QStringLiteral("FAK")))
                cbOrderType->setCurrentIndex(int(FTypeCodes.indexOf(QStringLiteral("FAK"))));
            // Setting the index in code does not emit activated, so the price fields have to be
            // adjusted by hand.
            UpdatePriceFields();
            break;
        }
        case 816:
            FocusField(0);
            break;
        case 817:
            FocusField(1);
            break;
        default:
            break;
    }
}

// --- layout ---

void TKx2SimpleEntryFrm::BuildLayout(QFrame* target) {
    QFont bold = LabelFont;
    bold.setBold(true);
    // Each panel sits at x 0 and starts where the one above ends, so a child's x can be reused
    // across panels to line up columns. The height is set by resize once the children are placed,
    // and must be final before the next panel asks for its bottom.
    auto panel = [target](const char* name, int top) {
        auto* p = new QFrame(target);
        p->setObjectName(QString::fromLatin1(name));
        p->move(0, top);
        return p;
    };
    // Positions chain from left to right through these helpers: the exchange box runs from 12 to
    // 97, the underlyer box starts at 97 + 6 = 103 and ends at 188, and the symbol field starts at
    // 194.
    auto edge = [](QWidget* w) { return w->x() + w->width(); };
    auto bottom = [](QWidget* w) { return w->y() + w->height(); };
    const int width = 320;

    // Selection.
    QFrame* selection = panel("pnlSelection", 0);
    lbExchange = simpleEntryLabel(selection, "lbExchange", simpleEntryText("Exchange"));
    lbExchange->setGeometry(12, 6, 85, 15);
    cbExchange = new TKX2ComboBox(selection);
    cbExchange->setObjectName(QStringLiteral("cbExchange"));
    cbExchange->setEditable(true);
    cbExchange->setGeometry(12, bottom(lbExchange) + 6, 85, 22);
    lbUnderlyer = simpleEntryLabel(selection, "lbUnderlyer", simpleEntryText("Underlyer"));
    lbUnderlyer->setGeometry(edge(cbExchange) + 6, 6, 85, 15);
    cbUnderlyer = new TKX2ComboBox(selection);
    cbUnderlyer->setObjectName(QStringLiteral("cbUnderlyer"));
    cbUnderlyer->setEditable(true);
    cbUnderlyer->setGeometry(lbUnderlyer->x(), cbExchange->y(), 85, 22);
    lbSymbol = simpleEntryLabel(selection, "lbSymbol", simpleEntryText("Symbol"));
    lbSymbol->setGeometry(edge(cbUnderlyer) + 6, 6, 100, 15);
    edSymbol = new TSymbolHistoryEdit(selection);
    edSymbol->setObjectName(QStringLiteral("edSymbol"));
    edSymbol->setGeometry(lbSymbol->x(), cbExchange->y(), 100, 22);
    edSymbol->SetHistoryEnable(false);
    lbName = simpleEntryLabel(selection, "lbName", QString());
    lbName->setGeometry(12, bottom(cbExchange) + 3, edge(edSymbol) + 12 - 12, 15);
    // The name line ends at 52 + 15 = 67, which is above the minimum of 60, so the panel is 67
    // high and the market panel starts there.
    selection->resize(width, std::max(60, bottom(lbName)));

    // Market order.
    QFrame* market = panel("pnlMarket", bottom(selection));
    btnBuyMO = new TeButton(market);
    btnBuyMO->setObjectName(QStringLiteral("btnBuyMO"));
    btnBuyMO->setText(simpleEntryText("Buy MO"));
    btnBuyMO->setGeometry(12, 6, 85, 25);
    // Off until fillTypes has checked the market order right.
    btnBuyMO->setEnabled(false);
    lbQty = simpleEntryLabel(market, "lbQty", simpleEntryText("Qty"));
    lbQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbQty->setGeometry(edge(btnBuyMO) + 6, 9, 32, 18);
    edQty = new TQuantityEdit(market);
    edQty->setObjectName(QStringLiteral("edQty"));
    edQty->setGeometry(edge(lbQty) + 6, 6, 62, 24);
    btnSellMO = new TeButton(market);
    btnSellMO->setObjectName(QStringLiteral("btnSellMO"));
    btnSellMO->setText(simpleEntryText("Sell MO"));
    btnSellMO->setGeometry(edge(edQty) + 6, 6, 85, 25);
    btnSellMO->setEnabled(false);
    for (TeButton* b : {btnBuyMO, btnSellMO}) {
        QFont f = ButtonFont;
        f.setBold(true);
        b->setFont(f);
        // In a dialog, a QPushButton is by default an auto-default button that Enter can press.
        // Switched off here so that Enter in a field does not send a market order.
        b->setAutoDefault(false);
    }
    market->resize(width, bottom(btnSellMO) + 6);

    // Order type and validity.
    QFrame* types = panel("pnlOrderType", bottom(market));
    lbOrderType = simpleEntryLabel(types, "lbOrderType", simpleEntryText("Order Type"));
    lbOrderType->setFont(LabelFont);
    // The caption is never cut: the box moves right when the font needs more than 47.
    lbOrderType->setGeometry(
        12, 9, std::max(47, lbOrderType->fontMetrics().horizontalAdvance(lbOrderType->text()) + 2),
        18);
    cbOrderType = new TKX2ComboBox(types);
    cbOrderType->setObjectName(QStringLiteral("cbOrderType"));
    cbOrderType->setEditable(false);
    cbOrderType->setGeometry(edge(lbOrderType) + 6, 6, 82, 22);
    cbValidity = new TKX2ComboBox(types);
    cbValidity->setObjectName(QStringLiteral("cbValidity"));
    cbValidity->setEditable(false);
    // Aligned with the Sell MO button above, not with its neighbour, so a wider type caption takes
    // its room from the TIF label between them.
    cbValidity->setGeometry(btnSellMO->x(), 6, 85, 22);
    lbTIF = simpleEntryLabel(types, "lbTIF", simpleEntryText("TIF"));
    lbTIF->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label fills the gap: with the narrowest caption the type box ends at 147, so it runs
    // from 150 to 203, 6 short of the validity box.
    lbTIF->setGeometry(edge(cbOrderType) + 3, 9, cbValidity->x() - 6 - (edge(cbOrderType) + 3), 18);
    types->resize(width, bottom(cbValidity) + 6);

    // Quote.
    QFrame* quote = panel("pnlQuote", bottom(types));
    lbBid = simpleEntryLabel(quote, "lbBid", simpleEntryText("Bid"));
    lbBid->setGeometry(12, 3, 47, 18);
    lbBidPrice = simpleEntryLabel(quote, "lbBidPrice", QStringLiteral("0"));
    lbBidPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbBidPrice->setGeometry(edge(lbBid) + 6, 3, 65, 18);
    lbBidSize = simpleEntryLabel(quote, "lbBidSize", QStringLiteral("0"));
    lbBidSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbBidSize->setGeometry(edge(lbBidPrice) + 6, 3, 22, 18);
    lbAsk = simpleEntryLabel(quote, "lbAsk", simpleEntryText("Ask"));
    lbAsk->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbAsk->setGeometry(lbTIF->x(), 3, lbTIF->width(), 18);
    lbAskPrice = simpleEntryLabel(quote, "lbAskPrice", QStringLiteral("0"));
    lbAskPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbAskPrice->setGeometry(edge(lbAsk) + 6, 3, 65, 18);
    lbAskSize = simpleEntryLabel(quote, "lbAskSize", QStringLiteral("0"));
    lbAskSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbAskSize->setGeometry(edge(lbAskPrice) + 6, 3, 22, 18);
    quote->resize(width, bottom(lbBid) + 6);

    // Action.
    QFrame* action = panel("pnlAction", bottom(quote));
    QFont big = LabelFont;
    big.setPointSize(24);
    big.setBold(true);
    btnBuy = new TeButton(action);
    btnBuy->setObjectName(QStringLiteral("btnBuy"));
    btnBuy->setText(simpleEntryText("Buy"));
    btnBuy->setGeometry(12, 6, 85, 60);
    lbLimit = simpleEntryLabel(action, "lbLimit", QStringLiteral("L"));
    lbLimit->setGeometry(edge(btnBuy) + 6, 12, 17, 18);
    lbLimit->setToolTip(simpleEntryText("Limit Price"));
    edLimit = new TPriceEntryEdit(action);
    edLimit->setObjectName(QStringLiteral("edLimit"));
    edLimit->setGeometry(edge(lbLimit) + 6, 9, 77, 24);
    edLimit->Rules().Negative = true;
    edTrigger = new TPriceEntryEdit(action);
    edTrigger->setObjectName(QStringLiteral("edTrigger"));
    edTrigger->setGeometry(edLimit->x(), bottom(edLimit) + 6, 77, 24);
    edTrigger->Rules().Negative = true;
    // Starts disabled to match the first type, which is no stop order; UpdatePriceFields switches
    // it with the type.
    edTrigger->setEnabled(false);
    lbTrigger = simpleEntryLabel(action, "lbTrigger", QStringLiteral("T"));
    lbTrigger->setGeometry(lbLimit->x(), bottom(edLimit) + 9, 17, 18);
    lbTrigger->setToolTip(simpleEntryText("Trigger Price"));
    lbTrigger->setEnabled(false);
    btnSell = new TeButton(action);
    btnSell->setObjectName(QStringLiteral("btnSell"));
    btnSell->setText(simpleEntryText("Sell"));
    btnSell->setGeometry(edge(edTrigger) + 6, 6, 85, 60);
    for (TeButton* b : {btnBuy, btnSell}) {
        b->setFont(big);
        // For the same reason as the market buttons: Enter must not submit.
        b->setAutoDefault(false);
    }
    action->resize(width, bottom(btnSell) + 6);
    for (QLabel* l : {lbExchange, lbUnderlyer, lbSymbol, lbName, lbQty, lbOrderType, lbTIF, lbBid,
                      lbBidPrice, lbBidSize, lbAsk, lbAskPrice, lbAskSize, lbLimit, lbTrigger})
        l->setFont(LabelFont);

    // The mode passed here is what the DoGet methods read later: 0 buy and 1 sell by the selected
    // type, 2 buy and 3 sell at market.
    connect(btnBuy, &QPushButton::clicked, this, [this] { SubmitMode(0); });
    connect(btnSell, &QPushButton::clicked, this, [this] { SubmitMode(1); });
    connect(btnBuyMO, &QPushButton::clicked, this, [this] { SubmitMode(2); });
    connect(btnSellMO, &QPushButton::clicked, this, [this] { SubmitMode(3); });
    // An editable box can change by a pick or by typing, so both signals lead to the same step.
    // The step compares with the current value and returns when nothing changed, so a second
    // signal for one choice does no harm. Neither is emitted for setCurrentIndex in code, which is
    // why callers such as CopyOrder run the steps themselves.
    connect(cbExchange, &QComboBox::activated, this, [this] { ExchangeStep(); });
    connect(cbExchange->lineEdit(), &QLineEdit::editingFinished, this, [this] { ExchangeStep(); });
    connect(cbUnderlyer, &QComboBox::activated, this, [this] { UnderlyerStep(); });
    connect(cbUnderlyer->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { UnderlyerStep(); });
    connect(cbOrderType, &QComboBox::activated, this, [this] { UpdatePriceFields(); });
    connect(cbValidity, &QComboBox::activated, this, [this] { RebuildOrderTypes(); });
    edSymbol->OnExit = [this](QObject*) { SymbolStep(); };
    connect(edSymbol, &QComboBox::activated, this, [this] { SymbolStep(); });
    // Key presses may be delivered to the combo box or to its line edit, so eventFilter has to
    // watch both.
    edSymbol->installEventFilter(this);
    if (edSymbol->lineEdit())
        edSymbol->lineEdit()->installEventFilter(this);

    const QRect size(0, 0, edge(btnSell) + 12, bottom(action) + 0);
    // Asks the host for the size the panels add up to. With the narrowest type caption the heights
    // 67, 37, 34, 27 and 72 put the lower right corner at 306, 237.
    if (OnResizeRequest)
        OnResizeRequest(this, QRect(QPoint(0, 0),
                                    QPoint(edge(btnSell) + 12, action->y() + bottom(btnSell) + 6)));
    Q_UNUSED(size);
}

// --- set-up ---

void TKx2SimpleEntryFrm::InitEntry() {
    // The settings are read before LoadEntryChoices, which goes through the same steps as later
    // user input and so must find the flags and sort lists in place.
    InitializeFrame();
    FCurrentExchange.clear();
    FCurrentUnderlyer.clear();
    FNoSortExch = rt::splitCommaText(EntrySettings::clientApp(QStringLiteral("NoSortExchList")));
    FSortByStrExch =
        rt::splitCommaText(EntrySettings::clientApp(QStringLiteral("SortByStrExchList")));
    FDisableEntryInacColor = simpleEntryOn("DisableEntryInacColor");
    FSyncSymbol = TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "SyncSymbol");
    FManualMarket = simpleEntryOn("ManualMarket");
    FGTDFilter = simpleEntryOn("GTDOrderFilterOption");
    LoadEntryChoices();
    FCurrentAccount = TGlobalSelection::GetInstance().getValue(10);
}

// Rebuilds FTypeCodes and the box together, item by item, because SelectedTypeCode uses the box
// index to look up the code. A type whose right is missing is left out of both. For good till
// cancelled, LO and STOPLIMIT remain: a login with just the FOK right gets LO and FOK for the day,
// and LO alone for GTC.
void TKx2SimpleEntryFrm::fillTypes(bool gtc) {
    FTypeCodes.clear();
    cbOrderType->clear();
    const bool mo = simpleEntryEntitled("OEMarketOrder");
    for (const TSimpleType& t : kSimpleTypes) {
        if (t.right && !simpleEntryEntitled(t.right))
            continue;
        const QString code = QString::fromLatin1(t.code);
        if (gtc && code != QLatin1String("LO") && code != QLatin1String("STOPLIMIT"))
            continue;
        FTypeCodes << code;
        cbOrderType->addItem(simpleEntryText(t.caption));
    }
    // The market buttons bypass the type box, so they follow the right and the validity
    // separately. This also enables them again after a lock, so LockForChange has to come after
    // any refill.
    btnBuyMO->setEnabled(mo && !gtc);
    btnSellMO->setEnabled(mo && !gtc);
}

// ClearEntry runs first, on a box that may still be empty, which is why it tests FTypeCodes before
// selecting an index.
void TKx2SimpleEntryFrm::LoadEntryChoices() {
    ClearEntry();
    fillTypes(false);
    cbOrderType->setCurrentIndex(FTypeCodes.isEmpty() ? -1 : 0);
    UpdatePriceFields();
    SetAllowGTC(simpleEntryEntitled("OEGoodtillCancel"));
    // The configured list wins; if it is blank, the list kept by the user configuration is used.
    QString choices = EntrySettings::clientApp(QStringLiteral("ExchangeList"));
    if (choices.trimmed().isEmpty()) {
        if (rt::TStringList* kept = TUserConfigMgr::GetInstance().ExchangeList)
            choices = kept->CommaText();
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            m_exchangeListHandle = hub->ListenChannel(
                kx2cid::EXCHANGELISTUPDATE, [](TObjectRef, TObjectRef) {}, this);
    }
    cbExchange->clear();
    cbExchange->addItems(rt::splitCommaText(choices));
    // A QComboBox selects its first item when filled from empty. The selection is taken back so
    // that the user starts without an exchange.
    cbExchange->setCurrentIndex(-1);
    cbExchange->setEditText(QString());
}

// Rebuilds codes and items in step, like fillTypes, and returns to the day order. A validity
// selected before is lost, so call it before loading an order.
void TKx2SimpleEntryFrm::SetAllowGTC(bool allow) {
    FValidityCodes = {QStringLiteral("DAYORD")};
    cbValidity->clear();
    cbValidity->addItem(simpleEntryText("Day Order"));
    if (allow) {
        FValidityCodes << QStringLiteral("GTC");
        cbValidity->addItem(simpleEntryText("GTC"));
    }
    cbValidity->setCurrentIndex(0);
}

// --- the cascade ---

void TKx2SimpleEntryFrm::releaseList(TsubList*& held, void (TKx2SimpleEntryFrm::*done)(void*)) {
    // The lists belong to their manager; without it there is nothing left to leave.
    if (held && TsubMgr::alive(m_listOwner))
        held->DeleteOnComplete(subProcedureId(done), this);
    // Cleared whether or not the manager is still alive, so releasing twice does nothing the
    // second time.
    held = nullptr;
}

// Asks the manager for a list by name and arranges for done to receive it. Release the list held
// before first, since held is overwritten here. Without a manager, held stays as it was.
void TKx2SimpleEntryFrm::listenList(TsubList*& held, const QString& name,
                                    void (TKx2SimpleEntryFrm::*done)(void*)) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return;
    held = manager->listOf(name, true);
    // Remembered so that releaseList can tell whether the manager, and with it the list, still
    // exists.
    m_listOwner = manager->lifetime();
    if (!held)
        return;
    // A list in state 1 is delivered at once, inside this call. The done method sets the held
    // member to null, so held must not be used after it.
    if (held->state == 1) {
        (this->*done)(held);
        return;
    }
    // Registered under the method's id and this frame; releaseList and the done methods must pass
    // the same pair to remove it.
    held->AddOnComplete(subProcedureId(done), this, [this, done](void* s) { (this->*done)(s); });
}

// Takes a new exchange and empties the cascade below it: underlyers, symbol and, through
// SymbolStep, the subscription.
void TKx2SimpleEntryFrm::ExchangeStep() {
    const QString exchange = cbExchange->currentText().trimmed();
    // A cleared ticket keeps its exchange but not the underlyers: the same exchange chosen
    // again loads them anew.
    if (exchange == FCurrentExchange && (exchange.isEmpty() || cbUnderlyer->count() > 0))
        return;
    cbUnderlyer->clear();
    cbUnderlyer->setEditText(QString());
    // With the text now empty, this drops a pending underlyer list and forgets the current
    // underlyer, so that the same name under the new exchange is loaded again.
    UnderlyerStep();
    edSymbol->setSymbol(QString());
    SymbolStep();
    releaseList(m_exchangeList, &TKx2SimpleEntryFrm::ExchangeListLoaded);
    // Has to be set before listenList: an immediate answer is compared with it and would be thrown
    // away as late.
    FCurrentExchange = exchange;
    if (!exchange.isEmpty())
        listenList(m_exchangeList, exchange, &TKx2SimpleEntryFrm::ExchangeListLoaded);
    // The types on offer for GTC depend on the exchange, so they are worked out again.
    RebuildOrderTypes();
}

// Fills the underlyer box and then unregisters, since one answer is enough for a choice.
void TKx2SimpleEntryFrm::ExchangeListLoaded(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (!list)
        return;
    // A late answer for an exchange chosen before changes nothing.
    if (list->listName == FCurrentExchange) {
        QStringList rows;
        for (int i = 0; i < list->Count(); ++i)
            rows << list->Strings(i);
        // Rows of HKFE keep the order in which they arrive; those of other exchanges are sorted as
        // strings.
        if (FCurrentExchange.compare(QLatin1String("HKFE"), Qt::CaseInsensitive) != 0)
            CustomSortList(rows, StringListCompareByStr);
        // Clearing the box and setting its index to -1 both wipe the text. It is saved and written
        // back last, so that an underlyer typed, or set by CopyOrder, before the list came
        // survives.
        const QString typed = cbUnderlyer->currentText();
        cbUnderlyer->clear();
        cbUnderlyer->addItems(rows);
        cbUnderlyer->setCurrentIndex(-1);
        cbUnderlyer->setEditText(typed);
    }
    list->DeleteOnComplete(subProcedureId(&TKx2SimpleEntryFrm::ExchangeListLoaded), this);
    // The member is cleared only if it holds this very list; it may already hold the one of a
    // newer choice.
    if (list == m_exchangeList)
        m_exchangeList = nullptr;
}

void TKx2SimpleEntryFrm::UnderlyerStep() {
    const QString underlyer = cbUnderlyer->currentText().trimmed();
    // Empty text releases the list but leaves the symbol field alone: ExchangeStep and ClearEntry
    // clear the symbol themselves right afterwards.
    if (underlyer.isEmpty()) {
        releaseList(m_underlyerList, &TKx2SimpleEntryFrm::UnderlyerListLoaded);
        FCurrentUnderlyer.clear();
        return;
    }
    if (underlyer == FCurrentUnderlyer)
        return;
    // The old symbol belongs to another underlyer. Because it is wiped here, a symbol has to be
    // set after this step, as CopyOrder does by calling LoadOrderFields last.
    edSymbol->setSymbol(QString());
    SymbolStep();
    releaseList(m_underlyerList, &TKx2SimpleEntryFrm::UnderlyerListLoaded);
    // Like the exchange, stored before the request so that an immediate answer matches.
    FCurrentUnderlyer = underlyer;
    listenList(m_underlyerList, underlyer, &TKx2SimpleEntryFrm::UnderlyerListLoaded);
}

void TKx2SimpleEntryFrm::UnderlyerListLoaded(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (!list)
        return;
    if (list->listName == FCurrentUnderlyer) {
        QStringList rows;
        for (int i = 0; i < list->Count(); ++i)
            rows << list->Strings(i);
        // Three cases by exchange: listed in FNoSortExch, the rows stay as received; listed in
        // FSortByStrExch, they are sorted as strings; otherwise StringListCompare decides. The
        // first list wins if an exchange is in both.
        if (!FNoSortExch.contains(FCurrentExchange, Qt::CaseInsensitive))
            CustomSortList(rows, FSortByStrExch.contains(FCurrentExchange, Qt::CaseInsensitive)
                                     ? StringListCompareByStr
                                     : StringListCompare);
        edSymbol->SetDropDownItems(OrderEntryShared::ArrangeContractRows(rows));
    }
    list->DeleteOnComplete(subProcedureId(&TKx2SimpleEntryFrm::UnderlyerListLoaded), this);
    if (list == m_underlyerList)
        m_underlyerList = nullptr;
}

QStringList TKx2SimpleEntryFrm::SymbolItems() const {
    QStringList items;
    for (int i = 0; i < edSymbol->count(); ++i)
        items << edSymbol->itemText(i);
    return items;
}

// The one place where a change of symbol takes effect, whatever set the field: leaving it, a pick,
// Enter, a copied order or another ticket. Code that calls setSymbol has to call this next.
void TKx2SimpleEntryFrm::SymbolStep() {
    QString symbol;
    DoGetSymbol(symbol);
    symbol = symbol.trimmed();
    if (!symbol.isEmpty()) {
        SubscribeSymbol(symbol);
        OrderEntryShared::AnnounceEntrySymbol(symbol);
        // Published for the listeners made in Clone. The empty branch does not write 4006, so
        // clearing one ticket leaves the symbol of the others.
        TGlobalSelection::GetInstance().setValue(4006, symbol);
        edLimit->Rules().Symbol = symbol;
        edTrigger->Rules().Symbol = symbol;
    } else {
        UnSubscribeSymbol();
        // Without a symbol no quote may remain: RunHotKey tests this pointer before it takes a
        // price. The lot size returns to 1.
        FSymbolItem = nullptr;
        DoUpdateLotSize(1);
        edLimit->Rules().Symbol.clear();
        edTrigger->Rules().Symbol.clear();
    }
    // Here the empty symbol is passed on as well, so clearing the ticket also clears the filter
    // value.
    if (TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "AutoFilterBySymbol"))
        TGlobalSelection::GetInstance().setValue(4002, symbol);
}

// Enter is stricter than leaving the field: the text must match an item of the drop-down list
// exactly, case included. An empty field passes and unsubscribes.
void TKx2SimpleEntryFrm::SymbolEnter() {
    const QString typed = edSymbol->currentText().trimmed();
    if (!typed.isEmpty() && !SymbolItems().contains(typed)) {
        KX2MessageDlg(simpleEntryText("Invalid symbol"), rt::mtError, rt::mbOK, 0);
        edSymbol->setSymbol(QString());
        return;
    }
    SymbolStep();
}

bool TKx2SimpleEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == edSymbol || watched == edSymbol->lineEdit())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SymbolEnter();
            // The key is consumed, so neither the combo box nor a surrounding dialog acts on the
            // same Enter.
            return true;
        }
    }
    return TKx2OrderEntryBaseFrm::eventFilter(watched, event);
}

// --- symbol data ---

void TKx2SimpleEntryFrm::DoUpdatePrice(TsubItem* item) {
    // Shows the quote as it arrives: fields 1 and 16 are the bid price and size, 2 and 19 those of
    // the ask. RunHotKey takes its price from the same fields 1 and 2.
    TKx2OrderEntryBaseFrm::DoUpdatePrice(item);
    if (!item)
        return;
    const QString symbol = item->getValue(0);
    lbBidPrice->setText(
        DisplayFormat(symbol, item->getValue(1), -1, false, false, true, FBondDenominator));
    lbAskPrice->setText(
        DisplayFormat(symbol, item->getValue(2), -1, false, false, true, FBondDenominator));
    lbBidSize->setText(myFormatfloat(item->getValue(16), 0, false, false, true));
    lbAskSize->setText(myFormatfloat(item->getValue(19), 0, false, false, true));
    // 0 stands for plain decimal prices. A bond with denominator 32 passes 32, while one with 0 or
    // -1, or a symbol that is no bond, passes 0.
    const int denominator =
        FIsBondPrice && FBondDenominator != 0 && FBondDenominator != -1 ? FBondDenominator : 0;
    OrderEntryShared::SetBondPricing({edLimit, edTrigger}, denominator);
}

void TKx2SimpleEntryFrm::DoUpdateSymbolName(const QString& name) {
    lbName->setText(name);
    const QString caption = GetMenuCaption();
    // With a name the window reads "Futures Simplify Entry - " and the name; an empty name
    // restores the bare caption.
    if (OnCaptionChange)
        OnCaptionChange(this, name.isEmpty() ? caption : caption + QStringLiteral(" - ") + name);
}

void TKx2SimpleEntryFrm::ClearSymbolInfo() {
    DoUpdateSymbolName(QString());
    for (QLabel* l : {lbBidPrice, lbBidSize, lbAskPrice, lbAskSize})
        l->setText(QStringLiteral("0"));
}

// Keeps a quote of the old symbol from staying on view once its updates have stopped.
void TKx2SimpleEntryFrm::DoAfterUnSubscribeSymbol() {
    ClearSymbolInfo();
}

void TKx2SimpleEntryFrm::DoUpdateLotSize(int lotSize) {
    edQty->SetLotSize(lotSize);
}

void TKx2SimpleEntryFrm::DoUpdateMaxQty(int maxLots) {
    edQty->SetMaxValue(maxLots);
}

void TKx2SimpleEntryFrm::DoUpdateSpreadTable(TSpreadTable* table) {
    edLimit->SetSpread(table);
    edTrigger->SetSpread(table);
}

// --- order types ---

QString TKx2SimpleEntryFrm::SelectedTypeCode() const {
    // No selection gives an empty code, which callers may compare with a type name without a test
    // of their own.
    const int i = cbOrderType->currentIndex();
    return i >= 0 && i < FTypeCodes.size() ? FTypeCodes[i] : QString();
}

QString TKx2SimpleEntryFrm::SelectedValidityCode() const {
    const int i = cbValidity->currentIndex();
    return i >= 0 && i < FValidityCodes.size() ? FValidityCodes[i] : QString();
}

void TKx2SimpleEntryFrm::selectCode(TKX2ComboBox* box, const QStringList& codes,
                                    const QString& code) {
    // An unknown code selects the first item instead of none; just an empty list gives -1. A GTC
    // order loaded where GTC is not offered therefore shows Day Order.
    const int at = int(codes.indexOf(code));
    box->setCurrentIndex(at >= 0 ? at : (codes.isEmpty() ? -1 : 0));
}

// Enables the price fields that the type uses: LO, FOK and FAK the limit, STOPMKT the trigger,
// STOPLIMIT both, MO neither. Must run after each change of the type made in code.
void TKx2SimpleEntryFrm::UpdatePriceFields() {
    const QString code = SelectedTypeCode();
    const bool limit = code != QLatin1String("MO") && code != QLatin1String("STOPMKT");
    const bool trigger = code == QLatin1String("STOPMKT") || code == QLatin1String("STOPLIMIT");
    edLimit->setEnabled(limit);
    edTrigger->setEnabled(trigger);
    // A field that goes out of use is set to 0, so that a price typed for another type is not left
    // in a disabled box and sent with the order.
    if (!limit)
        edLimit->SetValue(0);
    if (!trigger)
        edTrigger->SetValue(0);
    lbLimit->setEnabled(limit);
    lbTrigger->setEnabled(trigger);
}

void TKx2SimpleEntryFrm::RebuildOrderTypes() {
    // Without the filter setting, or before an exchange is chosen, the types stay as they are,
    // whatever the validity.
    if (!FGTDFilter || FCurrentExchange.isEmpty())
        return;
    // Saved because fillTypes empties the box. If the type is no longer on offer, selectCode below
    // falls back to the first: FOK turns into LO when GTC is chosen.
    const QString kept = SelectedTypeCode();
    const bool gtc = SelectedValidityCode() == QLatin1String("GTC");
    fillTypes(gtc);
    if (gtc) {
        // Stop orders stay good till cancelled only on the Hong Kong markets.
        const bool hk = FCurrentExchange.compare(QLatin1String("SEHK"), Qt::CaseInsensitive) == 0 ||
                        FCurrentExchange.compare(QLatin1String("HKFE"), Qt::CaseInsensitive) == 0;
        const int stop = int(FTypeCodes.indexOf(QStringLiteral("STOPLIMIT")));
        if (!hk && stop >= 0) {
            // Code and item go together, or the box index would point at the wrong code from here
            // on.
            FTypeCodes.removeAt(stop);
            cbOrderType->removeItem(stop);
        }
    }
    selectCode(cbOrderType, FTypeCodes, kept);
    UpdatePriceFields();
}

// --- submitting ---

void TKx2SimpleEntryFrm::SubmitMode(int mode) {
    // Set before submitting because side, price and flags are derived from it.
    FActionMode = mode;
    DoSubmitOrder();
}

void TKx2SimpleEntryFrm::DoGetAccount(QString& account) {
    // Read again at each order, so that an account selected since the ticket opened is used.
    FCurrentAccount = TGlobalSelection::GetInstance().getValue(10);
    // The change dialog's ticket changes an order of its own account, whatever is selected.
    account = FixedAccount.isEmpty() ? FCurrentAccount : FixedAccount;
}

void TKx2SimpleEntryFrm::DoGetSymbol(QString& symbol) {
    GetValidSymbol(edSymbol->currentText().trimmed(), symbol);
}

int TKx2SimpleEntryFrm::DoGetQty() {
    return edQty->Value();
}

// The odd modes 1 and 3 sell and give 1; modes 0 and 2 buy and give 0.
int TKx2SimpleEntryFrm::DoGetBuySellSide() {
    return FActionMode == 1 || FActionMode == 3 ? 1 : 0;
}

// Market modes 2 and 3 send 0 and ignore a price still standing in the limit field.
double TKx2SimpleEntryFrm::DoGetPrice() {
    return FActionMode <= 1 ? edLimit->GetValueWithoutWarn() : 0;
}

// The market buttons send MO whatever the type box shows. Good till cancelled is added as a flag
// of its own on top of the type.
int TKx2SimpleEntryFrm::DoGetOrderInstruct() {
    quint32 flags = FActionMode <= 1
                        ? OrderEntryShared::SimpleTypeFlags(SelectedTypeCode(), FManualMarket)
                        : OrderEntryShared::SimpleTypeFlags(QStringLiteral("MO"), FManualMarket);
    if (SelectedValidityCode() == QLatin1String("GTC"))
        flags |= OrderFlags::GoodTill;
    return int(flags);
}

// Completes an order whose instruction, price and quantity are already set: the kind is read from
// the flags, and the good-till list is made from the price and quantity.
void TKx2SimpleEntryFrm::DoGetOtherInfo(TzubOrder& order) {
    quint32 flags = quint32(order.instruction);
    if (OrderFlags::OrderKind(flags) == OrderFlags::KindStopMarket ||
        (flags & OrderFlags::StopLimit)) {
        order.price1 = edTrigger->GetValueWithoutWarn();
        // Both direction bits are cleared first so that up and down cannot be set together. A stop
        // limit order gets its direction from the trigger and the symbol's reference price; a stop
        // market order goes without one.
        flags &= ~(OrderFlags::StopUp | OrderFlags::StopDown);
        if (flags & OrderFlags::StopLimit)
            flags |= quint32(OrderEntryShared::StopDirectionFlags(
                order.price1, OrderEntryShared::StopReferenceText(FSymbolItem)));
        order.instruction = int(flags);
    }
    if (flags & OrderFlags::GoodTill)
        order.gtcOriginal = rt::splitCommaText(
            OrderEntryShared::GoodTillList(QDate::currentDate(), order.price, order.qty));
    // Marks the order as made by this ticket.
    order.extraAttrs << QStringLiteral("Original=SimpleEntryForm");
}

bool TKx2SimpleEntryFrm::DoValidOrderChecking(TzubOrder& order) {
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    // The stop price check belongs to the order action service; without that service the order
    // passes.
    return !service || service->CheckStopPrice(this, &order);
}

// --- hot keys ---

void TKx2SimpleEntryFrm::LoadHotKeyConfig() {
    // When the keys are off, the method ends here and the quantities and type read before stay as
    // they were; GetActionList is empty then.
    FHotKeysShown = simpleEntryOn("NumHotkeyVisible");
    if (!FHotKeysShown)
        return;
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    QString user;
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        user = session->GetLoginID();
    QString section = user + QStringLiteral("NumHotKeyConfig");
    // BuyTrade1 stands for the whole section: if the login's own value is 0 or missing, all eight
    // quantities and the type come from the default section, even if the login has set other keys.
    if (store.GetIntValue(section, QStringLiteral("BuyTrade1"), 0) == 0)
        section = QStringLiteral("DefaultNumHotKeyConfig");
    // The array index selects the row of kSimpleHotKeys, so the array must not be longer than that
    // table.
    for (size_t i = 0; i < FHotKeyQty.size(); ++i)
        FHotKeyQty[i] =
            store.GetIntValue(section, QString::fromLatin1(kSimpleHotKeys[i].quantityKey), 0);
    FHotKeyOrderType = store.GetStrValue(section, QStringLiteral("HotkeyOrderType"));
}

void TKx2SimpleEntryFrm::ExecuteShortCutAction(rt::TAction* action) {
    // An action that is not in the list gives -1 and is ignored.
    const int index = int(ActionList1.indexOf(action));
    if (index >= 0)
        RunHotKey(index);
}

void TKx2SimpleEntryFrm::RunHotKey(int index) {
    // The preference dialog saves the hot keys without announcing them: a ticket that stayed
    // open through the dialog takes the confirmed quantities and type at the key itself.
    LoadHotKeyConfig();
    // Tested after the reload and before the index is used on the quantity array.
    if (index < 0 || index >= int(FHotKeyQty.size()))
        return;
    // A hot key sends an order without further input, so it needs a symbol whose data has arrived;
    // state 0 or no item ends it here.
    if (edSymbol->currentText().trimmed().isEmpty() || !FSymbolItem || FSymbolItem->state == 0)
        return;
    // A configured type that is not on offer is passed over, and the order goes out with the type
    // selected in the box.
    if (FTypeCodes.contains(FHotKeyOrderType)) {
        selectCode(cbOrderType, FTypeCodes, FHotKeyOrderType);
        UpdatePriceFields();
    }
    // Index 2 buys at the ask (field 2) with the BuyTrade3 quantity; index 5 sells at the bid
    // (field 1) with that of SellTrade2. The order is sent by clicking the side button, so it
    // takes the same path as the mouse, and a disabled button sends nothing.
    const bool buy = index < 4;
    double price = 0;
    rt::TryStrToFloat(FSymbolItem->getValue(buy ? 2 : 1).trimmed(), price);
    edLimit->SetValue(price);
    edQty->SetValue(FHotKeyQty[size_t(index)]);
    (buy ? btnBuy : btnSell)->click();
}

// --- copying and clearing ---

void TKx2SimpleEntryFrm::DoCopyOrder(TzubOrder* order) {
    CopyOrder(order, false);
}

// Loads another order into the ticket from the top of the cascade down. Each step clears what is
// below it, so exchange, underlyer and symbol must be set in this sequence.
void TKx2SimpleEntryFrm::CopyOrder(TzubOrder* order, bool direct) {
    if (!order)
        return;
    // With this preference on, a copied order goes to the ticket that holds the 10000 mark and the
    // others ignore it. A direct call skips the test.
    if (!direct && TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "CopyToLastEntry") &&
        TGlobalSelection::GetInstance().GetPointerValue(10000) != TObjectRef(this))
        return;
    const QString symbol = order->symbol.trimmed();
    TsubMgr* manager = TsubMgr::last();
    TsubItem* info = symbol.isEmpty() || !manager ? nullptr : manager->SymbolOfStatic(symbol);
    // The product, exchange and underlyer are all read from the symbol's data, so nothing is
    // touched when it is unknown or has not arrived.
    if (!info || info->state == 0)
        return;
    const QString product = info->getValue(22).trimmed();
    // Symbols of other products are left alone, and the ticket keeps what it shows.
    if (product != QLatin1String("2") && product != QLatin1String("3"))
        return;
    const QString exchange = info->getValue(20);
    const int at = cbExchange->findText(exchange);
    // An exchange that is not in the box leaves the current one selected.
    if (at >= 0) {
        cbExchange->setCurrentIndex(at);
        ExchangeStep();
    }
    QString underlyer = info->getValue(141);
    // If the data names no underlyer, the first three letters stand in: HSIZ4 gives HSI.
    if (underlyer.isEmpty())
        underlyer = symbol.left(3);
    cbUnderlyer->setEditText(underlyer);
    UnderlyerStep();
    LoadOrderFields(*order);
}

// Fills the fields below the cascade from an order. The symbol goes first, since SymbolStep sets
// the lot size and price rules that the values entered after it are subject to.
void TKx2SimpleEntryFrm::LoadOrderFields(const TzubOrder& source) {
    const TzubOrder* order = &source;
    const QString symbol = order->symbol.trimmed();
    edSymbol->setSymbol(symbol);
    SymbolStep();
    // An order without a quantity leaves the one in the field.
    if (order->qty != 0)
        SetQuantity(order->qty);
    const quint32 f40 = quint32(order->instruction);
    QString code = SelectedTypeCode();
    bool stop = false;
    // The first match wins, so an order that carries several of these flags gets the type tested
    // earliest: market, then FAK, FOK, stop market and stop limit.
    if (OrderFlags::OrderKind(f40) == OrderFlags::KindMarket)
        code = QStringLiteral("MO");
    else if (f40 & OrderFlags::FAK)
        code = QStringLiteral("FAK");
    else if (f40 & OrderFlags::FOK)
        code = QStringLiteral("FOK");
    else if (OrderFlags::OrderKind(f40) == OrderFlags::KindStopMarket)
        code = QStringLiteral("STOPMKT"), stop = true;
    else if (f40 & OrderFlags::StopLimit)
        code = QStringLiteral("STOPLIMIT"), stop = true;
    // Validity comes before RebuildOrderTypes, which reads it to decide the types on offer. The
    // type is selected after that, when the list is final.
    if (f40 & OrderFlags::GoodTill)
        selectCode(cbValidity, FValidityCodes, QStringLiteral("GTC"));
    RebuildOrderTypes();
    selectCode(cbOrderType, FTypeCodes, code);
    // Has to come before the prices, because it sets unused fields to 0 and decides whether the
    // trigger is enabled, which is tested below.
    UpdatePriceFields();
    if (order->price != 0) {
        edLimit->SetValue(order->price);
        if (edTrigger->isEnabled())
            edTrigger->SetValue(order->price);
    }
    // Replaces the order price put into the trigger just above: a stop limit order with price
    // 20000 and price1 20100 ends with limit 20000 and trigger 20100.
    if (stop)
        edTrigger->SetValue(order->price1);
    // Brings a floating window to the front so that the copied order is seen; in dock mode the
    // window is left where it is.
    if (!TFormChild::DockMode)
        if (QWidget* w = window(); w && w != this)
            w->raise();
}

// Empties the ticket by the same steps as user input, so that a pending underlyer list is released
// and the symbol unsubscribed, not just wiped from view.
void TKx2SimpleEntryFrm::ClearEntry() {
    cbExchange->setEditText(QString());
    cbUnderlyer->clear();
    cbUnderlyer->setEditText(QString());
    // Relies on the text being empty already; with text in the box it would request a list.
    UnderlyerStep();
    edSymbol->setSymbol(QString());
    SymbolStep();
    lbName->clear();
    edQty->SetValue(0);
    cbOrderType->setCurrentIndex(FTypeCodes.isEmpty() ? -1 : 0);
    UpdatePriceFields();
    cbValidity->setCurrentIndex(FValidityCodes.isEmpty() ? -1 : 0);
    for (QLabel* l : {lbBidPrice, lbBidSize, lbAskPrice, lbAskSize})
        l->setText(QStringLiteral("0"));
    edLimit->SetValue(0);
    edTrigger->SetValue(0);
}

// --- the change dialog's hooks ---

void TKx2SimpleEntryFrm::SetQuantity(double quantity) {
    // Clamped before the conversion, because turning a double that does not fit into an int is
    // undefined in C++. Fractions are cut, not rounded: 7.9 gives 7.
    edQty->SetValue(int(std::trunc(OrderEntryShared::ClampEditQuantity(quantity))));
}

// Leaves one side button visible and enabled. Call it after LockForChange, which disables both; a
// side other than 0 and 1 changes nothing.
void TKx2SimpleEntryFrm::ShowSideButton(int side) {
    if (side != 0 && side != 1)
        return;
    btnBuy->setVisible(side == 0);
    btnBuy->setEnabled(side == 0);
    btnSell->setVisible(side == 1);
    btnSell->setEnabled(side == 1);
}

// The quantity and price fields are not in the list and keep the state that the order type gave
// them. Lock after loading an order, since loading may refill the types and enable the market
// buttons again.
void TKx2SimpleEntryFrm::LockForChange() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbExchange, cbUnderlyer, edSymbol, btnBuy, btnSell,
                                         btnBuyMO, btnSellMO, cbOrderType, cbValidity})
        w->setEnabled(false);
}

// 0 is the limit price and 1 the quantity, as the shortcuts 816 and 817 pass them; other values do
// nothing.
void TKx2SimpleEntryFrm::FocusField(int field) {
    QLineEdit* edit = field == 0   ? static_cast<QLineEdit*>(edLimit)
                      : field == 1 ? static_cast<QLineEdit*>(edQty)
                                   : nullptr;
    // A market order leaves the limit field disabled, so the focus then stays where it is.
    if (!edit || !simpleEntryFocusable(edit))
        return;
    edit->setFocus();
    // With the old value selected, the next digit typed replaces it.
    edit->selectAll();
}

// --- colours ---

// A scheme without the ticket colours keeps the view's background, never black.
rt::TColor TKx2SimpleEntryFrm::activeBack() const {
    return OrderEntryShared::SchemeColour(OrderEntryShared::SchemeName(), "FEColor", BackColor);
}

rt::TColor TKx2SimpleEntryFrm::inactiveBack() const {
    return OrderEntryShared::SchemeColour(OrderEntryShared::SchemeName(), "coFormInactive",
                                          BackColor);
}

void TKx2SimpleEntryFrm::DoUpdateColor() {
    const QString scheme = OrderEntryShared::SchemeName();
    // Runs before the colours are read below, so that they are taken from controls already made
    // readable.
    OrderEntryShared::KeepControlsReadable(*this, scheme);
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    auto own = [&](const char* key, rt::TColor fallback) {
        return OrderEntryShared::SchemeColour(scheme, key, fallback);
    };
    // A copy with the ticket's own label and data colours. Keys that the scheme lacks fall back to
    // the common ones, so a scheme need not know this ticket.
    OrderEntryShared::TControlColours mine = c;
    mine.labelFont = own("coSimpleEntryLabelFont", c.labelFont);
    mine.dataFont = own("coSimpleEntryData", c.dataFont);
    OrderEntryShared::PaintLabels(
        {lbExchange, lbUnderlyer, lbSymbol, lbName, lbQty, lbOrderType, lbTIF, lbBid, lbBidPrice,
         lbBidSize, lbAsk, lbAskPrice, lbAskSize, lbLimit, lbTrigger},
        mine);
    OrderEntryShared::PaintEntries(
        {cbExchange, cbUnderlyer, edSymbol, cbOrderType, cbValidity, edQty, edLimit, edTrigger},
        mine, c.entryBack);
    OrderEntryShared::PaintButtons({btnBuyMO, btnSellMO},
                                   own("coSimpleEntryButtonFont", c.buttonFont),
                                   own("coSimpleEntryButtonBack", c.buttonBack));
    // White on the side colours where it reads; a scheme without them keeps blue and red faces, and so does
    // one that gives both sides one colour (a text colour, black in the plain scheme): two
    // faces alike would let the trader press Sell for Buy.
    rt::TColor buyFace = own("coBuyColorFground", rt::clBlue);
    rt::TColor sellFace = own("coSellColorFground", rt::clRed);
    // Tested after the fallbacks, so it also catches a scheme that names one side in the other's
    // default colour.
    if (buyFace == sellFace) {
        buyFace = rt::clBlue;
        sellFace = rt::clRed;
    }
    // A dark scheme's side colours are light (they colour text there): black reads on them.
    btnBuy->SetColor(buyFace);
    // White is tried first and black is the other choice; each face is judged by itself, so the
    // two buttons may carry different text colours.
    btnBuy->SetFontColor(rt::ReadableInk(rt::clWhite, buyFace, rt::clBlack));
    btnSell->SetColor(sellFace);
    btnSell->SetFontColor(rt::ReadableInk(rt::clWhite, sellFace, rt::clBlack));
    // The window colour depends on the focus as well, and follows the same rule as activation and
    // deactivation, so a change of scheme does not make an inactive ticket look active.
    if (Active)
        applyWindowColor(this, activeBack());
    else
        applyWindowColor(this, FDisableEntryInacColor ? activeBack() : inactiveBack());
}
