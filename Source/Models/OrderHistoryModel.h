#pragma once

#include "zubOrderModel.h"

#include <QDate>
#include <QHash>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TAttrObject;
class TElHashList;
class TexchOrder;
class TzubOrder;
class TzubTrade;
namespace rt {
class TDatabase;
}

#define CID_REPOTRADEUPDATE "CID_REPOTRADEUPDATE"

// Orders, exchange orders and trades of past trading days. Exchange-order and trade numbers
// start again every day, so this list files them by number and date ("<number>@<date>")
// where the day's list files them by number alone; orders keep their own numbers. One list
// is shared by the order history view and the repo trade view.
class TZUBHistoryList : public TZUBOrderList {
public:
    TZUBHistoryList();
    ~TZUBHistoryList() override;

    static TZUBHistoryList* GetInstance();
    // Shares the list; the history database's alias is registered with its profile section.
    static void SetInstance(TZUBHistoryList* list);

    // Empties the list and loads the orders created from FromDate up to ToDate ("yyyy-mm-dd"
    // texts; a bare ToDate covers that whole day) of the account, or of every account of the
    // member users when it is empty.
    virtual void LoadHistory(const QString& account, const QString& fromDate,
                             const QString& toDate);
    // Adds or updates the repo trades of the last 273 days, then fires CID_REPOTRADEUPDATE.
    virtual void LoadRepoTrades();
    // Every order, exchange order and trade of the member users.
    virtual void LoadAll();

    virtual void ReceiveOrder(std::unique_ptr<TzubOrder> order);
    virtual void ReceiveExchangeOrder(std::unique_ptr<TexchOrder> exchOrder);
    virtual void ReceiveTrade(std::unique_ptr<TzubTrade> trade);
    virtual void ReceiveRepoTrade(std::unique_ptr<TzubTrade> trade);
    // Each takes the record and returns the one the list keeps: the same, or the one held
    // under its key, onto which it was copied.
    virtual TexchOrder* AddExchangeOrder(std::unique_ptr<TexchOrder> exchOrder);
    TzubTrade* AddTrade(std::unique_ptr<TzubTrade> trade) override;
    virtual TzubTrade* AddRepoTrade(std::unique_ptr<TzubTrade> trade);

    // Frees every record but the repo trades.
    void ClearAll();
    // Orders with fills but no average price get it from their trades.
    void FillMissingAveragePrices();

    TexchOrder* FindSubOrder(const QString& key) const;
    TzubTrade* FindTrade(const QString& key) const;
    int ParkedTradeCount() const { return int(m_parkedTrades.size()); }
    // The repo trades by RepoTradeKey; the list owns them.
    TElHashList* RepoTradeList() const { return m_repoIndex.get(); }

    static QString ExchangeOrderKey(const TexchOrder& exchOrder);
    static QString TradeKey(const TzubTrade& trade);
    // The key of the exchange order a trade belongs to.
    static QString TradeExchangeKey(const TzubTrade& trade);
    static QString RepoTradeKey(const TzubTrade& trade);

    // Called after the last row of each reply of the order server.
    std::function<void(TZUBHistoryList* list)> OnHistoryLoaded;

    // The account-to-customer-type map of the managerial report; empty until loaded.
    QHash<QString, QString> CustomerTypes;

    // The one list shared by the order history view and the repo trade view: the first
    // holder makes it with `make` (and installs it with SetInstance), the last release frees
    // it and clears the instance.
    static TZUBHistoryList* AcquireShared(const std::function<std::unique_ptr<TZUBHistoryList>()>& make);
    static void ReleaseShared();

    // Rebuilds CustomerTypes from Customer_Info of the database of that alias ("A", "S" and
    // "G"; accounts of blanks left out). A database failure goes to the caller, the map then
    // empty.
    void LoadCustomerTypes(const QString& databaseName);
    // The orders created from FromDate's day up to the end of ToDate's for the managerial
    // report of that kind (0 to 4), each stamped with its account's customer type. `orders`
    // is emptied (its orders freed) first; a failed query is logged and keeps what was read.
    void QueryManagerialReport(const QString& databaseName, int kind,
                               std::vector<std::unique_ptr<TzubOrder>>& orders,
                               const QDate& fromDate, const QDate& toDate);

protected:
    // The history database; nullptr (logged) when it cannot be opened.
    static rt::TDatabase* historyDatabase();
    // The logged-in user and its member users, from the user profile, before the first load.
    void ensureUsers();
    // The traded amount a trade adds to its order: price x quantity, negative when the
    // trade's side is not the order's.
    static double tradeValue(const TzubTrade& trade, const TzubOrder& order);
    void loadHistoryFromDatabase(const QString& account, const QString& fromDate, QString toDate);

