// The multi quote palette with its quote tabs loaded, 1280 x 1024 offscreen, fed 5,000
// updates a second over every loaded symbol with 60 coalesced repaints (the window's pending
// paint delivered as the event loop does at 60 Hz). BM_PaletteSecond/5 loads all five quote
// tabs with 200 symbols each; BM_PaletteSecond/1 only the shown tab, under the same feed (the
// updates of the other tabs' symbols still decode, with nobody listening). Their CPU times
// per iteration are the share of one core such a feed takes; the goal is the first within
// 1.2 times the second, which holds only while hidden tabs draw nothing. cells_drawn counts
// what each second drew, so a figure with nothing drawn cannot pass for a fast one.

#include "BenchPriceSource.h"
#include "Kx2MultiPriceFrame.h"
#include "multiPriceFr.h"
#include "rtClock.h"
#include "rtStringGrid.h"
#include "../BenchWidgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTabs = 5;
constexpr int kRowsPerTab = 200;

struct PaletteFixture {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    BenchSource source;
    std::unique_ptr<TKx2MultiPriceFrm> view;
    std::vector<QString> codes;
    std::vector<QByteArray> keys;
    qint64 cellsDrawn = 0;

    explicit PaletteFixture(int loadedTabs) {
        QDir::setCurrent(dir.path());
        QFile ini(dir.filePath("zub.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[CLIENT APP]\n");
        ini.close();
        rt::Clock::freeze();
        TKx2MultiPriceFrm prototype;
        view.reset(static_cast<TKx2MultiPriceFrm*>(prototype.Clone()));
        view->resize(1280, 1024);
        for (int i = 0; i < kTabs * kRowsPerTab; ++i) {
            const QString code = QString::number(1001 + i).rightJustified(5, u'0');
            codes.push_back(code);
            keys.push_back(code.toLatin1());
            const double close = 10 + (i % 500) * 0.37;
            source.feed(code, benchQuoteImage(keys.back(), close, "HKFE"));
        }
        for (int tab = 0; tab < loadedTabs; ++tab) {
            TmultiPriceFr* list = view->multiQuote[tab];
            for (int row = 0; row < kRowsPerTab; ++row)
                list->setSymbol(row, codes[size_t(tab * kRowsPerTab + row)]);
        }
        for (TmultiPriceFr* list : view->multiQuote)
            list->OnCellDraw = [this](QObject*, int) { ++cellsDrawn; };
        view->PageControl1->setCurrentWidget(view->multiQuote[0]->parentWidget());
        view->show();
        for (int i = 0; i < 100 && !(view->windowHandle() && view->windowHandle()->isExposed());
             ++i)
            QApplication::processEvents();
        QApplication::processEvents();
        paintPending();
        cellsDrawn = 0;
    }
    void paintPending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
    ~PaletteFixture() {
        view.reset();
        rt::Clock::reset();
        QDir::setCurrent(previous);
    }
    // Update n: one contract's best prices, last, size and volume move.
    void update(size_t n) {
        const size_t i = (n * 7919) % codes.size();
        const double close = 10 + double(i % 500) * 0.37;
        const double last = close + double(int(n % 9) - 4) * 0.01;
        source.feed(codes[i], benchQuoteUpdate(keys[i], last, n));
    }
};

void BM_PaletteSecond(benchmark::State& state) {
    PaletteFixture f(int(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        for (int k = 0; k < 5000; ++k) {
            if (k % 5 == 0)
                rt::Clock::advance(1);
            f.update(n++);
            if (k % 250 == 249 || k % 250 == 83 || k % 250 == 166)
                f.paintPending();
        }
    }
    state.counters["cells_drawn"] = double(f.cellsDrawn) / double(state.iterations());
}
BENCHMARK(BM_PaletteSecond)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    // Nothing may reach a configuration server.
    qputenv("KX2_INI_HOST", "127.0.0.1:9");
    return kx2bench::RunWithWidgets(argc, argv);
}
