#pragma once

#include <QList>
#include <QString>
#include <QTime>

namespace testpeer {

class TestDatabase;

// The block desk of post-trade allocation: a block account whose orders the dealers fill in
// the market for several clients at once, and the day's fills of those orders as the
// broker's database holds them (customer, order, exchange order and trade rows, with each
// order's operator source and basket), for the allocation views to split and book.
//
// The fixture (demo/pta/block_trades.txt) holds one entry a line; "#" lines and blank lines
// are skipped:
//   account <account> <user> <name ...>
//   trade <trade no> <order no> <symbol> <side 0 buy, 1 sell> <quantity> <price> <hh:mm:ss>
//         <source> <basket>
class AllocationDesk {
public:
    bool load(const QString& path, QString* error = nullptr);
    bool loadText(const QByteArray& text, QString* error = nullptr);
    // Writes the rows, the trades on `day` ("yyyy-MM-dd"); with a market clock, the trades
    // timed later than it fitted under it (fitUnderClock), as the order server's own are.
    void write(TestDatabase& database, const QString& day, const QTime& clock = QTime()) const;

    struct Trade {
        QString tradeNo, orderNo, symbol;
        int side = 0;
        qint64 quantity = 0;
        double price = 0;
        QString time, source, basket;
    };
    QString account, user, name;
    QList<Trade> trades;
};

}  // namespace testpeer
