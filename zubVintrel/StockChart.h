#pragma once

#include "ChartConst.h"
#include "StockData.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class TStockFunction;

// The stock chart's price series stores, one per data symbol, which it owns. History
// loading and live updates write into them; series and indicators read them.
class TCustomStockChart {
public:
    TCustomStockChart() = default;
    virtual ~TCustomStockChart() = default;
    TCustomStockChart(const TCustomStockChart&) = delete;
    TCustomStockChart& operator=(const TCustomStockChart&) = delete;

    // The store under Key, created empty when missing.
    TStockData* GetStockData(const QString& Key);
    // The main series' store; none until a main series exists.
    virtual TStockData* GetStockData() { return nullptr; }
    // The store under Key, or none; never creates one.
    TStockData* DataRequireHandler(TStockFunction* Sender, const QString& Key) const;
    bool HasStockData(const QString& Key) const { return m_stores.count(Key) > 0; }

    virtual void AddData(const QString& Key, rt::TDateTime Time, double High, double Low,
                         double Open, double Close, qint64 Volume, int Denominator);
    virtual void UpdateData(const QString& Key, rt::TDateTime Time, double High, double Low,
                            double Open, double Close, qint64 Volume, int Denominator);
    virtual void AddTickerData(const QString& Key, rt::TDateTime Time, double High, double Low,
                               double Open, double Close, qint64 Volume, int Denominator);
    // Frees every store.
    void ClearData() { m_stores.clear(); }

    // The trading hours the intraday axis shows, as times of day; a range past midnight is
    // kept as its two halves, the second one on the next day.
    struct TDisplayTimeRangeRecord {
        rt::TDateTime start, end;
        bool nextDay;
    };
    void AddDisplayTimeRange(rt::TDateTime Start, rt::TDateTime End);
    void ClearDisplayTimeRange();
    const std::vector<TDisplayTimeRangeRecord>& DisplayTimeRanges() const { return m_ranges; }
    bool CrossesMidnight() const { return m_crossesMidnight; }
    rt::TDateTime OvernightEnd() const { return m_overnightEnd; }
    rt::TDateTime EarliestStart() const { return m_earliestStart; }
    // Whether an intraday record at Time lies inside a display range on a day of the window.
    bool CheckTimeInRange(rt::TDateTime Time) const;
    // The time shown for a stored time under the time-zone display mode.
    rt::TDateTime ConvertDisplayTime(rt::TDateTime Time) const;

    rt::TDateTime WindowStart = 0, WindowEnd = 0;
    int TimeZoneDisplay = tzServer;
    int ExchangeOffset = 0;
    int ServerOffset = 8;

private:
    std::map<QString, std::unique_ptr<TStockData>> m_stores;
    std::vector<TDisplayTimeRangeRecord> m_ranges;
    bool m_crossesMidnight = false;
    rt::TDateTime m_overnightEnd = 0, m_earliestStart = 0;
};

class TStockChart : public TCustomStockChart {
public:
    using TCustomStockChart::TCustomStockChart;
};

// The store key of a symbol at a chart period: "00005-DAILY", "00005-CUSTOMIZE-15"; empty
// for ctNone.
QString MakeDataSymbol(const QString& Symbol, TChartType ChartType, int Interval);
