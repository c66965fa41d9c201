/*
 * Runs a two-sided order ticket whose limit price floats: a leg takes a market figure of its
 * symbol, adds a delta and shows the result in a read-only edit. ConfirmSymbol ties a leg to its
 * market item, the item's updates run computePrice, and ShowPrices writes the outcome to the edits
 * once per turn of the event loop. A press of B or S goes through submitLeg and SubmitOrder to
 * BuildOrder, which reads the edits. CreateView must be used for a working ticket, since the bare
 * constructor builds no controls. Account and symbol are shared with other views through
 * TGlobalSelection.
 */
#include "Kx2FloatEntryView.h"
#include "EntryRefusal.h"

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
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "OpenCloseSelect.h"
#include "OrderEntryShared.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubsymbolmap.h"

#include "rtAction.h"
#include "rtException.h"
#include "rtDialogs.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The factory gives a frame without controls, because InitEntry runs only from CreateView. That is
// why the destructor tests eBSymbol before it touches any control.
struct RegisterFloatEntryView {
    RegisterFloatEntryView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2FloatingEntryFrm); });
    }
} registerFloatEntryView;

// The position in this list is what a saved layout stores as the price type, so inserting or
// reordering entries would change the meaning of layouts already saved. New entries belong at the
// end, here and in the attribute list below.
const char* const kFloatPriceTypes[] = {"Last",    "1st Bid", "1st Ask", "2nd Bid", "2nd Ask",
                                   "3rd Bid", "3rd Ask", "4th Bid", "4th Ask", "5th Bid",
                                   "5th Ask", "High",    "Low",     "Open"};
// Runs parallel to kFloatPriceTypes: index 3, "2nd Bid", reads attribute 81 and index 4, "2nd
// Ask", reads 91. computePrice relies on the deeper levels lying in 81 to 84 for bids and 91 to 94
// for asks.
const int kFloatPriceAttributes[] = {3, 1, 2, 81, 91, 82, 92, 83, 93, 84, 94, 37, 32, 133};

QString feSetting(const char* key) {
    return EntrySettings::clientApp(QString::fromLatin1(key));
}
bool feSettingOn(const char* key) {
    return EntrySettings::clientAppOn(QString::fromLatin1(key));
}
bool feEntitled(const char* code) {
    return MarketViewSupport::entitled(QString::fromLatin1(code));
}
QString feCaption(const char* text) {
    return MarketViewSupport::caption(text);
}
// The legs' own captions: "Last", "High" or "Open" as a price source are not the words other
// views show, so they have ids of their own.
QString feLegCaption(const char* text) {
    return TResourceMan::GetInstance().GetOwnCaption(
        "FloatEntry", text, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}
bool fePreferenceFlag(const char* key, bool fallback) {
    return OrderEntryShared::PreferenceFlag(key, fallback);
}
int fePreferenceInt(const char* key, int fallback) {
    return OrderEntryShared::PreferenceInt(key, fallback);
}
// An attribute as a number; false when it is missing or does not read.
bool feAttribute(const TsubItem* item, int tag, double& value) {
    return rt::TryStrToFloat(item->getValue(tag), value);
}
// Gives the fallback both for an empty attribute and for text that is no whole number, so callers
// choose what a missing figure means: 1 for a lot size on the quantity edit, 0 where "unknown" has
// to stay visible.
int feIntAttribute(const TsubItem* item, int tag, int fallback) {
    int v = 0;
    return rt::TryStrToInt(item->getValue(tag).trimmed(), v) ? v : fallback;
}
// Visibility is asked relative to the window, so a control counts as focusable while its window is
// not yet shown, but not when it or a panel around it is hidden.
bool feCanFocus(QWidget* w) {
    return w && w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus;
}
// Looks at the widget's own hidden flag and not at whether it is on screen. Controls switched off
// by settings or entitlements are hidden this way, and callers skip them.
bool feShowing(QWidget* w) {
    return w && !w->isHidden();
}
// Product types 2 and 3 take their limit from the configuration for the item itself; others share
// the StockMaxLotSize preference, with 50,000,000 when it is not set. An item without a product
// type counts as type 1.
int feMaxQuantityOf(const TsubItem* item) {
    const int productType = feIntAttribute(item, 22, 1);
    if (productType == 2 || productType == 3)
        return TUserConfigMgr::GetInstance().GetMaxOrderQuantity(QStringLiteral("Preference"),
                                                                 *item);
    return fePreferenceInt("StockMaxLotSize", 50000000);
}

}  // namespace

TKx2FloatingEntryFrm::TKx2FloatingEntryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2FloatingEntryFrm"));
}

TKx2FloatingEntryFrm::~TKx2FloatingEntryFrm() {
    // The registry's prototype never listened.
    if (!eBSymbol)
        return;
    // The child widgets outlive this body and are destroyed by the base class. Losing the focus on
    // the way could call these handlers on a half-destroyed ticket, so they are taken off first.
    eAccount->OnExit = nullptr;
    eBSymbol->OnSymbolExit = nullptr;
    eSSymbol->OnSymbolExit = nullptr;
    // Signals are blocked for the same reason: a value changing during teardown would otherwise
    // run ConfirmSymbol through the connected lambdas.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    // The listeners capture the bare view pointer, so their handles have to go before the ticket
    // does.
    m_handles.clear();
    releaseItem(0);
    releaseItem(1);
    TsubMgr* manager = TsubMgr::last();
    if (m_groupList && m_groupListening && manager)
        m_groupList->DeleteOnComplete(subProcedureId(&TKx2FloatingEntryFrm::OnSymbolGroupLoaded),
                                      this);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // The slot names the ticket that was activated last. It is emptied only if it still names this
    // one, as another ticket may have taken it since.
    if (selection.GetPointerValue(10000) == TObjectRef(this))
        selection.RemovePointerValue(10000);
}

int TKx2FloatingEntryFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 3 : 1;
}

QString TKx2FloatingEntryFrm::GetMenuCaption() const {
    return feCaption(MarketViewSupport::newCategoryStyle() ? "Smart Price Taker" : "Enter Floating");
}

bool TKx2FloatingEntryFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// Gives -1 for an index outside the list, such as the -1 of a combo without a selection;
// computePrice then leaves the leg alone.
int TKx2FloatingEntryFrm::GetPriceAttribute(int itemIndex) {
    return itemIndex >= 0 && itemIndex < int(std::size(kFloatPriceAttributes))
               ? kFloatPriceAttributes[itemIndex]
               : -1;
}

// Makes a complete ticket. InitEntry comes first because colours, limits and preferences all work
// on its controls, and the channels are joined last, so no event meets a ticket without controls.
// The caller receives a view without a parent and has to place or delete it.
TKx2FloatingEntryFrm* TKx2FloatingEntryFrm::CreateView() {
    auto* view = new TKx2FloatingEntryFrm();
    view->InitEntry();
    view->ApplyTicketColors();
    view->paint(view->m_ticketColor);
    view->UpdateLotSizeAndMaxQty();
    view->LoadTicketPreferences();
    TKx2OrderEntryControl* control = &TKx2OrderEntryControl::GetInstance();
    view->OnWebStatement = [control](QObject* sender, const QString& url) {
        control->OpenStatementUrl(sender, url);
    };
    view->OnAccountStatus = [control](QObject*, bool show, const QString& account) {
        // The controller opens the window; closing it stays with the window itself.
        if (show)
            control->ShowAccountStatusOfAccount(account);
    };
    view->OnShowOrderBook = [control](const QString& account) {
        control->ShowOrderBookOfAccount(account);
    };
    // Has to be set before BindPlaceOrder, which combines it with the confirmation preference.
    view->Calculate = feSettingOn("CALCULATE");
    view->BindPlaceOrder(fePreferenceFlag("ConfirmationPlaceOrd", true));

    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // Wraps a handler that needs only the event object and keeps the channel's handle in
    // m_handles, which ends the subscription with the ticket.
    auto on = [view, hub](const QString& channel, std::function<void(TObjectRef)> handler) {
        view->m_handles.push_back(hub->ListenChannel(
            channel, [handler](TObjectRef event, TObjectRef) { handler(event); }, view));
    };
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    view->m_handles.push_back(selection.ListenChannel(
        QStringLiteral("10"),
        [view](TObjectRef e, TObjectRef) {
            // The same channel tells of accounts taken into use: only a new selection counts.
            if (!e.as<TListObject>())
                view->OnGlobalAccountSelected();
        },
        view));
    on(kx2cid::COPYORDER, [view](TObjectRef e) {
        if (const TzubOrder* order = e.as<TzubOrder>())
            view->CopyOrder(*order);
    });
    on(kx2cid::COLORUPDATE, [view](TObjectRef) { view->ApplyTicketColors(); });
    on(kx2cid::QTYSIZEUPDATE, [view](TObjectRef) { view->UpdateLotSizeAndMaxQty(); });
    on(kx2cid::ORDERENTRYPREF, [view](TObjectRef) { view->LoadTicketPreferences(); });
    on(kx2cid::ACCTENCODINGUPDATE, [view](TObjectRef e) { view->OnAccountNameUpdate(e); });
    on(kx2cid::MESSAGEPOPUPPREF, [view](TObjectRef) {
        // The channel also reports other message preferences, so the order handler is bound again
        // only when this one really changed.
        const bool confirm = fePreferenceFlag("ConfirmationPlaceOrd", true);
        if (confirm != view->ConfirmPlaceOrd)
            view->BindPlaceOrder(confirm);
    });
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        view->m_handles.push_back(accounts->ListenChannel(
            QStringLiteral("CID_CUSTOMQUERYEND"),
            [view](TObjectRef e, TObjectRef) { view->OnAccountNameUpdate(e); }, view));
    view->m_handles.push_back(selection.ListenChannel(
        QStringLiteral("4006"), [view](TObjectRef, TObjectRef) { view->OnGlobalSymbolSelected(); },
        view));
    // A leg that waits for its symbol's tick table prices itself once the table is in.
    view->m_handles.push_back(TSpreadCollection::GetInstance().RegisterTableCallback(
        view, [view](TSpreadTable*) {
            view->computePrice(0);
            view->computePrice(1);
        }));
    return view;
}

