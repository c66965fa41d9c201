#pragma once

#include "Kx2OrderBookFrm.h"

// "Order Book SA": a desk supervisor's order book of the account selected anywhere in the
// program (global selection tag 10), following each new selection.
class TKx2OrderBookFrm4SA : public TKx2OrderBookFrm {
    Q_OBJECT
public:
    explicit TKx2OrderBookFrm4SA(QWidget* owner = nullptr, TZUBOrderBaseList* orderList = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Order Book SA"); }
    int GetFrameMenuItemIndex() const override { return 8; }
    // DB-Mode, to a supervisor whose orders load on demand.
    bool GetIsVisible() const override;
    QString GetRequireEntitlement() const override { return QString(); }
    TFrameKx2Base* Clone() override;
    // The saved views, then the account selected now.
    void SetLayoutData(const QByteArray& data) override;

protected:
    TOrderBookControl* MakeControl(TZUBOrderBaseList* orderList) override;
    bool KeysForSupervisor() const override { return true; }

private:
    TNotifyHandle m_account;
};

// The one test both supervisor views are offered by.
bool SupervisorViewsOffered();
