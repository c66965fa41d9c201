// The tree grid as the order books use it: 10,000 nodes, 15 columns, a check-box column
// and a button column with a state image, in a 1280 x 1024 window, offscreen. Repainting
// the visible part and a page scroll must each fit one 60 Hz frame (16.7 ms). The floor
// is filling the same viewport with the grid's background.

#include "FlyNodes.h"
#include "../BenchWidgets.h"
#include "PlugColumn.h"
#include "rtTreeGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

struct BenchGrid {
    BenchGrid() {
        grid.resize(1280, 1024);
        grid.SetColCount(15);
        for (int c = 0; c < 15; ++c) {
            grid.Column(c).Caption = QStringLiteral("Column %1").arg(c);
            grid.Column(c).Width = 84;
        }
        auto check = SetPlugColumn(&grid, 1, tetCheckBox);
        check->Sections()->Getsection(0)->SetCustomDrawOn(true);
        auto button = SetPlugColumn(&grid, 2, tetButton);
        button->ButtonCaption = QStringLiteral("Cancel");
        button->Sections()->Getsection(0)->SetCustomDrawOn(true);
        button->Sections()->Getsection(0)->SetBtnImageType(oiCancel);
        for (int i = 0; i < 10000; ++i) {
            TFlyNodes* node = root.AddNode(QStringLiteral("%1").arg(100000 + i));
            QStringList cells;
            cells << (i % 2 ? QStringLiteral("1") : QStringLiteral("0")) << QString();
            for (int c = 3; c < 15; ++c)
                cells << QStringLiteral("%1.%2").arg(i * 7 % 1000).arg(c);
            node->SetCells(cells);
        }
        grid.SetRootNode(&root);
        grid.show();
        image = QImage(grid.viewport()->size(), QImage::Format_RGB32);
    }
    void paint() {
        QPainter painter(&image);
        grid.paintArea(painter, image.rect());
    }
    TFlyNodes root;
    rt::TTreeGrid grid;
    QImage image;
};

BenchGrid& benchGrid() {
    return kx2bench::WidgetFixture<BenchGrid>();
}

void BM_Floor_FillViewport(benchmark::State& state) {
    BenchGrid& g = benchGrid();
    for (auto _ : state) {
        QPainter painter(&g.image);
        painter.fillRect(g.image.rect(), Qt::white);
        benchmark::DoNotOptimize(g.image.constBits());
    }
}
BENCHMARK(BM_Floor_FillViewport)->Unit(benchmark::kMillisecond);

void BM_RepaintVisible(benchmark::State& state) {
    BenchGrid& g = benchGrid();
    g.grid.SetTopRow(0);
    for (auto _ : state) {
        g.paint();
        benchmark::DoNotOptimize(g.image.constBits());
    }
}
BENCHMARK(BM_RepaintVisible)->Unit(benchmark::kMillisecond);

void BM_PageScroll(benchmark::State& state) {
    BenchGrid& g = benchGrid();
    int top = 0;
    const int page = g.grid.VisibleRowCount();
    for (auto _ : state) {
        top = (top + page) % (10000 - page);
        g.grid.SetTopRow(top);
        g.paint();
        benchmark::DoNotOptimize(g.image.constBits());
    }
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
