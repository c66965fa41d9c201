#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TElHashList;
class TexchOrder;
class TzubOrder;
class TzubTrade;

// A listener of the "last" kind: it receives a record together with a copy of its state
// before the update (nullptr for a new record) and the key it registered with.
using TLastNotifyEvent =
    std::function<void(TObjectRef object, TObjectRef original, TObjectRef key)>;

struct TLastNotifyRecord {
    std::shared_ptr<const TLastNotifyEvent> callback;
    TObjectRef key;
    bool removed = false;
};

// The pairing of the buy and the sell order of an internal cross.
class TCrossRefItem {
public:
    // 0 unknown, 1 seen, -1 failed.
    int buyState = 0;
    int sellState = 0;
    QString reference;
    QString buyOrderNo;
    QString sellOrderNo;

    // Store a state; a change runs CheckState.
    void SetBuyState(int state);
    void SetSellState(int state);
    bool ValidItem() const { return !buyOrderNo.isEmpty() && !sellOrderNo.isEmpty(); }
    // Valid, and both orders are listed and pending.
    bool ReadyCross() const;
    // When one side failed and the other was seen, the surviving order is rejected while
    // it can still trade, so the cross never half-executes.
    void CheckState();
};

// The abstract base of every order list: the session's orders, exchange orders and trades
// in hash tables by number with the links between them, the named channels of the order
// lists, the "last" listeners, the cross references and the options of the profile.
class TZUBOrderBaseList : public TChangeNotifier {
public:
    TZUBOrderBaseList();
    ~TZUBOrderBaseList() override;

    static TZUBOrderBaseList* GetInstance();
    static void SetInstance(TZUBOrderBaseList* list);

    // Lookups by number are hash lookups; walks by index follow arrival order.
    virtual TzubOrder* getOrderByOrderNum(const QString& orderNo) const;
    virtual TexchOrder* getExchOrder(const QString& exchOrderNo) const;
    virtual TzubTrade* getTradeByTradeNum(const QString& tradeNo) const;
    virtual int getOrderCount() const;
    virtual TzubOrder* getOrderByIndex(int index) const;
    virtual int getExchOrderCount() const;
    virtual TexchOrder* getExchOrderByIndex(int index) const;
    virtual int getTradeCount() const;
    virtual int getCMPTradeCount() const;
    virtual TzubTrade* getTradeByIndex(int index) const;
    virtual TzubTrade* getCMPTradeByIndex(int index) const;
    virtual TCrossRefItem* getCrossRefItem(const QString& reference) const;
    virtual void SubscribeMultipleApproveUpdate() = 0;
    virtual void FireClearOrder();
    virtual void RegisterLastCallback(TObjectRef key, TLastNotifyEvent method);
    virtual void RemoveLastCallback(TObjectRef key);
    virtual void RegisterLastChannelizedCallback(const QString& channel, TObjectRef key,
                                                 TLastNotifyEvent method);
    virtual void FireWithOriginal(TObjectRef object, TObjectRef original);
    virtual void FireWithOriginalChannelized(const QString& channel, TObjectRef object,
                                             TObjectRef original);
    virtual void RegisterManualTrade(TObjectRef key, TChangeNotifyEvent method);
    virtual void FireManualTrade(TObjectRef trade);
    virtual void RegisterReload(TObjectRef key, TChangeNotifyEvent method);
    virtual void FireReload();
    virtual void RemoveReloadCallBack(TObjectRef key);
    virtual void RegisterAccountOrderCallBack(TObjectRef key, TChangeNotifyEvent method);
    virtual void FireAccountOrder();
    virtual void RefreshData(const QStringList& markets) { Q_UNUSED(markets); }
    virtual void RegisterClearOrder(TObjectRef key, TChangeNotifyEvent method);
    virtual void RemoveClearOrderCallback(TObjectRef key);
    virtual void recoverFromDB() = 0;
    virtual void subscribeUpdate(const QString& server) = 0;
    virtual void reloadExchTradeFromDB() = 0;
    virtual void reloadZubOrder(int ignored) = 0;
    virtual TCrossRefItem* UpdateCrossRef(const QString& reference, const QString& buyOrderNo,
                                          const QString& sellOrderNo);
    virtual TElHashList* GetMultipleApproveOrderList(const QString& orderNo) const;