// --- construction ---

QWidget* TKx2FloatingEntryFrm::buildLeg(int leg) {
    using namespace Fennick;
    // Leg 0 buys and leg 1 sells, here and in the arrays indexed by leg. One routine builds both,
    // so a control added to a leg appears on either side; only object names and the group title
    // differ.
    const bool sell = leg == 1;
    auto name = [sell](const char* buy, const char* sellName) {
        return QString::fromLatin1(sell ? sellName : buy);
    };
    auto label = [](QWidget* parent, const QString& text, const QString& objectName) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(objectName);
        return l;
    };
    auto box = [](QWidget* parent, const QString& objectName) {
        auto* b = new TColorCheckBox(parent);
        b->setObjectName(objectName);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // a box, its label beside
        return b;
    };
    auto* panel = new QWidget(panelInput);
    panel->setObjectName(name("panelBuy", "panelSell"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    Leg& l = m_leg[leg];

    QLabel* symbolLabel = label(panel, feCaption("Symbol"), name("lSymbol", "lSSymbol"));
    l.symbol = new TSymbolHistoryEdit(panel);
    l.symbol->setObjectName(name("eBSymbol", "eSSymbol"));
    l.fixedSymbol = box(panel, name("cBFixedSymbol", "cSFixedSymbol"));
    l.fixedSymbol->setFocusPolicy(Qt::NoFocus);
    QLabel* priceLabel = label(panel, feCaption("Price"), name("lPrice", "lSPrice"));
    l.price = new TPriceEntryEdit(panel);
    l.price->setObjectName(name("eBPrice", "eSPrice"));
    // The price is worked out by computePrice and cannot be typed. What the user sets is the price
    // type and the delta.
    l.price->setReadOnly(true);
    auto* fixedPrice = box(panel, name("cBFixedPrice", "cSFixedPrice"));
    fixedPrice->setEnabled(false);
    QLabel* qtyLabel = label(panel, feCaption("Qty"), name("lQty", "lSQty"));
    l.qty = new TQuantityEdit(panel);
    l.qty->setObjectName(name("eBQty", "eSQty"));
    l.qty->SetLotSize(1);
    l.qty->SetMinValue(0);
    l.qty->SetMaxValue(0);
    l.qty->SetValue(1);
    l.fixedQty = box(panel, name("cBFixedQty", "cSFixedQty"));
    l.fixedQty->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(symbolLabel, 0, 0);
    grid->addWidget(l.symbol, 0, 1);
    grid->addWidget(l.fixedSymbol, 0, 2);
    grid->addWidget(priceLabel, 1, 0);
    grid->addWidget(l.price, 1, 1);
    grid->addWidget(fixedPrice, 1, 2);
    grid->addWidget(qtyLabel, 2, 0);
    grid->addWidget(l.qty, 2, 1);
    grid->addWidget(l.fixedQty, 2, 2);

    auto* group = new TColorGroupBox(panel);
    group->setObjectName(name("GroupBox1", "GroupBox2"));
    group->setTitle(feLegCaption(sell ? "S Options" : "B Options"));
    auto* options = new QGridLayout(group);
    options->setContentsMargins(2, 2, 2, 2);
    options->setSpacing(2);
    QLabel* typeLabel = label(group, feCaption("Type"), name("lbPriceType", "lbSPriceType"));
    l.priceType = new TColorCombobox(group);
    l.priceType->setObjectName(name("eBPriceType", "eSPriceType"));
    l.priceType->setEditable(false);
    for (const char* item : kFloatPriceTypes)
        l.priceType->addItem(feLegCaption(item));
    l.fixPriceType = box(group, name("cBFixPriceType", "cSFixPriceType"));
    QLabel* deltaLabel = label(group, feLegCaption("Delta"), name("lbDelta", "lbSDelta"));
    l.delta = new TPriceEntryEdit(group);
    l.delta->setObjectName(name("eBDelta", "eSDelta"));
    // The labels beside the boxes carry the captions (a click on one toggles its box).
    l.fak = box(group, name("cBFAK", "cSFAK"));
    l.fok = box(group, name("cBFOK", "cSFOK"));
    QLabel* fakLabel = label(group, QStringLiteral("FAK"), name("lBFAK", "lSFAK"));
    QLabel* fokLabel = label(group, QStringLiteral("FOK"), name("lBFOK", "lSFOK"));
    options->addWidget(typeLabel, 0, 0);
    options->addWidget(l.priceType, 0, 1, 1, 3);
    options->addWidget(l.fixPriceType, 0, 4);
    options->addWidget(deltaLabel, 1, 0);
    options->addWidget(l.delta, 1, 1, 1, 3);
    options->addWidget(l.fak, 2, 0);
    options->addWidget(fakLabel, 2, 1);
    options->addWidget(l.fok, 2, 2);
    options->addWidget(fokLabel, 2, 3);
    grid->addWidget(group, 3, 0, 1, 3);

    // The named members and the Leg entry point to the same widgets: leg logic uses m_leg, while
    // colouring, shortcuts and focus use the names. A new control needs an entry in both branches
    // if it is to be reached by name.
    if (sell) {
        lSSymbol = symbolLabel, lSPrice = priceLabel, lSQty = qtyLabel;
        eSSymbol = l.symbol, cSFixedSymbol = l.fixedSymbol, eSPrice = l.price;
        cSFixedPrice = fixedPrice, eSQty = l.qty, cSFixedQty = l.fixedQty;
        GroupBox2 = group, lbSPriceType = typeLabel, eSPriceType = l.priceType;
        cSFixPriceType = l.fixPriceType, lbSDelta = deltaLabel, eSDelta = l.delta;
        cSFAK = l.fak, cSFOK = l.fok, lSFAK = fakLabel, lSFOK = fokLabel;
    } else {
        lSymbol = symbolLabel, lPrice = priceLabel, lQty = qtyLabel;
        eBSymbol = l.symbol, cBFixedSymbol = l.fixedSymbol, eBPrice = l.price;
        cBFixedPrice = fixedPrice, eBQty = l.qty, cBFixedQty = l.fixedQty;
        GroupBox1 = group, lbPriceType = typeLabel, eBPriceType = l.priceType;
        cBFixPriceType = l.fixPriceType, lbDelta = deltaLabel, eBDelta = l.delta;
        cBFAK = l.fak, cBFOK = l.fok, lBFAK = fakLabel, lBFOK = fokLabel;
    }

    // Handlers of the leg.
    l.symbol->OnSymbolExit = [this, leg](QObject*, const QString&) { ConfirmSymbol(leg); };
    // Picking an entry from the list, leaving the field, changing the price type and editing the
    // delta all lead to ConfirmSymbol. With an unchanged symbol it keeps the subscription and just
    // prices the leg again.
    QObject::connect(l.symbol, &QComboBox::textActivated, this, [this, leg](const QString& text) {
        if (!text.isEmpty())
            ConfirmSymbol(leg);
    });
    // Connected after the combo was filled, since adding the first entry changes the index and
    // would run ConfirmSymbol on a half-built leg.
    QObject::connect(l.priceType, &QComboBox::currentIndexChanged, this,
                     [this, leg] { ConfirmSymbol(leg); });
    QObject::connect(l.delta, &QLineEdit::textChanged, this, [this, leg] {
        // Read once here, not on every update of the symbol.
        m_delta[leg] = m_leg[leg].delta->GetValueWithoutWarn();
        ConfirmSymbol(leg);
    });
    // A checked "fixed" box merely disables its field against typing. Code that sets the field,
    // such as CopyOrder, has to ask the box itself.
    QObject::connect(l.fixedSymbol, &QCheckBox::toggled, l.symbol, &QWidget::setDisabled);
    QObject::connect(l.fixedQty, &QCheckBox::toggled, l.qty, &QWidget::setDisabled);
    QObject::connect(l.fixPriceType, &QCheckBox::toggled, l.priceType, &QWidget::setDisabled);
    // FAK and FOK of one leg exclude each other, whichever way a box gets checked.
    QObject::connect(l.fak, &QCheckBox::toggled, this, [fok = l.fok](bool on) {
        // Unchecking the partner raises its own toggled signal with on false, which the test
        // stops, so the two handlers do not chase each other.
        if (on && fok->isChecked())
            fok->setChecked(false);
    });
    QObject::connect(l.fok, &QCheckBox::toggled, this, [fak = l.fak](bool on) {
        if (on && fak->isChecked())
            fak->setChecked(false);
    });
    // textEdited comes from typing and not from setText, so the formatted text written back does
    // not call this handler again.
    QObject::connect(l.qty, &QLineEdit::textEdited, this, [qty = l.qty](const QString& text) {
        OrderEntryShared::FormatQuantityText(qty, text);
    });
    l.symbol->lineEdit()->installEventFilter(this);
    l.symbol->installEventFilter(this);
    fakLabel->installEventFilter(this);
    fokLabel->installEventFilter(this);
    return panel;
}

// Creation order matters: panelInput has to exist as the parent of the legs, and Qt's default tab
// order follows creation, which leads from the buy leg over the small buttons to the sell leg.
void TKx2FloatingEntryFrm::buildControls() {
    using namespace Fennick;
    panelInput = new QWidget(this);
    panelInput->setObjectName(QStringLiteral("panelInput"));
    panelBuy = buildLeg(0);
    pnl3Btns = new QWidget(panelInput);
    pnl3Btns->setObjectName(QStringLiteral("pnl3Btns"));
    auto* three = new QVBoxLayout(pnl3Btns);
    three->setContentsMargins(0, 0, 0, 0);
    sbtnAcctStatus = new TColorButton(pnl3Btns);
    sbtnAcctStatus->setObjectName(QStringLiteral("sbtnAcctStatus"));
    sbtnAcctStatus->setText(QStringLiteral("I"));
    sbtnAcctStatus->setToolTip(feCaption("Account Status"));
    sbtnAcctStatus->setCheckable(true);
    btnDisplayOrdBok = new TeButton(pnl3Btns);
    btnDisplayOrdBok->setObjectName(QStringLiteral("btnDisplayOrdBok"));
    btnDisplayOrdBok->setText(QStringLiteral("O"));
    btnDisplayOrdBok->setToolTip(feCaption("Order Book"));
    btnWebStatement = new TeButton(pnl3Btns);
    btnWebStatement->setObjectName(QStringLiteral("btnWebStatement"));
    btnWebStatement->setText(QStringLiteral("W"));
    btnWebStatement->setToolTip(feCaption("Web Statement"));
    for (QWidget* w : {static_cast<QWidget*>(sbtnAcctStatus),
                       static_cast<QWidget*>(btnDisplayOrdBok),
                       static_cast<QWidget*>(btnWebStatement)}) {
        w->setFixedSize(18, 18);
        three->addWidget(w);
        // Hidden until InitEntry shows those whose setting is present.
        w->hide();
    }
    three->addStretch(1);
    panelSell = buildLeg(1);
    auto* input = new QHBoxLayout(panelInput);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(2);
    input->addWidget(panelBuy, 1);
    input->addWidget(pnl3Btns);
    input->addWidget(panelSell, 1);

    FBuySellPlan = new QWidget(this);
    FBuySellPlan->setObjectName(QStringLiteral("FBuySellPlan"));
    auto submit = [this](const char* text, const char* objectName, const QColor& colour) {
        auto* b = new TeButton(FBuySellPlan);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setText(QString::fromLatin1(text));
        b->setFixedSize(81, 73);
        QFont font(QStringLiteral("Arial Black"));
        font.setPixelSize(69);
        b->setFont(font);
        QPalette palette = b->palette();
        palette.setColor(QPalette::ButtonText, colour);
        b->setPalette(palette);
        return b;
    };
    bBuy = submit("B", "bBuy", QColor(0, 0, 128));
    bSell = submit("S", "bSell", QColor(128, 0, 0));
    gpAccount = new TColorGroupBox(FBuySellPlan);
    gpAccount->setObjectName(QStringLiteral("gpAccount"));
    gpAccount->setTitle(feCaption("Account"));
    eAccount = new TAccountEdit(gpAccount);
    eAccount->setObjectName(QStringLiteral("eAccount"));
    cFixedAcct = new TColorCheckBox(gpAccount);
    cFixedAcct->setObjectName(QStringLiteral("cFixedAcct"));
    cFixedAcct->setFocusPolicy(Qt::NoFocus);
    lbAccount = new QLabel(gpAccount);
    lbAccount->setObjectName(QStringLiteral("lbAccount"));
    ePrincipalSelect = new TPrincipalSelect(gpAccount);
    ePrincipalSelect->setObjectName(QStringLiteral("ePrincipalSelect"));
    eOpenCloseSelect = new TOpenCloseSelect(gpAccount);
    eOpenCloseSelect->setObjectName(QStringLiteral("eOpenCloseSelect"));
    for (QWidget* w : {static_cast<QWidget*>(ePrincipalSelect),
                       static_cast<QWidget*>(eOpenCloseSelect)}) {
        // Hidden and disabled until ApplyOptionEntitlements decides. SubmitOrder and BuildOrder
        // ask whether a selector is hidden before they use it, so this state also says whether the
        // field belongs to the order.
        w->hide();
        w->setEnabled(false);
    }
    auto* account = new QGridLayout(gpAccount);
    account->setContentsMargins(2, 2, 2, 2);
    account->setSpacing(2);
    account->addWidget(eAccount, 0, 0);
    account->addWidget(cFixedAcct, 0, 1);
    account->addWidget(lbAccount, 1, 0, 1, 2);
    account->addWidget(ePrincipalSelect, 2, 0, 1, 2);
    account->addWidget(eOpenCloseSelect, 3, 0, 1, 2);
    auto* plan = new QHBoxLayout(FBuySellPlan);
    plan->setContentsMargins(2, 2, 2, 2);
    plan->addWidget(bBuy);
    plan->addWidget(gpAccount, 1);
    plan->addWidget(bSell);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(panelInput);
    column->addWidget(FBuySellPlan);
    column->addStretch(1);

    // Set here because the legs were built before the side buttons existed. FocusAfterSubmit reads
    // them.
    m_leg[0].button = bBuy;
    m_leg[1].button = bSell;
    QObject::connect(bBuy, &QAbstractButton::clicked, this, [this] { bBuyClick(); });
    QObject::connect(bSell, &QAbstractButton::clicked, this, [this] { bSellClick(); });
    QObject::connect(sbtnAcctStatus, &QAbstractButton::clicked, this,
                     [this] { sbtnAcctStatusClick(); });
    QObject::connect(btnDisplayOrdBok, &QAbstractButton::clicked, this,
                     [this] { btnDisplayOrdBokClick(); });
    QObject::connect(btnWebStatement, &QAbstractButton::clicked, this,
                     [this] { btnWebStatementClick(); });
    QObject::connect(cFixedAcct, &QCheckBox::toggled, eAccount, &QWidget::setDisabled);
    eAccount->OnExit = [this](QObject*) { eAccountExit(); };
    eAccount->installEventFilter(this);
}

void TKx2FloatingEntryFrm::buildActions() {
    // The numbers become the Tags that ExecuteShortCutAction switches on, so a number changed here
    // has to change there too.
    actionListKeyboard = OrderEntryShared::MakeKeyActions(
        this, feCaption("Enter Floating"),
        {
            {"keyBuy", 301, "Buy Straight", "Submit a Buy Order following Floating Price Rule"},
            {"keySell", 302, "Sell Straight", "Submit a Sell Order following Floating Price Rule"},
            {"KeyAcEntry", 303, "KeyAcEntry", "Focus Account Entry"},
            {"KeyBuyTran", 304, "KeyBuyTran", "Copy offer price and focus Quantity"},
            {"KeySellTran", 305, "KeySellTran", "Copy Bid Price and focus Quantity"},
            {"KeyBuyQueue", 306, "KeyBuyQueue", "Copy Bid Price and focus Quantity"},
            {"KeySellQueue", 307, "KeySellQueue", "Copy offer price and focus Quantity"},
            {"KeyBuyBestBid", 308, "KeyBuyBestBid", "Copy bid price and focus Quantity"},
            {"KeySellBestAsk", 309, "KeySellBestAsk", "Copy offer price and focus Quantity"},
            {"KeyMaxQty", 310, "KeyMaxQty", "most lots user can buy"},
            {"KeyOrderEntry", 311, "KeyOrderEntry", "Focus symbol entry"},
            {"KeyNext", 812, "KeyNext", ""},
            {"KeyPrev", 813, "KeyPrev", ""},
        },
        [this](rt::TAction* sender) { ExecuteShortCutAction(sender); });
}

// Builds the controls once; a second call returns at once because eBSymbol is set. Controls come
// before settings, since the settings are applied to them directly.
void TKx2FloatingEntryFrm::InitEntry() {
    if (eBSymbol)
        return;
    buildControls();
    buildActions();
    for (Leg& l : m_leg) {
        // The block covers the combo alone, so selecting "Last" does not run ConfirmSymbol. The
        // box is not blocked: its toggle disables the combo, and a new ticket starts with the
        // price type locked.
        const QSignalBlocker block(l.priceType);
        l.priceType->setCurrentIndex(0);
        l.fixPriceType->setChecked(true);
    }
    AutoRoundDownMaxQty = fePreferenceFlag("AutoRoundDownMaxQty", true);
    sbtnAcctStatus->setVisible(feSettingOn("OrderTicketAcctStat"));
    btnDisplayOrdBok->setVisible(feSettingOn("OrderTicketOrdBook"));
    WebStatement = feSetting("WebStatement");
    btnWebStatement->setVisible(!WebStatement.isEmpty());
    DisableEntryInacColor = feSettingOn("DisableEntryInacColor");
    // Runs while cFixedAcct is still unchecked, as SetAccount refuses to change a fixed account.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // An internet client trades its own account only; a master login may choose.
    AccountLocked = profile.Mode == 1 && !profile.GetIsMasterLogin();
    eAccount->setEnabled(!AccountLocked);
    cFixedAcct->setEnabled(!AccountLocked);
    // Negative values have to be possible: a delta may point below its source, and the sum may
    // then fall below zero, as with a source of 2 and a delta of -3.
    for (TPriceEntryEdit* edit : {eBPrice, eSPrice, eBDelta, eSDelta}) {
        edit->SetButtonVisible(true);
        edit->Rules().Negative = true;
    }
    eBDelta->Rules().NeedToCheckProdType = false;
    eSDelta->Rules().NeedToCheckProdType = false;
    OrderEntryFocus = fePreferenceInt("OrderEntryFocus", 0);
    // -1 means that no preference is set and the symbol's own denominator is used; see
    // applySymbolInfo.
    BondPriceDenominator = fePreferenceInt("BondPriceDenominator", -1);
    SyncSymbol = EntrySettings::preferenceOn(QStringLiteral("SyncSymbol"));
    if (TsubMgr* manager = TsubMgr::last())
        m_groupList = manager->listOf(QStringLiteral("HSI"), true);
    ApplyOptionEntitlements();
    ShowErrors = true;
    BuyPressed = SellPressed = false;
    // In mode 0 with supervisor mode on, the box disappears unless LoadOnDemand starts with N.
    // SetLayoutData tests for the hidden box and then does not restore a fixed account.
    if (profile.Mode == 0 && profile.SupervisorMode &&
        !feSetting("LoadOnDemand").startsWith(u'N', Qt::CaseInsensitive))
        cFixedAcct->hide();
}

// Hides what the user is not entitled to, boxes together with their clickable labels. The
// selectors are disabled as well as hidden. Other methods take the hidden state as the answer, for
// instance the shortcut that toggles FAK on both legs.
void TKx2FloatingEntryFrm::ApplyOptionEntitlements() {
    if (!feEntitled("OEFOK"))
        for (QWidget* w : {static_cast<QWidget*>(cBFOK), static_cast<QWidget*>(cSFOK),
                           static_cast<QWidget*>(lBFOK), static_cast<QWidget*>(lSFOK)})
            w->hide();
    if (!feEntitled("OEFAK"))
        for (QWidget* w : {static_cast<QWidget*>(cBFAK), static_cast<QWidget*>(cSFAK),
                           static_cast<QWidget*>(lBFAK), static_cast<QWidget*>(lSFAK)})
            w->hide();
    const bool openClose = feEntitled("OEOpenC");
    eOpenCloseSelect->setVisible(openClose);
    eOpenCloseSelect->setEnabled(openClose);
    const bool principal = feEntitled("OEPrin");
    ePrincipalSelect->setVisible(principal);
    ePrincipalSelect->setEnabled(principal);
}

// Chooses the order handler. The binding gets true only when both Calculate and the confirmation
// preference are on; with Calculate off the preference changes nothing. Calculate therefore has to
// be set first.
void TKx2FloatingEntryFrm::BindPlaceOrder(bool confirm) {
    ConfirmPlaceOrd = confirm;
    OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(Calculate && confirm);
}

// Takes the number as stored. FocusAfterSubmit brings a value outside 0 to 5 back to 0 before it
// is used.
void TKx2FloatingEntryFrm::LoadTicketPreferences() {
    OrderEntryFocus = fePreferenceInt("OrderEntryFocus", 0);
}

// Handles three kinds of event: a mouse release on a FAK or FOK label, a press on a symbol combo,
// and keys in the symbol and account fields. Returning true ends the event here; false lets the
// watched control have it.
bool TKx2FloatingEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (const Leg& l : m_leg) {
            // The distance from the start of m_leg is the leg number, 0 or 1.
            const int side = &l - m_leg;
            QLabel* fakLabel = side ? lSFAK : lBFAK;
            QLabel* fokLabel = side ? lSFOK : lBFOK;
            if (watched == fakLabel || watched == fokLabel) {
                QCheckBox* target = watched == fakLabel ? l.fak : l.fok;
                target->setChecked(!target->isChecked());
                return true;
            }
        }
        return TFrameKx2Base::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Asks for the group list as soon as the combo is pressed. The press itself is passed on,
        // so the combo still opens, with its old entries if the list has yet to arrive.
        for (int leg = 0; leg < 2; ++leg)
            if (watched == m_leg[leg].symbol)
                SymbolDropDown(leg);
        return TFrameKx2Base::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return TFrameKx2Base::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    for (int leg = 0; leg < 2; ++leg) {
        // The combo holds the focus and hands typed keys to its edit without the edit's
        // filters; a key sent to the edit itself is seen there.
        if (watched != m_leg[leg].symbol && watched != m_leg[leg].symbol->lineEdit())
            continue;
        if (enter) {
            ConfirmSymbol(leg);
            return true;
        }
        // Keys that produce no text, such as arrows, and the two named ones go to the control
        // unfiltered; without this they would be measured as symbol characters below.
        if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backspace)
            return false;
        // True swallows the key, so a character that cannot be part of a symbol never reaches the
        // text.
        return !OrderEntryShared::IsSymbolChar(key->text().at(0));
    }
    if (watched == eAccount && (enter || key->key() == Qt::Key_Tab)) {
        // "." is the account edit's own search: the focus stays with it, and Enter is its.
        if (eAccount->text() == QLatin1String("."))
            return !enter;
        // Moving the focus to the frame takes it away from the account edit, whose exit handler,
        // eAccountExit, confirms and publishes the account.
        if (isEnabled()) {
            setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// --- legs: symbol, symbol information and the floating price ---

void TKx2FloatingEntryFrm::releaseItem(int leg) {
    Leg& l = m_leg[leg];
    TsubMgr* manager = TsubMgr::last();
    // The item is the manager's: it is only reached while the manager still holds it.
    if (l.item && manager && manager->findItem(l.item->key) == l.item) {
        // The handlers have to be removed with the same pairs they were added with. The symbol
        // information handler may be gone already, because it takes itself off after the first
        // complete answer.
        if (leg == 0) {
            l.item->DeleteOnData(this, &TKx2FloatingEntryFrm::UpdateBuyPrice);
            l.item->DeleteOnData(this, &TKx2FloatingEntryFrm::ApplyBuySymbolInfo);
        } else {
            l.item->DeleteOnData(this, &TKx2FloatingEntryFrm::UpdateSellPrice);
            l.item->DeleteOnData(this, &TKx2FloatingEntryFrm::ApplySellSymbolInfo);
        }
    }
    l.item = nullptr;
    m_symbolGates[leg].Release();
}

// Takes the leg's text as its symbol and brings the leg in line with it. The same symbol is priced
// again on the existing item; a different one drops the old item, takes a new one from the manager
// and starts listening to it. It is also the common way in for a new delta, a new price type, a
// selection from another view and activation, so it has to stay cheap when nothing changed.
void TKx2FloatingEntryFrm::ConfirmSymbol(int leg) {
    Leg& l = m_leg[leg];
    if (!l.symbol)
        return;
    QString text = OrderEntryShared::PadSymbol(l.symbol->currentText().trimmed().toUpper());
    if (l.symbol->currentText() != text)
        l.symbol->setEditText(text);
    // The map may answer with another symbol than the one typed. The edit, the price rules and the
    // lookup below all go on with the mapped one.
    if (const TConvertSymbolMgr* map = TConvertSymbolMgr::SymbolMapCtrl()) {
        text = map->GetSymbol(text);
        l.symbol->setEditText(text);
        l.price->Rules().Symbol = text;
    } else {
        l.price->Rules().Symbol.clear();
    }
    TsubMgr* manager = TsubMgr::last();
    // Same symbol: no new subscription, so the price on screen does not blink out while the user
    // types a delta.
    if (!text.isEmpty() && l.item && l.item->key == text) {
        computePrice(leg);
        applySymbolInfo(leg, l.item);
    } else {
        if (text.isEmpty())
            return;
        // The old item goes first, or its next update would still price this leg. With the price
        // marked unknown, SubmitOrder refuses until the new symbol has one, so an old price cannot
        // go out with a new symbol.
        releaseItem(leg);
        m_priceKnown[leg] = false;
        l.price->clear();
        // A text that would break the subscription's request line names no symbol.
        l.item = manager && !OrderEntryShared::HoldsFieldSeparator(text) ? manager->symbolOf(text)
                                                                          : nullptr;
        if (l.item) {
            // An item in state 1 or 3 is used straight away. In any other state the information
            // handler waits for the item's data. The price handler below is added in either case,
            // since the price keeps following the market.
            if (l.item->state == 1 || l.item->state == 3) {
                applySymbolInfo(leg, l.item);
                computePrice(leg);
            } else if (leg == 0) {
                l.item->AddOnData(this, &TKx2FloatingEntryFrm::ApplyBuySymbolInfo);
            } else {
                l.item->AddOnData(this, &TKx2FloatingEntryFrm::ApplySellSymbolInfo);
            }
            if (leg == 0)
                l.item->AddOnData(this, &TKx2FloatingEntryFrm::UpdateBuyPrice);
            else
                l.item->AddOnData(this, &TKx2FloatingEntryFrm::UpdateSellPrice);
        }
    }
    if (text.trimmed().isEmpty())
        l.qty->SetLotSize(1);
    // Remembers the leg confirmed last; maxQuantity fills the quantity of that leg.
    LastLeg = leg == 0 ? QStringLiteral("B") : QStringLiteral("S");
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // An unknown symbol is said when the field is left and reaches no other view.
    m_symbolGates[leg].Watch(
        l.item, [text] { TGlobalSelection::GetInstance().setValue(4006, text); },
        [this] { showError(TEntrySymbolGate::UnknownSymbolText()); });
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        selection.setValue(4002, text.trimmed());
}

// Sets the lot size, the largest quantity and the price format from the item's static figures. It
// runs once per symbol: in a state other than 1 it returns early and stays registered, and after a
// complete item it takes itself off, while the price handler goes on.
void TKx2FloatingEntryFrm::applySymbolInfo(int leg, TsubItem* item) {
    Leg& l = m_leg[leg];
    if (!item || item != l.item || item->state != 1)
        return;
    // The user may have typed on while the answer was under way; figures of another symbol are
    // then not put on the fields.
    if (item->key == l.symbol->currentText()) {
        const int lot = feIntAttribute(item, 24, 1);
        int denominator = 0;
        l.price->Rules().isBondFormatPrice = false;
        // A whole number in attribute 1500 switches the edit to bond format. With 32 in the
        // attribute and the preference at -1 the denominator is 32; with the preference at 64 it
        // is 64. The flag is reset beforehand, so a bond's format does not stay for the next
        // symbol.
        if (rt::TryStrToInt(item->getValue(1500).trimmed(), denominator)) {
            l.price->Rules().isBondFormatPrice = true;
            l.price->Rules().Denominator =
                BondPriceDenominator == -1 ? denominator : BondPriceDenominator;
        }
        l.qty->SetLotSize(lot);
        if (AutoRoundDownMaxQty)
            l.qty->SetMaxValue(feMaxQuantityOf(item));
    }
    // Registered under a separate method per leg, because both legs may watch the same item and
    // must be able to leave it independently.
    if (leg == 0)
        item->DeleteOnData(this, &TKx2FloatingEntryFrm::ApplyBuySymbolInfo);
    else
        item->DeleteOnData(this, &TKx2FloatingEntryFrm::ApplySellSymbolInfo);
}

void TKx2FloatingEntryFrm::ApplyBuySymbolInfo(void* sender) {
    applySymbolInfo(0, static_cast<TsubItem*>(sender));
}

void TKx2FloatingEntryFrm::ApplySellSymbolInfo(void* sender) {
    applySymbolInfo(1, static_cast<TsubItem*>(sender));
}

void TKx2FloatingEntryFrm::UpdateBuyPrice(void*) {
    computePrice(0);
}

void TKx2FloatingEntryFrm::UpdateSellPrice(void*) {
    computePrice(1);
}

// Works out a leg's price from its source, its delta and, where the symbol names one, its tick
// table. The outcome is kept in m_shownPrice and m_priceKnown; the edit is written later by
// ShowPrices. It runs on every update of the item, so it uses the delta read in advance and stops
// early when the price has not moved.
void TKx2FloatingEntryFrm::computePrice(int leg) {
    Leg& l = m_leg[leg];
    const int source = l.priceType ? GetPriceAttribute(l.priceType->currentIndex()) : -1;
    if (source <= 0 || !l.item)
        return;
    const TsubItem* item = l.item;
    // The way out when there is no price. The edit needs clearing only if a price was known
    // before, so a symbol that stays without one queues no further writes.
    auto noPrice = [&] {
        if (m_priceKnown[leg])
            showPriceLater();
        m_priceKnown[leg] = false;
    };
    // A symbol that names a tick table is priced by it alone: while the table loads the
    // leg waits, rather than taking the delta's ticks for a price amount.
    const QString tableId = item->getValue(73);
    TSpreadTable* table =
        tableId.isEmpty() ? nullptr : TSpreadCollection::GetInstance().GetSpreadTable(tableId);
    if (!tableId.isEmpty() && !table)
        return noPrice();
    const int productType = feIntAttribute(item, 22, 0);
    int attributeTag = source;
    int ticks = 0;
    // For products other than types 2 and 3 the deeper levels are counted from the best one
    // instead of being read. The 4th bid, source 83, becomes the best bid, attribute 1, moved by
    // -(83 - 80) = -3 ticks; the 3rd ask, source 92, becomes attribute 2 moved by +2 ticks.
    if (productType != 2 && productType != 3) {
        if (source >= 81 && source <= 84)
            attributeTag = 1, ticks = -(source - 80);
        else if (source >= 91 && source <= 94)
            attributeTag = 2, ticks = source - 90;
    }
    double base = 0;
    // A source without a value (no trade yet, an empty queue) gives no price: a limit the
    // delta away from nought is no price to send.
    if (!feAttribute(item, attributeTag, base) || std::fabs(base) < 1e-9)
        return noPrice();
    const double delta = m_delta[leg];
    double price = 0;
    try {
        // With a table the delta is a number of ticks and its fraction is cut off: 2.9 moves two
        // ticks up, -2.9 two down. Without one it is an amount of price, so a source of 100 and a
        // delta of 0.5 give 100.5. The level has to be reached first, then the delta is counted
        // from there.
        if (table) {
            if (ticks != 0)
                base = table->GetNextPrice(ticks, base);
            price = table->GetNextPrice(int(std::trunc(delta)), base);
        } else {
            price = base + delta;
        }
    } catch (const rt::Exception&) {
        // If the table cannot make the step, the leg loses its price instead of keeping the
        // previous one, which would look current.
        return noPrice();
    }
    // Exact comparison is enough here: the same inputs give the same number, and a difference
    // costs no more than one queued write.
    if (m_priceKnown[leg] && m_shownPrice[leg] == price)
        return;
    m_shownPrice[leg] = price;
    m_priceKnown[leg] = true;
    showPriceLater();
}

void TKx2FloatingEntryFrm::showPriceLater() {
    // A burst of updates writes the edits once, when the event loop next runs: the price
    // follows every update, its text every turn of the loop.
    if (m_showQueued)
        return;
    // The flag lets one call stand in the queue at a time. Because the ticket is the context
    // object of the queued call, Qt drops the call if the ticket is destroyed first.
    m_showQueued = true;
    QMetaObject::invokeMethod(this, [this] { ShowPrices(); }, Qt::QueuedConnection);
}

void TKx2FloatingEntryFrm::ShowPrices() {
    // Cleared before the edits are written, so a price that moves from now on queues a new write.
    // SubmitOrder, copyPrice and maxQuantity also call this directly; a queued call arriving
    // afterwards finds the edits in step and leaves them.
    m_showQueued = false;
    for (int leg = 0; leg < 2; ++leg) {
        TPriceEntryEdit* edit = m_leg[leg].price;
        if (!m_priceKnown[leg]) {
            if (!edit->text().isEmpty())
                edit->clear();
        } else if (edit->text().isEmpty() ||
                   std::fabs(edit->GetValueWithoutWarn() - m_shownPrice[leg]) > 1e-9) {
            // Reached only when the edit is empty or differs from the known price by more than
            // 1e-9, which spares the edit needless rewriting.
            edit->SetValue(m_shownPrice[leg]);
        }
    }
}

// Applies changed quantity preferences to both legs. A leg without a symbol gets lot size 1 and
// the stock limit; a leg whose symbol the manager does not give keeps the limits it has. The upper
// limit is touched only while AutoRoundDownMaxQty is on.
void TKx2FloatingEntryFrm::UpdateLotSizeAndMaxQty() {
    const int stockMax = fePreferenceInt("StockMaxLotSize", 50000000);
    TsubMgr* manager = TsubMgr::last();
    for (Leg& l : m_leg) {
        const QString symbol = l.symbol->currentText().trimmed();
        if (symbol.isEmpty()) {
            if (AutoRoundDownMaxQty)
                l.qty->SetMaxValue(stockMax);
            l.qty->SetLotSize(1);
            continue;
        }
        TsubItem* item = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
        if (!item)
            continue;
        if (AutoRoundDownMaxQty)
            l.qty->SetMaxValue(feMaxQuantityOf(item));
        l.qty->SetLotSize(feIntAttribute(item, 24, 1));
    }
}

// --- submitting a leg ---

void TKx2FloatingEntryFrm::bBuyClick() {
    submitLeg(0);
}

void TKx2FloatingEntryFrm::bSellClick() {
    submitLeg(1);
}

// Colours the frame and its panels and remembers the colour in m_shownColor. SetFrameColor and
// ApplyTicketColors compare against that value to learn what the ticket is currently showing, so
// painting past this method would mislead them. The panels are null before InitEntry.
void TKx2FloatingEntryFrm::paint(unsigned colour) {
    m_shownColor = colour;
    for (QWidget* p : {static_cast<QWidget*>(this), panelInput, panelBuy, panelSell, pnl3Btns,
                       FBuySellPlan}) {
        if (!p)
            continue;
        p->setAutoFillBackground(true);
        EntrySettings::setBackground(p, rt::TColor(colour));
    }
}

void TKx2FloatingEntryFrm::showError(const QString& text) {
    if (ShowErrors)
        KX2ShowMessage(text);
}

void TKx2FloatingEntryFrm::submitLeg(int leg) {
    // Side and the two pressed flags have to name the same leg: SubmitOrder checks by the flags,
    // BuildOrder fills the order by Side.
    Side = leg;
    BuyPressed = leg == 0;
    SellPressed = leg == 1;
    // The ticket carries the side's colour for as long as SubmitOrder runs, including a
    // confirmation dialog, and then returns to its own.
    paint(leg == 0 ? m_buyColor : m_sellColor);
    SubmitOrder();
    paint(m_ticketColor);
    FocusAfterSubmit(leg == 0);
}

// Checks the ticket, builds the order and hands it to OnPlaceOrder. The first failed check shows
// its message and ends the attempt, so the sequence decides which message a user with several
// mistakes sees: account, symbol, open or close, separators, quantity, price.
void TKx2FloatingEntryFrm::SubmitOrder() {
    if (EntryRefusal::StopIfHeld(this))
        return;
    const int leg = SellPressed ? 1 : 0;
    if (!eAccount->ValidateAccountId()) {
        showError(TErrorStr::getErrorString(11));
        return;
    }
    if ((BuyPressed && eBSymbol->currentText().isEmpty()) ||
        (SellPressed && eSSymbol->currentText().isEmpty())) {
        showError(TErrorStr::getErrorString(9));
        return;
    }
    // A hidden selector is not asked: its field does not go into the order either.
    if (feShowing(eOpenCloseSelect) && !eOpenCloseSelect->IsValidSelection()) {
        showError(TErrorStr::getErrorString(20));
        return;
    }
    // Both texts travel as fields of the order command.
    if (OrderEntryShared::HoldsFieldSeparator(eAccount->text())) {
        showError(feCaption("Account Invalid."));
        return;
    }
    if (OrderEntryShared::HoldsFieldSeparator(m_leg[leg].symbol->currentText())) {
        showError(TErrorStr::getErrorString(5));
        return;
    }
    const int qty = m_leg[leg].qty->Value();
    if (qty <= 0) {
        // A negative quantity and a zero one have messages of their own, 6 and 8.
        showError(TErrorStr::getErrorString(qty < 0 ? 6 : 8));
        return;
    }
    ShowPrices();  // the order goes at the price on the screen
    // True for a source without a value, a tick table still loading and a symbol for which no item
    // was found. In these cases the price edit is empty as well.
    if (!m_priceKnown[leg]) {
        showError(feCaption("No price to send yet."));
        return;
    }
    // Built once: the confirmation's own event loop may move the price shown, never the
    // order it asks about.
    std::unique_ptr<TzubOrder> order = BuildOrder();
    // The order still belongs to this method and is freed when it returns, so a handler that needs
    // it for longer has to copy it.
    if (OnPlaceOrder)
        OnPlaceOrder(this, order.get());
    eAccount->SaveAccountId();
}

// Reads the controls of the leg named by Side and returns the order to the caller. The price comes
// from the edit and not from m_shownPrice, which is why SubmitOrder calls ShowPrices first.
// Nothing is checked here; SubmitOrder has done so.
std::unique_ptr<TzubOrder> TKx2FloatingEntryFrm::BuildOrder() {
    auto order = std::make_unique<TzubOrder>();
    const int leg = Side == 1 ? 1 : 0;
    const Leg& l = m_leg[leg];
    order->account = eAccount->text();
    order->symbol = l.symbol->currentText();
    TsubMgr* manager = TsubMgr::last();
    // If the manager does not know the symbol, the exchange keeps its initial value and the order
    // is still built.
    if (TsubItem* item = manager ? manager->SymbolOfStatic(order->symbol, true) : nullptr)
        order->exchange = item->getValue(20);
    order->price = l.price->GetValueWithoutWarn();
    order->qty = l.qty->Value();
    // FAK sets 0x80 and FOK sets 0x100. The boxes exclude each other, so at most one of the two
    // bits is added.
    if (l.fak->isChecked())
        order->instruction |= 0x80;
    if (l.fok->isChecked())
        order->instruction |= 0x100;
    // Hidden selectors leave their order fields at the initial value.
    if (feShowing(ePrincipalSelect))
        order->origin = ePrincipalSelect->Value();
    if (feShowing(eOpenCloseSelect))
        order->openClose = eOpenCloseSelect->Value();
    if (feEntitled("AddOrderSmartQtyChg"))
        order->flags4 |= 0x100;
    order->side = leg;
    order->orderSource = TAlerter::SessionOrderSource();
    return order;
}

void TKx2FloatingEntryFrm::FocusAfterSubmit(bool buy) {
    // The frame takes the focus first. If the preferred field turns out to be fixed or disabled,
    // the focus stays here and not on the button just pressed.
    setFocus();
    if (OrderEntryFocus < 0 || OrderEntryFocus > 5)
        OrderEntryFocus = 0;
    const Leg& l = m_leg[buy ? 0 : 1];
    const bool accountFree = !cFixedAcct->isChecked() && feCanFocus(eAccount);
    const bool symbolFree = !l.fixedSymbol->isChecked() && feCanFocus(l.symbol);
    const bool qtyFree = !l.fixedQty->isChecked() && feCanFocus(l.qty);
    // 0 looks for the first open field in the order account, symbol, quantity, button: with the
    // account fixed and the symbol open it picks the symbol. 1, 2, 4 and 5 name one field and have
    // no second choice. 3 falls to the default and moves nothing.
    switch (OrderEntryFocus) {
        case 0:
            if (accountFree)
                eAccount->setFocus();
            else if (symbolFree)
                l.symbol->setFocus();
            else if (qtyFree)  // the price edit is read-only
                l.qty->setFocus();
            else if (feCanFocus(l.button))
                l.button->setFocus();
            break;
        case 1:
            if (accountFree)
                eAccount->setFocus();
            break;
        case 2:
            if (symbolFree)
                l.symbol->setFocus();
            break;
        case 4:
            if (qtyFree)
                l.qty->setFocus();
            break;
        case 5:
            if (feShowing(l.button) && feCanFocus(l.button))
                l.button->setFocus();
            break;
        default:
            break;
    }
}

// --- the symbol group drop-down ---

void TKx2FloatingEntryFrm::SymbolDropDown(int leg) {
    // Finds the group the leg's symbol belongs to and fills the combo with that group's symbols.
    // The text is the starting point, so an empty field loads nothing.
    const QString text = m_leg[leg].symbol->currentText().trimmed();
    TsubMgr* manager = TsubMgr::last();
    if (text.isEmpty() || !manager)
        return;
    // Attribute 141 of an item the manager already holds names the series; otherwise the first
    // three characters of the symbol serve, so "ABCDE" gives "ABC".
    auto underlying = [manager](const QString& symbol) {
        TsubItem* item = symbol.isEmpty() ? nullptr : manager->findItem(symbol);
        const QString series = item ? item->getValue(141).trimmed() : QString();
        return (series.isEmpty() ? symbol.left(3) : series).toUpper();
    };
    const QString key = underlying(text);
    // Both legs are compared, so one loaded list can fill both combos when they show symbols of
    // the same group.
    if (key == underlying(eBSymbol->currentText().trimmed()))
        m_leg[0].groupKey = key;
    if (key == underlying(eSSymbol->currentText().trimmed()))
        m_leg[1].groupKey = key;
    const QByteArray procedure = subProcedureId(&TKx2FloatingEntryFrm::OnSymbolGroupLoaded);
    // Leaves the list still being waited for before turning to another one; otherwise the earlier
    // list could answer later and still call this ticket.
    if (m_groupList && m_groupListening)
        m_groupList->DeleteOnComplete(procedure, this);
    m_groupListening = false;
    m_groupList = manager->listOf(key, true);
    if (!m_groupList)
        return;
    // A list whose state is no longer 0 is taken at once. Otherwise m_groupListening records the
    // open subscription, which the destructor and the next drop-down have to end.
    if (m_groupList->state != 0) {
        OnSymbolGroupLoaded(m_groupList);
    } else {
        m_groupListening = true;
        m_groupList->AddOnComplete(procedure, this,
                                   [this](void* sender) { OnSymbolGroupLoaded(sender); });
    }
}

void TKx2FloatingEntryFrm::OnSymbolGroupLoaded(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (!list)
        return;
    if (list->state == 1 && list->Count() > 0) {
        // The list is recognised by the first three characters of its first entry. A leg whose
        // group key starts differently keeps its entries.
        const QString first = list->Strings(0).left(3);
        for (Leg& l : m_leg)
            if (!l.groupKey.isEmpty() && first.compare(l.groupKey.left(3), Qt::CaseInsensitive) == 0) {
                // Clearing the combo also empties its edit, so the typed text is taken beforehand
                // and put back after the refill.
                const QString text = l.symbol->currentText();
                const QSignalBlocker block(l.symbol);
                l.symbol->clear();
                for (int i = 0; i < list->Count(); ++i)
                    l.symbol->addItem(list->Strings(i));
                l.symbol->setEditText(text);
            }
    }
    // One answer is enough, so the subscription ends here. The flag falls only for the current
    // list, as m_groupList may have moved on to another.
    list->DeleteOnComplete(subProcedureId(&TKx2FloatingEntryFrm::OnSymbolGroupLoaded), this);
    if (list == m_groupList)
        m_groupListening = false;
}

// --- account ---

void TKx2FloatingEntryFrm::SetAccount(const QString& account) {
    // A fixed account is protected here, in the one place the selection, copied orders and the
    // exit handler pass through.
    if (cFixedAcct->isChecked())
        return;
    eAccount->setText(account);
    lbAccount->setText(OrderEntryShared::AccountDisplayName(account));
}

// Runs when the account field is left. It shows the account's name and publishes the account on 10
// for other views, but only if it is valid and holds no separator. The account filter, 4001, is
// set even to an empty text, so clearing the field clears the filter.
void TKx2FloatingEntryFrm::eAccountExit() {
    const QString account = eAccount->text().trimmed();
    if (account.isEmpty())
        lbAccount->clear();
    SetAccount(account);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (!account.isEmpty() && eAccount->ValidateAccountId() &&
        !OrderEntryShared::HoldsFieldSeparator(account))
        selection.setValue(10, account);
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, account);
}

// The comparison also ends the echo of this ticket's own publishing: the account comes back, is
// equal and changes nothing. With AcctIndependent on, the ticket ignores selections from other
// views.
void TKx2FloatingEntryFrm::OnGlobalAccountSelected() {
    const QString account = TGlobalSelection::GetInstance().getValue(10);
    if (account != eAccount->text().trimmed() &&
        !EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")))
        SetAccount(account);
}

// The name may arrive after the account was entered. An event that carries no account, or a
// different one, is ignored.
void TKx2FloatingEntryFrm::OnAccountNameUpdate(TObjectRef object) {
    const TAccount* account = object.as<TAccount>();
    if (account && account->AccountID == eAccount->text())
        lbAccount->setText(OrderEntryShared::AccountDisplayName(account->AccountID));
}

void TKx2FloatingEntryFrm::OnGlobalSymbolSelected() {
    // A confirmation publishes its symbol again; the selection fires only on a change, and
    // this guard keeps a ticket from following itself half-way through.
    if (!SyncSymbol || m_syncing)
        return;
    m_syncing = true;
    const QString symbol = TGlobalSelection::GetInstance().getValue(4006);
    bool stop = false;
    // The buy leg is asked first. If it is open and already shows the symbol, the sell leg is left
    // as it is: with A on buy and B on sell, selecting A changes nothing. Selecting C moves both
    // legs, apart from a fixed one.
    if (!cBFixedSymbol->isChecked() && eBSymbol->isEnabled()) {
        if (symbol == eBSymbol->currentText())
            stop = true;
        else
            setLegSymbol(0, symbol);
    }
    if (!stop && !cSFixedSymbol->isChecked() && eSSymbol->isEnabled() &&
        symbol != eSSymbol->currentText())
        setLegSymbol(1, symbol);
    m_syncing = false;
}

void TKx2FloatingEntryFrm::setLegSymbol(int leg, const QString& symbol) {
    m_leg[leg].symbol->setEditText(symbol);
    ConfirmSymbol(leg);
}

// --- copied orders, keys, side buttons ---

void TKx2FloatingEntryFrm::CopyOrder(const TzubOrder& order) {
    // With CopyToLastEntry on, only the ticket named in slot 10000 takes the order, and
    // ProcessActivateEvent is what puts a ticket there. Otherwise every open ticket that hears the
    // event takes it.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
        !(selection.GetPointerValue(10000) == TObjectRef(this)))
        return;
    for (int leg = 0; leg < 2; ++leg) {
        Leg& l = m_leg[leg];
        // A leg fixed on another symbol is passed over entirely, so neither its quantity nor the
        // account is taken on its behalf. An order without a symbol does not lead to this.
        if (l.fixedSymbol->isChecked() && !order.symbol.isEmpty() &&
            order.symbol != l.symbol->currentText())
            continue;
        if (!order.symbol.isEmpty() && !l.fixedSymbol->isChecked())
            setLegSymbol(leg, order.symbol);
        // Comes after the symbol, so that the lot size and limit of a symbol already known are in
        // place. A quantity of 0 means there is nothing to copy.
        if (order.qty != 0 && !l.fixedQty->isChecked())
            l.qty->SetValue(int(std::trunc(OrderEntryShared::ClampEditQuantity(order.qty))));
        if (!order.account.isEmpty()) {
            selection.setValue(10, order.account);
            // Publishing alone may not reach this ticket, since OnGlobalAccountSelected does
            // nothing under AcctIndependent, so the account is also set directly.
            if (order.account != eAccount->text())
                SetAccount(order.account);
        }
    }
    OrderEntryShared::TakeKeysAfterCopy(this, feCanFocus(eBQty) ? eBQty : eSQty);
    // The window is raised only when DockMode is stored and off; with no stored value it stays
    // where it is.
    if (!EntrySettings::preferenceOn(QStringLiteral("DockMode")) &&
        !EntrySettings::preference(QStringLiteral("DockMode")).isEmpty() && window())
        window()->raise();
}

// Gives the item only once it has left state 0. Callers take null as "no figures yet" and do not
// read attributes from it.
TsubItem* TKx2FloatingEntryFrm::liveItem(int leg) const {
    const QString symbol = m_leg[leg].symbol->currentText().trimmed();
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = symbol.isEmpty() || !manager ? nullptr : manager->symbolOf(symbol);
    return item && item->state != 0 ? item : nullptr;
}

// Puts a market figure into the leg's price edit and moves the focus to the quantity. attributeTag
// is 1 for the best bid and 2 for the best ask. With onlyWhenZero a price already showing is kept.
// Without an item the price stays untouched, but the focus still moves.
void TKx2FloatingEntryFrm::copyPrice(int leg, int attributeTag, bool onlyWhenZero) {
    Leg& l = m_leg[leg];
    ShowPrices();
    if (TsubItem* item = liveItem(leg)) {
        // The copied price stands until the next update of the leg's symbol re-floats it.
        if (feShowing(l.price) && l.price->isEnabled() &&
            (!onlyWhenZero || std::fabs(l.price->GetValueWithoutWarn()) < 1e-6)) {
            double value = 0;
            feAttribute(item, attributeTag, value);
            l.price->ClearView();
            l.price->SetValue(value);
            // Both fields have to follow the edit, or the next ShowPrices would write the earlier
            // floating price over the copied one. A figure of zero counts as no price, so
            // SubmitOrder will not send it.
            m_shownPrice[leg] = value;
            m_priceKnown[leg] = std::fabs(value) >= 1e-9;
        }
        if (feShowing(l.symbol) && l.symbol->isEnabled()) {
            const QSignalBlocker block(l.symbol);
            l.symbol->clear();
            l.symbol->setEditText(item->key);
        }
    }
    if (feCanFocus(l.qty))
        l.qty->setFocus();
}

// Fills the last confirmed leg with the largest quantity the account's buying power covers at the
// shown price. Without a confirmed leg it does nothing; without a known account or item the
// quantity is set from 0.
void TKx2FloatingEntryFrm::maxQuantity() {
    if (LastLeg.isEmpty())
        return;
    const int leg = LastLeg == QLatin1String("S") ? 1 : 0;
    Leg& l = m_leg[leg];
    if (!feShowing(l.qty) || !l.qty->isEnabled())
        return;
    double quantity = 0;
    ShowPrices();
    TsubItem* item = liveItem(leg);
    const QString accountText = eAccount->text().trimmed();
    TAccountModel* accounts = TAccountModel::GetInstance();
    TAccount* account = item && accounts && !accountText.isEmpty()
                            ? accounts->GetAccountInfo(accountText)
                            : nullptr;
    if (account) {
        double price = l.price->GetValueWithoutWarn();
        // With no price on the leg the opposite best price stands in: the ask for a buy, the bid
        // for a sell.
        if (std::fabs(price) < 1e-6)
            feAttribute(item, leg == 0 ? 2 : 1, price);
        const int lot = feIntAttribute(item, 24, 0);
        const QString currency = item->getValue(23).trimmed();
        double rate = 1.0;
        if (!currency.isEmpty() && currency != TCurrencyProcessor::BaseCurrency()) {
            const TCurrencyData& data = TCurrencyProcessor::GetInstance().GetCurrencyData(currency);
            // The price is brought into the base currency before it is set against the buying
            // power: at a rate of 7.8 a price of 10 counts as 78. A rate of practically zero is
            // taken as 1, and currency data in another status leaves the price unconverted.
            if (data.Status == 1) {
                rate = std::fabs(data.Rate) <= 1e-10 ? 1.0 : data.Rate;
                price *= rate;
            }
        }
        quantity = OrderEntryShared::MaxBuyQuantity(
            OrderEntryShared::BuyingPower(*account, currency, rate), price, lot, 1e-6);
    }
    // Clamped while still a double, because converting a double beyond the range of int is
    // undefined in C++.
    l.qty->SetValue(int(std::trunc(OrderEntryShared::ClampEditQuantity(quantity))));
}

void TKx2FloatingEntryFrm::ExecuteShortCutAction(rt::TAction* action) {
    if (!action)
        return;
    switch (action->Tag) {
        case 301: bBuyClick(); break;
        case 302: bSellClick(); break;
        case 303:
            if (feCanFocus(eAccount))
                eAccount->setFocus();
            break;
        // 304 and 305 take the other side's best price, the ask to buy and the bid to sell. 306
        // and 307 take the own side's best price but keep a price already showing, while 308 and
        // 309 take it regardless.
        case 304: copyPrice(0, 2, false); break;
        case 305: copyPrice(1, 1, false); break;
        case 306: copyPrice(0, 1, true); break;
        case 307: copyPrice(1, 2, true); break;
        case 308: copyPrice(0, 1, false); break;
        case 309: copyPrice(1, 2, false); break;
        case 310: maxQuantity(); break;
        case 311:
            // Pressed again, the key alternates between the symbol fields: from the buy symbol it
            // goes to sell, from anywhere else to buy. The combo and its inner edit are both
            // asked, as either may hold the focus.
            if (eBSymbol->hasFocus() || eBSymbol->lineEdit()->hasFocus()) {
                if (feCanFocus(eSSymbol))
                    eSSymbol->setFocus();
            } else if (feCanFocus(eBSymbol)) {
                eBSymbol->setFocus();
            }
            break;
        default: break;
    }
}

void TKx2FloatingEntryFrm::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    if (actionId == 814) {
        if (!feShowing(cBFAK) || !feShowing(cSFAK))
            return;
        // Both legs are switched together. If either box is checked both are cleared, so buy on
        // and sell off becomes off and off, and the next press checks both. Checking also clears
        // FOK through the handlers from buildLeg.
        const bool check = !cBFAK->isChecked() && !cSFAK->isChecked();
        cBFAK->setChecked(check);
        cSFAK->setChecked(check);
    } else if (actionId == 816) {
        if (feCanFocus(eBPrice))
            eBPrice->setFocus();
        else if (feCanFocus(eSPrice))
            eSPrice->setFocus();
    } else if (actionId == 817) {
        // The buy leg has precedence; the sell leg is used when the buy field is disabled or
        // hidden.
        if (feCanFocus(eBQty))
            eBQty->setFocus();
        else if (feCanFocus(eSQty))
            eSQty->setFocus();
    }
}

