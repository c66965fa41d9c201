// The order book's commands on its selected rows: the action buttons, the container's
// shortcuts, the right-click menu and the rule that decides which of its items a selection
// offers. The view raises action codes only; the order-action service checks the user's
// rights again and carries them out.

#include "OrderBookFlyTreeView.h"

#include "AccountSummary.h"
#include "Account.h"
#include "AccountModel.h"
#include "AmendmentHistory.h"
#include "Commission.h"
#include "CustomColumnForm.h"
#include "FilledShareForm.h"
#include "OrderBookContainer.h"
#include "OrderbookPrint.h"
#include "SearchOrderBook.h"
#include "TradeMove.h"
#include "DialogPlacement.h"
#include "TransfertotraderForm.h"

#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2OrderUtils.h"
#include "dbAmendmentModel.h"
#include "zubOrderBaseModel.h"
#include "MarketStatusControl.h"
#include "ReqOrderBaseList.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "zubContainers.h"
#include "zubInputBox.h"
#include "zubLineBuilder.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "rtDateUtils.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubTrade.h"

#include <QAction>
#include <QFile>
#include <algorithm>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

using namespace obk;

namespace {

// Looks the text up for the language set at the moment of the call. Button and menu captions are
// fetched once when they are built, so they keep that language, while messages follow the setting
// in force when they are shown.
QString cmdRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// A template order stands for orders to come: nothing acts on it from the buttons.
bool isTemplateOrder(const TzubOrder* order) {
    // A null order counts as no template, so callers can pass a node's order untested. The
    // comparison ignores case: "Template" and "TEMPLATE" both match.
    return order && order->RWAVE_ID().toUpper() == QLatin1String("TEMPLATE");
}

// Without a session the answer is no, so each command that depends on a right stays off until a
// session exists.
bool cmdEntitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

// Returns an empty string when there is no profile. A rule that compares a dealer with this must
// keep in mind that two empty strings are equal, which is why CanAcknowledge tests the dealer for
// emptiness first.
QString cmdUser() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->UserID : QString();
}

// The trailing blank belongs to the value: OrderWorkClick compares it with the part of the caption
// left of "- ", blank included. If the captions of the exchange-order rows change, this must
// change with them.
const QString kCmdExchCaption = QStringLiteral("EXCH ");

// The book around a view: it opens the related views (position view, the account's working
// orders, the approval history) and hands copies to the tickets. A view on its own offers
// none of that.
TOrderBookContainer* bookOf(const QWidget* view) {
    // The search starts at the parent and climbs until a book is found, so the depth at which the
    // view sits in the book does not matter. A null view or one with no book above it gives
    // nullptr, and callers must test for that.
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* book = qobject_cast<TOrderBookContainer*>(w))
            return book;
    return nullptr;
}

}  // namespace

// Reads the switches from the "CLIENT APP" settings and the user's rights into fields that the
// menu and the button rules consult later. A setting or a right changed afterwards has no effect
// on these fields until this runs again.
void TOrderBookFlyTreeView::loadCommandSettings() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    auto clientApp = [&](const char* key) {
        return store.GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key));
    };
    // The two helpers differ in what a missing setting means. yes() turns an option on only by a
    // value starting with Y, so an empty ReceiveOrdReq is off. !no() leaves it on unless the value
    // starts with N, so an empty ChangeNCancel is on.
    auto yes = [](const QString& v) { return v.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive); };
    auto no = [](const QString& v) { return v.startsWith(QLatin1Char('N'), Qt::CaseInsensitive); };
    FOrderRequestMode = yes(clientApp("ReceiveOrdReq"));
    FChangeNCancel = !no(clientApp("ChangeNCancel"));
    FAmendmentDialogs = !no(clientApp("FSAmendment"));
    FRightClickSelect = yes(clientApp("OrderBookRightClickSelect"));
    FCustomerGroupMode = clientApp("CustomerType").startsWith(QLatin1Char('G'), Qt::CaseInsensitive);
    FOrderHistoryURL = clientApp("OrderhistoryURL");
    FActionBtnByStatus = yes(clientApp("ShowOrdActionBtnByStatus"));
    FShowCommission = yes(clientApp("ShowCommission"));
    // Needs both the setting and the right. While it is false UpdatePopupMenu leaves
    // FBookUnBookMode and the caption of the button alone.
    FBookUnBookEnabled = yes(clientApp("BookUnBookBtn")) && cmdEntitled("ORDBook");
    // Empty parts are dropped but blanks are not trimmed: "A, B" gives "A" and " B", and the later
    // contains() test would not find "B". The values have to be written without blanks around the
    // commas.
    FOrvoExchanges = clientApp("ORVOExchanges").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString ack = clientApp("ackOPflag");
    FAckSources = ack.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
    FFocusAfterAction = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("OBAutoSelection"));
    FTradeMoveEnabled = cmdEntitled("TRADEMOVE");
    SetTradeMoveSources(clientApp("TradeMovementMoveOutOF"));
    SetTradeMoveTargets(clientApp("TradeMovementMoveInOF"));
    FTradeMoveOtherAccount = yes(clientApp("tMvDifAccount"));
    FTradeMoveNonWork = yes(clientApp("AllowNonWorkTradeMovement"));
    FTradeMoveShortSellMix = yes(clientApp("AllowNonShortSellTradeMovement"));
    FCompleteOpenEndEnabled = cmdEntitled("OpenEndWork");
    FEditMessageEnabled = cmdEntitled("ChangeUserMsg");
    FOrderEventHistoryEnabled = cmdEntitled("OEOrderEventHistory");
    FBulkCustomInfo = cmdEntitled("OEBulkCustomInfo");
    // The amendment history reads the broker database: DB-Mode only.
    EnableAmendmentHistory(cmdEntitled("AmendmentHistory") && TKx2ApplicationProfile::GetInstance().Mode == 0);
}

// ---- selection --------------------------------------------------------------------------

TOrderBookNode* TOrderBookFlyTreeView::FirstSelectedNode() const {
    // Hidden rows can stay in the grid's selection, so they are passed over here and in the other
    // selection checks alike. The casts rely on the grid holding nothing but TOrderBookNode rows.
    for (rt::TTreeGridNode* n : OrderGrid->SelectedNodes())
        if (!static_cast<TOrderBookNode*>(n)->Hidden)
            return static_cast<TOrderBookNode*>(n);
    return nullptr;
}

// Counts visible selected rows of whatever kind, so true means one row, not one order: an
// exchange-order or trade row passes too. With warn set, an empty selection and a multiple one get
// different messages.
bool TOrderBookFlyTreeView::CheckSingleSelection(bool warn) {
    int count = 0;
    for (rt::TTreeGridNode* n : OrderGrid->SelectedNodes())
        if (!static_cast<TOrderBookNode*>(n)->Hidden)
            ++count;
    if (count == 1)
        return true;
    if (warn) {
        if (count == 0)
            KX2ShowMessage(cmdRes("that a row is not selected"));
        else
            KX2MessageDlg(cmdRes("Multiple orders are selected. Please correct your selection."),
                          rt::mtWarning, rt::mbOK, 0);
    }
    return false;
}

// The node cannot be null after the check, because both skip hidden rows by the same test. The
// result is still nullptr when the one selected row is not an order.
TzubOrder* TOrderBookFlyTreeView::GetSelectedOrder() {
    if (!CheckSingleSelection(false))
        return nullptr;
    return FirstSelectedNode()->Order();
}

// The gate in front of the single-order commands. It clears the pointer first, so callers may pass
// it uninitialised, and it shows the message for none or several rows itself. One selected row
// that is no order gives false without a message.
bool TOrderBookFlyTreeView::singleOrder(TzubOrder*& order) {
    order = nullptr;
    if (!CheckSingleSelection(true))
        return false;
    order = FirstSelectedNode()->Order();
    return order != nullptr;
}

// The message depends on the orders found, not on the rows selected, so callers that pass true
// need no message of their own for an empty list.
QList<TzubOrder*> TOrderBookFlyTreeView::CollectSelectedOrders(bool warn) {
    QList<TzubOrder*> orders = CollectSelection();
    if (warn && orders.isEmpty())
        KX2ShowMessage(cmdRes("that a row is not selected"));
    return orders;
}

// Gathers the orders from the tree rather than from the selection, depth first in row order. A
// hidden node takes its whole subtree out of the result, while an order that is merely left out,
// such as a late trade, still has its children visited.
QList<TzubOrder*> TOrderBookFlyTreeView::CollectOrders(bool skipChildren) {
    QList<TzubOrder*> orders;
    std::function<void(TOrderBookNode*)> walk = [&](TOrderBookNode* node) {
        for (const auto& child : node->Children) {
            if (child->Hidden)
                continue;
            if (TzubOrder* o = child->Order()) {
                // Bit 18 of flags2 marks the orders left out of the totals here; AcctSumClick
                // refuses the same orders.
                const bool lateTrade = o->flags2 & (1 << 18);
                if (!lateTrade && !(skipChildren && isChildOrder(o)) && IsOrderVisible(o))
                    orders.append(o);
            }
            // The walk does not go below exchange-order rows. Group and order rows are entered,
            // since orders can lie beneath them.
            if (child->NodeKind != TOrderBookNode::nkExch)
                walk(child.get());
        }
    };
    walk(m_root.get());
    return orders;
}

