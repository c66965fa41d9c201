// The order ticket's depth panel under a busy symbol: 1,000 updates a second of five levels,
// the last trade and its ticker text, delivered to the item and painted offscreen, against
// the floor of the same updates delivered to an item nobody shows. The CPU milliseconds of
// one paced second, divided by ten, are the per cent of a core.

#include "Kx2EntryPriceDepthFrm.h"
#include "../BenchWidgets.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "rtStringGrid.h"
#include "rtSocket.h"
#include "zubServiceClient.h"
#include "../BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <chrono>
#include <memory>
#include <thread>

namespace {

struct DepthSetup {
    QTemporaryDir dir;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> manager;
    std::unique_ptr<TKx2EntryPriceDepthFrm> panel;
    QList<QByteArray> updates;
    DepthSetup() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", 9, false);
        manager = std::make_unique<TsubMgr>(client.get());
        const QByteArray image =
            "0|MHIZ4|1|19812|2|19815|3|19814|16|3|19|4|51|5|52|6|53|7|54|8|61|2|62|3|63|4|64|5|"
            "81|19811|82|19810|83|19809|84|19808|91|19816|92|19817|93|19818|94|19819|20|HKFE|"
            "31|19760|133|19790|37|19830|32|19770|17|15230|38|301234567|";
        for (const char* symbol : {"MHIZ4", "QUIET"}) {
            manager->symbolOf(symbol, true);
            manager->processDDSMessage(client->GetClientSocket(),
                                       "image|" + QByteArray(symbol) + "|" + image);
        }
        for (int i = 0; i < 100; ++i) {
            const QByteArray bid = QByteArray::number(19800 + i % 20);
            const QByteArray ask = QByteArray::number(19801 + i % 20);
            updates << "1|" + bid + "|2|" + ask + "|16|" + QByteArray::number(i % 9 + 1) + "|51|" +
                           QByteArray::number(i % 7 + 2) + "|81|" + bid + "|91|" + ask + "|3|" +
                           ask + "|17|" + QByteArray::number(15230 + i) +
                           "|110|09:15:" + QByteArray::number(i % 60).rightJustified(2, '0') +
                           "  " + QByteArray::number(i % 5 + 1) + "   " + ask + " T" +
                           QByteArray::number(i) + " A|";
        }
        panel = std::make_unique<TKx2EntryPriceDepthFrm>();
        panel->resize(400, 192);
        panel->InitializeFrame();
        panel->SetSymbol("MHIZ4");
        panel->show();
        // The window is exposed once the platform says so; only then do paints draw.
        for (int i = 0; i < 100 && !(panel->windowHandle() && panel->windowHandle()->isExposed()); ++i)
            QApplication::processEvents();
        QApplication::processEvents();
    }
};

DepthSetup& setup() {
    return kx2bench::WidgetFixture<DepthSetup>();
}

void deliver(DepthSetup& s, const char* symbol, int& n) {
    s.manager->processDDSMessage(s.client->GetClientSocket(),
                                 "update|" + QByteArray(symbol) + "|" + s.updates[n++ % 100]);
}

// One second of a busy symbol: an update every millisecond, the event loop run between them
// as the program's would (paints included). The CPU time of one iteration over its second
// of wall time is the share of a core.
void paced(benchmark::State& state, const char* symbol) {
    DepthSetup& s = setup();
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 1000; ++i) {
            deliver(s, symbol, n);
            QApplication::processEvents();
            const qint64 due = qint64(i + 1) * 1000000;
            const qint64 left = due - clock.nsecsElapsed();
            if (left > 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(left));
        }
    }
}

void BM_FloorThousandUpdatesOfAnUnshownItem(benchmark::State& state) {
    paced(state, "QUIET");
}
BENCHMARK(BM_FloorThousandUpdatesOfAnUnshownItem)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DepthPanelThousandUpdates(benchmark::State& state) {
    paced(state, "MHIZ4");
}
BENCHMARK(BM_DepthPanelThousandUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DepthPanelOneUpdateAndFullPaint(benchmark::State& state) {
    DepthSetup& s = setup();
    int n = 0;
    qint64 cellsDrawn = 0;
    s.panel->sagPriceDepth->OnDrawCell = [&cellsDrawn](QPainter&, int, int, const QRect&) { ++cellsDrawn; };
    for (auto _ : state) {
        deliver(s, "MHIZ4", n);
        // The grid and the held figures below it, each painted whole (a repaint of the
        // panel alone does not reach its children).
        s.panel->pnlBottom->setUpdatesEnabled(true);
        s.panel->sagPriceDepth->repaint();
        s.panel->pnlBottom->repaint();
    }
    // A paint that draws nothing cannot pass for a fast one.
    state.counters["cells_drawn"] = double(cellsDrawn) / double(state.iterations());
    s.panel->sagPriceDepth->OnDrawCell = nullptr;
}
BENCHMARK(BM_DepthPanelOneUpdateAndFullPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
