#pragma once

#include "OrderServerSimulator.h"

#include <QString>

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

    // Whether a record published under the name is an account's currency item: the name is
    // "ACCT_" + the record's account (10) + "_" + its currency (23). A CNY twin's own account
    // item (ACCT_A1_CNY of account A1_CNY) is not.
    static bool isCurrencyItem(const QString& name, const OrderServerSimulator::Record& record);

private:
    void carry(const QString& name, const OrderServerSimulator::Record& record);

    OrderServerSimulator& m_orders;
    MdsSimulator& m_accounts;
};

}  // namespace testpeer
