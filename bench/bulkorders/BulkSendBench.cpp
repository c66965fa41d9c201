// Sending 500 ticked bulk rows as one group with the order lines captured (the view's check of
// every row, the random order, one group id, the order service's checks and its line builder),
// against the floor of writing the same "add|" lines with the field builder alone, same run.

#include "Kx2BulkOrderEntry.h"
#include "Kx2FunctionRegistry.h"
#include "OrderLinesDesk.h"
#include "zubOrder.h"

#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace {

constexpr int kRows = 500;

struct BulkDesk : OrderLinesDesk {
    std::unique_ptr<TBulkOrderEntryFrm> view;
    BulkDesk() : OrderLinesDesk(QStringLiteral("BulkOrderEntry")) {
        // Ninety stocks of lot 400 with their images, as the price server sends them.
        for (int s = 1; s <= 90; ++s) {
            const QByteArray code = QByteArray::number(s).rightJustified(5, '0');
            const QByteArray pairs = "0|" + code +
                                     "|1|61.45|2|61.50|3|61.50|20|SEHK|22|1|24|400|1500|0|1504|1|";
            feed.staticImage(QString::fromLatin1(code), pairs);
            feed.image(QString::fromLatin1(code), pairs);
        }
        TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
            QStringLiteral("Bulk Order Entry"));
        view.reset(dynamic_cast<TBulkOrderEntryFrm*>(function->GetFunctionFrame()->Clone()));
        view->Random.seed(7);
        // The rows stay for the next Send: they are unticked, not removed.
        view->ClearOrd = false;
        view->clearBtnClick();
        std::vector<std::unique_ptr<TBulkOrderItem>> items;
        for (int i = 0; i < kRows; ++i) {
            auto item = std::make_unique<TBulkOrderItem>();
            item->account = QStringLiteral("A%1").arg(i % 50);
            item->symbol = QString::number(i % 90 + 1).rightJustified(5, u'0');
            item->side = i % 2 ? QStringLiteral("Sell") : QStringLiteral("Buy");
            item->qty = 400 * (i % 7 + 1);
            item->price = 61.5 + (i % 40) * 0.05;
            item->orderType = QStringLiteral("Day Order");
            items.push_back(std::move(item));
        }
        view->PrintBulkOrders(std::move(items));
    }
    ~BulkDesk() { view.reset(); }
    qint64 send() {
        const qint64 before = lines;
        view->SelectAllNodes();
        view->sendGroupBtnClick();
        return lines - before;
    }
};

BulkDesk& desk() {
    return kx2bench::WidgetFixture<BulkDesk>();
}

void BM_BulkSend500Rows(benchmark::State& state) {
    for (auto _ : state)
        if (desk().send() != kRows)
            state.SkipWithError("orders lost");
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_BulkSend500Rows)->Unit(benchmark::kMillisecond);

// The order service's share: the same 500 orders, built once, placed as one list.
void BM_BulkPlaceOrderListOnly(benchmark::State& state) {
    BulkDesk& d = desk();
    QList<TzubOrder*> orders;
    for (int i = 0; i < d.view->RowCount(); ++i) {
        TBulkOrderItem* row = d.view->Item(i);
        auto* order = new TzubOrder;
        order->account = row->account;
        order->symbol = row->symbol;
        order->price = row->price;
        order->qty = row->qty;
        order->side = row->side == QLatin1String("Sell") ? 1 : 0;
        order->user = QStringLiteral("U1");
        order->exchange = QStringLiteral("SEHK");
        order->extraAttrs << QStringLiteral("BulkOrderGroupID=0123456789abcdef0123456789abcdef");
        orders << order;
    }
    for (auto _ : state) {
        const qint64 before = d.lines;
        d.service.PlaceOrderList(orders, nullptr, false);
        if (d.lines - before != kRows)
            state.SkipWithError("orders lost");
    }
    qDeleteAll(orders);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_BulkPlaceOrderListOnly)->Unit(benchmark::kMillisecond);

// The floor: the lines one Send writes, built again field by field and handed to the writer.
void BM_BulkSendWriteLinesFloor(benchmark::State& state) {
    BulkDesk& d = desk();
    const auto fields = d.pairsOfLinesOf([&] { d.send(); });
    if (fields.size() != kRows)
        state.SkipWithError("lines not captured");
    else if (!d.writesTheCapturedLines(fields))
        state.SkipWithError("the floor's lines differ from the case's");
    for (auto _ : state)
        d.writeAgain(fields);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_BulkSendWriteLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace
