#pragma once

#include "ChangeNotifier.h"

#include <functional>

class TManuTradeMon;
class TzubOrder;
class TzubTrade;

// Routes the manual-trade list's notifications to the monitor, and turns a selected,
// completed, unbooked buy trade into a booking order for the entry.
class TSEHKManuControl {
public:
    void SetMonitor(TManuTradeMon* monitor) { m_monitor = monitor; }
    TManuTradeMon* Monitor() const { return m_monitor; }
    void ListChanged(TObjectRef event, TObjectRef key);
    void TradeSelected(TzubTrade* trade);
    void RefreshMonitor();

    // Receives the booking order during the call, or nullptr to clear the entry.
    std::function<void(const TzubOrder* order)> OnBookTrade;

private:
    TManuTradeMon* m_monitor = nullptr;
};
