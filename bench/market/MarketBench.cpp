// The formatter's price kinds over 10,000 symbols against plain fixed formatting with
// grouping, and a move of 500 ticks in one pass against 500 single-tick moves.

#include "Formatter.h"
#include "SpreadCollection.h"
#include "SpreadTable.h"
#include "UserConfigMgr.h"
#include "rtSocket.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"
#include "../BenchMain.h"

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace {

// Pairs of an upper price and the tick that holds up to it: prices up to 0.25 move by 0.001, from
// there to 0.5 by 0.005, from there to 10 by 0.01.
const QString kLadder = QStringLiteral(
    "0.25,0.001,0.5,0.005,10,0.01,20,0.02,100,0.05,200,0.1,500,0.2,1000,0.5,2000,1,5000,2,9995,5");

struct MarketSetup {
    QTemporaryDir dir;
    std::unique_ptr<zubServiceClient> client;
    // Made from a bare pointer to client, so it is declared after it: members are destroyed in
    // reverse and the manager goes first.
    std::unique_ptr<TsubMgr> manager;
    QStringList symbols;
    std::vector<double> prices;
    MarketSetup() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", 9, false);
        manager = std::make_unique<TsubMgr>(client.get());
        TSpreadCollection& tables = TSpreadCollection::GetInstance();
        // Asked for before its line is fed, and the result is ignored; the check after the feed is
        // the one that counts.
        tables.GetSpreadTable("SPREAD_SEHK_1");
        // Lines count as the price server's only when they come from its socket: from
        // anywhere else the ladder's item never becomes live and its table never loads.
        QObject* feed = client->GetClientSocket();
        manager->processDDSMessage(feed, "image|SPREAD_SEHK_1|73|" + kLadder.toLatin1() + "|");
        if (!tables.GetSpreadTable("SPREAD_SEHK_1"))
            qFatal("the tick table did not load");
        for (int i = 0; i < 10000; ++i) {
            const QString symbol = QString::number(i).rightJustified(5, u'0');
            manager->SymbolOfStatic(symbol, true);
            manager->processDDSMessage(
                feed, "image|" + symbol.toLatin1() + "_STATICIMAGE|73|SPREAD_SEHK_1|");
            symbols << symbol;
            // Prices run from 0.5 to 95.45 in steps of 0.05 and repeat after 1,900 symbols.
            prices.push_back(0.5 + (i % 1900) * 0.05);
        }
    }
};

MarketSetup& setup() {
    // Built on the first call and then shared: the library may call a benchmark function several
    // times with growing iteration counts, and feeding 10,000 symbols each time would be slow. The
    // callers fetch it ahead of their loops, which keeps it out of the timing.
    static MarketSetup s;
    return s;
}

void BM_FloorFixedWithGrouping(benchmark::State& state) {
    MarketSetup& s = setup();
    const QLocale c(QLocale::English, QLocale::UnitedStates);  // groups thousands with ","
    for (auto _ : state)
        for (size_t i = 0; i < s.prices.size(); ++i)
            benchmark::DoNotOptimize(c.toString(s.prices[i], 'f', 2));
    state.SetItemsProcessed(state.iterations() * qint64(s.prices.size()));
}

void BM_FormatSymbolValue(benchmark::State& state) {
    MarketSetup& s = setup();
    const TFormatter formatter;
    const int kind = int(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < s.symbols.size(); ++i)
            benchmark::DoNotOptimize(
                formatter.FormatSymbolValue(s.symbols[i], kind, 0, 0, s.prices[size_t(i)]));
    state.SetItemsProcessed(state.iterations() * qint64(s.symbols.size()));
}

void BM_TicksOnePass(benchmark::State& state) {
    const TSpreadTable table = TSpreadTable::CreateWithTable("SPREAD_SEHK_1", kLadder);
    for (auto _ : state) {
        // By the ladder, 40 ticks of 0.005 take 0.3 to 0.5 and the other 460 of 0.01 take it to
        // 5.1. Downwards, 425 ticks of 0.02 take 18.5 to 10 and 75 of 0.01 take it to 9.25. Both
        // moves cross a change of tick.
        benchmark::DoNotOptimize(table.GetNextPrice(500, 0.3));
        benchmark::DoNotOptimize(table.GetNextPrice(-500, 18.5));
    }
}

void BM_TicksOneByOne(benchmark::State& state) {
    const TSpreadTable table = TSpreadTable::CreateWithTable("SPREAD_SEHK_1", kLadder);
    for (auto _ : state) {
        // The same starts and the same 500 ticks each way as the single pass; each step goes on
        // from the price the last one returned.
        double up = 0.3, down = 18.5;
        for (int i = 0; i < 500; ++i) {
            up = table.GetNextPrice(1, up);
            down = table.GetNextPrice(-1, down);
        }
        benchmark::DoNotOptimize(up);
        benchmark::DoNotOptimize(down);
    }
}

}  // namespace

BENCHMARK(BM_FloorFixedWithGrouping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatSymbolValue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TicksOnePass);
BENCHMARK(BM_TicksOneByOne);

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
