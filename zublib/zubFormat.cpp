#include "zubFormat.h"

#include "rtCodePage.h"
#include "rtGroupedFixed.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <cmath>

int BondPriceStyle = 0;
std::unique_ptr<rt::TStringList> BondDenominatorList;
bool IsFullMarketPriceStyle = false;
TGetSpreadPrecisionEvent FOnGetPrecisionBySpread;
quint64 SpreadTablesGeneration = 1;

namespace {

constexpr double kEpsilon = 1e-7;

bool isNumChar(QChar c) {
    return c == u' ' || (c >= u'0' && c <= u'9');
}

QString trimmed(const QString& text) {
    return rt::Trim(text);
}

}  // namespace

QString Convertsymbol(const QString& symbol) {
    if (symbol.isEmpty() || symbol.size() > 4)
        return symbol;
    for (QChar c : symbol) {
        if (!isNumChar(c))
            return symbol;
    }
    int code = 0;
    if (!rt::TryStrToInt(symbol, code))
        return symbol;
    return QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0'));
}

bool IsNum(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c != ' ' && (c < '0' || c > '9'))
            return false;
    }
    return true;
}

QString myFormatfloat(double value, int decimals, bool blankZero, bool asFraction,
                      bool freeFormat) {
    // A reciprocal only means something for a positive tick.
    // A tick too small for its reciprocal to be a whole number falls through to decimals.
    qint64 reciprocal = 0;
    if (asFraction && value > 0 && value < 0.05 - kEpsilon && rt::TryRound(1 / value, reciprocal))
        return QStringLiteral("1/") + QString::number(reciprocal);
    if (blankZero && value > -kEpsilon && value < kEpsilon)
        return QString();
    if (freeFormat && decimals == -1) {
        // Up to nine decimals, grouped, a value below 1 with its "0" before the point (the
        // mask "#,###.#########" with that zero put back), written without the mask engine:
        // every price of a watch list passes here.
        return rt::FormatGroupedFixed(value, 9, 0);
    }

    int d = decimals;
    QString suffix;
    int autoWidth = -1;
    if (value >= 1000000) {
        value /= 1000000;
        suffix = QStringLiteral("M");
        d = value > 100 ? 0 : 3;
    }
    if (d < 0) {
        autoWidth = value >= 1000 ? 0 : value >= 100 ? 1 : value >= 10 ? 2 : 3;
        d = 3;
    }
    QString t = rt::Format(QStringLiteral("%.*n"), {d, value});
    const qsizetype point = t.indexOf(u'.');  // 0-based; p = point + 1
    if (!IsFullMarketPriceStyle && point >= 0) {
        qsizetype i = t.size() - 1;
        while (i > point && t[i] == u'0')
            t[i--] = u' ';
        // Blanked zeros keep a grid's columns aligned.
        if (i == point)
            t[point] = u' ';
        if (autoWidth >= 0) {
            const int p = int(point) + 1;
            const int width = autoWidth == 0 ? p - 1 : p + autoWidth + 1;
            t = rt::TrimRight(t);
            if (t.size() < width)
                t = t.leftJustified(width, u' ');
        }
    }
    t += suffix;
    if (decimals == -1)
        t = rt::Trim(t);
    return t;
}

QString myFormatfloat(const QString& text, int decimals, bool blankZero, bool asFraction,
                      bool freeFormat) {
    QString t = trimmed(text);
    t.remove(u',');
    double value = 0;
    if (t.isEmpty() || !rt::TryStrToFloat(t, value))
        return QString();
    return myFormatfloat(value, decimals, blankZero, asFraction, freeFormat);
}

QString BondFormatPrice(double value, int denominator, bool truncate) {
    if (denominator == 0)
        return rt::Format(QStringLiteral("%f"), {value});
    // Whole parts are written as 64-bit integers; beyond that (and for NaN) there is no
    // bond price to show, and the number is shown as it is rather than as a wrong one.
    if (!(std::fabs(value) < 9.2e18))
        return rt::FloatToStr(value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    double wholePart = 0;
    const double fraction = std::modf(magnitude, &wholePart);
    const QString whole = QString::number(qint64(wholePart));
    const double v = denominator * fraction;
    double vWhole = 0;
    const double vFraction = std::modf(v, &vWhole);
    const qint64 n = qint64(vWhole);

    if (BondPriceStyle != 1) {
        const int h = int(vFraction * 100);
        QString q;
        if (h == 25 || (truncate && h > 25 && h < 50)) {
            q = QStringLiteral("1/4");
        } else if (h == 50 || (truncate && h > 50 && h < 75)) {
            q = QStringLiteral("1/2");
        } else if (h == 75 || (truncate && h > 75 && h < 100)) {
            q = QStringLiteral("3/4");
        }
        return QStringLiteral("%1%2-%3 ").arg(sign, whole).arg(n) + q;
    }
    if (fraction < kEpsilon)
        return sign + whole;
    if (truncate || std::fabs(v - double(n)) < kEpsilon) {
        return QStringLiteral("%1%2 %3/%4").arg(sign, whole).arg(n).arg(denominator);
    }
    // The numerator written exactly: as many more digits of the denominator as the
    // numerator's fraction needs.
    const QString f = rt::FormatFloat(QStringLiteral("#.#########"), vFraction);
    const qsizetype point = f.indexOf(u'.');
    const int k = point < 0 ? 0 : int(f.size() - point - 1);
    if (k < 1)
        return QStringLiteral("%1%2 %3/%4").arg(sign, whole).arg(n).arg(denominator);
    const qint64 numerator = qint64(v * std::pow(10.0, k) + kEpsilon);
    return QStringLiteral("%1%2 %3/%4").arg(sign, whole).arg(numerator).arg(denominator) +
           QString(k, u'0');
}

QString BondFormatPrice(const QString& text, int denominator, bool truncate) {
    QString t = text;
    t.remove(u',');
    double value = 0;
    if (!rt::TryStrToFloat(t, value))
        return text;
    return BondFormatPrice(value, denominator, truncate);
}

QString DeCodeChinese(const QByteArray& bytes, int codePage) {
    const qsizetype nul = bytes.indexOf('\0');
    return rt::decodeCodePage(nul < 0 ? bytes : bytes.left(nul), codePage);
}
