// The chart's panels and series: weights and margins, the value scales as drawn (steps and
// labels), the series' ranges, drawing rules and read-outs.
#include "MultiChart.h"
#include "StockFunction.h"
#include "StockSeries.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A series of a fixed range that draws nothing: for the scale and layout of a panel.
class TRangeSeries : public TMultiChartSeries {
public:
    TRangeSeries(double top, double bottom, std::vector<double> ownTicks = {})
        : m_top(top), m_bottom(bottom), m_ticks(std::move(ownTicks)) {}
    double GetTopValue() override { return m_top; }
    double GetLeftValue() override { return 0; }
    double GetBottomValue() override { return m_bottom; }
    double GetRightValue() override { return 10; }
    bool GetIsTickOverride() const override { return !m_ticks.empty(); }
    int GetTickCount() const override { return int(m_ticks.size()); }
    double GetTicks(int i) const override { return m_ticks[size_t(i)]; }
    void Draw(QPainter&) override {}

private:
    double m_top, m_bottom;
    std::vector<double> m_ticks;
};

void add(TMultiChart& chart, const QString& panel, std::unique_ptr<TMultiChartSeries> s,
         TScaleMode mode = smLeftMajor) {
    s->ScaleMode = mode;
    std::unique_ptr<TMultiChartSeries> owned = std::move(s);
    ASSERT_TRUE(chart.AddSeries(panel, owned));
}

// n daily records from day 45000: close 50 + i, high +1, low -1, open below the close on
// even records; volume 100 × i (0 for the first).
TStockData store(int n) {
    TStockData d;
    for (int i = 0; i < n; ++i) {
        const double c = 50 + i;
        d.Add(45000 + i, c + 1, c - 1, i % 2 ? c + 0.5 : c - 0.5, c, 100 * i);
    }
    return d;
}

// A panel of its own for one stock series over the whole store, drawn on a black image.
struct OnePanel {
    TMultiChart chart;
    QImage image{600, 400, QImage::Format_RGB32};
    TMultiChartPanel* panel = nullptr;
    explicit OnePanel() { panel = chart.AddPanel(QStringLiteral("MAIN"), 1, true); }
    template <class S>
    S* put(std::unique_ptr<S> s, TStockData&, int n) {
        S* raw = s.get();
        raw->WindowStart = 45000;
        raw->WindowEnd = 45000 + n;
        raw->Color = QColor(255, 255, 255);
        raw->ScaleMode = smSuperior;
        std::unique_ptr<TMultiChartSeries> owned = std::move(s);
        chart.AddSeries(QStringLiteral("MAIN"), owned);
        return raw;
    }
    void plot() { chart.Plot(image); }
    int count(QRgb colour, QRect area = QRect()) const {
        if (area.isNull())
            area = image.rect();
        int k = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.rect().contains(x, y) && image.pixel(x, y) == colour)
                    ++k;
        return k;
    }
};

}  // namespace

// The panels share the plot height by weight, neighbours sharing one border line; a series
// on the secondary scale makes the left margin as wide as the right one; a missing panel
// refuses a series and leaves it with the caller.
TEST(MultiChart, PanelsByWeightMarginsAndMissingPanels) {
    TMultiChart chart;
    chart.AddPanel(QStringLiteral("A"), 3, true);
    chart.AddPanel(QStringLiteral("B"), 1, true);
    chart.AddPanel(QStringLiteral("C"), 1, true);
    chart.AddPanel(QStringLiteral("EMPTY"), 5, true);
    for (const char* name : {"A", "B", "C"})
        add(chart, QString::fromLatin1(name), std::make_unique<TRangeSeries>(10, 0));
    std::unique_ptr<TMultiChartSeries> stray = std::make_unique<TRangeSeries>(1, 0);
    EXPECT_FALSE(chart.AddSeries(QStringLiteral("NONE"), stray));
    EXPECT_TRUE(stray);
    chart.RelocatePanels(1000, 1000);
    // top 30, bottom 920: 890 pixels as 534, 178 and 178.
    const auto& p = chart.Panels();
    EXPECT_EQ(p[0].outer.top(), 30);
    EXPECT_EQ(p[0].outer.bottom() + 1, 30 + 534 - 1);
    EXPECT_EQ(p[1].outer.top(), p[0].outer.bottom());
    EXPECT_EQ(p[1].outer.height(), 178 - 1);
    EXPECT_EQ(p[2].outer.bottom() + 1, 920);
    EXPECT_FALSE(p[3].visible);  // no series: no share of the height
    EXPECT_TRUE(p[2].showsTimeLabels);
    EXPECT_FALSE(p[0].showsTimeLabels);
    EXPECT_EQ(p[0].outer.left(), 30);
    EXPECT_EQ(p[0].outer.right() + 1, 920);  // min(W - 80, 95 %)
    EXPECT_EQ(p[0].plot.top(), p[0].outer.top() + 18);
    add(chart, QStringLiteral("A"), std::make_unique<TRangeSeries>(5, 1), smRightMinor);
    chart.RelocatePanels(1000, 1000);
    EXPECT_EQ(p[0].outer.left(), 1000 - (p[0].outer.right() + 1));
    EXPECT_EQ(chart.GetPanelAt(500, p[1].plot.top() + 2), chart.GetPanel(1));
    EXPECT_EQ(chart.GetPanel(9), nullptr);
}

