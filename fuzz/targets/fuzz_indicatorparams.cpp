// Precision settings and indicator parameter texts, as a configuration file or a saved chart
// layout brings them: the first line is a precision setting, read as the program reads it
// and used to build the display of a price; every other line is the parameter text of every
// indicator, enumerated over a store of three hundred bars. Each must end in bounded time and
// memory, whatever number the text holds.
#include "Formatter.h"
#include "FuzzSupport.h"
#include "RecordServices.h"
#include "StockData.h"
#include "StockFunction.h"
#include "UserConfigMgr.h"
#include "rtDateUtils.h"
#include "rtSysUtils.h"

#include <cmath>
#include <cstdlib>

namespace {

TStockData& store(int salt) {
    static TStockData stores[2];
    static const bool filled = [] {
        for (int s = 0; s < 2; ++s) {
            for (int i = 0; i < 300; ++i) {
                const double c = 100 + 10 * std::sin(i / (7.0 + s)) + (i % 5);
                stores[s].Add(rt::EncodeDate(2024, 1, 1) + i, c + 2, c - 2, c - 1, c, 1000 + i * 7);
            }
        }
        return true;
    }();
    (void)filled;
    return stores[salt & 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QList<QByteArray> lines = fuzz::lines(data, size, 8);
    if (lines.isEmpty())
        return 0;
    const int precision =
        BoundedPrecision(rt::StrToIntDef(QString::fromLatin1(lines[0]).trimmed(), 6));
    if (precision > kMaxPrecisionPlaces)
        std::abort();
    (void)TRecordServices::Instance().DisplayFormat(QStringLiteral("00700"), 1234.5678, precision,
                                                    false);
    (void)TFormatter::FormatNumber(precision, false, 1234.5678);
    (void)TFormatter::FormatNumber(precision, true, -0.000123, true);

    const rt::TDateTime start = rt::EncodeDate(2024, 1, 1), end = start + 299;
    for (int i = 1; i < lines.size(); ++i) {
        const QString text = QString::fromLatin1(lines[i]);
        for (const QString& cls : StockFunctionClassNames()) {
            std::unique_ptr<TStockFunction> f = CreateStockFunction(cls, &store(0));
            if (!f)
                continue;
            f->SetParam(text);
            f->OnDataRequire = [](TStockFunction*, const QString&) { return &store(1); };
            int values = 0;
            f->OnValue = [&values](int, void*, double, rt::TDateTime) { ++values; };
            f->EnumFunctionValue(start + 100, end, &values);
            double hi = 0, lo = 0;
            f->OnValue = nullptr;
            f->GetFunctionRange(start, end, hi, lo);
        }
    }
    return 0;
}
