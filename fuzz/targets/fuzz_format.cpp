// Format, FormatFloat and FormatDateTime with patterns and arguments from the input, and
// the price formatting on top of them: bounded output, no overflow.
#include "FuzzSupport.h"
#include "rtDateUtils.h"
#include "rtSysUtils.h"
#include "zubFormat.h"

#include <QVariantList>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size < 17)
        return 0;
    double d;
    std::memcpy(&d, data, 8);
    qint64 n;
    std::memcpy(&n, data + 8, 8);
    const uint8_t choice = data[16];
    const QString pattern =
        QString::fromLatin1(reinterpret_cast<const char*>(data + 17), qsizetype(size - 17));

    QVariantList args;
    for (int k = 0; k < 4; ++k) {
        switch ((choice >> (2 * k)) & 3) {
            case 0:
                args << int(n >> (8 * k));
                break;
            case 1:
                args << d;
                break;
            case 2:
                args << pattern.left(8);
                break;
            default:
                args << n;
                break;
        }
    }
    try {
        const QString out = rt::Format(pattern, args);
        // Each directive is bounded; the pattern itself can only hold so many.
        if (out.size() > (pattern.size() + 1) * ((1 << 20) + 64))
            std::abort();
    } catch (const rt::EConvertError&) {
    }
    (void)rt::FormatFloat(pattern, d);
    (void)rt::FormatDateTime(pattern, d);
    (void)myFormatfloat(d, int(choice % 12) - 2, choice & 1, choice & 2, choice & 4);
    (void)myFormatfloat(pattern, int(choice % 12) - 2, choice & 1, choice & 2, choice & 4);
    BondPriceStyle = choice & 8 ? 1 : 0;
    (void)BondFormatPrice(d, int(n % 1000), choice & 16);
    (void)BondFormatPrice(pattern, int(n % 1000), choice & 16);
    return 0;
}
