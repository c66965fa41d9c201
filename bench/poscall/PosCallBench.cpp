// The position call view: a by-symbol result of 5,000 holders; one holder's price update
// (its row and the total row, with the repaint) against the full render of the result in
// the same run. The trade summary: 2,000 symbols traded both ways; a portfolio change
// against the floor of building the same cell texts through the same formatter into a plain
// vector.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "Account.h"
#include "dbAccountModel.h"
#include "FakeRecordServices.h"
#include "Formatter.h"
#include "Kx2AcctGroupList.h"
#include "Kx2PositionCallViewFrm.h"
#include "Kx2TradeSummaryFrm.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PosCallPortfolio.h"
#include "UserConfigMgr.h"

#include "rtStringGrid.h"
#include "SymbolHistoryEdit.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kHolders = 5000;
// Each of these symbols has a buy and a sell, so the floor formats 4,000 lines.
const int kTraded = 2000;

// Stands in for the record lookup: the by-symbol result is made in memory, the same for whatever
// symbol is asked.
class Holders : public TPosCallPortfolio {
public:
    void LoadBySymbol(const QString& symbol) override {
        // Emptied first, so a second search replaces the rows instead of adding the same account
        // keys again.
        BySymbol.Clear();
        for (int i = 0; i < kHolders; ++i) {
            std::unique_ptr<TPositionCallData> row = newRow(BySymbol);
            row->Account = QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'));
            row->Symbol = symbol;
            // Holder i stands i above its opening 1000: the first is unchanged and the last is up
            // 4999.
            row->CurrentLong = 1000 + i;
            row->BODLong = 1000;
            row->Price = 61.2;
            row->ProductType = 1;
            row->Currency = QStringLiteral("HKD");
            // The key is copied out first because row is moved from in the Add call, and reading
            // row->Account there could meet an empty pointer.
            const QString key = row->Account;
            BySymbol.Add(key, std::move(row));
        }
        // Announced once, after the last row is in, so a listener finds the complete list.
        announceAccountList(BySymbol);
    }
};

class Accounts : public TDBAccountModel {
public:
    void add(const QString& id) {
        auto account = std::make_unique<TAccount>();
        account->AccountID = id;
        AddAccount(std::move(account));
    }
};

// Answers for the one portfolio in shown, which it does not own, and gives null for any other
// account or while shown is unset.
class OnePortfolio : public TRecordPortfolioList {
public:
    TPortfolioClass* shown = nullptr;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        return shown && shown->AccountID == account ? shown : nullptr;
    }
};

// Shared by both views. The model singletons are pointed at this object's own members, so it must
// outlive whatever uses them.
struct Desk {
    Desk() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TAccountModel::SetInstance(&accounts);
        accounts.add(QStringLiteral("A1"));
        // The holders are the session's accounts.
        for (int i = 0; i < kHolders; ++i)
            accounts.add(QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
        TPosCallPortfolio::SetInstance(&holders);
        portfolio.SetAccount(QStringLiteral("A1"));
        for (int i = 0; i < kTraded; ++i) {
            TPositionDataClass row;
            row.Key = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            row.SetSymbol(row.Key);
            portfolio.SetBODPosition(row);
            // The day's trades go on the row kept in Positions under the same key, not on the
            // local copy. The first symbol buys 1000 for 10500 and sells 500 for 5350.
            TPositionDataClass* p = portfolio.Positions.Get(row.Key);
            p->BuyQty = 1000 + i;
            p->BuyAmount = p->BuyQty * 10.5;
            p->SellQty = 500;
            p->SellAmount = 500 * 10.7;
        }
        portfolios.shown = &portfolio;
        TPortfolioList::SetInstance(&portfolios);
    }
    // The group list goes first, while the models are still installed; then the singletons are
    // cleared before the members they point at are destroyed.
    ~Desk() {
        TKx2AcctGroupList::ResetInstance();
        TPortfolioList::SetInstance(nullptr);
        TPosCallPortfolio::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
    }

    QTemporaryDir dir;
    FakeRecordServices services;
    Accounts accounts;
    Holders holders;
    TPortfolioClass portfolio;
    OnePortfolio portfolios;
};

struct CallView {
    CallView() {
        // Asking for the desk first installs the accounts and holders before the view is
        // constructed.
        kx2bench::WidgetFixture<Desk>();
        view.reset(static_cast<TKx2PositionCallViewFrm*>(TKx2PositionCallViewFrm().Clone()));
        view->resize(810, 400);
        view->show();
        view->FSymbolEdit->setEditText(QStringLiteral("00005"));
        // The benchmarks do not load the result themselves; they rely on this search having filled
        // the desk's BySymbol.
        view->FFindBtnClick();
    }
    std::unique_ptr<TKx2PositionCallViewFrm> view;
};

void BM_PosCall_FullRender(benchmark::State& state) {
    CallView& f = kx2bench::WidgetFixture<CallView>();
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    for (auto _ : state) {
        f.view->ShowPositionCalls(&desk.holders.BySymbol);
        // repaint paints at once, where update would only post an event and leave the painting
        // outside the timing.
        f.view->FPosCallGrid->repaint();
    }
    state.counters["rows"] = f.view->FPosCallGrid->RowCount() - 2;
}
BENCHMARK(BM_PosCall_FullRender)->Unit(benchmark::kMillisecond);

void BM_PosCall_OneRowPrice(benchmark::State& state) {
    CallView& f = kx2bench::WidgetFixture<CallView>();
    Desk& desk = kx2bench::WidgetFixture<Desk>();
    // Rendered in full before timing, so this benchmark also works when it is run alone.
    f.view->ShowPositionCalls(&desk.holders.BySymbol);
    // A holder in the middle of the result, off the shown rows as most updates are.
    TPositionCallData* row = desk.holders.BySymbol.GetItem(kHolders / 2);
    int i = 0;
    for (auto _ : state) {
        // The price alternates between 61.25 and 61.2, so successive passes differ.
        row->Price = 61.2 + (++i % 2) * 0.05;
        // Raised after the price is set, so a listener reads the new value.
        row->OnChange(row);
        f.view->FPosCallGrid->repaint();
    }
}
BENCHMARK(BM_PosCall_OneRowPrice)->Unit(benchmark::kMicrosecond);

// This view is neither shown nor repainted here, so its benchmark times the filling of the grid.
// A1 is the one account OnePortfolio answers for.
struct SummaryView {
    SummaryView() {
        kx2bench::WidgetFixture<Desk>();
        view.reset(static_cast<TKx2TradeSummaryFrm*>(TKx2TradeSummaryFrm().Clone()));
        view->SetAccount(QStringLiteral("A1"));
    }
    std::unique_ptr<TKx2TradeSummaryFrm> view;
};

void BM_TradeSummary_Floor_CellTexts(benchmark::State& state) {
    // The view is not used in the loop; asking for it builds it and the desk before timing starts.
    kx2bench::WidgetFixture<SummaryView>();
    TPortfolioClass& portfolio = kx2bench::WidgetFixture<Desk>().portfolio;
    TFormatter formatter;
    for (auto _ : state) {
        std::vector<QString> texts;
        // Room for 2,000 symbols, two sides and five texts each, 20,000 in all, so the vector does
        // not grow while timed.
        texts.reserve(size_t(kTraded) * 10);
        for (int i = 0; i < portfolio.Positions.Count(); ++i) {
            const TPositionDataClass* p = portfolio.Positions.At(i);
            for (const auto& [qty, amount] : {std::pair{p->BuyQty, p->BuyAmount}, {p->SellQty, p->SellAmount}}) {
                texts.push_back(p->Key);
                texts.push_back(QStringLiteral("Buy"));
                texts.push_back(TFormatter::FormatFloatAligned(qty).trimmed());
                // The average is worked back from the amount: 10500 / 1000 gives 10.5. Desk leaves
                // no quantity at zero, which this division depends on.
                texts.push_back(formatter.FormatSymbolAvgPrice(p->Symbol, 0, 6, true, amount / qty, -1, false).trimmed());
                texts.push_back(TFormatter::FormatFloatAligned(amount).trimmed());
            }
        }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_TradeSummary_Floor_CellTexts)->Unit(benchmark::kMillisecond);

void BM_TradeSummary_PortfolioChange(benchmark::State& state) {
    SummaryView& f = kx2bench::WidgetFixture<SummaryView>();
    TPortfolioClass& portfolio = kx2bench::WidgetFixture<Desk>().portfolio;
    // The same unaltered portfolio is shown every time, so each pass handles equal figures.
    for (auto _ : state)
        f.view->ShowPortfolio(&portfolio);
    state.counters["rows"] = f.view->TradeSumGrid->RowCount() - 1;
}
BENCHMARK(BM_TradeSummary_PortfolioChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The fixtures are first asked for inside the benchmarks, so the desk and views are built
    // during this call and not before it.
    return kx2bench::RunWithWidgets(argc, argv);
}
