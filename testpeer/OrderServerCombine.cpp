// Combined orders on the simulated order server: the combine id an "add" or "schange" names
// (485/486) is kept among the order's extra attributes, the fills of a combined order's work
// orders count on the combined order, and an ORVO work order that hands a client its share
// fills at once at its price.

#include "OrderServerSimulator.h"

#include "rtStringList.h"

#include <algorithm>

namespace testpeer {

namespace {

using Record = OrderServerSimulator::Record;

// Names refused here leave 485/486 on the order untouched, so other uses of the pair, such as
// "PASS" in orderAction, pass through.
bool isCombineAttribute(const QString& name) {
    return name == QLatin1String("combineKey") || name == QLatin1String("combineRef") ||
           name == QLatin1String("AllocationQty");
}

// An absent name gives a null string, so callers testing isEmpty() treat a missing attribute and
// an empty one alike.
QString extraOf(const Record& r, const QString& name) {
    for (const QString& e : rt::splitCommaText(r.value(487)))
        if (e.startsWith(name + u'='))
            return e.mid(name.size() + 1);
    return QString();
}

}  // namespace

// Keeps at most one entry per name: old entries go and the new one is appended, so setting
// combineKey to C in "combineKey=A,combineRef=B" gives "combineRef=B,combineKey=C".
void OrderServerSimulator::setExtraAttribute(Record& order, const QString& name,
                                             const QString& value) {
    QStringList extra = rt::splitCommaText(order.value(487));
    // The "=" belongs to the prefix, so a name that merely begins another name does not remove
    // that one's entry.
    const QString prefix = name + u'=';
    extra.erase(std::remove_if(extra.begin(), extra.end(),
                               [&](const QString& e) { return e.startsWith(prefix); }),
                extra.end());
    extra.append(prefix + value);
    order.insert(487, rt::joinCommaText(extra));
}

void OrderServerSimulator::applyCombineAttributes(Record& order, const Record& pairs) {
    const QString name = pairs.value(485);
    if (!isCombineAttribute(name))
        return;
    setExtraAttribute(order, name, pairs.value(486).trimmed());
    // Kept in the extra attributes only: 485/486 name one attribute at a time.
    order.remove(485);
    order.remove(486);
}

// Bit 0x10 of word 491 marks a combined order. The word may be stored as a negative decimal, hence
// toLongLong before narrowing: -2147483632 becomes 0x80000010, which has the bit.
bool OrderServerSimulator::holdCombined(const QString& orderNo) {
    if (!m_orders.contains(orderNo) ||
        !(quint32(m_orders.value(orderNo).value(491).toLongLong()) & 0x10u))
        return false;
    publishOrder(orderNo);
    return true;
}

void OrderServerSimulator::fillClientShare(const QString& workNo) {
    if (!m_orders.contains(workNo))
        return;
    Record& work = m_orders[workNo];
    const QString clientNo = work.value(455);
    if (!m_orders.contains(clientNo) || extraOf(m_orders.value(clientNo), "combineRef").isEmpty())
        return;
    fill(work, work.value(4).toDouble(), work.value(3).toDouble());
}

// A combined order itself offers nothing to the market. A work order under one is capped by its
// allocation: quantity 1000, filled 200 and AllocationQty 500 leave min(800, 300) = 300.
double OrderServerSimulator::marketQty(const Record& order) const {
    if (quint32(order.value(491).toLongLong()) & 0x10u)
        return 0;
    double open = order.value(4).toDouble() - order.value(34).toDouble();
    const QString allocated = extraOf(order, "AllocationQty");
    // An unknown parent number yields an empty record whose flags read 0, so no cap applies.
    const Record parent = m_orders.value(order.value(455));
    if (!allocated.isEmpty() && (quint32(parent.value(491).toLongLong()) & 0x10u))
        open = std::min(open, allocated.toDouble() - order.value(34).toDouble());
    return std::max(0.0, open);
}

void OrderServerSimulator::countOnCombined(const Record& work, double qty, double price) {
    const QString parentNo = work.value(455);
    if (parentNo.isEmpty() || !m_orders.contains(parentNo))
        return;
    Record& parent = m_orders[parentNo];
    const bool combined = quint32(parent.value(491).toLongLong()) & 0x10u;
    if (!combined && extraOf(parent, "combineRef").isEmpty())
        return;
    Q_UNUSED(price);
    const double filled = parent.value(34).toDouble() + qty;
    // Fifteen significant digits keep large quantities exact; the default six would turn 1234567
    // into 1.23457e+06.
    parent.insert(34, QString::number(filled, 'g', 15));
    // Only a working parent changes status: 300 filled of 1000 plus 700 gives 3, anything less
    // gives 2. A cancelled parent still counts the fill but stays cancelled.
    const int status = parent.value(5).toInt();
    if (status == 1 || status == 2)
        parent.insert(5, filled >= parent.value(4).toDouble() ? QStringLiteral("3")
                                                              : QStringLiteral("2"));
    parent.insert(33, clockText());
    publishOrder(parentNo);
}

}  // namespace testpeer
