// The stock ticket on the dealing desk: a Buy click to the new-order line the service writes,
// against SendAddOrder of the same order; opening a ticket (Clone, shown offscreen), against
// building a plain widget with as many children.

#include "AccountTestSupport.h"
#include "DialogAnswerer.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderEntryView.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "AcctEdit.h"
#include "zubOrder.h"
#include "../BenchWidgets.h"

#include <QCheckBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Desk {
    accounttest::AccountEnvironment accounts;
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};
    TOrderActionControl service;
    QByteArray line;
    Desk() {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"));
        accounts.env.session->grant({"SEHKTrade", "OrderEntry"});
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        for (const char* key : {"ConfirmationPlaceOrd", "ClearOrd"}) {
            store.StoreIniValue(QStringLiteral("Preference"), key, "N");
            // The service reads the same preferences through the record services.
            accounts.env.services.preference[QString::fromLatin1(key)] = QStringLiteral("N");
        }
        // The demo's scheme: the ticket turns to the side's colour while it submits.
        store.StoreIniValue(QStringLiteral("DefaultColor"), "coBuyColorBground", "$00F7EBE1");
        store.StoreIniValue(QStringLiteral("DefaultColor"), "coSellColorBground", "$00E1E6F7");
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            line = data;
            return true;
        };
        TOrderActionControl::SetInstance(&service);
    }
    ~Desk() {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    static TFrameKx2Base* prototype() {
        TKx2FunctionBase* f =
            TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Order Entry");
        return f ? f->GetFunctionFrame() : nullptr;
    }
    std::unique_ptr<TKx2OrderEntryFrm> typedTicket() {
        std::unique_ptr<TKx2OrderEntryFrm> t(static_cast<TKx2OrderEntryFrm*>(prototype()->Clone()));
        t->eAccount->setText(QStringLiteral("A1"));
        t->eSymbol->setEditText(QStringLiteral("00005"));
        t->ePrice->SetValue(61.5);
        t->eQty->SetValue(2000);
        // No market data here: the exchange the symbol's item would give.
        t->OnBeforePlace = [](TzubOrder* o) { o->exchange = QStringLiteral("SEHK"); };
        // On screen, as the user clicks it: the side's colour is painted, not only set.
        t->resize(400, 400);
        t->show();
        return t;
    }
};

void BM_BuyClickToAddLine(benchmark::State& state) {
    Desk desk;
    auto ticket = desk.typedTicket();
    for (auto _ : state) {
        desk.line.clear();
        ticket->bBuyClick();
        benchmark::DoNotOptimize(desk.line.size());
    }
    state.SetLabel(desk.line.startsWith("add|") ? "add line" : "NO LINE");
}

// The floor: SendAddOrder of the ticket's built order (range 0); range 1 is the service's
// DoPlaceOrder with its checks, to show where the click's time goes.
void BM_FloorSendAddOrder(benchmark::State& state) {
    Desk desk;
    auto ticket = desk.typedTicket();
    const std::unique_ptr<TzubOrder> order = ticket->BuildOrder();
    order->exchange = QStringLiteral("SEHK");
    const bool checked = state.range(0) == 1;
    for (auto _ : state) {
        TzubOrder copy;
        copy.assign(*order);
        benchmark::DoNotOptimize(checked ? desk.service.DoPlaceOrder(nullptr, &copy)
                                         : desk.service.SendAddOrder(nullptr, &copy));
    }
    state.SetLabel(desk.line.startsWith("add|") ? "add line" : "NO LINE");
}

void BM_OpenTicket(benchmark::State& state) {
    Desk desk;
    int children = 0;
    for (auto _ : state) {
        std::unique_ptr<TFrameKx2Base> t(Desk::prototype()->Clone());
        t->resize(400, 400);
        t->show();
        children = int(t->findChildren<QWidget*>().size());
    }
    state.counters["children"] = children;
}

// A plain widget with the ticket's number of children (edits and boxes), shown.
void BM_FloorPlainWidget(benchmark::State& state) {
    Desk desk;
    int children = 0;
    {
        std::unique_ptr<TFrameKx2Base> t(Desk::prototype()->Clone());
        children = int(t->findChildren<QWidget*>().size());
    }
    for (auto _ : state) {
        QWidget w;
        for (int i = 0; i < children; ++i) {
            if (i % 2)
                new QLineEdit(&w);
            else
                new QCheckBox(&w);
        }
        w.resize(400, 400);
        w.show();
        benchmark::DoNotOptimize(w.children().size());
    }
    state.counters["children"] = children;
}

BENCHMARK(BM_BuyClickToAddLine);
BENCHMARK(BM_FloorSendAddOrder)->Arg(0)->Arg(1);
BENCHMARK(BM_OpenTicket);
BENCHMARK(BM_FloorPlainWidget);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
