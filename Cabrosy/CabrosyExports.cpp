// The two exports of the pricing library. They fill the term structures from the caller's
// records, run the routine of the option's style and then a bumped-spot delta, and turn every
// failure into a result code with zeroed outputs: no C++ exception leaves the library.
//
// Floating-point faults are watched through the floating-point status flags: they are cleared
// when an export starts and read after each stage (price or search, then delta). A stage that
// overflowed, divided by zero or produced an invalid operation raises faultFlag; its outputs
// are zeroed and the export reports failure.

#include "Cabrosy.h"

#include "BinomialTree.h"
#include "BlackScholes.h"
#include "ImpliedVol.h"
#include "PricingArgs.h"
#include "Rate.h"

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cstdio>

namespace cabrosy {

// Process-wide: raised by a floating-point fault during the current export call.
bool faultFlag = false;

PricingRoutine routineOfStyle(int32_t style) {
    switch (style) {
    case 0:
        return &priceEuropean;
    case 1:
        return &priceAmerican;
    case 2:
        return &priceBinomial;  // which rejects style 2: a capped option has no value
    default:
        return nullptr;
    }
}

namespace {

constexpr int kFaultFlags = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

void armFaultHandling() {
    faultFlag = false;
    std::feclearexcept(FE_ALL_EXCEPT);
}

// After a stage: true when the stage faulted.
bool onFloatFault() {
    if (std::fetestexcept(kFaultFlags))
        faultFlag = true;
    return faultFlag;
}

// "Not below the largest finite double": an infinite or undefined result.
bool beyondRange(double v) {
    return !(v < DBL_MAX);
}

Rate fill(const RateList* list) {
    Rate rate;
    if (list && list->items)
        for (int32_t i = 0; i < list->count; ++i)
            rate.addPoint(list->items[i].time, list->items[i].value);
    return rate;
}

// The routine of the style, or nullptr with both outputs zeroed for a style outside the table
// (which indexes no routine). maxIter below 1 becomes 40.
PricingRoutine routineFor(int32_t style, int32_t& maxIter, double* first, double* second) {
    if (maxIter < 1)
        maxIter = 40;
    const PricingRoutine routine = routineOfStyle(style);
    if (!routine)
        *first = *second = 0;
    return routine;
}

PricingArgs argsOf(double spot, double strike, double years, int32_t style, int32_t steps,
                   int32_t callPut, const RateList* dividends, const RateList* rates,
                   const RateList* discounts) {
    PricingArgs args;
    args.spot = spot;
    args.strike = strike;
    args.years = years;
    args.callPut = callPut;
    args.style = style;
    args.discounts = fill(discounts);
    args.rates = fill(rates);
    args.dividends = fill(dividends);
    args.steps = steps;
    return args;
}

// One valuation at the given spot and volatility; false when the routine wrote no price.
bool value(const PricingArgs& args, PricingRoutine routine, double spot, double volatility,
           double& price) {
    PricingArgs copy = args;
    copy.spot = spot;
    copy.volatility = volatility;
    price = 0;
    copy.price = &price;
    errno = 0;
    return routine(std::move(copy)) != 0;
}

// The delta by a bump of the spot, written to *delta; 0, or the result the export returns.
int optionDelta(const PricingArgs& args, PricingRoutine routine, double volatility,
                double* delta) {
    try {
        const double bumped = args.spot > 0 ? args.spot * (1 + 1e-7) : 1e-7;
        double p0 = 0, p1 = 0;
        if (!value(args, routine, args.spot, volatility, p0) ||
            (beyondRange(p0) && errno != 0)) {
            const int error = errno;
            *delta = 0;
            return error != 0 ? error : 1;
        }
        if (!value(args, routine, bumped, volatility, p1) || (beyondRange(p1) && errno != 0)) {
            *delta = 0;
            return 1;
        }
        double step = bumped - args.spot;
        if (step == 0)
            step = 1e-7;
        const double d = (p1 - p0) / step;
        if (onFloatFault()) {
            *delta = 0;
            return 1;
        }
        *delta = d;
        return 0;
    } catch (...) {
        *delta = 0;
        return 1;
    }
}

}  // namespace

}  // namespace cabrosy

using namespace cabrosy;

extern "C" int32_t _GetOptionPrice(double spot, double strike, double* price, double years,
                                   int32_t style, int32_t steps, int32_t callPut,
                                   int32_t maxIter, double accuracy, const RateList* dividends,
                                   const RateList* rates, const RateList* discounts,
                                   double volatility, double* delta) {
    (void)accuracy;
    if (!price || !delta)
        return 1;
    armFaultHandling();
    std::fflush(stdout);
    int32_t result = 0;
    try {
        // maxIter is taken for symmetry with the solver; a value uses no iterations.
        const PricingRoutine routine = routineFor(style, maxIter, price, delta);
        if (!routine)
            return 1;
        const PricingArgs args =
            argsOf(spot, strike, years, style, steps, callPut, dividends, rates, discounts);
        double p = 0;
        const bool valued = value(args, routine, spot, volatility, p);
        const int error = errno;
        if (beyondRange(p) && error != 0) {
            *price = 0;
            *delta = 0;
            return error;
        }
        const bool overflow = std::fetestexcept(FE_OVERFLOW) != 0;
        if (!valued || onFloatFault()) {
            if (overflow)
                std::printf("Price : Overflow\n");
            *price = 0;
            *delta = 0;
            std::fflush(stdout);
            return error != 0 ? error : 1;
        }
        *price = p;
        result = optionDelta(args, routine, volatility, delta);
    } catch (...) {
        *price = 0;
        *delta = 0;
        result = 1;
    }
    std::fflush(stdout);
    return result != 0 ? result : (faultFlag ? 1 : 0);
}

extern "C" int32_t _Cabrosyulator(double spot, double strike, double optionPrice, double years,
                                  int32_t style, int32_t steps, int32_t callPut,
                                  int32_t maxIter, double accuracy, const RateList* dividends,
                                  const RateList* rates, const RateList* discounts,
                                  double* impliedVol, double* delta) {
    if (!impliedVol || !delta)
        return 1;
    armFaultHandling();
    std::printf("\n");
    std::fflush(stdout);
    if ((spot == strike && optionPrice == spot) || spot == 0 || optionPrice == 0) {
        *impliedVol = 0;
        *delta = 0;
        return 1;
    }
    int32_t result = 0;
    try {
        const PricingRoutine routine = routineFor(style, maxIter, impliedVol, delta);
        if (!routine)
            return 1;
        const PricingArgs args =
            argsOf(spot, strike, years, style, steps, callPut, dividends, rates, discounts);
        double vol = -1;
        errno = 0;
        const int found = impliedVolSearch(args, optionPrice, routine, maxIter, accuracy, &vol);
        const int error = errno;
        if (beyondRange(vol) && error != 0) {
            *impliedVol = 0;
            *delta = 0;
            return error;
        }
        if (onFloatFault()) {
            *impliedVol = 0;
            *delta = 0;
            std::fflush(stdout);
            return 1;
        }
        *impliedVol = vol;
        if (!found) {
            // No volatility prices the option: -1 says so, and a delta at volatility -1
            // would be a figure of no option at all.
            *delta = 0;
        } else {
            result = optionDelta(args, routine, vol, delta);
        }
    } catch (...) {
        *impliedVol = 0;
        *delta = 0;
        result = 1;
    }
    std::fflush(stdout);
    return result != 0 ? result : (faultFlag ? 1 : 0);
}
