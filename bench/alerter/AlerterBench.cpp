// The alerter taking the order list's updates as they come in a busy session: orders of the
// user moving through their states, exchange orders and trades, with sounds on but no error
// texts (so no dialog), asking the order action service for each order's action set, against
// the floor of the same updates handed to an empty listener.

#include "Alerter.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "exchOrder.h"
#include "rtSound.h"
#include "zubOrder.h"
#include "zubTrade.h"
#include "../BenchMain.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// 300 orders, each with an exchange order and a trade: one update of each kind per order.
struct Updates {
    std::vector<std::unique_ptr<TzubOrder>> orders;
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::vector<std::unique_ptr<TzubTrade>> trades;
    std::vector<TObjectRef> refs;
    Updates() {
        for (int i = 0; i < 300; ++i) {
            auto o = std::make_unique<TzubOrder>();
            o->zubOrderNo = QStringLiteral("O%1").arg(i);
            o->symbol = QStringLiteral("00005");
            o->account = QStringLiteral("A1");
            o->user = QStringLiteral("U1");
            o->exchange = QStringLiteral("SEHK");
            o->orderSource = QStringLiteral("D");
            o->qty = 1000;
            o->fillQty = 100 * (i % 10);
            o->status = 1 + i % 3;
            auto e = std::make_unique<TexchOrder>();
            e->zubOrderNo = o->zubOrderNo;
            e->orderNo = QStringLiteral("E%1").arg(i);
            e->user = QStringLiteral("U1");
            e->status = 2;
            auto t = std::make_unique<TzubTrade>();
            t->exchNo = e->orderNo;
            t->user = QStringLiteral("U1");
            t->status = 3;
            refs.push_back(o.get());
            refs.push_back(e.get());
            refs.push_back(t.get());
            orders.push_back(std::move(o));
            exchOrders.push_back(std::move(e));
            trades.push_back(std::move(t));
        }
    }
};

struct Session {
    ordertest::OrderEnvironment env{0};
    rt::SoundPlayer old;
    Session() {
        for (const char* key : {"CompOrdSound", "PartOrderSound", "CompTradeSound"})
            env.services.preference.insert(QLatin1String(key), QStringLiteral("Y"));
        // Every sound request ends here: the bench measures the alerter, not the player.
        old = rt::setSoundHook([](const QString&) {});
    }
    ~Session() { rt::setSoundHook(old); }
};

void BM_AlerterReceivesUpdates(benchmark::State& state) {
    Session session;
    Updates updates;
    TAlerter alerter;
    alerter.LoginUser = QStringLiteral("U1");
    alerter.activateErrorHandle(true);
    // As the program binds it: every order update asks the order action service for the
    // order's action set (the inactive-alert mark).
    TOrderActionControl actions;
    alerter.OnGetOrderActions = [&actions](TAlerter* sender, TzubOrder* order,
                                           TOrderActionSet& set) {
        actions.GetOrderActions(sender, order, set);
    };
    session.env.dir.write("alert.wav", "RIFF");
    const QString wave = session.env.dir.filePath("alert.wav");
    alerter.settings().compOrderSound = alerter.settings().partOrderSoundFile =
        alerter.settings().tradeArriveSound = wave;
    for (auto _ : state)
        for (const TObjectRef& ref : updates.refs)
            alerter.receiveMessage(ref, TAlerter::OrderListKind);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(updates.refs.size()));
}

void BM_FloorEmptyListener(benchmark::State& state) {
    Session session;
    Updates updates;
    int seen = 0;
    std::function<void(TObjectRef, int)> listener = [&seen](TObjectRef ref, int) {
        seen += ref ? 1 : 0;
    };
    for (auto _ : state)
        for (const TObjectRef& ref : updates.refs)
            listener(ref, 0);
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(updates.refs.size()));
}

}  // namespace

BENCHMARK(BM_FloorEmptyListener);
BENCHMARK(BM_AlerterReceivesUpdates);

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
