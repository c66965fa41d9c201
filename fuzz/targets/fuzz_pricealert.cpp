// The alert file's records: any comma text decodes in finite time, and a record read from it
// writes a line that reads back as the same record.
#include "FuzzSupport.h"
#include "KX2PriceAlertModel.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TPriceAlertObj record;
    record.Decode(text);
    const QString line = record.Encode();
    TPriceAlertObj back;
    back.Decode(line);
    // Only records that the file can hold (a symbol and a threshold) read back at all.
    if (!record.Symbol.isEmpty() && back.Encode() != line)
        std::abort();
    return 0;
}
