// P&L revaluation of 1,000 accounts of 20 positions each (10 trades a position, or none):
// a price update on every held symbol, then one refresh pass that both engines follow,
// against a plain loop doing the pass's work (both engines' figures of every row, their
// account totals and updates, the list totals) from compact rows, without records, channels
// or acceptance rules. The price updates are the same work for both and are left out of both
// timings: the figures compare the revaluation alone.

#include "PLFilterRule.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "rtSocket.h"
#include "rtVectorState.h"
#include "zubServiceClient.h"
#include "zubTrade.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kAccounts = 1000;
constexpr int kPositions = 20;
constexpr int kTradesEach = 10;
constexpr int kSymbols = 200;

struct Day {
    QTemporaryDir dir;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> manager;
    std::unique_ptr<TRecordPortfolioList> list;
    std::unique_ptr<TPLFilterRule> engine;
    std::unique_ptr<TDayTradePLFilterRule> dayEngine;
    std::vector<TNotifyHandle> handles;
    std::vector<std::unique_ptr<TzubOrder>> orders;
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::vector<std::unique_ptr<TzubTrade>> trades;
    QStringList symbols;
    int round = 0;

    explicit Day(bool withTrades) {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.path()));
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", 9, false);
        manager = std::make_unique<TsubMgr>(client.get());
        // Each day its own symbols: the price registry is the program's, one for both.
        for (int s = 0; s < kSymbols; ++s) {
            const QString symbol =
                QString::number((withTrades ? 1 : 5001) + s).rightJustified(5, u'0');
            symbols << symbol;
            TPriceClass::GetPrice(symbol);
            manager->processDDSMessage(client->GetClientSocket(),
                                       "image|" + symbol.toLatin1() + "|0|" + symbol.toLatin1() +
                                           "|3|10|31|9.9|22|1|23|HKD|5|1|20|SEHK|");
        }
        list = std::make_unique<TRecordPortfolioList>();
        list->SetRefreshInterval(60 * 60 * 1000);
        engine = std::make_unique<TPLFilterRule>();
        dayEngine = std::make_unique<TDayTradePLFilterRule>();
        // As the program has them follow the list: together.
        handles.push_back(engine->FollowPortfolios(list.get(), dayEngine.get()));
        handles.push_back(list->RegisterPortfolioChangeEndCallback(
            [this](TObjectRef event, TObjectRef) { engine->OnPortfolioListChange(event); },
            engine.get()));
        for (int a = 0; a < kAccounts; ++a) {
            const QString account = QStringLiteral("AC%1").arg(a);
            TPortfolioClass* portfolio = list->AddPortfolio(account);
            for (int p = 0; p < kPositions; ++p) {
                const QString symbol = symbols.at((a * 7 + p) % kSymbols);
                TPositionDataClass bod;
                bod.Key = symbol;
                bod.SetSymbol(symbol);
                bod.Qty = bod.BODQty = 1000;
                bod.AvgPrice = 9.5;
                portfolio->SetBODPosition(bod);
                if (!withTrades)
                    continue;
                const QString no = QStringLiteral("%1_%2").arg(a).arg(p);
                auto o = std::make_unique<TzubOrder>();
                o->zubOrderNo = "O" + no;
                o->account = account;
                o->symbol = symbol;
                o->status = 3;
                auto e = std::make_unique<TexchOrder>();
                e->orderNo = "E" + no;
                e->zubOrderNo = o->zubOrderNo;
                e->account = account;
                e->symbol = symbol;
                portfolio->AddOrder(o.get());
                portfolio->AddExchOrder(e.get());
                for (int t = 0; t < kTradesEach; ++t) {
                    auto trade = std::make_unique<TzubTrade>();
                    trade->tradeNo = QStringLiteral("T%1_%2").arg(no).arg(t);
                    trade->exchNo = e->orderNo;
                    trade->account = account;
                    trade->symbol = symbol;
                    trade->side = t % 2;
                    trade->fillQty = 100 + t;
                    trade->fillPrice = 9.8 + t * 0.01;
                    trade->status = 3;
                    trade->exeTime = QStringLiteral("09:%1:00").arg(10 + p + t, 2, 10, QChar(u'0'));
                    portfolio->AddTradeNoOrder(trade.get());
                    trades.push_back(std::move(trade));
                }
                orders.push_back(std::move(o));
                exchOrders.push_back(std::move(e));
            }
        }
        list->RefreshNow();
    }
    ~Day() {
        handles.clear();
        list.reset();
        TPriceClass::ClearRegistry();
    }
    void movePrices() {
        ++round;
        const QByteArray last = QByteArray::number(10 + (round % 20) * 0.01);
        for (const QString& symbol : symbols)
            manager->processDDSMessage(client->GetClientSocket(),
                                       "update|" + symbol.toLatin1() + "|3|" + last + "|");
    }
};

