#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>

#include <functional>

class TsubItem;
class orderITS;

#define CID_MARKETSTATUS "CID_MARKETSTATUS"
#define CID_SUBMARKETSTATUS "CID_SUBMARKETSTATUS"

// The trading status of one market, or of one of its sub-markets. The rest of the program
// reads 1 as trading and 2 as closed.
class TMarketStatusObj {
public:
    QString Market;
    int Status = -1;
    QString SubMarket;
};

// Follows the status of every market and sub-market from one status item ("EXCH_STATUS",
// or "MARKET_STATUS" when CLIENT APP "SubscribeExchMode" is "MARKET") of the order server
// (i-Mode, AE-Mode) or of the user's order-feed manager (DB-Mode), and announces each
// status received.
class TMarketStatusControl {
public:
    TMarketStatusControl();
    ~TMarketStatusControl();
    TMarketStatusControl(const TMarketStatusControl&) = delete;
    TMarketStatusControl& operator=(const TMarketStatusControl&) = delete;

    // The installed control; one is made on first use when none was installed.
    static TMarketStatusControl& GetInstance();
    static bool HasInstance();
    // Installs a control the caller keeps alive (nullptr: back to the one made on first use).
    static void SetInstance(TMarketStatusControl* control);
    static void ResetInstance();

    // The text before the first "_" is the market; -1 when unknown.
    int GetMarketStatus(const QString& market) const;
    int GetSubMarketStatus(const QString& market, const QString& subMarket) const;

    using TStatusCallback = std::function<void(TMarketStatusObj* status)>;
    [[nodiscard]] TNotifyHandle RegisterMarketStatusCallback(TObjectRef owner,
                                                             TStatusCallback callback);
    [[nodiscard]] TNotifyHandle RegisterSubMarketStatusCallback(TObjectRef owner,
                                                                TStatusCallback callback);

    void OnStatusData(void* sender);

    QString StatusItemName() const { return m_itemName; }
    TsubItem* StatusItem() const { return m_item; }

    TKeyedList<TMarketStatusObj> Markets;
    TKeyedList<TMarketStatusObj> SubMarkets;
    orderITS* OrderServer = nullptr;
    TChangeNotifier& Notifier() { return m_notifier; }

private:
    TChangeNotifier m_notifier;
    QString m_itemName;
    TsubItem* m_item = nullptr;
};
