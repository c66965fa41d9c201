#pragma once

#include "OrderBookControl.h"

// The controller of the books bound to the selected account: a view takes the account of
// global selection tag 10 whenever it loads, and every view loads again when the order list
// brings a supervisor's account orders.
class TOrderBookControl4SA : public TOrderBookControl {
    Q_OBJECT
public:
    using TOrderBookControl::TOrderBookControl;

    void ViewAdded(TOrderBookFlyTreeView* view) override;
    void DisplayAllReload() override;
    void SuperModeOrder(TObjectRef item, TObjectRef key) override;
    void OrderListChanged(TObjectRef item, TObjectRef key) override;
    // Listens on the list's super-mode channel too, keyed as the other listeners.
    void ListenToSuperMode(TObjectRef key);

private:
    TNotifyHandle m_superMode;
};
