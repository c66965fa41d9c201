#pragma once

#include "zubOrderModel.h"

#include <QSet>

#include <memory>
#include <vector>

class orderITS;
class TsubItem;

// What the order lists of the internet and AE clients share: records arrive from the
// order-server client (built from its ORD, ORDA, SUBORDER and TRADE lines) and as rows of
// the lists it opens; the EXCHANGE list names the exchanges whose items are opened.
class TOrderServerOrderList : public TZUBOrderList {
public:
    TOrderServerOrderList();

    virtual void SubscribeAll() = 0;
    // The order-server client calls it once its data is ready (the member list answered).
    void subscribeUpdate(const QString&) override { SubscribeAll(); }
    virtual void InitialLoad() = 0;
    void SubscribeExchanges();
    virtual void OnExchangeList(void* row) = 0;
    void SubscribeExchange(const QString& exchange);

    void OnOrderData(std::unique_ptr<TzubOrder> order);
    void OnOrderRowData(void* row);
    // Gives an own record's account the spelling the account model holds (i-Mode).
    virtual void ownSpelling(QString&) const {}
    // Whether an order of the account is the session's to file (an internet client's are
    // those of its own accounts only).
    virtual bool filesOrderOf(const QString&) const { return true; }
    // An order without a user (tag 13) is the logged-in user's.
    static void ownUser(TzubOrder& order);
    virtual void OnSubOrderData(std::unique_ptr<TexchOrder> exchOrder) = 0;
    virtual void OnTradeData(std::unique_ptr<TzubTrade> trade) = 0;
    void OnSubOrderRowData(void* row);
    void OnTradeRowData(void* row);
    // Rows of the order, sub-order and trade queries.
    void OnOrderRow(const TAttrObject* row);
    void OnSubOrderRow(const TAttrObject* row);
    void OnTradeRow(const TAttrObject* row);
    // The refresh of a set of exchanges asks the order server for their records again.
    void RefreshBODReload(const QStringList& markets) override { LoadExchangeData(markets); }
    virtual void LoadExchangeData(const QStringList& exchanges) = 0;

    // Frees every record, those only announced as well.
    void ClearAll();
    // Records announced to the listeners without being kept in the list (other users'
    // manual trades and sub-orders, foreign trades): they live here until ClearAll, so a
    // listener that kept the pointer never holds freed memory.
    int AnnouncedCount() const { return int(m_announcedExch.size() + m_announcedTrades.size()); }

    bool Loading = false;
    bool Loaded = false;

protected:
    // Binds the query rows to the row readers, just before a reload is asked.
    void bindReloadRows();
    TexchOrder* announce(std::unique_ptr<TexchOrder> exchOrder);
    TzubTrade* announce(std::unique_ptr<TzubTrade> trade);
    static bool manualTradeRight();
    orderITS* m_its = nullptr;

private:
    std::vector<std::unique_ptr<TexchOrder>> m_announcedExch;
    std::vector<std::unique_ptr<TzubTrade>> m_announcedTrades;
};

// The internet client's order list: its own account, or a master user's sub-accounts.
class TiZUBOrderList : public TOrderServerOrderList {
public:
    TiZUBOrderList();

    void SubscribeAll() override;
    void InitialLoad() override;
    void OnExchangeList(void* row) override;
    void OnSubOrderData(std::unique_ptr<TexchOrder> exchOrder) override;
    void OnTradeData(std::unique_ptr<TzubTrade> trade) override;
    bool isMyAccount(const QString& accountId) const override;
    bool filesOrderOf(const QString& accountId) const override;
    void OnSubAccountsLoaded();
    void LoadExchangeData(const QStringList& exchanges) override;

    // Quoted ids of sub-accounts whose sub-orders and trades wait for the EXCHANGE list.
    QString PendingAccounts;

    void ownSpelling(QString& accountId) const override;

private:
    // Tells the log once per account that its records were not this session's.
    void foreignRecord(const QString& kind, const QString& accountId);
    QSet<QString> m_foreignAccounts;
};

// The account executive's order list: the orders of its own user and of its member users.
class TAEZUBOrderList : public TOrderServerOrderList {
public:
    TAEZUBOrderList();

    void SubscribeAll() override;
    void InitialLoad() override;
    void SubscribeOrders();
    void OnExchangeList(void* row) override;
    void OnSubOrderData(std::unique_ptr<TexchOrder> exchOrder) override;
    void OnTradeData(std::unique_ptr<TzubTrade> trade) override;
    void LoadExchangeData(const QStringList& exchanges) override;
    QStringList MemberUsers() const;

private:
    void firstDataHook();
};
