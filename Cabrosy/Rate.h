#pragma once

#include <vector>

namespace cabrosy {

// One point of a curve or schedule as the library keeps it: years from the valuation date and
// a rate (fraction per year, continuously compounded) or a dividend's cash amount.
struct _ratePair {
    double time;
    double value;
};
static_assert(sizeof(_ratePair) == 16, "a point is copied out of a RateList as it stands");

// A curve (interest or discount rates) or a schedule of discrete dividends. Points keep their
// order of insertion until the first lookup sorts them, once.
class Rate {
public:
    std::vector<_ratePair> points;
    bool sorted = false;

    void addPoint(double time, double value);
    // Ascending by time, equal times ascending by value; stable.
    void sortPoints();
    // Linear in time between points, flat beyond the ends, 0 without points.
    double valueAt(double t);
};

// The n + 1 forward prices at 0, dt, .. n dt under escrowed dividends: the spot less the
// present value of the dividends paid by then (time > 0), grown at the interest-rate curve.
// Returns 1. The caller's dividends are not changed.
int forwardPrices(double spot, int n, double dt, const Rate& dividends, Rate& rates,
                  double* out);

}  // namespace cabrosy
