/*
 * Turns raw ids into one quoted, comma-separated text for a query, trimming each id before it is
 * tested; the input's order and its duplicates are kept.
 */
#include "QuotedIdList.h"

#include "zubLog.h"

QString QuotedIdList(const QStringList& ids, const QString& whenEmpty) {
    QStringList quoted;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (id.isEmpty())
            continue;
        if (id.contains(u'\'') || id.contains(u',') || id.contains(u'|') || id.contains(u'"')) {
            zubLogMsg(QStringLiteral("Id left out of a query list: ") + id, zubLogWarning);
            continue;
        }
        quoted << u'\'' + id + u'\'';
    }
    return quoted.isEmpty() ? whenEmpty : quoted.join(u',');
}
