/*
 * Builds a ticket for booking trades that starts from labelled entry fields, each with a small box
 * that can lock it, and ends in Buy and Sell buttons. InitEntry must run before the ticket is
 * used: it creates the controls, reads the settings and entitlements, fills the lists and lays out
 * the rows. Leaving the account or symbol field validates the text, updates the price subscription
 * and publishes the choice through TGlobalSelection. A button click sets FSide and calls the
 * base's DoSubmitOrder, while the Do... methods supply the entered values and take quote and
 * account updates. Whether an optional control is hidden is the shared state that layout,
 * checking, order filling and clearing go by. Layout data holds the locked fields alone.
 */
#include "Kx2BookTradeEntryFrm.h"
#include "rtLanguageModule.h"
#include "MarketViewSupport.h"

#include "AcctEdit.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "OpenCloseSelect.h"
#include "OrderEntryShared.h"
#include "PriceEntryEditM.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "ResourceMan.h"
#include "RiskManModel.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "AccountModel.h"
#include "ErrorStr.h"
#include "eButton.h"
#include "orderITS.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubOrder.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

using Fennick::TColorCheckBox;
using Fennick::TeButton;

namespace {

// The constructor of the one static instance does the registering while the program's statics are
// initialised, so nothing has to call it. The factory it registers returns a bare frame whose
// controls do not exist until InitEntry runs.
struct RegisterBookTradeEntry {
    RegisterBookTradeEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2BookTradeEntryFrm); });
    }
} registerBookTradeEntry;

// Used for captions created by this frame, which thereby follow the user's language. Names that
// are stored or sent, such as book type keys, must not pass through it.
QString bookText(const char* text) {
    // The resource strings first, else the program's texts.
    return MarketViewSupport::caption(text);
}

// A broker list led by "<NULL>" (no broker) shows that choice in the user's language and
// keeps its own name, which the layout stores.
const QString kNoBroker = QStringLiteral("<NULL>");
// Call it after the box is filled. Only item 0 gets item data, and that is how brokerLayoutText
// and SetLayoutData tell the translated choice from an ordinary broker. A second call finds the
// translated text and changes nothing, unless the translation is the same as the name.
void showNoBrokerChoice(QComboBox* box) {
    if (box->count() > 0 && box->itemText(0) == kNoBroker) {
        box->setItemText(0, rt::moduleText(kNoBroker));
        box->setItemData(0, kNoBroker);
    }
}
// Ordinary brokers carry no item data, so their visible text is the name. With the no-broker
// choice selected the data is "<NULL>", and a layout saved in one language can be read back in
// another.
QString brokerLayoutText(const QComboBox* box) {
    const QString own = box->currentData().toString();
    return own.isEmpty() ? box->currentText() : own;
}

// Without a session the answer is no, so entitled controls stay hidden rather than appearing by
// default.
bool bookEntitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

QLabel* bookLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

TColorCheckBox* bookFixBox(QWidget* parent, const char* name) {
    auto* box = new TColorCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->resize(16, 16);
    return box;
}

QComboBox* bookCombo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(false);
    return box;
}

// Tests the widget's own hidden state, not isVisible, which is false for a child until its window
// is on screen. InitEntry lays out the rows before that point, and with isVisible the optional
// rows would be left out. A null pointer counts as not showing.
bool showing(const QWidget* w) {
    return w && !w->isHidden();
}

// Here isVisible is the right test, because a widget inside a window that is not on screen cannot
// take the focus now. Locked fields fail on isEnabled and are passed over.
bool canFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

constexpr int kRowHeight = 21;
// The widest an entry gets. ArrangeControls makes it narrower when long captions push the entry
// column to the right.
constexpr int kEntryWidth = 122;

// Fallback book types for when the resources bring none. The key goes into orders and layouts and
// the caption is what the user sees. The first row matters: DoGetOtherInfo sends no book type for
// index 0.
const struct {
    const char* key;
    const char* caption;
} kBuiltInBookTypes[] = {
    {"Normal", "Normal"},
    {"ManualBook", "Manual Book"},
    {"Carry", "Carry"},
    {"Adjustment", "Adjustment"},
};

}  // namespace

// Only the colours are read here; the controls wait for InitEntry.
TKx2BookTradeEntryFrm::TKx2BookTradeEntryFrm(QWidget* owner) : TKx2OrderEntryBaseFrm(owner) {
    setObjectName(QStringLiteral("Kx2BookTradeEntryFrm"));
    resize(215, 320);
    const QString scheme = OrderEntryShared::SchemeName();
    const QString active =
        TUserConfigMgr::GetInstance().GetStrValue(scheme, QStringLiteral("coBookTradeEntryActiveBg"));
    const QString inactive = TUserConfigMgr::GetInstance().GetStrValue(
        scheme, QStringLiteral("coBookTradeEntryInactiveBg"));
    // The raw text decides whether a colour is configured. SchemeColour is given 0 as its
    // fallback, and 0 could also be a real colour, so the result alone could not tell a missing
    // entry.
    FHasActiveBg = !active.trimmed().isEmpty();
    FHasInactiveBg = !inactive.trimmed().isEmpty();
    if (FHasActiveBg)
        FActiveBg = OrderEntryShared::SchemeColour(scheme, "coBookTradeEntryActiveBg", 0);
    if (FHasInactiveBg)
        FInactiveBg = OrderEntryShared::SchemeColour(scheme, "coBookTradeEntryInactiveBg", 0);
}

// The child widgets are deleted by the QWidget destructor, after this class's own part is gone.
// Handlers that captured this would then run on a half-destroyed object, so filters, connections
// and OnExit callbacks are cut while the frame is still whole.
TKx2BookTradeEntryFrm::~TKx2BookTradeEntryFrm() {
    // The fields lose the focus as the frame goes: their leaving steps must not run then.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
    if (edtAccount)
        edtAccount->OnExit = nullptr;
    if (edtSymbol)
        edtSymbol->OnExit = nullptr;
    // FInitialized is set as the last step of InitEntry, so a frame that was created but not
    // initialised skips this.
    if (FInitialized)
        UnRegistserCallBack();
}

// --- the view ---

int TKx2BookTradeEntryFrm::GetFrameGroupIndex() const {
    // The group and the item index of GetFrameMenuItemIndex belong together: 2 with 12 in the new
    // category style, 0 with 27 otherwise. Change them as a pair.
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKx2BookTradeEntryFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 12 : 27;
}

QString TKx2BookTradeEntryFrm::GetMenuCaption() const {
    return bookText("Book Trade Entry");
}

bool TKx2BookTradeEntryFrm::GetIsVisible() const {
    return bookEntitled("BookTradeEntry");
}

// Adds 23 pixels for each optional row to a base of 320. Two broker rows and a T + 1 row give 320
// + 3 * 23 = 389. The T + 1 row counts as soon as exchanges are configured for it, although its
// box stays hidden until a matching symbol arrives, so the ticket has room when it appears.
QRect TKx2BookTradeEntryFrm::GetDefaultSize() const {
    int height = 320;
    if (showing(cmbDestBroker))
        height += kRowHeight + 2;
    if (showing(cmbClearBRK))
        height += kRowHeight + 2;
    if (!FT1Exchanges.isEmpty())
        height += kRowHeight + 2;
    return {0, 0, 215, height};
}

