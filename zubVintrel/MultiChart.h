#pragma once

#include "ChartConst.h"
#include "StockData.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class TMultiChart;
class TMultiChartPanel;
class TMultiChartSeries;

// Which value scale of its panel a series uses, and whether it widens that scale's range.
// The primary scale is labelled at the right edge of the plot, the secondary at the left.
enum TScaleMode : quint8 { smSuperior, smLeftMajor, smLeftMinor, smRightMajor, smRightMinor };

// The axis a value width or length is asked for.
enum TMultiChartAxis { mcaX, mcaY };

// One entry of a panel's legend row: a name, its colour box (empty: a heading without one)
// and the read-out.
struct TLegendLabel {
    QString name;
    std::vector<QColor> colors;
    QString value;
};

// Receives the legend labels of a series: the series, the name, the canvas (none when only
// collected), whether a colour box is drawn, its colours and the read-out text.
using TLegendLabelHandler =
    std::function<void(TMultiChartSeries* series, const QString& name, QPainter* canvas,
                       bool colorBox, const std::vector<QColor>& colors, const QString& value)>;

// One drawn layer of a panel. The panel installs the four mappings between values and
// pixels when the series joins it.
class TMultiChartSeries {
public:
    TMultiChartSeries() = default;
    virtual ~TMultiChartSeries() = default;
    TMultiChartSeries(const TMultiChartSeries&) = delete;
    TMultiChartSeries& operator=(const TMultiChartSeries&) = delete;

    virtual double GetTopValue() = 0;
    virtual double GetLeftValue() = 0;
    virtual double GetBottomValue() = 0;
    virtual double GetRightValue() = 0;
    virtual bool GetIsTickOverride() const { return false; }
    virtual bool GetIsLabelFormatOverride() const { return false; }
    virtual int GetTickCount() const { return 0; }
    virtual double GetTicks(int) const { return 0; }
    // The read-out at pixel x; 0 asks for the latest value.
    virtual QString GetValueStringAtX(int) { return QString(); }
    virtual void SetTopValue(double) {}
    virtual void SetBottomValue(double) {}
    virtual void Draw(QPainter& canvas) = 0;
    virtual void EnumLegendLabels(int x, QPainter* canvas, const TLegendLabelHandler& handler);
    virtual QString FormatValue(double) const { return QString(); }

    QString Name;
    std::function<int(double)> GetXByValue;
    std::function<int(double)> GetYByValue;
    std::function<double(int)> GetValueByX;
    std::function<double(int)> GetValueByY;
    TScaleMode ScaleMode = smLeftMajor;
    QColor Color;
};

// A time tick handed to every panel: its value on the horizontal scale and two label lines.
struct TVerticalTickRecord {
    double value = 0;
    QString label, label2;
};

// The four edges of a value scale.
struct TPanelScale {
    double top = 0, left = 0, bottom = 0, right = 0;
};

// One panel of the chart: a legend row above its plot, a primary and a secondary value scale
// widened by its series, and the time grid the chart hands to it. The outer and plot
// rectangles are inclusive; the mappings work on their edges right() + 1 and bottom() + 1, so
// that neighbouring panels share one border line.
class TMultiChartPanel {
public:
    TMultiChartPanel(TMultiChart* chart, const QString& name, int weight, bool visible);

    void AddSeries(TMultiChartSeries* series);
    // Keeps the ticks sorted: after every tick of a value up to Value.
    void AddVerticalTick(double Value, const QString& Label, const QString& Label2);
    void ClearVerticalTicks() { timeTicks.clear(); }
    void Clear();
    void Draw(QPainter& canvas);
    void DrawBorder(QPainter& canvas);
    void DrawHorizontalTicks(QPainter& canvas);
    // The legend row with the read-out at x (0: the latest values); a row too narrow wraps
    // and pushes the plot down.
    void DrawLegend(QPainter& canvas, int x);
    void DrawVerticalTicks(QPainter& canvas);
    void RescalePanel();
    int GetSeriesCount() const { return int(series.size()); }
    bool IsBondFormat() const;
    void LegendLabelHandler(TMultiChartSeries* series, const QString& name, QPainter* canvas,
                            bool colorBox, const std::vector<QColor>& colors, const QString& value);
    // Each sets the outer edge and the matching plot edge; the plot starts one legend row
    // below the top.
    void SetTop(int v);
    void SetLeft(int v);
    void SetRight(int v);
    void SetBottom(int v);

