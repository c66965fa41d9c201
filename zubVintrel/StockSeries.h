#pragma once

#include "MultiChart.h"

#include <QLine>
#include <QVector>

#include <memory>

class TStockFunction;

// A series over one price store and the chart's time window. Horizontal values are record
// numbers: the first record of the window is 1, the scale runs from 0 to the count + 1 so
// that half a step of room stays at each end. The points drawn last serve the read-outs.
class TStockSeries : public TMultiChartSeries {
public:
    explicit TStockSeries(TStockData* store) : Store(store) { Points.reserve(100); }

    double GetTopValue() override;
    double GetLeftValue() override;
    double GetBottomValue() override;
    double GetRightValue() override;
    void SetTopValue(double v) override;
    void SetBottomValue(double v) override;
    virtual void CalculateValues() = 0;

    // Pixels from one step of d to the next, the first that is not zero.
    int GetTickWidth(double d);
    void PushValue(int index, double value) { Points.push_back({index, value}); }
    // The first point of an index (or, with OrNext, the first at or after it); -1 before
    // the first or after the last point.
    int SearchValueIndex(int index, bool OrNext) const;
    bool IsBondFormat() const;

    struct TValuePoint {
        int index;
        double value;
    };
    TStockData* Store;
    rt::TDateTime WindowStart = 0, WindowEnd = 0;
    bool Computed = false;
    double TopMargin = 0.1, BottomMargin = 0.1;
    double LeftValue = 0, RightValue = 0, TopValue = 0, BottomValue = 0;
    std::vector<TValuePoint> Points;

protected:
    // Left 0, right the window's count + 1.
    void setWindowValues();
    void addMargins();
    // A price as the store shows it: bond text, its format, or "0.00".
    QString formatPrice(double v) const;
    // The read-out of the point at x: the close drawn last for x = 0, else the point of the
    // record under x; "-------" when none.
    QString readOut(int x, bool hasLast, double last, bool whole) const;
    // The line through the window's closes at the heights of value(close), in the series
    // colour; the raw closes become the points.
    struct TCloseLine {
        QPoint previous;
        bool hasLast = false;
        double last = 0;
    };
    void drawCloseLine(QPainter& canvas, const std::function<double(double)>& value,
                       TCloseLine& line);
    // The pen and brush of a draw, set on the canvas only when they change.
    void beginDraw(QPainter& canvas);
    void usePen(QPainter& canvas, const QColor& colour);
    void useBrush(QPainter& canvas, const QColor& colour);  // invalid: none

private:
    QColor m_penColour, m_brushColour;
    bool m_penSet = false;
};

class TCompareSeries;

// The main price: a line through the closes, high-low sticks or candles.
class THLCSeries : public TStockSeries {
public:
    using TStockSeries::TStockSeries;
    void CalculateValues() override;
    void Draw(QPainter& canvas) override;
    QString GetValueStringAtX(int x) override;
    void EnumLegendLabels(int x, QPainter* canvas, const TLegendLabelHandler& handler) override;
    // A comparison shares the price's vertical positions; the price turns into a close line.
    void AddCompareSeries(TCompareSeries* series);
    void DrawOneRecord(QPainter& canvas, int index, double h, double l, double o, double c);

    THLCStyle Style = smCandle;
    QColor PositiveColor, NegativeColor;
    bool FillRising = false;
    bool HollowCandles = false;
    std::vector<TCompareSeries*> Compares;

private:
    QPoint m_previous;
    bool m_hasLast = false;
    double m_lastClose = 0;
};

// A second symbol in percent from its first close in the window.
class TCompareSeries : public TStockSeries {
public:
    using TStockSeries::TStockSeries;
    void CalculateValues() override;
    void Draw(QPainter& canvas) override;
    QString GetValueStringAtX(int x) override;

    double BaseClose = 0;

private:
    TCloseLine m_line;
};

// Volume bars from zero.
class TVolumeSeries : public TStockSeries {
public:
    using TStockSeries::TStockSeries;
    void CalculateValues() override;
    void Draw(QPainter& canvas) override;
    QString GetValueStringAtX(int x) override;
    void EnumLegendLabels(int x, QPainter* canvas, const TLegendLabelHandler& handler) override;
    // Bars without a colour of their own take the colour of their candle.
    QColor PositiveColor, NegativeColor;

private:
    bool m_hasLast = false;
    qint64 m_lastVolume = 0;
};

// The line through the ticks of the store's tick window.
class TTickByTickSeries : public TStockSeries {
public:
    using TStockSeries::TStockSeries;
    void CalculateValues() override;
    void Draw(QPainter& canvas) override;
    QString GetValueStringAtX(int x) override;

private:
    TCloseLine m_line;
};

// An indicator's curves: the series owns its function and draws each value the function
// delivers, as a line, bars from zero or dots by the curve's convention, or, for a function
// that asks for it, the area between its two curves.
class TFunctionSeries : public TStockSeries {
public:
    TFunctionSeries(TStockData* store, const QString& functionClass, const QString& param);
    TFunctionSeries(TStockData* store, std::unique_ptr<TStockFunction> function,
                    const QString& param);
    ~TFunctionSeries() override;

    void CalculateValues() override;
    void Draw(QPainter& canvas) override;
    void EnumLegendLabels(int x, QPainter* canvas, const TLegendLabelHandler& handler) override;
    QColor GetColor(int i) const;
    void SetColor(int i, const QColor& c);
    bool GetIsTickOverride() const override;
    int GetTickCount() const override;
    double GetTicks(int i) const override;
    bool GetIsLabelFormatOverride() const override;
    QString FormatValue(double v) const override;
    // The read-out of one curve at x; 0 gives the curve's latest value.
    QString GetValueStringAtX(int x, int curve);
    bool NeedSupportBondFormat() const;
    void ClearPointsBuffer();
    void PushToBuffer(int x, int y);
    // The screen point k entries before the newest; (0, 0) when the ring holds k or fewer.
    QPoint GetLastPoint(int k) const;
    void DrawRecordLine(rt::TDateTime time, double value, int index, QPainter& canvas);
    void DrawRecordArea(rt::TDateTime time, double value, int index, QPainter& canvas);
    TStockFunction* Function() const { return m_function.get(); }
    int ValueCount() const { return int(m_colors.size()); }

    QString Param;
    std::function<TStockData*(TStockFunction* sender, const QString& name)> OnDataRequire;

private:
    void bind();

    std::unique_ptr<TStockFunction> m_function;
    QPoint m_ring[10];
    int m_ringPosition = 0, m_ringCount = 0;
    std::vector<QColor> m_colors;
    int m_curve = 0;
    std::vector<double> m_latest;
    std::vector<QVector<QLine>> m_segments;  // each line curve's pieces of the draw under way
    std::vector<bool> m_hasLatest;
    // The area fill: the record and the screen points of both curves, current and previous.
    int m_areaIndex = -1;
    QPoint m_areaCurrent[2], m_areaPrevious[2];
    bool m_hasAreaPrevious = false;
};
