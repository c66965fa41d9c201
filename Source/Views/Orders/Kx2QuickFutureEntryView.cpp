/*
 * Puts up a compact futures ticket whose four buttons each send an order at a price worked out
 * from the live quote plus or minus a number of ticks. Clone makes a working ticket from the
 * registered prototype, and InitializeFrame builds the controls before the remaining methods use
 * them. A button or hot key goes through place, which stores the action in FAction and submits;
 * the DoGet methods then answer from that one number. Quotes, spread table and tick fields all
 * feed PriceOf, which supplies both the order price and the button captions. Symbol and account
 * are exchanged with other frames through numbered TGlobalSelection channels, and a ticked lock
 * box keeps the ticket's own value.
 */
#include "Kx2QuickFutureEntryView.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "KX2OrderTypesComboBox.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "OrderEntryShared.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "SpreadTable.h"
#include "SymbolHistoryEdit.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "eButton.h"
#include "rtAction.h"
#include "rtShortCut.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubOrder.h"
#include "zubFormat.h"

#include <QKeyEvent>
#include <QLabel>

#include <cmath>

using Fennick::TColorCheckBox;
using Fennick::TColorGroupBox;
using Fennick::TeButton;

namespace {

// Registration happens in the constructor of a namespace-scope object, so it runs during static
// initialisation. Only the factory lambda is stored at that point; no widget is created until it
// is called.
struct RegisterQuickFutureEntry {
    RegisterQuickFutureEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2QuickFutureEntryFrm); });
    }
} registerQuickFutureEntry;

QString qfText(const char* text) {
    return MarketViewSupport::caption(text);
}

QLabel* qfLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

TeButton* qfButton(QWidget* parent, const char* name, const QString& text, QRect at) {
    auto* b = new TeButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setGeometry(at);
    return b;
}

// The boxes refuse focus, so Tab and Enter travel between entry fields without stopping on them.
TColorCheckBox* qfCheck(QWidget* parent, const char* name, QRect at) {
    auto* c = new TColorCheckBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(at);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

// Accepts null, which counts as not focusable, so callers can pass a field's inner editor without
// testing it first.
bool qfCanFocus(const QWidget* w) {
    return w && w->isEnabled() && OrderEntryShared::Shown(w) && w->focusPolicy() != Qt::NoFocus;
}

// Gives the first x past the widget, one more than QRect::right() would: x 3 and width 50 give 53.
// The layout code adds its gaps to this value.
int right(const QWidget* w) {
    return w->x() + w->width();
}

}  // namespace

// The height is the sum of the three panels that InitUI stacks: 97 + 126 + 122 = 345. No control
// exists yet after construction, which is why many methods test a pointer before they work.
TKx2QuickFutureEntryFrm::TKx2QuickFutureEntryFrm(QWidget* owner) : TKx2OrderEntryBaseFrm(owner) {
    setObjectName(QStringLiteral("Kx2QuickFutureEntryFrm"));
    resize(329, 345);
}

TKx2QuickFutureEntryFrm::~TKx2QuickFutureEntryFrm() {
    // The child widgets are destroyed later, by the QWidget destructor, when this class's members
    // are already gone. The filter sits on nested line editors too, so the search has to be the
    // recursive one.
    for (QObject* child : findChildren<QObject*>())
        child->removeEventFilter(this);
    // Closing the window moves the focus out of a field still in it: its exit must not run
    // on the ticket being taken apart.
    if (edtSymbol)
        edtSymbol->OnExit = nullptr;
    if (edtAcct)
        edtAcct->OnExit = nullptr;
    for (TPriceEntryEditM* e : {edtHitTk, edtJoinTk})
        if (e)
            e->OnExit = nullptr;
    // The handle taken in Clone belongs to a listener whose callback calls into this ticket.
    FEntrySymbolHandle.reset();
    // The button comes from the factory and its click handler captures this ticket, so the handler
    // is cleared before the ticket goes.
    if (FShowHideBtn)
        FShowHideBtn->OnClick = nullptr;
    UnRegistserCallBack();
}

// ---- frame operations ------------------------------------------------------------------

QList<TZubButton*> TKx2QuickFutureEntryFrm::GetZubButton() {
    // The show/hide button is made on the first call for a working ticket and reused afterwards.
    // Each call also sets its Status again from the panel, so a caller that wants another Status
    // must assign it after this call, as SetLayoutData does.
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    // The prototype only stands for the frame in menus and cloning, so it takes no button of its
    // own from the factory.
    if (FPrototype)
        return buttons;
    if (!FShowHideBtn && (FShowHideBtn = TZubBtnFactory::GetInstanse().GetButton(1))) {
        // OnZubButtonClick recognises the button by this number and ignores others.
        FShowHideBtn->ButtonID = 3;
        FShowHideBtn->Hint = qfText("Show");
        FShowHideBtn->OnClick = [this](TZubButton* b) { OnZubButtonClick(b); };
    }
    if (FShowHideBtn) {
        FShowHideBtn->Status = pnlJoin && !pnlJoin->isHidden() ? 1 : 0;
        buttons << FShowHideBtn;
    }
    return buttons;
}

int TKx2QuickFutureEntryFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 1 : 0;
}

// The item index belongs with the group index above: the pair is 1 and 7 in the new category
// style, 0 and 21 otherwise. Change both together.
int TKx2QuickFutureEntryFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 7 : 21;
}

QString TKx2QuickFutureEntryFrm::GetMenuCaption() const {
    return qfText(MarketViewSupport::newCategoryStyle() ? "Flash Trade(Futures)"
                                                        : "Quick Enter Futures");
}

// Without a session the entitlement can't be tested, and the frame is reported as not visible.
bool TKx2QuickFutureEntryFrm::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

// The order matters. FPrototype is cleared first because the button and layout methods do nearly
// nothing for a prototype. The listener comes last because UpdateAutoSymbol uses controls that
// InitializeFrame creates.
TFrameKx2Base* TKx2QuickFutureEntryFrm::Clone() {
    auto* ticket = new TKx2QuickFutureEntryFrm;
    ticket->FPrototype = false;
    ticket->InitializeFrame();
    ticket->FEntrySymbolHandle = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("4006"), [ticket](TObjectRef, TObjectRef) { ticket->UpdateAutoSymbol(); },
        ticket);
    return ticket;
}

