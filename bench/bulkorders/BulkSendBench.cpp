// Sending 500 ticked bulk rows as one group with the order lines captured (the view's check of
// every row, the random order, one group id, the order service's checks and its line builder),
// against the floor of writing the same "add|" lines with the field builder alone, same run.

#include "AccountTestSupport.h"
#include "Kx2BulkOrderEntry.h"
#include "Kx2FunctionRegistry.h"
#include "MarketTestSupport.h"
#include "OrderDatabase.h"
#include "OrderActionControl.h"
#include "RecordCodec.h"
#include "UserProfile.h"
#include "zubOrder.h"

#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace {

constexpr int kRows = 500;

struct BulkDesk {
    accounttest::AccountEnvironment accounts;
    // The broker tables the DB-Mode account model reads (its prefix table among them).
    ordertest::OrderDatabase database{accounts.env.dir.path()};
    OfflineMarketFeed feed;
    TOrderActionControl service;
    std::unique_ptr<TBulkOrderEntryFrm> view;
    QList<QByteArray> captured;
    bool capture = false;
    qint64 lines = 0;
    BulkDesk() {
        for (int i = 0; i < 50; ++i)
            accounts.model->add(QStringLiteral("A%1").arg(i));
        auto profile = std::make_unique<TiUserProfile>(QStringLiteral("U1"), QStringLiteral("pw"));
        profile->SetMemberList(QStringLiteral("U1"));
        TUserProfile::setInstance(std::move(profile));
        accounts.env.session->grant({QStringLiteral("SEHKTrade"), QStringLiteral("BulkOrderEntry")});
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
    ~BulkDesk() {
        view.reset();
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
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
    d.captured.clear();
    d.capture = true;
    d.send();
    d.capture = false;
    QList<QList<std::pair<int, QString>>> fields;
    for (const QByteArray& line : std::as_const(d.captured)) {
        const QStringList parts = QString::fromLatin1(line).split(u'|');
        QList<std::pair<int, QString>> pairs;
        for (int i = 1; i + 1 < parts.size(); i += 2)
            pairs.append({parts[i].toInt(), parts[i + 1]});
        fields << pairs;
    }
    if (fields.size() != kRows)
        state.SkipWithError("lines not captured");
    for (auto _ : state)
        for (const auto& pairs : std::as_const(fields)) {
            QString line = QStringLiteral("add|");
            for (const auto& [tag, value] : pairs)
                DDSAddString(line, tag, value);
            d.service.OnSend(line.toLatin1(), QString(), 1, 1);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_BulkSendWriteLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace
