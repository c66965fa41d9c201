// The Account menu's "Position View" on a demo day in each mode: the position view host opens
// from the menu, shows the demo account's securities positions on its stock page, and a
// futures account on the monitor's page.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2ModelSet.h"
#include "Position/Kx2PositionFrm.h"
#include "Position/Kx2PositionMon.h"
#include "Position/Kx2PositionViewEx.h"
#include "PortfolioList.h"
#include "WaitUntil.h"

#include "rtStringGrid.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

// One tick of the wait for the desk and its position view host: once the desk is up, the
// host is opened from the Account menu. Gives the host when there is one; otherwise
// `finished` says whether the wait is over (the desk took too long, or offers no
// "Position View"), the desk then closed.
TKX2PositionFrm* positionHost(qint64 started, bool& opened, bool& finished) {
    finished = false;
    TFormMain* form = kx2startup::visibleMainForm();
    const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
    if (!late && (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built())))
        return nullptr;
    if (late) {
        if (form)
            form->close();
        finished = true;
        return nullptr;
    }
    for (TFormChild* h : form->HostWindows())
        if (auto* frame = qobject_cast<TKX2PositionFrm*>(h->Frame()))
            return frame;
    if (opened)
        return nullptr;
    for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
        if (item->isVisible() && item->text().remove(u'&') == QLatin1String("Position View")) {
            opened = true;
            item->trigger();
            return nullptr;
        }
    form->close();
    finished = true;
    return nullptr;
}

class DeskPositionViewTest : public kx2startup::DemoStartUpTest,
                             public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(DeskPositionViewTest, TheAccountMenuOpensTheHostOnTheAccountsPositions) {
    const auto [mode, account] = GetParam();
    prepare(mode);
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QStringList symbols;
    QString caption;
    bool opened = false;
    QString state;
    kx2startup::every(20, [&] {
        bool finished = false;
        TKX2PositionFrm* host = positionHost(started, opened, finished);
        TPortfolioClass* portfolio = TPortfolioList::GetInstance() ? TPortfolioList::GetInstance()->GetPortfolio(QLatin1String(account)) : nullptr;
        state = host ? QStringLiteral("host %1 page %2 rows %3 portfolio %4 visible %5 draws %6 edit %7")
                           .arg(host->Account())
                           .arg(host->ActivePage())
                           .arg(host->StockView->ShownPositions().size())
                           .arg(portfolio ? portfolio->Positions.Count() : -1)
                           .arg(host->StockView->isVisible())
                           .arg(host->StockView->DrawCount())
                           .arg(host->StockView->Account())
                     : QStringLiteral("no host");
        if (!host)
            return finished;
        if (host->Account() != QLatin1String(account)) {
            TGlobalSelection::GetInstance().setValue(10, QLatin1String(account));
            return false;
        }
        if (host->StockView->ShownPositions().isEmpty())
            return false;
        for (TPositionDataClass* p : host->StockView->ShownPositions())
            symbols << p->Symbol;
        caption = host->GetCaption();
        *done = true;
        kx2startup::visibleMainForm()->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(symbols.contains(QStringLiteral("00005"))) << state.toStdString();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Position View - ") + QLatin1String(account))) << caption.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, DeskPositionViewTest,
                         // The desk's accounts come from its database tables, which the test's
                         // demo day does not load.
                         ::testing::Values(std::make_pair("i", "DEMO"), std::make_pair("ae", "A1")),
                         [](const auto& info) {
                             return std::string(info.param.first);
                         });

// The executive's demo: with the accounts split by type, the futures account F1 belongs to the
// monitor's page, which the demo user is not given, so the stock page shows none of F1's
// positions; A1 shows on the stock page, where 02888 stands beside its RMB counter 82888.
class AEPositionViewTest : public kx2startup::DemoStartUpTest {};

TEST_F(AEPositionViewTest, TheDemoSplitsOffFuturesAccountsAndPairsA1sCounters) {
    prepare("ae");
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    bool opened = false;
    int futuresPage = -1, stockPage = -1;
    QStringList futures, stocks;
    QString state;
    kx2startup::every(20, [&] {
        bool finished = false;
        TKX2PositionFrm* host = positionHost(started, opened, finished);
        if (!host)
            return finished;
        state = QStringLiteral("host %1 page %2").arg(host->Account()).arg(host->ActivePage());
        if (futuresPage < 0) {
            if (host->Account() != QLatin1String("F1")) {
                TGlobalSelection::GetInstance().setValue(10, QStringLiteral("F1"));
                return false;
            }
            // Once F1's futures have arrived its page shows them or not.
            TPortfolioClass* portfolio = TPortfolioList::GetInstance() ? TPortfolioList::GetInstance()->GetPortfolio(QStringLiteral("F1")) : nullptr;
            if (!portfolio || portfolio->Positions.Count() == 0)
                return false;
            host->SetAccount(QStringLiteral("F1"));
            futuresPage = host->ActivePage();
            for (TPositionDataClass* p : host->StockView->ShownPositions())
                futures << p->Symbol;
            return false;
        }
        if (host->Account() != QLatin1String("A1")) {
            TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
            return false;
        }
        QStringList shown;
        for (TPositionDataClass* p : host->StockView->ShownPositions())
            shown << p->Symbol;
        if (!shown.contains(QStringLiteral("02888")) || !shown.contains(QStringLiteral("82888")))
            return false;
        stockPage = host->ActivePage();
        stocks = shown;
        *done = true;
        kx2startup::visibleMainForm()->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(futuresPage, 0) << state.toStdString();
    EXPECT_TRUE(futures.isEmpty()) << futures.join(u',').toStdString();
    EXPECT_EQ(stockPage, 0) << state.toStdString();
    const qsizetype counter = stocks.indexOf(QStringLiteral("02888"));
    ASSERT_GE(counter, 0) << stocks.join(u',').toStdString();
    EXPECT_EQ(stocks.value(counter + 1), QStringLiteral("82888")) << stocks.join(u',').toStdString();
}

}  // namespace
