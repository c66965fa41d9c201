#include "ChartColorButton.h"
#include "ChartControl.h"
#include "ChartLoader.h"
#include "FennickSet.h"
#include "DrawingObject.h"
#include "MultiChart.h"
#include "Vintrel.h"
#include "VintrelPropertySetting.h"

#include "EnvVar.h"
#include "FrozenClock.h"
#include "HistoryServer.h"
#include "LogCapture.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "rtDialogs.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

const QString kKey = QStringLiteral("00005-DAILY");

// A chart control with n daily bars of 00005 from 2024-01-02, one a day, rising by 0.1, with
// every third bar falling.
struct Chart {
    TChartControl control;
    int bars;
    explicit Chart(int n = 60, QSize size = QSize(600, 400)) : bars(n) {
        control.resize(size);
        TChartLoader* l = control.Loader();
        l->Symbol = QStringLiteral("00005");
        l->ChartType = ctDaily;
        for (int i = 0; i < n; ++i) {
            const double c = 50 + 0.1 * i;
            const bool down = i % 3 == 0;
            l->Chart.AddData(kKey, first() + i, c + 0.5, c - 0.5, down ? c + 0.3 : c - 0.3, c,
                             1000 + 10 * i, -1);
        }
        l->DateFrom = first();
        l->DateTo = first() + n;
        control.show();
        control.Plot(false);
    }
    static rt::TDateTime first() { return rt::EncodeDate(2024, 1, 2); }
    TChartLoader* loader() { return control.Loader(); }
    const TMultiChart& plot() { return control.Loader()->Plotter; }
};

int countColour(const QImage& image, const QRect& area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && image.pixel(x, y) == colour)
                ++n;
    return n;
}

// The navy read-out box on the screen image: its bounding rectangle.
QRect readOutBox(const QImage& image) {
    const QRgb navy = qRgb(0, 0, 128);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == navy)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

}  // namespace

TEST(ChartAxis, StepsAndNumbers) {
    const struct {
        double top, bottom;
        bool primary;
        double step;
    } steps[] = {
        {8.2, 0, true, 2},     {9, 0, true, 2},   {12, 0, true, 2.5},
        {20, 0, true, 5},      {40, 0, true, 10}, {1100000, 0, true, 250000},
        {0.35, 0, true, 0.1},  {0, 0, true, 0.5}, {60, 60, true, 2.5},  // a fifth of 60
        {-3, -15, false, 2.5},
    };
    for (const auto& c : steps)
        EXPECT_DOUBLE_EQ(AxisTickStep(c.top, c.bottom, c.primary), c.step)
            << c.top << " " << c.bottom;
    EXPECT_EQ(AxisTicks(8.2, 0, 2), (std::vector<double>{2, 4, 6, 8}));
    EXPECT_EQ(AxisTicks(8, -2, 2), (std::vector<double>{0, 2, 4, 6}));  // strictly inside
    const struct {
        double value;
        const char* text;
    } numbers[] = {{1200000000, "1.2B"},
                   {99999, "99999"},
                   {250000, "250K"},
                   {3000000, "3M"},
                   {2500000, "2.5M"},
                   {15000000, "15M"},
                   {15000000000, "15B"},
                   {-1200000000, "-1.2B"},
                   {0, "0"},
                   {1500000000000, "1500000000000"}};
    for (const auto& n : numbers)
        EXPECT_EQ(FormatAxisNumber(n.value), QString::fromLatin1(n.text)) << n.value;
    const struct {
        double value, step;
        bool own, primary;
        const char* format;
        const char* text;
    } labels[] = {
        {99999, 20000, false, true, "0.00", "99999"},  // a whole step of 100 or more
        {52.5, 2.5, false, true, "0.00", "52.50"},    {52, 1, false, true, "", "52.0"},
        {52.25, 0.25, false, true, "", "52.25"},      {-2.5, 2.5, false, false, "", "-2.5"},
        {30, 0, true, true, "0.00", "30.00"},         {150, 0, true, true, "0.00", "150"},
        {150, 50, false, true, "0.000", "150.000"},
    };
    for (const auto& l : labels)
        EXPECT_EQ(AxisLabel(l.value, l.step, l.own, l.primary, QString::fromLatin1(l.format)),
                  QString::fromLatin1(l.text))
            << l.value << " " << l.step;
}

// The scales as drawn: the price with a tenth of its range above and below, the volume up to
// 1.1 times its highest bar from zero, RSI on its fixed 0-100 with its own 30 and 70 lines,
// MACD with margins of a tenth; each panel's step and the labels drawn for it.
TEST(ChartAxis, PanelsKeepTheirRangesStepsAndLabels) {
    Chart c(80, QSize(800, 600));
    c.loader()->Plotter.functionPanels = {{"TRelativeStrengthFunction", "14"},
                                          {"TMACDFunction", "12,26,9"}};
    c.control.Plot(false);
    const auto& panels = c.plot().Panels();
    ASSERT_EQ(panels.size(), 4u);
    const struct {
        double minimum, maximum, step;
        std::vector<const char*> labels;  // the lowest labels, bottom up
    } expected[] = {
        {49.5 - 0.89, 58.4 + 0.89, 2.5, {"50.00", "52.50", "55.00", "57.50"}},
        {0, 1790 * 1.1, 500, {"500"}},
        {0, 100, 0, {"30.00", "70.00"}},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(panels[i].name.toStdString());
        const auto& e = expected[i];
        EXPECT_NEAR(panels[i].primary.bottom, e.minimum, 1e-9);
        EXPECT_NEAR(panels[i].primary.top, e.maximum, 1e-9);
        EXPECT_DOUBLE_EQ(panels[i].step, e.step);
        ASSERT_GE(panels[i].labels.size(), e.labels.size());
        for (size_t k = 0; k < e.labels.size(); ++k)
            EXPECT_EQ(panels[i].labels[k].second, QString::fromLatin1(e.labels[k]));
        for (const auto& [value, text] : panels[i].labels) {
            EXPECT_GT(value, panels[i].primary.bottom);
            EXPECT_LT(value, panels[i].primary.top);
        }
    }
    // MACD: its computed range widened by a tenth on each side.
    const TMultiChartPanel& macd = panels[3];
    double lo = 1e300, hi = -1e300;
    for (int curve = 0; curve < 3; ++curve)
        for (int i = 0; i < 80; ++i) {
            const double v = c.plot().CurveValue(1, curve, i);
            if (!std::isnan(v)) {
                lo = std::min({lo, v, 0.0});
                hi = std::max({hi, v, 0.0});
            }
        }
    EXPECT_NEAR(macd.primary.bottom, lo - 0.1 * (hi - lo), 1e-9);
    EXPECT_NEAR(macd.primary.top, hi + 0.1 * (hi - lo), 1e-9);
    EXPECT_DOUBLE_EQ(macd.step, AxisTickStep(macd.primary.top, macd.primary.bottom));
    // Heights by weight: 100 for the price, 40 for each panel below it; the last one takes
    // what rounding and the shared border lines leave.
    for (size_t i = 1; i + 1 < panels.size(); ++i)
        EXPECT_NEAR(panels[i].outer.height() * 100.0 / 40, panels[0].outer.height(), 5);
}

TEST(ChartDrawing, CandlesVolumeAndAveragesOnTheImage) {
    Chart c(60);
    const QImage& image = c.control.Buffer();
    ASSERT_EQ(image.size(), QSize(600, 400));
    const TMultiChartPanel* main = c.plot().Panel(QStringLiteral("MAIN"));
    const TMultiChartPanel* volume = c.plot().Panel(QStringLiteral("VOLUME"));
    ASSERT_TRUE(main && volume);
    EXPECT_EQ(c.plot().RecordCount(), 60);
    const QRgb up = c.plot().upColor.rgb(), down = c.plot().downColor.rgb();
    // A rising bar: its body in the up colour around the bar's close; a falling one likewise.
    for (int i : {1, 3, 58, 59}) {
        const TStockDataRecord* r = c.loader()->MainData()->record(i);
        const int x = c.plot().XOfIndex(i);
        const QRgb want = r->close >= r->open ? up : down;
        // Inside the body, beside its silver wick.
        EXPECT_EQ(image.pixel(x + 1, (main->GetYByValue(nullptr, r->open) +
                                      main->GetYByValue(nullptr, r->close)) /
                                         2),
                  want)
            << i;
        EXPECT_EQ(image.pixel(x, volume->plot.bottom() - 2), want) << i;
    }
    // The three averages are drawn in their colours.
    for (QRgb ma : {qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)})
        EXPECT_GT(countColour(image, main->plot, ma), 20);
    // Drawing a second time changes nothing: the plot is a function of the data.
    const QImage before = image;
    c.control.Plot(false);
    EXPECT_EQ(c.control.Buffer(), before);
}

