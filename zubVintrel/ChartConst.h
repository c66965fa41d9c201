#pragma once

#include "rtDateUtils.h"
#include "rtSysUtils.h"

// The chart periods, in the order the configuration stores them.
enum TChartType { ctWeekly, ctDaily, ct5Min, ct3Min, ct1Min, ctTickbyTick, ctCustomize, ctNone };

// One trading session of the day, as times of day.
struct TTradingSession {
    bool enabled = false;
    rt::TDateTime openTime = 0;
    rt::TDateTime closeTime = 0;
};

// The date ranges a chart can show, longest first.
enum TDateRange {
    dr5Year, dr3Year, dr1Year, dr6Month, dr3Month, dr1Month, dr2Week, dr1Week, dr5Day, dr3Day,
    dr1Day, drNone
};

// The stable, untranslated keys under which hosts store a chart's period and range.
extern const char* const ChartTypeConst[7];
extern const char* const DateRangeConst[11];

// The ranges a chart period allows (first..last, inclusive) and the one it starts with.
struct TRangeRestriction {
    TDateRange first, last;
};
extern const TRangeRestriction RestrictionMap[7];
extern const TDateRange DefaultDateRange[7];

inline bool RangeAllowed(TChartType type, TDateRange range) {
    return type >= ctWeekly && type < ctNone && range >= RestrictionMap[type].first &&
           range <= RestrictionMap[type].last;
}

// The interaction modes of the chart control's mouse.
enum TInteractionMode {
    imNone, imCross, imLineDrawing, imLineCopying, imFibonacci, imGannAngles, imLineErasing,
    imFibTimeZone, imZoom
};

// Pixels of the chart: to the nearest, halves to even. A point far off the chart (a drawing
// of another scale, a slope near vertical) stays a number a pixel sum cannot overflow.
inline int ChartRound(double v) {
    if (!(v == v))
        return 0;
    constexpr double kLimit = 1e9;
    return int(rt::RoundHalfEven(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v));
}

// What the price panel shows besides the price.
enum TMainPanelType { mtNone, mtMovingAverage, mtBollingersBand, mtParabolicSAR, mtCompare,
                      mtTickByTick };

// How the price is drawn: a line through the closes, high-low sticks or candles.
enum THLCStyle { smCloseLine, smStick, smCandle };

// The indicator panels; ftStart and ftEnd bound the list, ftNone is an empty panel (and, for a
// drawing, the price panel).
enum TFuncPanelType {
    ftStart, ftNone, ftVolume, ftRelativeStrengthIndex, ftMomentum, ftDMI, ftStochastic, ftMACD,
    ftHistoricalVolatility, ftHistoricalCorrelation, ftROC, ftOBV, ftWM, ftKDJ, ftDPO, ftCCI,
    ftRI, ftDMS, ftEnd
};

// The indicator class and legend name of a panel type; empty for the types without one.
QString FuncPanelClass(TFuncPanelType type);
QString FuncPanelName(TFuncPanelType type);
// The panel type of an indicator class; ftNone for a class that has no panel of its own.
TFuncPanelType FuncPanelTypeOf(const QString& functionClass);

// How a time is shown on the axis: as stored, at the exchange, or on this computer.
enum TTimeZoneDisplay { tzServer = 0, tzExchange = 1, tzLocal = 2 };

// Where the time axis puts a label: at each new year, month, day or hour.
enum TTickTimeDensity { ttdYear, ttdMonth, ttdDay, ttdHour };

class QColor;
// A colour of the configuration string ($00BBGGRR, or a system colour with the high byte set).
QColor ChartColor(qint64 value);
