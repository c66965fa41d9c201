// The log mask: it puts its fixed mask in place of what it hides and keeps the rest of the
// line; a line it masked again comes out the same.
#include "FuzzSupport.h"
#include "zubLogMask.h"
#include "rtCodePage.h"

#include <array>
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
    // Nothing but the line's own bytes and the mask's asterisks: every other byte comes out
    // at most as often as it went in.
    std::array<qsizetype, 256> count{};
    for (const char c : line)
        ++count[uchar(c)];
    for (const char c : masked)
        if (c != '*' && --count[uchar(c)] < 0)
            std::abort();
    if (zubMaskLine(masked) != masked)
        std::abort();
    const QString text = rt::ansiToString(line);
    const QString maskedText = zubMaskLine(text);
    if (zubMaskLine(maskedText) != maskedText)
        std::abort();
    return 0;
}
