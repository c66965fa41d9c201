#pragma once

#include "Kx2OrderBookFrm.h"

// "Order Book - Supervisor": the desk supervisor's order book of the orders still to be
// released (inactive ones), released from there with the book's buttons.
class TKx2InacOrderBookFrm : public TKx2OrderBookFrm {
    Q_OBJECT
public:
    explicit TKx2InacOrderBookFrm(QWidget* owner = nullptr, TZUBOrderBaseList* orderList = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Order Book-Inac Order"); }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetRequireEntitlement() const override { return QStringLiteral("ORD_SuperApproval"); }
    // DB-Mode, to a supervisor whose orders load on demand.
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

protected:
    TOrderBookControl* MakeControl(TZUBOrderBaseList* orderList) override;
    bool KeysForSupervisor() const override { return true; }
};
