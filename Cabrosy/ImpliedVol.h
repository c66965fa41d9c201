#pragma once

#include "PricingArgs.h"

namespace cabrosy {

// The volatility at which the doubling of the bracketing search gives up: 10,000 % a year.
// Above it no market price is meant, and a price that levels off below its target (as a
// call's does under dividends) would otherwise double the volatility forever.
constexpr double kVolatilityCeiling = 100.0;

// The volatility at which routine reproduces target within accuracy, each stage trying at most
// maxIter steps (at least 1). args carries everything but the volatility. 1 with *vol stored;
// 0 with *vol = -1 when the target lies outside the prices the option can have or no stage
// converged.
int impliedVolSearch(const PricingArgs& args, double target, PricingRoutine routine,
                     int maxIter, double accuracy, double* vol);

// Newton's iteration on a finite-difference vega; a flat or broken vega ends it.
int impliedVolNewton(const PricingArgs& args, double target, PricingRoutine routine,
                     int maxIter, double accuracy, double* vol);

// Doubling from 0.01 up to the ceiling, then regula falsi between the ends.
int impliedVolBracket(const PricingArgs& args, double target, PricingRoutine routine,
                      int maxIter, double accuracy, double* vol);

}  // namespace cabrosy
