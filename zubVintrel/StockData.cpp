#include "StockData.h"

#include "rtCodePage.h"
#include "rtException.h"
#include "rtFolders.h"
#include "zubLog.h"
#include "zubUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

QString g_errorLogName;

const rt::TFormatSettings& exportSettings() {
    static const rt::TFormatSettings fs = [] {
        rt::TFormatSettings s;
        s.DateSeparator = QLatin1Char('/');
        s.TimeSeparator = QLatin1Char(':');
        return s;
    }();
    return fs;
}

QString shortStamp(rt::TDateTime d) {
    return rt::FormatDateTime(QStringLiteral("yy/mm/dd hh:nn:ss"), d, exportSettings());
}

QString num(double v) { return QString::number(v, 'f', 6); }

}  // namespace

void SetErrorLogName(const QString& name) { g_errorLogName = name; }

QString ErrorLogName() {
    if (g_errorLogName.isEmpty() || QDir::isAbsolutePath(g_errorLogName))
        return g_errorLogName;
    const QString log = zubLogFileName();
    const QString folder = log.isEmpty() ? rt::appDataFolder() : QFileInfo(log).absolutePath();
    return QDir(folder).filePath(g_errorLogName);
}

void WriteErrorLog(const QString& text) {
    const QString name = ErrorLogName();
    if (name.isEmpty())
        return;
    try {
        DumpToFile(name, text, true);
    } catch (const rt::Exception& e) {
        zubLogMsg(QStringLiteral("Chart error log %1 not written: %2").arg(name, e.message()),
                  zubLogWarning);
    }
}

// ---- writing --------------------------------------------------------------------------

void TStockData::Add(rt::TDateTime d, double high, double low, double open, double close,
                     qint64 volume) {
    const int at = SearchInsertIndex(d);
    if (at < 0)
        return;
    if (high == 0 || high < close)
        high = close;
    if (low == 0 || low > close)
        low = close;
    if (open == 0)
        open = close;
    SetDataFormat(high);
    SetDataFormat(low);
    SetDataFormat(open);
    SetDataFormat(close);
    const TStockDataRecord r{d, high, low, open, close, volume};
    if (size_t(at) == m_records.size())
        m_records.push_back(r);
    else
        m_records.insert(m_records.begin() + at, r);
    lastInsertPosition = at;
    if (d - lastAddedTime < minInterval)
        minInterval = std::fabs(d - lastAddedTime);
    lastAddedTime = d;
}

void TStockData::UpdateData(rt::TDateTime d, double high, double low, double open, double close,
                            qint64 volume) {
    const int i = SearchIndex(d);
    if (i < 0) {
        Add(d, high, low, open, close, volume);
        return;
    }
    TStockDataRecord& r = m_records[size_t(i)];
    r.high = high;
    r.low = low;
    r.close = close;
    r.volume = volume;
    SetDataFormat(high);
    SetDataFormat(low);
    SetDataFormat(close);
}

void TStockData::AddTicker(rt::TDateTime d, double close, qint64 volume) {
    SetDataFormat(close);
    m_records.push_back(TStockDataRecord{d, 0, 0, 0, close, volume});
    if (m_records.size() > size_t(MaxTicks)) {
        m_records.erase(m_records.begin(), m_records.begin() + (m_records.size() - MaxTicks));
        m_cacheFrom = 0;
        m_cachePos = 0;
    }
    lastInsertPosition = int(m_records.size()) - 1;
}

void TStockData::SetDataFormat(double value) {
    if (priceDecimals >= 6 || !std::isfinite(value))
        return;
    // The digits "0.000000" would print after the point, without trailing zeros.
    long long frac = std::llround(std::fabs(value) * 1e6) % 1000000;
    int n = 6;
    if (frac == 0)
        n = 0;
    else
        while (frac % 10 == 0) {
            frac /= 10;
            --n;
        }
    if (n > 2 && n > priceDecimals) {
        priceDecimals = n;
        priceFormat = QStringLiteral("0.") + QString(n, QLatin1Char('0'));
    }
}

// ---- reading --------------------------------------------------------------------------

const TStockDataRecord* TStockData::GetLastStockData() const {
    return record(lastInsertPosition);
}


rt::TDateTime TStockData::DateByAbsIndex(int i) const {
    return i >= 0 && i < GetItemCount() ? m_records[size_t(i)].time : 0;
}

int TStockData::SearchFirstIndexInRange(rt::TDateTime from, rt::TDateTime to) {
    const int count = GetItemCount();
    if (tickMode)
        return std::max(0, count - tickWindow);
    int i = (m_cacheFrom <= from && m_cachePos < count) ? m_cachePos : 0;
    for (; i < count; ++i) {
        const rt::TDateTime t = m_records[size_t(i)].time;
        if (t > to)
            return i;
        if (t >= from && shown(i)) {
            m_cacheFrom = from;
            m_cachePos = i;
            return i;
        }
    }
    return -1;
}

int TStockData::rangeEnd(int first, rt::TDateTime to) const {
    if (tickMode)
        return GetItemCount();
    int i = first;
    while (i < GetItemCount() && m_records[size_t(i)].time <= to)
        ++i;
    return i;
}

