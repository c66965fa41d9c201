#pragma once

#include "FRate.h"

#include <QString>
#include <QStringList>

namespace Ostwel {

// The broker's rate table of a currency: the [RATEDATA] addresses are tried in turn ("%s"
// is the currency; an address without a scheme gets "http://") until one answers rows of
// "term | rate %". Each wait has a time limit.
class TIntRatePlugIn {
public:
    explicit TIntRatePlugIn(QStringList addresses, int timeoutMs = 3000)
        : m_addresses(std::move(addresses)), m_timeoutMs(timeoutMs) {}

    // False when no address answered a table.
    bool load(const QString& currency);
    // Rows as read, terms in years and rates in percent.
    const QList<RatePoint>& rows() const { return m_rows; }
    // The rate at a term, linear between rows and the nearest row's rate outside them.
    double rateAt(double term) const;
    // "term | rate" rows; a row whose cells are no numbers is skipped with a warning.
    static QList<RatePoint> parse(const QString& text);

private:
    QStringList m_addresses;
    int m_timeoutMs;
    QList<RatePoint> m_rows;
};

}  // namespace Ostwel
