// The post-trade allocation's export lines: any fields written as the export writes them
// (each in quotes, joined by commas) read back through the import's splitter as the same
// fields, and an account-ratio line written back reads as the same account with a finite ratio.
#include "FuzzSupport.h"
#include "PTAAllocation.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& row : text.split(u'\n')) {
        const QStringList fields = row.split(u'\t');
        QStringList written;
        for (const QString& field : fields)
            written << PTAAllocation::CsvText(field);
        if (PTAAllocation::SplitRawTradeLine(written.join(u',')) != fields)
            std::abort();
        QString account;
        double ratio = 0;
        if (PTAAllocation::ParseRatioLine(row, account, ratio)) {
            QString again;
            double ratioAgain = 0;
            const QString line =
                PTAAllocation::CsvText(account) + u',' + QString::number(ratio, 'g', 17);
            if (!std::isfinite(ratio) || !PTAAllocation::ParseRatioLine(line, again, ratioAgain) ||
                again != account || !std::isfinite(ratioAgain))
                std::abort();
        }
    }
    return 0;
}
