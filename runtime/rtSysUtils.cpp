#include "rtSysUtils.h"

#include <QMetaType>

#include <locale.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace rt {

TFormatSettings::TFormatSettings() {
    static const char* const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const longMonths[12] = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    static const char* const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const longDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        ShortMonthNames[i] = QLatin1String(shortMonths[i]);
        LongMonthNames[i] = QLatin1String(longMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        ShortDayNames[i] = QLatin1String(shortDays[i]);
        LongDayNames[i] = QLatin1String(longDays[i]);
    }
}

const TFormatSettings& DefaultFormatSettings() {
    static const TFormatSettings settings;
    return settings;
}

namespace {

// A finite non-negative value as decimal digits: value = 0.<digits> * 10^exponent.
// Formatting rounds on these digits, half away from zero, so 1.005 with two decimals is
// 1.01 as a user reading the number expects, not the 1.00 of its binary neighbour.
struct Decimal {
    QByteArray digits;  // no trailing zeros; empty means zero
    int exponent = 0;

    bool isZero() const { return digits.isEmpty(); }
};

void stripTrailingZeros(Decimal& d) {
    int n = d.digits.size();
    while (n > 0 && d.digits[n - 1] == '0')
        --n;
    d.digits.truncate(n);
    if (d.digits.isEmpty())
        d.exponent = 0;
}

// The digits of a number written in scientific form ("1.2345e+02": 5).
int significantDigits(const char* b, const char* e) {
    int n = 0;
    for (; b < e && *b != 'e'; ++b)
        n += *b >= '0' && *b <= '9';
    return n;
}

// |v| as a whole number of its last decimal place, whole / 10^decimals, with the fewest
// decimals (at most maxDecimals, at most 8) that read back as v and at most fifteen digits:
// the digits the shortest form gives, found by scaling, which is many times quicker than
// the general digit search for the prices and quantities most numbers are. False when
// there is none. The quotient of two exact doubles is correctly rounded, so a whole number
// whose quotient is v is a decimal that reads back as v; scaling up to 10^8 keeps the
// nearest whole number the right one.
bool fewDecimals(double v, int maxDecimals, qint64& whole, int& decimals) {
    static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const double a = std::fabs(v);
    // The arithmetic is exact as said only when it rounds to nearest.
    if (!(a >= 1e-8 && a < 1e15) || std::fegetround() != FE_TONEAREST)
        return false;
    for (int k = 0; k <= qMin(maxDecimals, 8); ++k) {
        const double scaled = a * kTens[k];
        if (scaled >= 1e15)
            return false;
        const double n = std::nearbyint(scaled);
        if (n / kTens[k] == a) {
            whole = qint64(n);
            decimals = k;
            return true;
        }
    }
    return false;
}

Decimal toDecimal(double v, int precision = 15) {
    Decimal d;
    v = std::fabs(v);
    if (v == 0)
        return d;
    qint64 whole = 0;
    int decimals = 0;
    if (precision <= 15 && fewDecimals(v, 8, whole, decimals)) {
        char digits[24];
        const int count = int(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
        d.digits = QByteArray(digits, count);
        d.exponent = count - decimals;
        stripTrailingZeros(d);
        if (d.digits.size() <= precision)
            return d;
        d = Decimal();
    }
    // The digits printf's "%.*e" gives, without its format parsing and locale. The shortest
    // digits that read back as v are those same digits whenever there are no more of them than
    // asked for, up to 15: the decimals of that many digits lie further apart than two doubles
    // do, so the nearest of them is the one within half a double's step. The shortest form is
    // the quicker to write, and prices and quantities mostly have few digits. Not so below the
    // normal range, where two doubles lie further apart than the decimals.
    char buf[64];
    auto written = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific);
    if (precision > 15 || v < std::numeric_limits<double>::min() ||
        significantDigits(buf, written.ptr) > precision)
        written = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific,
                                precision - 1);
    *written.ptr = '\0';
    // The digits gathered first and stored at once: one allocation, not one per digit.
    char digits[64];
    int count = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    }
    d.digits = QByteArray(digits, count);
    d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    stripTrailingZeros(d);
    return d;
}

