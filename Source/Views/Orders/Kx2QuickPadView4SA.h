#pragma once

#include "Kx2QuickPadView.h"

// "Quick Pad SA": a desk supervisor's quick pad on the account selected anywhere in the
// program, following each new selection.
class TKx2QuickPadFrm4SA : public TKx2QuickPadFrm {
    Q_OBJECT
public:
    explicit TKx2QuickPadFrm4SA(QWidget* owner = nullptr, TZUBOrderBaseList* orderList = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Quick Pad SA"); }
    int GetFrameMenuItemIndex() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void SetLayoutData(const QByteArray& data) override;

protected:
    TOrderBookControl* MakeControl(TZUBOrderBaseList* orderList) override;
    bool KeysForSupervisor() const override { return true; }

private:
    TNotifyHandle m_account;
};
