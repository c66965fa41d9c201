/*
 * Copies the repo terms out of a symbol's attributes once, then derives interest, amount due and
 * expiry from that copy.
 */
#include "RepoFigures.h"

#include "AttrObject.h"

#include <cmath>

TRepoTerms TRepoTerms::Of(const TAttrObject& item) {
    TRepoTerms terms;
    // Blank or non-numeric text converts to 0.
    terms.AmountPerUnit = item.getValue(2034).trimmed().toDouble();
    terms.TermDays = item.getValue(2035).trimmed().toDouble();
    terms.DayBasis = item.getValue(2036).trimmed().toDouble();
    return terms;
}

double TRepoTerms::Interest(double quantity, double rate) const {
    const double divisor = DayBasis * 100;
    // Keeps a zero basis out of the division. Amount 100, quantity 10, rate 2, term 73 and basis
    // 365 give 146000 / 36500 = 4.
    if (std::fabs(divisor) <= 1e-9)
        return 0;
    return AmountPerUnit * quantity * rate * TermDays / divisor;
}

double TRepoTerms::AmountAtExpiry(double quantity, double rate) const {
    return AmountPerUnit * quantity + Interest(quantity, rate);
}

QDate TRepoTerms::ExpiryDate(const QString& tradeDate) const {
    const QDate traded = QDate::fromString(tradeDate.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return traded.isValid() ? traded.addDays(qint64(TermDays)) : QDate();
}

bool TRepoTerms::OpenOn(const QString& tradeDate, const QDate& today) const {
    const QDate expiry = ExpiryDate(tradeDate);
    return expiry.isValid() && expiry > today;
}
