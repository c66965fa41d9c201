// A full plot of 2,000 daily bars (candles with three moving averages, volume, RSI, MACD and
// DMI panels) on a 1600 x 900 image, next to the floor of drawing the same candles as filled
// rectangles and the same curves as polylines with QPainter on the same image; and a
// crosshair move over that chart (every panel's read-out from the drawn points), next to one
// copy of the buffer image.
#include "BenchWidgets.h"
#include "ChartControl.h"
#include "ChartLoader.h"
#include "MultiChart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <random>

namespace {

constexpr int kBars = 2000;
const QString kKey = QStringLiteral("00005-DAILY");
const rt::TDateTime kFirst = 40000;

void fill(TStockChart& chart) {
    std::mt19937 rng(7);
    std::normal_distribution<double> n(0, 0.01);
    double p = 50;
    for (int i = 0; i < kBars; ++i) {
        const double o = p;
        p *= std::exp(n(rng));
        const double c = std::round(p * 100) / 100;
        chart.AddData(kKey, kFirst + i, std::max(o, c) + 0.1, std::min(o, c) - 0.1, o, c,
                      1000 + (i * 37) % 500, -1);
    }
}

void configure(TChartLoader& l) {
    l.Symbol = QStringLiteral("00005");
    l.ChartType = ctDaily;
    l.DateFrom = kFirst;
    l.DateTo = kFirst + kBars;
    l.Plotter.functionPanels = {{"TRelativeStrengthFunction", "14"},
                                {"TMACDFunction", "12,26,9"},
                                {"TDirectionalMovementIndexFunction", "14"}};
}

struct Plot {
    TChartLoader loader;
    QImage image{1600, 900, QImage::Format_RGB32};
    Plot() {
        fill(loader.Chart);
        configure(loader);
        loader.Plot(image, false);
    }
};

void BM_ChartFullPlot(benchmark::State& state) {
    Plot& p = kx2bench::WidgetFixture<Plot>();
    for (auto _ : state) {
        p.loader.Plot(p.image, false);
        benchmark::DoNotOptimize(p.image.constBits());
    }
}

// The same shapes drawn directly: a rectangle and a wick per candle and per volume bar, one
// polyline per curve of the same plot (values taken from it beforehand).
void BM_ChartPlainPainter(benchmark::State& state) {
    Plot& p = kx2bench::WidgetFixture<Plot>();
    const TMultiChart& chart = p.loader.Plotter;
    const TMultiChartPanel& main = chart.Panels()[0];
    const TMultiChartPanel& volume = chart.Panels()[1];
    TStockData* data = p.loader.MainData();
    std::vector<QPolygonF> curves;
    for (int panel = 0; panel < 3; ++panel)
        for (int curve = 0; curve < 3; ++curve) {
            QPolygonF line;
            for (int i = 0; i < kBars; ++i) {
                const double v = chart.CurveValue(panel, curve, i);
                if (!std::isnan(v))
                    line << QPointF(chart.XOfIndex(i),
                                    chart.Panels()[size_t(2 + panel)].GetYByValue(nullptr, v));
            }
            if (!line.isEmpty())
                curves.push_back(line);
        }
    for (int k = 0; k < 3; ++k) {  // the averages' curves are as long as the closes
        QPolygonF line;
        for (int i = 0; i < kBars; ++i)
            line << QPointF(chart.XOfIndex(i), main.GetYByValue(nullptr, data->record(i)->close));
        curves.push_back(line);
    }
    for (auto _ : state) {
        QPainter painter(&p.image);
        painter.fillRect(p.image.rect(), Qt::black);
        for (int i = 0; i < kBars; ++i) {
            const TStockDataRecord* r = data->record(i);
            const int x = chart.XOfIndex(i);
            painter.setPen(Qt::green);
            painter.drawLine(x, main.GetYByValue(nullptr, r->high), x,
                             main.GetYByValue(nullptr, r->low));
            const int top = main.GetYByValue(nullptr, std::max(r->open, r->close));
            painter.fillRect(
                x, top, 1,
                std::max(1, main.GetYByValue(nullptr, std::min(r->open, r->close)) - top),
                Qt::green);
            const int y = volume.GetYByValue(nullptr, double(r->volume));
            painter.fillRect(x, y, 1, volume.plot.bottom() - y, Qt::green);
        }
        for (const QPolygonF& line : curves)
            painter.drawPolyline(line);
        painter.end();
        benchmark::DoNotOptimize(p.image.constBits());
    }
}

struct Cross {
    TChartControl control;
    Cross() {
        control.resize(1600, 900);
        fill(control.Loader()->Chart);
        configure(*control.Loader());
        control.show();
        control.Plot(false);
        control.SetInteractionMode(imCross);
    }
};

void BM_ChartCrosshairMove(benchmark::State& state) {
    Cross& c = kx2bench::WidgetFixture<Cross>();
    int x = 200;
    for (auto _ : state) {
        x = x >= 1400 ? 200 : x + 7;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 300), QPointF(x, 300), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&c.control, &move);
        benchmark::DoNotOptimize(c.control.Screen().constBits());
    }
}

void BM_BufferCopy(benchmark::State& state) {
    Cross& c = kx2bench::WidgetFixture<Cross>();
    for (auto _ : state) {
        QImage copy = c.control.Buffer().copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}

BENCHMARK(BM_ChartFullPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPlainPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartCrosshairMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