void TKx2QuickFutureEntryFrm::ProcessActivateEvent(QObject* sender) {
    TKx2OrderEntryBaseFrm::ProcessActivateEvent(sender);
    applyWindowColor(this, FFEColor);
    // Activation runs the same path as leaving the symbol field, so this ticket's symbol is
    // announced again to the other frames. An unchanged, live subscription is kept.
    SymbolEditExit();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        TGlobalSelection::GetInstance().setValue(4001, edtAcct->text().trimmed());
    // Marks this ticket as the last one activated; DoCopyOrder compares itself with this pointer.
    TGlobalSelection::GetInstance().SetPointerValue(10000, this);
}

void TKx2QuickFutureEntryFrm::ProcessDeactivateEvent(QObject* sender) {
    TKx2OrderEntryBaseFrm::ProcessDeactivateEvent(sender);
    // With FInacColorOff set, the ticket keeps its active colour even when it loses activation.
    applyWindowColor(this, FInacColorOff ? FFEColor : FFormInactive);
}

void TKx2QuickFutureEntryFrm::ProcessExecuteShortcut(int actionId) {
    TKx2OrderEntryBaseFrm::ProcessExecuteShortcut(actionId);
    if (!edtQty)
        return;
    // Switches both order types together. If neither is FAK, both become FAK; if at least one is,
    // both become DayOrder. So FOK with DayOrder gives FAK twice, and FAK with FOK gives DayOrder
    // twice.
    if (actionId == 814) {
        QString hit, join;
        cbxHitOrdType->GetOrderType(hit);
        cbxJoinOrdType->GetOrderType(join);
        const QString to = hit != QLatin1String("FAK") && join != QLatin1String("FAK")
                               ? QStringLiteral("FAK")
                               : QStringLiteral("DayOrder");
        cbxHitOrdType->SetOrderType(to);
        cbxJoinOrdType->SetOrderType(to);
    } else if (actionId == 816) {
        // The join field is the fallback, used when the hit field can't take the focus.
        if (qfCanFocus(edtHitTk->Edit()))
            edtHitTk->SetFocus();
        else if (qfCanFocus(edtJoinTk->Edit()))
            edtJoinTk->SetFocus();
    } else if (actionId == 817) {
        if (qfCanFocus(edtQty->Edit()))
            edtQty->Edit()->setFocus();
    }
}

// ---- building --------------------------------------------------------------------------

