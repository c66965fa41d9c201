#include "rtDateUtils.h"

#include "rtClock.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr qint64 MsPerDay = 86'400'000;

qint64 epochJulianDay() {
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// A TDateTime as milliseconds on a straight time line. Before 1899-12-30 the stored
// fraction runs forward from midnight although the value itself is negative, so plain
// arithmetic on the double goes the wrong way there.
// Far beyond the years 1 to 9999 (about -693594 to 2958466), yet small enough that the
// milliseconds of any day in between fit a qint64. Values outside, NaN included, are held
// at the nearest end, so no cast below ever sees a number it cannot hold.
constexpr double kMaxDays = 1e8;

bool inRange(TDateTime dt) {
    return std::isfinite(dt) && std::fabs(dt) <= kMaxDays;
}

qint64 toLinear(TDateTime dt) {
    if (std::isnan(dt))
        dt = 0;
    dt = std::clamp(dt, -kMaxDays, kMaxDays);
    const double day = std::trunc(dt);
    const qint64 ms = std::llround(std::fabs(dt - day) * MsPerDay);
    return qint64(day) * MsPerDay + ms;
}

TDateTime compose(qint64 day, qint64 msOfDay) {
    const double frac = double(msOfDay) / MsPerDay;
    return day >= 0 ? double(day) + frac : double(day) - frac;
}

// The sum of a time and a step, held inside the range toLinear gives.
qint64 addLinear(qint64 linear, qint64 n, qint64 unit) {
    constexpr qint64 limit = qint64(kMaxDays) * MsPerDay;
    qint64 step = 0;
    qint64 sum = 0;
    if (__builtin_mul_overflow(n, unit, &step) || __builtin_add_overflow(linear, step, &sum))
        return (n < 0) ? -limit : limit;
    return std::clamp(sum, -limit, limit);
}

TDateTime fromLinear(qint64 linear) {
    const qint64 day = floorDiv(linear, MsPerDay);
    return compose(day, linear - day * MsPerDay);
}

void splitLinear(TDateTime dt, qint64& day, qint64& msOfDay) {
    const qint64 linear = toLinear(dt);
    day = floorDiv(linear, MsPerDay);
    msOfDay = linear - day * MsPerDay;
}

// ---- FormatDateTime ----

struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0, dow = 1;
};

Parts decodeAll(TDateTime dt) {
    Parts p;
    DecodeDate(dt, p.year, p.month, p.day);
    DecodeTime(dt, p.hour, p.minute, p.second, p.msec);
    p.dow = DayOfWeek(dt);
    return p;
}

QString number(int v, int digits) {
    return QString::number(v).rightJustified(digits, QLatin1Char('0'));
}

bool startsWithNoCase(const QString& s, int i, QLatin1String what) {
    return s.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

char upperAscii(QChar c) {
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z')
        return char(u - 32);
    if (u >= 'A' && u <= 'Z')
        return char(u);
    return 0;
}

// Whether the hour at `from` is to be shown on a 12-hour clock: the first am/pm marker
// after it, outside quotes and before the next hour, decides.
bool twelveHourAhead(const QString& fmt, int from) {
    QChar quote;
    for (int i = from; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('a') || c == QLatin1Char('A')) {
            return startsWithNoCase(fmt, i, QLatin1String("am/pm")) ||
                   startsWithNoCase(fmt, i, QLatin1String("a/p")) ||
                   startsWithNoCase(fmt, i, QLatin1String("ampm"));
        } else if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
            return false;
        }
    }
    return false;
}

