/*
 * Turns a request of name=value pairs into one filled order ticket and hands the order to the base
 * class. The registered factory makes a bare frame whose Clone builds, or returns, the single
 * working instance; SetupParam then fills that instance through the Set methods. The base reads
 * the entries back through the DoGet hooks and pushes lot size, spread table, names and prices in
 * through the DoUpdate hooks. FSide ties the parts together: it decides the button's caption and
 * enabled state, the window colour and whether DoOtherChecking passes. Subscribing a symbol clears
 * it, so a side has to be set after the symbol.
 */
#include "Kx2PopUpEntryView.h"

#include "AcctEdit.h"
#include "EntrySettings.h"
#include "GlobalSelection.h"
#include "KX2OrderTypesComboBox.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "OrderEntryShared.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "ResourceMan.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"

#include <QKeyEvent>
#include <QLabel>

#include <cmath>
#include <limits>

using Fennick::TeButton;

namespace {

// Set by Clone and cleared when that same instance is destroyed, so the next request can build a
// new one.
TKx2PopUpEntryFrm* gWorking = nullptr;

// The prototype only answers the registry; the first request makes the working instance.
struct RegisterPopUpEntry {
    // Runs during static initialisation, when no QApplication need exist yet. A QWidget cannot be
    // built that early, which is why a factory is handed over instead of a frame.
    RegisterPopUpEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2PopUpEntryFrm); });
    }
} registerPopUpEntry;

QString popUpText(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(text),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

QLabel* popUpLabel(QWidget* parent, const char* name, const QString& text, const QRect& at,
                   bool right) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(at);
    if (right)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// isVisible is false for every child while the ticket itself is not shown, so focus requests made
// before then find no target and do nothing.
bool canFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The 32-bit quantity edits take no more than this.
constexpr qint64 kMaxEditQty = 2100000000;

}  // namespace

// Builds no controls; InitUI does that. A frame that was only constructed therefore has null
// control pointers, which is what the null checks in several hooks allow for.
TKx2PopUpEntryFrm::TKx2PopUpEntryFrm(QWidget* owner) : TKx2OrderEntryBaseFrm(owner) {
    setObjectName(QStringLiteral("Kx2PopUpEntryFrm"));
    resize(280, 305);
}

TKx2PopUpEntryFrm::~TKx2PopUpEntryFrm() {
    // Children are destroyed after this destructor body, and events they receive on the way must
    // no longer be routed through this object's filter.
    for (QObject* child : findChildren<QObject*>())
        child->removeEventFilter(this);
    // The comparison matters because other instances, such as the registry's prototype, are
    // destroyed through here too and must not clear the pointer to the working one.
    if (gWorking == this)
        gWorking = nullptr;
    UnRegistserCallBack();
}

TKx2PopUpEntryFrm* TKx2PopUpEntryFrm::WorkingInstance() {
    return gWorking;
}

QString TKx2PopUpEntryFrm::GetTitleCaption() const {
    return popUpText("Enter Order");
}

// Copies nothing: each call returns the same ticket, with the entries of the previous request
// still in it.
TFrameKx2Base* TKx2PopUpEntryFrm::Clone() {
    if (!gWorking) {
        gWorking = new TKx2PopUpEntryFrm(nullptr);
        gWorking->InitializeFrame();
    }
    return gWorking;
}

void TKx2PopUpEntryFrm::InitializeFrame() {
    // The controls come first so that any hook called during the base's initialisation finds them;
    // some hooks use them without a null check.
    InitUI();
    TKx2OrderEntryBaseFrm::InitializeFrame();
    FInitialized = true;
}

