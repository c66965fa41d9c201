// The trade summary of one account's day: 10,000 fills over 50 symbols, both sides, 20 BCANs
// and 10 prices. One iteration counts one new fill and takes it back (its symbol-and-side,
// BCAN and price rows each recalculated); the floor rebuilds the whole summary from the same
// fills, as a full load does.

#include "../BenchMain.h"
#include "TradeSummaryData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<TTradeSummaryFill> dayOfFills() {
    std::vector<TTradeSummaryFill> fills;
    fills.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        TTradeSummaryFill f;
        f.TradeNo = QStringLiteral("T%1").arg(i);
        f.Account = QStringLiteral("A1");
        f.Symbol = QStringLiteral("%1").arg(i % 50 + 1, 5, 10, QLatin1Char('0'));
        f.Side = (i / 50) % 2;
        f.BCAN = QStringLiteral("B%1").arg((i / 100) % 20);
        f.Qty = 100 + i % 7 * 100;
        f.Price = 10 + (i % 10) * 0.01;
        fills.push_back(f);
    }
    return fills;
}

void BM_NewFillUpdatesItsThreeLevels(benchmark::State& state) {
    const std::vector<TTradeSummaryFill> fills = dayOfFills();
    TTradeSummaryTree tree;
    for (const TTradeSummaryFill& f : fills)
        tree.Apply(f);
    TTradeSummaryFill fresh = fills[4321];
    fresh.TradeNo = QStringLiteral("NEW");
    TTradeSummaryFill busted = fresh;
    busted.Completed = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.Apply(fresh));
        benchmark::DoNotOptimize(tree.Apply(busted));
    }
}
BENCHMARK(BM_NewFillUpdatesItsThreeLevels);

void BM_FloorFullRebuild(benchmark::State& state) {
    const std::vector<TTradeSummaryFill> fills = dayOfFills();
    TTradeSummaryTree tree;
    for (auto _ : state) {
        tree.Clear();
        for (const TTradeSummaryFill& f : fills)
            tree.Apply(f);
        benchmark::DoNotOptimize(tree.Count());
    }
}
BENCHMARK(BM_FloorFullRebuild);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
