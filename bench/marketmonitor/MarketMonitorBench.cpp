// BM_MonitorDropGroup: the "Call" node of an option series with 200 strikes dropped onto an
// emptied tab of the market monitor (duplicate check, the group remembered for the tab).
// BM_Floor_PlainFrameAppend: the same 200 symbols appended one by one to an emptied plain
// quote frame, in the same run. Goal: the drop within 4 times the floor.
//
// BM_TurnoverRowUpdate: one route's SCINFO row processed and its row rewritten in a turnover
// view of 500 routes. BM_Floor_TurnoverReload: the view opened again, loading all 500 routes.
// Goal: the update at least 50 times faster than the reload.
//
// BM_MonitorTenTabsSecond: the market monitor at its default size with its ten tabs of 20
// symbols each (200 quotes), one second of the demo's market at rate 10: each stock's order
// flow of 1.5 events a second times ten, each event a quote update (best prices, last, bid
// size, volume), 3,000 updates over the 200 symbols, and 60 times in the second the window's
// pending paint delivered as the event loop delivers it (only the shown tab draws).
// BM_Floor_DecodeTenTabsSecond: the same 3,000 lines decoded into items nobody listens to.
// Goal: at most 10 % of a core.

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

#include <QApplication>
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

constexpr int kTabSymbols = 20, kUpdatesASecond = 3000;

struct TenTabs {
    Config config;
    BenchSource source;
    TKX2MarketPriceFrm prototype;
    std::unique_ptr<TKX2MarketPriceFrm> view;
    std::vector<QString> codes;
    std::vector<QByteArray> keys;
    std::vector<std::pair<size_t, QByteArray>> second;
    qint64 cellsDrawn = 0;
    size_t n = 0;

    TenTabs() {
        for (int i = 0; i < TKX2MarketPriceFrm::TabCount * kTabSymbols; ++i) {
            codes.push_back(QString::number(1 + i).rightJustified(5, u'0'));
            keys.push_back(codes.back().toLatin1());
            source.feed(codes.back(), benchQuoteImage(keys.back(), close(i), "SEHK"));
        }
        view.reset(static_cast<TKX2MarketPriceFrm*>(prototype.Clone()));
        const QRect size = view->GetDefaultSize();
        view->resize(size.width(), size.height());
        for (int t = 0; t < TKX2MarketPriceFrm::TabCount; ++t) {
            TmultiPriceFr* frame = view->Frame(t);
            for (int i = 0; i < kTabSymbols; ++i)
                frame->setSymbol(i, codes[size_t(t * kTabSymbols + i)]);
            frame->OnCellDraw = [this](QObject*, int) { ++cellsDrawn; };
        }
        kx2bench::ShowExposed(*view);
        paintPending();
        cellsDrawn = 0;
        second.resize(kUpdatesASecond);
    }
    static double close(size_t i) { return 10 + double(i) * 0.37; }
    void paintPending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
    // The next second's lines, made as the server makes them, before the timing.
    void makeSecond() {
        for (auto& [row, line] : second) {
            row = (n * 7919) % codes.size();
            line = benchQuoteUpdate(keys[row], close(row) + double(int(n % 9) - 4) * 0.01, n);
            ++n;
        }
    }
};

void BM_MonitorTenTabsSecond(benchmark::State& state) {
    TenTabs& f = kx2bench::WidgetFixture<TenTabs>();
    for (auto _ : state) {
        state.PauseTiming();
        f.makeSecond();
        state.ResumeTiming();
        for (int k = 0; k < kUpdatesASecond; ++k) {
            if (k % 3 == 0)
                rt::Clock::advance(1);  // 3,000 updates in 1,000 ms
            f.source.feed(f.codes[f.second[size_t(k)].first], f.second[size_t(k)].second);
            if (k % 50 == 49)  // 60 of the 3,000
                f.paintPending();
        }
    }
    // With KX2_RENDER_DIR set, the view as the second left it goes to a picture there.
    if (const QString dir = qEnvironmentVariable("KX2_RENDER_DIR"); !dir.isEmpty())
        f.view->grab().save(dir + QStringLiteral("/market_monitor_ten_tabs.png"));
    state.counters["core_share_pct"] =
        benchmark::Counter(double(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells_drawn"] = double(f.cellsDrawn) / double(state.iterations());
}

void BM_Floor_DecodeTenTabsSecond(benchmark::State& state) {
    TenTabs& f = kx2bench::WidgetFixture<TenTabs>();
    std::vector<std::unique_ptr<TAttrObject>> items;
    for (size_t i = 0; i < f.codes.size(); ++i) {
        items.push_back(std::make_unique<TAttrObject>());
        items.back()->processCommand(benchQuoteImage(f.keys[i], TenTabs::close(i), "SEHK"));
    }
    for (auto _ : state) {
        state.PauseTiming();
        f.makeSecond();
        state.ResumeTiming();
        for (const auto& [row, line] : f.second)
            items[row]->processCommand(line);
    }
}

}  // namespace

BENCHMARK(BM_MonitorDropGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_PlainFrameAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnoverRowUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_TurnoverReload)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonitorTenTabsSecond)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Floor_DecodeTenTabsSecond)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Nothing may reach a configuration server.
    qputenv("KX2_INI_HOST", "127.0.0.1:9");
    return kx2bench::RunWithWidgets(argc, argv);
}