void TKx2PopUpEntryFrm::InitUI() {
    // lblAcct is the first control made and so marks the whole set as built; a second call would
    // otherwise duplicate every control and connection.
    if (lblAcct)
        return;
    lblAcct = popUpLabel(this, "lblAcct", popUpText("Account"), {16, 12, 64, 13}, true);
    lblSymbol = popUpLabel(this, "lblSymbol", popUpText("Symbol"), {16, 55, 64, 13}, true);
    lblPrice = popUpLabel(this, "lblPrice", popUpText("Price"), {16, 109, 63, 13}, true);
    lblQty = popUpLabel(this, "lblQty", popUpText("Qty"), {16, 156, 64, 13}, true);
    lblType = popUpLabel(this, "lblType", popUpText("Type"), {16, 201, 64, 13}, true);
    lblAcctName = popUpLabel(this, "lblAcctName", {}, {72, 32, 220, 13}, false);
    lblSymbolName = popUpLabel(this, "lblSymbolName", {}, {72, 85, 220, 13}, false);

    // QRect::right() is one less than the true edge, hence the extra 1. With the label at x 16 and
    // 64 wide, right() is 79 and the fields start at 82, two pixels clear of the label.
    const int left = lblAcct->geometry().right() + 2 + 1;
    const int width = 150;
    edtAcct = new TAccountEdit(this);
    edtAcct->setObjectName(QStringLiteral("edtAcct"));
    edtAcct->setGeometry(left, lblAcct->y() - 2, width, 21);
    edtAcct->setEnabled(false);
    edtSymbol = new TSymbolHistoryEdit(this);
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    edtSymbol->setGeometry(left, lblSymbol->y() - 2, width, 21);
    edtSymbol->setEnabled(false);
    // Replaces the y of 85 given above with five pixels below the edit: an edit at y 53 and 21
    // high has bottom() 73, which puts the name at 79.
    lblSymbolName->move(lblSymbolName->x(), edtSymbol->geometry().bottom() + 1 + 5);
    edtPrice = new TPriceEntryEditM(this);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setGeometry(left, lblPrice->y() - 10, width, 28);
    edtQty = new TQuantityEditM(this);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    edtQty->setGeometry(left, lblQty->y() - 10, width, 28);
    cbxOrdType = new TKX2OrderTypesComboBox(this);
    cbxOrdType->setGeometry(left, lblType->y() - 2, width, 21);
    const QStringList candidates = {QStringLiteral("DayOrder"), QStringLiteral("FAK"),
                                    QStringLiteral("FOK")};
    cbxOrdType->InitUI(&candidates);
    btnSubmit = new TeButton(this);
    btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
    btnSubmit->setText(QStringLiteral("btnSubmit"));
    btnSubmit->setGeometry(left, 236, width, 41);
    // Until a request names a side there is nothing the button could send.
    btnSubmit->setEnabled(false);
    connect(btnSubmit, &QAbstractButton::clicked, this, [this] { btnSubmitClick(); });

    // Shift+Tab is not caught by eventFilter and follows this chain, so the chain and the list in
    // nextOf must keep the same order.
    setTabOrder(edtAcct, edtSymbol);
    setTabOrder(edtSymbol, edtPrice->Edit());
    setTabOrder(edtPrice->Edit(), edtQty->Edit());
    setTabOrder(edtQty->Edit(), cbxOrdType);
    setTabOrder(cbxOrdType, btnSubmit);
    // The price and quantity filters sit on the inner edits, which are the pointers nextOf
    // compares against. The button has no filter, so it handles its own keys.
    for (QObject* field : std::initializer_list<QObject*>{edtAcct, edtSymbol, edtPrice->Edit(),
                                                          edtQty->Edit(), cbxOrdType})
        field->installEventFilter(this);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    ResetFocusItem();
}

// In Mode 1 the account is open only if ConnectionMode starts with M, in either case, and the
// login is a master one; in other modes it is open. SetAcct uses this enabled state as its lock.
void TKx2PopUpEntryFrm::InitConfig() {
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    bool enable = true;
    if (profile.Mode == 1)
        enable = EntrySettings::clientApp(QStringLiteral("ConnectionMode"))
                     .startsWith(QLatin1Char('M'), Qt::CaseInsensitive) &&
                 profile.GetIsMasterLogin();
    if (edtAcct)
        edtAcct->setEnabled(enable);
    TKx2OrderEntryBaseFrm::InitConfig();
}

// --- the request ---

void TKx2PopUpEntryFrm::SetupParam(const QStringList& params) {
    rt::TStringList values;
    values.SetCommaText(params.value(0));
    auto has = [&](const char* name) { return !values.Values(QLatin1String(name)).isEmpty(); };
    auto value = [&](const char* name) { return values.Values(QLatin1String(name)); };
    if (has("10"))
        SetAcct(value("10"));
    if (has("0"))
        SetSymbol(value("0"));
    if (has("4")) {
        int qty = 0;
        SetQty(rt::TryStrToInt(value("4").trimmed(), qty) ? qty : 0);
    }
    if (has("3")) {
        double price = 0;
        // Text that does not parse, and also NaN or infinity, becomes 0.0 so that no unusable
        // number reaches the price edit.
        SetPrice(rt::TryStrToFloat(value("3").trimmed(), price) && std::isfinite(price) ? price
                                                                                        : 0.0);
    }
    if (has("11")) {
        int side = -1;
        SetBuySellSide(rt::TryStrToInt(value("11").trimmed(), side) ? side : -1);
    }
    SetOrdType(has("22") ? value("22") : QStringLiteral("DayOrder"));
    ResetFocusItem();
}