Day& day(bool withTrades) {
    static Day withTradeDay(true);
    static Day withoutTradeDay(false);
    return withTrades ? withTradeDay : withoutTradeDay;
}

// The pass's work by the most direct means: compact rows, each symbol's price read once a pass
// into one array and compared with the last pass's to find the accounts whose prices moved;
// for each of those accounts each row valued for both engines (the main engine's start at the
// row's average, the day-trade engine's at the previous close), trades replayed against a
// running average cost, each engine's figures of the row written where a view reads them,
// each engine's account totals (start, unrealised, market value) stored and one update an
// account sent to each engine's listeners; last the list totals (the day's list listens to
// the main engine's only). No records,
// channels, kept stamps or acceptance rules in between: the floor knows the day does not
// change under it, which the program cannot know.
void BM_FloorPlainRevaluation(benchmark::State& state) {
    Day& d = day(state.range(0) != 0);
    struct Row {
        int symbol, firstTrade, trades;
        double qty, avg, prevClose;
    };
    struct Fill {
        int side;
        double qty, price;
    };
    struct Figures {
        double init = 0, exec = 0, real = 0, unreal = 0;
    };
    struct Totals {
        double init = 0, unreal = 0, marketValue = 0;
    };
    struct Account {
        int firstRow, rows;
    };
    std::vector<Row> rows;
    std::vector<Fill> fills;
    std::vector<Account> accounts;
    std::vector<TPositionDataClass*> priced;  // one position of each symbol, whose price is read
    std::vector<double> sizes, rates;
    QHash<QString, int> places;
    for (int a = 0; a < d.list->GetCount(); ++a) {
        TPortfolioClass* portfolio = d.list->GetPortfolioAt(a);
        accounts.push_back({int(rows.size()), portfolio->Positions.Count()});
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            TPositionDataClass* combined = portfolio->Positions.At(i);
            TPositionDataClass* bod = portfolio->BODPositions.Get(portfolio->Positions.KeyAt(i));
            auto place = places.find(combined->Symbol);
            if (place == places.end()) {
                place = places.insert(combined->Symbol, int(priced.size()));
                priced.push_back(combined);
                sizes.push_back(combined->GetProductType() == 3 ? combined->GetContractSize() : 1);
                rates.push_back(1);  // every symbol of the day is in the base currency
            }
            std::vector<const TzubTrade*> trades;
            for (int t = 0; t < portfolio->Trades.Count(); ++t)
                if (portfolio->Trades.At(t)->symbol == combined->Symbol)
                    trades.push_back(portfolio->Trades.At(t));
            std::sort(trades.begin(), trades.end(), [](const TzubTrade* x, const TzubTrade* y) {
                return x->exeTime < y->exeTime;
            });
            rows.push_back({place.value(), int(fills.size()), int(trades.size()),
                            bod ? bod->Qty : 0, bod ? bod->AvgPrice : 0, combined->GetPrevClose()});
            for (const TzubTrade* t : trades)
                fills.push_back({t->side, t->fillQty, t->fillPrice});
        }
    }
    std::vector<double> prices(priced.size()), lastPrices(priced.size());
    std::vector<char> moved(priced.size());
    std::vector<Figures> mainRows(rows.size()), dayRows(rows.size());
    std::vector<Totals> mainAccounts(accounts.size()), dayAccounts(accounts.size());
    Totals mainList;
    int updates = 0;
    const std::function<void(int)> mainListener = [&updates](int) { ++updates; };
    const std::function<void(int)> dayListener = [](int) {};
    for (auto _ : state) {
        state.PauseTiming();
        d.movePrices();
        state.ResumeTiming();
        for (size_t i = 0; i < priced.size(); ++i) {
            prices[i] = priced[i]->GetNominalPrice();
            moved[i] = prices[i] != lastPrices[i];
            lastPrices[i] = prices[i];
        }
        // As the engines do before their arithmetic: whatever ran before may have left the
        // vector registers' upper halves in use.
        rt::ClearUpperVectorState();
        for (size_t a = 0; a < accounts.size(); ++a) {
            const Account& account = accounts[a];
            bool dirty = false;
            for (int r = account.firstRow; r < account.firstRow + account.rows; ++r)
                dirty = dirty || moved[size_t(rows[size_t(r)].symbol)];
            if (!dirty)
                continue;
            Totals main, dayTotals;
            for (int r = account.firstRow; r < account.firstRow + account.rows; ++r) {
                const Row& row = rows[size_t(r)];
                const size_t s = size_t(row.symbol);
                const double p = prices[s], size = sizes[s], rate = rates[s];
                double q = row.qty, avg = row.avg;
                double cost = q * avg, realised = 0, exec = 0;
                for (int k = row.firstTrade; k < row.firstTrade + row.trades; ++k) {
                    const Fill& t = fills[size_t(k)];
                    const double m = std::min(std::fabs(q), std::fabs(t.qty));
                    if (t.side == 1) {
                        if (q > 0)
                            realised += (t.price - avg) * m;
                        exec -= (p - t.price) * t.qty;
                        q -= t.qty;
                        cost -= avg * m;
                    } else {
                        exec += (p - t.price) * t.qty;
                        q += t.qty;
                        cost += t.price * t.qty;
                    }
                    avg = q == 0 ? 0 : cost / q;
                }
                const double mainInit = size * (p - row.avg) * row.qty * rate;
                const double dayInit = size * (p - row.prevClose) * row.qty * rate;
                const double marketValue = p * q * size * rate;
                mainRows[size_t(r)] = {mainInit, exec * rate, realised * rate,
                                       mainInit + (exec - realised) * rate};
                dayRows[size_t(r)] = {dayInit, exec * rate, realised * rate,
                                      dayInit + (exec - realised) * rate};
                main.init += mainInit;
                main.unreal += mainRows[size_t(r)].unreal;
                main.marketValue += marketValue;
                dayTotals.init += dayInit;
                dayTotals.unreal += dayRows[size_t(r)].unreal;
                dayTotals.marketValue += marketValue;
            }
            mainAccounts[a] = main;
            dayAccounts[a] = dayTotals;
            mainListener(int(a));
            dayListener(int(a));
        }
        mainList = Totals{};
        for (size_t a = 0; a < accounts.size(); ++a) {
            mainList.init += mainAccounts[a].init;
            mainList.unreal += mainAccounts[a].unreal;
            mainList.marketValue += mainAccounts[a].marketValue;
        }
        benchmark::DoNotOptimize(mainList);
        benchmark::DoNotOptimize(dayAccounts.data());
    }
    // The same work: without trades the floor's totals are the engines' after a pass over the
    // same prices (the day-trade engine's by account: the day's list listens to the main
    // engine's list totals only).
    if (state.range(0) == 0) {
        d.list->RefreshNow();
        const auto near = [](double x, double y) {
            return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(y));
        };
        const auto& dayPortfolios = d.dayEngine->PLPortfolioList.Portfolios;
        bool same = near(mainList.init, d.engine->PLPortfolioList.TotalInitPL) &&
                    near(mainList.unreal, d.engine->PLPortfolioList.TotalUnRealPL) &&
                    near(mainList.marketValue, d.engine->PLPortfolioList.MarketValue) &&
                    dayPortfolios.Count() == int(accounts.size());
        for (int a = 0; same && a < dayPortfolios.Count(); ++a)
            same = near(dayAccounts[size_t(a)].init, dayPortfolios.At(a)->TotalInitPL) &&
                   near(dayAccounts[size_t(a)].unreal, dayPortfolios.At(a)->TotalUnRealPL);
        if (!same)
            state.SkipWithError("the floor's totals are not the engines'");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rows.size()));
    state.counters["updates"] = double(updates) / double(std::max<int64_t>(1, state.iterations()));
}

// The program's path: the update marks the portfolios, one pass reports them and both
// engines revalue every account.
void BM_RefreshPassBothEngines(benchmark::State& state) {
    Day& d = day(state.range(0) != 0);
    int updates = 0;
    TNotifyHandle counting = d.engine->RegisterPortfolioUpdateCallback(
        [&](TObjectRef, TObjectRef) { ++updates; }, &updates);
    d.movePrices();
    d.list->RefreshNow();
    if (updates != kAccounts)
        state.SkipWithError("the pass did not revalue every account");
    for (auto _ : state) {
        state.PauseTiming();
        d.movePrices();
        state.ResumeTiming();
        d.list->RefreshNow();
        benchmark::DoNotOptimize(d.engine->PLPortfolioList.TotalUnRealPL);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kAccounts) * kPositions);
}

}  // namespace

BENCHMARK(BM_FloorPlainRevaluation)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshPassBothEngines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
// The refresh timer and the price feed's client want an application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