// Keep `keep` leading digits, rounding half away from zero on the first dropped digit.
void roundDigits(Decimal& d, int keep) {
    if (d.isZero() || keep >= d.digits.size())
        return;
    if (keep < 0) {
        d = Decimal();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend('1');
            d.digits.truncate(qMax(keep, 1));
            ++d.exponent;
        } else {
            d.digits[i] = char(d.digits[i] + 1);
        }
    }
    stripTrailingZeros(d);
}

// Round to `decimals` places after the point.
void roundDecimals(Decimal& d, int decimals) {
    roundDigits(d, d.exponent + decimals);
}

QString integerDigits(const Decimal& d) {
    QString s;
    for (int i = 0; i < d.exponent; ++i)
        s += QLatin1Char(i < d.digits.size() ? d.digits[i] : '0');
    return s;
}

QString fractionDigits(const Decimal& d) {
    QString s;
    for (int i = qMin(d.exponent, 0); i < 0; ++i)
        s += QLatin1Char('0');
    for (int i = qMax(d.exponent, 0); i < d.digits.size(); ++i)
        s += QLatin1Char(d.digits[i]);
    return s;
}

QString groupThousands(const QString& digits, QChar sep) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        const int rest = n - 1 - i;
        if (rest > 0 && rest % 3 == 0)
            out += sep;
    }
    return out;
}

QString specialValue(double v) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Fixed notation with exactly `decimals` places; no sign. A value that rounds to zero
// reports so through `zero`, so the caller drops the minus.
QString fixedDigits(double v, int decimals, bool thousands, const TFormatSettings& fs,
                    bool* zero = nullptr) {
    Decimal d = toDecimal(v);
    roundDecimals(d, decimals);
    if (zero)
        *zero = d.isZero();
    QString intPart = integerDigits(d);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    if (thousands)
        intPart = groupThousands(intPart, fs.ThousandSeparator);
    if (decimals <= 0)
        return intPart;
    QString frac = fractionDigits(d).leftJustified(decimals, QLatin1Char('0'), true);
    return intPart + fs.DecimalSeparator + frac;
}

QString exponentText(int e, int minDigits, bool alwaysSign) {
    QString s;
    if (e < 0)
        s += QLatin1Char('-');
    else if (alwaysSign)
        s += QLatin1Char('+');
    s += QString::number(std::abs(e)).rightJustified(minDigits, QLatin1Char('0'));
    return s;
}

// General notation: the shortest of fixed and scientific with `precision` significant
// digits, scientific when the exponent reaches the precision or falls below -4.
QString generalText(double v, int precision, const TFormatSettings& fs) {
    if (!std::isfinite(v))
        return specialValue(v);
    Decimal d = toDecimal(v, precision);
    if (d.isZero())
        return QStringLiteral("0");
    const QString sign = v < 0 ? QStringLiteral("-") : QString();
    if (d.exponent > precision || d.exponent < -3) {
        QString s = sign + QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            s += fs.DecimalSeparator + QString::fromLatin1(d.digits.mid(1));
        return s + QLatin1Char('E') + exponentText(d.exponent - 1, 0, false);
    }
    QString intPart = integerDigits(d);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    const QString frac = fractionDigits(d);
    return sign + intPart + (frac.isEmpty() ? QString() : fs.DecimalSeparator + frac);
}

QString scientificText(double v, int precision, const TFormatSettings& fs) {
    if (!std::isfinite(v))
        return specialValue(v);
    precision = qBound(1, precision, 18);
    Decimal d = toDecimal(v, qMin(precision, 17));
    const QString sign = v < 0 && !d.isZero() ? QStringLiteral("-") : QString();
    QByteArray digits = d.digits.leftJustified(precision, '0', true);
    QString s = sign + QLatin1Char(digits[0]);
    if (precision > 1)
        s += fs.DecimalSeparator + QString::fromLatin1(digits.mid(1));
    return s + QLatin1Char('E') + exponentText(d.isZero() ? 0 : d.exponent - 1, 3, true);
}

