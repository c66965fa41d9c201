// The managerial report's links over 20,000 orders (1,000 baskets of a template record and
// worked orders, and instruction orders with the orders split from them): the index answers
// SumChildFills for every template and the parent reference of every other order, against
// the floor of one pass reading the same fields of every row, with the scanning form beside
// it. And the trade register's body of 10,000 trades against writing their detail lines
// unsorted.

#include "ManagerialReportRules.h"
#include "TradeRegisterReport.h"
#include "zubOrder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHashFunctions>

#include <memory>
#include <vector>

namespace {

constexpr int kOrders = 20000;
constexpr int kTrades = 10000;

std::vector<std::unique_ptr<TzubOrder>> makeOrders() {
    std::vector<std::unique_ptr<TzubOrder>> orders;
    for (int i = 0; i < kOrders; ++i) {
        auto o = std::make_unique<TzubOrder>();
        const int basket = i / 20;
        o->zubOrderNo = QStringLiteral("O%1").arg(i);
        o->setOrderDate(QStringLiteral("2024-03-%1").arg(1 + basket % 28, 2, 10, QLatin1Char('0')));
        o->symbol = QStringLiteral("%1").arg(basket % 500, 5, 10, QLatin1Char('0'));
        o->setBasketId(QStringLiteral("BK%1").arg(basket));
        o->user = QStringLiteral("U%1").arg(i % 7);
        if (i % 20 == 0) {
            o->setWaveId(QStringLiteral("TEMPLATE"));
            o->extraAttrs = QStringList{QStringLiteral("FM=FM%1").arg(basket)};
        } else {
            o->setWaveId(QStringLiteral("W%1").arg(i % 20));
            o->fillQty = 100 * (i % 5);
            o->avgPrice = 10 + (i % 13) * 0.1;
        }
        orders.push_back(std::move(o));
    }
    return orders;
}

const std::vector<std::unique_ptr<TzubOrder>>& orders() {
    static const auto list = makeOrders();
    return list;
}

void BM_ManagerialLinksIndexed(benchmark::State& state) {
    const auto& list = orders();
    for (auto _ : state) {
        const TManagerialReportIndex index(list);
        double fills = 0;
        qsizetype refs = 0;
        for (const auto& o : list) {
            if (o->waveId() == QLatin1String("TEMPLATE"))
                fills += index.SumChildFills(*o).qty;
            else
                refs += index.ParentRefViaTemplate(*o).size() + index.ParentRefDirect(*o).size();
        }
        benchmark::DoNotOptimize(fills);
        benchmark::DoNotOptimize(refs);
    }
}
BENCHMARK(BM_ManagerialLinksIndexed)->Unit(benchmark::kMillisecond);

// The floor: one pass over the same rows, reading (hashing) every field the links compare.
void BM_ManagerialOnePassFloor(benchmark::State& state) {
    const auto& list = orders();
    for (auto _ : state) {
        double fills = 0;
        size_t seen = 0;
        for (const auto& o : list) {
            fills += o->fillQty * o->avgPrice;
            seen ^= qHashMulti(0, o->symbol, o->orderDate(), o->basketId()) ^ qHashMulti(0, o->zubOrderNo, o->orderDate()) ^
                    qHash(o->waveId()) ^ qHash(o->user);
        }
        benchmark::DoNotOptimize(fills);
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_ManagerialOnePassFloor)->Unit(benchmark::kMillisecond);

// The scanning form: every answer looks through the whole list.
void BM_ManagerialLinksScanning(benchmark::State& state) {
    const auto& list = orders();
    for (auto _ : state) {
        double fills = 0;
        qsizetype refs = 0;
        for (const auto& o : list) {
            if (o->waveId() == QLatin1String("TEMPLATE"))
                fills += TManagerialReportIndex::SumChildFillsByScan(list, *o).qty;
            else
                refs += TManagerialReportIndex::ParentRefViaTemplateByScan(list, *o).size() +
                        TManagerialReportIndex::ParentRefDirectByScan(list, *o).size();
        }
        benchmark::DoNotOptimize(fills);
        benchmark::DoNotOptimize(refs);
    }
}
BENCHMARK(BM_ManagerialLinksScanning)->Unit(benchmark::kMillisecond)->Iterations(1);

QList<TTradeRegisterReportRecord> makeTrades() {
    QList<TTradeRegisterReportRecord> rows;
    // Ordered as the procedure returns them: currency, account, buys before sells.
    for (int i = 0; i < kTrades; ++i) {
        TTradeRegisterReportRecord r;
        r.Currency = i < kTrades / 2 ? QStringLiteral("HKD") : QStringLiteral("USD");
        r.Account = QStringLiteral("A%1").arg(i / 10, 5, 10, QLatin1Char('0'));
        r.Side = (i % 10) < 6 ? 0 : 1;
        r.Symbol = QStringLiteral("%1").arg(i % 300, 5, 10, QLatin1Char('0'));
        r.TradeNo = QStringLiteral("T%1").arg(i);
        r.ExePrice = 10 + (i % 17) * 0.05;
        r.ExeQty = 100 * (1 + i % 9);
        r.Exchange = QStringLiteral("SEHK");
        r.OrderNo = QStringLiteral("O%1").arg(i);
        rows << r;
    }
    return rows;
}

void BM_TradeRegisterWriteBody(benchmark::State& state) {
    const QList<TTradeRegisterReportRecord> rows = makeTrades();
    const auto rate = [](const QString&, double& r) {
        r = 7.8;
        return true;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(TradeRegister::WriteBody(rows, QStringLiteral("HKD"), rate));
}
BENCHMARK(BM_TradeRegisterWriteBody)->Unit(benchmark::kMillisecond);

// The floor: the same detail lines, written in the rows' order without groups or totals.
void BM_TradeRegisterLinesFloor(benchmark::State& state) {
    const QList<TTradeRegisterReportRecord> rows = makeTrades();
    for (auto _ : state) {
        QStringList lines;
        for (const TTradeRegisterReportRecord& r : rows)
            lines << TradeRegister::DetailLine(r);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_TradeRegisterLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