// The commands on a single order go out here. The order travels by its number, and with a null
// order or no handler attached the command is dropped silently.
void TOrderBookFlyTreeView::send(TzubOrder* order, int code) {
    if (order && OnOrderAction)
        OnOrderAction(this, order->zubOrderNo, code);
}

// The first number is passed a second time as an argument of its own, which is why an empty list
// must stop here: first() needs at least one entry.
void TOrderBookFlyTreeView::sendList(const QStringList& numbers, int code) {
    if (!numbers.isEmpty() && OnListOrderAction)
        OnListOrderAction(this, numbers, numbers.first(), code);
}

// ---- buttons ----------------------------------------------------------------------------

void TOrderBookFlyTreeView::buildActionButtons(QWidget* panel3) {
    // Creates the buttons from one table, so the name, caption, handler and member pointer of a
    // button stand side by side. The buttons marked as not shown are created as well, because
    // ActionButtons() hands out their pointers without a null test.
    auto* row = new QHBoxLayout(panel3);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    struct Button {
        const char* name;
        const char* caption;
        void (TOrderBookFlyTreeView::*click)();
        QPushButton** field;
        bool shown;
    };
    // BookUnBookBtn has no caption of its own here: UpdatePopupMenu writes BOOK, UNBOOK or nothing
    // on it according to the selected order.
    const Button buttons[] = {
        {"ChangeBtn", "Change", &TOrderBookFlyTreeView::ChangeBtnClick, &ChangeBtn, true},
        {"ApproveBtn", "Approve", &TOrderBookFlyTreeView::ApproveBtnClick, &ApproveBtn, true},
        {"CancelBtn", "Cancel", &TOrderBookFlyTreeView::CancelBtnClick, &CancelBtn, true},
        {"ConfBtn", "Confirm", &TOrderBookFlyTreeView::ConfBtnClick, &ConfBtn, true},
        {"RejeBtn", "Reject", &TOrderBookFlyTreeView::RejeBtnClick, &RejeBtn, true},
        {"ActiveBtn", "Activate", &TOrderBookFlyTreeView::ActiveBtnClick, &ActiveBtn, true},
        {"ResetBtn", "Reset", &TOrderBookFlyTreeView::ResetBtnClick, &ResetBtn, true},
        {"InacBtn", "Inactivate", &TOrderBookFlyTreeView::InacBtnClick, &InacBtn, true},
        {"SplitBtn", "Split", &TOrderBookFlyTreeView::SplitBtnClick, &SplitBtn, false},
        {"AllocateBtn", "Allocate", &TOrderBookFlyTreeView::AllocateBtnClick, &AllocateBtn, false},
        {"BookUnBookBtn", nullptr, &TOrderBookFlyTreeView::BookUnBook, &BookUnBookBtn, false},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(b.caption ? BookText("OrderBook", b.caption) : QString(), panel3);
        button->setObjectName(QString::fromLatin1(b.name));
        fitButtonToText(button);
        // A click leaves the keyboard focus where it was, so the grid's keys go on working after a
        // button has been used.
        button->setFocusPolicy(Qt::NoFocus);
        button->setVisible(b.shown);
        // The member pointer is copied into the closure. The table and the loop variable are gone
        // by the time a button is clicked, so a reference to them would dangle.
        connect(button, &QPushButton::clicked, this, [this, click = b.click] {
            (this->*click)();
            // Has to follow the command: with FIRST or NONE this clears the selection, and the
            // command reads its order from that selection.
            FocusAfterAction();
        });
        row->addWidget(button);
        *b.field = button;
    }
}

// The buttons that are hidden together. BookUnBookBtn is not one of them, so SetViewOnly and
// HideActionButtons leave it as it is. buildActionButtons must have run before this is used.
QList<QPushButton*> TOrderBookFlyTreeView::ActionButtons() const {
    return {InacBtn, ActiveBtn, ConfBtn, ResetBtn, ApproveBtn, ChangeBtn, CancelBtn, SplitBtn, AllocateBtn, RejeBtn};
}

// Turning the mode on hides the commands at once. Turning it off merely clears the flag; the
// buttons come back when other code shows them, as UpdatePopupMenu does for Activate and
// Inactivate, which it keeps hidden while the flag is set.
void TOrderBookFlyTreeView::SetViewOnly(bool on) {
    FViewOnly = on;
    if (!on)
        return;
    MenuItem(QStringLiteral("InacOrd"))->setVisible(false);
    MenuItem(QStringLiteral("ActiveOrd"))->setVisible(false);
    for (QPushButton* b : ActionButtons())
        b->hide();
}

// Works one way: false shows nothing, it just leaves the buttons as the earlier rules set them.
// Callers can therefore pass a condition directly without bringing back a button that another rule
// hid.
void TOrderBookFlyTreeView::HideActionButtons(bool hide) {
    if (hide)
        for (QPushButton* b : ActionButtons())
            b->hide();
}

// Deposit and withdrawal orders have codes of their own for the three decisions: approve 81
// instead of 10, reject 82 instead of 2 and cancel 83 instead of 7. The other buttons send one
// code for both kinds.
void TOrderBookFlyTreeView::ApproveBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, IsDepositWithdrawOrder(o) ? 81 : 10);
}

void TOrderBookFlyTreeView::ConfBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, 9);
}

void TOrderBookFlyTreeView::ActiveBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, 8);
}

void TOrderBookFlyTreeView::InacBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, 1);
}

// The selection is checked first and the order rule second, so the user gets one message at most:
// about the selection or about the fractional order, not both.
void TOrderBookFlyTreeView::ChangeBtnClick() {
    TzubOrder* o;
    if (singleOrder(o) && CanChangeOrder(o))
        send(o, 6);
}

void TOrderBookFlyTreeView::ChangeQtyClick() {
    TzubOrder* o;
    if (singleOrder(o) && CanChangeOrder(o))
        send(o, 20);
}

void TOrderBookFlyTreeView::CancelBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, IsDepositWithdrawOrder(o) ? 83 : 7);
}

void TOrderBookFlyTreeView::SplitBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, 3);
}

void TOrderBookFlyTreeView::AllocateBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, 4);
}

void TOrderBookFlyTreeView::RejeBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, IsDepositWithdrawOrder(o) ? 82 : 2);
}

void TOrderBookFlyTreeView::ResetBtnClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, 5);
}

void TOrderBookFlyTreeView::CombineFMSOrderMenuClick() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, 86);
}

// Orders without bit 25 of flags3 may be changed, and so may a null order, which callers have
// ruled out before. With the bit set, both the amendment setting and the right for fractional
// orders are needed; lacking either, the user is told why and the command ends.
bool TOrderBookFlyTreeView::CanChangeOrder(TzubOrder* order) {
    if (!order || !(order->flags3 & (1 << 25)))
        return true;
    if (FAmendmentDialogs && cmdEntitled("OEFractionalOrder"))
        return true;
    KX2ShowMessage(cmdRes("You can not change fractional trade"));
    return false;
}

// ---- container commands -----------------------------------------------------------------

bool TOrderBookFlyTreeView::RouteSpreadAction(bool cancel) {
    // Returns true when the command has been dealt with here, so that CancelOrder and ChangePrice
    // do not go on to the ordinary button handler. False hands the command back to them.
    // OnOrderAction is tested once at the top, as the exchange-row branch calls it directly.
    TOrderBookNode* node = FirstSelectedNode();
    if (!node || !OnOrderAction)
        return false;
    if (TzubOrder* order = node->Order()) {
        // On an order row only a cancel of an order with price-sorted children is special; a price
        // change of an order goes the ordinary way.
        if (!cancel || !hasPriceSortedChildren(order))
            return false;
        const bool marketOpen = isParentWorkOrder(order) &&
                                TMarketStatusControl::GetInstance().GetMarketStatus(order->exchange) == 2;
        bool workingChild = false;
        // One child in any of the four statuses is enough; the remaining children cannot turn the
        // flag off again.
        for (TzubOrder* child : childWorkOrders(order))
            workingChild = workingChild || QList<int>{1, 2, 5, 9}.contains(child->status);
        // Either ground suffices: quantity still queued while the market test above fails, or a
        // child at work. Code 25 then goes out once, on the parent's number, and not per child.
        // With neither, the ordinary cancel handles the order.
        if ((order->RQueu_Qty() > 0 && !marketOpen) || workingChild) {
            send(order, 25);
            return true;
        }
        return false;
    }
    if (node->NodeKind == TOrderBookNode::nkExch) {
        // The row is handled even when the setting is off or the row has no record: nothing is
        // sent, and true keeps the caller from trying the button handler, which works on order
        // rows.
        if (FChangeNCancel && node->Record) {
            TzubOrder* parent = node->Parent ? node->Parent->Order() : nullptr;
            const bool sorted = parent && hasPriceSortedChildren(parent);
            // Four codes from two questions. Under a parent with price-sorted children a cancel is
            // 24 and a change 23; under any other parent a cancel is 21 and a change 22. The
            // number sent with them is the exchange order's own, not the parent's.
            const int code = sorted ? (cancel ? 24 : 23) : (cancel ? 21 : 22);
            OnOrderAction(this, node->Record->orderNo, code);
        }
        return true;
    }
    return false;
}