    // Mappings through the scale of the series (the primary one without a series).
    int GetXByValue(const TMultiChartSeries* series, double v) const;
    int GetYByValue(const TMultiChartSeries* series, double v) const;
    double GetValueByX(const TMultiChartSeries* series, int x) const;
    double GetValueByY(const TMultiChartSeries* series, int y) const;

    QString name, caption;
    int weight = 0;
    int index = 0;
    int type = ftNone;  // ftNone for the price panel, else the indicator's TFuncPanelType
    QRect outer, plot;
    TPanelScale primary, secondary;
    bool primaryHasSeries = false, secondaryHasSeries = false;
    TMultiChartSeries* primaryTickOverride = nullptr;
    TMultiChartSeries* secondaryTickOverride = nullptr;
    TMultiChartSeries* primaryReference = nullptr;
    TMultiChartSeries* secondaryReference = nullptr;
    bool visible = true;
    std::vector<TMultiChartSeries*> series;  // the chart owns them
    QColor backColor, borderColor, tickLineColor, fontColor;
    QFont font;
    std::vector<TVerticalTickRecord> timeTicks;
    bool showsTimeLabels = false;
    int legendX = 0, legendY = 0;
    std::function<double(TMultiChartAxis, double, double)> valueWidth;
    std::function<double(TMultiChartAxis, double, double)> valueLength;
    int bondDenominator = -1;
    TMultiChart* chart = nullptr;
    // The primary scale as last drawn: the step (0 for a series' own ticks), the tick values
    // and the labels drawn for them (a label that would overlap the one below is left out).
    double step = 0;
    std::vector<double> ticks;
    std::vector<std::pair<double, QString>> labels;

private:
    const TPanelScale& scaleOf(const TMultiChartSeries* s) const;
    int plotRight() const { return plot.right() + 1; }
    int plotBottom() const { return plot.bottom() + 1; }
    QString tickLabel(double value, double step, bool own, bool primaryScale) const;
    void drawScale(QPainter& canvas, bool primaryScale);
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

class TStockSeries;
class THLCSeries;

// The drawing engine of the chart: vertically stacked panels sharing one horizontal axis,
// drawn off-screen into one image. Each plot builds the series of the settings below on the
// stores it is given (price, averages or band, comparison, volume and up to three indicator
// panels) and draws them through their panels; it keeps the panels and series of the last
// plot for the mouse read-outs and the drawings' coordinates.
class TMultiChart {
public:
    static constexpr int MaxFunctionPanels = 3;

    TMultiChart() = default;
    virtual ~TMultiChart() = default;
    TMultiChart(const TMultiChart&) = delete;
    TMultiChart& operator=(const TMultiChart&) = delete;

    TMultiChartPanel* AddPanel(const QString& Name, int Weight, bool Visible);
    // The series joins the named panel and the chart owns it; without such a panel the
    // series is handed back untouched (false).
    bool AddSeries(const QString& PanelName, std::unique_ptr<TMultiChartSeries>& Series);
    void AddVerticalTick(double Value, const QString& Label, const QString& Label2);
    virtual void ClearSeries();
    virtual void ClearPanels();
    TMultiChartPanel* GetPanel(int i);
    TMultiChartPanel* GetPanelAt(int x, int y);
    // The panels' shares of the plot height and their edges; only the lowest visible panel
    // shows the time labels.
    void RelocatePanels(int width, int height);
    virtual double GetValueWidth(TMultiChartPanel* Sender, TMultiChartAxis Axis, double A,
                                 double B) const;
    virtual double GetValueLength(TMultiChartPanel* Sender, TMultiChartAxis Axis, double Length,
                                  double Start) const;