QString currencyText(double v, int decimals, const TFormatSettings& fs) {
    if (!std::isfinite(v))
        return specialValue(v);
    bool zero = false;
    const QString n = fixedDigits(v, decimals, true, fs, &zero);
    const QString& c = fs.CurrencyString;
    if (v >= 0 || zero) {
        switch (fs.CurrencyFormat) {
            case 1:
                return n + c;
            case 2:
                return c + QLatin1Char(' ') + n;
            case 3:
                return n + QLatin1Char(' ') + c;
            default:
                return c + n;
        }
    }
    switch (fs.NegCurrFormat) {
        case 0:
            return QLatin1Char('(') + c + n + QLatin1Char(')');
        case 2:
            return c + QLatin1Char('-') + n;
        case 3:
            return c + n + QLatin1Char('-');
        case 4:
            return QLatin1Char('(') + n + c + QLatin1Char(')');
        case 5:
            return QLatin1Char('-') + n + c;
        case 6:
            return n + QLatin1Char('-') + c;
        case 7:
            return n + c + QLatin1Char('-');
        case 8:
            return QLatin1Char('-') + n + QLatin1Char(' ') + c;
        case 9:
            return QLatin1Char('-') + c + QLatin1Char(' ') + n;
        case 10:
            return n + QLatin1Char(' ') + c + QLatin1Char('-');
        case 11:
            return c + QLatin1Char(' ') + n + QLatin1Char('-');
        case 12:
            return c + QLatin1String(" -") + n;
        case 13:
            return n + QLatin1String("- ") + c;
        case 14:
            return QLatin1String("(") + c + QLatin1Char(' ') + n + QLatin1Char(')');
        case 15:
            return QLatin1Char('(') + n + QLatin1Char(' ') + c + QLatin1Char(')');
        default:
            return QLatin1Char('-') + c + n;
    }
}

// ---- Format ----

enum class ArgKind { Integer, Float, Text, Other };

ArgKind kindOf(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return ArgKind::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return ArgKind::Float;
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar:
        case QMetaType::Char:
            return ArgKind::Text;
        default:
            return ArgKind::Other;
    }
}

// 32-bit arguments show 32-bit patterns for %u and %x, as the original's Integer does.
bool isWide(const QVariant& v) {
    const int id = v.metaType().id();
    return id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Long ||
           id == QMetaType::ULong;
}

quint64 unsignedBits(const QVariant& v) {
    if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong)
        return v.toULongLong();
    const qint64 s = v.toLongLong();
    return isWide(v) ? quint64(s) : quint64(quint32(qint32(s)));
}

// The widest field and the longest precision a directive may ask for.
constexpr qint64 kMaxFieldWidth = 1 << 20;

class Formatter {
public:
    Formatter(const QString& fmt, const QVariantList& args, const TFormatSettings& fs)
        : m_fmt(fmt), m_args(args), m_fs(fs) {}

