#pragma once

#include "Rate.h"

#include <cstdint>

namespace cabrosy {

// What every pricing routine receives by value: the option, its volatility, copies of the
// three structures, the tree steps and where the price goes.
struct PricingArgs {
    double spot = 0;
    double strike = 0;
    double years = 0;
    int32_t callPut = 0;  // 0 call, 1 put
    int32_t style = 0;    // 0 european, 1 american, 2 capped
    double volatility = 0;
    Rate discounts;
    Rate rates;
    Rate dividends;
    int32_t steps = 0;
    double* price = nullptr;
};

// A pricing routine: 1 with the price written through args.price, 0 without a price.
using PricingRoutine = int (*)(PricingArgs args);

// The routine of a style (0 to 2), nullptr for any other.
PricingRoutine routineOfStyle(int32_t style);

}  // namespace cabrosy
