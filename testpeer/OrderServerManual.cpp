// SEHK manual trades of the desk's broker: the exchange reports them with exchange orders
// that no order owns; a booking order ("BK:<trade>." in 74, 0x60000 in 40) fills at once and
// takes the trade's exchange order, which marks the trade booked; a manual SELL (0xa0000)
// fills as a manual trade of its type; the two legs of a cross trade fill together. Reject
// and modify commands change the reported trade; AE asks for the day's rows by query.

#include "OrderServerSimulator.h"

#include "rtCodePage.h"

#include <QFile>

namespace testpeer {

namespace {

using Record = OrderServerSimulator::Record;

quint32 flagWord(const Record& r, int tag) { return quint32(r.value(tag).toLongLong()); }

QString crossRefOf(const Record& order) {
    for (const QString& item : order.value(487).split(u',', Qt::SkipEmptyParts))
        if (item.startsWith(QLatin1String("CrossRef="), Qt::CaseInsensitive))
            return item.mid(9);
    return {};
}

}  // namespace

QString OrderServerSimulator::reportManualTrade(const Record& fields) {
    const int n = m_next++;
    Record trade;
    trade.insert(0, QStringLiteral("00005"));
    trade.insert(3, QStringLiteral("50"));
    trade.insert(4, QStringLiteral("400"));
    trade.insert(5, QStringLiteral("3"));
    trade.insert(11, QStringLiteral("0"));
    trade.insert(13, QStringLiteral("SEHK"));
    trade.insert(20, QStringLiteral("SEHK"));
    trade.insert(43, QStringLiteral("2"));
    trade.insert(45, QStringLiteral("1234"));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        trade.insert(it.key(), it.value());
    if (trade.value(8).isEmpty())
        trade.insert(8, QStringLiteral("%1").arg(5000 + n));
    if (trade.value(7).isEmpty())
        trade.insert(7, QStringLiteral("M%1").arg(n));
    // The exchange's report tells when the trade was done; one told now is done now, at the
    // market's clock.
    if (trade.value(33).trimmed().isEmpty())
        trade.insert(33, clockText());
    Record exch;
    for (int tag : {0, 3, 4, 5, 11, 13, 20, 43, 45})
        exch.insert(tag, trade.value(tag));
    exch.insert(7, trade.value(7));
    exch.insert(34, trade.value(4));
    m_manualExches.insert(exch.value(7), exch);
    m_manualTrades << trade;
    storeRow("Exch_File", exch);
    storeRow("Trans_File", trade);
    publishRecord(QStringLiteral("SUBORDER_SEHK"), exch, false);
    publishRecord(QStringLiteral("TRADE_SEHK"), trade, false);
    return trade.value(8);
}

bool OrderServerSimulator::loadManualTrades(const QString& file, QString* error) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        reportManualTrade(parsePairs(line));
    }
    return true;
}

void OrderServerSimulator::fillManual(Record& order) {
    const QString orderNo = order.value(6);
    order.insert(5, QStringLiteral("3"));
    order.insert(34, order.value(4));
    const QString exchNo = exchangeNoOf(orderNo);
    Record exch;
    for (int tag : {0, 3, 4, 5, 6, 10, 11, 13, 20, 34, 43, 44})
        exch.insert(tag, order.value(tag));
    exch.insert(7, exchNo);
    m_exchOrders.insert(exchNo, exch);
    Record trade;
    for (int tag : {0, 3, 4, 6, 10, 11, 13, 20, 43, 44, 45, 46, 47, 101})
        if (order.contains(tag))
            trade.insert(tag, order.value(tag));
    // A booking's fill is the client's trade, not another manual trade to book.
    if (order.value(74).startsWith(QLatin1String("BK:")))
        trade.remove(43);
    trade.insert(7, exchNo);
    trade.insert(8, QStringLiteral("T%1").arg(m_next++));
    trade.insert(5, QStringLiteral("3"));
    trade.insert(33, clockText());
    order.insert(1113, trade.value(8));
    m_trades << trade;
    storeRow("Exch_File", exch);
    storeRow("Trans_File", trade);
    publishRecord(QStringLiteral("SUBORDER_") + exch.value(20), exch, false);
    publishRecord(QStringLiteral("TRADE_") + trade.value(20), trade, false);
    publishOrder(orderNo);
    // A booked or crossed trade is the account's own fill: it moves the account's holding and
    // its cash, trading limit and charges as any fill of the account does.
    if (!order.value(10).isEmpty()) {
        movePosition(trade);
        moveAccount(order, order.value(4).toDouble(), order.value(3).toDouble());
    }
}

