#include "ImpliedVol.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace cabrosy {

namespace {

// One valuation at sigma on fresh copies of the structures; false when the routine wrote no
// price or the price is not a number the search can use.
bool valueAt(const PricingArgs& args, PricingRoutine routine, double sigma, double& price) {
    PricingArgs copy = args;
    copy.volatility = sigma;
    price = 0;
    copy.price = &price;
    return routine(std::move(copy)) != 0 && std::isfinite(price);
}

}  // namespace

int impliedVolSearch(const PricingArgs& given, double target, PricingRoutine routine,
                     int maxIter, double accuracy, double* vol) {
    // Each valuation below prices a copy of the curves, and a copy not yet sorted sorts
    // itself at its first lookup: sorted once here, every copy comes sorted. The dividends
    // keep their order, which the forward prices subtract them in.
    PricingArgs args = given;
    args.rates.sortPoints();
    args.discounts.sortPoints();
    Rate rates = args.rates, discounts = args.discounts;
    const double r = rates.valueAt(args.years);
    const double rd = discounts.valueAt(args.years);
    *vol = -1;
    double pMin = 0;
    if (!valueAt(args, routine, accuracy, pMin) || target < pMin)
        return 0;
    if (args.callPut == 0 && args.spot * std::exp((r - rd) * args.years) < target)
        return 0;
    // A European put is worth at most the discounted strike; an American put, which may be
    // exercised at once, up to the strike itself.
    const double putBound = args.style == 1 ? args.strike : args.strike * std::exp(-rd * args.years);
    if (args.callPut == 1 && putBound < target)
        return 0;
    if (impliedVolNewton(args, target, routine, maxIter, accuracy, vol))
        return 1;
    return impliedVolBracket(args, target, routine, maxIter, accuracy, vol);
}

int impliedVolNewton(const PricingArgs& args, double target, PricingRoutine routine,
                     int maxIter, double accuracy, double* vol) {
    // The start value divides by the years and takes the log of spot over strike: an option
    // at expiry or without a positive spot and strike goes straight to bracketing.
    if (!(args.years > 0 && args.spot > 0 && args.strike > 0))
        return 0;
    Rate rates = args.rates;
    const double r = rates.valueAt(args.years);
    double sigma =
        std::sqrt(std::fabs(std::log(args.spot / args.strike) + r * args.years) / args.years);
    for (int k = 0; k < maxIter; ++k) {
        // At a volatility of 0 or below the closed form divides by zero: an option at the
        // money with no carry starts there, and a long step may land there.
        if (!(sigma > 0))
            return 0;
        errno = 0;
        double p = 0;
        const bool valued = valueAt(args, routine, sigma, p);
        if (const int error = errno) {
            std::printf("option valuation failed with math error: %d\n", error);
            return 0;
        }
        if (!valued)
            return 0;
        if (std::fabs(p - target) < accuracy) {
            *vol = sigma;
            return 1;
        }
        double p2 = 0;
        if (!valueAt(args, routine, sigma + 0.001, p2))
            return 0;
        const double vega = p2 - p;
        if (vega == 0 || !std::isfinite(vega))
            return 0;
        sigma += (target - p) * 0.001 / vega;
        if (!std::isfinite(sigma))
            return 0;
    }
    return 0;
}

int impliedVolBracket(const PricingArgs& args, double target, PricingRoutine routine,
                      int maxIter, double accuracy, double* vol) {
    double sigma = 0.01, p = 0;
    if (!valueAt(args, routine, sigma, p))
        return 0;
    double pLo, sigmaLo;
    do {
        if (sigma >= kVolatilityCeiling)
            return 0;
        pLo = p;
        sigmaLo = sigma;
        sigma = std::min(2 * sigma, kVolatilityCeiling);
        errno = 0;
        const bool valued = valueAt(args, routine, sigma, p);
        if (errno || !valued)
            return 0;
    } while (p < target);
    double sigmaHi = sigma, pHi = p;
    for (int k = 0; k < maxIter; ++k) {
        if (pHi == pLo)
            return 0;
        sigma = sigmaLo + (target - pLo) * (sigmaHi - sigmaLo) / (pHi - pLo);
        errno = 0;
        const bool valued = valueAt(args, routine, sigma, p);
        if (errno || !valued)
            return 0;
        if (std::fabs(p - target) < accuracy) {
            *vol = sigma;
            return 1;
        }
        if (p > target) {
            sigmaHi = sigma;
            pHi = p;
        } else {
            sigmaLo = sigma;
            pLo = p;
        }
    }
    return 0;
}

}  // namespace cabrosy
