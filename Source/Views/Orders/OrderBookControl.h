#pragma once

#include "ChangeNotifier.h"
#include "OrderActionSet.h"

#include <QObject>
#include <QStringList>

#include <functional>

class TOrderBookContainer;
class TOrderBookFlyTreeView;
class TZUBOrderBaseList;
class TzubOrder;

// Ties the views and history lists of one order book to an order list: a full load when
// the list has its orders (or is cleared), otherwise only the record that changed; and it
// answers the views which actions the user may take on an order. Books of other kinds
// derive their own controllers, so the listeners are virtual.
class TOrderBookControl : public QObject {
    Q_OBJECT
public:
    TOrderBookControl(TOrderBookContainer* container, TZUBOrderBaseList* orderList);
    ~TOrderBookControl() override;

    virtual void ViewAdded(TOrderBookFlyTreeView* view);
    virtual void OrderListChanged(TObjectRef item, TObjectRef key);
    virtual void CmpTradeArrived(TObjectRef order, TObjectRef key);
    virtual void ReloadRequested(TObjectRef item, TObjectRef key);
    virtual void SuperModeOrder(TObjectRef, TObjectRef) {}
    // Claims a transferred order for its new owner (the attribute change DLR = tag 463).
    virtual bool TakeOwner(TObjectRef order, TObjectRef key);
    // Loads every view from the list; a view that fails is logged and the others still load.
    virtual void DisplayAllReload();

    // A view added to a loaded book takes the list's orders.
    void FillAddedView(TOrderBookFlyTreeView* view);
    // Loads one view from the list, logged rather than thrown when it fails.
    void LoadView(TOrderBookFlyTreeView* view);
    // A view behind another tab of a shown window, never shown yet, is filled when first
    // shown (true: it waits); one shown once is kept current from then on.
    bool DeferUntilShown(TOrderBookFlyTreeView* view);

    void ClearOrderReceived(TObjectRef item, TObjectRef key);
    void ViewShown(TOrderBookFlyTreeView* view);
    void AttachView(TOrderBookFlyTreeView* view);
    void ReloadView(TOrderBookFlyTreeView* view);
    void ParentOrderUpdated(TObjectRef order, TObjectRef key);
    bool OrderSelected(TOrderBookFlyTreeView* view, TzubOrder* order);
    bool IsActionAllowed(TOrderBookFlyTreeView* view, TzubOrder* order, int code);

    // Registers the book's listeners on the list, keyed by `key` (the frame); they go
    // with the controller.
    void ListenToList(TObjectRef key);

    TZUBOrderBaseList* OrderList() const { return FOrderList; }
    bool Loaded() const { return FLoaded; }

    std::function<TOrderActionSet(TzubOrder* order)> OnGetOrderActions;
    // Filters every attached view starts with (filled by derived controllers).
    QStringList PresetFilters;

protected:
    TOrderBookContainer* FContainer;
    TZUBOrderBaseList* FOrderList;
    bool FLoaded = false;

private:
    void noteNewRow(TzubOrder* order, bool hadRow);

    TNotifyHandle m_clearOrder;
    TNotifyHandle m_changes;
    TNotifyHandle m_cmpTrades;
    TNotifyHandle m_reload;
    TNotifyHandle m_parents;
    bool m_reloaded = false;
    bool m_droppedInLoad = false;
};