    // Builds the series of the settings over the window and draws them into the image (sized
    // by the caller).
    void Plot(QImage& image, TStockData* data, rt::TDateTime from, rt::TDateTime to);
    // Draws the panels and series as they stand.
    void Plot(QImage& image);

    // Geometry and values of the last plot.
    const std::deque<TMultiChartPanel>& Panels() const { return m_panels; }
    const TMultiChartPanel* PanelAt(int x, int y) const;
    const TMultiChartPanel* Panel(const QString& name) const;
    // The price series' step in pixels from one record to the next.
    double TickWidth() const;
    int RecordCount() const { return int(m_times.size()); }
    // The shown record under x (clamped to the ends); -1 without records.
    int IndexAtX(int x) const;
    int XOfIndex(int i) const;
    // The horizontal value under x: the record number, 1 for the first shown record.
    double ValueAtX(int x) const;
    int XOfValue(double v) const;
    rt::TDateTime TimeAt(int x) const;
    // The record number of a time: of its record, or of the first shown record after it.
    double ValueOfTime(rt::TDateTime t) const;
    rt::TDateTime TimeOfIndex(int i) const;
    const TStockDataRecord* RecordAtX(int x) const;
    bool Intraday() const { return m_intraday; }
    // The value of curve k of function panel p at shown record i (NaN when none), as drawn.
    double CurveValue(int panel, int curve, int i) const;

    // The legend rows of every visible panel with the read-out at x (0: the latest values).
    void DrawLegends(QPainter& p, int x);
    std::vector<TLegendLabel> LegendLabels(const TMultiChartPanel& panel, int x) const;
    // The time labels of the last plot: x, label and second label.
    struct TTimeLabel {
        int x;
        QString label, label2;
    };
    const std::vector<TTimeLabel>& TimeLabels() const { return m_timeLabels; }
    TTickTimeDensity Density() const { return m_density; }
    // The main price series' store of the last plot.
    TStockData* GetStockData() const { return m_data; }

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
    int bondDenominator = -1;  // bond price labels on the price panel; -1 none
    // Another symbol's store by its key, for the indicators that read two.
    std::function<TStockData*(const QString& key)> dataRequire;
    // Stored time to shown time, for the axis labels; unset shows times as stored.
    std::function<rt::TDateTime(rt::TDateTime)> displayTime;

private:
    void buildPanels();
    void buildSeries(TStockData* data);
    void addSeries(TMultiChartPanel& panel, std::unique_ptr<TMultiChartSeries> series,
                   TScaleMode mode);
    void collect(TStockData* data, rt::TDateTime from, rt::TDateTime to);
    void drawVerticalTicks();
    void drawTitle(QPainter& p);
    const TMultiChartPanel* mainPanel() const {
        return m_panels.empty() ? nullptr : &m_panels.front();
    }

    std::deque<TMultiChartPanel> m_panels;
    std::vector<std::unique_ptr<TMultiChartSeries>> m_series;
    TStockSeries* m_main = nullptr;
    TStockData* m_data = nullptr;
    QRect m_area;                                     // the chart's plot rectangle, inclusive
    std::vector<TFunctionPanelConfig> m_shownPanels;  // the panels below the price
    rt::TDateTime m_windowStart = 0, m_windowEnd = 0;
    std::vector<TStockDataRecord> m_records;
    std::vector<rt::TDateTime> m_times;
    std::vector<TTimeLabel> m_timeLabels;
    TTickTimeDensity m_density = ttdMonth;
    rt::TDateTime m_beforeWindow = 0;
    bool m_intraday = false;
    bool m_tick = false;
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