    // Named channels.
    void RegisterAllTrade(TObjectRef key, TChangeNotifyEvent method);
    void RemoveAllTradeCallback(TObjectRef key);
    void FireAllTrade(TzubTrade* trade);
    void FireAllTradeWithOriginal(TzubTrade* trade, TzubTrade* original);
    void RegisterAllExch(TObjectRef key, TChangeNotifyEvent method);
    void RemoveAllExchCallback(TObjectRef key);
    void FireAllExch(TexchOrder* exchOrder);
    void FireAllExchWithOriginal(TexchOrder* exchOrder, TexchOrder* original);
    void RegisterCMPTrade(TObjectRef key, TChangeNotifyEvent method);
    void RemoveCMPTradeCallback(TObjectRef key);
    void FireCMPTradeForOrder(TzubOrder* order);
    void RegisterTakenOwnership(TObjectRef key, TChangeNotifyEvent method);
    void RemoveTakenOwnershipCallback(TObjectRef key);
    void FireTakeOwnership(TzubOrder* order);
    void RegisterTransferTrader(TObjectRef key, TChangeNotifyEvent method);
    void RemoveTransferTraderCallback(TObjectRef key);
    void FireTransferTrader(TzubOrder* order);
    void RegisterUpdateNewOrder(TObjectRef key, TChangeNotifyEvent method);
    void RemoveUpdateNewOrderCallback(TObjectRef key);
    void FireUpdateNewOrder(TzubOrder* order);
    void RegisterUpdateParentOrder(TObjectRef key, TChangeNotifyEvent method);
    void RemoveUpdateParentOrderCallback(TObjectRef key);
    void FireUpdateParentOrder(TzubOrder* order);
    void RegisterMultipleApproveOrderUpdate(TObjectRef key, TChangeNotifyEvent method);
    void RemoveMultipleApproveOrderUpdate(TObjectRef key);
    void FireMultipleApproveOrderUpdate(TObjectRef approvalRecord);

    // The records of the list, owned by it. Adding a number that is listed already copies
    // the new record onto the listed one and returns the listed one. Each add links the
    // record to what is listed: an exchange order to its order (tag 6), a trade to its
    // exchange order (tag 7); a record whose partner has not arrived yet is linked when
    // the partner comes. Deleting unlinks first, so no list keeps a freed record.
    TzubOrder* AddOrder(std::unique_ptr<TzubOrder> order, bool* isNew = nullptr);
    // The same, given what the caller found listed under the order's number (nullptr for
    // nothing), so a busy list does not look the number up twice.
    TzubOrder* AddOrderListed(std::unique_ptr<TzubOrder> order, TzubOrder* listed);
    TexchOrder* AddExchOrder(std::unique_ptr<TexchOrder> exchOrder, bool* isNew = nullptr);
    // `parent`, when given, gets the order whose figures the trade moved (nullptr when its
    // exchange order or that order is not listed).
    TzubTrade* AddTrade(std::unique_ptr<TzubTrade> trade, bool* isNew = nullptr,
                        TzubOrder** parent = nullptr);
    void AddCMPTrade(std::unique_ptr<TzubTrade> trade);
    // Lists a company trade of the list on the exchange order; deleting the trade takes it
    // off that list again.
    void LinkCMPTrade(TzubTrade* trade, TexchOrder* exchOrder);
    // False, with a Warning in the log, for a record without its number: filed under ""
    // it would stand for every other such record.
    static bool Numbered(const char* what, const QString& number);
    bool DeleteOrder(const QString& orderNo);
    bool DeleteExchOrder(const QString& exchOrderNo);
    bool DeleteTrade(const QString& tradeNo);
    // Frees every order, exchange order and trade.
    void ClearRecords();
    // The order of an exchange order (tag 6), nullptr when it is not listed.
    TzubOrder* ParentOrderOf(const TexchOrder* exchOrder) const;
    // Lists an exchange order among an order's own and takes it off again; the exchange
    // order keeps the order that lists it (m_listedIn) for ParentOrderOf, so whatever
    // takes it off an order's list goes through unlistExchOrder. Each recomputes the
    // order's fills when the exchange order has trades (listing: unless the caller
    // recounts once after several).
    void listExchOrderIn(TexchOrder* exchOrder, TzubOrder* order, bool recount);
    void unlistExchOrder(TexchOrder* exchOrder, TzubOrder* order);

