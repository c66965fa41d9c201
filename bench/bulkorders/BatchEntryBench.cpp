// The Batch Order Entry view with 1,000 rows: Buy checks every row (account resolved and
// checked, quantity, the default settings), builds one order a row and places them as one
// list after one "Place these orders:" question answered Yes, the lines going to a writer that
// keeps them; against the floor of writing the same "add|" lines with the field builder alone
// to the same writer, same run.

#include "Kx2BatchOrderEntry.h"
#include "Kx2FunctionRegistry.h"
#include "OrderLinesDesk.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"

#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace {

constexpr int kBatchRows = 1000;

struct BatchDesk : OrderLinesDesk {
    std::unique_ptr<TBatchOrderEntryFrm> view;
    BatchDesk() : OrderLinesDesk(QStringLiteral("BatchOrderEntry")) {
        const QByteArray pairs = "0|00005|1|61.45|2|61.50|3|61.50|20|SEHK|22|1|24|400|1500|0|1504|1|";
        feed.staticImage(QStringLiteral("00005"), pairs);
        feed.image(QStringLiteral("00005"), pairs);
        TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
            QStringLiteral("Batch Order Entry"));
        view.reset(dynamic_cast<TBatchOrderEntryFrm*>(function->GetFunctionFrame()->Clone()));
        view->resize(375, 500);
        view->symbolEdit->setSymbol(QStringLiteral("00005"));
        view->SymbolExit();
        view->priceEdit->SetValue(61.5);
        view->multiplierEdit->SetValue(1);
        std::vector<std::unique_ptr<TBatchOrderItem>> items;
        for (int i = 0; i < kBatchRows; ++i) {
            auto item = std::make_unique<TBatchOrderItem>();
            item->Account = QStringLiteral("A%1").arg(i % 50);
            item->Qty = 400 * (i % 7 + 1);
            items.push_back(std::move(item));
        }
        view->PrintBatchOrders(std::move(items));
    }
    ~BatchDesk() { view.reset(); }
    qint64 buy() {
        const qint64 before = lines;
        view->buyBtnClick();
        return lines - before;
    }
};

BatchDesk& batchDesk() {
    return kx2bench::WidgetFixture<BatchDesk>();
}

void BM_BatchEntryBuy1000Rows(benchmark::State& state) {
    BatchDesk& d = batchDesk();
    if (d.view->RowCount() != kBatchRows)
        state.SkipWithError("rows not shown");
    for (auto _ : state)
        if (d.buy() != kBatchRows)
            state.SkipWithError("orders lost");
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatchRows);
}
BENCHMARK(BM_BatchEntryBuy1000Rows)->Unit(benchmark::kMillisecond);

// The floor: the lines one Buy writes, built again field by field and handed to the writer.
void BM_BatchEntryWriteLinesFloor(benchmark::State& state) {
    BatchDesk& d = batchDesk();
    const auto fields = d.pairsOfLinesOf([&] { d.buy(); });
    if (fields.size() != kBatchRows)
        state.SkipWithError("lines not captured");
    else if (!d.writesTheCapturedLines(fields))
        state.SkipWithError("the floor's lines differ from the case's");
    for (auto _ : state)
        d.writeAgain(fields);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatchRows);
}
BENCHMARK(BM_BatchEntryWriteLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace
