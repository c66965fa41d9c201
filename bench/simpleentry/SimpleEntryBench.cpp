// The simple futures ticket: hot key 1701 (buy three at the best ask) through the ticket's
// checks and the order building to the written "add|" line, the contract's prices coming from
// the market-data simulator over loopback; the floor is SendAddOrder of the order that key
// builds, in the same run.

#include "AccountTestSupport.h"
#include "GlobalSelection.h"
#include "KX2ComboBox.h"
#include "KX2SimpleEntryView.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "MdsSimulator.h"
#include "OrderActionControl.h"
#include "ProgramRecordServices.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtAction.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubServiceClient.h"
#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace {

// Measures a ticket's hot key from key press to written line, and beside it the sending of the
// order alone. Desk builds the whole chain once: singletons, simulator, feed client, subscription
// manager, then a ticket led through exchange, underlyer and symbol until its contract has prices.
// It presses the key once with the order handler swapped, to capture the order that the floor
// sends. waitFor carries the steps that depend on replies: it tests the condition first, then runs
// events until it holds, and gives up with false after about five seconds.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        // Events must be run here, since Qt delivers socket data and queued signals of this thread
        // through its event loop; a plain sleep would hold back the very replies being awaited.
        // The time limit is looked at only between these calls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Desk {
    accounttest::AccountEnvironment accounts{QByteArray("ExchangeList=HKFE\nNumHotkeyVisible=Y\n")};
    // The order service reads the preferences through the program's own record services.
    TProgramRecordServices records;
    testpeer::MdsSimulator mds{QStringLiteral(KX2_TEST_DATA_DIR "/fixtures/simple_instruments.txt")};
    // The manager is built on this client's pointer and the client talks to the simulator, so they
    // are declared in the order simulator, client, manager and destroyed the other way round.
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    std::unique_ptr<TKx2SimpleEntryFrm> ticket;
    TzubOrder built;
    int lines = 0;

    Desk() {
        TRecordServices::SetInstance(&records);
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"));
        accounts.env.session->grant({"HKFETrade", "FuturesSimplifyEntry", "OEMarketOrder"});
        TKx2ApplicationProfile::GetInstance().Mode = 1;
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        for (const char* key : {"ConfirmationPlaceOrd", "ClearOrd"})
            store.StoreIniValue(QStringLiteral("Preference"), key, "N");
        // This is the quantity the key buys, and the check at the end of the constructor expects
        // the same 3; change both together.
        store.StoreIniValue("DefaultNumHotKeyConfig", "BuyTrade1", "3");
        service.OnSend = [this](const QByteArray&, const QString&, int, int) {
            ++lines;
            return true;
        };
        TOrderActionControl::SetInstance(&service);
        TGlobalSelection::GetInstance().setValue(10, "A1");
        mds.setUpdateInterval(0);
        if (!mds.listen())
            qFatal("the market-data simulator does not listen");
        // The port is asked for after listen() has succeeded, so the client is given the one
        // really in use.
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        // Both ends must agree: the client reports itself connected, and the server has seen one
        // client.
        if (!waitFor([this] { return client->GetIsConnected(); }) || !mds.server().waitForClients(1))
            qFatal("no feed");
        TFrameKx2Base* prototype = TKx2FunctionRegistry::GetInstance()
                                       .GetFunctionByFrameName("SimpleFutureEntry")
                                       ->GetFunctionFrame();
        ticket.reset(dynamic_cast<TKx2SimpleEntryFrm*>(prototype->Clone()));
        ticket->resize(320, 285);
        ticket->show();
        ticket->InitializeKeyActionVisible();
        // Exchange, underlyer and symbol have to be entered in this order, since each choice
        // brings the list from which the next one is taken. The waits between them let those lists
        // arrive.
        ticket->cbExchange->setEditText("HKFE");
        ticket->ExchangeStep();
        waitFor([this] { return ticket->cbUnderlyer->count() > 0; });
        ticket->cbUnderlyer->setEditText("HSI");
        ticket->UnderlyerStep();
        waitFor([this] { return ticket->SymbolItems().contains("HSIZ4"); });
        ticket->edSymbol->setSymbol("HSIZ4");
        ticket->SymbolStep();
        // The item is looked up only after SymbolStep, and the key is not pressed until its state
        // is 1, because the order takes its price from the market.
        TsubItem* item = mgr->findItem("HSIZ4");
        if (!item || !waitFor([item] { return item->state == 1; }))
            qFatal("HSIZ4 has no prices");
        // The order the key builds, taken once for the floor.
        auto place = ticket->OnPlaceOrder;
        // Copies the order into built in place of passing it on, so the floor has its own order
        // whatever the ticket does with the original.
        ticket->OnPlaceOrder = [this](QObject*, TzubOrder* order) {
            built.assign(*order);
            return true;
        };
        ticket->GetActionList().at(0)->Execute();
        // Without putting the handler back, the timed key presses would end in the capture above
        // and no line would be counted.
        ticket->OnPlaceOrder = place;
        if (built.qty != 3)
            qFatal("hot key 1701 built no order");
    }
    // The ticket goes first, while the service, profile and records it works with are still
    // installed. The instances pointing to members are cleared before those members are destroyed.
    ~Desk() {
        ticket.reset();
        TGlobalSelection::GetInstance().setValue(10, "");
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TRecordServices::SetInstance(nullptr);
    }
};

void BM_SimpleTicketHotKeyToAddLine(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    rt::TAction* key = desk.ticket->GetActionList().at(0);
    // The counter also holds lines from earlier runs and from the floor, so only the growth from
    // here on is compared.
    const int before = desk.lines;
    for (auto _ : state)
        key->Execute();
    // Exactly one line per key press is required: starting at 200, a run of 1,000 passes must end
    // at 1,200. A refused order or an extra line would make the time meaningless.
    if (desk.lines - before != int(state.iterations()))
        state.SkipWithError("a hot key wrote no add line");
}
BENCHMARK(BM_SimpleTicketHotKeyToAddLine)->Unit(benchmark::kMicrosecond);

void BM_FloorSendAddOrderOfTheSameOrder(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        // SendAddOrder takes a pointer it may write through, so each pass sends a fresh copy and
        // built stays as captured. The copying is part of the floor's time.
        TzubOrder copy;
        copy.assign(desk.built);
        benchmark::DoNotOptimize(desk.service.SendAddOrder(nullptr, &copy));
    }
}
BENCHMARK(BM_FloorSendAddOrderOfTheSameOrder)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
