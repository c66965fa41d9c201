// Lines per second of TAttrObject::processCommand on realistic quote lines, next to the
// floor of only finding every "|" of the same bytes with memchr.
#include "AttrObject.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <cstring>

namespace {

// A live update of a stock: prices, sizes, turnover, time and a few flags.
QByteArray updateLine() {
    // After the command and the key come 25 number and value pairs, each closed by a bar, the last
    // one too; pairCount() relies on that.
    return "update|00005|1|62.350|2|62.400|3|62.400|4|62.550|5|62.100|16|125200|19|88400|"
           "17|19875600|18|1238715420.500|33|10:31:27|34|0.450|35|0.726|6|62.250|7|62.300|"
           "8|62.200|9|62.450|10|62.500|11|62.550|12|48000|13|112000|14|73200|15|96000|"
           "131|4|132|7|136|1|";
}

// The image of the same stock: the update's fields plus names, statics and depth.
QByteArray imageLine() {
    QByteArray line =
        "image|00005|0|00005|1|62.350|2|62.400|3|62.400|4|62.550|5|62.100|"
        "20|SEHK|21|HSBC HOLDINGS|22|0|26||31|61.950|33|10:31:27|"
        "36|\xA6\xD7\xA4\xE4\xB1\xB1\xAA\xD1|505|\xBB\xE3\xB7\xE1\xBF\xD8\xB9\xC9|"
        "73|0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1|133|62.000|"
        "16|125200|19|88400|17|19875600|18|1238715420.500|34|0.450|35|0.726|";
    // Each level adds three pairs, numbered 40, 60 and 80 plus the level, so ten levels never
    // overlap. Level 9 gives 49 with 61.900, 69 with 61.950 and 89 with 40000.
    for (int level = 0; level < 10; ++level) {
        const double bid = 62.350 - 0.05 * level;
        line += QByteArray::number(40 + level) + '|' + QByteArray::number(bid, 'f', 3) + '|';
        line += QByteArray::number(60 + level) + '|' + QByteArray::number(bid + 0.05, 'f', 3) + '|';
        line += QByteArray::number(80 + level) + '|' + QByteArray::number(4000 * (level + 1)) + '|';
    }
    line += "140|400|141|HKD|142|Y|143|0|144|1|145|HK|146|N|147|2000|";
    return line;
}

int pairCount(const QByteArray& line) {
    // Two bars close the command and the key, and each pair has two more: the update's 52 bars
    // give (52 - 2) / 2 = 25. An empty value, as in "26||", still counts.
    return (int(line.count('|')) - 2) / 2;
}

void splitFloor(benchmark::State& state, const QByteArray& line) {
    for (auto _ : state) {
        const char* p = line.constData();
        const char* end = p + line.size();
        int fields = 0;
        while (p < end) {
            const void* bar = std::memchr(p, '|', size_t(end - p));
            // Reached only when text follows the last bar; these lines end in a bar, so p arrives
            // at end and the loop condition stops the scan.
            if (!bar)
                break;
            p = static_cast<const char*>(bar) + 1;
            ++fields;
        }
        benchmark::DoNotOptimize(fields);
    }
    // One item is one line, not one pair, so the floor's rate and the parser's compare directly.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(pairCount(line)) + " pairs");
}

void processLine(benchmark::State& state, const QByteArray& line, const QByteArray& prime) {
    TAttrObject obj;
    obj.processCommand(prime);  // a live item already holds its image
    // The same line is applied over and over, so after the first pass it brings values the object
    // already holds.
    for (auto _ : state) {
        obj.processCommand(line);
        benchmark::DoNotOptimize(obj.updatedCount());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(pairCount(line)) + " pairs");
}

void BM_SplitFloor_Update(benchmark::State& state) {
    splitFloor(state, updateLine());
}
void BM_ProcessCommand_Update(benchmark::State& state) {
    processLine(state, updateLine(), imageLine());
}
void BM_SplitFloor_Image(benchmark::State& state) {
    splitFloor(state, imageLine());
}
void BM_ProcessCommand_Image(benchmark::State& state) {
    processLine(state, imageLine(), imageLine());
}

}  // namespace

BENCHMARK(BM_SplitFloor_Update);
BENCHMARK(BM_ProcessCommand_Update);
BENCHMARK(BM_SplitFloor_Image);
BENCHMARK(BM_ProcessCommand_Image);

// The main this supplies creates no Qt application object, so nothing timed here may need an event
// loop.
BENCHMARK_MAIN();
