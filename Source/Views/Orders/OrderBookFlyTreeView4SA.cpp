/*
 * Keeps an order book tree bound to one account and lets the program's account selection drive it.
 * A selection event reaches the container's current view, which drops an unchanged account and
 * otherwise sets the account filter before reloading from the order list. Current views of another
 * type ignore the event.
 */
#include "OrderBookFlyTreeView4SA.h"

#include "AcctEdit.h"
#include "AttrObject.h"
#include "GlobalSelection.h"
#include "MultiFilter.h"
#include "OrderBookContainer.h"
#include "zubOrderBaseModel.h"

TOrderBookFlyTreeView4SA::TOrderBookFlyTreeView4SA(QWidget* owner, const QStringList& groupBy)
    : TOrderBookFlyTreeView(owner, groupBy) {
    // No order of another account is ever shown, whatever the filters say.
    FFixedAccountOn = true;
    OnShowMultiFilter = [](TMultiFilterFrm* dialog) {
        if (dialog->edAccount)
            dialog->edAccount->setEnabled(false);
        dialog->exec();
    };
}

void TOrderBookFlyTreeView4SA::LoadAccountOrders(TZUBOrderBaseList* list, const QString& account) {
    FAccount = account;
    FFixedAccount = account;
    ++m_loads;
    DisplayAll(list ? list : TZUBOrderBaseList::GetInstance());
}

void TOrderBookFlyTreeView4SA::SetAccount(QObject*, const QString& account) {
    // The load count matters: on a fresh view an empty account equals the empty FAccount, yet it
    // still has to get past here to have the grid set up below.
    if (account == FAccount && m_loads > 0)
        return;
    if (account.isEmpty() && m_loads == 0 && FAccount.isEmpty()) {
        // Nothing picked yet: the empty grid.
        EnsureLoaded();
        return;
    }
    SetAccountFilter(account);
    LoadAccountOrders(nullptr, account);
}

void SetSelectedAccount(TOrderBookContainer* container, const QString& account) {
    if (auto* view =
            qobject_cast<TOrderBookFlyTreeView4SA*>(container ? container->CurrentView() : nullptr))
        view->SetAccount(container, account);
}

// The listener keeps the bare container pointer, so the container has to outlive the returned
// handle.
TNotifyHandle FollowSelectedAccount(TOrderBookContainer* container, TObjectRef key) {
    return TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [container](TObjectRef event, TObjectRef) {
            // Anything but the selection's values is no account.
            if (const TAttrObject* values = event.as<TAttrObject>())
                SetSelectedAccount(container, values->getValue(10));
        },
        key);
}
