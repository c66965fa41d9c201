#pragma once

#include "PricingArgs.h"

#include <cstdint>

namespace cabrosy {

// Complementary error function: the Chebyshev-fitted rational approximation of Numerical
// Recipes (fractional error below 1.2e-7). Kept instead of std::erfc so that prices agree
// with the figures the desks have always seen to the last digit.
double erfcApprox(double x);
// Standard normal distribution function on erfcApprox.
double normalCdf(double x);

// Generalised Black-Scholes: S underlying, X strike, T years, r discount rate, b carry rate,
// sigma volatility. Always 1; a callPut other than 0 or 1 leaves both outputs untouched.
int32_t blackScholes(double S, double X, double T, int32_t callPut, double r, double b,
                     double sigma, double& price, double& delta);

// Style 0: Black's formula on the forward price at expiry, discounted at the discount curve.
int priceEuropean(PricingArgs args);

}  // namespace cabrosy