    QString run() {
        QString out;
        const int n = m_fmt.size();
        while (m_pos < n) {
            const QChar c = m_fmt[m_pos++];
            if (c != QLatin1Char('%')) {
                out += c;
                continue;
            }
            if (m_pos < n && m_fmt[m_pos] == QLatin1Char('%')) {
                out += c;
                ++m_pos;
                continue;
            }
            out += directive();
        }
        return out;
    }

private:
    [[noreturn]] void invalid() const {
        throw EConvertError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(m_fmt));
    }

    const QVariant& nextArg() {
        if (m_argIndex >= m_args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(m_fmt));
        return m_args[m_argIndex++];
    }

    // Digits, '*' (the next argument, which must be an integer) or nothing.
    std::optional<int> number() {
        if (m_pos < m_fmt.size() && m_fmt[m_pos] == QLatin1Char('*')) {
            ++m_pos;
            const QVariant& a = nextArg();
            if (kindOf(a) != ArgKind::Integer)
                invalid();
            // Bounded as typed digits are: a width taken from data must not build a
            // text of gigabytes.
            return int(qBound<qint64>(-kMaxFieldWidth, a.toLongLong(), kMaxFieldWidth));
        }
        int start = m_pos;
        qint64 value = 0;
        while (m_pos < m_fmt.size() && m_fmt[m_pos].isDigit() && m_fmt[m_pos].unicode() < 128) {
            value = qMin<qint64>(value * 10 + (m_fmt[m_pos].unicode() - '0'), kMaxFieldWidth);
            ++m_pos;
        }
        if (m_pos == start)
            return std::nullopt;
        return int(value);
    }

    QString directive() {
        bool left = false;
        std::optional<int> num = number();
        if (m_pos < m_fmt.size() && m_fmt[m_pos] == QLatin1Char(':')) {
            ++m_pos;
            if (!num || *num < 0)
                invalid();
            m_argIndex = *num;
            num = std::nullopt;
        }
        if (!num && m_pos < m_fmt.size() && m_fmt[m_pos] == QLatin1Char('-')) {
            left = true;
            ++m_pos;
        }
        if (!num)
            num = number();
        const int width = num.value_or(0);
        std::optional<int> prec;
        if (m_pos < m_fmt.size() && m_fmt[m_pos] == QLatin1Char('.')) {
            ++m_pos;
            prec = number().value_or(0);
        }
        if (m_pos >= m_fmt.size())
            invalid();
        const char type = char(m_fmt[m_pos++].toLower().unicode());
        QString text = convert(type, prec);
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        return text;
    }

    QString convert(char type, std::optional<int> prec) {
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                const QVariant& a = nextArg();
                if (kindOf(a) != ArgKind::Integer)
                    invalid();
                QString digits;
                bool negative = false;
                if (type == 'd' && !(a.metaType().id() == QMetaType::ULongLong ||
                                     a.metaType().id() == QMetaType::ULong)) {
                    const qint64 v = a.toLongLong();
                    negative = v < 0;
                    digits = QString::number(negative ? -quint64(v) : quint64(v));
                } else {
                    digits = QString::number(unsignedBits(a), type == 'x' ? 16 : 10).toUpper();
                }
                if (prec && digits.size() < *prec)
                    digits = digits.rightJustified(*prec, QLatin1Char('0'));
                return negative ? QLatin1Char('-') + digits : digits;
            }
            case 's': {
                const QVariant& a = nextArg();
                if (kindOf(a) != ArgKind::Text)
                    invalid();
                QString s = a.metaType().id() == QMetaType::Char
                                ? QString(QChar::fromLatin1(a.value<char>()))
                                : a.toString();
                if (prec && s.size() > *prec)
                    s.truncate(qMax(*prec, 0));
                return s;
            }
            case 'f':
            case 'e':
            case 'g':
            case 'n':
            case 'm': {
                const QVariant& a = nextArg();
                if (kindOf(a) != ArgKind::Float)
                    invalid();
                const double v = a.toDouble();
                if (!std::isfinite(v))
                    return specialValue(v);
                switch (type) {
                    case 'e':
                        return scientificText(v, prec.value_or(15), m_fs);
                    case 'g':
                        return generalText(v, qBound(1, prec.value_or(15), 17), m_fs);
                    case 'm':
                        return currencyText(v, qBound(0, prec.value_or(m_fs.CurrencyDecimals), 18),
                                            m_fs);
                    default: {
                        bool zero = false;
                        const QString n = fixedDigits(v, qBound(0, prec.value_or(2), 18),
                                                      type == 'n', m_fs, &zero);
                        return v < 0 && !zero ? QLatin1Char('-') + n : n;
                    }
                }
            }
            default:
                invalid();
        }
    }

    const QString& m_fmt;
    const QVariantList& m_args;
    const TFormatSettings& m_fs;
    int m_pos = 0;
    int m_argIndex = 0;
};

// ---- FormatFloat ----

QStringList maskSections(const QString& mask) {
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            if (sections.size() == 3)
                break;
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

bool isExponentAt(const QString& s, int i) {
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size() &&
           (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

struct MaskLayout {
    int intPlaces = 0;  // '0' and '#' before the decimal point
    int minInt = 0;     // places from the first '0' before the point on
    int decPlaces = 0;  // '0' and '#' after the point
    int minDec = 0;     // places up to the last '0' after the point
    bool thousands = false;
    bool scientific = false;
    // Nothing but digit places, thousands commas and one point ("0.#######", "#,##0.00"; not
    // "0 'HKD'" nor "0.00E+00"): the digits and their separators are the whole text.
    bool plain = true;
};

MaskLayout scanMask(const QString& s) {
    MaskLayout m;
    bool afterPoint = false;
    int firstZero = -1;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c != QLatin1Char('0') && c != QLatin1Char('#') && c != QLatin1Char(',') &&
            (c != QLatin1Char('.') || afterPoint))
            m.plain = false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++m.decPlaces;
                if (c == QLatin1Char('0'))
                    m.minDec = m.decPlaces;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = m.intPlaces;
                ++m.intPlaces;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                m.thousands = true;
        } else if (isExponentAt(s, i)) {
            m.scientific = true;
            break;  // what follows the exponent sign are exponent digits
        }
    }
    m.minInt = firstZero < 0 ? 0 : m.intPlaces - firstZero;
    m.plain = m.plain && m.intPlaces + m.decPlaces > 0;
    return m;
}

