#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One row of the customer trade register as the order database's procedure returns it.
struct TTradeRegisterReportRecord {
    QString Currency, Account, AccountName, Symbol, SymbolName, TradeNo;
    int Side = 0;  // 0 buy, 1 sell
    double ExePrice = 0, ExeQty = 0;
    QString User, Exchange, Source, StatusText;
    double OrderPrice = 0, OrderQty = 0;
    QString ExeTime, InputTime, OrderNo, ExchangeNo;
    // What one unit of quantity is worth per point of price: 1 for shares, a contract's size
    // for a future or an option (0 while not known).
    double Size = 1;
    // exe price x exe qty x contract size: a future's trade is worth its contracts' value, not
    // its price level; NaN while the size is not known, so no total passes for complete.
    double Value() const;
};

// The register's lines: trades grouped by currency and account (the rows come ordered so,
// buys before sells), buy and sell subtotals per group and the overall totals in the base
// currency. Every cell is quoted with its inner quotes doubled, so no text of the database
// can split a cell.
namespace TradeRegister {

QStringList WriteTitle(const QString& user, const QString& asOf);
QString DetailLine(const TTradeRegisterReportRecord& row);
QString TotalLine(const QString& label, double value);
// The rate of a currency to the base currency, and whether one is known.
using TRateOf = std::function<bool(const QString& currency, double& rate)>;
QStringList WriteBody(const QList<TTradeRegisterReportRecord>& rows, const QString& baseCurrency,
                      const TRateOf& rateOf);
// "####.00": no thousands separator, no leading zero (0 gives ".00"); a figure that cannot be
// told (NaN) is left empty.
QString TotalText(double value);

}  // namespace TradeRegister
