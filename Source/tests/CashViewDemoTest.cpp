// The demo day in each mode: the Account menu's "Cash View" on the account the mode trades
// shows each currency of it (HKD and US dollars in the base currency's group, the yen kept
// apart) and a total that adds the yen once at their rate; on the desk a currency row moves
// when the order server pays cash out of the account.

#include "Kx2StartUp.h"
#include "TradingDay.h"
#include "CashViewFigure.h"

#include "CurrencyProcessor.h"
#include "DemoTickets.h"
#include "GlobalSelection.h"
#include "KX2CashView.h"
#include "Kx2AccountInfoView.h"
#include "Kx2PackAccountInfo.h"
#include "rtTreeGrid.h"

#include <QAction>
#include <QHostAddress>
#include <QTcpSocket>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using CashViewDayTest = kx2day::TradingDayTest;

// A row's figure under the column of that caption, as drawn.
double figure(const TKX2CashViewFrm* view, const QString& key, const char* caption) {
    return kx2day::cashViewFigure(view, key, caption);
}

// Every shown row as "<indent><key>".
QStringList shape(TKX2CashViewFrm* view) {
    QStringList out;
    rt::TTreeGrid* grid = view->CashInfoGrid;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
        if (auto* row = static_cast<TCashRow*>(grid->GetNodeAtRow(r)))
            out << QString(row->Level() * 2, u' ') + row->Key;
    return out;
}

