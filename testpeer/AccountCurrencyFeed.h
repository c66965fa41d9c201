#pragma once

#include "OrderServerSimulator.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace testpeer {

class MdsSimulator;
class TestDatabase;

// The desk follows each account's currency items (ACCT_<account>_<currency>) on the
// account-data server, while fills and settlements move them on the order server. The feed
// starts both servers' items from the desk database's currency rows and carries every move
// the order server publishes to the account-data server's subscribers, so a currency row the
// desk shows moves with the account's fills instead of staying at the database's figure.
class AccountCurrencyFeed {
public:
    // Carries the order server's currency items from now on.
    AccountCurrencyFeed(OrderServerSimulator& orders, MdsSimulator& accounts);
    ~AccountCurrencyFeed();
    AccountCurrencyFeed(const AccountCurrencyFeed&) = delete;
    AccountCurrencyFeed& operator=(const AccountCurrencyFeed&) = delete;

    // Starts, on both servers, the item of every currency row of zub_CurrencyBalance that the
    // order server does not hold yet: cash (156) and start-of-day cash (186) as the row holds
    // them, the trading limit (155) and start-of-day limit (185) at its BODLimit. Returns the
    // number of items started.
    int seedFrom(TestDatabase& database);
    // The combined items of the cross-out masters of the database's customer_file (RoleType
    // 10, class F), which the desk follows while it shows a master aggregated: ACCT_M*_<master>
    // on the order server's feeds and ACCT_M*_<master>_<currency> on the account-data server,
    // each the sum of the master's and its sub-accounts' items, kept up as they move. Returns
    // the number of masters combined.
    int combineMastersFrom(TestDatabase& database);

    // Whether a record published under the name is an account's currency item: the name is
    // "ACCT_" + the record's account (10) + "_" + its currency (23). A CNY twin's own account
    // item (ACCT_A1_CNY of account A1_CNY) is not.
    static bool isCurrencyItem(const QString& name, const OrderServerSimulator::Record& record);

private:
    void carry(const QString& name, const OrderServerSimulator::Record& record);
    void recombine(const QString& master);

    OrderServerSimulator& m_orders;
    MdsSimulator& m_accounts;
    // Every account currency item as it stands, by name.
    QHash<QString, OrderServerSimulator::Record> m_currencies;
    // A combined master's accounts (itself first) and the master of each of them.
    QHash<QString, QStringList> m_members;
    QHash<QString, QString> m_masterOf;
    bool m_combining = false;
};

}  // namespace testpeer
