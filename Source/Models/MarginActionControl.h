#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TzubOrder;
class TsubMgr;
class zubServiceClient;

// The orders of a margin simulation: those the simulation view adds, keyed by row, and
// the user's live orders, keyed by order number.
class TMarginSimList : public TChangeNotifier {
public:
    TMarginSimList();
    ~TMarginSimList() override;

    void Clear();
    virtual int GetCount() const { return Orders.Count(); }
    virtual void SubscribeOrders();
    virtual void OnOrderData(void* row);
    TzubOrder* FindOrder(const QString& orderNo) const;
    TzubOrder* AddOrder(std::unique_ptr<TzubOrder> order, const QString& key = QString());
    TzubOrder* GetOrderAt(int index) const { return Orders.At(index); }
    void OnOrderChanged(TObjectRef event);

    TKeyedList<TzubOrder> Orders;
    QStringList Users;
    TsubMgr* Manager = nullptr;

private:
    std::vector<TNotifyHandle> m_handles;
};

// Sends a set of hypothetical orders to the margin server as one simulation run
// ("beginsim", one "simmargin" each, "endsim"), or, once confirmed, places them as real
// orders. The answers come back on the simulation account items, carrying the run's id.
class TMarginActionControl {
public:
    TMarginActionControl();
    virtual ~TMarginActionControl();
    TMarginActionControl(const TMarginActionControl&) = delete;
    TMarginActionControl& operator=(const TMarginActionControl&) = delete;

    // Made on first use when none was installed.
    static TMarginActionControl* GetInstance();
    // Installs a control (not owned; nullptr goes back to the one made on first use).
    static void SetInstance(TMarginActionControl* control);

    virtual void SendOrderMessage(const QString& message);
    // Asks once for all the orders, then sends each; false when declined, and when any
    // order did not go (those are named in the log).
    bool PlaceOrders(void* view, const QList<TzubOrder*>& orders);
    // One simulation run; false when no link took its messages.
    bool Simulate(void* view, const QList<TzubOrder*>& orders);
    static QString GetTimeText();
    QString ConfirmationText(const QList<TzubOrder*>& orders);

    std::function<bool(void* sender, TzubOrder* order)> OnSendOrder;
    // "<user>=<process id>=": the prefix of this session's simulation ids.
    QString SessionTag;
    int RunCounter = 0;
    QString CurrentSimulationID;
    QString DualCounterWarning;
    zubServiceClient* OrderConnection = nullptr;
    zubServiceClient* MarginConnection = nullptr;
    std::function<void(const QString& message)> ITSSender;
    // The question of PlaceOrders; 1 (OK) and 6 (Yes) confirm.
    std::function<int(const QString& message, bool defaultNo)> OnConfirm;
    std::function<QString()> ExtraTags;
    // Whether a sale of the account's symbol would need the dual-counter line.
    std::function<bool(const QString& account)> IsAutoConvertAccount;
    bool DefaultNo = false;

private:
    bool sendSimulation(const QString& message);
};
