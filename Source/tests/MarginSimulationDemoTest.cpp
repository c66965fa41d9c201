// The margin simulation on a demo day, in every mode: the account's first stock position is
// sold and a calendar spread bought on the pad, "Simulate" runs them past the margin server,
// and the position rows show the sale (its Sell and Net figures, in the simulation colour)
// and the spread's two legs, while the account figures the server simulated appear beside
// the live ones.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "GlobalSelection.h"
#include "Kx2MargniSimFrame.h"
#include "Kx2MarginSimulationInfoView.h"
#include "Kx2MarginSimulationView.h"
#include "eButton.h"
#include "MenuViewStep.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "rtStringGrid.h"

#include <QLocale>
#include <QMap>

namespace {

// One run of the test: name ends the test's name and the rendered picture's, mode goes to
// prepare(), and account is the one whose positions are simulated.
struct SimCase {
    const char* name;
    const char* mode;
    const char* account;
};

class MarginSimulationDemoTest : public kx2startup::DemoStartUpTest,
                                 public ::testing::WithParamInterface<SimCase> {};

// Gives the index of the column that has this id at the moment, or -1 when the view shows none.
// The callers ask again on each step instead of keeping the index.
int columnOf(const TKx2AccountInfoFrm* view, int id) {
    for (int c = 0; c < view->FPositionColumns.size(); ++c)
        if (view->FPositionColumns[c].id == id)
            return c;
    return -1;
}

// Reads a grid cell as a number: " 1,200 " gives 1200. An empty or unreadable cell gives 0, so a
// blank Net figure never passes for a holding.
double figure(const QString& text) {
    QString t = text.trimmed();
    t.remove(u',');
    return t.toDouble();
}

TEST_P(MarginSimulationDemoTest, ASaleAndASpreadOnThePadShowInThePositionsAndTheMargin) {
    const SimCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode || QByteArray(c.mode) == "qux") {
        ASSERT_TRUE(addDeskDatabase());
    }
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("demo"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    bool opened = false;
    // The stages are 0 to choose the account, 1 to fill the pad and press Simulate, 2 to wait for
    // the result. ticks is not reset between stages: the search for a holding and the wait for the
    // simulation draw on the same count of 500.
    int stage = 0, row = -1, ticks = 0;
    QString symbol, state;
    QMap<QString, double> legsBefore, legsAfter;
    double sellAfter = 0, netAfter = 0, liveSell = 0, liveNet = 0;
    bool rowColoured = false, marginSimulated = false;
    // Both the quantity sold and the least holding accepted, so the sale alone cannot turn the
    // position short.
    const double qty = 100;
    kx2startup::every(
        20, kx2startup::menuViewStep<TKx2MarginSimulationView>(
                QStringLiteral("MenuAccount"), QStringLiteral("Margin Simulation"), opened,
                [&](TFormMain* form, TKx2MarginSimulationView* view) {
                    TKx2MarginSimulationInfoView* info = view->AccountView;
                    rt::TStringGrid* grid = info->PositionGrid;
                    const int symbolCol = columnOf(info, 0), sellCol = columnOf(info, 4),
                              netCol = columnOf(info, 5);
                    // Written again on every step, so the failure messages after the run can tell
                    // how far the last step came.
                    state = QStringLiteral("stage %1 account %2 rows %3 columns %4/%5/%6")
                                .arg(stage)
                                .arg(info->GetAccountText())
                                .arg(grid->RowCount())
                                .arg(symbolCol)
                                .arg(sellCol)
                                .arg(netCol);
                    if (stage == 0) {
                        // The account is chosen through the shared selection, not on the view
                        // itself; stage 1 then waits until the view's own account text has
                        // followed.
                        TGlobalSelection::GetInstance().setValue(10, QString::fromLatin1(c.account));
                        stage = 1;
                        return false;
                    }
                    if (stage == 1) {
                        if (info->GetAccountText().trimmed() != QLatin1String(c.account) || symbolCol < 0 ||
                            sellCol < 0 || netCol < 0)
                            return false;
                        // The first long stock holding (a five-digit code).
                        for (int r = 1; r < grid->RowCount() && row < 0; ++r) {
                            const QString s = grid->Cells(symbolCol, r).trimmed();
                            // HSIZ4 is five characters long too: the leading digit is what keeps
                            // such futures out.
                            if (s.size() == 5 && s.at(0).isDigit() && figure(grid->Cells(netCol, r)) >= qty)
                                row = r;
                        }
                        if (row < 0)
                            return ++ticks > 500;
                        // Kept for finding the row again, and as the sign that the pad was
                        // reached: the assertion after the run fails if it is still empty.
                        symbol = grid->Cells(symbolCol, row).trimmed();
                        TKx2MargniSimFrame* pad = view->Pad;
                        pad->OrderGrid->setCells(TKx2MargniSimFrame::colSymbol, 1, symbol);
                        pad->OrderGrid->setCells(TKx2MargniSimFrame::colSide, 1, QStringLiteral("S"));
                        pad->OrderGrid->setCells(TKx2MargniSimFrame::colQty, 1, QString::number(qty));
                        pad->OrderGrid->setCells(TKx2MargniSimFrame::colPrice, 1, QStringLiteral("61"));
                        // And a calendar spread, which trades as its two legs (-1:1).
                        pad->btnAddRow->click();
                        // The second leg is written short here; in the positions the two legs
                        // stand as HSIZ4 and HSIH5.
                        pad->OrderGrid->setCells(TKx2MargniSimFrame::colSymbol, 2, QStringLiteral("HSIZ4/H5"));
                        pad->OrderGrid->setCells(TKx2MargniSimFrame::colSide, 2, QStringLiteral("B"));
                        pad->OrderGrid->setCells(TKx2MargniSimFrame::colQty, 2, QStringLiteral("2"));
                        // A spread's price is the difference between its legs, so it may be below
                        // zero.
                        pad->OrderGrid->setCells(TKx2MargniSimFrame::colPrice, 2, QStringLiteral("-26"));
                        // The legs' live net quantities are taken before Simulate is pressed. A
                        // leg that is not held gets no entry and counts as 0 later, so its
                        // expected net is simply -2 or +2.
                        if (TPortfolioClass* live = TPortfolioList::GetInstance()->GetPortfolio(QString::fromLatin1(c.account)))
                            for (const char* leg : {"HSIZ4", "HSIH5"})
                                if (TPositionDataClass* held = live->Positions.Get(QString::fromLatin1(leg)))
                                    legsBefore[QString::fromLatin1(leg)] = held->GetNetQty();
                        pad->btnSimulate->click();
                        stage = 2;
                        return false;
                    }
                    // The simulated rows, found again by symbol: the refill may move them.
                    TPortfolioClass* live = TPortfolioList::GetInstance()->GetPortfolio(QString::fromLatin1(c.account));
                    // Read on the same step as the grid rows below, so both sides of the
                    // comparison belong to one moment. Without a live position both quantities
                    // count as 0.
                    TPositionDataClass* held = live ? live->Positions.Get(symbol) : nullptr;
                    liveSell = held ? held->GetSellQty() : 0;
                    liveNet = held ? held->GetNetQty() : 0;
                    for (int r = 1; r < grid->RowCount(); ++r)
                        if (grid->Cells(symbolCol, r).trimmed() == symbol) {
                            sellAfter = figure(grid->Cells(sellCol, r));
                            netAfter = figure(grid->Cells(netCol, r));
                            rowColoured = grid->CellColor(symbolCol, r) == info->SimulationColor();
                        }
                    // Started afresh on each step, so a size of 2 means both legs are in the grid
                    // now, not that each was seen at some time.
                    legsAfter.clear();
                    for (int r = 1; r < grid->RowCount(); ++r) {
                        const QString s = grid->Cells(symbolCol, r).trimmed();
                        if (s == QLatin1String("HSIZ4") || s == QLatin1String("HSIH5"))
                            legsAfter[s] = figure(grid->Cells(netCol, r));
                    }
                    marginSimulated = false;
                    // A hint in column 1 is taken as the mark of a simulated figure; one such row
                    // is enough.
                    for (int r = 0; r < info->FMyGridView->RowCount(); ++r)
                        if (!info->FMyGridView->CellHint(1, r).isEmpty())
                            marginSimulated = true;
                    // With a live net of 500 this waits for a simulated 400, along with the
                    // colour, both legs and a simulated account figure. The Sell figure and the
                    // legs' quantities are not waited for. Once the ticks run out the step goes on
                    // with what it last read, and the expectations below tell which part is
                    // missing.
                    if (!(marginSimulated && rowColoured && netAfter == liveNet - qty && legsAfter.size() == 2) && ++ticks < 500)
                        return false;
                    // The picture has to be drawn before the form closes, while the view still
                    // stands.
                    kx2startup::renderIfAsked(view, QStringLiteral("MarginSimulation-") + QLatin1String(c.name));
                    *done = true;
                    form->close();
                    return true;
                }));
    // The steps above run inside this call and fill the locals they hold by reference; the checks
    // below read them after it returns.
    Kx2StartUp();
    ASSERT_TRUE(opened) << "no Margin Simulation in the Account menu";
    ASSERT_FALSE(symbol.isEmpty()) << state.toStdString();
    // The live holding may fill meanwhile: the simulated row is the live one with the sale.
    EXPECT_EQ(sellAfter, liveSell + qty) << symbol.toStdString() << " " << state.toStdString();
    EXPECT_EQ(netAfter, liveNet - qty) << symbol.toStdString();
    EXPECT_TRUE(rowColoured);
    // Buying two spreads sells two of the near month and buys two of the far one.
    EXPECT_EQ(legsAfter.value("HSIZ4", -999), legsBefore.value("HSIZ4") - 2);
    // The fallback of -999 makes a missing row fail. A fallback of 0 would pass for a leg held at
    // -2, whose expected net after buying two is 0.
    EXPECT_EQ(legsAfter.value("HSIH5", -999), legsBefore.value("HSIH5") + 2);
    EXPECT_TRUE(marginSimulated) << "no simulated account figure beside the live one";
}

// The desk's mode is the empty string, which cannot serve as a test name, so each case carries a
// name of its own.
INSTANTIATE_TEST_SUITE_P(Modes, MarginSimulationDemoTest,
                         ::testing::Values(SimCase{"desk", "", "A1"}, SimCase{"qux", "qux", "A1"},
                                           SimCase{"i", "i", "DEMO"}, SimCase{"ae", "ae", "A1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
