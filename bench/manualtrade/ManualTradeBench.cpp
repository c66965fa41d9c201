// The manual trade monitor with 5,000 manual trades of the day. One trade's update reaching
// its row (what every fill and report of the day costs) against the floor of the monitor's
// full reload from the list in the same run.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "ManuTradeMon.h"
#include "SEHKManuList.h"
#include "UserConfigMgr.h"
#include "zubTrade.h"

#include "rtStringGrid.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int kTrades = 5000;

struct Desk {
    Desk() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        for (int i = 0; i < kTrades; ++i) {
            auto t = std::make_unique<TzubSEHKManuTrade>();
            t->tradeNo = QString::number(100000 + i);
            t->exchNo = QStringLiteral("M%1").arg(i);
            t->symbol = QStringLiteral("00005");
            t->tradeType = 1 + i % 4;
            t->side = 1;  // sells: no alerts, the rows alone are measured
            t->status = 3;
            t->fillPrice = 50 + i % 100 * 0.05;
            t->fillQty = 400;
            list.AddTrade(std::unique_ptr<TzubTrade>(std::move(t)));
        }
        TZUBSEHKManuBaseList::SetInstance(&list);
        monitor = std::make_unique<TManuTradeMon>();
        monitor->resize(700, 400);
        monitor->LoadList(&list);
    }
    ~Desk() { TZUBSEHKManuBaseList::SetInstance(nullptr); }
    QTemporaryDir dir;
    TZUBSEHKManuList list;
    std::unique_ptr<TManuTradeMon> monitor;
};

void BM_ManualTrade_OneUpdate(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    int i = 0;
    for (auto _ : state) {
        TzubSEHKManuTrade* t = desk.list.getTradeByIndex(i++ % kTrades);
        t->fillQty += 1;
        desk.monitor->TradeChanged(t);
    }
    state.counters["rows"] = desk.monitor->TradeView->RowCount() - 1;
}
BENCHMARK(BM_ManualTrade_OneUpdate)->Unit(benchmark::kMicrosecond);

void BM_ManualTrade_LoadList(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state)
        desk.monitor->LoadList(&desk.list);
    state.counters["rows"] = desk.monitor->TradeView->RowCount() - 1;
}
BENCHMARK(BM_ManualTrade_LoadList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