void TKx2QuickFutureEntryFrm::InitUI() {
    // The first panel doubles as the sign that the controls are built, so a second call changes
    // nothing.
    if (pnlTop)
        return;
    // The captions are measured in the bold font they are drawn in.
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setGeometry(0, 0, 329, 97);
    pnlHit = new QFrame(this);
    pnlHit->setObjectName(QStringLiteral("pnlHit"));
    pnlHit->setGeometry(0, 97, 329, 126);
    pnlJoin = new QFrame(this);
    pnlJoin->setObjectName(QStringLiteral("pnlJoin"));
    pnlJoin->setGeometry(0, 223, 329, 122);
    // The join panel starts closed. Other methods ask isHidden() rather than isVisible(), because
    // isHidden() reports this explicit state even while the window itself is not on screen.
    pnlJoin->hide();

    lblSymbol = qfLabel(pnlTop, "lblSymbol", qfText("Symbol"), 3, 4);
    lblAcct = qfLabel(pnlTop, "lblAcct", qfText("Account"), 170, 4);
    lblQty = qfLabel(pnlTop, "lblQty", qfText("Qty"), 3, 71);
    lblHotKey = qfLabel(pnlTop, "lblHotKey", qfText("Hot Key"), 167, 71);
    lblSymbolName = qfLabel(pnlTop, "lblSymbolName", {}, 3, 26);
    lblSymbolName->setWordWrap(true);
    lblSymbolName->resize(153, 34);
    lblAcctName = qfLabel(pnlTop, "lblAcctName", {}, 170, 26);
    lblAcctName->setWordWrap(true);
    lblAcctName->resize(150, 34);

    edtSymbol = new TSymbolHistoryEdit(pnlTop);
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    // The top row is chained from measured caption widths, since translated captions differ in
    // length. A 50 pixel symbol caption puts the edit at 3 + 50 + 3 = 56, its end at 126 and the
    // lock box at 128 to 145, so the account caption stays at 170. A 90 pixel caption moves the
    // lock box's end to 185 and the account caption to 188.
    edtSymbol->setGeometry(right(lblSymbol) + 3, 1, 70, 21);
    chkSymbol = qfCheck(pnlTop, "chkSymbol", {right(edtSymbol) + 2, 3, 17, 17});
    lblAcct->move(std::max(lblAcct->x(), right(chkSymbol) + 3), lblAcct->y());
    edtAcct = new TAccountEdit(pnlTop);
    edtAcct->setObjectName(QStringLiteral("edtAcct"));
    edtAcct->setGeometry(right(lblAcct) + 3, 1, 90, 21);
    // Caps the account field at x 305 so its lock box still fits: it starts at 307 and ends at
    // 325, inside the 329 wide panel.
    if (right(edtAcct) > 305)
        edtAcct->resize(305 - edtAcct->x(), 21);
    chkAcct = qfCheck(pnlTop, "chkAcct", {right(edtAcct) + 2, 3, 18, 17});
    lblAcctName->move(lblAcct->x(), lblSymbolName->y());
    edtQty = new TQuantityEditM(pnlTop);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    edtQty->setGeometry(edtSymbol->x(), lblQty->y() - 10, 90, 28);
    // These are starting values; DoUpdateLotSize and DoUpdateMaxQty replace the lot size and the
    // maximum later.
    edtQty->SetLotSize(1);
    edtQty->SetMinValue(0);
    edtQty->SetMaxValue(0);
    lblHotKey->move(lblAcct->x(), lblHotKey->y());
    // The box stands after its caption, wherever the caption's language ends it.
    chkHotKey = qfCheck(pnlTop, "chkHotKey",
                        {std::max(edtAcct->x(), right(lblHotKey) + 3), lblHotKey->y(), 16, 17});
    connect(chkSymbol, &QAbstractButton::toggled, this, [this] { chkSymbolClick(); });
    connect(chkAcct, &QAbstractButton::toggled, this, [this] { chkAcctClick(); });
    connect(chkHotKey, &QAbstractButton::toggled, this, [this] { chkHotKeyClick(); });
    // A QLabel has no clicked signal, so eventFilter catches the mouse release and toggles the
    // box.
    lblHotKey->installEventFilter(this);

    grpHit = new TColorGroupBox(pnlHit);
    grpHit->setObjectName(QStringLiteral("grpHit"));
    grpHit->setTitle(qfText("Hit Buy/Sell"));
    grpHit->setGeometry(21, 6, 288, 111);
    grpJoin = new TColorGroupBox(pnlJoin);
    grpJoin->setObjectName(QStringLiteral("grpJoin"));
    grpJoin->setTitle(qfText("Join Buy/Sell"));
    grpJoin->setGeometry(21, 3, 288, 111);
    Label1 = qfLabel(pnlJoin, "Label1", {}, 24, 8);
    lblHitTk = qfLabel(grpHit, "lblHitTk", qfText("Hit Ticks"), 11, 23);
    lblHitType = qfLabel(grpHit, "lblHitType", qfText("Type"), 158, 23);
    lblJoinTk = qfLabel(grpJoin, "lblJoinTk", qfText("Join Ticks"), 10, 23);
    lblJoinType = qfLabel(grpJoin, "lblJoinType", qfText("Type"), 158, 23);
    btnHitBuy = qfButton(grpHit, "btnHitBuy", qfText("Hit Buy"), {8, 59, 113, 48});
    btnHitSell = qfButton(grpHit, "btnHitSell", qfText("Hit Sell"), {160, 59, 113, 48});
    btnJoinBuy = qfButton(grpJoin, "btnJoinBuy", qfText("Join Buy"), {8, 59, 113, 48});
    btnJoinSell = qfButton(grpJoin, "btnJoinSell", qfText("Join Sell"), {160, 59, 113, 48});
    lblHitBuySC = qfLabel(grpHit, "lblHitBuySC", QStringLiteral("[buyShortCut]"), 4, 46);
    lblHitSellSC = qfLabel(grpHit, "lblHitSellSC", QStringLiteral("[sellShortCut]"), 160, 46);
    lblJoinBuySC = qfLabel(grpJoin, "lblJoinBuySC", QStringLiteral("[buyShortCut]"), 8, 45);
    lblJoinSellSC = qfLabel(grpJoin, "lblJoinSellSC", QStringLiteral("[sellShortCut]"), 160, 45);
    // These captions appear only while chkHotKey is ticked; the bracketed texts are placeholders
    // until DoUpdateShortcutKey fills them.
    for (QLabel* l : {lblHitBuySC, lblHitSellSC, lblJoinBuySC, lblJoinSellSC})
        l->hide();
    connect(btnHitBuy, &QAbstractButton::clicked, this, [this] { btnHitBuyClick(); });
    connect(btnHitSell, &QAbstractButton::clicked, this, [this] { btnHitSellClick(); });
    connect(btnJoinBuy, &QAbstractButton::clicked, this, [this] { btnJoinBuyClick(); });
    connect(btnJoinSell, &QAbstractButton::clicked, this, [this] { btnJoinSellClick(); });

    // Builds one tick field. The member function passed in runs both on leaving the field and on
    // its button click, so the captions follow either way of changing the number.
    auto ticks = [this](QWidget* parent, QLabel* label, const char* name, void (TKx2QuickFutureEntryFrm::*leave)()) {
        auto* e = new TPriceEntryEditM(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(right(label) + 3, label->y() - 10, 70, 28);
        TPriceEntryRules& r = e->Rules();
        // The limits are those of a 32-bit int, the type Ticks returns. Negative counts are
        // allowed and move the price the opposite way.
        r.MinValue = -2147483648.0;
        r.MaxValue = 2147483647.0;
        r.Negative = true;
        r.Increment = 1;
        // Set before the handlers are attached, because those handlers use edtHitTk or edtJoinTk,
        // which are assigned only after this lambda returns.
        e->SetValue(0);
        e->OnExit = [this, leave](QObject*) { (this->*leave)(); };
        e->OnButtonClick = [this, leave](QObject*) { (this->*leave)(); };
        return e;
    };
    edtHitTk = ticks(grpHit, lblHitTk, "edtHitTk", &TKx2QuickFutureEntryFrm::edtHitTkButtonClick);
    edtJoinTk = ticks(grpJoin, lblJoinTk, "edtJoinTk", &TKx2QuickFutureEntryFrm::edtJoinTkButtonClick);
    // Both combo boxes offer the same three types, which lets the 814 shortcut and DoClearOrder
    // set them as a pair.
    const QStringList candidates = {QStringLiteral("DayOrder"), QStringLiteral("FAK"),
                                    QStringLiteral("FOK")};
    cbxHitOrdType = new TKX2OrderTypesComboBox(grpHit);
    cbxHitOrdType->setObjectName(QStringLiteral("cbxHitOrdType"));
    cbxHitOrdType->setGeometry(right(lblHitType) + 3, lblHitType->y() - 3, 90, 24);
    cbxHitOrdType->InitUI(&candidates);
    cbxJoinOrdType = new TKX2OrderTypesComboBox(grpJoin);
    cbxJoinOrdType->setObjectName(QStringLiteral("cbxJoinOrdType"));
    cbxJoinOrdType->setGeometry(right(lblJoinType) + 3, lblJoinType->y() - 3, 90, 24);
    cbxJoinOrdType->InitUI(&candidates);

    edtSymbol->OnExit = [this](QObject*) { SymbolEditExit(); };
    edtAcct->OnExit = [this](QObject*) { edtAcctExit(); };
    // Key presses go to the widget that holds the focus, which may be the inner editor, so the
    // filter is put on that too. The list is typed as QObject* because the fields have no closer
    // common type, and the test allows for a missing line editor.
    for (QObject* field : std::initializer_list<QObject*>{
             edtSymbol, edtSymbol->lineEdit(), edtAcct, edtQty->Edit(), edtHitTk->Edit(),
             edtJoinTk->Edit(), cbxHitOrdType, cbxJoinOrdType})
        if (field)
            field->installEventFilter(this);
    setTabOrder(edtSymbol, edtQty->Edit());
    setTabOrder(edtQty->Edit(), edtAcct);

    // The handler turns a tag into an action number: 1200 gives 1 and 1203 gives 4. Tags 812 and
    // 813 would give -387 and -386, which place refuses. DoUpdateShortcutKey relies on the same
    // four tags.
    actlstKeyboard = OrderEntryShared::MakeKeyActions(
        this, QStringLiteral("Quick Enter Future"),
        {{"actKeyHitBuy", 1200, "KeyHitBuyAction", "Hit Buy"},
         {"actKeyHitSell", 1201, "KeyHitSellAction", "Hit Sell"},
         {"actKeyJoinBuy", 1202, "KeyJoinBuyAction", "Join Buy"},
         {"actKeyJoinSell", 1203, "KeyJoinSellAction", "Join Sell"},
         {"KeyNext", 812, "KeyNext", ""},
         {"KeyPrev", 813, "KeyPrev", ""}},
        [this](rt::TAction* a) { place(a->Tag - 1200 + 1); });
}

void TKx2QuickFutureEntryFrm::InitializeFrame() {
    // Must come first: the caption, shortcut and account calls below all write to controls made
    // here.
    InitUI();
    FInacColorOff = EntrySettings::clientApp(QStringLiteral("DisableEntryInacColor"))
                        .startsWith(u'Y', Qt::CaseInsensitive);
    FSyncSymbol = EntrySettings::preferenceOn(QStringLiteral("SyncSymbol"));
    TKx2OrderEntryBaseFrm::InitializeFrame();
    UpdateBtnCapiton();
    DoUpdateShortcutKey();
    // Starts the ticket with the account last published on channel 10, the one edtAcctExit writes.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    if (profile.Mode == 0 && profile.SupervisorMode && profile.LoadOnDemand)
        chkAcct->hide();
}

// ---- placing ---------------------------------------------------------------------------

void TKx2QuickFutureEntryFrm::place(int action) {
    // The single entry for buttons and hot keys. Numbers outside 1 to 4 and calls made before the
    // controls exist are dropped.
    if (action < 1 || action > 4 || !edtQty)
        return;
    // Has to be stored before submitting, since price, side, instruction and the quote check are
    // all chosen by FAction.
    FAction = action;
    DoSubmitOrder();
}

bool TKx2QuickFutureEntryFrm::DoOtherChecking() {
    // Without a quote the price would go out as nought (or nought moved by the ticks).
    const bool needsAsk = FAction == 1 || FAction == 4;
    // The choice of quote must match PriceOf: actions 1 and 4 start from the ask, 2 and 3 from the
    // bid. Zero serves as the mark for no quote, and DoAfterUnSubscribeSymbol sets both sides back
    // to it.
    if ((needsAsk ? FBestAsk : FBestBid) == 0.0) {
        KX2ShowMessage(qfText("No price for the symbol yet"));
        return false;
    }
    return true;
}

// Reads the field as a whole number of ticks. Plain integer text is taken as it stands and empty
// text counts as 0. Other text goes through the field's numeric value, cut toward zero: 2.7 gives
// 2 and -2.7 gives -2.
int TKx2QuickFutureEntryFrm::Ticks(TPriceEntryEditM* edit) {
    if (!edit)
        return 0;
    const QString text = edit->Text().trimmed();
    int n = 0;
    if (rt::TryStrToInt(text, n))
        return n;
    if (text.isEmpty())
        return 0;
    const double value = edit->GetValueWithoutWarn();
    // Clamping comes before the cast because converting an out-of-range double to int is undefined
    // in C++. A value of 3000000000 becomes 2147483647, and a value that is not finite becomes 0.
    return std::isfinite(value) ? int(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0)) : 0;
}

