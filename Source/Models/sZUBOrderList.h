#pragma once

#include "zubOrderModel.h"

#include <QHash>
#include <QStringList>

class TSocketInstance;
class TsubMgr;

// The order lists of a supervisor session, which sees far more accounts than it can load at
// once. Rows of accounts the list chose to follow are taken whoever's users they belong to.
class TDBSupervisorOrderList : public TZUBOrderList {
public:
    // The manager key of an instance's order distribution ("<instance>_ORDDDS").
    static QString OrderManagerKey(const QString& instanceId);

protected:
    bool isMyUser(const QString& userId) const override;
    // Runs a base handler on a row this list has already accepted.
    void dispatchAccepted(const std::function<void()>& handler);

private:
    bool m_accepting = false;
};

// One account followed on demand, with the key of the manager that serves it.
class TRecentAccountItem {
public:
    QString AccountID;
    QString ManagerKey;
};

// Loads on demand: the orders of the session's users, and the approval orders, sub-orders and
// trades of only the accounts the user selects. The most recent accounts are kept, up to
// RecentListCount; the oldest one is dropped and its server lists closed.
class TsZUBOrderList : public TDBSupervisorOrderList {
public:
    TsZUBOrderList();
    ~TsZUBOrderList() override;

    // User order lists read from "ORDN_<user>" (true) or "ORD_<user>".
    bool ORDN = true;
    int RecentLimit() const { return m_limit; }
    QStringList RecentAccounts() const { return m_recentOrder; }
    QStringList WaitingAccounts() const { return m_waiting; }
    QStringList KnownExchanges() const { return m_exchanges; }

    // Reloads the recent accounts' records from the local order store.
    void LoadAll();
    // A connection of an instance's order distribution came up.
    void SubscribeAll(TSocketInstance* connection);
    // Makes an account recent and follows it; one already recent is left alone.
    void AddAccount(const QString& account);
    void OnAccountSelected(TObjectRef event);

    void subscribeUpdate(const QString& instanceId) override;
    void recoverFromDB() override { LoadAll(); }
    void OnExchangeListReceived(void* groupList) override;
    void OnSubOrderData(void* row);
    void OnTradeData(void* row);
    void OnOrderData(void* row);

protected:
    void addLoadedOrder(std::unique_ptr<TzubOrder> order);
    void addLoadedExchOrder(std::unique_ptr<TexchOrder> exchOrder);
    void addLoadedTrade(std::unique_ptr<TzubTrade> trade);

private:
    void subscribeUserOrders(TsubMgr* manager);
    void onUserOrder(void* row);
    void dropOldest();
    void loadAccounts(const QStringList& accounts, bool fromStore);
    bool isRecent(const QString& account) const { return m_recent.contains(account); }

    QHash<QString, TRecentAccountItem> m_recent;
    QStringList m_recentOrder;  // oldest first
    QHash<QString, QStringList> m_managerAccounts;
    QStringList m_waiting, m_exchanges, m_exchangeSubscriptions;
    int m_limit = 10;
    TNotifyHandle m_selection;
};

// Follows whole exchanges: the sub-orders and trades of every exchange on every server
// instance, and the approval orders of every account the account model lists.
class TEZUBOrderList : public TDBSupervisorOrderList {
public:
    void SubscribeOrders(TSocketInstance* connection);
    void SubscribeSubOrders(const QString& exchange);
    void SubscribeTrades(const QString& exchange);
    void SubscribeCmpTrades(const QString& exchange);

    void subscribeUpdate(const QString& instanceId) override;
    void SubscribeZUBOrder(const QString& instanceId) override;
    void SubscribeEXCHOrderByExchange(const QString& exchange) override {
        SubscribeSubOrders(exchange);
    }
    void SubscribeZUBTradeByExchange(const QString& exchange) override {
        SubscribeTrades(exchange);
    }
    void SubscribeCompanyTradeByExchange(const QString& exchange) override {
        SubscribeCmpTrades(exchange);
    }
    void OnOrderData(void* row);

private:
    QList<TsubMgr*> instanceManagers() const;
};
