#pragma once

#include "OrderBookControl.h"

// The supervisor's book of inactive orders: its views load the inactive orders alone, and
// only changes of orders that are inactive, or were inactive before their latest change
// (so that a released order is seen leaving), reach them.
class TInacOrderBookControl : public TOrderBookControl {
    Q_OBJECT
public:
    using TOrderBookControl::TOrderBookControl;

    void ViewAdded(TOrderBookFlyTreeView* view) override;
    void DisplayAllReload() override;
    void OrderListChanged(TObjectRef item, TObjectRef key) override;
    void ReloadRequested(TObjectRef item, TObjectRef key) override;
    // Status 5, flag word 40 bit 0x40, or status 5 before the latest change.
    static bool IsInactive(const TzubOrder* order);

private:
    void loadView(TOrderBookFlyTreeView* view);
};
