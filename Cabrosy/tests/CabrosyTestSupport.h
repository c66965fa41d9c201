/*
 * Runs the two exports for the tests. A test fills a Market, and price or implied lends its curves
 * to the export and returns the result code with both outputs. referenceBlackScholes supplies an
 * independent figure.
 */
#pragma once

#include "Cabrosy.h"

#include <cmath>
#include <vector>

namespace cabrosytest {

// A curve or schedule as the caller of the exports holds it.
struct Curve {
    std::vector<RatePoint> points;
    RateList list{0, nullptr};
    Curve() = default;
    Curve(std::initializer_list<RatePoint> p) : points(p) {}
    // Rebuilds the view on every call, because a copied Curve's list would still point into the
    // source's vector; the pointer holds only while this Curve lives and points stays unchanged.
    const RateList* get() {
        list.count = int32_t(points.size());
        list.items = points.empty() ? nullptr : points.data();
        return &list;
    }
};

struct Market {
    double spot = 100, strike = 100, years = 1;
    int32_t style = 0, steps = 40, callPut = 0;
    Curve dividends, rates, discounts;
};

struct Valued {
    int32_t result;
    double price, delta;
};

inline Valued price(Market m, double vol, int32_t maxIter = 40) {
    // Both outputs start at -99, so one the export leaves unwritten is not mistaken for a zeroed
    // failure.
    Valued v{0, -99, -99};
    v.result = _GetOptionPrice(m.spot, m.strike, &v.price, m.years, m.style, m.steps, m.callPut,
                               maxIter, 1e-9, m.dividends.get(), m.rates.get(),
                               m.discounts.get(), vol, &v.delta);
    return v;
}

struct Implied {
    int32_t result;
    double vol, delta;
};

inline Implied implied(Market m, double premium, int32_t maxIter = 40, double accuracy = 1e-9) {
    Implied v{0, -99, -99};
    v.result = _Cabrosyulator(m.spot, m.strike, premium, m.years, m.style, m.steps, m.callPut,
                              maxIter, accuracy, m.dividends.get(), m.rates.get(),
                              m.discounts.get(), &v.vol, &v.delta);
    return v;
}

// The textbook's Black-Scholes-Merton on the exact normal distribution: q the carry yield,
// r the discount rate.
inline double referenceBlackScholes(bool call, double S, double K, double T, double r,
                                    double q, double sigma) {
    const auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    // T and sigma must be positive, since d1 divides by sd: S 42, K 40, T 0.5, r 0.10, q 0, sigma
    // 0.2 give sd 0.1414, d1 0.7693 and a call of about 4.76.
    const double sd = sigma * std::sqrt(T);
    const double d1 = (std::log(S / K) + (r - q + 0.5 * sigma * sigma) * T) / sd;
    const double d2 = d1 - sd;
    return call ? S * std::exp(-q * T) * N(d1) - K * std::exp(-r * T) * N(d2)
                : K * std::exp(-r * T) * N(-d2) - S * std::exp(-q * T) * N(-d1);
}

}  // namespace cabrosytest
