// Broker turnover after a rate change: 50,000 completed trades of 200 brokers over 500
// symbols in three currencies, revalued by TCTFDataModel::RecalculateAll, against a plain
// loop summing price x quantity x rate over the same trades.

#include "../BenchMain.h"
#include "CTFDataModel.h"
#include "CurrencyProcessor.h"
#include "UserConfigMgr.h"
#include "rtSocket.h"
#include "subMgr.h"
#include "zubServiceClient.h"
#include "zubTrade.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Times a full revaluation of a day's trades when the USD rate moves, next to a bare loop over the
// same numbers. Day builds both sides together: each trade goes to the model as a TzubTrade and
// into plain as a PlainTrade. Rates and symbol currencies are set before the trades are added.
// Each benchmark then flips the USD rate in its own place, the currency processor or Day::rates,
// and sums again.
constexpr int kTrades = 50000;
constexpr int kBrokers = 200;
constexpr int kSymbols = 500;
const char* const kCurrencies[] = {"HKD", "USD", "CNY"};

class FeedModel : public TCTFDataModel {
public:
    void add(std::unique_ptr<TzubTrade> trade) { addTrade(std::move(trade)); }
    void finish() { finishLoad(); }
};

struct PlainTrade {
    double price, quantity;
    int currency;
    int side;
};

struct Day {
    // Member order matters: destruction runs backwards, so the model goes before the manager, and
    // the manager before the client it was given.
    QTemporaryDir dir;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> manager;
    FeedModel model;
    std::vector<PlainTrade> plain;
    double rates[3] = {1, 7.8, 1.08};

    Day() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", 9, false);
        manager = std::make_unique<TsubMgr>(client.get());
        for (int c = 0; c < 3; ++c)
            TCurrencyProcessor::GetInstance().SetRate(QLatin1String(kCurrencies[c]), rates[c]);
        for (int s = 0; s < kSymbols; ++s) {
            const QByteArray symbol = QByteArray::number(10000 + s);
            manager->SymbolOfStatic(QString::fromLatin1(symbol), true);
            // Hands the manager the symbol's image directly, without a connection: symbol 10001
            // gets USD in field 23, as 1 % 3 picks the second currency.
            manager->processDDSMessage(
                client->GetClientSocket(),
                "image|" + symbol + "_STATICIMAGE|23|" + kCurrencies[s % 3] + "|20|SEHK|");
        }
        for (int t = 0; t < kTrades; ++t) {
            auto trade = std::make_unique<TzubTrade>();
            // 7 and 500 share no factor, so every run of 500 trades touches each symbol once: t =
            // 100 gives 700 % 500 = 200, symbol 10200 in CNY.
            const int symbol = (t * 7) % kSymbols;
            trade->tradeNo = QString::number(t);
            // Broker and side both follow t, so each broker has 250 trades, all on one side: B1
            // gets t = 1, 201, 401 and so on, all odd.
            trade->setBrokerId(QStringLiteral("B%1").arg(t % kBrokers));
            trade->symbol = QString::number(10000 + symbol);
            trade->exchange = t % 5 == 0 ? QStringLiteral("HKFE") : QString();
            trade->side = t % 2;
            trade->status = 3;
            trade->fillQty = 100 + t % 900;
            trade->fillPrice = 1 + (t % 250) * 0.5;
            // Copied before the move below, which leaves trade empty.
            plain.push_back({trade->fillPrice, trade->fillQty, symbol % 3, trade->side});
            model.add(std::move(trade));
        }
        model.finish();
    }
};

Day& day() {
    static Day d;
    return d;
}

void BM_RecalculateAllAfterRateChange(benchmark::State& state) {
    Day& d = day();
    double rate = 7.8;
    for (auto _ : state) {
        // The exact comparison works because rate only ever holds one of these two literals.
        rate = rate == 7.8 ? 7.81 : 7.8;
        TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), rate);
        d.model.RecalculateAll();
        benchmark::DoNotOptimize(d.model.TotalValue);
    }
    state.SetItemsProcessed(state.iterations() * kTrades);
}

void BM_FloorPlainSum(benchmark::State& state) {
    Day& d = day();
    double rate = 7.8;
    for (auto _ : state) {
        rate = rate == 7.8 ? 7.81 : 7.8;
        d.rates[1] = rate;
        double buy = 0, sell = 0;
        for (const PlainTrade& t : d.plain) {
            const double value = t.price * t.quantity * d.rates[t.currency];
            (t.side == 0 ? buy : sell) += value;
        }
        benchmark::DoNotOptimize(buy);
        benchmark::DoNotOptimize(sell);
    }
    state.SetItemsProcessed(state.iterations() * kTrades);
}

BENCHMARK(BM_FloorPlainSum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecalculateAllAfterRateChange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
