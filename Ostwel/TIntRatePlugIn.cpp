#include "TIntRatePlugIn.h"

#include "zubHttpGet.h"
#include "zubLog.h"

#include <QUrl>

#include <algorithm>

namespace Ostwel {

QList<RatePoint> TIntRatePlugIn::parse(const QString& text) {
    QList<RatePoint> rows;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line == QLatin1String("NoRowFetched"))
            continue;
        const QStringList cells = line.split(u'|');
        bool termOk = false, rateOk = false;
        const double term = cells.value(0).trimmed().toDouble(&termOk);
        const double rate = cells.value(1).trimmed().toDouble(&rateOk);
        if (!termOk || !rateOk) {
            zubLogMsg(QStringLiteral("Rate table row skipped: ") + line, zubLogWarning);
            continue;
        }
        rows.append({term, rate});
    }
    std::sort(rows.begin(), rows.end(),
              [](const RatePoint& a, const RatePoint& b) { return a.term < b.term; });
    return rows;
}

bool TIntRatePlugIn::load(const QString& currency) {
    m_rows.clear();
    const QString code = QString::fromLatin1(QUrl::toPercentEncoding(currency.trimmed()));
    for (const QString& entry : std::as_const(m_addresses)) {
        QString address = entry.section(u'=', 1).trimmed();
        if (address.isEmpty())
            continue;
        address.replace(QLatin1String("%s"), code);
        if (!address.contains(QLatin1String("://")))
            address.prepend(QLatin1String("http://"));
        const zubHttpReply reply = zubHttpGet(address, m_timeoutMs);
        if (!reply.ok())
            continue;
        m_rows = parse(reply.text());
        return !m_rows.isEmpty();
    }
    return false;
}

double TIntRatePlugIn::rateAt(double term) const {
    if (m_rows.isEmpty())
        return 0;
    if (term <= m_rows.first().term)
        return m_rows.first().rate;
    for (int i = 1; i < m_rows.size(); ++i) {
        const RatePoint& a = m_rows[i - 1];
        const RatePoint& b = m_rows[i];
        if (term <= b.term)
            return a.rate + (b.rate - a.rate) * (term - a.term) / (b.term - a.term);
    }
    return m_rows.last().rate;
}

}  // namespace Ostwel
