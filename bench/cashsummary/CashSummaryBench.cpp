// The cash summary over 5,000 accounts, each holding HKD and USD (in the base currency's
// group) and JPY (kept apart), with their GROUP and TOTAL records. One simulated second of
// account updates at 500 a second (each account's HKD cash moves, the model recomputes its
// GROUP and TOTAL and tells its listeners), with the repaint that second brings, against the
// same updates in an account model no view listens to, in the same run. And one account new
// to the view placed among the 5,000 sorted rows, against the full re-sort of the rows.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "AccountTestSupport.h"
#include "CurrencyProcessor.h"
#include "KX2CashSummary.h"
#include "UserConfigMgr.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kAccounts = 5000;
const int kUpdatesPerSecond = 500;
const int kNewAccounts = 2000;

QString idOf(const char* prefix, int i) {
    return QLatin1String(prefix) + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
}

void fillAccount(accounttest::TestAccountModel& model, TAccount* account, int i) {
    account->CashBalance = 1000 + i + 100 * 7.8;
    model.row(account, QStringLiteral("HKD"))->CashBalance = 1000 + i;
    model.row(account, QStringLiteral("USD"))->CashBalance = 100;
    model.row(account, QStringLiteral("JPY"), true)->CashBalance = 10000;
    model.UpdateAccountTotalInfo(account->AccountID);
}

void addAccounts(accounttest::TestAccountModel& model) {
    for (int i = 0; i < kAccounts; ++i)
        fillAccount(model, model.add(idOf("C", i)), i);
}

// One account update as the feed brings it: the account's HKD cash and its own figure move,
// the model recomputes GROUP and TOTAL and tells its listeners.
void update(accounttest::TestAccountModel& model, int n) {
    TAccount* account = model.Accounts.At(n % kAccounts);
    const double step = (n & 1) ? 1 : -1;
    account->CurrencyList.Get(QStringLiteral("HKD"))->CashBalance += step;
    account->CashBalance += step;
    model.UpdateAccountTotalInfo(account->AccountID);
    model.FireEvent(account);
}

struct Desk {
    Desk() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        config.SetMultiCurrencyList(QStringLiteral("HKD,USD,JPY"));
        config.SetAloneCurrencyList(QStringLiteral("JPY"));
        TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
        currencies.AddCurrencies({"HKD", "USD", "JPY"});
        currencies.SetRate("HKD", 1);
        currencies.SetRate("USD", 7.8);
        currencies.SetRate("JPY", 0.05);
        TAccountModel::SetInstance(&model);
        addAccounts(model);
        addAccounts(alone);
        view.reset(static_cast<TKX2CashSummaryFrm*>(TKX2CashSummaryFrm().Clone()));
        view->SetClock([this] { return now; });
        view->resize(1024, 400);
        // Accounts the view has not shown yet, placed one by one by the sort benchmark.
        for (int i = 0; i < kNewAccounts; ++i) {
            TAccount* account = model.add(idOf("B", i * 7919 % 100000));
            fillAccount(model, account, i);
            fresh.push_back(account);
        }
    }
    ~Desk() {
        view.reset();
        TAccountModel::SetInstance(nullptr);
    }
    QTemporaryDir dir;
    accounttest::TestAccountModel model, alone;
    std::unique_ptr<TKX2CashSummaryFrm> view;
    std::vector<TAccount*> fresh;
    qint64 now = 0;
};

Desk& desk() {
    return kx2bench::WidgetFixture<Desk>();
}

// The floor: one second's updates in an account model no view listens to.
void BM_CashSummary_Floor_ModelAlone(benchmark::State& state) {
    Desk& d = desk();
    int n = 0;
    for (auto _ : state)
        for (int i = 0; i < kUpdatesPerSecond; ++i)
            update(d.alone, n++);
    state.counters["updates"] = kUpdatesPerSecond;
}
BENCHMARK(BM_CashSummary_Floor_ModelAlone)->Unit(benchmark::kMillisecond);

// One simulated second: 500 updates two milliseconds apart and the repaint of that second.
// The time over 1,000 ms is the view's share of a core.
void BM_CashSummary_OneSecondOfUpdates(benchmark::State& state) {
    Desk& d = desk();
    int n = 0;
    const int repaintsBefore = d.view->RepaintCount;
    for (auto _ : state) {
        for (int i = 0; i < kUpdatesPerSecond; ++i) {
            d.now += 1000 / kUpdatesPerSecond;
            update(d.model, n++);
        }
        d.view->RefreshTick();
    }
    state.counters["repaints_per_second"] =
        double(d.view->RepaintCount - repaintsBefore) / double(state.iterations());
    state.counters["rows"] = double(d.view->ShownAccounts.size());
}
BENCHMARK(BM_CashSummary_OneSecondOfUpdates)->Unit(benchmark::kMillisecond);

// The full re-sort of the account rows (a click on the Account title; each click turns the
// order, so every run sorts).
void BM_CashSummary_Floor_FullSort(benchmark::State& state) {
    Desk& d = desk();
    int accountCol = -1;
    for (int i = 0; i < d.view->CurrentColumns.size(); ++i)
        if (d.view->CurrentColumns[i].Id == 10)
            accountCol = i;
    for (auto _ : state)
        d.view->TitleClick(accountCol);
    state.counters["rows"] = double(d.view->ShownAccounts.size());
}
BENCHMARK(BM_CashSummary_Floor_FullSort)->Unit(benchmark::kMicrosecond);

// One account new to the view placed among the sorted rows, with the all-accounts total
// switched off so the placing is what is measured (the total is the same work either way).
void BM_CashSummary_PlaceOneNewAccount(benchmark::State& state) {
    Desk& d = desk();
    const bool total = d.view->ShowAllTotal;
    d.view->ShowAllTotal = false;
    size_t next = 0;
    for (auto _ : state) {
        if (next == d.fresh.size()) {
            state.SkipWithError("out of new accounts");
            break;
        }
        d.view->AccountUpdated(d.fresh[next++]);
    }
    d.view->ShowAllTotal = total;
    state.counters["rows"] = double(d.view->ShownAccounts.size());
}
BENCHMARK(BM_CashSummary_PlaceOneNewAccount)->Unit(benchmark::kMicrosecond)->Iterations(kNewAccounts);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