TEST(ChartDrawing, CandlesSixPixelsWideAreFramedInSilverAndFiveAreNot) {
    const QRgb silver = qRgb(192, 192, 192);
    // 540 plot pixels: 86 bars give bodies of 5 pixels, 72 bars bodies of 6.
    struct Case {
        int bars;
        int body;
        bool framed;
    } cases[] = {{86, 5, false}, {72, 6, true}};
    for (const Case& k : cases) {
        Chart c(k.bars);
        EXPECT_EQ(ChartRound(0.8 * c.plot().TickWidth()), k.body);
        const TMultiChartPanel* main = c.plot().Panel(QStringLiteral("MAIN"));
        const int i = 10;  // a rising bar
        const TStockDataRecord* r = c.loader()->MainData()->record(i);
        const int x0 = c.plot().XOfIndex(i) - k.body / 2;
        const int y =
            (main->GetYByValue(nullptr, r->open) + main->GetYByValue(nullptr, r->close)) / 2;
        const QRgb up = c.plot().upColor.rgb(), back = c.plot().backColor.rgb();
        // Wide: a silver frame around the filled body; narrow: a rising candle outlined only.
        EXPECT_EQ(c.control.Buffer().pixel(x0, y), k.framed ? silver : up) << k.bars;
        EXPECT_EQ(c.control.Buffer().pixel(x0 + 2, y), k.framed ? up : back) << k.bars;
    }
}

TEST(ChartDrawing, IndicatorPanelsStackBelowTheVolume) {
    Chart c(80);
    c.loader()->Plotter.functionPanels = {{"TRelativeStrengthFunction", "14"},
                                          {"TMACDFunction", "12,26,9"},
                                          {"TDirectionalMovementIndexFunction", "14"},
                                          {"TMomentumFunction", "20"}};
    c.control.Plot(false);
    const auto& panels = c.plot().Panels();
    ASSERT_EQ(panels.size(), 5u);  // price, volume and at most three indicators
    EXPECT_EQ(panels[2].name, "TRelativeStrengthFunction");
    EXPECT_EQ(panels[4].name, "TDirectionalMovementIndexFunction");
    for (size_t i = 1; i < panels.size(); ++i) {
        // Heights by weight, 100 for the price and 40 below it; neighbours share a border.
        if (i + 1 < panels.size())
            EXPECT_NEAR(panels[i].outer.height() * 100.0 / 40, panels[0].outer.height(), 5);
        EXPECT_EQ(panels[i].outer.top(), panels[i - 1].outer.bottom());
        EXPECT_EQ(panels[i].plot.bottom(), panels[i].outer.bottom());
        EXPECT_GT(panels[i].plot.top(), panels[i].outer.top());  // below the legend row
    }
    EXPECT_GT(countColour(c.control.Buffer(), panels[2].plot.adjusted(1, 1, -1, -1),
                          qRgb(255, 255, 0)),
              20);
    EXPECT_FALSE(std::isnan(c.plot().CurveValue(0, 0, 70)));
}

TEST(ChartCrosshair, ReadOutFollowsThePointerAndFlipsAtTheRightEdge) {
    Chart c(60);
    c.control.SetInteractionMode(imCross);
    const TMultiChartPanel main = *c.plot().Panel(QStringLiteral("MAIN"));
    const TMultiChartPanel volume = *c.plot().Panel(QStringLiteral("VOLUME"));
    const int x = c.plot().XOfIndex(10);
    QTest::mouseMove(&c.control, QPoint(x, main.plot.top() + 40));
    QRect box = readOutBox(c.control.Screen());
    ASSERT_FALSE(box.isEmpty());
    // The navy inside the frame drawn in the line colour.
    EXPECT_EQ(box.left() - 1, x + 15);
    EXPECT_EQ(box.top() - 1, main.plot.top() + 50);
    // The price panel shows x, y and the day's open, high and low; the volume panel x and y.
    const int mainHeight = box.height();
    QTest::mouseMove(&c.control, QPoint(x, volume.plot.top() + 5));
    box = readOutBox(c.control.Screen());
    EXPECT_GT(mainHeight, box.height() + 3 * 14);
    // Near the right edge the box turns to the left of the pointer.
    const int right = c.plot().XOfIndex(58);
    QTest::mouseMove(&c.control, QPoint(right, main.plot.top() + 40));
    box = readOutBox(c.control.Screen());
    EXPECT_LT(box.right(), right);
    EXPECT_EQ(box.right(), right - 10);
    // Leaving the cross mode takes the crosshair away at once.
    c.control.SetInteractionMode(imNone);
    EXPECT_TRUE(readOutBox(c.control.Screen()).isEmpty());
    EXPECT_EQ(c.control.Screen(), c.control.Buffer());
}

TEST(ChartZoom, DragZoomAndRightClickBack) {
    Chart c(60);
    c.control.SetInteractionMode(imZoom);
    const TMultiChartPanel main = *c.plot().Panel(QStringLiteral("MAIN"));
    const int y = main.plot.center().y();
    const int x0 = c.plot().XOfIndex(40), x1 = c.plot().XOfIndex(20);
    QTest::mousePress(&c.control, Qt::LeftButton, {}, QPoint(x0, y));
    QTest::mouseMove(&c.control, QPoint(x1, y));
    QTest::mouseRelease(&c.control, Qt::LeftButton, {}, QPoint(x1, y));
    EXPECT_TRUE(c.control.Zoomed());
    EXPECT_EQ(c.loader()->DateFrom, Chart::first() + 20);
    EXPECT_EQ(c.loader()->DateTo, Chart::first() + 40);
    EXPECT_EQ(c.plot().RecordCount(), 21);
    // A refresh, which sets the whole window again, keeps the zoom.
    c.loader()->DateFrom = Chart::first();
    c.loader()->DateTo = Chart::first() + 60;
    c.control.Plot();
    EXPECT_EQ(c.plot().RecordCount(), 21);
    QTest::mousePress(&c.control, Qt::RightButton, {}, QPoint(x1, y));
    EXPECT_FALSE(c.control.Zoomed());
    EXPECT_EQ(c.plot().RecordCount(), 60);
}

TEST(ChartZoom, WheelHalvesTheWindowAndZoomsOutNoFurtherThanTheBase) {
    Chart c(64);
    c.control.Plot();  // the base window
    ASSERT_EQ(c.plot().RecordCount(), 64);
    EXPECT_TRUE(c.control.MouseWheel(120));
    EXPECT_EQ(c.plot().RecordCount(), 32);
    EXPECT_TRUE(c.control.MouseWheel(120));
    EXPECT_EQ(c.plot().RecordCount(), 16);
    // Out again by the width of the window from its left edge: 48 - 15 = 33 on.
    EXPECT_TRUE(c.control.MouseWheel(-120));
    EXPECT_EQ(c.plot().RecordCount(), 31);
    for (int i = 0; i < 4; ++i)
        c.control.MouseWheel(-120);
    EXPECT_EQ(c.loader()->DateFrom, Chart::first());
    // Only the pointer mode takes the wheel.
    c.control.SetInteractionMode(imCross);
    EXPECT_FALSE(c.control.MouseWheel(120));
}

