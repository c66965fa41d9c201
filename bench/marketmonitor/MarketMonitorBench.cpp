// BM_MonitorDropGroup: the "Call" node of an option series with 200 strikes dropped onto an
// emptied tab of the market monitor (duplicate check, the group remembered for the tab).
// BM_Floor_PlainFrameAppend: the same 200 symbols appended one by one to an emptied plain
// quote frame, in the same run. Goal: the drop within 4 times the floor.
//
// BM_TurnoverRowUpdate: one route's SCINFO row processed and its row rewritten in a turnover
// view of 500 routes. BM_Floor_TurnoverReload: the view opened again, loading all 500 routes.
// Goal: the update at least 50 times faster than the reload.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "BenchPriceSource.h"
#include "Kx2MarketPriceFrm.h"
#include "Kx2MarketTurnoverFr.h"
#include "MarketTurnoverProcessor.h"
#include "PriceTreeFrame.h"
#include "UserConfigMgr.h"
#include "multiPriceFr.h"
#include "rtClock.h"
#include "rtTabBar.h"
#include "rtStringGrid.h"
#include "subItem.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kStrikes = 200;

struct Config {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    Config() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        rt::Clock::freeze();
    }
    ~Config() {
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(previous);
    }
};

QString strike(int i) {
    return QStringLiteral("HSI%1L6").arg(10000 + 100 * i);
}

// The series' options known to the price source, each with a quote.
void feedSeries(BenchSource& source) {
    for (int i = 0; i < kStrikes; ++i)
        source.feed(strike(i), "image|" + strike(i).toLatin1() + "|1|101|2|102|3|101.5|20|HKFE|");
}

void BM_MonitorDropGroup(benchmark::State& state) {
    Config config;
    BenchSource source;
    feedSeries(source);
    TKX2MarketPriceFrm prototype;
    std::unique_ptr<TKX2MarketPriceFrm> view(static_cast<TKX2MarketPriceFrm*>(prototype.Clone()));
    // The tree's hidden root holds the underlyings.
    TPriceTreeNode root;
    TPriceTreeNode* calls =
        root.AddChild(QStringLiteral("HSI(HANG SENG INDEX)"))->AddChild(QStringLiteral("Options"))->AddChild(QStringLiteral("2026-12"))->AddChild(
            QStringLiteral("Call"));
    for (int i = 0; i < kStrikes; ++i)
        calls->AddChild(strike(i));
    view->PageControl1->setCurrentIndex(0);
    TmultiPriceFr* frame = view->Frame(0);
    for (auto _ : state) {
        state.PauseTiming();
        frame->clear();
        frame->setSymbol(0, QString());
        state.ResumeTiming();
        view->DropNode(calls);
    }
    state.counters["symbols"] = frame->getCount();
}

void BM_Floor_PlainFrameAppend(benchmark::State& state) {
    Config config;
    BenchSource source;
    feedSeries(source);
    TmultiPriceFr frame;
    TKX2MarketPriceFrm prototype;
    std::unique_ptr<TKX2MarketPriceFrm> view(static_cast<TKX2MarketPriceFrm*>(prototype.Clone()));
    frame.setColList(view->Frame(0)->getColList());
    QStringList symbols;
    for (int i = 0; i < kStrikes; ++i)
        symbols << strike(i);
    for (auto _ : state) {
        state.PauseTiming();
        frame.clear();
        frame.setSymbol(0, QString());
        state.ResumeTiming();
        // Each symbol into the last, empty row, as the monitor appends.
        frame.setSymbol(0, symbols[0]);
        for (int i = 1; i < symbols.size(); ++i)
            frame.setSymbol(i, symbols[i]);
    }
    state.counters["symbols"] = frame.getCount();
}

struct Routes {
    Config config;
    TMarketTurnoverProc processor{[] { return nullptr; }};
    std::vector<std::unique_ptr<TsubItem>> rows;
    Routes() {
        TMarketTurnoverProc::SetInstance(&processor);
        for (int i = 0; i < 500; ++i) {
            auto row = std::make_unique<TsubItem>();
            row->state = 1;
            row->setValue(0, QStringLiteral("R%1").arg(i));
            row->setValue(78, QStringLiteral("HK%1").arg(i));
            row->setValue(45, QStringLiteral("SZ%1").arg(i));
            row->setValue(23, QStringLiteral("CNY"));
            row->setValue(3520, QString::number(1000000 + i));
            row->setValue(3521, QString::number(2000000 + i));
            row->setValue(38, QString::number(3000000 + 2 * i));
            row->setValue(3519, QString::number(52000000000.0 - i));
            processor.ProcessRow(row.get());
            rows.push_back(std::move(row));
        }
    }
    ~Routes() { TMarketTurnoverProc::SetInstance(nullptr); }
};

void BM_TurnoverRowUpdate(benchmark::State& state) {
    Routes routes;
    TMarketTurnoverFr prototype;
    std::unique_ptr<TFrameKx2Base> view(prototype.Clone());
    TsubItem* row = routes.rows[250].get();
    // Without a live list the processor merges quietly; the view hears of the row as it does
    // from a live list, once per row.
    TMarketTurnoverItem* item = routes.processor.Find(QStringLiteral("R250"));
    auto* grid = static_cast<TMarketTurnoverFr*>(view.get())->Grid;
    int n = 0;
    for (auto _ : state) {
        row->setValue(3520, QString::number(1000000 + ++n));
        routes.processor.ProcessRow(row);
        routes.processor.FireTurnoverUpdate(item);
    }
    state.counters["grid_rows"] = grid->RowCount();
    state.counters["routes"] = routes.processor.Count();
}

void BM_Floor_TurnoverReload(benchmark::State& state) {
    Routes routes;
    TMarketTurnoverFr prototype;
    for (auto _ : state) {
        std::unique_ptr<TFrameKx2Base> view(prototype.Clone());
        benchmark::DoNotOptimize(view.get());
    }
    state.counters["routes"] = routes.processor.Count();
}

}  // namespace

BENCHMARK(BM_MonitorDropGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_PlainFrameAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnoverRowUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_TurnoverReload)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Nothing may reach a configuration server.
    qputenv("KX2_INI_HOST", "127.0.0.1:9");
    return kx2bench::RunWithWidgets(argc, argv);
}
