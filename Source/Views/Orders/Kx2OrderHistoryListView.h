#pragma once

#include "OrderBookFlyTreeView.h"

// The order book of the order history: the rows of the shared history list, without order
// actions, with the runner and the order's date, and with exchange-order and trade rows
// filed by number and date, as numbers start again every day.
class TKx2OrderHistoryBook : public TOrderBookFlyTreeView {
    Q_OBJECT
public:
    explicit TKx2OrderHistoryBook(QWidget* owner = nullptr);

    // Clears the grid and shows the shared history list's orders.
    void ReloadOrders();

    QString ExchangeNodeKey(const TexchOrder* exchOrder) const override;
    QString TradeNodeKey(const TzubTrade* trade) const override;

protected:
    void AdjustColumnKeys(QStringList& keys) override;
    void AddColumnDefinitions() override;
};
