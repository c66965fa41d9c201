// The market monitor's saved group text ("DrapInfoData" of a layout, which a user may edit
// by hand): any bytes read without a crash, and what was read writes back to a text that
// reads the same groups again.
#include "FuzzSupport.h"
#include "Kx2MarketPriceFrm.h"

#include "rtCodePage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString text =
        rt::ansiToString(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    int skipped = 0;
    const QList<TDropInfoData> read = TKX2MarketPriceFrm::ReadDropInfo(text, &skipped);
    QList<const TDropInfoData*> groups;
    for (const TDropInfoData& group : read)
        groups << &group;
    int again = 0;
    const QList<TDropInfoData> back =
        TKX2MarketPriceFrm::ReadDropInfo(TKX2MarketPriceFrm::WriteDropInfo(groups), &again);
    if (back.size() != read.size() || again != 0)
        std::abort();
    for (qsizetype i = 0; i < read.size(); ++i)
        if (back[i].GroupKey != read[i].GroupKey || back[i].TabList != read[i].TabList)
            std::abort();
    return 0;
}
