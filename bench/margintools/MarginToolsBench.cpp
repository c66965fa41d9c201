// Find Client by Position: a "ratio above 10" answer of 10,000 client rows read into the
// grid, against splitting the same lines with the line parser alone in the same run.
// The margin simulation: ten completed pad orders over an account of 500 positions, the
// simulated position rows ready in the account view, against applying the same orders to a
// copy of the position list.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "Account.h"
#include "FakeRecordServices.h"
#include "Kx2MarginSimulationInfoView.h"
#include "Kx2PositionCallMonViewFrm.h"
#include "LineParser.h"
#include "MarginActionControl.h"
#include "MarginSimulation.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionCallMonListControl.h"
#include "PositionDataClass.h"
#include "UserConfigMgr.h"
#include "dbAccountModel.h"
#include "zubOrder.h"

#include "rtStringGrid.h"

#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kRows = 10000;
const int kPositions = 500;
const int kOrders = 10;

// Built once per run, outside the timed loops. Each line is a key followed by eleven
// number-and-value pairs, 23 fields in all. %1 stands in three places and one arg call fills them
// all: i = 7 gives C00007_1, C00007 and Client 00007. The value after 471 cycles from 15.5 to
// 21.5, so it is above 10 in every row.
QList<QByteArray> promLines() {
    QList<QByteArray> lines;
    for (int i = 0; i < kRows; ++i)
        lines << QStringLiteral("C%1_1|10|C%1|21|Client %1|11|1|13|DEALER|4|0|3|0|998|%2|474|-%3|996|-%4|471|%5|997|%6|")
                     .arg(i, 5, 10, QLatin1Char('0'))
                     .arg(100000 + i)
                     .arg(1500000 + i)
                     .arg(900000 + i)
                     .arg(15.5 + i % 7)
                     .arg(50000 + i)
                     .toLatin1();
    return lines;
}

class Accounts : public TDBAccountModel {
public:
    void add(const QString& id) {
        auto account = std::make_unique<TAccount>();
        account->AccountID = id;
        AddAccount(std::move(account));
    }
};

// Answers for one account only. The pointer is borrowed, and the lookup gives null while nothing
// is set or when another account is asked for.
class OnePortfolio : public TRecordPortfolioList {
public:
    TPortfolioClass* shown = nullptr;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        return shown && shown->AccountID == account ? shown : nullptr;
    }
};

// Installs its own members as the process-wide models, so it must exist before a view is built on
// them and stay alive as long as one is used.
struct Desk {
    Desk() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TAccountModel::SetInstance(&accounts);
        accounts.add(QStringLiteral("A1"));
        portfolio.SetAccount(QStringLiteral("A1"));
        // Symbols run from 00001 to 00500 with quantities 1000 to 1499. The five-digit padding has
        // to match the one SimView gives its orders, or no order would find its position.
        for (int i = 0; i < kPositions; ++i) {
            TPositionDataClass row;
            row.Key = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            row.SetSymbol(row.Key);
            row.Qty = 1000 + i;
            portfolio.SetBODPosition(row);
        }
        portfolios.shown = &portfolio;
        TPortfolioList::SetInstance(&portfolios);
        TPositionCallMonListControl::SetInstance(&callModel);
        TMarginActionControl::SetInstance(&margin);
    }
    // The body runs before any member is destroyed, so each singleton is cleared while the object
    // it points at is still alive.
    ~Desk() {
        TMarginActionControl::SetInstance(nullptr);
        TPositionCallMonListControl::SetInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
    }

    // Declared first, so it is ready before the constructor body asks for its path and is removed
    // only after the members below are gone.
    QTemporaryDir dir;
    FakeRecordServices services;
    Accounts accounts;
    TPortfolioClass portfolio;
    OnePortfolio portfolios;
    TPositionCallMonListControl callModel{nullptr};
    TMarginActionControl margin;
};

struct CallMonView {
    CallMonView() {
        // Called for its effect, not its result: the models have to be installed before the view
        // is made.
        kx2bench::WidgetFixture<Desk>();
        view.reset(static_cast<TKx2PositionCallMonViewFrm*>(TKx2PositionCallMonViewFrm().Clone()));
        view->resize(871, 470);
        view->show();
        view->RatioRadio10->setChecked(true);
        view->SymbolRadioClick();
    }
    std::unique_ptr<TKx2PositionCallMonViewFrm> view;
};

