#pragma once

#include "ApprovalStatistics.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

class QPushButton;
class QRadioButton;
namespace rt {
class TStringGrid;
}

// "Approval Order Statistics" (Account menu): per approver the buy, sell and net value of the
// outstanding orders and the traded value of the completed ones, with the company's total.
class TKx2ApproveOrderStatisticFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ApproveOrderStatisticFrm(QWidget* owner = nullptr);
    ~TKx2ApproveOrderStatisticFrm() override;

    QString GetFrameName() const override { return QStringLiteral("OrderStatistic"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 39; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QString GetRequireEntitlement() const override { return QStringLiteral("ApprOrdStatistics"); }
    bool GetIsVisible() const override;
    QRect GetDefaultSize() const override { return {0, 0, 850, 400}; }
    TFrameKx2Base* Clone() override;

    void Recalculate();
    void btnUpdateClick() { Recalculate(); }
    void ApplyColors();

    QPushButton* btnUpdate = nullptr;
    rt::TStringGrid* InfoGrid = nullptr;

private:
    QList<TStatisticsRecord> m_records;
    TNotifyHandle m_colorHandle;
};

// "Approval Limit Used Statistics" (Account menu): the approval amounts used by completed and
// outstanding orders, by approver or by account.
class TKx2ApproveLimitStatisticFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ApproveLimitStatisticFrm(QWidget* owner = nullptr);
    ~TKx2ApproveLimitStatisticFrm() override;

    QString GetFrameName() const override { return QStringLiteral("ApproveLimitStatistic"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 38; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QString GetRequireEntitlement() const override { return QStringLiteral("ApprLmtStatistics"); }
    bool GetIsVisible() const override;
    QRect GetDefaultSize() const override { return {0, 0, 600, 400}; }
    TFrameKx2Base* Clone() override;

    void Recalculate();
    void btnUpdateClick() { Recalculate(); }
    void btnApproverClick();
    void btnAccountClick();
    void ApplyColors();
    bool ByAccount() const { return m_byAccount; }
    int Calculations() const { return m_calculations; }

    QRadioButton* btnApprover = nullptr;
    QRadioButton* btnAccount = nullptr;
    QPushButton* btnUpdate = nullptr;
    rt::TStringGrid* InfoGrid = nullptr;

private:
    void setTitles();

    bool m_byAccount = false;
    int m_calculations = 0;
    QList<TApproveRecord> m_records;
    TNotifyHandle m_colorHandle;
};
