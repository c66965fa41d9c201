// The "Quick Pad" frame over 10,000 orders taking one second of the market's order flow
// (500 order updates, the rows repainted and the statistics panel worked out once) against
// the plain "Order Book" frame taking the same updates; and CXL ALL over 2,000 listed orders
// through the order action service against calling the service with the same list directly.

#include "../BenchWidgets.h"
#include "BookOrders.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderBookFrm.h"
#include "Kx2QuickPad.h"
#include "Kx2QuickPadView.h"
#include "OrderActionControl.h"
#include "OrderBookFlyTreeView.h"
#include "OrderEnvironment.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// Each benchmark builds its own PadDesk, which owns the order list and an action service whose
// sending and confirming are replaced by callbacks. For the update pair, second() changes orders
// and moves the frozen clock, then the benchmark calls the refresh by hand. For the cancel pair,
// the pad's actions are routed into the same service that the floor calls directly. Frames are
// declared after the desk, so they go before the list they show.
constexpr int kUpdatesPerSecond = 500;

struct PadDesk {
    explicit PadDesk(int orders) {
        env.session->grant({QStringLiteral("QuickPad"), QStringLiteral("SEHKTrade"),
                            QStringLiteral("ORDCancel"), QStringLiteral("ORDCancelAll")});
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        for (int i = 0; i < orders; ++i) {
            auto o = kx2test::deskOrder(QStringLiteral("O%1").arg(i), 1);
            // Orders are dealt over 50 accounts, which makes 200 an account with 10,000 orders and
            // 40 with 2,000. Fills cycle through 0, 100 and 200.
            o->account = QStringLiteral("A%1").arg(i % 50);
            o->side = i % 2;
            o->fillQty = i % 3 * 100;
            o->avgPrice = 60 + i % 10 * 0.1;
            numbers << o->zubOrderNo;
            list.AddOrder(std::move(o));
        }
        service.OrderList = &list;
        // Nothing is sent: each non-empty message adds one to lines and is reported as sent.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            lines += data.size() > 0;
            return true;
        };
        // Every question is answered with yes at once, so no dialog can hold up a timed run.
        service.OnConfirm = [](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int, bool) {
            return int(rt::mrYes);
        };
        TKx2FunctionRegistry::GetInstance().SuppressCaptionPrompt = true;
    }
    // The global pointer refers to a member, so it is cleared before the list is destroyed.
    ~PadDesk() { TZUBOrderList::setInstance(nullptr); }
    std::unique_ptr<TKx2QuickPadFrm> pad() {
        auto frame = std::make_unique<TKx2QuickPadFrm>(nullptr, &list);
        frame->resize(1100, 450);
        frame->show();
        // The callback captures the desk, so the returned frame must not outlive it.
        frame->QuickPad()->OnOrderListAction = [this](QObject* sender, const QStringList& nos,
                                                      int code) {
            return service.ExecuteOrderAction(sender, nos, code);
        };
        return frame;
    }
    // One second of updates: fills and prices move on the listed orders.
    void second(int& tick) {
        for (int u = 0; u < kUpdatesPerSecond; ++u) {
            // Steps of 31 spread the updates over the list: tick 0 touches 0, 31, 62 and so on,
            // and tick 1 starts at 7919. As 31 and 10,000 share no factor, the 500 orders of one
            // second are all different. The list must not be empty, or the modulo divides by zero.
            TzubOrder* o = list.getOrderByIndex((tick * 7919 + u * 31) % list.getOrderCount());
            // A fill may reach the full quantity exactly; only a step beyond it starts again from
            // 0.
            o->fillQty = (o->fillQty + 100) > o->qty ? 0 : o->fillQty + 100;
            list.FireEvent(o);
        }
        ++tick;
        // Just over one second, so anything due after 1000 ms on this clock is due at the next
        // refresh.
        rt::Clock::advance(1001);
    }

    ordertest::OrderEnvironment env{0};
    TZUBOrderList list;
    TOrderActionControl service;
    QStringList numbers;
    qint64 lines = 0;
};

void BM_Floor_OrderBookSecondOfUpdates(benchmark::State& state) {
    PadDesk desk(10000);
    rt::Clock::freeze();
    TKx2OrderBookFrm book(nullptr, &desk.list);
    book.resize(1170, 450);
    book.show();
    int tick = 0;
    for (auto _ : state) {
        desk.second(tick);
        // second() runs no event loop, so the refresh is called directly, once for each second of
        // updates.
        book.View()->RefreshTick();
    }
    // The clock is shared by the process, so it is released for the benchmarks that follow.
    rt::Clock::reset();
}
BENCHMARK(BM_Floor_OrderBookSecondOfUpdates)->Unit(benchmark::kMillisecond);

void BM_QuickPadSecondOfUpdates(benchmark::State& state) {
    PadDesk desk(10000);
    rt::Clock::freeze();
    auto pad = desk.pad();
    int tick = 0;
    for (auto _ : state) {
        desk.second(tick);
        pad->View()->RefreshTick();
        pad->QuickPad()->actRefreshExecute();
    }
    rt::Clock::reset();
}
BENCHMARK(BM_QuickPadSecondOfUpdates)->Unit(benchmark::kMillisecond);

void BM_Floor_ServiceCancelAll2000(benchmark::State& state) {
    PadDesk desk(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(desk.service.ExecuteOrderAction(nullptr, desk.numbers, 19));
    // lines adds up over all iterations, so dividing gives the average for one run; the maximum
    // guards against dividing by zero. The same label on the pad's benchmark lets the two
    // workloads be compared.
    state.SetLabel(std::to_string(desk.lines / std::max<int64_t>(1, state.iterations())) +
                   " lines a run");
}
BENCHMARK(BM_Floor_ServiceCancelAll2000)->Unit(benchmark::kMillisecond);

void BM_QuickPadCancelAll2000(benchmark::State& state) {
    PadDesk desk(2000);
    // The pad is built and shown before the loop, so only the cancel action is timed.
    auto pad = desk.pad();
    for (auto _ : state)
        pad->QuickPad()->actCancelAllExecute();
    state.SetLabel(std::to_string(desk.lines / std::max<int64_t>(1, state.iterations())) +
                   " lines a run");
}
BENCHMARK(BM_QuickPadCancelAll2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
