#pragma once

#include "ChartConst.h"
#include "StockData.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One panel of the chart: its legend row above the plot area and the value range it maps
// onto the plot.
struct TChartPanel {
    QString name;  // "MAIN", "VOLUME" or the indicator's class name
    int type = ftNone;  // ftNone for the price panel, else the indicator's TFuncPanelType
    QRect outer;
    QRect plot;
    double minimum = 0, maximum = 1;
    // The value scale as last drawn: the step (0 for a function's own ticks), the tick values
    // and the labels drawn for them (a label that would overlap the one below is left out).
    double step = 0;
    std::vector<double> ticks;
    std::vector<std::pair<double, QString>> labels;
    double ValueAt(int y) const;
    int YOf(double value) const;
};

// An indicator panel below the price: the function class, its parameter text, its panel type
// (ftStart: the class's own; ftVolume for the volume bars) and its curves' colours (invalid:
// the chart's own).
struct TFunctionPanelConfig {
    TFunctionPanelConfig() = default;
    TFunctionPanelConfig(const char* cls, const char* parameters)
        : functionClass(QString::fromLatin1(cls)), param(QString::fromLatin1(parameters)) {}
    QString functionClass;
    QString param;
    TFuncPanelType type = ftStart;
    QColor colors[3];
    TFuncPanelType panelType() const {
        return type != ftStart ? type : FuncPanelTypeOf(functionClass);
    }
};

// The curves of one indicator as drawn: values per curve and shown record, and how each is
// drawn and labelled.
struct TChartCurveSet {
    QString name, param;
    std::vector<std::vector<double>> values;
    std::vector<QColor> colors;
    std::vector<int> conventions;  // 0 line, 2 bars from zero, 3 dots
    QStringList curveNames;
    // A function with a fixed range (RSI: 0 to 100) keeps it; its own tick values, if any.
    bool fixedRange = false;
    double fixedTop = 0, fixedBottom = 0;
    std::vector<double> tickOverride;
};

// One entry of a panel's legend row.
struct TLegendLabel {
    QString name;
    std::vector<QColor> colors;  // empty: a heading without a colour box
    QString value;
};

// The stacked panels of one instrument: candles (or a close line) with moving averages,
// volume and up to three indicator panels, drawn off-screen into one image. It keeps the
// geometry of the last plot so that mouse read-outs need no indicator run.
class QFontMetrics;
class QPainter;

class TMultiChart {
public:
    static constexpr int MaxFunctionPanels = 3;

    // Draws the records of the window into the image (sized by the caller).
    void Plot(QImage& image, TStockData* data, rt::TDateTime from, rt::TDateTime to);

    // Geometry and values of the last plot.
    const std::vector<TChartPanel>& Panels() const { return m_panels; }
    const TChartPanel* PanelAt(int x, int y) const;
    const TChartPanel* Panel(const QString& name) const;
    double TickWidth() const { return m_tickWidth; }
    int RecordCount() const { return int(m_times.size()); }
    // The shown record under x (clamped to the ends); -1 without records.
    int IndexAtX(int x) const;
    int XOfIndex(int i) const;
    rt::TDateTime TimeAt(int x) const;
    // The x of a time: of its record, or of the first shown record after it.
    int XOfTime(rt::TDateTime t) const;
    rt::TDateTime TimeOfIndex(int i) const;
    const TStockDataRecord* RecordAtX(int x) const;
    bool Intraday() const { return m_intraday; }
    // The value of curve k of function panel p at shown record i (NaN when none).
    double CurveValue(int panel, int curve, int i) const;

    // The legend rows of every panel with the read-out at x (0: the latest values).
    void DrawLegends(QPainter& p, int x) const;
    std::vector<TLegendLabel> LegendLabels(const TChartPanel& panel, int x) const;
    // The time labels of the last plot: x, label and second label.
    struct TTimeLabel {
        int x;
        QString label, label2;
    };
    const std::vector<TTimeLabel>& TimeLabels() const { return m_timeLabels; }
    TTickTimeDensity Density() const { return m_density; }

