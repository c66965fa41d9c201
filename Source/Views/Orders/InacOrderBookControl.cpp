/*
 * Feeds the views of the inactive orders book. Loading goes through loadView, for a single new
 * view or for all of them on a reload; later changes come in through OrderListChanged, which finds
 * the order behind the changed item and passes the change on when IsInactive accepts that order.
 * FContainer supplies the views and histories, FOrderList the orders.
 */
#include "InacOrderBookControl.h"

#include "ApprovalOrder.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView.h"
#include "OrderHistory.h"
#include "TradeHistory.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

// Null counts as not inactive, so OrderListChanged can pass the result of a failed lookup and
// leave on the same test.
bool TInacOrderBookControl::IsInactive(const TzubOrder* order) {
    return order &&
           (order->status == 5 || (order->instruction & 0x40) || order->previousStatus == 5);
}

// The view is attached before it is filled, and the marked statuses come last because they apply
// to the rows just displayed.
void TInacOrderBookControl::loadView(TOrderBookFlyTreeView* view) {
    AttachView(view);
    view->DisplayInactive(FOrderList);
    if (FOrderList && FOrderList->SubscribeCMPTrade)
        view->ShowAllMarkedStatus();
}

void TInacOrderBookControl::ViewAdded(TOrderBookFlyTreeView* view) {
    if (!view)
        return;
    // The inactive orders are few: a view loads them at once, before the list's first load
    // ends too (its reload loads them again).
    FLoaded = true;
    loadView(view);
}

void TInacOrderBookControl::DisplayAllReload() {
    FLoaded = true;
    for (int i = 0; i < FContainer->GetViewCount(); ++i)
        if (TOrderBookFlyTreeView* view = FContainer->GetView(i))
            loadView(view);
}

void TInacOrderBookControl::ReloadRequested(TObjectRef, TObjectRef) {
    DisplayAllReload();
}

// Changes that arrive while the list is loading are skipped; ReloadRequested fills the views in
// full.
void TInacOrderBookControl::OrderListChanged(TObjectRef item, TObjectRef) {
    if (!item || !FOrderList || FOrderList->loading)
        return;
    auto eachView = [this](auto run) {
        for (int i = 0; i < FContainer->GetViewCount(); ++i)
            if (TOrderBookFlyTreeView* view = FContainer->GetView(i))
                run(view);
    };
    if (TzubOrder* order = item.as<TzubOrder>()) {
        if (!IsInactive(order))
            return;
        FContainer->OrderHistory->OrderChanged(order, true);
        if (FContainer->ApprovalHistory)
            FContainer->ApprovalHistory->OrderChanged(order);
        eachView([order](TOrderBookFlyTreeView* view) { view->OrderChanged(order); });
    } else if (TexchOrder* exch = item.as<TexchOrder>()) {
        // An exchange order carries no inactive state of its own here, so its parent order
        // decides. Both rows are refreshed, the parent handed over as a TexchOrder.
        TzubOrder* parent = FOrderList->getOrderByOrderNum(exch->zubOrderNo);
        if (!IsInactive(parent))
            return;
        eachView([exch, parent](TOrderBookFlyTreeView* view) {
            view->OrderChanged(exch);
            view->OrderChanged(static_cast<TexchOrder*>(parent));
        });
        FContainer->OrderHistory->OrderChanged(parent, true);
    } else if (TzubTrade* trade = item.as<TzubTrade>()) {
        // A trade reaches its order in two steps: exchange number to exchange order, then that
        // one's order number to the parent. If either step finds nothing, parent is null and the
        // test below leaves, so owner is set wherever it is used after it.
        TexchOrder* owner = FOrderList->getExchOrder(trade->exchNo);
        TzubOrder* parent = owner ? FOrderList->getOrderByOrderNum(owner->zubOrderNo) : nullptr;
        if (!IsInactive(parent))
            return;
        if (FContainer->TradeHistory)
            FContainer->TradeHistory->TradeChanged(trade, false);
        // Trades refresh the current view alone, unlike the order changes above, which go to every
        // view.
        if (TOrderBookFlyTreeView* view = FContainer->CurrentView()) {
            view->OrderChanged(trade);
            view->OrderChanged(owner);
        }
    }
}