// Gives a fresh, initialised ticket. The entries and locks of this one are not carried over; the
// account comes from the global selection through InitEntry.
TFrameKx2Base* TKx2BookTradeEntryFrm::Clone() {
    auto* view = new TKx2BookTradeEntryFrm;
    view->InitEntry();
    return view;
}

// --- building ---

void TKx2BookTradeEntryFrm::fixPair(TColorCheckBox* box, QWidget* field) {
    // A checked box locks its field.
    connect(box, &QCheckBox::toggled, this, [box, field] { field->setEnabled(!box->isChecked()); });
}

// Creates the controls in a fixed order of dependence: the fields first, then the lock boxes that
// refer to them, then the handlers and event filters that refer to both. focusCycle dereferences
// the price and quantity fields, so it can be called only once they exist.
void TKx2BookTradeEntryFrm::createEntryControls() {
    pnlOrderInfo = new QFrame(this);
    pnlOrderInfo->setObjectName(QStringLiteral("pnlOrderInfo"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QFont entry(QStringLiteral("MS Sans Serif"));
    entry.setPixelSize(13);
    entry.setBold(true);

    lblAccount = bookLabel(pnlOrderInfo, "lblAccount", bookText("Account"));
    lblAccountName = bookLabel(pnlOrderInfo, "lblAccountName", {});
    lblSymbol = bookLabel(pnlOrderInfo, "lblSymbol", bookText("Symbol"));
    lblSymbolName = bookLabel(pnlOrderInfo, "lblSymbolName", {});
    lblPrice = bookLabel(pnlOrderInfo, "lblPrice", bookText("Price"));
    lblQty = bookLabel(pnlOrderInfo, "lblQty", bookText("Qty"));
    lType = bookLabel(pnlOrderInfo, "lType", bookText("Type"));
    lDestBroker = bookLabel(pnlOrderInfo, "lDestBroker", bookText("Dest BRK"));
    lblRef = bookLabel(pnlOrderInfo, "lblRef", bookText("Ref."));
    lblClearBRK = bookLabel(pnlOrderInfo, "lblClearBRK", bookText("Clear BRK"));
    lbAHFT = bookLabel(pnlOrderInfo, "lbAHFT", bookText("T + 1"));

    edtAccount = new TAccountEdit(pnlOrderInfo);
    edtAccount->setObjectName(QStringLiteral("edtAccount"));
    edtAccount->setFont(entry);
    edtSymbol = new TSymbolHistoryEdit(pnlOrderInfo);
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    edtPrice = new TPriceEntryEditM(pnlOrderInfo);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtQty = new TQuantityEditM(pnlOrderInfo);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    edtQty->SetLotSize(1);
    // A maximum of 0 stands for no limit, as QtyThousand reads it, until DoUpdateMaxQty brings a
    // real one.
    edtQty->SetMaxValue(0);
    cmbType = bookCombo(pnlOrderInfo, "cmbType");
    chkAutoFill = new TColorCheckBox(pnlOrderInfo);
    chkAutoFill->setObjectName(QStringLiteral("chkAutoFill"));
    chkAutoFill->setText(bookText("Auto Fill"));
    cmbDestBroker = bookCombo(pnlOrderInfo, "cmbDestBroker");
    edtRef = new Fennick::TColorEdit(pnlOrderInfo);
    edtRef->setObjectName(QStringLiteral("edtRef"));
    cmbClearBRK = bookCombo(pnlOrderInfo, "cmbClearBRK");
    cbbOpenCloseSelect = new TOpenCloseSelect(pnlOrderInfo);
    cbbOpenCloseSelect->setObjectName(QStringLiteral("cbbOpenCloseSelect"));
    cbbPrincipal = new TPrincipalSelect(pnlOrderInfo);
    cbbPrincipal->setObjectName(QStringLiteral("cbbPrincipal"));
    cbbPrincipalCFFE = new TPrincipalSelectCFFE(pnlOrderInfo);
    cbbPrincipalCFFE->setObjectName(QStringLiteral("cbbPrincipalCFFE"));
    cbAHFT = new TColorCheckBox(pnlOrderInfo);
    cbAHFT->setObjectName(QStringLiteral("cbAHFT"));
    // These start hidden. InitEntry shows the first three by entitlement, and DoUpdateOther shows
    // the T + 1 pair when the symbol's exchange calls for it.
    for (QWidget* w : std::initializer_list<QWidget*>{cbbOpenCloseSelect, cbbPrincipal,
                                                      cbbPrincipalCFFE, lbAHFT, cbAHFT})
        w->hide();

    cbAccountFixed = bookFixBox(pnlOrderInfo, "cbAccountFixed");
    cbSymbolFixed = bookFixBox(pnlOrderInfo, "cbSymbolFixed");
    cbPriceFixed = bookFixBox(pnlOrderInfo, "cbPriceFixed");
    cbQtyFixed = bookFixBox(pnlOrderInfo, "cbQtyFixed");
    cbTypeFixed = bookFixBox(pnlOrderInfo, "cbTypeFixed");
    chkRef = bookFixBox(pnlOrderInfo, "chkRef");
    chkDestBroker = bookFixBox(pnlOrderInfo, "chkDestBroker");
    chkClearBRK = bookFixBox(pnlOrderInfo, "chkClearBRK");
    // The pairs are connected before chkRef is ticked below, since toggled is emitted on a change
    // of state and an earlier tick would go unnoticed.
    fixPair(cbAccountFixed, edtAccount);
    fixPair(cbSymbolFixed, edtSymbol);
    fixPair(cbPriceFixed, edtPrice);
    fixPair(cbQtyFixed, edtQty);
    fixPair(cbTypeFixed, cmbType);
    fixPair(chkRef, edtRef);
    fixPair(chkDestBroker, cmbDestBroker);
    fixPair(chkClearBRK, cmbClearBRK);
    // The reference starts locked.
    chkRef->setChecked(true);
    edtRef->setEnabled(false);

    pnlBtn = new QFrame(this);
    pnlBtn->setObjectName(QStringLiteral("pnlBtn"));
    QFont large = bold;
    large.setPointSize(12);
    btnBuy = new TeButton(pnlBtn);
    btnBuy->setObjectName(QStringLiteral("btnBuy"));
    btnBuy->setText(bookText("Buy"));
    btnBuy->setFont(large);
    btnSell = new TeButton(pnlBtn);
    btnSell->setObjectName(QStringLiteral("btnSell"));
    btnSell->setText(bookText("Sell"));
    btnSell->setFont(large);
    btnClear = new TeButton(pnlBtn);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setText(bookText("Clear"));
    // In a dialog an auto-default button is pressed by Enter. Here Enter moves the focus along the
    // cycle, so it must not book a trade by the way.
    for (TeButton* b : {btnBuy, btnSell, btnClear})
        b->setAutoDefault(false);
    connect(btnBuy, &QPushButton::clicked, this, [this] { btnBuyClick(); });
    connect(btnSell, &QPushButton::clicked, this, [this] { btnSellClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { ClearEntry(); });

    edtAccount->OnExit = [this](QObject*) { AccountEditExit(); };
    edtSymbol->OnExit = [this](QObject*) { SymbolEditExit(); };
    edtQty->OnKeyDown = [this](QObject*, int key, Qt::KeyboardModifiers shift) {
        if (key == Qt::Key_Period && (shift & Qt::KeypadModifier))
            QtyThousand();
    };
    // Tab and Enter are handled in eventFilter. Qt keeps one entry per filter object, so
    // installing this filter again on the price and quantity editors, which are already in the
    // cycle, does not make it run twice for a key.
    for (QWidget* w : focusCycle())
        w->installEventFilter(this);
    edtPrice->Edit()->installEventFilter(this);
    edtQty->Edit()->installEventFilter(this);
    // The line edit inside the symbol box receives the key presses, so it needs the filter as
    // well. eventFilter maps it back to edtSymbol.
    if (edtSymbol->lineEdit())
        edtSymbol->lineEdit()->installEventFilter(this);
}

// The order in which Tab and Enter move the focus. Price and quantity are listed by their inner
// editors, since those hold the focus. Hidden and locked members stay in the list and are skipped
// at the time of the move. Lock boxes, Auto Fill and the T + 1 box are left out.
QList<QWidget*> TKx2BookTradeEntryFrm::focusCycle() const {
    return {edtAccount,    edtSymbol,          edtPrice->Edit(), edtQty->Edit(),
            cmbDestBroker, cmbType,            edtRef,           cmbClearBRK,
            cbbOpenCloseSelect, cbbPrincipal, cbbPrincipalCFFE, btnBuy,
            btnSell,       btnClear};
}

// Runs once; later calls return at the guard. FInitialized stays false until the end, so
// LoadBrokerLists and SelectPrincipalMarket do not lay out a half-prepared ticket and the single
// ArrangeControls call below covers them.
void TKx2BookTradeEntryFrm::InitEntry() {
    if (FInitialized)
        return;
    createEntryControls();
    FKeepActiveColor = EntrySettings::clientAppOn(QStringLiteral("DisableEntryInacColor"));
    FCarryIgnoreCheck = EntrySettings::clientAppOn(QStringLiteral("CarryTradeIgnoreCheck"));

    // The default market is looked up in steps: its own setting, then the first name of the
    // client's exchange list, then the first of the profile's UserExchList, then HKFE. A list of "
    // X , Y" gives X. The result is never empty, which SelectPrincipalMarket relies on when it is
    // called without a market.
    FDefaultPrincipalMarket = EntrySettings::clientApp(QStringLiteral("defaultPrincipalMarket"));
    if (FDefaultPrincipalMarket.isEmpty()) {
        QString list = EntrySettings::clientApp(QStringLiteral("exchangelist"));
        if (list.isEmpty())
            list = TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                                   QStringLiteral("UserExchList"));
        FDefaultPrincipalMarket = list.section(u',', 0, 0).trimmed();
        if (FDefaultPrincipalMarket.isEmpty())
            FDefaultPrincipalMarket = QStringLiteral("HKFE");
    }
    // An empty current market makes the first SelectPrincipalMarket call take effect instead of
    // returning as unchanged.
    FPrincipalMarket.clear();
    FPrincipalMarkets = rt::splitCommaText(EntrySettings::clientApp(QStringLiteral("APrincipalMarketList")));
    // CFFE always belongs to the markets that use the CFFE principal box, whether or not the
    // setting lists it.
    if (!FPrincipalMarkets.contains(QStringLiteral("CFFE")))
        FPrincipalMarkets << QStringLiteral("CFFE");
    FT1Exchanges = rt::splitCommaText(EntrySettings::clientApp(QStringLiteral("T1ExchList")));
    // A blank entry would match a quote item whose exchange field is blank, and the T + 1 box
    // would then appear for it.
    FT1Exchanges.removeAll(QString());
    FHasT1Right = bookEntitled("OEAHFT");

    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    if (profile.Mode == 1) {
        const bool master = profile.GetIsMasterLogin();
        edtAccount->setEnabled(master);
        cbAccountFixed->setEnabled(master);
        // Remembered apart from the lock box, which stays unticked for such a login. ClearEntry
        // needs it to leave the preset account alone.
        FAccountLocked = !master;
    } else {
        FAccountLocked = false;
    }
    LoadBrokerLists();
    // Slot 10 of the global selection holds the account that AccountEditExit and DoCopyOrder
    // publish. It has to be read after the controls exist, because SetAccount looks at the lock
    // box and fills the name label.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));

    const bool openClose = bookEntitled("OEOpenC");
    cbbOpenCloseSelect->setVisible(openClose);
    cbbOpenCloseSelect->setEnabled(openClose);
    if (bookEntitled("OEPrin")) {
        cbbPrincipal->show();
        cbbPrincipalCFFE->show();
        // Leaves exactly one of the two principal boxes showing, the one that fits the market.
        SelectPrincipalMarket(FDefaultPrincipalMarket);
    } else {
        // Hidden boxes also drop out of the order: DoGetOtherInfo then leaves its origin as it is.
        for (QWidget* w : std::initializer_list<QWidget*>{cbbPrincipal, cbbPrincipalCFFE}) {
            w->hide();
            w->setEnabled(false);
        }
    }
    LoadBookTypes();
    // Follows the steps that decide which optional rows show, since the layout gives hidden rows
    // no space.
    ArrangeControls();
    InitializeFrame();
    FInitialized = true;
}

// FBookTypeKeys and the items of cmbType are parallel: the key at an index belongs to the caption
// at that index. Orders, copies and layouts work with the key, so both lists must be filled in
// step and in the same order.
void TKx2BookTradeEntryFrm::LoadBookTypes() {
    FBookTypeKeys.clear();
    cmbType->clear();
    const TResourceMan& texts = TResourceMan::GetInstance();
    const int language = TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language");
    if (texts.BookTypeAvailable()) {
        for (const QString& key : texts.BookTypes) {
            FBookTypeKeys << key;
            cmbType->addItem(texts.GetBookType(key, language));
        }
    } else {
        for (const auto& t : kBuiltInBookTypes) {
            FBookTypeKeys << QString::fromLatin1(t.key);
            cmbType->addItem(bookText(t.caption));
        }
    }
    cmbType->setCurrentIndex(cmbType->count() > 0 ? 0 : -1);
}

// Index 0 must be the no-broker choice in both boxes, because DoGetOtherInfo sends a broker only
// for an index above 0. A box left without items is hidden with its label and lock box.
void TKx2BookTradeEntryFrm::LoadBrokerLists() {
    cmbDestBroker->clear();
    cmbClearBRK->clear();
    if (TKx2ApplicationProfile::GetInstance().Mode == 0) {
        auto fill = [](QComboBox* box, const QString& list) {
            QStringList items = rt::splitCommaText(list);
            items.removeAll(QString());
            // Returning before "<NULL>" is added keeps the box empty, and an empty box is what
            // hides the row below.
            if (items.isEmpty())
                return;
            box->addItems(items);
            box->insertItem(0, QStringLiteral("<NULL>"));
            // Adding items to an empty box selects the first broker, and inserting "<NULL>" before
            // it moves that selection to index 1. Without this line a broker nobody chose would be
            // preselected and sent.
            box->setCurrentIndex(0);
        };
        fill(cmbDestBroker, TUserRiskManModel::GetOrderRouting());
        fill(cmbClearBRK, TUserRiskManModel::GetClearingBroker());
    } else if (orderITS* its = orderITS::GetInstance(); its && its->ZUBAttr().loaded) {
        // The order server's lists come led by "<NULL>" already.
        cmbDestBroker->addItems(its->ZUBAttr().firstList);
        cmbClearBRK->addItems(its->ZUBAttr().secondList);
        cmbDestBroker->setCurrentIndex(cmbDestBroker->count() ? 0 : -1);
        cmbClearBRK->setCurrentIndex(cmbClearBRK->count() ? 0 : -1);
    }
    // Comes after both ways of filling, since it looks for "<NULL>" at index 0.
    showNoBrokerChoice(cmbDestBroker);
    showNoBrokerChoice(cmbClearBRK);
    const bool dest = cmbDestBroker->count() > 0, clear = cmbClearBRK->count() > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{lDestBroker, cmbDestBroker, chkDestBroker})
        w->setVisible(dest);
    for (QWidget* w : std::initializer_list<QWidget*>{lblClearBRK, cmbClearBRK, chkClearBRK})
        w->setVisible(clear);
    if (FInitialized)
        ArrangeControls();
}

// Places the rows from top to bottom with a running top, so a hidden row closes up. Call it again
// whenever an optional row appears or goes. Before the controls exist it does nothing.
void TKx2BookTradeEntryFrm::ArrangeControls() {
    if (!pnlOrderInfo)
        return;
    // The entry column starts after the widest caption, so none is cut.
    const int labelLeft = 22;
    int labelWidth = 50;
    for (QLabel* l : {lblAccount, lblSymbol, lblPrice, lblQty, lType, lDestBroker, lblRef,
                      lblClearBRK, lbAHFT})
        labelWidth = std::max(labelWidth, l->fontMetrics().horizontalAdvance(l->text()) + 2);
    const int left = labelLeft + labelWidth + 6;
    // Keeps the entries within 211 of the ticket's 215 pixels. With captions 50 wide, left is 22 +
    // 50 + 6 = 78 and the entry gets the full 122. With captions 80 wide, left is 108 and the
    // entry shrinks to 103.
    const int entryWidth = std::min(kEntryWidth, 211 - left);
    int top = 6;
    // Centres the 16 pixel box and the 15 pixel label on the field, then moves top past the row
    // and a gap of 2. The first row starts at 6 with height 21, so its box sits at 8 and the next
    // item starts at 29.
    auto row = [&](TColorCheckBox* box, QLabel* label, QWidget* field, int height) {
        if (box)
            box->move(4, top + (height - 16) / 2);
        label->setGeometry(labelLeft, top + (height - 15) / 2, labelWidth, 15);
        field->setGeometry(left, top, entryWidth, height);
        top += height + 2;
    };
    row(cbAccountFixed, lblAccount, edtAccount, kRowHeight);
    lblAccountName->setGeometry(left, top, entryWidth + 4, 15);
    top += 17;
    row(cbSymbolFixed, lblSymbol, edtSymbol, kRowHeight);
    lblSymbolName->setGeometry(left, top, entryWidth + 4, 15);
    top += 17;
    row(cbPriceFixed, lblPrice, edtPrice, 32);
    row(cbQtyFixed, lblQty, edtQty, 32);
    top += 8;
    if (showing(cmbDestBroker))
        row(chkDestBroker, lDestBroker, cmbDestBroker, kRowHeight);
    row(cbTypeFixed, lType, cmbType, kRowHeight);
    chkAutoFill->setGeometry(left, top, entryWidth, 18);
    top += 20;
    row(chkRef, lblRef, edtRef, kRowHeight);
    if (showing(cmbClearBRK))
        row(chkClearBRK, lblClearBRK, cmbClearBRK, kRowHeight);
    if (showing(cbAHFT)) {
        lbAHFT->setGeometry(labelLeft, top + 3, labelWidth, 15);
        cbAHFT->setGeometry(left, top, 20, 20);
        top += kRowHeight + 2;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cbbOpenCloseSelect, cbbPrincipal,
                                                      cbbPrincipalCFFE})
        if (showing(w)) {
            w->setGeometry(left, top, entryWidth, kRowHeight);
            top += kRowHeight + 2;
        }
    pnlOrderInfo->setGeometry(0, 0, 215, top + 4);
    pnlBtn->setGeometry(0, top + 4, 215, 44);
    btnBuy->setGeometry(4, 4, 66, 36);
    btnSell->setGeometry(74, 4, 66, 36);
    btnClear->setGeometry(144, 4, 66, 36);
    // The button panel ends at top + 48, and 2 pixels remain below it. With no optional row top
    // ends at 228, so the minimum height is 278.
    setMinimumSize(215, top + 50);
}