// In order-request mode the || stops before RouteSpreadAction, so the ordinary cancel is used for
// any row. ChangePrice makes no such exception and asks RouteSpreadAction in both modes.
void TOrderBookFlyTreeView::CancelOrder() {
    if (CheckSingleSelection(true) && (FOrderRequestMode || !RouteSpreadAction(true)))
        CancelBtnClick();
}

void TOrderBookFlyTreeView::ChangePrice() {
    if (CheckSingleSelection(true) && !RouteSpreadAction(false))
        ChangeBtnClick();
}

void TOrderBookFlyTreeView::ChangeQty() {
    if (CheckSingleSelection(true))
        ChangeQtyClick();
}

void TOrderBookFlyTreeView::ConfirmOrder() {
    TzubOrder* o;
    if (!singleOrder(o))
        return;
    // A parent work order is confirmed with its children, children first.
    if (isParentWorkOrder(o))
        for (TzubOrder* child : childWorkOrders(o))
            send(child, 9);
    // Reads the selection again instead of using the order found above, so the handlers of the
    // children's confirmations must leave the selection as it is for the parent to follow them.
    ConfBtnClick();
}

// Code 47 is raised before the cancel, so its handler runs while no cancel has been asked for yet.
// That handler must leave the order in existence, because it is read again for the second code. An
// order without an account does nothing.
void TOrderBookFlyTreeView::CancelNReverseOrder() {
    TzubOrder* o;
    if (singleOrder(o) && !o->account.isEmpty()) {
        send(o, 47);
        send(o, IsDepositWithdrawOrder(o) ? 83 : 7);
    }
}

// The same two steps as CancelNReverseOrder, with 48 as the first code: the order of the two sends
// and the need for an account hold here too.
void TOrderBookFlyTreeView::CancelNReplaceOrder() {
    TzubOrder* o;
    if (singleOrder(o) && !o->account.isEmpty()) {
        send(o, 48);
        send(o, IsDepositWithdrawOrder(o) ? 83 : 7);
    }
}

void TOrderBookFlyTreeView::ChangePricePlus1S() {
    TzubOrder* o;
    if (singleOrder(o) && CanChangeOrder(o))
        send(o, 62);
}

void TOrderBookFlyTreeView::ChangePriceMinus1S() {
    TzubOrder* o;
    if (singleOrder(o) && CanChangeOrder(o))
        send(o, 63);
}

void TOrderBookFlyTreeView::ReverseOrder() {
    TzubOrder* o;
    if (singleOrder(o))
        send(o, 61);
}

// Restricted to orders standing on their own: neither a child nor a parent work order gets code
// 69, and the command then ends without a message.
void TOrderBookFlyTreeView::VoidOrder() {
    TzubOrder* o;
    if (singleOrder(o) && !isChildOrder(o) && !isParentWorkOrder(o))
        send(o, 69);
}

// Sends 67, whereas the Allocate button sends 4. This one also asks for an account and refuses
// child orders; the button does neither.
void TOrderBookFlyTreeView::AllocateSelected() {
    TzubOrder* o;
    if (singleOrder(o) && !o->account.isEmpty() && !isChildOrder(o))
        send(o, 67);
}

// Acts on the mode that UpdatePopupMenu set together with the caption, so a click does what the
// button said: mode 1 sends 71, mode 2 sends 72 and mode 0 nothing. Changing one without the other
// would break that link.
void TOrderBookFlyTreeView::BookUnBook() {
    TzubOrder* o;
    if (!singleOrder(o))
        return;
    if (FBookUnBookMode == 1)
        send(o, 71);
    else if (FBookUnBookMode == 2)
        send(o, 72);
}

// ---- order rules ------------------------------------------------------------------------

// The confirm flags: bit 0 booked, bit 1 sent to PTA, bit 3 done for the day.
bool TOrderBookFlyTreeView::IsBooked(const TzubOrder* order) {
    // The order is read without a null test, here and in IsDoneForDay, so callers must rule out
    // null first; CanTradeMove and the others do so at the left of their conditions.
    return order->statusFlags & 0x1;
}

bool TOrderBookFlyTreeView::IsDoneForDay(const TzubOrder* order) {
    return order->statusFlags & 0x8;
}

// An empty text leaves the list as it was instead of clearing it, so a missing setting does not
// wipe out sources set before.
void TOrderBookFlyTreeView::SetTradeMoveSources(const QString& commaText) {
    if (!commaText.isEmpty())
        FTradeMoveSources = rt::splitCommaText(commaText);
}

// The text is stored in either case, while the list is replaced only by a text that is not empty.
void TOrderBookFlyTreeView::SetTradeMoveTargets(const QString& commaText) {
    FTradeMoveTargetText = commaText;
    if (!commaText.isEmpty())
        FTradeMoveTargets = rt::splitCommaText(commaText);
}

// An entry matches anywhere inside the source and with its exact case: "AB" matches "XABY" but not
// "xaby". Empty entries are skipped because every string contains the empty string, and one of
// them would let all sources through.
bool TOrderBookFlyTreeView::IsTradeMoveSource(const QString& source) const {
    for (const QString& one : FTradeMoveSources)
        if (!one.isEmpty() && source.contains(one))
            return true;
    return false;
}

// The cheap refusals come first, and the null test must stay leftmost because IsDoneForDay reads
// the order.
bool TOrderBookFlyTreeView::CanTradeMove(TzubOrder* order) const {
    if (!order || !FTradeMoveEnabled || IsDoneForDay(order) || TKx2ApplicationProfile::GetInstance().Mode != 0)
        return false;
    // Only what the dealer holds: filled or confirmed, cancelled or rejected after fills, or
    // partly filled in a closed market.
    const bool dealerSide =
        order->status == 3 || order->status == 7 || ((order->status == 4 || order->status == -1) && order->fillQty > 0) ||
        (order->status == 2 && TMarketStatusControl::GetInstance().GetMarketStatus(order->exchange) == 2);
    // May be null for an order without exchange orders. A parent work order passes without any of
    // its own; other orders need at least one.
    const TElHashList* exchs = order->exchOrderList();
    return dealerSide && IsTradeMoveSource(order->ROrder_Source()) && order->ExtraAttr("tMv").isEmpty() &&
           !IsBooked(order) && ((exchs && exchs->Count() > 0) || isParentWorkOrder(order)) &&
           !(order->flags1 & (1 << 22)) && !isChildOrder(order);
}

// Checks the selection without a message, unlike the other dialog commands, and simply returns
// when the one row is not an order.
void TOrderBookFlyTreeView::TradeMoveBtnClick() {
    if (!CheckSingleSelection(false))
        return;
    TzubOrder* order = FirstSelectedNode() ? FirstSelectedNode()->Order() : nullptr;
    if (!order)
        return;
    // The form lives on the stack and runs modally, so its callback, which captures this view,
    // cannot be called after the method has ended.
    TTradeMoveForm form(this);
    form.resize(450, form.height());
    form.OnTradeMove = [this](const QString& source, const QString& target) {
        if (OnTradeMove)
            OnTradeMove(this, source, target);
    };
    form.FAllowOtherAccount = FTradeMoveOtherAccount;
    form.FAllowNonWorkTarget = FTradeMoveNonWork;
    form.FAllowShortSellMix = FTradeMoveShortSellMix;
    form.SetMoveInSources(FTradeMoveTargets);
    form.SetSourceOrder(order);
    KX2ShowModal(form);
}

// The history object is created the first time the feature is turned on and kept when it is turned
// off. The menu item follows the flag, the click handler tests the object.
void TOrderBookFlyTreeView::EnableAmendmentHistory(bool on) {
    FAmendmentHistoryEnabled = on;
    if (on && !FAmendmentHistory)
        FAmendmentHistory = std::make_unique<TDBAmendmentHistory>();
}

// Without a history object the test stops before singleOrder, so no message about the selection
// appears. The amendments are loaded afresh for each click, since one object serves all orders.
void TOrderBookFlyTreeView::AmendmentHistoryClick() {
    TzubOrder* order;
    if (!FAmendmentHistory || !singleOrder(order))
        return;
    FAmendmentHistory->Load(order);
    TAmendmentHistoryFrm form(this);
    form.ShowAmendments(FAmendmentHistory->Amendments);
    KX2ShowModal(form);
}

