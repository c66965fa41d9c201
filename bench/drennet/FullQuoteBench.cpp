// The full quote frame of one busy instrument, offscreen: each update line is decoded into
// the item, the frame redraws every cell from it (formatting), and the window is repainted
// at the screen's 60 Hz. BM_FullQuoteSecondAt1000 plays one second of a feed of 1,000
// updates; its CPU time per iteration is the share of one core that such a feed takes.

#include "../BenchWidgets.h"
#include "AMSPriceFr.h"
#include "BenchPriceSource.h"

#include "rtStringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const QByteArray kImage =
    "image|00005|0|00005|20|SEHK|10|HARBOUR BANK HLDGS|21|HARBOUR BANK HLDGS|22|1|23|HKD|"
    "24|400|3|61.50|31|61.20|1|61.45|2|61.50|5|1|133|61.25|37|61.80|32|61.10|17|12345600|"
    "38|758312400|18|19000000000|131|72.30|132|48.15|73|SPREAD_A|"
    "16|24000|51|36000|52|18000|53|50000|54|12000|19|18000|61|40000|62|22000|63|9000|"
    "64|31000|55|12|56|9|57|4|58|15|59|3|65|8|66|11|67|2|68|6|69|5|"
    "110|09:29:58 4000 61.45|111|09:29:59 800 61.50|112|09:30:00 1200 61.50|"
    "113|09:30:00 400 61.45|114|09:30:01 2000 61.50|"
    "120|1234,s2,5678,0,4321,1111,2222,3333,4444,5555,6666,7777|"
    "121|9001,9002,b1234,8888,7777,6666|33|09:30:01|";

// A rotation of the updates a busy stock sends: best prices, depth, trades and the queue.
const QByteArray kUpdates[] = {
    "update|00005|1|61.50|2|61.55|3|61.55|16|26000|19|14000|33|09:30:02|",
    "update|00005|51|35000|52|19000|55|13|56|8|17|12349600|38|758558400|",
    "update|00005|110|09:29:59 800 61.50|111|09:30:00 1200 61.50|112|09:30:00 400 61.45|"
    "113|09:30:01 2000 61.50|114|09:30:02 4000 61.55|3|61.55|",
    "update|00005|120|1234,5678,0,4321,1111,2222,s2,3333|121|9002,9001,8888,b1234|",
    "update|00005|1|61.45|2|61.50|3|61.50|61|41000|62|21000|65|9|66|10|33|09:30:03|",
};

struct Fixture {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    BenchSource source;
    std::unique_ptr<TAMSPriceFr> frame;

    Fixture() {
        // An empty zub.ini: no throttling, so every update is redrawn.
        QDir::setCurrent(dir.path());
        QFile ini(dir.filePath("zub.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[CLIENT APP]\n");
        ini.close();
        source.feed("SPREAD_A", "image|SPREAD_A|73|10,0.01,20,0.02,100,0.05,200,0.1,99999,0.2|");
        frame = std::make_unique<TAMSPriceFr>(nullptr, Normal, 0);
        frame->setShowBrokerQueue(true);
        frame->setSymbol("5");
        source.feed("00005", kImage);
        frame->resize(760, 330);
        frame->show();
        QApplication::processEvents();
    }
    ~Fixture() {
        frame.reset();
        QDir::setCurrent(previous);
    }
    void update(size_t i) { source.feed("00005", kUpdates[i % std::size(kUpdates)]); }
};

void BM_FullQuoteUpdate(benchmark::State& state) {
    Fixture f;
    size_t i = 0;
    for (auto _ : state)
        f.update(i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullQuoteUpdate);

void BM_FullQuoteRepaint(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        f.frame->repaint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullQuoteRepaint);

// One second of the feed: 1,000 updates decoded and drawn into the cells, 60 repaints.
void BM_FullQuoteSecondAt1000(benchmark::State& state) {
    Fixture f;
    size_t i = 0;
    for (auto _ : state) {
        for (int n = 0; n < 1000; ++n) {
            f.update(i++);
            if (n % 50 == 49 || n % 50 == 16 || n % 50 == 33)  // 60 of the 1,000
                f.frame->repaint();
        }
    }
    state.counters["core_share_pct"] =
        benchmark::Counter(double(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullQuoteSecondAt1000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The string grid under every frame: a full repaint of 40 columns by 20 rows.
void BM_StringGridRepaint40x20(benchmark::State& state) {
    rt::TStringGrid grid;
    grid.setColCount(40);
    grid.setRowCount(20);
    grid.setFixedRows(1);
    grid.setDefaultColWidth(48);
    grid.setDefaultRowHeight(18);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 40; ++c) {
            grid.setCells(c, r, QString::number((r + 1) * 1000.25 + c, 'f', 2));
            if ((r + c) % 3 == 0)
                grid.setCellColor(c, r, rt::TColor(0x00EBDCDC));
            if ((r + c) % 5 == 0)
                grid.setCellFontColor(c, r, rt::TColor(0x000000FF));
        }
    grid.resize(grid.GridWidth(), grid.GridHeight());
    grid.show();
    QApplication::processEvents();
    for (auto _ : state)
        grid.repaint();
}
BENCHMARK(BM_StringGridRepaint40x20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Nothing may reach a configuration server.
    qputenv("KX2_INI_HOST", "127.0.0.1:9");
    return kx2bench::RunWithWidgets(argc, argv);
}