void formatInto(QString& out, const QString& fmt, const Parts& p, const TFormatSettings& fs,
                int depth) {
    if (depth > 2)
        return;  // a settings format that names itself through "c" must not loop
    const int n = fmt.size();
    char lastToken = 0;
    int i = 0;
    while (i < n) {
        const QChar c = fmt[i];
        char token = upperAscii(c);
        int count = 1;
        if (token) {
            while (i + count < n && upperAscii(fmt[i + count]) == token)
                ++count;
            if (token == 'M' && lastToken == 'H')
                token = 'N';
            lastToken = token;
        }
        switch (token) {
            case 'Y':
                out += count <= 2 ? number(p.year % 100, 2) : number(p.year, 4);
                break;
            case 'M':
                if (count <= 2)
                    out += number(p.month, count);
                else if (p.month >= 1)
                    out += count == 3 ? fs.ShortMonthNames[p.month - 1]
                                      : fs.LongMonthNames[p.month - 1];
                break;
            case 'D':
                if (count <= 2)
                    out += number(p.day, count);
                else if (count == 3)
                    out += fs.ShortDayNames[p.dow - 1];
                else if (count == 4)
                    out += fs.LongDayNames[p.dow - 1];
                else
                    formatInto(out, fs.ShortDateFormat, p, fs, depth + 1);
                break;
            case 'H': {
                int h = p.hour;
                if (twelveHourAhead(fmt, i + count)) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                out += number(h, qMin(count, 2));
                break;
            }
            case 'N':
                out += number(p.minute, qMin(count, 2));
                break;
            case 'S':
                out += number(p.second, qMin(count, 2));
                break;
            case 'Z':
                out += number(p.msec, qMin(count, 3));
                break;
            case 'C':
                formatInto(out, fs.ShortDateFormat, p, fs, depth + 1);
                if (p.hour || p.minute || p.second || p.msec) {
                    out += QLatin1Char(' ');
                    formatInto(out, fs.LongTimeFormat, p, fs, depth + 1);
                }
                break;
            case 'A':
                count = 1;
                if (startsWithNoCase(fmt, i, QLatin1String("am/pm"))) {
                    // The marker prints in the case it is written in.
                    out += fmt.mid(p.hour >= 12 ? i + 3 : i, 2);
                    count = 5;
                } else if (startsWithNoCase(fmt, i, QLatin1String("a/p"))) {
                    out += fmt.mid(p.hour >= 12 ? i + 2 : i, 1);
                    count = 3;
                } else if (startsWithNoCase(fmt, i, QLatin1String("ampm"))) {
                    out += p.hour >= 12 ? fs.TimePMString : fs.TimeAMString;
                    count = 4;
                } else {
                    out += c;
                }
                break;
            default:
                if (token) {
                    out += fmt.mid(i, count);
                } else if (c == QLatin1Char('/')) {
                    out += fs.DateSeparator;
                } else if (c == QLatin1Char(':')) {
                    out += fs.TimeSeparator;
                } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                    const int close = fmt.indexOf(c, i + 1);
                    const int end = close < 0 ? n : close;
                    out += fmt.mid(i + 1, end - i - 1);
                    count = end - i + 1;
                } else {
                    out += c;
                }
                break;
        }
        i += count;
    }
}

// ---- reading ----

class Scanner {
public:
    explicit Scanner(const QString& s) : m_s(s) {}

    bool atEnd() const { return m_pos >= m_s.size(); }

    void blanks() {
        while (m_pos < m_s.size() && m_s[m_pos] == QLatin1Char(' '))
            ++m_pos;
    }

    bool number(int& value, int& length) {
        blanks();
        value = 0;
        length = 0;
        while (m_pos < m_s.size() && m_s[m_pos].unicode() >= '0' && m_s[m_pos].unicode() <= '9' &&
               value < 1000) {
            value = value * 10 + (m_s[m_pos].unicode() - '0');
            ++m_pos;
            ++length;
        }
        return length > 0;
    }

