// The position view's Mixed mode over one account of 2,000 positions with 500 holdings
// outside the broker (half of them also held at the broker): one redraw, as every price
// update of a shown symbol brings, against the plain extended view's redraw of the same
// account in the same run. The goal: 200 updates a second within a tenth of a core, so a
// redraw within 0.5 ms on top of the plain view's. And the save of 500 outside holdings
// against building the same query lines with the line builder alone.

#include "../BenchDesk.h"
#include "../BenchWidgets.h"
#include "ExternalPortfolioList.h"
#include "ExternalPortfolioModel.h"
#include "External/Kx2ExternalPositionView.h"
#include "FakeRecordServices.h"
#include "PortfolioList.h"
#include "Position/Kx2PositionViewEx.h"
#include "orderITS.h"
#include "zubLineBuilder.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

const int kPositions = 2000;
const int kExternal = 500;

class Portfolios : public TRecordPortfolioList {
public:
    std::map<QString, std::unique_ptr<TPortfolioClass>> held;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        const auto it = held.find(account);
        return it == held.end() ? nullptr : it->second.get();
    }
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
};

QString code(int i) {
    return QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

struct Desk {
    Desk() {
        kx2bench::UseDeskFolder(dir, "ShowPositionView=Y\n");
        TAccountModel::SetInstance(&accounts);
        accounts.add(QStringLiteral("A1"));
        TPortfolioList::SetInstance(&portfolios);
        auto p = std::make_unique<TPortfolioClass>();
        p->SetAccount(QStringLiteral("A1"));
        for (int i = 0; i < kPositions; ++i) {
            TPositionDataClass row;
            row.Key = code(i);
            row.SetSymbol(row.Key);
            row.Qty = row.BODQty = 1000 + i;
            row.AvgPrice = 10 + i * 0.01;
            p->SetBODPosition(row);
        }
        portfolio = p.get();
        portfolios.held[QStringLiteral("A1")] = std::move(p);
        TExternalPortfolioList::SetInstance(&externals);
        TPortfolioClass* outside = externals.AddPortfolio(QStringLiteral("A1"));
        // Every fourth broker symbol, and as many again held outside only.
        for (int i = 0; i < kExternal; ++i) {
            const QString symbol = code(i < kExternal / 2 ? i * 4 : kPositions + i);
            auto position = std::make_unique<TPositionDataClass>();
            position->SetSymbol(symbol);
            position->Key = symbol;
            position->ExtQty = position->Qty = 100 + i;
            position->ExtPrice = position->AvgPrice = 5 + i * 0.01;
            outside->Positions.Add(symbol, std::move(position));
        }
    }

    QTemporaryDir dir;
    FakeRecordServices services;
    kx2bench::BenchAccounts accounts;
    Portfolios portfolios;
    TExternalPortfolioList externals;
    TPortfolioClass* portfolio = nullptr;
};

Desk& desk() {
    static Desk d;
    return d;
}

template <class View>
View& shown(int mode) {
    static std::unique_ptr<View> frame = [mode] {
        desk();
        auto f = std::make_unique<View>();
        f->InitView();
        f->SetAccount(QStringLiteral("A1"));
        if constexpr (std::is_same_v<View, TKx2ExternalPositionViewFrm>)
            f->SetPositionMode(mode);
        return f;
    }();
    return *frame;
}

void BM_External_Floor_PlainViewRedraw(benchmark::State& state) {
    TKx2PositionViewExFrm& view = shown<TKx2PositionViewExFrm>(0);
    for (auto _ : state)
        view.ShowPortfolio(desk().portfolio);
    state.counters["rows"] = view.FPositionGrid->RowCount() - 1;
}
BENCHMARK(BM_External_Floor_PlainViewRedraw)->Unit(benchmark::kMillisecond);

void BM_External_MixedModeRedraw(benchmark::State& state) {
    TKx2ExternalPositionViewFrm& view = shown<TKx2ExternalPositionViewFrm>(2);
    for (auto _ : state)
        view.ShowPortfolio(desk().portfolio);
    state.counters["rows"] = view.FPositionGrid->RowCount() - 1;
}
BENCHMARK(BM_External_MixedModeRedraw)->Unit(benchmark::kMillisecond);

// The 501 lines of a save of 500 holdings (the first twice), built and nothing else.
void BM_External_Floor_BuildSaveLines(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray out;
        for (int i = 0; i <= kExternal; ++i) {
            const int at = i == 0 ? 0 : i - 1;
            const QStringList fields{"ITS", "customquery", "457", "InsertExternalPosition", "10", "A1", "0", code(at),
                                     "4", QString::number(100.0 + at, 'f', 2), "3", QString::number(5 + at * 0.01, 'f', 2),
                                     "74", i == 0 ? "1" : "0", "1", "1", "2", QString::number(at)};
            zubBuildLine(fields, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_External_Floor_BuildSaveLines)->Unit(benchmark::kMillisecond);

void BM_External_Save500(benchmark::State& state) {
    TExternalPortfolioModel model;
    model.Subscriptions = [] { return static_cast<TsubMgr*>(nullptr); };
    model.UserIdSource = [] { return QStringLiteral("A1"); };
    orderITS its;
    orderITS::SetInstance(&its);
    model.Open();
    TExternalPortfolioRecords records;
    for (int i = 0; i < kExternal; ++i) {
        auto r = model.MakeRecord(code(i));
        r->Quantity = 100 + i;
        r->Price = 5 + i * 0.01;
        records.Add(code(i), std::move(r));
    }
    model.Merge(records);
    for (auto _ : state) {
        state.PauseTiming();
        orderITS fresh;
        orderITS::SetInstance(&fresh);
        state.ResumeTiming();
        model.Save();
    }
    orderITS::SetInstance(nullptr);
}
BENCHMARK(BM_External_Save500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
