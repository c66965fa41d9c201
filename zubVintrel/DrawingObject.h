#pragma once

#include "rtDateUtils.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class TStockData;

// The chart control's conversions between pixels and chart values for one drawing.
struct TDrawingCallbacks {
    std::function<rt::TDateTime(int x, double& frac)> GetValueByX;
    std::function<int(rt::TDateTime t, double frac)> GetXByValue;
    std::function<double(int panelType, int y)> GetValueByY;
    std::function<int(int panelType, double value)> GetYByValue;
    std::function<double()> GetTickWidth;
};

// A user drawing anchored to chart values, so that it stays in place when the chart is
// rescaled or zoomed. The screen position is recomputed from the values on every draw.
class TDrawingObject {
public:
    TDrawingObject(const QString& symbol, int panelType, QColor colour, TDrawingCallbacks cb);
    virtual ~TDrawingObject() = default;

    virtual QString Header() const = 0;
    virtual QString GetAsString() const;
    void Draw(QPainter& p, const QRect& bound);
    void Draw(QPainter& p, const QRect& bound, const QColor& colour);
    virtual bool CheckCollision(int x, int y, const QRect& bound) const = 0;
    void SetPosition(const QRect& r);
    void CommitPosition();
    void Invalidate() { m_computed = m_screenDefined = false; }
    QRect DrawnPosition() const { return m_drawn; }
    bool IsBondFormat() const { return denominator != 0 && denominator != -1; }

    // Reads one drawing's text; none for an unknown kind or a text that does not parse.
    static std::unique_ptr<TDrawingObject> FromString(const QString& text, TDrawingCallbacks cb);

    QString symbol;
    int panelType = 0;
    QColor colour;
    qint64 systemColour = 0;
    rt::TDateTime time1 = 0, time2 = 0;
    double value1 = 0, value2 = 0, frac1 = 0, frac2 = 0;
    int denominator = -1;
    TStockData* stockData = nullptr;

protected:
    virtual void DrawOnPosition(QPainter& p, const QRect& pos, const QRect& bound) = 0;
    virtual QRect BoundryProcess(const QRect& pos, const QRect&) const { return pos; }
    virtual void readExtra(const QString&, const QString&) {}
    virtual QString extraText() const { return {}; }
    TDrawingCallbacks m_cb;
    QRect m_position, m_drawn;
    bool m_computed = false, m_screenDefined = false;
};

class TUserLine : public TDrawingObject {
public:
    TUserLine(const QString& symbol, int panelType, QColor colour, TDrawingCallbacks cb,
              bool extended)
        : TDrawingObject(symbol, panelType, colour, std::move(cb)), extended(extended) {}
    QString Header() const override { return QStringLiteral("LINE"); }
    bool CheckCollision(int x, int y, const QRect& bound) const override;
    bool straight = false;
    bool extended = true;

protected:
    void DrawOnPosition(QPainter& p, const QRect& pos, const QRect& bound) override;
    QRect BoundryProcess(const QRect& pos, const QRect& bound) const override;
    void readExtra(const QString& id, const QString& value) override;
    QString extraText() const override;
};

class TFibonacci : public TDrawingObject {
public:
    using TDrawingObject::TDrawingObject;
    QString Header() const override { return QStringLiteral("FIBONACCI"); }
    bool CheckCollision(int x, int y, const QRect& bound) const override;

protected:
    void DrawOnPosition(QPainter& p, const QRect& pos, const QRect& bound) override;
    QRect BoundryProcess(const QRect& pos, const QRect& bound) const override;
};

class TGannAngles : public TDrawingObject {
public:
    using TDrawingObject::TDrawingObject;
    QString Header() const override { return QStringLiteral("GANNANGLE"); }
    bool CheckCollision(int x, int y, const QRect& bound) const override;

protected:
    void DrawOnPosition(QPainter& p, const QRect& pos, const QRect& bound) override;
};

class TFibonacciTimeZones : public TDrawingObject {
public:
    using TDrawingObject::TDrawingObject;
    QString Header() const override { return QStringLiteral("FIBTIMEZONE"); }
    bool CheckCollision(int x, int y, const QRect& bound) const override;

protected:
    void DrawOnPosition(QPainter& p, const QRect& pos, const QRect& bound) override;
    QRect BoundryProcess(const QRect& pos, const QRect& bound) const override;
};

// The line through the two points of Line cut by Box, running from point 1 towards point 2;
// without Extend a point inside the box stays the end on its side.
QRect ClipLineToRect(const QRect& line, const QRect& box, bool extend);
double PointLineDistance(const QRect& line, int x, int y);
void DrawCrossMark(QPainter& p, int x, int y, int size);
