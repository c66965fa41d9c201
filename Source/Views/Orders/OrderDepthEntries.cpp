#include "OrderDepthEntries.h"

#include "rtSysUtils.h"

#include <QStringView>

#include <cmath>

namespace {

QStringView trimmed(QStringView s) {
    return s.trimmed();
}

// A whole number of optional sign and decimal digits.
bool readWhole(QStringView s, qint64& out) {
    s = trimmed(s);
    if (s.isEmpty() || s.size() > 18)
        return rt::TryStrToInt64(s.toString(), out);
    qsizetype i = 0;
    const bool negative = s[0] == u'-';
    if (s[0] == u'-' || s[0] == u'+')
        ++i;
    if (i == s.size())
        return false;
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    out = negative ? -value : value;
    return true;
}

// The plain decimal form the servers send ("19999", "61.55") read at once; anything else by
// the general number reader.
bool readPrice(QStringView s, double& out) {
    s = trimmed(s);
    static const double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    qint64 mantissa = 0;
    int digits = 0, decimals = -1;
    bool plain = !s.isEmpty();
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9') {
            mantissa = mantissa * 10 + (c - u'0');
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            plain = false;
            break;
        }
    }
    if (plain && digits > 0 && digits <= 15 && decimals <= 10) {
        out = double(mantissa) / kPowers[decimals < 0 ? 0 : decimals];
        return true;
    }
    return !s.isEmpty() && rt::TryStrToFloat(s.toString(), out) && std::isfinite(out);
}

}  // namespace

bool ReadOrderDepthEntries(const QString& text,
                           const std::function<void(double price, qint64 qty)>& entry) {
    bool clean = true;
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    // One pass: the positions of an entry's first three ":" and its ",".
    while (i < size) {
        qsizetype colons[3] = {-1, -1, -1};
        int found = 0;
        qsizetype end = i;
        for (; end < size && data[end] != u','; ++end)
            if (data[end] == u':' && found < 3)
                colons[found++] = end;
        if (found < 2)
            break;
        const qsizetype priceEnd = found == 3 ? colons[2] : end;
        const QStringView qtyText(data + colons[0] + 1, colons[1] - colons[0] - 1);
        const QStringView priceText(data + colons[1] + 1, priceEnd - colons[1] - 1);
        i = end + 1;
        qint64 qty = 0;
        if (!readWhole(qtyText, qty)) {
            clean = false;
            continue;
        }
        double price = 0;
        if (!readPrice(priceText, price) || !(price > 0))
            continue;
        if (entry)
            entry(price, qty);
    }
    return clean;
}
