#include "rtGroupedFixed.h"

#include "rtSysUtils.h"

#include <charconv>
#include <cmath>

namespace rt {

namespace {

// The digits of |v| the grouped writer shows: fifteen significant digits, rounded half away
// from zero at `decimals` places, without trailing zeros; the point stands after `exponent`
// of them (at or below 0: that many zeros follow the point first). No digits: zero.
struct RoundedDigits {
    char digits[24];
    int count = 0, exponent = 0;
    // The decimals present: leading zeros of a value below 0.1, then the digits after the
    // whole part.
    int fraction() const {
        return count > 0 ? qMax(count - qMax(exponent, 0), 0) + qMax(-exponent, 0) : 0;
    }
};

// For a finite |v| below 1e18 and 0 to 15 decimals.
bool inWriterRange(double v, int decimals) {
    return std::isfinite(v) && std::fabs(v) < 1e18 && decimals >= 0 && decimals <= 15;
}

RoundedDigits roundedDigits(double v, int decimals) {
    RoundedDigits r;
    if (v == 0)
        return r;
    char* digits = r.digits;
    int& count = r.count;
    int& exponent = r.exponent;
    char buf[40];
    const auto written =
        std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    const char* e = buf;
    for (; e < written.ptr && *e != 'e'; ++e)
        if (*e >= '0' && *e <= '9')
            digits[count++] = *e;
    int power = 0;
    std::from_chars(e + 1 + (e[1] == '+'), written.ptr, power);
    exponent = power + 1;
    while (count > 0 && digits[count - 1] == '0')
        --count;
    const int keep = exponent + decimals;
    if (keep < 0) {
        count = 0;
    } else if (keep < count) {
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i < 0) {
                digits[0] = '1';
                count = qMax(keep, 1);
                ++exponent;
            } else {
                ++digits[i];
            }
        }
        while (count > 0 && digits[count - 1] == '0')
            --count;
    }
    return r;
}

}  // namespace

int GroupedFixedDecimals(double v, int decimals) {
    if (!inWriterRange(v, decimals)) {
        const QString text = FormatGroupedFixed(v, decimals, 0);
        const qsizetype point = text.indexOf(u'.');
        return point < 0 ? 0 : int(text.size() - point - 1);
    }
    return qMin(roundedDigits(v, decimals).fraction(), decimals);
}

QString FormatGroupedFixed(double v, int decimals, int minDecimals) {
    if (!inWriterRange(v, decimals) || minDecimals < 0 || minDecimals > decimals) {
        QString mask = QStringLiteral("#,##0");
        if (decimals > 0)
            mask += u'.' + QString(qMax(minDecimals, 0), u'0') +
                    QString(decimals - qMax(minDecimals, 0), u'#');
        return FormatFloat(mask, v);
    }
    const RoundedDigits r = roundedDigits(v, decimals);
    const char* digits = r.digits;
    const int count = r.count, exponent = r.exponent;
    char16_t out[64];
    int n = 0;
    if (count == 0) {
        out[n++] = u'0';
    } else {
        if (v < 0)
            out[n++] = u'-';
        if (exponent <= 0)
            out[n++] = u'0';
        for (int i = 0; i < exponent; ++i) {
            out[n++] = char16_t(i < count ? digits[i] : '0');
            const int rest = exponent - 1 - i;
            if (rest > 0 && rest % 3 == 0)
                out[n++] = u',';
        }
    }
    const int printed = qMax(qMin(r.fraction(), decimals), minDecimals);
    if (printed > 0) {
        out[n++] = u'.';
        for (int i = 0; i < printed; ++i) {
            const int at = exponent + i;  // index into the digits of decimal place i
            out[n++] = i < r.fraction() && at >= 0 && at < count ? char16_t(digits[at]) : u'0';
        }
    }
    return QString(reinterpret_cast<const QChar*>(out), n);
}

}  // namespace rt
