// Merging orders with a sub-order and two trades each into the session's order list, in the
// order parents first and with a fifth of the children arriving before their order, against
// the floor of decoding the same lines alone; and the heap an order takes with its
// children.

#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <malloc.h>
#include <memory>
#include <vector>

namespace {

struct Lines {
    QByteArray order, exch, trade1, trade2;
};

Lines linesOf(int i) {
    const QByteArray n = QByteArray::number(i);
    Lines l;
    l.order = "ORD_U1|6|O" + n + "|0|00700|4|2000|3|385.4|11|0|5|2|10|C" +
              QByteArray::number(i % 5000) +
              "|13|U1|20|SEHK|501|09:15:00|33|09:15:01|23|HKD|401|2000|40|0|489|0|400|WEB|";
    l.exch = "SUBORDER_SEHK|7|E" + n + "|6|O" + n +
             "|0|00700|4|2000|3|385.4|11|0|5|2|10|C001|13|U1|20|SEHK|33|09:15:02|";
    l.trade1 = "TRADE_SEHK|7|E" + n + "|8|T" + n + "a|6|O" + n +
               "|0|00700|10|C001|11|0|13|U1|4|400|3|385.2|5|3|43|0|33|10:31:05|20|SEHK|";
    l.trade2 = "TRADE_SEHK|7|E" + n + "|8|T" + n + "b|6|O" + n +
               "|0|00700|10|C001|11|0|13|U1|4|600|3|385.4|5|3|43|0|33|10:31:06|20|SEHK|";
    return l;
}

std::vector<Lines> makeLines(int n) {
    std::vector<Lines> lines;
    lines.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        lines.push_back(linesOf(i));
    return lines;
}

void decodeOnly(const Lines& l) {
    benchmark::DoNotOptimize(TzubOrder::CreateFromCommand(l.order));
    benchmark::DoNotOptimize(TexchOrder::CreateFromCommand(l.exch));
    benchmark::DoNotOptimize(TzubTrade::CreateFromCommand(l.trade1));
    benchmark::DoNotOptimize(TzubTrade::CreateFromCommand(l.trade2));
}

void merge(TZUBOrderList& list, const Lines& l, bool childrenFirst) {
    const auto children = [&] {
        list.AddExchOrder(TexchOrder::CreateFromCommand(l.exch));
        list.AddTrade(TzubTrade::CreateFromCommand(l.trade1));
        list.AddTrade(TzubTrade::CreateFromCommand(l.trade2));
    };
    if (childrenFirst)
        children();
    list.ProcessZUBOrderReceived(TzubOrder::CreateFromCommand(l.order));
    if (!childrenFirst)
        children();
}

std::unique_ptr<TZUBOrderList> newList() {
    auto list = std::make_unique<TZUBOrderList>();
    list->firstData = false;
    list->AddUser("U1");
    return list;
}

// The program keeps its day's records, so its heap does not shrink and grow again between
// them. Freeing a merged list between rounds handed most of its heap back whenever the
// allocator's thresholds, moved by the sizes of the blocks freed before, said so, and the
// next round paid a first touch of every page again: 100,000 more page faults in some runs
// than in others of the same merge, the half of a round by which the figure swung. Freed
// heap is kept for the next round, as the records bench does.
void keepFreedHeap() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
}

// The first merge in a process pays for every page the heap grows by, whichever arrival
// order it uses: on the shared virtual machine a first touch of a page costs about 30 us,
// which made the first merge benchmark four times slower than the same merge repeated.
// The floor never grows the heap (each record is dropped at once), so both merges are
// measured on a heap already grown by one untimed merge.
void growHeapOnce(const std::vector<Lines>& lines) {
    static bool grown = false;
    if (grown)
        return;
    grown = true;
    keepFreedHeap();
    auto list = newList();
    for (const Lines& l : lines)
        merge(*list, l, false);
}

// The floor: the same lines decoded into records and dropped.
void BM_DecodeFloor(benchmark::State& state) {
    keepFreedHeap();
    const std::vector<Lines> lines = makeLines(int(state.range(0)));
    for (auto _ : state) {
        for (const Lines& l : lines)
            decodeOnly(l);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_DecodeFloor)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MergeParentsFirst(benchmark::State& state) {
    const std::vector<Lines> lines = makeLines(int(state.range(0)));
    growHeapOnce(lines);
    for (auto _ : state) {
        state.PauseTiming();
        auto list = newList();
        state.ResumeTiming();
        for (const Lines& l : lines)
            merge(*list, l, false);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_MergeParentsFirst)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MergeFifthChildrenFirst(benchmark::State& state) {
    const std::vector<Lines> lines = makeLines(int(state.range(0)));
    growHeapOnce(lines);
    for (auto _ : state) {
        state.PauseTiming();
        auto list = newList();
        state.ResumeTiming();
        for (size_t i = 0; i < lines.size(); ++i)
            merge(*list, lines[i], i % 5 == 0);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_MergeFifthChildrenFirst)->Arg(100000)->Unit(benchmark::kMillisecond);

// Bytes the heap has handed out, from small chunks and from mapped blocks alike; unlike the
// resident size it moves with every allocation, whatever else runs on the machine.
size_t heapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap growth per order with its sub-order and two trades, the lines made beforehand.
void BM_MemoryPerOrder(benchmark::State& state) {
    const int n = 100000;
    const std::vector<Lines> lines = makeLines(n);
    for (auto _ : state) {
        const size_t before = heapBytesInUse();
        auto list = newList();
        for (const Lines& l : lines)
            merge(*list, l, false);
        const size_t after = heapBytesInUse();
        state.counters["bytes_per_order"] = double(after - before) / n;
        benchmark::DoNotOptimize(list->getOrderCount());
    }
}
BENCHMARK(BM_MemoryPerOrder)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
