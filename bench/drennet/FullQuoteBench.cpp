// The full quote frame of one busy instrument, offscreen: each update line is decoded into
// the item, the frame redraws every cell from it (formatting), and the window is repainted
// at the screen's 60 Hz. BM_FullQuoteSecondAt1000 plays one second of a feed of 1,000
// updates; its CPU time per iteration is the share of one core that such a feed takes.

#include "../BenchWidgets.h"
#include "AMSPriceFr.h"
#include "BenchPriceSource.h"
#include "FullQuoteFeed.h"

#include "rtStringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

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

// The same second with the 60 frames painted as the event loop paints them: the window's
// pending paint, only what changed, instead of a repaint of the whole frame and its edits.
// The counter paints_per_second tells how often a grid of the frame was painted, so a
// figure with nothing drawn cannot pass for a fast one.
void BM_FullQuoteSecondAt1000Pending(benchmark::State& state) {
    Fixture f;
    struct PaintCount : QObject {
        qint64 paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    for (rt::TStringGrid* grid : f.frame->findChildren<rt::TStringGrid*>())
        grid->installEventFilter(&counter);
    size_t i = 0;
    for (auto _ : state) {
        for (int n = 0; n < 1000; ++n) {
            f.update(i++);
            if (n % 50 == 49 || n % 50 == 16 || n % 50 == 33)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
    }
    state.counters["paints_per_second"] = double(counter.paints) / double(state.iterations());
    state.counters["core_share_pct"] =
        benchmark::Counter(double(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullQuoteSecondAt1000Pending)->Unit(benchmark::kMillisecond)->MinTime(3.0);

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
