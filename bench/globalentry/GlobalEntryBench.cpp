// The global and group tickets: opening a global ticket (the registry's Clone, shown
// offscreen) against a plain widget with the same children; and Send Strategy of 200 OCO
// rows through the order action service to the written lines, against sending the same
// orders' "add|" lines alone.

#include "AccountTestSupport.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GroupEntryFrm.h"
#include "OrderActionControl.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubOrder.h"
#include "../BenchWidgets.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

struct Desk {
    accounttest::AccountEnvironment accounts{"GLOBAL_MARKET=Y\n"};
    TOrderActionControl service;
    int lines = 0;
    Desk() {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"));
        // No price feed here: the orders carry no exchange, so the trade right is the bare one.
        accounts.env.session->grant({"SEHKTrade", "Trade", "GlobalOrderEntry", "GroupOrderEntry", "OEAO",
                                     "OEFAK", "OEStopL", "OETimeToSend", "OEGoodtillCancel"});
        for (const char* key : {"ConfirmationPlaceOrd", "ClearOrd"})
            TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, "N");
        // Counts the write and reports success. The lambda captures this, so the Desk must stay at
        // one address while the service can call it.
        service.OnSend = [this](const QByteArray&, const QString&, int, int) {
            ++lines;
            return true;
        };
        TOrderActionControl::SetInstance(&service);
    }
    // Runs before the members are destroyed, so the global pointer is cleared while the service it
    // names still exists.
    ~Desk() {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    // The name must be registered for a frame of type T. On a mismatch the cast gives null, and
    // the callers use the result without testing it.
    template <typename T>
    std::unique_ptr<T> open(const char* name) const {
        TFrameKx2Base* prototype =
            TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(name)->GetFunctionFrame();
        return std::unique_ptr<T>(dynamic_cast<T*>(prototype->Clone()));
    }
};

// The ticket dies at the end of each pass, so its destruction is timed along with Clone and show;
// the floor's widget is destroyed inside its loop too.
void BM_GlobalTicketCloneShown(benchmark::State& state) {
    Desk desk;
    for (auto _ : state) {
        auto t = desk.open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
        t->show();
        benchmark::DoNotOptimize(t->sizeHint());
    }
}
BENCHMARK(BM_GlobalTicketCloneShown)->Unit(benchmark::kMillisecond);

// A plain widget holding as many children of the same kinds, laid out and shown.
void BM_FloorPlainWidgetSameChildren(benchmark::State& state) {
    Desk desk;
    auto sample = desk.open<TKx2GlobalOrderEntryFrm>("Global Order Entry");
    // findChildren searches all depths and matches subclasses, so a line edit inside an editable
    // combo box counts as an edit as well.
    const int labels = int(sample->findChildren<QLabel*>().size());
    const int edits = int(sample->findChildren<QLineEdit*>().size());
    const int combos = int(sample->findChildren<QComboBox*>().size());
    const int buttons = int(sample->findChildren<QAbstractButton*>().size());
    sample.reset();
    for (auto _ : state) {
        QWidget w;
        auto* grid = new QGridLayout(&w);
        // Each kind fills its own column from row 0: 3 labels and 2 edits take rows 0 to 2 of
        // column 0 and rows 0 to 1 of column 1.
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

std::unique_ptr<TKx2GroupEntryFrm> strategy(Desk& desk, int rows) {
    auto g = desk.open<TKx2GroupEntryFrm>("GroupEntry");
    for (int i = 0; i < rows; ++i) {
        auto row = std::make_unique<TGroupOrderInfo>();
        row->Reset();
        row->tmpNum = QString::number(i + 1);
        row->acctount = QStringLiteral("A1");
        row->symbol = QStringLiteral("00005");
        row->userId = QStringLiteral("U1");
        row->price = 61.5 + i * 0.05;
        row->qty = 400;
        row->orderType = i % 2;
        row->CheckComplete();
        g->Rows.push_back(std::move(row));
    }
    // The rows were pushed straight into the list, so the last number is set by hand to match the
    // highest tmpNum, 200 for 200 rows.
    g->LastRowNumber = rows;
    g->SelectStrategyType(QStringLiteral("OCO"));
    return g;
}

void BM_GroupSendStrategy200Oco(benchmark::State& state) {
    Desk desk;
    auto g = strategy(desk, 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(g->SendStrategy());
    // The counter is not reset between passes, so the label gives the total of the whole run, not
    // the writes of one send.
    state.SetLabel(std::to_string(desk.lines) + " writes");
}
BENCHMARK(BM_GroupSendStrategy200Oco)->Unit(benchmark::kMillisecond);

// The same 200 orders, each written as its "add|" line by the service alone.
void BM_FloorAddLinesOfTheSameOrders(benchmark::State& state) {
    Desk desk;
    auto g = strategy(desk, 200);
    std::vector<std::unique_ptr<TzubOrder>> orders;
    for (const auto& row : g->Rows) {
        auto order = std::make_unique<TzubOrder>();
        g->RowToOrder(*row, *order);
        order->setAlgoCommand(QStringLiteral("OCO:OCOGroup=0123456789ABCDEF0123456789ABCDEF,SEQ=1"));
        orders.push_back(std::move(order));
    }
    for (auto _ : state)
        for (const auto& order : orders) {
            // The service takes a non-const pointer, so each send gets a fresh copy and the
            // prepared orders start every pass unchanged. The copying is part of the floor's time.
            TzubOrder copy;
            copy.assign(*order);
            benchmark::DoNotOptimize(desk.service.SendAddOrder(nullptr, &copy));
        }
}
BENCHMARK(BM_FloorAddLinesOfTheSameOrders)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