// Orders in status 3, 4 or -1 and those done for the day have nothing left to hand over. The null
// test stands first because the other tests read the order.
bool TOrderBookFlyTreeView::CanTransferToTrader(TzubOrder* order) const {
    if (!order || order->status == 3 || order->status == 4 || order->status == -1 || IsDoneForDay(order))
        return false;
    if (!FOrderRequestMode || (order->flags1 & (1 << 18)))
        return false;
    const QString group = order->ExtraAttr(QStringLiteral("UG"));
    // A group is a name in square brackets with at least one character inside: "[A]" counts, "[]"
    // does not.
    const bool bracketed = group.size() > 2 && group.startsWith(QLatin1Char('[')) && group.endsWith(QLatin1Char(']'));
    const bool trader = cmdEntitled("Trader"), sales = cmdEntitled("Sales");
    // With both rights a bracketed group is enough. A trader without the sales right must be the
    // order's dealer and a member of that group. Sales alone, or neither right, gets false.
    if (trader && sales)
        return bracketed;
    if (trader) {
        TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance();
        return GetDealer(order) == cmdUser() && bracketed && requests && requests->IsUserInGroup(group);
    }
    return false;
}

// The choice is made among the members of the order's user group. No members, a cancelled dialog,
// no choice and choosing the present dealer all end here with nothing sent.
void TOrderBookFlyTreeView::TransferToTraderClick() {
    TzubOrder* order;
    if (!singleOrder(order))
        return;
    const QString dealer = GetDealer(order);
    TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance();
    const QString members = requests ? requests->GetGroupMembers(order->ExtraAttr(QStringLiteral("UG"))) : QString();
    if (members.isEmpty())
        return;
    TTransfertoForm form(this);
    form.SetTraders(members);
    dialogplacement::CentreOnMainWindow(&form);
    if (KX2ShowModal(form) != QDialog::Accepted)
        return;
    const QString chosen = form.GetTrader();
    if (chosen.isEmpty() || chosen == dealer)
        return;
    // The new dealer goes out before code 30, and if its line cannot be built the transfer code is
    // not sent either. The two must stay in this order, so that 30 is not raised for an order
    // whose dealer change was refused.
    if (!SendOrderAttribute(order, QStringLiteral("DLR"), chosen))
        return;
    send(order, 30);
    // Cleared before FocusAfterAction, which otherwise selects the first selected row again. With
    // FIRST the first order is still picked afterwards; with other modes the grid stays without a
    // selection.
    OrderGrid->ClearSelection();
    FocusAfterAction();
}

// A child order takes the dealer of the parent row it hangs under, provided that parent carries
// extra attributes. If the child has no row, or the row above it is no order, its own dealer
// stands.
QString TOrderBookFlyTreeView::GetDealer(TzubOrder* order) const {
    if (!order)
        return QString();
    QString dealer = order->GetDealer();
    if (isChildOrder(order))
        if (TOrderBookNode* node = FOrderNodes.value(order->zubOrderNo))
            if (TzubOrder* parent = node->Parent ? node->Parent->Order() : nullptr;
                parent && !parent->extraAttrs.isEmpty())
                dealer = parent->GetDealer();
    return dealer;
}

// Outside order-request mode there is nothing to restrict, so the answer is yes even for a null
// order. In that mode the user needs the trader right and must be the dealer or belong to the
// dealer group.
bool TOrderBookFlyTreeView::CanAcknowledge(TzubOrder* order) const {
    if (!FOrderRequestMode)
        return true;
    if (!order || !cmdEntitled("Trader"))
        return false;
    const QString dealer = GetDealer(order);
    // A bracketed dealer names a user group, whose members the request list knows.
    if (dealer.size() > 2 && dealer.startsWith(QLatin1Char('[')) && dealer.endsWith(QLatin1Char(']'))) {
        TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance();
        return requests && requests->IsUserInGroup(dealer);
    }
    // Without the test for emptiness an order with no dealer would match a user id that is empty
    // for lack of a profile.
    return !dealer.isEmpty() && dealer == cmdUser();
}

// Works out what is neither filled nor at work yet. Orders without bit 0 of flags1 or outside
// status 1 and 2 give 0. The result can fall below zero, so callers test for greater than zero,
// not for unequal.
double TOrderBookFlyTreeView::GetOddLotQty(TzubOrder* order) const {
    if (!order || !(order->flags1 & 0x1) || (order->status != 1 && order->status != 2))
        return 0;
    if (isParentWorkOrder(order)) {
        // A child in status 3, 4, 7 or -1 takes away only what it filled, since its rest is free
        // again; any other child takes its full quantity. Parent 1000, a finished child with 300
        // of 400 filled and a live one of 500: 1000 - 300 - 500 = 200.
        double left = order->qty;
        for (TzubOrder* child : childWorkOrders(order))
            left -= QList<int>{3, 4, 7, -1}.contains(child->status) ? child->fillQty : child->qty;
        return left;
    }
    // An order without children uses its own figures: quantity 1000 with 300 filled and 600 queued
    // leaves 100.
    return order->qty - order->fillQty - order->RQueu_Qty();
}

bool TOrderBookFlyTreeView::CanWorkOddLot(TzubOrder* order) const {
    if (!order || IsDoneForDay(order) || GetOddLotQty(order) <= 0 || !cmdEntitled("ORDWorking"))
        return false;
    // In customer-group mode an order that names another dealer is refused, while one without a
    // dealer is open to all who have the rights.
    const QString dealer = order->GetDealer();
    if (FCustomerGroupMode && !dealer.isEmpty() && dealer != cmdUser())
        return false;
    // Side 0 and side 1 have a right each, and a side that is neither is refused by the last line.
    if (order->side == 0)
        return cmdEntitled("AutoRoundBuyOddLot");
    return order->side == 1 && cmdEntitled("AutoRoundSellOddLot");
}

bool TOrderBookFlyTreeView::CanDoneForDay(TzubOrder* order) const {
    if (!order || !cmdEntitled("ORDDoneForDay") || !isParentWorkOrder(order))
        return false;
    // With bit 23 of flags1 set and nothing left to fill, the order is not offered Done For Day.
    // UpdatePopupMenu can offer Complete for it instead.
    if ((order->flags1 & (1 << 23)) && order->qty - order->fillQty <= 0)
        return false;
    if ((order->flags1 & (1 << 30)) || IsDoneForDay(order))
        return false;
    return order->status == 1 || order->status == 2 || order->status == 9;
}

// 0 means no pending change, 1 offers Confirm Change and 2 offers Reject Change in the menu. The
// single result ensures that the two items are not shown together.
int TOrderBookFlyTreeView::GetPendingChangeKind(TzubOrder* order) const {
    if (!order)
        return 0;
    int pending = 0;
    if (!order->GetChangeDownQty(pending))
        return 0;
    // Compares the quantity out at work with the pending one. With 500 pending, 300 out gives 1
    // and 600 out gives 2; equal quantities give 1.
    return order->GetWorkOrderOutQty() <= pending ? 1 : 2;
}

// ---- working, messages, event history ----------------------------------------------------

void TOrderBookFlyTreeView::OrderWorkClick() {
    // Serves two kinds of row. An order row passes the acknowledgement, dealer and rights checks
    // before anything is sent; an exchange-order row goes by the number in its caption. The
    // refusals are silent.
    if (!CheckSingleSelection(true))
        return;
    TOrderBookNode* node = FirstSelectedNode();
    if (TzubOrder* order = node->Order()) {
        // The position in FColumnIds is also the index into the row's cells. When acknowledgement
        // columns are used and this one is displayed, the cell must read "1"; a view that does not
        // show the column skips the check.
        const int ack = FColumnIds.indexOf(QStringLiteral("ACKNOWLEDGE"));
        if (FAckColumns && ack >= 0 && node->Cells.value(ack) != QLatin1String("1"))
            return;
        const QString user = cmdUser();
        if (FCustomerGroupMode && !order->RDealer().isEmpty() && order->RDealer() != user)
            return;
        // In request mode a user with the sales right alone may not work an order, and one with
        // the trader right alone must be its dealer. With both rights, or with neither, these two
        // tests do not stop the command.
        if (FOrderRequestMode) {
            const bool sales = cmdEntitled("Sales"), trader = cmdEntitled("Trader");
            if (sales && !trader)
                return;
            if (trader && !sales && GetDealer(order) != user)
                return;
        }
        // A child order is changed rather than worked, which also brings in the fractional-order
        // check of ChangeBtnClick.
        if (isChildOrder(order))
            ChangeBtnClick();
        else
            send(order, 59);
        return;
    }
    // An exchange-order row is captioned "EXCH - " and its number.
    const int dash = node->Caption.indexOf(QLatin1String("- "));
    // For "EXCH - 123" the mark "- " is found at 5, the five characters before it are "EXCH " and
    // the number starts at 7, giving "123". A caption without the mark, or with other text before
    // it, sends nothing.
    if (dash >= 0 && node->Caption.left(dash) == kCmdExchCaption && OnOrderAction)
        OnOrderAction(this, node->Caption.mid(dash + 2), 64);
}

