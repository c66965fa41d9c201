#pragma once

#include "AccountModel.h"
#include "AcctInUseGuard.h"
#include "KX2CashInfoBaseView.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;

// The cash of many accounts at once: one top row per account (its group and currency rows
// below it in multi-currency mode) and the all-accounts total last, limited to one user's
// accounts or to the accounts that hold one currency. Rows follow account updates and rate
// moves at once; the grid repaints at most once per refresh interval.
class TKX2CashSummaryFrm : public TKX2CashInfoBaseFrame {
    Q_OBJECT
public:
    explicit TKX2CashSummaryFrm(QWidget* owner = nullptr);
    ~TKX2CashSummaryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Cash Summary"); }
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

    void CreateView();
    void InitView() override;
    void LoadPreferences() override;
    void ShowAccount(TAccount* account) override;
    void FillRow(TAccount* account, TCashRow* row, int kind) override;
    void ReloadRows() override { FullReload(); }
    void Refresh() override { RebuildRows(); }
    void Reload() override { FullReload(); }
    void AggregatedChanged() override;
    void ColorsChanged() override;

    void FullReload();
    void RebuildRows();
    // Sums the all-accounts total over every shown account.
    void UpdateAllTotal();
    // One account moved, came or went: its part of the total is taken out and put in again.
    void CountAccount(const QString& id);
    bool PassesFilter(const TAccount* account) const;
    void AccountUpdated(TAccount* account);
    void RateChanged(const QString& code);
    void RefreshTick();
    void TitleClick(int col);
    void cbUserChange();

    // The shown accounts, in display order.
    QStringList ShownAccounts;
    bool RealtimeSort = true;
    bool ShowAllTotal = true;
    bool Descending = true;
    int UserIndex = 0;
    int RefreshInterval() const { return m_refreshMs; }
    bool RepaintPending() const { return m_repaintPending; }
    TMultiCurrencyData* AllTotal() const { return m_allTotal.get(); }
    // Milliseconds of the clock the throttle reads; tests put their own, which also starts
    // the interval again.
    std::function<qint64()> Clock;
    void SetClock(std::function<qint64()> clock) {
        Clock = std::move(clock);
        m_lastRepaint = Clock();
    }
    int RepaintCount = 0;

    QLabel* lbUser = nullptr;
    QComboBox* cbUser = nullptr;

private:
    bool updateOne(TAccount* account);
    bool isShown(const QString& id) const;
    void claimAccountKey(const QString& id);
    bool totalPartOf(const QString& id, TAccount*& account, const TMultiCurrencyData*& record) const;
    void fillTotalRows();
    void sortTopRows();
    void rebuildOrder();
    void placeNewAccount(const QString& id);
    void removeAccount(const QString& id);
    void removeRow(TCashRow* row);
    void beginRowUpdate();
    void repaint();
    void renewCaption();
    void placeUserInputs();
    TAccount* accountOf(const QString& id) const;
    QList<TAccount*> aggregateMasters() const;

    std::unique_ptr<TMultiCurrencyData> m_allTotal;
    // Each account's part of the total as last counted, and the moves since the last sum.
    QHash<QString, TCashTotalsPart> m_counted;
    int m_totalMoves = 0;
    // What the next paint widens the columns to: every row, or the moved accounts' rows.
    bool m_widenAll = true;
    QSet<QString> m_painted;
    QString m_caption;
    int m_refreshMs = 1000;
    QTimer m_timer;
    qint64 m_lastRepaint = 0;
    bool m_repaintPending = false;
    TAcctInUseGuard m_inUse;
    std::vector<TNotifyHandle> m_handles;
};
