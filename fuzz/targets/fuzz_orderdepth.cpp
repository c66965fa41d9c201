// The order-depth entries of the click-and-trade ladder: any text reads in finite time, every
// price read is a positive finite number, and no more entries come back than the text holds.
#include "FuzzSupport.h"
#include "OrderDepthEntries.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype entries = 0;
    ReadOrderDepthEntries(text, [&](double price, qint64) {
        if (!(price > 0) || !std::isfinite(price))
            std::abort();
        ++entries;
    });
    if (entries > text.count(QLatin1Char(',')) + 1)
        std::abort();
    return 0;
}
