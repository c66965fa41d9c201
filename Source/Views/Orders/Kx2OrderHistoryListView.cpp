/*
 * Turns the order book tree into a read-only book of past orders. The constructor hides the action
 * buttons and connects the position menu item to OnOpenPositionView, which the owner must set
 * before the item does anything. The menu is filtered after the base class has updated it, so the
 * choices made here stand. The column and node key overrides extend what the base supplies, and
 * ReloadOrders refills the grid from the shared history list.
 */
#include "Kx2OrderHistoryListView.h"

#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "OrderHistoryModel.h"
#include "UserConfigMgr.h"
#include "rtTreeGrid.h"
#include "zubOrder.h"
#include "exchOrder.h"
#include "zubTrade.h"

#include <QAction>
#include <QMenu>

TKx2OrderHistoryBook::TKx2OrderHistoryBook(QWidget* owner) : TOrderBookFlyTreeView(owner, {}) {
    setObjectName(QStringLiteral("Kx2OrderHistoryBook"));
    // Past days' orders cannot be acted on.
    HideActionButtons(true);
    if (ShowParentOrderBtn)
        ShowParentOrderBtn->setVisible(false);
    if (QAction* position = MenuItem(QStringLiteral("PositionView1")))
        connect(position, &QAction::triggered, this, [this] {
            // Exactly one selected row is needed: with none or several, order stays null and the
            // click does nothing. The cast relies on the nodes of OrderGrid being TOrderBookNode.
            const QList<rt::TTreeGridNode*> selected = OrderGrid->SelectedNodes();
            TzubOrder* order =
                selected.size() == 1 ? static_cast<TOrderBookNode*>(selected.first())->Order()
                                     : nullptr;
            if (OnOpenPositionView && order && !order->account.isEmpty())
                OnOpenPositionView(this, order->account);
        });
    // Reduces the menu at once, without waiting for the first UpdatePopupMenu.
    FilterPopupMenu();
}

void TKx2OrderHistoryBook::UpdatePopupMenu() {
    TOrderBookFlyTreeView::UpdatePopupMenu();
    FilterPopupMenu();
}

void TKx2OrderHistoryBook::FilterPopupMenu() {
    if (!PopupMenu1)
        return;
    const bool position = IsPositionViewAllowed();
    for (QAction* action : PopupMenu1->actions()) {
        const QString name = action->objectName();
        // This is a list of what may show: an action with another object name, or with none, is
        // hidden, so an item added to the base menu stays out until it is named here.
        action->setVisible(name == QLatin1String("itemPrintScrn") ||
                           name == QLatin1String("CopyAcct") ||
                           (name == QLatin1String("PositionView1") && position));
    }
}

bool TKx2OrderHistoryBook::IsPositionViewAllowed() {
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // "Y", "yes" and "Yes" all switch it on; an empty setting counts as off.
    if (!config.GetStrValue("CLIENT APP", "ShowPositionView").startsWith(u'Y', Qt::CaseInsensitive))
        return false;
    const bool qux = config.GetStrValue("CLIENT APP", "PositionView")
                         .compare(QLatin1String("Qux"), Qt::CaseInsensitive) == 0;
    // Any value other than "Qux", a missing one included, selects "Position ViewEx".
    TKx2FunctionBase* view = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
        qux ? QStringLiteral("Position View") : QStringLiteral("Position ViewEx"));
    return view && view->GetIsVisible();
}

void TKx2OrderHistoryBook::AdjustColumnKeys(QStringList& keys) {
    for (const char* key : {"CHANGE", "CXL", "ACKNOWLEDGE"})
        keys.removeAll(QString::fromLatin1(key));
    // Added only when absent, so a key that is already listed keeps its place and gets no second
    // column.
    for (const char* key : {"RUNNER", "ORDER_DATE"})
        if (!keys.contains(QString::fromLatin1(key)))
            keys << QString::fromLatin1(key);
}

void TKx2OrderHistoryBook::AddColumnDefinitions() {
    AddColumnDefinition(QStringLiteral("RUNNER"), QStringLiteral("RRunner"), "RUNNER", 5);
    AddColumnDefinition(QStringLiteral("ORDER_DATE"), QStringLiteral("ROrder_Date"), "ORDER_DATE",
                        10);
}

QString TKx2OrderHistoryBook::ExchangeNodeKey(const TexchOrder* exchOrder) const {
    const QString key = TOrderBookFlyTreeView::ExchangeNodeKey(exchOrder);
    // Key K with date D becomes K@D, so the same number on two days gives two rows. Without a date
    // the base key is kept.
    return exchOrder->orderDate().isEmpty() ? key : key + u'@' + exchOrder->orderDate();
}

QString TKx2OrderHistoryBook::TradeNodeKey(const TzubTrade* trade) const {
    const QString key = TOrderBookFlyTreeView::TradeNodeKey(trade);
    return trade->tradeDate().isEmpty() ? key : key + u'@' + trade->tradeDate();
}

void TKx2OrderHistoryBook::ReloadOrders() {
    ClearRows();
    DisplayAll(TZUBHistoryList::GetInstance());
}
