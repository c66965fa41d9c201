#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class TexchOrder;
class TzubOrder;
class TzubTrade;
class TzubSEHKManuTrade;
namespace rt {
class TDatabase;
class TDataSet;
class TQuery;
}  // namespace rt

// The broker's order tables read straight from the database of alias "zubdata" in DB-Mode:
// orders, exchange orders, trades and order requests, and the new-order procedure. A loader
// hands every record it reads to its callback, which takes ownership; a factory, when given,
// makes the record to fill, so a list can have its own record class.
using TOrderFactory = std::function<std::unique_ptr<TzubOrder>()>;
using TExchOrderFactory = std::function<std::unique_ptr<TexchOrder>()>;
using TOrderCallback = std::function<void(std::unique_ptr<TzubOrder>)>;
using TExchOrderCallback = std::function<void(std::unique_ptr<TexchOrder>)>;
using TTradeCallback = std::function<void(std::unique_ptr<TzubTrade>)>;
using TManuTradeCallback = std::function<void(std::unique_ptr<TzubSEHKManuTrade>)>;

// The database of alias "zubdata"; nullptr when it cannot be opened.
rt::TDatabase* orderDatabase();

// Stores a new order through sp_insert_new_order. A failure is logged and written onto the
// order (remark, status -1, error code -10) rather than raised.
void orderSaveOrder(TzubOrder& order);

// Every order, exchange order (of a listed order) and trade of the day.
void orderLoadOrders(const TOrderFactory& factory, const TOrderCallback& callback);
void orderLoadExchOrders(const TExchOrderFactory& factory, const TExchOrderCallback& callback);
void orderLoadTrades(const TTradeCallback& callback);
// Exchange orders that have a manual trade, and the manual trades.
void orderLoadManuExches(const TExchOrderCallback& callback);
void orderLoadManuTrades(const TManuTradeCallback& callback);

// The records of a set of users (their own, those they run, with OrderUserByAcct also only
// on accounts of those users); `all` reads every row.
void orderLoadUserOrders(bool all, const QStringList& users, const TOrderFactory& factory,
                         const TOrderCallback& callback);
void orderLoadUserExchOrders(bool all, const QStringList& users, const TExchOrderFactory& factory,
                             const TExchOrderCallback& callback);
void orderLoadUserTrades(bool all, const QStringList& users, const TTradeCallback& callback);
void orderLoadUserRequests(bool all, const QStringList& users, const TOrderFactory& factory,
                           const TOrderCallback& callback);

// The stored procedures sp_query_UserAccountOrders, sp_query_SubOrders and sp_query_Trades.
// Their arguments: the users (joined when byList, else the logged-in user), an empty text and
// the set that narrows the rows, which is the set of markets (exchanges) the caller reloads.
void orderLoadUserAccountOrders(bool byList, const QStringList& users, const QStringList& markets,
                                const TOrderFactory& factory, const TOrderCallback& callback);
void orderLoadUserAccountExchOrders(bool byList, const QStringList& users,
                                    const QStringList& markets, const TExchOrderFactory& factory,
                                    const TExchOrderCallback& callback);
void orderLoadUserAccountTrades(bool byList, const QStringList& users, const QStringList& markets,
                                const TTradeCallback& callback);

// The records of listed accounts; an empty account reads nothing.
void orderLoadAccountOrders(const QStringList& accounts, const TOrderFactory& factory,
                            const TOrderCallback& callback);
void orderLoadAccountExchOrders(const QStringList& accounts, const TExchOrderFactory& factory,
                                const TExchOrderCallback& callback);
void orderLoadAccountTrades(const QStringList& accounts, const TTradeCallback& callback);

// The entries as a comma-separated list of SQL string literals (quotes doubled); an empty
// list gives one empty literal, which matches nothing.
void FormatStringListAsQuotedString(const QStringList& list, QString& text);
// Splits such a list back into its values.
QStringList ParseQuotedStringList(const QString& text);
// Whether the result set has a column of that name.
bool FindFieldByName(const rt::TDataSet& query, const QString& name);

// The row readers of the three record kinds, for loaders of other databases with the same
// tables (the history database): the columns a row has go into the record.
void orderReadOrderRow(const rt::TDataSet& row, TzubOrder& order);
void orderReadExchOrderRow(const rt::TDataSet& row, TexchOrder& exchOrder);
void orderReadTradeRow(const rt::TDataSet& row, TzubTrade& trade);
// Placeholders ":<prefix>0,:<prefix>1,..." for the values, appended to `bound`; an empty list
// gives one placeholder bound to an empty text, which matches nothing.
QString orderBindList(const QString& prefix, const QStringList& values, QVariantList& bound);
// Binds the values to the query's parameters in order.
void orderBindValues(rt::TQuery& query, const QVariantList& values);
// Runs a statement with its values bound on the database and hands each row to the reader.
void orderEachRow(rt::TDatabase* database, const QString& sql, const QVariantList& values,
                  const std::function<void(rt::TDataSet&)>& read);

// "HH:nn:ss" of a date-time column ("yyyy-mm-dd hh:nn:ss" or a bare time); empty when the
// text is no time.
QString orderColumnTime(const QString& text);
