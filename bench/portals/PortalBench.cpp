// The risk report's body for 5,000 positions against a plain QString append of the same
// texts; and the exchange ratio view with 200 currencies: one rate update against a full
// refill of every row, same run.

#include "../BenchMain.h"
#include "CurrencyProcessor.h"
#include "Kx2ExchangeRatio.h"
#include "PortalRequests.h"
#include "UserConfigMgr.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

// Both report benchmarks give this count to SetItemsProcessed, so their items per second compare
// directly.
constexpr int kPositions = 5000;
constexpr int kCurrencies = 200;

// Symbols run from 10000 to 14999 without repeats. Quantities cycle every 90 rows: row 0 gives
// -2000, row 20 gives 0 and row 89 gives 6900, so the report meets negative, zero and positive
// values.
QList<portal::Position> positions() {
    QList<portal::Position> list;
    for (int i = 0; i < kPositions; ++i)
        list << portal::Position{QString::number(10000 + i), double(100 * (i % 90) - 2000)};
    return list;
}

void BM_FloorRiskTextsAppended(benchmark::State& state) {
    const QList<portal::Position> list = positions();
    // Quantities are turned to text before the timed loop, so the floor pays for appending only.
    QStringList qty;
    for (const portal::Position& p : list)
        qty << QString::number(p.qty, 'g', 15);
    for (auto _ : state) {
        QString data = QStringLiteral("symbols=<data>");
        for (int i = 0; i < list.size(); ++i)
            data += QStringLiteral("<p><symbol>") + list[i].symbol + QStringLiteral("</symbol><qty>") + qty[i] +
                    QStringLiteral("</qty></p>");
        data += QStringLiteral("</data>");
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_RiskReportBody(benchmark::State& state) {
    const QList<portal::Position> list = positions();
    for (auto _ : state) {
        QByteArray body = portal::RiskReportBody(list);
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}

// The directory is declared before the view so that it is destroyed after it.
struct RatioView {
    QTemporaryDir dir;
    std::unique_ptr<TKx2ExchangeRatio> view;
    RatioView() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        TCurrencyProcessor& model = TCurrencyProcessor::GetInstance();
        for (int i = 0; i < kCurrencies; ++i) {
            const QString code = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
            // Rates run from 1.00 to 2.99. The code must also join CurrencyList, because the
            // refill benchmark walks that list.
            model.SetRate(code, 1 + i * 0.01);
            model.CurrencyList << code;
        }
        view.reset(static_cast<TKx2ExchangeRatio*>(TKx2ExchangeRatio().Clone()));
    }
};

RatioView& ratioView() {
    // Built on the first call, from inside a benchmark, when main has already constructed the
    // QApplication.
    static RatioView v;
    return v;
}

void BM_ExchangeRatioOneRate(benchmark::State& state) {
    RatioView& v = ratioView();
    TCurrencyData& usd = TCurrencyProcessor::GetInstance().GetCurrencyData(QStringLiteral("C100"));
    for (auto _ : state) {
        // The rate goes from 2.00 to 7.8, then 7.81, then 7.8 again, so no pass repeats the rate
        // before it. The exact comparison holds because the same literal was stored.
        usd.Rate = usd.Rate == 7.8 ? 7.81 : 7.8;
        v.view->UpdateCurrencyRow(&usd);
    }
}

void BM_ExchangeRatioRefill(benchmark::State& state) {
    RatioView& v = ratioView();
    TCurrencyProcessor& model = TCurrencyProcessor::GetInstance();
    // One iteration updates every listed currency, against a single row in the one-rate benchmark.
    // The rates stay as they are.
    for (auto _ : state)
        for (const QString& code : model.CurrencyList)
            v.view->UpdateCurrencyRow(&model.GetCurrencyData(code));
}

BENCHMARK(BM_FloorRiskTextsAppended)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RiskReportBody)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangeRatioRefill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangeRatioOneRate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