void TKx2FloatingEntryFrm::sbtnAcctStatusClick() {
    if (!OnAccountStatus) {
        // The click has already toggled the checkable button, so with nobody to open the window it
        // has to be released again. Below, isChecked is for the same reason the state the user has
        // just asked for.
        sbtnAcctStatus->setChecked(false);
        return;
    }
    const QString account = eAccount->text().trimmed();
    if (!account.isEmpty() && OrderEntryShared::AccountVisible(account)) {
        OnAccountStatus(sbtnAcctStatus, sbtnAcctStatus->isChecked(), account);
    } else if (sbtnAcctStatus->isChecked()) {
        rt::DialogRequest request;
        request.caption = feCaption("System Alert");
        request.text = feCaption("Account Invalid");
        request.buttons = rt::mbOK;
        rt::ShowDialog(request);
    }
}

void TKx2FloatingEntryFrm::btnDisplayOrdBokClick() {
    if (OnShowOrderBook)
        OnShowOrderBook(eAccount->text().trimmed());
}

void TKx2FloatingEntryFrm::btnWebStatementClick() {
    if (!WebStatement.isEmpty() && OnWebStatement)
        OnWebStatement(btnWebStatement,
                       OrderEntryShared::WebStatementUrl(WebStatement, eAccount->text()));
}

