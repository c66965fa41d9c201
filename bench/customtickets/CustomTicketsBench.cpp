// The customisable ticket opened with its twenty rows and shown offscreen, against a plain
// widget holding the same controls; the quick futures ticket's Hit Buy key through its checks
// and the order building to the written "add|" line, against SendAddOrder of that order.

#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "QuantityEdit.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2CustomEntryView.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2QuickFutureEntryView.h"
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

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Runs the event loop in slices of up to 5 ms between checks, so that network and timer events can
// make the condition true. The condition is tested before the clock, so one that already holds
// returns at once; after 5 seconds without success the answer is false.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Desk {
    accounttest::AccountEnvironment accounts{QByteArray()};
    TProgramRecordServices records;
    testpeer::MdsSimulator mds{QStringLiteral(KX2_TEST_DATA_DIR "/fixtures/custom_tickets.txt")};
    // The order of these members matters: destruction runs backwards, so the manager goes before
    // the client it was given by raw pointer, and the client before the simulator it is connected
    // to.
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    std::unique_ptr<TKx2QuickFutureEntryFrm> quick;
    // Comes from the registry and is not deleted here; the benchmark only clones it.
    TFrameKx2Base* customPrototype = nullptr;
    // The order the Hit Buy key built during set-up; the floor sends copies of it.
    TzubOrder built;
    int lines = 0;

    Desk() {
        TRecordServices::SetInstance(&records);
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"));
        accounts.env.session->grant({"HKFETrade", "QuickFOEntry", "CustomizedOrderEntry", "OEStopL",
                                     "OEShortS", "OEOpenC", "OEPrin", "OEFAK", "OEFOK"});
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        // Stored before the quick ticket is cloned. The benchmark presses the key again and again,
        // answering no question and entering no field anew between presses.
        for (const char* key : {"ConfirmationPlaceOrd", "ClearOrd"})
            store.StoreIniValue(QStringLiteral("Preference"), key, "N");
        service.OnSend = [this](const QByteArray&, const QString&, int, int) {
            ++lines;
            return true;
        };
        TOrderActionControl::SetInstance(&service);
        TGlobalSelection::GetInstance().setValue(10, "A1");
        mds.setUpdateInterval(0);
        // Has to succeed before the client is made, as the client takes the port from the
        // listening simulator.
        if (!mds.listen())
            qFatal("the market-data simulator does not listen");
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        // Waits for both ends, the client's view and the server's. A failed step of the set-up
        // ends the program, so a ticket without a feed is never timed.
        if (!waitFor([this] { return client->GetIsConnected(); }) || !mds.server().waitForClients(1))
            qFatal("no feed");
        TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
        customPrototype = registry.GetFunctionByFrameName("CustomEntry")->GetFunctionFrame();
        // The desk owns this clone; the registry's frame itself stays untouched.
        quick.reset(dynamic_cast<TKx2QuickFutureEntryFrm*>(
            registry.GetFunctionByFrameName("QuickFutureEntry")->GetFunctionFrame()->Clone()));
        quick->resize(338, 259);
        quick->show();
        // The fields are filled from code, with no focus moving between them, so the exit handlers
        // of account and symbol are called by hand.
        quick->edtAcct->setText("A1");
        quick->edtAcctExit();
        quick->edtQty->SetValue(2);
        quick->edtSymbol->setSymbol("HSIZ4");
        quick->SymbolEditExit();
        // The item is tested for null before its state is read. Prices arrive through the event
        // loop, so the key can be pressed only after this wait.
        if (!waitFor([this] { return quick->FSymbolItem && quick->FSymbolItem->state != 0 &&
                                     quick->SpreadTable(); }))
            qFatal("HSIZ4 has no prices");
        // The ticket's own handler is set aside for one press, so that the order is copied into
        // built and not sent. It must be put back afterwards, or the timed presses would write no
        // line.
        auto place = quick->OnPlaceOrder;
        quick->OnPlaceOrder = [this](QObject*, TzubOrder* order) {
            built.assign(*order);
            return true;
        };
        quick->GetActionList().at(0)->Execute();
        quick->OnPlaceOrder = place;
        // Checks that the press reached the handler and that the quantity entered above arrived in
        // the order.
        if (built.qty != 2)
            qFatal("the Hit Buy key built no order");
    }
    ~Desk() {
        // The ticket goes first, while the services registered in the constructor are still in
        // place; the instance pointers are cleared next, before the members they point to are
        // destroyed.
        quick.reset();
        TGlobalSelection::GetInstance().setValue(10, "");
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TRecordServices::SetInstance(nullptr);
    }
};

void BM_CustomTicketCloneWithTwentyRows(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        // Cloning, showing, handling the pending events and destroying the ticket at the end of
        // the pass are all timed, as they are for the plain widget.
        std::unique_ptr<TFrameKx2Base> ticket(desk.customPrototype->Clone());
        ticket->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(ticket.get());
    }
}
BENCHMARK(BM_CustomTicketCloneWithTwentyRows)->Unit(benchmark::kMillisecond);

// Twenty rows of a caption, an edit and a box, shown: the controls without the ticket.
void BM_FloorPlainWidgetWithTheSameChildren(benchmark::State& state) {
    kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        auto widget = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(widget.get());
        for (int i = 0; i < 22; ++i) {
            // Adding the row to the layout makes it a child of the widget, so the widget's
            // destruction frees all the rows and their controls.
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->addWidget(new QLabel(QStringLiteral("Caption")));
            h->addWidget(new QLineEdit);
            h->addWidget(new QCheckBox);
            layout->addWidget(row);
        }
        widget->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(widget.get());
    }
}
BENCHMARK(BM_FloorPlainWidgetWithTheSameChildren)->Unit(benchmark::kMillisecond);

void BM_QuickFuturesHitBuyKeyToAddLine(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    rt::TAction* key = desk.quick->GetActionList().at(0);
    // The desk is shared and its count runs on across benchmarks, the floor's sends included, so
    // only the difference counts.
    const int before = desk.lines;
    for (auto _ : state)
        key->Execute();
    // A press stopped by one of the ticket's checks would be quick and look like a good figure;
    // one line per press is demanded instead.
    if (desk.lines - before != int(state.iterations()))
        state.SkipWithError("a Hit Buy key wrote no add line");
}
BENCHMARK(BM_QuickFuturesHitBuyKeyToAddLine)->Unit(benchmark::kMicrosecond);

void BM_FloorSendAddOrderOfTheSameOrder(benchmark::State& state) {
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        // A fresh copy per call keeps built unchanged, whatever the sending does to its order.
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
