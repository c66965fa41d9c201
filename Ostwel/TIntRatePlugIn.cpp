#include "TIntRatePlugIn.h"

#include "zubLog.h"

#include <QUrl>

#include <algorithm>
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
    m_rows = FData ? rowsOf(*FData) : QList<QPair<double, double>>();
}

QList<QPair<double, double>> TIntRatePlugIn::rowsOf(const dataPlugIn& data) {
    QList<QPair<double, double>> out;
    if (data.FError != 0 || data.FColCount < 2)
        return out;
    for (int r = 0; r < data.FRowCount; ++r) {
        bool termOk = false, rateOk = false;
        const double term = data.FColumns[0].value(r).trimmed().toDouble(&termOk);
        const double rate = data.FColumns[1].value(r).trimmed().toDouble(&rateOk);
        if (!termOk || !rateOk || !std::isfinite(term) || !std::isfinite(rate)) {
            zubLogMsg(QStringLiteral("Rate table row %1 skipped: not a number").arg(r + 1),
                      zubLogWarning);
            continue;
        }
        out.append({term, rate});
    }
    // The table lists its terms in ascending order; one that does not is read as if it did.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

double TIntRatePlugIn::GetRate() const { return rateAt(m_rows, FTerm); }

double TIntRatePlugIn::rateAt(const QList<QPair<double, double>>& table, double term) {
    if (table.isEmpty())
        return 0;
    for (int i = 0; i < table.size(); ++i) {
        const auto [t1, r1] = table[i];
        if (t1 == term)
            return r1;
        if (t1 > term) {
            if (i == 0)
                return r1;
            const auto [t0, r0] = table[i - 1];
            const double rate = r0 + (term - t0) * (r1 - r0) / (t1 - t0);
            // Four decimals of the fraction, as the table states them.
            return std::round(rate * 1e4) / 1e4;
        }
    }
    return table.last().second;
}

}  // namespace Ostwel
