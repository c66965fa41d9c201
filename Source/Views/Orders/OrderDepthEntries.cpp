#include "OrderDepthEntries.h"

#include "rtSysUtils.h"

#include <QByteArray>

#include <cmath>
#include <cstring>

namespace {

void trim(const char*& b, const char*& e) {
    while (b < e && (*b == ' ' || *b == '\t'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t'))
        --e;
}

// A whole number of optional sign and decimal digits.
bool readWhole(const char* b, const char* e, qint64& out) {
    trim(b, e);
    if (b < e && (*b == '-' || *b == '+') ? e - b > 19 : e - b > 18)
        return rt::TryStrToInt64(QString::fromLatin1(b, e - b), out);
    const bool negative = b < e && *b == '-';
    if (b < e && (*b == '-' || *b == '+'))
        ++b;
    if (b == e)
        return false;
    qint64 value = 0;
    for (; b < e; ++b) {
        if (*b < '0' || *b > '9')
            return false;
        value = value * 10 + (*b - '0');
    }
    out = negative ? -value : value;
    return true;
}

// The plain decimal form the servers send ("19999", "61.55") read at once; anything else by
// the general number reader.
bool readPrice(const char* b, const char* e, double& out) {
    trim(b, e);
        qint64 mantissa = 0;
    int digits = 0, decimals = -1;
    bool plain = b < e;
    for (const char* p = b; p < e; ++p) {
        if (*p >= '0' && *p <= '9') {
            // Past 15 digits the general reader takes over; the sum must not overflow first.
            if (++digits > 15) {
                plain = false;
                break;
            }
            mantissa = mantissa * 10 + (*p - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (*p == '.' && decimals < 0) {
            decimals = 0;
        } else {
            plain = false;
            break;
        }
    }
    if (plain && digits > 0 && digits <= 15 && decimals <= 10) {
        out = double(mantissa) / orderdepth::kPowers[decimals < 0 ? 0 : decimals];
        return true;
    }
    return b < e && rt::TryStrToFloat(QString::fromLatin1(b, e - b), out) && std::isfinite(out);
}

}  // namespace

namespace orderdepth {

EntryRead ReadEntry(const char16_t* b, const char16_t* e, double& price, qint64& qty) {
    // The fields are plain numbers: a character beyond Latin-1 spoils the field it is in.
    const QByteArray bytes = QStringView(b, e - b).toLatin1();
    const char* const p = bytes.constData();
    const char* const stop = p + bytes.size();
    // id:quantity:price[:flag]
    const char* c1 = static_cast<const char*>(std::memchr(p, ':', size_t(stop - p)));
    const char* c2 =
        c1 ? static_cast<const char*>(std::memchr(c1 + 1, ':', size_t(stop - c1 - 1))) : nullptr;
    if (!c2)
        return EntryRead::Stop;
    const char* c3 = static_cast<const char*>(std::memchr(c2 + 1, ':', size_t(stop - c2 - 1)));
    if (!readWhole(c1 + 1, c2, qty))
        return EntryRead::BadQuantity;
    return readPrice(c2 + 1, c3 ? c3 : stop, price) && price > 0 ? EntryRead::Read
                                                                 : EntryRead::Skipped;
}

}  // namespace orderdepth