    // Users whose orders the session shows.
    void AddUser(const QString& userId);
    bool HasUser(const QString& userId) const;
    QStringList Users() const;
    bool DeleteCMPTrade(const QString& tradeNo);

    // Approval records by order number; the list owns the tables and their records.
    TElHashList* ApprovalTable(const QString& orderNo, bool create);

    bool loading = false;
    bool loaded = false;
    // Loads from the local order database are not restricted to the user table.
    quint8 allUsers = 0;
    bool firstData = true;
    bool SubscribeCMPTrade = false;
    int ReceiveOrderMode = 0;
    bool SafeOrderMode = false;
    bool CustomerType = false;
    bool autoCross = false;

private:
    struct LastChannel {
        QString name;
        std::vector<TLastNotifyRecord> records;
    };
    void runLastPass(std::vector<TLastNotifyRecord>& list, int& depth, TObjectRef object,
                     TObjectRef original, const char* what);
    LastChannel* findLastChannel(const QString& name) const;
    // Returns the order it linked to, nullptr when the exchange order waits for it.
    TzubOrder* linkExchOrder(TexchOrder* exchOrder);
    void unlinkExchOrder(TexchOrder* exchOrder);
    // Files a trade under its exchange order number: in that exchange order's list, or
    // waiting for it; returns the exchange order (nullptr while it waits or has no number).
    TexchOrder* fileTrade(TzubTrade* trade);
    // Takes a trade off the list it was filed in; returns that list's exchange order.
    TexchOrder* unfileTrade(TzubTrade* trade);
    // The chain of trades waiting for an exchange order number: a trade joins at the head
    // (leaving any chain it was in), leaves from anywhere, and the whole chain is taken,
    // latest first, when the exchange order comes.
    void awaitExch(const QString& exchNo, TzubTrade* trade);
    void stopAwaiting(TzubTrade* trade);
    QList<TzubTrade*> takeAwaitingExch(const QString& exchNo);

    std::unique_ptr<TElHashList> m_orders;
    std::unique_ptr<TElHashList> m_exchOrders;
    std::unique_ptr<TElHashList> m_trades;
    std::unique_ptr<TElHashList> m_cmpTrades;
    std::unique_ptr<TElHashList> m_users;
    QStringList m_userIds;  // the users in the order they were added
    std::unique_ptr<TElHashList> m_crossRefs;
    QHash<QString, TElHashList*> m_approvals;
    // Records whose partner has not arrived: exchange orders by order number, trades by
    // exchange order number. A record leaves the very entry it joined, whatever its fields
    // say by then (an exchange order renumbered outside the list and deleted would stay
    // listed freed): each trade keeps the number it was filed under itself, and each waiting
    // exchange order's number is kept beside it, so a waiting trade is in one index alone.
    void awaitOrder(const QString& orderNo, TexchOrder* exchOrder);
    void stopAwaitingOrder(const TexchOrder* exchOrder);
    // The exchange orders waiting for the number, latest first.
    QList<TexchOrder*> takeAwaitingOrder(const QString& orderNo);
    QMultiHash<QString, TexchOrder*> m_exchAwaitingOrder;
    QHash<const TexchOrder*, QString> m_exchAwaitingUnder;
    // The waiting trades are filed by the hash of the number they wait for, a chain through
    // the trades, latest first, holding every number of that hash: the index keeps no text
    // of its own, and growing it reads no trade's number. A chain is sorted out by number
    // as it is walked (two numbers of one hash are rare).
    static size_t awaitKey(const QString& exchNo);
    QHash<size_t, TzubTrade*> m_tradesAwaitingExch;

    std::unique_ptr<std::vector<TLastNotifyRecord>> m_last;
    std::unique_ptr<std::vector<std::unique_ptr<LastChannel>>> m_lastChannels;
    int m_lastPass = 0;
    int m_lastChannelPass = 0;
};
