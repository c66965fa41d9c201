// One second of the market's order flow on one account's quick order and trade book: 2,000
// working orders of the account, 300 order updates spread over the second on the settable
// clock, so the book's 200 ms throttle closes its open update five times and repaints. The
// floor applies the same 300 updates to the order list with no book listening. Under 10 % of
// a core means one iteration below 100 ms.

#include "../BenchWidgets.h"
#include "BookOrders.h"
#include "GlobalSelection.h"
#include "Kx2QuickOrderBook.h"
#include "OrderEnvironment.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

constexpr int kOrders = 2000;
constexpr int kUpdatesPerSecond = 300;

struct BookDesk {
    BookDesk() {
        rt::Clock::freeze();
        TZUBOrderList::setInstance(&list);
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
        for (int i = 0; i < kOrders; ++i) {
            auto o = kx2test::bookOrder(QStringLiteral("O%1").arg(i), i % 2, 1);
            o->qty = 10000;
            list.AddOrder(std::move(o));
        }
    }
    ~BookDesk() {
        view.reset();
        TZUBOrderList::setInstance(nullptr);
        rt::Clock::reset();
    }
    void open() {
        view = std::make_unique<TKx2QuickOrderBookView>();
        view->resize(900, 500);
        view->show();
    }
    void second(int& tick) {
        for (int u = 0; u < kUpdatesPerSecond; ++u) {
            TzubOrder* o = list.getOrderByIndex((tick * 7919 + u * 31) % kOrders);
            o->fillQty = o->fillQty + 100 >= o->qty ? 0 : o->fillQty + 100;
            o->status = o->fillQty > 0 ? 2 : 1;
            list.FireEvent(o);
            rt::Clock::advance(1000 / kUpdatesPerSecond);
            // The event loop between updates: the repaints the throttle asked for happen.
            QCoreApplication::processEvents();
        }
        if (view)
            view->RefreshTimerTick();
        ++tick;
    }

    ordertest::OrderEnvironment env{0};
    TZUBOrderList list;
    std::unique_ptr<TKx2QuickOrderBookView> view;
};

void BM_QuickOrderBookSecondOfUpdates(benchmark::State& state) {
    BookDesk desk;
    desk.open();
    int tick = 0;
    for (auto _ : state)
        desk.second(tick);
}
BENCHMARK(BM_QuickOrderBookSecondOfUpdates)->Unit(benchmark::kMillisecond);

void BM_FloorOrderListAlone(benchmark::State& state) {
    BookDesk desk;
    int tick = 0;
    for (auto _ : state)
        desk.second(tick);
}
BENCHMARK(BM_FloorOrderListAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