    std::map<QString, std::unique_ptr<TexchOrder>> m_exchOwned;
    std::map<QString, std::unique_ptr<TzubTrade>> m_tradesOwned;
    QMultiHash<QString, TexchOrder*> m_parkedExch;  // by order number
    QHash<QString, TzubTrade*> m_parkedTrades;      // by trade key
    std::map<QString, std::unique_ptr<TzubTrade>> m_repoOwned;
    std::unique_ptr<TElHashList> m_repoIndex;
};

// The history of the order server's custom queries, in AE-Mode for the member users.
class TAEZUBHistoryList : public TZUBHistoryList {
public:
    TAEZUBHistoryList();
    ~TAEZUBHistoryList() override;
    void LoadHistory(const QString& account, const QString& fromDate,
                     const QString& toDate) override;
    void LoadRepoTrades() override {}
    // The member users joined with ","; taken from the list's users at the first load.
    QString UserList;

protected:
    // The user parameter of the requests.
    virtual QString requestUser() const { return UserList; }
    void bindReplies();
    void orderRow(TAttrObject* row, bool last);
    void exchOrderRow(TAttrObject* row, bool last);
    void tradeRow(TAttrObject* row, bool last);
    void rowDone(bool last);
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// i-Mode: the same queries with an empty user, which the server takes as the session's.
class TiZUBHistoryList : public TAEZUBHistoryList {
public:
    TiZUBHistoryList() = default;

protected:
    QString requestUser() const override { return QString(); }
};

// The day reports of the back office: a fixed-width listing ("txt") and CSV ("csv") of the
// orders, the exchange orders or the trades of one day. The lists own their line lists.
class TReportLists {
public:
    TReportLists();
    ~TReportLists();
    QStringList& Text() { return *m_txt; }
    QStringList& Csv() { return *m_csv; }
    // "txt" and "csv", each a QStringList*.
    TElHashList& Lists() { return *m_lists; }

private:
    std::unique_ptr<QStringList> m_txt, m_csv;
    std::unique_ptr<TElHashList> m_lists;
};

// The reports run on the database of the alias given (the day's "zubdata" or the history
// "zubhistory"); a database failure goes to the caller. An empty exchange takes every one.
std::unique_ptr<TReportLists> BuildOrderReport(const QStringList& users, const QString& exchange,
                                               bool allUsers, const QString& databaseName,
                                               const QString& userId, const QDate& reportDate);
std::unique_ptr<TReportLists> BuildExchangeOrderReport(const QStringList& users,
                                                       const QString& exchange, bool allUsers,
                                                       const QString& databaseName,
                                                       const QString& userId,
                                                       const QDate& reportDate);
std::unique_ptr<TReportLists> BuildTradeReport(const QStringList& users, const QString& exchange,
                                               bool allUsers, const QString& databaseName,
                                               const QString& userId, const QDate& reportDate);
// The condition and ordering of a report of kind "order", "exchange" or "trade" (another kind:
// empty), its values appended to `values` in placeholder order; `odbc` picks the server's
// date conversions over SQLite's.
QString BuildReportWhereClause(const QStringList& users, const QString& exchange, bool allUsers,
                               const QString& kind, const QDate& reportDate, bool odbc,
                               QVariantList& values);
// The exchanges of the day's exchange orders (alias "zubdata") as comma text.
void LoadReportExchanges(QString& text);
QString ReportSideLetter(const QString& text);
QString FormatReportQuantity(double value);
QString TradeTypeName(const QString& text);

// Records of the reply rows of LoadHistoryOrders, LoadHistorySubOrders and LoadHistoryTrades.
std::unique_ptr<TzubOrder> HistoryOrderFromRow(const TAttrObject& row);
std::unique_ptr<TexchOrder> HistoryExchOrderFromRow(const TAttrObject& row);
std::unique_ptr<TzubTrade> HistoryTradeFromRow(const TAttrObject& row);
