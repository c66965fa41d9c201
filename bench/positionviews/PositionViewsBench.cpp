// The position views over large accounts. The extended position view: 2,000 positions of
// one account with the default columns; a portfolio change through ShowPortfolio (grid,
// totals and summary; once with nothing moved, once with every row's quantity moved)
// against the floor of building the same cell texts through the view's own cell routine
// into a plain vector. The monitor: a master of 20 sub-accounts with 100
// positions each, shown aggregated; one refresh (the aggregated list and the redraw).

#include "../BenchDesk.h"
#include "../BenchWidgets.h"
#include "dbAccountModel.h"
#include "FakeRecordServices.h"
#include "PortfolioList.h"
#include "Position/Kx2PositionMon.h"
#include "Position/Kx2PositionViewEx.h"
#include "UserConfigMgr.h"
#include "colList.h"
#include "zubIni.h"

#include "rtStringGrid.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

// Both views read one shared desk: account A1 holds the positions for the extended view, and
// master M1 with its sub-accounts holds those for the monitor. The desk, the view and the monitor
// are function statics built on first use, so their setup happens before the timed loops and is
// shared by later runs. The desk has to exist first, because it installs the account model and
// portfolio list instances that the frames are given account names for.
const int kPositions = 2000;
const int kSubAccounts = 20;
const int kSubPositions = 100;


// Keeps portfolios in memory and owns them through held. An account without an entry gives null.
class Portfolios : public TRecordPortfolioList {
public:
    std::map<QString, std::unique_ptr<TPortfolioClass>> held;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        const auto it = held.find(account);
        return it == held.end() ? nullptr : it->second.get();
    }
    // A request to add always gets null, so entries come only from make().
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
    // Fills one portfolio with symbols 00001 upwards and hands back a borrowed pointer. Calling it
    // again for the same account destroys the earlier portfolio, and pointers to it with it.
    TPortfolioClass* make(const QString& account, int positions, double qtyBase) {
        auto p = std::make_unique<TPortfolioClass>();
        p->SetAccount(account);
        for (int i = 0; i < positions; ++i) {
            TPositionDataClass row;
            row.Key = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            row.SetSymbol(row.Key);
            // Qty equals BODQty at the start, so a fresh row carries no movement for the day.
            // Quantities rise by one a row: base 1000 gives 1000, 1001, 1002 and so on.
            row.Qty = row.BODQty = qtyBase + i;
            row.AvgPrice = 10 + i * 0.01;
            p->SetBODPosition(row);
        }
        // The pointer is taken before the move, since p is null afterwards; the object itself
        // stays where it is on the heap.
        TPortfolioClass* kept = p.get();
        held[account] = std::move(p);
        return kept;
    }
};

struct Desk {
    // Settings are written to the desk folder first, then the accounts, then the portfolios that
    // refer to them. The installed instances are members of this object, so it must outlive
    // whatever uses them.
    Desk() {
        kx2bench::UseDeskFolder(dir, "ShowPositionView=Y\nPVAllowAggregatedSubAcct=Y\n");
        TAccountModel::SetInstance(&accounts);
        accounts.add(QStringLiteral("A1"));
        TAccount* master = accounts.add(QStringLiteral("M1"));
        master->RoleType = 10;
        master->ClientClass = QStringLiteral("F");
        TPortfolioList::SetInstance(&portfolios);
        portfolios.make(QStringLiteral("A1"), kPositions, 1000);
        // The master holds no positions of its own, so everything to aggregate comes from the
        // sub-accounts.
        portfolios.make(QStringLiteral("M1"), 0, 0)->Account = master;
        for (int s = 0; s < kSubAccounts; ++s) {
            TAccount* sub = accounts.add(QStringLiteral("M1-%1").arg(s + 1));
            sub->RoleType = 1;
            sub->MasterAccount = QStringLiteral("M1");
            accounts.AddSubAcctToMasterHash(sub);
            // All sub-accounts hold the same 100 symbols, with long and short bases in turn. For
            // row i the ten long ones hold 100 + i and the ten short ones -50 + i, which sums to
            // 500 + 20 * i: 500 for symbol 00001. A short-based row passes through zero at i = 50.
            portfolios.make(sub->AccountID, kSubPositions, s % 2 ? -50 : 100);
        }
    }

