// The back office of post-trade allocation. The desk's "PTA Book" writes an allocation's
// orders and trades into the booking database (BOI) with status 1, and writes them again with
// status 0 when it unbooks them; the order server never hears either. The back office reads
// that database and books the trades to the client accounts: each becomes the account's fill,
// at the allocation's average price, which moves its holding, cash and trading limit and goes
// out on the trade feed as every fill of the day does, so the desk's figures of the account
// take it in.
#include "OrderServerSimulator.h"

#include "rtClock.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cmath>

namespace testpeer {

namespace {

QString num(double value) {
    return QString::number(value, 'g', 15);
}

// One trade row of the booking database as it stands last (a trade id written again with
// another status is that trade unbooked, or booked once more). Its price is the allocation
// order's average (the one the dealer set in the allocation): every client of the block is
// booked at it, whatever each block trade's own price was.
struct BookedRow {
    QString orderId, account, exchange, symbol, user;
    int side = 0, status = 0;
    double quantity = 0, price = 0;
};

// The trade rows by trade id, in the order they were first written; empty when the file
// holds no booking table (the desk has not booked anything yet).
QList<QPair<QString, BookedRow>> bookedRows(const QString& file) {
    QList<QPair<QString, BookedRow>> rows;
    if (!QFileInfo::exists(file))
        return rows;
    static std::atomic<int> opened{0};
    const QString connection = QStringLiteral("backoffice-%1").arg(++opened);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open() && db.tables().contains(QStringLiteral("TradeBooked"))) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral(
                    "SELECT TradeID, OrderID, Account, Exchange, Symbol, Order_Type, Quantity,"
                    " AvPrice, User_No, Status FROM TradeBooked ORDER BY rowid"))) {
                QHash<QString, qsizetype> at;
                while (q.next()) {
                    BookedRow r;
                    const QString tradeId = q.value(0).toString();
                    r.orderId = q.value(1).toString();
                    r.account = q.value(2).toString();
                    r.exchange = q.value(3).toString();
                    r.symbol = q.value(4).toString();
                    r.side = q.value(5).toInt();
                    r.quantity = q.value(6).toDouble();
                    r.price = q.value(7).toDouble();
                    r.user = q.value(8).toString();
                    r.status = q.value(9).toInt();
                    if (tradeId.isEmpty() || r.account.isEmpty() || r.symbol.isEmpty() ||
                        r.quantity <= 0 || r.price <= 0)
                        continue;
                    if (at.contains(tradeId)) {
                        rows[at.value(tradeId)].second = r;
                    } else {
                        at.insert(tradeId, rows.size());
                        rows.append({tradeId, r});
                    }
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

}  // namespace

QStringList OrderServerSimulator::readBookings(const QString& boiFile) {
    QStringList moved;
    for (const auto& [tradeId, row] : bookedRows(boiFile)) {
        BackOfficeTrade& t = m_backOfficeTrades[tradeId];
        const bool book = row.status == 1;
        if (t.booked == book)
            continue;
        if (book) {
            t.account = row.account;
            t.symbol = row.symbol;
            t.side = row.side == 1 ? 1 : 0;
            t.quantity = row.quantity;
            t.price = row.price;
            t.exchange = row.exchange.isEmpty() ? QStringLiteral("SEHK") : row.exchange;
        }
        // A booking fills the allocation order's booking order; taking it back fills an
        // order of the other side, its own.
        const QString key = row.orderId + (book ? QStringLiteral("|book") : QStringLiteral("|back"));
        QString orderNo = m_backOfficeOrders.value(key);
        if (orderNo.isEmpty() || !m_orders.contains(orderNo)) {
            orderNo = QStringLiteral("O%1").arg(m_next++);
            m_backOfficeOrders.insert(key, orderNo);
            Record order;
            order.insert(0, t.symbol);
            order.insert(3, num(t.price));
            order.insert(4, QStringLiteral("0"));
            order.insert(5, QStringLiteral("1"));
            order.insert(6, orderNo);
            order.insert(10, t.account);
            order.insert(11, QString::number(book ? t.side : 1 - t.side));
            const QString user = row.user.isEmpty() ? ownerOf(t.account, {}) : row.user;
            order.insert(13, user);
            order.insert(20, t.exchange);
            order.insert(25, QStringLiteral("PTA ") + row.orderId);
            order.insert(34, QStringLiteral("0"));
            order.insert(33, clockText());
            m_orders.insert(orderNo, order);
        }
        Record& order = m_orders[orderNo];
        // The order is as large as what the back office has booked (or taken back) on it.
        order.insert(4, num(order.value(4).toDouble() + t.quantity));
        fill(order, t.quantity, t.price);
        // What the fill was charged, its share of the booking order's charges.
        const double charges = m_lastMove.charges;
        if (book) {
            t.charges = charges;
        } else {
            // A trade taken back was never the client's: the charges of the booking and of
            // the fill that took it back are given back, on the trade's currency item.
            const QString currency = order.value(23).isEmpty()
                                         ? (account(t.account).value(23).isEmpty()
                                                ? QStringLiteral("HKD")
                                                : account(t.account).value(23))
                                         : order.value(23);
            moveCash(t.account, currency, t.charges + charges);
            t.charges = 0;
        }
        t.orderNo = orderNo;
        t.booked = book;
        if (!moved.contains(orderNo))
            moved << orderNo;
    }
    return moved;
}

void OrderServerSimulator::watchBookings(const QString& boiFile, int ms) {
    if (!m_backOfficeTimer)
        m_backOfficeTimer = std::make_unique<rt::ClockTimer>();
    m_backOfficeTimer->OnTimer = [this, boiFile] { readBookings(boiFile); };
    m_backOfficeTimer->setInterval(ms);
    m_backOfficeTimer->start();
}

namespace {

QString amountText(double value) {
    return QString::number(value, 'f', 2);
}

// The day a trade settles: a stock two weekdays after the trade, a contract the next weekday.
QDate settlementDay(QDate day, int weekdays) {
    while (weekdays > 0) {
        day = day.addDays(1);
        if (day.dayOfWeek() < 6)
            --weekdays;
    }
    return day;
}

}  // namespace

void OrderServerSimulator::recordBackOfficeTrade(const Record& order, double qty, double price,
                                                 const AccountMove& move) {
    const QString accountId = order.value(10);
    if (accountId.isEmpty())
        return;
    const Instrument contract = instrument(order);
    const QString market = feeMarket(order);
    const double value = qty * price * contract.contractSize;
    // What the fill was charged: its share of its order's charges.
    const double commission = move.commission, charges = move.charges;
    const bool buy = order.value(11) != QLatin1String("1");
    const QDate today = rt::Clock::now().date();
    QString currency = order.value(23);
    if (currency.isEmpty())
        currency = account(accountId).value(23).isEmpty() ? QStringLiteral("HKD") : account(accountId).value(23);
    Record r;
    r.insert(10, accountId);
    r.insert(11, buy ? QStringLiteral("0") : QStringLiteral("1"));
    r.insert(134, today.toString(QStringLiteral("yyyy/MM/dd")));
    r.insert(3005, settlementDay(today, contract.productType == 1 ? 2 : 1).toString(QStringLiteral("yyyy/MM/dd")));
    r.insert(20, market);
    r.insert(23, currency);
    r.insert(0, order.value(0));
    r.insert(4, num(qty));
    r.insert(3, num(price));
    r.insert(46, amountText(contract.productType == 2 ? 0 : value));
    r.insert(402, amountText(commission));
    r.insert(405, amountText(charges - commission));
    r.insert(406, amountText(move.cash));
    r.insert(25, (buy ? QStringLiteral("Bought ") : QStringLiteral("Sold ")) + order.value(0));
    m_backOfficeDay.append({QStringLiteral("gettrade"), r});
}

void OrderServerSimulator::recordMoneyVoucher(const Record& instruction, double delta) {
    const QString day = rt::Clock::now().date().toString(QStringLiteral("yyyy/MM/dd"));
    Record r;
    r.insert(10, instruction.value(10));
    r.insert(11, delta >= 0 ? QStringLiteral("1") : QStringLiteral("0"));
    r.insert(134, day);
    r.insert(3005, day);
    r.insert(23, instruction.value(23));
    r.insert(46, amountText(std::fabs(delta)));
    r.insert(406, amountText(delta));
    r.insert(25, delta >= 0 ? QStringLiteral("Cash deposit") : QStringLiteral("Cash withdrawal"));
    m_backOfficeDay.append({QStringLiteral("getmoneyvoucher"), r});
}

}  // namespace testpeer
