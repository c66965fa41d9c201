// The rate and dividend tables the broker's web endpoints answer: any reply is cut into
// columns at the first line's separators in finite time, every column holds one cell per
// row, and the rate of any term is read from the rows without a fault.
#include "FuzzSupport.h"
#include "TIntRatePlugIn.h"
#include "dataPlugIn.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    Ostwel::dataPlugIn table;
    table.httpOnSuccess(QString::fromUtf8(reinterpret_cast<const char*>(data),
                                          static_cast<qsizetype>(size)));
    if (table.FColCount > Ostwel::dataPlugIn::MaxColumns || table.FColCount < 0)
        std::abort();
    for (int c = 0; c < table.FColCount; ++c)
        if (table.FColumns.value(c).size() != table.FRowCount)
            std::abort();
    QStringList lines;
    table.show(lines);
    if (table.FError == 0 && lines.size() != table.FRowCount)
        std::abort();
    const auto rows = Ostwel::TIntRatePlugIn::rowsOf(table);
    for (const auto& [term, rate] : rows)
        if (!std::isfinite(term) || !std::isfinite(rate))
            std::abort();
    for (double term : {-1.0, 0.0, 0.25, 1.0, 1e9})
        (void)Ostwel::TIntRatePlugIn::rateAt(rows, term);
    return 0;
}
