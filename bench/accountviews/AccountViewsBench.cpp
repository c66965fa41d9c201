// The account views over a large account. The account status: 5,000 filled orders of one
// account; one fill through updateOrder (its row and the totals) against the full rebuild of
// the trade statistics. The P & L view: 2,000 positions; a portfolio change through
// ReloadPortfolio (rows and totals) against the floor of building the same cell texts
// through the same formatter into a plain vector.

#include "../BenchWidgets.h"
#include "FakeRecordServices.h"
#include "Formatter.h"
#include "Kx2AcctStatusFrame.h"
#include "Kx2PLCostView.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include "rtStringGrid.h"

#include <QComboBox>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kOrders = 5000;
const int kPositions = 2000;

// Answers for the one account whose portfolio is set in shown, and returns null for another
// account or while nothing is set. It does not own the portfolio.
class OnePortfolio : public TRecordPortfolioList {
public:
    TPortfolioClass* shown = nullptr;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        return shown && shown->AccountID == account ? shown : nullptr;
    }
};

// Numbers from one, padded to five digits: 0 gives "00001" and 1999 gives "02000". Orders and
// positions both use it, so their symbols coincide where the indexes overlap.
QString symbolOf(int i) {
    return QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

// Holds the data both views read. The singletons receive raw pointers to its members, so it must
// outlive the frames; the body runs once all members exist.
struct Desk {
    Desk() {
        QDir::setCurrent(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        for (int i = 0; i < kOrders; ++i) {
            auto o = std::make_unique<TzubOrder>();
            o->zubOrderNo = QStringLiteral("O%1").arg(i);
            o->account = QStringLiteral("A1");
            // 5,000 orders over 900 symbols: "00001" to "00500" get six orders each, the other 400
            // get five.
            o->symbol = symbolOf(i % 900);
            o->side = i % 2;
            o->status = 3;
            o->qty = 1000;
            o->fillQty = 1000;
            // Prices run from 10.00 to 10.99 and repeat after 100 orders; i = 107 gives 10.07.
            o->price2 = 10 + i % 100 * 0.01;
            o->orderSource = i % 3 ? QStringLiteral("D") : QStringLiteral("I");
            o->currency = QStringLiteral("HKD");
            list.AddOrder(std::move(o));
        }
        portfolio.SetAccount(QStringLiteral("A1"));
        for (int i = 0; i < kPositions; ++i) {
            TPositionDataClass row;
            row.Key = symbolOf(i);
            row.SetSymbol(row.Key);
            // Quantity and price differ from row to row: i = 5 holds 1005 at 10.05.
            row.Qty = row.BODQty = 1000 + i;
            row.AvgPrice = 10 + i * 0.01;
            portfolio.SetBODPosition(row);
        }
        // Set before the list is installed, so a lookup for "A1" finds the portfolio from the
        // start.
        portfolios.shown = &portfolio;
        TPortfolioList::SetInstance(&portfolios);
    }

    QTemporaryDir dir;
    FakeRecordServices services;
    TZUBOrderList list;
    TPortfolioClass portfolio;
    OnePortfolio portfolios;
};

Desk& desk() {
    static Desk d;
    return d;
}

// One frame for both status benchmarks. desk() runs first so that the singletons are in place, and
// because its static is finished earlier it is also destroyed later than the frame. The prototype
// is a temporary that dies once Clone() has returned.
TKx2AcctStatusFrm& status() {
    static std::unique_ptr<TKx2AcctStatusFrm> frame = [] {
        desk();
        std::unique_ptr<TKx2AcctStatusFrm> f(static_cast<TKx2AcctStatusFrm*>(TKx2AcctStatusFrm().Clone()));
        f->setAccount(QStringLiteral("A1"));
        return f;
    }();
    return *frame;
}

void BM_AcctStatus_FullRebuild(benchmark::State& state) {
    TKx2AcctStatusFrm& frame = status();
    for (auto _ : state)
        frame.PrintGridTradeStat(QStringLiteral("A1"));
    state.counters["rows"] = frame.sgTradeStat->RowCount();
}
BENCHMARK(BM_AcctStatus_FullRebuild)->Unit(benchmark::kMillisecond);

void BM_AcctStatus_OneFill(benchmark::State& state) {
    TKx2AcctStatusFrm& frame = status();
    // Fills the grid outside the timing, so this case does not depend on the rebuild benchmark
    // having run.
    frame.PrintGridTradeStat(QStringLiteral("A1"));
    // The last order, index 4999, has symbol "00500" and side 1.
    TzubOrder* order = desk().list.getOrderByIndex(kOrders - 1);
    int i = 0;
    for (auto _ : state) {
        // Alternates between 1100 and 1000, so successive updates carry a changed quantity. The
        // order belongs to the shared desk and keeps the last value.
        order->fillQty = 1000 + (++i % 2) * 100;
        frame.updateOrder(order);
    }
}
BENCHMARK(BM_AcctStatus_OneFill)->Unit(benchmark::kMicrosecond);

TKx2PLCostFrm& plView() {
    static std::unique_ptr<TKx2PLCostFrm> frame = [] {
        desk();
        std::unique_ptr<TKx2PLCostFrm> f(static_cast<TKx2PLCostFrm*>(TKx2PLCostFrm().Clone()));
        f->setCurrentAcct(QStringLiteral("A1"));
        // The cost view lists every holding (today's view only what traded today).
        f->ViewComboBox->setCurrentIndex(f->ViewComboBox->findData(QStringLiteral("PLCost")));
        // Called directly after the selection, so the switch to the cost view does not rest on a
        // combo box signal.
        f->ViewComboBoxChange();
        return f;
    }();
    return *frame;
}

// The column count comes from the real view, so the floor makes as many texts per position as the
// view has columns: with 10 columns, 20,000 strings. Space is reserved up front to keep vector
// growth out of the figure.
void BM_PL_Floor_CellTexts(benchmark::State& state) {
    plView();
    TPortfolioClass& portfolio = desk().portfolio;
    const int columns = plView().CurrentColumns().size();
    for (auto _ : state) {
        std::vector<QString> texts;
        texts.reserve(size_t(kPositions) * size_t(columns));
        for (int i = 0; i < portfolio.Positions.Count(); ++i) {
            TPositionDataClass* p = portfolio.Positions.At(i);
            texts.push_back(p->Symbol);
            for (int c = 1; c < columns; ++c)
                texts.push_back(TFormatter::FormatNumber(2, true, p->Qty * c));
        }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_PL_Floor_CellTexts)->Unit(benchmark::kMillisecond);

// The portfolio is the same on each pass, so this times a reload with unchanged values.
void BM_PL_PortfolioChange(benchmark::State& state) {
    TKx2PLCostFrm& frame = plView();
    for (auto _ : state)
        frame.ReloadPortfolio(&desk().portfolio);
    state.counters["rows"] = frame.PLCostGrid->RowCount() - 1;
}
BENCHMARK(BM_PL_PortfolioChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