// What layOut gives for a plain mask, written at once: the integer digits (at least minInt
// of them, grouped by three where the mask has a comma), then the point and the decimals the
// mask prints. Prices and quantities of every
// order line go through here.
QString layOutPlain(const Decimal& d, const MaskLayout& m, const TFormatSettings& fs) {
    const int digits = d.digits.size();
    const int intDigits = qMax(d.exponent, 0);
    const int leadingZeros = qMax(m.minInt - intDigits, 0);
    const int leadingFraction = qMax(-d.exponent, 0);
    const int fraction = leadingFraction + qMax(digits - intDigits, 0);
    const int printedDec = qMax(qMin(fraction, m.decPlaces), m.minDec);
    const int places = leadingZeros + intDigits;
    const int separators = m.thousands && places > 0 ? (places - 1) / 3 : 0;
    QString out(places + separators + (printedDec > 0 ? 1 + printedDec : 0), Qt::Uninitialized);
    QChar* o = out.data();
    for (int place = 0; place < places; ++place) {
        const int i = place - leadingZeros;
        *o++ = QLatin1Char(i < 0 || i >= digits ? '0' : d.digits[i]);
        const int rest = places - 1 - place;
        if (separators && rest > 0 && rest % 3 == 0)
            *o++ = fs.ThousandSeparator;
    }
    if (printedDec > 0) {
        *o++ = fs.DecimalSeparator;
        int place = 0;
        for (; place < leadingFraction && place < printedDec; ++place)
            *o++ = QLatin1Char('0');
        for (int i = intDigits; i < digits && place < printedDec; ++i, ++place)
            *o++ = QLatin1Char(d.digits[i]);
        for (; place < printedDec; ++place)
            *o++ = QLatin1Char('0');
    }
    return out;
}

// Lays the digits of a value (already rounded as the mask asks) into one mask section.
QString layOut(const QString& s, const MaskLayout& m, QString intDigits, const QString& frac,
               int exponent, const TFormatSettings& fs) {
    while (intDigits.size() > m.minInt && intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    if (intDigits.size() < m.minInt)
        intDigits = intDigits.rightJustified(m.minInt, QLatin1Char('0'));
    const int printedDec = qMax(qMin<int>(frac.size(), m.decPlaces), m.minDec);

    QString out;
    const int len = intDigits.size();
    int next = 0;      // next integer digit to emit
    int intPlace = 0;  // integer places seen so far
    int decPlace = 0;  // decimal places seen so far
    bool afterPoint = false;
    auto emitInt = [&](int upTo) {
        for (; next < upTo; ++next) {
            out += intDigits[next];
            const int rest = len - 1 - next;
            if (m.thousands && rest > 0 && rest % 3 == 0)
                out += fs.ThousandSeparator;
        }
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int close = s.indexOf(c, i + 1);
            const int end = close < 0 ? s.size() : close;
            out += s.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                if (decPlace < printedDec)
                    out += decPlace < frac.size() ? frac[decPlace] : QLatin1Char('0');
                ++decPlace;
            } else {
                ++intPlace;
                // The first place takes every digit the mask has no room for.
                emitInt(len - (m.intPlaces - intPlace));
            }
        } else if (c == QLatin1Char('.')) {
            if (!afterPoint) {
                emitInt(len);
                afterPoint = true;
                if (printedDec > 0)
                    out += fs.DecimalSeparator;
            }
        } else if (c == QLatin1Char(',')) {
            // thousands flag only
        } else if (m.scientific && isExponentAt(s, i)) {
            emitInt(len);
            int zeros = 0;
            int j = i + 2;
            while (j < s.size() && s[j] == QLatin1Char('0')) {
                ++zeros;
                ++j;
            }
            out += c;
            out += exponentText(exponent, qMin(zeros, 4), s[i + 1] == QLatin1Char('+'));
            // Literal text after the exponent is still part of the section.
            for (; j < s.size(); ++j) {
                const QChar t = s[j];
                if (t == QLatin1Char('\'') || t == QLatin1Char('"')) {
                    const int close = s.indexOf(t, j + 1);
                    const int end = close < 0 ? s.size() : close;
                    out += s.mid(j + 1, end - j - 1);
                    j = end;
                } else if (t != QLatin1Char('0') && t != QLatin1Char('#') &&
                           t != QLatin1Char(',') && t != QLatin1Char('.')) {
                    out += t;
                }
            }
            return out;
        } else {
            out += c;
        }
    }
    // Every digit went out at the last integer place or the point; a section without
    // digit places prints its literal text only.
    return out;
}

