// The alert file's records: any comma text decodes in finite time, and a record read from it
// writes a line that reads back as the same record.
#include "FuzzSupport.h"
#include "KX2PriceAlertModel.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TPriceAlertObj record;
    record.Decode(text);
    const QString line = record.Encode();
    TPriceAlertObj back;
    back.Decode(line);
    // Every record the file holds reads back as itself, one without its symbol included, and
    // its figures are finite.
    if (back.Encode() != line || !std::isfinite(back.AbovePrice) || !std::isfinite(back.BelowPrice) ||
        !std::isfinite(back.PrcDspRatio))
        std::abort();
    return 0;
}