// --- account, symbol, principal ---

void TKx2BookTradeEntryFrm::SetAccount(const QString& account) {
    if (cbAccountFixed->isChecked())
        return;
    edtAccount->setText(account);
    QString name;
    GetAccountName(account, name);
    lblAccountName->setText(name);
}

// Ends in SymbolEditExit, so a symbol set by code is subscribed and published like a typed one. A
// locked symbol stays.
void TKx2BookTradeEntryFrm::SetSymbol(const QString& symbol) {
    if (cbSymbolFixed->isChecked())
        return;
    edtSymbol->setSymbol(symbol.trimmed());
    SymbolEditExit();
}

// Runs when the field is left, and also when code has changed the account. An account that fails
// validation stays in the field but is not published, so other views do not follow it. The
// principal is applied in either case, as an unknown account has to release the CFFE box.
void TKx2BookTradeEntryFrm::AccountEditExit() {
    const QString text = edtAccount->text().trimmed();
    // SetAccount returns early for a locked field, so an empty one needs its name cleared here.
    if (text.isEmpty())
        lblAccountName->clear();
    SetAccount(text);
    if (!text.isEmpty() && edtAccount->ValidateAccountId()) {
        TGlobalSelection::GetInstance().setValue(10, text);
        if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
            TGlobalSelection::GetInstance().setValue(4001, text);
    }
    ApplyAccountPrincipal(text);
}

