// The Qux desk's position view over one account of 2,000 positions, every catalogue column
// shown: a portfolio change (collect, sort, every row drawn, totals and cash summary) against
// the floor of sorting the same symbols in the view's order in the same run. The goal is a
// rebuild inside one 60 Hz frame (16.7 ms).

#include "../BenchDesk.h"
#include "../BenchWidgets.h"
#include "dbAccountModel.h"
#include "FakeRecordServices.h"
#include "Kx2PositionView.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "zubIni.h"

#include "rtStringGrid.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

namespace {

const int kPositions = 2000;


class Portfolios : public TRecordPortfolioList {
public:
    std::map<QString, std::unique_ptr<TPortfolioClass>> held;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        const auto it = held.find(account);
        return it == held.end() ? nullptr : it->second.get();
    }
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
};

// Symbols of mixed shapes, so that the sort meets every rank of the view's order.
QString symbolOf(int i) {
    switch (i % 4) {
    case 0: return QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
    case 1: return QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
    case 2: return QString::number(i + 1);
    default: return QStringLiteral("SYM%1").arg(i);
    }
}

struct Desk {
    Desk() {
        kx2bench::UseDeskFolder(dir, "ShowPositionView=Y\npositionView=Qux\n");
        TAccountModel::SetInstance(&accounts);
        accounts.add(QStringLiteral("A1"));
        TPortfolioList::SetInstance(&portfolios);
        auto p = std::make_unique<TPortfolioClass>();
        p->SetAccount(QStringLiteral("A1"));
        for (int i = kPositions - 1; i >= 0; --i) {
            TPositionDataClass row;
            row.Key = symbolOf(i);
            row.SetSymbol(row.Key);
            row.Qty = row.BODQty = 1000 + i;
            p->SetBODPosition(row);
            symbols << row.Key;
        }
        portfolio = p.get();
        portfolios.held[QStringLiteral("A1")] = std::move(p);
    }

    QTemporaryDir dir;
    FakeRecordServices services;
    kx2bench::BenchAccounts accounts;
    Portfolios portfolios;
    TPortfolioClass* portfolio = nullptr;
    QStringList symbols;
};

Desk& desk() {
    static Desk d;
    return d;
}

TKx2PositionViewFrm& view() {
    static std::unique_ptr<TKx2PositionViewFrm> frame = [] {
        desk();
        auto f = std::make_unique<TKx2PositionViewFrm>();
        f->InitView();
        f->SetAccount(QStringLiteral("A1"));
        return f;
    }();
    return *frame;
}

void BM_QuxPositionView_Floor_SortSymbols(benchmark::State& state) {
    const QStringList symbols = desk().symbols;
    for (auto _ : state) {
        QStringList copy = symbols;
        std::stable_sort(copy.begin(), copy.end(), PositionViewSymbolLess);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_QuxPositionView_Floor_SortSymbols)->Unit(benchmark::kMillisecond);

void BM_QuxPositionView_PortfolioChange(benchmark::State& state) {
    TKx2PositionViewFrm& frame = view();
    for (auto _ : state)
        frame.printPosition(desk().portfolio);
    state.counters["rows"] = frame.grid_pos->RowCount() - 1;
    state.counters["columns"] = frame.grid_pos->ColCount();
}
BENCHMARK(BM_QuxPositionView_PortfolioChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
