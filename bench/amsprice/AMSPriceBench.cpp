// The AMS price view under a feed of 1,000 updates a second, offscreen: the view with its
// strips, title-bar states and listeners against the bare full quote frame it hosts, fed
// the same lines and repainted at 60 Hz in the same run. The goal is processor time within
// 1.2 times the floor.

#include "../BenchWidgets.h"
#include "../drennet/BenchPriceSource.h"
#include "../drennet/FullQuoteFeed.h"
#include "AMSPriceFr.h"
#include "Kx2AMSPriceView.h"
#include "UserConfigMgr.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Feed {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    BenchSource source;

    Feed() {
        // An empty zub.ini: no throttling, so every update is redrawn.
        QDir::setCurrent(dir.path());
        QFile ini(dir.filePath("zub.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[CLIENT APP]\n");
        ini.close();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        source.feed("SPREAD_A", "image|SPREAD_A|73|10,0.01,20,0.02,100,0.05,200,0.1,99999,0.2|");
    }
    ~Feed() {
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(previous);
    }
    // One second: 1,000 updates decoded and drawn into the cells, 60 repaints.
    template <class Repaint>
    void second(size_t& i, Repaint repaint) {
        for (int n = 0; n < 1000; ++n) {
            source.feed("00005", kUpdates[i++ % std::size(kUpdates)]);
            if (n % 50 == 49 || n % 50 == 16 || n % 50 == 33)  // 60 of the 1,000
                repaint();
        }
    }
};

void BM_AMSPrice_Floor_BareFrame(benchmark::State& state) {
    Feed feed;
    TAMSPriceFr frame(nullptr, Normal, 0);
    frame.setShowBrokerQueue(true);
    frame.setSymbol("5");
    feed.source.feed("00005", kImage);
    frame.resize(662, 372);
    frame.show();
    QApplication::processEvents();
    size_t i = 0;
    for (auto _ : state)
        feed.second(i, [&] { frame.repaint(); });
}
BENCHMARK(BM_AMSPrice_Floor_BareFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_AMSPrice_View(benchmark::State& state) {
    Feed feed;
    TKx2AMSPriceFrm prototype;
    std::unique_ptr<TKx2AMSPriceFrm> view(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    view->GetZubButton();
    view->setSymbol("5");
    feed.source.feed("00005", kImage);
    view->resize(662, 372);
    view->show();
    QApplication::processEvents();
    size_t i = 0;
    for (auto _ : state)
        feed.second(i, [&] { view->repaint(); });
}
BENCHMARK(BM_AMSPrice_View)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    // Nothing may reach a configuration server.
    qputenv("KX2_INI_HOST", "127.0.0.1:9");
    return kx2bench::RunWithWidgets(argc, argv);
}