// The one place where the entered symbol takes effect. It keeps the subscription, the published
// symbol and the price field's rules in step. Text without a valid symbol ends the subscription
// and puts the lot size back to 1, so the last symbol's lot does not linger. It ignores the lock
// box, which lets ClearEntry, SetLayoutData and activation run it for a locked symbol.
void TKx2BookTradeEntryFrm::SymbolEditExit() {
    QString symbol;
    DoGetSymbol(symbol);
    if (!symbol.isEmpty()) {
        SubscribeSymbol(symbol);
        TGlobalSelection::GetInstance().setValue(0, symbol);
        edtPrice->Rules().Symbol = symbol;
    } else {
        UnSubscribeSymbol();
        edtPrice->Rules().Symbol.clear();
        edtQty->SetLotSize(1);
    }
    // Stands outside the branches, so an empty symbol is passed on to the filter too.
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        TGlobalSelection::GetInstance().setValue(4002, symbol);
}

// An empty market means the default. Choosing the current market again changes nothing, so a
// caller that wants the boxes reset must clear FPrincipalMarket first, as ClearEntry does.
void TKx2BookTradeEntryFrm::SelectPrincipalMarket(const QString& market) {
    const QString chosen = market.isEmpty() ? FDefaultPrincipalMarket : market;
    if (chosen == FPrincipalMarket)
        return;
    FPrincipalMarket = chosen;
    const bool cffe = FPrincipalMarkets.contains(chosen);
    cbbPrincipal->setVisible(!cffe);
    cbbPrincipal->setEnabled(!cffe);
    cbbPrincipalCFFE->setVisible(cffe);
    cbbPrincipalCFFE->setEnabled(cffe);
    cbbPrincipal->setCurrentIndex(cbbPrincipal->count() ? 0 : -1);
    cbbPrincipalCFFE->setCurrentIndex(cbbPrincipalCFFE->count() ? 0 : -1);
    // Must follow the reset to index 0, which would otherwise wipe out the value that the
    // account's customer type prescribes.
    ApplyAccountPrincipal(edtAccount->text().trimmed());
    if (FInitialized)
        ArrangeControls();
}

