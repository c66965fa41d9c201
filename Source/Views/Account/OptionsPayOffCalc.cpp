/*
 * Computes a strategy's pay-off in steps that keep no state between calls. termsOf turns a series'
 * attribute texts into typed terms, LegPayOff values one leg at one price from them, SamplePoints
 * lays out the prices to value, and ProposeRange suggests the bounds and step for that. Texts that
 * cannot be read become neutral values, so a leg of unknown type or size adds 0.
 */
#include "OptionsPayOffCalc.h"

#include "AttrObject.h"

#include <algorithm>
#include <cmath>

namespace PayOff {

namespace {
constexpr double kTolerance = 1e-6;

// Accepts thousands separators, so "1,250.5" reads as 1250.5. Text that is no number, and also
// "inf" or "nan", returns false.
bool number(const QString& text, double& out) {
    bool ok = false;
    QString plain = text.trimmed();
    plain.remove(u',');
    out = plain.toDouble(&ok);
    return ok && std::isfinite(out);
}
}  // namespace

int GetCallPut(const QString& code) {
    const QString text = code.trimmed();
    if (text.isEmpty())
        return -1;
    bool isInt = false;
    const int n = text.toInt(&isInt);
    // A whole number is judged by the two lists alone: "6" is a call, "65" a put and "3" neither.
    // Other text goes by its first letter, in either case.
    if (isInt) {
        static const QList<int> calls{1, 6, 10, 12, 20, 22, 24, 62, 64};
        static const QList<int> puts{2, 7, 11, 13, 21, 23, 25, 63, 65};
        return calls.contains(n) ? 0 : puts.contains(n) ? 1 : -1;
    }
    const QChar first = text.at(0).toUpper();
    return first == u'C' ? 0 : first == u'P' ? 1 : -1;
}

SeriesTerms termsOf(const TAttrObject* item) {
    SeriesTerms t;
    if (!item)
        return t;
    t.productType = item->getValue(22).trimmed();
    t.strikeText = item->getValue(27).trimmed();
    t.strikeIsNumber = number(t.strikeText, t.strike);
    t.callPut = GetCallPut(item->getValue(28));
    double size = 0;
    t.contractSize = number(item->getValue(504), size) ? size : 0;
    t.currency = item->getValue(23).trimmed();
    return t;
}

double LegPayOff(const TCalcData& leg, const SeriesTerms& terms, double x) {
    const bool buy = leg.LegSide == 0;
    const double p = leg.LegPremium;
    double e = 0;
    if (terms.productType == QLatin1String("2")) {
        // Futures bought at 100 with x at 105 earn 5 a unit; the seller loses the same 5.
        e = buy ? x - p : p - x;
    } else if (terms.productType == QLatin1String("3")) {
        const double k = terms.strike;
        const double d = x - k;
        if (terms.callPut == 0)
            e = d <= kTolerance ? (buy ? -p : p) : (buy ? d - p : p - d);
        else if (terms.callPut == 1)
            e = d >= -kTolerance ? (buy ? -p : p) : (buy ? (k - x) - p : p - (k - x));
        else
            return 0;
    } else {
        return 0;
    }
    return terms.contractSize * e * leg.LegQty;
}

Samples SamplePoints(double down, double up, double interval) {
    Samples s;
    s.interval = interval;
    // Written as negations so that NaN fails too. The result then has no prices.
    if (!(interval > 0) || !(up >= down) || !std::isfinite(down) || !std::isfinite(up))
        return s;
    // Counts the whole steps, the starting point and one more point for a remainder: 0 to 10 by 3
    // gives 5 points, 0, 3, 6, 9 and 10. The count stays a double until it is capped, as a tiny
    // step could exceed an int.
    auto count = [&](double step) {
        const double spans = (up - down) / step;
        const double whole = std::trunc(spans);
        return whole + 1 + (spans - whole > kTolerance ? 1 : 0);
    };
    if (count(interval) > MaxPoints) {
        // The table and the chart hold at most MaxPoints: the step grows to fit.
        s.interval = (up - down) / (MaxPoints - 1);
        s.raised = true;
    }
    const int n = static_cast<int>(count(s.interval));
    s.prices.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Multiplying from the start keeps rounding errors from adding up over thousands of steps.
        double x = down + i * s.interval;
        if (x > up + kTolerance || i == n - 1)
            x = std::min(x, up);
        s.prices << x;
    }
    return s;
}

std::optional<Range> ProposeRange(const QList<Member>& month) {
    int options = 0;
    double low = 0, high = 0, futuresPrice = 0;
    bool futures = false;
    for (const Member& m : month) {
        if (m.productType == QLatin1String("3") && !m.symbol.contains(u'/')) {
            if (!m.strikeIsNumber)
                continue;
            low = options == 0 ? m.strike : std::min(low, m.strike);
            high = options == 0 ? m.strike : std::max(high, m.strike);
            // Futures are looked at only until the first option has been counted, and among
            // several the last one seen gives the price.
            ++options;
        } else if (m.productType == QLatin1String("2") && options == 0) {
            futuresPrice = m.last;
            futures = true;
        }
    }
    // Assumes a call and a put at each strike: 10 options from 100 to 140 are 5 strikes with 4
    // gaps, so the step is 40 / 4 = 10.
    const int divisor = options / 2 - 1;
    if (options > 0 && divisor > 0 && high > low)
        return Range{low, high, std::max(1.0, std::trunc((high - low) / divisor))};
    // Fewer than four options give no spacing: the futures rule, on the futures price or
    // else on the middle of the strikes.
    double p = futuresPrice;
    if (!futures && options > 0)
        p = (low + high) / 2;
    if (!futures && options == 0)
        return std::nullopt;
    // A price of 100 gives 80 to 120 by 4. The bounds never go below 0, nor the step below 1.
    return Range{std::trunc(std::max(p - 0.2 * p, 0.0)), std::trunc(std::max(p + 0.2 * p, 0.0)),
                 std::trunc(std::max(0.04 * p, 1.0))};
}

}  // namespace PayOff
