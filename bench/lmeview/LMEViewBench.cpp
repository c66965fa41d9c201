// The LME position view over 300 accounts holding 60 prompts of one product, taking a second
// of 200 trades: each trade added to its account's portfolio and reaching the view's trade
// listener, then the view's one-second tick recomputing the queued prompts over every
// account and the grid painted once. The floor is the same 200 trades added to the
// portfolio model alone. The view's share of a core is (view second - floor second) / 1 s.

#include "../BenchDesk.h"
#include "../BenchWidgets.h"
#include "FakeRecordServices.h"
#include "LME/Kx2LMEPositionFrm.h"
#include "LMEPositionModel.h"
#include "MarketTestSupport.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "exchOrder.h"
#include "rtTreeGrid.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QDate>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr int kAccounts = 300;
constexpr int kPrompts = 60;
constexpr int kTradesPerSecond = 200;

struct LMEDesk {
    QTemporaryDir dir;
    FakeRecordServices services;
    kx2bench::BenchAccounts accounts;
    TRecordPortfolioList portfolios;
    TZUBOrderList orderList;
    OfflineMarketFeed feed;
    QStringList prompts;
    // Each account's working order of each prompt, which the second's trades fill.
    std::vector<std::unique_ptr<TzubOrder>> orders;
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::deque<std::unique_ptr<TzubTrade>> trades;
    std::unique_ptr<TKx2LMEPositionFrm> view;
    int numbers = 0;

    LMEDesk() {
        kx2bench::UseDeskFolder(dir, "");
        TLMEPositionModel::ResetInstance();
        TAccountModel::SetInstance(&accounts);
        TPortfolioList::SetInstance(&portfolios);
        TZUBOrderList::setInstance(&orderList);
        prompts << QStringLiteral("CA-CASH") << QStringLiteral("CA-TOM");
        const QDate first(2027, 1, 4);
        for (int p = 0; prompts.size() < kPrompts; ++p)
            prompts << QStringLiteral("CA") + first.addDays(p).toString(QStringLiteral("yyMMdd"));
        const QByteArray copper = "20|LME|22|2|23|USD|504|25|";
        feed.staticImage(QStringLiteral("CAD3M"), "0|CAD3M|3|8795|31|8780|1506|3|" + copper);
        feed.staticImage(QStringLiteral("CA-CASH"), "0|CA-CASH|3|8710|31|8700|1506|2|29|2026/12/22|" + copper);
        feed.staticImage(QStringLiteral("CA-TOM"), "0|CA-TOM|3|8706|31|8698|1506|1|29|2026/12/21|" + copper);
        for (int p = 2; p < kPrompts; ++p) {
            const QByteArray symbol = prompts[p].toLatin1();
            feed.staticImage(prompts[p], "0|" + symbol + "|3|" + QByteArray::number(8700 + p) + "|31|" +
                                             QByteArray::number(8690 + p) + "|" + copper);
        }
        for (int a = 0; a < kAccounts; ++a) {
            const QString id = QStringLiteral("L%1").arg(a, 3, 10, QLatin1Char('0'));
            accounts.add(id, a % 2 ? QStringLiteral("U1") : QStringLiteral("U2"));
            TPortfolioClass* portfolio = portfolios.AddPortfolio(id);
            for (int p = 0; p < kPrompts; ++p) {
                TPositionDataClass row;
                row.Key = prompts[p];
                row.SetSymbol(row.Key);
                row.Qty = row.BODQty = (a % 5) - 2;
                row.AvgPrice = 8700 + a % 7;
                portfolio->SetBODPosition(row);
                auto order = std::make_unique<TzubOrder>();
                order->zubOrderNo = QStringLiteral("O%1-%2").arg(a).arg(p);
                order->symbol = prompts[p];
                order->account = id;
                order->side = (a + p) % 2;
                order->qty = 1e6;
                order->price = 8700;
                order->status = 1;
                auto exch = std::make_unique<TexchOrder>();
                exch->orderNo = QStringLiteral("E") + order->zubOrderNo;
                exch->zubOrderNo = order->zubOrderNo;
                exch->symbol = order->symbol;
                exch->account = id;
                exch->side = order->side;
                portfolio->AddOrder(order.get());
                portfolio->AddExchOrder(exch.get());
                orders.push_back(std::move(order));
                exchOrders.push_back(std::move(exch));
            }
        }
        view = std::make_unique<TKx2LMEPositionFrm>();
        view->CreateView();
        view->resize(900, 1200);
        view->show();
        feed.deliver("image|LME_GROUP|1400|CA|1401|AH|");
        view->SelectProduct(QStringLiteral("CA"));
        // The product's list in pages of twenty, each but the last naming the next (1420).
        const QStringList members = QStringList(QStringLiteral("CAD3M")) + prompts;
        for (qsizetype from = 0; from < members.size(); from += 20) {
            QByteArray page = "image|CA_GROUP|";
            for (qsizetype i = from; i < qMin(from + 20, members.size()); ++i)
                page += QByteArray::number(1400 + i - from) + "|" + members[i].toLatin1() + "|";
            if (from + 20 < members.size())
                page += "1420|" + QByteArray::number(from + 20) + "|";
            feed.deliver(page);
        }
        feed.deliver("image|CA_HISTORY_GROUP|1400||");
        view->rbShowAll->click();
        view->repaint();
        // A view that shows no prompt would measure nothing.
        if (view->RowOrder().size() != kPrompts + 1) {
            std::fprintf(stderr, "the LME view shows %d rows, not %d\n", int(view->RowOrder().size()), kPrompts + 1);
            std::abort();
        }
    }
    ~LMEDesk() {
        view.reset();
        TLMEPositionModel::ResetInstance();
        TZUBOrderList::setInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        TPriceClass::ClearRegistry();
    }