int TStockData::ItemCountInRange(rt::TDateTime from, rt::TDateTime to) {
    if (tickMode)
        return tickWindow;
    const int p = SearchFirstIndexInRange(from, to);
    if (p < 0)
        return 0;
    int n = 0;
    for (int i = p, end = rangeEnd(p, to); i < end; ++i)
        if (shown(i))
            ++n;
    return n;
}

double TStockData::GetFirstCloseInRange(rt::TDateTime from, rt::TDateTime to) {
    if (tickMode) {
        const TStockDataRecord* r = record(SearchFirstIndexInRange(from, to));
        return r ? r->close : 0;
    }
    const int p = SearchFirstIndexInRange(from, to);
    if (p < 0)
        return 0;
    for (int i = p, end = rangeEnd(p, to); i < end; ++i)
        if (m_records[size_t(i)].time > from && shown(i))
            return m_records[size_t(i)].close;
    return 0;
}

double TStockData::extremeInRange(rt::TDateTime from, rt::TDateTime to, bool highest) {
    double best = highest ? 0 : 9999999;
    const int p = SearchFirstIndexInRange(from, to);
    if (p < 0)
        return best;
    for (int i = p, end = rangeEnd(p, to); i < end; ++i) {
        const TStockDataRecord& r = m_records[size_t(i)];
        if (!tickMode && !shown(i))
            continue;
        // Ticks carry only their price.
        const double v = tickMode ? r.close : highest ? r.high : r.low;
        best = highest ? std::max(best, v) : std::min(best, v);
    }
    return best;
}

double TStockData::GetMaxValueInRange(rt::TDateTime from, rt::TDateTime to) {
    return extremeInRange(from, to, true);
}

double TStockData::GetMinValueInRange(rt::TDateTime from, rt::TDateTime to) {
    return extremeInRange(from, to, false);
}

qint64 TStockData::GetMaxVolumeInRange(rt::TDateTime from, rt::TDateTime to) {
    qint64 best = 0;
    const int p = SearchFirstIndexInRange(from, to);
    if (p < 0)
        return best;
    for (int i = p, end = rangeEnd(p, to); i < end; ++i)
        if (tickMode || shown(i))
            best = std::max(best, m_records[size_t(i)].volume);
    return best;
}

int TStockData::IndexByDate(rt::TDateTime from, rt::TDateTime to, rt::TDateTime d) {
    const int p = SearchFirstIndexInRange(from, to);
    if (p < 0)
        return 0;
    int n = 0;
    for (int i = p; i < GetItemCount(); ++i) {
        const rt::TDateTime t = m_records[size_t(i)].time;
        if (t > to || t > d)
            return n;
        if (shown(i)) {
            ++n;
            if (t == d)
                return n;
        }
    }
    return n;
}

rt::TDateTime TStockData::DateByIndex(rt::TDateTime from, rt::TDateTime to, int n) {
    n = std::max(n, 1);
    const int p = SearchFirstIndexInRange(from, to);
    if (p < 0)
        return 0;
    const int count = GetItemCount();
    if (!recordFilter)
        return m_records[size_t(std::min(p + n - 1, count - 1))].time;
    int k = 0;
    for (int i = p; i < count; ++i) {
        const rt::TDateTime t = m_records[size_t(i)].time;
        if (t > to)
            break;
        if (!shown(i))
            continue;
        if (++k == n || i == count - 1 || std::fabs(t - to) < 1e-7)
            return t;
    }
    return 0;
}

int TStockData::SearchIndex(rt::TDateTime d) const {
    const auto it = std::lower_bound(
        m_records.begin(), m_records.end(), d - 1e-8,
        [](const TStockDataRecord& r, rt::TDateTime v) { return r.time < v; });
    if (it != m_records.end() && std::fabs(it->time - d) <= 1e-8)
        return int(it - m_records.begin());
    return -1;
}

int TStockData::SearchInsertIndex(rt::TDateTime d) const {
    const int count = GetItemCount();
    if (count == 0)
        return 0;
    if (d > m_records.back().time)
        return count;
    if (d < m_records.front().time)
        return 0;
    int lo = 0, hi = count - 1;
    const int r = lastInsertPosition;
    if (r >= 0 && r < count - 1) {
        const rt::TDateTime t = m_records[size_t(r)].time, t1 = m_records[size_t(r + 1)].time;
        if (t < d && d < t1)
            return r + 1;
        if (t >= d)
            hi = r;
        else if (t1 <= d)
            lo = r + 1;
    }
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (d <= m_records[size_t(mid)].time)
            hi = mid;
        else
            lo = mid;
    }
    if (m_records[size_t(lo)].time < d && d < m_records[size_t(hi)].time)
        return hi;
    return -1;
}

// ---- enumerations ---------------------------------------------------------------------

