/*
 * Interpolates curves over time and computes forward prices from them; adding a point clears the
 * sorted flag and the next lookup sorts in place, so even a lookup can change its curve.
 */
#include "Rate.h"

#include <algorithm>
#include <cmath>

namespace cabrosy {

void Rate::addPoint(double time, double value) {
    points.push_back({time, value});
    sorted = false;
}

void Rate::sortPoints() {
    std::stable_sort(points.begin(), points.end(), [](const _ratePair& a, const _ratePair& b) {
        return a.time < b.time || (a.time == b.time && a.value < b.value);
    });
    sorted = true;
}

double Rate::valueAt(double t) {
    if (!sorted)
        sortPoints();
    if (points.empty())
        return 0;
    if (points.size() == 1 || t <= points.front().time)
        return points.front().value;
    if (t >= points.back().time)
        return points.back().value;
    // The curves hold a handful of points: a linear walk is faster than a search.
    std::size_t upper = 1;
    // The end checks leave t strictly inside the curve, so the walk stops at the last point at the
    // latest.
    while (points[upper].time < t)
        ++upper;
    const _ratePair& lo = points[upper - 1];
    const _ratePair& hi = points[upper];
    if (hi.time == t)
        return hi.value;
    // Between 0.02 at 0.25 and 0.04 at 1, t = 0.625 gives w = 0.5 and a value of 0.03.
    const double w = (t - lo.time) / (hi.time - lo.time);
    return (1 - w) * lo.value + w * hi.value;
}

int forwardPrices(double spot, int n, double dt, const Rate& dividends, Rate& rates,
                  double* out) {
    Rate paid = dividends;
    // Each amount is discounted from its own payment date, so the loop below can subtract it from
    // today's spot.
    for (_ratePair& d : paid.points)
        d.value *= std::exp(-rates.valueAt(d.time) * d.time);
    for (int i = 0; i <= n; ++i) {
        const double ti = i * dt;
        double f = spot;
        for (const _ratePair& d : paid.points)
            if (d.time > 0 && d.time <= ti)
                f -= d.value;
        out[i] = f * std::exp(ti * rates.valueAt(ti));
    }
    return 1;
}

}  // namespace cabrosy