TEST(ChartZoom, TickWheelStepsStayBetween60And480) {
    TChartControl control;
    control.resize(400, 300);
    TChartLoader* l = control.Loader();
    l->Symbol = QStringLiteral("00005");
    l->ChartType = ctTickbyTick;
    TStockData* ticks = l->Chart.GetStockData(QStringLiteral("00005-TICK"));
    ticks->tickMode = true;
    ASSERT_EQ(ticks->tickWindow, 200);
    for (int i = 0; i < 12; ++i)
        control.MouseWheel(120);
    EXPECT_EQ(ticks->tickWindow, 60);
    for (int i = 0; i < 30; ++i)
        control.MouseWheel(-120);
    EXPECT_EQ(ticks->tickWindow, 480);
}

TEST(ChartDrawings, DrawnLinesKeepTheirPricesAndTheListReadsBack) {
    Chart c(60);
    c.control.SetInteractionMode(imLineDrawing);
    const TMultiChartPanel main = *c.plot().Panel(QStringLiteral("MAIN"));
    const QPoint a(c.plot().XOfIndex(10), main.plot.top() + 60);
    const QPoint b(c.plot().XOfIndex(30), main.plot.top() + 120);
    QTest::mousePress(&c.control, Qt::LeftButton, {}, a);
    QTest::mouseMove(&c.control, b);
    QTest::mouseRelease(&c.control, Qt::LeftButton, {}, b);
    ASSERT_EQ(c.control.DrawingCount(), 1);
    const TDrawingObject* line = c.control.Drawing(0);
    EXPECT_EQ(line->time1, Chart::first() + 10);
    EXPECT_NEAR(line->value1, main.GetValueByY(nullptr, a.y()), 1e-9);
    // Zoomed in, the line keeps its prices: its ends move with the scale.
    c.control.SetInteractionMode(imZoom);
    c.loader()->DateFrom = Chart::first() + 5;
    c.control.Plot(false);
    const TMultiChartPanel zoomed = *c.plot().Panel(QStringLiteral("MAIN"));
    EXPECT_NE(zoomed.GetYByValue(nullptr, line->value1), a.y());

    // Four kinds, a system colour and a symbol with a blank and a comma survive a round trip.
    const QString list = QStringLiteral(
        "LINE#201#00005#202#0#211#16777215#203#45300#204#45320#205#50.5#206#52#207#0#208#0.5#"
        "209#0#210#0#221#1#222#0#,"
        "FIBONACCI#201#00005#202#0#211#-16777214#203#45300#204#45320#205#50#206#53#207#0#208#0#"
        "209#0#210#0#,"
        "GANNANGLE#201#00005#202#0#211#255#203#45300#204#45310#205#50#206#51#207#0#208#0#209#0#"
        "210#0#,"
        "FIBTIMEZONE#201#00005#202#0#211#255#203#45300#204#45301#205#50#206#50#207#0#208#0#209#0#"
        "210#0#,"
        "CIRCLE#201#00005#");
    c.control.SetUserLineData(QString(), list);
    ASSERT_EQ(c.control.DrawingCount(), 4);
    EXPECT_EQ(c.control.Drawing(0)->Header(), "LINE");
    EXPECT_EQ(c.control.Drawing(1)->Header(), "FIBONACCI");
    EXPECT_EQ(c.control.Drawing(2)->Header(), "GANNANGLE");
    EXPECT_EQ(c.control.Drawing(3)->Header(), "FIBTIMEZONE");
    EXPECT_EQ(c.control.GetUserLineData(QString()), list.left(list.lastIndexOf(u',')));
    c.control.SetUserLineData(QString(), QString());
    c.loader()->Symbol = QStringLiteral("HS I,X");
    c.control.SetInteractionMode(imLineDrawing);
    QTest::mousePress(&c.control, Qt::LeftButton, {}, a);
    QTest::mouseRelease(&c.control, Qt::LeftButton, {}, b);
    const QString written = c.control.GetUserLineData(QStringLiteral("HS I,X"));
    c.control.SetUserLineData(QString(), written);
    ASSERT_EQ(c.control.DrawingCount(), 1);
    EXPECT_EQ(c.control.Drawing(0)->symbol, "HS I,X");
}

TEST(ChartDrawings, ClippingAndStraightLines) {
    const QRect box(0, 0, 100, 100);  // 0..99
    const auto line = [](int x1, int y1, int x2, int y2) {
        return QRect(QPoint(x1, y1), QPoint(x2, y2));
    };
    // Extended: from border to border in the drawn direction; not extended: cut at the edge.
    EXPECT_EQ(ClipLineToRect(line(10, 10, 20, 20), box, true), line(0, 0, 99, 99));
    EXPECT_EQ(ClipLineToRect(line(20, 20, 10, 10), box, true), line(99, 99, 0, 0));
    EXPECT_EQ(ClipLineToRect(line(10, 10, 20, 20), box, false), line(10, 10, 20, 20));
    EXPECT_EQ(ClipLineToRect(line(50, 50, 150, 50), box, false).right(), 99);
    // A point far off the panel still gives a chord inside it.
    const QRect steep = ClipLineToRect(line(40, 50, 41, 2000000000), box, true);
    EXPECT_TRUE(box.contains(steep.topLeft()) && box.contains(steep.bottomRight()));
    EXPECT_EQ(ChartRound(std::nan("")), 0);
    TDrawingCallbacks cb;
    TUserLine straight(QStringLiteral("X"), 0, Qt::white, cb, true);
    straight.straight = true;
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter p(&image);
    straight.SetPosition(line(30, 10, 34, 80));
    straight.Draw(p, box);
    EXPECT_EQ(straight.DrawnPosition(), line(30, 0, 30, 99));
    straight.SetPosition(line(30, 10, 90, 14));
    straight.Draw(p, box);
    EXPECT_EQ(straight.DrawnPosition(), line(0, 10, 99, 10));
    EXPECT_TRUE(straight.CheckCollision(50, 10, box));
    EXPECT_FALSE(straight.CheckCollision(50, 11, box));
}

TEST(ChartLive, AnUpdateInsideTheIntervalIsDrawnWhenItEnds) {
    Chart c(10);
    c.control.liveRedrawInterval = 40;
    TChartDataManager& m = c.loader()->Manager;
    m.OnChartDataUpdate(nullptr, "00005", ctDaily, 0);  // drawn at once
    c.loader()->Chart.UpdateData(kKey, Chart::first() + 9, 80, 40, 50, 79, 1, -1);
    m.OnChartDataUpdate(nullptr, "00005", ctDaily, 0);  // inside the interval
    const TMultiChartPanel* main = c.plot().Panel(QStringLiteral("MAIN"));
    EXPECT_LT(main->primary.top, 79);
    EXPECT_TRUE(kx2test::waitUntil([&] { return c.plot().Panel("MAIN")->primary.top > 79; }, 2000));
}

// ---- the frame ---------------------------------------------------------------------------

namespace {

const char* kFreshConfig =
    "10$1$11$1$12$1$13$0$14$0.385416666666667$15$0.5625$16$0$17$0.5$18$0.677083333333333$19$0$"
    "129$0$130$-1$20$0$21$16760960$22$2960685$23$16777215$24$16777215$30$1$31$10$32$20$33$50$"
    "34$12$35$2$36$HSI$37$2$41$65280$42$16728128$43$4210943$44$65535$45$16776960$46$16711935$"
    "50$0$51$0$52$0$53$0$54$1$55$0$56$0$57$0$58$0$59$0$60$0$61$0$62$0$63$0$64$0$65$0$70$14$"
    "71$20$72$20$73$14$74$HSI$75$20$76$9$77$3$78$12$79$26$80$9$81$12$83$14$84$9$90$3$91$3$"
    "85$20$86$20$87$10$88$10$89$14$100$65535$101$14737632$102$16761024$103$16777088$106$255$"
    "107$65280$108$8421631$109$16744448$110$8454143$111$16744448$112$255$113$65280$"
    "114$16711935$115$16711935$116$16776960$122$65280$123$16711935$117$65535$118$-16777214$"
    "119$16711935$120$-16777214$121$-16777197$124$0$125$1$126$0$127$1$128$0$";

}  // namespace

