// Bookings into the outside booking system (exchange ORVO) and the clients' order requests.
// A booking fills at once as an ORVO trade, except a manual booking ("BookType=ManualBook"),
// which waits while the booking system reports completed trades of its own that are not yet
// booked ("BookStatus=0"); the desk names them in the order's reference ("BK.TN") and they
// read booked. Requests to add, change or cancel an order arrive on the users' REQ_ items and
// are answered with "REQupdate|".

#include "OrderServerSimulator.h"

#include "TestDatabase.h"

#include "rtStringList.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace testpeer {

namespace {

using Record = OrderServerSimulator::Record;

// The name must be followed directly by "=", so "BookStatus" does not match an item
// "BookStatusX=1". The first match wins, and a missing item reads the same as one with an empty
// value.
QString extraOf(const QString& commaText, const QString& name) {
    for (const QString& e : rt::splitCommaText(commaText))
        if (e.startsWith(name + u'='))
            return e.mid(name.size() + 1);
    return {};
}

// Old items of that name are dropped first, so the list ends up with one at most, placed last. An
// empty value just removes the item.
QString withExtra(const QString& commaText, const QString& name, const QString& value) {
    QStringList items = rt::splitCommaText(commaText);
    items.removeIf([&](const QString& e) { return e.startsWith(name + u'='); });
    if (!value.isEmpty())
        items << name + u'=' + value;
    return rt::joinCommaText(items);
}

QString bookNum(double value) {
    return QString::number(value, 'g', 15);
}

}  // namespace

// False leaves the order untouched for other handling; true means it has been stored here. The
// flag word may be written as a signed number: "-1073741824" becomes 0xC0000000, which has the
// tested bit set.
bool OrderServerSimulator::orvoAdd(Record& order) {
    if (order.value(20) != QLatin1String("ORVO") ||
        !(quint32(order.value(490).toLongLong()) & 0x40000000u))
        return false;
    const QString orderNo = order.value(6);
    order.insert(34, QStringLiteral("0"));
    order.insert(33, clockText());
    if (extraOf(order.value(487), QStringLiteral("BookType")) != QLatin1String("ManualBook")) {
        m_orders.insert(orderNo, order);
        fillManual(m_orders[orderNo]);
        return true;
    }
    // A manual booking waits; the booking system has done two trades of it already.
    order.insert(5, QStringLiteral("1"));
    m_orders.insert(orderNo, order);
    storeRow("ZUBTrade_File", order);
    publishOrder(orderNo);
    const double qty = order.value(4).toDouble();
    // Whole units go into the first trade and the rest into the second: 5 gives 2 and 3. For 1 the
    // half rounds down to 0 and is raised to 1, which leaves nothing over and so reports a single
    // trade.
    const double first = std::max(1.0, std::floor(qty / 2));
    reportOrvoTrade({{0, order.value(0)},
                     {3, order.value(3)},
                     {4, bookNum(first)},
                     {11, order.value(11)},
                     {10, order.value(10)}});
    if (qty - first > 0)
        reportOrvoTrade({{0, order.value(0)},
                         {3, order.value(3)},
                         {4, bookNum(qty - first)},
                         {11, order.value(11)},
                         {10, order.value(10)}});
    return true;
}

// Returns the trade number from tag 8, the one an order's "BK.TN" list has to name for
// orvoBookingChanged to find the trade.
QString OrderServerSimulator::reportOrvoTrade(const Record& fields) {
    const int n = m_next++;
    Record trade;
    trade.insert(0, QStringLiteral("00005"));
    trade.insert(3, QStringLiteral("50"));
    trade.insert(4, QStringLiteral("100"));
    trade.insert(5, QStringLiteral("3"));
    trade.insert(11, QStringLiteral("0"));
    trade.insert(13, QStringLiteral("ORVO"));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        trade.insert(it.key(), it.value());
    // Set after the caller's fields are copied, so exchange, numbers and time cannot be overridden
    // by them, while the defaults above can.
    trade.insert(20, QStringLiteral("ORVO"));
    trade.insert(8, QStringLiteral("OV%1").arg(n));
    trade.insert(7, QStringLiteral("OVX%1").arg(n));
    trade.insert(33, clockText());
    const QString account = trade.value(10);
    // The account travels as "ExAcct" inside tag 457 and not as tag 10, so it has to be read
    // before the tag is removed.
    trade.remove(10);
    trade.insert(457, rt::joinCommaText({QStringLiteral("BookStatus=0"),
                                         QStringLiteral("ExOrderNo=X%1").arg(n),
                                         QStringLiteral("ExAcct=") + account,
                                         QStringLiteral("BasketID=B%1").arg(n % 3 + 1)}));
    m_trades << trade;
    storeRow("Trans_File", trade);
    publishRecord(QStringLiteral("TRADE_ORVO"), trade, false);
    return trade.value(8);
}

