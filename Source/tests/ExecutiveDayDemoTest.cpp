// An executive's day at the first login, from an order server whose exchange items carry only
// what happens from the subscription on: the morning's exchange orders and fills reach the
// executive through the member queries the first datum sends, and the P & L Monitor counts
// them from the first login, not from the first reconnect.

#include "TradingDay.h"

#include "AccountModel.h"
#include "Kx2PLMonitorView.h"
#include "LedgerDayMarket.h"
#include "PLMonitorData.h"
#include "rtStringGrid.h"
#include "rtTabBar.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <cmath>
#include <map>

namespace {

using kx2day::drawnNumber;
using kx2day::drawnText;
using kx2day::TradingDayTest;
using Record = testpeer::OrderServerSimulator::Record;

class ExecutiveDay : public TradingDayTest {};

// The Account Summary's cell of an account's row under a caption; NaN while there is none.
double summaryCell(TKX2PLMonitorView* monitor, const QString& account, const QString& caption) {
    rt::TStringGrid* grid = monitor->Grid(TPLMonitorData::AccountSummary);
    for (int c = 0; grid && c < grid->ColCount(); ++c) {
        if (drawnText(grid->Cells(c, 0)) != caption)
            continue;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (drawnText(grid->Cells(0, r)) == account)
                return drawnNumber(grid->Cells(c, r));
    }
    return qQNaN();
}

TEST_P(ExecutiveDay, ThePLMonitorCountsTheMorningsFillsFromTheFirstLogin) {
    marketStandsStill = true;
    prepareDay();
    day.orders->setCase(QStringLiteral("items-carry-no-day"), QString());
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrNo : rt::mrOk);
    });
    // The server's fills, each trade as it last stands (a later record of a trade number
    // corrects it, status 4 cancels it).
    const auto fills = [this] {
        std::map<QString, Record> last;
        for (const Record& t : day.orders->trades())
            last[t.value(8)] = t;
        QList<Record> standing;
        for (const auto& [number, t] : last)
            if (t.value(5) != QLatin1String("4") && t.value(4).toDouble() > 0 &&
                t.value(3).toDouble() > 0)
                standing << t;
        return standing;
    };
    // The day's value of each account's purchases and sales, worked from those fills: price x
    // quantity x contract size, in Hong Kong dollars at the server's rate.
    const auto handValues = [&] {
        std::map<QString, std::pair<double, double>> values;
        for (const Record& t : fills()) {
            const double qty = t.value(4).toDouble(), price = t.value(3).toDouble();
            const testpeer::DayInstrument i = testpeer::dayInstrument(*day.prices, t.value(0));
            const double rate =
                i.currency == QLatin1String("HKD")
                    ? 1.0
                    : day.orders->recordsOf(i.currency + u'=').value(0).value(3).toDouble();
            auto& [bought, sold] = values[t.value(10)];
            (t.value(11) == QLatin1String("0") ? bought : sold) += price * qty * i.size * rate;
        }
        return values;
    };
    runDay([&](TFormMain* form) {
        TAccountModel* model = TAccountModel::GetInstance();
        ASSERT_NE(model, nullptr);
        QAction* item = menuItem(form, "MenuAccount", QStringLiteral("P  L Monitor"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        auto* monitor = shown<TKX2PLMonitorView>(form);
        ASSERT_NE(monitor, nullptr);
        monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountSummary);
        int checked = 0;
        for (const auto& [account, value] : handValues()) {
            if (!model->Accounts.Contains(account) || value.first <= 0)
                continue;
            ++checked;
            SCOPED_TRACE(account.toStdString());
            const auto drawn = [&](const char* caption) {
                return summaryCell(monitor, account, QLatin1String(caption));
            };
            EXPECT_TRUE(kx2test::waitUntil(
                [&] {
                    const auto [bought, sold] = handValues()[account];
                    return std::fabs(drawn("Total B.Value") - bought) < 0.01 &&
                           std::fabs(drawn("Total S.Value") - sold) < 0.01;
                },
                15000))
                << "Total B.Value " << drawn("Total B.Value") << " against "
                << handValues()[account].first << ", Total S.Value " << drawn("Total S.Value")
                << " against " << handValues()[account].second;
        }
        EXPECT_GE(checked, 2) << "the executive's accounts traded nothing before the login";
        // Every fill of the members' accounts is in the trade list, each once.
        TZUBOrderList* orders = TZUBOrderList::getInstance();
        ASSERT_NE(orders, nullptr);
        QStringList missing;
        for (const Record& t : fills())
            if (model->Accounts.Contains(t.value(10))) {
                const TzubTrade* listed = orders->getTradeByTradeNum(t.value(8));
                if (!listed || listed->fillQty != t.value(4).toDouble())
                    missing << t.value(8);
            }
        EXPECT_TRUE(missing.isEmpty())
            << "not listed as the server has them: " << missing.join(u' ').toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, ExecutiveDay, ::testing::Values("ae"),
                         [](const auto&) { return std::string("AEMode"); });

}  // namespace