// Actions 1 and 4 step up from the ask, 2 and 3 step down from the bid. With ask 100, bid 99 and 2
// ticks, action 1 asks the table for 2 steps from 100, and action 3 for -2 steps from 99. Both
// captions and orders use this method, so the price shown and the price sent follow one rule.
double TKx2QuickFutureEntryFrm::PriceOf(int action) const {
    double base = 0;
    int n = 0;
    switch (action) {
    case 1: base = FBestAsk; n = Ticks(edtHitTk); break;
    case 2: base = FBestBid; n = -Ticks(edtHitTk); break;
    case 3: base = FBestBid; n = -Ticks(edtJoinTk); break;
    case 4: base = FBestAsk; n = Ticks(edtJoinTk); break;
    default: return 0;
    }
    // Without a spread table the size of a tick is unknown, so the quote is returned unmoved.
    if (!FSpreadTable || n == 0)
        return base;
    return FSpreadTable->GetNextPrice(n, base);
}

double TKx2QuickFutureEntryFrm::DoGetPrice() {
    return PriceOf(FAction);
}

// Returns 0 for the buying actions 1 and 3, 1 for the selling actions 2 and 4, and -1 when no
// action is set.
int TKx2QuickFutureEntryFrm::DoGetBuySellSide() {
    return FAction == 1 || FAction == 3 ? 0 : FAction == 2 || FAction == 4 ? 1 : -1;
}

int TKx2QuickFutureEntryFrm::DoGetOrderInstruct() {
    if (FAction == 1 || FAction == 2)
        return cbxHitOrdType->GetOrderInstruct();
    if (FAction == 3 || FAction == 4)
        return cbxJoinOrdType->GetOrderInstruct();
    return 0;
}

void TKx2QuickFutureEntryFrm::DoGetAccount(QString& account) {
    account = edtAcct ? edtAcct->text().trimmed() : QString();
}

void TKx2QuickFutureEntryFrm::DoGetSymbol(QString& symbol) {
    // Cleared first so that the caller gets an empty symbol, not its old content, when there is no
    // field yet.
    symbol.clear();
    if (edtSymbol)
        GetValidSymbol(edtSymbol->currentText().trimmed(), symbol);
}