// Works on the record it is given: the trades it marks are stored and published here, the order
// itself is not. An order that names no trades is left as it was.
void OrderServerSimulator::orvoBookingChanged(Record& order) {
    rt::TStringList ref;
    ref.SetCommaText(order.value(74));
    const QStringList booked =
        ref.Values(QStringLiteral("BK.TN")).split(u';', Qt::SkipEmptyParts);
    if (booked.isEmpty())
        return;
    double filled = 0;
    for (Record& t : m_trades) {
        if (!booked.contains(t.value(8)) || t.value(20) != QLatin1String("ORVO"))
            continue;
        // Added before the check for trades already booked, so a repeated call arrives at the full
        // total. With trades of 2 and 3 on an order of 5, naming the first gives 2 and status 2;
        // naming both later gives 5 and status 3.
        filled += t.value(4).toDouble();
        if (extraOf(t.value(457), QStringLiteral("BookStatus")) == QLatin1String("1"))
            continue;
        t.insert(457, withExtra(t.value(457), QStringLiteral("BookStatus"), QStringLiteral("1")));
        t.insert(33, clockText());
        storeRow("Trans_File", t);
        publishRecord(QStringLiteral("TRADE_ORVO"), t, false);
    }
    // The filled quantity is capped at the order's own, and the small tolerance below keeps a
    // rounding error in the sum from leaving a complete order at status 2. If no named trade was
    // found, the quantity becomes 0 and the status stays.
    order.insert(34, bookNum(std::min(filled, order.value(4).toDouble())));
    if (filled + 1e-9 >= order.value(4).toDouble())
        order.insert(5, QStringLiteral("3"));
    else if (filled > 0)
        order.insert(5, QStringLiteral("2"));
}

// --- requests ---

QString OrderServerSimulator::raiseRequest(const Record& fields) {
    Record r = fields;
    if (r.value(530).isEmpty())
        r.insert(530, QStringLiteral("RQ%1").arg(m_next++));
    // Written back as a signed 32-bit number, so a set top bit gives negative text: "2147483648"
    // becomes "-2147482624". Readers must go through toLongLong and quint32 to get the same bits
    // back. An empty field gives "1024".
    r.insert(489, QString::number(qint32(quint32(r.value(489).toLongLong()) | 0x400u)));
    if (r.value(501).isEmpty())
        r.insert(501, clockText());
    r.insert(33, clockText());
    // A change or cancel is about an order: it carries the order's fields where it names none.
    if (m_orders.contains(r.value(6))) {
        const Record& o = m_orders.value(r.value(6));
        for (int tag : {0, 10, 11, 20})
            if (!r.contains(tag))
                r.insert(tag, o.value(tag));
    }
    m_requests.insert(r.value(530), r);
    storeRequest(r);
    const QString item = QStringLiteral("REQ_") + r.value(13);
    // The item holds just the user's latest request, while m_requests keeps them by number.
    m_items.insert(item, r);
    publishRecord(item, r, false);
    return r.value(530);
}

// Fails only when the file cannot be opened. Trimming also removes the carriage return of Windows
// line ends; blank lines and lines starting with "#" are skipped.
bool OrderServerSimulator::loadRequests(const QString& file, QString* error) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            raiseRequest(parsePairs(line));
    }
    return true;
}

void OrderServerSimulator::answerRequest(const Record& image) {
    const QString number = image.value(530);
    if (!m_requests.contains(number))
        return;
    Record& r = m_requests[number];
    // Read before the loop, since the answer may bring its own tag 13. The new order's owner and
    // the REQ_ item both depend on who raised the request.
    const QString originalUser = r.value(13);
    for (int tag : {489, 487, 463, 13, 25})
        if (image.contains(tag))
            r.insert(tag, image.value(tag));
    const quint32 flags = quint32(r.value(489).toLongLong());
    // An accepted add request becomes an order that waits for its trader.
    if (r.value(187).compare(QLatin1String("add"), Qt::CaseInsensitive) == 0 && (flags & 0x800u) &&
        r.value(6).isEmpty()) {
        const QString orderNo = QStringLiteral("O%1").arg(m_next++);
        Record o;
        for (int tag : {0, 3, 4, 10, 11, 20})
            o.insert(tag, r.value(tag));
        o.insert(6, orderNo);
        o.insert(13, originalUser);
        o.insert(5, QStringLiteral("1"));
        o.insert(34, QStringLiteral("0"));
        o.insert(33, clockText());
        o.insert(501, clockText());
        m_orders.insert(orderNo, o);
        storeRow("ZUBTrade_File", o);
        publishOrder(orderNo);
        // The order number closes the request: tag 6 is no longer empty, so a second accepting
        // answer does not create another order.
        r.insert(6, orderNo);
    }
    r.insert(33, clockText());
    storeRequest(r);
    const QString item = QStringLiteral("REQ_") + originalUser;
    m_items.insert(item, r);
    publishRecord(item, r, false);
}

void OrderServerSimulator::storeRequest(const Record& r) const {
    if (m_database)
        writeRequest(*m_database, r);
}

void OrderServerSimulator::writeRequests(TestDatabase& database) const {
    for (const Record& r : m_requests)
        writeRequest(database, r);
}

void OrderServerSimulator::writeRequest(TestDatabase& database, const Record& r) const {
    // Deleting first keeps one row per request number, however often the request is stored.
    database.exec(QStringLiteral("DELETE FROM zubREQ WHERE req_No=:n"), {r.value(530)});
    const QString stamp = dayStamp() + r.value(33);
    // The values stand in the order of the column list, so a new column needs its value at the
    // same place. Side "1" is written as S and anything else as B; an empty quantity or price
    // becomes 0.
    database.exec(
        QStringLiteral("INSERT INTO zubREQ (req_No, Order_No, Account, Order_Type, Symbol,"
                       " Quantity, Limit_Price, User_No, command, lastuser, DateTime_Modified,"
                       " DateTime_Created, instruction1, Exchange, Message, reference)"
                       " VALUES (:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k,:l,:m,:n,:o,:p)"),
        {r.value(530), r.value(6), r.value(10), r.value(11) == QLatin1String("1") ? "S" : "B",
         r.value(0), r.value(4).toDouble(), r.value(3).toDouble(), r.value(13), r.value(187),
         r.value(463), stamp, dayStamp() + r.value(501),
         r.value(489).toLongLong(), r.value(20), r.value(25), r.value(74)});
}

}  // namespace testpeer
