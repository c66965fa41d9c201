/*
 * Merges changed pairs into the row of a named list that has the same tag 0, or appends a new row.
 * The whole merged row, not just the changes, then goes to each live subscription of that name,
 * and the number sent is returned.
 */
#include "OrderServerSimulator.h"

namespace testpeer {

int OrderServerSimulator::pushListRow(const QString& name, const QByteArray& pairs) {
    const Record changes = parsePairs(QString::fromUtf8(pairs));
    QList<Record>& rows = m_rows[name];
    int index = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).value(0) == changes.value(0))
            index = i;
    if (index < 0) {
        rows.append(changes);
        index = int(rows.size()) - 1;
    } else {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            rows[index].insert(it.key(), it.value());
    }
    const Record row = rows.at(index);
    int sent = 0;
    for (const Live& l : QList<Live>(m_live)) {
        if (l.name != name)
            continue;
        // Row keys count from 1: the first row goes out as the key with "_1".
        const QByteArray key = l.server == &m_its ? itsName(name)
                                                  : (l.list ? l.key + "_" + QByteArray::number(index + 1) : l.key);
        reply(*l.server, l.clientId, "image|" + key + "|" + pairsOf(row));
        ++sent;
    }
    return sent;
}

}  // namespace testpeer
