#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace testpeer {

class TestDatabase;

// The past trading days of the demo: orders, exchange orders and trades of the days before
// `today`, as the order server's history queries answer them (attribute id -> value, date
// and time in 33) and as the history database holds them. Exchange-order and trade numbers
// start again each day, as the exchange's do, so the same numbers appear on many days.
struct HistoryDays {
    using Record = QMap<int, QString>;
    QList<Record> orders, exchOrders, trades;

    // `days` days before `today`, two orders a day (accounts A1 and A2 of user DEMO, as the demo login writes it), one of
    // them filled in two trades, the last day's second fill at 23:59:59.5; one order of a user
    // who is not demo's member; and two repo trades (instruction2 bit 0x800000), one expiring
    // tomorrow by the repo symbols' 30-day term.
    // With a client account, that client (an internet client whose account is its user id)
    // has an order a day of its own as well, filled in one trade, numbered after the rest.
    static HistoryDays make(const QDate& today, int days = 30,
                            const QString& clientAccount = QString());

    // The rows into the broker tables of a database file (ZUBTrade_File, Exch_File,
    // Trans_File) and the customer types of Customer_Info.
    void writeTo(TestDatabase& database) const;
};

}  // namespace testpeer
