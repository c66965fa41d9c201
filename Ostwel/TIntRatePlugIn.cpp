#include "TIntRatePlugIn.h"

#include "zubLog.h"

#include <QUrl>

#include <cmath>

namespace Ostwel {

namespace {
QString withCurrency(QString address, const QString& currency) {
    return address.replace(QLatin1String("%s"),
                           QString::fromLatin1(QUrl::toPercentEncoding(currency.trimmed())));
}
}  // namespace

TIntRatePlugIn::TIntRatePlugIn(const QString& currency, const QStringList& lines, int timeoutMs)
    : TPlugIn(lines, timeoutMs), m_currency(currency) {
    refresh();
}

TIntRatePlugIn::TIntRatePlugIn(const QString& currency)
    : TIntRatePlugIn(currency, configured(QStringLiteral("RATEDATA"))) {}

void TIntRatePlugIn::refresh() {
    request([this](const QString& address) { return withCurrency(address, m_currency); });
    m_rows.clear();
    if (!FData || FData->FError != 0 || FData->FColCount < 2)
        return;
    auto& out = m_rows;
    for (int r = 0; r < FData->FRowCount; ++r) {
        bool termOk = false, rateOk = false;
        const double term = FData->FColumns[0].value(r).trimmed().toDouble(&termOk);
        const double rate = FData->FColumns[1].value(r).trimmed().toDouble(&rateOk);
        if (!termOk || !rateOk || !std::isfinite(term) || !std::isfinite(rate)) {
            zubLogMsg(QStringLiteral("Rate table row %1 skipped: not a number").arg(r + 1),
                      zubLogWarning);
            continue;
        }
        out.append({term, rate});
    }
}

double TIntRatePlugIn::GetRate() const {
    const QList<QPair<double, double>>& table = m_rows;
    if (table.isEmpty())
        return 0;
    for (int i = 0; i < table.size(); ++i) {
        const auto [t1, r1] = table[i];
        if (t1 == FTerm)
            return r1;
        if (t1 > FTerm) {
            if (i == 0)
                return r1;
            const auto [t0, r0] = table[i - 1];
            const double rate = r0 + (FTerm - t0) * (r1 - r0) / (t1 - t0);
            // Four decimals of the fraction, as the table states them.
            return std::round(rate * 1e4) / 1e4;
        }
    }
    return table.last().second;
}

}  // namespace Ostwel
