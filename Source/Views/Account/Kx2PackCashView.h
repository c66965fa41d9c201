#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "KX2CashInfoBaseView.h"

#include <QTimer>

#include <functional>

class TKX2CashViewFrm;
class TzubOrder;

// The "Cash" tab of the account workspace: one cash view with a short column set of its
// own, driven by the workspace's account, refreshed when the account's withdrawal requests
// change. Not a view of its own: the workspace creates it.
class TKx2PackCashFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PackCashFrm(QWidget* owner = nullptr);
    ~TKx2PackCashFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Pack Cash"); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    // The workspace's account changed (attribute 10).
    void AccountSelected(TObjectRef event);
    // Another tab switched the aggregated mode.
    void ToggleAggregated();
    // The caption of a column id by ChangeUIA; empty for an id the tab does not offer.
    QString CaptionOf(int id) const;
    void ColumnsChosen(TCustomColumnFormInfo& info);
    void OrderUpdated(const TzubOrder* order);
    void RefreshTick();

    TKX2CashViewFrm* CashView = nullptr;
    TCashColumnSet AllColumns, VisibleColumns;
    bool ChangeUIA = false;
    QString AccountId;
    std::function<void(TKx2PackCashFrm* sender)> OnAggregatedChange;
    // Milliseconds of the clock the once-a-second rule reads; tests put their own, which
    // also starts the count again.
    std::function<qint64()> Clock;
    void SetClock(std::function<qint64()> clock) {
        Clock = std::move(clock);
        m_lastRefresh = Clock();
    }
    int RefreshCount = 0;
    bool RefreshPending() const { return m_refreshPending; }

private:
    void buildColumns();
    void refresh();

    QTimer m_timer;
    bool m_refreshPending = false;
    qint64 m_lastRefresh = 0;
    std::vector<TNotifyHandle> m_handles;
};
