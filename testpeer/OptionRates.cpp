/*
 * Answers two HTTP routes with text tables, reading the data file afresh on each request, so an
 * edit shows in the next answer. Each handler filters the rows of its kind by the query parameter;
 * a file that cannot be opened gives NoRowFetched, like a missing match.
 */
#include "OptionRates.h"

#include "HttpServer.h"
#include "rtClock.h"

#include <QFile>
#include <QUrlQuery>

namespace testpeer {

namespace {

// The kind word is cut off, so index 0 of a returned row is the currency or the symbol.
QList<QStringList> rowsOf(const QString& dataFile, const QString& kind) {
    QList<QStringList> rows;
    QFile file(dataFile);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.value(0) == kind)
            rows << f.mid(1);
    }
    return rows;
}

// A cell longer than 12 characters is kept whole and shifts the columns after it.
QString padded(const QStringList& cells) {
    QString out;
    for (const QString& c : cells)
        out += c.leftJustified(12) + QStringLiteral("|");
    return out + u'\n';
}

}  // namespace

void bindOptionRates(HttpServer& http, const QString& dataFile) {
    http.setRoute(QStringLiteral("/ratedata"), [dataFile](const Request& r) {
        const QString ccy = QUrlQuery(r.query).queryItemValue(QStringLiteral("ccy")).trimmed();
        QString out;
        // A row "rate HKD 30 4.25" gives 30 and 0.0425; a missing rate gives 0.0000.
        for (const QStringList& row : rowsOf(dataFile, QStringLiteral("rate")))
            if (row.value(0).compare(ccy, Qt::CaseInsensitive) == 0)
                // The table states rates as fractions; the data file as percent.
                out += padded({row.value(1),
                               QString::number(row.value(2).toDouble() / 100, 'f', 4)});
        return Response::text(out.isEmpty() ? QByteArray("NoRowFetched\n") : out.toUtf8());
    });
    http.setRoute(QStringLiteral("/divdata"), [dataFile](const Request& r) {
        const QString symbol =
            QUrlQuery(r.query).queryItemValue(QStringLiteral("symbolID")).trimmed();
        // Read per request from the program clock: an offset of 3 served on the 10th gives the
        // 13th.
        const QDate today = rt::Clock::now().date();
        QString out;
        // Symbols must match exactly, unlike currencies: 700 does not find 00700.
        for (const QStringList& row : rowsOf(dataFile, QStringLiteral("div")))
            if (row.value(0) == symbol)
                // The first column names the stock; the dividend's own fields follow it.
                out += padded({symbol, today.addDays(row.value(1).toInt()).toString("yyyy/MM/dd"),
                               row.value(2), row.value(3), row.value(4)});
        return Response::text(out.isEmpty() ? QByteArray("NoRowFetched\n") : out.toUtf8());
    });
}

}  // namespace testpeer
