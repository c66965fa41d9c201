#include "OrderBookControl.h"

#include "ApprovalOrder.h"
#include "Kx2ApplicationProfile.h"
#include "OrderActionControl.h"
#include "OrderBookCellTexts.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView.h"
#include "OrderHistory.h"
#include "ReqOrderBaseList.h"
#include "TradeHistory.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include "rtStringList.h"
#include "rtTreeGrid.h"

#include <QList>
#include <QPointer>

#include <exception>
#include <utility>

namespace {

// One listener of the list's ownership signal for the whole program: every open book
// would otherwise send the same claim once more. It asks the oldest open book's
// controller, and goes with the last one.
struct TakeOwnerListener {
    TNotifyHandle handle;
    TZUBOrderBaseList* list = nullptr;
    QList<TOrderBookControl*> controls;
};

TakeOwnerListener& takeOwnerListener() {
    static TakeOwnerListener listener;
    return listener;
}

void joinTakeOwner(TOrderBookControl* control, TZUBOrderBaseList* list) {
    TakeOwnerListener& shared = takeOwnerListener();
    if (!shared.controls.contains(control))
        shared.controls.append(control);
    if (shared.list == list && shared.handle.isActive())
        return;
    shared.list = list;
    shared.handle = list->ListenChannel(
        QStringLiteral("TAKEOWNER"),
        [](TObjectRef order, TObjectRef key) {
            TakeOwnerListener& l = takeOwnerListener();
            if (!l.controls.isEmpty())
                l.controls.first()->TakeOwner(order, key);
        },
        &shared);
}

void leaveTakeOwner(TOrderBookControl* control) {
    TakeOwnerListener& shared = takeOwnerListener();
    shared.controls.removeAll(control);
    if (shared.controls.isEmpty()) {
        shared.handle.reset();
        shared.list = nullptr;
    }
}

template <class Each>
void forEachView(TOrderBookContainer* container, Each each) {
    for (int i = 0; i < container->GetViewCount(); ++i)
        if (TOrderBookFlyTreeView* view = container->GetView(i))
            each(view);
}

}  // namespace

TOrderBookControl::TOrderBookControl(TOrderBookContainer* container, TZUBOrderBaseList* orderList)
    : QObject(container), FContainer(container), FOrderList(orderList) {
    // A list that is not loading has its orders: one fed live (i- and AE-Mode) never runs a
    // bulk load, and a book opened before the desk's load sees it through CID_Reload.
    FLoaded = orderList && (orderList->loaded || !orderList->loading);
    if (orderList)
        m_clearOrder = orderList->ListenChannel(
            QStringLiteral("CID_CLEARORDER"),
            [this](TObjectRef item, TObjectRef key) { ClearOrderReceived(item, key); }, this);
}

TOrderBookControl::~TOrderBookControl() { leaveTakeOwner(this); }

void TOrderBookControl::ListenToList(TObjectRef key) {
    if (!FOrderList)
        return;
    m_changes = FOrderList->Listen(
        [this](TObjectRef item, TObjectRef k) { OrderListChanged(item, k); }, key);
    if (FOrderList->SubscribeCMPTrade)
        m_cmpTrades = FOrderList->ListenChannel(
            QStringLiteral("CMPTRADE"),
            [this](TObjectRef item, TObjectRef k) { CmpTradeArrived(item, k); }, key);
    m_reload = FOrderList->ListenChannel(
        QStringLiteral("CID_Reload"),
        [this](TObjectRef item, TObjectRef k) { ReloadRequested(item, k); }, key);
    m_parents = FOrderList->ListenChannel(
        QStringLiteral("UPDATEPARENTORDER"),
        [this](TObjectRef item, TObjectRef k) { ParentOrderUpdated(item, k); }, key);
    joinTakeOwner(this, FOrderList);
}

void TOrderBookControl::DisplayAllReload() {
    FLoaded = true;
    for (int i = 0; i < FContainer->GetViewCount(); ++i) {
        TOrderBookFlyTreeView* view = FContainer->GetView(i);
        if (view && !DeferUntilShown(view))
            LoadView(view);
    }
}

