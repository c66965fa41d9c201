#include "RouteTurnover.h"

#include <QStringList>

namespace testpeer {

void RouteTurnover::loadText(const QByteArray& text) {
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("row SCINFO ")))
            continue;
        const QStringList parts = line.mid(11).trimmed().split(u'|');
        Record route;
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            bool ok = false;
            const int id = parts[i].toInt(&ok);
            if (ok)
                route.insert(id, parts[i + 1]);
        }
        if (!route.value(0).trimmed().isEmpty())
            m_routes << route;
    }
}

int RouteTurnover::routeOf(const QString& market) const {
    for (int i = 0; i < m_routes.size(); ++i)
        if (!market.isEmpty() && m_routes[i].value(45).compare(market, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QByteArray RouteTurnover::fill(const Record& order, double qty, double price, const QString& time) {
    const int route = routeOf(order.value(20));
    if (route < 0 || qty <= 0 || price <= 0)
        return {};
    Record& r = m_routes[route];
    const double amount = qty * price;
    const bool buy = order.value(11) != QLatin1String("1");
    const int side = buy ? 3520 : 3521;
    auto add = [&r](int id, double by) { r.insert(id, QString::number(r.value(id).toDouble() + by, 'f', 2)); };
    add(side, amount);
    add(38, amount);
    add(3519, -amount);
    r.insert(33, time);
    return pairs(route);
}

QByteArray RouteTurnover::pairs(int route) const {
    QByteArray out;
    const Record& r = m_routes.value(route);
    for (auto it = r.begin(); it != r.end(); ++it)
        out += QByteArray::number(it.key()) + '|' + it.value().toUtf8() + '|';
    return out;
}

}  // namespace testpeer
