#pragma once

#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class TAttrObject;
class TsubMgr;

// The session's order list: every order, exchange order and trade the session may see. It
// subscribes them on the order-distribution connections ("ORDDDS") of the server instances,
// merges each update into the record it holds whatever the order of arrival, keeps the
// orders' traded value and fill figures current and tells the views through the channels of
// the base list. It also loads the day from the order database, takes the rows of the
// order-server queries, refreshes markets after a start-of-day reload and runs the order
// automation of internal crosses.
class TZUBOrderList : public TZUBOrderBaseList {
public:
    TZUBOrderList();
    ~TZUBOrderList() override;

    static TZUBOrderList* getInstance();
    // Also registers the list as the base list's instance.
    static void setInstance(TZUBOrderList* list);

    // The logged-in user and the member users (one id a line) whose orders the list keeps.
    void LoadUserTable(const QString& userId, const QString& memberText);

    virtual std::unique_ptr<TzubOrder> createOrder() { return std::make_unique<TzubOrder>(); }
    virtual std::unique_ptr<TexchOrder> createExchOrder() { return std::make_unique<TexchOrder>(); }

    // --- the base list's operations ---
    // Past the last record: nullptr.
    TzubOrder* getOrderByIndex(int index) const override;
    TexchOrder* getExchOrderByIndex(int index) const override;
    TzubTrade* getTradeByIndex(int index) const override;
    TzubTrade* getCMPTradeByIndex(int index) const override;
    void SubscribeMultipleApproveUpdate() override;
    void RefreshData(const QStringList& markets) override;
    void recoverFromDB() override;
    // Starts the live data of a server instance (its id): the users' order lists on its
    // "ORDDDS" manager, then the exchanges of the session's own instance.
    void subscribeUpdate(const QString& instanceId) override;
    void reloadExchTradeFromDB() override;
    void reloadZubOrder(int ignored) override;

    // Frees every record (the waiting ones too) and the forwarded copies.
    void clearOrders();

    // --- loading ---
    virtual void reloadExchOrder(std::unique_ptr<TexchOrder> exchOrder);
    virtual void reloadTrade(std::unique_ptr<TzubTrade> trade);
    virtual void reloadOrder(std::unique_ptr<TzubOrder> order);
    virtual TzubOrder* loadOrder(std::unique_ptr<TzubOrder> order);
    virtual void loadExchOrder(std::unique_ptr<TexchOrder> exchOrder);
    virtual void loadTrade(std::unique_ptr<TzubTrade> trade);

    // --- subscriptions ---
    virtual void SubscribeZUBOrder(const QString& instanceId);
    virtual void SubscribeEXCHOrderByExchange(const QString& exchange);
    virtual void SubscribeZUBTradeByExchange(const QString& exchange);
    virtual void SubscribeExchangeOrderTrade();
    virtual void SubscribeCompanyTradeByExchange(const QString& exchange);
    virtual void OnExchangeListReceived(void* groupList);
    virtual void OnZUBOrderReceived(void* item);
    virtual void ProcessZUBOrderReceived(std::unique_ptr<TzubOrder> order);
    virtual void OnEXCHOrderReceived(void* item);
    virtual void OnZUBTradeReceived(void* item);

    // --- merging: the record that stays in the list ---
    TzubOrder* AddOrder(std::unique_ptr<TzubOrder> order);
    virtual TexchOrder* AddExchOrder(std::unique_ptr<TexchOrder> exchOrder);
    virtual TzubTrade* AddTrade(std::unique_ptr<TzubTrade> trade);
    using TZUBOrderBaseList::DeleteExchOrder;
    // Moves an exchange order that names its former order (extra attribute fOrd) to the order
    // of its own order number; the former order keeps zero-quantity copies of its trades.
    void DeleteExchOrder(TexchOrder* exchOrder);
    void ExecTimeUpdate(TzubTrade* trade);
    void ExecTimeUpdate4lv(TzubTrade* trade);
    void ProcessCompanyTrade(std::unique_ptr<TzubTrade> trade);

    // --- ownership ---
    virtual bool isMyUser(const QString& userId) const;
    virtual bool isMyAccount(const QString& accountId) const;
    virtual bool isBookTrade(const TzubTrade* trade) const;
    virtual bool isMyTrade(const TzubTrade* trade) const;
    virtual bool isMySuborder(const TexchOrder* exchOrder) const;
    virtual void OnApproveOrderReceived(void* item);

    // --- refresh ---
    virtual void RefreshBODReload(const QStringList& markets);
    virtual void ClearOrdersByMarket(const QStringList& markets);
    virtual void DispatchRefreshBODOrder();
    virtual void HandleReloadOrder(std::unique_ptr<TzubOrder> order);
    virtual void HandleReloadExchOrder(std::unique_ptr<TexchOrder> exchOrder);
    virtual void HandleReloadTrade(std::unique_ptr<TzubTrade> trade);
    virtual void HandleQueryOrder(const TAttrObject* row);
    virtual void HandleQueryExchOrder(const TAttrObject* row);
    virtual void HandleQueryTrade(const TAttrObject* row, bool recalculate);
    virtual void RecalculateQueueQty();

    // --- order automation ---
    void HandleAutoCrossTrade(TzubOrder* order);
    void HandleAutoBookTrade(TzubTrade* trade);
    bool HighTouchTraderChangedDetect(const TzubOrder& incoming) const;
    bool NeedUpdateParentDetect(const TzubOrder& incoming) const;
    void HighTouchOwnershipDetect(TzubOrder& incoming);

    QString GetRunnerByExchOrderNum(const QString& orderNo) const;
    QString GetRunnerByTradeExchNum(const QString& exchOrderNo) const;

    // The user of an account, empty when the account is unknown (the account model answers).
    static inline std::function<QString(const QString& account)> AccountUserOf;
    // The traders of a trader group (the request-order list answers), as comma text.
    static inline std::function<QString(const QString& group)> TradersOfGroup;
    // The session's user id; the session model by default.
    static QString LoginID();
    // The "ORDDDS" manager of the server instance that serves the session's user.
    static TsubMgr* UserOrderFeedManager() { return userManager(); }

    bool useORDN = false;
    bool approvalSequence = false;

protected:
    // The manager of an instance's "ORDDDS" socket; nullptr when none was registered.
    static TsubMgr* ordddsManager(const QString& instanceId);
    // The manager of the instance that serves the session's user.
    static TsubMgr* userManager();
    // Registers onRow on the list prefix + user of every user of the table.
    void subscribeUserLists(TsubMgr* manager, const QString& prefix, const QByteArray& procedure,
                            const std::function<void(void*)>& onRow);
    // The market of a record: attribute 20 of its symbol's item, else its own exchange.
    static QString marketOf(const QString& symbol, const QString& exchange);
    // The order the list holds that a freshly built record was merged into (a copy).
    std::unique_ptr<TzubOrder> copyOfOrder(const TzubOrder* order) const;
    // AddOrder with what is listed under the order's number already looked up.
    TzubOrder* addOrder(std::unique_ptr<TzubOrder> order, TzubOrder* held);
    // The trade's execution time on the order it counts for (and on a basket's parent).
    void announceExecTime(TzubTrade* trade, TzubOrder* order);
    void basketExecTime(TzubTrade* trade, TzubOrder* order);

    QSet<QString> m_subscribedExchanges;
    QHash<QString, TzubOrder*> m_queueRecalc;
    std::map<QString, std::unique_ptr<TzubTrade>> m_forwarded;
};