    bool ch(QChar c) {
        blanks();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool word(const QString& w) {
        blanks();
        if (w.isEmpty() || m_s.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        m_pos += w.size();
        return true;
    }

    int pos() const { return m_pos; }
    void setPos(int p) { m_pos = p; }

private:
    const QString& m_s;
    int m_pos = 0;
};

enum class DateOrder { DMY, MDY, YMD };

// The separator that follows the first run of any of `letters` in the pattern.
QChar patternSeparator(const QString& fmt, const char* letters, QChar fallback,
                       const TFormatSettings& fs) {
    const QString set = QLatin1String(letters);
    int i = 0;
    while (i < fmt.size() && !set.contains(fmt[i], Qt::CaseInsensitive))
        ++i;
    while (i < fmt.size() && set.contains(fmt[i], Qt::CaseInsensitive))
        ++i;
    if (i >= fmt.size() || upperAscii(fmt[i]) || fmt[i] == QLatin1Char(' ') ||
        fmt[i] == QLatin1Char('\'') || fmt[i] == QLatin1Char('"'))
        return fallback;
    if (fmt[i] == QLatin1Char('/'))
        return fs.DateSeparator;
    if (fmt[i] == QLatin1Char(':'))
        return fs.TimeSeparator;
    return fmt[i];
}

DateOrder dateOrder(const QString& fmt) {
    QChar quote;
    for (QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        switch (upperAscii(c)) {
            case 'D':
                return DateOrder::DMY;
            case 'M':
                return DateOrder::MDY;
            case 'Y':
                return DateOrder::YMD;
            default:
                break;
        }
    }
    return DateOrder::MDY;
}

bool scanDate(Scanner& sc, const QString& fmt, const TFormatSettings& fs, TDateTime& out) {
    const QChar sep = patternSeparator(fmt, "dmy", fs.DateSeparator, fs);
    const DateOrder order = dateOrder(fmt);
    int n1, n2, n3, l1, l2, l3;
    if (!(sc.number(n1, l1) && sc.ch(sep) && sc.number(n2, l2)))
        return false;
    int y, m, d;
    if (sc.ch(sep)) {
        if (!sc.number(n3, l3))
            return false;
        int yearLength;
        switch (order) {
            case DateOrder::MDY:
                y = n3, yearLength = l3, m = n1, d = n2;
                break;
            case DateOrder::DMY:
                y = n3, yearLength = l3, m = n2, d = n1;
                break;
            default:
                y = n1, yearLength = l1, m = n2, d = n3;
                break;
        }
        if (yearLength <= 2) {
            int thisYear, unused1, unused2;
            DecodeDate(Now(), thisYear, unused1, unused2);
            if (fs.TwoDigitYearCenturyWindow > 0) {
                const int windowStart = thisYear - fs.TwoDigitYearCenturyWindow;
                y += windowStart / 100 * 100;
                if (y < windowStart)
                    y += 100;
            } else {
                y += thisYear / 100 * 100;
            }
        }
    } else {
        int unused1, unused2;
        DecodeDate(Now(), y, unused1, unused2);
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    sc.ch(sep);  // a closing separator is tolerated
    sc.blanks();
    return TryEncodeDate(y, m, d, out);
}

bool scanAmPm(Scanner& sc, const TFormatSettings& fs, int& baseHour) {
    if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM"))) {
        baseHour = 0;
        return true;
    }
    if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM"))) {
        baseHour = 12;
        return true;
    }
    return false;
}

bool scanTime(Scanner& sc, const QString& fmt, const TFormatSettings& fs, TDateTime& out) {
    const QChar sep = patternSeparator(fmt, "hns", fs.TimeSeparator, fs);
    int baseHour = -1;
    scanAmPm(sc, fs, baseHour);
    int hour, minute = 0, second = 0, msec = 0, len;
    if (!sc.number(hour, len))
        return false;
    if (sc.ch(sep)) {
        if (!sc.number(minute, len))
            return false;
        if (sc.ch(sep)) {
            if (!sc.number(second, len))
                return false;
            if (sc.ch(QLatin1Char('.'))) {
                // Read as a fraction of a second: ".5" is half a second, not 5 ms.
                if (!sc.number(msec, len) || len > 3)
                    return false;
                for (; len < 3; ++len)
                    msec *= 10;
            }
        }
    }
    if (baseHour < 0)
        scanAmPm(sc, fs, baseHour);
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    sc.blanks();
    return TryEncodeTime(hour, minute, second, msec, out);
}

QString datePattern(const QString& fmt, const TFormatSettings& fs) {
    return fmt.isEmpty() ? fs.ShortDateFormat : fmt;
}

QString timePattern(const QString& fmt, const TFormatSettings& fs) {
    return fmt.isEmpty() ? fs.LongTimeFormat : fmt;
}

}  // namespace

TDateTime Now() {
    return fromQDateTime(Clock::now());
}

TDateTime Date() {
    return std::trunc(Now());
}

TDateTime Time() {
    qint64 day, ms;
    splitLinear(Now(), day, ms);
    return double(ms) / MsPerDay;
}

bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
        return false;
    out = double(QDate(y, m, d).toJulianDay() - epochJulianDay());
    return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out) {
    if (h < 0 || h >= 24 || n < 0 || n >= 60 || s < 0 || s >= 60 || ms < 0 || ms >= 1000)
        return false;
    out = double(((h * 60 + n) * 60 + s) * 1000 + ms) / MsPerDay;
    return true;
}

TDateTime EncodeDate(int y, int m, int d) {
    TDateTime dt = 0;
    if (!TryEncodeDate(y, m, d, dt))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return dt;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    TDateTime dt = 0;
    if (!TryEncodeTime(h, n, s, ms, dt))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return dt;
}