int TKx2QuickFutureEntryFrm::DoGetQty() {
    return edtQty ? edtQty->Value() : 0;
}

// ---- captions --------------------------------------------------------------------------

void TKx2QuickFutureEntryFrm::UpdateBtnCapiton() {
    for (int a = 1; a <= 4; ++a)
        UpdateBtnCapiton(a);
}

// Sets one button's two-line caption. Action 0 or an empty symbol resets all four buttons to their
// plain wording, whichever action was passed.
void TKx2QuickFutureEntryFrm::UpdateBtnCapiton(int action) {
    if (!btnHitBuy)
        return;
    TeButton* buttons[] = {btnHitBuy, btnHitSell, btnJoinBuy, btnJoinSell};
    const char* firsts[] = {"Hit BUY %s", "Hit SELL %s", "Join BUY %s", "Join SELL %s"};
    const char* seconds[] = {"Hit to %s", "Hit to %s", "Join to %s", "Join to %s"};
    QString symbol;
    DoGetSymbol(symbol);
    if (symbol.isEmpty() || action == 0) {
        for (int i = 0; i < 4; ++i)
            buttons[i]->setText(qfText(firsts[i]).replace(QStringLiteral("%s"), QString()).trimmed());
        return;
    }
    if (action < 1 || action > 4)
        return;
    auto shown = [&](double price) {
        // The symbol and the bond settings go along because they decide how the number is written.
        return DisplayFormat(symbol, price, -1, false, FIsBondPrice, false, FBondDenominator);
    };
    // The first line shows the untouched quote and the second the price after the ticks. With ask
    // 100 and 0 ticks in the hit field, both lines of action 1 show 100.
    const double first = action == 1 || action == 4 ? FBestAsk : FBestBid;
    const int i = action - 1;
    const QString line1 = qfText(firsts[i]).replace(QStringLiteral("%s"), shown(first));
    const QString line2 = qfText(seconds[i]).replace(QStringLiteral("%s"), shown(PriceOf(action)));
    buttons[i]->setText(line1 + QStringLiteral("\r\n") + line2);
}

void TKx2QuickFutureEntryFrm::edtHitTkButtonClick() {
    const QString text = edtHitTk->Text().trimmed();
    int n = 0;
    // Text that is not an integer is replaced by the count Ticks makes of it, so a value of 2.7
    // shows as 2. An empty field is left empty and still counts as 0.
    if (!text.isEmpty() && !rt::TryStrToInt(text, n))
        edtHitTk->SetText(QString::number(Ticks(edtHitTk)));
    UpdateBtnCapiton(1);
    UpdateBtnCapiton(2);
}

void TKx2QuickFutureEntryFrm::edtJoinTkButtonClick() {
    const QString text = edtJoinTk->Text().trimmed();
    int n = 0;
    if (!text.isEmpty() && !rt::TryStrToInt(text, n))
        edtJoinTk->SetText(QString::number(Ticks(edtJoinTk)));
    // Only the two join captions depend on this field; the hit captions stay as they are.
    UpdateBtnCapiton(3);
    UpdateBtnCapiton(4);
}

// ---- symbol and account ----------------------------------------------------------------

void TKx2QuickFutureEntryFrm::SymbolEditExit() {
    // Common path for a symbol that was typed, copied, synchronised or restored. It normalises the
    // text, subscribes if needed and then publishes the result.
    if (!edtSymbol)
        return;
    QString symbol;
    DoGetSymbol(symbol);
    symbol = symbol.trimmed();
    if (!symbol.isEmpty() && !OrderEntryShared::HoldsFieldSeparator(symbol)) {
        if (symbol != edtSymbol->currentText())
            edtSymbol->setSymbol(symbol);
        // Resubscribes only when there is no item, the item belongs to another symbol, or its
        // state is unset. This method also runs on every activation, which would otherwise restart
        // the quote each time.
        if (!FSymbolItem || FSymbolItem->getValue(0) != symbol || !FSymbolItem->state)
            SubscribeSymbol(symbol);
        OrderEntryShared::AnnounceEntrySymbol(symbol);
        TGlobalSelection::GetInstance().setValue(4006, symbol);
    } else {
        // With no usable symbol the quote is dropped and the lot size goes back to 1, so the last
        // contract's lot size does not linger.
        ClearSymbolInfo();
        DoUpdateLotSize(1);
    }
    // Runs after both branches, so clearing the symbol also clears the value on the filter
    // channel.
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        TGlobalSelection::GetInstance().setValue(4002, symbol);
}

void TKx2QuickFutureEntryFrm::ClearSymbolInfo() {
    // Unsubscribing comes before the pointer is dropped, while FSymbolItem still names the
    // subscribed item.
    UnSubscribeSymbol();
    FSymbolItem = nullptr;
    UpdateBtnCapiton(0);
}

// For symbols coming from elsewhere, such as a copied order. A ticked lock box wins and the call
// does nothing; otherwise the new text is handled as if the user had just left the field.
void TKx2QuickFutureEntryFrm::SetSymbol(const QString& symbol) {
    if (chkSymbol->isChecked())
        return;
    edtSymbol->setSymbol(symbol);
    SymbolEditExit();
}

void TKx2QuickFutureEntryFrm::UpdateAutoSymbol() {
    const QString entry = TGlobalSelection::GetInstance().getValue(4006);
    // The comparison with the current text also stops an echo: SymbolEditExit writes channel 4006
    // itself, and this ticket's own announcement then matches its field and is ignored.
    if (FSyncSymbol && !chkSymbol->isChecked() && edtSymbol->isEnabled() &&
        entry != edtSymbol->currentText()) {
        edtSymbol->setSymbol(entry);
        SymbolEditExit();
    }
}

void TKx2QuickFutureEntryFrm::chkSymbolClick() {
    edtSymbol->setEnabled(!chkSymbol->isChecked());
}