TEST(ChartFrame, ConfigurationStringRoundTrips) {
    TVintrel frame;
    EXPECT_EQ(frame.GetChartConfig(), QString::fromLatin1(kFreshConfig));
    QString changed = QString::fromLatin1(kFreshConfig);
    changed.replace("31$10$", "31$5$").replace("50$0$", "50$1$").replace("14$0.385416666666667$",
                                                                         "14$0.375$");
    frame.SetChartConfig(changed);
    EXPECT_EQ(frame.GetChartConfig(), changed);
    frame.SetChartConfig(frame.GetChartConfig());
    EXPECT_EQ(frame.GetChartConfig(), changed);
    // The pages reach the chart: the first average is 5 long, RSI has its panel.
    frame.ReloadChartConfig();
    EXPECT_EQ(frame.Loader()->Plotter.averages[0], 5);
    // RSI comes before the volume in the panels' order.
    ASSERT_EQ(frame.Loader()->Plotter.functionPanels.size(), 2u);
    EXPECT_EQ(frame.Loader()->Plotter.functionPanels[0].functionClass, "TRelativeStrengthFunction");
    EXPECT_EQ(frame.Loader()->Plotter.functionPanels[1].panelType(), ftVolume);
    // A missing attribute reads as 0 (a colour black); system colours stay as they were.
    frame.SetChartConfig(QStringLiteral("118$-16777214$"));
    const QString sparse = frame.GetChartConfig();
    EXPECT_TRUE(sparse.startsWith("10$0$11$0$"));
    EXPECT_TRUE(sparse.contains("$118$-16777214$119$0$"));
}

TEST(ChartFrame, PeriodChangesKeepOrResetTheRange) {
    TVintrel frame;
    struct Case {
        TChartType from;
        TDateRange range;
        TChartType to;
        TDateRange expect;
    } cases[] = {{ctDaily, dr6Month, ctWeekly, dr6Month},
                 {ctDaily, dr2Week, ctWeekly, dr3Year},
                 {ct5Min, dr5Day, ctTickbyTick, dr1Day},
                 {ctWeekly, dr5Year, ctDaily, dr6Month}};
    for (const Case& c : cases) {
        frame.SetChartType(c.from);
        frame.SetDateRange(c.range);
        ASSERT_EQ(frame.DateRange(), c.range);
        frame.SetChartType(c.to);
        EXPECT_EQ(frame.ChartType(), c.to);
        EXPECT_EQ(frame.DateRange(), c.expect) << c.from << "->" << c.to;
        EXPECT_EQ(frame.DateRangeBox()->count(),
                  RestrictionMap[c.to].last - RestrictionMap[c.to].first + 1);
    }
    // A range the period does not allow is ignored.
    frame.SetChartType(ctTickbyTick);
    frame.SetDateRange(dr1Year);
    EXPECT_EQ(frame.DateRange(), dr1Day);
    // Choosing Customize in the box without a period opens the settings instead of loading.
    frame.ChartTypeBox()->setCurrentIndex(ctCustomize);
    frame.cbChartTypeChange(frame.ChartTypeBox());
    EXPECT_TRUE(frame.IsEditing());
}