void DecodeDate(TDateTime dt, int& y, int& m, int& d) {
    y = m = d = 0;
    if (!inRange(dt))
        return;
    qint64 day, ms;
    splitLinear(dt, day, ms);
    const QDate date = QDate::fromJulianDay(epochJulianDay() + day);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return;
    y = date.year();
    m = date.month();
    d = date.day();
}

void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms) {
    h = n = s = ms = 0;
    if (!inRange(dt))
        return;
    qint64 day, msOfDay;
    splitLinear(dt, day, msOfDay);
    ms = int(msOfDay % 1000);
    s = int(msOfDay / 1000 % 60);
    n = int(msOfDay / 60'000 % 60);
    h = int(msOfDay / 3'600'000);
}

int DayOfWeek(TDateTime dt) {
    qint64 day, ms;
    splitLinear(dt, day, ms);
    // 1899-12-30 was a Saturday.
    return int((day % 7 + 7 + 6) % 7) + 1;
}

TDateTime IncDay(TDateTime dt, qint64 n) {
    return fromLinear(addLinear(toLinear(dt), n, MsPerDay));
}
TDateTime IncHour(TDateTime dt, qint64 n) {
    return fromLinear(addLinear(toLinear(dt), n, 3'600'000));
}
TDateTime IncMinute(TDateTime dt, qint64 n) {
    return fromLinear(addLinear(toLinear(dt), n, 60'000));
}
TDateTime IncSecond(TDateTime dt, qint64 n) {
    return fromLinear(addLinear(toLinear(dt), n, 1000));
}
TDateTime IncMilliSecond(TDateTime dt, qint64 n) {
    return fromLinear(addLinear(toLinear(dt), n, 1));
}

QString FormatDateTime(const QString& fmt, TDateTime dt, const TFormatSettings& fs) {
    QString out;
    formatInto(out, fmt.isEmpty() ? QStringLiteral("c") : fmt, decodeAll(dt), fs, 0);
    return out;
}

bool TryStrToDate(const QString& text, TDateTime& out, const QString& fmt,
                  const TFormatSettings& fs) {
    Scanner sc(text);
    return scanDate(sc, datePattern(fmt, fs), fs, out) && sc.atEnd();
}

bool TryStrToTime(const QString& text, TDateTime& out, const QString& fmt,
                  const TFormatSettings& fs) {
    Scanner sc(text);
    return scanTime(sc, timePattern(fmt, fs), fs, out) && sc.atEnd();
}

bool TryStrToDateTime(const QString& text, TDateTime& out, const QString& fmt,
                      const TFormatSettings& fs) {
    const QString dateFmt = datePattern(fmt, fs);
    const QString timeFmt = fmt.isEmpty() ? fs.LongTimeFormat : fmt;
    Scanner sc(text);
    TDateTime date = 0, time = 0;
    if (!scanDate(sc, dateFmt, fs, date)) {
        // A time alone is a time on day zero.
        Scanner timeOnly(text);
        if (!scanTime(timeOnly, timeFmt, fs, time) || !timeOnly.atEnd())
            return false;
        out = time;
        return true;
    }
    if (!sc.atEnd() && !(scanTime(sc, timeFmt, fs, time) && sc.atEnd()))
        return false;
    out = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDate(const QString& text, const QString& fmt, const TFormatSettings& fs) {
    TDateTime dt = 0;
    if (!TryStrToDate(text, dt, fmt, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return dt;
}

TDateTime StrToTime(const QString& text, const QString& fmt, const TFormatSettings& fs) {
    TDateTime dt = 0;
    if (!TryStrToTime(text, dt, fmt, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return dt;
}

TDateTime StrToDateTime(const QString& text, const QString& fmt, const TFormatSettings& fs) {
    TDateTime dt = 0;
    if (!TryStrToDateTime(text, dt, fmt, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return dt;
}

QDateTime toQDateTime(TDateTime dt) {
    if (!inRange(dt))
        return QDateTime();
    qint64 day, ms;
    splitLinear(dt, day, ms);
    return QDateTime(QDate::fromJulianDay(epochJulianDay() + day),
                     QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime fromQDateTime(const QDateTime& dt) {
    if (!dt.isValid())
        return 0;
    return compose(dt.date().toJulianDay() - epochJulianDay(), dt.time().msecsSinceStartOfDay());
}

}  // namespace rt
