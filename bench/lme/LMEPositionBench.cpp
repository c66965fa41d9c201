// The LME position model summing one product's prompt rows over 300 accounts (today's
// sides and the BOD row of each), against a plain loop that sums the same position rows
// without the model's walk, filters and BOD lookups.

#include "Account.h"
#include "../BenchMain.h"
#include "LMEPositionModel.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "dbAccountModel.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Accounts times prompts gives 300 x 6 = 1800 holdings, all of which the floor visits in one
// iteration.
constexpr int kAccounts = 300;
constexpr int kPrompts = 6;

// The using-declaration makes AddAccount public here, so Book can fill the model directly.
class BenchAccounts : public TDBAccountModel {
public:
    using TAccountModel::AddAccount;
};

// The global instances point at members of this struct, so a Book has to outlive whatever reaches
// them through SetInstance.
struct Book {
    QTemporaryDir dir;
    BenchAccounts accounts;
    TRecordPortfolioList list;
    QStringList prompts;

    Book() {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        TAccountModel::SetInstance(&accounts);
        TPortfolioList::SetInstance(&list);
        for (int p = 0; p < kPrompts; ++p)
            prompts << QStringLiteral("CA2701%1").arg(10 + p);
        for (int a = 0; a < kAccounts; ++a) {
            auto account = std::make_unique<TAccount>();
            account->AccountID = QStringLiteral("L%1").arg(a, 3, 10, QLatin1Char('0'));
            account->UserID = a % 2 ? QStringLiteral("U1") : QStringLiteral("U2");
            // The id is copied out first because the move on the next line leaves account null.
            const QString id = account->AccountID;
            accounts.AddAccount(std::move(account));
            TPortfolioClass* portfolio = list.AddPortfolio(id);
            for (const QString& symbol : prompts) {
                TPositionDataClass row;
                row.Key = symbol;
                // Quantities run from -2 to 2, so the book mixes short, flat and long accounts:
                // account 0 holds -2, account 2 holds 0, account 4 holds 2.
                row.Qty = row.BODQty = (a % 5) - 2;
                row.AvgPrice = 8700 + a % 7;
                portfolio->SetBODPosition(row);
                // Today's sides are written straight into the portfolio's own row, with no trades
                // behind them. Each amount is quantity times a fixed price: account 5 buys 2 for
                // 17420 and sells 1 for 8720.
                if (TPositionDataClass* combined = portfolio->GetPosition(symbol)) {
                    combined->BuyQty = a % 3;
                    combined->BuyAmount = combined->BuyQty * 8710;
                    combined->SellQty = a % 4;
                    combined->SellAmount = combined->SellQty * 8720;
                }
            }
        }
    }
    // The body runs before the members are destroyed, so neither global is left pointing at a dead
    // list or account model.
    ~Book() {
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
    }
};

Book& book() {
    // Built on the first call and shared by both benchmarks, which only read its positions. Each
    // calls book() ahead of its timed loop, keeping construction out of the figures.
    static Book b;
    return b;
}

void BM_ModelAggregation(benchmark::State& state) {
    Book& b = book();
    TLMEPositionModel model(&b.list);
    for (auto _ : state) {
        double sum = 0;
        for (const QString& symbol : b.prompts) {
            // A fresh row for each prompt keeps one prompt's totals out of the next.
            TDisplayData row;
            model.Aggregate(row, model.GetPositions(symbol, QString(), QString()));
            sum += row.LongQty - row.ShortQty;
        }
        // Without a use of sum the compiler could drop the work being timed.
        benchmark::DoNotOptimize(sum);
    }
}

// The floor: the same rows summed in a plain loop over the portfolios.
void BM_PlainSum(benchmark::State& state) {
    Book& b = book();
    for (auto _ : state) {
        double sum = 0;
        for (const QString& symbol : b.prompts) {
            TDisplayData row;
            for (int i = 0; i < b.list.GetCount(); ++i) {
                TPortfolioClass* p = b.list.GetPortfolioAt(i);
                const TPositionDataClass* position = p->GetPosition(symbol);
                const TPositionDataClass* bod = p->GetBODPosition(symbol);
                // The static AddPosition adds one account's pair of rows to the running total, so
                // no model object is needed here.
                TLMEPositionModel::AddPosition(row, position, bod);
            }
            sum += row.LongQty - row.ShortQty;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_PlainSum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelAggregation)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithApplication(argc, argv);
}
