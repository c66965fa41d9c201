// The pricing library's two exports against floors doing the same work by hand in the same
// run: an American put with its delta (six trees and three closed forms) against one plain
// 40-step tree over a std::vector, and the implied volatility of a European call against one
// closed-form valuation.

#include "BlackScholes.h"
#include "Cabrosy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const RatePoint kRate{1, 0.05};
const RateList kRates{1, &kRate};
const RateList kNone{0, nullptr};

void AmericanPutWithDelta(benchmark::State& state) {
    double price = 0, delta = 0;
    for (auto _ : state) {
        _GetOptionPrice(100, 100, &price, 1, 1, 40, 1, 40, 1e-9, &kNone, &kRates, &kRates, 0.25,
                        &delta);
        benchmark::DoNotOptimize(price);
        benchmark::DoNotOptimize(delta);
    }
}
BENCHMARK(AmericanPutWithDelta);

// The floor: one American put on the same 40-step tree, written straight over a vector.
double plainTree(double spot, double strike, double years, double rate, double vol, int n) {
    std::vector<double> F(n + 1), M(n + 1), A(2 * n + 1), V(2 * n + 1);
    const double dt = years / n, move = vol * std::sqrt(dt), c = std::cosh(move);
    for (int i = 0; i <= n; ++i)
        F[i] = spot * std::exp(i * dt * rate);
    double m = 1;
    M[0] = spot;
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
    for (int k = 0; k <= 2 * n; ++k)
        V[k] = std::max(strike - M[n] * A[k], 0.0);
    for (int i = n - 1; i >= 0; --i) {
        const double t = i * dt;
        const double g = std::exp(-rate * (t + dt)) / std::exp(-rate * t);
        for (int j = n - i; j <= n + i; j += 2)
            V[j] = std::max((V[j + 1] + V[j - 1]) * 0.5 * g, strike - M[i] * A[j]);
    }
    return V[n];
}

void PlainTreeFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(plainTree(100, 100, 1, 0.05, 0.25, 40));
}
BENCHMARK(PlainTreeFloor);

void ImpliedVolEuropeanCall(benchmark::State& state) {
    double premium = 0, unused = 0;
    _GetOptionPrice(100, 105, &premium, 0.5, 0, 40, 0, 40, 1e-9, &kNone, &kRates, &kRates, 0.3,
                    &unused);
    double vol = 0, delta = 0;
    for (auto _ : state) {
        _Cabrosyulator(100, 105, premium, 0.5, 0, 40, 0, 40, 1e-9, &kNone, &kRates, &kRates,
                       &vol, &delta);
        benchmark::DoNotOptimize(vol);
    }
}
BENCHMARK(ImpliedVolEuropeanCall);

void BlackScholesFloor(benchmark::State& state) {
    double price = 0, delta = 0, spot = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spot);
        cabrosy::blackScholes(spot, 105, 0.5, 0, 0.05, 0, 0.3, price, delta);
        benchmark::DoNotOptimize(price);
    }
}
BENCHMARK(BlackScholesFloor);

}  // namespace

BENCHMARK_MAIN();
