// The "Order Book" frame over 25,000 orders: opening a book (its two default views loaded
// and its latest-orders, trades and approval lists filled) against one grid view's
// DisplayAll of the same list; one order change announced by the list with three books of
// two views open (the shown views apply it, the hidden ones park it) against the same
// change in one shown view; selecting one row after another with the book's action buttons
// following each order's actions, against the same selections in a bare view whose handler
// works out the same actions and enables the same buttons, laid out once.

#include "../BenchWidgets.h"
#include "BookOrders.h"
#include "FakeRecordServices.h"
#include "Kx2OrderBookFrm.h"
#include "OrderBookContainer.h"
#include "OrderActionControl.h"
#include "OrderBookFlyTreeView.h"
#include "OrderEnvironment.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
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

// The rights to every button the bar keeps, and the action service the book asks.
struct Dealer {
    Dealer() {
        env.session->grant({"ORDInac", "ORDReject", "ORDChange", "ORDCancel", "ORDActive",
                            "ORDReset", "ORDCancelAll", "ORDWorking", "ORDVoid", "ORDAdjAcc",
                            "ORDAppr", "ORDConfirm", "ORDInacAll"});
        TOrderActionControl::SetInstance(&service);
    }
    ~Dealer() { TOrderActionControl::SetInstance(nullptr); }
    ordertest::OrderEnvironment env{0};
    TOrderActionControl service;
};

const char* const kButtons[] = {"INAC",    "REJECT",  "RESET",    "CHANGE", "CXL",     "ACT",
                                "CONFIRM", "APPROVE", "TRANSFER", "WORK",   "ALLOCATE"};

// Rows of orders in different states, selected in turn: each selection changes what the
// buttons offer. The posted layout requests are handled in the step, as the event loop would.
void selectInTurn(benchmark::State& state, TOrderBookFlyTreeView* view) {
    std::vector<TOrderBookNode*> rows;
    for (int i : {kOrders / 2, kOrders / 2 + 1, kOrders / 2 + 2, kOrders / 2 + 3})
        rows.push_back(view->FindOrderNode(QStringLiteral("O%1").arg(i)));
    size_t n = 0;
    for (auto _ : state) {
        view->SelectNode(rows[n++ % rows.size()]);
        QCoreApplication::sendPostedEvents();
    }
}

void BM_Floor_SelectRowPlainButtons(benchmark::State& state) {
    Dealer& dealer = kx2bench::WidgetFixture<Dealer>();
    QWidget bar;
    auto* layout = new QHBoxLayout(&bar);
    std::vector<QPushButton*> buttons;
    for (const char* caption : kButtons)
        layout->addWidget(buttons.emplace_back(new QPushButton(QString::fromLatin1(caption))));
    bar.show();
    TOrderBookFlyTreeView view;
    view.resize(1170, 400);
    view.show();
    view.DisplayAll(&orders().list);
    const int codes[] = {1, 2, 5, 6, 7, 8, 9, 10, 11, 69, 4};
    view.OnOrderSelected = [&](TOrderBookBaseView*, TzubOrder* order) {
        const TOrderActionSet actions = dealer.service.GetOrderActions(&view, order);
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setEnabled(actions.contains(codes[i]));
    };
    selectInTurn(state, &view);
}
BENCHMARK(BM_Floor_SelectRowPlainButtons)->Unit(benchmark::kMicrosecond);

void BM_SelectRowBookButtons(benchmark::State& state) {
    kx2bench::WidgetFixture<Dealer>();
    TKx2OrderBookFrm book(nullptr, &orders().list);
    book.Container()->FActionBtnByStatus = true;
    book.Container()->ShowEntitledButtons(true);
    book.resize(1170, 450);
    book.show();
    selectInTurn(state, book.View());
}
BENCHMARK(BM_SelectRowBookButtons)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