// Rounds |v| as section `s` asks; returns the section's text, or nothing when the value
// rounds to zero (the caller then picks the zero section).
std::optional<QString> formatSection(const QString& s, const MaskLayout& m, double v,
                                     bool allowZero, const TFormatSettings& fs) {
    Decimal d = toDecimal(v);
    if (m.scientific) {
        roundDigits(d, qMax(m.intPlaces + m.decPlaces, 1));
        if (d.isZero() && !allowZero)
            return std::nullopt;
        QString intDigits;
        for (int i = 0; i < m.intPlaces; ++i)
            intDigits += QLatin1Char(i < d.digits.size() ? d.digits[i] : '0');
        QString frac;
        for (int i = m.intPlaces; i < d.digits.size(); ++i)
            frac += QLatin1Char(d.digits[i]);
        const int exponent = d.isZero() ? 0 : d.exponent - m.intPlaces;
        return layOut(s, m, intDigits, frac, exponent, fs);
    }
    roundDecimals(d, m.decPlaces);
    if (d.isZero() && !allowZero)
        return std::nullopt;
    if (m.plain)
        return layOutPlain(d, m, fs);
    return layOut(s, m, integerDigits(d), fractionDigits(d), 0, fs);
}

// Blanks Val accepts before a number.
int skipLeadingBlanks(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return i;
}