TEST_P(CashViewDayTest, EachCurrencyOnceAndTheKeptApartYenAddedToTheTotal) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    const QString account = mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A1");
    runDay([&](TFormMain* form) {
        TGlobalSelection::GetInstance().setValue(10, account);
        auto* view = open<TKX2CashViewFrm>(form, "MenuAccount", QStringLiteral("Cash View"));
        ASSERT_NE(view, nullptr) << "Cash View is not in the Account menu";
        TGlobalSelection::GetInstance().setValue(10, account);
        const QString group = account + QStringLiteral("_GROUP");
        const auto key = [&](const char* code) { return account + u'_' + QLatin1String(code); };
        const QStringList expected{group, "  " + key("HKD"), "  " + key("USD"), key("JPY"), account};
        kx2test::waitUntil(
            [&] {
                view->RefreshTick();
                QStringList rows = shape(view);
                std::sort(rows.begin() + 1, rows.begin() + qMin<qsizetype>(3, rows.size()));
                return rows == expected;
            },
            10000);
        QStringList rows = shape(view);
        std::sort(rows.begin() + 1, rows.begin() + qMin<qsizetype>(3, rows.size()));
        EXPECT_EQ(rows, expected);

        // Each currency row starts at the account's balance row of it, trading limit too,
        // not at 0 until a fill moves it; the Hong Kong dollars and the US dollars at the rate
        // in force are the group's start. By hand: DEMO 500,000 HKD (limit 800,000) + 10,000
        // USD x 7.80 = 578,000; A1 344,000 HKD (limit 800,000) + 20,000 USD x 7.80 = 500,000,
        // the cash of its account item and, on the desk, of its customer file; 200 more for
        // A1 (100 for DEMO) once the dollar moved to 7.81.
        const double hkdStart = mode() == "i" ? 500000 : 344000;
        const double usdStart = mode() == "i" ? 10000 : 20000;
        EXPECT_EQ(figure(view, key("HKD"), "Initial_Cash_Balance"), hkdStart);
        EXPECT_EQ(figure(view, key("HKD"), "Initial_Trading_Limit"), 800000);
        EXPECT_EQ(figure(view, key("USD"), "Initial_Cash_Balance"), usdStart);
        const auto groupStart = [&] {
            return hkdStart + usdStart * TCurrencyProcessor::GetInstance().GetCurrencyData(QStringLiteral("USD")).Rate;
        };
        kx2test::waitUntil(
            [&] {
                view->RefreshTick();
                return std::fabs(figure(view, group, "Initial_Cash_Balance") - groupStart()) < 0.005;
            },
            3000);
        EXPECT_NEAR(figure(view, group, "Initial_Cash_Balance"), groupStart(), 0.005);
        // The server's figure as it stands when the view is read: the demo's resting orders
        // of the account fill through the day.
        const auto serverLimit = [&] {
            return day.orders->recordsOf(QStringLiteral("ACCT_") + key("HKD"))
                .value(0)
                .value(155)
                .toDouble();
        };
        kx2test::waitUntil(
            [&] {
                view->RefreshTick();
                return figure(view, key("HKD"), "Unrealized_Trading_Limit") == serverLimit();
            },
            5000);
        EXPECT_EQ(figure(view, key("HKD"), "Unrealized_Trading_Limit"), serverLimit());
        EXPECT_GT(figure(view, key("HKD"), "Unrealized_Trading_Limit"), 0);

        // The group's cash, limit and day's bought value are its rows' at the rate in force,
        // as a person adds them up from the view: the Hong Kong dollars and the US dollars at
        // the dollar's rate of the moment, whenever the demo's rate last swung and whatever
        // the account's resting orders filled; the yen, kept apart, not among them.
        for (const char* caption :
             {"Unrealized_Cash_Balance", "Unrealized_Trading_Limit", "Total_Buy"}) {
            const auto rows = [&] {
                const double usd = TCurrencyProcessor::GetInstance().GetCurrencys("USD").Rate;
                return figure(view, key("HKD"), caption) + figure(view, key("USD"), caption) * usd;
            };
            EXPECT_TRUE(kx2test::waitUntil(
                [&] {
                    view->RefreshTick();
                    return std::fabs(figure(view, group, caption) - rows()) < 0.01;
                },
                5000))
                << caption << ": the group's " << figure(view, group, caption) << ", its rows' "
                << rows();
        }

        // The day's start of the total: the group's, which holds the dollars at their rate
        // already, and the yen once at theirs. The internet client's group starts at 500,000
        // HKD + 10,000 USD x 7.80 = 578,000 and it holds 1,000,000 yen; the executive's A1
        // 1,500,000 yen.
        const double yen = mode() == "i" ? 1000000 : 1500000;
        EXPECT_EQ(figure(view, key("JPY"), "Initial_Cash_Balance"), yen);
        if (mode() == "i") {
            // By hand, at the rate in force when the view is read: the demo's dollar swings
            // from 7.80 to 7.81 during the day, so the group is read again until it and the
            // rate agree rather than once against the opening rate.
            const auto byHand = [] {
                const double usd = TCurrencyProcessor::GetInstance().GetCurrencys("USD").Rate;
                return std::fabs(usd - 7.81) < 1e-9 ? 578100.0 : std::fabs(usd - 7.80) < 1e-9 ? 578000.0 : qQNaN();
            };
            kx2test::waitUntil(
                [&] {
                    view->RefreshTick();
                    return figure(view, group, "Initial_Cash_Balance") == byHand();
                },
                5000);
            EXPECT_EQ(figure(view, group, "Initial_Cash_Balance"), byHand())
                << "at USD " << TCurrencyProcessor::GetInstance().GetCurrencys("USD").Rate;
        }
        kx2test::waitUntil(
            [&] {
                view->RefreshTick();
                const double rate = TCurrencyProcessor::GetInstance().GetCurrencys("JPY").Rate;
                return std::fabs(figure(view, account, "Initial_Cash_Balance") -
                                 (figure(view, group, "Initial_Cash_Balance") + yen * rate)) < 0.01;
            },
            5000);
        const double rate = TCurrencyProcessor::GetInstance().GetCurrencys("JPY").Rate;
        EXPECT_GT(rate, 0.05);
        EXPECT_NEAR(figure(view, account, "Initial_Cash_Balance"),
                    figure(view, group, "Initial_Cash_Balance") + yen * rate, 0.01);
        kx2startup::renderIfAsked(view, QStringLiteral("CashView-") + modeName());
        // Once every currency the client asks for has answered, still only the held ones:
        // no row of zeros for a currency the account has no balance in.
        rows = shape(view);
        std::sort(rows.begin() + 1, rows.begin() + qMin<qsizetype>(3, rows.size()));
        EXPECT_EQ(rows.join(u','), expected.join(u','));
        if (mode() != "i") {
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
            // A2 bought five copper prompts of the metal exchange in the morning, in US
            // dollars: its dollar row shows from the login, for the desk and the executive.
            const QStringList a2{"A2_GROUP", "  A2_HKD", "  A2_USD", "A2"};
            kx2test::waitUntil([&] { view->RefreshTick(); return shape(view) == a2; }, 5000);
            EXPECT_EQ(shape(view).join(u','), a2.join(u','));
        }

        // The master M1 shown aggregated: its own account and its two sub-accounts under the
        // group, whose cash is theirs summed (the desk's from the combined master items the
        // servers keep). The executive's start, by hand: 800,000 + 200,000 + 150,000.
        if (mode() != "i") {
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("M1"));
            ASSERT_TRUE(view->mAggregatedSubAcct->isVisible());
            if (!view->Aggregated)
                view->mAggregatedSubAcct->trigger();
            EXPECT_TRUE(view->Aggregated);
            const QString sub = QStringLiteral("M1_GROUP_SubAcct_");
            const QStringList members{sub + "M1", sub + "M1-1", sub + "M1-2"};
            const auto summed = [&](const char* caption) {
                double total = 0;
                for (const QString& row : members)
                    total += figure(view, row, caption);
                return total;
            };
            kx2test::waitUntil(
                [&] {
                    view->RefreshTick();
                    return std::fabs(figure(view, "M1_GROUP", "Unrealized_Cash_Balance") -
                                     summed("Unrealized_Cash_Balance")) < 0.01;
                },
                5000);
            EXPECT_NEAR(figure(view, "M1_GROUP", "Unrealized_Cash_Balance"), summed("Unrealized_Cash_Balance"), 0.01);
            EXPECT_GT(figure(view, sub + "M1-1", "Unrealized_Cash_Balance"), 0);
            if (mode() == "ae") {
                const std::pair<QString, double> starts[] = {
                    {sub + "M1", 800000}, {sub + "M1-1", 200000}, {sub + "M1-2", 150000}, {"M1_GROUP", 1150000}};
                for (const auto& [row, start] : starts)
                    EXPECT_EQ(figure(view, row, "Initial_Cash_Balance"), start) << row.toStdString();
            }
            view->mAggregatedSubAcct->trigger();
            EXPECT_FALSE(view->Aggregated);
        }

        if (!desk())
            return;
        // The desk: 10,000 HKD paid out of A2 at the order server's settle round moves A2's
        // HKD row, which starts at the database's 300,000 and a limit of 1,000,000.
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
        const QString hkd = QStringLiteral("A2_HKD");
        kx2test::waitUntil([&] { view->RefreshTick(); return !std::isnan(figure(view, hkd, "Unrealized_Cash_Balance")); }, 5000);
        const auto server = [&](int id) {
            return day.orders->recordsOf(QStringLiteral("ACCT_A2_HKD")).value(0).value(id).toDouble();
        };
        QTcpSocket dealer;
        dealer.connectToHost(QHostAddress::LocalHost, day.orders->ord().port());
        ASSERT_TRUE(dealer.waitForConnected(5000));
        const int sent = int(day.orders->commands().size());
        dealer.write("depositcash|0|HKD|3|10000|4|1|10|A2|11|0|13|DEMO|20|MANU|40|2105344|490|1|"
                     "400|S|5|5|23|HKD|74|P:REF|487|ORDERREF=CV1|\n");
        dealer.flush();
        ASSERT_TRUE(kx2test::waitUntil([&] { return day.orders->commands().size() > sent; }, 5000));
        const double cashBefore = server(156), limitBefore = server(155);
        day.orders->settleRound();
        EXPECT_EQ(server(156), cashBefore - 10000);
        EXPECT_EQ(server(155), limitBefore - 10000);
        kx2test::waitUntil(
            [&] {
                view->RefreshTick();
                return figure(view, hkd, "Unrealized_Cash_Balance") == server(156);
            },
            5000);
        EXPECT_EQ(figure(view, hkd, "Unrealized_Cash_Balance"), server(156));
        EXPECT_EQ(figure(view, hkd, "Unrealized_Trading_Limit"), server(155));
        EXPECT_LT(server(156), 300000);

        // A desk account the order server keeps no fixture item of: D1002 starts at its
        // 1,383,000 and 5,532,000 in its HKD row and its group alike, before and after it buys
        // 1,000 00005, which by hand costs its value and the fee table's SEHK charges
        // (0.25 % at least 100, 0.1 % at least 1, 0.0027 %, 0.002 % at least 2, 0.00565 %).
        TGlobalSelection::GetInstance().setValue(10, QStringLiteral("D1002"));
        const auto both = [&](const char* caption, double expected) {
            return kx2test::waitUntil(
                [&] {
                    view->RefreshTick();
                    return std::fabs(figure(view, "D1002_HKD", caption) - expected) < 0.005 &&
                           std::fabs(figure(view, "D1002_GROUP", caption) - expected) < 0.005;
                },
                5000);
        };
        EXPECT_TRUE(both("Unrealized_Cash_Balance", 1383000)) << figure(view, "D1002_GROUP", "Unrealized_Cash_Balance");
        EXPECT_TRUE(both("Unrealized_Trading_Limit", 5532000)) << figure(view, "D1002_GROUP", "Unrealized_Trading_Limit");
        const int before = int(day.orders->commands().size());
        dealer.write("add|0|00005|10|D1002|13|DEMO|20|SEHK|23|HKD|11|0|4|1000|3|70.00|\n");
        dealer.flush();
        ASSERT_TRUE(kx2test::waitUntil([&] { return day.orders->commands().size() > before; }, 5000));
        double bought = 0;
        const auto charges = [](double value) {
            double total = 0;
            for (const auto& [rate, minimum] : {std::pair{0.0025, 100.0}, {0.000027, 0.01},
                                                {0.00002, 2.0}, {0.0000565, 0.01}})
                total += std::round(std::max(value * rate, minimum) * 100) / 100;
            // Stamp duty: 0.1% in whole dollars, rounded up.
            return total + std::max(std::ceil(value * 0.001 - 1e-8), 1.0);
        };
        double cost = 0;
        ASSERT_TRUE(kx2test::waitUntil(
            [&] {
                day.orders->matchRound();
                bought = cost = 0;
                for (const auto& t : day.orders->trades())
                    if (t.value(10) == QLatin1String("D1002")) {
                        const double value = t.value(4).toDouble() * t.value(3).toDouble();
                        bought += t.value(4).toDouble();
                        cost += value + charges(value);
                    }
                return bought >= 1000;
            },
            10000)) << [&] {
                std::string out;
                for (const auto& o : day.orders->orders())
                    if (o.value(10) == QLatin1String("D1002"))
                        out += testpeer::OrderServerSimulator::pairsOf(o).toStdString() + "\n";
                for (const auto& o : day.orders->refusedOrders())
                    out += "refused " + testpeer::OrderServerSimulator::pairsOf(o).toStdString() + "\n";
                return out;
            }();
        EXPECT_TRUE(both("Unrealized_Cash_Balance", 1383000 - cost)) << figure(view, "D1002_GROUP", "Unrealized_Cash_Balance");
        EXPECT_TRUE(both("Unrealized_Trading_Limit", 5532000 - cost)) << figure(view, "D1002_GROUP", "Unrealized_Trading_Limit");
        EXPECT_EQ(figure(view, "D1002_GROUP", "Initial_Cash_Balance"), 1383000);

        // The 1,000 sold again at the bid: the day's P&L is what the sale took in over what
        // the buy paid, (sale price - bought average) x 1,000, the charges apart; the group's
        // P/L shows it. D1002 holds nothing after its round trip: 3 in 1's NAV is its cash.
        const int beforeSale = int(day.orders->commands().size());
        dealer.write("add|0|00005|10|D1002|13|DEMO|20|SEHK|23|HKD|11|1|4|1000|3|1.00|\n");
        dealer.flush();
        ASSERT_TRUE(kx2test::waitUntil([&] { return day.orders->commands().size() > beforeSale; }, 5000));
        double boughtAmount = 0, sold = 0, soldAmount = 0, cash = 1383000;
        ASSERT_TRUE(kx2test::waitUntil(
            [&] {
                day.orders->matchRound();
                bought = boughtAmount = sold = soldAmount = 0;
                cash = 1383000;
                for (const auto& t : day.orders->trades())
                    if (t.value(10) == QLatin1String("D1002")) {
                        const double qty = t.value(4).toDouble(), value = qty * t.value(3).toDouble();
                        const bool sale = t.value(11) == QLatin1String("1");
                        (sale ? sold : bought) += qty;
                        (sale ? soldAmount : boughtAmount) += value;
                        cash += (sale ? value : -value) - charges(value);
                    }
                return sold >= 1000;
            },
            10000));
        const double pl = soldAmount - boughtAmount / bought * sold;
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                view->RefreshTick();
                return std::fabs(figure(view, "D1002_GROUP", "P/L") - pl) < 0.005 &&
                       std::fabs(figure(view, "D1002_GROUP", "Unrealized_Cash_Balance") - cash) < 0.005;
            },
            5000))
            << "P/L " << figure(view, "D1002_GROUP", "P/L") << " cash "
            << figure(view, "D1002_GROUP", "Unrealized_Cash_Balance") << ", by hand " << pl << " and " << cash;
        std::unique_ptr<TKx2PackAccountInfoView> pack(TKx2PackAccountInfoView::CreateView());
        pack->show();
        pack->AccountSelected(QStringLiteral("D1002"));
        auto* info = pack->findChild<TKx2AccountInfoFrm*>();
        ASSERT_NE(info, nullptr);
        // Each row by its field, whatever the language names it.
        const auto row = [&](const QString& token) {
            const int r = info->SummaryRowOf(token);
            return r < 0 ? qQNaN() : kx2day::drawnNumber(info->FMyGridView->Cells(1, r));
        };
        for (const auto& [caption, expected] :
             {std::pair{QStringLiteral("ZUB_PL"), pl}, std::pair{QStringLiteral("ZUB_NETAV"), cash},
              std::pair{QStringLiteral("ZUB_CASH_BALANCE"), cash}})
            EXPECT_TRUE(kx2test::waitUntil([&] { return std::fabs(row(caption) - expected) < 0.005; }, 5000))
                << "3 in 1 " << caption.toStdString() << " " << row(caption) << ", by hand " << expected;
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, CashViewDayTest, ::testing::Values("", "i", "ae"), [](const auto& info) {
    const std::string m = info.param;
    return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
});

}  // namespace