void TOrderBookFlyTreeView::EdtMsgClick() {
    TzubOrder* o;
    if (!singleOrder(o) || isChildOrder(o))
        return;
    // The order's own investor id, else the one its account keeps for the order's market.
    QString investor = o->getInvestorID();
    if (investor.isEmpty())
        if (TAccountModel* accounts = TAccountModel::GetInstance())
            if (TAccount* account = accounts->GetAccountInfo(o->account))
                investor = account->GetInvestorID(QStringLiteral("INVESTOR"), o->exchange);
    QString value;
    // Filled in by the box: 0 for the message and 1 for the investor id, in the order in which the
    // two labels are passed. Swapping the labels means swapping the defaults and the branches
    // below as well.
    int choice = 0;
    // The message is kept as it travels, "|" escaped; the box unescapes each default.
    const QString defaults = o->appReason() + QLatin1Char('|') + investor;
    if (!TZUBInputBox::Create(cmdRes("User Message"), QString(), defaults,
                              {cmdRes("Edit Message"), cmdRes("Investor ID")}, value, choice) ||
        value.isEmpty())
        return;
    if (choice == 0)
        SendUserMessage(o, value);
    else if (choice == 1)
        SendOrderAttribute(o, QStringLiteral("InvestorID"), value);
}

// False means the line could not be built. True means it was built and given to the handler if
// there is one, not that the server has taken it.
bool TOrderBookFlyTreeView::SendUserMessage(TzubOrder* order, const QString& text) {
    QByteArray line;
    // "|" travels escaped; a CR or LF would end the line early and is refused by the builder.
    if (!zubBuildLine(QStringList{QStringLiteral("schange"), QStringLiteral("6"), order->zubOrderNo,
                                  QStringLiteral("188"), EscapeFieldText(text)},
                      line))
        return false;
    if (OnSendCommand)
        OnSendCommand(this, line);
    return true;
}

// Sends a name and value pair. Only the value is escaped, so the name must be free of "|"; the
// callers here pass the fixed names DLR and InvestorID. The result means the same as in
// SendUserMessage, and TransferToTraderClick relies on it.
bool TOrderBookFlyTreeView::SendOrderAttribute(TzubOrder* order, const QString& name,
                                               const QString& value) {
    QByteArray line;
    if (!zubBuildLine(QStringList{QStringLiteral("schange"), QStringLiteral("6"), order->zubOrderNo,
                                  QStringLiteral("485"), name, QStringLiteral("486"),
                                  EscapeFieldText(value)},
                      line))
        return false;
    if (OnSendCommand)
        OnSendCommand(this, line);
    return true;
}

