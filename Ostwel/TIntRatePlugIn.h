#pragma once

#include "TPlugIn.h"

#include <QString>

namespace Ostwel {

// The broker's rate table of a currency ([RATEDATA]: addresses with "%s" for the currency),
// rows of "term in years | rate as a fraction". The table is fetched once, at construction.
class TIntRatePlugIn : public TPlugIn {
public:
    TIntRatePlugIn(const QString& currency, const QStringList& lines, int timeoutMs = 3000);
    // From the configuration's [RATEDATA].
    explicit TIntRatePlugIn(const QString& currency);

    void refresh();
    // The rate (a fraction) at FTerm: linear between the rows around it, the first row's
    // rate before it and the last row's beyond; 0 without rows.
    double GetRate() const;
    // Rows read from the table; a row whose cells are no numbers is skipped (with a warning).
    const QList<QPair<double, double>>& rows() const { return m_rows; }
    // The (term, rate) rows of a fetched table, and the rate of such rows at a term.
    static QList<QPair<double, double>> rowsOf(const dataPlugIn& data);
    static double rateAt(const QList<QPair<double, double>>& rows, double term);

private:
    QString m_currency;
    QList<QPair<double, double>> m_rows;
};

}  // namespace Ostwel
