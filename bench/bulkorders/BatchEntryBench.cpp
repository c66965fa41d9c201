// The Batch Order Entry view with 1,000 rows: Buy checks every row (account resolved and
// checked, quantity, the default settings), builds one order a row and places them as one
// list after one "Place these orders:" question answered Yes, the lines going to a writer that
// keeps them; against the floor of writing the same "add|" lines with the field builder alone
// to the same writer, same run.

#include "AccountTestSupport.h"
#include "Kx2BatchOrderEntry.h"
#include "Kx2FunctionRegistry.h"
#include "MarketTestSupport.h"
#include "OrderActionControl.h"
#include "OrderDatabase.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "RecordCodec.h"
#include "SymbolHistoryEdit.h"
#include "UserProfile.h"

#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace {

constexpr int kBatchRows = 1000;

struct BatchDesk {
    accounttest::AccountEnvironment accounts;
    // The broker tables the DB-Mode account model reads (its prefix table among them).
    ordertest::OrderDatabase database{accounts.env.dir.path()};
    OfflineMarketFeed feed;
    TOrderActionControl service;
    std::unique_ptr<TBatchOrderEntryFrm> view;
    QList<QByteArray> captured;
    bool capture = false;
    qint64 lines = 0;
    BatchDesk() {
        for (int i = 0; i < 50; ++i)
            accounts.model->add(QStringLiteral("A%1").arg(i));
        auto profile = std::make_unique<TiUserProfile>(QStringLiteral("U1"), QStringLiteral("pw"));
        profile->SetMemberList(QStringLiteral("U1"));
        TUserProfile::setInstance(std::move(profile));
        accounts.env.session->grant({QStringLiteral("SEHKTrade"), QStringLiteral("BatchOrderEntry")});
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            lines += data.startsWith("add|");
            if (capture && data.startsWith("add|"))
                captured << data;
            return true;
        };
        service.OnConfirm = [](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int, bool) {
            return int(rt::mrYes);
        };
        TOrderActionControl::SetInstance(&service);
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
    ~BatchDesk() {
        view.reset();
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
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
    d.captured.clear();
    d.capture = true;
    d.buy();
    d.capture = false;
    QList<QList<std::pair<int, QString>>> fields;
    for (const QByteArray& line : std::as_const(d.captured)) {
        const QStringList parts = QString::fromLatin1(line).split(u'|');
        QList<std::pair<int, QString>> pairs;
        for (int i = 1; i + 1 < parts.size(); i += 2)
            pairs.append({parts[i].toInt(), parts[i + 1]});
        fields << pairs;
    }
    if (fields.size() != kBatchRows)
        state.SkipWithError("lines not captured");
    for (auto _ : state)
        for (const auto& pairs : std::as_const(fields)) {
            QString line = QStringLiteral("add|");
            for (const auto& [tag, value] : pairs)
                DDSAddString(line, tag, value);
            d.service.OnSend(line.toLatin1(), QString(), 1, 1);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatchRows);
}
BENCHMARK(BM_BatchEntryWriteLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace
