#pragma once

#include "rtDateUtils.h"

#include <QString>

#include <functional>
#include <vector>

// One bar or tick. A tick carries only time, close and volume.
struct TStockDataRecord {
    rt::TDateTime time = 0;
    double high = 0;
    double low = 0;
    double open = 0;
    double close = 0;
    qint64 volume = 0;
};

class TStockData;

using TDataFilterEvent = std::function<bool(TStockData* Sender, rt::TDateTime d)>;
using TEnumCloseCallBack =
    std::function<void(rt::TDateTime d, double close, int index, void* Custom)>;
using TEnumRecordCallBack =
    std::function<void(rt::TDateTime d, double high, double low, double open, double close,
                       qint64 volume, int index, void* Custom)>;

// Where enumeration errors are written; empty: they are only skipped. Relative names sit
// beside the day's log, never in whatever folder the program was started from.
void SetErrorLogName(const QString& name);
QString ErrorLogName();
// Appends one entry to the error log; a failed write becomes one Warning in the log and
// never reaches the caller.
void WriteErrorLog(const QString& text);

// The price records of one data symbol, ascending by time (arrival order for ticks).
class TStockData {
public:
    // The newest ticks a store keeps; older ones are let go so a day of trading cannot grow
    // the store without bound.
    static constexpr int MaxTicks = 100000;

    TStockData() = default;

    void Add(rt::TDateTime d, double high, double low, double open, double close, qint64 volume);
    void UpdateData(rt::TDateTime d, double high, double low, double open, double close,
                    qint64 volume);
    void AddTicker(rt::TDateTime d, double close, qint64 volume);
    void SetDataFormat(double value);

    int GetItemCount() const { return int(m_records.size()); }
    const TStockDataRecord* GetLastStockData() const;
    const TStockDataRecord* record(int i) const {
        return i >= 0 && i < GetItemCount() ? &m_records[size_t(i)] : nullptr;
    }
    bool GetIsIntraday() const { return tickMode || minInterval < 1.0; }
    rt::TDateTime DateByAbsIndex(int i) const;
    int SearchFirstIndexInRange(rt::TDateTime from, rt::TDateTime to);
    int ItemCountInRange(rt::TDateTime from, rt::TDateTime to);
    double GetFirstCloseInRange(rt::TDateTime from, rt::TDateTime to);
    double GetMaxValueInRange(rt::TDateTime from, rt::TDateTime to);
    double GetMinValueInRange(rt::TDateTime from, rt::TDateTime to);
    qint64 GetMaxVolumeInRange(rt::TDateTime from, rt::TDateTime to);
    int IndexByDate(rt::TDateTime from, rt::TDateTime to, rt::TDateTime d);
    rt::TDateTime DateByIndex(rt::TDateTime from, rt::TDateTime to, int n);
    int SearchIndex(rt::TDateTime d) const;
    int SearchInsertIndex(rt::TDateTime d) const;

    void EnumRecord(rt::TDateTime from, rt::TDateTime to, const TEnumRecordCallBack& callback,
                    void* Custom, int w);
    void EnumClose(rt::TDateTime from, rt::TDateTime to, const TEnumCloseCallBack& callback,
                   void* Custom, int w);

    // Writes the shown records of the range as CSV; an empty name is ChartData_yymmdd.csv
    // in the documents folder. Raises rt::EInOutError when the file cannot be written.
    void DoExportData(const QString& fileName, rt::TDateTime from, rt::TDateTime to, int mode,
                      int systemHours, int exchangeHours);

    TDataFilterEvent recordFilter;
    bool tickMode = false;
    int tickWindow = 200;
    int denominator = -1;
    QString priceFormat = QStringLiteral("0.00");
    int priceDecimals = 2;
    rt::TDateTime lastAddedTime = 0;
    double minInterval = 1000.0;
    int lastInsertPosition = -1;

private:
    // The first position and the end (exclusive) of what a range walk visits.
    int rangeEnd(int first, rt::TDateTime to) const;
    double extremeInRange(rt::TDateTime from, rt::TDateTime to, bool highest);
    // An enumeration's records from position p: w warm-up records, then the window.
    template <class F>
    void walk(int p, rt::TDateTime to, int w, F pass);
    bool shown(int i) { return !recordFilter || recordFilter(this, m_records[size_t(i)].time); }

    std::vector<TStockDataRecord> m_records;
    rt::TDateTime m_cacheFrom = 0;
    int m_cachePos = 0;
};

rt::TDateTime ZUBSysTimeToUTC(rt::TDateTime d, int hours);
rt::TDateTime UTCToExchDateTime(rt::TDateTime d, int hours);
rt::TDateTime UTCToLocalDateTime(rt::TDateTime d);
rt::TDateTime ConvertDisplayTimeByTZ(rt::TDateTime d, int mode, int systemHours,
                                     int exchangeHours);
