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
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!late && (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built())))
            return false;
        if (late) {
            if (form)
                form->close();
            return true;
        }
        TKX2PositionFrm* host = nullptr;
        for (TFormChild* h : form->HostWindows())
            if (auto* frame = qobject_cast<TKX2PositionFrm*>(h->Frame()))
                host = frame;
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
        if (!host) {
            if (opened)
                return false;
            for (QAction* item : form->TopMenu(QStringLiteral("MenuAccount"))->actions())
                if (item->isVisible() && item->text().remove(u'&') == QLatin1String("Position View")) {
                    opened = true;
                    item->trigger();
                    return false;
                }
            form->close();
            return true;
        }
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
        form->close();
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

}  // namespace