    // The i-th trade of a second: accounts and prompts taken in turn, so every prompt of the
    // product is traded within the second.
    TzubTrade* newTrade(int i) {
        const int a = (i * 7 + numbers) % kAccounts;
        const int p = i % kPrompts;
        const TexchOrder& exch = *exchOrders[size_t(a) * kPrompts + size_t(p)];
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = QStringLiteral("T%1").arg(++numbers);
        t->exchNo = exch.orderNo;
        t->orderNo = exch.zubOrderNo;
        t->symbol = exch.symbol;
        t->account = exch.account;
        t->side = exch.side;
        t->fillQty = 1 + i % 3;
        t->fillPrice = 8700 + i % 11;
        t->exeTime = QStringLiteral("10:00:00");
        t->status = 3;
        trades.push_back(std::move(t));
        return trades.back().get();
    }
    // The second's trades into the portfolios; each trade also reaches the view when asked.
    void addTrades(bool toView) {
        for (int i = 0; i < kTradesPerSecond; ++i) {
            TzubTrade* t = newTrade(i);
            portfolios.AddTrade(t);
            if (toView)
                orderList.FireEvent(t);
        }
    }
};

LMEDesk& lmeDesk() { return kx2bench::WidgetFixture<LMEDesk>(); }

void BM_LMEView_Floor_TradesIntoPortfolios(benchmark::State& state) {
    LMEDesk& d = lmeDesk();
    for (auto _ : state)
        d.addTrades(false);
    state.counters["trades"] = kTradesPerSecond;
}
BENCHMARK(BM_LMEView_Floor_TradesIntoPortfolios)->Unit(benchmark::kMillisecond);

void BM_LMEView_SecondOf200Trades(benchmark::State& state) {
    LMEDesk& d = lmeDesk();
    int recomputes = d.view->RecomputeCount();
    for (auto _ : state) {
        d.addTrades(true);
        d.view->OnUpdateTick();
        d.view->DataGrid->repaint();
    }
    state.counters["prompts_recomputed_a_second"] =
        double(d.view->RecomputeCount() - recomputes) / double(state.iterations());
    state.counters["rows"] = d.view->RowOrder().size();
    // The trades reach the figures: the total's long side grows with the bought fills.
    state.counters["total_long"] = d.view->CellText(QStringLiteral("Total"), 16).remove(u',').toDouble();
}
BENCHMARK(BM_LMEView_SecondOf200Trades)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