TEST(ChartFrame, SymbolEntryPadsCodesAndRefusesTheFieldSeparator) {
    TVintrel frame;
    frame.show();
    QStringList entered;
    frame.OnSymbolEnter = [&](const QString& s) { entered << s; };
    struct Case {
        const char* typed;
        const char* symbol;
    } cases[] = {{"7", "00007"}, {"123456", "123456"}, {"hsiz4", "HSIZ4"}, {"0$5", "00005"}};
    for (const Case& c : cases) {
        frame.SymbolBox()->lineEdit()->clear();
        QTest::keyClicks(frame.SymbolBox()->lineEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(frame.SymbolBox()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(frame.Symbol(), QString::fromLatin1(c.symbol)) << c.typed;
    }
    EXPECT_EQ(entered, (QStringList{"00007", "123456", "HSIZ4", "00005"}));
    frame.SymbolBox()->lineEdit()->clear();
    QTest::keyClick(frame.SymbolBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(entered.size(), 4);
}

TEST(ChartFrame, ShortRangesSkipTheWeekend) {
    struct Case {
        QDate today;
        TDateRange range;
        QDate start;
    } cases[] = {{QDate(2024, 5, 19), dr1Day, QDate(2024, 5, 17)},   // Sunday: Friday
                 {QDate(2024, 5, 18), dr1Day, QDate(2024, 5, 17)},   // Saturday: Friday
                 {QDate(2024, 5, 20), dr5Day, QDate(2024, 5, 14)},   // Monday: Tuesday before
                 {QDate(2024, 5, 21), dr3Day, QDate(2024, 5, 17)},   // Tuesday: Friday before
                 {QDate(2024, 5, 22), dr1Day, QDate(2024, 5, 22)}};  // a weekday: itself
    for (const Case& c : cases) {
        kx2test::FrozenClock clock(QDateTime(c.today, QTime(11, 0)));
        TVintrel frame;
        frame.SetChartType(ct1Min);
        frame.SetDateRange(c.range);
        frame.Refresh(false);
        EXPECT_EQ(frame.Loader()->DateFrom,
                  rt::EncodeDate(c.start.year(), c.start.month(), c.start.day()))
            << c.today.toString().toStdString();
        EXPECT_EQ(frame.Loader()->DateTo,
                  rt::EncodeDate(c.today.year(), c.today.month(), c.today.day()) + 1 - 1.0 / 86400);
    }
}

TEST(ChartFrame, LayoutTextRestoresPeriodAndRange) {
    TVintrel frame;
    frame.SetChartType(ctDaily);
    frame.SetDateRange(dr1Month);
    const QString data = frame.getFormData();
    EXPECT_EQ(data, "symbol=\nChartType=Daily\nDateRange=4");
    TVintrel other;
    other.setFormData(QStringLiteral("symbol=00700,ChartType=daily,DateRange=4"));
    EXPECT_EQ(other.Symbol(), "00700");
    EXPECT_EQ(other.ChartType(), ctDaily);
    EXPECT_EQ(other.DateRange(), dr1Month);
    other.setFormData(QStringLiteral("ChartType=Monthly,DateRange=0"));
    EXPECT_EQ(other.ChartType(), ctDaily);
}

TEST(ChartFrame, WheelReachesTheChartWhereverTheFocusIs) {
    Chart data(64);
    TVintrel frame;
    frame.resize(700, 500);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    TChartLoader* l = frame.Loader();
    for (int i = 0; i < 64; ++i)
        l->Chart.AddData(kKey, Chart::first() + i, 51, 49, 50, 50.5, 100, -1);
    l->Symbol = QStringLiteral("00005");
    l->ChartType = ctDaily;
    l->DateFrom = Chart::first();
    l->DateTo = Chart::first() + 64;
    frame.ChartControl()->Plot();
    ASSERT_EQ(l->Plotter.RecordCount(), 64);
    frame.SymbolBox()->setFocus();
    const QPoint local = frame.ChartControl()->rect().center();
    const QPoint global = frame.ChartControl()->mapToGlobal(local);
    QWheelEvent wheel(QPointF(local), QPointF(global), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frame.SymbolBox(), &wheel);
    EXPECT_EQ(l->Plotter.RecordCount(), 32);
    // In edit mode the wheel is the pages' own.
    frame.EditButton()->click();
    QWheelEvent again(QPointF(local), QPointF(global), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frame.SymbolBox(), &again);
    EXPECT_EQ(l->Plotter.RecordCount(), 32);
}

TEST(ChartSessions, SymbolSessionsFromTheSubscription) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    TVintrel frame;
    TsubItem item;
    item.setValue(146, QStringLiteral("09:30,1,12:00,0,13:00,1,16:00"));
    frame.AddSymbolTradingSession(&item, QStringLiteral("00005"));
    EXPECT_EQ(frame.SymbolSessionCount("00005"), 2);
    rt::TDateTime open = 0, close = 0;
    EXPECT_TRUE(frame.GetTradingRange(QStringLiteral("00005"), open, true, close));
    EXPECT_NEAR(open, 9.5 / 24, 1e-9);
    EXPECT_NEAR(close, 16.0 / 24, 1e-9);
    EXPECT_TRUE(frame.Loader()->Manager.GetTradingSession(1).enabled);
    EXPECT_FALSE(frame.Loader()->Manager.GetTradingSession(2).enabled);
    // Past midnight the close is a day later.
    TsubItem night;
    night.setValue(146, QStringLiteral("17:15,1,03:00"));
    frame.AddSymbolTradingSession(&night, QStringLiteral("HSIZ4"));
    frame.GetTradingRange(QStringLiteral("HSIZ4"), open, false, close);
    EXPECT_NEAR(close - open, (24 - 17.25 + 3) / 24, 1e-9);
    // A text that does not read gives no sessions and one warning, and raises nothing.
    kx2test::LogCapture log;
    TsubItem bad;
    bad.setValue(146, QStringLiteral("9h30,1,12:00"));
    EXPECT_NO_THROW(frame.AddSymbolTradingSession(&bad, QStringLiteral("00011")));
    EXPECT_EQ(frame.SymbolSessionCount("00011"), 0);
    EXPECT_EQ(log.texts(zubLogWarning).size(), 1);
    // A futures code without sessions of its own takes its market's; the first registration stays.
    TExtraSessionList day{{9.25 / 24, 16.5 / 24}}, other{{1.0 / 24, 2.0 / 24}};
    frame.SetTradingSessions(QStringLiteral("HHI"), &day);
    frame.SetTradingSessions(QStringLiteral("HHI"), &other);
    EXPECT_TRUE(frame.GetTradingRange(QStringLiteral("HHIZ4"), open, true, close));
    EXPECT_NEAR(open, 9.25 / 24, 1e-9);
    // A stock code without sessions takes the global page's.
    EXPECT_FALSE(frame.GetTradingRange(QStringLiteral("00700"), open, true, close));
    EXPECT_TRUE(frame.Loader()->Manager.GetTradingSession(0).enabled);
}

TEST(ChartLanguage, NewFramesTakeTheChosenLanguage) {
    TVintrel before;
    TVintrelPropertySetting::ChangeLanguage(2);
    ASSERT_NE(VintrelResourceModule(), nullptr) << VintrelPackageFileName().toStdString();
    TVintrel after;
    EXPECT_EQ(after.ChartTypeBox()->itemText(0), QString::fromUtf8("週線"));
    EXPECT_EQ(before.ChartTypeBox()->itemText(0), "Weekly");
    rt::TLanguageModule* module = VintrelResourceModule();
    TVintrelPropertySetting::ChangeLanguage(0);
    TVintrelPropertySetting::ChangeLanguage(4);
    EXPECT_EQ(VintrelResourceModule(), module);
    TVintrelPropertySetting::ChangeLanguage(3);
    TVintrel simplified;
    EXPECT_EQ(simplified.ChartTypeBox()->itemText(0), QString::fromUtf8("周线"));
    resetVintrelResourceModule();
}

TEST(ChartLive, APlotAskedForDuringAHistoryLoadIsDrawnWhenTheLoadEnds) {
    testpeer::HistoryFixture fixture;
    ASSERT_TRUE(fixture.load(KX2_REPO_DIR "/testpeer/fixtures/history.txt"));
    testpeer::HistoryServer history(fixture);
    const QDateTime now(QDate(2024, 5, 17), QTime(10, 0));
    history.now = [now] { return now; };
    ASSERT_TRUE(history.listenHisd());
    zubServiceClient client(nullptr, "127.0.0.1", history.hisdPort(), false);
    client.Connect();
    kx2test::FrozenClock clock(now);
    TChartControl control;
    control.resize(500, 300);
    control.show();
    TChartLoader* l = control.Loader();
    l->Manager.SetHistDataMgr(&client);
    l->Symbol = QStringLiteral("00005");
    l->ChartType = ctDaily;
    l->DateFrom = rt::EncodeDate(2024, 5, 1);
    l->DateTo = rt::EncodeDate(2024, 5, 17) + 1 - 1.0 / 86400;
    int loads = 0;
    control.OnStartDataLoading = [&] { ++loads; };
    control.Plot();
    ASSERT_TRUE(l->Loading());
    control.Plot(false);  // while the reply is under way
    ASSERT_TRUE(kx2test::waitUntil([&] { return l->Plotter.RecordCount() == 13; }));
    EXPECT_FALSE(l->Loading());
    EXPECT_EQ(loads, 1);
}

// ---- settings pages --------------------------------------------------------------------------

namespace {

// The value the configuration string holds for an attribute.
QString configValue(const QString& config, int id) {
    const QStringList f = config.split(u'$');
    for (int i = 0; i + 1 < f.size(); i += 2)
        if (f[i] == QString::number(id))
            return f[i + 1];
    return QStringLiteral("<absent>");
}

}  // namespace

TEST(ChartSettings, PageControlsWriteTheStringAndReadItBack) {
    TVintrel frame;
    // A colour chosen in the dialog (answered here) is written as the picked $00BBGGRR value.
    const auto previous = rt::setColorDialogHook([](rt::ColorDialogRequest& r) {
        r.color = 0x123456;
        return true;
    });
    QTest::mouseClick(frame.ColourButton(20), Qt::LeftButton);
    rt::setColorDialogHook(previous);
    frame.findChild<QCheckBox*>(QStringLiteral("ckbTradingDisplayTime"))->click();
    frame.findChild<QComboBox*>(QStringLiteral("cbTDisplayTime"))->setCurrentIndex(1);
    frame.MainIndicatorButton(mtBollingersBand)->click();
    frame.SpinBox(34)->setValue(15);
    frame.findChild<QComboBox*>(QStringLiteral("cbHLCStyle"))->setCurrentIndex(smStick);
    frame.findChild<QCheckBox*>(QStringLiteral("ckbCandleStyle"))->click();
    frame.findChild<QRadioButton*>(QStringLiteral("rbPositive"))->click();
    QLineEdit* compare = frame.findChild<QLineEdit*>(QStringLiteral("edtCompareSymbol"));
    compare->clear();
    QTest::keyClicks(compare, QStringLiteral("hh$i"));  // upper case, "$" refused
    EXPECT_EQ(compare->text(), "HHI");
    frame.FlagBox(57)->click();  // MACD
    frame.ReloadChartConfig();
    const QString config = frame.GetChartConfig();
    struct Case {
        int id;
        const char* value;
    } cases[] = {{20, "1193046"}, {129, "1"}, {130, "1"}, {30, "2"},  {34, "15"}, {37, "1"},
                 {126, "1"},      {127, "0"}, {128, "1"}, {36, "HHI"}, {57, "1"}};
    for (const Case& c : cases)
        EXPECT_EQ(configValue(config, c.id), QString::fromLatin1(c.value)) << c.id;
    // A second frame shows the same pages from the string; the SAR's values are not carried.
    TVintrel other;
    other.findChild<QSpinBox*>(QStringLiteral("edtSARAF"))->setValue(7);
    other.SetChartConfig(config);
    EXPECT_TRUE(other.MainIndicatorButton(mtBollingersBand)->isChecked());
    EXPECT_EQ(other.ColourButton(20)->Value(), 0x123456);
    EXPECT_EQ(other.findChild<QSpinBox*>(QStringLiteral("edtSARAF"))->value(), 7);
    other.ReloadChartConfig();
    EXPECT_EQ(other.GetChartConfig(), config);
    // The loader takes the pages: colours, style, fills, band and display time; the volume
    // panel its own colour.
    const TMultiChart& chart = other.Loader()->Plotter;
    ASSERT_FALSE(chart.functionPanels.empty());
    EXPECT_EQ(chart.functionPanels.back().panelType(), ftVolume);
    EXPECT_EQ(chart.functionPanels.back().colors[0], QColor(255, 0, 0));
    EXPECT_EQ(chart.backColor, QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(chart.mainType, mtBollingersBand);
    EXPECT_EQ(chart.bollingerLen, 15);
    EXPECT_EQ(chart.hlcStyle, smStick);
    EXPECT_TRUE(chart.hollowCandles);
    EXPECT_FALSE(chart.fillRising);
    EXPECT_EQ(other.Loader()->Chart.TimeZoneDisplay, tzExchange);
    // A cancelled dialog keeps the colour.
    QTest::mouseClick(other.ColourButton(20), Qt::LeftButton);
    EXPECT_EQ(other.ColourButton(20)->Value(), 0x123456);
}

TEST(ChartSettings, StringEdgeCases) {
    TVintrel frame;
    // Saved while showing ticks: the averages are chosen. Any other value chooses nothing.
    frame.SetChartConfig(QStringLiteral("30$5$"));
    EXPECT_TRUE(frame.MainIndicatorButton(mtMovingAverage)->isChecked());
    frame.SetChartConfig(QStringLiteral("30$9$"));
    for (int t = mtNone; t <= mtCompare; ++t)
        EXPECT_FALSE(frame.MainIndicatorButton(t)->isChecked()) << t;
    // An empty string: every indicator off, colours black, "Negative Candle" chosen.
    frame.SetChartConfig(QString());
    EXPECT_EQ(configValue(frame.GetChartConfig(), 54), "0");
    EXPECT_EQ(configValue(frame.GetChartConfig(), 106), "0");
    EXPECT_EQ(configValue(frame.GetChartConfig(), 127), "1");
    EXPECT_EQ(configValue(frame.GetChartConfig(), 125), "1");
    // Five indicators: the first three of the fixed order get panels, the volume among them.
    frame.SetChartConfig(QStringLiteral("54$1$57$1$65$1$50$1$56$1$74$00700$75$20$"
                                        "107$65280$100$255$"));
    frame.ReloadChartConfig();
    const auto& panels = frame.Loader()->Plotter.functionPanels;
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].panelType(), ftRelativeStrengthIndex);
    EXPECT_EQ(panels[0].colors[0], QColor(255, 0, 0));
    EXPECT_EQ(panels[1].panelType(), ftHistoricalCorrelation);
    EXPECT_EQ(panels[1].param, "00700,20");
    EXPECT_EQ(panels[2].panelType(), ftMACD);
    // A comparison symbol is written up to a "$" it holds.
    frame.findChild<QLineEdit*>(QStringLiteral("edtCompareSymbol"))->setText("AB$C");
    EXPECT_EQ(configValue(frame.GetChartConfig(), 36), "AB");
}

// ---- price styles, comparison, legends -----------------------------------------------------

TEST(ChartDrawing, SticksAndHollowCandles) {
    Chart c(72);  // bodies 6 pixels wide
    c.loader()->Plotter.mainType = mtNone;  // no averages across the bars
    const QRgb back = c.plot().backColor.rgb();
    const int i = 10;  // a rising bar
    const TStockDataRecord* r = c.loader()->MainData()->record(i);
    // Hollow: even wide candles are drawn in the narrow style, the rising body outlined only.
    c.loader()->Plotter.hollowCandles = true;
    c.control.Plot(false);
    {
        const TMultiChartPanel* main = c.plot().Panel(QStringLiteral("MAIN"));
        const int x0 = c.plot().XOfIndex(i) - 3;
        const int y =
            (main->GetYByValue(nullptr, r->open) + main->GetYByValue(nullptr, r->close)) / 2;
        EXPECT_EQ(c.control.Buffer().pixel(x0, y), c.plot().upColor.rgb());
        EXPECT_EQ(c.control.Buffer().pixel(x0 + 3, y), back);
        // With the fill on the rising side, the body is filled.
        c.loader()->Plotter.fillRising = true;
        c.control.Plot(false);
        EXPECT_EQ(c.control.Buffer().pixel(x0 + 3, y), c.plot().upColor.rgb());
    }
    // Sticks: half a step wide from high to low in the line colour, the close marked right.
    c.loader()->Plotter.hlcStyle = smStick;
    c.control.Plot(false);
    const TMultiChartPanel* main = c.plot().Panel(QStringLiteral("MAIN"));
    const int tw = int(std::floor(c.plot().TickWidth()));
    const int w = std::max(tw / 2, 1), x0 = c.plot().XOfIndex(i) - w / 2;
    const QRgb line = c.plot().closeLineColor.rgb();
    for (int k = 0; k < w; ++k)
        EXPECT_EQ(c.control.Buffer().pixel(x0 + k, main->GetYByValue(nullptr, r->low) - 1), line)
            << k;
    EXPECT_EQ(c.control.Buffer().pixel(x0 + w + 1, main->GetYByValue(nullptr, r->close)), line);
    EXPECT_EQ(c.control.Buffer().pixel(x0 + w + 1, main->GetYByValue(nullptr, r->low) - 1), back);
}

TEST(ChartDrawing, ComparisonLineAndLegends) {
    Chart c(40);
    // The compared symbol rises twice as fast in percent.
    const QString other = QStringLiteral("HSI-DAILY");
    for (int i = 0; i < 40; ++i)
        c.loader()->Chart.AddData(other, Chart::first() + i, 0, 0, 0, 100 + 0.4 * i, 0, -1);
    TMultiChart& m = c.loader()->Plotter;
    m.mainType = mtCompare;
    m.compareName = QStringLiteral("HSI");
    m.compareData = c.loader()->Chart.GetStockData(other);
    m.functionColors[0] = QColor(255, 128, 0);
    m.hlcStyle = smCandle;
    QImage image(600, 400, QImage::Format_RGB32);
    m.Plot(image, c.loader()->MainData(), c.loader()->DateFrom, c.loader()->DateTo);
    const TMultiChartPanel* main = m.Panel(QStringLiteral("MAIN"));
    // The price turns into a close line; the comparison shares its first point and ends higher.
    EXPECT_EQ(countColour(image, main->plot, m.upColor.rgb()), 0);
    EXPECT_GT(countColour(image, main->plot, m.closeLineColor.rgb()), 20);
    const int last = m.XOfIndex(39);
    int compareY = -1, priceY = -1;
    for (int y = main->plot.top() + 1; y < main->plot.bottom(); ++y) {
        if (compareY < 0 && image.pixel(last, y) == qRgb(255, 128, 0))
            compareY = y;
        if (priceY < 0 && image.pixel(last, y) == m.closeLineColor.rgb())
            priceY = y;
    }
    ASSERT_GT(compareY, 0);
    ASSERT_GT(priceY, 0);
    EXPECT_LT(compareY, priceY);
    // Legends: the price, its comparison; latest values at 0, the record's under a pointer.
    const auto labels = m.LegendLabels(*main, 0);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].name, "00005");
    EXPECT_EQ(labels[0].value, "53.90");
    EXPECT_EQ(labels[1].name, "HSI");
    EXPECT_EQ(labels[1].value, "115.60");
    EXPECT_EQ(m.LegendLabels(*main, m.XOfIndex(5))[0].value, "50.50");
    // Its percent scale stands left of the plot, the margins on both sides equal.
    EXPECT_EQ(main->plot.left(), image.width() - (main->plot.right() + 1));
    EXPECT_GT(
        countColour(image,
                    QRect(main->plot.left() - 6, main->plot.top() + 6, 5, main->plot.height() - 12),
                    m.borderColor.rgb()),
        10);
    // The legend row shows the comparison's colour box above the plot.
    const QRect row(main->outer.left(), main->outer.top(), main->outer.width(),
                    main->plot.top() - main->outer.top());
    EXPECT_GT(countColour(image, row, qRgb(255, 128, 0)), 20);
}

