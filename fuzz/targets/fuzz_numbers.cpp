// Number and date parsing under a comma-decimal LC_NUMERIC: whatever a number text reads
// as, it reads as the C locale reads it; dates and times in any pattern parse in bounded
// time and decode without overflow.
#include "FuzzSupport.h"
#include "rtDateUtils.h"
#include "rtSysUtils.h"
#include "zubUtilities.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));

    double v = 0;
    if (rt::TryStrToFloat(text, v)) {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const QByteArray t = rt::Trim(text).toLatin1();
        if (strtod_l(t.constData(), nullptr, c) != v)
            std::abort();  // the locale changed a number
        qint64 r = 0;
        (void)rt::TryRound(v, r);
        (void)rt::FloatToStr(v);
    }
    int i = 0;
    (void)rt::TryStrToInt(text, i);
    qint64 l = 0;
    (void)rt::TryStrToInt64(text, l);

    const int cut = text.indexOf(QLatin1Char('\x01'));
    const QString pattern = cut < 0 ? QString() : text.left(cut);
    const QString value = cut < 0 ? text : text.mid(cut + 1);
    rt::TDateTime dt = 0;
    if (rt::TryStrToDateTime(value, dt, pattern) || rt::TryStrToDate(value, dt, pattern) ||
        rt::TryStrToTime(value, dt, pattern)) {
        int y, m, d, h, n, s, ms;
        rt::DecodeDate(dt, y, m, d);
        rt::DecodeTime(dt, h, n, s, ms);
    }
    try {
        dt = ParseDate(value);
    } catch (const rt::EConvertError&) {
        // a day that does not exist is raised, as documented
    }
    // Any double as a date: no cast may see a value it cannot hold.
    if (size >= 8) {
        double raw;
        memcpy(&raw, data, 8);
        int y, m, d, h, n, s, ms;
        rt::DecodeDate(raw, y, m, d);
        rt::DecodeTime(raw, h, n, s, ms);
        (void)rt::DayOfWeek(raw);
        (void)rt::IncDay(raw, std::isfinite(raw) && std::fabs(raw) < 1e18 ? qint64(raw) % 1000 : 0);
        (void)rt::toQDateTime(raw);
    }
    return 0;
}
