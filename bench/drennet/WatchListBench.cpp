// The watch list with 500 rows of 20 columns in a 1280 x 1024 window, offscreen: tick column,
// up/down colours against the previous close, flashing cells. BM_WatchListSecond plays one
// second of 5,000 updates spread over the symbols with 60 coalesced repaints, each delivering
// the window's pending paint as the event loop does at 60 Hz (only what changed in view is
// drawn); its CPU time per iteration is the share of one core such a feed takes. The
// argument is the refresh interval in milliseconds (0: every update writes its row at once),
// played on a frozen clock that moves 0.2 ms an update. The second's lines are made before
// its timing, as the server makes them: the figure is the desk's decoding and showing them,
// not the bench writing them. BM_WatchListRepaint draws every
// visible row once, the most one frame can ask. The counter cells_drawn tells how many cells
// each iteration drew, so a figure with nothing drawn cannot pass for a fast one.

#include "BenchPriceSource.h"
#include "colList.h"
#include "multiPriceFr.h"
#include "rtClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWatchRows = 500;

struct WatchListFixture {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    BenchSource source;
    TcolList set;
    std::unique_ptr<TmultiPriceFr> frame;
    std::vector<QString> codes;
    std::vector<QByteArray> keys;
    qint64 cellsDrawn = 0;

    explicit WatchListFixture(int refreshInterval) {
        QDir::setCurrent(dir.path());
        QFile ini(dir.filePath("zub.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(refreshInterval > 0
                      ? "[CLIENT APP]\nMarketPriceRefreshInterval=" +
                            QByteArray::number(refreshInterval) + "\n"
                      : QByteArray("[CLIENT APP]\n"));
        ini.close();
        rt::Clock::freeze();
        for (int attr : {-1, 36, 16, 1, 2, 19, 3, 50, 48, 130, 17, 38, 31, 133, 37, 32, 20, 22,
                         21, 33})
            set.AddColumn(attr, QString::number(attr), attr == -1 ? rt::alLeft : rt::alRight, 0,
                          -1, csNormal);
        frame = std::make_unique<TmultiPriceFr>();
        frame->setColList(&set);
        frame->SetColorStyle(1);
        frame->UpColor = rt::clGreen;
        frame->DownColor = rt::clRed;
        frame->SetNeedFlashCell(true);
        for (int i = 0; i < kWatchRows; ++i) {
            const QString code = QString::number(1001 + i).rightJustified(5, u'0');
            codes.push_back(code);
            keys.push_back(code.toLatin1());
            frame->setSymbol(i, code);
            const double close = 10 + i * 0.37;
            source.feed(code, benchQuoteImage(keys.back(), close, "SEHK",
                                              "133|" + QByteArray::number(close, 'f', 2) + "|"));
        }
        frame->OnCellDraw = [this](QObject*, int) { ++cellsDrawn; };
        frame->resize(1280, 1024);
        frame->show();
        // The window is exposed once the platform says so; only then do paints draw.
        for (int i = 0; i < 100 && !(frame->windowHandle() && frame->windowHandle()->isExposed());
             ++i)
            QApplication::processEvents();
        QApplication::processEvents();
        paintPending();
        cellsDrawn = 0;
    }
    // What the event loop does when the next frame is due: the window's pending paint.
    void paintPending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
    ~WatchListFixture() {
        frame.reset();
        rt::Clock::reset();
        QDir::setCurrent(previous);
    }
    // Update n: one symbol's best prices, last, sizes and volume move.
    struct Update {
        size_t row;
        QByteArray line;
    };
    Update update(size_t n) const {
        const size_t i = (n * 7919) % kWatchRows;
        const double close = 10 + i * 0.37;
        const double last = close + double(int(n % 9) - 4) * 0.01;
        return {i, benchQuoteUpdate(keys[i], last, n)};
    }
    void deliver(const Update& u) { source.feed(codes[u.row], u.line); }
};

void BM_WatchListSecond(benchmark::State& state) {
    WatchListFixture f(int(state.range(0)));
    size_t n = 0;
    std::vector<WatchListFixture::Update> second(5000);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& u : second)
            u = f.update(n++);
        state.ResumeTiming();
        for (int k = 0; k < 5000; ++k) {
            if (k % 5 == 0)
                rt::Clock::advance(1);  // 5,000 updates in 1,000 ms
            f.deliver(second[size_t(k)]);
            if (k % 250 == 249 || k % 250 == 83 || k % 250 == 166)  // 60 of the 5,000
                f.paintPending();
        }
    }
    state.counters["core_share_pct"] =
        benchmark::Counter(double(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells_drawn"] = double(f.cellsDrawn) / double(state.iterations());
}
BENCHMARK(BM_WatchListSecond)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WatchListRepaint(benchmark::State& state) {
    WatchListFixture f(0);
    for (auto _ : state)
        f.frame->MultiPricing->repaint();
    state.counters["cells_drawn"] = double(f.cellsDrawn) / double(state.iterations());
}
BENCHMARK(BM_WatchListRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
