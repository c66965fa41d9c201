// The futures ticket: a Buy click through the checks and the order building to the written
// "add|" line, against SendAddOrder of the same order; and opening a ticket (the registry's
// Clone, shown offscreen) against a plain widget with the same children.

#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "FennickSet.h"
#include "KX2ComboBox.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2FutureEntryView.h"
#include "OrderActionControl.h"
#include "PriceEntryEditM.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubOrder.h"
#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Holds the account setup, order service and captured output that one benchmark run shares. The
// constructor hands out the address of service and captures this in OnSend, so a Desk has to stay
// where it was built. Tickets from open() should be destroyed before their Desk, as the benchmarks
// do by declaring the Desk first.
struct Desk {
    accounttest::AccountEnvironment accounts;
    TOrderActionControl service;
    QByteArray line;
    int lines = 0;
    Desk() {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"));
        accounts.env.session->grant({"HKFETrade", "FutureOrderEntry", "OEStopL", "OEStopM",
                                     "OEBullAndBearOrder", "OETimeToSend"});
        // No confirmation and no clearing: the ticket reads its own settings, the order
        // service the preferences its services give.
        for (const char* key : {"ConfirmationPlaceOrd", "ClearOrd"}) {
            TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, "N");
            accounts.env.services.preference.insert(QString::fromLatin1(key), QStringLiteral("N"));
        }
        // Stands in for the connection: each outgoing line is kept and counted, and true tells the
        // service that the send succeeded, so the timings hold no socket work.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            line = data;
            ++lines;
            return true;
        };
        TOrderActionControl::SetInstance(&service);
    }
    ~Desk() {
        // This body runs before the members are destroyed, so the global pointer is cleared while
        // service still exists.
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    // Clones the prototype frame held by the registry; the caller owns the clone, while the
    // prototype is left alone and can be cloned again.
    std::unique_ptr<TKx2FutureEntryFrm> open() const {
        TFrameKx2Base* prototype = TKx2FunctionRegistry::GetInstance()
                                       .GetFunctionByFrameName("FutureEntry")
                                       ->GetFunctionFrame();
        return std::unique_ptr<TKx2FutureEntryFrm>(
            dynamic_cast<TKx2FutureEntryFrm*>(prototype->Clone()));
    }
};

std::unique_ptr<TKx2FutureEntryFrm> filled(Desk& desk) {
    auto t = desk.open();
    t->editAccount->setText("A1");
    t->SetSymbol("HSIZ4");
    t->SetPrice(19800);
    t->SetQty(2);
    // No price feed here: the route gives the order its exchange.
    t->cmbRoute->addItem(QStringLiteral("<NULL>"));
    t->cmbRoute->addItem(QStringLiteral("HKFE"));
    t->RelayoutRows(false);
    // Index 1 is HKFE, because <NULL> was added first at index 0.
    t->cmbRoute->setCurrentIndex(1);
    t->show();
    return t;
}

void BM_FutureTicketBuyToAddLine(benchmark::State& state) {
    Desk desk;
    auto t = filled(desk);
    // One ticket is clicked again and again; with ClearOrd at N its fields stay filled for the
    // next click.
    for (auto _ : state)
        t->BtnBuyClick();
    // Compare this count with the iterations: a click stopped by a check would write no line and
    // look fast.
    state.SetLabel(std::to_string(desk.lines) + " lines");
}
BENCHMARK(BM_FutureTicketBuyToAddLine)->Unit(benchmark::kMicrosecond);

void BM_FloorSendAddOrderOfTheSameOrder(benchmark::State& state) {
    Desk desk;
    auto t = filled(desk);
    // Built once ahead of the loop, so the floor leaves out the ticket's checks and order
    // building. front() below relies on at least one order coming back.
    auto built = t->BuildOrder();
    for (auto _ : state) {
        // A fresh copy each time keeps anything SendAddOrder writes into the order out of the next
        // iteration; the cost of copying counts towards the floor.
        TzubOrder copy;
        copy.assign(*built.front());
        benchmark::DoNotOptimize(desk.service.SendAddOrder(nullptr, &copy));
    }
}
BENCHMARK(BM_FloorSendAddOrderOfTheSameOrder)->Unit(benchmark::kMicrosecond);

void BM_FutureTicketCloneShown(benchmark::State& state) {
    Desk desk;
    for (auto _ : state) {
        // The clone dies at the end of each iteration, so its destruction is timed too.
        auto t = desk.open();
        t->show();
        benchmark::DoNotOptimize(t->sizeHint());
    }
}
BENCHMARK(BM_FutureTicketCloneShown)->Unit(benchmark::kMillisecond);

// A plain widget holding as many children of the same kinds, laid out and shown.
void BM_FloorPlainWidgetSameChildren(benchmark::State& state) {
    Desk desk;
    auto sample = desk.open();
    // findChildren searches all levels and matches subclasses, so an edit inside an editable combo
    // box counts as an edit as well.
    const int labels = int(sample->findChildren<QLabel*>().size());
    const int edits = int(sample->findChildren<QLineEdit*>().size());
    const int combos = int(sample->findChildren<QComboBox*>().size());
    const int buttons = int(sample->findChildren<QAbstractButton*>().size());
    // The sample goes before the timing starts; only its four counts are used.
    sample.reset();
    for (auto _ : state) {
        QWidget w;
        auto* grid = new QGridLayout(&w);
        // Each kind fills its own column from row 0: 3 labels and 2 edits would take rows 0 to 2
        // of column 0 and rows 0 to 1 of column 1. The children belong to w and are freed with it
        // in every iteration.
        int row = 0;
        for (int i = 0; i < labels; ++i)
            grid->addWidget(new QLabel(QStringLiteral("L"), &w), row++, 0);
        row = 0;
        for (int i = 0; i < edits; ++i)
            grid->addWidget(new QLineEdit(&w), row++, 1);
        row = 0;
        for (int i = 0; i < combos; ++i)
            grid->addWidget(new QComboBox(&w), row++, 2);
        row = 0;
        for (int i = 0; i < buttons; ++i)
            grid->addWidget(new QPushButton(&w), row++, 3);
        w.show();
        benchmark::DoNotOptimize(w.sizeHint());
    }
    state.SetLabel(std::to_string(labels + edits + combos + buttons) + " children");
}
BENCHMARK(BM_FloorPlainWidgetSameChildren)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
