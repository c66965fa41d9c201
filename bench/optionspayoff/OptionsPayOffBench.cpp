// BM_PayOffTableAndChart: eight legs of an HHI month (four calls, four puts, bought and sold)
// over 10,001 prices, the view's Calculate: every table row and the chart line through every
// row and strike. BM_Floor_LegPayOffLoop: the same legs' LegPayOff summed at the same prices
// into a std::vector, in the same run. Goal: the view within 3 times the floor.
//
// BM_ReplaceChartLine: the view's chart line of 10,001 points replaced by another of as many.
// BM_Floor_BuildLineSeries: a QLineSeries in no chart built from the same points alone. Goal:
// within 2 times the floor.

#include "../BenchMain.h"
#include "../BenchWidgets.h"
#include "Kx2OptionsPayOff.h"
#include "MdsSimulator.h"
#include "OptionsPayOffCalc.h"
#include "UserConfigMgr.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

// 6,000 to 7,000 by 0.1 is 10,000 steps, hence 10,001 points with both ends counted. The desk
// checks its sampled prices against this, and linePoints builds lists of the same length.
constexpr int kPoints = 10001;

// Tests the condition first, so one that already holds returns at once; otherwise gives up with
// false after more than 5,000 ms. done is called again on every round and must bear that.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        // The conditions waited for change as events are handled on this thread, so the loop has
        // to run them itself. The 5 ms caps one batch, which keeps the time limit checked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// 6700 gives HHI6700L6 for the call and HHI6700X6 for the put. The instruments file, the series
// lookup and the typed cells all take their names from here, so they match.
QString legSymbol(int strike, bool call) {
    return QStringLiteral("HHI%1%2").arg(strike).arg(call ? QStringLiteral("L6") : QStringLiteral("X6"));
}

// Members are destroyed in reverse order: the view goes before the manager, the manager before the
// client whose raw pointer it was given, and the directory last.
struct PayOffDesk {
    QTemporaryDir dir;
    std::unique_ptr<testpeer::MdsSimulator> mds;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    std::unique_ptr<TKx2OptionsPayOff> view;
    // Runs parallel to the view's FLegs: terms[l] belongs to FLegs[l], and the floor indexes both
    // with one counter.
    QList<PayOff::SeriesTerms> terms;
    QList<double> prices;

    // Each step needs the one before it, and a failed check ends the process through qFatal, so no
    // benchmark measures a half-filled desk.
    PayOffDesk() {
        kx2bench::UseProfileIn(dir.path());
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        // Four strikes 40 apart, a call and a put each.
        QByteArray text = "group HKFE HHI\n";
        QByteArray options = "group HHI*";
        for (int strike = 6700; strike <= 6820; strike += 40)
            for (bool call : {true, false}) {
                const QByteArray sym = legSymbol(strike, call).toLatin1();
                options += ' ' + sym;
                // Id and value pairs follow the symbol. For the 6700 call, 3 carries 100, 27
                // carries 6700 and 28 carries 1; its put has 80, 6700 and 2. The date has slashes
                // here but is looked up with dashes in the month box.
                text += "image " + sym + " 0|" + sym + "|3|" + QByteArray::number(call ? 100 : 80) +
                        "|20|HKFE|22|3|23|HKD|27|" + QByteArray::number(strike) + "|28|" +
                        (call ? "1" : "2") + "|29|2026/12/28|141|HHI|504|50|\n";
            }
        text += options + "\n";
        QFile f(dir.filePath("instruments.txt"));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("no instruments file");
        f.write(text);
        // Closing flushes the buffered text before the simulator is given the file by name.
        f.close();
        mds = std::make_unique<testpeer::MdsSimulator>(dir.filePath("instruments.txt"));
        mds->setUpdateInterval(0);
        if (!mds->listen())
            qFatal("the market-data simulator does not listen");
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds->port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        if (!waitFor([this] { return client->GetIsConnected(); }))
            qFatal("no feed");
        view.reset(static_cast<TKx2OptionsPayOff*>(TKx2OptionsPayOff().Clone()));
        // Exchange, symbol and month are chosen in turn. findText gives -1 until an entry has
        // arrived, so each later box is waited on before its index is set.
        view->cmbExch->clear();
        view->cmbExch->addItem(QStringLiteral("HKFE"));
        view->cmbExch->setCurrentIndex(0);
        if (!waitFor([this] { return view->cmbSymbol->findText("HHI") >= 0; }))
            qFatal("no HHI");
        view->cmbSymbol->setCurrentIndex(view->cmbSymbol->findText("HHI"));
        if (!waitFor([this] { return view->cmbMonth->findText("2026-12-28") >= 0; }))
            qFatal("no month");
        view->cmbMonth->setCurrentIndex(view->cmbMonth->findText("2026-12-28"));
        auto known = [this](const QString& symbol) {
            TsubItem* item = mgr->SymbolOfStatic(symbol, true);
            return item && item->state != 0;
        };
        if (!waitFor([&] {
                bool all = true;
                for (int strike = 6700; strike <= 6820; strike += 40)
                    for (bool call : {true, false})
                        all = known(legSymbol(strike, call)) && all;
                return all;
            }))
            qFatal("the legs' series did not arrive");
        // Typed as a trader types them: symbol, side, premium, quantity.
        int row = 1;
        for (int strike = 6700; strike <= 6820; strike += 40)
            for (bool call : {true, false}) {
                view->ApplyCellText(0, row, legSymbol(strike, call));
                // Calls fall on odd rows and puts on even ones, so the four calls are bought at
                // 100 and the four puts sold at 80.
                view->ApplyCellText(1, row, (row % 2) ? QStringLiteral("B") : QStringLiteral("S"));
                view->ApplyCellText(5, row, call ? QStringLiteral("100") : QStringLiteral("80"));
                view->ApplyCellText(6, row, QStringLiteral("2"));
                ++row;
            }
        view->RebuildLegs();
        if (view->FLegs.size() != 8)
            qFatal("%d legs", int(view->FLegs.size()));
        // 10,001 prices: 6,000 to 7,000 by 0.1.
        view->FDown = 6000;
        view->FUp = 7000;
        view->FInterval = 0.1;
        for (const TCalcData& leg : view->FLegs)
            terms << PayOff::termsOf(mgr->SymbolOfStatic(leg.LegSymbol, true));
        prices = PayOff::SamplePoints(view->FDown, view->FUp, view->FInterval).prices;
        // 0.1 has no exact binary form, so the count is checked here instead of being taken for
        // granted.
        if (prices.size() != kPoints)
            qFatal("%d prices", int(prices.size()));
    }
};

