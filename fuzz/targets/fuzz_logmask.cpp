// The log mask: it keeps the length of what it masks and only ever puts asterisks in.
#include "FuzzSupport.h"
#include "zubLogMask.h"
#include "rtCodePage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    static const bool once = [] {
        zubAddMaskedAttr(109);
        return true;
    }();
    (void)once;
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray masked = zubMaskLine(line);
    if (masked.size() != line.size())
        std::abort();
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (masked[i] != line[i] && masked[i] != '*')
            std::abort();
    }
    const QString text = rt::ansiToString(line);
    const QString maskedText = zubMaskLine(text);
    if (maskedText.size() != text.size())
        std::abort();
    return 0;
}
