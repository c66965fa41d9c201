// The P&L monitor in real-time mode over 2,000 accounts of 10 positions each (20,000) taking
// one second of 300 price updates: the floor is the same second with the portfolio model's
// refresh pass and the P&L engine following it, nobody else listening; the measured case adds
// the open monitor keeping its visible tab (the account summary) current after every pass and
// painting what that changed.
// And the position summary of 5,000 symbols: one position change brought to its symbol row
// against the view's full rebuild.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "AccountTestSupport.h"
#include "FakeRecordServices.h"
#include "Kx2PLMonitorView.h"
#include "Kx2PositionSummaryFrm.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "PLFilterRule.h"
#include "PLMonitorData.h"
#include "PortfolioList.h"
#include "PositionSummaryModel.h"
#include "PriceClass.h"
#include "CurrencyProcessor.h"
#include "rtClock.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kAccounts = 2000, kPerAccount = 10, kSymbols = 200, kUpdates = 300;

QString symbolAt(int i) {
    return QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

struct Desk {
    Desk(int accounts, int perAccount, int symbols) {
        TCurrencyProcessor::GetInstance().AddCurrencies({"HKD"});
        TCurrencyProcessor::GetInstance().SetRate("HKD", 1);
        TAccountModel::SetInstance(&model);
        TPortfolioList::SetInstance(&list);
        TPLFilterRule::SetInstance(&engine);
        for (int s = 0; s < symbols; ++s) {
            TPriceClass::GetPrice(symbolAt(s));
            feed.image(symbolAt(s), QStringLiteral("0|%1|3|%2|31|%2|22|1|23|HKD|5|1|20|SEHK|")
                                        .arg(symbolAt(s))
                                        .arg(10 + s % 50)
                                        .toLatin1());
        }
        for (int a = 0; a < accounts; ++a) {
            const QString id = QStringLiteral("C%1").arg(a, 4, 10, QLatin1Char('0'));
            model.add(id, QStringLiteral("DEALER"));
            TPortfolioClass* p = list.AddPortfolio(id);
            for (int k = 0; k < perAccount; ++k) {
                TPositionDataClass row;
                row.Key = symbolAt((a * 7 + k * 13) % symbols);
                row.SetSymbol(row.Key);
                row.Qty = row.BODQty = 100 * (1 + k);
                row.AvgPrice = 10 + k;
                p->SetBODPosition(row);
            }
        }
        handles.push_back(list.RegisterPortfolioCallback(
            [this](TObjectRef event, TObjectRef) { engine.OnPortfolioChange(event); }, &engine));
        handles.push_back(list.RegisterPortfolioChangeEndCallback(
            [this](TObjectRef event, TObjectRef) { engine.OnPortfolioListChange(event); }, &engine));
        list.RefreshNow();
    }
    ~Desk() {
        handles.clear();
        TPositionSummaryModel::ResetInstance();
        TPLFilterRule::SetInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
    }
    // One second: 300 last-price moves on the feed, then the model's refresh pass.
    void second(int& tick) {
        for (int u = 0; u < kUpdates; ++u) {
            const int s = (tick * 37 + u * 11) % kSymbols;
            feed.deliver("update|" + symbolAt(s).toLatin1() + "|3|" +
                         QByteArray::number(10 + s % 50 + (tick + u) % 7 * 0.01) + "|");
        }
        ++tick;
        list.RefreshNow();
    }

    ordertest::OrderEnvironment env{0, QStringLiteral("DEALER")};
    FakeRecordServices services;
    OfflineMarketFeed feed;
    accounttest::TestAccountModel model;
    TRecordPortfolioList list;
    TPLFilterRule engine;
    std::vector<TNotifyHandle> handles;
};

struct BigDesk : Desk {
    BigDesk() : Desk(kAccounts, kPerAccount, kSymbols) {}
};

Desk& bigDesk() {
    return kx2bench::WidgetFixture<BigDesk>();
}

}  // namespace

static void BM_Floor_RefreshPassSecond(benchmark::State& state) {
    Desk& desk = bigDesk();
    int tick = 0;
    for (auto _ : state)
        desk.second(tick);
    state.SetLabel(std::to_string(desk.list.GetCount()) + " portfolios");
}
BENCHMARK(BM_Floor_RefreshPassSecond)->Unit(benchmark::kMillisecond);

namespace {
// Counts the paint events widgets receive, so a second whose paint drew nothing shows.
struct PaintCounter : QObject {
    qint64 paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};
}  // namespace

// The second ends as the event loop would end it: the monitor's grids post their repaints
// while the pass brings the rows current, and the window's pending paint is delivered.
static void BM_PLMonitorRealtimeSecond(benchmark::State& state) {
    Desk& desk = bigDesk();
    TUserConfigMgr::GetInstance().StoreIniValue("CLIENT APP", "PLMonitorRealtimeUpdate", "Y");
    auto view = std::make_unique<TKX2PLMonitorView>();
    view->CreateView();
    view->Data->Settings.Realtime = true;
    view->Data->Settings.BatchSize = kAccounts;
    view->resize(1025, 434);
    kx2bench::ShowExposed(*view);
    view->Data->OnStartTimer();
    view->Data->RefreshAccountSummary(nullptr, false, true);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    int tick = 0;
    for (auto _ : state) {
        desk.second(tick);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    qApp->removeEventFilter(&counter);
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
    state.SetLabel(std::to_string(view->Data->Summary.Count()) + " rows");
    view.reset();
}
BENCHMARK(BM_PLMonitorRealtimeSecond)->Unit(benchmark::kMillisecond);

// ---- position summary ------------------------------------------------------------------------

namespace {
struct SummaryDesk {
    SummaryDesk() : desk(1000, 5, 5000) {
        view.reset(static_cast<TKx2PositionSummaryFrm*>(TKx2PositionSummaryFrm().Clone()));
        view->resize(1030, 400);
    }
    ~SummaryDesk() { view.reset(); }
    Desk desk;
    std::unique_ptr<TKx2PositionSummaryFrm> view;
};
}  // namespace

static void BM_Floor_PositionSummaryRebuild(benchmark::State& state) {
    SummaryDesk& s = kx2bench::WidgetFixture<SummaryDesk>();
    for (auto _ : state)
        s.view->Rebuild();
    state.SetLabel(std::to_string(TPositionSummaryModel::GetInstance()->Symbols.Count()) + " symbols");
}
BENCHMARK(BM_Floor_PositionSummaryRebuild)->Unit(benchmark::kMillisecond);

static void BM_PositionSummaryOneChange(benchmark::State& state) {
    SummaryDesk& s = kx2bench::WidgetFixture<SummaryDesk>();
    TPositionSummaryModel* model = TPositionSummaryModel::GetInstance();
    int i = 0;
    for (auto _ : state) {
        TPositionSummaryData* row = model->Symbols.At(i++ % model->Symbols.Count());
        if (TPositionDataClass* p = row->Accounts.At(0)->Position())
            p->Qty += 1;
        s.view->OnSummaryChanged(row);
        // The batched repaint: its second passes, as the view's timer completes it.
        rt::Clock::advance(1001);
        s.view->RefreshGrid();
    }
}
BENCHMARK(BM_PositionSummaryOneChange)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    rt::Clock::freeze();
    return kx2bench::RunWithWidgets(argc, argv);
}
