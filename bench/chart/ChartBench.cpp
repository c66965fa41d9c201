// MACD (12,26,9) and DMI (14) over 100,000 daily bars through the indicator framework into a
// value receiver, next to a plain loop computing the same values over a std::vector; and
// 100,000 bars appended to a price series store next to std::vector::push_back of them.
#include "StockData.h"
#include "StockFunction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Each benchmark here reports its passes times this count as items, so the rates read as bars per
// second and compare directly, although the indicators give no values for their first bars.
constexpr int kBars = 100000;

// Built once, on the first call, from a fixed seed, so all the benchmarks of a run see the same
// bars. The walk goes on from the unrounded price while the close is rounded: at p = 50.4567 the
// close is 50.46 and the next open 50.4567. High and low lie 0.1 outside the body, so a bar's
// range is never zero.
const std::vector<TStockDataRecord>& bars() {
    static const std::vector<TStockDataRecord> list = [] {
        std::vector<TStockDataRecord> v;
        std::mt19937 rng(7);
        std::normal_distribution<double> n(0, 0.01);
        double p = 50;
        for (int i = 0; i < kBars; ++i) {
            const double o = p;
            p *= std::exp(n(rng));
            const double c = std::round(p * 100) / 100;
            v.push_back({30000.0 + i, std::max(o, c) + 0.1, std::min(o, c) - 0.1, o, c, 1000 + i});
        }
        return v;
    }();
    return list;
}

// Filled once from bars() in time order and shared by both indicator benchmarks; the caller gets a
// reference to the one static store, not a copy.
TStockData& store() {
    static TStockData s = [] {
        TStockData d;
        for (const TStockDataRecord& r : bars())
            d.Add(r.time, r.high, r.low, r.open, r.close, r.volume);
        return d;
    }();
    return s;
}

void run(benchmark::State& state, const char* cls, const char* param) {
    // The first call of store() fills the bars and the store here, ahead of the timed loop.
    auto f = CreateStockFunction(cls, &store());
    f->SetParam(param);
    double sum = 0;
    // The receiver only adds the value up, so the time measured is that of the framework and its
    // calls, not of any use of the values.
    f->OnValue = [&sum](int, void*, double v, rt::TDateTime) { sum += v; };
    int context = 0;
    for (auto _ : state) {
        f->EnumFunctionValue(bars().front().time, bars().back().time, &context);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

void BM_MacdFunction(benchmark::State& state) { run(state, "TMACDFunction", "12,26,9"); }
void BM_DmiFunction(benchmark::State& state) { run(state, "TDirectionalMovementIndexFunction", "14"); }

// The floor: the same MACD over the vector, values handed to the same kind of receiver.
void BM_MacdPlainLoop(benchmark::State& state) {
    const auto& v = bars();
    double sum = 0;
    const auto receive = [&sum](double x) { sum += x; };
    // The periods are parameters, as the indicator's are.
    int S = 12, L = 26, G = 9;
    // Hides the three values from the optimiser, which could otherwise fold 12, 26 and 9 into the
    // loop and unroll the averaging window.
    benchmark::DoNotOptimize(S);
    benchmark::DoNotOptimize(L);
    benchmark::DoNotOptimize(G);
    for (auto _ : state) {
        // Both buffers are allocated anew in each pass, so their cost is part of the figure.
        std::vector<double> seed(size_t(std::max(S, L)));
        std::vector<double> ring(size_t(G), 0.0);
        double e1 = 0, e2 = 0;
        // With 12 and 26 the weights of the newest close are 2/13 (about 0.154) and 2/27 (about
        // 0.074).
        const double a1 = 2.0 / (S + 1), a2 = 2.0 / (L + 1);
        int count = 0, pos = 0;
        const size_t full = seed.size();
        for (size_t i = 0; i < v.size(); ++i) {
            const double c = v[i].close;
            // The first 26 closes are only stored. At i = 25 the short average starts as the mean
            // of closes 0 to 11 and the long one as the mean of closes 0 to 25; i = 26 is the
            // first bar to hand out values.
            if (i < full) {
                seed[i] = c;
                if (i + 1 == full) {
                    for (int k = 0; k < S; ++k)
                        e1 += seed[size_t(k)];
                    for (int k = 0; k < L; ++k)
                        e2 += seed[size_t(k)];
                    e1 /= S;
                    e2 /= L;
                }
                continue;
            }
            e1 = c * a1 + (1 - a1) * e1;
            e2 = c * a2 + (1 - a2) * e2;
            const double d = e1 - e2;
            // The ring keeps the last 9 differences; the tenth overwrites slot 0. While it fills,
            // slots 0 to count - 1 are exactly those written, and once it is full their order does
            // not matter to the sum, so the signal is always a plain mean over count values.
            ring[size_t(pos)] = d;
            pos = (pos + 1) % G;
            count = std::min(count + 1, G);
            double s = 0;
            for (int k = 0; k < count; ++k)
                s += ring[size_t(k)];
            receive(d);
            receive(s / count);
            receive(d - s / count);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

void BM_DmiPlainLoop(benchmark::State& state) {
    const auto& v = bars();
    double sum = 0;
    const auto receive = [&sum](double x) { sum += x; };
    int N = 14;
    benchmark::DoNotOptimize(N);
    for (auto _ : state) {
        double pdm = 0, mdm = 0, tr = 0, adx = 0;
        // For 14 periods the old value keeps 13/14 of its weight and the new one gets 1/14. All
        // four averages start from zero, with no seeding stretch as in the MACD loop.
        const double e = (N - 1.0) / N;
        for (size_t i = 1; i < v.size(); ++i) {
            const TStockDataRecord &r = v[i], &p = v[i - 1];
            const double up = r.high - p.high, down = p.low - r.low;
            // Only the larger move counts, and only if positive: up 0.5 against down 0.3 adds 0.5
            // here and 0 to mdm; equal moves add 0 to both.
            pdm = e * pdm + (1 - e) * (up > down && up > 0 ? up : 0);
            mdm = e * mdm + (1 - e) * (down > up && down > 0 ? down : 0);
            tr = e * tr + (1 - e) * std::max({std::fabs(r.high - r.low), std::fabs(r.high - p.close),
                                              std::fabs(r.low - p.close)});
            // Guards the division below. A skipped bar hands out nothing and leaves adx as it was.
            if (tr == 0)
                continue;
            const double pdi = pdm / tr, mdi = mdm / tr;
            // Both are zero until some bar makes a new high or low against its predecessor; the
            // ratio below would then be 0/0 and the NaN would stay in adx for good.
            if (pdi + mdi == 0)
                continue;
            // Works on fractions: 0.3 against 0.1 gives 0.5. The scaling to percent happens only
            // as the values are handed out.
            adx = e * adx + (1 - e) * std::fabs((pdi - mdi) / (pdi + mdi));
            receive(pdi * 100);
            receive(mdi * 100);
            receive(adx * 100);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

void BM_StoreAppend(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh store per pass, so its growth and its destruction are both timed.
        TStockData s;
        for (const TStockDataRecord& r : bars())
            s.Add(r.time, r.high, r.low, r.open, r.close, r.volume);
        benchmark::DoNotOptimize(s.GetItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

void BM_VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        // No reserve(), so the vector's reallocations count, as the store's own growth does.
        std::vector<TStockDataRecord> s;
        for (const TStockDataRecord& r : bars())
            s.push_back({r.time, r.high, r.low, r.open, r.close, r.volume});
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

BENCHMARK(BM_MacdFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MacdPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DmiFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DmiPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
