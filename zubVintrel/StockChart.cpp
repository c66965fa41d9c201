#include "StockChart.h"

#include <cmath>

TStockData* TCustomStockChart::GetStockData(const QString& Key) {
    std::unique_ptr<TStockData>& store = m_stores[Key];
    if (!store)
        store = std::make_unique<TStockData>();
    return store.get();
}

TStockData* TCustomStockChart::DataRequireHandler(TStockFunction*, const QString& Key) const {
    const auto it = m_stores.find(Key);
    return it == m_stores.end() ? nullptr : it->second.get();
}

void TCustomStockChart::AddData(const QString& Key, rt::TDateTime Time, double High, double Low,
                                double Open, double Close, qint64 Volume, int Denominator) {
    TStockData* store = GetStockData(Key);
    store->denominator = Denominator;
    store->Add(Time, High, Low, Open, Close, Volume);
}

void TCustomStockChart::UpdateData(const QString& Key, rt::TDateTime Time, double High,
                                   double Low, double Open, double Close, qint64 Volume,
                                   int Denominator) {
    TStockData* store = GetStockData(Key);
    store->denominator = Denominator;
    store->UpdateData(Time, High, Low, Open, Close, Volume);
}

void TCustomStockChart::AddTickerData(const QString& Key, rt::TDateTime Time, double, double,
                                      double, double Close, qint64 Volume, int Denominator) {
    TStockData* store = GetStockData(Key);
    store->denominator = Denominator;
    store->tickMode = true;
    store->AddTicker(Time, Close, Volume);
}

QString MakeDataSymbol(const QString& Symbol, TChartType ChartType, int Interval) {
    static const char* SymbolHeaderMap[] = {"WEEKLY", "DAILY", "5MIN", "3MIN",
                                            "1MIN",   "TICK",  "CUSTOMIZE"};
    if (ChartType < ctWeekly || ChartType >= ctNone)
        return QString();
    QString key = QStringLiteral("%1-%2").arg(Symbol, QLatin1String(SymbolHeaderMap[ChartType]));
    if (ChartType == ctCustomize)
        key = QStringLiteral("%1-%2").arg(key).arg(Interval);
    return key;
}

namespace {

// Seconds of the day: ranges are compared to the second, milliseconds left out.
int rangeSecondsOf(rt::TDateTime t) {
    int h, m, s, ms;
    rt::DecodeTime(t, h, m, s, ms);
    return h * 3600 + m * 60 + s;
}

}  // namespace

void TCustomStockChart::AddDisplayTimeRange(rt::TDateTime Start, rt::TDateTime End) {
    Start -= std::floor(Start);
    End -= std::floor(End);
    if (m_ranges.empty()) {
        m_overnightEnd = 0;
        m_earliestStart = 0;
    }
    if (m_earliestStart == 0 || rangeSecondsOf(Start) < rangeSecondsOf(m_earliestStart))
        m_earliestStart = Start;
    if (rangeSecondsOf(End) < rangeSecondsOf(Start)) {
        m_crossesMidnight = true;
        m_ranges.push_back({Start, rt::EncodeTime(23, 59, 59, 999), false});
        m_ranges.push_back({0, End, true});
        m_overnightEnd = End;
        return;
    }
    m_ranges.push_back({Start, End, false});
}

void TCustomStockChart::ClearDisplayTimeRange() {
    m_ranges.clear();
    m_crossesMidnight = false;
}

bool TCustomStockChart::CheckTimeInRange(rt::TDateTime Time) const {
    if (m_ranges.empty())
        return true;
    constexpr double kTolerance = 0.00000001;
    const double first = std::floor(WindowStart), last = std::floor(WindowEnd);
    for (const TDisplayTimeRangeRecord& r : m_ranges) {
        const double shift = r.nextDay ? 1 : 0;
        for (double d = first; d <= last; d += 1) {
            const double from = d + shift + r.start, to = d + shift + r.end;
            if (d == first ? Time >= from - kTolerance && Time <= to + kTolerance
                           : Time >= from && Time <= to)
                return true;
        }
    }
    return false;
}

rt::TDateTime TCustomStockChart::ConvertDisplayTime(rt::TDateTime Time) const {
    if (TimeZoneDisplay != tzExchange && TimeZoneDisplay != tzLocal)
        return Time;
    return ConvertDisplayTimeByTZ(Time, TimeZoneDisplay, ServerOffset, ExchangeOffset);
}
