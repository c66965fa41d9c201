#include "BinomialTree.h"

#include "BlackScholes.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace cabrosy {

int priceBinomial(PricingArgs args) {
    errno = 0;
    const int n = args.steps;
    if ((args.callPut != 0 && args.callPut != 1) || (args.style != 0 && args.style != 1) ||
        n < 1 || args.years < 0)
        return 0;
    const bool call = args.callPut == 0;
    const bool american = args.style == 1;
    const double X = args.strike;
    // One block for the four working arrays: forwards and centres (n + 1 each), multipliers
    // and values (2n + 1 each), zero-filled.
    std::vector<double> work;
    try {
        work.assign(std::size_t(n + 1) * 2 + std::size_t(2 * n + 1) * 2, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    double* F = work.data();
    double* M = F + (n + 1);
    double* A = M + (n + 1);
    double* V = A + (2 * n + 1);

    const double dt = args.years / n;
    const double s = std::sqrt(dt);
    forwardPrices(args.spot, n, dt, args.dividends, args.rates, F);
    const double move = args.volatility * s;
    if (move > 308 || move < -307) {
        errno = 1;
        return 0;
    }
    // Up and down are equally likely and their mean factor is cosh(move), so each row's
    // expected node value is its forward.
    const double c = std::cosh(move);
    M[0] = args.spot;
    double m = 1;
    for (int i = 1; i <= n; ++i) {
        m *= c;
        M[i] = F[i] / m;
    }
    const double u = std::exp(move);
    A[n] = 1;
    for (int k = 1; k <= n; ++k) {
        A[n + k] = A[n + k - 1] * u;
        A[n - k] = A[n - k + 1] / u;
    }
    for (int k = 0; k <= 2 * n; ++k) {
        const double S = M[n] * A[k];
        V[k] = call ? std::max(S - X, 0.0) : std::max(X - S, 0.0);
    }
    for (int i = n - 1; i >= 0; --i) {
        const double t = i * dt;
        const double r1 = args.discounts.valueAt(t + dt);
        const double r0 = args.discounts.valueAt(t);
        const double g = std::exp(-r1 * (t + dt)) / std::exp(-r0 * t);
        const double Mi = M[i];
        // Exercising early pays when it is worth at least holding on: the larger of the two.
        if (!american) {
            for (int j = n - i; j <= n + i; j += 2)
                V[j] = (V[j + 1] + V[j - 1]) * 0.5 * g;
        } else if (call) {
            for (int j = n - i; j <= n + i; j += 2)
                V[j] = std::max((V[j + 1] + V[j - 1]) * 0.5 * g, Mi * A[j] - X);
        } else {
            for (int j = n - i; j <= n + i; j += 2)
                V[j] = std::max((V[j + 1] + V[j - 1]) * 0.5 * g, X - Mi * A[j]);
        }
    }
    *args.price = V[n];
    return 1;
}

int priceAmerican(PricingArgs args) {
    double* const out = args.price;
    double pA = 0, pE = 0, pC = 0;
    PricingArgs tree = args;
    tree.price = &pA;
    if (!priceBinomial(std::move(tree)))
        return 0;
    PricingArgs european = args;
    european.style = 0;
    european.price = &pE;
    if (!priceBinomial(std::move(european)))
        return 0;
    args.style = 0;
    args.price = &pC;
    priceEuropean(std::move(args));
    *out = pC + pA - pE;
    return 1;
}

}  // namespace cabrosy
