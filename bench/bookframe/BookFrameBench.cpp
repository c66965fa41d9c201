// The "Order Book" frame over 25,000 orders: opening a book (its two default views loaded
// and its latest-orders, trades and approval lists filled) against one grid view's
// DisplayAll of the same list; one order change announced by the list with three books of
// two views open (the shown views apply it, the hidden ones park it) against the same
// change in one shown view.

#include "../BenchWidgets.h"
#include "BookOrders.h"
#include "FakeRecordServices.h"
#include "Kx2OrderBookFrm.h"
#include "OrderBookContainer.h"
#include "OrderBookFlyTreeView.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const int kOrders = 25000;

struct Orders {
    Orders() {
        QDir::setCurrent(dir.path());
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        for (int i = 0; i < kOrders; ++i) {
            auto o = kx2test::bookOrder(QStringLiteral("O%1").arg(i), i % 2, 1 + i % 5);
            o->account = QStringLiteral("A%1").arg(i % 50);
            o->user = QStringLiteral("U%1").arg(i % 5);
            o->price = 10 + i % 100 * 0.01;
            list.AddOrder(std::move(o));
        }
    }
    QTemporaryDir dir;
    FakeRecordServices services;
    TZUBOrderList list;
};

Orders& orders() {
    return kx2bench::WidgetFixture<Orders>();
}

void BM_Floor_OneGridDisplayAll(benchmark::State& state) {
    Orders& o = orders();
    TOrderBookFlyTreeView view;
    view.resize(1170, 400);
    view.show();
    for (auto _ : state)
        view.DisplayAll(&o.list);
}
BENCHMARK(BM_Floor_OneGridDisplayAll)->Unit(benchmark::kMillisecond);

void BM_OpenOrderBook(benchmark::State& state) {
    Orders& o = orders();
    for (auto _ : state) {
        TKx2OrderBookFrm book(nullptr, &o.list);
        benchmark::DoNotOptimize(book.Container()->GetViewCount());
    }
}
BENCHMARK(BM_OpenOrderBook)->Unit(benchmark::kMillisecond);

void change(benchmark::State& state, const std::function<void(TzubOrder*)>& announce,
            const std::function<void()>& refresh) {
    rt::Clock::freeze();
    TzubOrder* order = orders().list.getOrderByIndex(kOrders - 1);
    int i = 0;
    for (auto _ : state) {
        rt::Clock::advance(1001);  // a second apart: every change shows at once
        order->fillQty = 100 + (++i % 800);
        announce(order);
        refresh();
    }
    rt::Clock::reset();
}

void BM_Floor_OneViewChange(benchmark::State& state) {
    TOrderBookFlyTreeView view;
    view.resize(1170, 400);
    view.show();
    view.DisplayAll(&orders().list);
    change(state, [&](TzubOrder* o) { view.OrderChanged(o); }, [&] { view.RefreshTick(); });
}
BENCHMARK(BM_Floor_OneViewChange)->Unit(benchmark::kMicrosecond);

void BM_ThreeBooksChange(benchmark::State& state) {
    Orders& o = orders();
    std::vector<std::unique_ptr<TKx2OrderBookFrm>> books;
    for (int b = 0; b < 3; ++b) {
        books.push_back(std::make_unique<TKx2OrderBookFrm>(nullptr, &o.list));
        books.back()->resize(1170, 450);
        books.back()->show();
    }
    change(state, [&](TzubOrder* order) { o.list.FireEvent(order); },
           [&] {
               for (auto& book : books)
                   book->View()->RefreshTick();
           });
}
BENCHMARK(BM_ThreeBooksChange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
