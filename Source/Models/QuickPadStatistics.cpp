/*
 * Adds up the listed fills by side and derives cost, P&L and break-even from those sums, then
 * words that break-even for display and prices an order's open remainder. The three functions keep
 * no state.
 */
#include "QuickPadStatistics.h"

#include "Formatter.h"

#include <cmath>

TQuickPadStatistics ComputeQuickPadStatistics(const QList<TQuickPadFill>& fills, int costBp,
                                              double achievePrice) {
    TQuickPadStatistics s;
    for (const TQuickPadFill& f : fills) {
        if (f.LateTrade)
            continue;
        if (f.Buy) {
            s.LongQty += f.FilledQty;
            s.LongValue += f.FilledQty * f.AvgPrice;
        } else {
            s.ShortQty += f.FilledQty;
            s.ShortValue += f.FilledQty * f.AvgPrice;
        }
    }
    s.NetShares = s.LongQty - s.ShortQty;
    s.NetValue = s.ShortValue - s.LongValue;
    s.PerShare = s.NetShares == 0 ? 0 : std::fabs(s.NetValue / s.NetShares);
    const double r = costBp / 10000.0;
    const double n = s.NetShares, v = s.NetValue, p = achievePrice;
    const double cl = std::fabs(r * s.LongValue), cs = std::fabs(r * s.ShortValue);
    s.Ratio = r;
    s.Cost = r * p * std::fabs(n) + cl + cs;
    // Break-even is the price at which PL becomes 0. Buying 100 at 10 with 10 bp gives r = 0.001,
    // v = -1000 and cl = 1, so 1001 / 99.9 = about 10.02. A long position loses r on its sale; a
    // short one pays r on top, hence 1 + r.
    if (n >= 0) {
        s.PL = v - cl - cs + n * p * (1 - r);
        s.BreakEven = n == 0 ? 0 : (cl + cs - v) / ((1 - r) * n);
    } else {
        s.PL = v - cl - cs + n * p * (1 + r);
        s.BreakEven = (cl + cs - v) / ((1 + r) * n);
    }
    return s;
}

QString QuickPadBreakEvenText(double breakEven, int precision, bool lastIsBuy) {
    // The fraction as "#.######" writes it: no leading zero, no trailing zeros.
    double whole = 0;
    const double fraction = std::modf(std::fabs(breakEven), &whole);
    QString fractionText = QString::number(fraction, 'f', 6);
    while (fractionText.contains(QLatin1Char('.')) &&
           (fractionText.endsWith(QLatin1Char('0')) || fractionText.endsWith(QLatin1Char('.'))))
        fractionText.chop(1);
    if (fractionText == QLatin1String("0"))
        fractionText.clear();
    else if (fractionText.startsWith(QLatin1String("0.")))
        fractionText.remove(0, 1);
    // The size counts the point: 10.125 leaves ".125", four characters, so up to three decimals
    // take the aligned form.
    if (fractionText.size() <= 4 && precision >= 3)
        return TFormatter::FormatFloatAligned(breakEven);
    return lastIsBuy ? TFormatter::FormatNumber(precision, true, breakEven)
                     : TFormatter::FormatTruncated(precision, breakEven);
}

double RequiredLeavePrice(double quantity, double target, double avgFill, double filled,
                          double remaining) {
    if (remaining == 0)
        return 0;
    // For 1000 at target 10 with 400 filled at 9.9, the other 600 need (10000 - 3960) / 600 =
    // about 10.07.
    return (quantity * target - avgFill * filled) / remaining;
}
