// Cancel of all 25,000 listed orders after one question, against the floor of writing the
// same "cancel|" lines with the field builder alone; and the combined-orders model's order
// list listener, one update in 25 an FMS order of the user.

#include "FmsOrderModel.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "RecordCodec.h"
#include "rtClock.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kListed = 25000;

struct ListedDesk {
    ordertest::OrderEnvironment env{0};
    TZUBOrderList list;
    TOrderActionControl service;
    QStringList numbers;
    qint64 lines = 0;
    QByteArray last;  // the last line written
    // others: the orders are another user's, as a dealer's cancel of the clients' orders.
    explicit ListedDesk(bool others = false) {
        env.session->grant({QStringLiteral("SEHKTrade"), QStringLiteral("ORDCancel")});
        // A live session has its short id, which every command carries.
        env.session->setShortSession(QStringLiteral("SHORT1"));
        list.LoadUserTable(QStringLiteral("U1"), QString());
        for (int i = 0; i < kListed; ++i) {
            auto o = std::make_unique<TzubOrder>();
            o->zubOrderNo = QStringLiteral("O%1").arg(i);
            o->user = others ? QStringLiteral("U2") : QStringLiteral("U1");
            o->account = QStringLiteral("A1");
            o->symbol = QStringLiteral("00005");
            o->exchange = QStringLiteral("SEHK");
            o->side = i % 2;
            o->qty = 1000;
            o->price = 61.5;
            o->status = 1;
            o->orderSource = QStringLiteral("D");
            numbers << o->zubOrderNo;
            list.loadOrder(std::move(o));
        }
        service.OrderList = &list;
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            lines += data.size() > 0;
            last = data;
            return true;
        };
        service.OnConfirm = [](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int, bool) {
            return int(rt::mrYes);
        };
    }
};

// Argument 1: another user's orders, which the service notes as acted on here.
void BM_CancelAllOrders(benchmark::State& state) {
    ListedDesk desk(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(desk.service.CancelAllOrders(nullptr, desk.numbers));
        state.PauseTiming();
        desk.service.ActedOnOrders.clear();  // as their ends clear them
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kListed);
    state.SetLabel(std::to_string(desk.lines / std::max<int64_t>(1, state.iterations())) +
                   " lines a run");
}

// The floor: the same lines, each order found by its number (as the cancel must, to know it
// is listed and to read it), built field by field and handed to a writer. The last line must
// be the cancel's own, but for the clock. Argument 0: the lines alone from the numbers, no
// order read (the floor of the rounds before).
void BM_FloorWriteTheCancelLines(benchmark::State& state) {
    const bool findOrders = state.range(0) != 0;
    ListedDesk desk;
    desk.service.CancelAllOrders(nullptr, desk.numbers);
    const QByteArray cancels = desk.last;
    const QString time = rt::Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
    for (auto _ : state)
        for (const QString& number : desk.numbers) {
            const TzubOrder* order = findOrders ? desk.list.getOrderByOrderNum(number) : nullptr;
            QString line = QStringLiteral("cancel|");
            DDSAddString(line, 6, order ? order->zubOrderNo : number);
            DDSAddString(line, 13, QStringLiteral("U1"));
            DDSAddString(line, 33, time);
            DDSAddString(line, 400, QStringLiteral("D"));
            DDSAddString(line, 487, QStringLiteral("ActOrg=KX2TEST,opflag=D"));
            DDSAddString(line, 191, QStringLiteral("SHORT1"));
            const QByteArray data = line.toLatin1();
            desk.service.OnSend(data, QStringLiteral("A1"), 1, 1);
        }
    const auto timeless = [](QByteArray line) {
        const qsizetype at = line.indexOf("|33|");
        return at < 0 ? line : line.remove(at, 12);
    };
    if (timeless(desk.last) != timeless(cancels))
        state.SkipWithError("the floor's line is not the cancel's");
    state.SetItemsProcessed(int64_t(state.iterations()) * kListed);
}

// One update in 25 is an FMS order of the user (a linked child of a known parent).
void BM_FmsListenerUpdate(benchmark::State& state) {
    ordertest::OrderEnvironment env(0);
    TZUBOrderList list;
    list.LoadUserTable(QStringLiteral("U1"), QString());
    list.loaded = true;
    TFmsOrderModel fms(&list);
    fms.OnSend = [](const QByteArray&, const QString&, int, int) { return true; };
    fms.OnCanCancel = [](TzubOrder*) { return false; };
    std::vector<TzubOrder*> orders;
    for (int i = 0; i < 25; ++i) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QStringLiteral("F%1").arg(i);
        o->user = i == 0 ? QStringLiteral("U1") : QStringLiteral("U2");
        o->status = 2;
        o->qty = 1000;
        o->fillQty = 100;
        if (i == 0) {
            o->flags3 = 0x220;
            o->extraAttrs << QStringLiteral("combineRef=K1") << QStringLiteral("AllocationQty=600");
        }
        orders.push_back(list.loadOrder(std::move(o)));
    }
    size_t i = 0;
    for (auto _ : state) {
        fms.OrderListChanged(orders[i]);
        i = (i + 1) % orders.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(BM_CancelAllOrders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWriteTheCancelLines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmsListenerUpdate);
