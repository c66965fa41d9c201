// The demo day in each mode: the dollar's rate moves while the account views that convert are
// open, and every one of them shows the account's start of day at the new rate, the same
// figure at the same moment, without being opened again.

#include "Kx2StartUp.h"
#include "TradingDay.h"
#include "CashViewFigure.h"

#include "CurrencyProcessor.h"
#include "DialogAnswerer.h"
#include "GlobalSelection.h"
#include "KX2CashView.h"
#include "Kx2AccountInfoBaseView.h"
#include "Kx2AccountInfoNoPositionView.h"
#include "Kx2AccountInfoView.h"
#include "Kx2AcctStatusFrame.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MarginSimulationInfoView.h"
#include "Kx2MarginSimulationView.h"
#include "Kx2PackAccountInfo.h"
#include "MarginMon/Kx2MarginMonFrm.h"
#include "rtStringGrid.h"

#include <QAction>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using OneRateDay = kx2day::TradingDayTest;

using kx2day::cashViewFigure;
using kx2day::drawnNumber;

template <class Frame>
double summaryFigure(const Frame* frame, const char* token) {
    const int r = frame->SummaryRowOf(QLatin1String(token));
    return r < 0 ? qQNaN() : drawnNumber(frame->FMyGridView->Cells(1, r));
}

TEST_P(OneRateDay, EveryConvertingViewShowsTheStartOfDayAtTheRateNow) {
    prepareDay();
    // Account Status with its start of day by currency, as a broker's settings may show it.
    ASSERT_TRUE(changeConfig("[CLIENT APP]\n", "[CLIENT APP]\nShowMultiCurrInAS=Y\n"));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    // The accounts' start by hand, from the demo's balance rows: DEMO 500,000 HKD, 10,000 USD
    // and 1,000,000 yen, A1 344,000 HKD, 20,000 USD and 1,500,000 yen. The yen are kept apart:
    // outside the group, added at their rate (0.0535 once the demo's day has moved it) into
    // the account's total row. The desk has both accounts, the internet client DEMO, the
    // executive A1.
    struct Start {
        QString account;
        double hkd, usd, yen;
    };
    std::vector<Start> starts;
    if (mode() != "ae")
        starts.push_back({QStringLiteral("DEMO"), 500000, 10000, 1000000 * 0.0535});
    if (mode() != "i")
        starts.push_back({QStringLiteral("A1"), 344000, 20000, 1500000 * 0.0535});
    std::vector<double> moves{7.85, 7.79};
    runDay([&](TFormMain* form) {
        for (const Start& s : starts) {
            const QString account = s.account;
            const double hkd = s.hkd, usd = s.usd, yen = s.yen;
            SCOPED_TRACE(account.toStdString());
            TGlobalSelection::GetInstance().setValue(10, account);
            struct Shown {
                QString view;
                std::function<double()> start;
                bool total = false;  // the account's total row, the yen in it
            };
            std::vector<Shown> views;

            auto* cash = open<TKX2CashViewFrm>(form, "MenuAccount", QStringLiteral("Cash View"));
            ASSERT_NE(cash, nullptr) << "Cash View is not in the Account menu";
            TGlobalSelection::GetInstance().setValue(10, account);
            views.push_back(
                {QStringLiteral("Cash View"), [cash, key = account + QStringLiteral("_GROUP")] {
                     return cashViewFigure(cash, key, "Initial_Cash_Balance");
                 }});
            views.push_back(
                {QStringLiteral("Cash View, total"),
                 [cash, account] { return cashViewFigure(cash, account, "Initial_Cash_Balance"); },
                 true});

            std::unique_ptr<TKx2AccountInfoNoPositionFrm> overview(
                static_cast<TKx2AccountInfoNoPositionFrm*>(TKx2AccountInfoNoPositionFrm().Clone()));
            overview->resize(600, 700);
            overview->show();
            overview->Frame->SetAccount(account);
            if (overview->Frame->SummaryRowOf(QStringLiteral("ZUB_BOD_CASH_BALANCE")) >= 0)
                views.push_back({QStringLiteral("account overview"), [frame = overview->Frame] {
                                     return summaryFigure(frame, "ZUB_BOD_CASH_BALANCE");
                                 }});

            std::unique_ptr<TKx2AccountInfoFrm> info(
                static_cast<TKx2AccountInfoFrm*>(TKx2AccountInfoFrm().Clone()));
            info->resize(900, 700);
            info->show();
            info->SetAccount(account);
            if (info->SummaryRowOf(QStringLiteral("ZUB_BOD_CASH_BALANCE")) >= 0)
                views.push_back({QStringLiteral("Account Info"), [frame = info.get()] {
                                     return summaryFigure(frame, "ZUB_BOD_CASH_BALANCE");
                                 }});

            std::unique_ptr<TKx2PackAccountInfoView> pack;
            if (TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
                    QStringLiteral("Pack Account Info"))) {
                pack.reset(TKx2PackAccountInfoView::CreateView());
                pack->resize(1000, 700);
                pack->show();
                pack->AccountSelected(account);
                auto* packInfo = pack->findChild<TKx2AccountInfoFrm*>();
                if (packInfo && packInfo->SummaryRowOf(QStringLiteral("ZUB_BOD_CASH_BALANCE")) >= 0)
                    views.push_back({QStringLiteral("3 in 1"), [packInfo] {
                                         return summaryFigure(packInfo, "ZUB_BOD_CASH_BALANCE");
                                     }});
            }

            if (QAction* item =
                    menuItem(form, "MenuAccount", QStringLiteral("Margin Simulation"))) {
                item->trigger();
                auto* simulation = shown<TKx2MarginSimulationView>(form, 2000);
                ASSERT_NE(simulation, nullptr) << "no Margin Simulation opened";
                TGlobalSelection::GetInstance().setValue(10, account);
                if (simulation->AccountView && simulation->AccountView->SummaryRowOf(
                                                   QStringLiteral("ZUB_BOD_CASH_BALANCE")) >= 0)
                    views.push_back(
                        {QStringLiteral("Margin Simulation"), [frame = simulation->AccountView] {
                             return summaryFigure(frame, "ZUB_BOD_CASH_BALANCE");
                         }});
            }

            TKx2FunctionRegistry::GetInstance().ExecuteFunction(
                form, QStringLiteral("Margin Call/Margin Mon"), QString());
            if (auto* monitor = shown<TKx2MarginMonFrm>(form, 2000)) {
                views.push_back({QStringLiteral("margin monitor"), [monitor, account] {
                                     return drawnNumber(monitor->CellText(
                                         account + QStringLiteral("_GROUP"), 186));
                                 }});
                views.push_back(
                    {QStringLiteral("margin monitor, total"),
                     [monitor, account] { return drawnNumber(monitor->CellText(account, 186)); },
                     true});
            }

            std::unique_ptr<TKx2AcctStatusFrm> status(
                static_cast<TKx2AcctStatusFrm*>(TKx2AcctStatusFrm().Clone()));
            status->resize(1200, 600);
            status->show();
            status->setAccount(account);
            views.push_back({QStringLiteral("Account Status"), [grid = status->sgAcctInfo] {
                                 return drawnNumber(grid->Cells(2, 1));
                             }});
            // Its start by currency: each currency's start at the rate in force and their total,
            // the yen among them where the account's balance rows hold them.
            const auto multiCurrency = [grid = status->sgMultiCurrency](const QString& code,
                                                                        int column) {
                for (int r = 1; r < grid->RowCount(); ++r)
                    if (grid->Cells(0, r) == code)
                        return drawnNumber(grid->Cells(column, r));
                return qQNaN();
            };
            ASSERT_TRUE(kx2test::waitUntil(
                [&] { return !std::isnan(multiCurrency(QStringLiteral("USD"), 3)); }, 5000))
                << "Account Status shows no start by currency";
            views.push_back(
                {QStringLiteral("Account Status, the dollars' start"), [&multiCurrency, usd, hkd] {
                     return hkd + multiCurrency(QStringLiteral("USD"), 3);
                 }});
            views.push_back({QStringLiteral("Account Status, the total of the start by currency"),
                             [&multiCurrency] { return multiCurrency(QStringLiteral("Total"), 3); },
                             !std::isnan(multiCurrency(QStringLiteral("JPY"), 1))});
            ASSERT_GE(views.size(), 6u);

            TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
            const auto rateOf = [&](const char* code) {
                return currencies.GetCurrencyData(QLatin1String(code)).Rate;
            };
            // The demo's day moves the dollar to 7.81 and the yen to 0.0535 on its first round:
            // the moves of the test come after those.
            ASSERT_TRUE(
                &s != &starts.front() ||
                kx2test::waitUntil([&] { return std::fabs(rateOf("USD") - 7.81) < 1e-9; }, 10000))
                << "the demo's dollar " << rateOf("USD");
            ASSERT_TRUE(
                kx2test::waitUntil([&] { return std::fabs(rateOf("JPY") - 0.0535) < 1e-9; }, 10000))
                << "the demo's yen " << rateOf("JPY");
            // Two moves of the dollar, each away from every rate the demo's day holds: each view
            // follows each, none is left on the rate it read before.
            for (const double rate : moves) {
                SCOPED_TRACE(rate);
                day.orders->pushItem(QStringLiteral("USD="), "3|" + QByteArray::number(rate) + "|");
                ASSERT_TRUE(kx2test::waitUntil(
                    [&] { return std::fabs(rateOf("USD") - rate) < 1e-9; }, 5000))
                    << "the program's dollar stays at " << rateOf("USD");
                const double group = hkd + usd * rate;
                const auto byHand = [&](const Shown& v) { return v.total ? group + yen : group; };
                // A view not drawn yet (no number) does not agree.
                const auto agree = [&] {
                    for (const Shown& v : views)
                        if (!(std::fabs(v.start() - byHand(v)) < 0.005))
                            return false;
                    return true;
                };
                kx2test::waitUntil(agree, 5000);
                for (const Shown& v : views)
                    EXPECT_NEAR(v.start(), byHand(v), 0.005)
                        << v.view.toStdString() << " of " << account.toStdString();
            }
            // The next account's moves go elsewhere again.
            for (double& rate : moves)
                rate += 0.02;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, OneRateDay, ::testing::Values("", "i", "ae"), [](const auto& info) {
    const std::string mode = info.param;
    return mode.empty()  ? std::string("Desk")
           : mode == "i" ? std::string("iMode")
                         : std::string("AEMode");
});

}  // namespace