// The three values are filled in by one call of arg(), which replaces the markers in a single
// pass. An encoded number can contain text such as "%2F"; with chained calls its "%2" would be
// taken for the next marker.
void TOrderBookFlyTreeView::OrderEventHistClick() {
    TzubOrder* o;
    if (!singleOrder(o) || !OnOrderEventHistory)
        return;
    // The order number is encoded: the address must not change with what the number holds.
    const QString address =
        QStringLiteral("%1?OrderNum=%2&LangID=%3")
            .arg(FOrderHistoryURL,
                 QString::fromLatin1(QUrl::toPercentEncoding(o->zubOrderNo)),
                 QString::number(TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language")));
    OnOrderEventHistory(this, address);
}

// ---- popup menu -------------------------------------------------------------------------

void TOrderBookFlyTreeView::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Makes a handler that sends one fixed code for the single selected order. The code is copied
    // into the closure, but the selection is read when the item is triggered, so the handler fits
    // whatever is selected then.
    auto single = [this](int code) {
        return [this, code] {
            TzubOrder* o;
            if (singleOrder(o))
                send(o, code);
        };
    };
    // Like single, but does nothing for an order without an account.
    auto withAccount = [this](int code) {
        return [this, code] {
            TzubOrder* o;
            if (singleOrder(o) && !o->account.isEmpty())
                send(o, code);
        };
    };
    struct Item {
        const char* name;
        const char* caption;
        bool visible;
        std::function<void()> handler;
    };
    // The name is the key under which MenuItem finds the action later, so renaming an item here
    // means renaming it in the update methods too. The visible value is just the starting state,
    // which the update methods change with the selection.
    const Item items[] = {
        {"PositionView1", "Position View", true,
         [this] {
             TzubOrder* o;
             TOrderBookContainer* book = bookOf(this);
             // The book and its handler are tested before singleOrder, so a view outside a book
             // ends quietly instead of complaining about the selection.
             if (book && book->OnPositionView && singleOrder(o) && !o->account.isEmpty())
                 book->OnPositionView(this, o->account);
         }},
        {"Font1", "Font", true, [this] { Font1Click(); }},
        {"CancelNCopy1", "Cancel and Copy", true,
         [this] {
             TzubOrder* o;
             if (singleOrder(o) && !o->account.isEmpty()) {
                 send(o, 52);
                 send(o, IsDepositWithdrawOrder(o) ? 83 : 7);
             }
         }},
        {"CopyRemainingQty", "Copy Remaining Qty", true, withAccount(55)},
        {"CopyOrder", "Copy Order", true, withAccount(56)},
        {"ManualTradeRouting1", "Manual Trade Routing", true,
         [this] {
             TzubOrder* o;
             // The mask 0xA0020 has three bits, 5, 17 and 19, and the comparison demands all of
             // them; a plain & would be satisfied by any one. UpdateSelectedRowItems shows the
             // item by the same test.
             if (singleOrder(o) && !o->account.isEmpty() && (o->instruction & 0xA0020) == 0xA0020)
                 send(o, 53);
         }},
        {"BulkCancelforMutiselected1", "BulkCancel for Muti-selected", true,
         [this] {
             // A child goes with its parent when the parent is selected too.
             QList<TzubOrder*> orders = CollectSelection();
             // All the numbers are collected before any child is judged, because a child may stand
             // before its parent in the selection. With P1, its child C1 and a child C2 of the
             // unselected P2 chosen, the list sent is P1 and C2.
             QSet<QString> chosen;
             for (TzubOrder* o : orders)
                 chosen.insert(o->zubOrderNo);
             QStringList numbers;
             for (TzubOrder* o : orders)
                 if (!(isChildOrder(o) && chosen.contains(o->basketId())))
                     numbers.append(o->zubOrderNo);
             sendList(numbers, 60);
         }},
        {"ApproveOrd", "Approve", false, single(57)},
        {"RejectOrd", "Reject", false, single(58)},
        {"Editcustominfo", "Edit custom information", false, single(66)},
        {"OrderWork", "OrderWorking", false, [this] { OrderWorkClick(); }},
        {"AcctSum", "Account Summary", true, [this] { AcctSumClick(); }},
        {"CalWork", "Calculate Work Order", false, [this] { CalWorkClick(); }},
        // Offered by nothing in this book; kept so the menu has its full set of items.
        {"CancelCheckbox", "Cancel for checkbox", false, nullptr},
        {"itemPrintScrn", "Print Screen", false, [this] { itemPrintScrnClick(); }},
        {"InacOrd", "Inactivate", true,
         [this] {
             QStringList numbers;
             for (TzubOrder* o : CollectSelectedOrders(true))
                 numbers.append(o->zubOrderNo);
             // Bulk codes go out for two orders or more. A single order does nothing here, as the
             // Inactivate and Activate buttons serve that case.
             if (numbers.size() > 1 && OnBulkOrderAction)
                 OnBulkOrderAction(this, numbers, 18);
         }},
        {"ActiveOrd", "Activate", true,
         [this] {
             QStringList numbers;
             for (TzubOrder* o : CollectSelectedOrders(true))
                 numbers.append(o->zubOrderNo);
             if (numbers.size() > 1 && OnBulkOrderAction)
                 OnBulkOrderAction(this, numbers, 17);
         }},
        {"EdtMsg", "Edit Message", true, [this] { EdtMsgClick(); }},
        {"CopyAcct", "Copy Account", true,
         [this] {
             TzubOrder* o;
             TOrderBookContainer* book = bookOf(this);
             if (!book || !book->OnCopyOrder || !singleOrder(o))
                 return;
             // Only the account and the exchange go to the ticket.
             TzubOrder copy;
             copy.account = o->account;
             copy.exchange = o->exchange;
             // The copy is a local object, so the pointer is good only during this call; a handler
             // must take over the values it wants to keep.
             book->OnCopyOrder(this, &copy);
         }},
        {"ShowCommission", "Show Commission", false, [this] { ShowCommissionClick(); }},
        {"AmendmentHistory", "Amendment History", false, [this] { AmendmentHistoryClick(); }},
        {"BulkEditCustomInfo", "Bulk Edit Custom Info", true,
         [this] {
             QStringList numbers;
             for (TzubOrder* o : CollectSelection())
                 numbers.append(o->zubOrderNo);
             sendList(numbers, 42);
         }},
        {"TradeMove", "Trade Movement", false, [this] { TradeMoveBtnClick(); }},
        {"CompOpenEnd", "Complete", false, single(75)},
        {"WorkOddLot", "Work Odd Lot", true, single(70)},
        {"ToPTA", "To PTA", true,
         [this] {
             QStringList numbers;
             for (TzubOrder* o : CollectSelection()) {
                 // One order with less than 1 filled ends the whole command: the numbers gathered
                 // so far are thrown away and the message names the order that stopped it.
                 if (o->fillQty < 1) {
                     KX2MessageDlg(cmdRes("Can not do To PTA Action,Order[%s] status is not filled!")
                                       .replace(QLatin1String("%s"), o->zubOrderNo),
                                   rt::mtWarning, rt::mbOK, 0);
                     return;
                 }
                 numbers.append(o->zubOrderNo);
             }
             sendList(numbers, 73);
         }},
        {"ToPTAHist", "To PTA History", true,
         [this] {
             QStringList numbers;
             // Orders without the sent-to-PTA flag are left out without a word; if none has it the
             // list is empty and sendList sends nothing.
             for (TzubOrder* o : CollectSelection())
                 if (o->statusFlags & 0x2)
                     numbers.append(o->zubOrderNo);
             sendList(numbers, 74);
         }},
        {"CustomCol", "Customize Column", false, [this] { ShowCustomColumns(); }},
        {"OrderEventHist", "Order Event History", true, [this] { OrderEventHistClick(); }},
        {"DoneForDay", "Done For Day", true, single(76)},
        {"ConfirmChange", "Confirm Change", true,
         [this] {
             TzubOrder* o;
             if (singleOrder(o) && isParentWorkOrder(o))
                 send(o, 77);
         }},
        {"RejectChange", "Reject Change", true,
         [this] {
             TzubOrder* o;
             if (singleOrder(o) && isParentWorkOrder(o))
                 send(o, 78);
         }},
        {"FillORVOOrder", "Fill ORVO Order", true,
         [this] {
             if (!CheckSingleSelection(true))
                 return;
             TOrderBookNode* n = FirstSelectedNode();
             if (n->NodeKind == TOrderBookNode::nkExch && n->Record && OnOrderAction)
                 OnOrderAction(this, n->Record->orderNo, 45);
         }},
        {"AmendORVOTrade", "Amend/Cancel ORVO Trade", true,
         [this] {
             if (!CheckSingleSelection(true))
                 return;
             TOrderBookNode* n = FirstSelectedNode();
             if (n->NodeKind != TOrderBookNode::nkTrade || !n->Trade || !OnOrderAction)
                 return;
             // Climbs two levels, from the trade over its exchange order to the order row. Each
             // level may be missing, hence the null tests along the way.
             TOrderBookNode* orderNode = n->Parent ? n->Parent->Parent : nullptr;
             TzubOrder* order = orderNode ? orderNode->Order() : nullptr;
             // UpdatePopupMenu hides the item by the same rule; it is tested again because the
             // parent's status can change between that update and the click.
             if (order && isChildOrder(order) && orderNode->Parent)
                 if (TzubOrder* parent = orderNode->Parent->Order();
                     parent && parent->GetDisplayStatusNumber(FCompletedWhenFilled) == 14) {
                     KX2ShowMessage(cmdRes("The trade can not do Amend/Cancel ORVO Trade function with "
                                        "the current parent order status"));
                     return;
                 }
             OnOrderAction(this, n->Trade->tradeNo, 46);
         }},
        {"CombineFMSOrderMenu", "Combine FMS Order", false, [this] { CombineFMSOrderMenuClick(); }},
        {"AllocateFMSOrderMenu", "Allocate FMS Order", false, single(87)},
        {"TransferToTrader", "Transfer to Trader", true, [this] { TransferToTraderClick(); }},
        {"mNonFinalStatusOB", "Non-final status order", true,
         [this] {
             TzubOrder* o;
             TOrderBookContainer* book = bookOf(this);
             if (book && book->OnShowNonFinalOrders && singleOrder(o))
                 book->OnShowNonFinalOrders(this, o->account);
         }},
        {"ApproveHistory", "Approval/Reject History", true,
         [this] {
             TzubOrder* o;
             TOrderBookContainer* book = bookOf(this);
             if (book && book->OnApprovalHistory && singleOrder(o))
                 book->OnApprovalHistory(this, o->zubOrderNo);
         }},
    };
    for (const Item& item : items) {
        auto* action = PopupMenu1->addAction(cmdRes(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setVisible(item.visible);
        // An item without a handler must not be connected, since calling an empty std::function
        // throws.
        if (item.handler)
            connect(action, &QAction::triggered, this, item.handler);
        m_menuItems.insert(action->objectName(), action);
    }
    // The book's own set-up takes the PTA commands and the approval history off the menu;
    // nothing here offers the PTA pair again, the history comes back for an order that has
    // approval records.
    for (const char* name : {"ToPTA", "ToPTAHist", "ApproveHistory"})
        MenuItem(QString::fromLatin1(name))->setVisible(false);
}

void TOrderBookFlyTreeView::UpdateBulkCancelItem() {
    if (cmdEntitled("ORDCancel"))
        MenuItem(QStringLiteral("BulkCancelforMutiselected1"))->setVisible(FirstSelectedNode() != nullptr);
}

void TOrderBookFlyTreeView::UpdatePopupMenu() {
    // Decides what the present selection offers. Each rule is worked out first and the items are
    // set from the results at the end, so an item left over from the last selection is switched
    // off as well as on. OrderGridSelectionChanged and FocusAfterAction both run it.
    QList<TOrderBookNode*> selected;
    for (rt::TTreeGridNode* n : OrderGrid->SelectedNodes())
        if (!static_cast<TOrderBookNode*>(n)->Hidden)
            selected.append(static_cast<TOrderBookNode*>(n));
    auto show = [this](const char* name, bool on) {
        if (QAction* a = MenuItem(QString::fromLatin1(name)))
            a->setVisible(on);
    };
    // With no handler attached to ask, every action is refused.
    auto may = [this](TzubOrder* o, int code) {
        return OnCheckOrderAction && OnCheckOrderAction(this, o, code);
    };
    bool complete = false, oddLot = false, eventHistory = false, doneForDay = false, combine = false,
         allocate = false, fillOrvo = false, amendOrvo = false;
    int changeKind = 0;
    // Stays null for several rows and for a single exchange-order or trade row, so the order rules
    // below are all off in those cases and the branches by node kind take over.
    TzubOrder* one = selected.size() == 1 ? selected.first()->Order() : nullptr;
    if (one) {
        // Meant for an order with bit 23 of flags1 that is filled exactly to its quantity but has
        // not reached status 3 or 7.
        complete = (one->flags1 & (1 << 23)) && one->fillQty == one->qty && one->status != 3 &&
                   one->status != 7 && FCompleteOpenEndEnabled;
        oddLot = CanWorkOddLot(one);
        eventHistory = FOrderEventHistoryEnabled;
        changeKind = GetPendingChangeKind(one);
        doneForDay = CanDoneForDay(one);
        const QString user = cmdUser();
        // Combining takes the user's own FMS order that is not itself a combined parent;
        // allocating takes exactly such a parent. The two are therefore not offered for the same
        // order.
        combine = cmdEntitled("CombineOrder") && IsFMSOrder(one) && !IsFMSCombParentOrder(one) &&
                  one->user == user && (one->flags1 & 0x1);
        allocate = cmdEntitled("AllocateOrder") && IsFMSCombParentOrder(one) && one->user == user;
    } else if (selected.size() == 1 && selected.first()->NodeKind == TOrderBookNode::nkExch) {
        TOrderBookNode* n = selected.first();
        QString exchange = n->Record ? n->Record->exchange : QString();
        // A record without an exchange falls back to that of the order above it; the trade branch
        // does the same. Without this the look-up in FOrvoExchanges would fail for such rows.
        if (exchange.isEmpty() && n->Parent && n->Parent->Order())
            exchange = n->Parent->Order()->exchange;
        fillOrvo = cmdEntitled("ORVO") && FOrvoExchanges.contains(exchange) && n->Record &&
                   !QList<int>{-1, 3, 4, 7, 14}.contains(n->Record->status);
    } else if (selected.size() == 1 && selected.first()->NodeKind == TOrderBookNode::nkTrade) {
        TOrderBookNode* n = selected.first();
        TOrderBookNode* orderNode = n->Parent ? n->Parent->Parent : nullptr;
        TzubOrder* order = orderNode ? orderNode->Order() : nullptr;
        // Starts as allowed and is then taken away by the parent's status and the remaining
        // conditions; nothing later turns it back on.
        amendOrvo = true;
        QString exchange = n->Trade ? n->Trade->exchange : QString();
        if (exchange.isEmpty() && order)
            exchange = order->exchange;
        if (order && isChildOrder(order) && orderNode->Parent)
            if (TzubOrder* parent = orderNode->Parent->Order();
                parent && parent->GetDisplayStatusNumber(FCompletedWhenFilled) == 14)
                amendOrvo = false;
        amendOrvo = amendOrvo && cmdEntitled("ORVO") && FOrvoExchanges.contains(exchange) && n->Trade &&
                    n->Trade->status != 4;
    }

    if (FBookUnBookEnabled) {
        // Reset before the order is judged, so a selection that allows neither leaves the button
        // blank and without effect. 500 filled, none queued and not booked gives BOOK; the same
        // order once booked gives UNBOOK; with 100 still queued and not booked it gives neither.
        FBookUnBookMode = 0;
        QString caption;
        if (one && !isChildOrder(one)) {
            if (one->fillQty > 0 && one->RQueu_Qty() == 0 && !IsBooked(one)) {
                caption = cmdRes("BOOK");
                FBookUnBookMode = 1;
            } else if (IsBooked(one)) {
                caption = cmdRes("UNBOOK");
                FBookUnBookMode = 2;
            }
        }
        BookUnBookBtn->setText(caption);
        // The caption has just changed its length, so the button is fitted again.
        fitButtonToText(BookUnBookBtn);
        if (OnBookCaption)
            OnBookCaption(this, caption);
    }

    // The related views exist only inside a book.
    TOrderBookContainer* book = bookOf(this);
    // Covers an empty selection as well as one row. The items that need an order rely on "one" or
    // on the check in their handler.
    if (selected.size() < 2) {
        show("CancelNCopy1", one && OnCheckOrderAction && may(one, 7));
        show("PositionView1", book && book->OnPositionView &&
                                  TUserConfigMgr::GetInstance()
                                      .GetStrValue(QStringLiteral("Preference"), QStringLiteral("ShowPositionView"))
                                      .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive));
        show("mNonFinalStatusOB", book && book->OnShowNonFinalOrders);
        show("AmendmentHistory", FAmendmentHistoryEnabled);
        show("CalWork", bool(OnCalculateWork));
        show("Editcustominfo", cmdEntitled("OECustomInfo"));
        show("CopyAcct", TKx2ApplicationProfile::GetInstance().Mode != 1);
        show("CopyRemainingQty", true);
        show("CopyOrder", true);
        show("EdtMsg", FEditMessageEnabled);
        show("AcctSum", true);
        show("ShowCommission", FShowCommission);
        show("ActiveOrd", false);
        show("InacOrd", false);
        // Activate where the order allows it, else Inactivate where that is allowed.
        const bool asks = one && !FViewOnly && OnCheckOrderAction;
        const bool activate = asks && may(one, 8);
        ActiveBtn->setVisible(activate);
        InacBtn->setVisible(asks && !activate && may(one, 1));
    } else {
        // A command for several rows needs the consent of all of them. One row that is no order
        // turns both flags off. When all rows allow both, Activate wins and Inactivate is not
        // shown.
        bool allActivate = true, allInactivate = true;
        for (TOrderBookNode* n : selected) {
            TzubOrder* o = n->Order();
            allActivate = allActivate && o && may(o, 8);
            allInactivate = allInactivate && o && may(o, 1);
        }
        show("ActiveOrd", allActivate);
        show("InacOrd", allInactivate && !allActivate);
        // The two buttons act on one order, so for several rows the menu items take their place.
        ActiveBtn->hide();
        InacBtn->hide();
        for (const char* name :
             {"CancelNCopy1", "PositionView1", "Editcustominfo", "mNonFinalStatusOB", "CopyAcct",
              "CopyRemainingQty", "CopyOrder", "AmendmentHistory", "ShowCommission", "EdtMsg", "CalWork",
              "AcctSum"})
            show(name, false);
    }
    show("CustomCol", true);
    show("BulkEditCustomInfo", FBulkCustomInfo);
    show("CompOpenEnd", complete);
    show("WorkOddLot", oddLot);
    show("TradeMove", one && CanTradeMove(one));
    show("TransferToTrader", one && CanTransferToTrader(one));
    show("OrderEventHist", eventHistory);
    show("DoneForDay", doneForDay);
    show("FillORVOOrder", fillOrvo);
    show("AmendORVOTrade", amendOrvo);
    show("CombineFMSOrderMenu", combine);
    show("AllocateFMSOrderMenu", allocate);
    show("ConfirmChange", changeKind == 1);
    show("RejectChange", changeKind == 2);
}

void TOrderBookFlyTreeView::UpdateSelectedRowItems() {
    QList<TOrderBookNode*> selected;
    for (rt::TTreeGridNode* n : OrderGrid->SelectedNodes())
        if (!static_cast<TOrderBookNode*>(n)->Hidden)
            selected.append(static_cast<TOrderBookNode*>(n));
    // Rows added to a selection keep what the first row offered.
    if (selected.size() != 1)
        return;
    TzubOrder* order = selected.first()->Order();
    // The view's own list comes first and the shared one stands in when the view has none; there
    // may be neither, and then the history item is hidden.
    TZUBOrderBaseList* list = m_list ? m_list : TZUBOrderBaseList::GetInstance();
    const TElHashList* approvals = order && list ? list->GetMultipleApproveOrderList(order->zubOrderNo) : nullptr;
    MenuItem(QStringLiteral("ApproveHistory"))->setVisible(approvals && approvals->Count() > 0);
    MenuItem(QStringLiteral("ManualTradeRouting1"))
        ->setVisible(order && (order->instruction & 0xA0020) == 0xA0020 && cmdEntitled("ORDMTRoute"));
}

void TOrderBookFlyTreeView::OrderGridSelectionChanged() {
    QList<TzubOrder*> orders = CollectSelection();
    UpdateSelectedRowItems();
    UpdateBulkCancelItem();
    UpdatePopupMenu();
    // Must come after UpdatePopupMenu, which can show the Activate and Inactivate buttons again.
    // One template order among the selected ones is enough to hide the buttons for all.
    HideActionButtons(std::any_of(orders.begin(), orders.end(), isTemplateOrder));
    // Nothing selected allows nothing; one order sets the items and the book's buttons for
    // what it allows.
    if (!FirstSelectedNode())
        ApplyActionMask(QString(), {});
    else if (orders.size() == 1 && OnOrderSelected)
        OnOrderSelected(this, orders.first());
}

// Settles the selection after a command. FIRST goes to the first order, NONE leaves nothing
// selected, and any other value, an empty one included, stays with the first row still selected.
// The mode is compared without regard to case.
void TOrderBookFlyTreeView::FocusAfterAction() {
    const QString mode = FFocusAfterAction.toUpper();
    if (mode == QLatin1String("FIRST") || mode == QLatin1String("NONE")) {
        OrderGrid->ClearSelection();
        // Back to the top of the book; a first order far down a short grid comes to the top.
        if (OrderGrid->RowCount() > OrderGrid->FixedRows() + 1)
            OrderGrid->SetTopRow(0);
        if (mode == QLatin1String("FIRST"))
            for (int row = OrderGrid->FixedRows(); row < OrderGrid->RowCount(); ++row) {
                auto* node = static_cast<TOrderBookNode*>(OrderGrid->GetNodeAtRow(row));
                if (node && node->Order()) {
                    SelectNode(node);
                    // With fewer than four rows in sight the chosen row itself becomes the top
                    // one; otherwise the grid stays at its start. SetTopRow counts without the
                    // fixed rows, so row 5 under one fixed row is passed as 4.
                    OrderGrid->SetTopRow(OrderGrid->VisibleRowCount() < 4 ? row - OrderGrid->FixedRows() : 0);
                    break;
                }
                // In a tree view group rows can precede the first order, so the search goes on.
                // Outside it a single row is tried.
                if (!FTreeView)
                    break;
            }
    } else if (TOrderBookNode* first = FirstSelectedNode()) {
        SelectNode(first);
    }
    UpdateBulkCancelItem();
    UpdatePopupMenu();
    TOrderBookNode* focused = FirstSelectedNode();
    // Again after UpdatePopupMenu, for the same reason as in OrderGridSelectionChanged.
    HideActionButtons(focused && isTemplateOrder(focused->Order()));
}

// ---- dialogs ----------------------------------------------------------------------------

void TOrderBookFlyTreeView::ShowCommissionClick() {
    TzubOrder* o;
    if (!singleOrder(o))
        return;
    TCommissionFrm dialog;
    dialog.ShowOrder(o);
    KX2ShowModal(dialog);
}

void TOrderBookFlyTreeView::AcctSumClick() {
    TzubOrder* o;
    // Orders with bit 18 of flags2 get no summary, just as CollectOrders leaves them out.
    if (!singleOrder(o) || (o->flags2 & (1 << 18)))
        return;
    // The figures as this view writes them.
    TAccountSum dialog;
    dialog.FAccount = o->account;
    dialog.FSymbol = o->symbol;
    dialog.FPriceDecimals = FDecimals;
    dialog.FAvgPriceMode = TUserConfigMgr::GetInstance().GetIntValue("Preference", "AvgPriceMode");
    dialog.FQtyPrecision = FQtyPrecision;
    dialog.FTrimZeros = FHideZeroDecimals;
    dialog.FormShow();
    KX2ShowModal(dialog);
}

TTFilledShare* TOrderBookFlyTreeView::ShowFilledShare() {
    // Created without a parent, so closing the book does not destroy it. The caller gets the
    // pointer to the window, which is already shown.
    auto* window = new TTFilledShare;
    // The window may outlive the book: it asks only while the book is there.
    QPointer<TOrderBookFlyTreeView> self(this);
    window->OnCollectOrders = [self](bool skipChildren) {
        return self ? self->CollectOrders(skipChildren) : QList<TzubOrder*>();
    };
    // Comes after the callback is set, so the first totals can already draw on this book's orders.
    window->RefreshTotals();
    window->show();
    return window;
}

void TOrderBookFlyTreeView::OpenQuickSearch() {
    TQuickSearch dialog(this);
    dialog.FView = OrderGrid;
    // Each hit moves the selection, so the menu and buttons follow while the dialog is still open;
    // the call after it closes covers the selection it leaves behind.
    dialog.OnGridSearched = [this] { OrderGridSelectionChanged(); };
    KX2ShowModal(dialog);
    OrderGridSelectionChanged();
}

QStringList TOrderBookFlyTreeView::ColumnIdsToCaptions(const QStringList& ids) {
    QStringList captions;
    for (const QString& id : ids)
        captions.append(GetColumnCaption(id));
    return captions;
}

// A caption that belongs to no column is dropped, so the result can be shorter than the input or
// empty. CustomColumnsChosen deals with the empty case.
QStringList TOrderBookFlyTreeView::CaptionsToColumnIds(const QStringList& captions) {
    QStringList ids;
    for (const QString& caption : captions)
        if (const QString id = FindColumnByCaption(caption); !id.isEmpty())
            ids.append(id);
    return ids;
}

void TOrderBookFlyTreeView::ShowCustomColumns() {
    const QStringList catalogue = GetColumnCatalog();
    QStringList available, chosen;
    // When all columns are shown they are listed as available and none as chosen. With a catalogue
    // of A, B, C, the order C, A gives chosen C, A and available B, while C, A, B gives an empty
    // chosen list. CustomColumnsChosen reads an empty choice as all columns.
    if (FColumnOrder.size() == catalogue.size()) {
        available = FColumnOrder;
    } else {
        chosen = FColumnOrder;
        for (const QString& id : catalogue)
            if (!FColumnOrder.contains(id))
                available.append(id);
    }
    TCustomColForm chooser(cmdRes("Order Book"));
    chooser.onCustomColumnEvent = [this](TCustomColumnFormInfo& result) { CustomColumnsChosen(result); };
    chooser.Execute(rt::joinCommaText(ColumnIdsToCaptions(available)),
                    rt::joinCommaText(ColumnIdsToCaptions(chosen)));
}

void TOrderBookFlyTreeView::CustomColumnsChosen(TCustomColumnFormInfo& result) {
    QStringList ids = CaptionsToColumnIds(rt::splitCommaText(result.ChosenColumns));
    if (ids.isEmpty())
        ids = GetColumnCatalog();
    // The order number column cannot be left out: it is put back in front and the user is told,
    // and the rest of the choice stands.
    if (!ids.contains(QStringLiteral("ORDER_NO"))) {
        ids.prepend(QStringLiteral("ORDER_NO"));
        KX2MessageDlg(cmdRes("Can not miss the %s column!")
                          .replace(QLatin1String("%s"), GetColumnCaption(QStringLiteral("ORDER_NO"))),
                      rt::mtWarning, rt::mbOK, 0);
    }
    // The form handed over captions and gets back column ids, including an order number column
    // added above, so its receiver sees what was really applied.
    result.ChosenColumns = rt::joinCommaText(ids);
    // The sort names refer to the former columns, so the multi-column sort is dropped before the
    // new ones are set.
    FMultiSort = false;
    FMultiSortAscending = true;
    FMultiSortNames.clear();
    FMultiShowNames.clear();
    SetColNames(ids);
    FColumnOrder = ids;
    // A host that listens takes over the redisplay. Otherwise the view fills itself again, but
    // only if it was loaded before and has a list.
    if (OnColumnsChosen)
        OnColumnsChosen(this);
    else if (FLoaded && m_list)
        DisplayAll(m_list);
}

namespace {

// The user id as part of a file name: nothing that could leave the folder or the name.
QString safeFilePart(const QString& text) {
    // Two passes: first all but letters, digits, "_", "." and "-" become "_", then each ".." does.
    // "a/b..c" turns into "a_b..c" and then "a_b_c"; single dots stay.
    QString safe = text;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return safe.replace(QLatin1String(".."), QLatin1String("_"));
}

}  // namespace

void TOrderBookFlyTreeView::itemPrintScrnClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = QStringLiteral("ORDER BOOK-") +
                       rt::FormatDateTime(QStringLiteral("yyyymmddhhnnss-"), rt::Now()) + safeFilePart(cmdUser());
    request.defaultExt = QStringLiteral("htm");
    request.filter = QStringLiteral("Web Page(*.htm)|*.htm|CSV(Comma delimited)(*.csv)|*.csv");
    // Empty when the user cancels, and then nothing is written. The suggested name has no
    // extension, as the user may choose between the two formats.
    const QString file = rt::PromptSaveFile(request);
    if (!file.isEmpty())
        PrintScreens(file);
}

// Writes one line per trade of the selected orders. False covers three cases alike: no trades, a
// cancelled dialog and a failed write; only the last shows a message.
bool TOrderBookFlyTreeView::PostTrades() {
    QStringList lines;
    for (TzubOrder* order : CollectSelection()) {
        TElHashList* exchs = order->exchOrderList();
        // The list is tested in the loop condition, so an order without exchange orders, or an
        // exchange order without trades, adds no line and the others go on.
        for (int i = 0; exchs && i < exchs->Count(); ++i) {
            TElHashList* trades = static_cast<TexchOrder*>(exchs->GetByIndex(i))->tradeList();
            for (int j = 0; trades && j < trades->Count(); ++j) {
                auto* t = static_cast<TzubTrade*>(trades->GetByIndex(j));
                // The order of these cells must match the titles of the header below. The price is
                // written with 15 significant digits, which keeps 0.1 as 0.1 instead of showing
                // the rounding of the binary value.
                const QStringList cells = {order->zubOrderNo,
                                           order->account,
                                           order->symbol,
                                           order->RSide(),
                                           QString::number(t->fillPrice, 'g', 15),
                                           rt::FormatFloat(QStringLiteral("0.#######"), t->fillQty),
                                           t->statusMessage(),
                                           t->tradeNo,
                                           order->message};
                QStringList quoted;
                for (const QString& c : cells)
                    quoted.append(CsvCell(c));
                lines.append(quoted.join(QLatin1Char(',')));
            }
        }
    }
    // Checked before the dialog, so the user is not asked for a file name when there is nothing to
    // save.
    if (lines.isEmpty())
        return false;
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = QStringLiteral("POSTTRADE-") +
                       rt::FormatDateTime(QStringLiteral("yyyymmddhhnnss-"), rt::Now()) + safeFilePart(cmdUser()) +
                       QStringLiteral(".csv");
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv");
    const QString name = rt::PromptSaveFile(request);
    if (name.isEmpty())
        return false;
    QStringList header;
    for (const char* title : {"Order No", "Account", "Symbol", "B/S", "Trade Price", "Trade Qty",
                              "Trade Status", "Trade No", "Remarks"})
        header.append(CsvCell(cmdRes(title)));
    QFile file(name);
    // Truncate replaces an existing file of that name from the start.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        // Once a line fails, written stays false and the short circuit skips the rest. The flush
        // after each line brings out errors, such as a full disk, that a buffered write alone
        // would not report.
        for (const QString& line : QStringList{header.join(QLatin1Char(','))} + lines)
            written = written && file.write((line + QStringLiteral("\r\n")).toUtf8()) >= 0 && file.flush();
        file.close();
    }
    if (!written)
        KX2MessageDlg(cmdRes("Can not open file!"), rt::mtInformation, rt::mbOK, 0);
    return written;
}

// Applies the set of allowed action codes to the menu, provided the setting for it is on;
// otherwise the items keep their state.
void TOrderBookFlyTreeView::ApplyActionMask(const QString& orderNo, const QSet<int>& allowed) {
    if (!FActionBtnByStatus)
        return;
    QSet<int> mask = allowed;
    // If the order's row is gone, hidden or not on display, its permissions are dropped. An empty
    // number skips this test: OrderGridSelectionChanged passes one with an empty set when nothing
    // is selected.
    if (!orderNo.isEmpty()) {
        TOrderBookNode* node = FOrderNodes.value(orderNo);
        if (!node || node->Hidden || OrderGrid->GetRow(node) < 0)
            mask.clear();
    }
    // Approve and Reject appear as a pair: both 57 and 58 must be allowed, and one alone shows
    // neither.
    MenuItem(QStringLiteral("ApproveOrd"))->setVisible(mask.contains(57) && mask.contains(58));
    MenuItem(QStringLiteral("RejectOrd"))->setVisible(mask.contains(57) && mask.contains(58));
    MenuItem(QStringLiteral("Editcustominfo"))->setVisible(mask.contains(66));
    MenuItem(QStringLiteral("OrderWork"))->setVisible(false);
}