// --- colours and activation ---

void TKx2FloatingEntryFrm::SetFrameColor(unsigned colour) {
    // Asked before m_ticketColor is replaced. A ticket showing a side colour or the inactive
    // colour keeps it and takes the new one when it is next painted.
    const bool shown = m_shownColor == m_ticketColor;
    m_ticketColor = colour;
    if (shown)
        paint(colour);
}

// Loads the scheme's colours, repaints the controls and then settles what the frame shows. It runs
// when the ticket is made and on each colour change.
void TKx2FloatingEntryFrm::ApplyTicketColors() {
    InitializeColor();
    const QString scheme = EntrySettings::preference(QStringLiteral("Color"));
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // Falls back when there is no scheme or the stored value is 0, so 0 cannot be chosen as a
    // colour. The member itself is passed as the fallback, which keeps the colour in use if the
    // new scheme lacks the key.
    auto colour = [&](const char* key, unsigned fallback) {
        if (scheme.isEmpty())
            return fallback;
        const unsigned v = unsigned(config.GetColorValue(scheme, QString::fromLatin1(key)));
        return v ? v : fallback;
    };
    m_buyColor = colour("coBuyColorBground", m_buyColor);
    m_sellColor = colour("coSellColorBground", m_sellColor);
    SetFrameColor(colour("FTEColor", m_ticketColor));
    m_inactiveColor = colour("coFormInactive", m_inactiveColor);
    // Without a scheme the controls keep the look they were built with.
    if (!scheme.isEmpty()) {
        const auto c = OrderEntryShared::ControlColoursOf(*this);
        OrderEntryShared::PaintLabels({lSymbol, lPrice, lQty, lbAccount, lSSymbol, lSPrice, lSQty,
                                       lbPriceType, lbDelta, lbSPriceType, lbSDelta, lBFAK, lBFOK,
                                       lSFAK, lSFOK, gpAccount, GroupBox1, GroupBox2},
                                      c);
        OrderEntryShared::PaintEntries({eBSymbol, eBPrice, eBQty, eAccount, ePrincipalSelect,
                                        eSSymbol, eSPrice, eSQty, eBDelta, eSDelta,
                                        eOpenCloseSelect},
                                       c, c.entryBack);
        OrderEntryShared::PaintEntries({eBPriceType, eSPriceType}, c, c.normalBack);
        OrderEntryShared::PaintCheckBoxes({cBFixedSymbol, cBFixedPrice, cFixedAcct, cBFixedQty,
                                           cSFixedSymbol, cSFixedPrice, cSFixedQty, cBFAK, cBFOK,
                                           cBFixPriceType, cSFAK, cSFOK, cSFixPriceType},
                                          c);
        OrderEntryShared::PaintButtons({btnDisplayOrdBok, sbtnAcctStatus, btnWebStatement},
                                       c.buttonFont, c.buttonBack);
        // The side buttons keep their built-in navy and maroon when the scheme names none.
        OrderEntryShared::PaintSideButtons(
            bBuy, bSell, scheme, colour("coBuyColorFground", rt::fromQColor(QColor(0, 0, 128))),
            colour("coSellColorFground", rt::fromQColor(QColor(128, 0, 0))), c, nullptr);
    }
    // An active ticket goes through the full activation, which also confirms the buy symbol and
    // publishes it. An inactive one is repainted unless it shows a side colour, because then a
    // submission is still running and submitLeg restores the frame afterwards.
    if (isActiveWindow() || Active)
        ProcessActivateEvent(this);
    else if (m_shownColor != m_buyColor && m_shownColor != m_sellColor)
        paint(DisableEntryInacColor || !isVisible() ? m_ticketColor : m_inactiveColor);
}