    // Settings read by the next plot.
    QColor backColor = QColor(0, 0, 0);
    QColor borderColor = QColor(192, 192, 192);
    QColor fontColor = QColor(192, 192, 192);
    QColor tickLineColor;  // the grid; invalid draws none
    // User drawings and the crosshair.
    QColor lineColor = QColor(192, 192, 192);
    QColor closeLineColor = QColor(0, 255, 0);
    QColor upColor = QColor(0, 200, 0);
    QColor downColor = QColor(230, 0, 0);
    // Moving averages 1-3; the first also draws the band, the SAR and the comparison.
    QColor functionColors[3] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255)};
    THLCStyle hlcStyle = smCandle;
    // Every candle drawn with one side outlined, however wide.
    bool hollowCandles = false;
    // Rising candles filled and falling ones outlined (else the other way round).
    bool fillRising = false;
    bool showVolume = true;
    TMainPanelType mainType = mtMovingAverage;
    int averages[3] = {10, 20, 50};
    int bollingerLen = 12, bollingerSD = 2;
    int sarAF = 2, sarMAF = 20;
    // The symbol compared in percent and its store over the same period.
    QString compareName;
    TStockData* compareData = nullptr;
    std::vector<TFunctionPanelConfig> functionPanels;
    QString title, dateText;  // the band above the panels: left and right
    QString priceName;
    // Another symbol's store by its key, for the indicators that read two.
    std::function<TStockData*(const QString& key)> dataRequire;
    // Stored time to shown time, for the axis labels; unset shows times as stored.
    std::function<rt::TDateTime(rt::TDateTime)> displayTime;

private:
    void layout(int width, int height);
    void collect(TStockData* data, rt::TDateTime from, rt::TDateTime to);
    void runFunctions(TStockData* data, rt::TDateTime from, rt::TDateTime to);
    void drawPrice(QPainter& p);
    // Bars in the panel's colour; without one, in the colour of their candle.
    void drawVolume(QPainter& p, const TChartPanel& panel, const QColor& colour);
    void drawFunction(QPainter& p, const TChartPanel& panel, int k);
    void drawCurve(QPainter& p, const TChartPanel& panel, const std::vector<double>& values,
                   const QColor& color);
    void drawCurveSet(QPainter& p, const TChartPanel& panel, const TChartCurveSet& set);
    void runFunction(TStockData* data, const QString& functionClass, const QString& param,
                     TChartCurveSet& set, rt::TDateTime from, rt::TDateTime to);
    void drawPriceSeries(QPainter& p, const TChartPanel& main);
    // The panel's ticks (its own or every step) and the dotted grid lines across its plot.
    void drawGrid(QPainter& p, TChartPanel& panel, const std::vector<double>* overrides = nullptr);
    void collectCompare(rt::TDateTime from, rt::TDateTime to);
    int shownIndex(int x) const;
    int legendRows(const QFontMetrics& fm, const TChartPanel& panel) const;
    void drawValueAxis(QPainter& p, TChartPanel& panel);
    void drawTimeAxis(QPainter& p);
    int indexOfTime(rt::TDateTime t) const;

    std::vector<TChartPanel> m_panels;
    std::vector<TStockDataRecord> m_records;
    std::vector<rt::TDateTime> m_times;
    std::vector<std::vector<double>> m_averageValues;
    // The price panel's indicators, and each function panel's (empty for the volume).
    std::vector<TChartCurveSet> m_mainSets;
    std::vector<TChartCurveSet> m_functionSets;
    std::vector<TFunctionPanelConfig> m_shownPanels;
    // Closes of the compared symbol at the shown records (NaN where it has none) and its base.
    std::vector<double> m_compareCloses;
    double m_compareBase = 0;
    double m_priceBase = 0;  // the price's first close while a comparison is drawn
    std::vector<TTimeLabel> m_timeLabels;
    TTickTimeDensity m_density = ttdMonth;
    rt::TDateTime m_beforeWindow = 0;
    QRect m_area;
    double m_tickWidth = 0;
    bool m_intraday = false;
    bool m_tick = false;
    QString m_format = QStringLiteral("0.00");
};

// A whole axis number: 100000s as "K", millions as "M" (one decimal for a fraction of a
// million below ten million), billions as "B" likewise, other values in plain digits.
QString FormatAxisNumber(double value);
// The step between the value labels of a scale from bottom to top: a fifth of the range
// rounded up to 2, 2.5, 5 or 10 times a power of ten. A flat range takes a fifth of its value
// (2 when it is zero); the primary scale's range is at least 0.0000001.
double AxisTickStep(double top, double bottom, bool primary = true);
// The multiples of the step strictly between bottom and top.
std::vector<double> AxisTicks(double top, double bottom, double step);
// The label of a tick: whole numbers of 100 and more (the tick value for a function's own
// ticks, else the step) as FormatAxisNumber; otherwise the price format of the chart's data,
// or "#0.0#" on the primary and "#0.#" on the secondary scale without data.
QString AxisLabel(double value, double step, bool ownTick, bool primary,
                  const QString& priceFormat);
