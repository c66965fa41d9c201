// The proposal of a combined order's fills for 200 client orders over 50 price levels, with
// its lot passes and round robin, against the floor of a plain proportional split of the same
// numbers (each client's share of each level, rounded down) in the same run.

#include "../BenchMain.h"
#include "TradeAllocation.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace TradeAllocation;

const int kClients = 200;
const int kLevels = 50;

struct Book {
    Book() {
        for (int i = 0; i < kClients; ++i) {
            clients.push_back({QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')),
                               double(1000 + i % 7 * 300), 1});
            combined += clients.back().qty;
        }
        double left = combined;
        for (int l = 0; l < kLevels && left > 0; ++l) {
            const double qty = l + 1 == kLevels ? left : std::floor(combined / kLevels);
            levels.push_back({QStringLiteral("T%1").arg(l), QStringLiteral("00005"), 0,
                              50.0L + l * 0.05L, qty});
            left -= qty;
        }
        SortClientOrders(clients);
    }
    std::vector<TClientOrder> clients;
    std::vector<TPriceLevel> levels;
    double combined = 0;
};

Book& book() {
    static Book b;
    return b;
}

void BM_Allocation_AutoAllocate(benchmark::State& state) {
    Book& b = book();
    for (auto _ : state) {
        auto proposal = AutoAllocate(b.levels, b.clients, b.combined,
                                     [](const QString&) { return 100; });
        benchmark::DoNotOptimize(proposal);
    }
}
BENCHMARK(BM_Allocation_AutoAllocate)->Unit(benchmark::kMicrosecond);

void BM_Allocation_FloorSplit(benchmark::State& state) {
    Book& b = book();
    for (auto _ : state) {
        std::vector<std::vector<double>> shares(b.clients.size());
        for (size_t c = 0; c < b.clients.size(); ++c)
            for (const TPriceLevel& level : b.levels)
                shares[c].push_back(std::floor(b.clients[c].qty / b.combined * level.qty));
        benchmark::DoNotOptimize(shares);
    }
}
BENCHMARK(BM_Allocation_FloorSplit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
