#pragma once

#include "Kx2AccountInfoView.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TAccount;
class TPositionDataClass;
class TzubOrder;

// The account view of the margin simulation: the account and its positions as Account Info
// shows them; while a simulation runs, the positions as the pad's completed orders would
// leave them (touched rows in the simulation colour) and, once the margin server answers, the
// simulated balances over the live ones, each changed figure marked with its value before.
// A double-click on a position puts its closing order on the pad.
class TKx2MarginSimulationInfoView : public TKx2AccountInfoFrm {
    Q_OBJECT
public:
    explicit TKx2MarginSimulationInfoView(QWidget* owner = nullptr);
    ~TKx2MarginSimulationInfoView() override;

    // The second construction step: the account view's own, then the simulation's.
    void InitView();

    void StartSimulation(QObject* sender);
    void EndSimulation(QObject* sender);
    void ClearSimulation();
    void LoadSimulatedOrders(TObjectRef data);
    void OnSimulatedAccount(TObjectRef account);
    void OnPositionDblClick();

    void UpdatePositionGridColor(bool keepSelected) override;
    void updateColor(TObjectRef sender, TObjectRef data) override;
    void updateAcctPref(TObjectRef sender, TObjectRef data) override;
    void FillInDisplayList(TPositionListClass* positions, QStringList& keys,
                           QList<TPositionDataClass*>& objects) override;
    void ResetRightClickMenu(const QString& accountId) override;
    void UpdateView(TObjectRef obj, TObjectRef source) override;
    void UpdatePortfolio(TObjectRef obj, TObjectRef source) override;

    bool Simulating() const { return m_simulating; }
    int SimulatedOrderCount() const { return int(m_orders.size()); }
    const TzubOrder* SimulatedOrder(int index) const { return m_orders[size_t(index)].get(); }
    TPositionDataClass* SimulatedPosition(const QString& symbol) const { return m_positionOf.value(symbol); }
    rt::TColor SimulationColor() const { return m_simulationColor; }

    // Where a double-clicked position's closing order goes (the pad's AddOrder).
    std::function<void(TzubOrder* order)> OnCloseOrder;

private:
    void showSimulated(TAccount* simulated);
    bool isLongShortRow(const TPositionDataClass* p) const;

    bool m_simulating = false;
    std::vector<std::unique_ptr<TzubOrder>> m_orders;
    std::vector<std::unique_ptr<TPositionDataClass>> m_positions;
    QHash<QString, TPositionDataClass*> m_positionOf;
    QStringList m_waitingStatic;
    std::unique_ptr<TzubOrder> m_closeOrder;
    rt::TColor m_simulationColor = rt::TColor(0x80FFFF);
    double m_margin156 = 0, m_margin604 = 0, m_margin606 = 0;
    std::vector<TNotifyHandle> m_simHandles;
};