void TKx2QuickFutureEntryFrm::SetAccount(const QString& account) {
    if (chkAcct->isChecked() || OrderEntryShared::HoldsFieldSeparator(account))
        return;
    // An account the user may not act for is never shown as the ticket's.
    const QString before = edtAcct->text();
    // ValidateAccountId takes no argument and judges what the field holds, so the new account has
    // to be put in before it can be tested. An empty account skips the test and clears the ticket.
    edtAcct->setText(account);
    if (!account.isEmpty() && !edtAcct->ValidateAccountId()) {
        edtAcct->setText(before);
        return;
    }
    QString name;
    GetAccountName(account, name);
    lblAcctName->setText(name);
}

void TKx2QuickFutureEntryFrm::edtAcctExit() {
    const QString account = edtAcct->text().trimmed();
    if (account.isEmpty())
        lblAcctName->clear();
    SetAccount(account);
    // Channel 10 receives only an account that validated, because InitializeFrame takes a new
    // ticket's starting account from it.
    if (edtAcct->ValidateAccountId())
        TGlobalSelection::GetInstance().setValue(10, account);
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        TGlobalSelection::GetInstance().setValue(4001, account);
}

void TKx2QuickFutureEntryFrm::chkAcctClick() {
    // Two conditions can close the field: the user's own lock and FDisableAcctSel. Unticking the
    // box must not open a field that the second one keeps closed.
    edtAcct->setEnabled(!chkAcct->isChecked() && !FDisableAcctSel);
}

void TKx2QuickFutureEntryFrm::chkHotKeyClick() {
    for (QLabel* l : {lblHitBuySC, lblHitSellSC, lblJoinBuySC, lblJoinSellSC})
        l->setVisible(chkHotKey->isChecked());
}

void TKx2QuickFutureEntryFrm::lblHotKeyClick() {
    // Changing the box fires its toggled signal, which in turn shows or hides the shortcut
    // captions through chkHotKeyClick.
    chkHotKey->setChecked(!chkHotKey->isChecked());
}

// ---- the join panel --------------------------------------------------------------------

void TKx2QuickFutureEntryFrm::OnZubButtonClick(TZubButton* button) {
    if (!button || button->ButtonID != 3)
        return;
    // Flipped first because DoZubButtonClick takes the wanted state from Status: 1 opens the join
    // panel, 0 closes it.
    button->Status = button->Status == 1 ? 0 : 1;
    DoZubButtonClick();
}

void TKx2QuickFutureEntryFrm::DoZubButtonClick() {
    const int state = FShowHideBtn ? FShowHideBtn->Status : 0;
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    // Height 0 stands for no separate host window. Opening then still asks for a resize, since 0
    // is below 380, while closing never does.
    const int h = host && host != this ? host->height() : 0;
    if (state == 1) {
        // Asks for room only if the panel is really about to open and the host is too low: a 300
        // high host is asked to become 380, a 500 high one is left alone. Closing asks any host
        // above 259 to shrink to 259.
        if (pnlJoin->isHidden() && h < 380 && OnResizeRequest)
            OnResizeRequest(this, QRect(0, 0, width(), 380));
        pnlJoin->show();
    } else {
        if (!pnlJoin->isHidden() && h > 259 && OnResizeRequest)
            OnResizeRequest(this, QRect(0, 0, width(), 259));
        pnlJoin->hide();
    }
}

// ---- layout ------------------------------------------------------------------------------

QByteArray TKx2QuickFutureEntryFrm::GetLayoutData() {
    // The prototype hands back whatever layout it was given, as it has no fields to read.
    if (FPrototype)
        return LayoutData;
    QStringList pairs;
    // Symbol and account are saved only when locked. With symbol ABC locked, the account free and
    // the join panel open, the entries are Symbol=ABC, FixSymbol=y and ShowHideBtn=1.
    if (chkSymbol->isChecked()) {
        pairs << QStringLiteral("Symbol=") + edtSymbol->currentText();
        pairs << QStringLiteral("FixSymbol=y");
    }
    if (chkAcct->isChecked()) {
        pairs << QStringLiteral("Account=") + edtAcct->text();
        pairs << QStringLiteral("FixAccount=y");
    }
    pairs << QStringLiteral("ShowHideBtn=") +
                 QString::number(FShowHideBtn ? FShowHideBtn->Status : (pnlJoin->isHidden() ? 0 : 1));
    LayoutData = GetBytes(rt::joinCommaText(pairs));
    return LayoutData;
}

void TKx2QuickFutureEntryFrm::SetLayoutData(const QByteArray& data) {
    TKx2OrderEntryBaseFrm::SetLayoutData(data);
    // The base call above has already run, but the values can be applied only where fields exist.
    if (FPrototype || !edtSymbol)
        return;
    const QMap<QString, QString> v = OrderEntryShared::LayoutValues(data);
    if (v.isEmpty())
        return;
    const QString symbol = v.value(QStringLiteral("Symbol"));
    // Written straight to the field because SetSymbol would refuse while the lock box is ticked. A
    // layout without a symbol empties the field.
    if (!OrderEntryShared::HoldsFieldSeparator(symbol))
        edtSymbol->setSymbol(symbol);
    if (!v.value(QStringLiteral("FixSymbol")).isEmpty())
        chkSymbol->setChecked(v.value(QStringLiteral("FixSymbol")).startsWith(u'y', Qt::CaseInsensitive));
    SymbolEditExit();
    if (edtAcct->isEnabled()) {
        const QString account = v.value(QStringLiteral("Account"));
        // An empty account counts as valid, so a saved lock can be restored on an empty field. A
        // named account must pass both the model's check and the visibility check.
        bool valid = account.isEmpty();
        TAccountModel* accounts = TAccountModel::GetInstance();
        if (!account.isEmpty() && accounts && accounts->isValidateAcctID(account) &&
            OrderEntryShared::AccountVisible(account)) {
            valid = true;
            // The account goes in before the lock is restored below, because SetAccount does
            // nothing once chkAcct is ticked.
            SetAccount(account);
            edtAcctExit();
        }
        if (!v.value(QStringLiteral("FixAccount")).isEmpty() && chkAcct->isVisible() &&
            chkAcct->isEnabled() && valid)
            chkAcct->setChecked(v.value(QStringLiteral("FixAccount")).startsWith(u'y', Qt::CaseInsensitive));
    }
    const QString show = v.value(QStringLiteral("ShowHideBtn"));
    if (!show.isEmpty()) {
        // Called for its side effect: it makes the button if needed and sets Status from the
        // panel. The saved state is therefore assigned only afterwards.
        GetZubButton();
        int state = 0;
        rt::TryStrToInt(show, state);
        if (FShowHideBtn)
            FShowHideBtn->Status = state;
        DoZubButtonClick();
    }
}