// Makes this ticket the current one: it confirms the buy leg, offers its account as a filter and
// enters itself in slot 10000, which CopyOrder consults. Confirming leg 0 also sets LastLeg to
// "B", so maxQuantity works on the buy side until the sell leg is confirmed.
void TKx2FloatingEntryFrm::ProcessActivateEvent(QObject* sender) {
    paint(m_ticketColor);
    ConfirmSymbol(0);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, eAccount->text().trimmed());
    selection.SetPointerValue(10000, this);
    TFrameKx2Base::ProcessActivateEvent(sender);
}

void TKx2FloatingEntryFrm::ProcessDeactivateEvent(QObject* sender) {
    paint(DisableEntryInacColor ? m_ticketColor : m_inactiveColor);
    const QString account = eAccount->text().trimmed();
    // Leaving the ticket publishes its account for the views that follow the selection. A fixed
    // account is kept to this ticket, and an invalid one is not passed on.
    if (eAccount->ValidateAccountId() && !cFixedAcct->isChecked() &&
        !OrderEntryShared::HoldsFieldSeparator(account))
        TGlobalSelection::GetInstance().setValue(10, account);
    TFrameKx2Base::ProcessDeactivateEvent(sender);
}

// --- layout data ---

QByteArray TKx2FloatingEntryFrm::GetLayoutData() {
    // Writes the ticket as "key=value" items joined to comma text. A symbol, quantity, price type
    // or account is stored only together with its checked box: a buy leg fixed on ABC gives
    // "cBFixedSymbol=1" and "eBSymbol=ABC". The delta is always stored.
    QStringList list;
    auto put = [&](const QString& key, const QString& value) { list << key + u'=' + value; };
    const QString one = QStringLiteral("1");
    for (int leg = 0; leg < 2; ++leg) {
        const Leg& l = m_leg[leg];
        const QString p = leg == 0 ? QStringLiteral("B") : QStringLiteral("S");
        if (l.fixedSymbol->isChecked()) {
            put(u'c' + p + QStringLiteral("FixedSymbol"), one);
            put(u'e' + p + QStringLiteral("Symbol"), l.symbol->currentText());
        }
        if (l.fixedQty->isChecked()) {
            put(u'c' + p + QStringLiteral("FixedQty"), one);
            put(u'e' + p + QStringLiteral("Qty"), QString::number(l.qty->Value()));
        }
        if (l.fixPriceType->isChecked()) {
            put(u'c' + p + QStringLiteral("FixPriceType"), one);
            put(u'e' + p + QStringLiteral("PriceType"), QString::number(l.priceType->currentIndex()));
        }
        if (l.fak->isChecked())
            put(u'c' + p + QStringLiteral("FAK"), one);
        if (l.fok->isChecked())
            put(u'c' + p + QStringLiteral("FOK"), one);
        put(u'e' + p + QStringLiteral("Delta"), l.delta->text());
    }
    if (cFixedAcct->isChecked()) {
        put(QStringLiteral("cFixedAcct"), one);
        put(QStringLiteral("Acct"), eAccount->text());
    }
    // The masks drop the alpha byte of Qt's colour value, so the navy of the buy button, (0, 0,
    // 128), is stored as 128.
    const QStringList colours = {
        QStringLiteral("BidColor=%1").arg(m_buyColor),
        QStringLiteral("AskColor=%1").arg(m_sellColor),
        QStringLiteral("BidFontColor=%1").arg(bBuy->palette().color(QPalette::ButtonText).rgb() & 0xFFFFFF),
        QStringLiteral("AskFontColor=%1").arg(bSell->palette().color(QPalette::ButtonText).rgb() & 0xFFFFFF),
        QStringLiteral("FTEColor=%1").arg(m_ticketColor),
        QStringLiteral("InactiveColor=%1").arg(m_inactiveColor)};
    // The colours are joined to one text first and so travel as a single item; SetLayoutData
    // splits the outer list only.
    put(QStringLiteral("Colors"), rt::joinCommaText(colours));
    LayoutData = GetBytes(rt::joinCommaText(list));
    return LayoutData;
}