void BM_CallMon_Floor_SplitLines(benchmark::State& state) {
    const QList<QByteArray> lines = promLines();
    for (auto _ : state) {
        // Counting the fields gives the loop a result to keep, so the compiler cannot drop the
        // parsing.
        int fields = 0;
        for (const QByteArray& line : lines) {
            LineParser parser(line, "|", false);
            QByteArrayView field;
            while (parser.Next(field))
                ++fields;
        }
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_CallMon_Floor_SplitLines)->Unit(benchmark::kMillisecond);

void BM_CallMon_PromIntoGrid(benchmark::State& state) {
    CallMonView& f = kx2bench::WidgetFixture<CallMonView>();
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    const QList<QByteArray> lines = promLines();
    for (auto _ : state) {
        f.view->SymbolRadioClick();  // a fresh answer: records and rows cleared
        for (const QByteArray& line : lines)
            desk.callModel.ProcessLine(line);
        desk.callModel.ProcessLine("end|13|DEALER|5|0|");
        // Qt's repaint draws at once but does nothing while updates are disabled, so they are
        // enabled first. This puts the drawing of the grid inside the measured time.
        f.view->MarginGrid->setUpdatesEnabled(true);
        f.view->MarginGrid->repaint();
    }
    state.counters["rows"] = f.view->MarginGrid->RowCount() - 1;
}
BENCHMARK(BM_CallMon_PromIntoGrid)->Unit(benchmark::kMillisecond);

struct SimView {
    SimView() {
        kx2bench::WidgetFixture<Desk>();
        view = std::make_unique<TKx2MarginSimulationInfoView>();
        view->InitView();
        view->SetAccount(QStringLiteral("A1"));
        view->resize(400, 550);
        view->show();
        for (int i = 0; i < kOrders; ++i) {
            auto order = std::make_unique<TzubOrder>();
            order->account = QStringLiteral("A1");
            // Steps of 40 spread the orders over the list: i = 0 gives 00001, i = 1 gives 00041
            // and i = 9 gives 00361, all among the 500 positions.
            order->symbol = QStringLiteral("%1").arg(i * 40 + 1, 5, 10, QLatin1Char('0'));
            order->side = i % 2;
            order->qty = 100;
            order->price = 50;
            order->openClose = 2;
            order->status = 3;
            list.AddOrder(std::move(order), QString::number(i));
        }
    }
    std::unique_ptr<TKx2MarginSimulationInfoView> view;
    TMarginSimList list;
};

void BM_MarginSim_Floor_ApplyToCopy(benchmark::State& state) {
    SimView& f = kx2bench::WidgetFixture<SimView>();
    TPortfolioClass& portfolio = kx2bench::WidgetFixture<Desk>().portfolio;
    for (auto _ : state) {
        // Fresh copies in each pass leave the desk's own positions unchanged, so every pass starts
        // from the same quantities. Holding them by pointer keeps the addresses in bySymbol valid
        // when the vector grows.
        std::vector<std::unique_ptr<TPositionDataClass>> copies;
        QHash<QString, TPositionDataClass*> bySymbol;
        for (int i = 0; i < portfolio.Positions.Count(); ++i) {
            auto copy = std::make_unique<TPositionDataClass>();
            copy->Assign(*portfolio.Positions.At(i));
            bySymbol.insert(copy->Symbol, copy.get());
            copies.push_back(std::move(copy));
        }
        // A symbol without a position gives null here, and its order is skipped.
        for (int i = 0; i < f.list.GetCount(); ++i)
            if (TPositionDataClass* p = bySymbol.value(f.list.GetOrderAt(i)->symbol))
                ApplySimulatedOrder(*p, *f.list.GetOrderAt(i));
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_MarginSim_Floor_ApplyToCopy)->Unit(benchmark::kMillisecond);

void BM_MarginSim_TenOrdersOver500Positions(benchmark::State& state) {
    SimView& f = kx2bench::WidgetFixture<SimView>();
    for (auto _ : state) {
        // The simulation is started anew in each pass, so its cost is part of the time along with
        // loading the orders.
        f.view->StartSimulation(nullptr);
        f.view->LoadSimulatedOrders(&f.list);
    }
    state.counters["rows"] = f.view->PositionGrid->RowCount() - 1;
}
BENCHMARK(BM_MarginSim_TenOrdersOver500Positions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
