#pragma once

#include "rtException.h"

#include <QString>
#include <QVariantList>

#include <type_traits>

namespace rt {

// Raised when text does not convert to a number, a date or a time, or when a Format
// pattern does not fit its arguments.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The number, currency and date conventions a formatting call works with. There is no
// process-wide instance that anyone can change: every call gets its settings, and the
// default argument is the fixed DefaultFormatSettings() below.
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QString CurrencyString = QStringLiteral("$");
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    int CurrencyFormat = 0;
    // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $",
    // 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
    int NegCurrFormat = 1;
    int CurrencyDecimals = 2;

    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("d/m/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString ShortMonthNames[12];
    QString LongMonthNames[12];
    QString ShortDayNames[7];  // Sunday first
    QString LongDayNames[7];
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // Two-digit years fall in the hundred years that start this many years before now.
    int TwoDigitYearCenturyWindow = 50;

    TFormatSettings();
};

// English names, '.' and ',' for numbers, '/' and ':' for dates and times.
const TFormatSettings& DefaultFormatSettings();

// Delphi-style Format: %[index:][-][width][.precision]type with type d u x s f e g n m and
// '*' taking width, precision or index from the next argument. Integers go to d/u/x,
// doubles to f/e/g/n/m, text to s; anything else raises EConvertError.
QString Format(const QString& fmt, const QVariantList& args,
               const TFormatSettings& fs = DefaultFormatSettings());
// The checked form, for patterns from outside the program: false, out untouched, where
// Format would raise.
bool TryFormat(const QString& fmt, const QVariantList& args, QString& out,
               const TFormatSettings& fs = DefaultFormatSettings());

// Number masks: up to three ';' sections (positive; negative; zero), '0' and '#' digit
// places, ',' thousands, '.' decimal point, E+ E- e+ e- exponent, quoted literal text.
QString FormatFloat(const QString& mask, double v,
                    const TFormatSettings& fs = DefaultFormatSettings());

// The shortest text that reads back as v ("61.5", "-0.05", "1500") when it has at most
// maxDecimals decimals (at most 8) and fifteen digits, written to out (at least 32 bytes) in
// ASCII; its length, or 0 when v has no such text. The "0.###" masks write the same.
int ShortDecimalText(double v, int maxDecimals, char* out);

// Fifteen significant digits, fixed form unless the exponent is >= 15 or < -4 ("1.5E20").
QString FloatToStr(double v, const TFormatSettings& fs = DefaultFormatSettings());

QString IntToStr(qint64 v);
namespace detail {
QString hexDigits(quint64 bits, int digits);
}

// Upper-case hex of at least `digits` digits; negative values show their two's complement
// at the width of the argument's type (32 bits for int and narrower, 64 bits above).
QString IntToHex(qint64 v, int digits);
template <class T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, qint64>)QString IntToHex(T v, int digits) {
    if constexpr (sizeof(T) <= 4)
        return detail::hexDigits(quint32(v), digits);
    else
        return detail::hexDigits(quint64(v), digits);
}

// Leading blanks, a sign and '$' / '0x' / 'x' hex are accepted; anything after the digits,
// trailing blanks included, is not.
int StrToInt(const QString& s);
int StrToIntDef(const QString& s, int def);
bool TryStrToInt(const QString& s, int& out);
qint64 StrToInt64(const QString& s);
qint64 StrToInt64Def(const QString& s, qint64 def);
bool TryStrToInt64(const QString& s, qint64& out);

// Decimal point always '.', no thousands separators, optional exponent, blanks around
// the number ignored.
double StrToFloat(const QString& s);
double StrToFloatDef(const QString& s, double def);
bool TryStrToFloat(const QString& s, double& out);

// Remove characters <= ' ' at the ends.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4). A value that has no
// 64-bit integer (NaN, infinities, beyond +-2^63) raises EConvertError rather than turn
// into some other number; TryRound reports it instead.
qint64 Round(double v);
bool TryRound(double v, qint64& out);
// The same rounding kept in a double, for any finite or infinite value.
double RoundHalfEven(double v);

// ASCII letters only; other characters pass unchanged.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
// Compares after ASCII upper-casing; < 0, 0 or > 0.
int CompareText(const QString& a, const QString& b);
bool SameText(const QString& a, const QString& b);

}  // namespace rt