TEST(ChartDrawing, IndicatorLegendsNameTheirCurvesAndMACDDrawsBars) {
    Chart c(80);
    TMultiChart& m = c.loader()->Plotter;
    TFunctionPanelConfig macd("TMACDFunction", "12,26,9");
    macd.colors[0] = QColor(10, 20, 30);
    macd.colors[1] = QColor(40, 50, 60);
    macd.colors[2] = QColor(200, 0, 100);
    m.functionPanels = {macd};
    TStockData* data = c.loader()->MainData();
    data->Add(Chart::first() + 80, 60, 58, 59, 59, 0);  // a bar without volume
    c.loader()->DateTo = Chart::first() + 81;
    c.control.Plot(false);
    const TMultiChartPanel* panel = m.Panel(QStringLiteral("TMACDFunction"));
    ASSERT_TRUE(panel);
    const auto labels = m.LegendLabels(*panel, 0);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].name, "MACD (12,26,9)");
    EXPECT_TRUE(labels[0].colors.empty());
    EXPECT_EQ(labels[3].name, "DIFF");
    EXPECT_EQ(labels[3].colors[0], QColor(200, 0, 100));
    // Too long for one row on a narrow chart, the legend wraps and the plot starts lower.
    const int oneRow = panel->plot.top() - panel->outer.top();
    c.control.resize(260, 1400);
    c.control.Plot(false);
    const TMultiChartPanel* narrow = m.Panel(QStringLiteral("TMACDFunction"));
    const int rows = narrow->plot.top() - narrow->outer.top();
    EXPECT_GT(rows, oneRow);
    EXPECT_EQ(rows % oneRow, 0);
    // The whole legend area stands in a frame of the border colour, also under the crosshair.
    c.control.SetInteractionMode(imCross);
    QTest::mouseMove(&c.control, QPoint(m.XOfIndex(40), m.Panels()[0].plot.center().y()));
    for (const QImage& image : {c.control.Buffer(), c.control.Screen()}) {
        const QRect frame(narrow->outer.topLeft(), QPoint(narrow->outer.right(), narrow->plot.top()));
        const QRgb border = m.borderColor.rgb();
        int off = 0;
        for (int x = frame.left(); x <= frame.right(); ++x)
            off += (image.pixel(x, frame.top()) != border) + (image.pixel(x, frame.bottom()) != border);
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            off += (image.pixel(frame.left(), y) != border) + (image.pixel(frame.right(), y) != border);
        EXPECT_EQ(off, 0);
    }
    c.control.SetInteractionMode(imNone);
    c.control.resize(600, 400);
    c.control.Plot(false);
    panel = m.Panel(QStringLiteral("TMACDFunction"));
    // The difference stands on the zero line as bars.
    EXPECT_GT(countColour(c.control.Buffer(), panel->plot.adjusted(1, 1, -1, -1), qRgb(200, 0, 100)),
              100);
    // No volume, no bar.
    const TMultiChartPanel* volume = m.Panel(QStringLiteral("VOLUME"));
    const int x = m.XOfIndex(80);
    EXPECT_EQ(c.control.Buffer().pixel(x, volume->plot.bottom() - 2), m.backColor.rgb());
    // A volume panel of the settings draws its bars in its own colour, not the candles'.
    TFunctionPanelConfig bars;
    bars.type = ftVolume;
    bars.colors[0] = QColor(255, 0, 255);
    m.showVolume = false;
    m.functionPanels = {bars, macd};
    c.control.Plot(false);
    volume = m.Panel(QStringLiteral("VOLUME"));
    ASSERT_TRUE(volume);
    EXPECT_EQ(c.control.Buffer().pixel(m.XOfIndex(40), volume->plot.bottom() - 2), qRgb(255, 0, 255));
    EXPECT_EQ(m.Panels()[2].type, ftMACD);  // below the volume, in the order given
}

