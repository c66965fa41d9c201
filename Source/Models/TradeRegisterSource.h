#pragma once

#include "TradeRegisterReport.h"

#include <QDate>
#include <QList>
#include <QString>

// Where the customer trade register's rows come from: the order database's procedure
// sp_getTradeRegister, or a fake in a test. A row's StatusText holds the database's status
// code; names are left for the caller, which knows the accounts and the market data.
class TTradeRegisterSource {
public:
    virtual ~TTradeRegisterSource() = default;
    // The trades of the users (comma text) on the exchange parameter (a code, or "All,"
    // followed by every code) of the day, as the procedure orders them: by currency, account,
    // then side with buys first. A database error goes to the caller.
    virtual QList<TTradeRegisterReportRecord> Query(const QString& databaseAlias, const QString& users,
                                                    const QDate& tradeDate, const QString& exchange) = 0;
};

// The procedure on the database of the alias (TZubDM), every value bound as a parameter. On
// the embedded database the procedure is a query of the order, exchange-order and trade
// tables, registered on first use.
class TDbTradeRegisterSource : public TTradeRegisterSource {
public:
    QList<TTradeRegisterReportRecord> Query(const QString& databaseAlias, const QString& users, const QDate& tradeDate,
                                            const QString& exchange) override;
};
