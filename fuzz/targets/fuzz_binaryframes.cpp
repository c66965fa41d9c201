// The secure channel's binary frames: the frame and field-message parsers, the attribute
// walk, and the reader that cuts frames and lines out of one stream, fed in pieces.
#include "FuzzSupport.h"
#include "zubBinaryMsg.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TZUBBinaryFieldMsg frame(bytes);
    if (!frame.invalid) {
        for (int id : {0, 1, 10, 11, 40, 0xFFFF})
            (void)frame.getAttribute(id);
        frame.setAttribute(7, "x");
        frame.removeAttribute(10);
        const QByteArray again = frame.AsString();
        if (!again.isEmpty() && TZUBBinaryMsg(again).invalid)
            std::abort();  // what we write we must read
    }

    zubBinaryMsgReader reader(nullptr);
    fuzz::feed(reader, data, size);
    return 0;
}