TEST(ChartDrawings, ADrawingFollowsItsIndicatorPanel) {
    Chart c(80);
    TMultiChart& m = c.loader()->Plotter;
    m.functionPanels = {{"TRelativeStrengthFunction", "14"}, {"TMomentumFunction", "20"}};
    c.control.Plot(false);
    const TMultiChartPanel mtm = *m.Panel(QStringLiteral("TMomentumFunction"));
    c.control.SetInteractionMode(imLineDrawing);
    const QPoint a(m.XOfIndex(30), mtm.plot.top() + 10), b(m.XOfIndex(50), mtm.plot.bottom() - 10);
    QTest::mousePress(&c.control, Qt::LeftButton, {}, a);
    QTest::mouseRelease(&c.control, Qt::LeftButton, {}, b);
    ASSERT_EQ(c.control.DrawingCount(), 1);
    EXPECT_EQ(c.control.Drawing(0)->panelType, ftMomentum);
    // The momentum moves up a panel: the line is drawn there; switched off, it is not shown.
    m.functionPanels = {{"TMomentumFunction", "20"}};
    c.control.Plot(false);
    const QRect moved = m.Panel(QStringLiteral("TMomentumFunction"))->plot;
    const QRgb line = m.lineColor.rgb();
    EXPECT_GT(countColour(c.control.Buffer(), moved.adjusted(1, 1, -1, -1), line), 20);
    m.functionPanels = {{"TRelativeStrengthFunction", "14"}};
    c.control.Plot(false);
    const QRect rsi = m.Panel(QStringLiteral("TRelativeStrengthFunction"))->plot;
    EXPECT_EQ(countColour(c.control.Buffer(), rsi.adjusted(1, 1, -1, -1), line), 0);
}

// ---- time axis ---------------------------------------------------------------------------------

TEST(ChartTimeAxis, DisplayRangesAndWhatTheyLetThrough) {
    TStockChart chart;
    const rt::TDateTime day = rt::EncodeDate(2024, 5, 17);
    chart.WindowStart = day + 17.0 / 24;
    chart.WindowEnd = day + 2 - 1.0 / 86400;
    EXPECT_TRUE(chart.CheckTimeInRange(day + 0.3));  // no ranges: everything
    chart.AddDisplayTimeRange(21.0 / 24, 3.0 / 24);
    ASSERT_EQ(chart.DisplayTimeRanges().size(), 2u);
    EXPECT_TRUE(chart.CrossesMidnight());
    EXPECT_NEAR(chart.DisplayTimeRanges()[0].end, rt::EncodeTime(23, 59, 59, 999), 1e-12);
    EXPECT_TRUE(chart.DisplayTimeRanges()[1].nextDay);
    EXPECT_NEAR(chart.OvernightEnd(), 3.0 / 24, 1e-12);
    struct Case {
        double hours;  // from the window's first midnight
        bool in;
    } cases[] = {{21, true}, {23.99, true}, {24.5, true}, {27, true}, {27.1, false},
                 {20.9, false}, {45, true}, {12, false}};
    for (const Case& c : cases)
        EXPECT_EQ(chart.CheckTimeInRange(day + c.hours / 24), c.in) << c.hours;
    chart.ClearDisplayTimeRange();
    EXPECT_FALSE(chart.CrossesMidnight());
    EXPECT_TRUE(chart.CheckTimeInRange(day + 0.5));
}

namespace {

// One day of 1-minute bars of 00005 from 09:30 to 16:00, lunch hour included, the close line.
struct IntradayChart {
    TChartControl control;
    rt::TDateTime day = rt::EncodeDate(2024, 5, 17);
    IntradayChart() {
        control.resize(900, 400);
        TChartLoader* l = control.Loader();
        l->Symbol = QStringLiteral("00005");
        l->ChartType = ct1Min;
        for (int m = 9 * 60 + 30; m <= 16 * 60; ++m) {
            const double c = 50 + (m % 7) * 0.1;
            l->Chart.AddData(QStringLiteral("00005-1MIN"), day + m / 1440.0, c + 0.1, c - 0.1, c,
                             c, 100, -1);
        }
        l->DateFrom = day + 9.5 / 24;
        l->DateTo = day + 16.0 / 24;
        l->Plotter.hlcStyle = smCloseLine;
        control.show();
    }
    int labelX(const QString& text) {
        for (const auto& label : control.Loader()->Plotter.TimeLabels())
            if (label.label == text)
                return label.x;
        return -1;
    }
};

}  // namespace