void TOrderBookControl::LoadView(TOrderBookFlyTreeView* view) {
    // Each view in its own guard: one that fails is logged, the others still load.
    try {
        FillAddedView(view);
        view->ApplySort();
        view->ExpandGroups();
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found while DisplayAllReload in TOrderBookControl: ") +
                      QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

// A book behind another tab (the Quick Pad, the workspace's order book) would build a row
// for every order of the day at start-up that no one sees yet; it fills when first brought
// to the front, from the list as it stands then, the rows a book in front built change by
// change.
bool TOrderBookControl::DeferUntilShown(TOrderBookFlyTreeView* view) {
    if (view->FShownOnce || view->isVisible() || !view->window()->isVisible())
        return false;
    QPointer<TOrderBookControl> self(this);
    view->OnFirstShow = [self](TOrderBookFlyTreeView* shown) {
        if (self && self->FLoaded)
            self->LoadView(shown);
    };
    return true;
}

void TOrderBookControl::ViewAdded(TOrderBookFlyTreeView* view) {
    if (!view)
        return;
    if ((FOrderList && FOrderList->SafeOrderMode) || FLoaded) {
        FLoaded = true;
        // A desktop being restored builds its windows before it shows them: a view that
        // ends up behind another tab fills when first shown, the others as they show.
        if (TKx2ApplicationProfile::GetInstance().LayoutRestoring && !view->FShownOnce &&
            !view->isVisible()) {
            QPointer<TOrderBookControl> self(this);
            // The layout's sort was set on the empty view: the rows take it as they come.
            view->OnFirstShow = [self](TOrderBookFlyTreeView* shown) {
                if (!self)
                    return;
                self->FillAddedView(shown);
                shown->ApplySort();
            };
            return;
        }
        FillAddedView(view);
    } else {
        view->EnsureLoaded();
    }
}

void TOrderBookControl::FillAddedView(TOrderBookFlyTreeView* view) {
    AttachView(view);
    view->DisplayAll(FOrderList);
    if (FOrderList && FOrderList->SubscribeCMPTrade)
        view->ShowAllMarkedStatus();
}

void TOrderBookControl::AttachView(TOrderBookFlyTreeView* view) {
    FContainer->OrderHistory->Load(FOrderList);
    if (FContainer->TradeHistory)
        FContainer->TradeHistory->Load(FOrderList);
    if (FContainer->ApprovalHistory)
        FContainer->ApprovalHistory->Load(FOrderList);
    if (view && !PresetFilters.isEmpty())
        view->SetFilterText(rt::joinCommaText(PresetFilters));
}

void TOrderBookControl::noteNewRow(TzubOrder* order, bool hadRow) {
    if (hadRow)
        return;
    bool hasRow = false;
    forEachView(FContainer, [&](TOrderBookFlyTreeView* view) {
        hasRow = hasRow || view->FindOrderNode(order->zubOrderNo);
    });
    if (hasRow)
        FContainer->RememberLastNewOrder(order);
}

void TOrderBookControl::OrderListChanged(TObjectRef item, TObjectRef) {
    if (!item || !FOrderList)
        return;
    if (FOrderList->loading) {
        // The reload that ends the bulk load brings it.
        m_droppedInLoad = true;
        return;
    }
    if (!FLoaded)
        return;
    // Every open book passes the same announcement on: the first view to fill a row formats
    // it, the other books' views with the same settings take its texts.
    TOrderBookCellTexts::Announcement shared(TChangeNotifier::CurrentEvent());
    if (TzubOrder* order = item.as<TzubOrder>()) {
        bool hadRow = false;
        forEachView(FContainer, [&](TOrderBookFlyTreeView* view) {
            hadRow = hadRow || view->FindOrderNode(order->zubOrderNo);
        });
        FContainer->OrderHistory->OrderChanged(order, true);
        if (FContainer->ApprovalHistory)
            FContainer->ApprovalHistory->OrderChanged(order);
        forEachView(FContainer, [&](TOrderBookFlyTreeView* view) { view->OrderChanged(order); });
        // The action buttons were set for the selected order's state: a new state of that
        // order sets them again (an order just inactivated no longer offers INAC).
        if (TOrderBookFlyTreeView* view = FContainer->CurrentView())
            if (view->OrderGrid && view->OrderGrid->SelectedCount() == 1) {
                const QList<TzubOrder*> selected = view->CollectSelection();
                if (selected.size() == 1 && selected.first() == order)
                    OrderSelected(view, order);
            }
        noteNewRow(order, hadRow);
    } else if (TexchOrder* exch = item.as<TexchOrder>()) {
        TzubOrder* parent = FOrderList->getOrderByOrderNum(exch->zubOrderNo);
        if (!parent)
            return;
        forEachView(FContainer, [&](TOrderBookFlyTreeView* view) {
            view->OrderChanged(exch);
            view->OrderChanged(static_cast<TexchOrder*>(parent));
        });
        FContainer->OrderHistory->OrderChanged(parent, true);
    } else if (TzubTrade* trade = item.as<TzubTrade>()) {
        if (FContainer->TradeHistory)
            FContainer->TradeHistory->TradeChanged(trade, false);
        // Hidden views re-read their rows when shown: the current one alone takes trades.
        if (TOrderBookFlyTreeView* view = FContainer->CurrentView()) {
            view->OrderChanged(trade);
            if (TexchOrder* owner = FOrderList->getExchOrder(trade->exchNo))
                view->OrderChanged(owner);
        }
    }
}

void TOrderBookControl::CmpTradeArrived(TObjectRef item, TObjectRef) {
    if (TzubOrder* order = item.as<TzubOrder>())
        forEachView(FContainer, [&](TOrderBookFlyTreeView* view) { view->OrderMarked(order); });
}

void TOrderBookControl::ReloadRequested(TObjectRef, TObjectRef) {
    // The first reload after the book opened loads it; a later one only when the bulk load
    // before it carried changes the book dropped, which it would otherwise never show.
    if (m_reloaded && !m_droppedInLoad)
        return;
    m_reloaded = true;
    m_droppedInLoad = false;
    DisplayAllReload();
}

void TOrderBookControl::ClearOrderReceived(TObjectRef, TObjectRef) { DisplayAllReload(); }

bool TOrderBookControl::TakeOwner(TObjectRef item, TObjectRef) {
    TzubOrder* order = item.as<TzubOrder>();
    if (!order)
        return false;
    // The claim names the new owner: only in order-request mode and only for an order the
    // list found transferred to this user or to a user group that lists him.
    const TUserProfile* profile = TUserProfile::GetInstance();
    const QString owner = order->lastUser();
    const TZUBReqOrderBaseList* requests = TZUBReqOrderBaseList::GetInstance();
    const bool ours = profile && !owner.isEmpty() &&
                      (owner.compare(profile->UserID, Qt::CaseInsensitive) == 0 ||
                       (requests && requests->IsUserInGroup(owner)));
    if (!TKx2ApplicationProfile::GetInstance().ReceiveOrdReq || !ours) {
        zubLogMsg(QStringLiteral("Ownership of order ") + order->zubOrderNo + QStringLiteral(" not claimed"),
                  zubLogWarning);
        return false;
    }
    // The pair rides on the order only while the change is built: the list goes on with
    // the update it announced.
    const QString name = order->sysRefName();
    const QString value = order->sysRefValue();
    order->setSysRefName(QStringLiteral("DLR"));
    order->setSysRefValue(order->lastUser());
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    const bool sent = service && service->ChangeOrderAttr(this, order);
    order->setSysRefName(name);
    order->setSysRefValue(value);
    return sent;
}

void TOrderBookControl::ViewShown(TOrderBookFlyTreeView* view) {
    if (view)
        view->RefreshAll();
}

void TOrderBookControl::ReloadView(TOrderBookFlyTreeView* view) {
    if (view)
        view->DisplayAll(FOrderList);
}

void TOrderBookControl::ParentOrderUpdated(TObjectRef item, TObjectRef) {
    if (TzubOrder* order = item.as<TzubOrder>())
        forEachView(FContainer, [&](TOrderBookFlyTreeView* view) { view->ParentOrderChanged(order); });
}

bool TOrderBookControl::OrderSelected(TOrderBookFlyTreeView* view, TzubOrder* order) {
    if (!view || !order || !OnGetOrderActions)
        return view != nullptr;
    const TOrderActionSet actions = OnGetOrderActions(order);
    // The view takes the codes of its own tick columns; the buttons take the whole set.
    QSet<int> allowed;
    for (int code : {57, 58, 66})
        if (actions.contains(code))
            allowed.insert(code);
    view->ApplyActionMask(order->zubOrderNo, allowed);
    FContainer->ShowOrderActions(actions, order->zubOrderNo);
    return true;
}

bool TOrderBookControl::IsActionAllowed(TOrderBookFlyTreeView*, TzubOrder* order, int code) {
    if (!order || !OnGetOrderActions || code < 0 || code >= TOrderActionSet::Size)
        return false;
    return OnGetOrderActions(order).contains(code);
}
