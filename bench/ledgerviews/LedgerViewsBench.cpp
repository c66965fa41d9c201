// One fill reaching every open view of the ledger day: eight views on one account of 40
// holdings (the Position View twice, the Position Monitor, the position view of the Qux
// desk, Account Info, Account Status, Trade Summary and P & L). One iteration moves one
// holding as a fill does, announces the account's portfolio change once and paints every
// view; the floor is the same fill announced to one Position View and its own paint.

#include "../BenchDesk.h"
#include "../BenchWidgets.h"
#include "FakeRecordServices.h"
#include "Kx2AccountInfoView.h"
#include "Kx2AcctStatusFrame.h"
#include "Kx2PLCostView.h"
#include "Kx2PositionView.h"
#include "Kx2TradeSummaryFrm.h"
#include "PortfolioList.h"
#include "Position/Kx2PositionMon.h"
#include "Position/Kx2PositionViewEx.h"
#include "UserConfigMgr.h"
#include "zubIni.h"

#include "rtDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kHoldings = 40;


class OnePortfolio : public TRecordPortfolioList {
public:
    std::unique_ptr<TPortfolioClass> held;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        return held && held->AccountID == account ? held.get() : nullptr;
    }
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
};

struct Desk {
    Desk() {
        kx2bench::UseDeskFolder(dir, "ShowPositionView=Y\n");
        TAccountModel::SetInstance(&accounts);
        accounts.add(QStringLiteral("A1"));
        portfolios.held = std::make_unique<TPortfolioClass>();
        portfolios.held->SetAccount(QStringLiteral("A1"));
        for (int i = 0; i < kHoldings; ++i) {
            TPositionDataClass row;
            row.Key = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            row.SetSymbol(row.Key);
            row.Qty = row.BODQty = 1000 + i;
            row.AvgPrice = 10 + i * 0.01;
            portfolios.held->SetBODPosition(row);
        }
        TPortfolioList::SetInstance(&portfolios);
    }
    ~Desk() {
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
    }
    TPortfolioClass* portfolio() { return portfolios.held.get(); }
    // A fill of 100 bought moves one holding, as the portfolio's book-keeping of a trade does.
    void fill(int n) {
        TPositionDataClass* p = portfolio()->Positions.At(n % kHoldings);
        p->Qty += 100;
        p->BuyQty += 100;
        p->BuyAmount += 100 * (10 + n % 7 * 0.01);
    }

    QTemporaryDir dir;
    FakeRecordServices services;
    kx2bench::BenchAccounts accounts;
    OnePortfolio portfolios;
};

TKx2PositionViewExFrm* positionView() {
    auto* v = new TKx2PositionViewExFrm;
    v->InitView();
    v->SetAccount(QStringLiteral("A1"));
    return v;
}

// The views, each shown offscreen at a desk's size, on A1.
struct Views {
    explicit Views(bool all) {
        Desk& d = kx2bench::WidgetFixture<Desk>();
        (void)d;
        open(positionView());
        if (!all)
            return;
        open(positionView());
        auto* monitor = new TKx2PositionMonFrm;
        monitor->InitMonitor(monitor);
        monitor->SetAccount(QStringLiteral("A1"));
        open(monitor);
        auto* qux = new TKx2PositionViewFrm;
        qux->InitView();
        qux->SetAccount(QStringLiteral("A1"));
        open(qux);
        auto* info = static_cast<TKx2AccountInfoFrm*>(TKx2AccountInfoFrm().Clone());
        info->SetAccount(QStringLiteral("A1"));
        open(info);
        auto* status = static_cast<TKx2AcctStatusFrm*>(TKx2AcctStatusFrm().Clone());
        status->setAccount(QStringLiteral("A1"));
        open(status);
        auto* trades = static_cast<TKx2TradeSummaryFrm*>(TKx2TradeSummaryFrm().Clone());
        trades->SetAccount(QStringLiteral("A1"));
        open(trades);
        auto* pl = static_cast<TKx2PLCostFrm*>(TKx2PLCostFrm().Clone());
        pl->setCurrentAcct(QStringLiteral("A1"));
        open(pl);
    }
    void open(QWidget* w) {
        w->resize(1000, 400);
        w->show();
        shown.emplace_back(w);
    }
    std::vector<std::unique_ptr<QWidget>> shown;
};

void run(benchmark::State& state, bool all) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    // The ticket of a view may ask about its account while it opens: answered, not shown.
    const rt::DialogHook previous =
        rt::setDialogHook([](const rt::DialogRequest&) { return int(rt::mrOk); });
    Views views(all);
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        desk.fill(n++);
        state.ResumeTiming();
        desk.portfolios.FirePortfolioChange(desk.portfolio());
        QCoreApplication::processEvents();
        for (const auto& w : views.shown)
            w->repaint();
    }
    state.counters["views"] = double(views.shown.size());
    rt::setDialogHook(previous);
}

void BM_Floor_OneFill_OnePositionView(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_Floor_OneFill_OnePositionView)->Unit(benchmark::kMillisecond);

void BM_OneFill_EightLedgerViews(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_OneFill_EightLedgerViews)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