// Lets the account's customer type decide the CFFE principal. Type " s " is trimmed and raised to
// S, gives 1 and locks the box. An unknown account or another type gives 0 and leaves the choice
// to the user.
void TKx2BookTradeEntryFrm::ApplyAccountPrincipal(const QString& account) {
    if (!showing(cbbPrincipalCFFE))
        return;
    int value = 0;
    if (TAccountModel* model = TAccountModel::GetInstance())
        if (TAccount* a = model->GetAccount(account)) {
            const QString type = a->CustomerType.trimmed().toUpper();
            value = type == QLatin1String("S")   ? 1
                    : type == QLatin1String("A") ? 2
                    : type == QLatin1String("G") ? 3
                                                 : 0;
        }
    cbbPrincipalCFFE->SetValue(value);
    cbbPrincipalCFFE->setEnabled(value < 1);
}

// --- submitting ---

void TKx2BookTradeEntryFrm::btnBuyClick() {
    // DoSubmitOrder takes no side, so FSide has to be set before the call: 0 for buy, 1 for sell.
    FSide = 0;
    DoSubmitOrder();
}

void TKx2BookTradeEntryFrm::btnSellClick() {
    FSide = 1;
    DoSubmitOrder();
}

// Each failed check tells the user before it returns false: the account field complains itself,
// the open/close choice brings up a message.
bool TKx2BookTradeEntryFrm::DoOtherChecking() {
    // A booking names a client the session may trade for: an unknown account never goes out.
    if (!edtAccount->ValidateAccountId()) {
        edtAccount->complain();
        return false;
    }
    // A hidden selector means the user lacks the entitlement and could not correct the choice, so
    // it is not checked.
    if (showing(cbbOpenCloseSelect) && !cbbOpenCloseSelect->IsValidSelection()) {
        KX2ShowMessage(TErrorStr::getErrorString(20));
        return false;
    }
    return true;
}

// Adds what the base order does not know. Optional values are written only when they are showing
// and set; otherwise the order keeps what it came with. Existing extra attributes are loaded into
// a name and value list first, so they survive and new values are set by name.
void TKx2BookTradeEntryFrm::DoGetOtherInfo(TzubOrder& order) {
    order.exchange = QStringLiteral("ORVO");
    const int type = cmbType->currentIndex();
    rt::TStringList extra;
    extra.SetCommaText(order.extraAttrs.join(u','));
    auto setExtra = [&](const char* name, const QString& value) {
        extra.SetValue(QString::fromLatin1(name), value);
    };
    // Index 0 is the ordinary type and sends no BookType; -1, with nothing selected, is passed
    // over as well. With the built-in list, index 2 sends BookType=Carry, and the extra flag is
    // added when CarryTradeIgnoreCheck is on.
    if (type > 0 && type < FBookTypeKeys.size()) {
        const QString key = FBookTypeKeys.at(type);
        setExtra("BookType", key);
        if (FCarryIgnoreCheck && key.compare(QLatin1String("Carry"), Qt::CaseInsensitive) == 0)
            order.flags2 |= 0x20000;
    }
    if (chkAutoFill->isChecked())
        order.flags3 |= 0x100;
    // Index 0 is the translated no-broker text, which must not go out. The other items show the
    // broker's own name, so currentText can be sent as it stands.
    if (cmbDestBroker->count() > 0 && showing(cmbDestBroker) && cmbDestBroker->currentIndex() > 0)
        setExtra("BRK", cmbDestBroker->currentText());
    if (showing(cmbClearBRK) && cmbClearBRK->currentIndex() > 0)
        setExtra("CBRK", cmbClearBRK->currentText());
    if (FSymbolItem && FSymbolItem->state == 1) {
        const QString exchange = FSymbolItem->getValue(20).trimmed();
        if (!exchange.isEmpty())
            setExtra("Exch", exchange);
    }
    // The attributes were loaded into extra above, so the list is rebuilt from it rather than
    // appended to, which would repeat them.
    order.extraAttrs.clear();
    for (const QString& item : extra.toStringList())
        if (!item.isEmpty())
            order.extraAttrs << item;
    const QString ref = edtRef->text().trimmed();
    // Escaped as in GetLayoutData, since the reference is free text.
    if (!ref.isEmpty())
        order.userRef = EscapeFieldText(ref);
    if (showing(cbbOpenCloseSelect) && cbbOpenCloseSelect->Value() > 0)
        order.openClose = cbbOpenCloseSelect->Value();
    // SelectPrincipalMarket leaves one box showing at most, so the order of the two tests does not
    // matter. A value of 0 leaves the order's origin alone.
    int principal = 0;
    if (showing(cbbPrincipal))
        principal = cbbPrincipal->Value();
    else if (showing(cbbPrincipalCFFE))
        principal = cbbPrincipalCFFE->Value();
    if (principal != 0)
        order.origin = principal;
    order.setGateway(QStringLiteral("ORVO"));
    order.flags2 |= 0x40000000;
    // The same bit that DoCopyOrder reads to tick the box again. The box must be showing, so a
    // tick cannot count for an exchange without T + 1.
    if (showing(cbAHFT) && cbAHFT->isChecked())
        order.flags2 |= 0x200;
}

void TKx2BookTradeEntryFrm::DoSaveAccountAfterSubmit() {
    edtAccount->SaveAccountId();
}

void TKx2BookTradeEntryFrm::DoGetAccount(QString& account) {
    account = edtAccount->text().trimmed();
}

// Gives the symbol as GetValidSymbol accepts it, not the raw text, and an empty string when
// nothing valid is entered. Callers test for that empty result.
void TKx2BookTradeEntryFrm::DoGetSymbol(QString& symbol) {
    QString valid;
    GetValidSymbol(edtSymbol->currentText().trimmed(), valid);
    symbol = valid.trimmed();
}

int TKx2BookTradeEntryFrm::DoGetQty() {
    return edtQty->Value();
}

double TKx2BookTradeEntryFrm::DoGetPrice() {
    return edtPrice->GetValue();
}