template <class F>
void TStockData::walk(int p, rt::TDateTime to, int w, F pass) {
    // The warm-up records before the window, whatever their time or filter, as index 0.
    for (int i = std::max(0, p - std::max(w, 0)); i < p; ++i)
        pass(m_records[size_t(i)], 0);
    if (tickMode) {
        for (int i = p; i < GetItemCount(); ++i)
            pass(m_records[size_t(i)], i - p + 1);
        return;
    }
    int index = 0;
    for (int i = p; i < GetItemCount() && m_records[size_t(i)].time <= to; ++i)
        if (shown(i))
            pass(m_records[size_t(i)], ++index);
}

void TStockData::EnumRecord(rt::TDateTime from, rt::TDateTime to,
                            const TEnumRecordCallBack& callback, void* Custom, int w) {
    const int p = SearchFirstIndexInRange(from, to);
    if (p < 0 || !callback)
        return;
    const auto pass = [&](const TStockDataRecord& r, int index) {
        const bool tick = tickMode;
        const double h = tick ? r.close : r.high, l = tick ? r.close : r.low,
                     o = tick ? r.close : r.open;
        try {
            callback(r.time, h, l, o, r.close, r.volume, index, Custom);
        } catch (const rt::Exception& e) {
            WriteErrorLog(e.message());
            WriteErrorLog(QStringLiteral("t=%1,h=%2,l=%3,o=%4,c=%5,v=%6,i=0")
                              .arg(shortStamp(r.time), num(h), num(l), num(o), num(r.close))
                              .arg(r.volume));
        }
    };
    walk(p, to, w, pass);
}

void TStockData::EnumClose(rt::TDateTime from, rt::TDateTime to,
                           const TEnumCloseCallBack& callback, void* Custom, int w) {
    const int p = SearchFirstIndexInRange(from, to);
    if (p < 0 || !callback)
        return;
    const auto pass = [&](const TStockDataRecord& r, int index) {
        try {
            callback(r.time, r.close, index, Custom);
        } catch (const rt::Exception& e) {
            WriteErrorLog(e.message());
            WriteErrorLog(QStringLiteral("t=%1,c=%2,i=%3")
                              .arg(shortStamp(r.time), num(r.close))
                              .arg(tickMode ? 0 : index));
        }
    };
    walk(p, to, w, pass);
}

// ---- export ---------------------------------------------------------------------------

void TStockData::DoExportData(const QString& fileName, rt::TDateTime from, rt::TDateTime to,
                              int mode, int systemHours, int exchangeHours) {
    QString name = fileName;
    if (name.isEmpty()) {
        QDir().mkpath(rt::documentsFolder());
        name = QDir(rt::documentsFolder())
                   .filePath(QStringLiteral("ChartData_") +
                             rt::FormatDateTime(QStringLiteral("yymmdd"), rt::Date()) +
                             QStringLiteral(".csv"));
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rt::EInOutError(QStringLiteral("Cannot create file \"%1\". %2")
                                  .arg(name, file.errorString()));
    QString text = QStringLiteral("DateTime, Open, High, Low, Close, Volume\r\n");
    // What the chart shows: the displayed range as the filter lets it through.
    const int p = SearchFirstIndexInRange(from, to);
    if (p >= 0)
        for (int i = p, end = rangeEnd(p, to); i < end; ++i) {
            if (!tickMode && !shown(i))
                continue;
            const TStockDataRecord& r = m_records[size_t(i)];
            const QString stamp = rt::FormatDateTime(
                QStringLiteral("yyyy/mm/dd hh:nn:ss"),
                ConvertDisplayTimeByTZ(r.time, mode, systemHours, exchangeHours), exportSettings());
            text += QStringLiteral("%1,%2,%3,%4,%5,%6\r\n")
                        .arg(stamp, num(r.open), num(r.high), num(r.low), num(r.close))
                        .arg(r.volume);
        }
    const QByteArray bytes = rt::stringToAnsi(text);
    if (file.write(bytes) != bytes.size())
        throw rt::EInOutError(QStringLiteral("I/O error writing \"%1\". %2")
                                  .arg(name, file.errorString()));
}

// ---- time zones -----------------------------------------------------------------------

rt::TDateTime ZUBSysTimeToUTC(rt::TDateTime d, int hours) { return d - hours / 24.0; }

rt::TDateTime UTCToExchDateTime(rt::TDateTime d, int hours) { return d + hours / 24.0; }

rt::TDateTime UTCToLocalDateTime(rt::TDateTime d) {
    const double day = std::floor(d);
    const qint64 ms = qint64(std::llround((d - day) * 86400000.0));
    const QDateTime utc(QDate(1899, 12, 30).addDays(qint64(day)), QTime(0, 0), Qt::UTC);
    const QDateTime at = utc.addMSecs(ms);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!at.isValid() || !zone.isValid())
        return d;
    return d + zone.offsetFromUtc(at) / 86400.0;
}

rt::TDateTime ConvertDisplayTimeByTZ(rt::TDateTime d, int mode, int systemHours,
                                     int exchangeHours) {
    if (mode == 1)
        return UTCToExchDateTime(ZUBSysTimeToUTC(d, systemHours), exchangeHours);
    if (mode == 2)
        return UTCToLocalDateTime(ZUBSysTimeToUTC(d, systemHours));
    return d;
}
