#include "OrderServerSimulator.h"

namespace testpeer {

namespace {

// A comma list of ids, each bare or in single quotes, as the client writes them.
QStringList idList(const QString& text) {
    QStringList ids;
    for (QString id : text.split(u',', Qt::SkipEmptyParts)) {
        id = id.trimmed();
        if (id.size() >= 2 && id.startsWith(u'\'') && id.endsWith(u'\''))
            id = id.mid(1, id.size() - 2);
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

}  // namespace

QList<OrderServerSimulator::Record> OrderServerSimulator::tradesAsTheyStand() const {
    // A trade number the day sent again (a correction, a cancel) answers a query once, as it
    // last stands, where its last record stands in the day.
    QHash<QString, int> last;
    for (int i = 0; i < m_trades.size(); ++i)
        last.insert(m_trades.at(i).value(8), i);
    QList<Record> standing;
    for (int i = 0; i < m_trades.size(); ++i)
        if (last.value(m_trades.at(i).value(8)) == i)
            standing << m_trades.at(i);
    return standing;
}

QStringList OrderServerSimulator::usersSessionSees(int clientId) const {
    const QString own = m_itsUsers.value(clientId);
    QStringList allowed{own};
    if (!internetClients)
        for (const QueryRow& q : m_queries)
            if (q.name == QLatin1String("LoadUserMembers") &&
                q.attrs.value(13).compare(own, Qt::CaseInsensitive) == 0)
                allowed << q.attrs.value(201).split(u',', Qt::SkipEmptyParts);
    return allowed;
}

bool OrderServerSimulator::dayRecordsQuery(int clientId, const QString& name, const Record& request,
                                           QList<Record>& rows) const {
    const auto is = [&](const char* query) {
        return name.compare(QLatin1String(query), Qt::CaseInsensitive) == 0;
    };
    const bool byUser = is("LoadUserSubOrders") || is("LoadUserTrades");
    const bool byAccount = is("LoadAccountSubOrders") || is("LoadAccountTrades");
    if (!byUser && !byAccount)
        return false;
    const bool exchOrders = is("LoadUserSubOrders") || is("LoadAccountSubOrders");
    const QString item = exchOrders ? QStringLiteral("SUBORDER_") : QStringLiteral("TRADE_");
    // Asked users outside the session's own and its members' are not answered for.
    QStringList users;
    if (byUser) {
        const QStringList allowed = usersSessionSees(clientId);
        for (const QString& user : idList(request.value(200)))
            if (allowed.contains(user, Qt::CaseInsensitive))
                users << user;
    }
    const QStringList accounts = byAccount ? idList(request.value(10)) : QStringList();
    // A record is a user's when the user placed it or runs its order.
    const auto usersRecord = [&](const Record& r) {
        const Record order = m_orders.value(r.value(6));
        for (const QString& who : {r.value(13), r.value(418), order.value(13), order.value(418)})
            if (!who.isEmpty() && users.contains(who, Qt::CaseInsensitive))
                return true;
        return false;
    };
    const QList<Record> records = exchOrders ? m_exchOrders.values() : tradesAsTheyStand();
    for (const Record& r : records)
        if ((byUser ? usersRecord(r)
                    : accounts.contains(r.value(10).trimmed(), Qt::CaseInsensitive)) &&
            sessionSees(m_its, clientId, item + r.value(20), r))
            rows << r;
    return true;
}

}  // namespace testpeer