// --- what the base reports ---

void TKx2BookTradeEntryFrm::DoUpdateLotSize(int lotSize) {
    edtQty->SetLotSize(lotSize);
}

void TKx2BookTradeEntryFrm::DoUpdateMaxQty(int maxLots) {
    edtQty->SetMaxValue(maxLots);
}

void TKx2BookTradeEntryFrm::DoUpdateSymbolName(const QString& name) {
    lblSymbolName->setText(name);
}

void TKx2BookTradeEntryFrm::DoUpdateSpreadTable(TSpreadTable* table) {
    edtPrice->SetSpread(table);
}

// The bond members are read after the base has handled the item. Denominators 0 and -1 both mean
// there is no fraction format: 32 gives the price field a bond format in 32nds, while -1 gives a
// plain price with Denominator 0.
void TKx2BookTradeEntryFrm::DoUpdatePrice(TsubItem* item) {
    TKx2OrderEntryBaseFrm::DoUpdatePrice(item);
    TPriceEntryRules& rules = edtPrice->Rules();
    const bool fraction = FIsBondPrice && FBondDenominator != 0 && FBondDenominator != -1;
    rules.isBondFormatPrice = fraction;
    rules.Denominator = fraction ? FBondDenominator : 0;
}

void TKx2BookTradeEntryFrm::DoUpdateOpenCloseSel(const QString& exchange) {
    if (showing(cbbOpenCloseSelect))
        cbbOpenCloseSelect->SetExchange(exchange);
}

// A report for another account is ignored, since it would put a foreign name under the account
// entered here.
void TKx2BookTradeEntryFrm::DoUpdateAccount(const QString& accountId) {
    if (accountId == edtAccount->text().trimmed() && !cbAccountFixed->isChecked()) {
        QString name;
        GetAccountName(accountId, name);
        lblAccountName->setText(name);
    }
}

// Shows the T + 1 row when the item's exchange, field 20, is in the configured list. Users without
// the entitlement do not get past the first test, so the row stays hidden for them.
void TKx2BookTradeEntryFrm::DoUpdateOther(TsubItem* item) {
    if (!item || !FHasT1Right)
        return;
    const bool t1 = FT1Exchanges.contains(item->getValue(20).trimmed());
    // Quote items can come often; the layout is redone only when the row really appears or goes.
    if (t1 == showing(cbAHFT))
        return;
    // Unticked before it is hidden, so that the box does not come back ticked for a later symbol.
    if (!t1)
        cbAHFT->setChecked(false);
    cbAHFT->setVisible(t1);
    lbAHFT->setVisible(t1);
    ArrangeControls();
}

void TKx2BookTradeEntryFrm::DoAfterUnSubscribeSymbol() {
    lblSymbolName->clear();
}

// --- copy, parameters, clear ---

void TKx2BookTradeEntryFrm::selectKey(const QString& key) {
    const int at = int(FBookTypeKeys.indexOf(key));
    if (at >= 0 && at < cmbType->count())
        cmbType->setCurrentIndex(at);
}

// Takes over the parts of an order whose fields are not locked. Zero prices and quantities and
// empty texts are passed over, so what is already entered stays.
void TKx2BookTradeEntryFrm::DoCopyOrder(TzubOrder* order) {
    if (!order)
        return;
    const QString symbol = order->symbol.trimmed();
    // With the symbol locked, an order for another symbol is refused as a whole. Copying the rest
    // would leave that order's price and quantity beside the locked symbol.
    if (cbSymbolFixed->isChecked() && !symbol.isEmpty() &&
        symbol != edtSymbol->currentText().trimmed())
        return;
    // Comes first, because the new symbol brings its own subscription, lot size and price rules
    // for the values that follow.
    if (!symbol.isEmpty())
        SetSymbol(symbol);
    if (order->price != 0 && !cbPriceFixed->isChecked())
        edtPrice->SetValue(order->price);
    // The cap keeps the conversion within a 32-bit int, whose largest value is 2147483647. A
    // quantity of 150.9 becomes 150 and 3000000000 becomes 2100000000.
    if (order->qty != 0 && !cbQtyFixed->isChecked())
        edtQty->SetValue(int(std::trunc(std::min<double>(order->qty, 2100000000.0))));
    const QString account = order->account.trimmed();
    if (!account.isEmpty()) {
        TGlobalSelection::GetInstance().setValue(10, account);
        if (account != edtAccount->text().trimmed())
            SetAccount(account);
    }
    if (!order->extraAttrs.isEmpty()) {
        const QString type = order->ExtraAttr(QStringLiteral("BookType"));
        if (!cbTypeFixed->isChecked() && !type.isEmpty())
            selectKey(type);
        // Leaves a locked or hidden box alone, and does the same for a broker that is not in the
        // list.
        auto pick = [](QComboBox* box, TColorCheckBox* fixed, const QString& value) {
            if (fixed->isChecked() || value.isEmpty() || box->isHidden())
                return;
            const int at = box->findText(value);
            if (at >= 0)
                box->setCurrentIndex(at);
        };
        pick(cmbDestBroker, chkDestBroker, order->ExtraAttr(QStringLiteral("BRK")));
        pick(cmbClearBRK, chkClearBRK, order->ExtraAttr(QStringLiteral("CBRK")));
    }
    if ((order->flags2 & 0x200) && showing(cbAHFT))
        cbAHFT->setChecked(true);
    if (canFocus(edtQty->Edit()))
        edtQty->EditSetFocus();
}

// Reads the first parameter as comma text, such as Account=1001,Symbol=ABC,Type=Carry. SetAccount
// and SetSymbol check their own locks, the type's lock is checked here. An empty Account or Symbol
// value blanks its field unless that is locked.
void TKx2BookTradeEntryFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    rt::TStringList values;
    values.SetCommaText(params.first());
    SetAccount(values.Values(QStringLiteral("Account")).trimmed());
    SetSymbol(values.Values(QStringLiteral("Symbol")));
    if (!cbTypeFixed->isChecked())
        selectKey(values.Values(QStringLiteral("Type")));
}