// The value scale as drawn: the step from the range and the panel's labels bottom up, a
// series' own ticks, whole steps of 100 and more in K, M and B.
TEST(MultiChart, ScaleStepsAndLabelsReadFromTheDrawnPanel) {
    const struct {
        double top, bottom;
        std::vector<double> own;
        int height;
        double step;
        std::vector<const char*> labels;
    } cases[] = {
        {103.4, 95.2, {}, 300, 2, {"96.0", "98.0", "100.0", "102.0"}},
        {1100000, 0, {}, 300, 250000, {"250K", "500K", "750K", "1M"}},
        {1.44e9, 0, {}, 300, 500000000, {"500M", "1B"}},
        {1.25e9, 0.95e9, {}, 300, 100000000, {"1B", "1.1B", "1.2B"}},
        {100, 0, {30, 70}, 300, 0, {"30.0", "70.0"}},
        {90, 0, {}, 300, 20, {"20.0", "40.0", "60.0", "80.0"}},
        {12, 0, {}, 300, 2.5, {"2.5", "5.0", "7.5", "10.0"}},
        // A low panel leaves out the labels that would run into the one below.
        {103.4, 95.2, {}, 30, 2, {"96.0", "100.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        TMultiChart chart;
        chart.AddPanel(QStringLiteral("P"), 1, true);
        add(chart, QStringLiteral("P"), std::make_unique<TRangeSeries>(c.top, c.bottom, c.own),
            smSuperior);
        QImage image(600, c.height + 18 + 24 + 30, QImage::Format_RGB32);
        chart.Plot(image);
        const TMultiChartPanel& p = chart.Panels().front();
        EXPECT_DOUBLE_EQ(p.step, c.step);
        std::vector<QString> texts;
        for (const auto& [value, text] : p.labels)
            texts.push_back(text);
        std::vector<QString> want;
        for (const char* t : c.labels)
            want.push_back(QString::fromLatin1(t));
        EXPECT_EQ(texts, want);
    }
}

// Record numbers on the horizontal scale: 10 records give a right value of 11, the first
// record half a step in from the left edge; candles turn into a close line when compared.
TEST(StockSeries, WindowRangesAndComparison) {
    TStockData d = store(10);
    OnePanel one;
    auto* price = one.put(std::make_unique<THLCSeries>(&d), d, 10);
    EXPECT_EQ(price->GetLeftValue(), 0);
    EXPECT_EQ(price->GetRightValue(), 11);
    // Highs 60 and lows 49 with a tenth of the range above and below.
    EXPECT_NEAR(price->GetTopValue(), 60 + 1.1, 1e-9);
    EXPECT_NEAR(price->GetBottomValue(), 49 - 1.1, 1e-9);
    one.plot();
    const TMultiChartPanel& p = *one.panel;
    const int step = price->GetTickWidth(1);
    EXPECT_NEAR(price->GetXByValue(1) - (p.plot.left() + 1), step, 1);
    EXPECT_NEAR(price->GetXByValue(1) - price->GetXByValue(0), step, 1);
    // A comparison doubling the price's move: both scales widen to the same heights.
    TStockData other;
    for (int i = 0; i < 10; ++i)
        other.Add(45000 + i, 100 + 4 * i, 100 + 4 * i, 100 + 4 * i, 100 + 4 * i, 0);
    auto compare = std::make_unique<TCompareSeries>(&other);
    compare->WindowStart = 45000;
    compare->WindowEnd = 45010;
    price->Style = smCandle;
    price->Computed = false;
    price->AddCompareSeries(compare.get());
    EXPECT_EQ(price->Style, smCloseLine);
    price->CalculateValues();
    const double base = d.GetFirstCloseInRange(45000, 45010);
    EXPECT_NEAR(compare->GetTopValue(), 100 * (price->GetTopValue() / base - 1), 1e-9);
    EXPECT_NEAR(compare->GetBottomValue(), 100 * (price->GetBottomValue() / base - 1), 1e-9);
    EXPECT_GT(compare->GetTopValue(), 100 * (61.1 / base - 1));  // the comparison rose more
}

// Volume bars from zero, none for a volume of 0; the read-outs of the drawn points.
TEST(StockSeries, VolumeBarsAndReadOuts) {
    TStockData d = store(10);
    OnePanel one;
    auto* volume = one.put(std::make_unique<TVolumeSeries>(&d), d, 10);
    EXPECT_EQ(volume->GetValueStringAtX(0), "-------");  // nothing drawn yet
    one.plot();
    EXPECT_NEAR(volume->GetTopValue(), 900 * 1.1, 1e-9);
    EXPECT_EQ(volume->GetBottomValue(), 0);
    const int zero = volume->GetYByValue(0);
    EXPECT_EQ(one.image.pixel(volume->GetXByValue(1), zero - 1), qRgb(0, 0, 0));  // volume 0
    EXPECT_EQ(one.image.pixel(volume->GetXByValue(2), zero - 1), qRgb(255, 255, 255));
    EXPECT_EQ(volume->GetValueStringAtX(0), "900");
    EXPECT_EQ(volume->GetValueStringAtX(volume->GetXByValue(4)), "300");
    EXPECT_EQ(volume->GetValueStringAtX(one.panel->plot.right() + 200), "-------");
    // Prices in the store's format; bond prices as fractions.
    OnePanel two;
    auto* price = two.put(std::make_unique<THLCSeries>(&d), d, 10);
    two.plot();
    EXPECT_EQ(price->GetValueStringAtX(0), "59.00");
    EXPECT_EQ(price->GetValueStringAtX(price->GetXByValue(3)), "52.00");
    d.denominator = 32;
    EXPECT_TRUE(price->IsBondFormat());
    EXPECT_NE(price->GetValueStringAtX(0), "59.00");
}

// The points of the last draw by record number: exact, or the next one with OrNext; none
// before the first or after the last.
TEST(StockSeries, PointSearch) {
    TStockData d = store(1);
    THLCSeries s(&d);
    for (int i : {2, 2, 5, 9})
        s.PushValue(i, i * 10.0);
    const struct {
        int index;
        bool orNext;
        int at;
    } cases[] = {{1, true, -1}, {2, false, 0},  {3, false, -1}, {3, true, 2},
                 {9, false, 3}, {10, true, -1}, {5, true, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(s.SearchValueIndex(c.index, c.orNext), c.at) << c.index << c.orNext;
}

// The tick line's read-out between two ticks shows the earlier one.
TEST(StockSeries, TickByTickReadOutTakesTheEarlierTick) {
    TStockData d;
    d.tickMode = true;
    d.tickWindow = 4;
    for (int i = 0; i < 4; ++i)
        d.AddTicker(45000.4 + i / 86400.0, 10 + i, 1);
    OnePanel one;
    auto* ticks = one.put(std::make_unique<TTickByTickSeries>(&d), d, 1);
    ticks->WindowStart = 45000;
    ticks->WindowEnd = 45001;
    one.plot();
    EXPECT_EQ(ticks->GetRightValue(), 4);
    ASSERT_EQ(ticks->Points.size(), 4u);
    const int between = (ticks->GetXByValue(2) + ticks->GetXByValue(3)) / 2;
    EXPECT_EQ(ticks->GetValueStringAtX(between), "11.00");
    EXPECT_EQ(ticks->GetValueStringAtX(0), "13.00");
}

// MACD's third curve as bars from the zero line, SAR as dots of at most 10 pixels, and the
// per-curve read-outs.
TEST(StockSeries, FunctionBarsDotsAndCurveReadOuts) {
    TStockData d = store(60);
    {
        OnePanel one;
        auto* macd =
            one.put(std::make_unique<TFunctionSeries>(&d, "TMACDFunction", "3,6,2"), d, 60);
        macd->SetColor(0, QColor(255, 0, 0));
        macd->SetColor(1, QColor(0, 255, 0));
        macd->SetColor(2, QColor(0, 0, 255));
        macd->SetColor(7, QColor(1, 1, 1));  // beyond the curves: ignored
        EXPECT_EQ(macd->GetColor(7), QColor(0, 0, 0));
        one.plot();
        const int zero = macd->GetYByValue(0);
        // A steady rise: the difference above its signal, bars standing on zero.
        const int x = macd->GetXByValue(30);
        EXPECT_EQ(one.image.pixel(x, zero), qRgb(0, 0, 255));
        EXPECT_EQ(macd->GetValueStringAtX(-1, 0), "------");
        EXPECT_EQ(macd->GetValueStringAtX(one.panel->plot.right() + 300, 0), "------");
        EXPECT_FALSE(macd->GetValueStringAtX(x, 2).startsWith(u'-'));
        // Legend: a heading, then one label per named curve.
        std::vector<QString> names;
        macd->EnumLegendLabels(
            0, nullptr,
            [&](TMultiChartSeries*, const QString& n, QPainter*, bool, const std::vector<QColor>&,
                const QString&) { names.push_back(n); });
        EXPECT_EQ(names, (std::vector<QString>{" (3,6,2)", "MACD1", "MACD2", "DIFF"}));
    }
    {
        TStockData few = store(3);  // wide steps: dots capped at 10 pixels
        OnePanel one;
        auto* sar = one.put(
            std::make_unique<TFunctionSeries>(&few, "TParabolicSARFunction", "2,20"), few, 3);
        sar->Name = QStringLiteral("SAR");
        sar->SetColor(0, QColor(255, 0, 255));
        one.plot();
        const int x = sar->GetXByValue(2);
        QRect dot;
        for (int y = 0; y < one.image.height(); ++y)
            for (int dx = -20; dx <= 20; ++dx)
                if (one.image.pixel(x + dx, y) == qRgb(255, 0, 255))
                    dot = dot.united(QRect(x + dx, y, 1, 1));
        EXPECT_LE(dot.width(), 10);
        EXPECT_GE(dot.width(), 8);
        EXPECT_TRUE(sar->NeedSupportBondFormat());
    }
}

namespace {

// Two curves 10 apart that ask to be filled between.
class TBandFunction : public TStockFunction {
public:
    using TStockFunction::TStockFunction;
    int GetValueSetCount() const override { return 2; }
    bool GetIsAreaFunction() const override { return true; }
    void EnumFunctionValue(rt::TDateTime Start, rt::TDateTime End, void* Context) override {
        Store->EnumClose(
            Start, End,
            [&](rt::TDateTime t, double c, int index, void* ctx) {
                if (index < 1)
                    return;
                deliver(index, ctx, c + 5, t);
                deliver(index, ctx, c - 5, t);
            },
            Context, 0);
    }
};

}  // namespace

// An area function fills between its curves column by column, in the series colour.
TEST(StockSeries, AreaFunctionFillsBetweenItsCurves) {
    TStockData d = store(20);
    OnePanel one;
    auto* band = one.put(
        std::make_unique<TFunctionSeries>(&d, std::make_unique<TBandFunction>(&d), QString()), d,
        20);
    band->Color = QColor(0, 128, 255);
    one.plot();
    const int x = (band->GetXByValue(10) + band->GetXByValue(11)) / 2;
    const double close = 50 + 9.5;  // between the two records
    EXPECT_EQ(one.image.pixel(x, band->GetYByValue(close)), qRgb(0, 128, 255));
    EXPECT_EQ(one.image.pixel(x, band->GetYByValue(close + 3)), qRgb(0, 128, 255));
    EXPECT_NE(one.image.pixel(x, band->GetYByValue(close + 7)), qRgb(0, 128, 255));
    // Nothing before the second record.
    EXPECT_NE(one.image.pixel(band->GetXByValue(1) - 2, band->GetYByValue(50)), qRgb(0, 128, 255));
}