void TKx2PopUpEntryFrm::SetAcct(const QString& account) {
    if (!edtAcct || OrderEntryShared::HoldsFieldSeparator(account))
        return;
    // A locked account is the user's own: a request never swaps it for another.
    if (!edtAcct->isEnabled() && !edtAcct->text().trimmed().isEmpty())
        return;
    // Validation works on the edit's own text, so the old text is saved first and put back if the
    // new id is refused. The name lookup then uses what the edit holds, not the argument.
    const QString before = edtAcct->text();
    edtAcct->setText(account.trimmed());
    if (!edtAcct->ValidateAccountId()) {
        edtAcct->setText(before);
        return;
    }
    QString name;
    GetAccountName(edtAcct->text(), name);
    lblAcctName->setText(name);
}

// The edit, the subscription and the price rules all take the symbol resolved by GetValidSymbol,
// not the raw text, so that the three agree.
void TKx2PopUpEntryFrm::SetSymbol(const QString& symbol) {
    if (OrderEntryShared::HoldsFieldSeparator(symbol))
        return;
    QString valid;
    GetValidSymbol(symbol.trimmed(), valid);
    edtSymbol->setSymbol(valid);
    // The new subscription drops the side of the previous symbol.
    SubscribeSymbol(valid);
    edtPrice->Rules().Symbol = valid;
}

void TKx2PopUpEntryFrm::SetQty(int qty) {
    // A quantity of -5 becomes 0 and 2147483647 becomes 2100000000.
    edtQty->SetValue(int(std::clamp<qint64>(qty, 0, kMaxEditQty)));
}

void TKx2PopUpEntryFrm::SetPrice(double price) {
    edtPrice->SetValue(price);
}

// 0 is buy and 1 is sell. Any other value disables the button but leaves its caption and the
// window colour as the last side set them.
void TKx2PopUpEntryFrm::SetBuySellSide(int side) {
    FSide = side;
    if (side == 0)
        btnSubmit->setText(popUpText("Buy"));
    else if (side == 1)
        btnSubmit->setText(popUpText("Sell"));
    btnSubmit->setEnabled(side == 0 || side == 1);
    DoUpdateColor();
}

void TKx2PopUpEntryFrm::SetOrdType(const QString& code) {
    cbxOrdType->SetOrderType(code.isEmpty() ? QStringLiteral("DayOrder") : code);
}

// Account and symbol take the focus only while empty; a request that fills both lands on the first
// usable control from price onward. With no usable control the focus stays where it is.
void TKx2PopUpEntryFrm::ResetFocusItem() {
    if (!edtAcct)
        return;
    if (edtAcct->text().isEmpty() && canFocus(edtAcct)) {
        edtAcct->setFocus();
        return;
    }
    if (edtSymbol->currentText().isEmpty() && canFocus(edtSymbol)) {
        edtSymbol->setFocus();
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edtPrice->Edit(), edtQty->Edit(),
                                                      cbxOrdType, btnSubmit})
        if (canFocus(w)) {
            w->setFocus();
            return;
        }
}

// Returns the controls after the given field, nearest first: from the price edit, mid(2) gives
// quantity, order type and button. The offsets are positions in "all", so a control added to that
// list shifts each later one. An unknown object gets an empty list, and nothing leads back to the
// account.
QList<QWidget*> TKx2PopUpEntryFrm::nextOf(QObject* field) const {
    QList<QWidget*> all = {edtSymbol, edtPrice->Edit(), edtQty->Edit(), cbxOrdType, btnSubmit};
    if (field == edtAcct)
        return all;
    if (field == edtSymbol)
        return all.mid(1);
    if (field == edtPrice->Edit())
        return all.mid(2);
    if (field == edtQty->Edit())
        return all.mid(3);
    if (field == cbxOrdType)
        return all.mid(4);
    return {};
}

bool TKx2PopUpEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (QWidget* w : nextOf(watched))
                if (canFocus(w)) {
                    w->setFocus();
                    // Swallows the key so that the field being left does not act on it as well. If
                    // no later control can take the focus, the key goes on to the base.
                    return true;
                }
        }
    }
    return TKx2OrderEntryBaseFrm::eventFilter(watched, event);
}

void TKx2PopUpEntryFrm::btnSubmitClick() {
    bool placed = false;
    DoSubmitOrder(placed);
    // When the order is not placed the ticket stays open with its entries, ready to be corrected
    // and sent again.
    if (placed)
        Close();
}

// The button is disabled without a side, but btnSubmitClick is public and can be called directly,
// so the side is tested here too.
bool TKx2PopUpEntryFrm::DoOtherChecking() {
    // A ticket without a side would send an order neither buy nor sell.
    return FSide == 0 || FSide == 1;
}

// --- the base's template ---