// ---- keys ----------------------------------------------------------------------------------

QList<QWidget*> TKx2QuickFutureEntryFrm::nextOf(QObject* field) const {
    QWidget* qty = edtQty->Edit();
    QWidget* hit = edtHitTk->Edit();
    QWidget* join = edtJoinTk->Edit();
    if (field == edtSymbol || field == edtSymbol->lineEdit())
        return {qty, hit, cbxHitOrdType, btnHitBuy, btnHitSell, join, cbxJoinOrdType, btnJoinBuy, btnJoinSell};
    if (field == edtAcct)
        return {edtSymbol, qty, hit, cbxHitOrdType, btnHitBuy, btnHitSell, join, btnJoinBuy, btnJoinSell};
    if (field == qty)
        return {hit, cbxHitOrdType, btnHitBuy, btnHitSell, join, btnJoinBuy, btnJoinSell};
    if (field == hit)
        return {cbxHitOrdType, btnHitBuy, btnHitSell, join, btnJoinBuy, btnJoinSell};
    if (field == cbxHitOrdType)
        return {btnHitBuy, btnHitSell, join, btnJoinBuy, btnJoinSell};
    if (field == join || field == cbxJoinOrdType)
        return {btnJoinBuy, btnJoinSell};
    // An empty list means this field has no route of its own, and the key goes on to the base
    // class.
    return {};
}

// Returning true consumes the event. Key handling waits until edtSymbol exists, as the comparisons
// below use the entry fields.
bool TKx2QuickFutureEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblHotKey && event->type() == QEvent::MouseButtonRelease) {
        lblHotKeyClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress && edtSymbol) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab arrives in Qt as Key_Backtab, so backward movement is not handled here and
        // goes to the base.
        const bool move = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
                          key->key() == Qt::Key_Enter;
        const bool isSymbol = watched == edtSymbol || watched == edtSymbol->lineEdit();
        // Printable characters are put to SymbolEditKeyPress first, and a refused one is swallowed
        // before the editor sees it. Control keys pass this test untouched.
        if (isSymbol && !key->text().isEmpty() && key->text().at(0).isPrint() &&
            !SymbolEditKeyPress(key->text().at(0)))
            return true;
        if (move) {
            // On an empty symbol, Enter clears the old quote and is consumed, so the focus stays.
            // Tab is let through, and Qt moves the focus in its usual order.
            if (isSymbol && edtSymbol->currentText().trimmed().isEmpty()) {
                if (key->key() != Qt::Key_Tab)
                    ClearSymbolInfo();
                return key->key() != Qt::Key_Tab;
            }
            // The field's exit work is done here, before the focus moves, so it also happens when
            // no following field can take the focus.
            if (isSymbol)
                SymbolEditExit();
            // A lone dot in the account field holds the focus there: the key is consumed and
            // nothing moves.
            if (watched == edtAcct && edtAcct->text() == QLatin1String("."))
                return true;
            if (watched == edtHitTk->Edit())
                edtHitTkButtonClick();
            if (watched == edtJoinTk->Edit())
                edtJoinTkButtonClick();
            for (QWidget* w : nextOf(watched))
                if (qfCanFocus(w)) {
                    w->setFocus();
                    return true;
                }
        }
    }
    return TKx2OrderEntryBaseFrm::eventFilter(watched, event);
}

// ---- the base's template -------------------------------------------------------------------

void TKx2QuickFutureEntryFrm::DoUpdateColor() {
    // Repaints only the four side buttons, hit and join pairs alike, so a change of buy or sell
    // colour needs no full UpdateColor.
    if (!btnHitBuy)
        return;
    const QString scheme = OrderEntryShared::SchemeName();
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    OrderEntryShared::PaintSideButtons(btnHitBuy, btnHitSell, scheme, FBuyColorFground,
                                       FSellColorFground, c, nullptr);
    OrderEntryShared::PaintSideButtons(btnJoinBuy, btnJoinSell, scheme, FBuyColorFground,
                                       FSellColorFground, c, nullptr);
}

void TKx2QuickFutureEntryFrm::UpdateColor() {
    TKx2OrderEntryBaseFrm::UpdateColor();
    if (!edtAcct)
        return;
    // A scheme without the entry frames' colours keeps the view's own background, never a
    // black frame under black captions.
    const QString scheme = OrderEntryShared::SchemeName();
    // A BackColor of 0 is treated as not set and gives way to the standard button face colour.
    const rt::TColor plain = BackColor ? BackColor : rt::clBtnFace;
    FFEColor = OrderEntryShared::SchemeColour(scheme, "FEColor", plain);
    FFormInactive = OrderEntryShared::SchemeColour(scheme, "coFormInactive", plain);
    OrderEntryShared::KeepControlsReadable(*this, scheme);
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    OrderEntryShared::PaintLabels({lblSymbol, lblSymbolName, lblAcct, lblAcctName, lblQty,
                                   lblHotKey, lblHitTk, lblHitType, lblHitBuySC, lblHitSellSC,
                                   lblJoinTk, lblJoinType, lblJoinBuySC, lblJoinSellSC, grpHit,
                                   grpJoin},
                                  c);
    OrderEntryShared::PaintEntries({edtAcct, edtSymbol, edtQty, edtHitTk, edtJoinTk,
                                    cbxHitOrdType, cbxJoinOrdType},
                                   c, c.entryBack);
    OrderEntryShared::PaintCheckBoxes({chkSymbol, chkAcct, chkHotKey}, c);
    // Runs after the general painting so the side colours are applied last to the buttons.
    DoUpdateColor();
    if (Active)
        applyWindowColor(this, FFEColor);
    else
        applyWindowColor(this, FInacColorOff ? FFEColor : FFormInactive);
}