TEST(ChartTimeAxis, TheAxisSkipsTheLunchBreakAndShowsTheChosenZone) {
    IntradayChart c;
    TChartLoader* l = c.control.Loader();
    c.control.Plot(false);
    EXPECT_EQ(l->Plotter.RecordCount(), 391);  // no ranges: every bar
    l->Chart.AddDisplayTimeRange(9.5 / 24, 12.0 / 24);
    l->Chart.AddDisplayTimeRange(13.0 / 24, 16.0 / 24);
    c.control.Plot(false);
    const TMultiChart& m = l->Plotter;
    EXPECT_EQ(m.RecordCount(), 151 + 181);
    // 13:00 follows 12:00 by one step: the lunch hour takes no room on the axis.
    ASSERT_GT(c.labelX("12:00"), 0);
    EXPECT_EQ(c.labelX("13:00") - c.labelX("12:00"), m.XOfIndex(151) - m.XOfIndex(150));
    EXPECT_EQ(m.TimeLabels().front().label2, "17 May");
    // The close line runs through every column from the first bar to the last.
    const TMultiChartPanel* main = m.Panel(QStringLiteral("MAIN"));
    const QRgb line = m.closeLineColor.rgb();
    int empty = 0;
    for (int x = m.XOfIndex(0); x <= m.XOfIndex(m.RecordCount() - 1); ++x)
        if (countColour(c.control.Buffer(), QRect(x, main->plot.top() + 1, 1, main->plot.height() - 2),
                        line) == 0)
            ++empty;
    EXPECT_EQ(empty, 0);
    // Exchange time an hour ahead of the server's: every label moves by an hour.
    l->Chart.ExchangeOffset = 9;
    l->Chart.TimeZoneDisplay = tzExchange;
    c.control.Plot(false);
    EXPECT_EQ(m.TimeLabels().front().label, "10:30");
    EXPECT_GT(c.labelX("14:00"), 0);
    EXPECT_EQ(c.labelX("14:00") - c.labelX("13:00"), m.XOfIndex(151) - m.XOfIndex(150));
}

TEST(ChartCrosshair, TheTimeReadOutFollowsTheLocalZone) {
    // The read-out's first two lines (price and time) as drawn for the pointer at bar i.
    const auto readOut = [](IntradayChart& c, int i) {
        const TMultiChart& m = c.control.Loader()->Plotter;
        // Away first: a move to where the pointer already is reaches no one.
        QTest::mouseMove(&c.control, QPoint(2, 2));
        QTest::mouseMove(&c.control, QPoint(m.XOfIndex(i), m.Panels()[0].plot.center().y()));
        const QRect box = readOutBox(c.control.Screen());
        return c.control.Screen().copy(box.left() + 1, box.top() + 1, box.width() - 2, 29);
    };
    struct Case {
        const char* zone;
        int minutes;  // the zone ahead of the server's UTC+8
    } cases[] = {{"Asia/Tokyo", 60}, {"Asia/Hong_Kong", 0}, {"Asia/Kolkata", -150}};
    for (const Case& k : cases) {
        kx2test::EnvVar tz("TZ", k.zone);
        IntradayChart c;
        c.control.Plot(false);
        c.control.SetInteractionMode(imCross);
        c.control.Loader()->Chart.TimeZoneDisplay = tzServer;
        const QImage serverLater = readOut(c, 200 + k.minutes);
        const QImage serverSame = readOut(c, 200);
        c.control.Loader()->Chart.TimeZoneDisplay = tzLocal;
        const QImage local = readOut(c, 200);
        EXPECT_EQ(local, serverLater) << k.zone;
        EXPECT_EQ(local == serverSame, k.minutes == 0) << k.zone;
    }
}

TEST(ChartTimeAxis, LabelDensityFollowsTheWindow) {
    struct Case {
        int days;
        TTickTimeDensity density;
        const char* first;
        const char* second;
    } cases[] = {{801, ttdYear, "2024", ""}, {100, ttdMonth, "Jan", "2024"},
                 {20, ttdDay, "2", "Jan"}};
    for (const Case& k : cases) {
        Chart c(k.days);
        EXPECT_EQ(c.plot().Density(), k.density) << k.days;
        ASSERT_FALSE(c.plot().TimeLabels().empty());
        EXPECT_EQ(c.plot().TimeLabels().front().label, k.first) << k.days;
        EXPECT_EQ(c.plot().TimeLabels().front().label2, k.second) << k.days;
    }
    // A two-year daily window labels the year at each January.
    Chart c(500);
    int years = 0;
    for (const auto& label : c.plot().TimeLabels())
        if (label.label == "Jan" && label.label2 == "2025")
            ++years;
    EXPECT_EQ(years, 1);
}

TEST(ChartDrawing, TitleBandNamesTheSymbolInTheLanguageShown) {
    Chart c(20);
    TChartDataManager& m = c.loader()->Manager;
    m.OnReceiveStockName(nullptr, QStringLiteral("00005"), QStringLiteral("ABC$HOLDINGS"), "E");
    m.OnReceiveStockName(nullptr, QStringLiteral("00005"), QStringLiteral("OTHER"), "E");
    m.OnReceiveStockName(nullptr, QStringLiteral("00700"), QStringLiteral("TENCENT"), "C");
    c.control.Plot(false);
    EXPECT_EQ(c.plot().title, "#00005   ABC HOLDINGS");
    EXPECT_TRUE(c.plot().dateText.startsWith("Date: "));
    EXPECT_FALSE(c.loader()->StockNames.contains("00700"));
    // The band is drawn in the border colour above the panels.
    const int top = c.plot().Panels().front().outer.top();
    EXPECT_EQ(c.control.Buffer().pixel(c.control.Buffer().width() / 2, top - 2),
              c.plot().borderColor.rgb());
}

TEST(ChartCrosshair, LegendsShowTheValuesUnderThePointer) {
    Chart c(60);
    c.control.SetInteractionMode(imCross);
    const TMultiChartPanel main = *c.plot().Panel(QStringLiteral("MAIN"));
    const QRect row(main.outer.left() + 1, main.outer.top() + 1, main.outer.width() - 2,
                    main.plot.top() - main.outer.top() - 1);
    const auto legend = [&](const QImage& image) { return image.copy(row); };
    const QImage latest = legend(c.control.Buffer());
    QTest::mouseMove(&c.control, QPoint(c.plot().XOfIndex(5), main.plot.center().y()));
    EXPECT_NE(legend(c.control.Screen()), latest);  // 50.50 where the buffer shows 55.90
    // The buffer keeps the latest values for the next pointer move.
    EXPECT_EQ(legend(c.control.Buffer()), latest);
    QTest::mouseMove(&c.control, QPoint(c.plot().XOfIndex(59), main.plot.center().y()));
    EXPECT_EQ(legend(c.control.Screen()), latest);
}

TEST(ChartCursors, DrawingToolsHaveTheirOwnCursors) {
    Chart c(10);
    struct Case {
        TInteractionMode mode;
        const char* image;
    } cases[] = {{imFibonacci, "Fibonacci"}, {imGannAngles, "GannAngles"},
                 {imLineErasing, "Eraser"}, {imFibTimeZone, "FibTimeZone"}};
    for (const Case& k : cases) {
        c.control.SetInteractionMode(k.mode);
        EXPECT_EQ(c.control.cursor().shape(), Qt::BitmapCursor) << k.image;
        EXPECT_FALSE(c.control.cursor().pixmap().isNull()) << k.image;
        EXPECT_EQ(c.control.cursor().pixmap().toImage(),
                  ChartCursor(QString::fromLatin1(k.image)).pixmap().toImage());
    }
    c.control.SetInteractionMode(imLineDrawing);
    EXPECT_EQ(c.control.cursor().shape(), Qt::CrossCursor);
    c.control.SetInteractionMode(imNone);
    EXPECT_EQ(c.control.cursor().shape(), Qt::ArrowCursor);
}

TEST(ChartFrame, FullStateStringRestoresSymbolPeriodRangeAndPages) {
    TVintrel frame;
    frame.SetSymbol(QStringLiteral("00005"));
    frame.ChartTypeBox()->setCurrentIndex(ctDaily);
    frame.cbChartTypeChange(frame.ChartTypeBox());
    frame.DateRangeBox()->setCurrentIndex(2);
    frame.cbDateRangeChange(frame.DateRangeBox());
    frame.SpinBox(31)->setValue(7);
    const QString state = frame.GetString();
    EXPECT_TRUE(state.startsWith("0$00005$1$1$2$2$10$")) << state.toStdString();
    TVintrel other;
    other.SetString(state);
    EXPECT_EQ(other.Symbol(), "00005");
    EXPECT_EQ(other.ChartType(), ctDaily);
    EXPECT_EQ(other.DateRangeBox()->currentIndex(), 2);
    EXPECT_EQ(other.SpinBox(31)->value(), 7);
    // The refresh that follows took the symbol and the pages into the loader.
    EXPECT_EQ(other.Loader()->Symbol, "00005");
    EXPECT_EQ(other.Loader()->Plotter.averages[0], 7);
    EXPECT_EQ(other.GetString(), state);
}
