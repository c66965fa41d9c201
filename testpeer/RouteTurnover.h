#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace testpeer {

// The order server's count of the day's turnover per trading route (its "SCINFO" list): a
// route's opening figures come from a fixture, and every fill on the route's market adds its
// value to the buy or sell turnover and the total, and uses up as much of the route's quota.
class RouteTurnover {
public:
    using Record = QMap<int, QString>;

    // "row SCINFO <pairs>" lines: the routes at the start of the day. Other lines are ignored.
    void loadText(const QByteArray& text);
    int count() const { return int(m_routes.size()); }
    // The route a fill on this market counts on: the one whose attribute 45 names it; -1 none.
    int routeOf(const QString& market) const;
    // Counts a fill of an order (attributes 11 the side, 20 the market) and gives the route's
    // row as pairs for the list, stamped with the time; empty when no route takes the market.
    QByteArray fill(const Record& order, double qty, double price, const QString& time);
    // A route's row as "id|value|" pairs, attribute 0 first.
    QByteArray pairs(int route) const;
    double value(int route, int id) const { return m_routes.value(route).value(id).toDouble(); }

private:
    QList<Record> m_routes;
};

}  // namespace testpeer
