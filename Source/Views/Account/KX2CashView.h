#pragma once

#include "AcctInUseGuard.h"
#include "KX2CashInfoBaseView.h"

#include <QTimer>

#include <functional>

// The keys of CashViewColumn (and of the cash summary's CashSummaryColumn) with the column
// ids they give, in the cash view's order.
const QVector<QPair<QString, int>>& CashViewColumnKeys();

// The cash of one account currency by currency: the base-currency group of the convertible
// currencies, each unconvertible currency and the total, converted into the "Equal To"
// currency; a master in aggregated mode shows its own and each sub-account's share below
// every row. Follows the selected account and repaints at most once per refresh interval
// while the figures move.
class TKX2CashViewFrm : public TKX2CashInfoBaseFrame {
    Q_OBJECT
public:
    explicit TKX2CashViewFrm(QWidget* owner = nullptr);
    ~TKX2CashViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Cash View"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 1024, 400); }
    QString GetRequireEntitlement() const override { return QStringLiteral("TradeMultiCurrency"); }
    bool GetIsVisible() const override;
    bool GetFrameLayout() const override { return true; }
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    // Opens the view: settings, grid, listeners and the selected account.
    void CreateView();
    void LoadPreferences() override;
    void CustomColumnsChanged(TCustomColumnFormInfo& info) override;
    void ShowAccount(TAccount* account) override;
    void FillRow(TAccount* account, TCashRow* row, int kind) override;
    void ReloadRows() override { Reload(); }
    void AggregatedChanged() override;
    void CurrenciesChanged() override;
    void Refresh() override { Reload(); }
    void Reload() override;

    QString ShownAccountId() const { return m_accountId; }
    QString Caption() const { return m_caption; }
    int RefreshInterval() const { return m_refreshMs; }
    bool RepaintPending() const { return m_repaintPending; }
    // Milliseconds of the clock the throttle reads; tests set it.
    std::function<qint64()> Clock;
    // One per repaint that ends the grid's update; tests count them.
    int RepaintCount = 0;

    // Embedded in another view: the tag-10 selection no longer moves it; the host passes
    // the account through GlobalAccountChanged.
    void StopFollowingSelection() { m_followSelection = false; }
    bool FollowsSelection() const { return m_followSelection; }
    // Another view of the same host switched the aggregated mode: this one follows without
    // telling the host again.
    void ToggleAggregated() { mAggregatedSubAcctClick(false); }

    void AccountUpdated(TAccount* account);
    void RateChanged(const QString& code);
    void GlobalAccountChanged(const QString& accountId);
    void RefreshTick();

private:
    // The shown account's name changed (its details came, or its encoding): a new caption.
    void AccountNameChanged(const TAccount* account);
    void renewCaption();
    void updateAggregatedMenu();
    void repaint();
    void beginRowUpdate();
    TAccount* shownAccount() const;

    QString m_accountId, m_displayName, m_caption;
    int m_refreshMs = 1000;
    QTimer m_timer;
    qint64 m_lastRepaint = 0;
    bool m_repaintPending = false;
    bool m_followSelection = true;
    TAcctInUseGuard m_inUse;
    std::vector<TNotifyHandle> m_handles;
};