void BM_PayOffTableAndChart(benchmark::State& state) {
    PayOffDesk& desk = kx2bench::WidgetFixture<PayOffDesk>();
    for (auto _ : state)
        desk.view->CalculatePayOff();
    state.counters["rows"] = desk.view->FResultGrid->RowCount() - 1;
    state.counters["points"] = desk.view->FPayOffSeries->count();
}
BENCHMARK(BM_PayOffTableAndChart)->Unit(benchmark::kMillisecond);

// One iteration makes 10,001 times 8, or 80,008, LegPayOff calls. The vector is created inside the
// loop, so its single allocation is timed too.
void BM_Floor_LegPayOffLoop(benchmark::State& state) {
    PayOffDesk& desk = kx2bench::WidgetFixture<PayOffDesk>();
    for (auto _ : state) {
        std::vector<double> totals;
        totals.reserve(desk.prices.size());
        for (const double x : desk.prices) {
            double total = 0;
            for (int l = 0; l < desk.view->FLegs.size(); ++l)
                total += PayOff::LegPayOff(desk.view->FLegs[l], desk.terms[l], x);
            totals.push_back(total);
        }
        benchmark::DoNotOptimize(totals.data());
    }
}
BENCHMARK(BM_Floor_LegPayOffLoop)->Unit(benchmark::kMillisecond);

// x is multiplied out from i, so rounding does not build up along the line. y is a sawtooth: with
// shift 0 it climbs from -200 to 199 and drops back at i = 400.
QList<QPointF> linePoints(double shift) {
    QList<QPointF> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points.append({6000 + i * 0.1, shift + (i % 400) - 200.0});
    return points;
}

void BM_ReplaceChartLine(benchmark::State& state) {
    PayOffDesk& desk = kx2bench::WidgetFixture<PayOffDesk>();
    const QList<QPointF> a = linePoints(0), b = linePoints(50);
    bool flip = false;
    for (auto _ : state) {
        // Both lists are built before timing starts. They differ by 50 in every y, so alternating
        // them gives the series new values each time.
        desk.view->FPayOffSeries->replace(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_ReplaceChartLine)->Unit(benchmark::kMillisecond);

void BM_Floor_BuildLineSeries(benchmark::State& state) {
    kx2bench::WidgetFixture<PayOffDesk>();
    const QList<QPointF> a = linePoints(0);
    for (auto _ : state) {
        // Point by point: a replace of a series in no chart would only share the list.
        QLineSeries series;
        series.append(a);
        benchmark::DoNotOptimize(series.count());
    }
}
BENCHMARK(BM_Floor_BuildLineSeries)->Unit(benchmark::kMillisecond);

}  // namespace

// The BENCHMARK lines register their functions during static initialisation, before main runs.
int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