    QTemporaryDir dir;
    FakeRecordServices services;
    kx2bench::BenchAccounts accounts;
    Portfolios portfolios;
};

Desk& desk() {
    static Desk d;
    return d;
}

TKx2PositionViewExFrm& view() {
    static std::unique_ptr<TKx2PositionViewExFrm> frame = [] {
        // Finishing the desk inside this initialiser means the static frame is destroyed before
        // it, as statics go in reverse order of completion.
        desk();
        auto f = std::make_unique<TKx2PositionViewExFrm>();
        f->InitView();
        f->SetAccount(QStringLiteral("A1"));
        return f;
    }();
    return *frame;
}

void BM_ViewEx_Floor_CellTexts(benchmark::State& state) {
    TKx2PositionViewExFrm& frame = view();
    TPortfolioClass* portfolio = desk().portfolios.GetPortfolio(QStringLiteral("A1"));
    TAccount* account = desk().accounts.GetAccountInfo(QStringLiteral("A1"));
    const TcolList& columns = frame.Columns();
    for (auto _ : state) {
        std::vector<QString> texts;
        // Reserving all the cells up front keeps regrowth of the vector out of the floor.
        texts.reserve(size_t(kPositions) * size_t(columns.getCount()));
        QString text;
        for (int i = 0; i < portfolio->Positions.Count(); ++i)
            for (int c = 0; c < columns.getCount(); ++c) {
                frame.GetRowCellText(portfolio->Positions.At(i), account, text, false, *columns.getColInfo(c));
                texts.push_back(text);
            }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_ViewEx_Floor_CellTexts)->Unit(benchmark::kMillisecond);

void BM_ViewEx_PortfolioChange(benchmark::State& state) {
    TKx2PositionViewExFrm& frame = view();
    TPortfolioClass* portfolio = desk().portfolios.GetPortfolio(QStringLiteral("A1"));
    for (auto _ : state)
        frame.ShowPortfolio(portfolio);
    state.counters["rows"] = frame.FPositionGrid->RowCount() - 1;
}
BENCHMARK(BM_ViewEx_PortfolioChange)->Unit(benchmark::kMillisecond);

// The worst change: every position's quantity moved since the last redraw, so every row
// writes its quantity, market value and P&L texts again.
void BM_ViewEx_PortfolioChange_EveryRowMoved(benchmark::State& state) {
    TKx2PositionViewExFrm& frame = view();
    TPortfolioClass* portfolio = desk().portfolios.GetPortfolio(QStringLiteral("A1"));
    double step = 1;
    for (auto _ : state) {
        // Moving the quantities is preparation, so it is kept off the clock.
        state.PauseTiming();
        for (int i = 0; i < portfolio->Positions.Count(); ++i)
            portfolio->Positions.At(i)->Qty += step;
        // The step alternates between +1 and -1, so quantities change before every redraw yet
        // never drift: 1000, 1001, 1000. An odd number of iterations leaves them one higher for
        // the next run.
        step = -step;
        state.ResumeTiming();
        frame.ShowPortfolio(portfolio);
    }
    state.counters["rows"] = frame.FPositionGrid->RowCount() - 1;
}
BENCHMARK(BM_ViewEx_PortfolioChange_EveryRowMoved)->Unit(benchmark::kMillisecond);

void BM_Monitor_AggregatedRefresh(benchmark::State& state) {
    desk();
    static std::unique_ptr<TKx2PositionMonFrm> monitor = [] {
        auto m = std::make_unique<TKx2PositionMonFrm>();
        m->InitMonitor(m.get());
        m->SetAccount(QStringLiteral("M1"));
        // The aggregated list is built once here, so the loop times repeated refreshes rather than
        // the first fill.
        m->RefreshAggregatedSubAccounts(nullptr);
        return m;
    }();
    for (auto _ : state)
        monitor->RefreshPositions();
    state.counters["rows"] = monitor->FPositionGrid->RowCount() - 1;
    // Reported so that a reader can tell the run really measured the aggregated mode: 1 if it did,
    // 0 if not.
    state.counters["aggregated"] = monitor->IsAggregatedMaster() ? 1 : 0;
}
BENCHMARK(BM_Monitor_AggregatedRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
