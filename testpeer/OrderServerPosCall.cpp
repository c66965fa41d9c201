#include "OrderServerSimulator.h"

#include "TestDatabase.h"

#include <QStringList>

#include <exception>

namespace testpeer {

namespace {

// The client sends lists as 'a','b' without the outer quotes.
QStringList quotedList(const QString& text) {
    QStringList items;
    for (QString item : text.split(QStringLiteral("','"))) {
        item.remove(u'\'');
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    }
    return items;
}

double numberOf(const QMap<int, QString>& row, int tag) {
    return row.value(tag).toDouble();
}

}  // namespace

QString OrderServerSimulator::ownerOf(const QString& account, const QStringList& preferred) const {
    QStringList owners;
    for (auto it = m_accounts.constBegin(); it != m_accounts.constEnd(); ++it)
        if (it.value().contains(account, Qt::CaseInsensitive))
            owners << it.key();
    for (const QString& user : preferred)
        if (owners.contains(user, Qt::CaseInsensitive))
            return user;
    owners.sort();
    return owners.value(0);
}

// "query LoadPosCall" rows of the fixture hold each account's start of day (10 account,
// 0 symbol, 13 user, 200/201 current long/short, 202/203 day-start long/short); every trade
// of the day moves the current long, so closing orders that fill move the rows.
QList<OrderServerSimulator::Record> OrderServerSimulator::posCallRows(const Record& request) const {
    const QString name = request.value(457);
    const bool bySymbol = name.compare(QLatin1String("LoadPosCallBySymbol"), Qt::CaseInsensitive) == 0;
    const bool byGroup = name.compare(QLatin1String("LoadPosCallByAccountGrp"), Qt::CaseInsensitive) == 0;
    const QStringList users = quotedList(request.value(13));
    const QStringList accounts = byGroup ? quotedList(request.value(10)) : QStringList{request.value(10)};
    const auto wanted = [&](const Record& row) {
        if (bySymbol)
            return row.value(0) == request.value(0) && users.contains(row.value(13), Qt::CaseInsensitive);
        return accounts.contains(row.value(10), Qt::CaseInsensitive);
    };
    QList<Record> rows;
    QStringList keys;
    for (const QueryRow& q : m_queries)
        if (q.name == QLatin1String("LoadPosCall") && wanted(q.attrs)) {
            rows << q.attrs;
            keys << q.attrs.value(10) + u'|' + q.attrs.value(0);
        }
    for (const Record& trade : m_trades) {
        if (trade.value(5) != QLatin1String("3"))
            continue;
        const QString key = trade.value(10) + u'|' + trade.value(0);
        int at = int(keys.indexOf(key));
        if (at < 0) {
            // A position belongs to the user who looks after its account, not to whoever
            // entered the trade; an account no user looks after is found by account only.
            Record fresh{{10, trade.value(10)}, {0, trade.value(0)}, {13, ownerOf(trade.value(10), users)}};
            if (!wanted(fresh))
                continue;
            rows << fresh;
            keys << key;
            at = int(rows.size()) - 1;
        }
        const double moved = numberOf(trade, 4) * (trade.value(11) == QLatin1String("1") ? -1 : 1);
        rows[at].insert(200, QString::number(numberOf(rows[at], 200) + moved, 'f', 0));
    }
    return rows;
}

void OrderServerSimulator::movePosition(const Record& trade) const {
    if (!m_database || trade.value(10).isEmpty() || trade.value(0).isEmpty())
        return;
    const double moved = numberOf(trade, 4) * (trade.value(11) == QLatin1String("1") ? -1 : 1);
    const QVariantList key{trade.value(10), trade.value(0)};
    // A database without the position table's quantity columns keeps no positions.
    try {
        if (m_database->exec(QStringLiteral("UPDATE position_file SET Quantity = Quantity + :q,"
                                        " Long_Quantity = Long_Quantity + :l WHERE Account = :a AND Symbol = :s"),
                             {moved, moved, key[0], key[1]}) > 0)
            return;
        m_database->exec(QStringLiteral("INSERT INTO position_file (Account, Symbol, Quantity, Long_Quantity,"
                                        " Short_Quantity) VALUES (:a, :s, :q, :l, 0)"),
                         {key[0], key[1], moved, moved});
    } catch (const std::exception&) {
    }
}

}  // namespace testpeer
