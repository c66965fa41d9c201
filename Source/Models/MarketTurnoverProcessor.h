#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TsubListData;

inline const QString CID_MKTTURNOVERUPDATE = QStringLiteral("CID_MKTTURNOVERUPDATE");

// One trading route's turnover of the day as the order server counts it in its "SCINFO" list.
struct TMarketTurnoverItem {
    QString Key;        // 0, trimmed
    QString Name;       // the row's name in the views: "<from> -> <to>"
    QString Currency;   // 23
    QString Time;       // 33
    QString RouteFrom;  // 78
    QString RouteTo;    // 45
    QString Direction;  // 3518, a code
    double TotalTurnover = 0;  // 38
    double BuyTurnover = 0;    // 3520
    double SellTurnover = 0;   // 3521
    double QuotaBalance = 0;   // 3519
};

// The routes' turnover and remaining quota, one item per route in the order they first came,
// kept for the life of the program and announced on CID_MKTTURNOVERUPDATE. The list comes from
// the user's ORDDDS server on the desk and from the order-server client in AE-Mode; i-Mode has
// none. Subscribed while at least one turnover view holds it; the server sends the figures
// whole, so every row replaces what the item held.
class TMarketTurnoverProc {
public:
    // source: the subscription of the list, or null when there is none.
    explicit TMarketTurnoverProc(std::function<TsubListData*()> source);
    ~TMarketTurnoverProc();
    TMarketTurnoverProc(const TMarketTurnoverProc&) = delete;
    TMarketTurnoverProc& operator=(const TMarketTurnoverProc&) = delete;

    // Made on first use with the source of the connection mode.
    static TMarketTurnoverProc* GetInstance();
    // Tests install their own (not owned); nullptr goes back to the program's.
    static void SetInstance(TMarketTurnoverProc* processor);

    void AddUser();
    void RemoveUser();
    int UserCount() const { return m_users; }
    bool Firing() const { return m_firing; }

    [[nodiscard]] TNotifyHandle RegisterTurnoverCallback(TObjectRef owner,
                                                         std::function<void(TMarketTurnoverItem*)> callback);
    void RemoveTurnoverCallback(TObjectRef owner);
    void FireTurnoverUpdate(TMarketTurnoverItem* item);

    int Count() const { return int(m_items.size()); }
    TMarketTurnoverItem* Item(int index) const { return m_items[size_t(index)].get(); }
    // Keys are compared without regard to case.
    TMarketTurnoverItem* Find(const QString& key) const { return m_byKey.value(key.toUpper()); }

    // One row item of the list (a TsubItem).
    void ProcessRow(void* row);

private:
    void Start();
    void Stop();

    std::function<TsubListData*()> m_source;
    TsubListData* m_list = nullptr;
    std::vector<std::unique_ptr<TMarketTurnoverItem>> m_items;
    QHash<QString, TMarketTurnoverItem*> m_byKey;
    TChangeNotifier m_notifier;
    int m_users = 0;
    bool m_firing = false;
    bool m_listening = false;
};
