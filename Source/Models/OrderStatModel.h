#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class TCurrencyData;
class TZUBOrderList;
class TsubItem;
class TsubMgr;
class TzubOrder;
namespace rt {
class ClockTimer;
}

#define CID_ORDERSTATDATA "CID_OrderStatData"

// The day's orders condensed into one row per source, symbol, side and account, for the
// account order statistics view. The row classes share their names with the statistics
// records of the portfolio; this namespace keeps them apart.
namespace orderstatmodel {

// One price level of a row, and the base of a row.
class TTradeStatData {
public:
    virtual ~TTradeStatData() = default;
    // Empties Source and the figures; the row's identity (account, symbol, side, currency)
    // stays.
    virtual void Reset();
    QString GetSideText() const;

    QString Account, Symbol;
    int Side = 0;
    QString Currency, Source;
    double FillQty = 0, Price = 0;
    // Written by the view from the typed rates.
    double BrokerageAmt = 0, TransCost = 0, DR = 0, CR = 0, NetAmt = 0;
    double Value = 0;  // a level's traded value in the base currency
};

// One statistics row: its orders' quantities and traded value, and its price levels.
class TOrderStatData : public TTradeStatData {
public:
    void Reset() override;
    int GetLevelCount() const { return int(m_levels.size()); }
    // The levels by price, highest first; null outside 0 .. count-1.
    TTradeStatData* GetLevel(int index) const;
    int IndexOfPrice(double price) const;
    void AddLevel(std::unique_ptr<TTradeStatData> level);

    QString Key;
    double VWAP = 0;  // written by the view
    double OrderQty = 0;
    int OrderCount = 0;
    double LeaveQty = 0, CancelledQty = 0;
    double TradeValue = 0;  // in the base currency: price x quantity x contract size
    // The contract size of the row's instrument (1 for shares); 0 while a future's or an
    // option's size is not known, and then the row's values are not known either.
    double ContractSize = 1;
    // Written by the view: false for a future or an option, which the typed rates do not
    // charge, so its brokerage, costs, debit and credit are not known.
    bool ChargesKnown = true;
    // What the order server charged each of the row's orders, added (TcomfeeCalculator::
    // ServerChargeOf); ServerCharged when every filled order states it. PerOrderCharges,
    // written by the view: the row is a derivative's and takes these in place of the rates.
    double ServerCommission = 0, ServerTransCost = 0;
    bool ServerCharged = false;
    bool PerOrderCharges = false;

private:
    std::vector<std::unique_ptr<TTradeStatData>> m_levels;
};

// Sort order of the view's rows: source (when rows are split by it), symbol, buy before
// sell, account.
int CompareStatRows(const TOrderStatData& a, const TOrderStatData& b);
// Symbol order: a trailing "_N", "_L" or "_S" dropped, exchange codes of digits first in
// number order, then the rest as text.
int CompareSymbol(const QString& a, const QString& b);

class TOrderStatModel : public TChangeNotifier {
public:
    TOrderStatModel();
    ~TOrderStatModel() override;

    // The program's one model, made by the first statistics view; null until then.
    static TOrderStatModel* GetInstance();
    static void SetInstance(std::unique_ptr<TOrderStatModel> model);

    // Follows the list: its reload (CID_CLEARORDER) and, with listen, its order and trade
    // updates and the currency model's rates. The registrations are handles, so a list or
    // model that goes first is never called again.
    void SetOrderList(TZUBOrderList* list, bool listen = false);
    TZUBOrderList* OrderList() const { return m_list; }
    // The model outlives a session: a later session's order list (a relogin makes its own)
    // is followed from its own orders only, the earlier session's rows let go.
    void FollowOrderList(TZUBOrderList* list);
    void SetBySource(bool on);
    // Every order of the list into its row, without announcing them.
    void LoadAllOrders();
    // The order list's and the currency model's updates.
    void Update(TObjectRef event, TObjectRef key);
    void CurrencyChanged(const TCurrencyData& currency);
    // Orders queued since the last tick, then processed at most once a second.
    void QueueOrder(TzubOrder* order);
    void ProcessPending();
    void Reload();

    [[nodiscard]] TNotifyHandle RegisterStatListener(TObjectRef owner, TChangeNotifyEvent method);
    int GetRowCount() const { return int(m_rows.size()); }
    TOrderStatData* GetRow(int index) const;
    TOrderStatData* RowOf(const QString& key) const;

    // The account a row counts the order under: a "PTA" attribute "A1->B2" (or "A1>B2")
    // moves it from A1 to B2; a value without ">" names the receiving account only.
    static QString GetStatAccount(const TzubOrder& order, bool fromSide);
    QString GetStatKey(const TzubOrder& order, bool fromSide) const;
    int PendingCount() const { return int(m_pendingOrder.size()); }

private:
    struct TOrderList {
        QString Key;
        QStringList numbers;                 // insertion order
        QHash<QString, TzubOrder*> orders;   // by order number, not owned
    };
    bool removeFromGroup(const QString& key, const QString& orderNo);
    void addToGroup(const QString& key, TzubOrder* order);
    TOrderStatData* RecalcRow(const TOrderList* group, bool notify);
    void collectTradeLevels(TOrderStatData& row, const TzubOrder& order, double rate,
                            double contractSize);
    void clear();
    // A row's symbol counts as shares until its image tells its contract size: the rows of
    // the symbol are worked again once it has come.
    void awaitContractSize(const QString& symbol);
    void contractSizeArrived(const QString& symbol);
    void forgetAwaited();

    std::map<QString, std::unique_ptr<TOrderStatData>> m_rows;
    // The rows in key order for reading by index; remade after a row is added or removed.
    mutable std::vector<TOrderStatData*> m_rowOrder;
    mutable bool m_rowOrderStale = true;
    QHash<QString, TOrderList> m_groups;
    TZUBOrderList* m_list = nullptr;
    QStringList m_pendingOrder;
    QHash<QString, TzubOrder*> m_pending;
    bool m_bySource = false;
    bool m_processing = false;
    std::unique_ptr<rt::ClockTimer> m_timer;
    TNotifyHandle m_clearOrder, m_orderUpdates, m_rates;
    // The symbols whose images are awaited, and the price manager whose items they are.
    QHash<QString, TsubItem*> m_awaited;
    std::weak_ptr<TsubMgr*> m_awaitedManager;
};

}  // namespace orderstatmodel
