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

    // Past orders offer Print Screen, Copy Account and, where allowed, Position View only.
    void UpdatePopupMenu() override;
    void FilterPopupMenu();
    // CLIENT APP "ShowPositionView" on and the position view of CLIENT APP "PositionView"
    // registered and offered to the user.
    static bool IsPositionViewAllowed();
    // The Position View item's handler: the selected order's account.
    std::function<void(QObject* sender, const QString& account)> OnOpenPositionView;

protected:
    void AdjustColumnKeys(QStringList& keys) override;
    void AddColumnDefinitions() override;
};
