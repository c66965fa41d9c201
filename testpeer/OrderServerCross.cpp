// The cross-trading device's enquiries: a broker's cross orders and trades, and the three
// cancels of its cross orders (one order, a symbol's, a market's).

#include "OrderServerSimulator.h"

#include "rtCodePage.h"

namespace testpeer {

namespace {

using Record = OrderServerSimulator::Record;

// Statuses 1 and 2 can still be cancelled. An empty or non-numeric tag 5 converts to 0, so such a
// record counts as not live.
bool liveCross(const Record& r) {
    const int status = r.value(5).toInt();
    return status == 1 || status == 2;
}

}  // namespace

// An empty user matches every entry, so the question becomes whether anyone at all is served by
// the broker. A given user is compared without regard to case.
bool OrderServerSimulator::brokerOf(const QString& user, const QString& broker) const {
    for (auto it = m_crossBrokers.constBegin(); it != m_crossBrokers.constEnd(); ++it)
        if ((user.isEmpty() || it.key().compare(user, Qt::CaseInsensitive) == 0) &&
            it.value().contains(broker))
            return true;
    return false;
}

// False means the line is not one of the three words and nothing was done. True means it was dealt
// with, even if it was refused or matched no record. In "direct|SEHK|crosscancel|1234|7|X1" the
// broker is 1234 and the pairs start at "7|X1".
bool OrderServerSimulator::crossCommand(LineServer& server, int clientId, const QByteArray& raw) {
    if (!raw.startsWith("direct|"))
        return false;
    const QString line = rt::ansiToString(raw);
    const QStringList f = line.split(u'|');
    const QString exchange = f.value(1), word = f.value(2), broker = f.value(3);
    if (word != QLatin1String("crossorders") && word != QLatin1String("crosstrades") &&
        word != QLatin1String("crosscancel"))
        return false;
    const Record pairs = parsePairs(line.section(u'|', 4));
    // The session socket knows its user; the order socket's cancels name theirs (13).
    QString user = pairs.value(13);
    // On the session socket the logged-in user replaces whatever tag 13 says, so the line cannot
    // act under another name there.
    if (&server == &m_its && m_itsUsers.contains(clientId))
        user = m_itsUsers.value(clientId);
    // Cross records carry the broker as their user in tag 13: broker 1234 is looked up as "C1234".
    const QString crossUser = QStringLiteral("C") + broker;
    if (broker.isEmpty() || !brokerOf(user, broker)) {
        reply(server, clientId,
              "error|0|39|1002|25|Broker " + rt::stringToAnsi(broker) +
                  " is not served for this user|9|" + rt::stringToAnsi(word) + "|");
        return true;
    }
    if (word == QLatin1String("crossorders")) {
        for (const Record& r : std::as_const(m_crossOrders))
            if (r.value(13) == crossUser && r.value(20) == exchange)
                publishRecord(QStringLiteral("SUBORDER_") + exchange, r, false);
        return true;
    }
    if (word == QLatin1String("crosstrades")) {
        for (const Record& r : std::as_const(m_crossTrades))
            if (r.value(13) == crossUser && r.value(20) == exchange)
                publishRecord(QStringLiteral("TRADE_") + exchange, r, false);
        return true;
    }
    // A cancel names one order (7, with 0 and 11), a symbol (0) or a market (75).
    for (auto it = m_crossOrders.begin(); it != m_crossOrders.end(); ++it) {
        Record& r = it.value();
        if (r.value(13) != crossUser || r.value(20) != exchange || !liveCross(r))
            continue;
        bool named = false;
        // The narrowest name wins. A cancel with 7, 0 and 11 touches that one order and not the
        // whole symbol, and one with none of 7, 75 and 0 cancels nothing.
        if (pairs.contains(7))
            named = r.value(7) == pairs.value(7);
        else if (pairs.contains(75))
            named = r.value(75).compare(pairs.value(75), Qt::CaseInsensitive) == 0;
        else if (pairs.contains(0))
            named = r.value(0) == pairs.value(0);
        if (!named)
            continue;
        // Status 4 takes the record out of liveCross, so a repeated cancel passes it by.
        r.insert(5, QStringLiteral("4"));
        r.insert(33, clockText());
        publishRecord(QStringLiteral("SUBORDER_") + exchange, r, false);
    }
    return true;
}

}  // namespace testpeer
