// The order statistics over 20,000 orders taking one second of 500 fills: the order list's
// own notification of the fills (the floor) against the same with the statistics model and
// an open "Account Order Statistic" view showing every account. And the charges of 2,000
// rows: a Lock that recomputes and redraws them against the same figures computed into a
// plain vector.

#include "../BenchWidgets.h"
#include "BookOrders.h"
#include "Kx2AccountOrderSummary.h"
#include "OrderEnvironment.h"
#include "OrderStatCharges.h"
#include "OrderStatModel.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kFillsPerSecond = 500;

struct StatDesk {
    explicit StatDesk(int orders, int symbols) {
        // The desk reads its CLIENT APP settings from the Preference section of the store.
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AOS_ShowAll", "Y");
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        for (int i = 0; i < orders; ++i) {
            auto o = kx2test::deskOrder(QStringLiteral("O%1").arg(i), 2);
            o->symbol = QStringLiteral("%1").arg(i % symbols + 1, 5, 10, QLatin1Char('0'));
            o->account = QStringLiteral("A%1").arg(i % 50);
            o->side = i % 2;
            o->qty = 10000;
            o->fillQty = i % 5 * 1000;
            o->avgPrice = 60 + i % 10 * 0.1;
            o->currency = QStringLiteral("HKD");
            list.AddOrder(std::move(o));
        }
    }
    ~StatDesk() {
        orderstatmodel::TOrderStatModel::SetInstance(nullptr);
        TZUBOrderList::setInstance(nullptr);
    }
    orderstatmodel::TOrderStatModel* model() {
        auto made = std::make_unique<orderstatmodel::TOrderStatModel>();
        made->SetOrderList(&list, true);
        made->LoadAllOrders();
        orderstatmodel::TOrderStatModel* raw = made.get();
        orderstatmodel::TOrderStatModel::SetInstance(std::move(made));
        return raw;
    }
    std::unique_ptr<TKx2AccountOrderSummaryFrm> view() {
        std::unique_ptr<TKx2AccountOrderSummaryFrm> frame(
            static_cast<TKx2AccountOrderSummaryFrm*>(TKx2AccountOrderSummaryFrm().Clone()));
        frame->resize(1200, 400);
        frame->show();
        frame->cbShowAll->setChecked(true);
        frame->cbShowAllClick();
        return frame;
    }
    // One second of fills on the listed orders, then the second passes.
    void second(int& tick) {
        for (int u = 0; u < kFillsPerSecond; ++u) {
            TzubOrder* o = list.getOrderByIndex((tick * 7919 + u * 31) % list.getOrderCount());
            o->fillQty = o->fillQty + 100 > o->qty ? 0 : o->fillQty + 100;
            list.FireEvent(o);
        }
        ++tick;
        rt::Clock::advance(1001);
    }

    ordertest::OrderEnvironment env{0};
    TZUBOrderList list;
};

void BM_Floor_OrderListSecondOfFills(benchmark::State& state) {
    StatDesk desk(20000, 400);
    rt::Clock::freeze();
    int tick = 0;
    for (auto _ : state)
        desk.second(tick);
    rt::Clock::reset();
}
BENCHMARK(BM_Floor_OrderListSecondOfFills)->Unit(benchmark::kMillisecond);

void BM_OrderStatSecondOfFills(benchmark::State& state) {
    StatDesk desk(20000, 400);
    rt::Clock::freeze();
    desk.model();
    auto view = desk.view();
    int tick = 0;
    for (auto _ : state) {
        desk.second(tick);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        view->repaint();
    }
    state.SetLabel(std::to_string(view->NodeKeys().size()) + " nodes");
    rt::Clock::reset();
}
BENCHMARK(BM_OrderStatSecondOfFills)->Unit(benchmark::kMillisecond);

void BM_Floor_Charges2000IntoVector(benchmark::State& state) {
    StatDesk desk(2000, 1000);
    orderstatmodel::TOrderStatModel* model = desk.model();
    const TOrderStatRates rates;
    std::vector<double> figures(size_t(model->GetRowCount()) * 3);
    for (auto _ : state) {
        for (int i = 0; i < model->GetRowCount(); ++i) {
            orderstatmodel::TOrderStatData* row = model->GetRow(i);
            CalcOrderStatCharges(*row, rates, true, false, 1);
            figures[size_t(i) * 3] = row->BrokerageAmt;
            figures[size_t(i) * 3 + 1] = row->TransCost;
            figures[size_t(i) * 3 + 2] = row->NetAmt;
        }
        benchmark::DoNotOptimize(figures.data());
    }
    state.SetLabel(std::to_string(model->GetRowCount()) + " rows");
}
BENCHMARK(BM_Floor_Charges2000IntoVector)->Unit(benchmark::kMillisecond);

void BM_LockCharges2000(benchmark::State& state) {
    StatDesk desk(2000, 1000);
    desk.model();
    auto view = desk.view();
    for (auto _ : state) {
        view->btnSaveClick();  // unlock
        view->btnSaveClick();  // lock: the rates read, every row recomputed and redrawn
        view->repaint();
    }
    state.SetLabel(std::to_string(view->NodeKeys().size()) + " nodes");
}
BENCHMARK(BM_LockCharges2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
