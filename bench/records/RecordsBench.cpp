// Decoding order-server image lines into records and inserting them into the order base
// list, and the memory an order takes with 100,000 loaded.

#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <fstream>
#include <malloc.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

class BenchOrderList : public TZUBOrderBaseList {
public:
    void SubscribeMultipleApproveUpdate() override {}
    void recoverFromDB() override {}
    void subscribeUpdate(const QString&) override {}
    void reloadExchTradeFromDB() override {}
    void reloadZubOrder(int) override {}
};

QByteArray orderLine(int i) {
    return QByteArray("ORDER_SEHK|6|ORD") + QByteArray::number(i) +
           "|0|00700|4|2000|3|385.4|11|" + QByteArray::number(i % 2) + "|5|1|10|C00" +
           QByteArray::number(i % 5000) +
           "|13|dealer1|20|SEHK|501|09:15:00|33|09:15:01|23|HKD|401|2000|40|0|489|0|"
           "487|DLR=D7,BRK=B1|400|WEB|1117|0|502|TRADE|";
}

QByteArray tradeLine(int i) {
    return QByteArray("TRADE_SEHK|7|EX") + QByteArray::number(i) + "|8|T" +
           QByteArray::number(i) + "|6|ORD" + QByteArray::number(i) +
           "|0|00700|10|C001|11|0|13|dealer1|4|400|3|385.2|5|3|43|0|33|10:31:05|20|SEHK|";
}

// The program keeps its day's records, so its heap does not shrink and grow again between
// them; a round's records freed at its end are kept in the process for the next round in
// the same way, or each round would pay the first touch of every page again (page faults,
// a third of a round on the shared virtual machine) and the allocator's layout would decide
// the figure.
void keepFreedHeap() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

// Order and trade lines, decoded and inserted; the list is cleared between rounds.
void BM_DecodeAndInsert(benchmark::State& state) {
    keepFreedHeap();
    const int n = static_cast<int>(state.range(0));
    std::vector<QByteArray> orders, trades;
    for (int i = 0; i < n; ++i) {
        orders.push_back(orderLine(i));
        trades.push_back(tradeLine(i));
    }
    for (auto _ : state) {
        BenchOrderList list;
        for (int i = 0; i < n; ++i) {
            list.AddOrder(TzubOrder::CreateFromCommand(orders[i]));
            list.AddTrade(TzubTrade::CreateFromCommand(trades[i]));
        }
        benchmark::DoNotOptimize(list.getOrderCount());
        state.PauseTiming();
        list.ClearRecords();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_DecodeAndInsert)->Arg(10000)->Unit(benchmark::kMillisecond);

// Resident size, with freed heap given back first so that earlier rounds do not hide the
// growth.
long residentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_MemoryPerOrder(benchmark::State& state) {
    const int n = 100000;
    for (auto _ : state) {
        const long before = residentBytes();
        auto list = std::make_unique<BenchOrderList>();
        for (int i = 0; i < n; ++i)
            list->AddOrder(TzubOrder::CreateFromCommand(orderLine(i)));
        const long after = residentBytes();
        state.counters["bytes_per_order"] = double(after - before) / n;
        state.counters["orders"] = list->getOrderCount();
        benchmark::DoNotOptimize(list->getOrderCount());
    }
}
BENCHMARK(BM_MemoryPerOrder)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
