// Closing every position of one account (500 long stock positions, static data present,
// the confirmation answered, the lines captured) against the floor of placing the same 500
// orders through SendAddOrder alone, in the same run.

#include "Kx2OrderEntryControl.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "zubOrder.h"
#include "../BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Used for the positions of the desk and for the orders of the floor, so a pass of either covers
// the same number of orders.
constexpr int kPositions = 500;

// The loading calls do nothing, so the list holds just the positions that Desk puts in and no
// request for data goes out during a pass.
class BenchPortfolios : public TPortfolioList {
public:
    void LoadUnavailableStock(const QString&) override {}
    void LoadLoanContracts(const QString&) override {}
    void LoadUserBODPositions(const QString&) override {}
    void Refresh() override {}
};

// Five digits padded with zeros: 0 gives "00001" and 499 gives "00500". The desk and the floor
// both name their stocks through this, so the orders match.
QString symbolOf(int i) {
    return QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

// The desk service, its writer counting the lines, and account A1 holding 500 positions.
struct Desk {
    // Declared first and so destroyed last, after the service and the portfolios.
    ordertest::OrderEnvironment env;
    std::unique_ptr<TOrderActionControl> service;
    BenchPortfolios portfolios;
    int lines = 0;
    Desk() {
        env.session->grant({QStringLiteral("SEHKTrade"), QStringLiteral("ORDClosePosition")});
        service = std::make_unique<TOrderActionControl>();
        // Stands in for the connection: it counts the line and reports success, so no network time
        // enters either figure.
        service->OnSend = [this](const QByteArray&, const QString&, int, int) {
            ++lines;
            return true;
        };
        // Answers yes at once; a real dialog would stop the loop.
        service->OnConfirm = [](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int, bool) {
            return int(rt::mrYes);
        };
        service->IsTradeWarning = [](double, double) { return false; };
        TOrderActionControl::SetInstance(service.get());
        TPortfolioList::SetInstance(&portfolios);
        TPortfolioClass* p = portfolios.AddPortfolio(QStringLiteral("A1"));
        for (int i = 0; i < kPositions; ++i) {
            const QString s = symbolOf(i);
            // Each symbol gets its static data before its position is added, so the data is there
            // when the closing starts.
            TAttrObject& item = env.services.item(s, 1);
            item.setValue(22, QStringLiteral("1"));
            item.setValue(20, QStringLiteral("SEHK"));
            auto row = std::make_unique<TPositionDataClass>();
            row->Symbol = s;
            row->Key = s;
            // A positive quantity makes the position long; the floor's orders carry the same 1000.
            row->Qty = 1000;
            p->Positions.Add(s, std::move(row));
        }
        // CloseAllPositionsByAccount is given no account by the benchmark; this hook names A1 as
        // the one on the active ticket.
        TKx2OrderEntryControl::GetInstance().ActiveTicketEntry = [](QString& a, QString&) {
            a = QStringLiteral("A1");
            return true;
        };
    }
    // Runs before the members are destroyed. The hook and the two instances outlive this desk, and
    // without the reset they would go on pointing at a service and a portfolio list that are gone.
    ~Desk() {
        TKx2OrderEntryControl::GetInstance().ActiveTicketEntry = nullptr;
        TPortfolioList::SetInstance(nullptr);
        TOrderActionControl::SetInstance(nullptr);
    }
};

void BM_CloseAllPositionsOfAnAccount(benchmark::State& state) {
    // Built anew for each call of the benchmark function and outside the timed loop, so the line
    // count starts at zero and belongs to this call's passes alone.
    Desk desk;
    for (auto _ : state)
        TKx2OrderEntryControl::GetInstance().CloseAllPositionsByAccount(nullptr);
    // Whole division: 1,000 lines over 2 passes show as 500. The max keeps the divisor from being
    // zero. A pass that placed fewer orders than the floor shows up in this label.
    state.SetLabel(std::to_string(desk.lines / std::max<int64_t>(1, state.iterations())) +
                   " lines a pass");
}

void BM_FloorSendAddOrderOfTheSameOrders(benchmark::State& state) {
    Desk desk;
    std::vector<std::unique_ptr<TzubOrder>> orders;
    for (int i = 0; i < kPositions; ++i) {
        auto o = std::make_unique<TzubOrder>();
        o->symbol = symbolOf(i);
        o->account = QStringLiteral("A1");
        o->exchange = QStringLiteral("SEHK");
        o->side = 1;
        o->qty = 1000;
        o->instruction = 0x400;
        orders.push_back(std::move(o));
    }
    for (auto _ : state) {
        for (const auto& o : orders) {
            // SendAddOrder takes a pointer it may write through, so each call gets its own copy
            // and the prepared orders stay the same from pass to pass. The copying is part of the
            // floor's time.
            TzubOrder copy;
            copy.assign(*o);
            benchmark::DoNotOptimize(desk.service->SendAddOrder(nullptr, &copy));
        }
    }
    state.SetLabel(std::to_string(desk.lines / std::max<int64_t>(1, state.iterations())) +
                   " lines a pass");
}

}  // namespace

BENCHMARK(BM_CloseAllPositionsOfAnAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSendAddOrderOfTheSameOrders)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
