/*
 * Prices European calls and puts in closed form on an approximated normal distribution.
 * priceEuropean reads the discount rate at expiry, has forwardPrices turn spot, dividends and
 * rates into a forward, and passes that to blackScholes as the underlying. blackScholes picks
 * discount, carry and probabilities by case, then joins them in one formula per option type.
 */
#include "BlackScholes.h"

#include <cmath>
#include <cstdio>

namespace cabrosy {

double erfcApprox(double x) {
    const double z = std::fabs(x);
    const double t = 1 / (1 + 0.5 * z);
    const double p =
        1.00002368 +
        t * (0.37409196 +
             t * (0.09678418 +
                  t * (-0.18628806 +
                       t * (0.27886807 +
                            t * (-1.13520398 +
                                 t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))));
    const double e = -z * z - 1.26551223 + t * p;
    // Far in the tail the value is below the smallest double: 0 without the range error
    // that exp() would leave in errno, which the solver reads as a failed valuation.
    const double y = e < -708 ? 0.0 : t * std::exp(e);
    // The fit is evaluated for the absolute value; negative arguments follow from erfc(-z) = 2 -
    // erfc(z).
    return x >= 0 ? y : 2 - y;
}

double normalCdf(double x) {
    return 0.5 * erfcApprox(-x / std::sqrt(2.0));
}

int32_t blackScholes(double S, double X, double T, int32_t callPut, double r, double b,
                     double sigma, double& price, double& delta) {
    double D, C, N1, N2;
    // This close to expiry the price is the payoff: S 105 and X 100 give a call of 5. It also
    // keeps T = 0 out of the division by sd.
    if (T >= 0 && T < 0.0001) {
        D = 1;
        C = 1;
        N1 = N2 = S > X ? 1 : 0;
    } else if (T < 0) {
        std::fprintf(stderr, "expired option, x=%f, p/c=%s, t: %f\n", X,
                     callPut == 0 ? "CALL" : "PUT", T);
        D = C = 0;
        N1 = N2 = 0;
    } else if (S <= 0 || S / X <= 0) {
        D = C = 0;
        N1 = N2 = 0;
    } else {
        const double sd = std::sqrt(T) * sigma;
        const double d1 = (std::log(S / X) + (0.5 * sigma * sigma + b) * T) / sd;
        N1 = normalCdf(d1);
        N2 = normalCdf(d1 - sd);
        D = std::exp(-r * T);
        C = std::exp(b * T);
    }
    if (callPut == 0) {
        price = (S * C * N1 - X * N2) * D;
        delta = D * C * N1;
    } else if (callPut == 1) {
        price = ((1 - N2) * X - (1 - N1) * S * C) * D;
        delta = -(1 - N1) * D * C;
    }
    return 1;
}

int priceEuropean(PricingArgs args) {
    const double rd = args.discounts.valueAt(args.years);
    double forwards[2];
    forwardPrices(args.spot, 1, args.years, args.dividends, args.rates, forwards);
    double delta = 0;
    // The carry is 0 because the forward already contains it; a rate here would count it twice.
    blackScholes(forwards[1], args.strike, args.years, args.callPut, rd, 0, args.volatility,
                 *args.price, delta);
    return 1;
}

}  // namespace cabrosy
