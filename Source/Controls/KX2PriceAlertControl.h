#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TKx2ModelSet;
class TKX2PriceAlertModel;
class TPriceAlertObj;

// The views' way to the price alerts, and what a fired alert does: a message, the release of
// a stored order through the order action service (with its rights and confirmation), or
// both, the order first.
class TKX2PriceAlertControl {
public:
    explicit TKX2PriceAlertControl(TKX2PriceAlertModel* model);
    ~TKX2PriceAlertControl();

    // Made on first use, on the process's model.
    static TKX2PriceAlertControl* GetInstance();
    static void ResetInstance();

    TPriceAlertObj* AddAlert(const TPriceAlertObj* record);
    void UpdateAlert(const TPriceAlertObj* record);
    void RunAlert(TPriceAlertObj* record);
    void StopAlert(TPriceAlertObj* record);
    void DeleteAlerts(const QStringList& ids);
    void RunAll();
    void StopAll();
    bool SaveAlerts();

    void OnAlerted(const TPriceAlertObj& record);
    void ActivateOrder(const TPriceAlertObj& record);
    void ShowAlertMessage(const TPriceAlertObj& record);
    // The text ShowAlertMessage shows.
    static QString AlertMessage(const TPriceAlertObj& record);
    static QString SideText(int side);

    // The order action service's dispatch by order number; bound to it on first use.
    std::function<void(void* sender, const QString& orderNumber, int action)> OnActivate;

    TKX2PriceAlertModel* Model() const { return m_model; }

private:
    TKX2PriceAlertModel* m_model;
};

// The model set's row: the alert store of every mode, its file read at once so that alerts
// set before the list view is first opened join those of earlier sessions.
void BindPriceAlertRow(TKx2ModelSet& set);
