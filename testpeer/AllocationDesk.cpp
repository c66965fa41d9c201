/*
 * Turns fixture text into one account and its trades, then writes them as linked customer, order,
 * exchange order and trade rows. Loading has to come before writing, which only reads what the
 * parser left in the members. Loads add up: a further one appends its trades, while its account
 * line replaces the account. Writing deletes each row by its key before inserting it, so a repeat
 * replaces rows instead of doubling them.
 */
#include "AllocationDesk.h"

#include "DayStamps.h"
#include "TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

namespace testpeer {

bool AllocationDesk::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    return loadText(file.readAll(), error);
}

bool AllocationDesk::loadText(const QByteArray& text, QString* error) {
    int lineNo = 0;
    for (const QString& raw : QString::fromUtf8(text).split(u'\n')) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // Entries parsed before the bad line stay in the members; the caller learns of the failure
        // from the return value, and from the text if it passed a pointer.
        const auto fail = [&] {
            if (error)
                *error = QStringLiteral("block trades, line %1: %2").arg(lineNo).arg(line);
            return false;
        };
        if (words[0] == QLatin1String("account") && words.size() >= 4) {
            account = words[1];
            user = words[2];
            // The name is whatever follows the user, rejoined with single blanks, so runs of
            // blanks inside it collapse.
            name = words.mid(3).join(u' ');
        } else if (words[0] == QLatin1String("trade") && words.size() == 10) {
            Trade t;
            bool ok = true, okQty = true, okPrice = true;
            t.tradeNo = words[1];
            t.orderNo = words[2];
            t.symbol = words[3];
            t.side = words[4].toInt(&ok);
            t.quantity = words[5].toLongLong(&okQty);
            t.price = words[6].toDouble(&okPrice);
            t.time = words[7];
            t.source = words[8];
            t.basket = words[9];
            // The time is checked here because write() parses the same text again and formats the
            // result into the row stamps.
            if (!ok || !okQty || !okPrice ||
                !QTime::fromString(t.time, QStringLiteral("HH:mm:ss")).isValid())
                return fail();
            trades << t;
        } else {
            return fail();
        }
    }
    return true;
}

void AllocationDesk::write(TestDatabase& database, const QString& day, const QTime& clock) const {
    if (account.isEmpty())
        return;
    // One entry per trade in the same order, since the rows below pick their time by the trade's
    // index. Fitting keeps length and order: 10:00, 14:00 and 15:00 under a 12:00 clock become
    // 10:00:00, 10:00:02 and 12:00:00.
    QList<QTime> times;
    for (const Trade& t : trades)
        times << QTime::fromString(t.time, QStringLiteral("HH:mm:ss"));
    if (clock.isValid())
        times = fitUnderClock(times, clock);
    database.exec(QStringLiteral("DELETE FROM Customer_File WHERE Account=:a"), {account});
    database.addCustomer(account, user,
                         {{QStringLiteral("Account_Name"), name},
                          {QStringLiteral("First_Name"), name},
                          {QStringLiteral("RoleType"), 0}});
    for (qsizetype i = 0; i < trades.size(); ++i) {
        const Trade& t = trades.at(i);
        const QString stamp = day + u' ' + times.at(i).toString(QStringLiteral("HH:mm:ss"));
        // Derived from the order number, so the trades of one order share one exchange order, and
        // the trade row points to it.
        const QString exchNo = QStringLiteral("E") + t.orderNo;
        database.exec(QStringLiteral("DELETE FROM ZUBTrade_File WHERE Order_No=:n"), {t.orderNo});
        // An order filled by several trades is one order of their whole quantity.
        qint64 orderQty = 0;
        // Trades of 300 and 200 on one order give 500 on either pass. The second pass replaces the
        // order row, which ends with the last trade's price, side and stamp.
        for (const Trade& other : trades)
            if (other.orderNo == t.orderNo)
                orderQty += other.quantity;
        // Quantity and Fill take the same sum, so the order stands as completely filled.
        database.exec(
            QStringLiteral("INSERT INTO ZUBTrade_File (Order_No, Account, Order_Type, Symbol,"
                           " Quantity, Limit_Price, User_No, Status, Fill, Exchange, operatorflag,"
                           " BasketID, DateTime_Created, DateTime_Modified) VALUES (:a,:b,:c,:d,"
                           ":e,:f,:g,'Comp',:h,'SEHK',:i,:j,:k,:k)"),
            {t.orderNo, account, QString::number(t.side), t.symbol, orderQty, t.price, user,
             orderQty, t.source, t.basket, stamp});
        database.exec(QStringLiteral("DELETE FROM Exch_File WHERE Exch_No=:n"), {exchNo});
        database.exec(
            QStringLiteral("INSERT INTO Exch_File (Exch_No, Order_No, Account, Symbol, Quantity,"
                           " Price, user_no, Exchange, Status, DateTime_Created,"
                           " DateTime_Modified) VALUES (:a,:b,:c,:d,:e,:f,:g,'SEHK','Comp',:h,:h)"),
            {exchNo, t.orderNo, account, t.symbol, orderQty, t.price, user, stamp});
        // Keyed by trade number, unlike the two rows above, so each fill keeps its own row and its
        // own quantity.
        database.exec(QStringLiteral("DELETE FROM Trans_File WHERE Tran_No=:n"), {t.tradeNo});
        database.exec(QStringLiteral(
                          "INSERT INTO Trans_File (Tran_No, Exch_No, Account, Symbol, Quantity,"
                          " Trans_Price, user_no, Order_Type, Status, Trade_Type, exchange,"
                          " DateTime_Created) VALUES (:a,:b,:c,:d,:e,:f,:g,:h,'Comp',0,'SEHK',:i)"),
                      {t.tradeNo, exchNo, account, t.symbol, t.quantity, t.price, user,
                       QString::number(t.side), stamp});
    }
}

}  // namespace testpeer
