// The price-alert engine on a busy book of alerts, and the reading of a large alert file,
// each against a floor doing the same work by hand in the same run.
//
// Engine: 2,000 running alerts on 200 symbols (ten a symbol); one symbol's update checks its
// alerts (none crosses). Floor: the same ten records in a std::vector, the update's last,
// bid and ask read and each record's thresholds compared.
// File: 10,000 alerts; loading them against reading the file and splitting its lines.

#include "KX2PriceAlertModel.h"
#include "MarketTestSupport.h"
#include "rtSysUtils.h"
#include "../BenchMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times the alert model on one symbol's price change and on loading a saved file, with a
// hand-written floor for each. Symbols are five-digit numbers counted from one, so index 7 is
// 00008, and alerts are spread over 200 of them by index modulo 200. The engine pair builds the
// same Book and alternates the same price; the file pair reads a file written by the model itself.
// Setup stays outside the timed loops, and the results are checked so that a run which did
// different work is reported as an error.
QString symbolOf(int i) {
    return QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

// Thresholds lie well outside the prices used here, about 100, so nothing crosses: above starts at
// 1000 and below is 1 to 5. Side cycles through 1, 2 and 3, and only odd i checks the lower bound.
// For i = 7 that gives side 2, above 1007, below 3.
TPriceAlertObj record(const QString& symbol, int i) {
    TPriceAlertObj r;
    r.Symbol = symbol;
    r.Side = 1 + i % 3;
    r.IsCheckAbvPrc = true;
    r.AbovePrice = 1000 + i;
    r.IsCheckBlwPrc = i % 2;
    r.BelowPrice = 1 + i % 5;
    r.IsMonitor = true;
    r.Remark = QStringLiteral("alert %1").arg(i);
    return r;
}

// The model's Subscriptions callback captures this, so a Book must stay at one address. The feed
// is declared before the model and therefore outlives it on destruction.
struct Book {
    OfflineMarketFeed feed;
    QTemporaryDir dir;
    TKX2PriceAlertModel model;
    TsubItem* item = nullptr;
    Book() {
        model.FileName = dir.filePath(QStringLiteral("KX2Alert.alt"));
        model.AutoSave = false;
        // Set before the first AddAlert, so the feed's manager can be reached while alerts are
        // being added.
        model.Subscriptions = [this] { return &feed.manager; };
        for (int i = 0; i < 2000; ++i) {
            const TPriceAlertObj r = record(symbolOf(i % 200), i);
            model.AddAlert(&r);
        }
        for (int s = 0; s < 200; ++s)
            feed.image(symbolOf(s), "1|99.5|2|100.5|3|100|");
        // Borrowed from the feed. Its ten alerts are i = 7, 207, 407 up to 1807; all are odd, so
        // each checks both bounds.
        item = feed.manager.symbolOf(symbolOf(7));
    }
};

void BM_EngineChecksOneSymbolsAlerts(benchmark::State& state) {
    Book book;
    bool up = false;
    for (auto _ : state) {
        // The image left 100 in field 3, so starting with 100.5 and alternating makes every
        // iteration a real change of value.
        book.item->setValue(3, (up = !up) ? QStringLiteral("100.5") : QStringLiteral("100"));
        book.model.OnSymbolData(book.item);
    }
    if (!book.model.AlertedAlerts().isEmpty() || book.model.WatchedSymbols().size() != 200)
        state.SkipWithError("an alert fired or a symbol stopped being watched");
}

void BM_FloorThresholdLoop(benchmark::State& state) {
    Book book;
    std::vector<TPriceAlertObj> mine;
    for (TPriceAlertObj* r : book.model.ActiveAlerts())
        if (r->Symbol == book.item->key)
            mine.push_back(*r);
    bool up = false;
    int fired = 0;
    for (auto _ : state) {
        book.item->setValue(3, (up = !up) ? QStringLiteral("100.5") : QStringLiteral("100"));
        // Slot 0 is unused, so a record's Side of 1 to 3 indexes the arrays directly.
        double prices[4] = {0, 0, 0, 0};
        bool have[4] = {false, false, false, false};
        // A text that is not a number leaves its flag false, and alerts on that side are then
        // passed over.
        for (int a = 1; a <= 3; ++a)
            have[a] = rt::TryStrToFloat(book.item->getValue(a).trimmed(), prices[a]);
        for (TPriceAlertObj& r : mine) {
            // The records were already picked by symbol and are all monitored, so this never skips
            // here; it is part of the work being timed.
            if (r.Symbol != book.item->key || !r.IsMonitor)
                continue;
            if (have[3] && prices[3] != r.LastPrice)
                r.LastPrice = prices[3];
            const double p = prices[r.Side];
            if (have[r.Side] && ((r.IsCheckAbvPrc && p >= r.AbovePrice) ||
                                 (r.IsCheckBlwPrc && p <= r.BelowPrice)))
                ++fired;
        }
    }
    benchmark::DoNotOptimize(fired);
}

// The caller keeps the directory alive, because its destructor removes the file. Each of the 200
// symbols gets 50 alerts.
QString alertFile(QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("KX2Alert.alt"));
    TKX2PriceAlertModel writer;
    writer.FileName = path;
    writer.AutoSave = false;
    for (int i = 0; i < 10000; ++i) {
        const TPriceAlertObj r = record(symbolOf(i % 200), i);
        writer.AddAlert(&r);
    }
    writer.SaveToFile();
    return path;
}

void BM_LoadTenThousandAlerts(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = alertFile(dir);
    for (auto _ : state) {
        // A new model each time, so alerts never pile up across iterations; its construction and
        // destruction are timed too.
        TKX2PriceAlertModel model;
        model.FileName = path;
        model.AutoSave = false;
        model.LoadFromFile();
        if (model.ActiveAlerts().size() != 10000)
            state.SkipWithError("not every alert was read");
    }
}

void BM_FloorReadAndSplitLines(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = alertFile(dir);
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
        benchmark::DoNotOptimize(lines.size());
    }
}

}  // namespace

// Benchmarks run in the order registered, which puts each floor just above its counterpart in the
// output.
BENCHMARK(BM_FloorThresholdLoop);
BENCHMARK(BM_EngineChecksOneSymbolsAlerts);
BENCHMARK(BM_FloorReadAndSplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTenThousandAlerts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
