/*
 * Shows each view the orders of the account in global selection tag 10. A view added before the
 * first load is only asked to EnsureLoaded; DisplayAllReload sets FLoaded and fills the
 * container's views, and a super-mode notification runs that reload again. Views that are no
 * TOrderBookFlyTreeView4SA get the whole order list.
 */
#include "OrderBookControl4SA.h"

#include "GlobalSelection.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView4SA.h"
#include "zubOrderBaseModel.h"

namespace {

QString selectedAccount() {
    return TGlobalSelection::GetInstance().getValue(10);
}

}  // namespace

void TOrderBookControl4SA::ListenToSuperMode(TObjectRef key) {
    if (FOrderList)
        m_superMode = FOrderList->ListenChannel(
            QStringLiteral("CID_SuperModeOrder"),
            [this](TObjectRef item, TObjectRef k) { SuperModeOrder(item, k); }, key);
}

void TOrderBookControl4SA::ViewAdded(TOrderBookFlyTreeView* view) {
    if (!view)
        return;
    if (!FLoaded) {
        view->EnsureLoaded();
        return;
    }
    AttachView(view);
    // The account decides what the view shows, not the whole list.
    if (auto* sa = qobject_cast<TOrderBookFlyTreeView4SA*>(view))
        sa->SetAccount(this, selectedAccount());
    else
        view->DisplayAll(FOrderList);
    if (FOrderList && FOrderList->SubscribeCMPTrade)
        view->ShowAllMarkedStatus();
}

void TOrderBookControl4SA::DisplayAllReload() {
    // Set before the loop, so that ViewAdded fills views itself from now on.
    FLoaded = true;
    for (int i = 0; i < FContainer->GetViewCount(); ++i) {
        TOrderBookFlyTreeView* view = FContainer->GetView(i);
        if (!view)
            continue;
        AttachView(view);
        if (auto* sa = qobject_cast<TOrderBookFlyTreeView4SA*>(view))
            sa->LoadAccountOrders(FOrderList, selectedAccount());
        else
            view->DisplayAll(FOrderList);
        if (FOrderList->SubscribeCMPTrade)
            view->ShowAllMarkedStatus();
        view->ApplySort();
    }
}

void TOrderBookControl4SA::SuperModeOrder(TObjectRef, TObjectRef) {
    DisplayAllReload();
}

// Changes announced while the list is loading stop here; without a list the call still goes to the
// base class.
void TOrderBookControl4SA::OrderListChanged(TObjectRef item, TObjectRef key) {
    if (FOrderList && FOrderList->loading)
        return;
    TOrderBookControl::OrderListChanged(item, key);
}