// Empties the fields that are not locked, ends the subscription when the symbol goes, and puts the
// lists back to their first item.
void TKx2BookTradeEntryFrm::ClearEntry() {
    if (!cbSymbolFixed->isChecked()) {
        edtSymbol->setSymbol(QString());
        edtPrice->Rules().Symbol.clear();
        lblSymbolName->clear();
        UnSubscribeSymbol();
    }
    // A login without master rights has its account field disabled while the lock box is unticked,
    // so the box alone would let the preset account be cleared.
    if (!cbAccountFixed->isChecked() && !FAccountLocked) {
        edtAccount->clear();
        lblAccountName->clear();
        AccountEditExit();
    }
    if (!cbPriceFixed->isChecked())
        edtPrice->SetValue(0);
    if (!cbQtyFixed->isChecked())
        edtQty->SetValue(0);
    if (!cbTypeFixed->isChecked() && cmbType->count() > 0)
        cmbType->setCurrentIndex(0);
    if (!chkRef->isChecked())
        edtRef->clear();
    if (!chkDestBroker->isChecked() && showing(cmbDestBroker))
        cmbDestBroker->setCurrentIndex(0);
    if (!chkClearBRK->isChecked() && showing(cmbClearBRK))
        cmbClearBRK->setCurrentIndex(0);
    if (showing(cbbOpenCloseSelect)) {
        cbbOpenCloseSelect->SetExchange(QString());
        if (cbbOpenCloseSelect->count() > 0)
            cbbOpenCloseSelect->setCurrentIndex(0);
    }
    // A locked symbol is still there, so it is put through its steps again after the open/close
    // selector has lost its exchange above.
    if (!edtSymbol->currentText().trimmed().isEmpty())
        SymbolEditExit();
    // An enabled box holds the user's own choice and is reset. A CFFE box locked by the account's
    // type keeps its value. Clearing the market first is needed, or selecting the default again
    // would return as unchanged.
    if ((showing(cbbPrincipal) && cbbPrincipal->isEnabled()) ||
        (showing(cbbPrincipalCFFE) && cbbPrincipalCFFE->isEnabled())) {
        FPrincipalMarket.clear();
        if (edtSymbol->currentText().trimmed().isEmpty())
            SelectPrincipalMarket(FDefaultPrincipalMarket);
    }
    // Noted before hiding, because the rows need a new layout only if this one took up space. A
    // later DoUpdateOther shows it again if the symbol still calls for it.
    const bool t1Shown = showing(cbAHFT);
    lbAHFT->hide();
    cbAHFT->hide();
    cbAHFT->setChecked(false);
    if (t1Shown)
        ArrangeControls();
    chkAutoFill->setChecked(false);
}

// --- keys ---

void TKx2BookTradeEntryFrm::QtyThousand() {
    if (!FQtyThousandPeriod)
        return;
    const qint64 qty = edtQty->Value();
    const qint64 max = edtQty->Rules().MaxValue;
    // Without a maximum the bound is that of a 32-bit int: 2147483 * 1000 still fits, 2147484 *
    // 1000 does not. With a maximum of 50500 the whole division gives 50, so 50 becomes 50000 and
    // 51 is left alone.
    if ((max == 0 && qty <= 2147483) || (max != 0 && max / 1000 >= qty)) {
        edtQty->SetValue(int(qty * 1000));
        edtQty->SetSelStart(int(edtQty->Text().size()));
    }
}

// Fills in the largest quantity that the account's buying power allows. Without a valid symbol, a
// quote item, a known account, a price or a lot size the result stays 0 and is written all the
// same, so an old quantity is not mistaken for the maximum.
void TKx2BookTradeEntryFrm::KeyMaxQty() {
    if (!canFocus(edtQty->Edit()))
        return;
    int result = 0;
    QString symbol;
    DoGetSymbol(symbol);
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model ? model->GetAccount(edtAccount->text().trimmed()) : nullptr;
    if (!symbol.isEmpty() && FSymbolItem && FSymbolItem->state != 0 && account) {
        // An entered price comes first. A price within 0.000001 of zero counts as not entered, and
        // field 3 of the quote item is tried in its place.
        double price = edtPrice->GetValue();
        if (std::fabs(price) < 1e-6)
            rt::TryStrToFloat(FSymbolItem->getValue(3).trimmed(), price);
        int lot = 0;
        rt::TryStrToInt(FSymbolItem->getValue(24).trimmed(), lot);
        const double power =
            OrderEntryShared::BuyingPower(*account, FSymbolItem->getValue(23).trimmed(), 1.0);
        if (power >= 1e-6 && std::fabs(price) >= 1e-6 && lot != 0)
            result = int(std::min<double>(OrderEntryShared::MaxBuyQuantity(power, price, lot, 1e-6),
                                          2100000000.0));
    }
    edtQty->SetValue(result);
}

// Handles the keypad period in the quantity and the move by Tab and Enter. Returning true ends the
// key here; the rest goes to the base. Shift+Tab comes from Qt as Key_Backtab, so it is not
// handled by this code.
bool TKx2BookTradeEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edtQty->Edit() && key->key() == Qt::Key_Period &&
            (key->modifiers() & Qt::KeypadModifier)) {
            QtyThousand();
            // Keeps the period out of the text, and keeps the same key press from reaching
            // OnKeyDown and multiplying a second time.
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter) {
            QObject* field = watched;
            if (edtSymbol->lineEdit() && watched == edtSymbol->lineEdit())
                field = edtSymbol;
            // An account of a single "." is left to the base, which gets the key before any focus
            // move here.
            if (field == edtAccount && edtAccount->text() == QLatin1String("."))
                return TKx2OrderEntryBaseFrm::eventFilter(watched, event);
            if (field == edtSymbol && edtSymbol->currentText().trimmed().isEmpty()) {
                UnSubscribeSymbol();
                // Swallowing the key holds the focus in the empty symbol field.
                return true;
            }
            const QList<QWidget*> cycle = focusCycle();
            const int at = int(cycle.indexOf(qobject_cast<QWidget*>(field)));
            if (at >= 0) {
                // The symbol takes effect before the focus moves, so the next field is entered
                // with the new subscription and rules in place.
                if (field == edtSymbol)
                    SymbolEditExit();
                for (int step = 1; step <= cycle.size(); ++step) {
                    // The remainder wraps the 14 members round: from Clear at index 13 the first
                    // step gives 14 % 14 = 0, the account. With the price locked, the symbol leads
                    // to the quantity. The last step reaches the field itself, so the loop ends
                    // even if nothing else can take the focus.
                    QWidget* next = cycle.at((at + step) % cycle.size());
                    if (canFocus(next)) {
                        next->setFocus();
                        return true;
                    }
                }
            }
        }
    }
    return TKx2OrderEntryBaseFrm::eventFilter(watched, event);
}

// --- layout data ---

QByteArray TKx2BookTradeEntryFrm::GetLayoutData() {
    QStringList pairs;
    auto pair = [&](const char* name, const QString& value) {
        pairs << QString::fromLatin1(name) + u'=' + value;
    };
    if (cbAccountFixed->isChecked()) {
        pair("Account", edtAccount->text());
        pair("FixAccount", QStringLiteral("y"));
    }
    if (cbSymbolFixed->isChecked()) {
        pair("Symbol", edtSymbol->currentText());
        pair("FixSymbol", QStringLiteral("y"));
    }
    if (cbPriceFixed->isChecked()) {
        pair("Price", QString::asprintf("%f", edtPrice->GetValue()));
        pair("FixPrice", QStringLiteral("y"));
    }
    if (cbQtyFixed->isChecked()) {
        pair("Qty", QString::number(edtQty->Value()));
        pair("FixQty", QStringLiteral("y"));
    }
    if (cbTypeFixed->isChecked() && cmbType->currentIndex() >= 0 &&
        cmbType->currentIndex() < FBookTypeKeys.size()) {
        // The key is stored, not the caption, so the type is found again in another language.
        pair("Type", FBookTypeKeys.at(cmbType->currentIndex()));
        pair("FixType", QStringLiteral("Y"));
    }
    // The reference box is ticked from the start, so an empty reference is not worth storing.
    if (chkRef->isChecked() && !edtRef->text().trimmed().isEmpty()) {
        pair("Ref", EscapeFieldText(edtRef->text().trimmed()));
        pair("FixRef", QStringLiteral("y"));
    }
    if (chkDestBroker->isChecked()) {
        pair("DBRK", brokerLayoutText(cmbDestBroker));
        pair("FixDBRK", QStringLiteral("y"));
    }
    if (chkClearBRK->isChecked()) {
        pair("CBRK", brokerLayoutText(cmbClearBRK));
        pair("FixCBRK", QStringLiteral("y"));
    }
    if (pairs.isEmpty())
        return {};
    return GetBytes(rt::joinCommaText(pairs));
}

