// The code-page decoders and encoders of 950, 936, 54936 and 1252.
#include "FuzzSupport.h"
#include "rtCodePage.h"

// Decodes the input under each page and encodes that text back; nothing is compared, so only a
// crash or hang shows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int page : {950, 936, 54936, 1252}) {
        const QString text = rt::decodeCodePage(bytes, page);
        (void)rt::encodeCodePage(text, page);
        for (char c : bytes.left(16))
            (void)rt::isLeadByte(uchar(c), page);
    }
    // An odd last byte is dropped (5 bytes give 2 units); unpaired surrogates can reach the
    // encoders here.
    const QString utf16(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    for (int page : {950, 936, 54936, 1252})
        (void)rt::encodeCodePage(utf16, page);
    return 0;
}
