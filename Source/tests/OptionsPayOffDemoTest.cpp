// The options pay-off view in the running program of each mode against the demo day's
// servers: the Account menu offers it; opened as Account Info opens it (account and symbol),
// it selects HKFE, HHI and the symbol's month and loads the account's HHI legs of that month;
// "Calc" gives the profit worked by hand in demo/README.md, and "Submit" sends only the typed
// leg, which fills.

#include "AcctEdit.h"
#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "Kx2OptionsPayOff.h"
#include "Kx2StartUp.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>

namespace {

class OptionsPayOffDemoTest : public kx2startup::DemoStartUpTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(OptionsPayOffDemoTest, LoadsTheStrategyCalculatesItAndSubmitsATypedLeg) {
    prepare(GetParam());
    const bool internet = QByteArray(GetParam()) == "i";
    const bool desk = *GetParam() == 0;
    // The desk reads its accounts' start-of-day positions from its database.
    if (desk)
        ASSERT_TRUE(addDeskDatabase());
    // The internet client holds its strategy in January, the others in December.
    const QString account = internet ? QStringLiteral("DEMO") : QStringLiteral("A1");
    const QString future = internet ? QStringLiteral("HHIF7") : QStringLiteral("HHIZ6");
    const QString month = internet ? QStringLiteral("2027-01-28") : QStringLiteral("2026-12-28");
    const QString typed = internet ? QStringLiteral("HHI6900A7") : QStringLiteral("HHI6900L6");
    kx2test::LogCapture log;
    QStringList asked;
    kx2test::DialogAnswerer dialogs([&asked](const rt::DialogRequest& request) {
        asked << request.text;
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    QString failure = QStringLiteral("the program never came up");
    QStringList legs, results;
    bool inMenu = false;
    TzubOrder* placed = nullptr;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        orderITS* its = orderITS::GetInstance();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        const bool session = desk || (its && its->Verified && its->DataReady);
        if (!late && !(form && form->DesktopLoaded() && form->ModelSet() && form->ModelSet()->Built() &&
                       service && service->Connected && service->OrderList && session))
            return false;
        if (late) {
            *done = true;
            if (form)
                form->close();
            return true;
        }
        failure.clear();
        if (QMenu* menu = form->TopMenu(QStringLiteral("MenuAccount")))
            for (QAction* a : menu->actions())
                inMenu = inMenu || a->text().remove(u'&') == QLatin1String("Options Pay-Off");
        // Account Info works on the selected account; its "Options PayOff" item (and the
        // position views') opens the view with that account and the row's symbol.
        if (!internet)
            TGlobalSelection::GetInstance().setValue(10, account);
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(
            form, QStringLiteral("Options PayOff"), QStringLiteral("Account=%1,Symbol=%2").arg(account, future));
        TKx2OptionsPayOff* view = nullptr;
        kx2test::waitUntil([&] {
            for (TFormChild* host : form->HostWindows())
                if (auto* v = qobject_cast<TKx2OptionsPayOff*>(host->Frame()))
                    view = v;
            return view != nullptr;
        });
        if (!view) {
            failure = QStringLiteral("Options PayOff opened no view");
            *done = true;
            form->close();
            return true;
        }
        // The view loads as soon as its month is chosen; the positions may still be arriving
        // then, and "Load" is what the trader presses again.
        if (!kx2test::waitUntil(
                [&] {
                    if (view->FPositionRows != 4 && !view->FMonth.isEmpty())
                        view->btnLoad->click();
                    return view->FPositionRows == 4;
                },
                20000))
            failure = QStringLiteral("exchange '%1', symbol '%2', month '%3', account '%4', %5 legs loaded")
                          .arg(view->FExchange, view->FSymbol, view->FMonth, view->FAccountEdit->text())
                          .arg(view->FPositionRows);
        if (view->FPositionRows != 4) {
            TPortfolioList* portfolios = TPortfolioList::GetInstance();
            TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(account) : nullptr;
            failure += QStringLiteral(" parked %1, current '%2', positions:").arg(portfolios ? portfolios->ParkedCount() : -1).arg(portfolios ? portfolios->CurrentAccount : QString());
            for (int i = 0; portfolio && i < portfolio->Positions.Count(); ++i)
                if (TPositionDataClass* p = portfolio->Positions.GetPositionAt(i))
                    failure += u' ' + p->Symbol + u'=' + QString::number(p->GetNetQty());
        }
        if (view->FMonth != month)
            failure += QStringLiteral(" month ") + view->FMonth;
        for (int r = 1; r <= view->FPositionRows; ++r)
            legs << QStringLiteral("%1 %2 %3@%4")
                        .arg(view->FLegGrid->Cells(0, r), view->FLegGrid->Cells(1, r), view->FLegGrid->Cells(6, r),
                             view->FLegGrid->Cells(5, r));
        view->eDown->setText(QStringLiteral("6,700"));
        view->eUp->setText(QStringLiteral("7,000"));
        view->eInterval->setText(QStringLiteral("20"));
        view->BtnCalc->click();
        for (int r = 1; r < view->FResultGrid->RowCount(); ++r)
            if (QStringList{"6,700", "6,840", "7,000"}.contains(view->FResultGrid->Cells(0, r)))
                results << view->FResultGrid->Cells(0, r) + '=' + view->FResultGrid->Cells(1, r);
        kx2startup::renderIfAsked(view, QStringLiteral("options-payoff-") + GetParam());

        // A typed leg bought at the chain's ask.
        const int row = view->FPositionRows + 1;
        TsubItem* item = TsubMgr::last() ? TsubMgr::last()->SymbolOfStatic(typed, true) : nullptr;
        kx2test::waitUntil([&] { return item && !item->getValue(2).isEmpty(); }, 5000);
        view->ApplyCellText(0, row, typed);
        view->ApplyCellText(5, row, item ? item->getValue(2) : QString());
        TZUBOrderBaseList* list = service->OrderList;
        const QSet<QString> before = kx2startup::orderNumbers(list);
        view->BtnAddOrder->click();
        placed = kx2startup::newFilledOrder(list, before, typed, 1, account, 15000);
        if (!placed)
            failure += QStringLiteral(" the typed leg never filled: ") + log.texts().filter("add|").join(u'\n') +
                       QStringLiteral("\nasked: ") + asked.join(QLatin1String(" / ")) +
                       QStringLiteral("\nleg: ") + view->FLegGrid->Cells(0, row) + u' ' + view->FLegGrid->Cells(5, row);
        *done = true;
        form->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(inMenu);
    // The legs: 5 bought 6820 calls at 120, 5 sold 6860 calls at 90, 5 bought 6820 puts at 110
    // and one bought future at 6,800; worked by hand at three prices.
    const QString c = internet ? "A7" : "L6", p = internet ? "M7" : "X6";
    EXPECT_EQ(legs.size(), 4);
    for (const QString& leg : {"HHI6820" + c + " B 5@120", "HHI6860" + c + " S 5@90", "HHI6820" + p + " B 5@110",
                               future + " B 1@6,800"})
        EXPECT_TRUE(legs.contains(leg)) << leg.toStdString() << " in " << legs.join(" / ").toStdString();
    EXPECT_EQ(results.join(u' ').toStdString(), "6,700=-10,000 6,840=-28,000 7,000=-15,000");
    // Only the typed leg went out.
    const QStringList adds = log.texts().filter(QStringLiteral("add|"));
    int legAdds = 0;
    for (const QString& line : adds)
        legAdds += line.contains(QLatin1String("|HHI")) ? 1 : 0;
    EXPECT_EQ(legAdds, 1) << adds.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, OptionsPayOffDemoTest, ::testing::Values("", "ae", "i"), [](const auto& info) {
    const std::string m = info.param;
    return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
});

}  // namespace