void TKx2FloatingEntryFrm::applyLegLayout(int leg, const QMap<QString, QString>& values) {
    Leg& l = m_leg[leg];
    const QString p = leg == 0 ? QStringLiteral("B") : QStringLiteral("S");
    // The # stands for the leg's letter, so "e#Qty" reads "eBQty" for leg 0 and "eSQty" for leg 1.
    // A missing key gives an empty text, which the steps below pass over.
    auto value = [&](const char* name) {
        return values.value(QString::fromLatin1(name).replace(u'#', p));
    };
    auto checked = [&](const char* name) { return value(name) == QLatin1String("1"); };
    // The symbol goes first, so that the quantity meets the lot size of a symbol already known.
    // Text holding a separator is dropped here, before it reaches the edit.
    const QString symbol = value("e#Symbol").trimmed();
    if (!symbol.isEmpty() && !OrderEntryShared::HoldsFieldSeparator(symbol))
        setLegSymbol(leg, symbol);
    if (checked("c#FixedSymbol"))
        l.fixedSymbol->setChecked(true);
    int qty = 0;
    if (rt::TryStrToInt(value("e#Qty").trimmed(), qty))
        l.qty->SetValue(qty);
    if (checked("c#FixedQty"))
        l.fixedQty->setChecked(true);
    // The index is checked against the combo, as a layout may carry a number outside the present
    // list; the current type then stays.
    int index = -1;
    if (rt::TryStrToInt(value("e#PriceType").trimmed(), index) && index >= 0 &&
        index < l.priceType->count())
        l.priceType->setCurrentIndex(index);
    if (checked("c#FixPriceType"))
        l.fixPriceType->setChecked(true);
    if (checked("c#FAK"))
        l.fak->setChecked(true);
    // If a layout names both FAK and FOK, FOK remains, because checking it clears FAK.
    if (checked("c#FOK"))
        l.fok->setChecked(true);
    const QString delta = value("e#Delta").trimmed();
    if (!delta.isEmpty()) {
        // A delta that does not read becomes 0. Setting the edit raises textChanged, which updates
        // m_delta and prices the leg.
        double d = 0;
        if (!rt::TryStrToFloat(delta, d))
            d = 0;
        l.delta->SetValue(d);
    }
}

