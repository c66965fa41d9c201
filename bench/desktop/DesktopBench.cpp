// The shared grid view sorting 10,000 rows by a K/M/B amount column, against the floor of
// reading the same texts with the grid's amount reader and sorting them stably; and one
// cursor move of a guided drag (target, guides, highlight) on an offscreen docking desktop,
// which must fit one 60 Hz frame (16.7 ms).

#include "DockDrag.h"
#include "../BenchWidgets.h"
#include "DockManipulator.h"
#include "FlyNodes.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2BaseMain.h"
#include "UserConfigMgr.h"
#include "rtJoystick.h"

#include <QApplication>
#include <QDockWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

QStringList amounts(int count) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(1, 999999);
    const char* suffixes[] = {"", "K", "M", "B"};
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        const int v = value(random);
        texts << QString("%1.%2%3").arg(v / 1000).arg(v % 1000).arg(suffixes[v % 4]);
    }
    return texts;
}

// The floor does the sort's own work on plain memory: each text read by the grid's own
// amount reader into a contiguous array beside its row, then a stable sort of that array
// (equal amounts keep their order, as the grid's rows do).
void BM_Floor_ParseAndStableSort(benchmark::State& state) {
    const QStringList texts = amounts(10000);
    struct Amount {
        bool filled;
        double number;
        int row;
    };
    std::vector<Amount> values(size_t(texts.size()));
    for (auto _ : state) {
        for (int i = 0; i < texts.size(); ++i) {
            const QString& text = texts.at(i);
            values[size_t(i)] = {!text.isEmpty(), TFlyGridComparer::GetDoubleValue(text), i};
        }
        std::stable_sort(values.begin(), values.end(), [](const Amount& x, const Amount& y) {
            if (x.filled != y.filled)
                return !x.filled;
            return x.filled && x.number < y.number;
        });
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_Floor_ParseAndStableSort)->Unit(benchmark::kMillisecond);

// Each run sorts the rows from the order they were added in, as a user's first click on the
// column does; the rows are made again outside the timing, and the grid has laid out its rows
// once, as a grid on screen has before anyone clicks its title.
void BM_GridViewNumericSort(benchmark::State& state) {
    TcolList cols;
    cols.AddColumn(1, "Amount", rt::alRight, 80, -1, csNormal);
    const QStringList texts = amounts(10000);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<TKx2BaseFlyGridView>();
        view->SetColList(&cols, &cols);
        for (const QString& text : texts)
            view->Nodes()->AddNode(text);
        view->SortAttr = 1;
        view->SortNumberic = true;
        view->SortAsc = true;
        view->DataGrid->NodesChanged();  // the rows added are laid out, as on screen
        view->DataGrid->RowCount();
        state.ResumeTiming();
        view->SortGrid();
        state.PauseTiming();
        rows = view->DataGrid->RowCount() - view->DataGrid->FixedRows();
        view.reset();
        state.ResumeTiming();
    }
    // The grid's rows after the sort: a sort that showed no rows cannot pass for a fast one.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_GridViewNumericSort)->Unit(benchmark::kMillisecond);

class TBenchMain : public TKx2BaseMain {
public:
    using TKx2BaseMain::TKx2BaseMain;
};

void BM_GuidedDragMove(benchmark::State& state) {
    QTemporaryDir dir;
    TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "DockMode", QString("Y"));
    TKx2BaseMain::JoystickFactory = nullptr;
    {
        TBenchMain main;
        main.setGeometry(0, 0, 1280, 1000);
        main.show();
        // A desktop in use: windows docked left and in the centre, one of them tabbed.
        QList<TFormChild*> hosts;
        for (int i = 0; i < 4; ++i) {
            auto* host = new TFormChild(nullptr, new TFrameKx2Base);
            host->ShowDefault();
            hosts << host;
        }
        hosts[0]->InternalShow(0, false);
        hosts[1]->InternalShow(4, false);
        hosts[2]->InternalShow(4, true);
        QApplication::processEvents();
        TFormChild* dragged = hosts[3];
        TDockDrag* drag = main.DockDrag();
        drag->BeginDrag(dragged, QPoint(600, 400), QPoint(5, 5));
        const QPoint points[] = {QPoint(640, 500), QPoint(60, 500), QPoint(640, 30),
                                 QPoint(1200, 500)};
        int i = 0;
        for (auto _ : state) {
            drag->MoveDrag(points[i++ % 4], Qt::NoModifier);
            QApplication::processEvents();  // the guides repaint
        }
        drag->EndDrag(QPoint(-100, -100), Qt::NoModifier);
        qDeleteAll(hosts);
    }
    TUserConfigMgr::SetInstance(nullptr);
}
BENCHMARK(BM_GuidedDragMove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
