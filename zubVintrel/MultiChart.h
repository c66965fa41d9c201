#pragma once

#include "StockData.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

// One panel of the chart: its plot area and the value range it maps onto it.
struct TChartPanel {
    QString name;  // "MAIN", "VOLUME" or the indicator's class name
    QRect plot;
    double minimum = 0, maximum = 1;
    double ValueAt(int y) const;
    int YOf(double value) const;
};

// An indicator panel below the price: the function class, its parameter text.
struct TFunctionPanelConfig {
    QString functionClass;
    QString param;
};

// The stacked panels of one instrument: candles (or a close line) with moving averages,
// volume and up to three indicator panels, drawn off-screen into one image. It keeps the
// geometry of the last plot so that mouse read-outs need no indicator run.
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

    // Settings read by the next plot.
    QColor backColor = QColor(0, 0, 0);
    QColor lineColor = QColor(192, 192, 192);
    QColor upColor = QColor(0, 200, 0);
    QColor downColor = QColor(230, 0, 0);
    bool candleStyle = true;
    // Rising candles filled and falling ones outlined (else the other way round).
    bool fillRising = false;
    bool showVolume = true;
    int averages[3] = {10, 20, 50};
    std::vector<TFunctionPanelConfig> functionPanels;
    QString title;

private:
    void layout(int width, int height);
    void collect(TStockData* data, rt::TDateTime from, rt::TDateTime to);
    void runFunctions(TStockData* data, rt::TDateTime from, rt::TDateTime to);
    void drawPrice(QPainter& p);
    void drawVolume(QPainter& p, const TChartPanel& panel);
    void drawFunction(QPainter& p, const TChartPanel& panel, int k);
    void drawCurve(QPainter& p, const TChartPanel& panel, const std::vector<double>& values,
                   const QColor& color);
    void drawValueAxis(QPainter& p, const TChartPanel& panel);
    void drawTimeAxis(QPainter& p);
    int indexOfTime(rt::TDateTime t) const;

    std::vector<TChartPanel> m_panels;
    std::vector<TStockDataRecord> m_records;
    std::vector<rt::TDateTime> m_times;
    std::vector<std::vector<double>> m_averageValues;
    // Per function panel, per curve, per shown record.
    std::vector<std::vector<std::vector<double>>> m_functionValues;
    QRect m_area;
    double m_tickWidth = 0;
    bool m_intraday = false;
    bool m_tick = false;
    QString m_format = QStringLiteral("0.00");
};

// The label of an axis value: thousands as "K", millions as "M" above a million, else the
// value with the decimals the step needs.
QString FormatAxisNumber(double value, double step);
// The step between value labels for a range drawn over the given pixels: 1, 2 or 5 times a
// power of ten, about every 30 pixels.
double AxisTickStep(double range, int pixels);