// Restores what GetLayoutData wrote, first the legs and then the account. Missing or unreadable
// entries leave the controls as they are, apart from an unreadable delta.
void TKx2FloatingEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    QMap<QString, QString> values;
    for (const QString& item : rt::splitCommaText(GetString(data))) {
        const int eq = item.indexOf(u'=');
        // Splits at the first "=" and leaves later ones in the value, so "Colors=BidColor=5" gives
        // the key Colors. Items without a name are dropped, and of two equal keys the first
        // counts.
        if (eq > 0 && !values.contains(item.left(eq)))
            values.insert(item.left(eq), item.mid(eq + 1));
    }
    applyLegLayout(0, values);
    applyLegLayout(1, values);
    bool allowed = true;
    const QString account = values.value(QStringLiteral("Acct"));
    // A locked ticket has its account edit disabled and keeps its own account. Otherwise the
    // stored one is taken only if the account model grants access to it.
    if (eAccount->isEnabled() && !account.isEmpty()) {
        TAccountModel* accounts = TAccountModel::GetInstance();
        allowed = accounts && accounts->CanAccessAccount(account) &&
                  !OrderEntryShared::HoldsFieldSeparator(account);
        if (allowed) {
            eAccount->setText(account);
            // Shows the account's name and publishes it, as if the user had entered it and left
            // the field.
            eAccountExit();
        }
    }
    // Comes last, since a checked box would make SetAccount refuse the account. If the stored
    // account was turned down the box stays open, so the ticket is not fixed on a different one.
    if (!cFixedAcct->isHidden() && cFixedAcct->isEnabled() &&
        !values.value(QStringLiteral("cFixedAcct")).isEmpty() && allowed)
        cFixedAcct->setChecked(true);
}
