#pragma once

#include <QDate>
#include <QString>

class TAttrObject;

// What a repo trade owes at its expiry, from its symbol's static data: the amount per unit
// (2034), the term in days (2035) and the day basis (2036). The trade's price is the rate in
// percent.
struct TRepoTerms {
    double AmountPerUnit = 0;
    double TermDays = 0;
    double DayBasis = 0;

    static TRepoTerms Of(const TAttrObject& item);
    // Amount per unit x quantity x rate x term / (day basis x 100); 0 for a basis of 0.
    double Interest(double quantity, double rate) const;
    // Amount per unit x quantity plus the interest.
    double AmountAtExpiry(double quantity, double rate) const;
    // The trade date ("yyyy-MM-dd") plus the term; invalid for a date that does not parse.
    QDate ExpiryDate(const QString& tradeDate) const;
    // A repo is open until the day before its expiry: it leaves on the expiry date itself.
    bool OpenOn(const QString& tradeDate, const QDate& today) const;
};
