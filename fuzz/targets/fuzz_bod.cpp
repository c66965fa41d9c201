// The beginning-of-day data file: its text parsed into the defaults of its symbols.
#include "FuzzSupport.h"
#include "rtCodePage.h"
#include "zubBodData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // The records stay for the process's life: each input starts from none.
    setupBodDataMap([](bool) {});
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    BodDataHttp->HandleSaveBodData(rt::ansiToString(bytes));
    (void)BodDataOf(QStringLiteral("00005"));
    resetBodData();
    return 0;
}