bool OrderServerSimulator::manualAdd(Record& order) {
    if (order.value(20) != QLatin1String("SEHK"))
        return false;
    const quint32 flags = flagWord(order, 40);
    const bool booking = (flags & 0x60000u) == 0x60000u;
    const bool manual = (flags & 0xa0000u) == 0xa0000u;
    const bool crossSell = (flags & 0x80020u) == 0x80020u;
    // The flag bits alone are not enough: an ordinary order's instruction word may carry
    // them. A booking names its trade, a cross leg its reference, a manual trade its type.
    const QString cross = crossRefOf(order);
    const bool bookingRef = order.value(74).startsWith(QLatin1String("BK:"));
    const bool taken = (!cross.isEmpty() && (booking || crossSell)) || (booking && bookingRef) ||
                       (manual && order.value(43).toInt() != 0);
    if (!taken)
        return false;
    const QString orderNo = order.value(6);
    order.insert(5, QStringLiteral("1"));
    order.insert(34, QStringLiteral("0"));
    m_orders.insert(orderNo, order);
    if (!cross.isEmpty()) {
        // The legs fill together, once both are in.
        if (!m_crossWaiting.contains(cross)) {
            m_crossWaiting.insert(cross, orderNo);
            publishOrder(orderNo);
            return true;
        }
        const QString first = m_crossWaiting.take(cross);
        fillManual(m_orders[first]);
        fillManual(m_orders[orderNo]);
        return true;
    }
    const QString ref = order.value(74);
    if (booking && ref.startsWith(QLatin1String("BK:")) && ref.endsWith(u'.')) {
        const QString tradeNo = ref.mid(3, ref.size() - 4);
        for (Record& t : m_manualTrades)
            if (t.value(8) == tradeNo && t.value(6).isEmpty()) {
                fillBooking(m_orders[orderNo], t);
                return true;
            }
    }
    fillManual(m_orders[orderNo]);
    return true;
}

void OrderServerSimulator::fillBooking(Record& order, Record& trade) {
    // The booking takes the exchange's trade and its exchange order: that trade is the
    // booking's one fill (no second trade of the same shares), the booking user's trade of
    // the account, and now reads booked.
    const QString orderNo = order.value(6);
    Record& exch = m_manualExches[trade.value(7)];
    for (Record* r : {&exch, &trade}) {
        r->insert(6, orderNo);
        r->insert(10, order.value(10));
        r->insert(13, order.value(13));
    }
    trade.insert(33, clockText());
    order.insert(5, QStringLiteral("3"));
    order.insert(34, trade.value(4));
    order.insert(1113, trade.value(8));
    m_trades << trade;
    storeRow("Exch_File", exch);
    storeRow("Trans_File", trade);
    publishRecord(QStringLiteral("SUBORDER_SEHK"), exch, false);
    publishRecord(QStringLiteral("TRADE_SEHK"), trade, false);
    publishOrder(orderNo);
    movePosition(trade);
    moveAccount(order, trade.value(4).toDouble(), trade.value(3).toDouble());
}

bool OrderServerSimulator::manualTradeCommand(const QByteArray& raw) {
    if (!raw.startsWith("direct|"))
        return false;
    const QString line = rt::ansiToString(raw);
    const QString word = line.section(u'|', 2, 2);
    const bool reject = word == QLatin1String("rejecttrade");
    if (!reject && word != QLatin1String("modifytrade"))
        return false;
    const Record pairs = parsePairs(line.section(u'|', 3));
    for (Record& t : m_manualTrades) {
        if (t.value(8) != pairs.value(8))
            continue;
        if (reject) {
            t.insert(5, QStringLiteral("-1"));
        } else {
            for (int tag : {46, 47, 101})
                if (pairs.contains(tag))
                    t.insert(tag, pairs.value(tag));
        }
        t.insert(33, clockText());
        storeRow("Trans_File", t);
        publishRecord(QStringLiteral("TRADE_SEHK"), t, false);
        break;
    }
    return true;
}

bool OrderServerSimulator::manualQuery(const QString& name, QList<Record>& rows) const {
    if (name.compare(QLatin1String("LoadManualSubOrders"), Qt::CaseInsensitive) == 0) {
        rows = m_manualExches.values();
        return true;
    }
    if (name.compare(QLatin1String("LoadManualTrades"), Qt::CaseInsensitive) == 0) {
        rows = m_manualTrades;
        return true;
    }
    return false;
}

void OrderServerSimulator::storeManualRows() const {
    for (const Record& r : m_manualExches)
        storeRow("Exch_File", r);
    for (const Record& r : m_manualTrades)
        storeRow("Trans_File", r);
}

}  // namespace testpeer