// Restores what GetLayoutData wrote. The account's value must be set before its box is ticked,
// because SetAccount refuses a locked field. The other values are set directly on their controls.
void TKx2BookTradeEntryFrm::SetLayoutData(const QByteArray& data) {
    TKx2OrderEntryBaseFrm::SetLayoutData(data);
    const QMap<QString, QString> values = OrderEntryShared::LayoutValues(data);
    if (values.isEmpty())
        return;
    auto yes = [&](const char* name) {
        return values.value(QString::fromLatin1(name)).startsWith(u'y', Qt::CaseInsensitive);
    };
    auto value = [&](const char* name) { return values.value(QString::fromLatin1(name)); };
    bool accountValid = true;
    if (edtAccount->isEnabled() && !value("Account").isEmpty()) {
        TAccountModel* model = TAccountModel::GetInstance();
        // An account the model does not know is neither filled in nor locked, so the ticket is not
        // tied to an account that cannot book.
        accountValid = model && model->GetAccount(value("Account").trimmed()) != nullptr;
        if (accountValid) {
            SetAccount(value("Account").trimmed());
            AccountEditExit();
        }
    }
    if (yes("FixAccount") && cbAccountFixed->isVisible() && cbAccountFixed->isEnabled() &&
        accountValid)
        cbAccountFixed->setChecked(true);
    if (!value("Symbol").isEmpty())
        edtSymbol->setSymbol(value("Symbol"));
    if (yes("FixSymbol"))
        cbSymbolFixed->setChecked(true);
    // Runs even when no symbol is stored, and so brings the subscription and rules into line with
    // whatever the field now holds.
    SymbolEditExit();
    if (!value("Price").isEmpty()) {
        double price = 0;
        // Text that is no number, or one that parses to infinity or NaN, becomes 0 and does not
        // reach the price field.
        if (!rt::TryStrToFloat(value("Price").trimmed(), price) || !std::isfinite(price))
            price = 0;
        edtPrice->SetValue(price);
    }
    if (yes("FixPrice"))
        cbPriceFixed->setChecked(true);
    if (!value("Qty").isEmpty()) {
        int qty = 0;
        if (!rt::TryStrToInt(value("Qty").trimmed(), qty))
            qty = 0;
        edtQty->SetValue(qty);
    }
    if (yes("FixQty"))
        cbQtyFixed->setChecked(true);
    if (yes("FixType"))
        cbTypeFixed->setChecked(true);
    if (!value("Type").isEmpty())
        selectKey(value("Type"));
    if (!value("Ref").isEmpty())
        edtRef->setText(UnescapeFieldText(value("Ref")));
    if (yes("FixRef"))
        chkRef->setChecked(true);
    auto pick = [](QComboBox* box, const QString& text) {
        // The item data is tried first, as it finds "<NULL>" whatever language the choice is shown
        // in. Ordinary brokers have no data and are found by their text.
        int at = text.isEmpty() ? -1 : box->findData(text);
        if (at < 0 && !text.isEmpty())
            at = box->findText(text);
        if (at >= 0)
            box->setCurrentIndex(at);
    };
    pick(cmbDestBroker, value("DBRK"));
    pick(cmbClearBRK, value("CBRK"));
    if (yes("FixDBRK"))
        chkDestBroker->setChecked(true);
    if (yes("FixCBRK"))
        chkClearBRK->setChecked(true);
}

// --- colours ---

void TKx2BookTradeEntryFrm::DoUpdateColor() {
    if (!pnlOrderInfo)
        return;
    const QString scheme = OrderEntryShared::SchemeName();
    OrderEntryShared::KeepControlsReadable(*this, scheme);
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    OrderEntryShared::PaintLabels({lblAccount, lblAccountName, lblSymbol, lblSymbolName, lblPrice,
                                   lblQty, lType, lDestBroker, lblRef, lblClearBRK, lbAHFT},
                                  c);
    OrderEntryShared::PaintEntries({edtAccount, edtSymbol, edtPrice, edtQty, edtRef}, c,
                                   c.entryBack);
    OrderEntryShared::PaintEntries({cmbType, cmbDestBroker, cmbClearBRK}, c, c.entryBack);
    // The composite fields take their colours themselves.
    EntrySettings::setBackground(edtAccount, c.entryBack);
    edtSymbol->SetColor(c.entryBack);
    edtPrice->SetColor(c.entryBack);
    EntrySettings::setBackground(edtQty->Edit(), c.entryBack);
    OrderEntryShared::PaintCheckBoxes({chkAutoFill, cbAHFT, cbAccountFixed, cbSymbolFixed,
                                       cbPriceFixed, cbQtyFixed, cbTypeFixed, chkRef, chkDestBroker,
                                       chkClearBRK},
                                      c);
    OrderEntryShared::PaintButtons({btnClear}, c.buttonFont, c.buttonBack);
    OrderEntryShared::PaintSideButtons(
        btnBuy, btnSell, scheme, OrderEntryShared::SchemeColour(scheme, "coBuyColorFground", rt::clBlue),
        OrderEntryShared::SchemeColour(scheme, "coSellColorFground", rt::clRed), c, nullptr);
    // Comes last, since the Auto Fill box was just painted with the other check boxes and has to
    // take the ticket's ground.
    PaintGround(FHasActiveBg ? FActiveBg : FFEColor);
}

// The ticket's ground, and that of the one check box with a caption, which paints its own and
// would stand light on a dark scheme.
void TKx2BookTradeEntryFrm::PaintGround(rt::TColor back) {
    applyWindowColor(this, back);
    chkAutoFill->SetColor(back);
}

// Needs the controls, so InitEntry must have run. Putting the symbol through its steps again makes
// the global selection follow the ticket the user is now working in.
void TKx2BookTradeEntryFrm::ProcessActivateEvent(QObject* sender) {
    TKx2OrderEntryBaseFrm::ProcessActivateEvent(sender);
    PaintGround(FHasActiveBg ? FActiveBg : FFEColor);
    SymbolEditExit();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        TGlobalSelection::GetInstance().setValue(4001, edtAccount->text().trimmed());
}

// The ground is chosen in order: the active colour if DisableEntryInacColor is on, else the
// configured inactive colour, else the base's FFormInactive.
void TKx2BookTradeEntryFrm::ProcessDeactivateEvent(QObject* sender) {
    TKx2OrderEntryBaseFrm::ProcessDeactivateEvent(sender);
    rt::TColor back = FFormInactive;
    if (FKeepActiveColor)
        back = FHasActiveBg ? FActiveBg : FFEColor;
    else if (FHasInactiveBg)
        back = FInactiveBg;
    PaintGround(back);
}