void TKx2PopUpEntryFrm::DoUpdateColor() {
    // A scheme that leaves the side colours out keeps the labels readable on light faces.
    const QString scheme = OrderEntryShared::SchemeName();
    auto colour = [&](const char* key, rt::TColor fallback) {
        return OrderEntryShared::SchemeColour(scheme, key, fallback);
    };
    // With no side neither branch runs: the window and button font keep their colours, and only
    // the entry fields below are repainted.
    if (FSide == 0) {
        applyWindowColor(this, colour("coBuyColorBground", rt::TColor(0xFFC0C0)));
        if (btnSubmit)
            btnSubmit->SetFontColor(colour("coBuyColorFground", rt::clBlue));
    } else if (FSide == 1) {
        applyWindowColor(this, colour("coSellColorBground", rt::TColor(0xC0C0FF)));
        if (btnSubmit)
            btnSubmit->SetFontColor(colour("coSellColorFground", rt::clRed));
    }
    if (!edtAcct)
        return;
    const rt::TColor back = EntrySettings::entryColour(false);
    EntrySettings::setBackground(edtAcct, back);
    edtSymbol->SetColor(back);
    edtPrice->SetColor(back);
    EntrySettings::setBackground(edtQty->Edit(), back);
    cbxOrdType->SetColor(back);
}

void TKx2PopUpEntryFrm::UpdateColor() {
    TKx2OrderEntryBaseFrm::UpdateColor();
    if (!edtAcct)
        return;
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    OrderEntryShared::PaintLabels(
        {lblAcct, lblSymbol, lblPrice, lblQty, lblType, lblAcctName, lblSymbolName}, c);
    OrderEntryShared::PaintButtons({btnSubmit}, c.buttonFont, c.buttonBack);
    // The side's font stays on the button after the scheme's button colours.
    DoUpdateColor();
    // Comes after DoUpdateColor, which gives these same controls the entryColour background, so
    // that the scheme's colours are applied last.
    OrderEntryShared::PaintEntries({edtAcct, edtSymbol, edtPrice, edtQty}, c, c.entryBack);
    OrderEntryShared::PaintEntries({cbxOrdType}, c, c.normalBack);
}

// Unlike the DoGet hooks, this and the next three hooks use their controls unchecked and may run
// only after InitUI.
void TKx2PopUpEntryFrm::DoUpdateLotSize(int lotSize) {
    edtQty->SetLotSize(lotSize);
}

void TKx2PopUpEntryFrm::DoUpdateMaxQty(int maxLots) {
    edtQty->SetMaxValue(maxLots);
}

void TKx2PopUpEntryFrm::DoUpdateSymbolName(const QString& name) {
    lblSymbolName->setText(name);
}

void TKx2PopUpEntryFrm::DoUpdateSpreadTable(TSpreadTable* table) {
    edtPrice->SetSpread(table);
}

void TKx2PopUpEntryFrm::DoUpdatePrice(TsubItem* item) {
    TKx2OrderEntryBaseFrm::DoUpdatePrice(item);
    TPriceEntryRules& rules = edtPrice->Rules();
    // A bond price with denominator 32 switches the edit to fractions of 32; a denominator of 0 or
    // -1, or a price that is not a bond price, gives the plain format with Denominator 0. The base
    // runs first so that the fields tested here are the ones it leaves.
    const bool fraction = FIsBondPrice && FBondDenominator != 0 && FBondDenominator != -1;
    rules.isBondFormatPrice = fraction;
    rules.Denominator = fraction ? FBondDenominator : 0;
}

// Writes the account even when the edit is locked and without validating it, unlike SetAcct, which
// serves outside requests.
void TKx2PopUpEntryFrm::DoUpdateAccount(const QString& accountId) {
    if (!edtAcct)
        return;
    edtAcct->setText(accountId);
    QString name;
    GetAccountName(accountId, name);
    lblAcctName->setText(name);
}

// Keeps a side chosen for one symbol from being sent with another: the button stays disabled until
// SetBuySellSide names a side again.
void TKx2PopUpEntryFrm::DoAfterUnSubscribeSymbol() {
    FSide = -1;
    if (btnSubmit)
        btnSubmit->setEnabled(false);
}

// This and the getters below answer with an empty string or zero while the controls do not exist
// yet.
void TKx2PopUpEntryFrm::DoGetAccount(QString& account) {
    account = edtAcct ? edtAcct->text().trimmed() : QString();
}

void TKx2PopUpEntryFrm::DoGetSymbol(QString& symbol) {
    symbol = edtSymbol ? edtSymbol->currentText().trimmed() : QString();
}

int TKx2PopUpEntryFrm::DoGetQty() {
    return edtQty ? edtQty->Value() : 0;
}

double TKx2PopUpEntryFrm::DoGetPrice() {
    return edtPrice ? edtPrice->GetValue() : 0.0;
}

int TKx2PopUpEntryFrm::DoGetOrderInstruct() {
    return cbxOrdType ? cbxOrdType->GetOrderInstruct() : 0;
}