// Val-style integer reading into a 64-bit value with the given limits; hex may use the
// full unsigned width of the type and wraps into the negative range.
bool parseInteger(const QString& s, qint64 minValue, qint64 maxValue, quint64 hexMax, qint64& out) {
    int i = skipLeadingBlanks(s);
    const int n = s.size();
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && s[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == QLatin1Char('0') &&
               (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 value = 0;
    const quint64 limit = hex ? hexMax : (negative ? quint64(-(minValue + 1)) + 1 : maxValue);
    for (; i < n; ++i) {
        const ushort c = s[i].unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Overflow checks in place of a division per digit: ids and quantities are read
        // by the thousand a second.
        const quint64 base = hex ? 16 : 10;
        if (__builtin_mul_overflow(value, base, &value) ||
            __builtin_add_overflow(value, quint64(digit), &value) || value > limit)
            return false;
    }
    if (hex) {
        // Hex digits are a bit pattern of the type's width.
        qint64 bits = hexMax == 0xFFFFFFFFull ? qint64(qint32(quint32(value))) : qint64(value);
        out = negative ? qint64(0 - quint64(bits)) : bits;
        if (hexMax == 0xFFFFFFFFull)
            out = qint32(quint32(quint64(out)));
        return true;
    }
    out = negative ? qint64(0 - value) : qint64(value);
    return true;
}

}  // namespace

QString Format(const QString& fmt, const QVariantList& args, const TFormatSettings& fs) {
    return Formatter(fmt, args, fs).run();
}

bool TryFormat(const QString& fmt, const QVariantList& args, QString& out,
               const TFormatSettings& fs) {
    try {
        out = Formatter(fmt, args, fs).run();
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

namespace {

// A mask split into its sections (positive, negative, zero; missing ones empty) and their
// layouts.
struct ParsedMask {
    QString mask;
    QString sections[3];
    MaskLayout layouts[3];
};

// The masks used last, parsed: a program formats with a handful of masks, each thousands of
// times a second.
const ParsedMask& parsedMask(const QString& mask) {
    thread_local std::array<ParsedMask, 8> cache;
    thread_local size_t next = 0;
    for (const ParsedMask& e : cache)
        if (!e.mask.isNull() && e.mask == mask)
            return e;
    ParsedMask& e = cache[next++ % cache.size()];
    e.mask = mask;
    const QStringList sections = maskSections(mask);
    for (int i = 0; i < 3; ++i) {
        e.sections[i] = i < sections.size() ? sections[i] : QString();
        e.layouts[i] = scanMask(e.sections[i]);
    }
    return e;
}

}  // namespace

QString FormatFloat(const QString& mask, double v, const TFormatSettings& fs) {
    if (!std::isfinite(v))
        return specialValue(v);
    if (mask.isEmpty())
        return FloatToStr(v, fs);
    const ParsedMask& parsed = parsedMask(mask);
    const QString& negative = parsed.sections[1];
    const bool hasZero = !parsed.sections[2].isEmpty();

    // Beyond this the original switches to general notation rather than print a wall of
    // digits it cannot vouch for.
    if (std::fabs(v) >= 1e18 && !parsed.layouts[0].scientific)
        return FloatToStr(v, fs);

    const bool isNegative = v < 0;
    const bool ownNegative = isNegative && !negative.isEmpty();
    const int section = ownNegative ? 1 : 0;
    if (v != 0) {
        if (std::optional<QString> text =
                formatSection(parsed.sections[section], parsed.layouts[section], v, false, fs)) {
            return isNegative && !ownNegative ? QLatin1Char('-') + *text : *text;
        }
    }
    // Zero, or a value that rounds to zero: the zero section, else the first, unsigned.
    const int zero = hasZero ? 2 : 0;
    return *formatSection(parsed.sections[zero], parsed.layouts[zero], 0, true, fs);
}

int ShortDecimalText(double v, int maxDecimals, char* out) {
    qint64 whole = 0;
    int decimals = 0;
    if (!fewDecimals(v, maxDecimals, whole, decimals))
        return 0;
    char digits[24];
    const int count = int(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
    char* o = out;
    if (v < 0)
        *o++ = '-';
    if (count <= decimals) {
        *o++ = '0';
        *o++ = '.';
        o = std::fill_n(o, decimals - count, '0');
        o = std::copy_n(digits, count, o);
    } else {
        o = std::copy_n(digits, count - decimals, o);
        if (decimals > 0) {
            *o++ = '.';
            o = std::copy_n(digits + count - decimals, decimals, o);
        }
    }
    return int(o - out);
}

QString FloatToStr(double v, const TFormatSettings& fs) {
    return generalText(v, 15, fs);
}

QString IntToStr(qint64 v) {
    return QString::number(v);
}

QString detail::hexDigits(quint64 bits, int digits) {
    return QString::number(bits, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString IntToHex(qint64 v, int digits) {
    return detail::hexDigits(quint64(v), digits);
}

bool TryStrToInt(const QString& s, int& out) {
    qint64 v = 0;
    if (!parseInteger(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                      0xFFFFFFFFull, v))
        return false;
    out = int(v);
    return true;
}

int StrToInt(const QString& s) {
    int v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString& s, int def) {
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const QString& s, qint64& out) {
    return parseInteger(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                        ~0ull, out);
}

qint64 StrToInt64(const QString& s) {
    qint64 v = 0;
    if (!TryStrToInt64(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

qint64 StrToInt64Def(const QString& s, qint64 def) {
    qint64 v = 0;
    return TryStrToInt64(s, v) ? v : def;
}

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

bool TryStrToFloat(const QString& s, double& out) {
    // Blanks around the number are bounds moved in, not a trimmed copy: feeds read
    // thousands of numbers a second.
    const QChar* t = s.constData();
    qsizetype begin = 0, n = s.size();
    while (begin < n && t[begin].unicode() <= ' ')
        ++begin;
    while (n > begin && t[n - 1].unicode() <= ' ')
        --n;
    qsizetype i = begin;
    auto digitAt = [&](qsizetype k) {
        return k < n && t[k].unicode() >= '0' && t[k].unicode() <= '9';
    };
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // The digits as one whole number (while it fits) and the power of ten it stands for.
    quint64 mantissa = 0;
    int digits = 0;
    int scale = 0;
    int mantissaDigits = 0;
    auto take = [&](char16_t c, bool fraction) {
        ++mantissaDigits;
        if (mantissa == 0 && c == '0') {
            if (fraction)
                --scale;
            return;
        }
        if (digits < 19) {
            mantissa = mantissa * 10 + (c - '0');
            ++digits;
            if (fraction)
                --scale;
        } else {
            digits = 20;  // more digits than the whole number holds
        }
    };
    while (digitAt(i))
        take(t[i++].unicode(), false);
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (digitAt(i))
            take(t[i++].unicode(), true);
    }
    if (mantissaDigits == 0)
        return false;
    int exponent = 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            negativeExponent = t[i] == QLatin1Char('-');
            ++i;
        }
        if (!digitAt(i))
            return false;
        while (digitAt(i)) {
            if (exponent < 100000)
                exponent = exponent * 10 + (t[i].unicode() - '0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return false;
    // A whole number of at most 2^53 and a power of ten up to 1e22 are both exact doubles,
    // so one multiplication or division rounds once and gives the correctly rounded value,
    // the same the full readings below give.
    const int power = scale + exponent;
    if (digits <= 19 && mantissa <= (quint64(1) << 53) && power >= -22 && power <= 22) {
        double v = double(mantissa);
        v = power < 0 ? v / kExactPowersOfTen[-power] : v * kExactPowersOfTen[power];
        out = negative ? -v : v;
        return true;
    }
    // The text is checked plain ASCII by now: read it from a stack buffer without a locale.
    // Values beyond the double range take the C library's reading below, which decides
    // them as it always did.
    const qsizetype length = n - begin;
    if (length < 64) {
        char buffer[64];
        int used = 0;
        for (qsizetype k = t[begin] == QLatin1Char('+') ? begin + 1 : begin; k < n; ++k)
            buffer[used++] = char(t[k].unicode());
        double v = 0;
        const auto read = std::from_chars(buffer, buffer + used, v);
        if (read.ec == std::errc() && read.ptr == buffer + used) {
            if (!std::isfinite(v))
                return false;
            out = v;
            return true;
        }
    }
    // strtod follows LC_NUMERIC, which the program takes from the environment: on a German
    // desktop it would read "385.4" as 385. The C locale's reading is the wire's reading.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray latin = QStringView(t + begin, length).toLatin1();
    char* end = nullptr;
    const double v = strtod_l(latin.constData(), &end, cLocale);
    if (end != latin.constData() + latin.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

double StrToFloat(const QString& s) {
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString& s, double def) {
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

QString TrimLeft(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i].unicode() <= ' ')
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString& s) {
    int n = s.size();
    while (n > 0 && s[n - 1].unicode() <= ' ')
        --n;
    return s.left(n);
}

QString Trim(const QString& s) {
    return TrimLeft(TrimRight(s));
}

double RoundHalfEven(double v) {
    // nearbyint honours the rounding mode, which is round-to-nearest-even unless someone
    // changed it; pin it so a stray fesetround elsewhere cannot change prices.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return r;
}

bool TryRound(double v, qint64& out) {
    const double r = RoundHalfEven(v);
    // 2^63 is the first double beyond the range; NaN fails both comparisons.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return false;
    out = qint64(r);
    return true;
}

qint64 Round(double v) {
    qint64 r = 0;
    if (!TryRound(v, r))
        throw EConvertError(QStringLiteral("Invalid floating point operation"));
    return r;
}

QString UpperCase(const QString& s) {
    QString r = s;
    for (QChar& c : r) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    }
    return r;
}

QString LowerCase(const QString& s) {
    QString r = s;
    for (QChar& c : r) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    }
    return r;
}

int CompareText(const QString& a, const QString& b) {
    const int n = qMin(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        ushort x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return int(x) - int(y);
    }
    return int(a.size()) - int(b.size());
}

bool SameText(const QString& a, const QString& b) {
    return CompareText(a, b) == 0;
}

}  // namespace rt