void TKx2QuickFutureEntryFrm::DoCopyOrder(TzubOrder* order) {
    if (!order || !edtSymbol)
        return;
    // With this preference on, only the ticket activated last takes the copy; the others see a
    // different pointer on channel 10000 and leave.
    if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
        !(TGlobalSelection::GetInstance().GetPointerValue(10000) == TObjectRef(this)))
        return;
    // Only symbol and account are taken over, and locked ones refuse by themselves in the setters.
    // The quantity is left to the user, so its editor gets the keys next.
    if (!order->symbol.isEmpty())
        SetSymbol(order->symbol);
    if (!order->account.isEmpty())
        SetAccount(order->account);
    OrderEntryShared::TakeKeysAfterCopy(this, edtQty->Edit());
}

void TKx2QuickFutureEntryFrm::DoUpdateLotSize(int lotSize) {
    if (edtQty)
        edtQty->SetLotSize(lotSize);
}

void TKx2QuickFutureEntryFrm::DoUpdateMaxQty(int maxLots) {
    if (edtQty)
        edtQty->SetMaxValue(maxLots);
}

void TKx2QuickFutureEntryFrm::DoUpdateSymbolName(const QString& name) {
    if (lblSymbolName)
        lblSymbolName->setText(name);
}

void TKx2QuickFutureEntryFrm::DoUpdateSpreadTable(TSpreadTable* table) {
    FSpreadTable = table;
    // The tick size may have changed with the table, so the second line of each caption has to be
    // worked out again.
    UpdateBtnCapiton();
}

void TKx2QuickFutureEntryFrm::DoUpdateShortcutKey(const QString& tag, rt::TShortCut key,
                                                  bool assigned) {
    QLabel* labels[] = {lblHitBuySC, lblHitSellSC, lblJoinBuySC, lblJoinSellSC};
    bool ok = false;
    // Maps the tag to a label index: 1200 gives 0 and 1203 gives 3. Text that is no number, or a
    // tag outside that range, is ignored.
    const int n = tag.toInt(&ok) - 1200;
    if (!ok || n < 0 || n > 3 || !labels[n])
        return;
    const QString text = key ? rt::ShortCutToText(key) : QString();
    labels[n]->setText(QStringLiteral("[ %1 ]").arg(assigned && !text.isEmpty() ? text : QStringLiteral("N/A")));
    // The labels are placed by hand without a layout, so each must be resized to its new text or a
    // longer key name would be cut off.
    labels[n]->adjustSize();
}

void TKx2QuickFutureEntryFrm::DoUpdateShortcutKey() {
    for (int tag = 1200; tag <= 1203; ++tag) {
        const QString id = QString::number(tag);
        // The lookup function is optional. When it is not set the key is 0, and the caption reads
        // N/A.
        const rt::TShortCut key = TQuantityRules::ShortCutOfTag ? TQuantityRules::ShortCutOfTag(id) : 0;
        DoUpdateShortcutKey(id, key, true);
    }
}

void TKx2QuickFutureEntryFrm::DoUpdatePrice(TsubItem* item) {
    TKx2OrderEntryBaseFrm::DoUpdatePrice(item);
    if (!item)
        return;
    // Both start at 0, the mark for no price that DoOtherChecking tests.
    double ask = 0, bid = 0;
    rt::TryStrToFloat(item->getValue(2).trimmed(), ask);
    rt::TryStrToFloat(item->getValue(1).trimmed(), bid);
    // Infinity and NaN are turned into 0, since a NaN would not equal 0.0 and would get past the
    // quote check.
    FBestAsk = std::isfinite(ask) ? ask : 0;
    FBestBid = std::isfinite(bid) ? bid : 0;
    UpdateBtnCapiton();
}

void TKx2QuickFutureEntryFrm::DoUpdateAcctEncoding(TAccount* account) {
    if (!account || chkAcct->isChecked() || account->AccountID != edtAcct->text().trimmed())
        return;
    QString name;
    GetAccountName(account->AccountID, name);
    lblAcctName->setText(name);
}

void TKx2QuickFutureEntryFrm::DoUpdateAccount(const QString& accountId) {
    // Skipping an account already shown also avoids needless validation when the ticket's own
    // choice comes back to it.
    if (!edtAcct || accountId == edtAcct->text().trimmed() ||
        EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")))
        return;
    SetAccount(accountId);
}

void TKx2QuickFutureEntryFrm::DoAfterUnSubscribeSymbol() {
    // Action, quotes and spread table belong to the symbol just dropped. Left in place, they could
    // price the next symbol from the old one's quote or tick size.
    FAction = 0;
    FBestBid = FBestAsk = 0;
    FSpreadTable = nullptr;
    if (lblSymbolName)
        lblSymbolName->clear();
}

void TKx2QuickFutureEntryFrm::DoSetDisableAcctSel(bool locked) {
    if (!edtAcct)
        return;
    edtAcct->setEnabled(!locked);
    chkAcct->setEnabled(!locked);
}

void TKx2QuickFutureEntryFrm::DoSaveAccountAfterSubmit() {
    if (edtAcct)
        edtAcct->SaveAccountId();
}

// Returns the ticket to its starting values but respects the locks: a locked symbol keeps its
// subscription and only has its captions redrawn for 0 ticks.
void TKx2QuickFutureEntryFrm::DoClearOrder() {
    edtQty->SetValue(0);
    edtHitTk->SetValue(0);
    edtJoinTk->SetValue(0);
    cbxHitOrdType->SetOrderType(QStringLiteral("DayOrder"));
    cbxJoinOrdType->SetOrderType(QStringLiteral("DayOrder"));
    if (chkSymbol->isChecked()) {
        UpdateBtnCapiton();
    } else {
        edtSymbol->setSymbol({});
        // Run on the now empty field, this takes the no-symbol branch: it unsubscribes, resets the
        // captions and sets the lot size to 1.
        SymbolEditExit();
    }
    // The account is kept when the user locked it or when account selection is disabled for this
    // ticket.
    if (!chkAcct->isChecked() && !FDisableAcctSel) {
        edtAcct->clear();
        lblAcctName->clear();
        edtAcctExit();
    }
}
